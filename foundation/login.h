#pragma once
// The rules of the log-in window `TFormLogin`: the list of account sets, the connection of the chosen
// one, the operator and password checks, and the remembered log-ins. The window binds its controls
// to this and forwards its handlers.

#include "foundation/db/data_set.h"
#include "foundation/db/dialect.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace foundation {

class DataModule;
class Prompter;

/// One row of `GG_ZT`.
struct AccountSetEntry
{
    QString mc;
    int isDefault = 0;
    DbKind dbType = DbKind::SQLite;
    QString dbName1;
    QString dbName2;
    QString serverName;
    QString userId;
    QString userPass; ///< as stored: protected, or an older plain value
    int timeOut = 15;
    int ztType = 0;
};

class Login
{
public:
    enum class Outcome { Stay, Accepted, Cancelled };

    Login(DataModule& dm, Prompter& prompter);

    /// Lists the account sets and the remembered log-ins; false (after the message) when the
    /// account-set list cannot be read.
    bool FormCreate();
    /// Re-reads `GG_ZT`; adds `ZTType` when the list lacks it.
    bool ShowZT();
    QStringList accountSetNames() const;
    int selectedIndex() const { return m_selected; }
    void ComboBox_ZTChange(int index);

    /// Opens the chosen account set on the main connection; false after its message.
    bool ConnectDB();
    bool connected() const { return m_connected; }
    /// Seconds of the chosen set's time-out (15 when below 1).
    int timeOut() const { return m_timeOut; }

    /// The log-in button: checks the operator and password and loads the context.
    Outcome btLoginClick(const QString& loginName, const QString& password, bool remember);
    int wrongPasswords() const { return m_wrongPasswords; }

    /// The remembered log-ins (`GG_DL`), with the administrator row added in memory on a new list.
    DataSet& remembered() { return m_remembered; }
    struct Remembered
    {
        QString password;
        bool remember = false;
    };
    /// A remembered log-in chosen by its log-in name: its password when it was remembered.
    std::optional<Remembered> DBLookupComboboxEh_LoginNameKeyValueChanged(const QString& loginName);
    /// Asks, then deletes every remembered log-in.
    void spClearListClick();

    /// The administrator's password while the settings row holds none.
    static QString initialAdminPassword();

private:
    void refuse(const QString& text);
    void rememberLogin(const QString& code, const QString& name, const QString& loginName, const QString& password,
                       bool remember);

    DataModule& m_dm;
    Prompter& m_prompter;
    QList<AccountSetEntry> m_sets;
    int m_selected = -1;
    bool m_connected = false;
    int m_timeOut = 15;
    int m_wrongPasswords = 0;
    DataSet m_remembered;
};

} // namespace foundation
