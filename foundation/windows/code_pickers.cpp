/*
 * Runs modal windows in which the operator chooses a code and its name, and hands the pair back to
 * the caller. The show functions pass through one template that builds the window, runs it if its
 * data could be read, and copies the choice out before the window is destroyed. In the code and
 * employee windows, filter text travels through the filter box and a hidden pager's reload signal
 * to `applyFilter`, which narrows the set and makes its first row current. Choosing reads the
 * current row of the set behind the grid and accepts the dialog. The auxiliary-item window has no
 * list; its box and name label are kept in step by `lookUp` and `showItem`.
 */
#include "foundation/windows/code_pickers.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/pinyin.h"
#include "foundation/windows/code_table_window.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/picker_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcPickerWindows, "korrin.pickers")

const QString kTip = QStringLiteral("提示：");
// The choice is read from these two fields in each list window, so the sets opened here have to
// carry both.
const QString kCode = QStringLiteral("BM");
const QString kName = QStringLiteral("MC");
const QString kEnabled = QStringLiteral("QY_FLAG");

// Case is ignored, so "bm" in a set still matches the listed `BM`.
bool isField(const QString& field, const QString& name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

/// A field the grid shows, with its title and width in characters (0: the grid's own).
struct ShownField
{
    QString field;
    QString caption;
    int width = 0;
};

/// Shows the listed fields with their titles and widths and hides every other field of the set.
void showFields(DataGrid* grid, const QList<ShownField>& shown)
{
    // The grid gets its model and set from `setDataSet`, so that call comes first; without them
    // nothing is changed.
    DataSetModel* model = grid->dataModel();
    const DataSet* set = grid->dataSet();
    if (!model || !set)
        return;
    // The loop runs over the set's own fields: a listed field the set lacks is passed over, and
    // the order of the list has no effect on the columns. With `BM` and `MC` listed and a set of
    // `BM`, `MC`, `JP`, the first two are shown and `JP` is hidden.
    for (const QString& field : set->fieldNames()) {
        // Starting from the field's present info keeps the settings that are not replaced below.
        FieldInfo info = model->fieldInfo(field);
        info.visible = false;
        for (const ShownField& s : shown) {
            if (isField(field, s.field)) {
                info.visible = true;
                info.caption = s.caption;
                info.displayWidth = s.width;
            }
        }
        model->setFieldInfo(field, info);
    }
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter is the lists' own key: it must never press a button by default.
    b->setAutoDefault(false);
    return b;
}

// Tests the key alone, not the modifiers, so a plus typed with Shift and the one on the keypad
// both count. The event type is checked first because the cast below is valid for key events only.
bool isKey(QEvent* event, std::initializer_list<int> keys)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

/// The current row of a grid, or the first row when none is current; -1 for an empty list.
int currentOrFirstRow(const DataGrid* grid)
{
    const QModelIndex current = grid->currentIndex();
    if (current.isValid())
        return current.row();
    // Falling back to row 0 lets a choice work even when a filter or a reload has left no row
    // current.
    return grid->model() && grid->model()->rowCount() > 0 ? 0 : -1;
}

void makeFirstRowCurrent(DataGrid* grid)
{
    // An empty list is left without a new current row, and `currentOrFirstRow` then gives -1
    // unless an old index is still valid.
    if (grid->model() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, grid->columnOfField(kCode)));
}

/// Builds a picker window, shows it modally, frees it and lets pending window messages run.
template <typename Form, typename... Args> std::optional<PickedCode> runPicker(const Args&... args)
{
    // Declared outside the inner block so the choice outlives the window, which is destroyed at
    // the block's end, before the pending events run.
    std::optional<PickedCode> picked;
    {
        // The active window is appended as the last argument, the parent; the other arguments have
        // to stand in the constructor's own order.
        Form form(args..., QApplication::activeWindow());
        // The order of the tests matters: a window whose data did not open is never executed, and
        // an accepted one with an empty code still counts as no choice.
        if (form.opened() && form.exec() == QDialog::Accepted && !form.code().isEmpty())
            picked = PickedCode{form.code(), form.name()};
    }
    QCoreApplication::processEvents();
    return picked;
}

} // namespace

std::optional<PickedCode> showCodePicker(const QString& caption, const QString& filter, const QString& table)
{
    // The order differs from this function's parameters: the filter goes first as the preset text
    // and the caption last. All three are strings, so the compiler would not notice a swap.
    return runPicker<TFormChoiceCode>(filter, table, caption);
}

std::optional<PickedCode> showEmployeePicker(const QString& caption, const QString& filter, const QString& warehouse)
{
    // Reordered as for the code picker: preset text, warehouse, caption.
    return runPicker<TFormChoiceYG>(filter, warehouse, caption);
}

