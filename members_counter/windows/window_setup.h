#pragma once
// The member windows that menu commands and the other subsystems open through the registry, and the
// member services of the card readers and the SMS gateway.

namespace members_counter {

/// Registers `TFormHY` ("FZ_HY"), the card issue window `TFormHY_Card_Sale`, the member card dialog
/// that `InputMemberCard` shows, the card reader the card windows read and write with, the SMS
/// settings window (`SmsOptionsDialog`), the SMS spend notice of the sales documents
/// (`purchasing_sales::SpendNotifier`) and the top-up notice (`TopUpNotifier`), the top-up
/// `TFormJS_CZD` and the redemption `TFormHY_DFD` on a number (the document opener) and for a member
/// (the member window), and the consumption record `TFormCX_XFJL` for the member window and the sales
/// windows' "消费[&X]"; the program entry calls it at start.
void registerMemberWindows();

} // namespace members_counter
