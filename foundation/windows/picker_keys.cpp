/*
 * Turns key presses on a picker's controls into closing, focus moves or choosing, and reports
 * whether the key was used up. The filter routine offers a key to the key-down handler first and
 * passes on only what that leaves.
 */
#include "foundation/windows/picker_keys.h"

#include "foundation/windows/form_helpers.h"

#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace foundation {

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool pickerKeyDown(QDialog* dialog, int key, QWidget* filterText, QWidget* grid, QWidget* tree)
{
    QWidget* target = nullptr;
    switch (key) {
    case Qt::Key_Escape:
        dialog->reject();
        return true;
    case Qt::Key_F1:
        target = filterText;
        break;
    case Qt::Key_F2:
        target = grid;
        break;
    case Qt::Key_F3:
        target = tree;
        break;
    default:
        break;
    }
    if (!target)
        return false;
    target->setFocus();
    return true;
}

bool pickerKeyPress(QDialog* dialog, QWidget* focused, int key, const QString& text,
                    const std::function<void()>& choose)
{
    // Tested by text, so the main and the keypad "+" both count.
    if (text == u"+") {
        choose();
        return true;
    }
    if (!isEnterKey(key))
        return false;
    int code = key;
    return EnterToNextControl(dialog, focused, code, 0);
}

bool filterPickerKey(QObject* watched, QEvent* event, const std::function<bool(int)>& keyDown,
                     const std::function<bool(QWidget*, int, const QString&)>& keyPress,
                     const QList<const QWidget*>& ownEnter)
{
    // The widget check is what makes the cast of `watched` below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // Esc would close the dialog here and be swallowed; passed over, it reaches the dialog's own
    // handling.
    if (key->key() != Qt::Key_Escape && keyDown(key->key()))
        return true;
    // Checked after `keyDown`, so F1 to F3 still work on these controls.
    if (isEnterKey(key->key()) && ownEnter.contains(widget))
        return false;
    return keyPress(widget, key->key(), key->text());
}

bool isQuickListChooseKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return isEnterKey(key->key()) || key->text() == u"+";
}

} // namespace foundation
