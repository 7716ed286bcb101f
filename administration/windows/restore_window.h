#pragma once
// The restore window "数据恢复": the backup log with its ticks, the deletion of ticked backups, and
// the restore from a chosen backup file. The work is `AccountSetBackup`'s; this binds it.

#include "administration/account_set_backup.h"

#include <QDialog>

class QLineEdit;
class QTableView;

namespace administration {

class BackupLogModel;

class TFormZT_Restore : public QDialog
{
    Q_OBJECT
public:
    /// The grid's columns.
    enum Column { TickColumn, TimeColumn, FileColumn, ComputerColumn, OperatorColumn, ColumnCount };

    /// On the account set logged in to; every log row starts unticked.
    explicit TFormZT_Restore(QWidget* parent = nullptr);

    /// "全选" (true) and "全撤" (false): ticks or unticks every row.
    void Choice(bool ticked);
    /// Ticks or unticks one row; a ticked row's file goes into the file box.
    void tickRow(int row, bool ticked);
    /// A double click on a row: its file goes into the file box.
    void chooseRow(int row);
    /// "删除备份日志及文件[&D]": deletes the ticked backups of the backup folder with their rows.
    void BitBtn5Click();
    /// "浏览...": a backup file for the file box.
    void browse();
    /// "恢复[&H]": restores the set from the file of the file box.
    void BitBtn1Click();

    QTableView* grid() const { return m_grid; }
    QLineEdit* file() const { return m_file; }
    const QList<BackupLogRow>& rows() const;

private:
    /// Reads the log again.
    void reload();
    AccountSetBackup* backup();

    std::unique_ptr<AccountSetBackup> m_backup;
    BackupLogModel* m_model;
    QTableView* m_grid;
    QLineEdit* m_file;
};

} // namespace administration
