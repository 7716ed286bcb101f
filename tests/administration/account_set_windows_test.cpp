// The account-set windows opened from the main menu on the demonstration set: the enabling window
// and what the main window shows after it.

#include "administration/windows/account_set_enabling_window.h"
#include "administration/windows/administration_windows.h"
#include "foundation/windows/main_window.h"
#include "tests/support/demo_account_set.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

using administration::TFormZT_QY;
using foundation::Answer;

namespace {

const QString kNotice = QStringLiteral("提示：");

class AccountSetWindowsTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        administration::registerAdministrationWindows();
    }

    void TearDown() override
    {
        m_prompter.verifyAllUsed();
        DemoAccountSetTest::TearDown();
    }

    /// Runs the menu command of a modal window and works in the window once it shows; the window
    /// is closed afterwards in any case.
    template <typename Window>
    static void runModal(foundation::TFormMain& main, const QString& command, std::function<void(Window&)> work)
    {
        bool reached = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* window = qobject_cast<Window*>(modal)) {
                reached = true;
                work(*window);
            }
            if (modal)
                modal->close();
        });
        main.runCommand(command);
        EXPECT_TRUE(reached);
    }
};

TEST_F(AccountSetWindowsTest, EnablingSetsThePeriodTheStatusBarShows)
{
    foundation::TFormMain main;
    EXPECT_EQ(main.statusPanelText(3), QStringLiteral("会计期间：帐套未启用"));
    EXPECT_EQ(main.menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套启用"));

    m_prompter.expectQuestion(kNotice, QStringLiteral("您确信要[帐套启用]吗?"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("帐套启用成功！"));
    runModal<TFormZT_QY>(main, QStringLiteral("XT_ZTQY"), [](TFormZT_QY& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("帐套启用状态设置"));
        EXPECT_TRUE(w.PageControl1->isTabVisible(0));
        EXPECT_FALSE(w.PageControl1->isTabVisible(1));
        EXPECT_EQ(w.lbMsg->text(), QStringLiteral("帐套未启用"));
        EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("帐套启用"));
        EXPECT_TRUE(w.DBEdit_DQYF->isReadOnly());
        w.DBEdit_QYND->setText(QStringLiteral("2024"));
        w.DBEdit_QYYF->setText(QStringLiteral("5"));
        w.BitBtn1->click();
        EXPECT_EQ(w.lbMsg->text(), QStringLiteral("帐套已启用"));
        EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("帐套取消启用"));
        EXPECT_EQ(w.DBEdit_DQYF->text(), QStringLiteral("5"));
        EXPECT_TRUE(w.DBEdit_QYND->isReadOnly());
        EXPECT_TRUE(w.PageControl1->isTabVisible(1));
        EXPECT_FALSE(w.PageControl1->isTabVisible(0));
    });
    EXPECT_EQ(main.statusPanelText(3), QStringLiteral("会计期间：2024年5月"));
    EXPECT_EQ(main.menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套取消启用"));
}

} // namespace
