// The voucher query on both engines: the vouchers of a date range by voucher word and approval, and
// the print walk from the current row with its question and its completion message.

#include "bookkeeping/voucher_query.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

using bookkeeping::VoucherApproval;
using bookkeeping::VoucherFilter;
using bookkeeping::VoucherQuery;
using bookkeeping::VoucherToPrint;
using foundation::Answer;
using foundation::DbKind;
using testing_support::DocumentFixture;

namespace {

// Checks the query in two stages: `list` fills a result from a filter, and `printFrom` then walks
// that same result by row index. The IDs are compared in row order, so sorting is tested along
// with filtering, and the print test relies on that order for its start rows and return values.
// Printing itself is a callback that notes what it was handed, while the prompter supplies the
// scripted answers that decide how far the walk goes.
QStringList listed(const VoucherQuery& query)
{
    QStringList ids;
    for (int row = 0; row < query.vouchers().rowCount(); ++row)
        ids << query.vouchers().value(row, QStringLiteral("ID")).toString();
    return ids;
}

// Each test starts from the same six vouchers, whose dates, words and approvals are picked so that
// every condition leaves some of them out.
class VoucherQueryTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // When the account set is not available there is no database to fill, so the inserts are
        // left out.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // ID, date and time, word, approved; a manual voucher keeps the word "记帐" it started with.
        const struct
        {
            const char* id;
            QDateTime date;
            const char* word;
            const char* approved;
        } vouchers[] = {
            {"A1", QDateTime(QDate(2026, 12, 1), QTime(0, 0)), "记帐", "F"},
            {"A2", QDateTime(QDate(2026, 12, 2), QTime(0, 0)), "记", "T"},
            {"A3", QDateTime(QDate(2026, 12, 2), QTime(0, 0)), "收", "F"},
            {"A0", QDateTime(QDate(2026, 12, 2), QTime(0, 0)), "记", "F"},
            {"B1", QDateTime(QDate(2026, 11, 30), QTime(0, 0)), "记", "T"},
            {"B2", QDateTime(QDate(2026, 12, 3), QTime(15, 30)), "记", "T"},
        };
        for (const auto& v : vouchers)
            db().exec(QStringLiteral("insert into JZPZ_ZB (ID,RQ,PZZ,SH) values (:id,:rq,:pzz,:sh)"),
                      {{"id", QString::fromLatin1(v.id)},
                       {"rq", v.date},
                       {"pzz", QString::fromUtf8(v.word)},
                       {"sh", QString::fromLatin1(v.approved)}});
        // Only A2 and A3 have lines: A2 debits 100 + 20 = 120 over three lines, A3 debits 50 over
        // two. The rest print with a debit of 0 and no lines.
        db().exec(QStringLiteral("insert into JZPZ_MX (ID,XH,KMBM,JFJE,DFJE) values "
                                 "('A2',1,'1001',100,0),('A2',2,'1002',20,0),('A2',3,'5101',0,120),"
                                 "('A3',1,'1001',50,0),('A3',2,'5101',0,50)"));
    }
    void TearDown() override { verifyScriptsAndTearDown(); }
};

TEST_P(VoucherQueryTest, ListsTheVouchersOfTheRangeByWordAndApproval)
{
    const QDate first(2026, 12, 1);
    const QDate third(2026, 12, 3);
    const struct
    {
        const char* name;
        // An empty word sets no condition on the word; a given one must match in full.
        VoucherFilter filter;
        const char* ids;
    } cases[] = {
        {"every voucher of the range, the last day whole", {first, third, {}, VoucherApproval::All}, "A1,A0,A2,A3,B2"},
        {"the word 记 is not 记帐", {first, third, QStringLiteral("记"), VoucherApproval::All}, "A0,A2,B2"},
        {"approved", {first, third, {}, VoucherApproval::Approved}, "A2,B2"},
        {"not approved", {first, third, {}, VoucherApproval::Unapproved}, "A1,A0,A3"},
        {"one day, one word, not approved",
         {QDate(2026, 12, 2), QDate(2026, 12, 2), QStringLiteral("记"), VoucherApproval::Unapproved},
         "A0"},
        {"a word with a quote finds nothing",
         {first, third, QStringLiteral("记' or '1'='1"), VoucherApproval::All},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new query for each case, so no rows of the previous case can pass for a result.
        VoucherQuery query;
        ASSERT_TRUE(query.list(c.filter));
        EXPECT_EQ(listed(query).join(u','), QString::fromLatin1(c.ids));
    }
}

TEST_P(VoucherQueryTest, PrintingWalksDownFromTheCurrentRowAndAsksBeforeEachNextVoucher)
{
    VoucherQuery query;
    ASSERT_TRUE(query.list({QDate(2026, 12, 1), QDate(2026, 12, 3), {}, VoucherApproval::All}));
    // The row numbers used below rest on this order: 0 is A1, 1 is A0, 2 is A2, 3 is A3 and 4 is
    // B2.
    ASSERT_EQ(listed(query), (QStringList{"A1", "A0", "A2", "A3", "B2"}));
    QStringList printed;
    // Notes ID, debit total and line count, as in "A2:120:3"; returning true lets the walk go on.
    const auto print = [&printed](const VoucherToPrint& v) {
        printed << v.master.value(0, QStringLiteral("ID")).toString() + u':' + QString::number(v.debit) + u':' +
                       QString::number(v.lines.rowCount());
        return true;
    };

    // From the last row: one voucher, no question, no completion message.
    EXPECT_EQ(query.printFrom(4, print), 4);
    EXPECT_EQ(printed, QStringList{"B2:0:0"});
    EXPECT_TRUE(prompter.messages().isEmpty());

    // No before the third voucher leaves the list on the second.
    printed.clear();
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("继续打印下一张凭证吗?"), Answer::Yes);
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("继续打印下一张凭证吗?"), Answer::No);
    // Row 1 prints without a question, Yes prints row 2, and No ends the walk there, so 2 comes
    // back and no completion message is due.
    EXPECT_EQ(query.printFrom(1, print), 2);
    EXPECT_EQ(printed, (QStringList{"A0:0:0", "A2:120:3"}));

    // Two or more printed to the end of the list: "打印完成！".
    printed.clear();
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("继续打印下一张凭证吗?"), Answer::Yes);
    prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("打印完成！"));
    // Row 3 prints, Yes leads to row 4, and the list ends with two printed, which is what brings
    // the message.
    EXPECT_EQ(query.printFrom(3, print), 4);
    EXPECT_EQ(printed, (QStringList{"A3:50:2", "B2:0:0"}));

    // A print that fails stops the walk on the voucher before it.
    EXPECT_EQ(query.printFrom(0, [](const VoucherToPrint&) { return false; }), -1);
}

INSTANTIATE_TEST_SUITE_P(Engines, VoucherQueryTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
