/*
 * Enters the settlement windows in the registry under their document codes, so that other modules
 * can open them without including their headers. The transfer differs from the rest: being modal,
 * it has one entry for a new document and another for a given number.
 */
#include "settlement/windows/window_setup.h"

#include "foundation/session/window_registry.h"
#include "settlement/windows/deferred_expense_window.h"
#include "settlement/windows/income_expense_window.h"
#include "settlement/windows/receipt_payment_window.h"
#include "settlement/windows/settlement_history_window.h"
#include "settlement/windows/transfer_window.h"
#include "settlement/windows/write_off_window.h"

namespace settlement {

void registerSettlementWindows()
{
    documents::registerMdiWindow<TFormJS_SKD>(QStringLiteral("JS_SKD"));
    documents::registerMdiWindow<TFormJS_FKD>(QStringLiteral("JS_FKD"));
    documents::registerMdiWindow<TFormJS_SRD>(QStringLiteral("JS_SRD"));
    documents::registerMdiWindow<TFormJS_ZCD>(QStringLiteral("JS_ZCD"));
    documents::registerMdiWindow<TFormJS_FSD>(QStringLiteral("JS_FSD"));
    documents::registerMdiWindow<TFormJS_TXD>(QStringLiteral("JS_TXD"));
    documents::registerMdiWindow<TFormJS_HXD>(QStringLiteral("JS_HXD"));
    // The transfer window is modal: from its menu item on a new transfer, from elsewhere on a number.
    foundation::windowRegistry().registerWindow(
        QStringLiteral("JS_ZZD"), foundation::WindowKind::Modal, [](QObject* parent) -> QObject* {
            // `release()` passes ownership to the caller of this factory. A parent that is not a
            // widget becomes null, which leaves the dialog without an owner window.
            return TFormJS_ZZD::CreateForDocument(qobject_cast<QWidget*>(parent), QString()).release();
        });
    foundation::windowRegistry().registerNumberedWindow(
        QStringLiteral("TFormJS_ZZD"), [](QObject* owner, const QString& number) {
            // The temporary pointer lives until the end of the statement, so the dialog is freed
            // after `exec()` returns.
            TFormJS_ZZD::CreateForDocument(qobject_cast<QWidget*>(owner), number)->exec();
        });
    registerSettlementHistory();
}

} // namespace settlement
