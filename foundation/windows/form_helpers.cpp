/*
 * Decides what a window does with a key press: swallow it, leave it to the active control, or turn
 * Enter into a move along the focus chain.
 */
#include "foundation/windows/form_helpers.h"

#include <QAbstractItemView>
#include <QWidget>

namespace foundation {

bool EnterToNextControl(QWidget* window, QWidget* active, int& key, int lastHotKeyCode)
{
    // Tested first, so a hot key's character is swallowed even when there is no active control.
    if (lastHotKeyCode > 0) {
        key = 0;
        return true;
    }
    if (!window || !active || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    // An unset `tag` property reads as 0, so only controls marked 8 and item views keep Enter for
    // themselves.
    if (active->property("tag").toInt() == 8 || qobject_cast<QAbstractItemView*>(active))
        return false;
    // The focus chain is a ring, so coming back to `active` ends the search; Enter is still
    // consumed when no other control can take the focus.
    for (QWidget* next = active->nextInFocusChain(); next && next != active; next = next->nextInFocusChain()) {
        // An editable combo box's own editor hands the focus straight back to the box.
        if (active->isAncestorOf(next))
            continue;
        if (next->window() == window && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    key = 0;
    return true;
}

} // namespace foundation
