#pragma once
// The member document windows that the document opener and the sales windows open through the
// registry.

namespace members_counter {

/// Registers `TFormJS_CZD` and `TFormHY_DFD` by their window codes for the document opener, and the
/// consumption record `TFormCX_XFJL` for the sales windows' "消费[&X]"; the program entry calls it at
/// start.
void registerMemberDocumentWindows();

} // namespace members_counter
