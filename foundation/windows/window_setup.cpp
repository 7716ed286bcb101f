#include "foundation/windows/window_setup.h"

#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/receipt_designer.h"

namespace foundation {

void registerFoundationWindows()
{
    registerPrintFormatWindows();
    setFormatDesigner(FormatEngine::Receipt, designReceiptFormat);
}

} // namespace foundation
