// The account-set window on the list of a fresh program folder: the log-in and the switch offer it
// once registered, its page follows the current row, and its buttons create and drop through the
// rules, asking the administrator's password.

#include "administration/windows/account_set_setup_window.h"
#include "administration/windows/administration_windows.h"
#include "administration/windows/database_upgrade_window.h"
#include "administration/windows/server_logins_window.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/login_window.h"
#include "foundation/windows/operator_switch_windows.h"
#include "tests/support/demo_account_set.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using administration::TFormZT_Setup;

namespace {

const QString kCaption = QStringLiteral("提示：");

// Works on the demonstration set, which is the one row the list starts with; a set added by a test
// therefore becomes row 1.
class AccountSetSetupWindowTest : public testing_support::DemoAccountSetTest
{
protected:
    // Asks the list database and not the window's grid, so it shows what has been stored.
    QStringList listedNames()
    {
        QStringList names;
        QSqlQuery q = m_dm.ztConnection()->exec(QStringLiteral("select MC from GG_ZT order by XH"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
};

/// Adds a row named "分店" through the open window, when its modal loop runs, and closes it.
void addRowAndClose()
{
    // Works only while the modal loop runs, because only then is there an active modal widget. The
    // cast gives null if some other window is on top.
    auto* window = qobject_cast<TFormZT_Setup*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->btInsert->click();
    QAbstractItemModel* grid = window->DBGridEh1->model();
    // Row 1 is the one just inserted below the demonstration set, and column 1 holds the name.
    ASSERT_TRUE(grid->setData(grid->index(1, 1), QStringLiteral("分店")));
    window->btExit->click();
}

// The order of the steps matters: the registration is shared by the whole process and is not taken
// back here, so the disabled buttons can only be seen before it.
TEST_F(AccountSetSetupWindowTest, LogInAndSwitchOfferTheWindowOnceRegistered)
{
    {
        foundation::TFormLogin login(m_dm, m_prompter);
        EXPECT_FALSE(login.btAccount->isEnabled());
        foundation::TFormChangeZT change(m_dm, m_prompter);
        EXPECT_FALSE(change.btAccount->isEnabled());
    }
    administration::registerAdministrationWindows();
    {
        foundation::TFormLogin login(m_dm, m_prompter);
        ASSERT_TRUE(login.btAccount->isEnabled());
        // Queued before the click because the click does not return until the account-set window
        // closes; the modal loop then runs the function. Tying the timer to the log-in window
        // drops the call if that window is gone.
        QTimer::singleShot(0, &login, addRowAndClose);
        login.btAccount->click();
        // The log-in lists the sets again when the window has closed.
        ASSERT_EQ(login.ComboBox_ZT->count(), 2);
        EXPECT_GE(login.ComboBox_ZT->findText(QStringLiteral("分店")), 0);
    }
    // Without the list the log-in cannot offer it.
    {
        // This text comes back after 原因： in the message. Two messages are queued because the
        // failure is reported twice within this block.
        m_dm.ztError = QStringLiteral("无法打开");
        m_prompter.expectMessage(kCaption, QStringLiteral("读取帐套配置信息失败！原因：无法打开"));
        m_prompter.expectMessage(kCaption, QStringLiteral("读取帐套配置信息失败！原因：无法打开"));
        // A second connection to the same list file is opened before the current one is given up,
        // so that there is one to put back for the last part of the test.
        auto opened = foundation::Database::openSqlite(m_folder.filePath(QStringLiteral("data/zt.db")));
        ASSERT_TRUE(opened);
        m_dm.setZtConnection(nullptr);
        foundation::TFormLogin login(m_dm, m_prompter);
        EXPECT_FALSE(login.btAccount->isEnabled());
        // Puts a working list back, since the switch below needs it to offer its button. The
        // result is moved out and must not be used after this.
        m_dm.setZtConnection(std::move(opened).value());
    }
    // A command of the window closes the switch's connection: the program must then end unless
    // the switch completes.
    foundation::TFormChangeZT change(m_dm, m_prompter);
    ASSERT_TRUE(change.btAccount->isEnabled());
    QTimer::singleShot(0, &change, [] {
        auto* window = qobject_cast<TFormZT_Setup*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->model().ConnectAccessDB(true));
        window->btExit->click();
    });
    change.btAccount->click();
    EXPECT_EQ(m_dm.mainConnection(), nullptr);
    // The switch reports this code although no set was chosen in it: the maintenance command alone
    // was enough to lose the connection.
    EXPECT_EQ(change.model().resultCode(), foundation::AccountSetSwitch::ConnectionAttempted);
}

// Needs a PostgreSQL server for its connection, but the three clicks are all refused on what the
// boxes hold, before a log-in could be created or changed.
TEST_F(AccountSetSetupWindowTest, ServerLoginWindowRoutesItsPagesToTheRules)
{
    const auto server = testing_support::postgresServer();
    if (!server) {
        // Where a server is required its absence is a failure; elsewhere the test is skipped.
        // Without this a wrongly set up run would look like a good one.
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    auto opened = foundation::Database::open(*server);
    ASSERT_TRUE(opened) << opened.message().toStdString();
    // The window works on the connection by reference, so the result holding it has to outlive the
    // window, as the order of declaration ensures.
    administration::TFormUserManager window(*opened.value(), m_prompter);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("SQLServer数据库登录用户维护"));
    EXPECT_EQ(window.PageControl1->tabText(0), QStringLiteral("新建用户"));
    EXPECT_EQ(window.PageControl1->tabText(1), QStringLiteral("修改密码"));
    for (QLineEdit* box :
         {window.Edit11, window.Edit12, window.Edit13, window.Edit21, window.Edit22, window.Edit23, window.Edit24})
        EXPECT_EQ(box->maxLength(), 12);
    // The five password boxes only; the names in Edit11 and Edit21 stay readable.
    for (QLineEdit* box : {window.Edit12, window.Edit13, window.Edit22, window.Edit23, window.Edit24})
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    // The boxes reach the rules in their order: name, password, confirmation; and name, old
    // password, confirmation of the new one, new password.
    window.Edit11->setText(QStringLiteral("u"));
    window.Edit12->setText(QStringLiteral("a"));
    m_prompter.expectMessage(kCaption, QStringLiteral("[验证密码]还没有填写呢！"));
    window.BitBtn11->click();
    window.Edit21->setText(QStringLiteral("u"));
    window.Edit22->setText(QStringLiteral("old"));
    window.Edit23->setText(QStringLiteral("new"));
    // Differs from Edit23 only in the capital letter, so the mismatch message shows that the
    // comparison is case-sensitive.
    window.Edit24->setText(QStringLiteral("New"));
    m_prompter.expectMessage(kCaption, QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"));
    window.BitBtn21->click();
    // With Edit23 empty the message asks for the confirmation and not for the new password, which
    // proves which of the two boxes is which.
    window.Edit23->clear();
    m_prompter.expectMessage(kCaption, QStringLiteral("[验证密码]还没有填写呢！"));
    window.BitBtn21->click();
}

// Follows one new row from its insertion to its deletion. The window is never run modally here, so
// the clicks return at once and each result can be checked directly.
TEST_F(AccountSetSetupWindowTest, PageFollowsTheRowAndTheButtonsCreateAndDrop)
{
    TFormZT_Setup window(m_dm, m_prompter);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("帐套管理(配置)"));
    EXPECT_EQ(window.DBGridEh1->frozenColumns(), 2);
    // The demonstration set is a database file, so it gets the first page. The server page is
    // hidden, and the shared maintenance button takes its text from the kind of set.
    EXPECT_TRUE(window.PageControl1->isTabVisible(0));
    EXPECT_FALSE(window.PageControl1->isTabVisible(1));
    EXPECT_EQ(window.PageControl1->tabText(0), QStringLiteral("请配置[演示帐套]数据库"));
    EXPECT_EQ(window.btPublic->text(), QStringLiteral("压缩修复数据库"));
    EXPECT_EQ(window.DBEdit_DBName1->text(), QStringLiteral("demo.db"));
    EXPECT_TRUE(window.btUpdate->isEnabled());

    window.btInsert->click();
    QAbstractItemModel* grid = window.DBGridEh1->model();
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_TRUE(grid->setData(grid->index(1, 1), QStringLiteral("分店")));
    // Ticking SQLServer shows the server page with the other maintenance command.
    ASSERT_TRUE(grid->setData(grid->index(1, 4), Qt::Checked, Qt::CheckStateRole));
    // The two ticks exclude each other: ticking column 4 clears column 3, and ticking column 3
    // again further down brings the file page back.
    EXPECT_EQ(grid->index(1, 3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(window.PageControl1->isTabVisible(0));
    EXPECT_TRUE(window.PageControl1->isTabVisible(1));
    EXPECT_EQ(window.PageControl1->tabText(1), QStringLiteral("请配置[分店]数据库"));
    EXPECT_EQ(window.btPublic->text(), QStringLiteral("清除数据库日志"));
    // A new row already carries a server name and user; nothing in the test has entered them.
    EXPECT_EQ(window.DBEdit_ServerName->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(window.DBEdit_UserID->text(), QStringLiteral("sa"));
    ASSERT_TRUE(grid->setData(grid->index(1, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(window.PageControl1->isTabVisible(0));

    // The typed file name is written as the box is left; the create button asks the password first.
    window.DBEdit_DBName1->setText(QStringLiteral("branch"));
    // QLineEdit sends this signal when Return is pressed or the focus leaves, not on setText(), so
    // the test has to send it for the name to reach the row.
    emit window.DBEdit_DBName1->editingFinished();
    m_prompter.expectInput(QStringLiteral("提示"), QStringLiteral("请输入管理员密码："), QStringLiteral("000"));
    m_prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("密码错!"));
    window.btCreate->click();
    // The wrong password must stop the command before anything is created on disk.
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("data/branch.db"))));
    m_prompter.expectInput(QStringLiteral("提示"), QStringLiteral("请输入管理员密码："), QStringLiteral("846"));
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    window.btCreateDemo->click();
    // The box was given "branch" without an extension; the file made in the data folder is
    // branch.db.
    EXPECT_TRUE(QFileInfo::exists(m_folder.filePath(QStringLiteral("data/branch.db"))));
    ASSERT_NE(m_dm.mainConnection(), nullptr);
    // Goods must be present, which tells the demonstration database from one with empty tables.
    EXPECT_GT(m_dm.mainConnection()->scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 0);

    // The navigator's delete drops the row only, at once.
    window.btDelete->click();
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("演示帐套")});
    EXPECT_TRUE(QFileInfo::exists(m_folder.filePath(QStringLiteral("data/branch.db"))));
    // Once the row is gone the remaining set becomes current, and the page caption follows it.
    EXPECT_EQ(window.PageControl1->tabText(0), QStringLiteral("请配置[演示帐套]数据库"));
    // Closing ends the maintenance connection the create command left open.
    window.btExit->click();
    EXPECT_EQ(m_dm.mainConnection(), nullptr);
}

TEST_F(AccountSetSetupWindowTest, TheUpgradeButtonOpensTheFullUpgradeWindowOnTheSetAndTheList)
{
    // Whoever is logged in: the window of the account-set window is never the limited one.
    m_dm.context().loginName = QStringLiteral("zhang");
    TFormZT_Setup window(m_dm, m_prompter);
    // Set inside the timer's function. If that function never reached the upgrade window its
    // checks would not run, and only the test of this flag after the click would tell.
    bool shown = false;
    // Capturing the flag by reference is sound because the click below blocks until the modal
    // window has closed, while the flag is still in scope.
    QTimer::singleShot(0, &window, [this, &shown] {
        auto* upgrade = qobject_cast<administration::TFormZT_UpdateDB*>(QApplication::activeModalWidget());
        ASSERT_NE(upgrade, nullptr);
        shown = true;
        EXPECT_FALSE(upgrade->openButton()->isHidden());
        EXPECT_FALSE(upgrade->script()->isReadOnly());
        // The script has a section for each database: [ZT] runs on the list of sets and [DB] on
        // the set itself. The two queries at the end look for each change in its own connection.
        upgrade->script()->setPlainText(QStringLiteral("[ZT]\ninsert into GG_DL (BM,MC) values ('U1','升级')\n"
                                                       "[DB]\nupdate BM_CK set MC='升级过的' where BM='01'"));
        m_prompter.expectMessage(kCaption, QStringLiteral("帐套升级成功！"));
        upgrade->tbStartClick();
        // Ends the modal loop; without it the click on btUpdate would not return.
        upgrade->reject();
    });
    window.btUpdate->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_dm.ztConnection()->scalar(QStringLiteral("select MC from GG_DL where BM='U1'")).toString(),
              QStringLiteral("升级"));
    EXPECT_EQ(m_dm.mainConnection()->scalar(QStringLiteral("select MC from BM_CK where BM='01'")).toString(),
              QStringLiteral("升级过的"));
}

} // namespace
