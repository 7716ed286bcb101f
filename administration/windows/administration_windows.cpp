#include "administration/windows/administration_windows.h"

#include "administration/windows/account_set_setup_window.h"
#include "administration/windows/base_data_windows.h"
#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"

#include <QWidget>

namespace administration {
namespace {

/// A window that could not read its rows has shown why and is not opened.
template <typename Window> void registerCodeTableWindow(const QString& name, foundation::WindowKind kind)
{
    foundation::windowRegistry().registerWindow(name, kind, [](QObject* parent) -> QObject* {
        auto* window = new Window(qobject_cast<QWidget*>(parent));
        if (window->opened())
            return window;
        delete window;
        return nullptr;
    });
}

} // namespace

void registerAdministrationWindows()
{
    using foundation::WindowKind;
    registerCodeTableWindow<TFormZL_ZW>(QStringLiteral("ZL_ZW"), WindowKind::Modal);
    registerCodeTableWindow<TFormZL_HYJB>(QStringLiteral("ZL_HYJB"), WindowKind::Modal);
    registerCodeTableWindow<TFormZL_CZLX>(QStringLiteral("ZL_CZLX"), WindowKind::Modal);
    registerCodeTableWindow<TFormZL_PY>(QStringLiteral("ZL_PY"), WindowKind::Modal);
    registerCodeTableWindow<TFormZL_JSFS>(QStringLiteral("ZL_JSFS"), WindowKind::Mdi);
    registerCodeTableWindow<TFormZL_CK>(QStringLiteral("ZL_CK"), WindowKind::Mdi);
    registerCodeTableWindow<TFormZL_YG>(QStringLiteral("ZL_YG"), WindowKind::Mdi);
    registerCodeTableWindow<TFormZL_SPLB>(QStringLiteral("ZL_SPLB"), WindowKind::Mdi);
    // The log-in and the account-set switch open it with their "帐套[&A]" buttons.
    foundation::windowRegistry().registerWindow(
        QStringLiteral("TFormZT_Setup"), WindowKind::Modal, [](QObject* parent) {
            return new TFormZT_Setup(foundation::dm(), foundation::prompter(), qobject_cast<QWidget*>(parent));
        });
}

} // namespace administration
