/*
 * Keeps window factories and number openers in one hash and hands them out by name. Menu names and
 * window codes share its keys, so equal ones replace each other.
 */
#include "foundation/session/window_registry.h"

#include <QtGlobal>

namespace foundation {

void WindowRegistry::registerWindow(const QString& name, WindowKind kind, WindowFactory factory,
                                    NumberOpener openNumber)
{
    Q_ASSERT(!name.isEmpty() && factory);
    if (name.isEmpty() || !factory) {
        qWarning("window registry: refused an empty registration for [%s]", qUtf8Printable(name));
        return;
    }
    m_windows.insert(name, WindowRegistration{kind, std::move(factory), std::move(openNumber)});
}

void WindowRegistry::registerNumberedWindow(const QString& code, NumberOpener openNumber)
{
    Q_ASSERT(!code.isEmpty() && openNumber);
    if (code.isEmpty() || !openNumber) {
        qWarning("window registry: refused an empty registration for [%s]", qUtf8Printable(code));
        return;
    }
    // The factory stays empty here, so whoever gets this entry from find() must test the factory
    // before calling it.
    m_windows.insert(code, WindowRegistration{WindowKind::Modal, {}, std::move(openNumber)});
}

const WindowRegistration* WindowRegistry::find(const QString& name) const
{
    const auto it = m_windows.constFind(name);
    // The pointer leads into the hash, so it must not be kept across a later registration or
    // clear().
    return it == m_windows.constEnd() ? nullptr : &it.value();
}

QStringList WindowRegistry::names() const
{
    QStringList result = m_windows.keys();
    result.sort();
    return result;
}

WindowRegistry& windowRegistry()
{
    static WindowRegistry registry;
    return registry;
}

} // namespace foundation
