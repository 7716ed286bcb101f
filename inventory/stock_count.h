#pragma once
// The stock count (`PDD`, "盘点单"): for one warehouse, the counted quantity of products against their
// book quantity. Lines are typed or picked, generated from the warehouse's count preparation sheet
// (only the products whose count differs), or from the book stock (every product, to be counted in
// the grid). Only selected lines count; approval corrects each stock row by the signed difference and
// its value, after checking that the book quantity has not moved since the line was made.

#include "inventory/stock_document.h"

#include <QHash>
#include <QString>

namespace inventory {

class StockCountModel : public StockDocumentModel
{
    Q_OBJECT
public:
    explicit StockCountModel(QObject* parent = nullptr);

    static documents::DocumentKind countKind();
    /// The names `DJ_PDD` may hold, in the order the price basis searches them.
    static const QStringList& priceBasisNames();
    /// The column a line's `DJ` is taken from for a `DJ_PDD` text: `CBJJ` of the stock row for
    /// "成本价", an empty or unknown text; else `PFJ`, `LSJ`, `HYJ`, `P1` … `P5` of the product.
    static QString priceBasisColumn(const QString& basisText);

    /// Creation: the pattern's lists, the price basis (`DJ_PDD`), "含负库存商品" (`[PDD] Show_FKC`) and
    /// the category list led by "%" "全部". Throws DbError.
    void FormCreate() override;
    /// Writes "含负库存商品" back to `[PDD] Show_FKC`.
    void FormClose();

    QString priceColumn() const { return m_priceColumn; }
    /// The categories of method two, led by the all-categories row "%".
    foundation::DataSet& categories() { return m_categories; }

    // The filters of method two.
    QString category = QStringLiteral("%"); ///< "<1> 商品类别：", "%" for all
    QString shelfNumber;                    ///< "货位编号：", the start of a shelf number
    bool includeNegativeStock = false;      ///< "含负库存商品"
    /// `CheckBox_Veryfy`: approval first checks that the book quantities have not changed.
    bool verifyBookQuantity = true;

    /// `NotOK`: true (refused) without an open, unapproved document or without a warehouse.
    bool NotOK();
    /// True when the window may open the preparation sheet of the warehouse.
    bool mayOpenSheet() { return !NotOK(); }
    /// Method one: lines from the preparation sheet, one per product whose counted quantity
    /// (summed over the sheet's rows of that product) differs from its book quantity.
    void generateFromSheet();
    /// Method two: one unselected line per product of the warehouse's book stock, filtered.
    void generateFromStock();
    /// True when the window may list the missed products of this count.
    bool mayOpenMissedProducts();
    /// `Choice`: every line's selection flag set to `flag`; "全选" selects all, "全撤" none.
    void Choice(const QString& flag);
    void selectAll() { Choice(QStringLiteral("T")); }
    void deselectAll() { Choice(QStringLiteral("F")); }
    /// `GetHWBH`: the product's shelf number in the document's warehouse, else `fallback`. Throws DbError.
    QString GetHWBH(const QString& product, const QString& fallback) const;

    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    void chooseProducts() override;
    /// The totals of the selected lines: difference quantity and amount.
    void Calculate() override;
    double totalQuantity() const { return m_totalQuantity; }
    double totalAmount() const { return m_totalAmount; }
    /// "合计" under `SPBM`, the totals under `SL` and `JE`.
    QHash<QString, QString> footers() const override;

    /// The master's `RQ`, `ZSL`, `ZJE`, then warehouse and handler.
    bool CheckZB() override;
    /// "保存[&S]" keeps every line; print and export drop the lines without product; approval also
    /// needs a selected line (see `Save` in the pattern).
    bool CheckMX() override;
    /// "保存[&S]": every line stays, renumbered.
    void saveDocument() override;
    /// Approval: the document is saved with all its lines (and that save is committed); the
    /// unselected lines are deleted inside the posting, so a failed approval loses none of them.
    void approve() override;

protected:
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int row, posting::StockDirection direction) override;
    void endPosting(bool committed) override;
    void openProductQuery(foundation::DataSet& products, const QString& text, documents::LookUpMode mode) override;

private:
    enum class SavePurpose { Keep, Output, Approval };

    void onLineChanged(int row, int field);
    void onWarehouseChanged(int row, int field);
    bool isSelected(int row);
    void removeAllLines();
    /// Asks before lines are regenerated; false when the clerk keeps them.
    bool confirmRegeneration();
    void finishGeneration();
    /// The stock row's quantity and value and the line's price after a product was filled in.
    void fillStockAndPrice(int row, const foundation::DataSet& product, int productRow);
    void recalcAmount(int row);
    /// The book quantities of the document's products, locked until the approval ends.
    void readBookQuantities();

    QString m_priceColumn = QStringLiteral("CBJJ");
    foundation::DataSet m_categories;
    bool m_filling = false;
    SavePurpose m_purpose = SavePurpose::Output;
    double m_totalQuantity = 0;
    double m_totalAmount = 0;
    QHash<QString, double> m_bookQuantities;
};

} // namespace inventory
