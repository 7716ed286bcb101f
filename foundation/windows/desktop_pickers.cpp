/*
 * Forwards each picker request to the free function that shows the matching window and hands its
 * optional result back unchanged. The class keeps no state and does no checking, so filtering,
 * validation and the meaning of an empty result rest with the function called. Requests that pass
 * a parent read the active window at the moment of the call, so the picker belongs to whatever the
 * operator is working in just then. The member card request differs: it looks up a registered
 * dialog at run time instead of calling a window function.
 */
#include "foundation/windows/desktop_pickers.h"

#include "foundation/session/window_registry.h"
#include "foundation/windows/account_picker_window.h"
#include "foundation/windows/code_pickers.h"
#include "foundation/windows/partner_picker_window.h"
#include "foundation/windows/product_picker_window.h"
#include "foundation/windows/source_document_picker_window.h"
#include "foundation/windows/stock_picker_window.h"

#include <QApplication>

namespace foundation {

std::optional<PickedCode> DesktopPickers::ChoosePartner(const QString& kind)
{
    // `activeWindow()` is null when no window of the program has the focus; the picker then gets
    // no parent.
    return showPartnerPicker(kind, QApplication::activeWindow());
}

std::optional<int> DesktopPickers::ChoosePartnerFromList(DataSet& matches)
{
    // The set goes on by reference, so the window works on the caller's own `matches`, which must
    // stay alive until the call returns.
    return showPartnerList(matches, QApplication::activeWindow());
}

std::optional<PickedCode> DesktopPickers::ChooseCode(const QString& caption, const QString& filter,
                                                     const QString& table)
{
    // No parent is passed here, nor for employees, warehouses and auxiliary items; those functions
    // take only the query's arguments.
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

std::optional<QStringList> DesktopPickers::ChooseProducts(const ProductPickerOptions& options)
{
    return showProductPicker(options, QApplication::activeWindow());
}

std::optional<int> DesktopPickers::ChooseProductFromList(DataSet& matches, const QString& priceColumns)
{
    return showProductList(matches, priceColumns, QApplication::activeWindow());
}

std::optional<QStringList> DesktopPickers::ChooseStockProducts(const StockPickerOptions& options)
{
    return showStockPicker(options, QApplication::activeWindow());
}

std::optional<QString> DesktopPickers::ChooseSourceDocument(SourcePickerMode mode, DataSet& documents,
                                                            const QString& typeName, const QString& table,
                                                            const QString& partnerCode)
{
    return showSourceDocumentPicker(mode, documents, typeName, table, partnerCode, QApplication::activeWindow());
}

std::optional<PickedCode> DesktopPickers::ChooseAccountByClass(const QString& classDigit, const QString& name)
{
    return showAccountByClass(classDigit, name, QApplication::activeWindow());
}

std::optional<ChosenAccount> DesktopPickers::ChooseAccount(const QString& classDigit)
{
    return showAccount(classDigit, QApplication::activeWindow());
}

std::optional<MemberCardChoice> DesktopPickers::InputMemberCard()
{
    // The dialog belongs to the members subsystem, which registers it.
    MemberCardDialog* dialog = windowRegistry().service<MemberCardDialog>();
    // An empty result has two causes the caller can't tell apart: no dialog is registered, or the
    // dialog itself returned nothing.
    return dialog ? dialog->InputMemberCard() : std::nullopt;
}

} // namespace foundation
