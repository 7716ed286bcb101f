// The member list on both engines: which members the filter, the birthday filter (Gregorian and
// lunar birthdays) and the condition dialog's "HYGL" items list; the level a sale's points re-grade a
// member to through the member account; the administrator's account edits and a new member's
// defaults; deleting a member with balances or documents refused; the member rights of an operator
// other than the administrator.

#include "foundation/db/database.h"
#include "foundation/rules/lunar_calendar.h"
#include "foundation/session/operator_context.h"
#include "members_counter/member_list.h"
#include "posting/partner_posting.h"
#include "reporting/condition_dialog_model.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/row_texts.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using members_counter::MemberList;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");

// Each test body runs once per engine, with the engine as its parameter. DocumentFixture supplies
// the database, the prompter and the insert and query helpers.
class MemberListTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    // The kind decides whether the row is a member at all: 2 is what the member list shows, and
    // another value makes a partner that the list must leave out.
    void addMember(const QString& code, const QString& name, const QString& birthday, const QString& level = {},
                   double points = 0, const QString& enabled = QStringLiteral("T"), int kind = 2)
    {
        // The points go into both the accumulated and the remaining column with 0 redeemed, so
        // remaining = accumulated - redeemed holds from the start. The four balances are 0, so a
        // member counts as settled until a test changes them.
        insertRow(QStringLiteral("BM_WLDW"), {{"BM", code},
                                              {"MC", name},
                                              {"DWLX", kind},
                                              {"SR", birthday},
                                              {"HYJB", level},
                                              {"SYJG", QStringLiteral("零售价")},
                                              {"SYZK", 100},
                                              {"LJJF", points},
                                              {"DXJF", 0},
                                              {"SYJF", points},
                                              {"YUSYE", 0},
                                              {"YUFYE", 0},
                                              {"YINSYE", 0},
                                              {"YINFYE", 0},
                                              {"QY_FLAG", enabled}});
    }

    // Returns the codes in the order of the list's rows, so comparing the result checks the order
    // as well as the choice of members.
    QStringList listed(MemberList& list, const QString& item = {}, const QString& text = {})
    {
        foundation::PageState state;
        EXPECT_TRUE(list.refresh(state, item, text));
        return testing_support::columnTexts(list.partners(), QStringLiteral("BM"));
    }

    /// The condition "会员级别 = <level>" made in the condition dialog's model.
    foundation::SqlClause levelCondition(const QString& level)
    {
        reporting::ConditionDialogModel dialog;
        EXPECT_TRUE(dialog.CreateForReport(members_counter::kMemberConditionKey));
        // The item is found by its caption, not by a fixed position, so reordering the dialog's
        // items does not matter. If the caption is missing, -1 remains and the check after the
        // loop reports it.
        int item = -1;
        for (int i = 0; i < dialog.items().size(); ++i)
            if (dialog.items().at(i).caption == u"会员级别")
                item = i;
        EXPECT_GE(item, 0);
        EXPECT_TRUE(dialog.chooseItem(item));
        // The choice is a row index into the offered levels, so the level code has to be located
        // first. This works only after chooseItem, which decides what is offered.
        dialog.choice = dialog.choices().locate(QStringLiteral("BM"), level);
        EXPECT_TRUE(dialog.addCondition());
        return dialog.accept();
    }
};