std::optional<PickedCode> showWarehousePicker()
{
    return runPicker<TFormChoiceCK>();
}

std::optional<PickedCode> showAuxItemPicker(const QString& kind, const QString& preset)
{
    // Checked before the window is built, because its constructor asserts a known kind.
    if (!auxItemKind(kind)) {
        qCWarning(lcPickerWindows) << "auxiliary-item picker: unknown kind" << kind;
        return std::nullopt;
    }
    return runPicker<TFormChoiceFzhs>(preset, kind);
}

// ---------------------------------------------------------------------------------------------
// Code picker

TFormChoiceCode::TFormChoiceCode(const QString& presetText, const QString& table, const QString& caption,
                                 QWidget* parent)
    : QDialog(parent), m_list(table)
{
    setWindowTitle(QStringLiteral("<<") + caption + QStringLiteral(">>选择"));
    auto* choose = button(QStringLiteral("选中[&O]"), "tbChoice", this);
    auto* save = button(QStringLiteral("保存[&S]"), "tbSave", this);
    auto* initials = button(QStringLiteral("简拼[&J]"), "tbJP", this);
    m_doubleClick = new QCheckBox(QStringLiteral("双击选中"), this);
    m_doubleClick->setChecked(true);
    m_filterItems = new QComboBox(this);
    m_filterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    m_filterItems->addItems(codeFilterItems());
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The picker lists one unpaged list; the pager only carries the filter's reload requests.
    m_pager = new PagerBar(this);
    m_pager->hide();

    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{choose, save, initials, m_doubleClick})
        tools->addWidget(w);
    tools->addStretch(1);
    auto* filter = new QHBoxLayout;
    filter->addWidget(m_filterItems);
    filter->addWidget(m_filterText, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(filter);
    layout->addWidget(m_grid, 1);
    resize(420, 460);

    // The rest of the window is built even when the list cannot be read; `opened` then tells the
    // caller not to run it.
    m_opened = m_list.open().ok();
    showCodeTable(m_grid, m_list);
    // The check box was ticked before its signal is connected, so the edit triggers are set once
    // by hand here.
    doubleClickChanged();

    m_filterBox = new FilterBox(m_filterItems, m_filterText, m_pager, m_grid, this);
    // Enter in the filter text is left to the filter box, which asks for the choice by signal;
    // this window's own event filter handles plus and Insert.
    m_filterBox->setChooseOnEnter(true);
    connect(m_pager, &PagerBar::reloadRequested, this, &TFormChoiceCode::applyFilter);
    connect(m_filterBox, &FilterBox::chooseRequested, this, &TFormChoiceCode::tbChoiceClick);
    connect(choose, &QPushButton::clicked, this, &TFormChoiceCode::tbChoiceClick);
    connect(save, &QPushButton::clicked, this, &TFormChoiceCode::saveRows);
    connect(initials, &QPushButton::clicked, this, &TFormChoiceCode::rebuildInitials);
    connect(m_doubleClick, &QCheckBox::toggled, this, &TFormChoiceCode::doubleClickChanged);
    // The box is read at the moment of the double click, so one connection serves both settings.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_doubleClick->isChecked())
            tbChoiceClick();
    });
    // Qt calls the event filter installed last first, so these see a key before the filters put on
    // the same widgets earlier.
    m_grid->installEventFilter(this);
    m_filterText->installEventFilter(this);

    // An empty preset changes no text and so starts no filtering; the first row is therefore made
    // current here as well.
    makeFirstRowCurrent(m_grid);
    // Set after the connections, so that a reload request it causes reaches `applyFilter`.
    m_filterText->setText(presetText);
    m_filterText->setFocus();
}

TFormChoiceCode::~TFormChoiceCode()
{
    // The grid's model edits the list; it goes first.
    delete m_grid;
}

void TFormChoiceCode::tbChoiceClick()
{
    // The grid's row number is used directly as a row of the set, so the two have to stay in the
    // same order.
    const int row = currentRow();
    if (row < 0)
        return;
    m_code = m_list.rows().value(row, kCode).toString();
    m_name = m_list.rows().value(row, kName).toString();
    // An empty code keeps the window open. `accept` passes through `done`, so unsaved rows are
    // asked about even when choosing, and a No there leaves the window open too.
    if (!m_code.isEmpty())
        accept();
}

