#pragma once
// The bookkeeping windows that menu commands and the document opener open through the registry.

namespace bookkeeping {

/// Registers `TFormZW_Jzpz` ("ZW_JZPZ") with its number opener; the program entry calls it at start.
void registerBookkeepingWindows();

} // namespace bookkeeping
