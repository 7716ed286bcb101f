/*
 * Answers each picker request by forwarding it to the matching picker window function and
 * returning its result unchanged, with no state of its own.
 */
#include "foundation/desktop_pickers.h"

#include "foundation/code_pickers.h"
#include "foundation/partner_picker_window.h"

#include <QApplication>

namespace foundation {

std::optional<PickedCode> DesktopPickers::ChoosePartner(const QString& kind)
{
    // The active window is looked up at the time of the call and is null when no window of the
    // program has the focus.
    return showPartnerPicker(kind, QApplication::activeWindow());
}

std::optional<int> DesktopPickers::ChoosePartnerFromList(DataSet& matches)
{
    return showPartnerList(matches, QApplication::activeWindow());
}

std::optional<PickedCode> DesktopPickers::ChooseCode(const QString& caption, const QString& filter,
                                                     const QString& table)
{
    // No parent is passed from here, unlike the two partner requests.
    return showCodePicker(caption, filter, table);
}

std::optional<PickedCode> DesktopPickers::ChooseEmployee(const QString& caption, const QString& filter,
                                                         const QString& warehouse)
{
    return showEmployeePicker(caption, filter, warehouse);
}

std::optional<PickedCode> DesktopPickers::ChooseWarehouse()
{
    return showWarehousePicker();
}

std::optional<PickedCode> DesktopPickers::ChooseAuxItem(const QString& kind, const QString& preset)
{
    return showAuxItemPicker(kind, preset);
}

} // namespace foundation
