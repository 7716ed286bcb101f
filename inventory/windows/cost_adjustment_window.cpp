/*
 * Turns the stock document window into one for generated lines by starting from the shared stock
 * layout, switching off what serves manual line entry, and adding the cost difference column with
 * its sum.
 */
#include "inventory/windows/cost_adjustment_window.h"

#include "inventory/windows/stock_document_window.h"

namespace inventory {
namespace {

documents::ProductWindowLayout adjustmentLayout()
{
    documents::ProductWindowLayout layout = stockDocumentLayout();
    layout.barcodeBox = false;
    layout.columnSetup = false;
    layout.lineEditing = false;
    layout.editableColumns.clear();
    layout.summedColumns = QStringLiteral("JE");
    layout.columns << documents::LineColumnCaption{QStringLiteral("JE"), QStringLiteral("成本差额"), 10};
    return layout;
}

} // namespace

TFormKC_TZD::TFormKC_TZD(QWidget* parent)
    : documents::ProductDocumentWindow(new CostAdjustmentModel, adjustmentLayout(), parent),
      m_adjustment(static_cast<CostAdjustmentModel*>(&model()))
{
    setObjectName(QStringLiteral("FormKC_TZD"));
    // The lines are generated, never looked up.
    setCellButton(QStringLiteral("SPBM"), {});
    // Called after the cell button is removed and m_adjustment is set.
    initialise();
}

} // namespace inventory
