// The counter program's main window headless on SQLite: a cashier without a counter right is refused
// with the window's message, the buttons of the windows that are there open them (by mouse, digit key
// and keypad alike) and the others are disabled, the upload/download refuses a head-office account set,
// a confirmed handover shows the cashier who took over, and the status panels, log lines and the end
// of the run.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/operator_switch_windows.h"
#include "pos_program/pos_main.h"
#include "pos_program/windows/counter_parameters_window.h"
#include "pos_program/windows/pos_main_window.h"
#include "pos_program/windows/pos_member_window.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/demo_account_set.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using pos_program::TFormPosMain;
using testing_support::whenModal;

namespace {

const QString kNotice = QStringLiteral("提示：");

/// The registry names of the counter windows that other libraries build, by the button that opens them.
const QList<QPair<int, QString>> kOtherWindows = {
    {1, pos_program::kCounterSaleWindow},     {2, pos_program::kCounterReturnWindow},
    {3, pos_program::kCounterHandoverWindow}, {4, pos_program::kDocumentListWindow},
    {4, pos_program::kProductListWindow},     {7, pos_program::kUploadDownloadWindow},
};

// The codes keep their single quotes as in the stored menu rights. The quotes let a test cut one
// code out exactly: removing `'QT_XS'` leaves `'QT_XSMX'` whole.
QString allCounterRights()
{
    return QStringLiteral("'POS','QT_XS','QT_TH','QT_JB','QT_XSMX','QT_HYGL','QT_XGMM','QT_SCXZ','QT_CSPZ'");
}

class PosMainWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // Leaves SetUp when the base set-up failed, so the lines below do not touch a module that
        // is not ready.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        foundation::windowRegistry().clear();
        foundation::OperatorContext& c = module().context();
        c.accountSetName = QStringLiteral("东门店");
        // Kind 1 makes this a branch store; the head-office tests set 0 instead.
        c.accountSetKind = 1;
        c.computerName = QStringLiteral("POS-01");
        c.workingDate = workingDate();
    }
    void TearDown() override
    {
        // The registered factories hold a pointer to this fixture, so they have to go before it
        // does, and the registry is global to the tests.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    // Replaces the signed-in user in the shared context. It also works on a window that is already
    // built, because the window looks at the rights when a button is pressed, not when it is
    // created.
    void signInCashier(const QString& rights)
    {
        foundation::OperatorContext& c = module().context();
        c.loginName = QStringLiteral("wangfang");
        c.operatorCode = QStringLiteral("0002");
        c.operatorName = QStringLiteral("王芳");
        c.menuRights = rights;
    }

    /// A stand-in for a window another library builds: it records that it was opened and closes at
    /// once with `result`; `onOpen` runs first.
    void registerStandIn(const QString& name, int result = QDialog::Rejected, std::function<void()> onOpen = {})
    {
        foundation::windowRegistry().registerWindow(
            name, foundation::WindowKind::Modal, [this, name, result, onOpen](QObject* parent) -> QObject* {
                opened << name;
                if (onOpen)
                    onOpen();
                auto* dialog = new QDialog(qobject_cast<QWidget*>(parent));
                // The close has to wait for the dialog's own event loop: calling done() here would
                // come before the modal loop starts, and that loop would then never end. With the
                // dialog as context object, the timer does nothing if the dialog is destroyed
                // first.
                QTimer::singleShot(0, dialog, [dialog, result] { dialog->done(result); });
                return dialog;
            });
    }
    void registerEveryStandIn()
    {
        // Number 4 stands twice in the list because its button leads to a menu of two windows; the
        // loop needs just the names.
        for (const auto& [button, name] : kOtherWindows)
            registerStandIn(name);
        // The screen lock has no button in the list, being opened by Ctrl+Alt+L, so it is added
        // separately.
        registerStandIn(pos_program::kScreenLockWindow);
    }

    /// Presses a key on the window as the keyboard does.
    static void press(TFormPosMain& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent delivers to the window directly and synchronously: focus does not matter, and
        // a modal window opened by the key has closed again when press() returns.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&w, &event);
    }

    QStringList opened;
};

