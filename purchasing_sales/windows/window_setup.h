#pragma once
// The document windows that menu commands and the document opener open through the registry.

namespace purchasing_sales {

/// Registers `TFormCG_RKD` ("CG_RKD") and `TFormCG_THD` ("CG_THD"); the program entry calls it at start.
void registerDocumentWindows();

} // namespace purchasing_sales
