/*
 * Puts business documents straight into the fixture's database, lets voucher generation book them
 * and returns the vouchers as CSV text. Each header starts from the same basic columns, adds those
 * of its own kind and goes into the table named by the document code with _ZB. Lines are separate
 * rows tied to the header by ID alone, so the caller passes the same id to both. Amounts are
 * stored as given, with no check that header and lines agree. Generation runs after the documents
 * are in place, and the voucher queries after that.
 */
#include "tests/bookkeeping/posting_rule_documents.h"

#include "bookkeeping/voucher_generation.h"
#include "foundation/db/data_set.h"
#include "tests/support/golden.h"

#include <QTime>

namespace testing_support {

namespace {

// Path levels a title does not have are stored null, as the account picker leaves them.
QVariant orNull(const QString& code)
{
    return code.isEmpty() ? QVariant() : QVariant(code);
}

} // namespace

// The columns that the headers have in common, returned as a list the callers append to. The date
// is stored as midnight of that day, and ZY joins code and id: DBD and 7 give "DBD 7".
QList<std::pair<const char*, QVariant>> PostingRuleDocuments::common(const QString& code, const QString& id,
                                                                     const QDate& date) const
{
    return {{"ID", id},
            {"RQ", QDateTime(date, QTime(0, 0))},
            {"ZDR", QStringLiteral("李明")},
            {"SHR", QStringLiteral("李明")},
            {"ZY", code + u' ' + id},
            {"SH", QStringLiteral("T")}};
}

// Reads the name from the partner table, so code and name in a header agree; the partner has to be
// in the table first.
QString PostingRuleDocuments::partnerName(const QString& partner)
{
    return m_fixture.text(QStringLiteral("select MC from BM_WLDW where BM=:bm"), {{"bm", partner}});
}

// The goods go from kMain to kStore. The difference is not computed from value and cost: a caller
// that wants 120 against 100 passes 20 itself.
void PostingRuleDocuments::transfer(const QString& id, const QDate& date, double value, double cost, double difference,
                                    bool confirmed)
{
    auto row = common(QStringLiteral("DBD"), id, date);
    row << std::pair{"DCCKBM", QVariant(kMain)} << std::pair{"DCCKMC", QVariant(QStringLiteral("总仓"))}
        << std::pair{"DRCKBM", QVariant(kStore)} << std::pair{"DRCKMC", QVariant(QStringLiteral("门店"))}
        << std::pair{"ZJE", QVariant(value)} << std::pair{"ZCB", QVariant(cost)}
        << std::pair{"ZCE", QVariant(difference)}
        << std::pair{"QR", QVariant(confirmed ? QStringLiteral("T") : QStringLiteral("F"))};
    m_fixture.insertRow(QStringLiteral("DBD_ZB"), row);
}

// The code picks the table as well as the text in ZY, so it works for kinds whose header has CKBM,
// CKMC and ZJE.
void PostingRuleDocuments::stockDocument(const QString& code, const QString& id, const QDate& date, double amount)
{
    auto row = common(code, id, date);
    row << std::pair{"CKBM", QVariant(kMain)} << std::pair{"CKMC", QVariant(QStringLiteral("总仓"))}
        << std::pair{"ZJE", QVariant(amount)};
    m_fixture.insertRow(code + QStringLiteral("_ZB"), row);
}

// The one amount in this header is the fee in FY; no total is written.
void PostingRuleDocuments::assembly(const QString& id, const QDate& date, double fee)
{
    auto row = common(QStringLiteral("ASS"), id, date);
    row << std::pair{"CKBM", QVariant(kMain)} << std::pair{"CKMC", QVariant(QStringLiteral("总仓"))}
        << std::pair{"FY", QVariant(fee)};
    m_fixture.insertRow(QStringLiteral("ASS_ZB"), row);
}

// The flag becomes T or F in BJ. The four amounts are independent here, so a test can set the
// receivable side, the payable side and the write-down each on its own.
void PostingRuleDocuments::receiptOrPayment(const QString& code, const QString& id, const QDate& date,
                                            const QString& partner, bool advance, double amount, double receivableSide,
                                            double payableSide, double writeDown)
{
    auto row = common(code, id, date);
    row << std::pair{"DWBM", QVariant(partner)} << std::pair{"DWMC", QVariant(partnerName(partner))}
        << std::pair{"BJ", QVariant(advance ? QStringLiteral("T") : QStringLiteral("F"))}
        << std::pair{"ZJE", QVariant(amount)} << std::pair{"YSE", QVariant(receivableSide)}
        << std::pair{"YFE", QVariant(payableSide)} << std::pair{"TJE", QVariant(writeDown)};
    m_fixture.insertRow(code + QStringLiteral("_ZB"), row);
}

// One row of the settlement table, with _JS in place of _ZB. The caller numbers the lines. For a
// title of two levels KM3BM is null, while KMBM holds the title's own code at any depth.
void PostingRuleDocuments::settlementLine(const QString& code, const QString& id, int line, const AccountPath& account,
                                          double amount)
{
    m_fixture.insertRow(code + QStringLiteral("_JS"), {{"ID", id},
                                                       {"XH", line},
                                                       {"KM1BM", account.level1},
                                                       {"KM2BM", orNull(account.level2)},
                                                       {"KM3BM", orNull(account.level3)},
                                                       {"KMBM", account.code},
                                                       {"KMQC", account.fullName},
                                                       {"JSJE", amount}});
}

// The kind is written to LX unchanged and picks no table: all kinds share HXD_ZB.
void PostingRuleDocuments::writeOff(const QString& id, const QDate& date, const QString& kind, const QString& partner,
                                    double amount)
{
    auto row = common(QStringLiteral("HXD"), id, date);
    row << std::pair{"LX", QVariant(kind)} << std::pair{"DWBM", QVariant(partner)}
        << std::pair{"DWMC", QVariant(partnerName(partner))} << std::pair{"ZJE", QVariant(amount)};
    m_fixture.insertRow(QStringLiteral("HXD_ZB"), row);
}

// The partner is fixed to kMember. HJ is the sum of both parts: 100 paid with a bonus of 20 stores
// 120.
void PostingRuleDocuments::topUp(const QString& id, const QDate& date, double amount, double bonus)
{
    auto row = common(QStringLiteral("CZD"), id, date);
    row << std::pair{"DWBM", QVariant(kMember)} << std::pair{"DWMC", QVariant(partnerName(kMember))}
        << std::pair{"JE", QVariant(amount)} << std::pair{"ZS", QVariant(bonus)}
        << std::pair{"HJ", QVariant(amount + bonus)};
    m_fixture.insertRow(QStringLiteral("CZD_ZB"), row);
}

// What is paid now goes into both XJS and EJS, the rest into WJS: a total of 500 with 200 paid
// stores 200, 200 and 300.
void PostingRuleDocuments::incomeOrExpense(const QString& code, const QString& id, const QDate& date,
                                           const QString& partner, double total, double paidNow)
{
    auto row = common(code, id, date);
    row << std::pair{"DWBM", QVariant(partner)} << std::pair{"DWMC", QVariant(partnerName(partner))}
        << std::pair{"ZJE", QVariant(total)} << std::pair{"XJS", QVariant(paidNow)}
        << std::pair{"EJS", QVariant(paidNow)} << std::pair{"WJS", QVariant(total - paidNow)};
    m_fixture.insertRow(code + QStringLiteral("_ZB"), row);
}

// Takes the full table name and the name of the amount column, because these differ between the
// kinds of lines; the account columns are the same as in a settlement line.
void PostingRuleDocuments::accountLine(const QString& table, const QString& id, int line, const AccountPath& account,
                                       const char* amountColumn, double amount)
{
    m_fixture.insertRow(table, {{"ID", id},
                                {"XH", line},
                                {"KM1BM", account.level1},
                                {"KM2BM", orNull(account.level2)},
                                {"KM3BM", orNull(account.level3)},
                                {"KMBM", account.code},
                                {"KMQC", account.fullName},
                                {amountColumn, amount}});
}

// The receiving account comes first in the arguments and fills the ZR_ columns, the paying one
// fills the ZC_ columns. Swapping them turns the transfer round without any error.
void PostingRuleDocuments::cashTransfer(const QString& id, const QDate& date, const AccountPath& to,
                                        const AccountPath& from, double amount)
{
    auto row = common(QStringLiteral("ZZD"), id, date);
    row << std::pair{"ZR_KM1BM", QVariant(to.level1)} << std::pair{"ZR_KM2BM", orNull(to.level2)}
        << std::pair{"ZR_KM3BM", orNull(to.level3)} << std::pair{"ZR_KMBM", QVariant(to.code)}
        << std::pair{"ZR_KMQC", QVariant(to.fullName)} << std::pair{"ZC_KM1BM", QVariant(from.level1)}
        << std::pair{"ZC_KM2BM", orNull(from.level2)} << std::pair{"ZC_KM3BM", orNull(from.level3)}
        << std::pair{"ZC_KMBM", QVariant(from.code)} << std::pair{"ZC_KMQC", QVariant(from.fullName)}
        << std::pair{"JE", QVariant(amount)};
    m_fixture.insertRow(QStringLiteral("ZZD_ZB"), row);
}

// Writes the common columns alone; the header gets neither an account nor an amount.
void PostingRuleDocuments::deferredExpense(const QString& id, const QDate& date)
{
    m_fixture.insertRow(QStringLiteral("FSD_ZB"), common(QStringLiteral("FSD"), id, date));
}

// The expense account stands in the header itself, with one total for the document.
void PostingRuleDocuments::amortisation(const QString& id, const QDate& date, const AccountPath& expense, double total)
{
    auto row = common(QStringLiteral("TXD"), id, date);
    row << std::pair{"KM1BM", QVariant(expense.level1)} << std::pair{"KM2BM", orNull(expense.level2)}
        << std::pair{"KM3BM", orNull(expense.level3)} << std::pair{"KMBM", QVariant(expense.code)}
        << std::pair{"KMQC", QVariant(expense.fullName)} << std::pair{"ZJE", QVariant(total)};
    m_fixture.insertRow(QStringLiteral("TXD_ZB"), row);
}

// Books the documents of the given codes under the given date and returns the log. A run that does
// not open or finish is recorded as a test failure, but the log is still returned for the caller
// to compare.
QStringList PostingRuleDocuments::generate(const QStringList& codes, const QDate& date)
{
    bookkeeping::VoucherGeneration generation(m_fixture.prompter);
    EXPECT_TRUE(generation.open());
    // Sets each type on or off explicitly, so the outcome does not depend on which ones were
    // ticked after opening. A code that no type has is passed over silently.
    for (int row = 0; row < generation.types().size(); ++row)
        generation.setTicked(row, codes.contains(generation.types().at(row).code));
    generation.setGenerationDate(date);
    generation.generate();
    EXPECT_EQ(generation.prompt(), QStringLiteral("完成！！"));
    return generation.log();
}

// Reads PZH back from the document's header. The code is put into the table name as text, since a
// table cannot be a bound parameter; the id is bound.
QString PostingRuleDocuments::booked(const QString& code, const QString& id)
{
    return m_fixture.text(QStringLiteral("select PZH from %1_ZB where ID=:id").arg(code), {{"id", id}});
}

// For each document in the order given, the voucher headers come first and then their lines.
// Vouchers are found by the document id in DJID without regard to the kind, so a test must not
// reuse an id across kinds.
QString PostingRuleDocuments::vouchersCsv(const QStringList& documentIds)
{
    // The same list builds the select and the CSV, so both keep the same columns in the same
    // order. A change here alters the text that callers get.
    const QStringList masterFields = QStringLiteral("ID,RQ,PZZ,FJS,ZDR,SHR,DJLX,DJMC,DJID,PZH,SH").split(u',');
    const QStringList lineFields =
        QStringLiteral("ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,DFJE,DWBM,CKBM").split(u',');
    QString csv;
    for (const QString& id : documentIds) {
        foundation::DataSet masters;
        masters.open(m_fixture.db(),
                     QStringLiteral("select %1 from JZPZ_ZB where DJID=:id order by ID").arg(masterFields.join(u',')),
                     {{"id", id}});
        foundation::DataSet lines;
        // Both tables have an ID, so each column needs the prefix: the text before %1 supplies the
        // first M. and the join the others, turning ID,XH into M.ID,M.XH. Sorting by voucher and
        // line keeps the text the same on each run.
        lines.open(m_fixture.db(),
                   QStringLiteral("select M.%1 from JZPZ_MX M join JZPZ_ZB Z on Z.ID=M.ID where Z.DJID=:id "
                                  "order by M.ID,M.XH")
                       .arg(lineFields.join(QStringLiteral(",M."))),
                   {{"id", id}});
        csv += csvOf(masters, masterFields) + csvOf(lines, lineFields);
    }
    return csv;
}

} // namespace testing_support
