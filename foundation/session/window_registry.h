#pragma once
// Windows of the later subsystems are opened by menu item name (or window code) through this
// registry, and a lower library calls a higher one's service through it: each library registers its
// factories and services, and the program entry installs them all in one place, so no library links
// against one above it. It lives in the headless core because the menu rights decision asks it which
// commands have a window; factories are declared over QObject to keep Qt Widgets out of the core.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace foundation {

/// How a registered window is shown: an MDI child of the main window (one instance per name),
/// or a modal dialog created, shown and freed by the command.
enum class WindowKind { Mdi, Modal };

/// Creates the window with `parent` (the main window) as owner. MDI factories return a QWidget,
/// modal ones a QDialog; the windows library checks the type when it opens the window.
using WindowFactory = std::function<QObject*(QObject* parent)>;

/// Shows a stored document by number: for an MDI window, `target` is the open window, and the
/// number goes through its own number box as if typed; for a window opened on a number, `target`
/// is the owner and the routine shows the window modally and frees it.
using NumberOpener = std::function<void(QObject* target, const QString& number)>;

struct WindowRegistration
{
    WindowKind kind = WindowKind::Mdi;
    WindowFactory factory; ///< empty for a window that only opens on a number
    NumberOpener openNumber;
};

class WindowRegistry
{
public:
    /// Registers the window of a menu item name (letter case counts), replacing an earlier one.
    void registerWindow(const QString& name, WindowKind kind, WindowFactory factory, NumberOpener openNumber = {});
    /// Registers a modal document window that opens only on a number, by its window code.
    void registerNumberedWindow(const QString& code, NumberOpener openNumber);
    bool isRegistered(const QString& name) const { return m_windows.contains(name); }
    /// The registration of a name, or null when none.
    const WindowRegistration* find(const QString& name) const;
    /// Every registered name, sorted.
    QStringList names() const;
    /// Offers `service` under the type a lower library declares it as (an interface, or a function
    /// type), replacing an earlier one; null withdraws it.
    template <typename Service> void registerService(std::shared_ptr<Service> service)
    {
        if (service)
            m_services[std::type_index(typeid(Service))] = std::move(service);
        else
            m_services.erase(std::type_index(typeid(Service)));
    }
    /// The registered service of that type, or null when none is installed.
    template <typename Service> Service* service() const
    {
        const auto it = m_services.find(std::type_index(typeid(Service)));
        return it == m_services.end() ? nullptr : static_cast<Service*>(it->second.get());
    }
    /// Drops every registration and service (tests).
    void clear()
    {
        m_windows.clear();
        m_services.clear();
    }

private:
    QHash<QString, WindowRegistration> m_windows;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;
};

/// The registry of the run. User-interface thread only.
WindowRegistry& windowRegistry();

} // namespace foundation
