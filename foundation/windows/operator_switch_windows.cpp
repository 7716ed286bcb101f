#include "foundation/windows/operator_switch_windows.h"

#include "foundation/data_module.h"
#include "foundation/window_registry.h"
#include "foundation/windows/form_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace foundation {
namespace {

const QString kAccountSetup = QStringLiteral("TFormZT_Setup");

QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(12);
    return box;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

/// Enter moves to the next control in all three windows.
bool enterMovesOn(QWidget* window, QKeyEvent* event)
{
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
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("登录名称："), Edit_LoginName);
    form->addRow(QStringLiteral("登录密码："), Edit_Password);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({BitBtn1, BitBtn2}));

    connect(BitBtn1, &QPushButton::clicked, this, &TFormReLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormReLogin::BitBtn1Click()
{
    switch (m_switch.BitBtn1Click(Edit_LoginName->text(), Edit_Password->text())) {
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
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

TFormChangeZT::TFormChangeZT(DataModule& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_switch(dm, prompter)
{
    setWindowTitle(QStringLiteral("帐套切换(断网重连)"));
    ComboBox_ZT = new QComboBox(this);
    Edit_LoginName = new QLineEdit(this);
    Edit_Password = passwordBox(this);
    lbMsg = new QLabel(this);
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btAccount = new QPushButton(QStringLiteral("帐套[&A]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btLogin->setDefault(true);
    // The account-set window belongs to account-set administration, which registers it.
    const WindowRegistration* setup = windowRegistry().find(kAccountSetup);
    btAccount->setEnabled(setup && setup->factory);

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

    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, &TFormChangeZT::ComboBox_ZTChange);
    connect(btLogin, &QPushButton::clicked, this, &TFormChangeZT::btLoginClick);
    connect(btAccount, &QPushButton::clicked, this, &TFormChangeZT::btAccountClick);
    connect(btExit, &QPushButton::clicked, this, &TFormChangeZT::btExitClick);
    connect(&m_timer, &QTimer::timeout, this, &TFormChangeZT::Timer1Timer);
    m_timer.setInterval(1000);
    FormCreate();
}

void TFormChangeZT::FormCreate()
{
    Edit_LoginName->setText(m_dm.context().loginName);
    Edit_Password->setText(m_dm.context().typedPassword);
    ShowZT();
}

void TFormChangeZT::ShowZT()
{
    const QSignalBlocker block(ComboBox_ZT);
    lbMsg->clear();
    ComboBox_ZT->clear();
    if (!m_switch.ShowZT())
        return;
    ComboBox_ZT->addItems(m_switch.accountSetNames());
    ComboBox_ZT->setCurrentIndex(m_switch.selectedIndex());
}

void TFormChangeZT::ComboBox_ZTChange(int index)
{
    m_switch.ComboBox_ZTChange(index);
    lbMsg->clear();
}

void TFormChangeZT::Timer1Timer()
{
    const int timeOut = m_switch.timeOut();
    if (sender() == &m_timer) {
        if (m_count < timeOut)
            ++m_count;
    } else {
        m_timer.stop();
        m_count = timeOut;
    }
    lbMsg->setText(QString::number(m_count * 100 / timeOut) + QLatin1Char('%'));
}

void TFormChangeZT::btLoginClick()
{
    if (!m_switch.connected()) {
        m_count = 0;
        m_timer.start();
        const bool connected = m_switch.ConnectDB();
        Timer1Timer();
        if (!connected)
            return;
    }
    switch (m_switch.btLoginClick(Edit_LoginName->text(), Edit_Password->text())) {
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
    const WindowRegistration* setup = windowRegistry().find(kAccountSetup);
    if (!setup || !setup->factory)
        return;
    const QPointer<QObject> made = setup->factory(this);
    if (auto* dialog = qobject_cast<QDialog*>(made.data()))
        dialog->exec();
    delete made.data();
    ShowZT();
}

void TFormChangeZT::btExitClick()
{
    done(m_switch.resultCode());
}

void TFormChangeZT::reject()
{
    m_timer.stop();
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
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原 密 码："), LabeledEdit_OLD);
    form->addRow(QStringLiteral("新 密 码："), LabeledEdit_NEW);
    form->addRow(QStringLiteral("验证密码："), LabeledEdit_V);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow({BitBtn1, BitBtn2}));

    connect(BitBtn1, &QPushButton::clicked, this, &TFormChangePass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TFormChangePass::FormCreate()
{
    setWindowTitle(m_change.caption());
}

void TFormChangePass::BitBtn1Click()
{
    m_change.BitBtn1Click(LabeledEdit_OLD->text(), LabeledEdit_NEW->text(), LabeledEdit_V->text());
}

void TFormChangePass::keyPressEvent(QKeyEvent* event)
{
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace foundation