TEST_F(PosMainWindowTest, CashierWithoutTheCounterRightIsRefused)
{
    registerEveryStandIn();
    TFormPosMain w;
    // Each guarded button, with every counter right but its own: 'QT_XSMX' held does not grant 'QT_XS'.
    for (const pos_program::CounterButton& b : pos_program::counterButtons()) {
        // Buttons without a right of their own cannot refuse, so there is no message to expect.
        if (b.right.isEmpty())
            continue;
        SCOPED_TRACE(b.caption.toStdString());
        QString rights = allCounterRights();
        rights.remove(QLatin1Char('\'') + b.right + QLatin1Char('\''));
        signInCashier(rights);
        // click() on a disabled button does nothing, so without this check a missing registration
        // would look like a missing message.
        ASSERT_TRUE(w.button(b.number)->isEnabled());
        prompter.expectMessage(kNotice, QStringLiteral("对不起，您没有[") + b.rightCaption +
                                            QStringLiteral("]权！\n\n请在[系统维护->权限设置->菜单->前台]中设置！"));
        w.button(b.number)->click();
        // Checked within the loop, so that an unused message is reported under the caption of the
        // button that failed to show it.
        prompter.verifyAllUsed();
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    EXPECT_FALSE(w.PopupMenu1->isVisible());
}

TEST_F(PosMainWindowTest, TheKeypadSevenRefusesLikeTheButton)
{
    module().context().accountSetKind = 0;
    signInCashier(QStringLiteral("'POS','QT_XS'"));
    TFormPosMain w;
    // On a head-office set the button is there to give its refusal, even without the window.
    ASSERT_TRUE(w.button(7)->isEnabled());
    // The set is a head-office one and the right is missing too, so two refusals would apply. The
    // missing right is expected, which fixes the order: right first, account set second.
    const QString missingRight =
        QStringLiteral("对不起，您没有[上传下载]权！\n\n请在[系统维护->权限设置->菜单->前台]中设置！");
    prompter.expectMessage(kNotice, missingRight);
    press(w, Qt::Key_7, Qt::KeypadModifier);
    prompter.verifyAllUsed();

    // With the right granted on the same window, the account-set refusal comes through. It has to
    // be the same for the mouse, the keypad and the plain digit.
    signInCashier(QStringLiteral("'POS','QT_SCXZ'"));
    const QString headOffice = QStringLiteral("您当前使用的是[总店帐套],禁止使用[上传下载]功能！");
    prompter.expectMessage(kNotice, headOffice);
    w.button(7)->click();
    prompter.expectMessage(kNotice, headOffice);
    press(w, Qt::Key_7, Qt::KeypadModifier);
    prompter.expectMessage(kNotice, headOffice);
    press(w, Qt::Key_7);
}

TEST_F(PosMainWindowTest, UploadDownloadOfABranchStoreOpensItsWindowOnceItIsThere)
{
    signInCashier(QStringLiteral("'QT_SCXZ'"));
    {
        TFormPosMain w;
        EXPECT_FALSE(w.button(7)->isEnabled());
        // No message is queued here, since the key must stay silent while the button is disabled.
        press(w, Qt::Key_7, Qt::KeypadModifier);
    }
    // Registering does not revive a window already built, so the test builds a second one
    // afterwards.
    registerStandIn(pos_program::kUploadDownloadWindow);
    TFormPosMain w;
    ASSERT_TRUE(w.button(7)->isEnabled());
    press(w, Qt::Key_7, Qt::KeypadModifier);
    // Exactly one entry also shows that the key press on the first window opened nothing.
    EXPECT_EQ(opened, QStringList{pos_program::kUploadDownloadWindow});
}

TEST_F(PosMainWindowTest, ButtonsWhoseWindowsAreNotThereAreDisabled)
{
    signInCashier(allCounterRights());
    TFormPosMain w;
    // With an empty registry these five are disabled, button 4 because both windows of its menu
    // are absent. The five in the next loop do not depend on the registry.
    for (int number : {1, 2, 3, 4, 7})
        EXPECT_FALSE(w.button(number)->isEnabled()) << number;
    for (int number : {5, 6, 8, 9, 0})
        EXPECT_TRUE(w.button(number)->isEnabled()) << number;
    EXPECT_FALSE(w.MXB_DJ->isEnabled());
    EXPECT_FALSE(w.MXB_SP->isEnabled());
    // A key does what the disabled button does: nothing, and no message either.
    press(w, Qt::Key_1);
    press(w, Qt::Key_3, Qt::KeypadModifier);
    press(w, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PosMainWindowTest, RegisteredWindowsOpenByButtonDigitAndKeypad)
{
    registerEveryStandIn();
    signInCashier(allCounterRights());
    TFormPosMain w;
    for (int number : {1, 2, 3, 4, 7})
        EXPECT_TRUE(w.button(number)->isEnabled()) << number;

    w.button(1)->click();
    press(w, Qt::Key_2);
    press(w, Qt::Key_3, Qt::KeypadModifier);
    // Button 4 opens no window itself; it shows the popup menu and returns, so the two menu
    // actions can be triggered one after the other.
    w.button(4)->click();
    EXPECT_TRUE(w.PopupMenu1->isVisible());
    w.MXB_DJ->trigger();
    w.MXB_SP->trigger();
    // trigger() runs an action without closing the popup, so the menu is hidden by hand before the
    // next key.
    w.PopupMenu1->hide();
    press(w, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(opened, (QStringList{pos_program::kCounterSaleWindow, pos_program::kCounterReturnWindow,
                                   pos_program::kCounterHandoverWindow, pos_program::kDocumentListWindow,
                                   pos_program::kProductListWindow, pos_program::kScreenLockWindow}));
}

TEST_F(PosMainWindowTest, AdministratorInAnyLetterCaseOpensTheBuiltWindows)
{
    // The rights are emptied on purpose: the log-in name alone has to open the windows.
    module().context().loginName = QStringLiteral("Admin");
    module().context().menuRights.clear();
    registerStandIn(pos_program::kCounterSaleWindow);
    TFormPosMain w;
    w.button(1)->click();
    EXPECT_EQ(opened, QStringList{pos_program::kCounterSaleWindow});

    bool member = false;
    // The handler must be in place before the click, because the click blocks until the member
    // window closes. It closes the form itself, and the flag stays false if the window never
    // appeared.
    whenModal<pos_program::TFormHY_POS>(&w, [&member](pos_program::TFormHY_POS& form) {
        member = form.windowTitle() == u"VIP会员管理" && form.isMaximized();
        form.close();
    });
    w.button(5)->click();
    EXPECT_TRUE(member);

    bool password = false;
    whenModal<foundation::TFormChangePass>(&w, [&password](foundation::TFormChangePass& form) {
        password = true;
        form.BitBtn2->click();
    });
    press(w, Qt::Key_6, Qt::KeypadModifier);
    EXPECT_TRUE(password);

    bool parameters = false;
    whenModal<pos_program::TFormSetupPosCS>(&w, [&parameters](pos_program::TFormSetupPosCS& form) {
        parameters = form.windowTitle() == u"参数配置";
        form.BitBtn2->click();
    });
    press(w, Qt::Key_9);
    EXPECT_TRUE(parameters);
}

TEST_F(PosMainWindowTest, ConfirmedHandoverShowsTheCashierWhoTookOver)
{
    signInCashier(allCounterRights());
    // A rejected handover leaves the first panel on the account-set name, which is the starting
    // point for the confirmed case.
    registerStandIn(pos_program::kCounterHandoverWindow, QDialog::Rejected);
    {
        TFormPosMain w;
        w.button(3)->click();
        EXPECT_EQ(w.panelText(0), QStringLiteral("东门店"));
    }
    // The callback runs while the factory creates the dialog, so the context already names the new
    // cashier when the dialog is accepted.
    registerStandIn(pos_program::kCounterHandoverWindow, QDialog::Accepted, [this] {
        module().context().operatorCode = QStringLiteral("0003");
        module().context().operatorName = QStringLiteral("李明");
    });
    TFormPosMain w;
    w.button(3)->click();
    EXPECT_EQ(w.panelText(0), QStringLiteral("收银员：0003"));
    // The second panel is refreshed only by a reconnect.
    EXPECT_EQ(w.panelText(1), QStringLiteral("王芳"));
}

TEST_F(PosMainWindowTest, StatusPanelsBirthdaysAndTheLogOfTheRun)
{
    // The year plays no part in the reminder: on the working day the first member counts, and with
    // three days of notice the second one does, giving [1] both times.
    insertRow(QStringLiteral("BM_WLDW"), {{"BM", QStringLiteral("20001")},
                                          {"MC", QStringLiteral("张三")},
                                          {"DWLX", 2},
                                          {"SR", QStringLiteral("1990-12-17")},
                                          {"QY_FLAG", QStringLiteral("T")}});
    insertRow(QStringLiteral("BM_WLDW"), {{"BM", QStringLiteral("20002")},
                                          {"MC", QStringLiteral("李四")},
                                          {"DWLX", 2},
                                          {"SR", QStringLiteral("1985-12-20")},
                                          {"QY_FLAG", QStringLiteral("T")}});
    signInCashier(allCounterRights());
    // This second connection is opened up front because ending the run closes the main one, and
    // the log has to be read after that.
    const std::unique_ptr<foundation::Database> log = testDatabase().connectAgain();
    foundation::IniFile& ini = foundation::defaultIni();
    {
        TFormPosMain w;
        EXPECT_EQ(w.windowTitle(), module().applicationTitle() + QStringLiteral("-前台销售 Ver15.0306"));
        EXPECT_EQ(w.panelText(0), QStringLiteral("东门店"));
        EXPECT_EQ(w.panelText(1), QStringLiteral("王芳"));
        EXPECT_EQ(w.panelText(2), QStringLiteral("POS-01"));
        EXPECT_EQ(w.panelText(3), QStringLiteral("今天共有[1]位过生日的会员"));
        EXPECT_EQ(w.lbCorp->text(), module().brand().company);
        w.show();
        w.button(0)->click();
        EXPECT_FALSE(w.isVisible());
    }
    // Set before the second window is built, since its birthday panel is filled on creation.
    ini.writeString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("3"));
    module().setMainConnection(testDatabase().connectAgain());
    TFormPosMain w;
    EXPECT_EQ(w.panelText(3), QStringLiteral("[3]天后将有[1]位会员过生日"));
    w.show();
    // Esc ends the run: the log line of the end, then the data module is closed.
    press(w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(module().mainConnection(), nullptr);
    // Ordering by ID gives the lines as they were written: two runs, each with its entry and its
    // exit line, under the cashier's code.
    QSqlQuery rows = log->exec(QStringLiteral("select CONTENT, BM from GG_LOG order by ID"));
    QStringList lines;
    while (rows.next())
        lines << rows.value(0).toString() + u'/' + rows.value(1).toString();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("进入系统(前台)/0002"), QStringLiteral("退出系统(前台)/0002"),
                                  QStringLiteral("进入系统(前台)/0002"), QStringLiteral("退出系统(前台)/0002")}));
}

