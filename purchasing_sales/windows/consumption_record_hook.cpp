/*
 * Looks the dialog up in the window registry on every call, so a caller needs no knowledge of who
 * registered it.
 */
#include "purchasing_sales/windows/consumption_record_hook.h"

#include "foundation/session/window_registry.h"

namespace purchasing_sales {

bool hasConsumptionRecordDialog()
{
    const ConsumptionRecordDialog* dialog = foundation::windowRegistry().service<ConsumptionRecordDialog>();
    return dialog && *dialog;
}

void showConsumptionRecord(const QString& partnerCode, QWidget* parent)
{
    // Copied: the dialog may be replaced while it is shown.
    const ConsumptionRecordDialog* installed = foundation::windowRegistry().service<ConsumptionRecordDialog>();
    // A registered but empty function counts as none, because calling it would throw
    // std::bad_function_call.
    if (!installed || !*installed)
        return;
    const ConsumptionRecordDialog dialog = *installed;
    dialog(partnerCode, parent);
}

} // namespace purchasing_sales
