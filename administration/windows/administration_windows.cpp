#include "administration/windows/administration_windows.h"

#include "administration/windows/account_set_setup_window.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"

namespace administration {

void registerAdministrationWindows()
{
    foundation::windowRegistry().registerWindow(
        QStringLiteral("TFormZT_Setup"), foundation::WindowKind::Modal, [](QObject* parent) {
            return new TFormZT_Setup(foundation::dm(), foundation::prompter(), qobject_cast<QWidget*>(parent));
        });
}

} // namespace administration
