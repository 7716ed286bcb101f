/*
 * Runs the log-in dialog: the operator picks an account set, gives a name and password, and the
 * dialog closes as accepted once `Login` accepts them. The constructor builds the widgets and then
 * calls `FormCreate`, which reads the account sets and the remembered log-ins. Choosing a
 * remembered name fills in its password if that was kept. `btLoginClick` connects to the chosen
 * account set first and then hands the name and password to `m_login`, whose outcome decides
 * whether the window closes.
 */
#include "foundation/windows/login_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/form_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace foundation {

TFormLogin::TFormLogin(DataModule& dm, Prompter& prompter, const QString& captionSuffix, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_login(dm, prompter), m_accountSets(this, m_login)
{
    setWindowTitle(dm.applicationTitle() + captionSuffix + QLatin1Char(' ') + kVersionText);
    auto* logo = new QLabel(dm.brand().productTitle, this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setAlignment(Qt::AlignCenter);
    QFont big = logo->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    logo->setFont(big);

    // These two widgets are made by `m_accountSets`; the pointers are copied here so that the
    // layout can place them.
    ComboBox_ZT = m_accountSets.ComboBox_ZT;
    lbMsg = m_accountSets.lbMsg;
    DBLookupComboboxEh_LoginName = new QComboBox(this);
    // Editable, so that a name not yet remembered can be typed.
    DBLookupComboboxEh_LoginName->setEditable(true);
    DBLookupComboboxEh_LoginName->setMaxVisibleItems(12);
    // A typed name is a log-in name, not a new entry of the remembered list.
    DBLookupComboboxEh_LoginName->setInsertPolicy(QComboBox::NoInsert);
    Edit_Password = new QLineEdit(this);
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_Password->setMaxLength(12);
    CheckBox_Password = new QCheckBox(QStringLiteral("记住密码"), this);
    spClearList = new QPushButton(QStringLiteral("<= 清空列表"), this);
    spClearList->setFlat(true);
    // Emptying the remembered list is a deliberate click: the button takes no focus, so that no
    // run of Enter presses reaches its question.
    spClearList->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a dialog are auto-default unless told otherwise, and could then take over
    // Enter from `btLogin`.
    spClearList->setAutoDefault(false);
    btLogin = new QPushButton(QStringLiteral("登录[&L]"), this);
    btAccount = new QPushButton(QStringLiteral("帐套[&A]"), this);
    btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btHelp = new QPushButton(QStringLiteral("帮助 >>"), this);
    btLogin->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("帐套名称"), this), 0, 0);
    grid->addWidget(ComboBox_ZT, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("登录名称"), this), 1, 0);
    grid->addWidget(DBLookupComboboxEh_LoginName, 1, 1);
    grid->addWidget(spClearList, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("登录密码"), this), 2, 0);
    grid->addWidget(Edit_Password, 2, 1);
    grid->addWidget(CheckBox_Password, 2, 2);
    auto* buttons = new QHBoxLayout;
    // Room for the widest count, so that the count never widens the window.
    lbMsg->setMinimumWidth(lbMsg->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    buttons->addWidget(lbMsg, 1);
    for (QPushButton* b : {btLogin, btAccount, btExit, btHelp})
        buttons->addWidget(b);

    Panel_Bottom = new QWidget(this);
    auto* help = new QVBoxLayout(Panel_Bottom);
    help->addWidget(new QLabel(QStringLiteral("初次使用：[登录名称]用[admin]，[登录密码]是[") +
                                   Login::initialAdminPassword() + QStringLiteral("]。"),
                               Panel_Bottom));
    help->addWidget(new QLabel(
        QStringLiteral("登录名称：在软件[基础资料->员工资料]中设置。也可直接使用员工编码(或称工号)。"), Panel_Bottom));
    // Hidden before the size is fixed below, so the window's first height leaves it out.
    Panel_Bottom->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(Panel_Bottom);

    connect(DBLookupComboboxEh_LoginName, &QComboBox::currentIndexChanged, this,
            &TFormLogin::DBLookupComboboxEh_LoginNameKeyValueChanged);
    connect(btLogin, &QPushButton::clicked, this, &TFormLogin::btLoginClick);
    connect(btExit, &QPushButton::clicked, this, &TFormLogin::btExitClick);
    connect(btHelp, &QPushButton::clicked, this, &TFormLogin::btHelpClick);
    connect(btAccount, &QPushButton::clicked, this, &TFormLogin::btAccountClick);
    connect(spClearList, &QPushButton::clicked, this, &TFormLogin::spClearListClick);
    // A dialog of one size: only the help panel changes its height.
    setFixedSize(sizeHint());
    // Comes after the widgets and the layout exist, because it fills and enables them.
    FormCreate();
    // The usual case is a known name: the window opens ready for its password.
    if (DBLookupComboboxEh_LoginName->currentText().isEmpty())
        DBLookupComboboxEh_LoginName->setFocus();
    else
        Edit_Password->setFocus();
}

