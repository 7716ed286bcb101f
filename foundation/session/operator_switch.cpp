/*
 * Operators are checked here, and their identity, connection or password changed, while the
 * program keeps running. Both switches take the same path: the trimmed name goes through
 * `checkOperatorLogIn`, the outcome goes to a wrong-password counter that lives as long as the
 * switch object, and the shared `OperatorContext` is overwritten only on `Proceed`. The
 * account-set switch needs a connection of its own `Login` before that check, and keeps a result
 * code telling the caller whether the old connection was given up. The password change writes the
 * database first and the places that pre-fill a password afterwards.
 */
#include "foundation/session/operator_switch.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/rights.h"
#include "foundation/security/password_hash.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"

namespace foundation {

UserSwitch::UserSwitch(DataModule& dm, Prompter& prompter) : m_dm(dm), m_prompter(prompter) {}

UserSwitch::Outcome UserSwitch::logIn(const QString& loginName, const QString& password)
{
    const QString name = loginName.trimmed();
    OperatorLogIn found;
    try {
        Database& db = m_dm.accountSet();
        found = checkOperatorLogIn(db, m_prompter, name, password, OperatorNames::LoginNameOrCode);
        // The counter is built with 2, so the first two wrong passwords give Stay and the third
        // gives Cancelled. The context is still untouched at this point.
        const WrongPasswords::Verdict verdict = m_wrongPasswords.judge(m_prompter, found.outcome);
        if (verdict != WrongPasswords::Verdict::Proceed)
            return verdict == WrongPasswords::Verdict::GiveUp ? Outcome::Cancelled : Outcome::Stay;
    } catch (const DbError& e) {
        // An error thrown by the check skips `judge`, so a database failure does not use up one of
        // the operator's tries.
        refuseOperator(m_prompter, e.message());
        return Outcome::Stay;
    }

    // The exit entry is written while the context still describes the outgoing operator, the entry
    // at the end once it describes the new one. `applyTo` has to stay between the two.
    m_dm.WriteLog(QStringLiteral("退出系统(后台)"));
    OperatorContext& c = m_dm.context();
    found.applyTo(c, name, password);
    // The previous operator's own default customer and cost view must not outlive the switch.
    m_dm.applyOperatorOptions();
    m_dm.WriteLog(QStringLiteral("进入系统(后台)"));
    return Outcome::Accepted;
}

AccountSetSwitch::AccountSetSwitch(DataModule& dm, Prompter& prompter)
    : m_dm(dm), m_prompter(prompter), m_login(dm, prompter, LoginPurpose::AccountSetSwitch)
{
}

bool AccountSetSwitch::ConnectDB()
{
    // Set before the attempt, because even a failed one costs the previous connection and the
    // caller must then read 1 from `resultCode`.
    m_result = ConnectionAttempted;
    return m_login.ConnectDB();
}

void AccountSetSwitch::accountSetWindowClosed()
{
    // Only raises 0 to 1: a completed switch keeps its 2, and a window closed with the main
    // connection still open leaves the code at 0.
    if (!m_dm.mainConnection() && m_result == NothingHappened)
        m_result = ConnectionAttempted;
}

AccountSetSwitch::Outcome AccountSetSwitch::logIn(const QString& loginName, const QString& password)
{
    // Every try starts again from 1, so leaving after a wrong password still tells the caller to
    // end the program.
    m_result = ConnectionAttempted;
    // Connects on demand. A retry after a wrong password finds the connection open and reuses it.
    if (!m_login.connected() && !ConnectDB())
        return Outcome::Stay;
    const QString name = loginName.trimmed();
    OperatorLogIn found;
    try {
        // Unlike the user switch, this accepts the login name only, not the operator code.
        found = checkOperatorLogIn(m_dm.accountSet(), m_prompter, name, password, OperatorNames::LoginNameOnly);
    } catch (const DbError& e) {
        refuseOperator(m_prompter, e.message());
        return Outcome::Stay;
    }
    const WrongPasswords::Verdict verdict = m_wrongPasswords.judge(m_prompter, found.outcome);
    if (verdict != WrongPasswords::Verdict::Proceed)
        return verdict == WrongPasswords::Verdict::GiveUp ? Outcome::EndProgram : Outcome::Stay;
    OperatorContext& c = m_dm.context();
    found.applyTo(c, name, password);
    // Document numbers contain this part, which depends on the chosen list position and database
    // type. Left as it was, documents of the new account set would be numbered with the part of
    // the old one.
    c.accountSetPart = m_login.accountSetPart(c.databaseType);
    m_result = Switched;
    return Outcome::Accepted;
}

PasswordChange::PasswordChange(DataModule& dm, Prompter& prompter) : m_dm(dm), m_prompter(prompter) {}

QString PasswordChange::caption() const
{
    return QStringLiteral("登录密码修改 - ") + m_dm.context().operatorName;
}

void PasswordChange::warn(const QString& text)
{
    m_prompter.message(QStringLiteral("提示："), text, MessageIcon::Warning);
}

bool PasswordChange::changePassword(const QString& oldPassword, const QString& newPassword, const QString& repeated)
{
    const OperatorContext& c = m_dm.context();
    const bool administrator = c.isAdministrator();
    try {
        Database& db = m_dm.accountSet();
        // The administrator's password lies in the settings row, everyone else's in the operator's
        // own `BM_YG` row. The update below must choose by the same flag.
        QString stored =
            administrator
                ? db.scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString()
                : db.scalar(QStringLiteral("select MM from BM_YG where BM=:bm"), {{"bm", c.operatorCode}}).toString();
        // An empty administrator field stands for the initial password, which then has to be typed
        // as the old one.
        if (administrator && stored.isEmpty())
            stored = Login::initialAdminPassword();
        if (!checkPassword(stored, oldPassword).accepted) {
            warn(QStringLiteral("[原密码]错，请重新填写！"));
            return false;
        }
        if (newPassword.isEmpty()) {
            warn(QStringLiteral("[新密码]还没有填写呢！"));
            return false;
        }
        if (newPassword != repeated) {
            warn(QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
            return false;
        }
        if (administrator)
            db.exec(QStringLiteral("update GG_XTBL set AdminPassword=:mm"), {{"mm", hashPassword(newPassword)}});
        else
            db.exec(QStringLiteral("update BM_YG set MM=:mm where BM=:bm"),
                    {{"mm", hashPassword(newPassword)}, {"bm", c.operatorCode}});
    } catch (const DbError& e) {
        // Leaves before the context is touched, so the remembered password still matches the
        // stored one.
        warn(e.message());
        return false;
    }
    // What pre-fills the password later must not offer the old one: the account-set switch takes
    // the typed password, the log-in window a remembered one.
    m_dm.context().typedPassword = newPassword;
    m_prompter.message(QStringLiteral("提示："), QStringLiteral("密码更改成功！"));
    rememberNewPassword(newPassword);
    return true;
}

void PasswordChange::rememberNewPassword(const QString& password)
{
    Database* list = m_dm.ztConnection();
    if (!list)
        return;
    try {
        // Only rows marked as remembering their password are updated. The value is protected
        // rather than hashed, since a hash could not be turned back into text to pre-fill the
        // log-in window.
        list->exec(QStringLiteral("update GG_DL set MM=:mm where BM=:bm and JZMM='T'"),
                   {{"mm", protectSecret(password)}, {"bm", m_dm.context().operatorCode}});
    } catch (const DbError& e) {
        // The password is changed; only the remembered log-in still holds the old one.
        warn(e.message());
    }
}

} // namespace foundation
