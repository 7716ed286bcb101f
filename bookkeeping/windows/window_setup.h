#pragma once
// The bookkeeping windows that menu commands and the document opener open through the registry.

namespace bookkeeping {

/// Registers the bookkeeping windows under their menu item names; the program entry calls it at start.
void registerBookkeepingWindows();

} // namespace bookkeeping
