#pragma once
// The report windows that menu commands open through the registry.

namespace reports {

/// Registers the report windows under their menu item names, all MDI children: the stock ledger
/// "KC_TZ". The program entry calls it at start.
void registerReportWindows();

} // namespace reports
