#pragma once
// The opening stock (`QCKCD`, "期初商品库存单"): what a warehouse holds when the account set starts,
// per product the quantity, cost, value and the quantities lent out and borrowed in at that moment.
// Approval adds them to the warehouse's stock rows; un-approval takes them off again.

#include "inventory/opening_document.h"

namespace inventory {

class OpeningStockModel : public OpeningDocumentModel
{
    Q_OBJECT
public:
    explicit OpeningStockModel(QObject* parent = nullptr);

    static documents::DocumentKind openingStockKind();

    /// The pattern's set-up; the barcode box knows no settlement methods here. Throws DbError.
    void FormCreate() override;
    /// The date, and a warehouse.
    bool CheckZB() override;
    /// The pattern's totals, and the footers of the lent-out and borrowed-in quantities.
    void Calculate() override;
    QHash<QString, QString> footers() const override;

    /// `tbImportClick`, before the import window appends lines: recalculation off; the number of
    /// lines, to hand to `afterImport`. -1 when no document can take lines.
    int beginImport();
    /// `tbImportClick`, after the import window: completes the imported lines from their products
    /// and splits or joins their quantities; amounts stay as imported.
    void afterImport(int linesBefore);

protected:
    /// `DJ` := the product's purchase price, which makes the amount.
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection) override {}

private:
    void onLineChanged(int row, int field);

    QHash<QString, QString> m_lentFooters;
};

} // namespace inventory