TEST_F(PosMainWindowTest, ReconnectClosedWithoutTryingLeavesTheWindowAsItWas)
{
    signInCashier(allCounterRights());
    TFormPosMain w;
    w.show();
    // Leaving without a log-in attempt keeps the connection, so the main window goes on. An
    // attempt that failed would end it, as the last test shows.
    whenModal<foundation::TFormChangeZT>(&w, [](foundation::TFormChangeZT& form) { form.btExitClick(); });
    press(w, Qt::Key_8);
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(module().mainConnection(), nullptr);
    EXPECT_EQ(w.panelText(1), QStringLiteral("王芳"));
}

/// The reconnect on the demonstration set, whose account-set list it chooses from.
class PosReconnectTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        // The rights are bound as a parameter because their text contains quotes of its own.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,QX_CD,QY_FLAG) values "
                                 "('0101','张三','zhang','123',:cd,'T')"),
                  {{"cd", QStringLiteral("'QT_XS'")}});
        m_dm.context().typedPassword = QStringLiteral("846");
    }

    // Counts the entry lines of the whole log, so the test reads it as a running total: 1 after
    // the window is built, 2 after a successful reconnect.
    int enteredLines()
    {
        return db()
            .scalar(QStringLiteral("select count(*) from GG_LOG where CONTENT=:c"), {{"c", pos_program::kEnterLog}})
            .toInt();
    }
};