// When the log-ins cannot be read it stops early: the account button stays disabled and the name
// box empty, so the constructor puts the focus on the name.
void TFormLogin::FormCreate()
{
    m_dm.ReadHostIdentity();
    m_accountSets.ShowZT();
    // The account-set window comes with account-set administration, and works on the list: it is
    // offered only once the list and its remembered log-ins are read.
    btAccount->setEnabled(false);
    if (!m_login.FormCreate())
        return;
    btAccount->setEnabled(AccountSetBox::canOpenSetup());
    fillRemembered();
    // Set after the list is filled, since filling makes the first entry current and shows its
    // text. Without a stored name the box shows "admin".
    DBLookupComboboxEh_LoginName->setEditText(
        defaultIni().readString(QStringLiteral("Public"), QStringLiteral("LoginName"), QStringLiteral("admin")));
}

// Shows the log-in name and the person's name but keeps the log-in name alone as the item's data:
// "admin" and "Manager" show as "admin  Manager" with the data "admin".
void TFormLogin::fillRemembered()
{
    // Clearing and filling the box changes its current index; unblocked, that would run the
    // key-changed handler, which clears the password box.
    const QSignalBlocker block(DBLookupComboboxEh_LoginName);
    DBLookupComboboxEh_LoginName->clear();
    DataSet& rows = m_login.remembered();
    for (int row = 0; row < rows.rowCount(); ++row)
        DBLookupComboboxEh_LoginName->addItem(rows.value(row, QStringLiteral("DLMC")).toString() +
                                                  QStringLiteral("  ") +
                                                  rows.value(row, QStringLiteral("MC")).toString(),
                                              rows.value(row, QStringLiteral("DLMC")));
}

void TFormLogin::btLoginClick()
{
    // The log-in runs against the chosen account set, so without a connection nothing is checked
    // and the window stays.
    if (!m_accountSets.connectChosen())
        return;
    QString name = DBLookupComboboxEh_LoginName->currentText();
    // A chosen remembered entry shows its name too; the log-in name is its key.
    const int index = DBLookupComboboxEh_LoginName->currentIndex();
    // The index can stay on an entry while other text is typed, so the text must match as well.
    // With "admin  Manager" current, the unchanged text gives "admin"; typed over with "sales", it
    // gives "sales".
    if (index >= 0 && name == DBLookupComboboxEh_LoginName->itemText(index))
        name = DBLookupComboboxEh_LoginName->itemData(index).toString();
    switch (m_login.logIn(name, Edit_Password->text(), CheckBox_Password->isChecked())) {
    case Login::Outcome::Accepted:
        accept();
        break;
    case Login::Outcome::Cancelled:
        reject();
        break;
    // The window stays open with its fields as they are, for another try.
    case Login::Outcome::Stay:
        break;
    }
}

// Runs when the current entry changes, not on each typed character.
void TFormLogin::DBLookupComboboxEh_LoginNameKeyValueChanged()
{
    const QString key = DBLookupComboboxEh_LoginName->currentData().toString();
    const auto remembered = m_login.findRemembered(key);
    // Cleared before the lookup result is tested, so that the password of one log-in does not stay
    // in the box under another.
    Edit_Password->clear();
    if (!remembered)
        return;
    CheckBox_Password->setChecked(remembered->remember);
    // The password is filled in just for an entry marked to be remembered; for others the box
    // stays empty and the check box is cleared.
    if (remembered->remember)
        Edit_Password->setText(remembered->password);
}

void TFormLogin::btAccountClick()
{
    m_accountSets.openSetup(this);
}

void TFormLogin::spClearListClick()
{
    m_login.clearRemembered();
    // Rebuilds the box from what `m_login` holds after the call, so the list shown agrees with it.
    fillRemembered();
}

void TFormLogin::btHelpClick()
{
    const bool show = !Panel_Bottom->isVisible();
    Panel_Bottom->setVisible(show);
    btHelp->setText(show ? QStringLiteral("帮助 <<") : QStringLiteral("帮助 >>"));
    // The layout must take in the shown or hidden panel first; otherwise the size hint read next
    // could still be the old one. The width is kept and the height alone follows.
    layout()->activate();
    setFixedSize(width(), sizeHint().height());
}

void TFormLogin::btExitClick()
{
    // The exit button closes the data module before the dialog ends as rejected.
    m_dm.CloseDataModule();
    reject();
}

// F1, F2 and F3 jump to the account set, the name and the password.
void TFormLogin::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        ComboBox_ZT->setFocus();
        return;
    case Qt::Key_F2:
        DBLookupComboboxEh_LoginName->setFocus();
        return;
    case Qt::Key_F3:
        Edit_Password->setFocus();
        return;
    default:
        break;
    }
    int key = event->key();
    // Enter in the password box logs in, as the default button does; elsewhere it moves on.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::focusWidget() == Edit_Password) {
        // Returns after the click: passed on to `QDialog`, the same Enter could press the default
        // button and log in a second time.
        btLogin->click();
        return;
    }
    // A key used to move the focus ends here, so that Enter in the name box does not reach the
    // default button.
    if (EnterToNextControl(this, QApplication::focusWidget(), key, 0))
        return;
    // The remaining keys keep their usual dialog meaning, such as Esc to reject.
    QDialog::keyPressEvent(event);
}

} // namespace foundation
