#pragma once
// The member windows that menu commands and the other subsystems open through the registry.

namespace members_counter {

/// Registers `TFormHY` ("FZ_HY"), the card issue window `TFormHY_Card_Sale` and the member card
/// dialog that `InputMemberCard` shows; the program entry calls it at start.
void registerMemberWindows();

} // namespace members_counter
