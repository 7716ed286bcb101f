#pragma once
// Korrin's composition root: everything the back office binds late is installed here and only here —
// the desktop prompter, pickers and data module as the run's services, and every library's windows,
// hooks and services in the window registry, through which a lower library reaches a higher one.

namespace foundation {
class DataModule;
class Pickers;
class Prompter;
class TFormMain;
} // namespace foundation

namespace korrin {

/// The services every library finds through `prompter()`, `pickers()` and `dm()`. The caller owns
/// them for the whole run.
void installServices(foundation::Prompter& prompter, foundation::Pickers& pickers, foundation::DataModule& dm);

/// Registers the windows, hooks and services of every library and the main window's navigator page.
/// Called once the operator has logged in, before the main window shows.
void installWindows(foundation::TFormMain& main);

} // namespace korrin