TEST_P(MemberListTest, FiltersBirthdaysAndConditionChooseTheMembersListed)
{
    // Three days after the working date 2026-12-17 is 2026-12-20.
    const QString lunar = foundation::SolarToLunar(QDate(2026, 12, 20));
    // Eight characters are year, month and day without separators, so right(4) below is the lunar
    // month and day. With 1985 in front it becomes a lunar birthday, written without the dashes of
    // the Gregorian ones.
    ASSERT_EQ(lunar.size(), 8);
    addMember(QStringLiteral("20001"), QStringLiteral("张三"), QStringLiteral("1990-12-20"), QStringLiteral("01"));
    addMember(QStringLiteral("20002"), QStringLiteral("李四"), QStringLiteral("1985") + lunar.right(4),
              QStringLiteral("02"));
    // This birthday is the working date itself. It must appear for zero days ahead and must not
    // appear for three.
    addMember(QStringLiteral("20003"), QStringLiteral("王五"), QStringLiteral("1988-12-17"), QStringLiteral("02"));
    // This member and the next partner have the same matching birthday as 20001. Only the cleared
    // enabled flag here, and the kind 3 there, can keep them off the list.
    addMember(QStringLiteral("20004"), QStringLiteral("赵六"), QStringLiteral("1990-12-20"), QStringLiteral("02"), 0,
              QStringLiteral("F"));
    addMember(QStringLiteral("30009"), QStringLiteral("钱七"), QStringLiteral("1990-12-20"), {}, 0, QStringLiteral("T"),
              3);

    // With three days ahead, 20003 is missing although the birthday is today, so the filter is not
    // a span beginning today. The text "x" counts as 0 days and finds 20003. In the last case
    // level 02 gives 20002 and 20003, the birthday gives 20001 and 20002, and both together leave
    // 20002.
    const struct
    {
        const char* name;
        bool birthday;
        QString days;
        QString item;
        QString text;
        QString level; ///< the condition dialog's 会员级别; empty for none
        QStringList expected;
    } cases[] = {
        {"all enabled members", false, {}, {}, {}, {}, {"20001", "20002", "20003"}},
        {"birthdays three days ahead, both calendars", true, QStringLiteral("3"), {}, {}, {}, {"20001", "20002"}},
        {"days box without a number: today", true, QStringLiteral("x"), {}, {}, {}, {"20003"}},
        {"filter by name", false, {}, QStringLiteral("名称"), QStringLiteral("李"), {}, {"20002"}},
        {"filter by birthday", false, {}, QStringLiteral("生日"), QStringLiteral("12-17"), {}, {"20003"}},
        {"condition dialog", false, {}, {}, {}, QStringLiteral("02"), {"20002", "20003"}},
        {"condition and birthday", true, QStringLiteral("3"), {}, {}, QStringLiteral("02"), {"20002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so that no birthday filter or dialog condition carries over
        // from the case before.
        MemberList list;
        ASSERT_TRUE(list.start());
        list.setBirthdayFilter(c.birthday, c.days);
        // Without a level no dialog condition is set at all, so the other filters are tested on
        // their own.
        if (!c.level.isEmpty())
            list.setDialogCondition(levelCondition(c.level));
        EXPECT_EQ(listed(list, c.item, c.text), c.expected);
    }
}

// 900 + 100 = 1000 is the bound shared by levels 01 and 02 and gives 02, so a band's upper bound
// does not belong to it. 4000 + 2500 = 6500 lies in the open band 03. 100 - 300 = -200 lies in no
// band, so the level, price set and discount stay as addMember wrote them.
TEST_P(MemberListTest, SalePointsRegradeTheMemberThroughTheMemberAccount)
{
    // Levels: 01 0..1000, 02 1000..5000 (会员价 95), 03 from 5000 (会员价 90).
    const struct
    {
        const char* name;
        double points;
        // Given as a positive number in every case; the direction decides whether it is added or
        // taken away.
        double salePoints;
        posting::MemberPosting direction;
        QString level;
        QString priceSet;
        double discount;
    } cases[] = {
        {"up to a band's upper bound", 900, 100, posting::MemberPosting::Post, QStringLiteral("02"),
         QStringLiteral("会员价"), 95},
        {"into the band without upper bound", 4000, 2500, posting::MemberPosting::Post, QStringLiteral("03"),
         QStringLiteral("会员价"), 90},
        {"taken back below every band: level kept", 100, 300, posting::MemberPosting::TakeBack, QStringLiteral("01"),
         QStringLiteral("零售价"), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the code 20001 again, so the row of the previous case has to go first.
        db().exec(QStringLiteral("delete from BM_WLDW"));
        addMember(QStringLiteral("20001"), QStringLiteral("张三"), {}, QStringLiteral("01"), c.points);

        // The sale exists only in memory, with just the four fields set here. It is input for the
        // account update and is not written to the database.
        foundation::DataSet sale;
        sale.setFields(
            {QStringLiteral("YJS"), QStringLiteral("BCJF"), QStringLiteral("JSFSLX"), QStringLiteral("XJS")});
        const int row = sale.append();
        sale.setValue(row, QStringLiteral("YJS"), 150.0);
        sale.setValue(row, QStringLiteral("BCJF"), c.salePoints);
        sale.setValue(row, QStringLiteral("JSFSLX"), QStringLiteral("0"));
        sale.setValue(row, QStringLiteral("XJS"), 150.0);
        {
            // The member's row is read, changed and written inside one transaction. The data set
            // is told that its changes are committed only after the database has committed them,
            // so the two cannot disagree if the commit fails.
            foundation::Transaction tx(db());
            posting::PartnerQuery member(db(), QStringLiteral("20001"));
            member.reopen();
            posting::UpdateMemberAccount(member, sale, c.direction);
            member.dataSet().writeChanges(db());
            tx.commit();
            member.dataSet().commitChanges();
        }

        // Reads the member again through a new list, so the checks see what was stored and not the
        // data set that was edited above.
        MemberList list;
        ASSERT_TRUE(list.start());
        ASSERT_EQ(listed(list), QStringList{QStringLiteral("20001")});
        const foundation::DataSet& rows = list.partners();
        // Accumulated and remaining points move by the same amount, and taking back may lead below
        // zero: 100 - 300 is expected as -200, not as 0.
        const double expectedPoints =
            c.points + (c.direction == posting::MemberPosting::TakeBack ? -c.salePoints : c.salePoints);
        EXPECT_EQ(rows.value(0, QStringLiteral("HYJB")).toString(), c.level);
        EXPECT_EQ(rows.value(0, QStringLiteral("SYJG")).toString(), c.priceSet);
        EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("SYZK")).toDouble(), c.discount);
        EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("LJJF")).toDouble(), expectedPoints);
        EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("SYJF")).toDouble(), expectedPoints);
    }
}

