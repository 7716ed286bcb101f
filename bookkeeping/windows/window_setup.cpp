#include "bookkeeping/windows/window_setup.h"

#include "bookkeeping/windows/voucher_window.h"

namespace bookkeeping {

void registerBookkeepingWindows()
{
    documents::registerMdiWindow<TFormZW_Jzpz>(QStringLiteral("ZW_JZPZ"));
}

} // namespace bookkeeping
