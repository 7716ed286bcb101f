/*
 * Backs up, lists, deletes and restores the account set behind one open database connection,
 * choosing by its kind between SQLite's page copy and the PostgreSQL client programs. The helpers
 * at the top report problems as `Result` values; the public commands check their input, ask before
 * destroying anything, and turn a failure into a message and `false`. A backup ends as a file plus
 * a row in `GG_LOG_BF`, and the `XZ` mark on those rows is what deletion later works from. A
 * restore builds and proves the new data apart from the set first, then closes the shared
 * connection, swaps the data in and reopens the connection whether or not the swap succeeded.
 */
#include "administration/account_set_backup.h"

#include "foundation/core/clock.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace administration {

using foundation::Answer;
using foundation::Buttons;
using foundation::Database;
using foundation::DbError;
using foundation::DbKind;
using foundation::MessageIcon;
using foundation::Result;

namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kSection = QStringLiteral("Backup");

// Quotes a name for statements such as `create database`, where a name cannot be a bound value. An
// inner quote is doubled, so `a"b` becomes `"a""b"` and cannot end the name early.
QString delimited(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The path with its links resolved as far as it exists.
QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    // A path that exists resolves fully. If only its folder exists, the folder is resolved and the
    // name appended, so a log row whose file is already gone still compares correctly with the
    // backup folder. With neither present, the path is only made absolute and tidied.
    if (info.exists())
        return info.canonicalFilePath();
    const QFileInfo folder(info.absolutePath());
    if (folder.exists())
        return folder.canonicalFilePath() + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// SQLite finds its side files by the database's name plus a suffix, so a stale one left here could
// be taken as belonging to the next file written under this name. Results are ignored because most
// of these files normally do not exist.
void removeWithJournal(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies a whole SQLite database page by page with SQLite's own backup, which reads one consistent
// state of the source and writes the target in one transaction: a failure leaves the target as
// it was.
Result<void> copySqliteDatabase(const QString& from, const QString& to)
{
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // Set up before the first open because SQLite usually hands back a handle even when opening
    // fails, and that handle must be closed too. Closing a null handle does nothing, so an early
    // return is fine. The error text is copied into the result before the guard runs.
    const auto closeBoth = qScopeGuard([&] {
        sqlite3_close(source);
        sqlite3_close(target);
    });
    if (sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return Result<void>::fail(QString::fromUtf8(sqlite3_errmsg(source)));
    if (sqlite3_open_v2(to.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return Result<void>::fail(QString::fromUtf8(sqlite3_errmsg(target)));
    // Another connection may hold a lock on either file; SQLite then retries for up to 15000 ms
    // before the step reports busy.
    sqlite3_busy_timeout(source, 15000);
    sqlite3_busy_timeout(target, 15000);
    // SQLite records errors of the backup on the target handle, which is why the messages from
    // here on are read from `target`.
    sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
    if (!copy)
        return Result<void>::fail(QString::fromUtf8(sqlite3_errmsg(target)));
    // -1 copies all pages in one call, and completion is reported as SQLITE_DONE, not SQLITE_OK.
    const int stepped = sqlite3_backup_step(copy, -1);
    // Must run even after a failed step: it releases the backup object and rolls back an
    // unfinished write, and the handles cannot be closed properly before it. Both results are
    // tested because a step that ended busy does not make the finish fail.
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        return Result<void>::fail(QString::fromUtf8(sqlite3_errmsg(target)));
    return {};
}

// Runs a PostgreSQL client program as the set's login. Server, login and password go through the
// environment, never the command line, where other users of the computer could read them.
Result<void> runClientProgram(const QString& program, const QStringList& arguments,
                              const foundation::ConnectionParams& params)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), params.host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(params.port));
    environment.insert(QStringLiteral("PGUSER"), params.user);
    // `writeBackup` passes `pg_dump` no database name, so this variable selects the set.
    // `restorePostgres` overrides it with `--dbname`.
    environment.insert(QStringLiteral("PGDATABASE"), params.database);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(params.timeoutSeconds));
    // Drops a password inherited from this program's own environment, so a set without one does
    // not log in with a password meant for something else.
    environment.remove(QStringLiteral("PGPASSWORD"));
    if (!params.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), params.password);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return Result<void>::fail(program + QStringLiteral(": ") + process.errorString());
    // -1 waits without limit; the default of 30 seconds would give up on a large set. The calling
    // thread is blocked meanwhile.
    process.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crashed program counts as
    // failed whatever its code.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return Result<void>::fail(errors.isEmpty() ? program + QStringLiteral(": ") + process.errorString() : errors);
}

