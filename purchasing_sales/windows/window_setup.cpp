#include "purchasing_sales/windows/window_setup.h"

#include "foundation/window_registry.h"
#include "purchasing_sales/windows/peer_quotation_window.h"
#include "purchasing_sales/windows/purchase_order_window.h"
#include "purchasing_sales/windows/purchase_receipt_window.h"
#include "purchasing_sales/windows/purchase_return_window.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "purchasing_sales/windows/sales_order_window.h"
#include "purchasing_sales/windows/sales_return_window.h"

namespace purchasing_sales {

void registerDocumentWindows()
{
    using foundation::WindowKind;
    foundation::windowRegistry().registerWindow(QStringLiteral("CG_RKD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormCG_RKD(qobject_cast<QWidget*>(parent));
    });
    foundation::windowRegistry().registerWindow(QStringLiteral("CG_THD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormCG_THD(qobject_cast<QWidget*>(parent));
    });
    foundation::windowRegistry().registerWindow(QStringLiteral("XS_XSD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormXS_XSD(qobject_cast<QWidget*>(parent));
    });
    foundation::windowRegistry().registerWindow(QStringLiteral("XS_THD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormXS_THD(qobject_cast<QWidget*>(parent));
    });
    foundation::windowRegistry().registerWindow(QStringLiteral("XS_DHD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormXS_DHD(qobject_cast<QWidget*>(parent));
    });
    foundation::windowRegistry().registerWindow(QStringLiteral("CG_DHD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormCG_DHD(qobject_cast<QWidget*>(parent));
    });
    foundation::windowRegistry().registerWindow(QStringLiteral("CG_BJD"), WindowKind::Mdi, [](QObject* parent) {
        return new TFormCG_BJD(qobject_cast<QWidget*>(parent));
    });
}

} // namespace purchasing_sales
