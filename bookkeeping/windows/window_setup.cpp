#include "bookkeeping/windows/window_setup.h"

namespace bookkeeping {

void registerBookkeepingWindows()
{
}

} // namespace bookkeeping
