#pragma once
// The administration's windows that menu commands and other windows open through the registry.

namespace administration {

/// Registers the administration's windows under their menu item names, and the account-set window
/// `TFormZT_Setup`, which the log-in and the account-set switch open with their "帐套[&A]" buttons;
/// the program entry calls it before the log-in window is made.
void registerAdministrationWindows();

} // namespace administration
