#pragma once
// The loss report (`BSD`, "报损单") and the overage report (`BYD`, "报溢单"): goods of one warehouse
// written off, each line with its loss reason, or found in excess. Approval takes them out of stock or
// puts them in at the lines' amounts.

#include "inventory/stock_document.h"

namespace inventory {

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
    /// The reason cell's button: the loss-reason picker for the current line.
    void pickReason();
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
