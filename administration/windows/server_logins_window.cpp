/*
 * Builds a dialog with two tabs, one to create a database login and one to change a password. The
 * constructor makes the boxes and buttons first, then page() arranges each set on its own sheet.
 * The click handlers pass the typed text unaltered to the ServerLogins member, which does the
 * checking and the work.
 */
#include "administration/windows/server_logins_window.h"

#include "foundation/windows/form_helpers.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace administration {
namespace {

QLineEdit* box(QWidget* parent, bool password)
{
    auto* edit = new QLineEdit(parent);
    // Holds for names and passwords alike: typing stops at 12 characters and longer pasted text is
    // cut.
    edit->setMaxLength(12);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

/// One page: its boxes above its command and exit buttons; exit closes the window.
QWidget* page(QDialog* window, const QList<std::pair<const char*, QLineEdit*>>& boxes, QPushButton* command,
              QPushButton* exit)
{
    auto* sheet = new QWidget(window);
    auto* form = new QFormLayout;
    for (const auto& [label, edit] : boxes) {
        edit->setParent(sheet);
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(command);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(sheet);
    layout->addLayout(form);
    // The buttons were created as children of the dialog; adding their layout to the sheet's
    // layout makes them children of the sheet, so they show and hide with its tab.
    layout->addLayout(buttons);
    QObject::connect(exit, &QPushButton::clicked, window, &QDialog::reject);
    return sheet;
}

} // namespace

TFormUserManager::TFormUserManager(foundation::Database& db, foundation::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_logins(db, prompter)
{
    setWindowTitle(QStringLiteral("SQLServer数据库登录用户维护"));
    auto* advice = new QPlainTextEdit(this);
    advice->setReadOnly(true);
    advice->setPlainText(QStringLiteral("不建议直接用[SA]登录数据库。请在这里新建名称中带有MD5的用户，例如QW_MD5，"
                                        "系统会保护这类用户的密码。"));
    advice->setMaximumHeight(advice->fontMetrics().lineSpacing() * 4);

    Edit11 = box(this, false);
    Edit12 = box(this, true);
    Edit13 = box(this, true);
    BitBtn11 = new QPushButton(QStringLiteral("新建[&N]"), this);
    BitBtn12 = new QPushButton(QStringLiteral("退出[&E]"), this);
    Edit21 = box(this, false);
    Edit22 = box(this, true);
    Edit23 = box(this, true);
    Edit24 = box(this, true);
    BitBtn21 = new QPushButton(QStringLiteral("修改[&M]"), this);
    BitBtn22 = new QPushButton(QStringLiteral("退出[&E]"), this);

    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(
        page(this, {{"用户名：", Edit11}, {"密  码：", Edit12}, {"验证密码：", Edit13}}, BitBtn11, BitBtn12),
        QStringLiteral("新建用户"));
    // The confirmation, Edit23, stands above the new password, Edit24, so the numbers follow the
    // rows on the page and not the argument order of changePassword.
    PageControl1->addTab(
        page(this, {{"用户名：", Edit21}, {"原密码：", Edit22}, {"验证密码：", Edit23}, {"新密码：", Edit24}}, BitBtn21,
             BitBtn22),
        QStringLiteral("修改密码"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(advice);
    layout->addWidget(PageControl1);

    connect(BitBtn11, &QPushButton::clicked, this, &TFormUserManager::BitBtn11Click);
    connect(BitBtn21, &QPushButton::clicked, this, &TFormUserManager::BitBtn21Click);
}

void TFormUserManager::BitBtn11Click()
{
    m_logins.createLogin(Edit11->text(), Edit12->text(), Edit13->text());
}

void TFormUserManager::BitBtn21Click()
{
    // The last two are deliberately out of numeric order: the new password (Edit24) goes before
    // its confirmation (Edit23).
    m_logins.changePassword(Edit21->text(), Edit22->text(), Edit24->text(), Edit23->text());
}

void TFormUserManager::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // A key the helper has dealt with stops here; passed on to QDialog, Enter could also press the
    // default button.
    if (foundation::EnterToNextControl(this, QApplication::focusWidget(), key, 0))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace administration