TEST_P(MemberListTest, AdministratorEditsKeepTheAccountConsistentAndNewMembersFollowTheLastOne)
{
    addMember(QStringLiteral("20001"), QStringLiteral("张三"), {}, QStringLiteral("01"), 100);
    MemberList list;
    ASSERT_TRUE(list.start());
    ASSERT_EQ(listed(list), QStringList{QStringLiteral("20001")});
    // A reference to the list's own rows, so the effects of the calls below show up in it, and a
    // value set through it is an edit of the list.
    foundation::DataSet& rows = list.partners();

    // Remaining points are recalculated with each edit: 300 - 0 = 300 here, then 300 - 50 = 250
    // after the redeemed points are typed.
    ASSERT_TRUE(list.setAccountField(0, QStringLiteral("LJJF"), 300));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("SYJF")).toDouble(), 300);
    ASSERT_TRUE(list.setAccountField(0, QStringLiteral("DXJF"), 50));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("SYJF")).toDouble(), 250);
    // The card balance follows in the same way from topped up minus spent: 500 - 120 = 380.
    ASSERT_TRUE(list.setAccountField(0, QStringLiteral("CARD_CZ"), 500));
    ASSERT_TRUE(list.setAccountField(0, QStringLiteral("CARD_XF"), 120));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("CARD_YE")).toDouble(), 380);
    // This balance is not among the columns that can be typed, even for the administrator.
    EXPECT_FALSE(list.setAccountField(0, QStringLiteral("YUSYE"), 10));
    // Setting the level also brings its price set and discount along, without a separate edit.
    ASSERT_TRUE(list.setLevel(0, QStringLiteral("02")));
    EXPECT_EQ(rows.value(0, QStringLiteral("SYJG")).toString(), QStringLiteral("会员价"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("SYZK")).toDouble(), 95);
    // Set so that the new member below can be seen taking it over from the last row.
    rows.setValue(0, QStringLiteral("XB"), QStringLiteral("女"));

    // The new code is the last one plus one, and the sex, level and price set come from the last
    // member. The 360 is not among the columns addMember writes.
    const int added = list.appendMember();
    EXPECT_EQ(rows.value(added, QStringLiteral("BM")).toString(), QStringLiteral("20002"));
    EXPECT_EQ(rows.value(added, QStringLiteral("XB")).toString(), QStringLiteral("女"));
    EXPECT_EQ(rows.value(added, QStringLiteral("HYJB")).toString(), QStringLiteral("02"));
    EXPECT_EQ(rows.value(added, QStringLiteral("SYJG")).toString(), QStringLiteral("会员价"));
    EXPECT_EQ(rows.value(added, QStringLiteral("XYTS")).toInt(), 360);
    EXPECT_EQ(rows.value(added, QStringLiteral("DWLX")).toInt(), 2);
    // Only the name is set here, yet the query after saving finds the initials LS, so they are
    // derived from 李四.
    ASSERT_TRUE(list.setName(added, QStringLiteral("李四")));

    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(list.save(MemberList::Report::Shown));
    // Asks the database directly, since the list would show its own edited rows even if nothing
    // had been stored.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select CARD_YE from BM_WLDW where BM='20001'")), 380);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select SYJF from BM_WLDW where BM='20001'")), 250);
    EXPECT_EQ(text(QStringLiteral("select JP from BM_WLDW where BM='20002'")), QStringLiteral("LS"));
}

