#pragma once
// The look-up of enabled products by what a clerk typed or scanned into a product cell: one
// statement over `BM_SP` for every document kind, with the stock a kind shows joined in as `SL`,
// and the codes in the same order on both engines.

#include "foundation/db/database.h"

#include <QString>

namespace foundation {

class DataSet;

/// The stock quantity a look-up carries with each product as `SL`.
enum class ProductStock {
    None,            ///< no stock column
    Available,       ///< the warehouse's available quantity `KYSL`
    OnHand,          ///< the warehouse's stock quantity `KCSL`
    AvailableSummed, ///< the available quantity summed over every warehouse
};

/// What a look-up asks for.
struct ProductLookUp
{
    QString text{};
    /// The exact code alone (a code chosen in a picker); otherwise the exact barcode or the exact
    /// code, and only when neither matches an enabled product, initials `JP` containing the text,
    /// letter case ignored and wildcards taken literally.
    bool codeOnly = false;
    ProductStock stock = ProductStock::None;
    QString warehouse{}; ///< the warehouse of `Available` and `OnHand`
    /// Only products with stock rows whose quantity is above 0; otherwise products without stock
    /// rows are found too, with a null `SL`.
    bool inStockOnly = false;
};

/// A select with its bound values.
struct ProductLookUpStatement
{
    QString sql;
    Params params;
};

/// What a look-up not by code alone matches: the exact barcode or code, or initials containing the text.
enum class LookUpMatch { Exact, Initials };

/// The enabled products (`QY_FLAG='T'`) one step of the look-up finds, every column of `BM_SP` plus
/// `SL` when stock is asked for, ordered by category and code in the dialect's code order.
ProductLookUpStatement productLookUpStatement(const Dialect& dialect, const ProductLookUp& lookUp,
                                              LookUpMatch match = LookUpMatch::Exact);

/// Opens `products` with the look-up on `db`: the exact step, then the initials when it found
/// nothing. Throws DbError.
void openProductLookUp(DataSet& products, Database& db, const ProductLookUp& lookUp);

} // namespace foundation
