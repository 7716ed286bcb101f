// The user switch, account-set switch and password change windows on the demonstration account set:
// what their exec() returns to the main window, their pre-filled boxes and their keys.

#include "foundation/security/password_hash.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/login_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/operator_switch_windows.h"
#include "foundation/windows/window_setup.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

using foundation::TFormChangePass;
using foundation::TFormChangeZT;
using foundation::TFormReLogin;

namespace {

// The log-in checks of TFormReLogin and TFormChangeZT are expected under this caption. The
// password change window uses a caption of its own that ends in a full-width colon, so that test
// spells it out instead of sharing this constant.
const QString kCaption = QStringLiteral("提示");

/// Runs `step` once the dialog's own event loop runs, then returns what exec() returned.
int execWith(QDialog& dialog, const std::function<void()>& step)
{
    // exec() blocks, so the step has to be queued before it. A zero timer cannot fire until an
    // event loop runs, which here is the dialog's own. The step must end with the dialog closed,
    // or exec() does not return and the test hangs.
    QTimer::singleShot(0, &dialog, step);
    return dialog.exec();
}

class OperatorSwitchWindowTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp() leaves only that function. The macro turns it
        // into a return from this one as well, so the insert below does not run on a half-built
        // account set.
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        // The employee has the code 0101 but logs in as zhang, which lets the tests tell the two
        // apart. QX_CD is bound because its value contains quotes itself: 'CG_RKD' is stored with
        // them and comes back in the same form as menuRights after a switch.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,QX_CD,QY_FLAG) values "
                                 "('0101','张三','zhang','123',:cd,'T')"),
                  {{"cd", QStringLiteral("'CG_RKD'")}});

        // A reference, so the changes reach the context that the windows read. The typed password
        // 846 is what TFormChangeZT offers in its password box, and costHidden starts as false so
        // that the true expected after the user switch can only come from that switch.
        foundation::OperatorContext& c = m_dm.context();
        c.accountSetPart = QStringLiteral("10");
        c.typedPassword = QStringLiteral("846");
        c.costHidden = false;
    }

    // The tests use this as an absolute count: it has to be 0 after refused log-ins and 2 after
    // one successful user switch.
    int logLines() { return db().scalar(QStringLiteral("select count(*) from GG_LOG")).toInt(); }
};

