#include "bookkeeping/windows/window_setup.h"

#include "bookkeeping/windows/voucher_query_window.h"
#include "bookkeeping/windows/voucher_window.h"
#include "foundation/session/window_registry.h"

#include <QWidget>

namespace bookkeeping {

void registerBookkeepingWindows()
{
    documents::registerMdiWindow<TFormZW_Jzpz>(QStringLiteral("ZW_JZPZ"));
    foundation::windowRegistry().registerWindow(
        QStringLiteral("ZW_PZCX"), foundation::WindowKind::Mdi,
        [](QObject* parent) -> QObject* { return new TFormZW_JzpzQuery(qobject_cast<QWidget*>(parent)); });
}

} // namespace bookkeeping
