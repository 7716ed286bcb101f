// The posting routines of purchase and sales documents. Each lists its document's lines in the
// order its vouchers number them.

#include "bookkeeping/voucher_lines.h"
#include "bookkeeping/voucher_rules.h"

namespace bookkeeping {

namespace {

// Account names shared by several routines below, kept in one place so that the same account is
// worded alike in each voucher.
const QString kDiscount = QStringLiteral("财务费用 - 现金折扣");
const QString kSalesRevenue = QStringLiteral("主营业务收入 - 商品销售收入");
const QString kCostOfSales = QStringLiteral("主营业务成本");

/// The part left open on the partner's account: due less settled at once.
double openPart(const DocumentVouchers& v)
{
    // With `YJS` 100 and `XJS` 30, the partner line carries 70 and the other 30 is left to the
    // settlement lines.
    return v.amount(QStringLiteral("YJS")) - v.amount(QStringLiteral("XJS"));
}

/// The settlement lines, looked up only when something was settled at once.
void settledAtOnce(DocumentVouchers& v, Side side)
{
    if (v.amount(QStringLiteral("XJS")) != 0)
        v.settlementLines(side);
}

// Writes the discount `TJE` on the side the caller settles on; without a discount no line appears.
void discountLine(DocumentVouchers& v, Side side)
{
    v.roleLine(side, role::FinanceCosts, role::CashDiscount, kDiscount, v.amount(QStringLiteral("TJE")),
               Written::NonZero);
}

// The caller decides about a zero total: the "-1" vouchers drop the line, while `MakeGFD` and
// `MakeKBD` write it regardless.
void salesRevenueLine(DocumentVouchers& v, Side side, Written written)
{
    v.roleLine(side, role::MainRevenue, role::SalesRevenue, kSalesRevenue, v.amount(QStringLiteral("ZJE")), written);
}

/// The cost voucher "-2" of a sales kind, when the goods had a cost.
void costVoucher(DocumentVouchers& v, Side costSide)
{
    // Without a cost the function returns before `beginVoucher`, so the document gets no "-2"
    // voucher at all.
    const double cost = v.amount(QStringLiteral("ZCB"));
    if (cost == 0)
        return;
    v.beginVoucher(QStringLiteral("-2"));
    const Side stockSide = costSide == Side::Debit ? Side::Credit : Side::Debit;
    // Both branches write the debit line first: cost against stock for a delivery, stock against
    // cost for a return.
    if (costSide == Side::Debit) {
        v.roleLine(Side::Debit, role::CostOfSales, kCostOfSales, cost);
        v.warehouseLine(stockSide, cost);
    } else {
        v.warehouseLine(stockSide, cost);
        v.roleLine(Side::Credit, role::CostOfSales, kCostOfSales, cost);
    }
}

/// The revenue voucher "-1" of a delivery, with or without its output tax, and its cost voucher.
void delivery(DocumentVouchers& v, bool withTax)
{
    // Must come before the first line, and `costVoucher` must come last, because the lines that
    // follow a `beginVoucher` call belong to the voucher it starts.
    v.beginVoucher(QStringLiteral("-1"));
    v.partnerLine(Side::Debit, role::Receivable, openPart(v), Written::NonZero);
    settledAtOnce(v, Side::Debit);
    discountLine(v, Side::Debit);
    salesRevenueLine(v, Side::Credit, Written::NonZero);
    if (withTax)
        v.taxLine(Side::Credit, Tax::Output, v.amount(QStringLiteral("ZSE")), Written::NonZero);
    costVoucher(v, Side::Debit);
}

/// The receivable of the kinds settled against their total (`ZJE` − `XJS`).
double openOfTotal(const DocumentVouchers& v)
{
    return v.amount(QStringLiteral("ZJE")) - v.amount(QStringLiteral("XJS"));
}

// Books `YJS` as an advance paid to the partner. The settlement lines are read without looking at
// `XJS`, unlike in the kinds that go through `settledAtOnce`.
void MakeDHD(DocumentVouchers& v)
{
    v.partnerLine(Side::Debit, role::AdvancePaid, v.amount(QStringLiteral("YJS")));
    v.settlementLines(Side::Credit);
}

// Goods and input tax are debited against what is owed, paid and discounted. With `ZJE` 100, `ZSE`
// 13, `YJS` 110, `XJS` 50 and `TJE` 3, the debits are 100 + 13 and the credits 60 + 50 + 3, both
// 113, provided the settlement lines add up to `XJS`.
void MakeRKD(DocumentVouchers& v)
{
    v.warehouseLine(Side::Debit, v.amount(QStringLiteral("ZJE")), Written::NonZero);
    v.taxLine(Side::Debit, Tax::Input, v.amount(QStringLiteral("ZSE")), Written::NonZero);
    v.partnerLine(Side::Credit, role::Payable, openPart(v), Written::NonZero);
    settledAtOnce(v, Side::Credit);
    discountLine(v, Side::Credit);
}

// Reverses the sides of `MakeRKD` and again puts the debits first. The open part goes to the
// receivables here, not back to the payables.
void MakeTHD(DocumentVouchers& v)
{
    v.partnerLine(Side::Debit, role::Receivable, openPart(v), Written::NonZero);
    settledAtOnce(v, Side::Debit);
    discountLine(v, Side::Debit);
    v.warehouseLine(Side::Credit, v.amount(QStringLiteral("ZJE")), Written::NonZero);
    v.taxLine(Side::Credit, Tax::Input, v.amount(QStringLiteral("ZSE")), Written::NonZero);
}

// The counterpart of `MakeDHD`: the money comes in on the debit side and `YJS` is credited as an
// advance received.
void MakeXDD(DocumentVouchers& v)
{
    v.settlementLines(Side::Debit);
    v.partnerLine(Side::Credit, role::AdvanceReceived, v.amount(QStringLiteral("YJS")));
}

void MakeXSD(DocumentVouchers& v)
{
    delivery(v, true);
}

// Takes back what `delivery` books: revenue and output tax are debited, and the open part is
// credited to the payables instead of the receivables. The cost voucher is turned round as well,
// so the goods return to stock.
void MakeXTD(DocumentVouchers& v)
{
    v.beginVoucher(QStringLiteral("-1"));
    salesRevenueLine(v, Side::Debit, Written::NonZero);
    v.taxLine(Side::Debit, Tax::Output, v.amount(QStringLiteral("ZSE")), Written::NonZero);
    v.partnerLine(Side::Credit, role::Payable, openPart(v), Written::NonZero);
    settledAtOnce(v, Side::Credit);
    discountLine(v, Side::Credit);
    costVoucher(v, Side::Credit);
}

// Same as `MakeXSD` but without the output tax line; `ZSE` is not read.
void MakeWXD(DocumentVouchers& v)
{
    delivery(v, false);
}

void MakeGBD(DocumentVouchers& v)
{
    v.partnerLine(Side::Debit, role::Receivable, openOfTotal(v), Written::NonZero);
    settledAtOnce(v, Side::Debit);
    // One credit line per warehouse, from the document's own lines. The `ZJE` read from these rows
    // is the sum of `JE`, not the master's field: lines of 40 and 10 in one warehouse and 5 in
    // another give credits of 50 and 5.
    const auto groups = v.rows(
        QStringLiteral("select CKBM,CKMC,sum(JE) as ZJE from GBD_MX where ID=:id group by CKBM,CKMC order by CKBM"));
    for (const QSqlRecord& g : groups)
        v.warehouseLine(Side::Credit, g.value(QStringLiteral("CKBM")).toString(),
                        g.value(QStringLiteral("CKMC")).toString(), g.value(QStringLiteral("ZJE")).toDouble());
}

// The whole total is revenue, split on the debit side. `ZJE` 200 with `XJS` 50 gives a receivable
// of 150, settlement lines for the rest and a credit of 200.
void MakeGFD(DocumentVouchers& v)
{
    v.partnerLine(Side::Debit, role::Receivable, openOfTotal(v), Written::NonZero);
    settledAtOnce(v, Side::Debit);
    salesRevenueLine(v, Side::Credit, Written::Always);
}

/// `MakeKBD` and `MakeKFD`: the same rule on their own tables.
void MakeKBD(DocumentVouchers& v)
{
    salesRevenueLine(v, Side::Debit, Written::Always);
    v.partnerLine(Side::Credit, role::Receivable, openOfTotal(v), Written::NonZero);
    settledAtOnce(v, Side::Credit);
}

void MakeKFD(DocumentVouchers& v)
{
    MakeKBD(v);
}

} // namespace

void addPurchaseSalesRules(PostingRules& rules)
{
    const QString entry = QStringLiteral("记帐");
    const QString received = QStringLiteral("收");
    const QString paid = QStringLiteral("付");
    rules.add({QStringLiteral("DHD"), paid, {}, false, MakeDHD});
    rules.add({QStringLiteral("RKD"), entry, {}, false, MakeRKD});
    rules.add({QStringLiteral("THD"), entry, {}, false, MakeTHD});
    rules.add({QStringLiteral("XDD"), received, {}, false, MakeXDD});
    // The three kinds with the whole-day bound are also the ones whose routines call
    // `beginVoucher` and may book two vouchers for one document.
    rules.add({QStringLiteral("XSD"), entry, {}, true, MakeXSD});
    rules.add({QStringLiteral("XTD"), entry, {}, true, MakeXTD});
    rules.add({QStringLiteral("WXD"), entry, {}, true, MakeWXD});
    rules.add({QStringLiteral("GBD"), received, {}, false, MakeGBD});
    rules.add({QStringLiteral("GFD"), received, {}, false, MakeGFD});
    rules.add({QStringLiteral("KBD"), paid, {}, false, MakeKBD});
    rules.add({QStringLiteral("KFD"), paid, {}, false, MakeKFD});
}

} // namespace bookkeeping
