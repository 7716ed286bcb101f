#include "administration/windows/administration_windows.h"

#include "administration/windows/base_data_windows.h"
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
}

} // namespace administration
