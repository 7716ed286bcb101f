#pragma once
// What both desktop programs install before their first window: Qt's own texts in Chinese, dialogs
// that keep their caption whole, and the keyboard kept with the program.

namespace foundation {

/// Qt's own texts — the buttons of message boxes (是, 否, 确定, 取消), the file chooser, the standard
/// context menus — in the program's language: installs Qt's translation "qtbase_zh_CN" from the folder
/// Qt looks in for its translations. Installed once however often it is called; false when the
/// translation is missing, and Qt's texts then stay in English.
bool installTranslations();

/// Every dialog of the run keeps its caption whole (one narrower than its title widens to it), and
/// the keyboard stays with the program when a dialog or a menu closes.
void installDialogHabits();

} // namespace foundation
