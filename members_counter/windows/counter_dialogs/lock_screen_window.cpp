/*
 * Puts up a modal box that stays until `UnlockScreen` accepts the typed password. The button and
 * the Enter key both end in `btOKClick`, which sets `m_unlocked` and only then closes the dialog.
 * The other ways out are blocked: `reject` does nothing and `closeEvent` refuses while the flag is
 * false.
 */
#include "members_counter/windows/counter_dialogs/lock_screen_window.h"

#include "members_counter/counter_dialogs/screen_lock.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace members_counter {

void TFormLockScreen::LockScreen(QWidget* owner)
{
    TFormLockScreen form(owner);
    form.exec();
}

TFormLockScreen::TFormLockScreen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormLockScreen"));
    setWindowTitle(QStringLiteral("屏幕锁定"));
    setModal(true);
    Label1 = new QLabel(lockScreenPrompt(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit_MM = new QLineEdit(this);
    Edit_MM->setObjectName(QStringLiteral("Edit_MM"));
    Edit_MM->setEchoMode(QLineEdit::Password);
    btOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit_MM);
    layout->addWidget(btOK, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    connect(btOK, &QPushButton::clicked, this, &TFormLockScreen::btOKClick);
    Edit_MM->setFocus();
}

void TFormLockScreen::btOKClick()
{
    if (UnlockScreen(Edit_MM->text())) {
        // Set before `accept`, so that a close event arriving while the dialog closes is let
        // through by `closeEvent`.
        m_unlocked = true;
        accept();
        return;
    }
    Edit_MM->setFocus();
    Edit_MM->selectAll();
}

void TFormLockScreen::reject() {}

void TFormLockScreen::closeEvent(QCloseEvent* event)
{
    if (m_unlocked)
        event->accept();
    else
        event->ignore();
}

void TFormLockScreen::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit leaves Enter unhandled and Qt passes it up to the dialog, so this also serves the
    // password box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btOKClick();
        return;
    }
    // Swallowed here; `QDialog::keyPressEvent` would turn Esc into a call of `reject`.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace members_counter