// Gives 16 hexadecimal digits. With the prefixes used in `restorePostgres` the names come to 31
// and 32 characters, below the 63 bytes PostgreSQL keeps of a name.
QString uniqueSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace

BackupSettings BackupSettings::read()
{
    // The two fallbacks equal the defaults in the struct, so a settings file without these keys
    // yields the same flags as a fresh `BackupSettings`.
    const foundation::IniFile& ini = foundation::defaultIni();
    BackupSettings s;
    s.local = ini.readBool(kSection, QStringLiteral("lx0"), true);
    s.copyToThisComputer = ini.readBool(kSection, QStringLiteral("lx1"), false);
    s.serverName = ini.readString(kSection, QStringLiteral("ServerName"));
    s.backupName = ini.readString(kSection, QStringLiteral("BackupName"));
    s.backupPath = ini.readString(kSection, QStringLiteral("BackupPath"));
    return s;
}

void BackupSettings::write() const
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeBool(kSection, QStringLiteral("lx0"), local);
    ini.writeBool(kSection, QStringLiteral("lx1"), copyToThisComputer);
    ini.writeString(kSection, QStringLiteral("ServerName"), serverName);
    ini.writeString(kSection, QStringLiteral("BackupName"), backupName);
    ini.writeString(kSection, QStringLiteral("BackupPath"), backupPath);
    ini.save();
}

QString defaultBackupFolder()
{
    return foundation::ProgramFolder::filePath(QStringLiteral("backup"));
}

QString backupFolder(const QString& typed)
{
    // Blank input counts as empty. `" /data/bak "` becomes `/data/bak/`, while a path already
    // ending in a slash is kept as it is.
    QString folder = typed.trimmed().isEmpty() ? defaultBackupFolder() : typed.trimmed();
    if (!folder.endsWith(u'/'))
        folder += QLatin1Char('/');
    return folder;
}

bool isInsideFolder(const QString& file, const QString& folder)
{
    const QString root = resolvedPath(folder);
    // The slash added to the root keeps a sibling out: with root `/data/backup`, the file
    // `/data/backup2/a.bak` does not match. Since links are resolved, a link inside the folder
    // that points elsewhere is also refused.
    return !root.isEmpty() && resolvedPath(file).startsWith(root + QLatin1Char('/'));
}

AccountSetBackup::AccountSetBackup(Database& accountSet, foundation::Prompter& prompter)
    : m_db(accountSet), m_prompter(prompter)
{
}

QString AccountSetBackup::defaultFileName(const QString& accountSetName, const QDate& workingDate)
{
    // For a set named `Main` and 5 March 2024 this gives `Main(20240305).bak`.
    return accountSetName + QLatin1Char('(') + workingDate.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(").bak");
}

QString AccountSetBackup::databaseName() const
{
    return m_db.params().database;
}