TEST_F(OperatorSwitchWindowTest, UserSwitchAcceptsOnlyAnotherOperator)
{
    {
        TFormReLogin window(m_dm, m_prompter);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("用户切换(新用户登录)"));
        EXPECT_EQ(window.Edit_Password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(window.Edit_Password->maxLength(), 12);
        // Two warnings, then the third wrong password closes the window with cancel.
        m_prompter.expectMessage(kCaption, QStringLiteral("[登录密码]不正确,请重新填写!"));
        m_prompter.expectMessage(kCaption, QStringLiteral("[登录密码]不正确,请重新填写!"));
        const int result = execWith(window, [&window] {
            window.Edit_LoginName->setText(QStringLiteral("zhang"));
            // None of the three equals the stored 123, but 12 is its beginning and 1234 starts
            // with it, so a comparison of prefixes would let one through. The first two clicks use
            // up the two expected messages and the third has none left to show.
            for (const char* password : {"1", "12", "1234"}) {
                window.Edit_Password->setText(QString::fromLatin1(password));
                window.BitBtn1->click();
            }
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(m_dm.context().operatorName, QStringLiteral("管理员"));
        EXPECT_EQ(logLines(), 0);
    }
    // A new window starts its own count of wrong passwords, so the three failures above do not
    // count against this log-in. The context still holds the first operator here, which makes the
    // changed name and rights below the work of this window alone.
    TFormReLogin window(m_dm, m_prompter);
    const int result = execWith(window, [&window] {
        window.Edit_LoginName->setText(QStringLiteral("zhang"));
        window.Edit_Password->setText(QStringLiteral("123"));
        window.BitBtn1->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_dm.context().operatorName, QStringLiteral("张三"));
    EXPECT_EQ(m_dm.context().menuRights, QStringLiteral("'CG_RKD'"));
    EXPECT_TRUE(m_dm.context().costHidden);
    EXPECT_EQ(logLines(), 2);
}

TEST_F(OperatorSwitchWindowTest, AccountSetSwitchReturnsItsResultCode)
{
    // Kept only to compare addresses: equal means that the window left the connection alone,
    // different means that a log-in attempt replaced or dropped it. It is not dereferenced.
    const foundation::Database* connection = m_dm.mainConnection();
    {
        // Opened and closed by the close box without a log-in: nothing happened.
        TFormChangeZT window(m_dm, m_prompter);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("帐套切换(断网重连)"));
        EXPECT_EQ(window.ComboBox_ZT->currentText(), QStringLiteral("演示帐套"));
        EXPECT_EQ(window.Edit_LoginName->text(), QStringLiteral("admin"));
        EXPECT_EQ(window.Edit_Password->text(), QStringLiteral("846"));
        EXPECT_EQ(window.Edit_Password->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(window.lbMsg->text().isEmpty());
        EXPECT_FALSE(window.btAccount->isEnabled());
        // The result is a code and not a dialog result: 0 when no log-in was tried, 1 when an
        // attempt failed and the window then closed, 2 after a successful log-in.
        // QDialog::Accepted is also 1, so testing for it would take a failed attempt for a
        // success.
        EXPECT_EQ(execWith(window, [&window] { window.close(); }), 0);
        EXPECT_EQ(m_dm.mainConnection(), connection);
        EXPECT_EQ(m_dm.context().operatorCode, QStringLiteral("000"));
    }
    {
        // The employee code is refused; the attempt has already dropped the previous connection.
        TFormChangeZT window(m_dm, m_prompter);
        m_prompter.expectMessage(kCaption, QStringLiteral("[登录名称]不存在,请重新填写!"));
        EXPECT_EQ(execWith(window,
                           [&window] {
                               window.Edit_LoginName->setText(QStringLiteral("0101"));
                               window.Edit_Password->setText(QStringLiteral("123"));
                               window.btLogin->click();
                               // The progress text reaches 100% although the log-in is refused,
                               // because it follows the connecting and not the check of the
                               // operator. The window stays open after the refusal, so the step
                               // has to press the exit button itself.
                               EXPECT_EQ(window.lbMsg->text(), QStringLiteral("100%"));
                               window.btExit->click();
                           }),
                  1);
        EXPECT_NE(m_dm.mainConnection(), connection);
        EXPECT_EQ(m_dm.context().operatorCode, QStringLiteral("000"));
    }
    {
        // The fourth wrong password ends the program.
        TFormChangeZT window(m_dm, m_prompter);
        // Three messages for four clicks: the fourth wrong password closes the window without
        // another one. TFormReLogin is stricter and closes on the third.
        for (int i = 0; i < 3; ++i)
            m_prompter.expectMessage(kCaption, QStringLiteral("[登录密码]不正确,请重新填写!"));
        EXPECT_EQ(execWith(window,
                           [&window] {
                               window.Edit_LoginName->setText(QStringLiteral("zhang"));
                               window.Edit_Password->setText(QStringLiteral("x"));
                               for (int i = 0; i < 4; ++i)
                                   window.btLogin->click();
                           }),
                  1);
    }
    // The failed attempts above left the operator as 000, so this window has to connect again and
    // fill in the operator. The account-set part 10 from SetUp() must survive that.
    TFormChangeZT window(m_dm, m_prompter);
    EXPECT_EQ(execWith(window,
                       [&window] {
                           window.Edit_LoginName->setText(QStringLiteral("zhang"));
                           window.Edit_Password->setText(QStringLiteral("123"));
                           window.btLogin->click();
                       }),
              2);
    EXPECT_EQ(m_dm.context().loginName, QStringLiteral("zhang"));
    EXPECT_EQ(m_dm.context().operatorName, QStringLiteral("张三"));
    EXPECT_EQ(m_dm.context().accountSetPart, QStringLiteral("10"));
}

TEST_F(OperatorSwitchWindowTest, AccountSetSwitchOpensTheRegisteredAccountSetWindow)
{
    int opened = 0;
    // The factory holds a reference to the local counter, so it may be called only while this test
    // runs. It adds the second account set before it returns the dialog, and the switch window can
    // therefore find the row once the dialog has closed.
    foundation::windowRegistry().registerWindow(
        QStringLiteral("TFormZT_Setup"), foundation::WindowKind::Modal, [this, &opened](QObject* parent) {
            ++opened;
            m_dm.ztConnection()->exec(QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName1,TimeOut,ZTType) "
                                                     "values (2,'分店帐套','2100-01-01 00:00:00',0,'shop',15,0)"));
            auto* dialog = new QDialog(qobject_cast<QWidget*>(parent));
            // Queued before the dialog is run modally, so that the modal loop itself closes it.
            // Without this the click below would not return.
            QTimer::singleShot(0, dialog, &QDialog::accept);
            return dialog;
        });
    TFormChangeZT window(m_dm, m_prompter);
    // Fatal, because click() does nothing on a disabled button and the checks after it would then
    // fail for a misleading reason. The button is enabled here because a TFormZT_Setup window is
    // registered; the previous test, which registers none, finds it disabled.
    ASSERT_TRUE(window.btAccount->isEnabled());
    window.btAccount->click();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(window.ComboBox_ZT->count(), 2);
    EXPECT_EQ(window.ComboBox_ZT->itemText(1), QStringLiteral("分店帐套"));
    // Opening the account-set window is not a log-in attempt, so the code stays at 0 as if the
    // switch window had only been looked at.
    EXPECT_EQ(window.model().resultCode(), 0);
}

TEST_F(OperatorSwitchWindowTest, PasswordChangeStaysOpenAfterTheChange)
{
    // The operator is put into the context by hand, without a log-in. The three values belong to
    // the employee row added in SetUp(), whose stored password the window checks and replaces.
    m_dm.context().loginName = QStringLiteral("zhang");
    m_dm.context().operatorCode = QStringLiteral("0101");
    m_dm.context().operatorName = QStringLiteral("张三");
    TFormChangePass window(m_dm, m_prompter);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("登录密码修改 - 张三"));
    for (QLineEdit* box : {window.LabeledEdit_OLD, window.LabeledEdit_NEW, window.LabeledEdit_V}) {
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->maxLength(), 12);
    }
    // Shown without exec(), so the test can press the button twice in a row and then see from
    // isVisible() that success did not close the window.
    window.show();
    window.LabeledEdit_OLD->setText(QStringLiteral("123"));
    window.LabeledEdit_NEW->setText(QStringLiteral("456"));
    window.LabeledEdit_V->setText(QStringLiteral("654"));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
    window.BitBtn1->click();
    // Only the repeated password is corrected. The second click succeeds with the old and new
    // password typed before, so a refusal must not clear those boxes.
    window.LabeledEdit_V->setText(QStringLiteral("456"));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("密码更改成功！"));
    window.BitBtn1->click();
    EXPECT_TRUE(window.isVisible());
    // This shows only that the stored text is no longer the old one. DemoClerkTest checks with
    // checkPassword() that the new password is accepted.
    EXPECT_NE(db().scalar(QStringLiteral("select MM from BM_YG where BM='0101'")).toString(), QStringLiteral("123"));
}

