#pragma once
// The administration windows that menu commands open through the registry.

namespace administration {

/// Registers the administration windows under their menu item names; the program entry calls it at
/// start.
void registerAdministrationWindows();

} // namespace administration
