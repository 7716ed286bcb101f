#pragma once
// Keeps the keyboard with the program when a dialog or a menu closes. A window manager hands the
// focus back to the window underneath; without one (a bare X server, a kiosk session) nothing does,
// the program has no active window, and every Alt shortcut and hot key is lost until a click.

#include <QObject>

namespace foundation {

/// Watches the application's dialogs and pop-up menus: when one hides and leaves the program without
/// an active window, the modal dialog still open, else the window it belonged to, is activated.
class FocusKeeper : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Installs one `FocusKeeper` on the application.
void installFocusKeeper();

} // namespace foundation
