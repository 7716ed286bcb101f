// The log-in window on the demonstration account set: its account-set list and progress label, what
// exec() returns after a log-in or the last wrong password, the first focus and the Enter key.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/login_window.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

using foundation::Login;
using foundation::TFormLogin;

namespace {

/// Runs `step` once the dialog's own event loop runs, then returns what exec() returned.
int execWith(QDialog& dialog, const std::function<void()>& step)
{
    QTimer::singleShot(0, &dialog, step);
    return dialog.exec();
}

/// Before the log-in: the list holds a branch set whose file is missing ahead of the default
/// demonstration set, and nothing is open yet.
class LoginWindowTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,QY_FLAG) values ('0101','张三','zhang','123','T')"));
        m_dm.ztConnection()->exec(QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName1,TimeOut,ZTType) "
                                                 "values (2,'分店帐套','2000-01-01 00:00:00',0,'shop',15,0)"));
        m_dm.setMainConnection(nullptr);
        m_dm.context() = {};
    }
};

TEST_F(LoginWindowTest, ListsTheAccountSetsWithTheDefaultChosen)
{
    TFormLogin window(m_dm, m_prompter);
    ASSERT_EQ(window.ComboBox_ZT->count(), 2);
    EXPECT_EQ(window.ComboBox_ZT->itemText(0), QStringLiteral("分店帐套"));
    EXPECT_EQ(window.ComboBox_ZT->itemText(1), QStringLiteral("演示帐套"));
    EXPECT_EQ(window.ComboBox_ZT->currentIndex(), 1);
    EXPECT_EQ(window.login().selectedIndex(), 1);
    EXPECT_TRUE(window.lbMsg->text().isEmpty());
    // A new remembered list offers the administrator; the name box starts with the last log-in name.
    ASSERT_EQ(window.DBLookupComboboxEh_LoginName->count(), 1);
    EXPECT_EQ(window.DBLookupComboboxEh_LoginName->itemText(0), QStringLiteral("admin  管理员"));
    EXPECT_EQ(window.DBLookupComboboxEh_LoginName->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(window.Edit_Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.Edit_Password->maxLength(), 12);
}

TEST_F(LoginWindowTest, MissingFileStaysThenTheDefaultSetLogsIn)
{
    // The initial administrator password is a setting.
    foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("AdminInitPassword"),
                                         QStringLiteral("5173"));
    ASSERT_EQ(Login::initialAdminPassword(), QStringLiteral("5173"));
    TFormLogin window(m_dm, m_prompter);
    m_prompter.expectMessage(
        QStringLiteral("提示："),
        QStringLiteral("当前所选帐套配置的数据库文件[") + m_folder.filePath(QStringLiteral("data/shop.db")) +
            QStringLiteral("]不存在！\n\n请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中当前帐套，"
                           "然后点击[浏览]按钮选择。"));
    const int result = execWith(window, [this, &window] {
        window.ComboBox_ZT->setCurrentIndex(0);
        window.Edit_Password->setText(Login::initialAdminPassword());
        window.btLogin->click();
        // The count stops where the connection failed.
        EXPECT_EQ(window.lbMsg->text(), QStringLiteral("0%"));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(m_dm.mainConnection(), nullptr);

        // Another choice starts its count afresh.
        window.ComboBox_ZT->setCurrentIndex(1);
        EXPECT_TRUE(window.lbMsg->text().isEmpty());
        EXPECT_EQ(window.login().selectedIndex(), 1);
        window.btLogin->click();
        EXPECT_EQ(window.lbMsg->text(), QStringLiteral("100%"));
    });
    ASSERT_EQ(result, QDialog::Accepted);
    ASSERT_NE(m_dm.mainConnection(), nullptr);
    const foundation::OperatorContext& c = m_dm.context();
    EXPECT_EQ(c.loginName, QStringLiteral("admin"));
    EXPECT_EQ(c.operatorCode, QStringLiteral("000"));
    EXPECT_EQ(c.operatorName, QStringLiteral("管理员"));
    EXPECT_EQ(c.typedPassword, QStringLiteral("5173"));
    EXPECT_EQ(c.accountSetName, QStringLiteral("演示帐套"));
    EXPECT_EQ(c.databaseName, m_folder.filePath(QStringLiteral("data/demo.db")));
    // Second in the list, on SQLite.
    EXPECT_EQ(c.accountSetPart, QStringLiteral("20"));
    EXPECT_TRUE(c.workingDate.isValid());
}

