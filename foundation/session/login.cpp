/*
 * Takes a user from the list of account sets to a loaded operator context. FormCreate reads the
 * sets and the remembered log-ins, ConnectDB opens the chosen set on the data module's main
 * connection, and logIn connects if needed, checks the operator, counts wrong passwords, stores
 * the log-in in the list database and then replaces the shared context. The operator check and the
 * wrong-password counter stand apart from the Login class so that other windows can use them.
 * Failures are mostly shown through the prompter and returned as a result, but checkOperatorLogIn
 * lets DbError pass to its caller.
 */
#include "foundation/session/login.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/security/md5.h"
#include "foundation/security/password_hash.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/server_address.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace foundation {
namespace {

const QString kConnectionCaption = QStringLiteral("提示：");
const QString kFileAdvice =
    QStringLiteral("请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中当前帐套，然后点击[浏览]"
                   "按钮选择。");

} // namespace

// The rights and the default warehouse are copied even when empty. For the administrator they are
// empty, which wipes what a previous operator left in the context.
void OperatorLogIn::applyTo(OperatorContext& context, const QString& loginName, const QString& typedPassword) const
{
    context.operatorCode = code;
    context.operatorName = name;
    context.menuRights = menuRights;
    context.documentRights = documentRights;
    context.warehouseScope = warehouseScope;
    context.otherRights = otherRights;
    context.defaultWarehouse = defaultWarehouse;
    context.loginName = loginName;
    context.typedPassword = typedPassword;
}

// The outcome starts as Refused and changes only at the password comparison, so the early returns
// need not set it. A refused or wrong-password result can already carry a code, a name and rights;
// callers must look at the outcome before they use applyTo.
OperatorLogIn checkOperatorLogIn(Database& db, Prompter& prompter, const QString& loginName, const QString& password,
                                 OperatorNames names)
{
    OperatorLogIn found;
    auto refuse = [&prompter, &found](const QString& text) {
        refuseOperator(prompter, text);
        return found;
    };
    const QString name = loginName.trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("[登录名称]还没有填写呢!"));

    // The name is trimmed before this, so " Admin " is the administrator too and BM_YG is not
    // searched for it.
    found.administrator = name.toLower() == u"admin";
    QString stored;
    if (found.administrator) {
        stored = db.scalar(QStringLiteral("select AdminPassword as MM from GG_XTBL")).toString();
        found.code = QStringLiteral("000");
        found.name = QStringLiteral("管理员");
    } else {
        QSqlQuery q = names == OperatorNames::LoginNameOrCode
                          ? db.exec(QStringLiteral("select * from BM_YG where DLMC=:n or BM=:n"), {{"n", name}})
                          : db.exec(QStringLiteral("select * from BM_YG where DLMC=:n"), {{"n", name}});
        if (!q.next())
            return refuse(QStringLiteral("[登录名称]不存在,请重新填写!"));
        const QSqlRecord r = q.record();
        found.code = r.value(QStringLiteral("BM")).toString();
        found.name = r.value(QStringLiteral("MC")).toString();
        // Only a stored "F", in either letter case and with blanks around it ignored, stops an
        // employee. A null or empty flag counts as in use.
        if (r.value(QStringLiteral("QY_FLAG")).toString().trimmed().toUpper() == u"F")
            return refuse(QStringLiteral("员工[") + found.name + QStringLiteral("]已停止使用!"));
        stored = r.value(QStringLiteral("MM")).toString();
        found.menuRights = r.value(QStringLiteral("QX_CD")).toString();
        found.documentRights = r.value(QStringLiteral("QX_DJ")).toString();
        found.warehouseScope = r.value(QStringLiteral("QX_CK")).toString();
        found.otherRights = r.value(QStringLiteral("QX_QT")).toString();
        found.defaultWarehouse = r.value(QStringLiteral("MRCK")).toString();
    }

    // While GG_XTBL holds no administrator password, the typed one is compared with the initial
    // password of the settings file. That case is left out of the rehash below, so the column
    // stays empty and the settings file goes on deciding.
    const bool initial = found.administrator && stored.isEmpty();
    const PasswordCheck check = checkPassword(initial ? Login::initialAdminPassword() : stored, password);
    if (!check.accepted) {
        found.outcome = OperatorLogIn::Outcome::WrongPassword;
        return found;
    }
    // A plain password of an older database is replaced by its hash once it has been typed.
    if (check.needsRehash && !initial) {
        // The typed password has just been accepted, so hashing it gives the stored password in
        // its new form. The employee row is found by its code, because the typed name may have
        // been either the log-in name or the code.
        if (found.administrator)
            db.exec(QStringLiteral("update GG_XTBL set AdminPassword=:mm"), {{"mm", hashPassword(password)}});
        else
            db.exec(QStringLiteral("update BM_YG set MM=:mm where BM=:bm"),
                    {{"mm", hashPassword(password)}, {"bm", found.code}});
    }
    found.outcome = OperatorLogIn::Outcome::Accepted;
    return found;
}