TEST_F(OperatorSwitchWindowTest, EnterMovesToTheNextBox)
{
    TFormReLogin reLogin(m_dm, m_prompter);
    TFormChangeZT changeZT(m_dm, m_prompter);
    TFormChangePass changePass(m_dm, m_prompter);
    const struct
    {
        QDialog* window;
        QList<QWidget*> boxes; ///< in the order Enter walks them
    } cases[] = {
        {&reLogin, {reLogin.Edit_LoginName, reLogin.Edit_Password}},
        {&changeZT, {changeZT.Edit_LoginName, changeZT.Edit_Password}},
        {&changePass, {changePass.LabeledEdit_OLD, changePass.LabeledEdit_NEW, changePass.LabeledEdit_V}},
    };
    for (const auto& c : cases) {
        c.window->show();
        c.window->activateWindow();
        // A widget gets the keyboard focus only in an active window. Going on without it would
        // make each focus check below fail, so the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window));
        c.boxes.first()->setFocus();
        // Enter is pressed in box i-1 and the focus is expected in box i. The three boxes of the
        // password window take two presses; what Enter does in the last box is not checked.
        for (qsizetype i = 1; i < c.boxes.size(); ++i) {
            QTest::keyClick(c.boxes.at(i - 1), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), c.boxes.at(i)) << c.window->metaObject()->className() << i;
        }
        c.window->hide();
    }
}

/// Runs `step` on the modal window the main window opens for `command`, once it is up.
template <typename Window>
void runModalCommand(foundation::TFormMain& main, const QString& command, const std::function<void(Window&)>& step)
{
    bool reached = false;
    // Queued first because runCommand() does not return while its modal window is open. The
    // references captured here stay valid, since this function is still waiting in runCommand()
    // when the step runs.
    QTimer::singleShot(0, &main, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no " << Window::staticMetaObject.className() << " came up";
            // Another modal window would keep runCommand() waiting for ever, so it is closed and
            // the test ends with a failure instead of a hang.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        reached = true;
        step(*window);
    });
    main.runCommand(command);
    // Catches the command that opened no window of the wanted type, in which case the checks
    // inside the step did not run.
    EXPECT_TRUE(reached) << command.toStdString();
}

