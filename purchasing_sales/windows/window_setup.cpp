/*
 * Fills the window registry, so that callers can open a document window by its key without knowing
 * its class.
 */
#include "purchasing_sales/windows/window_setup.h"

#include "foundation/session/window_registry.h"
#include "purchasing_sales/windows/peer_quotation_window.h"
#include "purchasing_sales/windows/purchase_order_window.h"
#include "purchasing_sales/windows/purchase_receipt_window.h"
#include "purchasing_sales/windows/purchase_return_window.h"
#include "purchasing_sales/windows/replenishment_request_window.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "purchasing_sales/windows/sales_order_window.h"
#include "purchasing_sales/windows/sales_return_window.h"

namespace purchasing_sales {

// The keys are the names callers look up, so changing one here means changing it wherever it is
// used.
void registerDocumentWindows()
{
    documents::registerMdiWindow<TFormCG_RKD>(QStringLiteral("CG_RKD"));
    documents::registerMdiWindow<TFormCG_THD>(QStringLiteral("CG_THD"));
    documents::registerMdiWindow<TFormXS_XSD>(QStringLiteral("XS_XSD"));
    documents::registerMdiWindow<TFormXS_THD>(QStringLiteral("XS_THD"));
    documents::registerMdiWindow<TFormXS_DHD>(QStringLiteral("XS_DHD"));
    documents::registerMdiWindow<TFormCG_DHD>(QStringLiteral("CG_DHD"));
    documents::registerMdiWindow<TFormCG_BJD>(QStringLiteral("CG_BJD"));
    // The replenishment request is opened for a given number and runs modally, so the callback
    // returns only when the window closes. An owner that is not a widget casts to null, which
    // leaves the window without a parent.
    foundation::windowRegistry().registerNumberedWindow(
        QStringLiteral("TFormXS_BHD"), [](QObject* owner, const QString& number) {
            TFormXS_BHD::CreateForOrder(qobject_cast<QWidget*>(owner), number, QString())->exec();
        });
}

} // namespace purchasing_sales
