#pragma once
// Tillet's composition root: everything the counter program binds late is installed here and only
// here — the desktop prompter, pickers and data module as the run's services, and the windows and
// services of the libraries the counter uses in the window registry, through which the main window
// reaches the counter windows — and the toolkit's own texts, the program's icon and the width of
// dialogs for their captions.

#include <memory>

namespace foundation {
class DataModule;
class Pickers;
class Prompter;
} // namespace foundation

namespace pos_program {
class TFormPosMain;
}

namespace tillet {

/// Makes the program's own icon the one every window shows.
void installProgramIcon();

/// The services every library finds through `prompter()`, `pickers()` and `dm()`, and the
/// administration's windows, the account-set window the log-in offers among them. The caller owns
/// the services for the whole run.
void installServices(foundation::Prompter& prompter, foundation::Pickers& pickers, foundation::DataModule& dm);

/// Registers the windows and services of the libraries the counter uses: the foundation's, the
/// replenishment, the counter split, the stock look-ups, the members and cards and the counter
/// windows. Called once the operator has logged in.
void registerCounterWindows();

/// Registers the counter windows, then makes the main window, whose buttons are enabled for the
/// windows that are there.
std::unique_ptr<pos_program::TFormPosMain> makeMainWindow();

} // namespace tillet
