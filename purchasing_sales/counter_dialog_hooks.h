#pragma once
// The counter dialogs the sales delivery calls: the overdue documents of a customer before it is taken,
// and the manager-signed discount of hot key 430. They belong to the member and counter windows, which sit
// above this library, so they register them as services of the window registry and the delivery asks
// there. Without them every customer is taken and 430 does nothing.

#include <QString>

#include <functional>

namespace purchasing_sales {

/// Asks before a sale to a customer with overdue documents: true when the sale may go on. The service
/// type under which the window registry holds the dialog.
using OverdueCustomerCheck = std::function<bool(const QString& partnerCode, const QString& partnerName)>;

/// Shows the manager-signed discount of the saved sale `number`: true when a manager signed it. The
/// service type under which the window registry holds the dialog.
using SignedDiscountDialog = std::function<bool(const QString& number)>;

/// The registered overdue check of the customer; true (go on) when none is registered.
bool confirmOverdueCustomer(const QString& partnerCode, const QString& partnerName);

/// A signed-discount dialog is registered.
bool hasSignedDiscountDialog();

/// The registered signed discount of `number`; false when none is registered or nobody signed.
bool showSignedDiscount(const QString& number);

} // namespace purchasing_sales