void TFormChoiceCode::saveRows()
{
    DataSet& rows = m_list.rows();
    // The current code and the filter state are taken before the check for incomplete rows, since
    // that check may lift the filter and renumber the rows.
    const int before = currentRow();
    const QString current = before >= 0 ? rows.value(before, kCode).toString() : QString();
    const bool wasFiltered = m_list.isFiltered();
    const std::optional<CodeList::IncompleteRow> incomplete = m_list.firstIncompleteRow();
    if (incomplete) {
        if (wasFiltered && !m_list.isFiltered()) {
            // The filter was lifted to show the row; the filter box says so too.
            const QSignalBlocker quiet(m_filterText);
            // With signals blocked, clearing the text starts no new filtering, which would move
            // the current row away from the incomplete one.
            m_filterText->clear();
        }
        // Made current before the message, so the operator sees the row in question behind it.
        setCurrentRow(incomplete->row);
        prompter().message(kTip, CodeList::incompleteRowText(incomplete->caption), MessageIcon::Warning);
        return;
    }
    // The row is found again by its code, not its number: a code at row 0 of the filtered list may
    // stand at row 6 of the full one.
    if (wasFiltered && !current.isEmpty())
        setCurrentRow(rows.locate(kCode, current));
    const Result<void> written = m_list.writeRows();
    if (written)
        prompter().message(kTip, QStringLiteral("保存成功！"));
    else
        prompter().message(kTip, written.message(), MessageIcon::Warning);
}

void TFormChoiceCode::rebuildInitials()
{
    // Nothing happens while the list is not open. The name field is the source and `JP` receives
    // the initials.
    if (m_list.isOpen())
        RebuildPinyin(kName, QStringLiteral("JP"), m_list.rows());
}

void TFormChoiceCode::appendRow()
{
    // A negative row means none was added, and the current row then stays where it is.
    const int row = m_list.appendRow();
    if (row < 0)
        return;
    // The cursor goes to the name column, as the new row already has its code.
    m_grid->setCurrentIndex(m_grid->model()->index(row, m_grid->columnOfField(kName)));
}

void TFormChoiceCode::done(int result)
{
    // OK, Esc and the window's close button all end up here in Qt. Returning without the base call
    // keeps the modal loop running, so the window stays open with its changes.
    if (m_list.rows().hasPendingChanges() && !foundation::ConfirmLeaveUnsaved())
        return;
    QDialog::done(result);
}