TEST_P(MemberListTest, MembersWithBalancesOrDocumentsAreNotDeleted)
{
    addMember(QStringLiteral("20001"), QStringLiteral("张三"), {});
    addMember(QStringLiteral("20002"), QStringLiteral("李四"), {});
    addMember(QStringLiteral("20003"), QStringLiteral("王五"), {});
    addMember(QStringLiteral("20004"), QStringLiteral("赵六"), {});
    // Balances that add up to 0 do not keep a member; 20 received in advance does.
    db().exec(QStringLiteral("update BM_WLDW set YINSYE=50,YUSYE=-50 where BM='20001'"));
    db().exec(QStringLiteral("update BM_WLDW set YUSYE=-20 where BM='20002'"));
    // Gives 20003 a document while its balances stay 0, so the refusal can only come from the
    // document. 20004 has neither and can be deleted.
    insertRow(QStringLiteral("XSD_ZB"), {{"ID", QStringLiteral("XSD-0001")}, {"DWBM", QStringLiteral("20003")}});

    const struct
    {
        QString code;
        QString refusal; ///< empty: deleted
    } cases[] = {
        {QStringLiteral("20001"), {}},
        {QStringLiteral("20002"), QStringLiteral("当前行VIP会员往来金额不为零，不能删除！")},
        {QStringLiteral("20003"), QStringLiteral("该[VIP会员]在[销售出库单]中已使用，不能删除！")},
        {QStringLiteral("20004"), {}},
    };
    MemberList list;
    ASSERT_TRUE(list.start());
    // Called only to load the rows; its result is not needed.
    listed(list);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Located again for each case, because deleting a member can move the rows behind it.
        const int row = list.partners().locate(QStringLiteral("BM"), c.code);
        ASSERT_GE(row, 0);
        if (!c.refusal.isEmpty())
            prompter.expectMessage(kNotice, c.refusal);
        EXPECT_EQ(list.deleteMember(row), c.refusal.isEmpty());
        // Checked within each case, so a refusal that did not appear is reported under the code it
        // belongs to.
        prompter.verifyAllUsed();
    }
    // The table is compared only after saving: the two refused members must still be there and the
    // two deleted ones gone.
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(list.save(MemberList::Report::Shown));
    foundation::DataSet left;
    left.open(db(), QStringLiteral("select BM from BM_WLDW where DWLX=2 order by BM"));
    EXPECT_EQ(testing_support::columnTexts(left, QStringLiteral("BM")),
              (QStringList{QStringLiteral("20002"), QStringLiteral("20003")}));
}

TEST_P(MemberListTest, OperatorWithoutTheMemberRightsIsRefused)
{
    addMember(QStringLiteral("20001"), QStringLiteral("张三"), {}, QStringLiteral("01"), 100);
    foundation::OperatorContext& c = module().context();
    // A reference to the live context, so changing the login name and the rights here takes effect
    // on the list's next call.
    c.loginName = QStringLiteral("clerk");
    // Builds the whole refusal text from the name of the right, so each expectation below names
    // only the right that is lacking.
    const auto refusal = [](const char* caption) {
        return QStringLiteral("对不起，您没有[") + QString::fromUtf8(caption) +
               QStringLiteral("]！\n\n请在[系统维护->权限设置->其它]中设置！");
    };
    MemberList list;
    ASSERT_TRUE(list.start());
    foundation::PageState state;

    // With no rights at all even viewing is refused, although start() succeeded before.
    c.otherRights.clear();
    prompter.expectMessage(kNotice, refusal("会员资料查看权"));
    EXPECT_FALSE(list.refresh(state, {}, {}));

    // The right to view is now the only one held, so the list loads while deleting and saving must
    // still be refused, each with its own message.
    c.otherRights = QStringLiteral("'HY_SEE'");
    ASSERT_TRUE(list.refresh(state, {}, {}));
    // Only the administrator types account columns.
    EXPECT_FALSE(list.setAccountField(0, QStringLiteral("LJJF"), 500));
    EXPECT_DOUBLE_EQ(list.partners().value(0, QStringLiteral("LJJF")).toDouble(), 100);
    prompter.expectMessage(kNotice, refusal("会员删除权"));
    EXPECT_FALSE(list.deleteMember(0));
    // The name may be changed in the list; the right to modify is asked for only on saving. The
    // stored name must therefore still be the old one at the end.
    list.setName(0, QStringLiteral("张山"));
    prompter.expectMessage(kNotice, refusal("会员资料修改权"));
    EXPECT_FALSE(list.save(MemberList::Report::Shown));
    EXPECT_EQ(text(QStringLiteral("select MC from BM_WLDW where BM='20001'")), QStringLiteral("张三"));
}

// Runs every test of the suite on both engines, so expectations must hold for either one,
// including the order of rows.
INSTANTIATE_TEST_SUITE_P(Engines, MemberListTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