TEST_F(PosReconnectTest, ALoggedInReconnectRefreshesTheWindowAndAFailedAttemptEndsTheProgram)
{
    TFormPosMain w;
    w.show();
    EXPECT_EQ(enteredLines(), 1);
    whenModal<foundation::TFormChangeZT>(&w, [](foundation::TFormChangeZT& form) {
        form.Edit_LoginName->setText(QStringLiteral("zhang"));
        form.Edit_Password->setText(QStringLiteral("123"));
        form.btLogin->click();
    });
    // Sent by hand, because press() belongs to the other fixture.
    QKeyEvent eight(QEvent::KeyPress, Qt::Key_8, Qt::KeypadModifier);
    QApplication::sendEvent(&w, &eight);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.panelText(1), QStringLiteral("张三"));
    EXPECT_EQ(enteredLines(), 2);

    // A log-in name that does not exist: the attempt has dropped the connection, so closing the
    // reconnect window ends the program.
    m_prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[登录名称]不存在,请重新填写!"));
    // The refused log-in leaves the reconnect form open, so the handler has to press exit as well
    // or the click on button 8 would not return.
    whenModal<foundation::TFormChangeZT>(&w, [](foundation::TFormChangeZT& form) {
        form.Edit_LoginName->setText(QStringLiteral("nobody"));
        form.btLogin->click();
        form.btExit->click();
    });
    w.button(8)->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(m_dm.mainConnection(), nullptr);
}

} // namespace
