/*
 * Binds a `CodeTable` to an editable grid and wraps that grid in a dialog with save, export,
 * print, navigation and an optional category tree. An edit goes from the cell editor into the grid
 * model's `setData` and on to the table, whose column descriptors also decide how a cell is drawn
 * and which editor it gets. The handlers that save, export, print, add, delete or change the tree
 * node post the open cell editor first, so that they work on what the user sees. Every close ends
 * in `mayClose`, which asks about pending changes unless `agreeToClose` already got consent.
 */
#include "foundation/windows/code_table_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/picker_dialog.h"
#include "foundation/windows/report_print.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace foundation {
namespace {

using Kind = CodeColumn::Kind;

// Gives null when the index belongs to another model class, so the delegate then falls back to the
// standard editor.
const CodeColumn* columnAt(const QModelIndex& index)
{
    const auto* model = qobject_cast<const CodeTableGridModel*>(index.model());
    return model ? model->codeColumn(index.column()) : nullptr;
}

bool isChecked(const QVariant& state)
{
    // A partly checked state counts as unchecked, since only `Qt::Checked` itself passes.
    return state.toInt() == Qt::Checked;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid model and cell editor

CodeTableGridModel::CodeTableGridModel(CodeTable& table, QObject* parent)
    : DataSetModel(&table.rows(), parent), m_table(table)
{
}

const CodeColumn* CodeTableGridModel::codeColumn(int column) const
{
    // An empty field name is answered here, so the table is asked only about columns that have a
    // field.
    const QString field = fieldName(column);
    return field.isEmpty() ? nullptr : m_table.column(field);
}

QVariant CodeTableGridModel::data(const QModelIndex& index, int role) const
{
    const CodeColumn* column = index.isValid() ? codeColumn(index.column()) : nullptr;
    if (column && (column->kind == Kind::Flag || column->kind == Kind::Tick)) {
        // Roles for which `flagCellData` has no answer fall through to the base model below.
        if (const auto cell = flagCellData(dataSet()->value(index.row(), index.column()).toString(), role))
            return *cell;
    }
    // Only the displayed text becomes the name. The edit role still yields the stored code, which
    // `setEditorData` needs to find the matching entry in the drop-down list.
    if (column && column->kind == Kind::LookUp && column->showName && role == Qt::DisplayRole)
        return m_table.lookUpName(column->lookUp, dataSet()->value(index.row(), index.column()));
    return DataSetModel::data(index, role);
}

bool CodeTableGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !dataSet())
        return false;
    const QString field = fieldName(index.column());
    const CodeColumn* column = m_table.column(field);
    // Flags and ticks change only through the check box: a check-state edit is stored as the text
    // T or F, and an edit in any other role is refused.
    if (column && (column->kind == Kind::Flag || column->kind == Kind::Tick)) {
        if (role != Qt::CheckStateRole)
            return false;
        return m_table.setField(index.row(), field, isChecked(value) ? QStringLiteral("T") : QStringLiteral("F"));
    }
    if (role != Qt::EditRole)
        return DataSetModel::setData(index, value, role);
    if (column && column->kind == Kind::Number) {
        // The number is read and rounded as in every grid; what follows from it runs after.
        if (!DataSetModel::setData(index, value, role))
            return false;
        // Reached only when the base model accepted the number, so a refused entry triggers no
        // follow-up in the table.
        return m_table.edited(index.row(), field);
    }
    return m_table.setField(index.row(), field, value);
}

Qt::ItemFlags CodeTableGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = DataSetModel::flags(index);
    const CodeColumn* column = index.isValid() ? codeColumn(index.column()) : nullptr;
    if (!column)
        return f;
    // Tested before the flag kinds, so a read-only flag column does not get the tickable flags.
    if (column->readOnly || column->kind == Kind::Name)
        return f & ~Qt::ItemIsEditable;
    if (column->kind == Kind::Flag || column->kind == Kind::Tick)
        return tickableFlags(f | Qt::ItemIsEditable);
    return f;
}

