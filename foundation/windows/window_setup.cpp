/*
 * Connects window names with functions that create the windows, so callers can open a window by
 * name without knowing its class. Two templates cover the two constructor shapes in use: dialogs
 * that need the data module and the prompter, and windows that need only a parent.
 */
#include "foundation/windows/window_setup.h"

#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/help_windows.h"
#include "foundation/windows/navigator_window.h"
#include "foundation/windows/operator_switch_windows.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/receipt_designer.h"

namespace foundation {

namespace {

template <typename Dialog> void registerSessionDialog(const QString& name)
{
    // The data module and the prompter are fetched when the dialog is created, not when it is
    // registered. A parent that is not a widget becomes null through the cast, and the dialog then
    // has no parent.
    windowRegistry().registerWindow(name, WindowKind::Modal, [](QObject* parent) {
        return new Dialog(dm(), prompter(), qobject_cast<QWidget*>(parent));
    });
}

template <typename Window> void registerWindow(const QString& name, WindowKind kind)
{
    windowRegistry().registerWindow(name, kind,
                                    [](QObject* parent) { return new Window(qobject_cast<QWidget*>(parent)); });
}

} // namespace

void registerFoundationWindows()
{
    registerPrintFormatWindows();
    // Receipt formats get their designer as a plain function handed over for their engine, not as
    // a named window.
    setFormatDesigner(FormatEngine::Receipt, designReceiptFormat);
    registerSessionDialog<TFormReLogin>(QStringLiteral("XT_ReLogin"));
    registerSessionDialog<TFormChangeZT>(QStringLiteral("XT_ChangeZT"));
    registerSessionDialog<TFormChangePass>(QStringLiteral("XT_ChangePass"));
    registerWindow<TFormAbout>(QStringLiteral("Help_About"), WindowKind::Modal);
    registerWindow<TFormRjyl>(QStringLiteral("Help_Rjyl"), WindowKind::Mdi);
    registerWindow<TFormMsg>(QStringLiteral("FZ_MSG"), WindowKind::Modal);
    registerWindow<TFormFxq>(QStringLiteral("FZ_FXQ"), WindowKind::Mdi);
    registerWindow<TFormOperationGuide>(QStringLiteral("Help_OperationGuide"), WindowKind::Modal);
}

} // namespace foundation
