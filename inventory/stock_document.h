#pragma once
// What the inventory documents share over the product-line layer: products found by the line flow in
// the document's stock warehouse and priced by it, and the voucher guard read again inside the
// un-approval. The loss and overage reports, the other stock documents, the transfer, the stock
// count, the cost adjustment, the assembly and the split derive from it.

#include "documents/product_document.h"

namespace inventory {

/// Which way a stock document's lines move goods; it decides how products are found and priced.
enum class LineFlow {
    Out, ///< found among the warehouse's available stock, priced at its moving average cost
    In,  ///< any enabled product, priced at its purchase price
};

/// The shared part of the inventory documents: products found by the line flow in the warehouse of
/// the document and priced by it, and the voucher guard read again inside the un-approval.
class StockDocumentModel : public documents::ProductDocumentModel
{
    Q_OBJECT
public:
    LineFlow flow() const { return m_flow; }

    /// The product look-up; an outgoing document needs its warehouse first.
    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    /// The product cell button: the stock picker of the warehouse (outgoing) or the product picker.
    void chooseProducts() override;

protected:
    StockDocumentModel(documents::DocumentKind kind, LineFlow flow, QObject* parent);

    /// The master field of the warehouse whose stock the lines come from, and its label.
    virtual QString stockWarehouseField() const { return QStringLiteral("CKBM"); }
    virtual QString stockWarehouseLabel() const { return QStringLiteral("仓库"); }
    QString stockWarehouse() const { return masterText(stockWarehouseField()); }
    /// `CBJJ` of the stock row of a warehouse and product, 0 without one. Throws DbError.
    double warehouseCost(const QString& warehouse, const QString& product) const;
    /// "请先填写[…]！" while the stock warehouse (`stockWarehouseField`) is empty; true when refused.
    bool needsStockWarehouse();

    /// The master product (`SPBM`) and its positive quantity (`SL`) of an assembly or a split:
    /// false after the matching refusal when one is missing.
    bool wholeProductFilled(const QString& productRefusal, const QString& quantityRefusal);

    void openProductQuery(foundation::DataSet& products, const QString& text, documents::LookUpMode mode) override;
    void noProductFound(const QString& text, documents::LookUpMode mode) override;
    /// `DJ` := the cost basis of the flow, which recomputes `JE` and the totals.
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    /// Un-approval: the voucher number as stored now refuses a booked document.
    void beginPosting(posting::StockDirection direction) override;
    void postDocument(posting::StockDirection) override {}

private:
    LineFlow m_flow;
};

} // namespace inventory