bool AccountSetBackup::backup(const QString& fileName, const QString& typedFolder, const QString& computer,
                              const QString& operatorCode)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty()) {
        m_prompter.message(kCaption, QStringLiteral("[备份文件名称]还没有填写呢！"), MessageIcon::Warning);
        return false;
    }
    const QString folder = backupFolder(typedFolder);
    // The program's own folder is made on first use; a folder the operator typed must exist.
    if (typedFolder.trimmed().isEmpty())
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        m_prompter.message(kCaption, QStringLiteral("备份文件存放位置[") + folder + QStringLiteral("]不存在。"),
                           MessageIcon::Warning);
        return false;
    }
    const std::optional<QString> target = foundation::ProgramFolder::confinedPath(folder, name);
    if (!target) {
        m_prompter.message(kCaption, QStringLiteral("备份文件名称[") + name + QStringLiteral("]不合法！"),
                           MessageIcon::Warning);
        return false;
    }
    // The file is written first and logged second, so a failed write leaves no log row.
    // `writeBackup` returns its failure, which is rethrown as `DbError` to take the same path as a
    // failing insert.
    const Result<void> done = foundation::reportFailure(kCaption, QStringLiteral("数据备份失败，原因："), [&] {
        foundation::BusyCursor busy(m_prompter);
        if (const Result<void> written = writeBackup(*target); !written)
            throw DbError(written.message());
        // The computer name is cut to 30 characters and the operator code to 10. `XZ` starts as
        // 'F', so a new backup is not picked up by `deleteBackups` until it is ticked.
        m_db.exec(
            QStringLiteral("insert into GG_LOG_BF (BF_TIME,BF_FILE,JQH,CZY,XZ) values (:t,:f,:j,:c,'F')"),
            {{"t", foundation::clock().now()}, {"f", *target}, {"j", computer.left(30)}, {"c", operatorCode.left(10)}});
    });
    if (!done)
        return false;
    m_prompter.message(kCaption, QStringLiteral("数据备份成功！"));
    return true;
}

Result<void> AccountSetBackup::writeBackup(const QString& target)
{
    // Written beside the target and put in its place when complete, so that a failed backup never
    // leaves a file that looks like one.
    const QString part = target + QStringLiteral(".part");
    // Clears what an interrupted earlier run may have left; the SQLite copy would otherwise open
    // that leftover as its target.
    removeWithJournal(part);
    Result<void> written;
    if (m_db.kind() == DbKind::SQLite)
        written = copySqliteDatabase(m_db.params().database, part);
    else
        written =
            runClientProgram(QStringLiteral("pg_dump"),
                             {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part}, m_db.params());
    if (!written) {
        removeWithJournal(part);
        return written;
    }
    // `QFile::rename` does not overwrite, so an existing backup of the same name has to go first.
    // This happens only once the new file is complete.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        removeWithJournal(part);
        return Result<void>::fail(QStringLiteral("无法替换文件") + target);
    }
    if (!QFile::rename(part, target)) {
        removeWithJournal(part);
        return Result<void>::fail(QStringLiteral("无法写入文件") + target);
    }
    return {};
}

Result<QList<BackupLogRow>> AccountSetBackup::readLog()
{
    return foundation::reportFailure(kCaption, [&] {
        QList<BackupLogRow> rows;
        // `ID` settles the order of rows with equal times. The values are read by position below,
        // so the column list and the `append` must change together.
        QSqlQuery q =
            m_db.exec(QStringLiteral("select ID, BF_TIME, BF_FILE, JQH, CZY, XZ from GG_LOG_BF order by BF_TIME, ID"));
        while (q.next())
            rows.append({q.value(0), foundation::toDateTime(q.value(1)), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toString() == u"T"});
        return rows;
    });
}

// The result says only that the statement ran; an `id` matching no row is not noticed.
bool AccountSetBackup::setTicked(const QVariant& id, bool ticked)
{
    return foundation::reportFailure(kCaption,
                                     [&] {
                                         m_db.exec(
                                             QStringLiteral("update GG_LOG_BF set XZ=:x where ID=:id"),
                                             {{"x", ticked ? QStringLiteral("T") : QStringLiteral("F")}, {"id", id}});
                                     })
        .ok();
}

bool AccountSetBackup::tickAll(bool ticked)
{
    return foundation::reportFailure(kCaption,
                                     [&] {
                                         m_db.exec(QStringLiteral("update GG_LOG_BF set XZ=:x"),
                                                   {{"x", ticked ? QStringLiteral("T") : QStringLiteral("F")}});
                                     })
        .ok();
}

