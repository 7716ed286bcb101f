/*
 * Holds the account-set list as an in-memory data set with a current row index. An edit changes
 * that data set and is written at once, and a failed write cancels the pending change so that the
 * grid and the table agree. `open` has to succeed first, since it fills the rows and reads the
 * `CM_MAX` value later passed to `AccountSetSetup`. The connecting commands read the current row
 * through `accountSetRow`, close the data module's main connection and hand it a new one when they
 * succeed. Closing it also sets `m_mainReplaced`, which tells `close` whether there is a
 * connection to end.
 */
#include "administration/account_set_list_model.h"

#include "administration/admin_password.h"
#include "foundation/core/clock.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/server_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

#include <filesystem>
#include <system_error>

namespace administration {

using foundation::Answer;
using foundation::Buttons;
using foundation::Database;
using foundation::DbError;
using foundation::DbKind;
using foundation::MessageIcon;

namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kList = QStringLiteral("GG_ZT");
// The list has no key of its own; SQLite's row number finds a row however its `XH` is changed.
const QString kRowKey = QStringLiteral("rowid");

// The empty suffix stands for the database file itself; the others are the names SQLite gives its
// rollback journal, write-ahead log and shared-memory index.
const char* const kSqliteSuffixes[] = {"", "-journal", "-wal", "-shm"};

// A file that is not there is no error: the result of each removal is ignored, so this can run
// both before and after a compaction. The side files go too, because SQLite would take a leftover
// journal as belonging to a new database of the same name.
void removeSqliteFile(const QString& path)
{
    for (const char* suffix : kSqliteSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

AccountSetListModel::AccountSetListModel(foundation::DataModule& dm, foundation::Prompter& prompter)
    : m_dm(dm), m_prompter(prompter)
{
}

bool AccountSetListModel::open()
{
    m_cmMax = foundation::defaultIni().readInt(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0);
    if (!m_dm.ztConnection()) {
        m_prompter.message(kCaption, QStringLiteral("读取帐套配置信息失败！原因：") + m_dm.ztError,
                           MessageIcon::Warning);
        return false;
    }
    if (!reload(1)) {
        return false;
    }
    // Whatever row `reload` settled on, the window starts on the first in `XH` order, even when
    // the numbers do not begin at 1. An index of -1 means no current row, and the other methods
    // test for it.
    m_current = rowCount() > 0 ? 0 : -1;
    showDatabase();
    return true;
}

bool AccountSetListModel::reload(int xh)
{
    const bool read = foundation::reportFailure(kCaption, QStringLiteral("读取帐套配置信息失败！原因："), [&] {
                          // `rowid` is named beside `*` because SQLite does not return it under
                          // that name otherwise, and the updates need it as their key.
                          m_rows.open(*m_dm.ztConnection(), QStringLiteral("select rowid, * from GG_ZT order by XH"));
                          m_rows.setUpdateTable(kList, {kRowKey});
                      }).ok();
    if (!read)
        return false;
    const int found = m_rows.locate(QStringLiteral("XH"), xh);
    // Without a row numbered `xh` the old index stays, cut to the list: index 4 in a list that now
    // has three rows becomes 2, and an empty list gives -1.
    m_current = found >= 0 ? found : std::min(m_current, rowCount() - 1);
    return true;
}

void AccountSetListModel::setCurrentRow(int row)
{
    // An index outside the list means no current row. The page is shown again even when the index
    // is the same as before.
    m_current = row >= 0 && row < rowCount() ? row : -1;
    showDatabase();
}

void AccountSetListModel::showDatabase()
{
    if (m_showDatabase)
        m_showDatabase();
}

DbKind AccountSetListModel::currentKind() const
{
    if (m_current < 0)
        return DbKind::SQLite;
    // Only the value 1 means PostgreSQL; 0, null or anything else counts as SQLite.
    return m_rows.value(m_current, QStringLiteral("DBType")).toInt() == 1 ? DbKind::PostgreSQL : DbKind::SQLite;
}

QString AccountSetListModel::pageCaption() const
{
    const QString name = m_current < 0 ? QString() : m_rows.value(m_current, QStringLiteral("MC")).toString();
    return QStringLiteral("请配置[") + name + QStringLiteral("]数据库");
}

QString AccountSetListModel::publicCaption() const
{
    return currentKind() == DbKind::SQLite ? QStringLiteral("压缩修复数据库") : QStringLiteral("清除数据库日志");
}

// By the time this runs the edit already stands in `m_rows`. When the write fails it is cancelled
// there, so the grid never shows a value the table did not take.
bool AccountSetListModel::reportWriteFailure(const std::function<void()>& write)
{
    const bool written = foundation::reportFailure(kCaption, [&] { write(); }).ok();
    if (!written)
        m_rows.cancelUpdates();
    return written;
}

int AccountSetListModel::insertRow()
{
    // Relies on the numbers running from 1 without gaps, which `deleteRow` restores: with three
    // rows the new one gets 4.
    const int xh = rowCount() + 1;
    const QDate today = foundation::clock().now().date();
    const QString stamp = today.toString(QStringLiteral("yyyyMMdd"));
    const int row = m_rows.append();
    // Both a file name and a server database name are filled in, so that the row has a usable
    // value whichever engine is chosen later. The `DBType` of 0 makes it a SQLite row at first.
    const std::pair<const char*, QVariant> defaults[] = {
        {"XH", xh},
        {"MC", QString()},
        {"RQ", foundation::dateTimeText(today.startOfDay())},
        {"DBType", 0},
        {"DBName1", QStringLiteral("MyDB") + stamp + QStringLiteral(".db")},
        {"DBName2", QStringLiteral("MyDB") + stamp},
        {"ServerName", QStringLiteral("127.0.0.1")},
        {"UserID", QStringLiteral("sa")},
        {"UserPass", QString()},
        {"TimeOut", 15},
        {"Default", 0},
        {"ZTType", 0},
        {"Detail", QString()},
    };
    for (const auto& [field, value] : defaults)
        m_rows.setValue(row, QString::fromLatin1(field), value);
    if (!reportWriteFailure([&] { m_rows.applyUpdates(*m_dm.ztConnection()); }))
        return -1;
    // The new row's own number is known only once it is stored.
    reload(xh);
    showDatabase();
    return m_current;
}

bool AccountSetListModel::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Worked out before the removal, so that the same account set stays current: with row 3
    // current, removing row 1 gives 2. Removing the current row itself keeps the index, which then
    // points at the row after it, or at the last one through the `std::min` below.
    const int keep = m_current > row ? m_current - 1 : m_current;
    m_rows.remove(row);
    // Only rows whose number really changes are touched, so the rows before the removed one are
    // not written again.
    for (int r = 0; r < rowCount(); ++r)
        if (m_rows.value(r, QStringLiteral("XH")).toInt() != r + 1)
            m_rows.setValue(r, QStringLiteral("XH"), r + 1);
    // The removal and the new numbers are written together. On failure `m_current` has not been
    // changed yet and still fits the restored list.
    if (!reportWriteFailure([&] { m_rows.applyUpdates(*m_dm.ztConnection()); }))
        return false;
    m_current = std::min(keep, rowCount() - 1);
    showDatabase();
    return true;
}

bool AccountSetListModel::setValue(int row, const QString& field, const QVariant& value)
{
    // A value given here is written as it is, while a password has to pass through `protectSecret`
    // first; that is why it has its own method.
    Q_ASSERT(field.compare(u"UserPass", Qt::CaseInsensitive) != 0);
    // `XH` is kept consecutive by `insertRow` and `deleteRow`, and `rowid` is the key the updates
    // find their row by, so neither may be edited.
    if (row < 0 || row >= rowCount() || field.compare(u"XH", Qt::CaseInsensitive) == 0 ||
        field.compare(kRowKey, Qt::CaseInsensitive) == 0)
        return false;
    m_rows.setValue(row, field, value);
    // Setting 1 on the row named B clears the flag on rows A and C, and all of it goes out in the
    // one `applyUpdates` below. Setting 0 touches no other row.
    if (field.compare(u"Default", Qt::CaseInsensitive) == 0 && value.toInt() == 1) {
        // Rows are compared by name: two rows of one name may both stay the default.
        const QString name = m_rows.value(row, QStringLiteral("MC")).toString();
        for (int r = 0; r < rowCount(); ++r)
            if (m_rows.value(r, QStringLiteral("MC")).toString() != name &&
                m_rows.value(r, QStringLiteral("Default")).toInt() != 0)
                m_rows.setValue(r, QStringLiteral("Default"), 0);
    }
    if (!reportWriteFailure([&] { m_rows.applyUpdates(*m_dm.ztConnection()); }))
        return false;
    // The page's caption is built from `MC` and its engine from `DBType`; the other fields change
    // nothing that needs the page drawn again.
    if (row == m_current &&
        (field.compare(u"DBType", Qt::CaseInsensitive) == 0 || field.compare(u"MC", Qt::CaseInsensitive) == 0))
        showDatabase();
    return true;
}

bool AccountSetListModel::setServerPassword(int row, const QString& plain)
{
    if (row < 0 || row >= rowCount() || !askAdminPassword(m_prompter))
        return false;
    const QString stored = foundation::protectSecret(plain, foundation::SecretKey::ProgramFolder);
    // An empty result for a non-empty password means it could not be protected. An empty password
    // is allowed and is stored as it comes back. Nothing has been set in `m_rows` yet, so the old
    // password stays.
    if (!plain.isEmpty() && stored.isEmpty()) {
        m_prompter.message(kCaption,
                           QStringLiteral("[密码]无法加密保存！请检查文件") +
                               foundation::secretKeyFile(foundation::SecretKey::ProgramFolder),
                           MessageIcon::Warning);
        return false;
    }
    m_rows.setValue(row, QStringLiteral("UserPass"), stored);
    return reportWriteFailure([&] { m_rows.applyUpdates(*m_dm.ztConnection()); });
}

bool AccountSetListModel::hasServerPassword(int row) const
{
    // Tells only that something is stored; whether it can be read shows in `accountSetRow`.
    return row >= 0 && row < rowCount() && !m_rows.value(row, QStringLiteral("UserPass")).toString().isEmpty();
}

// The password is unprotected only for a PostgreSQL row, so a SQLite row can be used even if its
// stored password is unreadable. A row outside the list, such as -1 for no current row, gives
// nullopt without a message.
std::optional<AccountSetRow> AccountSetListModel::accountSetRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    AccountSetRow r;
    r.mc = m_rows.value(row, QStringLiteral("MC")).toString();
    r.dbType = m_rows.value(row, QStringLiteral("DBType")).toInt() == 1 ? DbKind::PostgreSQL : DbKind::SQLite;
    r.dbName1 = m_rows.value(row, QStringLiteral("DBName1")).toString();
    r.dbName2 = m_rows.value(row, QStringLiteral("DBName2")).toString();
    r.serverName = m_rows.value(row, QStringLiteral("ServerName")).toString();
    r.userId = m_rows.value(row, QStringLiteral("UserID")).toString();
    r.timeOut = m_rows.value(row, QStringLiteral("TimeOut")).toInt();
    if (r.dbType == DbKind::PostgreSQL) {
        // A password that cannot be read is never replaced by an empty one.
        const std::optional<QString> password =
            foundation::unprotectSecret(m_rows.value(row, QStringLiteral("UserPass")).toString());
        if (!password) {
            m_prompter.message(kCaption, QStringLiteral("保存的[数据库密码]无法读取，请重新输入！"),
                               MessageIcon::Warning);
            return std::nullopt;
        }
        r.userPass = *password;
    }
    return r;
}

// The name and the file are checked before the main connection is closed, so a wrong row costs the
// caller nothing. With `open` false it stops after closing, which is what `compactFile` needs to
// have the file to itself.
bool AccountSetListModel::ConnectAccessDB(bool open)
{
    const std::optional<AccountSetRow> row = accountSetRow(m_current);
    if (!row)
        return false;
    if (row->dbName1.trimmed().isEmpty()) {
        m_prompter.message(kCaption, QStringLiteral("[数据库]没有填写！"));
        return false;
    }
    const QString path = AccountSetSetup::accessFilePath(row->dbName1);
    // SQLite by default creates a missing file on opening, so a mistyped name has to be caught
    // here.
    if (!QFileInfo::exists(path)) {
        m_prompter.message(kCaption, QStringLiteral("数据库") + path + QStringLiteral("不存在！"));
        return false;
    }
    closeMainConnection();
    if (!open)
        return true;
    auto db = Database::openSqlite(path);
    if (!db) {
        m_prompter.message(kCaption, QStringLiteral("数据库链接失败！原因：") + db.message(), MessageIcon::Warning);
        return false;
    }
    m_dm.setMainConnection(std::move(db).value());
    return true;
}

bool AccountSetListModel::ConnectSQLServerDB(int level)
{
    const std::optional<AccountSetRow> row = accountSetRow(m_current);
    if (!row)
        return false;
    // The old connection goes before the new one is tried, so a failed attempt leaves no main
    // connection at all.
    closeMainConnection();
    AccountSetSetup setup(*m_dm.ztConnection(), m_prompter, m_cmMax);
    std::unique_ptr<Database> db = setup.ConnectSQLServerDB(*row, level);
    if (!db)
        return false;
    m_dm.setMainConnection(std::move(db));
    return true;
}

bool AccountSetListModel::createDatabase(InitialData kind)
{
    // The row comes first: one that cannot be used ends the command before the administrator's
    // password is asked for.
    const std::optional<AccountSetRow> row = accountSetRow(m_current);
    if (!row || !askAdminPassword(m_prompter))
        return false;
    closeMainConnection();
    AccountSetSetup setup(*m_dm.ztConnection(), m_prompter, m_cmMax);
    std::unique_ptr<Database> db = setup.createAccountSet(
        *row, kind,
        kind == InitialData::Production ? QStringLiteral("创建正式数据库") : QStringLiteral("创建演示数据库"));
    if (!db)
        return false;
    m_dm.setMainConnection(std::move(db));
    return true;
}

bool AccountSetListModel::compactFile()
{
    if (!askAdminPassword(m_prompter))
        return false;
    if (m_prompter.ask(QStringLiteral("提示"), QStringLiteral("您确信要压缩修复数据库吗？"), Buttons::YesNo,
                       Answer::No) != Answer::Yes)
        return false;
    // Confirms that the file exists and lets go of this program's own main connection, which may
    // be on the same file.
    if (!ConnectAccessDB(false))
        return false;
    const QString path = AccountSetSetup::accessFilePath(m_rows.value(m_current, QStringLiteral("DBName1")).toString());
    const QString temp = foundation::ProgramFolder::filePath(QStringLiteral("backup/temp.db"));
    // Empty means no failure so far. Each later step runs only while it is empty, so the first
    // reason is the one reported.
    QString reason;
    {
        // The block ends the busy cursor before a message is shown, and its steps report through
        // `reason` only.
        foundation::BusyCursor busy(m_prompter);
        // `VACUUM INTO` refuses a target that already has content, so a copy left by an earlier
        // run must go first.
        removeSqliteFile(temp);
        if (!QDir().mkpath(QFileInfo(temp).absolutePath())) {
            reason = QStringLiteral("无法创建文件夹") + QFileInfo(temp).absolutePath();
        } else if (auto source = Database::openSqlite(path); !source) {
            reason = source.message();
        } else {
            // `source` lives only as long as this `if` chain, so its connection is closed before
            // the journals are looked at and the file is replaced.
            try {
                source.value()->exec(QStringLiteral("vacuum into :file"), {{"file", temp}});
            } catch (const DbError& e) {
                reason = e.message();
            }
        }
        // A journal beside the file belongs to a program still writing to it: the copy would lose it.
        for (const char* suffix : {"-journal", "-wal"})
            if (reason.isEmpty() && QFileInfo(path + QLatin1String(suffix)).size() > 0)
                reason = QStringLiteral("数据库正在使用中，请先退出所有使用它的程序！");
        if (reason.isEmpty()) {
            // One rename replaces the file whole; when it fails the file stays as it was.
            std::error_code error;
            // This rename overwrites an existing target, which `QFile::rename` would refuse. The
            // paths go over as UTF-16 so that Chinese folder names survive.
            std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                                    std::filesystem::path(path.toStdU16String()), error);
            if (error)
                reason = QString::fromLocal8Bit(error.message());
        }
        if (!reason.isEmpty())
            removeSqliteFile(temp);
    }
    if (!reason.isEmpty()) {
        m_prompter.message(kCaption, QStringLiteral("压缩修复数据库失败，原因：") + reason, MessageIcon::Warning);
        return false;
    }
    m_prompter.message(kCaption, QStringLiteral("压缩修复数据库成功！"));
    return true;
}

