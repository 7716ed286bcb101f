#pragma once
// The user switch, the account-set switch and the password change windows; their rules are in
// foundation/operator_switch.h. The main-window commands create them, show them modally and free
// them.

#include "foundation/session/operator_switch.h"
#include "foundation/windows/account_set_box.h"

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace foundation {

/// `exec()` returns QDialog::Accepted only when another operator has logged in.
class TFormReLogin : public QDialog
{
    Q_OBJECT
public:
    TFormReLogin(DataModule& dm, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* Edit_LoginName = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public slots:
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    UserSwitch m_switch;
};

/// `exec()` returns the result code of AccountSetSwitch: 0 nothing happened, 1 a connection was
/// attempted (the previous one is gone; the program must end), 2 switched and logged in.
class TFormChangeZT : public QDialog
{
    Q_OBJECT
public:
    TFormChangeZT(DataModule& dm, Prompter& prompter, QWidget* parent = nullptr);

    AccountSetSwitch& model() { return m_switch; }
    QComboBox* ComboBox_ZT = nullptr;
    QLineEdit* Edit_LoginName = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLabel* lbMsg = nullptr;
    QPushButton* btLogin = nullptr;
    QPushButton* btAccount = nullptr;
    QPushButton* btExit = nullptr;

public slots:
    void FormCreate();
    void btLoginClick();
    void btAccountClick();
    void btExitClick();
    /// Escape and the close box end the window with the result code too.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DataModule& m_dm;
    AccountSetSwitch m_switch;
    AccountSetBox m_accountSets;
};

/// Stays open after a successful change; closed by its exit button.
class TFormChangePass : public QDialog
{
    Q_OBJECT
public:
    TFormChangePass(DataModule& dm, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* LabeledEdit_OLD = nullptr;
    QLineEdit* LabeledEdit_NEW = nullptr;
    QLineEdit* LabeledEdit_V = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public slots:
    void FormCreate();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PasswordChange m_change;
};

} // namespace foundation