void refuseOperator(Prompter& prompter, const QString& text)
{
    prompter.message(QStringLiteral("提示"), text, MessageIcon::Warning);
}

// Only wrong passwords are counted; refusals leave the count alone and an accepted log-in does not
// reset it.
WrongPasswords::Verdict WrongPasswords::judge(Prompter& prompter, OperatorLogIn::Outcome outcome)
{
    switch (outcome) {
    case OperatorLogIn::Outcome::Accepted:
        return Verdict::Proceed;
    case OperatorLogIn::Outcome::Refused:
        return Verdict::Stay;
    case OperatorLogIn::Outcome::WrongPassword:
        break;
    }
    // The count is raised before the comparison. With an allowance of 2 the first and second wrong
    // passwords give 1 and 2 and are answered with the message; the third gives 3 and returns
    // GiveUp without one.
    if (++m_count > m_allowed)
        return Verdict::GiveUp;
    refuseOperator(prompter, QStringLiteral("[登录密码]不正确,请重新填写!"));
    return Verdict::Stay;
}

Login::Login(DataModule& dm, Prompter& prompter, LoginPurpose purpose)
    : m_dm(dm), m_prompter(prompter), m_purpose(purpose)
{
}

QString Login::initialAdminPassword()
{
    return defaultIni().readString(QStringLiteral("Public"), QStringLiteral("AdminInitPassword"),
                                   QStringLiteral("846"));
}

bool Login::FormCreate()
{
    // ShowZT fails when there is no list connection, so the dereference of ztConnection below
    // relies on it having succeeded.
    if (!ShowZT())
        return false;
    try {
        m_remembered.open(*m_dm.ztConnection(), QStringLiteral("select * from GG_DL order by BM"));
        m_remembered.setUpdateTable(QStringLiteral("GG_DL"), {QStringLiteral("BM")});
        if (m_remembered.rowCount() == 0) {
            // Written together with the first successful log-in. The initial password is not
            // remembered for it: anyone at the machine would log in as the administrator.
            const int row = m_remembered.append();
            m_remembered.setValue(row, QStringLiteral("BM"), QStringLiteral("000"));
            m_remembered.setValue(row, QStringLiteral("MC"), QStringLiteral("管理员"));
            m_remembered.setValue(row, QStringLiteral("DLMC"), QStringLiteral("admin"));
            m_remembered.setValue(row, QStringLiteral("JZMM"), QStringLiteral("F"));
            m_remembered.setValue(row, QStringLiteral("MM"), QString());
        }
    } catch (const DbError& e) {
        readFailed(e.message());
        return false;
    }
    return true;
}

void Login::connectionFailed(const QString& text)
{
    if (m_connectionFailed)
        m_connectionFailed();
    m_prompter.message(kConnectionCaption, text, MessageIcon::Warning);
}

