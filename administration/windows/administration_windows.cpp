#include "administration/windows/administration_windows.h"

#include "administration/windows/backup_window.h"
#include "administration/windows/database_upgrade_window.h"
#include "administration/windows/restore_window.h"
#include "foundation/session/window_registry.h"

#include <QWidget>

namespace administration {

void registerAdministrationWindows()
{
    using foundation::WindowKind;
    foundation::WindowRegistry& registry = foundation::windowRegistry();
    registry.registerWindow(QStringLiteral("XT_UpdateDB"), WindowKind::Modal, [](QObject* parent) {
        return TFormZT_UpdateDB::CreateLimited(qobject_cast<QWidget*>(parent));
    });
    registry.registerWindow(QStringLiteral("XT_Backup"), WindowKind::Modal,
                            [](QObject* parent) { return new TFormZT_Backup(qobject_cast<QWidget*>(parent)); });
    registry.registerWindow(QStringLiteral("XT_Restore"), WindowKind::Modal,
                            [](QObject* parent) { return new TFormZT_Restore(qobject_cast<QWidget*>(parent)); });
}

} // namespace administration
