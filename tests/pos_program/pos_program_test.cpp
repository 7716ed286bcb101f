// The counter program's rules on both engines: the counter rights, the status panels with the birthday
// reminder, and the enabled settlement methods of the counter parameters.

#include "foundation/rules/lunar_calendar.h"
#include "foundation/session/operator_context.h"
#include "pos_program/counter_parameters.h"
#include "pos_program/pos_main.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

namespace {

// The rules are called directly here, without a window. The rights check needs just an operator
// context and runs over a table of cases; the other two tests run once per database engine on an
// account set made in SetUp. posStatus turns the context, the member rows and a day count given as
// text into the panel texts, and enabledSettlementMethods reads its list from BM_JSFS. A database
// test returns at once when m_ready is false, so nothing touches a set that could not be created.
TEST(CounterRightsTest, QuotedCodesOfTheMenuRightsOrTheAdministrator)
{
    struct Case
    {
        const char* loginName;
        const char* menuRights;
        const char* code;
        bool held;
    };
    // The log-in name is compared as a whole and without regard to letter case: "Admin" and
    // "ADMIN" hold a right with empty menu rights, "administrator" does not.
    const Case cases[] = {
        {"wangfang", "'POS','QT_XS','QT_TH'", "QT_XS", true},
        {"wangfang", "'POS','QT_XSMX'", "QT_XS", false}, // a longer code does not grant a shorter one
        {"wangfang", "'POS','QT_XS'", "QT_XSMX", false},
        {"wangfang", "", "QT_CSPZ", false},
        {"Admin", "", "QT_SCXZ", true},
        {"ADMIN", "", "QT_XS", true},
        {"administrator", "", "QT_XS", false},
    };
    for (const Case& c : cases) {
        foundation::OperatorContext context;
        context.loginName = QString::fromLatin1(c.loginName);
        context.menuRights = QString::fromLatin1(c.menuRights);
        EXPECT_EQ(pos_program::holdsCounterRight(context, QString::fromLatin1(c.code)), c.held)
            << c.loginName << " " << c.menuRights << " " << c.code;
    }
}

class PosProgramTest : public ::testing::TestWithParam<foundation::DbKind>, protected testing_support::DocumentFixture
{
protected:
    // The result is kept because a skip inside the helper does not leave the test body; the body
    // has to ask m_ready itself.
    void SetUp() override { m_ready = setUpAccountSetOrSkip(GetParam()); }
    void TearDown() override { verifyScriptsAndTearDown(); }
    bool m_ready = false;

    // The code serves as the name too, as the tests count members and do not read their names.
    void addMember(const QString& code, const QString& birthday)
    {
        insertRow(QStringLiteral("BM_WLDW"),
                  {{"BM", code}, {"MC", code}, {"DWLX", 2}, {"SR", birthday}, {"QY_FLAG", QStringLiteral("T")}});
    }
};

TEST_P(PosProgramTest, StatusPanelsWithTheBirthdayReminder)
{
    if (!m_ready)
        return;
    // Working date 2026-12-17; three days ahead is 2026-12-20, in either calendar.
    const QString lunar = foundation::SolarToLunar(QDate(2026, 12, 20));
    // The last four characters are taken as month and day below, so a shorter text must stop the
    // test here.
    ASSERT_GE(lunar.size(), 4);
    addMember(QStringLiteral("20001"), QStringLiteral("1990-12-17"));
    addMember(QStringLiteral("20002"), QStringLiteral("1985-12-20"));
    // A lunar birthday is stored as digits without dashes, year 1980 followed by the lunar month
    // and day of 2026-12-20, while the solar ones carry dashes.
    addMember(QStringLiteral("20003"), QStringLiteral("1980") + lunar.right(4));
    addMember(QStringLiteral("20004"), QStringLiteral("1970-06-01"));
    foundation::OperatorContext& c = module().context();
    c.accountSetName = QStringLiteral("东门店");
    c.operatorName = QStringLiteral("王芳");
    c.computerName = QStringLiteral("POS-01");
    c.workingDate = workingDate();
    struct Case
    {
        const char* days;
        const char* text;
    };
    // With 0 days only member 20001 matches. With 3 days both 20002, by the solar date, and 20003,
    // by the lunar one, match, hence [2]. Member 20004 is there to be left out.
    const Case cases[] = {
        {"0", "今天共有[1]位过生日的会员"},
        {"3", "[3]天后将有[2]位会员过生日"},
        {"三天", "今天共有[1]位过生日的会员"}, // not a whole number: today
    };
    for (const Case& k : cases) {
        const pos_program::PosStatus status = pos_program::posStatus(&db(), c, QString::fromUtf8(k.days));
        EXPECT_EQ(status.accountSet, QStringLiteral("东门店"));
        EXPECT_EQ(status.operatorName, QStringLiteral("王芳"));
        EXPECT_EQ(status.computer, QStringLiteral("POS-01"));
        EXPECT_EQ(status.birthdays, QString::fromUtf8(k.text)) << k.days;
    }
}

TEST_P(PosProgramTest, OnlyTheEnabledSettlementMethodsInCodeOrder)
{
    if (!m_ready)
        return;
    // Clears the methods that come with a new account set, so the list can be compared exactly.
    db().exec(QStringLiteral("delete from BM_JSFS"));
    // Inserted as 10, 02, 01, so that the expected order cannot come from the order of insertion.
    for (const auto& [code, name, enabled] :
         {std::tuple{"10", "银行卡", "T"}, std::tuple{"02", "支票", "F"}, std::tuple{"01", "现金", "T"}}) {
        insertRow(QStringLiteral("BM_JSFS"), {{"BM", QString::fromUtf8(code)},
                                              {"MC", QString::fromUtf8(name)},
                                              {"QY_FLAG", QString::fromUtf8(enabled)}});
    }
    const foundation::Result<QList<pos_program::SettlementMethod>> methods =
        pos_program::enabledSettlementMethods(db());
    // The result is tested before value() is read, and a failure shows its message.
    ASSERT_TRUE(methods) << methods.message().toStdString();
    QStringList listed;
    for (const pos_program::SettlementMethod& m : methods.value())
        listed << m.code + u'=' + m.name;
    // 02 is missing because its flag is F; 01 comes before 10 although it was inserted last.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("01=现金"), QStringLiteral("10=银行卡")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PosProgramTest,
                         ::testing::Values(foundation::DbKind::SQLite, foundation::DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
