/*
 * Binds the key "KC_TZ" to a factory that passes its parent on as a widget, or null when it is
 * none.
 */
#include "reports/windows/window_setup.h"

#include "foundation/session/window_registry.h"
#include "reports/windows/stock_ledger_window.h"

namespace reports {

void registerReportWindows()
{
    foundation::windowRegistry().registerWindow(
        QStringLiteral("KC_TZ"), foundation::WindowKind::Mdi,
        [](QObject* parent) { return new TFormCX_TZ(qobject_cast<QWidget*>(parent)); });
}

} // namespace reports
