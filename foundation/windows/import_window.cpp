/*
 * Lets the operator pair the columns of an Excel sheet with the fields of a grid and then appends
 * the sheet's rows to that grid. The pairs live in the `m_mapping` data set, which the grid shows
 * through `MappingModel`; edits in the cells and changes made by the buttons go to the same rows
 * and come back to the view as the data set's signals. `openSource` supplies the sheet, whose
 * captions `SourceChooser` offers as choices. `importData` needs that sheet, so a workbook has to
 * be opened first; saving or clearing the definition does not need one.
 */
#include "foundation/windows/import_window.h"

#include "foundation/core/prompter.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("提示");
const QString kXh = QStringLiteral("XH");
const QString kItem = QStringLiteral("ZDMC");
const QString kSource = QStringLiteral("BL");
// Holds the text "T" or "F", not a boolean.
const QString kTick = QStringLiteral("XZ");

/// The mapping rows as the grid shows them: order and item read-only, the sheet column chosen, the
/// tick a check box.
class MappingModel final : public QAbstractTableModel
{
public:
    // Relays each change signal of the data set as the matching model call, so code that changes
    // the rows directly, such as `tickAll` and `clearDefinition`, needs no call to refresh the
    // grid.
    MappingModel(DataSet& mapping, QObject* parent) : QAbstractTableModel(parent), m_mapping(mapping)
    {
        // Qt needs the begin call before the rows change and the end call after it, hence a pair
        // of signals for each kind of change; a missing half would leave the view with stale
        // indexes.
        connect(&mapping, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(&mapping, &DataSet::resetDone, this, [this] { endResetModel(); });
        connect(&mapping, &DataSet::aboutToAppend, this, [this](int row) { beginInsertRows({}, row, row); });
        connect(&mapping, &DataSet::appended, this, [this] { endInsertRows(); });
        connect(&mapping, &DataSet::aboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(&mapping, &DataSet::removed, this, [this] { endRemoveRows(); });
        // Announces the whole row, columns 0 to 3, whichever field changed: the signal's second
        // argument is ignored, so no translation from data set fields to grid columns is needed.
        connect(&mapping, &DataSet::valueChanged, this, [this](int row, int) {
            emit dataChanged(index(row, 0), index(row, TFormImportData::ColumnCount - 1));
        });
    }

    // A table has no child rows, so a valid parent gets 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_mapping.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : TFormImportData::ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int row = index.row();
        // The tick column answers the check-state role alone; for the display role it gives
        // nothing, so that no "T" or "F" is drawn beside the box.
        if (index.column() == TFormImportData::TickColumn)
            return role == Qt::CheckStateRole ? QVariant(ticked(row) ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (index.column()) {
        case TFormImportData::XhColumn:
            return m_mapping.value(row, kXh);
        case TFormImportData::ItemColumn:
            return m_mapping.value(row, kItem);
        case TFormImportData::SourceColumn:
            return m_mapping.value(row, kSource).toString();
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        // The view sends the new check state as a number: `Qt::Checked` stores "T", any other
        // state "F".
        if (index.column() == TFormImportData::TickColumn && role == Qt::CheckStateRole) {
            setTick(index.row(), value.toInt() == Qt::Checked);
            return true;
        }
        if (index.column() == TFormImportData::SourceColumn && role == Qt::EditRole) {
            // Choosing a sheet column ticks the row; clearing the choice unticks it.
            const QString source = value.toString();
            // A cleared choice is stored as a null value, not as an empty string.
            m_mapping.setValue(index.row(), kSource, source.isEmpty() ? QVariant() : QVariant(source));
            // Each `setValue` is announced through `valueChanged`, so the check box follows the
            // chosen column without a `dataChanged` here.
            setTick(index.row(), !source.isEmpty());
            return true;
        }
        return false;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        switch (section) {
        case TFormImportData::XhColumn:
            return QStringLiteral("序号");
        case TFormImportData::ItemColumn:
            return QStringLiteral("导入项目");
        case TFormImportData::SourceColumn:
            return QStringLiteral("数据源文件表栏");
        case TFormImportData::TickColumn:
            return QStringLiteral("选择");
        default:
            return {};
        }
    }

    // The view offers an editor or a toggle only where these flags allow it, so they must agree
    // with the two cases `setData` accepts.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (index.column() == TFormImportData::SourceColumn)
            f |= Qt::ItemIsEditable;
        if (index.column() == TFormImportData::TickColumn)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

private:
    // Just the exact text "T" counts as ticked; null, "F" or a lower-case "t" shows as unticked.
    bool ticked(int row) const { return m_mapping.value(row, kTick).toString() == u"T"; }
    void setTick(int row, bool on) { m_mapping.setValue(row, kTick, on ? QStringLiteral("T") : QStringLiteral("F")); }

    // A reference, not a copy: the data set must outlive this model, which is why the window's
    // destructor deletes the grid itself.
    DataSet& m_mapping;
};

/// The sheet column is chosen from the captions of the opened sheet, or left empty.
class SourceChooser final : public QStyledItemDelegate
{
public:
    // Takes a function instead of a list, so that the captions are fetched anew for each editor
    // and a workbook opened later is offered without replacing the delegate.
    SourceChooser(std::function<QStringList()> choices, QObject* parent)
        : QStyledItemDelegate(parent), m_choices(std::move(choices))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        // The empty first entry is how a choice is cleared; it is also the sole entry while no
        // sheet is open.
        box->addItem(QString());
        box->addItems(m_choices());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // `findText` gives -1 for a caption the opened sheet does not have; `max(0, -1)` is 0, so
        // the box then starts on the empty entry.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Goes through the model's `setData` rather than to the data set, so that the tick follows
        // the choice.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    std::function<QStringList()> m_choices;
};

} // namespace

// Builds the window even when the mapping cannot be loaded; `m_opened` carries the result, and the
// caller must check it before showing the window, as `CreateForGrid` does.
TFormImportData::TFormImportData(const QString& target, DataSet& rows, QList<ExcelColumn> columns, QWidget* parent)
    : QDialog(parent), m_target(target), m_rows(rows), m_columns(std::move(columns)), m_source(new QLineEdit(this)),
      m_grid(new QTableView(this))
{
    setWindowTitle(QStringLiteral("导入外部数据"));
    m_opened = loadImportMapping(m_mapping, m_target, m_columns);

    auto* note =
        new QLabel(QStringLiteral("[数据源文件]必须是Excel文件，它的第1个工作表的表名是[Sheet1]；该工作表中"
                                  "第1行是表栏，第2行开始是数据，数据行中不能有空行。在点击[导入]前，务必先关闭"
                                  "[数据源文件]，否则不能成功导入。"),
                   this);
    note->setWordWrap(true);
    m_source->setObjectName(QStringLiteral("source"));
    // The path is set by `openSource` alone, so it cannot be edited into one that was never tried.
    m_source->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QPushButton::clicked, this, &TFormImportData::browseSource);

    m_grid->setObjectName(QStringLiteral("grid"));
    // The grid is the model's parent, so deleting the grid in the destructor deletes the model
    // too.
    m_grid->setModel(new MappingModel(m_mapping, m_grid));
    m_grid->setItemDelegateForColumn(SourceColumn, new SourceChooser([this] { return sourceColumns(); }, m_grid));
    // Includes the trigger for a change of the current cell, so the column chooser opens on a
    // single click or on arrival by keyboard.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (const auto& [column, width] :
         {std::pair{XhColumn, 50}, std::pair{ItemColumn, 160}, std::pair{SourceColumn, 200}})
        m_grid->setColumnWidth(column, width);

