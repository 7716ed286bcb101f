// Enabling the account set and cancelling it: the period fields of the settings row and of the
// operator context, the rights, the confirmation and the refusal of a year or month that is no
// period. Both engines.

#include "administration/account_set_enabling.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using administration::AccountSetEnabling;
using foundation::Answer;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kNotice = QStringLiteral("提示：");

// Four fields that can be compared in one step, read from the settings row by stored() and from
// the operator context by context(). Both fill it by position, so the order of the members must
// stay flag, year, enabling month, current month.
struct Period
{
    QString flag;
    int year = 0;
    int enablingMonth = 0;
    int currentMonth = 0;
    bool operator==(const Period&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Period. A failed comparison then reads like "T 2024/3 now 3".
void PrintTo(const Period& p, std::ostream* os)
{
    *os << p.flag.toStdString() << " " << p.year << "/" << p.enablingMonth << " now " << p.currentMonth;
}

class EnablingTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"GG_XTBL", "GG_QX"}))
            return;
        // Only the flag is given. The year and months then read as 0 through toInt(), even from
        // null fields, which is the {"F", 0, 0, 0} the tests expect before enabling.
        db().exec(QStringLiteral("insert into GG_XTBL (ID,QYBJ) values (1,'F')"));
        // ZJF holds the codes that the rights test puts into otherRights; MC has the wording its
        // refusal messages show in brackets.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('24','帐套启用权','ZTQY'),"
                                 "('25','帐套取消启用权','ZTQXQY')"));
        // The first two tests list no rights and rely on this login being let through. The rights
        // test replaces it so that otherRights decides.
        m_module.context().loginName = QStringLiteral("admin");
    }

    void TearDown() override
    {
        // A scripted question or message that never appeared fails the test here.
        m_prompter.verifyAllUsed();
        CatalogueTablesTest::TearDown();
    }

    Period stored()
    {
        QSqlQuery q = db().exec(QStringLiteral("select QYBJ,QYND,QYYF,DQYF from GG_XTBL"));
        EXPECT_TRUE(q.next());
        return {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    }

    // The flag is turned into the "T" or "F" of the settings row, so that the result can be
    // compared directly with stored().
    Period context() const
    {
        const foundation::OperatorContext& c = m_module.context();
        return {c.accountSetEnabled ? QStringLiteral("T") : QStringLiteral("F"), c.accountingYear, c.enablingMonth,
                c.currentMonth};
    }

    void confirm(const char* caption, Answer answer)
    {
        m_prompter.expectQuestion(kNotice, QStringLiteral("您确信要[%1]吗?").arg(QString::fromUtf8(caption)), answer);
    }

    ScriptedPrompter m_prompter;
    // Built from m_prompter, so it must be declared after it; it is also destroyed first.
    ScopedPrompter m_scoped{m_prompter};
};

TEST_P(EnablingTest, EnablingStartsTheTypedPeriodAndCancellingReturnsToItsFirstMonth)
{
    AccountSetEnabling enabling(m_prompter);
    ASSERT_TRUE(enabling.open());
    EXPECT_FALSE(enabling.enabled());
    EXPECT_EQ(enabling.actionCaption(), QStringLiteral("帐套启用"));
    EXPECT_EQ(enabling.stateText(), QStringLiteral("帐套未启用"));
    enabling.yearText = QStringLiteral("2024");
    enabling.monthText = QStringLiteral("3");

    // No leaves everything as it was.
    confirm("帐套启用", Answer::No);
    EXPECT_FALSE(enabling.toggle(this));
    EXPECT_EQ(stored(), (Period{"F", 0, 0, 0}));

    confirm("帐套启用", Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("帐套启用成功！"));
    ASSERT_TRUE(enabling.toggle(this));
    EXPECT_EQ(stored(), (Period{"T", 2024, 3, 3}));
    // Enabling has to update the context in memory as well as the row.
    EXPECT_EQ(context(), stored());
    EXPECT_EQ(enabling.actionCaption(), QStringLiteral("帐套取消启用"));
    EXPECT_EQ(enabling.stateText(), QStringLiteral("帐套已启用"));

    // Months carried forward since; cancelling goes back to the enabling month and keeps the year.
    db().exec(QStringLiteral("update GG_XTBL set DQYF=7"));
    // The update went straight to the table, so a newly opened object is used to read month 7.
    AccountSetEnabling again(m_prompter);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.currentMonth(), 7);
    again.yearText = QStringLiteral("1999"); // not editable while enabled, and not taken
    confirm("帐套取消启用", Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("帐套取消启用成功！"));
    ASSERT_TRUE(again.toggle(this));
    // The current month falls from 7 to 3, and the year stays 2024 although 1999 was typed.
    EXPECT_EQ(stored(), (Period{"F", 2024, 3, 3}));
    EXPECT_EQ(context(), stored());
}

struct TypedCase
{
    const char* year;
    const char* month;
    const char* refusal;
};

TEST_P(EnablingTest, AYearOrMonthThatIsNoPeriodIsRefusedBeforeAnythingIsStored)
{
    // "24" is a number but too short for a year, "20x4" is no number, and months 0 and 13 lie just
    // outside 1 to 12.
    const TypedCase cases[] = {
        {"", "3", "[启用年度]不正确！"},    {"24", "3", "[启用年度]不正确！"},   {"20x4", "3", "[启用年度]不正确！"},
        {"2024", "", "[启用月份]不正确！"}, {"2024", "0", "[启用月份]不正确！"}, {"2024", "13", "[启用月份]不正确！"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        AccountSetEnabling enabling(m_prompter);
        ASSERT_TRUE(enabling.open());
        enabling.yearText = QString::fromUtf8(c.year);
        enabling.monthText = QString::fromUtf8(c.month);
        // No confirm() is scripted: the refusal comes before the question.
        m_prompter.expectMessage(kNotice, QString::fromUtf8(c.refusal));
        EXPECT_FALSE(enabling.toggle(this));
        EXPECT_EQ(stored(), (Period{"F", 0, 0, 0}));
        EXPECT_FALSE(m_module.context().accountSetEnabled);
    }
}

TEST_P(EnablingTest, EachDirectionNeedsItsOwnRight)
{
    foundation::OperatorContext& c = m_module.context();
    c.loginName = QStringLiteral("liming");
    // Codes stand in single quotes. This one allows cancelling only, so enabling is refused.
    c.otherRights = QStringLiteral("'ZTQXQY'");
    AccountSetEnabling enabling(m_prompter);
    ASSERT_TRUE(enabling.open());
    enabling.yearText = QStringLiteral("2024");
    enabling.monthText = QStringLiteral("1");
    m_prompter.expectMessage(kNotice,
                             QStringLiteral("对不起，您没有[帐套启用权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    EXPECT_FALSE(enabling.toggle(this));
    EXPECT_EQ(stored().flag, QStringLiteral("F"));

    // The rights change while the object is open, so toggle() must look at them on each call.
    c.otherRights = QStringLiteral("'ZTQY'");
    confirm("帐套启用", Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("帐套启用成功！"));
    ASSERT_TRUE(enabling.toggle(this));
    // The same object now cancels, which needs the right just taken away; the set stays enabled.
    m_prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有[帐套取消启用权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    EXPECT_FALSE(enabling.toggle(this));
    EXPECT_EQ(stored().flag, QStringLiteral("T"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EnablingTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