void Login::readFailed(const QString& reason)
{
    m_prompter.message(kConnectionCaption, QStringLiteral("读取帐套配置信息失败！原因：") + reason,
                       MessageIcon::Warning);
}

// The selection and the connected flag are reset before reading, because an index into the old
// list means nothing in the new one.
bool Login::ShowZT()
{
    m_connected = false;
    m_sets.clear();
    m_selected = -1;
    Database* zt = m_dm.ztConnection();
    try {
        // A list that could not be opened earlier is turned into a DbError carrying the stored
        // reason, so it ends in the same message as a failed query.
        if (!zt)
            throw DbError(m_dm.ztError);
        QSqlQuery q = zt->exec(QStringLiteral("select * from GG_ZT order by RQ"));
        // The column is looked up in the result's record, which works for an empty list too. After
        // the column is added the query runs again, since the first result was made without it.
        if (m_purpose == LoginPurpose::LogIn && q.record().indexOf(QStringLiteral("ZTType")) < 0) {
            zt->exec(QStringLiteral("alter table GG_ZT add ZTType int null"));
            zt->exec(QStringLiteral("update GG_ZT set ZTType=0"));
            q = zt->exec(QStringLiteral("select * from GG_ZT order by RQ"));
        }
        while (q.next()) {
            const QSqlRecord r = q.record();
            AccountSetEntry e;
            e.mc = r.value(QStringLiteral("MC")).toString();
            e.isDefault = r.value(QStringLiteral("Default")).toInt();
            // A null or non-numeric DBType converts to 0 and so means SQLite; any other number
            // means PostgreSQL.
            e.dbType = r.value(QStringLiteral("DBType")).toInt() == 0 ? DbKind::SQLite : DbKind::PostgreSQL;
            e.dbName1 = r.value(QStringLiteral("DBName1")).toString();
            e.dbName2 = r.value(QStringLiteral("DBName2")).toString();
            e.serverName = r.value(QStringLiteral("ServerName")).toString();
            e.userId = r.value(QStringLiteral("UserID")).toString();
            e.userPass = r.value(QStringLiteral("UserPass")).toString();
            e.timeOut = r.value(QStringLiteral("TimeOut")).toInt();
            e.ztType = r.value(QStringLiteral("ZTType")).toInt();
            // The size before the append is the index this row will get. If several rows are
            // marked as default the last one wins; if none is, the selection stays at -1 and
            // ConnectDB returns false until one is chosen.
            if (e.isDefault == 1)
                m_selected = static_cast<int>(m_sets.size());
            m_sets << e;
        }
    } catch (const DbError& e) {
        readFailed(e.message());
        return false;
    }
    return true;
}

QStringList Login::accountSetNames() const
{
    QStringList names;
    for (const AccountSetEntry& e : m_sets)
        names << e.mc;
    return names;
}

// The open connection is not closed here. Clearing the flag makes the next logIn call ConnectDB,
// which replaces it.
void Login::chooseAccountSet(int index)
{
    m_selected = index;
    m_connected = false;
}

