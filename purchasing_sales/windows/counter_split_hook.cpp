/*
 * Runs the registered split dialog on the delivery's current line and hands the result to the
 * delivery, which decides whether a line takes it. A missing dialog, or a refusal before or after
 * it is shown, ends the run with false and leaves the grid's position alone.
 */
#include "purchasing_sales/windows/counter_split_hook.h"

#include "documents/windows/document_window.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "purchasing_sales/sales_delivery.h"

namespace purchasing_sales {

bool hasCounterSplitDialog()
{
    const CounterSplitDialog* dialog = foundation::windowRegistry().service<CounterSplitDialog>();
    return dialog && *dialog;
}

bool runCounterSplit(SalesDeliveryModel& delivery, documents::DocumentWindow& window)
{
    // Copied: the dialog may be replaced while it is shown.
    const CounterSplitDialog* installed = foundation::windowRegistry().service<CounterSplitDialog>();
    if (!installed || !*installed)
        return false;
    const CounterSplitDialog dialog = *installed;
    // Ends an open cell edit first, so that the check and the dialog work on the lines with that
    // edit posted.
    window.DBGridEh1->postEdit();
    if (!delivery.mayOpenCounterSplit())
        return false;
    const CounterSplitResult result = dialog(delivery.lines(), delivery.currentLine(), delivery.master(), &window);
    if (!delivery.takeCounterSplit(result.wholeProduct, result.part))
        return false;
    foundation::DataGrid* grid = window.DBGridEh1;
    const int column = grid->columnOfField(QStringLiteral("SL"));
    // Read after the part was taken, as the current line may have changed. Without a valid row or
    // SL column only the focus move is skipped; the result stays true.
    const int row = delivery.currentLine();
    if (column >= 0 && row >= 0 && row < grid->model()->rowCount()) {
        grid->setCurrentIndex(grid->model()->index(row, column));
        grid->setFocus();
    }
    return true;
}

} // namespace purchasing_sales
