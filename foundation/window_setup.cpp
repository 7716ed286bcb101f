/*
 * Registers the print format windows and sets designReceiptFormat as designer of the receipt
 * engine.
 */
#include "foundation/window_setup.h"

#include "foundation/print_format_windows.h"
#include "foundation/receipt_designer.h"

namespace foundation {

void registerFoundationWindows()
{
    registerPrintFormatWindows();
    setFormatDesigner(FormatEngine::Receipt, designReceiptFormat);
}

} // namespace foundation