// Returns false without a message when nothing valid is selected. Otherwise the set's name, kind
// and engine go into the shared context before the attempt, and the database name follows once it
// is known, so a failed attempt has changed the context as well.
bool Login::ConnectDB()
{
    if (m_selected < 0 || m_selected >= m_sets.size())
        return false;
    const AccountSetEntry& set = m_sets.at(m_selected);
    OperatorContext& c = m_dm.context();
    c.accountSetName = set.mc;
    c.accountSetKind = set.ztType;
    c.databaseType = set.dbType;
    // A stored time-out of 0 or less, which includes a null, becomes 15 seconds; 30 stays 30.
    m_timeOut = set.timeOut < 1 ? 15 : set.timeOut;
    // The previous account set is released before the new one is tried, so after a failure no main
    // connection is open.
    m_dm.setMainConnection(nullptr);

    ConnectionParams params;
    params.kind = set.dbType;
    params.timeoutSeconds = m_timeOut;
    if (set.dbType == DbKind::PostgreSQL) {
        c.databaseName = set.dbName2;
        params.database = set.dbName2;
        QString server = set.serverName;
        // A true result ends the attempt. Only the window's progress is stopped here; this branch
        // shows no message of its own.
        if (ResolveServerAddress(server)) {
            if (m_connectionFailed)
                m_connectionFailed();
            return false;
        }
        // The port follows the first comma: "db1,5433" gives host db1 and port 5433, while "db1"
        // alone leaves the port text empty and takes 5432, the usual PostgreSQL port.
        const QString host = server.section(u',', 0, 0).trimmed();
        const QString port = server.section(u',', 1).trimmed();
        params.host = host;
        params.port = port.isEmpty() ? 5432 : port.toInt();
        if (!set.userId.trimmed().isEmpty()) {
            // Without a log-in the server's own authentication of the operating-system user applies.
            params.user = set.userId.trimmed();
            // A stored password that cannot be decrypted (another key, an altered value) is never
            // replaced by an empty one: the server is not asked at all.
            const std::optional<QString> password = unprotectSecret(set.userPass);
            if (!password) {
                connectionFailed(QStringLiteral("保存的[数据库密码]无法读取，请重新输入！"));
                return false;
            }
            // A login with "MD5" in its name, in any letter case, was given the digest as its password.
            params.password =
                set.userId.contains(QStringLiteral("MD5"), Qt::CaseInsensitive) ? Md5Hex(*password) : *password;
        }
    } else {
        if (set.dbName1.trimmed().isEmpty()) {
            connectionFailed(QStringLiteral("当前所选帐套没有配置数据库文件！\n\n") + kFileAdvice);
            return false;
        }
        const QString path = ProgramFolder::resolveDataFile(set.dbName1, QStringLiteral(".db"));
        // The file is tested first because SQLite by default creates a missing database when it is
        // opened, which would put an empty account set in place of a wrong path.
        if (!QFileInfo::exists(path)) {
            connectionFailed(QStringLiteral("当前所选帐套配置的数据库文件[") + path + QStringLiteral("]不存在！\n\n") +
                             kFileAdvice);
            return false;
        }
        c.databaseName = path;
        params.database = path;
    }
    BusyCursor busy(m_prompter);
    auto opened = Database::open(params);
    if (!opened) {
        // The busy state is lifted while the user reads the message and put back before the
        // BusyCursor object goes out of scope.
        m_prompter.setBusy(false);
        // The server's own text, in its language, on a line of its own below ours.
        connectionFailed(QStringLiteral("数据库连接失败！原因：\n") + opened.message());
        m_prompter.setBusy(true);
        return false;
    }
    m_dm.setMainConnection(std::move(opened).value());
    m_dm.SetCommandTimeouts();
    // Set only after the data module holds the connection, because logIn skips ConnectDB on this
    // flag and then dereferences mainConnection.
    m_connected = true;
    return true;
}

// The third set of the list has index 2, so the text is "3" followed by the number of the engine.
QString Login::accountSetPart(DbKind kind) const
{
    return QString::number(m_selected + 1) + QString::number(static_cast<int>(kind));
}

