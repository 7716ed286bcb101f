#pragma once
// The settlement windows that menu commands, the document opener and the document windows open
// through the registry.

namespace settlement {

/// Registers `TFormJS_SKD` ("JS_SKD"), `TFormJS_FKD` ("JS_FKD"), `TFormJS_HXD` ("JS_HXD"), `TFormJS_SRD`
/// ("JS_SRD"), `TFormJS_ZCD` ("JS_ZCD"), `TFormJS_FSD` ("JS_FSD") and `TFormJS_TXD` ("JS_TXD") with their
/// number openers, the modal `TFormJS_ZZD` ("JS_ZZD", and by number), and the settlement history of the
/// documents' "结算历程(&H)"; the program entry calls it at start.
void registerSettlementWindows();

} // namespace settlement
