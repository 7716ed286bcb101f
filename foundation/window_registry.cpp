/*
 * Maps window names to factories in a single registry that is created at the first call of
 * windowRegistry().
 */
#include "foundation/window_registry.h"

#include <QtGlobal>

namespace foundation {

void WindowRegistry::registerWindow(const QString& name, WindowKind kind, WindowFactory factory)
{
    Q_ASSERT(!name.isEmpty() && factory);
    // Q_ASSERT vanishes in release builds, so the test is repeated to keep empty entries out there
    // too.
    if (name.isEmpty() || !factory) {
        qWarning("window registry: refused an empty registration for [%s]", qUtf8Printable(name));
        return;
    }
    m_windows.insert(name, WindowRegistration{kind, std::move(factory)});
}

const WindowRegistration* WindowRegistry::find(const QString& name) const
{
    const auto it = m_windows.constFind(name);
    return it == m_windows.constEnd() ? nullptr : &it.value();
}

QStringList WindowRegistry::names() const
{
    QStringList result = m_windows.keys();
    // QHash returns its keys in no fixed order.
    result.sort();
    return result;
}

WindowRegistry& windowRegistry()
{
    static WindowRegistry registry;
    return registry;
}

} // namespace foundation