TEST_F(LoginWindowTest, ThirdWrongPasswordRejectsTheWindow)
{
    TFormLogin window(m_dm, m_prompter);
    const QString wrong = QStringLiteral("[登录密码]不正确,请重新填写!");
    m_prompter.expectMessage(QStringLiteral("提示"), wrong);
    m_prompter.expectMessage(QStringLiteral("提示"), wrong);
    const int result = execWith(window, [this, &window] {
        window.DBLookupComboboxEh_LoginName->setEditText(QStringLiteral("zhang"));
        for (const char* password : {"1", "12", "1234"}) {
            window.Edit_Password->setText(QString::fromLatin1(password));
            window.btLogin->click();
            EXPECT_EQ(window.isVisible(), window.login().wrongPasswords() < 3) << password;
        }
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(m_dm.context().operatorCode.isEmpty());
    EXPECT_TRUE(m_dm.context().loginName.isEmpty());
}

TEST_F(LoginWindowTest, EnterMovesToTheNextControl)
{
    TFormLogin window(m_dm, m_prompter);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        QWidget* from;
        QWidget* to;
    } cases[] = {
        {window.ComboBox_ZT, window.DBLookupComboboxEh_LoginName},
        {window.CheckBox_Password, window.btLogin},
    };
    for (const auto& c : cases) {
        c.from->setFocus();
        QTest::keyClick(c.from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.to) << c.from->metaObject()->className();
    }
    // Enter moved on without logging in.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.lbMsg->text().isEmpty());
    EXPECT_EQ(m_dm.mainConnection(), nullptr);
}

// A server that refuses the connection: the count stops where it failed, the window keeps its size
// and the server's own text stands on a line of its own below the message.
TEST_F(LoginWindowTest, RefusedConnectionStopsTheCountAndShowsTheServerText)
{
    const auto server = testing_support::postgresServer();
    if (!server) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    m_dm.ztConnection()->exec(
        QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName2,ServerName,UserID,UserPass,TimeOut,ZTType) "
                       "values (3,'服务器帐套','1999-01-01 00:00:00',1,'postgres',:server,:user,:pass,20,0)"),
        {{"server", server->host + QStringLiteral(",%1").arg(server->port)},
         {"user", server->user},
         {"pass",
          foundation::protectSecret(QStringLiteral("not-the-password"), foundation::SecretKey::ProgramFolder)}});
    TFormLogin window(m_dm, m_prompter);
    ASSERT_EQ(window.ComboBox_ZT->itemText(0), QStringLiteral("服务器帐套"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize size = window.size();
    m_prompter.expectMessageMatching(
        QStringLiteral("提示："),
        QRegularExpression(QStringLiteral("^数据库连接失败！原因：\\n[^\\n]*password authentication failed[^\\n]*$")));
    window.ComboBox_ZT->setCurrentIndex(0);
    window.Edit_Password->setText(QStringLiteral("846"));
    window.btLogin->click();
    m_prompter.verifyAllUsed();
    EXPECT_EQ(window.lbMsg->text(), QStringLiteral("0%"));
    QTest::qWait(1200);
    EXPECT_EQ(window.lbMsg->text(), QStringLiteral("0%")) << "the count goes on after the failure";
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(m_dm.mainConnection(), nullptr);
    EXPECT_TRUE(window.isVisible());

    // The help panel alone changes the window's height, and back.
    window.btHelp->click();
    EXPECT_EQ(window.width(), size.width());
    EXPECT_GT(window.height(), size.height());
    window.btHelp->click();
    EXPECT_EQ(window.size(), size);
}

// Enter in the editable name box leaves the box, and the typed name stays a name, not a new entry
// of the remembered list without a log-in name.
TEST_F(LoginWindowTest, EnterLeavesTheNameBoxWithTheTypedName)
{
    TFormLogin window(m_dm, m_prompter);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QComboBox* name = window.DBLookupComboboxEh_LoginName;
    name->setFocus();
    name->clearEditText();
    QTest::keyClicks(name, QStringLiteral("zhang"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.Edit_Password);
    EXPECT_EQ(name->count(), 1);
    QTest::keyClicks(window.Edit_Password, QStringLiteral("123"));
    window.btLogin->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(m_dm.context().loginName, QStringLiteral("zhang"));
    EXPECT_EQ(m_dm.context().operatorName, QStringLiteral("张三"));
}

// The window opens on the password box when it knows the name, on the name box otherwise.
TEST_F(LoginWindowTest, FirstFocusIsThePasswordWhenTheNameIsKnown)
{
    const struct
    {
        const char* lastName;
        bool onPassword;
    } cases[] = {{"zhang", true}, {"", false}};
    for (const auto& c : cases) {
        foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("LoginName"),
                                             QString::fromUtf8(c.lastName));
        TFormLogin window(m_dm, m_prompter);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(window.DBLookupComboboxEh_LoginName->currentText(), QString::fromUtf8(c.lastName));
        QWidget* expected = c.onPassword ? static_cast<QWidget*>(window.Edit_Password)
                                         : static_cast<QWidget*>(window.DBLookupComboboxEh_LoginName);
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.lastName;
    }
}

// From the name box, Enter goes to the password box and Enter there logs in.
TEST_F(LoginWindowTest, EnterTwiceFromTheNameBoxLogsIn)
{
    TFormLogin window(m_dm, m_prompter);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.Edit_Password);
    QTest::keyClicks(window.Edit_Password, Login::initialAdminPassword());
    QTest::keyClick(window.Edit_Password, Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), window.DBLookupComboboxEh_LoginName);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.Edit_Password);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(m_dm.context().loginName, QStringLiteral("admin"));
    EXPECT_EQ(m_dm.context().operatorCode, QStringLiteral("000"));
    ASSERT_NE(m_dm.mainConnection(), nullptr);
}

