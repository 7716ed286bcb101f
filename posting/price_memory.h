#pragma once
// The purchase price memory of an approved receipt: each product remembers the price it was last
// bought at, its last supplier and the sale prices the receipt gave it (derived by the product's
// markups, or typed into the lines, on the product or per warehouse). All the receipt's lines are
// posted together inside the caller's transaction: the products read once and written once.

#include "foundation/db/database.h"

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

namespace posting {

/// What the receipt as a whole decides about its lines' prices.
struct PurchasePriceRequest
{
    QString supplierCode; ///< `GHSBM`
    QString supplierName; ///< `GHSMC`
    /// `JG_AUTO`: the sale prices follow the entered price by the product's markups.
    bool derivePrices = false;
    int priceDecimals = 2;
    /// Otherwise: the clerk typed sale prices into the receipt, so the lines' sale prices are kept.
    bool salePricesTyped = false;
    /// ... on the warehouse's own price rows (`SP_PRICE`) instead of the product.
    bool perWarehouse = false;
    QString warehouse;     ///< `CKBM`
    QString warehouseName; ///< `CKMC` of a new warehouse price row
};

/// One receipt line as the memory reads it.
struct PurchasePriceLine
{
    QString product;
    /// The price of the entered price column; above 0 it becomes `GZJ`, and `unitPrice` `JJ`.
    double enteredPrice = 0;
    double unitPrice = 0; ///< the line's `DJ`
    /// The line's `PFJ`, `LSJ`, `HYJ`; a null one leaves the stored price alone.
    std::array<QVariant, 3> salePrices;
};

/// `SetPrice` for every line of a receipt, given in the order the approval walks them (from the
/// last line to the first), so that of several lines of one product the first line's prices are
/// remembered. A product that does not exist is skipped. Throws DbError.
void PostPurchasePrices(foundation::Database& db, const PurchasePriceRequest& request,
                        const std::vector<PurchasePriceLine>& lines);

} // namespace posting
