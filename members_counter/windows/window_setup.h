#pragma once
// The member windows that menu commands and the other subsystems open through the registry, and the
// member services of the card readers and the SMS gateway.

namespace members_counter {

/// Registers `TFormHY` ("FZ_HY"), the card issue window `TFormHY_Card_Sale`, the member card dialog
/// that `InputMemberCard` shows, the card reader the card windows read and write with, the SMS
/// settings window (`SmsOptionsDialog`) and the SMS spend notice of the sales documents
/// (`purchasing_sales::SpendNotifier`); the program entry calls it at start.
void registerMemberWindows();

} // namespace members_counter
