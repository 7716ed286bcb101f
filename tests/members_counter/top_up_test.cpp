// The top-up document on both engines, through its headless model: the type with a bonus locking the
// amount, the settlement line of the money received, approval crediting the member's stored value and
// advance balance and sending one notice, un-approval taking it back whatever was spent, the voucher
// refusal and the save refusals.

#include "members_counter/top_up.h"
#include "tests/members_counter/member_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using members_counter::TopUpModel;
using testing_support::MemberFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kMember = MemberFixture::kMember;

// Runs each test against a database engine given as the parameter. The member fixture is a second,
// protected base, so its helpers are reachable in the tests while GoogleTest sees one test class.
class TopUpTest : public ::testing::TestWithParam<DbKind>, protected MemberFixture
{
protected:
    void SetUp() override
    {
        // A false result means there is no account set to work on, so no member rows may be added.
        // GoogleTest still calls TearDown after a skipped SetUp.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addMemberRows();
    }
    void TearDown() override
    {
        removeNotifier();
        verifyScriptsAndTearDown();
    }

    // Brings a model to a new document in the order the tests rely on: create, new document, then
    // the member. An empty member skips the last step, which is how the "no member" refusal is
    // reached.
    void start(TopUpModel& model, const QString& member = kMember)
    {
        model.FormCreate();
        model.newDocument();
        if (!member.isEmpty())
            model.PartnerStep(member, false);
    }
    // Loads a stored voucher by typing its number and leaving the box. The ASSERT ends this
    // helper, not the test that called it.
    void open(TopUpModel& model, const QString& id)
    {
        model.FormCreate();
        model.numberTextChanged(id);
        model.leaveNumberBox();
        ASSERT_TRUE(model.isOpen());
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text, while the number
    // is bound. The refusal cases count on an empty string when no row has that number.
    QString stored(const char* field, const QString& id)
    {
        return text(QStringLiteral("select %1 from CZD_ZB where ID=:id").arg(QLatin1String(field)), {{"id", id}});
    }
};

TEST_P(TopUpTest, TopUpOf500WithBonus50CreditsTheMemberAndSendsOneNotice)
{
    TopUpModel model;
    start(model);
    EXPECT_EQ(model.masterText(QStringLiteral("LXMC")), QStringLiteral("充500送50"));
    EXPECT_EQ(model.masterNumber(QStringLiteral("JE")), 500);
    EXPECT_EQ(model.masterNumber(QStringLiteral("ZS")), 50);
    EXPECT_EQ(model.masterText(QStringLiteral("DWMC")), QStringLiteral("张三"));
    EXPECT_EQ(model.masterText(QStringLiteral("JBRBM")), module().context().operatorCode);
    // A bonus locks the amount: the type alone gives it.
    EXPECT_FALSE(model.amountEditable());
    EXPECT_FALSE(model.setMasterText(QStringLiteral("JE"), QStringLiteral("300")));
    EXPECT_EQ(model.masterNumber(QStringLiteral("JE")), 500);
    // Taken before approval so that the database checks below look up the same voucher.
    const QString id = model.currentNumber();

    // Expected messages are registered before the call that shows them, because the prompt is
    // answered inside that call.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    // No save comes first: approving a new document also stores it, as the reads of CZD_ZB below
    // show.
    model.approve();
    EXPECT_EQ(stored("SH", id), QStringLiteral("T"));
    EXPECT_EQ(stored("HJ", id).toDouble(), 550);
    EXPECT_EQ(stored("ZY", id), QStringLiteral("充值[张三]"));
    // The settlement line holds the 500 actually received, while the voucher total and the
    // member's balances carry 550 with the bonus.
    EXPECT_EQ(number(QStringLiteral("select JSJE from CZD_JS where ID=:id and XH=1"), {{"id", id}}), 500);
    EXPECT_EQ(text(QStringLiteral("select LX from CZD_JS where ID=:id"), {{"id", id}}), QStringLiteral("0"));
    EXPECT_EQ(memberNumber("CARD_CZ"), 550);
    EXPECT_EQ(memberNumber("CARD_YE"), 550);
    EXPECT_EQ(memberNumber("YUSYE"), 550);
    // This balance runs with the opposite sign: the 550 credited to the member appears as -550.
    EXPECT_EQ(memberNumber("WLYE"), -550);
    EXPECT_EQ(notifier.notices, QStringList{QStringLiteral("20101 13800138000 550.00 550.00")});

    // The member spends 450 of it; the un-approval still takes back all 550.
    db().exec(QStringLiteral("update BM_WLDW set CARD_XF=450,CARD_YE=100 where BM=:bm"), {{"bm", kMember}});
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    model.unapprove();
    EXPECT_EQ(stored("SH", id), QStringLiteral("F"));
    EXPECT_EQ(memberNumber("CARD_CZ"), 0);
    EXPECT_EQ(memberNumber("CARD_YE"), -450);
    EXPECT_EQ(memberNumber("YUSYE"), 0);
    EXPECT_EQ(memberNumber("WLYE"), 0);
    // Still the one notice from the approval; taking it back sends none.
    EXPECT_EQ(notifier.notices.size(), 1);
}

TEST_P(TopUpTest, BookedTopUpRefusesUnapprovalEvenWhenBookedAfterLoading)
{
    TopUpModel model;
    start(model);
    const QString id = model.currentNumber();
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();

    // Booked while the window still shows it unbooked: the un-approval reads the voucher as stored.
    db().exec(QStringLiteral("update CZD_ZB set PZH='记-1' where ID=:id"), {{"id", id}});
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐！"));
    model.unapprove();
    // This model loads the voucher after it was booked, so the refusal comes without the 取消审核失败
    // prefix that the stale model gets above.
    TopUpModel reopened;
    open(reopened, id);
    prompter.expectMessage(kNotice, QStringLiteral("该单已记帐，取消审核前，请先反记帐！"));
    reopened.unapprove();
    EXPECT_EQ(stored("SH", id), QStringLiteral("T"));
    EXPECT_EQ(memberNumber("CARD_YE"), 550);
}

TEST_P(TopUpTest, SaveRefusesWhatIsMissingAndTypedAmountsNeedNoBonus)
{
    const struct
    {
        const char* name;
        QString member;
        QString amount; ///< typed with the type "自由充值"; empty keeps the default type
        bool clearHandler;
        QString refusal;
    } cases[] = {
        {"no member", QString(), QString(), false, QStringLiteral("还没有填写[会员客户]呢！")},
        {"amount 0", kMember, QStringLiteral("0"), false, QStringLiteral("还没有填写[充值金额]呢！")},
        {"no handler", kMember, QString(), true, QStringLiteral("还没有填写[经办人]呢！")},
        {"typed amount", kMember, QStringLiteral("120"), false, QString()},
    };
    // The model is built anew in each round, so neither an amount nor a cleared handler carries
    // over to the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TopUpModel model;
        start(model, c.member);
        if (!c.amount.isEmpty()) {
            // The default type carries a bonus and would reject a typed amount, so the type has to
            // change before JE is set.
            model.setTopUpType(QStringLiteral("02"));
            EXPECT_TRUE(model.amountEditable());
            EXPECT_TRUE(model.setMasterText(QStringLiteral("JE"), c.amount));
        }
        // Needs an explicit clearing because a new document already has a handler: the "typed
        // amount" case saves without setting one.
        if (c.clearHandler)
            model.setHandler(QString());
        prompter.expectMessage(kNotice, c.refusal.isEmpty() ? QStringLiteral("保存成功！") : c.refusal);
        model.saveDocument();
        if (c.refusal.isEmpty()) {
            // With no bonus the total equals the money received, 120 in both the voucher and its
            // settlement line.
            EXPECT_EQ(stored("HJ", model.currentNumber()).toDouble(), 120);
            EXPECT_EQ(number(QStringLiteral("select JSJE from CZD_JS where ID=:id"), {{"id", model.currentNumber()}}),
                      120);
        } else {
            // A refused save must leave no voucher row behind.
            EXPECT_TRUE(stored("ID", model.currentNumber()).isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TopUpTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
