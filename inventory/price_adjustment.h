#pragma once
// The price adjustment (promotion) document (`TJD`, "调价(促销)单"): new sale prices in all eight price
// columns of products, for one warehouse or every warehouse ("%"), valid from one day to another. It
// moves no stock and no money; approval only marks it, and from then on the sales price look-up
// (`purchasing_sales::PriceAdjustmentPrice`) offers its prices while its validity covers a sale's date.

#include "documents/product_document.h"

#include <QDate>
#include <QStringList>

namespace inventory {

class PriceAdjustmentModel : public documents::ProductDocumentModel
{
    Q_OBJECT
public:
    explicit PriceAdjustmentModel(QObject* parent = nullptr);

    static documents::DocumentKind adjustmentKind();
    /// The eight new-price columns of a line (wholesale, retail, member, sale prices one to five);
    /// each has its price before in the column of the same name followed by "_OLD".
    static const QStringList& priceColumns();
    /// The items of the bulk-fill box `ComboBox_ZK`, in the order of `priceColumns()`.
    static const QStringList& bulkFillItems();
    /// The item the bulk-fill box starts on ("零售价生成幅度").
    static QString defaultBulkFillItem();
    /// The title the print variable `TITLE` follows the company's short name with.
    static QString printTitle() { return QStringLiteral("调价单"); }

    /// Creation: the base lists, the warehouse list with the row "%" "全部", the enabled categories
    /// with "%" "全部"; the date and the valid-from day take the working date, the valid-to day the
    /// working date plus 30 days.
    void FormCreate() override;

    /// `DBLookupComboboxEh_LB`: the enabled product categories, names indented, "%" for all.
    foundation::DataSet& categories() { return m_categories; }

    /// The validity pickers (`DateTimePicker1`, `DateTimePicker2`). An existing document sets them
    /// from `SSSJ1` and `SSSJ2` when it is loaded; a new one keeps what they show.
    QDate validFrom() const { return m_validFrom; }
    QDate validTo() const { return m_validTo; }
    void setValidFrom(const QDate& date) { m_validFrom = date; }
    void setValidTo(const QDate& date) { m_validTo = date; }

    /// The warehouse box: code and name (trimmed of its indentation) on an unapproved document; the
    /// operator's default warehouse stays as it is.
    void setAdjustmentWarehouse(const QString& code);

    /// `RQ`, `SSSJ1` and `SSSJ2` from the pickers, then the warehouse and the handler.
    bool CheckZB() override;
    /// Lines without a product vanish, the rest are numbered; the summary follows the first line.
    /// A line has no quantity to check.
    bool CheckMX() override;
    /// Approval saves first and asks for the right afterwards.
    void approve() override;
    /// Enter in the barcode box: whatever it holds, an empty text included, is looked up as a product
    /// (mode 3). The lines have neither quantity nor unit price for the box to set.
    bool enterBarcodeText(const QString& text) override;

    /// "提取[&T]": after the question, a line for every enabled product that allows
    /// discounts in `category` and its sub-categories ("%" or empty: all), by category and code.
    void addCategoryProducts(const QString& category);
    /// "执行[&R]": the column of the bulk-fill item set on every line to the last
    /// purchase price `JJ` raised by `percentText` percent (which may be negative), rounded to the price
    /// decimals. Nothing is saved.
    void bulkFill(const QString& percentText, const QString& item);

    /// `frReport1GetValue`: the shared print variables, with the title "调价单" and no amount.
    QString frReport1GetValue(const QString& variable, int row);

protected:
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void noProductFound(const QString& text, documents::LookUpMode mode) override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    /// Copies product row `productRow` into the line: code, name, attributes, unit, `JJ`, and each
    /// price into both its "_OLD" column and its new one.
    void fillLine(int row, const foundation::DataSet& products, int productRow);
    void onDocumentLoaded();

    foundation::DataSet m_categories;
    QDate m_validFrom;
    QDate m_validTo;
    QString m_pickersOf; ///< the document whose validity the pickers were last set from
};

} // namespace inventory