QWidget* CodeTableCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    const CodeColumn* column = columnAt(index);
    // Everything but choices and look-ups keeps the standard editor. The two methods below tell
    // the cases apart by whether the editor is a combo box, not by the column.
    if (!column || (column->kind != Kind::Choice && column->kind != Kind::LookUp))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    if (column->kind == Kind::Choice) {
        for (const QString& choice : column->choices)
            box->addItem(choice, choice);
        return box;
    }
    const auto* model = qobject_cast<const CodeTableGridModel*>(index.model());
    // An unknown look-up list, or one without rows, gives an empty box. Its index stays at -1, so
    // `setModelData` then leaves the cell alone.
    if (const CodeLookUp* list = model->table().lookUp(column->lookUp); list && list->rows) {
        for (int row = 0; row < list->rows->rowCount(); ++row) {
            const QString code = list->rows->value(row, list->codeField).toString();
            // The entry shows code and name, but its item data is the code alone: for code 01 with
            // name Box the list reads "01 Box" and the cell receives "01".
            box->addItem(code + QLatin1Char(' ') + list->rows->value(row, list->nameField).toString(), code);
        }
    }
    return box;
}

void CodeTableCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A stored code that is not in the list gives index -1 and a blank box, instead of showing the
    // first entry as if it were the value.
    box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
}

void CodeTableCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // With nothing selected the cell keeps its old value, so opening and leaving an editor does
    // not wipe a code the list lacks.
    if (box->currentIndex() >= 0)
        model->setData(index, box->currentData(), Qt::EditRole);
}

// Needs the table's rows to be open already, because the fields are taken from the row set. The
// model and the delegate are children of the grid and are destroyed with it.
void showCodeTable(DataGrid* grid, CodeTable& table)
{
    auto* model = new CodeTableGridModel(table, grid);
    grid->setModel(model);
    grid->setItemDelegate(new CodeTableCellEditor(grid));
    const DataSet& rows = table.rows();
    for (const QString& field : rows.fieldNames()) {
        FieldInfo info = model->fieldInfo(field);
        const CodeColumn* column = table.column(field);
        info.visible = column && column->visible;
        if (column) {
            info.caption = column->caption;
            // A column width of 0 or less means none was given, and the table's catalogue width is
            // used. The grid reads this as a number of characters, not pixels.
            info.displayWidth = column->width > 0 ? column->width : table.catalogueWidth(field);
            info.readOnly = column->readOnly || column->kind == Kind::Name;
            // Only an unknown kind is replaced; a kind the model already knows, such as Integer,
            // stays as it is.
            if (column->kind == Kind::Number && info.kind == FieldKind::Unknown)
                info.kind = FieldKind::Number;
        }
        model->setFieldInfo(field, info);
    }
    // The grid shows the columns in the order the table describes them, whatever the query's order.
    QHeaderView* header = grid->horizontalHeader();
    // Sections are placed from left to right, so each move leaves the ones already placed where
    // they are. If the query gives MC, BM and the table lists BM, MC, then BM moves from position
    // 1 to 0, and MC, now at 1, stays there. Described columns the query did not return use up no
    // position.
    int visual = 0;
    for (const CodeColumn& column : table.columns()) {
        const int logical = grid->columnOfField(column.field);
        if (logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), visual++);
    }
}

// ---------------------------------------------------------------------------------------------
// Window

