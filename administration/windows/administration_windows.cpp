/*
 * Gives the window registry a factory for each administration window, stored under a string key
 * with its modal or MDI kind. Windows that may fail while reading their data go through a template
 * that turns such a failure into a null result; the others are constructed directly. No window is
 * created here, only the functions that will do so.
 */
#include "administration/windows/administration_windows.h"

#include "administration/windows/account_set_enabling_window.h"
#include "administration/windows/account_set_options_window.h"
#include "administration/windows/account_set_setup_window.h"
#include "administration/windows/account_titles_window.h"
#include "administration/windows/backup_window.h"
#include "administration/windows/base_data_windows.h"
#include "administration/windows/database_upgrade_window.h"
#include "administration/windows/master_data_windows.h"
#include "administration/windows/permission_windows.h"
#include "administration/windows/restore_window.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"

#include <QWidget>

namespace administration {
namespace {

/// A window that could not read what it shows has said why and is not opened.
template <typename Window> void registerOpenedWindow(const QString& name, foundation::WindowKind kind)
{
    // The return type is spelled out because the two returns, a Window pointer and nullptr, would
    // not deduce to one type. A class used here needs a constructor taking a parent widget and an
    // opened() method.
    foundation::windowRegistry().registerWindow(name, kind, [](QObject* parent) -> QObject* {
        // A parent that is null or no widget casts to null, and the window is then made without a
        // parent.
        auto* window = new Window(qobject_cast<QWidget*>(parent));
        if (window->opened())
            return window;
        // The window is already a child of its parent and would otherwise live on unseen until the
        // parent is destroyed. Whoever runs the factory has to expect null.
        delete window;
        return nullptr;
    });
}

} // namespace

// The key is independent of the class name: TFormZL_SP is registered as ZL_SPZL and TFormZT_QY as
// XT_ZTQY. Renaming a class therefore leaves the key as it is, while changing a key also affects
// the code that opens the window by it.
void registerAdministrationWindows()
{
    using foundation::WindowKind;
    registerOpenedWindow<TFormZL_ZW>(QStringLiteral("ZL_ZW"), WindowKind::Modal);
    registerOpenedWindow<TFormZL_HYJB>(QStringLiteral("ZL_HYJB"), WindowKind::Modal);
    registerOpenedWindow<TFormZL_CZLX>(QStringLiteral("ZL_CZLX"), WindowKind::Modal);
    registerOpenedWindow<TFormZL_PY>(QStringLiteral("ZL_PY"), WindowKind::Modal);
    registerOpenedWindow<TFormZL_JSFS>(QStringLiteral("ZL_JSFS"), WindowKind::Mdi);
    registerOpenedWindow<TFormZL_KM>(QStringLiteral("ZL_KM"), WindowKind::Mdi);
    registerOpenedWindow<TFormZL_CK>(QStringLiteral("ZL_CK"), WindowKind::Mdi);
    registerOpenedWindow<TFormZL_YG>(QStringLiteral("ZL_YG"), WindowKind::Mdi);
    registerOpenedWindow<TFormZL_SPLB>(QStringLiteral("ZL_SPLB"), WindowKind::Mdi);
    registerOpenedWindow<TFormZL_SP>(QStringLiteral("ZL_SPZL"), WindowKind::Mdi);
    registerOpenedWindow<TFormZL_WLDW>(QStringLiteral("ZL_WLDW"), WindowKind::Mdi);
    registerOpenedWindow<TFormSetupQX>(QStringLiteral("XT_QX"), WindowKind::Mdi);
    registerOpenedWindow<TFormZT_QY>(QStringLiteral("XT_ZTQY"), WindowKind::Modal);
    registerOpenedWindow<TFormZT_Option>(QStringLiteral("XT_Option"), WindowKind::Modal);
    foundation::WindowRegistry& registry = foundation::windowRegistry();
    // The log-in and the account-set switch open it with their "帐套[&A]" buttons.
    registry.registerWindow(QStringLiteral("TFormZT_Setup"), WindowKind::Modal, [](QObject* parent) {
        // The data module and the prompter are fetched when the factory runs, not at registration.
        // The window keeps references to both, so they must outlive it.
        return new TFormZT_Setup(foundation::dm(), foundation::prompter(), qobject_cast<QWidget*>(parent));
    });
    // The main menu's upgrade window is the limited one; the account-set window makes the full one.
    registry.registerWindow(QStringLiteral("XT_UpdateDB"), WindowKind::Modal, [](QObject* parent) {
        return TFormZT_UpdateDB::CreateLimited(qobject_cast<QWidget*>(parent));
    });
    registry.registerWindow(QStringLiteral("XT_Backup"), WindowKind::Modal,
                            [](QObject* parent) { return new TFormZT_Backup(qobject_cast<QWidget*>(parent)); });
    registry.registerWindow(QStringLiteral("XT_Restore"), WindowKind::Modal,
                            [](QObject* parent) { return new TFormZT_Restore(qobject_cast<QWidget*>(parent)); });
}

} // namespace administration
