#pragma once
// `TFormKC_BSD`, the loss report "报损单", and `TFormKC_BYD`, the overage report "报溢单": the document
// window without partner and settlement, its lines priced at cost; the loss report adds the loss
// reason of each line with its picker.

#include "inventory/loss_report.h"
#include "inventory/windows/stock_document_window.h"

namespace inventory {

/// What the two report windows share: the model of their report and the window's layout.
class StockReportWindow : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    LossReportModel& report() const { return *m_report; }

protected:
    StockReportWindow(StockReport report, QWidget* parent);

private:
    LossReportModel* m_report;
};

class TFormKC_BSD : public StockReportWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_BSD(QWidget* parent = nullptr);

    /// Text typed into the reason cell is looked up among the loss reasons (`SQL_MXBSYYSetText`).
    void setCellText(int row, const QString& field, const QString& text) override;
    /// The reason cell's button: the loss-reason picker for the current line.
    void DBGridEh1Columns11EditButtonClick();
};

class TFormKC_BYD : public StockReportWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_BYD(QWidget* parent = nullptr);
};

} // namespace inventory
