/*
 * Routes key presses, edits and closing for the picker windows. Watched controls hand their keys
 * to the event filter, which calls back into the dialog's handlers; choosing or Esc ends in
 * `done`, which settles unsaved edits before the list is emptied. A subclass creates its grid,
 * filter controls and pager before calling `wireFilter` or `layOutList`, and calls `watchKeys`
 * last, as these work on what exists when they run. The quick list is simpler: it shows the
 * caller's rows and accepts or rejects.
 */
#include "foundation/windows/picker_dialog.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/pickers/paging.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/picker_keys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace foundation {

// Only the exact text "T" is ticked; an empty flag or a lower-case "t" shows unticked.
std::optional<QVariant> flagCellData(const QString& flag, int role)
{
    if (role == Qt::CheckStateRole)
        return QVariant(flag == u"T" ? Qt::Checked : Qt::Unchecked);
    // The empty QVariant is itself an answer, blank text, so it must not be merged with the
    // nullopt below, which means no answer.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QVariant();
    return std::nullopt;
}

bool setFlagCell(DataSet* rows, const QModelIndex& index, const QVariant& checkState, int role)
{
    if (role != Qt::CheckStateRole)
        return false;
    // The index column goes straight to the data set, so the model and the rows must number their
    // columns alike.
    rows->setValue(index.row(), index.column(),
                   checkState.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F"));
    return true;
}

Qt::ItemFlags tickableFlags(Qt::ItemFlags flags)
{
    // Dropping the editable flag keeps a text editor from opening over the box. A cell that was
    // not editable gets its flags back as they were and cannot be ticked.
    return flags & Qt::ItemIsEditable ? (flags & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable : flags;
}

PickerDialog::PickerDialog(QWidget* parent) : QDialog(parent) {}

int PickerDialog::currentRow() const
{
    return m_grid->currentRow();
}

bool PickerDialog::FormKeyDown(int key)
{
    return pickerKeyDown(this, key, m_keys.filterText, m_keys.grid, m_keys.tree);
}

bool PickerDialog::FormKeyPress(QWidget* focused, int key, const QString& text)
{
    return pickerKeyPress(this, focused, key, text, [this] { tbChoiceClick(); });
}

bool PickerDialog::FormCloseQuery()
{
    DataSet* rows = editedRows();
    if (!rows)
        return true;
    // Posted before the check, or text still in an open cell editor would not count as a pending
    // change.
    postEdit();
    if (!rows->hasPendingChanges())
        return true;
    return foundation::ConfirmLeaveUnsaved();
}

// The rows are emptied before `QDialog::done` runs, so a subclass must keep its choice as a copy
// and not read it from the list after `exec`.
void PickerDialog::FormClose()
{
    if (DataSet* rows = editedRows())
        rows->clear();
    if (m_pager)
        m_pager->savePageSize();
}

void PickerDialog::done(int result)
{
    // The flag is never reset, so a window object serves for one completed close; showing it again
    // needs a new object.
    if (m_closing)
        return;
    if (!FormCloseQuery()) {
        closeRefused(result);
        return;
    }
    // Set before the clean-up, so that a nested close ends at the check above and `FormClose`
    // cannot run twice.
    m_closing = true;
    FormClose();
    QDialog::done(result);
}

void PickerDialog::postEdit()
{
    m_grid->postEdit();
}

// A subclass that returns rows from `editedRows` must also override `saveEdits`: the default
// returns true without writing, and the caller would go on to reload.
bool PickerDialog::settlePendingChanges(bool ask)
{
    postEdit();
    DataSet* rows = editedRows();
    if (!rows || !rows->hasPendingChanges())
        return true;
    if (ask && prompter().ask(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Buttons::YesNo,
                              Answer::Yes) == Answer::Yes)
        return saveEdits();
    // Reloading drops them; said here so a later question does not ask again.
    rows->cancelUpdates();
    return true;
}

// Needs a non-null `editedRows`. Open text is posted first, so that `beforeInsert` judges the list
// with it included.
void PickerDialog::insertRow(const std::function<bool()>& beforeInsert, const std::function<void(int)>& afterInsert)
{
    postEdit();
    if (!beforeInsert())
        return;
    const int row = editedRows()->append();
    afterInsert(row);
    // A negative column from the look-up becomes 0, so the new row is made current even where the
    // grid has no name column.
    m_grid->setCurrentIndex(m_grid->model()->index(row, std::max(0, m_grid->columnOfField(QStringLiteral("MC")))));
    m_grid->setFocus();
}

void PickerDialog::deleteCurrentRow(const std::function<bool(int)>& beforeDelete)
{
    postEdit();
    const int row = currentRow();
    // An empty list gives row -1, and `beforeDelete` is then not asked at all.
    if (row >= 0 && beforeDelete(row))
        editedRows()->remove(row);
}

bool PickerDialog::loadPage(const std::function<bool()>& load, bool unpaged)
{
    // A failed load leaves the pager as it was, still describing the page before.
    if (!load())
        return false;
    if (!unpaged)
        m_pager->showPager();
    return true;
}

void PickerDialog::wireFilter(const PageSizeSetting& pageSize)
{
    m_pager->loadPageSize(pageSize);
    m_filter = new FilterBox(m_filterItems, m_filterText, m_pager, m_grid, this);
    m_filter->setChooseOnEnter(true);
    m_filter->setFilterWhenTypingPauses(true);
    // The call is virtual, so Enter in the filter text reaches the subclass's own choice.
    connect(m_filter, &FilterBox::chooseRequested, this, &PickerDialog::tbChoiceClick);
}

void PickerDialog::layOutList(std::initializer_list<QToolButton*> tools, std::initializer_list<QWidget*> filterRow,
                              QWidget* tree)
{
    auto* toolRow = new QHBoxLayout;
    for (QToolButton* button : tools)
        toolRow->addWidget(button);
    toolRow->addStretch(1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("过滤："), this));
    filters->addWidget(m_filterItems);
    filters->addWidget(m_filterText, 1);
    for (QWidget* w : filterRow)
        filters->addWidget(w);
    if (!tree) {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(toolRow);
        layout->addLayout(filters);
        layout->addWidget(m_grid, 1);
        layout->addWidget(m_pager);
        return;
    }
    // A splitter holds widgets, not layouts, so the filter row, grid and pager need this
    // container.
    auto* list = new QWidget(this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(filters);
    listLayout->addWidget(m_grid, 1);
    listLayout->addWidget(m_pager);
    auto* split = new QSplitter(this);
    split->addWidget(tree);
    split->addWidget(list);
    // Index 1 is the list; the tree keeps stretch 0, so extra width goes to the list.
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolRow);
    layout->addWidget(split, 1);
}

void PickerDialog::watchKeys(const KeyTargets& targets, bool focusableOnly)
{
    m_keys = targets;
    // The search goes through nested children too, but a control created after this call is not
    // watched.
    for (QWidget* child : findChildren<QWidget*>())
        if (!focusableOnly || child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
}

bool PickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A used key returns true and never reaches the control; anything else takes the dialog's
    // normal way.
    return filterPickerKey(
               watched, event, [this](int key) { return FormKeyDown(key); },
               [this](QWidget* focused, int key, const QString& text) { return FormKeyPress(focused, key, text); },
               m_keys.ownEnter) ||
           QDialog::eventFilter(watched, event);
}

QuickListDialog::QuickListDialog(const QString& caption, DataSet& rows, QWidget* parent)
    : QDialog(parent), m_rows(rows), m_grid(new DataGrid(this))
{
    setWindowTitle(caption);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setDataSet(&m_rows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->dataModel()->setReadOnly(true);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QuickListDialog::choose);
    m_grid->installEventFilter(this);

    auto* hint = new QLabel(QStringLiteral("双击.回车或+ =>选中  Esc=>退出"), this);
    hint->setObjectName(QStringLiteral("footer"));
    auto* chooseButton = new QPushButton(QStringLiteral("选中(&O)"), this);
    chooseButton->setObjectName(QStringLiteral("btChoice"));
    chooseButton->setAutoDefault(false);
    // With auto-default off the button does not answer Enter itself, so the filter supplies Enter
    // and "+" while it has the focus.
    chooseButton->installEventFilter(this);
    connect(chooseButton, &QPushButton::clicked, this, &QuickListDialog::choose);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(chooseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(640, 360);
}

// Deletes the grid while this object is still a complete `QuickListDialog`; left to the QWidget
// destructor, it would go after this class's part was gone. Deleting a child also takes it off its
// parent's list, so it is not deleted twice.
QuickListDialog::~QuickListDialog()
{
    delete m_grid;
}

int QuickListDialog::currentRow() const
{
    if (m_rows.rowCount() == 0)
        return -1;
    const QModelIndex current = m_grid->currentIndex();
    // A stale index falls back to the first row: row 5 in a list now 3 rows long gives 0.
    return current.isValid() && current.row() < m_rows.rowCount() ? current.row() : 0;
}

void QuickListDialog::startAtFirstRow(int column)
{
    if (m_rows.rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, column));
    m_grid->setFocus();
}

bool QuickListDialog::eventFilter(QObject* watched, QEvent* event)
{
    // An empty list can be confirmed too, so after OK the caller must expect `currentRow` to be
    // -1.
    if (isQuickListChooseKey(event)) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace foundation
