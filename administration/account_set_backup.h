#pragma once
// Backup and restore of the account set the operator is logged in to, and the backup log
// `GG_LOG_BF`: the work of the windows `TFormZT_Backup` and `TFormZT_Restore`, kept free of widgets.
// A SQLite set is copied through SQLite's own backup, which reads a consistent state while the set is
// open; a PostgreSQL set is written by `pg_dump` and brought back by `pg_restore` into a new
// database that then takes the set's name. Either way a restore replaces the set whole or not at
// all.

#include "foundation/db/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace foundation {
class Database;
class Prompter;
} // namespace foundation

namespace administration {

/// Section `Backup` of the settings file.
struct BackupSettings
{
    bool local = true;               ///< `lx0`
    bool copyToThisComputer = false; ///< `lx1`
    QString serverName;              ///< `ServerName`
    QString backupName;              ///< `BackupName`
    QString backupPath;              ///< `BackupPath`; empty means the program's "backup" folder

    static BackupSettings read();
    void write() const;
};

/// The program's "backup" folder.
QString defaultBackupFolder();
/// The backup folder a typed folder stands for: itself, or the program's "backup" folder when
/// empty; always ending with "/".
QString backupFolder(const QString& typed);
/// True when `file` lies inside `folder` (both taken with links resolved).
bool isInsideFolder(const QString& file, const QString& folder);

/// One row of the backup log `GG_LOG_BF`.
struct BackupLogRow
{
    QVariant id;
    QDateTime time;       ///< `BF_TIME`
    QString file;         ///< `BF_FILE`
    QString computer;     ///< `JQH`
    QString operatorCode; ///< `CZY`
    bool ticked = false;  ///< `XZ`
};

class AccountSetBackup
{
public:
    /// Works on `accountSet`, whose connection a restore closes and opens again.
    AccountSetBackup(foundation::Database& accountSet, foundation::Prompter& prompter);

    /// The proposed file name: the account-set name, the working date as yyyymmdd in parentheses,
    /// and ".bak".
    static QString defaultFileName(const QString& accountSetName, const QDate& workingDate);

    /// The backup command: checks the name and folder, writes the file and logs it in `GG_LOG_BF`
    /// with `computer` and `operatorCode`; shows "数据备份成功！" or the refusal or failure.
    bool backup(const QString& fileName, const QString& typedFolder, const QString& computer,
                const QString& operatorCode);

    /// Deletes the ticked log rows (`XZ` "T") and their files, after the question. A ticked file
    /// outside `typedFolder` (the setting `BackupPath`) is refused, and then nothing is deleted.
    bool deleteBackups(const QString& typedFolder);

    /// The restore command: after the question, replaces the set by the backup in `file`, whole or
    /// not at all, and opens the connection on it again. Shows "数据恢复成功！" or the refusal or
    /// failure.
    bool restore(const QString& file);

    /// The backup log in `BF_TIME` order; a failure is shown.
    foundation::Result<QList<BackupLogRow>> readLog();
    /// Ticks or unticks one log row, written at once; false after a failure, which is shown.
    bool setTicked(const QVariant& id, bool ticked);
    /// Ticks or unticks every log row.
    bool tickAll(bool ticked);

    /// The name the restore question gives the set: its database name or its file.
    QString databaseName() const;

private:
    foundation::Result<void> writeBackup(const QString& target);
    foundation::Result<void> restoreSqlite(const QString& file);
    foundation::Result<void> restorePostgres(const QString& file);

    foundation::Database& m_db;
    foundation::Prompter& m_prompter;
};

} // namespace administration