CodeTableWindow::CodeTableWindow(std::unique_ptr<CodeTable> model, const QString& objectName, const QString& caption,
                                 QWidget* parent, const QString& treeRoot, const QString& helpText)
    : QDialog(parent), m_model(std::move(model))
{
    setObjectName(objectName);
    setWindowTitle(caption);

    m_tools = new QHBoxLayout;
    // `button()` looks these names up when the clicks are connected further down, so a renamed
    // button must be renamed there too.
    for (const auto& [name, text] :
         {std::pair{"tbSave", QStringLiteral("保存[&S]")}, std::pair{"tbDC", QStringLiteral("导出[&O]")},
          std::pair{"tbPrint", QStringLiteral("打印[&P]")}})
        m_tools->addWidget(textToolButton(name, text, this));
    m_exit = textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    m_tools->addWidget(m_exit);
    m_tools->addStretch(1);

    auto* navigator = new QHBoxLayout;
    for (const auto& [name, text] :
         {std::pair{"DBNavigator1_First", QStringLiteral("|<")}, std::pair{"DBNavigator1_Prior", QStringLiteral("<")},
          std::pair{"DBNavigator1_Next", QStringLiteral(">")}, std::pair{"DBNavigator1_Last", QStringLiteral(">|")},
          std::pair{"DBNavigator1_Insert", QStringLiteral("+")}, std::pair{"DBNavigator1_Delete", QStringLiteral("-")}})
        navigator->addWidget(textToolButton(name, text, this));
    navigator->addStretch(1);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->installEventFilter(this);
    // Enter walks the row and Down on the last row adds one, as in the document grids; not while
    // the last row has no name yet, so a held Down does not pile up empty rows.
    DBGridEh1->setEntryKeys(QStringLiteral("MC"), [this] {
        // With no rows, `last` is -1 and the blank-name test is skipped, so the first row can be
        // added. Returning -1 tells the grid that nothing was added, and the current cell stays.
        const DataSet& rows = m_model->rows();
        const int last = rows.rowCount() - 1;
        if (last >= 0 && rows.fieldIndex(QStringLiteral("MC")) >= 0 &&
            rows.value(last, QStringLiteral("MC")).toString().trimmed().isEmpty())
            return -1;
        return appendRow();
    });

    auto* list = m_list = new QWidget(this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(navigator);
    listLayout->addWidget(DBGridEh1, 1);
    m_bottom = new QHBoxLayout;
    // The leading stretch keeps the buttons added later by `addBottomButton` at the right edge.
    m_bottom->addStretch(1);
    listLayout->addLayout(m_bottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_tools);
    if (treeRoot.isEmpty()) {
        layout->addWidget(list, 1);
    } else {
        tv_lb = new QTreeWidget(this);
        tv_lb->setObjectName(QStringLiteral("tv_lb"));
        auto* split = new QSplitter(this);
        split->addWidget(tv_lb);
        split->addWidget(list);
        // Extra width goes to the rows, while the tree keeps its size when the window grows.
        split->setStretchFactor(1, 1);
        layout->addWidget(split, 1);
    }
    if (!helpText.isEmpty()) {
        Memo1 = new QPlainTextEdit(helpText, this);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setReadOnly(true);
        Memo1->setMaximumHeight(90);
        layout->addWidget(Memo1);
    }
    resize(820, 520);

    // The rows are opened before `showCodeTable`, which builds the columns from the fields they
    // bring. In the tree layout `m_opened` stays false if the tree could not be built.
    if (tv_lb)
        openTree(treeRoot);
    else
        m_opened = m_model->open();
    showCodeTable(DBGridEh1, *m_model);
    if (m_model->rows().rowCount() > 0)
        setCurrentRow(0);

    connect(button(QStringLiteral("tbSave")), &QToolButton::clicked, this, [this] { tbSaveClick(); });
    connect(button(QStringLiteral("tbDC")), &QToolButton::clicked, this, &CodeTableWindow::tbDCClick);
    connect(button(QStringLiteral("tbPrint")), &QToolButton::clicked, this, &CodeTableWindow::tbPrintClick);
    connect(m_exit, &QToolButton::clicked, this, &CodeTableWindow::tbExitClick);
    connect(button(QStringLiteral("DBNavigator1_First")), &QToolButton::clicked, this, [this] { setCurrentRow(0); });
    // The navigator leans on the range check in `setCurrentRow`: Next on the last row asks for a
    // row that does not exist and is ignored. In an empty grid Prior computes max(0, -2) = 0,
    // which is refused as well.
    connect(button(QStringLiteral("DBNavigator1_Prior")), &QToolButton::clicked, this,
            [this] { setCurrentRow(std::max(0, currentRow() - 1)); });
    connect(button(QStringLiteral("DBNavigator1_Next")), &QToolButton::clicked, this,
            [this] { setCurrentRow(currentRow() + 1); });
    connect(button(QStringLiteral("DBNavigator1_Last")), &QToolButton::clicked, this,
            [this] { setCurrentRow(m_model->rows().rowCount() - 1); });
    connect(button(QStringLiteral("DBNavigator1_Insert")), &QToolButton::clicked, this, [this] { appendRow(); });
    connect(button(QStringLiteral("DBNavigator1_Delete")), &QToolButton::clicked, this, &CodeTableWindow::deleteRow);
}

CodeTableWindow::~CodeTableWindow()
{
    // The grid's model edits the table's rows: it goes first.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

void CodeTableWindow::openTree(const QString& rootCaption)
{
    // A tree root caption requires a model that is also a `CodeTree`. With any other model the
    // assertion fires in debug builds, and a release build leaves the window not opened.
    auto* tree = dynamic_cast<CodeTree*>(m_model.get());
    Q_ASSERT(tree);
    if (!tree || !BuildCategoryTree(tv_lb, rootCaption, 0, m_model->table()))
        return;
    m_node = tv_lb->currentItem();
    m_opened = tree->setParent(QStringLiteral("*"), 0);
    // Connected last, so selections made while the tree is being built do not run `tv_lbChange`.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { tv_lbChange(current); });
}

// Swaps the rows for a splitter at the same place in the window's layout. It does nothing when the
// rows are not directly in that layout, as in the tree layout or after an earlier call.
void CodeTableWindow::placeBeside(QWidget* panel)
{
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    const int at = layout ? layout->indexOf(m_list) : -1;
    if (at < 0)
        return;
    layout->removeWidget(m_list);
    auto* split = new QSplitter(this);
    split->addWidget(panel);
    split->addWidget(m_list);
    split->setStretchFactor(1, 1);
    layout->insertWidget(at, split, 1);
}

int CodeTableWindow::nodeLevel(const QTreeWidgetItem* node) const
{
    // Counts the ancestors: the root is level 0, its children 1, their children 2. A null node
    // also gives 0.
    int level = 0;
    for (const QTreeWidgetItem* up = node ? node->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

QToolButton* CodeTableWindow::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

QToolButton* CodeTableWindow::addToolButton(const char* name, const QString& caption)
{
    QToolButton* added = textToolButton(name, caption, this);
    // Inserting at the exit button's current index pushes that button to the right, so several
    // added buttons stand in the order of the calls.
    m_tools->insertWidget(m_tools->indexOf(m_exit), added);
    return added;
}

QToolButton* CodeTableWindow::addBottomButton(const char* name, const QString& caption)
{
    QToolButton* added = textToolButton(name, caption, this);
    m_bottom->addWidget(added);
    return added;
}

int CodeTableWindow::currentRow() const
{
    return DBGridEh1->currentRow();
}

void CodeTableWindow::setCurrentRow(int row)
{
    // Rows out of range are ignored. The BM column is only a starting point: the grid keeps the
    // column of its current cell when it has one.
    if (row >= 0 && row < m_model->rows().rowCount())
        DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("BM"))));
}

void CodeTableWindow::postEdit()
{
    DBGridEh1->postEdit();
}

bool CodeTableWindow::tbSaveClick()
{
    postEdit();
    const int current = currentRow();
    if (!m_model->save()) {
        // Goes to the row the table reports as failed, or back to the row the user was on when the
        // failure belongs to no single row.
        setCurrentRow(m_model->failedRow() >= 0 ? m_model->failedRow() : current);
        return false;
    }
    setCurrentRow(current);
    // Runs only after a successful save, and before `afterSaved`, so a derived window's hook finds
    // the tree already refreshed.
    reloadNodeChildren();
    afterSaved();
    return true;
}

void CodeTableWindow::reloadNodeChildren()
{
    if (!tv_lb || !m_node)
        return;
    // The node whose rows were saved may no longer be the selected one (a save asked for on leaving it).
    QTreeWidgetItem* selected = tv_lb->currentItem();
    // The selection is moved to the saved node and back. With signals blocked, neither move
    // reaches `tv_lbChange`, which would otherwise ask and switch rows again.
    const QSignalBlocker quiet(tv_lb);
    tv_lb->setCurrentItem(m_node);
    ExpandCategoryNode(nullptr, tv_lb, categoryCode(m_node), m_model->table(), 0);
    tv_lb->setCurrentItem(selected);
}

void CodeTableWindow::tbDCClick()
{
    postEdit();
    if (m_model->isOpen())
        ExportToExcel(m_model->rows(), m_model->exportColumns(), windowTitle(), QStringLiteral("黑体"), 18);
}

void CodeTableWindow::tbPrintClick()
{
    postEdit();
    if (!m_model->isOpen())
        return;
    // Printing works on a separate set that the table fills, so the rows being edited are not
    // touched.
    DataSet printed;
    m_model->fillPrintRows(printed);
    PrintDataSetTable(windowTitle(), QString(), QString(), 0, 0, true, 9, printed, this);
}

void CodeTableWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing sets the focus; later ones leave it where the user had it.
    if (std::exchange(m_shown, true))
        return;
    // A clerk starts typing in the rows, not in the tree or on a button; queued, because the menu
    // that opened the window hands the focus back to its old owner after this.
    QTimer::singleShot(0, DBGridEh1, [grid = QPointer<DataGrid>(DBGridEh1)] {
        // The guarded pointer covers a window that is closed before the queued call runs.
        if (grid)
            grid->setFocus();
    });
}

