// The counter's member window headless on SQLite: the back office's member list in a modal window of
// its own, whose page size is kept apart from the back office's, which refuses the list without the
// right to see members and asks before unsaved edits are dropped.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/paging_widgets.h"
#include "members_counter/windows/member_window.h"
#include "pos_program/windows/pos_member_window.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using pos_program::TFormHY_POS;

namespace {

class PosMemberWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        for (const auto& [code, name] : {std::pair{"20001", "张三"}, std::pair{"20002", "李四"}}) {
            insertRow(QStringLiteral("BM_WLDW"), {{"BM", QString::fromUtf8(code)},
                                                  {"MC", QString::fromUtf8(name)},
                                                  {"DWLX", 2},
                                                  {"YUSYE", 0},
                                                  {"YUFYE", 0},
                                                  {"YINSYE", 0},
                                                  {"YINFYE", 0},
                                                  {"QY_FLAG", QStringLiteral("T")}});
        }
    }

    static int pageSizeOf(const char* section)
    {
        return foundation::reloadDefaultIni().readInt(QString::fromLatin1(section), QStringLiteral("PageSize"), -1);
    }
};

TEST_F(PosMemberWindowTest, ListsTheMembersAndKeepsItsPageSizeApartFromTheBackOffice)
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeInt(QStringLiteral("FormHY"), QStringLiteral("PageSize"), 50);
    ini.save();
    {
        TFormHY_POS w;
        ASSERT_TRUE(w.opened());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VIP会员管理"));
        EXPECT_EQ(w.members().objectName(), QStringLiteral("FormHY_POS"));
        EXPECT_EQ(w.members().members().partners().rowCount(), 2);
        // The counter's own setting starts empty: no paging, whatever the back office keeps.
        EXPECT_EQ(w.members().pager->state().pageSize, 0);
        w.members().pager->setPageSize(20);
        w.show();
        // "退出[&E]" closes this window.
        w.members().button(QStringLiteral("tbExit"))->click();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(pageSizeOf("FormHY_POS"), 20);
    EXPECT_EQ(pageSizeOf("FormHY"), 50);

    // The back office's window goes on with its own.
    members_counter::TFormHY backOffice;
    EXPECT_EQ(backOffice.pager->state().pageSize, 50);
}

TEST_F(PosMemberWindowTest, WithoutTheRightToSeeMembersTheListStaysEmpty)
{
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("wangfang");
    c.otherRights = QStringLiteral("'HY_BJ'");
    prompter.expectMessage(
        QStringLiteral("提示："),
        QStringLiteral("对不起，您没有[会员资料查看权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    TFormHY_POS w;
    EXPECT_EQ(w.members().members().partners().rowCount(), 0);
}

TEST_F(PosMemberWindowTest, ClosingWithUnsavedEditsAsksFirst)
{
    TFormHY_POS w;
    ASSERT_TRUE(w.opened());
    w.show();
    w.members().nbInsertClick();
    const QString question = QStringLiteral("数据还没有保存，您确信要退出吗？");
    prompter.expectQuestion(QStringLiteral("提示"), question, foundation::Answer::No);
    // Esc in the list closes the whole window, after the question.
    testing_support::sendKey(w.members().DBGridEh1, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.members().isVisible());
    prompter.expectQuestion(QStringLiteral("提示"), question, foundation::Answer::Yes);
    testing_support::sendKey(w.members().DBGridEh1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
