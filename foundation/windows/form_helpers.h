#pragma once
// Small helpers every window uses for its keys.

class QWidget;

namespace foundation {

/// The key-press handler of the windows: Enter moves the focus on as Tab does, unless the active
/// control is tagged 8 or is a grid; a character the last hot key already acted on is swallowed.
/// Returns true when the key was consumed (the caller then sets it to 0).
bool EnterToNextControl(QWidget* window, QWidget* active, int& key, int lastHotKeyCode);

} // namespace foundation
