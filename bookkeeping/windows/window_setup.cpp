/*
 * Enters three bookkeeping windows for opening by name, two of them with factories written out
 * here.
 */
#include "bookkeeping/windows/window_setup.h"

#include "bookkeeping/windows/voucher_generation_window.h"
#include "bookkeeping/windows/voucher_query_window.h"
#include "bookkeeping/windows/voucher_window.h"
#include "foundation/session/window_registry.h"

#include <QWidget>

namespace bookkeeping {

void registerBookkeepingWindows()
{
    documents::registerMdiWindow<TFormZW_Jzpz>(QStringLiteral("ZW_JZPZ"));
    // The parent arrives as a QObject. If it is not a widget, the cast gives null and the window
    // is made without a parent.
    foundation::windowRegistry().registerWindow(
        QStringLiteral("ZW_PZCX"), foundation::WindowKind::Mdi,
        [](QObject* parent) -> QObject* { return new TFormZW_JzpzQuery(qobject_cast<QWidget*>(parent)); });
    // A window that could not read its roles or types has said why and is not opened.
    foundation::windowRegistry().registerWindow(QStringLiteral("ZW_MakeJzpz"), foundation::WindowKind::Modal,
                                                [](QObject* parent) -> QObject* {
                                                    auto* window = new TFormZW_MakeJzpz(qobject_cast<QWidget*>(parent));
                                                    if (window->opened())
                                                        return window;
                                                    // The refused window is freed here because its
                                                    // pointer goes no further, and the null result
                                                    // stands for no window.
                                                    delete window;
                                                    return nullptr;
                                                });
}

} // namespace bookkeeping
