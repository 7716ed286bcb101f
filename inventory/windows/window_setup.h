#pragma once
// The inventory windows that menu commands open through the registry.

namespace inventory {

/// Registers the loss and overage reports ("KC_BSD", "KC_BYD"), the other receipt and issue
/// ("KC_ORD", "KC_OCD"), the cost adjustment ("KC_TZD"), the transfer ("KC_DBD") and the receiving
/// confirmation ("KC_DRQR"), all MDI children; the program entry calls it at start.
void registerInventoryWindows();

} // namespace inventory