/// A clerk of the demonstration account set logs in through the log-in window, remembering the
/// password, and works in the main window with the program's windows registered.
class DemoClerkTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        // The base fixture begins with a connection and an operator already in place. Both are
        // cleared so that what the tests find afterwards was set up by the log-in window.
        m_dm.setMainConnection(nullptr);
        m_dm.context() = {};
        foundation::registerFoundationWindows();
        foundation::TFormLogin login(m_dm, m_prompter);
        login.DBLookupComboboxEh_LoginName->setEditText(QStringLiteral("liming"));
        login.Edit_Password->setText(QStringLiteral("123"));
        // The remembered password is what ChangesThePasswordAndSwitchesUser looks up again after
        // the change, to see that the new one has replaced it.
        login.CheckBox_Password->setChecked(true);
        ASSERT_EQ(execWith(login, [&login] { login.btLoginClick(); }), QDialog::Accepted);
        ASSERT_EQ(m_dm.context().operatorName, QStringLiteral("李明"));
    }
};

TEST_F(DemoClerkTest, ChangesThePasswordAndSwitchesUser)
{
    foundation::TFormMain main;
    for (const char* command : {"XT_ChangePass", "XT_ReLogin", "Help_About", "Help_OperationGuide", "Help_Rjyl"})
        EXPECT_TRUE(main.menuItem(QLatin1String(command))->isEnabled()) << command;
    EXPECT_FALSE(main.menuItem(QStringLiteral("XT_QX"))->isEnabled());

    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("密码更改成功！"));
    runModalCommand<TFormChangePass>(main, QStringLiteral("XT_ChangePass"), [](TFormChangePass& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("登录密码修改 - 李明"));
        window.LabeledEdit_OLD->setText(QStringLiteral("123"));
        window.LabeledEdit_NEW->setText(QStringLiteral("7788"));
        window.LabeledEdit_V->setText(QStringLiteral("7788"));
        window.BitBtn1->click();
        // The window stays open after a successful change, so the step must close it or
        // runCommand() would not return. The user switch further down needs no such call, because
        // a successful log-in closes its window.
        window.reject();
    });
    const QString stored = db().scalar(QStringLiteral("select MM from BM_YG where BM='0001'")).toString();
    EXPECT_TRUE(foundation::checkPassword(stored, QStringLiteral("7788")).accepted);

    // Neither the account-set switch nor the log-in window offers the old password any more.
    {
        TFormChangeZT window(m_dm, m_prompter);
        EXPECT_EQ(window.Edit_LoginName->text(), QStringLiteral("liming"));
        EXPECT_EQ(window.Edit_Password->text(), QStringLiteral("7788"));
    }
    {
        foundation::TFormLogin login(m_dm, m_prompter);
        QComboBox* names = login.DBLookupComboboxEh_LoginName;
        // Selecting the index that is already current emits no signal. Going to admin and back
        // makes the change to liming a real one, so the window looks up the remembered password
        // for that name.
        names->setCurrentIndex(names->findData(QStringLiteral("admin")));
        names->setCurrentIndex(names->findData(QStringLiteral("liming")));
        EXPECT_TRUE(login.CheckBox_Password->isChecked());
        EXPECT_EQ(login.Edit_Password->text(), QStringLiteral("7788"));
    }

    runModalCommand<TFormReLogin>(main, QStringLiteral("XT_ReLogin"), [](TFormReLogin& window) {
        window.Edit_LoginName->setText(QStringLiteral("wangfang"));
        window.Edit_Password->setText(QStringLiteral("123"));
        window.BitBtn1->click();
    });
    EXPECT_EQ(m_dm.context().operatorName, QStringLiteral("王芳"));
    // The main window was built while 李明 was logged in. The name in the panel and the menu rights
    // below show that it refreshes both after the switch, without being opened again.
    EXPECT_EQ(main.statusPanelText(1), QStringLiteral("操作员:王芳"));
    // The counter clerk keeps the commands every clerk needs, not the purchasing ones.
    EXPECT_TRUE(main.menuItem(QStringLiteral("XT_ChangePass"))->isEnabled());
    EXPECT_TRUE(main.menuItem(QStringLiteral("Help_About"))->isEnabled());
    EXPECT_FALSE(main.menuItem(QStringLiteral("CG_RKD"))->isEnabled());
}

} // namespace
