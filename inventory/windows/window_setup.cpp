/*
 * Ties each inventory window class to the text name under which the window registry opens it, so
 * that a menu command needs only the name. One function makes the registrations at program start,
 * with one template call for a class, and ends with the counter split's own registration.
 */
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
    // The compiler does not check the text against the class: a misspelt name still builds, and
    // the menu item then has no window under its name.
    documents::registerMdiWindow<TFormKC_BSD>(QStringLiteral("KC_BSD"));
    documents::registerMdiWindow<TFormKC_BYD>(QStringLiteral("KC_BYD"));
    documents::registerMdiWindow<TFormKC_ORD>(QStringLiteral("KC_ORD"));
    documents::registerMdiWindow<TFormKC_OCD>(QStringLiteral("KC_OCD"));
    documents::registerMdiWindow<TFormKC_TZD>(QStringLiteral("KC_TZD"));
    documents::registerMdiWindow<TFormKC_DBD>(QStringLiteral("KC_DBD"));
    documents::registerMdiWindow<TFormKC_DRQR>(QStringLiteral("KC_DRQR"));
    documents::registerMdiWindow<TFormKC_TJD>(QStringLiteral("KC_TJD"));
    documents::registerMdiWindow<TFormKC_CLD>(QStringLiteral("KC_CLD"));
    documents::registerMdiWindow<TFormKC_ZZD>(QStringLiteral("KC_ZZD"));
    documents::registerMdiWindow<TFormKC_PDD>(QStringLiteral("KC_PDD"));
    // Here the name no longer follows the class: TFormQC_KCD answers to ZT_SPKC, so take the text
    // from the menu item.
    documents::registerMdiWindow<TFormQC_KCD>(QStringLiteral("ZT_SPKC"));
    documents::registerMdiWindow<TFormQC_WLD>(QStringLiteral("ZT_WLYE"));
    documents::registerMdiWindow<TFormQC_KMD>(QStringLiteral("ZT_KMYE"));
    registerCounterSplit();
}

} // namespace inventory
