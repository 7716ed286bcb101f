/*
 * Shows the backup log in a table and hands ticking, deleting and restoring to AccountSetBackup. A
 * click on a check box travels from the view through the model's setData and onTick to tickRow,
 * which stores the tick first and then changes the shown row. Bulk ticking, deletion and restore
 * end in a fresh read of the log instead. Without a main connection there is no backup object, and
 * the grid stays empty.
 */
#include "administration/windows/restore_window.h"

#include "foundation/core/prompter.h"
#include "foundation/session/data_module.h"

#include <QAbstractTableModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace administration {

/// The backup log as the grid shows it: the tick as a check box, every other column read-only.
class BackupLogModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Set by the window after construction; while it is empty, setData refuses every tick.
    std::function<void(int row, bool ticked)> onTick;

    void setRows(QList<BackupLogRow> rows)
    {
        // The reset makes the view drop its indexes and selection, as the new list may differ in
        // rows and length.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<BackupLogRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : TFormZT_Restore::ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const BackupLogRow& row = m_rows.at(index.row());
        // The tick cell answers the check-state role alone, so no text is drawn beside the box.
        if (index.column() == TFormZT_Restore::TickColumn)
            return role == Qt::CheckStateRole ? (row.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case TFormZT_Restore::TimeColumn:
            return row.time.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        case TFormZT_Restore::FileColumn:
            return row.file;
        case TFormZT_Restore::ComputerColumn:
            return row.computer;
        case TFormZT_Restore::OperatorColumn:
            return row.operatorCode;
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != TFormZT_Restore::TickColumn || role != Qt::CheckStateRole || !onTick)
            return false;
        // The row itself is not changed here: the shown tick changes when the callback reaches
        // setTicked, so a tick that could not be stored does not appear. Qt::Checked is 2, so a
        // value of 2 passes true and 0 passes false.
        onTick(index.row(), value.toInt() == Qt::Checked);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // Without this flag the view's delegate ignores clicks on the check box and setData is not
        // reached.
        if (index.column() == TFormZT_Restore::TickColumn)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        static const char* const captions[] = {"选择", "备份时间", "备份文件", "机器号", "操作员"};
        // The captions follow the order of the Column enum, one for each of its 5 columns; a
        // column added there needs a caption too, or this index runs past the array.
        return section >= 0 && section < TFormZT_Restore::ColumnCount ? QString::fromUtf8(captions[section])
                                                                      : QVariant();
    }

    void setTicked(int row, bool ticked)
    {
        // The row is not checked here; tickRow has tested the range before it calls this.
        m_rows[row].ticked = ticked;
        emit dataChanged(index(row, 0), index(row, 0));
    }

private:
    QList<BackupLogRow> m_rows;
};

TFormZT_Restore::TFormZT_Restore(QWidget* parent)
    : QDialog(parent), m_model(new BackupLogModel(this)), m_grid(new QTableView(this)), m_file(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("数据恢复"));
    if (foundation::Database* db = foundation::dm().mainConnection())
        m_backup = std::make_unique<AccountSetBackup>(*db, foundation::prompter());
    m_grid->setObjectName(QStringLiteral("grid"));
    m_file->setObjectName(QStringLiteral("file"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(FileColumn, 320);
    m_model->onTick = [this](int row, bool ticked) { tickRow(row, ticked); };
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });

    auto* none = new QPushButton(QStringLiteral("全撤"), this);
    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* remove = new QPushButton(QStringLiteral("删除备份日志及文件[&D]"), this);
    auto* browseButton = new QPushButton(QStringLiteral("浏览..."), this);
    auto* restoreButton = new QPushButton(QStringLiteral("恢复[&H]"), this);
    auto* quit = new QPushButton(QStringLiteral("退出[&E]"), this);
    connect(none, &QPushButton::clicked, this, [this] { Choice(false); });
    connect(all, &QPushButton::clicked, this, [this] { Choice(true); });
    connect(remove, &QPushButton::clicked, this, &TFormZT_Restore::BitBtn5Click);
    connect(browseButton, &QPushButton::clicked, this, &TFormZT_Restore::browse);
    connect(restoreButton, &QPushButton::clicked, this, &TFormZT_Restore::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(none);
    logButtons->addWidget(all);
    logButtons->addStretch(1);
    logButtons->addWidget(remove);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browseButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("备件文件："), fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(restoreButton);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(logButtons);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(640, 420);

    // Comes last because it needs both the model and the backup object: it unticks the whole log,
    // then fills the grid for the first time.
    Choice(false);
}

AccountSetBackup* TFormZT_Restore::backup()
{
    return m_backup.get();
}

const QList<BackupLogRow>& TFormZT_Restore::rows() const
{
    return m_model->rows();
}

void TFormZT_Restore::reload()
{
    if (!backup())
        return;
    auto log = backup()->readLog();
    // A log that cannot be read shows as an empty grid, not as the rows of the previous read.
    m_model->setRows(log ? std::move(log).value() : QList<BackupLogRow>());
}

void TFormZT_Restore::Choice(bool ticked)
{
    if (backup())
        backup()->tickAll(ticked);
    reload();
}

void TFormZT_Restore::tickRow(int row, bool ticked)
{
    // The tests run left to right: the range check guards at(row), and the store comes last,
    // naming the row by its id rather than its grid position. A refused store leaves the grid and
    // the file box as they were.
    if (!backup() || row < 0 || row >= rows().size() || !backup()->setTicked(rows().at(row).id, ticked))
        return;
    m_model->setTicked(row, ticked);
    // After several ticks the box holds the file ticked last; unticking does not clear it.
    if (ticked)
        m_file->setText(rows().at(row).file);
}

void TFormZT_Restore::chooseRow(int row)
{
    if (row >= 0 && row < rows().size())
        m_file->setText(rows().at(row).file);
}

void TFormZT_Restore::BitBtn5Click()
{
    if (!backup())
        return;
    backup()->deleteBackups(BackupSettings::read().backupPath);
    reload();
}

void TFormZT_Restore::browse()
{
    // A cancelled chooser gives no value and leaves the file box unchanged.
    if (const std::optional<QString> chosen = foundation::prompter().openFileName(
            QStringLiteral("选择备份文件"), defaultBackupFolder(), QStringLiteral("备份文件 (*.bak)")))
        m_file->setText(*chosen);
}

void TFormZT_Restore::BitBtn1Click()
{
    if (!backup())
        return;
    backup()->restore(m_file->text());
    Choice(false);
}

} // namespace administration