void CodeTableWindow::tbExitClick()
{
    if (insideMainWindow())
        closeChildWindow(this);
    else
        reject();
}

int CodeTableWindow::appendRow()
{
    // The open cell is posted first, so its value is in the rows before the table adds one.
    postEdit();
    const int row = m_model->appendRow();
    if (row < 0)
        return -1;
    const int nameColumn = DBGridEh1->columnOfField(QStringLiteral("MC"));
    // MC is used only when the grid has no current cell. When the Down key led here, the grid
    // moves on to its first entry column itself once it gets the row number back.
    DBGridEh1->setCurrentRow(row, std::max(0, nameColumn));
    DBGridEh1->setFocus();
    return row;
}

void CodeTableWindow::deleteRow()
{
    postEdit();
    const int row = currentRow();
    if (row >= 0)
        m_model->deleteRow(row);
}

void CodeTableWindow::tv_lbChange(QTreeWidgetItem* node)
{
    auto* tree = dynamic_cast<CodeTree*>(m_model.get());
    // The node already shown is skipped, so its rows are not loaded again and no question is
    // asked.
    if (!tree || !node || node == m_node)
        return;
    postEdit();
    if (m_model->hasPendingChanges()) {
        if (prompter().ask(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Buttons::YesNo,
                           Answer::Yes) == Answer::Yes) {
            if (!tbSaveClick()) {
                // The rows stay with their node while they cannot be written.
                const QSignalBlocker quiet(tv_lb);
                tv_lb->setCurrentItem(m_node);
                return;
            }
        } else {
            m_model->cancelChanges();
        }
    }
    // Changed only after the save above, because `reloadNodeChildren` still needs the node whose
    // rows were written.
    m_node = node;
    tree->setParent(categoryCode(node), nodeLevel(node));
    ExpandCategoryNode(tv_lb, tv_lb, categoryCode(node), m_model->table(), 0);
    if (m_model->rows().rowCount() > 0)
        setCurrentRow(0);
}

