#pragma once
// The loss report (`BSD`, "报损单") and the overage report (`BYD`, "报溢单"): goods of one warehouse
// written off, each line with its loss reason, or found in excess. Approval takes them out of stock or
// puts them in at the lines' amounts. The other stock documents of the inventory fill and price their
// lines the same way, so that part is their shared base here.

#include "documents/document_model.h"

namespace inventory {

/// Which way a stock document's lines move goods; it decides how products are found and priced.
enum class LineFlow {
    Out, ///< found among the warehouse's available stock, priced at its moving average cost
    In,  ///< any enabled product, priced at its purchase price
};

/// The shared part of the inventory documents: products found by the line flow in the warehouse of
/// the document and priced by it, and the voucher guard read again inside the un-approval.
class StockDocumentModel : public documents::DocumentModel
{
    Q_OBJECT
public:
    LineFlow flow() const { return m_flow; }

    /// The product look-up; an outgoing document needs its warehouse first.
    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    /// The product cell button: the stock picker of the warehouse (outgoing) or the product picker.
    void ProductButtonClick() override;

protected:
    StockDocumentModel(documents::DocumentKind kind, LineFlow flow, QObject* parent);

    /// The master field of the warehouse whose stock the lines come from, and its label.
    virtual QString stockWarehouseField() const { return QStringLiteral("CKBM"); }
    virtual QString stockWarehouseLabel() const { return QStringLiteral("仓库"); }
    QString stockWarehouse() const { return masterText(stockWarehouseField()); }
    /// `CBJJ` of the stock row of a warehouse and product, 0 without one. Throws DbError.
    double warehouseCost(const QString& warehouse, const QString& product) const;
    /// "请先填写[…]！" while the stock warehouse is empty; true when refused.
    bool needsWarehouse();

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

/// The two reports of this window pair.
enum class StockReport { Loss, Overage };

class LossReportModel : public StockDocumentModel
{
    Q_OBJECT
public:
    explicit LossReportModel(StockReport report, QObject* parent = nullptr);

    static documents::DocumentKind reportKind(StockReport report);
    StockReport report() const { return m_report; }

    /// `SQL_MXBSYYSetText`: a typed loss reason, looked up in `BM_BSYY` by code, name or initials.
    void SQL_MXBSYYSetText(int row, const QString& text);
    /// `DBGridEh1Columns11EditButtonClick`: the loss-reason picker for the current line.
    void DBGridEh1Columns11EditButtonClick();
    /// The reason a new line starts with: the last one entered in this window.
    QString lastReason() const { return m_lastReason; }

protected:
    void postLine(int row, posting::StockDirection direction) override;

private:
    void onLineAppended();
    void onReasonChanged(int row, int field);

    StockReport m_report;
    QString m_lastReason;
};

} // namespace inventory
