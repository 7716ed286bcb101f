#include "settlement/windows/window_setup.h"

#include "settlement/windows/receipt_payment_window.h"
#include "settlement/windows/settlement_history_window.h"

namespace settlement {

void registerSettlementWindows()
{
    documents::registerMdiWindow<TFormJS_SKD>(QStringLiteral("JS_SKD"));
    documents::registerMdiWindow<TFormJS_FKD>(QStringLiteral("JS_FKD"));
    registerSettlementHistory();
}

} // namespace settlement
