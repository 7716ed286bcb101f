#pragma once
// The counter dialogs the sales documents open, registered in the window registry by the members and
// counter windows: the overdue-documents check of a customer step and the manager-signed discount.
// Without them every customer is taken and the manager's discount key does nothing.

#include <QString>

#include <functional>

namespace purchasing_sales {

/// The overdue-documents dialog (`TFormCX_CQWFKJL.CreateForPartner`) of a supplier or member taken
/// by a customer step, shown only when the partner has overdue documents: true when the sale may go
/// on with the partner (none found, or "继续销售" chosen).
using OverdueDocumentsCheck = std::function<bool(const QString& partnerCode, const QString& partnerName)>;

/// The manager-signed discount (`TFormXS_QDYH.CreateForDocument`) on a saved, unapproved sales
/// delivery, shown modally: true when a manager signed it (the caller then reads the sale again).
using ManagerDiscountDialog = std::function<bool(const QString& number)>;

/// The registered dialogs; null when none is registered.
const OverdueDocumentsCheck* overdueDocumentsCheck();
const ManagerDiscountDialog* managerDiscountDialog();

} // namespace purchasing_sales
