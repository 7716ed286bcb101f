#pragma once
// Windows of the later subsystems are opened by menu item name (or window code) through this
// registry: each library registers its factories at program start, so foundation never links
// against them. It lives in the headless core because the menu rights decision asks it which
// commands have a window; factories are declared over QObject to keep Qt Widgets out of the core.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace foundation {

/// How a registered window is shown: an MDI child of the main window (one instance per name),
/// or a modal dialog created, shown and freed by the command.
enum class WindowKind { Mdi, Modal };

/// Creates the window with `parent` (the main window) as owner. MDI factories return a QWidget,
/// modal ones a QDialog; the windows library checks the type when it opens the window.
using WindowFactory = std::function<QObject*(QObject* parent)>;

struct WindowRegistration
{
    WindowKind kind = WindowKind::Mdi;
    WindowFactory factory;
};

class WindowRegistry
{
public:
    /// Registers the window of a menu item name (letter case counts), replacing an earlier one.
    void registerWindow(const QString& name, WindowKind kind, WindowFactory factory);
    bool isRegistered(const QString& name) const { return m_windows.contains(name); }
    /// The registration of a name, or null when none.
    const WindowRegistration* find(const QString& name) const;
    /// Every registered name, sorted.
    QStringList names() const;
    /// Drops every registration (tests).
    void clear() { m_windows.clear(); }

private:
    QHash<QString, WindowRegistration> m_windows;
};

/// The registry of the run. User-interface thread only.
WindowRegistry& windowRegistry();

} // namespace foundation
