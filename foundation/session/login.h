#pragma once
// The rules of the log-in window `TFormLogin`: the list of account sets, the connection of the chosen
// one, the operator and password checks, and the remembered log-ins. The window binds its controls
// to this and forwards its handlers. The user switch and the account-set switch reuse the operator
// check and the connection.

#include "foundation/db/data_set.h"
#include "foundation/db/dialect.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace foundation {

class Database;
class DataModule;
class Prompter;
struct OperatorContext;

/// Which names besides "admin" identify an operator: the log-in name, or the employee code too.
enum class OperatorNames { LoginNameOrCode, LoginNameOnly };

/// The operator a typed log-in name and password identify.
struct OperatorLogIn
{
    enum class Outcome { Refused, WrongPassword, Accepted };
    Outcome outcome = Outcome::Refused;
    bool administrator = false;
    QString code;
    QString name;
    QString menuRights;     ///< `QX_CD`
    QString documentRights; ///< `QX_DJ`
    QString warehouseScope; ///< `QX_CK`
    QString otherRights;    ///< `QX_QT`
    QString defaultWarehouse;

    /// Gives `context` this operator: code and name, the rights lists and the default warehouse
    /// (cleared for the administrator), the log-in name and the typed password.
    void applyTo(OperatorContext& context, const QString& loginName, const QString& typedPassword) const;
};

/// Finds the operator of `loginName` ("admin" in any letter case is the administrator, whose
/// password is `AdminPassword` of `GG_XTBL` or, while that is empty, the initial one) and compares
/// `password` with the stored one; a plain stored password that matches is replaced by its hash.
/// An empty, unknown or stopped operator is refused with its message (caption "提示"); a wrong
/// password is left to the caller, which counts it. Throws DbError.
OperatorLogIn checkOperatorLogIn(Database& db, Prompter& prompter, const QString& loginName, const QString& password,
                                 OperatorNames names);

/// The warning of the operator checks and of their database errors (caption "提示").
void refuseOperator(Prompter& prompter, const QString& text);

/// Counts the wrong passwords typed in one window: the ones within `allowed` are refused with their
/// message, the next one ends the window.
class WrongPasswords
{
public:
    enum class Verdict { Proceed, Stay, GiveUp };

    explicit WrongPasswords(int allowed) : m_allowed(allowed) {}

    /// Proceed for an accepted operator; Stay for a refused one (the check has said why) and for a
    /// wrong password within the allowance; GiveUp for the one after it.
    Verdict judge(Prompter& prompter, OperatorLogIn::Outcome outcome);
    int count() const { return m_count; }

private:
    int m_allowed;
    int m_count = 0;
};

/// The account-set switch lists and connects as the log-in does, except that it leaves a list
/// without `ZTType` as it is.
enum class LoginPurpose { LogIn, AccountSetSwitch };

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
    QString userPass; ///< as stored: protected (by the program folder's key, or by a user's key in older lists), or an
                      ///< older plain value
    int timeOut = 15;
    int ztType = 0;
};

/// The account-set list and the connection of the chosen set, as the log-in window and the
/// account-set switch window show them (foundation/windows/account_set_box.h).
class AccountSetChoice
{
public:
    virtual ~AccountSetChoice() = default;

    /// Re-reads the list; false (after the message) when it cannot be read.
    virtual bool ShowZT() = 0;
    virtual QStringList accountSetNames() const = 0;
    virtual int selectedIndex() const = 0;
    virtual void chooseAccountSet(int index) = 0;
    /// Opens the chosen account set on the main connection; false after its message.
    virtual bool ConnectDB() = 0;
    virtual bool connected() const = 0;
    /// Seconds of the chosen set's time-out.
    virtual int timeOut() const = 0;
    /// Called when a connection attempt fails, before its message is shown, so that the window's
    /// progress stops where it failed.
    virtual void setConnectionFailed(std::function<void()> handler) = 0;
};

class Login : public AccountSetChoice
{
public:
    enum class Outcome { Stay, Accepted, Cancelled };

    Login(DataModule& dm, Prompter& prompter, LoginPurpose purpose = LoginPurpose::LogIn);

    /// Lists the account sets and the remembered log-ins; false (after the message) when the
    /// account-set list cannot be read.
    bool FormCreate();
    /// Re-reads `GG_ZT`; the log-in adds `ZTType` when the list lacks it.
    bool ShowZT() override;
    QStringList accountSetNames() const override;
    int selectedIndex() const override { return m_selected; }
    void chooseAccountSet(int index) override;

    bool ConnectDB() override;
    bool connected() const override { return m_connected; }
    /// 15 when the chosen set's is below 1.
    int timeOut() const override { return m_timeOut; }
    void setConnectionFailed(std::function<void()> handler) override { m_connectionFailed = std::move(handler); }
    /// The context's account-set part after a connection of `kind`: the chosen set's place in the
    /// list (from 1) and the engine's number.
    QString accountSetPart(DbKind kind) const;

    /// The log-in button: checks the operator and password and loads the context.
    Outcome logIn(const QString& loginName, const QString& password, bool remember);
    int wrongPasswords() const { return m_wrongPasswords.count(); }

    /// The remembered log-ins (`GG_DL`), with the administrator row added in memory on a new list.
    DataSet& remembered() { return m_remembered; }
    struct Remembered
    {
        QString password;
        bool remember = false;
    };
    /// A remembered log-in chosen by its log-in name: its password when it was remembered.
    std::optional<Remembered> findRemembered(const QString& loginName);
    /// Asks, then deletes every remembered log-in.
    void clearRemembered();

    /// The administrator's password while the settings row holds none.
    static QString initialAdminPassword();

private:
    void readFailed(const QString& reason);
    /// Stops the window's progress, then shows why the connection failed.
    void connectionFailed(const QString& text);
    void rememberLogin(const QString& code, const QString& name, const QString& loginName, const QString& password,
                       bool remember);

    DataModule& m_dm;
    Prompter& m_prompter;
    LoginPurpose m_purpose;
    QList<AccountSetEntry> m_sets;
    int m_selected = -1;
    bool m_connected = false;
    int m_timeOut = 15;
    std::function<void()> m_connectionFailed;
    WrongPasswords m_wrongPasswords{2};
    DataSet m_remembered;
};

} // namespace foundation