bool TFormChoiceCode::eventFilter(QObject* watched, QEvent* event)
{
    // The key is consumed, so a plus chooses even while typing and never becomes part of the
    // filter text.
    if ((watched == m_grid || watched == m_filterText) && isKey(event, {Qt::Key_Plus})) {
        tbChoiceClick();
        return true;
    }
    // Insert adds a row from the grid alone; in the filter text it keeps its usual meaning.
    if (watched == m_grid && isKey(event, {Qt::Key_Insert})) {
        appendRow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormChoiceCode::applyFilter()
{
    m_list.setFilter(m_filterBox->item(), m_filterBox->text());
    // The old current row may be filtered out, so the choice starts again from the first row that
    // remains.
    makeFirstRowCurrent(m_grid);
}

void TFormChoiceCode::doubleClickChanged()
{
    // While a double click chooses, it must not open the cell's editor as well.
    QAbstractItemView::EditTriggers triggers =
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
    if (!m_doubleClick->isChecked())
        triggers |= QAbstractItemView::DoubleClicked;
    m_grid->setEditTriggers(triggers);
}

int TFormChoiceCode::currentRow() const
{
    return currentOrFirstRow(m_grid);
}

void TFormChoiceCode::setCurrentRow(int row)
{
    // Valid rows run from 0 to the row count less one; anything else, such as a negative result of
    // a search, is ignored.
    if (row < 0 || row >= m_grid->model()->rowCount())
        return;
    // The cursor keeps its column when it changes rows, or takes column 0 when nothing was
    // current.
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    m_grid->setCurrentIndex(m_grid->model()->index(row, column));
}

// ---------------------------------------------------------------------------------------------
// Employee picker

TFormChoiceYG::TFormChoiceYG(const QString& presetText, const QString& warehouse, const QString& caption,
                             QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<<") + caption + QStringLiteral(">>选择"));
    auto* choose = button(QStringLiteral("选中[&O]"), "tbChoice", this);
    m_filterItems = new QComboBox(this);
    m_filterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    m_filterItems->addItems(employeeFilterItems());
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_status = new QLabel(QStringLiteral("双击.回车或+ => 选中"), this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_pager = new PagerBar(this);
    m_pager->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(choose);
    top->addWidget(m_filterItems);
    top->addWidget(m_filterText, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    resize(420, 420);

    m_opened = openEmployeeChoiceList(m_employees, warehouse);
    // The grid is given the address of a member, so the set has to outlive it; the destructor sees
    // to that. The model used in the next two steps belongs to this set.
    m_grid->setDataSet(&m_employees);
    // With nothing to edit, a double click and Enter are free to mean choosing.
    m_grid->dataModel()->setReadOnly(true);
    showFields(m_grid, {{kCode, QStringLiteral("编码"), 4},
                        {kName, QStringLiteral("名称"), 10},
                        {QStringLiteral("DLMC"), QStringLiteral("登录名称"), 10}});

    // `setChooseOnEnter` is not called here, as this window's own event filter takes Enter.
    m_filterBox = new FilterBox(m_filterItems, m_filterText, m_pager, m_grid, this);
    connect(m_pager, &PagerBar::reloadRequested, this, &TFormChoiceYG::applyFilter);
    connect(choose, &QPushButton::clicked, this, &TFormChoiceYG::tbChoiceClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceYG::tbChoiceClick);
    // Installed after the filter box's own, so Enter in the filter text chooses before it moves on.
    m_grid->installEventFilter(this);
    m_filterText->installEventFilter(this);

    makeFirstRowCurrent(m_grid);
    // Filled in once the reload signal is connected, for the same reason as in the code picker.
    m_filterText->setText(presetText);
    m_filterText->setFocus();
}

TFormChoiceYG::~TFormChoiceYG()
{
    // Members are destroyed before Qt deletes the child widgets, so without this the grid would
    // for a moment refer to a set already gone. Deleting a child also takes it off its parent's
    // list, so it is not deleted twice.
    delete m_grid;
}

void TFormChoiceYG::tbChoiceClick()
{
    const int row = currentOrFirstRow(m_grid);
    if (row < 0)
        return;
    m_code = m_employees.value(row, kCode).toString();
    m_name = m_employees.value(row, kName).toString();
    // A row without a code cannot be chosen; the window simply stays open.
    if (!m_code.isEmpty())
        accept();
}

bool TFormChoiceYG::eventFilter(QObject* watched, QEvent* event)
{
    // Return is the key of the main keyboard and Enter that of the keypad, so both are listed.
    if ((watched == m_grid || watched == m_filterText) && isKey(event, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Plus})) {
        tbChoiceClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormChoiceYG::applyFilter()
{
    // The chosen filter item and the text are turned into one filter for the set, replacing the
    // previous one.
    m_employees.setFilter(employeeListFilter(m_filterBox->item(), m_filterBox->text()));
    makeFirstRowCurrent(m_grid);
}

// ---------------------------------------------------------------------------------------------
// Warehouse picker

TFormChoiceCK::TFormChoiceCK(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<<仓库>>选择窗口"));
    auto* choose = button(QStringLiteral("选中(&O)"), "tbChoice", this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_footer = new QLabel(QStringLiteral("双击.回车或+ =>选中  Esc=>退出"), this);
    m_footer->setObjectName(QStringLiteral("Panel1"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_footer, 1);
    bottom->addWidget(choose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(460, 420);

    m_opened = openWarehouseChoiceList(m_warehouses);
    // Comes before the read-only setting and `showFields`, which both work on the model of the
    // attached set.
    m_grid->setDataSet(&m_warehouses);
    m_grid->dataModel()->setReadOnly(true);
    showFields(m_grid, {{kCode, QStringLiteral("编码"), 10}, {kName, QStringLiteral("名称"), 50}});

    connect(choose, &QPushButton::clicked, this, &TFormChoiceCK::tbChoiceClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceCK::tbChoiceClick);
    m_grid->installEventFilter(this);
    makeFirstRowCurrent(m_grid);
    // There is no text box here, so the grid takes the focus and its keys work from the start.
    m_grid->setFocus();
}

TFormChoiceCK::~TFormChoiceCK()
{
    // The grid points at `m_warehouses` and has to go before that member does.
    delete m_grid;
}

void TFormChoiceCK::tbChoiceClick()
{
    const int row = currentOrFirstRow(m_grid);
    if (row < 0)
        return;
    m_code = m_warehouses.value(row, kCode).toString();
    m_name = m_warehouses.value(row, kName).toString();
    if (!m_code.isEmpty())
        accept();
}

bool TFormChoiceCK::eventFilter(QObject* watched, QEvent* event)
{
    // The grid is the one widget watched, so these keys choose while it has the focus.
    if (watched == m_grid && isKey(event, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Plus})) {
        tbChoiceClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Auxiliary-item picker

TFormChoiceFzhs::TFormChoiceFzhs(const QString& presetCode, const QString& kind, QWidget* parent)
    : QDialog(parent), m_kind(auxItemKind(kind).value_or(AuxItemKind{}))
{
    // In a build without assertions an unknown kind leaves an empty one in `m_kind`;
    // `showAuxItemPicker` turns such kinds away beforehand.
    Q_ASSERT(auxItemKind(kind).has_value());
    setWindowTitle(QStringLiteral("辅助核算"));
    m_itemLabel = new QLabel(m_kind.itemName + QStringLiteral("："), this);
    m_codeBox = new QLineEdit(this);
    m_codeBox->setObjectName(QStringLiteral("Edit_BM"));
    m_pickButton = new QToolButton(this);
    m_pickButton->setObjectName(QStringLiteral("SpeedButton1"));
    m_pickButton->setText(QStringLiteral("..."));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("Label_MC"));
    auto* ok = button(QStringLiteral("确定(&O)"), "btnOK", this);
    auto* quit = button(QStringLiteral("退出(&E)"), "btnExit", this);

    auto* item = new QHBoxLayout;
    item->addWidget(m_itemLabel);
    item->addWidget(m_codeBox);
    item->addWidget(m_pickButton);
    item->addWidget(m_nameLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(item);
    layout->addLayout(buttons);
    resize(380, 120);

    // Qt sends this signal both for Enter and when the focus leaves, so one edit can report twice.
    connect(m_codeBox, &QLineEdit::editingFinished, this, &TFormChoiceFzhs::codeBoxExit);
    connect(m_pickButton, &QToolButton::clicked, this, &TFormChoiceFzhs::pickClick);
    connect(ok, &QPushButton::clicked, this, &TFormChoiceFzhs::okClick);
    connect(quit, &QPushButton::clicked, this, &TFormChoiceFzhs::reject);

    // A preset that is merely not found still counts as opened and leaves an empty box; a failed
    // look-up does not. Without a preset `m_opened` keeps its initial true.
    if (!presetCode.isEmpty())
        m_opened = lookUp(presetCode).ok();
    m_codeBox->setFocus();
}

TFormChoiceFzhs::~TFormChoiceFzhs() = default;

void TFormChoiceFzhs::codeBoxExit()
{
    const QString typed = m_codeBox->text();
    // Enter and the focus leaving both end an edit; a code already looked up is not looked up again.
    if (typed.isEmpty() || typed == m_checkedCode)
        return;
    const Result<bool> found = lookUp(typed);
    // Three outcomes are told apart: found, not found, and failed. The warning belongs to the
    // second; a failure has been reported by then. In both of the latter the box is already empty,
    // so leaving it again repeats nothing.
    if (found && !*found)
        prompter().message(kTip, auxItemNotFoundText(m_kind), MessageIcon::Warning);
}

void TFormChoiceFzhs::pickClick()
{
    // A cancelled picker returns nothing, and the item shown before stays.
    if (const std::optional<PickedCode> picked = pickAuxItem(m_kind))
        showItem(*picked);
}

void TFormChoiceFzhs::okClick()
{
    // A code typed and confirmed at once is looked up as leaving the box would.
    if (m_codeBox->text() != m_checkedCode)
        codeBoxExit();
    // Also covers a code just looked up without success, since the look-up empties the box; the
    // window then stays open for another try.
    if (m_codeBox->text().isEmpty())
        return;
    // The box now holds the code last looked up or picked, so the name beside it belongs to that
    // code.
    m_code = m_codeBox->text();
    m_name = m_nameLabel->text();
    accept();
}

void TFormChoiceFzhs::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // When the helper has moved the focus, the key is used up and must not reach the dialog's own
    // handling of Enter.
    if (EnterToNextControl(this, focusWidget(), key, 0)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

Result<bool> TFormChoiceFzhs::lookUp(const QString& code)
{
    const Result<std::optional<PickedCode>> found = lookUpAuxItem(m_kind, code);
    const std::optional<PickedCode> item = found.valueOr(std::nullopt);
    // Runs for each outcome, before the failure is returned: an item fills the box and the label,
    // while no item or a failure clears both.
    showItem(item.value_or(PickedCode{}));
    // A failure is passed on as such and not as false, so callers do not mistake an unreadable
    // table for an unknown code.
    if (!found)
        return found.failure();
    return item.has_value();
}

void TFormChoiceFzhs::showItem(const PickedCode& item)
{
    // The code is remembered together with the text, so the next exit from the box sees them equal
    // and skips the look-up. Setting text from code does not send `editingFinished`, so no look-up
    // starts from here.
    m_checkedCode = item.code;
    m_codeBox->setText(item.code);
    m_nameLabel->setText(item.name);
}

} // namespace foundation
