/*
 * Reacts to the hiding of dialogs and menus through an application-wide event filter and, once the
 * event loop is reached again, activates a remaining window if the program has none active.
 */
#include "foundation/windows/focus_keeper.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace foundation {

namespace {

// Does nothing while a window is active or a pop-up is open, so a focus that has already moved on
// is not pulled back. An open modal dialog comes before the owner, since it blocks input to the
// windows beneath it.
void activateWhatRemains(const QPointer<QWidget>& owner)
{
    if (QApplication::activeWindow() || QApplication::activePopupWidget())
        return;
    QWidget* next = QApplication::activeModalWidget();
    if (!next && owner)
        next = owner->window();
    // An owner hidden in the meantime is left alone.
    if (next && next->isVisible())
        next->activateWindow();
}

} // namespace

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget))) {
            // Queued: the window's own hiding, and the menu's action, finish first.
            const QPointer<QWidget> owner = widget->parentWidget();
            QTimer::singleShot(0, qApp, [owner] { activateWhatRemains(owner); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void installFocusKeeper()
{
    // Repeated calls keep the first filter, as a second would queue each activation twice. A call
    // before the application object exists leaves the pointer null, so a later call can still
    // install it.
    static FocusKeeper* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new FocusKeeper(qApp);
    qApp->installEventFilter(installed);
}

} // namespace foundation
