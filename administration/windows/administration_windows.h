#pragma once
// The account-set administration windows that other windows open through the registry.

namespace administration {

/// Registers the account-set window `TFormZT_Setup`, which the log-in and the account-set switch
/// open with their "帐套[&A]" buttons; the program entry calls it before the log-in window is made.
void registerAdministrationWindows();

} // namespace administration
