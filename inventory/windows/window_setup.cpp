#include "inventory/windows/window_setup.h"

#include "foundation/session/window_registry.h"
#include "inventory/windows/assembly_document_window.h"
#include "inventory/windows/cost_adjustment_window.h"
#include "inventory/windows/counter_split_window.h"
#include "inventory/windows/loss_report_window.h"
#include "inventory/windows/opening_account_balances_window.h"
#include "inventory/windows/opening_partner_balances_window.h"
#include "inventory/windows/opening_stock_window.h"
#include "inventory/windows/other_stock_document_window.h"
#include "inventory/windows/price_adjustment_window.h"
#include "inventory/windows/split_document_window.h"
#include "inventory/windows/stock_count_window.h"
#include "inventory/windows/transfer_window.h"

namespace inventory {

void registerInventoryWindows()
{
    purchasing_sales::registerMdiWindow<TFormKC_BSD>(QStringLiteral("KC_BSD"));
    purchasing_sales::registerMdiWindow<TFormKC_BYD>(QStringLiteral("KC_BYD"));
    purchasing_sales::registerMdiWindow<TFormKC_ORD>(QStringLiteral("KC_ORD"));
    purchasing_sales::registerMdiWindow<TFormKC_OCD>(QStringLiteral("KC_OCD"));
    purchasing_sales::registerMdiWindow<TFormKC_TZD>(QStringLiteral("KC_TZD"));
    purchasing_sales::registerMdiWindow<TFormKC_DBD>(QStringLiteral("KC_DBD"));
    purchasing_sales::registerMdiWindow<TFormKC_DRQR>(QStringLiteral("KC_DRQR"));
    purchasing_sales::registerMdiWindow<TFormKC_TJD>(QStringLiteral("KC_TJD"));
    purchasing_sales::registerMdiWindow<TFormKC_CLD>(QStringLiteral("KC_CLD"));
    purchasing_sales::registerMdiWindow<TFormKC_ZZD>(QStringLiteral("KC_ZZD"));
    purchasing_sales::registerMdiWindow<TFormKC_PDD>(QStringLiteral("KC_PDD"));
    purchasing_sales::registerMdiWindow<TFormQC_KCD>(QStringLiteral("ZT_SPKC"));
    purchasing_sales::registerMdiWindow<TFormQC_WLD>(QStringLiteral("ZT_WLYE"));
    purchasing_sales::registerMdiWindow<TFormQC_KMD>(QStringLiteral("ZT_KMYE"));
    registerCounterSplit();
}

} // namespace inventory
