#pragma once
// The keys the picker windows share: Esc closes; F1 goes to the filter text, F2 to the grid, F3 to
// the category tree where there is one; "+" chooses the current row; Enter moves on to the next
// control, except where a control keeps its own Enter.

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QEvent;
class QObject;
class QWidget;

namespace foundation {

/// Return or the keypad's Enter.
bool isEnterKey(int key);

/// Esc rejects the dialog; F1, F2 and F3 give the focus to the filter text, the grid and the tree.
/// A control that is null takes no key. True when the key was used.
bool pickerKeyDown(QDialog* dialog, int key, QWidget* filterText, QWidget* grid, QWidget* tree = nullptr);

/// "+" runs `choose`; Enter moves from `focused` to the next control. True when the key was used.
bool pickerKeyPress(QDialog* dialog, QWidget* focused, int key, const QString& text,
                    const std::function<void()>& choose);

/// A key press seen by the picker's event filter goes to `keyDown` (all but Esc, which the dialog
/// handles itself) and then to `keyPress`; Enter on one of `ownEnter` is left to that control.
/// True when the key was used; every other event is left alone.
bool filterPickerKey(QObject* watched, QEvent* event, const std::function<bool(int)>& keyDown,
                     const std::function<bool(QWidget*, int, const QString&)>& keyPress,
                     const QList<const QWidget*>& ownEnter);

/// The quick match lists confirm with Enter or "+": true for such a key press.
bool isQuickListChooseKey(const QEvent* event);

} // namespace foundation
