/*
 * Looks up two optional dialogs in the window registry on each call and runs them when present.
 * With no usable dialog, the overdue check lets the sale go on and the signed discount counts as
 * not signed.
 */
#include "purchasing_sales/counter_dialog_hooks.h"

#include "foundation/session/window_registry.h"

namespace purchasing_sales {

bool confirmOverdueCustomer(const QString& partnerCode, const QString& partnerName)
{
    // Copied: the dialog may be replaced while it is shown.
    const OverdueCustomerCheck* installed = foundation::windowRegistry().service<OverdueCustomerCheck>();
    // A registered but empty std::function counts as none, since calling it would throw
    // std::bad_function_call.
    if (!installed || !*installed)
        return true;
    const OverdueCustomerCheck check = *installed;
    return check(partnerCode, partnerName);
}

bool hasSignedDiscountDialog()
{
    const SignedDiscountDialog* dialog = foundation::windowRegistry().service<SignedDiscountDialog>();
    return dialog && *dialog;
}

bool showSignedDiscount(const QString& number)
{
    const SignedDiscountDialog* installed = foundation::windowRegistry().service<SignedDiscountDialog>();
    if (!installed || !*installed)
        return false;
    const SignedDiscountDialog dialog = *installed;
    return dialog(number);
}

} // namespace purchasing_sales