bool AccountSetListModel::truncateLog()
{
    if (!askAdminPassword(m_prompter))
        return false;
    // The engine frees the space of a database from inside it: the administrative login on the
    // row's own database, where the other engine went through its `master`.
    if (!ConnectSQLServerDB(1))
        return false;
    // The connection is already open when this is asked, so after a No it stays with the data
    // module until `close` ends it.
    if (m_prompter.ask(kCaption, QStringLiteral("您确信客户端已经全部退出了吗?"), Buttons::YesNo, Answer::No) !=
        Answer::Yes)
        return false;
    QString reason;
    {
        foundation::BusyCursor busy(m_prompter);
        try {
            // A full vacuum rewrites the tables under exclusive locks, hence the question about
            // the clients before it.
            m_dm.mainConnection()->exec(QStringLiteral("vacuum (full, analyze)"));
        } catch (const DbError& e) {
            reason = e.message();
        }
    }
    if (!reason.isEmpty()) {
        m_prompter.message(kCaption, QStringLiteral("清除数据库日志失败！原因：") + reason, MessageIcon::Warning);
        return false;
    }
    m_prompter.message(kCaption, QStringLiteral("清除数据库日志成功！"));
    return true;
}

bool AccountSetListModel::runPublicCommand()
{
    // Must come first, because `currentKind` answers SQLite for an empty list as well.
    if (m_current < 0)
        return false;
    return currentKind() == DbKind::SQLite ? compactFile() : truncateLog();
}