// Stay leaves the window open for another try, Cancelled ends it. The shared context gets the
// operator only after the password was accepted and the remembered log-in was written.
Login::Outcome Login::logIn(const QString& loginName, const QString& password, bool remember)
{
    if (!m_connected && !ConnectDB())
        return Outcome::Stay;
    Database& db = *m_dm.mainConnection();
    try {
        // The server date is read before the context is copied below. Copied earlier, the later
        // assignment would put back the state from before this call.
        m_dm.GetServerDate();
    } catch (const DbError& e) {
        refuseOperator(m_prompter, e.message());
        return Outcome::Stay;
    }
    const QString name = loginName.trimmed();
    // The identity is built aside and taken over only when everything succeeded.
    OperatorContext identity = m_dm.context();
    try {
        const OperatorLogIn found = checkOperatorLogIn(db, m_prompter, name, password, OperatorNames::LoginNameOrCode);
        const WrongPasswords::Verdict verdict = m_wrongPasswords.judge(m_prompter, found.outcome);
        if (verdict != WrongPasswords::Verdict::Proceed)
            return verdict == WrongPasswords::Verdict::GiveUp ? Outcome::Cancelled : Outcome::Stay;
        found.applyTo(identity, name, password);
        // This write stands inside the try block, so a failure in the list database keeps the user
        // in the window even though the password was right.
        rememberLogin(identity.operatorCode, identity.operatorName, name, password, remember);
    } catch (const DbError& e) {
        refuseOperator(m_prompter, e.message());
        return Outcome::Stay;
    }

    identity.accountSetPart = accountSetPart(identity.databaseType);
    // The identity has to be in the context before LoadSystemOptions, since some of the options it
    // loads depend on the operator.
    m_dm.context() = identity;
    defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("LoginName"), name);
    defaultIni().save();
    m_dm.LoadSystemOptions();
    // Loading the options can set endOfRun. The main connection is then closed again and the
    // log-in reported as cancelled, although the operator was accepted.
    if (m_dm.endOfRun != 0) {
        m_dm.CloseDataModule();
        return Outcome::Cancelled;
    }
    return Outcome::Accepted;
}

// Rows are keyed by operator code, so logging in again updates the same row, even under another
// log-in name. applyUpdates writes all pending rows, including the administrator row FormCreate
// added to an empty list, whoever logs in first.
void Login::rememberLogin(const QString& code, const QString& name, const QString& loginName, const QString& password,
                          bool remember)
{
    int row = m_remembered.locate(QStringLiteral("BM"), code);
    if (row < 0) {
        row = m_remembered.append();
        m_remembered.setValue(row, QStringLiteral("BM"), code);
    }
    m_remembered.setValue(row, QStringLiteral("MC"), name);
    m_remembered.setValue(row, QStringLiteral("DLMC"), loginName);
    // Logging in without the remember option also blanks a password stored by an earlier log-in.
    m_remembered.setValue(row, QStringLiteral("MM"), remember ? protectSecret(password) : QString());
    m_remembered.setValue(row, QStringLiteral("JZMM"), remember ? QStringLiteral("T") : QStringLiteral("F"));
    m_remembered.applyUpdates(*m_dm.ztConnection());
}

// No value means the name is not in the list; a value with remember false means it is known but
// its password was not kept. A kept password that cannot be decoded comes back empty with remember
// still true.
std::optional<Login::Remembered> Login::findRemembered(const QString& loginName)
{
    const int row = m_remembered.locate(QStringLiteral("DLMC"), loginName);
    if (row < 0)
        return std::nullopt;
    Remembered r;
    r.remember = m_remembered.value(row, QStringLiteral("JZMM")).toString() == u"T";
    if (r.remember)
        r.password = unprotectSecret(m_remembered.value(row, QStringLiteral("MM")).toString(), LegacyForm::Scrambled)
                         .value_or(QString());
    return r;
}

void Login::clearRemembered()
{
    if (m_prompter.ask(kConnectionCaption, QStringLiteral("您确信要清空[登录名称]列表吗?"), Buttons::YesNo,
                       Answer::No) != Answer::Yes)
        return;
    // Rows are removed from the last to the first, so a removal does not shift the ones still to
    // be visited. The deletions reach the database only with applyUpdates.
    for (int row = m_remembered.rowCount() - 1; row >= 0; --row)
        m_remembered.remove(row);
    try {
        m_remembered.applyUpdates(*m_dm.ztConnection());
    } catch (const DbError& e) {
        m_prompter.message(kConnectionCaption, e.message(), MessageIcon::Warning);
    }
}

} // namespace foundation
