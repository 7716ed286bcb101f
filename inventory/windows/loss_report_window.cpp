/*
 * Builds the two stock report windows from one base that creates the model for the given report
 * kind and a matching column layout. Only the loss kind gets the reason column, and only its
 * window routes that column's text and cell button to the model.
 */
#include "inventory/windows/loss_report_window.h"

namespace inventory {
namespace {

const QString kReason = QStringLiteral("BSYY");

documents::ProductWindowLayout reportLayout(StockReport report)
{
    documents::ProductWindowLayout layout = stockDocumentLayout();
    // The reason must be in all three lists: declared with its caption, shown, and open for
    // typing. Overage reports keep the plain stock layout.
    if (report == StockReport::Loss) {
        layout.columns << documents::LineColumnCaption{kReason, QStringLiteral("报损原因"), 16};
        layout.shownColumns += QStringLiteral(",") + kReason;
        layout.editableColumns += QStringLiteral(",") + kReason;
    }
    return layout;
}

} // namespace

// The downcast holds because this constructor itself creates the `LossReportModel` it passes to
// the base.
StockReportWindow::StockReportWindow(StockReport report, QWidget* parent)
    : documents::ProductDocumentWindow(new LossReportModel(report), reportLayout(report), parent),
      m_report(static_cast<LossReportModel*>(&model()))
{
}

TFormKC_BSD::TFormKC_BSD(QWidget* parent) : StockReportWindow(StockReport::Loss, parent)
{
    setObjectName(QStringLiteral("FormKC_BSD"));
    setCellButton(kReason, [this] { DBGridEh1Columns11EditButtonClick(); });
    initialise();
}

void TFormKC_BSD::setCellText(int row, const QString& field, const QString& text)
{
    // Field names are compared without regard to case, so "bsyy" reaches the reason lookup too;
    // other fields take the base's path.
    if (field.compare(kReason, Qt::CaseInsensitive) == 0)
        report().SQL_MXBSYYSetText(row, text);
    else
        StockReportWindow::setCellText(row, field, text);
}

void TFormKC_BSD::DBGridEh1Columns11EditButtonClick()
{
    report().pickReason();
}

TFormKC_BYD::TFormKC_BYD(QWidget* parent) : StockReportWindow(StockReport::Overage, parent)
{
    setObjectName(QStringLiteral("FormKC_BYD"));
    initialise();
}

} // namespace inventory
