// The points redemption on both engines, through its headless model: typed points checked against the
// member's remaining points, approval and un-approval moving redeemed and remaining points, points of
// 0, and two redemptions typed before either is approved.

#include "members_counter/redemption.h"
#include "tests/members_counter/member_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using members_counter::RedemptionModel;
using testing_support::MemberFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kMember = MemberFixture::kMember;
// Expected as it stands when the points are typed, and behind the approval's failure prefix when
// the check fails there.
const QString kTooMany = QStringLiteral("[兑现积分]不能大于[剩余积分]！");

class RedemptionTest : public ::testing::TestWithParam<DbKind>, protected MemberFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addMemberRows(100);
    }
    void TearDown() override
    {
        removeNotifier();
        verifyScriptsAndTearDown();
    }

    /// A new redemption of `points` for the member, typed by its initials.
    void start(RedemptionModel& model, const QString& points)
    {
        model.FormCreate();
        model.newDocument();
        // The initials have to lead to the member before the points are typed, because the points
        // are measured against what that member has left.
        model.PartnerStep(QStringLiteral("ZS"), false);
        ASSERT_EQ(model.masterText(QStringLiteral("DWBM")), kMember);
        ASSERT_TRUE(model.setMasterText(QStringLiteral("DXJF"), points));
    }
};

TEST_P(RedemptionTest, ApprovalMovesThePointsAndUnapprovalGivesThemBack)
{
    RedemptionModel model;
    model.FormCreate();
    model.newDocument();
    model.PartnerStep(kMember, false);
    EXPECT_EQ(model.remainingPoints(), 100);
    prompter.expectMessage(kNotice, kTooMany);
    // Measured against 100 remaining points, 100.5 is refused and 30 is taken. The refusal comes
    // while typing, before the document is approved.
    EXPECT_FALSE(model.setMasterText(QStringLiteral("DXJF"), QStringLiteral("100.5")));
    EXPECT_TRUE(model.setMasterText(QStringLiteral("DXJF"), QStringLiteral("30")));
    model.setMasterValue(QStringLiteral("DXNR"), QStringLiteral("毛巾一条"));
    // Taken before the approval, to find the row in DFD_ZB afterwards; approve() stores the new
    // document itself, without a call to saveDocument().
    const QString id = model.currentNumber();

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();
    EXPECT_EQ(text(QStringLiteral("select SH from DFD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("select ZY from DFD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("兑现积分[张三]"));
    EXPECT_EQ(memberNumber("DXJF"), 30);
    // What remains is the earned points less the redeemed ones: 100 - 30 = 70. The earned total
    // LJJF stays at 100, as redeeming takes nothing from it.
    EXPECT_EQ(memberNumber("SYJF"), 70);
    EXPECT_EQ(memberNumber("LJJF"), 100);
    EXPECT_EQ(model.storedContents(), QStringList{QStringLiteral("毛巾一条")});

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    model.unapprove();
    EXPECT_EQ(memberNumber("DXJF"), 0);
    EXPECT_EQ(memberNumber("SYJF"), 100);

    // No points at all is a redemption too.
    RedemptionModel none;
    start(none, QStringLiteral("0"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    none.approve();
    EXPECT_EQ(memberNumber("SYJF"), 100);

    foundation::DataSet history;
    ASSERT_TRUE(members_counter::LoadRedemptionHistory(db(), kMember, history));
    // The first redemption was un-approved again, so it does not count as history; the approved
    // one of 0 points does.
    EXPECT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.value(0, QStringLiteral("ID")).toString(), none.currentNumber());
}

TEST_P(RedemptionTest, SecondRedemptionTypedBeforeTheFirstWasApprovedIsRefused)
{
    RedemptionModel first;
    RedemptionModel second;
    // Each saved, so the second draws a number of its own; both loaded while 100 points remain.
    start(first, QStringLiteral("80"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    first.saveDocument();
    start(second, QStringLiteral("60"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    second.saveDocument();

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    first.approve();
    prompter.expectMessage(kNotice, QStringLiteral("审核通过失败！原因：") + kTooMany);
    // Both documents pass the check while typing, because 80 and 60 are each within 100. Approving
    // the first leaves 20, so the approval has to compare again with the member's current points:
    // 60 is more than 20 and the second is refused.
    second.approve();
    EXPECT_FALSE(second.isApproved());
    // The refused document stays stored and unapproved, and the member's points are those after
    // the first one alone: 80 redeemed, 20 left.
    EXPECT_EQ(text(QStringLiteral("select SH from DFD_ZB where ID=:id"), {{"id", second.currentNumber()}}),
              QStringLiteral("F"));
    EXPECT_EQ(memberNumber("DXJF"), 80);
    EXPECT_EQ(memberNumber("SYJF"), 20);
}

INSTANTIATE_TEST_SUITE_P(Engines, RedemptionTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
