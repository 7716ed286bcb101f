// The posting routines of the inventory documents: transfers, losses, overages, counts, cost
// adjustments and assemblies. Each books one voucher "记帐" from its master's amounts alone; the
// product lines are never read.

#include "bookkeeping/voucher_lines.h"
#include "bookkeeping/voucher_rules.h"

#include <cmath>

namespace bookkeeping {

namespace {

const QString kEntry = QStringLiteral("记帐");

void unsettledLossesLine(DocumentVouchers& d, Side side, double amount)
{
    d.roleLine(side, role::UnsettledLosses, role::UnsettledCurrentLosses,
               QStringLiteral("待处理财产损溢 - 待处理流动资产损溢"), amount);
}

/// Transfer: the store's stock at the receiving value, the sending stock at its cost, and the
/// difference as transfer revenue (a negative one credited as it stands).
void MakeDBD(DocumentVouchers& d)
{
    d.warehouseLine(Side::Debit, d.text(QStringLiteral("DRCKBM")), d.text(QStringLiteral("DRCKMC")),
                    d.amount(QStringLiteral("ZJE")), Written::NonZero);
    d.warehouseLine(Side::Credit, d.text(QStringLiteral("DCCKBM")), d.text(QStringLiteral("DCCKMC")),
                    d.amount(QStringLiteral("ZCB")), Written::NonZero);
    d.roleLine(Side::Credit, role::MainRevenue, role::TransferRevenue, QStringLiteral("主营业务收入 - 商品调拨收入"),
               d.amount(QStringLiteral("ZCE")), Written::NonZero);
}

void MakeBSD(DocumentVouchers& d)
{
    const double amount = d.amount(QStringLiteral("ZJE"));
    unsettledLossesLine(d, Side::Debit, amount);
    d.warehouseLine(Side::Credit, amount);
}

void MakeBYD(DocumentVouchers& d)
{
    const double amount = d.amount(QStringLiteral("ZJE"));
    d.warehouseLine(Side::Debit, amount);
    unsettledLossesLine(d, Side::Credit, amount);
}

/// Stock count: the signed difference decides the sides; a count without difference credits the
/// stock with 0.
void MakePDD(DocumentVouchers& d)
{
    const double amount = d.amount(QStringLiteral("ZJE"));
    const double size = std::fabs(amount);
    const bool gain = amount > 0;
    d.warehouseLine(gain ? Side::Debit : Side::Credit, size);
    unsettledLossesLine(d, gain ? Side::Credit : Side::Debit, size);
}

void MakeTZD(DocumentVouchers& d)
{
    const double amount = d.amount(QStringLiteral("ZJE"));
    d.roleLine(Side::Debit, role::CostOfSales, QStringLiteral("主营业务成本"), amount);
    d.warehouseLine(Side::Credit, amount);
}

/// Assembly: the fee goes into the kit's stock (line 2) against the fee payable (line 1), written
/// in that order.
void MakeASS(DocumentVouchers& d)
{
    const double fee = d.amount(QStringLiteral("FY"));
    d.setLineNumber(2);
    d.warehouseLine(Side::Debit, fee);
    d.setLineNumber(1);
    d.roleLine(Side::Credit, role::OtherPayables, role::AssemblyFee, QStringLiteral("其它应付款－组装费用"), fee);
}

} // namespace

void addInventoryRules(PostingRules& rules)
{
    // Transfers wait until the receiving warehouse has confirmed them.
    rules.add({QStringLiteral("DBD"), kEntry, QStringLiteral("QR='T'"), false, MakeDBD});
    rules.add({QStringLiteral("BSD"), kEntry, {}, false, MakeBSD});
    rules.add({QStringLiteral("BYD"), kEntry, {}, false, MakeBYD});
    rules.add({QStringLiteral("PDD"), kEntry, {}, false, MakePDD});
    rules.add({QStringLiteral("TZD"), kEntry, {}, false, MakeTZD});
    rules.add({QStringLiteral("ASS"), kEntry, {}, false, MakeASS});
}

} // namespace bookkeeping
