#include "settlement/windows/window_setup.h"

#include "settlement/windows/deferred_expense_window.h"
#include "settlement/windows/income_expense_window.h"
#include "settlement/windows/receipt_payment_window.h"
#include "settlement/windows/settlement_history_window.h"

namespace settlement {

void registerSettlementWindows()
{
    documents::registerMdiWindow<TFormJS_SKD>(QStringLiteral("JS_SKD"));
    documents::registerMdiWindow<TFormJS_FKD>(QStringLiteral("JS_FKD"));
    documents::registerMdiWindow<TFormJS_SRD>(QStringLiteral("JS_SRD"));
    documents::registerMdiWindow<TFormJS_ZCD>(QStringLiteral("JS_ZCD"));
    documents::registerMdiWindow<TFormJS_FSD>(QStringLiteral("JS_FSD"));
    documents::registerMdiWindow<TFormJS_TXD>(QStringLiteral("JS_TXD"));
    registerSettlementHistory();
}

} // namespace settlement
