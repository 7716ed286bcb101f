#pragma once
// The arithmetic that keeps a document line consistent: cases and loose units, prices with and without
// tax, discount, and the line amounts. Every routine works on one row of the window's line set; none
// of them writes to the database or touches the document master (the window adds up its totals).
// Prices are rounded to the price decimals of the operator context, quantities to its quantity
// decimals, money to 2 decimals (sales amounts to the amount decimals `JD`). A rounded value that does
// not fit shows the range message; after a typed change (RecalcDetailRow) the computation stops there
// and the caller puts the line back as it was, elsewhere the value becomes 0 and the computation goes on.

#include <QString>

namespace foundation {

class DataSet;

/// Purchase windows compute on the purchase side; sales and counter windows on the sales side, which
/// alone knows gift lines (`ZP` "T") and the amount decimals.
enum class LineSide { Purchase, Sales };

/// Keeps `SL`, `JS` and `SS` of `row` together after `changedField` ("SL", "JS" or "SS") changed.
/// Calls for the same set made while it runs (by the change events of the fields it writes) do nothing.
void SplitBoxQuantity(const QString& changedField, DataSet& lines, int row);

/// Re-prices `row` after a discount or tax rate was applied from outside. `kind` "JJ" (purchase line
/// filled) and "SJ" (sales line filled) keep the entered price column of the operator context
/// (`JJ_GZFS`, `SJ_GZFS`) fixed; "ZK" (purchase) and "ZK_XS" (sales) follow the whole-document discount.
/// Mode 1 first writes `discount` into `ZK` and, when above 0, `taxRate` into `RT`. Has no guard: the
/// caller clears its `RecalcDetailRow` guard around the call.
void ApplyDiscountAndTax(const QString& kind, DataSet& lines, int row, int mode, double discount, double taxRate);

/// Recomputes `row` after the user changed `changedField` ("YJ", "DJ", "YJ_HS", "DJ_HS", "ZK", "RT",
/// "HJ", "JE", "SE", "SL", or "SL_DH"/"SL_XD" for the quantity of a purchase or sales order line).
/// Does nothing while `guard` is false; clears it while it writes, so that the change events of the
/// fields it sets do not start it again, and sets it afterwards. False when a computed value did not
/// fit its column: the range message was shown, the computation stopped with the line partly written,
/// and the caller must restore the line (the typed change is refused); true otherwise.
bool RecalcDetailRow(const QString& changedField, DataSet& lines, int row, bool& guard, LineSide side);

} // namespace foundation
