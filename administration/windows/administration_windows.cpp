#include "administration/windows/administration_windows.h"

#include "administration/windows/account_set_enabling_window.h"
#include "administration/windows/account_set_options_window.h"
#include "administration/windows/permission_windows.h"
#include "foundation/session/window_registry.h"

#include <QWidget>

namespace administration {
namespace {

/// A window that could not read what it shows has said why and is not opened.
template <typename Window> void registerOpenedWindow(const QString& name, foundation::WindowKind kind)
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
    registerOpenedWindow<TFormSetupQX>(QStringLiteral("XT_QX"), WindowKind::Mdi);
    registerOpenedWindow<TFormZT_QY>(QStringLiteral("XT_ZTQY"), WindowKind::Modal);
    registerOpenedWindow<TFormZT_Option>(QStringLiteral("XT_Option"), WindowKind::Modal);
}

} // namespace administration
