#pragma once
// The split (`CLD`, "拆零单") breaks a quantity of a whole product (a case) into its parts inside one
// warehouse: the whole leaves stock at its moving average cost and the parts come in, the value
// shared by the cost percentages of the whole's split definition (`SP_SPLIT`). The lines come only
// from that definition. The counter split starts one from a sale line, approves it in place and
// hands the first part back; the definition dialogs of splits and assemblies share their rows here.

#include "inventory/whole_product_document.h"

#include <QObject>
#include <QString>

#include <optional>

namespace inventory {

/// The focus target of the approve button, for the counter split's activation.
inline const QString kFocusApprove = QStringLiteral("@approve");

class SplitDocumentModel : public WholeProductDocumentModel
{
    Q_OBJECT
public:
    explicit SplitDocumentModel(QObject* parent = nullptr);

    static documents::DocumentKind splitKind();

    /// `SQL_ZBSPBMSetText`: a typed code, barcode or initials of the whole product.
    void SQL_ZBSPBMSetText(const QString& text);
    /// `btTSClick`: the stock picker of the warehouse, single choice; the chosen whole by its code.
    void choosePartner() override;
    /// `SQL_ZBSLSetText`: the split quantity typed ("拆零数量："); false when refused.
    bool SQL_ZBSLSetText(const QString& text);
    /// `FillValue`: the lines anew from the whole product's definition, the first one balanced.
    void FillValue();

    /// The whole product code ("SPBM") and the split quantity ("SL") go to their handlers.
    bool setMasterText(const QString& field, const QString& text) override;
    /// `SQL_MXBeforeInsert`: only the filling from the definition adds lines.
    int appendLine() override;
    /// `SQL_MXBeforeDelete`: lines go only with a new whole product.
    bool deleteLine(int row) override;
    /// Parts are never looked up on a line.
    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    void chooseProducts() override {}

    bool CheckZB() override;
    bool CheckMX() override;
    /// `SQL_MXJEChange`: the current line takes the difference between the lines' amounts and the
    /// whole's amount, so the parts always add up to it; the footers.
    void Calculate() override;

protected:
    /// `counter`: the counter split, whose warehouse is the sale's and which is never asked for.
    SplitDocumentModel(documents::DocumentKind kind, bool counter, QObject* parent);

    /// The whole product entered by code (picked) or as typed text.
    void enterWholeProduct(const QString& text, documents::LookUpMode mode);

private:
    void onMasterValueChanged(int row, int field);
    /// `SQL_ZBSLChange`: the whole's amount and every line's quantity and share for the new quantity.
    void SQL_ZBSLChange();

    bool m_counter;
};

/// `TFormKC_CLD_POS`: the split of one whole of a sale line's product in the sale's warehouse. Its
/// hot keys are those of "CLD_POS"; all else is the split's. After an approval or un-approval it
/// records the whole product and the first part for the sales window and asks to be closed.
class CounterSplitModel : public SplitDocumentModel
{
    Q_OBJECT
public:
    /// `CreateForSale`: the sale's lines with its current line, and its master, read only; the
    /// sale's warehouse is taken now.
    CounterSplitModel(const foundation::DataSet& saleLines, int saleLine, const foundation::DataSet& saleMaster,
                      QObject* parent = nullptr);

    /// Creation: the split's set-up with the hot keys of "CLD_POS", then a new split at once.
    void FormCreate() override;
    /// `FormActivate`: a new split proposes the sale line's product as its whole, the focus on approval.
    void FormActivate();
    void approve() override;
    void unapprove() override;

    /// The results, both empty unless an approval or un-approval succeeded.
    QString wholeProduct() const { return m_wholeProduct; }
    QString partProduct() const { return m_partProduct; }

signals:
    void closeRequested();

protected:
    void newDocumentDefaults() override;

private:
    void onDocumentLoaded();
    void takeResults();

    const foundation::DataSet& m_saleLines;
    int m_saleLine;
    QString m_saleWarehouse;
    QString m_saleWarehouseName;
    QString m_wholeProduct;
    QString m_partProduct;
};

/// The shared part of the definition dialogs `TFormSPSplit` and `TFormSPAssemble`: the rows of one
/// product's parts, the part look-up, the row checks and the save that replaces the stored rows.
class ProductDefinitionModel : public QObject
{
    Q_OBJECT
public:
    /// `CreateForProduct`: the product's name, unit and fee, and its rows. False after a database
    /// failure's warning.
    bool CreateForProduct(const QString& product);
    /// "商品拆零定义 － 品名：… 单位：…" (or the assembly's title).
    QString caption() const;
    QString product() const { return m_product; }
    /// The product's `BM`, `MC`, `JLDW` and `FY`.
    foundation::DataSet& productRow() { return m_productRow; }
    const foundation::DataSet& productRow() const { return m_productRow; }
    foundation::DataSet& rows() { return m_rows; }

    /// The navigator's insert and delete.
    int appendRow();
    void deleteRow(int row);
    /// Text typed into a row: the part code is looked up, numbers are checked.
    void setRowText(int row, const QString& field, const QString& text);
    /// The part cell's button (and Ctrl+Enter): the product picker, single choice.
    void pickPart(int row);

    /// `CheckMX`: every row has a part and a quantity above 0 and gets the product's code.
    virtual bool CheckMX();
    /// "保存[&S]": the check, then the rows (replacing the stored ones) in one transaction.
    bool save();
    /// `FormCloseQuery`: only a row still in edit is asked about.
    bool FormCloseQuery(bool rowInEdit) const;

signals:
    /// A typed part code that found nothing: the focus goes back one control.
    void backToPartCell();

protected:
    /// `table` "SP_SPLIT" or "SP_ASS", `partField` its part code, `numberField` its quantity.
    ProductDefinitionModel(QString table, QString partField, QString numberField, QString title, QObject* parent);

    const QString& numberField() const { return m_numberField; }
    /// The row's number, 0 when empty.
    double rowNumber(int row, const QString& field) const;
    /// The refusal of a row that lacks its part or quantity; true when the row passes.
    bool checkRow(int row);
    /// Inside the save's transaction, after the rows. Throws DbError.
    virtual void writeProduct() {}
    foundation::Database& db() const;

private:
    void partLookUp(int row, const QString& text, bool typed);
    void readProduct(const QString& product);

    QString m_table;
    QString m_partField;
    QString m_numberField;
    QString m_title;
    QString m_product;
    foundation::DataSet m_productRow;
    foundation::DataSet m_rows;
};

/// `TFormSPSplit`: the parts of a whole product and the share of its cost each carries.
class SplitDefinitionModel : public ProductDefinitionModel
{
    Q_OBJECT
public:
    explicit SplitDefinitionModel(QObject* parent = nullptr);

    /// `SQL_ZBSPLIT_SPBMSetText`.
    void SQL_ZBSPLIT_SPBMSetText(int row, const QString& text) { setRowText(row, QStringLiteral("SPLIT_SPBM"), text); }
    /// The row checks, then the empty shares filled with the average (the last takes the rest), and
    /// the shares must total 100.
    bool CheckMX() override;
};

} // namespace inventory
