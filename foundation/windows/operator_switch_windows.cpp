/*
 * Puts three modal dialogs in front of the session rules for switching the operator, switching the
 * account set and changing the password. Each dialog owns a rule object, passes it the typed texts
 * and, for the two switches, turns the returned outcome into the dialog result its caller reads
 * from exec(). An outcome of Stay leaves the dialog open for another try. Key presses go first to
 * the shared Enter handling and reach QDialog only when that does not take them.
 */
#include "foundation/windows/operator_switch_windows.h"

#include "foundation/session/data_module.h"
#include "foundation/windows/form_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace foundation {
namespace {

// The limit of 12 also applies to pasted text and to setText: of 15 characters the first 12
// remain.
QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(12);
    return box;
}

// Plain pointers for wiring; the dialog passed to layOutWithOkExit is the parent of both buttons
// and frees them.
struct OkExit
{
    QPushButton* ok;
    QPushButton* exit;
};

/// The user switch and the password change show their boxes above an OK and an exit button; exit
/// closes the window.
OkExit layOutWithOkExit(QDialog* window, QFormLayout* boxes)
{
    const OkExit buttons{new QPushButton(QStringLiteral("确定[&O]"), window),
                         new QPushButton(QStringLiteral("退出[&E]"), window)};
    buttons.ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.exit);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(boxes);
    layout->addLayout(row);
    // Only the exit button is connected here, so each caller has to connect OK to its own action.
    QObject::connect(buttons.exit, &QPushButton::clicked, window, &QDialog::reject);
    return buttons;
}

/// Enter moves to the next control in all three windows.
bool enterMovesOn(QWidget* window, QKeyEvent* event)
{
    // The key is passed as a local copy, so the event still carries its original key if it goes on
    // to QDialog.
    int key = event->key();
    return EnterToNextControl(window, QApplication::focusWidget(), key, 0);
}

} // namespace

TFormReLogin::TFormReLogin(DataModule& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_switch(dm, prompter)
{
    setWindowTitle(QStringLiteral("用户切换(新用户登录)"));
    Edit_LoginName = new QLineEdit(this);
    Edit_Password = passwordBox(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("登录名称："), Edit_LoginName);
    form->addRow(QStringLiteral("登录密码："), Edit_Password);
    const OkExit buttons = layOutWithOkExit(this, form);
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.exit;
    connect(BitBtn1, &QPushButton::clicked, this, &TFormReLogin::BitBtn1Click);
}

void TFormReLogin::BitBtn1Click()
{
    // Only Accepted and Cancelled end the dialog; Stay keeps it open with the typed name and
    // password still in the boxes.
    switch (m_switch.logIn(Edit_LoginName->text(), Edit_Password->text())) {
    case UserSwitch::Outcome::Accepted:
        accept();
        break;
    case UserSwitch::Outcome::Cancelled:
        reject();
        break;
    case UserSwitch::Outcome::Stay:
        break;
    }
}

void TFormReLogin::keyPressEvent(QKeyEvent* event)
{
    // A key that was not taken must reach QDialog, which handles Escape and the default button.
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

// m_accountSets is built on m_switch, so m_switch has to stay declared before it in the class:
// members are initialized in declaration order.
TFormChangeZT::TFormChangeZT(DataModule& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_switch(dm, prompter), m_accountSets(this, m_switch)
{
    setWindowTitle(QStringLiteral("帐套切换(断网重连)"));
    // The combo box and the message label come from m_accountSets; these members are second names
    // for the same widgets and only get their place in the layout here.
    ComboBox_ZT = m_accountSets.ComboBox_ZT;
    lbMsg = m_accountSets.lbMsg;
    Edit_LoginName = new QLineEdit(this);
    Edit_Password = passwordBox(this);
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btAccount = new QPushButton(QStringLiteral("帐套[&A]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btLogin->setDefault(true);
    // The account-set window belongs to account-set administration, which registers it.
    btAccount->setEnabled(AccountSetBox::canOpenSetup());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("帐套名称："), ComboBox_ZT);
    form->addRow(QStringLiteral("登录名称："), Edit_LoginName);
    form->addRow(QStringLiteral("登录密码："), Edit_Password);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbMsg, 1);
    for (QPushButton* b : {btLogin, btAccount, btExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btLogin, &QPushButton::clicked, this, &TFormChangeZT::btLoginClick);
    connect(btAccount, &QPushButton::clicked, this, &TFormChangeZT::btAccountClick);
    connect(btExit, &QPushButton::clicked, this, &TFormChangeZT::btExitClick);
    // Comes after all widgets exist, because it fills the login boxes and the account-set list.
    FormCreate();
}

// Starts with the current operator's login name and typed password, so reconnecting to the same
// account set needs no retyping.
void TFormChangeZT::FormCreate()
{
    Edit_LoginName->setText(m_dm.context().loginName);
    Edit_Password->setText(m_dm.context().typedPassword);
    m_accountSets.ShowZT();
}

void TFormChangeZT::btLoginClick()
{
    // The login needs the chosen account set connected; when that fails the dialog stays open and
    // no login is tried.
    if (!m_accountSets.connectChosen())
        return;
    // done() is called with the AccountSetSwitch codes instead of accept(), whose fixed value 1
    // would tell the caller that the program must end.
    switch (m_switch.logIn(Edit_LoginName->text(), Edit_Password->text())) {
    case AccountSetSwitch::Outcome::Accepted:
        done(AccountSetSwitch::Switched);
        break;
    case AccountSetSwitch::Outcome::EndProgram:
        done(AccountSetSwitch::ConnectionAttempted);
        break;
    case AccountSetSwitch::Outcome::Stay:
        break;
    }
}

void TFormChangeZT::btAccountClick()
{
    m_accountSets.openSetup(this);
    // The switch is told only after openSetup has returned.
    m_switch.accountSetWindowClosed();
}

void TFormChangeZT::btExitClick()
{
    // The code comes from the switch, so leaving after an attempted connection still reports that
    // attempt.
    done(m_switch.resultCode());
}

// The base version would return 0, which means that nothing happened. After an attempted
// connection the caller must get 1 instead, so the code is taken from the switch once the
// account-set timer has been stopped.
void TFormChangeZT::reject()
{
    m_accountSets.stopTimer();
    done(m_switch.resultCode());
}

void TFormChangeZT::keyPressEvent(QKeyEvent* event)
{
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

TFormChangePass::TFormChangePass(DataModule& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_change(dm, prompter)
{
    LabeledEdit_OLD = passwordBox(this);
    LabeledEdit_NEW = passwordBox(this);
    LabeledEdit_V = passwordBox(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原 密 码："), LabeledEdit_OLD);
    form->addRow(QStringLiteral("新 密 码："), LabeledEdit_NEW);
    form->addRow(QStringLiteral("验证密码："), LabeledEdit_V);
    const OkExit buttons = layOutWithOkExit(this, form);
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.exit;
    connect(BitBtn1, &QPushButton::clicked, this, &TFormChangePass::BitBtn1Click);
    FormCreate();
}

void TFormChangePass::FormCreate()
{
    // The title comes from the rule object, so it has to be constructed before this runs; the
    // constructor's initializer list does that.
    setWindowTitle(m_change.caption());
}

void TFormChangePass::BitBtn1Click()
{
    // Passes the old, the new and the repeated password in this order; all three are plain
    // strings, so a swap would still compile. The dialog neither closes nor clears its boxes here.
    m_change.changePassword(LabeledEdit_OLD->text(), LabeledEdit_NEW->text(), LabeledEdit_V->text());
}

void TFormChangePass::keyPressEvent(QKeyEvent* event)
{
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace foundation
