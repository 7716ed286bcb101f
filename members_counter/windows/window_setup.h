#pragma once
// The member and counter windows and services that other libraries reach through the registry.

namespace members_counter {

/// Registers the SMS settings window (`SmsOptionsDialog`) and the SMS spend notice of the sales
/// documents (`purchasing_sales::SpendNotifier`); the program entry calls it at start.
void registerMembersCounterWindows();

} // namespace members_counter
