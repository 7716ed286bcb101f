// The posting routines of the money documents: receipts, payments, write-offs, member top-ups,
// income and expense, cash and bank transfers, deferred expenses and their amortisation. One voucher
// per document, from the master, its settlement lines and, where the kind has them, its account lines.

#include "bookkeeping/voucher_lines.h"
#include "bookkeeping/voucher_rules.h"
#include "foundation/core/rounding.h"

namespace bookkeeping {

namespace {

const QString kReceived = QStringLiteral("收");
const QString kPaid = QStringLiteral("付");
const QString kTransfer = QStringLiteral("转");
const QString kEntry = QStringLiteral("记帐");

void cashDiscountLine(DocumentVouchers& d, Side side, double amount)
{
    d.roleLine(side, role::FinanceCosts, role::CashDiscount, QStringLiteral("财务费用 - 现金折扣"), amount,
               Written::NonZero);
}

bool isAdvance(const DocumentVouchers& d)
{
    return d.text(QStringLiteral("BJ")) == u"T";
}

/// What was not settled at once stays open with the partner.
double leftOpen(const DocumentVouchers& d)
{
    return foundation::roundToDecimals(4, d.amount(QStringLiteral("ZJE")) - d.amount(QStringLiteral("XJS")));
}

/// A copied line per row of the document's account lines (`SRD_MX` …), amount in `amountField`.
void accountLines(DocumentVouchers& d, const QString& table, const QString& amountField, Side side)
{
    // Table and field names are the rules' own constants.
    const QString sql = QStringLiteral("select KM1BM,KM2BM,KM3BM,KMBM,KMQC,%1 from %2 where ID=:id order by XH")
                            .arg(amountField, table);
    for (const QSqlRecord& row : d.rows(sql))
        d.copiedLine(side, row, row.value(amountField).toDouble());
}

/// Receipt: the money and the write-down against an advance received, or against the receivables
/// and the advances paid it settled.
void MakeSKD(DocumentVouchers& d)
{
    d.settlementLines(Side::Debit);
    cashDiscountLine(d, Side::Debit, d.amount(QStringLiteral("TJE")));
    if (isAdvance(d)) {
        d.partnerLine(Side::Credit, role::AdvanceReceived, d.amount(QStringLiteral("ZJE")));
        return;
    }
    if (d.amount(QStringLiteral("YSE")) > 0)
        d.partnerLine(Side::Credit, role::Receivable, d.amount(QStringLiteral("YSE")));
    if (d.amount(QStringLiteral("YFE")) > 0)
        d.partnerLine(Side::Credit, role::AdvancePaid, d.amount(QStringLiteral("YFE")));
}

/// Payment: the mirror of the receipt.
void MakeFKD(DocumentVouchers& d)
{
    if (isAdvance(d)) {
        d.partnerLine(Side::Debit, role::AdvancePaid, d.amount(QStringLiteral("ZJE")));
    } else {
        if (d.amount(QStringLiteral("YFE")) > 0)
            d.partnerLine(Side::Debit, role::Payable, d.amount(QStringLiteral("YFE")));
        if (d.amount(QStringLiteral("YSE")) > 0)
            d.partnerLine(Side::Debit, role::AdvanceReceived, d.amount(QStringLiteral("YSE")));
    }
    d.settlementLines(Side::Credit);
    cashDiscountLine(d, Side::Credit, d.amount(QStringLiteral("TJE")));
}

/// Write-off of kinds 0 to 2 (the selection leaves out the others): two partner lines.
void MakeHXD(DocumentVouchers& d)
{
    const double amount = d.amount(QStringLiteral("ZJE"));
    const QString kind = d.text(QStringLiteral("LX"));
    if (kind == u"0") {
        d.partnerLine(Side::Debit, role::AdvanceReceived, amount);
        d.partnerLine(Side::Credit, role::Receivable, amount);
    } else if (kind == u"1") {
        d.partnerLine(Side::Credit, role::AdvancePaid, amount);
        d.partnerLine(Side::Debit, role::Payable, amount);
    } else if (kind == u"2") {
        d.partnerLine(Side::Credit, role::Receivable, amount);
        d.partnerLine(Side::Debit, role::Payable, amount);
    }
}

/// Top-up: the money and the bonus given, against the member's advance for the whole amount credited.
void MakeCZD(DocumentVouchers& d)
{
    d.settlementLines(Side::Debit);
    cashDiscountLine(d, Side::Debit, d.amount(QStringLiteral("ZS")));
    d.partnerLine(Side::Credit, role::AdvanceReceived, d.amount(QStringLiteral("HJ")));
}

void MakeSRD(DocumentVouchers& d)
{
    d.partnerLine(Side::Debit, role::Receivable, leftOpen(d), Written::NonZero);
    if (d.amount(QStringLiteral("XJS")) != 0)
        d.settlementLines(Side::Debit);
    accountLines(d, QStringLiteral("SRD_MX"), QStringLiteral("JE"), Side::Credit);
}

void MakeZCD(DocumentVouchers& d)
{
    accountLines(d, QStringLiteral("ZCD_MX"), QStringLiteral("JE"), Side::Debit);
    d.partnerLine(Side::Credit, role::Payable, leftOpen(d), Written::NonZero);
    if (d.amount(QStringLiteral("XJS")) != 0)
        d.settlementLines(Side::Credit);
}

void MakeZZD(DocumentVouchers& d)
{
    const double amount = d.amount(QStringLiteral("JE"));
    d.copiedLine(Side::Debit, d.document(), amount, QStringLiteral("ZR_"));
    d.copiedLine(Side::Credit, d.document(), amount, QStringLiteral("ZC_"));
}

void MakeFSD(DocumentVouchers& d)
{
    accountLines(d, QStringLiteral("FSD_MX"), QStringLiteral("DTX"), Side::Debit);
    d.settlementLines(Side::Credit);
}

/// Amortisation: the expense account of the master (line 1) against each deferred item's share.
void MakeTXD(DocumentVouchers& d)
{
    d.setLineNumber(1);
    d.copiedLine(Side::Debit, d.document(), d.amount(QStringLiteral("ZJE")));
    accountLines(d, QStringLiteral("TXD_MX"), QStringLiteral("XTX"), Side::Credit);
}

} // namespace

void addMoneyRules(PostingRules& rules)
{
    rules.add({QStringLiteral("SKD"), kReceived, {}, false, MakeSKD});
    rules.add({QStringLiteral("FKD"), kPaid, {}, false, MakeFKD});
    // Kinds 3 and 4 move items within one side and are never booked.
    rules.add({QStringLiteral("HXD"), kTransfer, QStringLiteral("LX<'3'"), false, MakeHXD});
    rules.add({QStringLiteral("CZD"), kReceived, {}, false, MakeCZD});
    rules.add({QStringLiteral("SRD"), kReceived, {}, false, MakeSRD});
    rules.add({QStringLiteral("ZCD"), kPaid, {}, false, MakeZCD});
    rules.add({QStringLiteral("ZZD"), kTransfer, {}, false, MakeZZD});
    rules.add({QStringLiteral("FSD"), kPaid, {}, false, MakeFSD});
    rules.add({QStringLiteral("TXD"), kEntry, {}, false, MakeTXD});
}

} // namespace bookkeeping
