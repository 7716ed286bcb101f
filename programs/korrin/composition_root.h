#pragma once
// Korrin's composition root: everything the back office binds late is installed here and only here —
// the desktop prompter, pickers and data module as the run's services, and every library's windows,
// hooks and services in the window registry, through which a lower library reaches a higher one —
// and the toolkit's own texts, the program's icon and the width of dialogs for their captions.

#include <memory>

namespace foundation {
class DataModule;
class Pickers;
class Prompter;
class TFormMain;
} // namespace foundation

namespace korrin {

/// Makes the program's own icon the one every window shows, in place of the toolkit's.
void installProgramIcon();

/// The services every library finds through `prompter()`, `pickers()` and `dm()`, and the
/// administration's windows. The caller owns the services for the whole run.
void installServices(foundation::Prompter& prompter, foundation::Pickers& pickers, foundation::DataModule& dm);

/// Registers the windows, hooks and services of every library, then makes the main window — whose
/// menu enables the commands that have a window, so it comes after them — with its navigator page.
/// Called once the operator has logged in.
std::unique_ptr<foundation::TFormMain> makeMainWindow();

} // namespace korrin
