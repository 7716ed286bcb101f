#pragma once
// The inventory windows that menu commands open through the registry.

namespace inventory {

/// Registers the inventory document windows and the opening documents ("ZT_SPKC", "ZT_WLYE",
/// "ZT_KMYE"), all MDI children, under their menu item names, and hands the counter split to the
/// sales windows; the program entry calls it at start.
void registerInventoryWindows();

} // namespace inventory
