#pragma once
// The foundation's windows that menu commands and other windows open through the registry.

namespace foundation {

/// Registers the foundation's windows and designers; the program entries call it at start.
void registerFoundationWindows();

} // namespace foundation