// True means the window may close. Without pending changes nothing is asked; the default answer,
// No, keeps it open.
bool CodeTableWindow::FormCloseQuery()
{
    postEdit();
    if (!m_model->hasPendingChanges())
        return true;
    return prompter().ask(QStringLiteral("提示"), m_model->closeQuestion(), Buttons::YesNo, Answer::No) == Answer::Yes;
}

bool CodeTableWindow::agreeToClose()
{
    // The consent is remembered, so the close event that follows does not put the same question a
    // second time.
    m_closeAgreed = FormCloseQuery();
    return m_closeAgreed;
}

bool CodeTableWindow::mayClose()
{
    // The remembered consent is used up by the first close, so a later attempt asks again.
    return std::exchange(m_closeAgreed, false) || FormCloseQuery();
}

bool CodeTableWindow::insideMainWindow() const
{
    // Embedded in a frame the dialog is an ordinary child widget, not a top-level window, and
    // `isWindow` tells the two apart.
    return !isWindow();
}

void CodeTableWindow::done(int result)
{
    if (insideMainWindow()) {
        // Inside the main window the frame closes, asking through closeEvent.
        closeChildWindow(this);
        return;
    }
    // `QDialog::closeEvent` calls `reject`, which comes back to `done`. The flag stops that second
    // pass from asking again or finishing twice.
    if (m_closing || !mayClose())
        return;
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

void CodeTableWindow::closeEvent(QCloseEvent* event)
{
    // A stand-alone dialog is not asked about here: the base handler leads to `done`, which asks.
    // Only the embedded window has to decide in this event.
    if (!insideMainWindow()) {
        QDialog::closeEvent(event);
        return;
    }
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

bool CodeTableWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps these keys from the grid. Delete needs Ctrl held, so a plain Delete
        // goes on to the grid's own handling.
        if (key->key() == Qt::Key_Insert) {
            appendRow();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            deleteRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace foundation