bool AccountSetBackup::deleteBackups(const QString& typedFolder)
{
    const QString folder = backupFolder(typedFolder);
    const auto ticked = foundation::reportFailure(kCaption, [&] {
        // The rows are collected before anything is deleted, so the checks, the question and the
        // deletion all work on the same list.
        QList<std::pair<QVariant, QString>> rows;
        // From the last row to the first.
        QSqlQuery q =
            m_db.exec(QStringLiteral("select ID, BF_FILE from GG_LOG_BF where XZ='T' order by BF_TIME desc, ID desc"));
        while (q.next())
            rows.append({q.value(0), q.value(1).toString()});
        return rows;
    });
    if (!ticked)
        return false;
    // Only files of the backup folder are deleted: a log row may name any path.
    for (const auto& [id, file] : *ticked) {
        // The whole list is checked before the question, so one stray file stops the command while
        // everything is still in place.
        if (!isInsideFolder(file, folder)) {
            m_prompter.message(kCaption,
                               QStringLiteral("备份文件[") + file + QStringLiteral("]不在备份文件存放位置[") + folder +
                                   QStringLiteral("]中，不能删除！"),
                               MessageIcon::Warning);
            return false;
        }
    }
    if (m_prompter.ask(QStringLiteral("提示"), QStringLiteral("您确信要删除吗?"), Buttons::YesNo, Answer::No) !=
        Answer::Yes)
        return false;
    return foundation::reportFailure(
               kCaption,
               [&] {
                   // Each file goes before its row, so a file that cannot be removed keeps its row
                   // and ends the loop; rows handled earlier stay deleted.
                   for (const auto& [id, file] : *ticked) {
                       QFile backupFile(file);
                       // A file that is already missing is no error, which lets its log row be
                       // cleared.
                       if (backupFile.exists() && !backupFile.remove())
                           throw DbError(file + QStringLiteral(": ") + backupFile.errorString());
                       m_db.exec(QStringLiteral("delete from GG_LOG_BF where ID=:id"), {{"id", id}});
                   }
               })
        .ok();
}

