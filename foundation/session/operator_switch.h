#pragma once
// The rules of the three windows that change the logged-in state while the main window is open: the
// user switch `TFormReLogin`, the account-set switch `TFormChangeZT` and the password change
// `TFormChangePass`. They check operators and connect as the log-in does.

#include "foundation/session/login.h"

#include <QString>
#include <QStringList>

namespace foundation {

class DataModule;
class Prompter;

/// Another operator logs in to the open account set. A failed or cancelled switch changes nothing.
class UserSwitch
{
public:
    enum class Outcome { Stay, Accepted, Cancelled };

    UserSwitch(DataModule& dm, Prompter& prompter);

    /// The OK button: Accepted once the new operator has taken over the context, Cancelled on the
    /// third wrong password.
    Outcome logIn(const QString& loginName, const QString& password);
    int wrongPasswords() const { return m_wrongPasswords.count(); }

private:
    DataModule& m_dm;
    Prompter& m_prompter;
    WrongPasswords m_wrongPasswords{2};
};

/// Reconnects the program to an account set, the same one after a network failure or another one,
/// and logs in again. Any connection attempt closes the previous connection, so the caller must
/// end the program unless the switch completed.
class AccountSetSwitch : public AccountSetChoice
{
public:
    enum class Outcome { Stay, Accepted, EndProgram };
    /// What the caller reads after the window has closed.
    enum Result { NothingHappened = 0, ConnectionAttempted = 1, Switched = 2 };

    AccountSetSwitch(DataModule& dm, Prompter& prompter);

    bool ShowZT() override { return m_login.ShowZT(); }
    QStringList accountSetNames() const override { return m_login.accountSetNames(); }
    int selectedIndex() const override { return m_login.selectedIndex(); }
    void chooseAccountSet(int index) override { m_login.chooseAccountSet(index); }

    /// Closes the current connection too: the result code becomes 1 whatever follows.
    bool ConnectDB() override;
    bool connected() const override { return m_login.connected(); }
    int timeOut() const override { return m_login.timeOut(); }
    void setConnectionFailed(std::function<void()> handler) override
    {
        m_login.setConnectionFailed(std::move(handler));
    }

    /// The log-in button. EndProgram on the fourth wrong password.
    Outcome logIn(const QString& loginName, const QString& password);
    int wrongPasswords() const { return m_wrongPasswords.count(); }
    int resultCode() const { return m_result; }
    /// The account-set window's commands close the main connection: once it is gone, the program
    /// must end unless the switch completes.
    void accountSetWindowClosed();

private:
    DataModule& m_dm;
    Prompter& m_prompter;
    Login m_login;
    WrongPasswords m_wrongPasswords{3};
    int m_result = NothingHappened;
};

/// The current operator changes the own password; the new one is stored as a hash, and what
/// pre-fills a password afterwards (the account-set switch, a remembered log-in) takes the new one.
class PasswordChange
{
public:
    PasswordChange(DataModule& dm, Prompter& prompter);

    /// "登录密码修改 - " + operator name.
    QString caption() const;
    /// The OK button: true once the new password is stored.
    bool changePassword(const QString& oldPassword, const QString& newPassword, const QString& repeated);

private:
    void warn(const QString& text);
    /// A log-in remembered with its password keeps the new one.
    void rememberNewPassword(const QString& password);

    DataModule& m_dm;
    Prompter& m_prompter;
};

} // namespace foundation
