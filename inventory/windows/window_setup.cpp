#include "inventory/windows/window_setup.h"

#include "foundation/window_registry.h"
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
namespace {

template <typename Window> void registerMdi(const char* name)
{
    foundation::windowRegistry().registerWindow(QLatin1String(name), foundation::WindowKind::Mdi, [](QObject* parent) {
        return new Window(qobject_cast<QWidget*>(parent));
    });
}

} // namespace

void registerInventoryWindows()
{
    registerMdi<TFormKC_BSD>("KC_BSD");
    registerMdi<TFormKC_BYD>("KC_BYD");
    registerMdi<TFormKC_ORD>("KC_ORD");
    registerMdi<TFormKC_OCD>("KC_OCD");
    registerMdi<TFormKC_TZD>("KC_TZD");
    registerMdi<TFormKC_DBD>("KC_DBD");
    registerMdi<TFormKC_DRQR>("KC_DRQR");
    registerMdi<TFormKC_TJD>("KC_TJD");
    registerMdi<TFormKC_CLD>("KC_CLD");
    registerMdi<TFormKC_ZZD>("KC_ZZD");
    registerMdi<TFormKC_PDD>("KC_PDD");
    registerMdi<TFormQC_KCD>("ZT_SPKC");
    registerMdi<TFormQC_WLD>("ZT_WLYE");
    registerMdi<TFormQC_KMD>("ZT_KMYE");
    registerCounterSplit();
}

} // namespace inventory