bool AccountSetBackup::restore(const QString& file)
{
    const QString path = file.trimmed();
    if (path.isEmpty()) {
        m_prompter.message(kCaption, QStringLiteral("请选择备件文件！"));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        m_prompter.message(kCaption, QStringLiteral("备件文件[") + path + QStringLiteral("]不存在！"));
        return false;
    }
    if (m_prompter.ask(QStringLiteral("提示"),
                       QStringLiteral("执行恢复后，当前数据库[") + databaseName() +
                           QStringLiteral("]的数据将被删除！\n\n您确信要恢复吗?"),
                       Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    Result<void> restored;
    {
        foundation::BusyCursor busy(m_prompter);
        // An absolute path does not depend on the working directory, and `pg_restore` cannot
        // mistake it for an option as it could a name beginning with a dash.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        restored = m_db.kind() == DbKind::SQLite ? restoreSqlite(absolute) : restorePostgres(absolute);
    }
    if (!restored) {
        m_prompter.message(kCaption, QStringLiteral("数据恢复失败！原因：") + restored.message(), MessageIcon::Warning);
        return false;
    }
    m_prompter.message(kCaption, QStringLiteral("数据恢复成功！"));
    return true;
}

Result<void> AccountSetBackup::restoreSqlite(const QString& file)
{
    // The backup is copied beside the set and checked there; only a sound copy replaces the set,
    // in one write, so a damaged file or a failure midway leaves the set as it was.
    const QString setFile = m_db.params().database;
    const QString copy = setFile + QStringLiteral(".restore");
    // `QFile::copy` refuses to overwrite, so a leftover copy would make each later restore fail.
    removeWithJournal(copy);
    const auto removeCopy = qScopeGuard([&] { removeWithJournal(copy); });
    {
        QFile source(file);
        if (!source.copy(copy))
            return Result<void>::fail(source.errorString());
    }
    {
        // The block closes this connection before the copy is read again and, at the end, removed.
        auto checked = Database::openSqlite(copy);
        if (!checked)
            return checked.failure();
        try {
            QSqlQuery q = checked.value()->exec(QStringLiteral("pragma integrity_check"));
            QStringList problems;
            while (q.next())
                problems << q.value(0).toString();
            // A sound database answers with exactly one row, `ok`; a damaged one lists its
            // problems. Comparing the whole list also rejects an empty answer.
            if (problems != QStringList{QStringLiteral("ok")})
                return Result<void>::fail(problems.join(u'\n'));
        } catch (const DbError& e) {
            return Result<void>::fail(e.message());
        }
    }
    // The set's own connection must let go of the file, or its locks could block the overwrite.
    m_db.close();
    const Result<void> copied = copySqliteDatabase(copy, setFile);
    // Reopens even after a failed copy, so the program goes on with the old set. A copy failure is
    // reported ahead of a reopen failure.
    const Result<void> reopened = m_db.reopen();
    if (!copied)
        return copied;
    return reopened;
}

Result<void> AccountSetBackup::restorePostgres(const QString& file)
{
    // The backup goes into a new database first; only when it is complete there does it take the
    // set's name, both renames in one transaction, and the old database is dropped.
    const foundation::ConnectionParams params = m_db.params();
    foundation::ConnectionParams maintenance = params;
    // A database cannot be renamed or dropped from a connection to itself, so these statements run
    // from the maintenance database.
    maintenance.database = QStringLiteral("postgres");
    auto opened = Database::open(maintenance);
    if (!opened)
        return opened.failure();
    Database& server = *opened.value();
    const QString restoring = QStringLiteral("korrin_restore_") + uniqueSuffix();
    const QString replaced = QStringLiteral("korrin_replaced_") + uniqueSuffix();
    try {
        // `template0` accepts an explicit encoding and carries no local additions that could clash
        // with the restored objects.
        server.exec(QStringLiteral("create database ") + delimited(restoring) +
                    QStringLiteral(" encoding 'UTF8' template template0"));
    } catch (const DbError& e) {
        return Result<void>::fail(e.message());
    }
    const Result<void> restored = runClientProgram(
        QStringLiteral("pg_restore"),
        {QStringLiteral("--dbname=") + restoring, QStringLiteral("--no-owner"), QStringLiteral("--no-acl"),
         QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"), file},
        params);
    if (!restored) {
        // `tryExec` keeps a failed clean-up from hiding the reason the restore failed.
        server.tryExec(QStringLiteral("drop database ") + delimited(restoring));
        return restored;
    }
    // PostgreSQL refuses to rename a database that has sessions, this program's included. Closing
    // only now keeps the set usable while the restore runs.
    m_db.close();
    QString swapFailure;
    try {
        foundation::Transaction tx(server);
        // The old database must give up the name before the new one can take it.
        server.exec(QStringLiteral("alter database ") + delimited(params.database) + QStringLiteral(" rename to ") +
                    delimited(replaced));
        server.exec(QStringLiteral("alter database ") + delimited(restoring) + QStringLiteral(" rename to ") +
                    delimited(params.database));
        tx.commit();
    } catch (const DbError& e) {
        // Kept rather than returned, because the clean-up and the reopening below must still
        // happen.
        swapFailure = e.message();
    }
    // Drops whichever database lost: the restored one after a failed swap, else the old one. `drop
    // database` cannot run inside a transaction, so it waits until the swap's has ended. Failing
    // to drop the old one is only logged, since the set is already replaced.
    if (!swapFailure.isEmpty())
        server.tryExec(QStringLiteral("drop database ") + delimited(restoring));
    else if (!server.tryExec(QStringLiteral("drop database ") + delimited(replaced)))
        qWarning("the replaced account-set database %s could not be dropped", qPrintable(replaced));
    const Result<void> reopened = m_db.reopen();
    if (!swapFailure.isEmpty())
        return Result<void>::fail(swapFailure);
    return reopened;
}

} // namespace administration
