/*
 * Lets the operator assign shortcut keys to commands in a grid, one range of commands at a time,
 * and print or export the list. The grid's model is a thin layer over the rows held by
 * m_definitions: edits go straight into that data set, the combined key text is recomputed, and
 * the data set's signals make the view repaint. Nothing is written until the save button is
 * pressed, and leaving with pending changes asks first. The function at the end runs the dialog
 * and then reloads the caller's hot keys.
 */
#include "foundation/windows/hot_key_window.h"

#include "foundation/core/prompter.h"
#include "foundation/display/hot_keys.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/windows/report_print.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace foundation {
namespace {

struct GridColumn
{
    // Serves as the grid's heading and also as the field name in the table that gridRows() builds,
    // so captions must differ from one another.
    QString caption;
    QString field; ///< field of `GG_KEY_HOT` behind the column
};

// The position in the list is the grid's column number, so the entries must follow the order of
// the dialog's column constants, and there must be ColumnCount of them.
const QList<GridColumn>& gridColumns()
{
    static const QList<GridColumn> columns{
        {QStringLiteral("序号"), QStringLiteral("XH")},       {QStringLiteral("命令"), QStringLiteral("ITEM")},
        {QStringLiteral("Ctrl"), QStringLiteral("CTRL")},     {QStringLiteral("Alt"), QStringLiteral("ALT")},
        {QStringLiteral("Shift"), QStringLiteral("SHIFT")},   {QStringLiteral("其它"), QStringLiteral("KEY_VALUE")},
        {QStringLiteral("热键"), QStringLiteral("KEY_LIST")},
    };
    return columns;
}

// The fields behind these columns hold "T" for a ticked box; any other value, null included, shows
// as unticked.
bool isCheckColumn(int column)
{
    return column == TFormHotKeyDef::CtrlColumn || column == TFormHotKeyDef::AltColumn ||
           column == TFormHotKeyDef::ShiftColumn;
}

/// The hot-key rows as the grid shows them: modifiers as check boxes, the key by its name.
class HotKeyGridModel final : public QAbstractTableModel
{
public:
    // Keeps references to both data sets without owning them, so the model must be gone before
    // they are.
    HotKeyGridModel(DataSet& keys, const DataSet& keyList, QObject* parent)
        : QAbstractTableModel(parent), m_keys(keys), m_keyList(keyList)
    {
        // Both halves of a reset are passed on, so the view lets go of its old indexes before the
        // rows change and reads the new ones only when they are complete.
        connect(&keys, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
        connect(&keys, &DataSet::resetDone, this, [this] { endResetModel(); });
        // Reports the whole row, because a change of one modifier or of the key also changes the
        // combined text in the last column.
        connect(&keys, &DataSet::valueChanged, this,
                [this](int row) { emit dataChanged(index(row, 0), index(row, TFormHotKeyDef::ColumnCount - 1)); });
    }

    // A table has no child rows, so a valid parent gets 0, as Qt's model rules ask.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_keys.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : TFormHotKeyDef::ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QVariant value = m_keys.value(index.row(), gridColumns().at(index.column()).field);
        // Answers the check-state role alone; otherwise the letter "T" or "F" would be drawn
        // beside the box.
        if (isCheckColumn(index.column()))
            return role == Qt::CheckStateRole ? (value.toString() == u"T" ? Qt::Checked : Qt::Unchecked) : QVariant();
        // The cell shows the key's name, while the edit role gives the stored number that
        // KeyChooser looks up in its list.
        if (index.column() == TFormHotKeyDef::KeyColumn) {
            if (role == Qt::DisplayRole)
                return hotKeyName(m_keyList, value);
            return role == Qt::EditRole ? value : QVariant();
        }
        return role == Qt::DisplayRole || role == Qt::EditRole ? value : QVariant();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        const QString& field = gridColumns().at(index.column()).field;
        if (isCheckColumn(index.column()) && role == Qt::CheckStateRole)
            m_keys.setValue(index.row(), field,
                            value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F"));
        else if (index.column() == TFormHotKeyDef::KeyColumn && role == Qt::EditRole)
            m_keys.setValue(index.row(), field, value.isNull() || value.toInt() == 0 ? QVariant() : value.toInt());
        else
            return false;
        // Needed after each accepted edit to bring the combined text in line with the modifiers
        // and the key. The repaint comes from the valueChanged connection, not from here.
        recomputeHotKey(m_keys, index.row(), m_keyList);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return section >= 0 && section < TFormHotKeyDef::ColumnCount ? gridColumns().at(section).caption : QVariant();
    }

    // Only the check boxes and the key column can be changed. The view opens editors on every
    // trigger, so these flags are what keep the other columns read-only.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (isCheckColumn(index.column()))
            f |= Qt::ItemIsUserCheckable;
        else if (index.column() == TFormHotKeyDef::KeyColumn)
            f |= Qt::ItemIsEditable;
        return f;
    }

private:
    DataSet& m_keys;
    const DataSet& m_keyList;
};

/// The key column's editor: the keys of the key list by name, and an empty choice for no key.
class KeyChooser final : public QStyledItemDelegate
{
public:
    KeyChooser(const DataSet& keyList, QObject* parent) : QStyledItemDelegate(parent), m_keyList(keyList) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        // The empty choice must stay at index 0 with null data: setEditorData() falls back to it
        // and starts its search at 1.
        box->addItem(QString(), QVariant());
        for (int row = 0; row < m_keyList.rowCount(); ++row)
            box->addItem(m_keyList.value(row, QStringLiteral("KEY_NAME")).toString(),
                         m_keyList.value(row, QStringLiteral("KEY_VALUE")).toInt());
        box->setMaxVisibleItems(20);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QVariant key = index.data(Qt::EditRole);
        // Stays in force when the row has no key or its key is not in the key list.
        box->setCurrentIndex(0);
        if (key.isNull())
            return;
        for (int i = 1; i < box->count(); ++i)
            if (box->itemData(i).toInt() == key.toInt()) {
                box->setCurrentIndex(i);
                return;
            }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Hands over the number behind the chosen name, or null for the empty choice, and
        // setData() turns it into the stored value.
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }

private:
    const DataSet& m_keyList;
};

} // namespace

