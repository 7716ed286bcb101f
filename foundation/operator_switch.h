#pragma once
// The rules of the three windows that change the logged-in state while the main window is open: the
// user switch `TFormReLogin`, the account-set switch `TFormChangeZT` and the password change
// `TFormChangePass`. They check operators and connect as the log-in does.

#include "foundation/login.h"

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
    Outcome BitBtn1Click(const QString& loginName, const QString& password);
    int wrongPasswords() const { return m_wrongPasswords; }

private:
    void refuse(const QString& text);

    DataModule& m_dm;
    Prompter& m_prompter;
    int m_wrongPasswords = 0;
};

/// Reconnects the program to an account set, the same one after a network failure or another one,
/// and logs in again. Any connection attempt closes the previous connection, so the caller must
/// end the program unless the switch completed.
class AccountSetSwitch
{
public:
    enum class Outcome { Stay, Accepted, EndProgram };
    /// What the caller reads after the window has closed.
    enum Result { NothingHappened = 0, ConnectionAttempted = 1, Switched = 2 };

    AccountSetSwitch(DataModule& dm, Prompter& prompter);

    /// Lists the account sets; false (after the message) when the list cannot be read.
    bool ShowZT();
    QStringList accountSetNames() const { return m_login.accountSetNames(); }
    int selectedIndex() const { return m_login.selectedIndex(); }
    void ComboBox_ZTChange(int index) { m_login.ComboBox_ZTChange(index); }

    /// Opens the chosen account set on the main connection, closing the current one (the result
    /// code becomes 1); false after its message.
    bool ConnectDB();
    bool connected() const { return m_login.connected(); }
    int timeOut() const { return m_login.timeOut(); }

    /// The log-in button. EndProgram on the fourth wrong password.
    Outcome btLoginClick(const QString& loginName, const QString& password);
    int wrongPasswords() const { return m_wrongPasswords; }
    int resultCode() const { return m_result; }

private:
    void refuse(const QString& text);

    DataModule& m_dm;
    Prompter& m_prompter;
    Login m_login;
    int m_wrongPasswords = 0;
    int m_result = NothingHappened;
};

/// The current operator changes the own password; the new one is stored as a hash.
class PasswordChange
{
public:
    PasswordChange(DataModule& dm, Prompter& prompter);

    /// "登录密码修改 - " + operator name.
    QString caption() const;
    /// The OK button: true once the new password is stored.
    bool BitBtn1Click(const QString& oldPassword, const QString& newPassword, const QString& repeated);

private:
    void warn(const QString& text);

    DataModule& m_dm;
    Prompter& m_prompter;
};

} // namespace foundation