// However long Enter is held down with a wrong password, it only tries to log in: the question of
// the clear-list button never comes (the prompter fails on it), and the third try closes the window.
TEST_F(LoginWindowTest, EnterRunNeverReachesTheClearListQuestion)
{
    const QString wrong = QStringLiteral("[登录密码]不正确,请重新填写!");
    for (const char* start : {"name", "check box"}) {
        SCOPED_TRACE(start);
        m_dm.context() = {};
        TFormLogin window(m_dm, m_prompter);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.DBLookupComboboxEh_LoginName->setEditText(QStringLiteral("zhang"));
        QTest::keyClicks(window.Edit_Password, QStringLiteral("9"));
        if (QByteArray(start) == "name")
            window.DBLookupComboboxEh_LoginName->setFocus();
        else
            window.CheckBox_Password->setFocus();
        m_prompter.expectMessage(QStringLiteral("提示"), wrong);
        m_prompter.expectMessage(QStringLiteral("提示"), wrong);
        for (int press = 0; press < 12 && window.isVisible(); ++press) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            ASSERT_NE(QApplication::focusWidget(), window.spClearList);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        m_prompter.verifyAllUsed();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_EQ(window.login().wrongPasswords(), 3);
        EXPECT_TRUE(m_dm.context().loginName.isEmpty());
    }
}

} // namespace
