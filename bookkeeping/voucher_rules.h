#pragma once
// The posting routines of voucher generation, one file of rules per group of document kinds. Each
// file registers its routines with one `add…Rules` function; `addStandardRules` calls them all, and
// is the one place a new file of rules is joined in.
//
// A routine is registered as a `PostingRule` under its type code: the voucher word, the selection's
// extra condition if any, whether the sales kinds' whole-day bound applies, and `Make<code>`, which
// reads the document through `DocumentVouchers` and adds its lines with the builders in the order
// its rule lists them, e.g. for the purchase receipt:
//
//     rules.add({QStringLiteral("RKD"), QStringLiteral("记帐"), {}, false, MakeRKD});

#include <QStringList>

namespace bookkeeping {

class PostingRules;

/// The 26 document type codes voucher generation knows; a ticked type outside them is passed over,
/// and only their tables are ever named in its statements.
const QStringList& generatedTypes();

/// Every file's routines.
void addStandardRules(PostingRules& rules);

/// Purchase and sales documents: `DHD`, `RKD`, `THD`, `XDD`, `XSD`, `XTD`, `WXD`, `GBD`, `GFD`,
/// `KBD`, `KFD` (voucher_rules_purchase_sales.cpp).
void addPurchaseSalesRules(PostingRules& rules);

/// Inventory documents: `DBD`, `BSD`, `BYD`, `PDD`, `TZD`, `ASS` (voucher_rules_inventory.cpp).
void addInventoryRules(PostingRules& rules);

/// Money documents: `SKD`, `FKD`, `HXD`, `CZD`, `SRD`, `ZCD`, `ZZD`, `FSD`, `TXD`
/// (voucher_rules_money.cpp).
void addMoneyRules(PostingRules& rules);

} // namespace bookkeeping
