/*
 * Holds the list of type codes and joins the three groups of rules, which register 11, 6 and 9
 * codes and so cover the list's 26; a new code needs an entry in both places.
 */
#include "bookkeeping/voucher_rules.h"

namespace bookkeeping {

const QStringList& generatedTypes()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QStringList codes{
        QStringLiteral("DHD"), QStringLiteral("RKD"), QStringLiteral("THD"), QStringLiteral("XDD"),
        QStringLiteral("XSD"), QStringLiteral("XTD"), QStringLiteral("WXD"), QStringLiteral("DBD"),
        QStringLiteral("BSD"), QStringLiteral("BYD"), QStringLiteral("PDD"), QStringLiteral("TZD"),
        QStringLiteral("ASS"), QStringLiteral("SKD"), QStringLiteral("FKD"), QStringLiteral("HXD"),
        QStringLiteral("CZD"), QStringLiteral("SRD"), QStringLiteral("ZCD"), QStringLiteral("ZZD"),
        QStringLiteral("FSD"), QStringLiteral("TXD"), QStringLiteral("GBD"), QStringLiteral("GFD"),
        QStringLiteral("KBD"), QStringLiteral("KFD")};
    return codes;
}

void addStandardRules(PostingRules& rules)
{
    addPurchaseSalesRules(rules);
    addInventoryRules(rules);
    addMoneyRules(rules);
}

} // namespace bookkeeping