bool AccountSetListModel::showServerAddress()
{
    if (m_current < 0 || currentKind() != DbKind::PostgreSQL || foundation::ipWaiterHost().isEmpty())
        return false;
    QString server = m_rows.value(m_current, QStringLiteral("ServerName")).toString();
    if (foundation::ResolveServerAddress(server))
        return false;
    // Only the part before the first comma is shown: `host,5432` appears as `host`.
    m_prompter.message(kCaption, QStringLiteral("您的服务器IP:") + server.section(u',', 0, 0).trimmed());
    return true;
}

// Commands go through here rather than clearing the connection themselves, so that the flag is set
// with it.
void AccountSetListModel::closeMainConnection()
{
    m_dm.setMainConnection(nullptr);
    m_mainReplaced = true;
}

void AccountSetListModel::close()
{
    // If no command has closed the main connection, the one open before the window stays as it
    // was.
    if (m_mainReplaced)
        m_dm.setMainConnection(nullptr);
}

QString AccountSetListModel::GetComputeName()
{
    return QHostInfo::localHostName();
}

// Only IPv4 addresses count, and `value` gives an empty string for an index beyond them: with one
// such address, flag 1 gives empty. The name look-up blocks until it is answered.
QString AccountSetListModel::GetIp(int flag)
{
    QStringList addresses;
    for (const QHostAddress& a : QHostInfo::fromName(GetComputeName()).addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            addresses << a.toString();
    return addresses.value(flag);
}

QString AccountSetListModel::computerLines()
{
    return QStringLiteral("计算机名：") + GetComputeName() + QStringLiteral("\n本  地IP：") + GetIp(0) +
           QStringLiteral("\n互联网IP：") + GetIp(1);
}

} // namespace administration
