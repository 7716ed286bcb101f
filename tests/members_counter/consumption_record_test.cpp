// The consumption record on both engines: a member's approved top-ups, sales (one paid by card),
// returns and redemptions of this year's accounts with the total row, the values carried over from
// the opening balances, and the lines of a sale.

#include "members_counter/consumption_record.h"
#include "members_counter/top_up.h"
#include "tests/members_counter/member_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using testing_support::MemberFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kMember = MemberFixture::kMember;

// Runs once for each engine named in the instantiation at the end of the file. The fixture is
// inherited as protected, so its database helpers and the prompter are used directly in the test
// body.
class ConsumptionRecordTest : public ::testing::TestWithParam<DbKind>, protected MemberFixture
{
protected:
    void SetUp() override
    {
        // This return leaves SetUp only when the account set could not be set up, so no member
        // rows are written to a database that is not there.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addMemberRows();
    }
    void TearDown() override
    {
        removeNotifier();
        verifyScriptsAndTearDown();
    }

    QDateTime day(int year, int month, int dayOfMonth)
    {
        return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
    }

    /// An approved sale or return of the member, with its method type (2: stored-value card).
    void sale(const QString& table, const QString& id, const QDateTime& date, double quantity, double due, double paid,
              double points, int methodType)
    {
        // The amount paid goes into both XJS and EJS, and WJS is what remains: XS-2 with 100 due
        // and 60 paid gets 40. Returns are stored with positive figures too; the minus signs
        // expected for XT-1 come from the record, not from this row.
        insertRow(table, {{"ID", id},
                          {"RQ", date},
                          {"DWBM", kMember},
                          {"DWMC", QStringLiteral("张三")},
                          {"CKMC", QStringLiteral("总仓")},
                          {"JBRMC", QStringLiteral("李明")},
                          {"JSFSLX", methodType},
                          {"ZSL", quantity},
                          {"YJS", due},
                          {"XJS", paid},
                          {"EJS", paid},
                          {"WJS", due - paid},
                          {"BCJF", points},
                          {"SH", QStringLiteral("T")}});
    }
    void openingLine(const QString& id, int line, const QString& kind, double yjs, double ejs, double wjs)
    {
        // Writes a line only. The approved heading row in QCWLD_ZB with the same ID has to be
        // inserted by the test itself.
        insertRow(
            QStringLiteral("QCWLD_MX"),
            {{"ID", id}, {"XH", line}, {"DWBM", kMember}, {"KXLX", kind}, {"YJS", yjs}, {"EJS", ejs}, {"WJS", wjs}});
    }

    static QString cell(const foundation::DataSet& set, int row, const char* field)
    {
        const QVariant value = set.value(row, QString::fromLatin1(field));
        // Null becomes a dash while a real zero becomes 0.00, so the comparison tells "no such
        // value for this kind of document" from "nothing left to pay".
        return value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble(), 'f', 2);
    }
    /// A row as "LX ID ZSL YJS EJS WJS BCJF DXJF CZJE CZXF".
    static QStringList rows(const foundation::DataSet& record)
    {
        QStringList shown;
        for (int row = 0; row < record.rowCount(); ++row) {
            QStringList cells = {record.value(row, QStringLiteral("LX")).toString(),
                                 record.value(row, QStringLiteral("ID")).toString()};
            for (const char* field : {"ZSL", "YJS", "EJS", "WJS", "BCJF", "DXJF", "CZJE", "CZXF"})
                cells << cell(record, row, field);
            shown << cells.join(u' ');
        }
        return shown;
    }
};