TFormHotKeyDef::TFormHotKeyDef(const QString& documentType, QWidget* parent)
    : QDialog(parent), m_range(new QComboBox(this)), m_grid(new QTableView(this))
{
    setWindowTitle(QStringLiteral("热键(快捷键)定义"));
    // Centred title, no page header or footer text, portrait A4.
    printTable = [this](const QString& title, const DataSet& rows) {
        PrintDataSetTable(title, QString(), QString(), 0, 1, false, 9, rows, this);
    };

    m_range->setObjectName(QStringLiteral("range"));
    // Comes before the range box is filled, because the ranges and the current range are read from
    // the opened definitions. The result is kept for opened(), and the window is built either way.
    m_opened = m_definitions.open(documentType);
    for (const HotKeyRange& range : m_definitions.ranges())
        m_range->addItem(range.caption, range.code);
    // Selects the range whose rows are already loaded. The change signal is connected further
    // down, so neither this nor the filling calls showRange().
    m_range->setCurrentIndex(m_range->findData(m_definitions.range()));

    m_grid->setObjectName(QStringLiteral("grid"));
    // A view does not own its model or delegates; with the grid as parent both are deleted along
    // with it.
    m_grid->setModel(new HotKeyGridModel(keys(), m_definitions.keyList(), m_grid));
    m_grid->setItemDelegateForColumn(KeyColumn, new KeyChooser(m_definitions.keyList(), m_grid));
    // A single click or a move with the arrow keys is enough to open the key list.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The last column has no width here because it stretches over the remaining space.
    for (const auto& [column, width] : {std::pair{XhColumn, 60}, std::pair{ItemColumn, 180}, std::pair{CtrlColumn, 50},
                                        std::pair{AltColumn, 50}, std::pair{ShiftColumn, 50}, std::pair{KeyColumn, 90}})
        m_grid->setColumnWidth(column, width);
    connect(m_range, &QComboBox::currentIndexChanged, this, &TFormHotKeyDef::showRange);

    auto* save = new QPushButton(QStringLiteral("保存[&S]"), this);
    auto* print = new QPushButton(QStringLiteral("打印[&P]"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出[&O]"), this);
    save->setObjectName(QStringLiteral("save"));
    print->setObjectName(QStringLiteral("print"));
    exportButton->setObjectName(QStringLiteral("export"));
    connect(exportButton, &QPushButton::clicked, this, &TFormHotKeyDef::exportKeys);
    connect(save, &QPushButton::clicked, this, &TFormHotKeyDef::saveKeys);
    connect(print, &QPushButton::clicked, this, &TFormHotKeyDef::printKeys);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("适用范围："), this));
    top->addWidget(m_range, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(640, 480);
}

TFormHotKeyDef::~TFormHotKeyDef()
{
    // The grid's model reads the data sets, which go before the child widgets would.
    delete m_grid;
}

void TFormHotKeyDef::showRange()
{
    // The item's data is the range code; the text in the box is only its caption.
    m_definitions.showRange(m_range->currentData().toString());
}

void TFormHotKeyDef::saveKeys()
{
    m_definitions.save();
}

void TFormHotKeyDef::printKeys()
{
    const std::unique_ptr<DataSet> rows = gridRows();
    printTable(windowTitle(), *rows);
}

void TFormHotKeyDef::exportKeys()
{
    const std::unique_ptr<DataSet> rows = gridRows();
    QList<ExcelColumn> columns;
    // In the table from gridRows() the field names are the captions, so one string serves as both
    // field and heading.
    for (const QString& field : rows->fieldNames())
        columns << ExcelColumn{field, field, ExcelColumnKind::Text, 2, true};
    ExportToExcel(*rows, columns, windowTitle(), QStringLiteral("黑体"), 18);
}

// Copies the grid's rows, as shown and with unsaved edits, into a new data set owned by the
// caller, so printing and exporting work on a detached table.
std::unique_ptr<DataSet> TFormHotKeyDef::gridRows() const
{
    auto rows = std::make_unique<DataSet>();
    QStringList captions;
    for (const GridColumn& column : gridColumns())
        captions << column.caption;
    rows->setFields(captions);
    const DataSet& keys = m_definitions.keys();
    for (int row = 0; row < keys.rowCount(); ++row) {
        const int out = rows->append();
        for (int column = 0; column < ColumnCount; ++column) {
            const QVariant value = keys.value(row, gridColumns().at(column).field);
            // Fields are addressed by position, which matches since setFields() got the captions
            // in the same order. The key goes out by name instead of number, while the modifiers
            // keep their stored letters.
            rows->setValue(out, column,
                           column == KeyColumn ? QVariant(hotKeyName(m_definitions.keyList(), value)) : value);
        }
    }
    return rows;
}

// QDialog sends both Esc and the close box through here. The question comes up only when edits are
// pending, and declining it keeps the dialog open with the edits intact.
void TFormHotKeyDef::reject()
{
    if (m_definitions.keys().hasPendingChanges() && !foundation::ConfirmLeaveUnsaved())
        return;
    QDialog::reject();
}

bool ShowHotKeyDefinition(const QString& documentType, DataSet& query, QWidget* parent)
{
    {
        // The inner block destroys the dialog and its data sets before the hot keys are read
        // again.
        TFormHotKeyDef form(documentType, parent);
        // If the definitions cannot be opened the dialog is never shown and `query` is left as it
        // was.
        if (!form.opened())
            return false;
        form.exec();
    }
    // Runs however the dialog was closed, since keys may have been saved before the operator left
    // it.
    return ReopenHotKeys(documentType, query);
}

} // namespace foundation
