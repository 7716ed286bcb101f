#pragma once
// The transfer (`DBD`, "调拨单") moves goods from an out warehouse to an in warehouse: out at the
// transfer cost `DBCB` fixed at entry, in at the amount `JE` of the document's price basis. When the
// receiving warehouse confirms transfers (`QR_DBD`), the in side waits for the receiving confirmation
// (`TFormKC_DRQR`), whose headless side is here too. The received flag `QR` of an approved transfer
// says whether its in side is posted.

#include "inventory/stock_document.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

namespace inventory {

class TransferModel : public StockDocumentModel
{
    Q_OBJECT
public:
    explicit TransferModel(QObject* parent = nullptr);

    static documents::DocumentKind transferKind();
    /// The nine price bases in the order of the basis box.
    static const QStringList& priceBasisNames();
    /// The product column of a basis; empty for "成本价" and for a name not in the list.
    static QString basisColumn(const QString& name);

    /// Creation: the in-warehouse and category lists, and the basis (`[DBD] SYJG`; "成本价" for good
    /// without the right `YJDB`).
    void FormCreate() override;
    /// Writes the basis back to `[DBD] SYJG`.
    void FormClose();

    foundation::DataSet& inWarehouses() { return m_inWarehouses; }
    /// The categories of "全部调拨", led by the all-categories row "%".
    foundation::DataSet& categories() { return m_categories; }
    QString priceBasis() const { return m_basis; }
    /// Without `YJDB` the basis box is disabled for good.
    bool basisLocked() const { return m_basisLocked; }
    /// "【已确认收货】" or "【未确认收货】" while transfers are confirmed, else empty.
    QString receivingLabel() const;

    /// The out and in warehouse boxes; the operator's default warehouse stays as it is.
    void setOutWarehouse(const QString& code);
    void setInWarehouse(const QString& code);
    /// A basis chosen in `DBComboBox_JG`; an open, unapproved document is repriced.
    void setPriceBasis(const QString& name);
    /// "入库单(&R)": the lines of a purchase receipt, at its unit prices as cost.
    void copyFromReceipt();
    /// "调拨单(&D)": the lines of an earlier transfer.
    void copyFromTransfer();
    /// "全部调拨(&V)": every product of the out warehouse (of a category, "%" for all) with available
    /// stock, at its whole available quantity.
    void transferAll(const QString& category);

    bool CheckZB() override;
    /// `DBCB` and `DBCE` of every line, `ZCB` and `ZCE`, then the shared totals.
    void Calculate() override;
    QHash<QString, QString> footers() const override;
    /// `frReport1GetValue` for the variables of its own ("KCSL"); nullopt for the shared ones.
    std::optional<QString> frReport1GetValue(const QString& variable, int row);

protected:
    QString stockWarehouseField() const override { return QStringLiteral("DCCKBM"); }
    QString stockWarehouseLabel() const override { return QStringLiteral("调出仓库"); }
    QString productListPrices() const override { return basisColumn(m_basis); }
    void newDocumentDefaults() override;
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    bool unapproveGuards() override;
    /// The lines' rows in the out warehouse and in the in warehouse.
    posting::StockRowKeys stockRowsToLock() const override;
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;

private:
    void setWarehouseField(const char* code, const char* name, foundation::DataSet& list, const QString& value);
    /// The basis price of a product for a line whose cost is `cost`. Throws DbError.
    double basisPrice(const QString& product, double cost) const;
    /// The out warehouse's cost of a product, or its purchase price when that is 0. Throws DbError.
    double entryCost(const QString& product) const;
    /// The current line when it has no product yet, else a new one.
    int targetLine();
    /// Writes lines in one go with the line recalculation off: a database failure is shown and
    /// keeps what was written; then the totals, and the grid shows the lines.
    void fillLines(const std::function<void()>& fill);
    /// A filled line's price, its quantity split into boxes, and its amount.
    void priceFilledLine(int row, double price);
    void copySourceTransfer(const QString& number);
    void onDocumentLoaded();

    foundation::DataSet m_inWarehouses;
    foundation::DataSet m_categories;
    QString m_basis;
    bool m_basisLocked = false;
    QHash<QString, QString> m_costFooters;
    bool m_postInSide = false; ///< while an approval runs
};

/// The headless side of the receiving confirmation `TFormKC_DRQR`: approved transfers into the
/// operator's warehouses, waiting or received, and the command that posts or withdraws their in side.
class TransferConfirmationModel : public QObject
{
    Q_OBJECT
public:
    explicit TransferConfirmationModel(QObject* parent = nullptr);

    /// The list's fields with their captions, in column order.
    static const QList<std::pair<QString, QString>>& listColumns();

    /// Opening: this month up to the working date, the in warehouses with "%" for all, the list.
    void FormCreate();
    foundation::DataSet& warehouses() { return m_warehouses; }
    foundation::DataSet& transfers() { return m_transfers; }
    foundation::DataSet& transferLines() { return m_lines; }

    QDate dateFrom;
    QDate dateTo;
    QString warehouse = QStringLiteral("%"); ///< the in warehouse chosen, "%" for all of the scope
    bool waiting = true;                     ///< "待确认调拨单" (else "已确认调拨单")

    /// A period name sets the dates; the list stays until reloaded.
    void setPeriod(const QString& period);
    /// Reloads the list (also each click on a radio button).
    void load();
    /// `SQL_ZBAfterScroll`: the lines of the selected transfer.
    void SQL_ZBAfterScroll(int row);
    int currentRow() const { return m_row; }
    /// "取消确认[Q]" for a received transfer, else "调入确认[Q]".
    QString commandCaption() const;
    /// The command button (and a double click on the list): confirms or withdraws the selected transfer's receipt;
    /// true when it committed.
    bool toggleConfirmation();

signals:
    void listLoaded();
    void currentChanged();

private:
    QString selectedFlag(const char* field) const;
    void refreshRow(int row);

    foundation::DataSet m_warehouses;
    foundation::DataSet m_transfers;
    foundation::DataSet m_lines;
    int m_row = -1;
};

} // namespace inventory