    auto* all = new QPushButton(QStringLiteral("全选"), this);
    auto* none = new QPushButton(QStringLiteral("全撤"), this);
    auto* save = new QPushButton(QStringLiteral("保存定义[&S]"), this);
    auto* clear = new QPushButton(QStringLiteral("清空定义[&D]"), this);
    auto* importButton = new QPushButton(QStringLiteral("导入[&I]"), this);
    all->setObjectName(QStringLiteral("tickAll"));
    none->setObjectName(QStringLiteral("untickAll"));
    save->setObjectName(QStringLiteral("save"));
    clear->setObjectName(QStringLiteral("clear"));
    importButton->setObjectName(QStringLiteral("import"));
    // Lambdas give the two buttons their fixed values; connected directly, `tickAll` would take
    // the signal's own `checked` argument, which is false for these buttons.
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(save, &QPushButton::clicked, this, &TFormImportData::saveDefinition);
    connect(clear, &QPushButton::clicked, this, &TFormImportData::clearDefinition);
    connect(importButton, &QPushButton::clicked, this, &TFormImportData::importData);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("数据源文件："), this));
    file->addWidget(m_source, 1);
    file->addWidget(browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(clear);
    buttons->addWidget(importButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(file);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(600, 480);
}

TFormImportData::~TFormImportData()
{
    // The grid's model reads the mapping rows, which go before the child widgets would.
    delete m_grid;
}

// Blocks until the window is closed. True means that the window was shown, not that rows were
// imported.
bool TFormImportData::CreateForGrid(const QString& target, DataSet& rows, const QList<ExcelColumn>& columns,
                                    QWidget* parent, ImportRowCheck check)
{
    TFormImportData form(target, rows, columns, parent);
    if (!form.opened())
        return false;
    // Must be set before `exec`, since `importData` reads it while the window runs.
    form.rowCheck = std::move(check);
    form.exec();
    return true;
}

QStringList TFormImportData::sourceColumns() const
{
    return m_sheet ? m_sheet->captions : QStringList();
}

void TFormImportData::browseSource()
{
    const std::optional<QString> path = prompter().openFileName(QStringLiteral("选择数据源"), m_source->text(),
                                                                QStringLiteral("Excel files (*.xlsx *.xls)"));
    // A cancelled file dialog gives no path and leaves the sheet opened earlier in use.
    if (path && !path->isEmpty())
        openSource(*path);
}

// Replaces the current sheet. The mapping rows are not touched, so choices made for one workbook
// remain when another is opened.
void TFormImportData::openSource(const QString& path)
{
    // Dropped before the checks: when one of them fails, no sheet is left, and `importData`
    // refuses instead of importing from the previous file under the new path.
    m_sheet.reset();
    m_source->setText(path);
    // A folder fails this test as well as a missing path.
    if (!QFileInfo(path).isFile()) {
        prompter().message(kCaption, QStringLiteral("[数据源文件]不存在！"), MessageIcon::Warning);
        return;
    }
    Result<ExcelSheet> read = readExcelSheet(path);
    if (!read) {
        prompter().message(kCaption,
                           QStringLiteral("打开数据源文件失败！\n\n失败原因：") + read.message() +
                               QStringLiteral("\n\n解决方法：请先关闭[") + path + QStringLiteral("]，然后再尝试导入!"),
                           MessageIcon::Warning);
        return;
    }
    // A sheet that was read but has no captions offers nothing to map, so it is refused like a
    // failed read.
    if (read->captions.isEmpty()) {
        prompter().message(kCaption, QStringLiteral("[数据源文件]无数据！"), MessageIcon::Warning);
        return;
    }
    // Reached after the checks have passed, so a sheet held here has at least one caption.
    m_sheet = std::move(read).value();
}

// Changes the ticks alone: a row without a chosen sheet column is ticked too, unlike the tick that
// follows a choice in the grid.
void TFormImportData::tickAll(bool ticked)
{
    for (int row = 0; row < m_mapping.rowCount(); ++row)
        m_mapping.setValue(row, kTick, ticked ? QStringLiteral("T") : QStringLiteral("F"));
}

void TFormImportData::saveDefinition()
{
    saveImportMapping(m_mapping);
}

void TFormImportData::clearDefinition()
{
    // Runs from the last row up because a removal shifts the rows after it. With three rows it
    // removes 2, 1 and 0; counting up would remove 0, then skip the row that moved into its place.
    for (int row = m_mapping.rowCount() - 1; row >= 0; --row)
        m_mapping.remove(row);
}

void TFormImportData::importData()
{
    if (!m_sheet) {
        prompter().message(kCaption, QStringLiteral("请先选择[数据源文件]！"), MessageIcon::Warning);
        return;
    }
    // No is the default answer, so an unthinking Enter imports nothing.
    if (prompter().ask(kCaption, QStringLiteral("您确信要导入数据吗?"), Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    // Works from the mapping as it stands in the grid, so unsaved changes to the definition count.
    const Result<int> imported = importSheetRows(*m_sheet, m_mapping, m_columns, m_rows, rowCheck);
    if (!imported) {
        // The failure names a field when it concerns one; the mapping row of that field is
        // selected before the message, so the operator sees which item is meant. Case is ignored
        // in the match.
        const QString field = imported.failure().field;
        if (!field.isEmpty())
            m_grid->selectRow(m_mapping.locate(QStringLiteral("ZD"), field, Qt::CaseInsensitive));
        prompter().message(kCaption, imported.message(), MessageIcon::Warning);
        return;
    }
    // The window stays open after a success, and a further click asks again and imports the rows
    // once more.
    prompter().message(kCaption, QStringLiteral("导入成功！"));
}

} // namespace foundation