TEST_P(ConsumptionRecordTest, ListsThisYearsDocumentsWithTotalsAndCarriedValues)
{
    members_counter::TopUpModel topUp;
    topUp.FormCreate();
    topUp.newDocument();
    topUp.PartnerStep(kMember, false);
    // The message is scripted before approve(), which is the call that raises it.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    topUp.approve();

    // Method type 2 is what puts the paid 200 into CZXF below. The heading agrees with its two
    // lines: quantity 2 + 1 = 3, amount 150 + 50 = 200.
    sale(QStringLiteral("XSD_ZB"), QStringLiteral("XS-1"), day(2026, 3, 1), 3, 200, 200, 20, 2);
    insertRow(QStringLiteral("XSD_MX"),
              {{"ID", QStringLiteral("XS-1")}, {"XH", 2}, {"SPBM", QStringLiteral("P02")}, {"SL", 1}, {"HJ", 50}});
    insertRow(QStringLiteral("XSD_MX"),
              {{"ID", QStringLiteral("XS-1")}, {"XH", 1}, {"SPBM", QStringLiteral("P01")}, {"SL", 2}, {"HJ", 150}});
    // Part paid and with method type 0: it leaves 40 in WJS and a dash in CZXF.
    sale(QStringLiteral("XSD_ZB"), QStringLiteral("XS-2"), day(2026, 5, 1), 1, 100, 60, 10, 0);
    sale(QStringLiteral("XTD_ZB"), QStringLiteral("XT-1"), day(2026, 6, 1), 1, 50, 50, 5, 0);
    insertRow(QStringLiteral("DFD_ZB"), {{"ID", QStringLiteral("DF-1")},
                                         {"RQ", day(2026, 7, 1)},
                                         {"DWBM", kMember},
                                         {"DXJF", 8},
                                         {"SH", QStringLiteral("T")}});
    // Before this year's accounts, or not approved: left out.
    sale(QStringLiteral("XSD_ZB"), QStringLiteral("XS-0"), day(2025, 12, 1), 9, 900, 900, 90, 0);
    // If this unapproved redemption were counted, the DXJF total would be 13.00 instead of 8.00.
    insertRow(QStringLiteral("DFD_ZB"), {{"ID", QStringLiteral("DF-2")},
                                         {"RQ", day(2026, 7, 2)},
                                         {"DWBM", kMember},
                                         {"DXJF", 5},
                                         {"SH", QStringLiteral("F")}});
    insertRow(QStringLiteral("QCWLD_ZB"),
              {{"ID", QStringLiteral("QC-1")}, {"RQ", day(2026, 1, 1)}, {"SH", QStringLiteral("T")}});
    // For this kind the carried value is read from WJS; the other two columns are zero.
    openingLine(QStringLiteral("QC-1"), 1, QStringLiteral("累计消费"), 0, 0, 1000);
    // The three amounts carry over in order as points earned, redeemed and remaining, and the
    // stored-value line below works the same way with 800, 500 and 300.
    openingLine(QStringLiteral("QC-1"), 2, QStringLiteral("会员积分"), 300, 100, 200);
    openingLine(QStringLiteral("QC-1"), 3, QStringLiteral("会员充值"), 800, 500, 300);
    // A second line of the same kind must not be added to the first: the carried points stay 300,
    // 100 and 200, not 301, 101 and 201.
    openingLine(QStringLiteral("QC-1"), 4, QStringLiteral("会员积分"), 1, 1, 1);

    foundation::DataSet record;
    members_counter::ConsumptionSummary summary;
    ASSERT_TRUE(members_counter::LoadConsumptionRecord(db(), kMember, workingDate(), record, summary));
    // The number is given by the model, so it is read back rather than written into the expected
    // row.
    const QString topUpId = topUp.currentNumber();
    // The return is subtracted in the total row: YJS 200 + 100 - 50 = 250, EJS 200 + 60 - 50 =
    // 210, BCJF 20 + 10 - 5 = 25. The total quantity stays null. The total takes row 0, so the
    // documents start at row 1.
    EXPECT_EQ(rows(record), (QStringList{
                                QStringLiteral("合  计  - 250.00 210.00 40.00 25.00 8.00 550.00 200.00"),
                                QStringLiteral("销售出库单 XS-1 3.00 200.00 200.00 0.00 20.00 - - 200.00"),
                                QStringLiteral("销售出库单 XS-2 1.00 100.00 60.00 40.00 10.00 - - -"),
                                QStringLiteral("销售退货单 XT-1 -1.00 -50.00 -50.00 0.00 -5.00 - - -"),
                                QStringLiteral("兑现积分单 DF-1 - - - - - 8.00 - -"),
                                QStringLiteral("会员充值单 ") + topUpId + QStringLiteral(" - - - - - - 550.00 -"),
                            }));
    EXPECT_EQ(summary.spend, QStringLiteral("累计消费：   1250.00  (上年结转   1000.00 + 本年发生    250.00)"));
    // The remaining points of this year are earned less redeemed, 25 - 8 = 17, and with the 200
    // carried over give 217.
    EXPECT_EQ(summary.points, QStringLiteral("累计积分：    325.00  (上年结转    300.00 + 本年发生     25.00)\n"
                                             "兑现积分：    108.00  (上年结转    100.00 + 本年发生      8.00)\n"
                                             "剩余积分：    217.00  (上年结转    200.00 + 本年发生     17.00)"));
    // The balance follows the same pattern: 550 topped up less 200 spent by card is 350, plus 300
    // carried over is 650. The 60 paid for XS-2 is not card spending and stays out.
    EXPECT_EQ(summary.storedValue, QStringLiteral("累计充值：   1350.00  (上年结转    800.00 + 本年发生    550.00)\n"
                                                  "累计消费：    700.00  (上年结转    500.00 + 本年发生    200.00)\n"
                                                  "当前余额：    650.00  (上年结转    300.00 + 本年发生    350.00)"));

    foundation::DataSet lines;
    // Row 1 is XS-1, the first row after the total.
    ASSERT_TRUE(members_counter::LoadConsumptionLines(db(), record, 1, lines));
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("P01"));
    EXPECT_EQ(lines.value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("P02"));
    // Row 4 is the redemption DF-1, which has no lines. The call still succeeds, and because the
    // data set held two rows from the sale, a count of 0 also shows that old lines are cleared.
    ASSERT_TRUE(members_counter::LoadConsumptionLines(db(), record, 4, lines));
    EXPECT_EQ(lines.rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsumptionRecordTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
