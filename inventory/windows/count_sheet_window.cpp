/*
 * Puts a count sheet on screen and passes what the user does to CountSheetModel, which holds the
 * rows, the current row and the rules. CreateForWarehouse is the way in: it loads the model, sets
 * up the grid and then installs this dialog as event filter on its controls. Keys therefore come
 * to eventFilter first, which tries the fixed keys, then Enter, then normal handling. Grid and
 * model each keep a current row, and goToRow brings them together. Handlers that read or change
 * the rows post an open cell edit first.
 */
#include "inventory/windows/count_sheet_window.h"

#include "documents/windows/panel_widgets.h"
#include "documents/windows/picker_cell_editor.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/import_window.h"
#include "foundation/windows/product_picture_window.h"
#include "foundation/windows/report_print.h"
#include "foundation/windows/stock_picker_window.h"
#include "inventory/windows/missed_products_window.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace inventory {
namespace {

using foundation::DataSetModel;
using foundation::FieldInfo;

const QString kProduct = QStringLiteral("SPBM");
const QString kQuantity = QStringLiteral("SPSL");

using documents::panel::toolButton;

using documents::panel::pushButton;

/// Widths (characters) of the sheet's columns; the attributes take 8.
int columnWidth(const QString& field)
{
    static const QHash<QString, int> widths = {
        {QStringLiteral("XH"), 4},   {kProduct, 13}, {QStringLiteral("SPMC"), 18},
        {QStringLiteral("JLDW"), 4}, {kQuantity, 9}, {QStringLiteral("HWBH"), 8}};
    return widths.value(field, 8);
}

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// Builds the controls and connections around a model that has no sheet loaded yet. Captions and
// column settings wait for setUpGrid, because they need the columns of the loaded rows.
TFormKC_Pdzbb::TFormKC_Pdzbb(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKC_Pdzbb"));
    setWindowTitle(m_model.caption());
    tbSave = toolButton("tbSave", QStringLiteral("保存[&S]"), this);
    tbImport = toolButton("tbImport", QStringLiteral("导入[&I]"), this);
    tbDC = toolButton("tbDC", QStringLiteral("导出[&O]"), this);
    tbPrint = toolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbHotKey = toolButton("tbHotKey", QStringLiteral("热键[&H]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbSave, tbImport, tbDC, tbPrint, tbHotKey, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);

    Edit_TXM = new QLineEdit(this);
    Edit_TXM->setObjectName(QStringLiteral("Edit_TXM"));
    Edit_TXM->setMinimumWidth(Edit_TXM->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    Edit_SL = new QLineEdit(this);
    Edit_SL->setObjectName(QStringLiteral("Edit_SL"));
    Edit_SL->setAlignment(Qt::AlignRight);
    Edit_SL->setMaximumWidth(Edit_SL->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
    BitBtn1 = pushButton("BitBtn1", QStringLiteral("清空盘点准备表(&C)"), this);
    BitBtn2 = pushButton("BitBtn2", QStringLiteral("导入盘点机数据(&I)"), this);
    BitBtn3 = pushButton("BitBtn3", QStringLiteral("查看漏盘商品(&L)"), this);

    DBNavigator1 = documents::panel::recordNavigator(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("商品条码："), this));
    bar->addWidget(Edit_TXM);
    bar->addWidget(new QLabel(QStringLiteral("数量："), this));
    bar->addWidget(Edit_SL);
    bar->addSpacing(12);
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        bar->addWidget(button);
    bar->addStretch(1);
    bar->addWidget(DBNavigator1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("Ctrl+Enter 选择商品 ； 双击－显示图例、库存"));
    DBGridEh1->setDataSet(&m_model.rows());
    // The delegate gives the product cell its picker button, and the member function passed here
    // runs when that button is pressed.
    DBGridEh1->setItemDelegate(new documents::panel::PickerCellEditor<TFormKC_Pdzbb>(
        this, kProduct, &TFormKC_Pdzbb::DBGridEh1Columns1EditButtonClick));
    // A double click shows the product's picture, so editing starts from the keyboard or a click.
    DBGridEh1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 520);

    connect(tbSave, &QToolButton::clicked, this, &TFormKC_Pdzbb::tbSaveClick);
    connect(tbImport, &QToolButton::clicked, this, &TFormKC_Pdzbb::tbImportClick);
    connect(tbDC, &QToolButton::clicked, this, &TFormKC_Pdzbb::tbDCClick);
    connect(tbPrint, &QToolButton::clicked, this, &TFormKC_Pdzbb::tbPrintClick);
    connect(tbHotKey, &QToolButton::clicked, this, &TFormKC_Pdzbb::tbHotKeyClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormKC_Pdzbb::tbExitClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormKC_Pdzbb::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormKC_Pdzbb::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormKC_Pdzbb::BitBtn3Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKC_Pdzbb::DBGridEh1DblClick);
    // Connected after setDataSet because a Qt view gets a new selection model whenever its model
    // is set, and a connection to the earlier one would no longer report moves. The comparison in
    // the lambda stops the echo when the model itself caused the move.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_model.currentRow())
                    m_model.setCurrentRow(current.row());
            });
    // The navigator's buttons are found by object name, so these strings must match those in
    // recordNavigator; a null result would leave the button without a connection.
    const auto navigate = [this](const char* name, std::function<void()> action) {
        connect(DBNavigator1->findChild<QToolButton*>(QLatin1String(name)), &QToolButton::clicked, this,
                std::move(action));
    };
    navigate("nbFirst", [this] { goToRow(0); });
    // No limits are tested here, because goToRow ignores a row outside the sheet: from row 0 this
    // asks for -1 and nothing happens.
    navigate("nbPrior", [this] { goToRow(DBGridEh1->currentRow() - 1); });
    navigate("nbNext", [this] { goToRow(DBGridEh1->currentRow() + 1); });
    navigate("nbLast", [this] { goToRow(m_model.rows().rowCount() - 1); });
    // The open edit is posted before the row is appended, while the grid still stands on the old
    // row. A negative result means no row was added, and the focus then stays where it is.
    navigate("nbInsert", [this] {
        DBGridEh1->postEdit();
        if (m_model.appendRow() >= 0)
            focusProductCell();
    });
    // The row is read after postEdit, so the deletion goes by the grid's position once the edit is
    // finished.
    navigate("nbDelete", [this] {
        DBGridEh1->postEdit();
        m_model.deleteRow(DBGridEh1->currentRow());
    });

    connect(&m_model, &CountSheetModel::focusRequested, this, &TFormKC_Pdzbb::focusField);
    connect(&m_model, &CountSheetModel::currentRowChanged, this, &TFormKC_Pdzbb::goToRow);
    connect(&m_model, &CountSheetModel::quantityTextChanged, Edit_SL, &QLineEdit::setText);
    connect(&m_model, &CountSheetModel::productSearchRequested, this, &TFormKC_Pdzbb::searchProduct);
    // After the cell's editor has closed, as a Shift+Tab back to the cell would arrive.
    connect(&m_model, &CountSheetModel::backToProductCell, this, &TFormKC_Pdzbb::focusProductCell,
            Qt::QueuedConnection);
}

// Child widgets are otherwise deleted by the QWidget destructor, which runs after the members of
// this class, m_model among them, have been destroyed.
TFormKC_Pdzbb::~TFormKC_Pdzbb()
{
    // The grid shows the model's rows: it goes before them.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

// Returns null when the model cannot load the sheet, and the half-built form is then freed by the
// unique_ptr. The caller owns the form and must test the result before showing it.
std::unique_ptr<TFormKC_Pdzbb> TFormKC_Pdzbb::CreateForWarehouse(QWidget* owner, const QString& warehouse,
                                                                 const QString& warehouseName)
{
    std::unique_ptr<TFormKC_Pdzbb> form(new TFormKC_Pdzbb(owner));
    if (!form->m_model.CreateForWarehouse(warehouse, warehouseName))
        return nullptr;
    form->setWindowTitle(form->m_model.caption());
    form->setUpGrid();
    form->focusProductCell();
    // The dialog sees every key first, as its fixed keys apply in any control.
    for (QWidget* child : form->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            form->watchKeys(child);
    return form;
}

void TFormKC_Pdzbb::setUpGrid()
{
    DataSetModel* fields = DBGridEh1->dataModel();
    // Without columns there is nothing to set up.
    if (!fields || fields->columnCount() == 0)
        return;
    const QList<foundation::ExcelColumn> columns = m_model.columns();
    for (const foundation::ExcelColumn& column : columns) {
        // The existing FieldInfo is read, changed and written back, so settings other than caption
        // and width are kept. A column absent from the grid still gets its FieldInfo but no
        // visibility or read-only setting.
        FieldInfo info = fields->fieldInfo(column.field);
        info.caption = column.caption;
        info.displayWidth = columnWidth(column.field);
        fields->setFieldInfo(column.field, info);
        const int at = DBGridEh1->columnOfField(column.field);
        if (at >= 0) {
            DBGridEh1->setColumnVisible(at, column.visible);
            // Product and quantity are the two columns left open for typing; the others are
            // read-only.
            DBGridEh1->setColumnReadOnly(at, column.field != kProduct && column.field != kQuantity);
        }
    }
    foundation::ApplyGridStyle(DBGridEh1);
    foundation::SetColumnsReadOnly(DBGridEh1, kProduct + QLatin1Char(',') + kQuantity, false, QColor(Qt::blue));
    // Counted quantities are kept with four decimals and shown with two.
    FieldInfo quantity = fields->fieldInfo(kQuantity);
    quantity.displayFormat = foundation::numberFormat(2);
    fields->setFieldInfo(kQuantity, quantity);
}

// Called by the navigator, by the model's signal and after a product search. Each side is changed
// only where it differs, which ends the circle of grid telling model telling grid. If the product
// column is missing, columnOfField gives a negative number and column 0 is used.
void TFormKC_Pdzbb::goToRow(int row)
{
    if (row < 0 || row >= m_model.rows().rowCount())
        return;
    if (DBGridEh1->currentIndex().row() != row)
        DBGridEh1->setCurrentRow(row, std::max(DBGridEh1->columnOfField(kProduct), 0));
    if (m_model.currentRow() != row)
        m_model.setCurrentRow(row);
}

void TFormKC_Pdzbb::focusProductCell()
{
    const int column = DBGridEh1->columnOfField(kProduct);
    const int rows = m_model.rows().rowCount();
    // The row is clamped because the model's current row may be -1 or past the end: with three
    // rows, -1 becomes 0 and 5 becomes 2. The test for rows > 0 keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow. An empty sheet just gives the grid the
    // focus.
    if (column >= 0 && rows > 0)
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(std::clamp(m_model.currentRow(), 0, rows - 1), column));
    DBGridEh1->setFocus();
}

void TFormKC_Pdzbb::focusField(const QString& field)
{
    // The barcode and quantity boxes have names of their own; any other name lands on the product
    // cell.
    if (field == documents::kFocusBarcode)
        Edit_TXM->setFocus();
    else if (field == kFocusQuantity)
        Edit_SL->setFocus();
    else
        focusProductCell();
}

// --- handlers ------------------------------------------------------------------------------------

void TFormKC_Pdzbb::tbSaveClick()
{
    DBGridEh1->postEdit();
    m_model.save();
}

void TFormKC_Pdzbb::tbImportClick()
{
    DBGridEh1->postEdit();
    foundation::TFormImportData::CreateForGrid(CountSheetModel::importTarget(), m_model.rows(), m_model.columns(),
                                               this);
}

void TFormKC_Pdzbb::tbDCClick()
{
    DBGridEh1->postEdit();
    m_model.exportToExcel();
}

void TFormKC_Pdzbb::tbPrintClick()
{
    DBGridEh1->postEdit();
    foundation::PrintDataSetTable(
        QStringLiteral("盘点准备表"), QString(),
        QStringLiteral("制表日期：") + foundation::dm().context().workingDate.toString(QStringLiteral("yyyy-MM-dd")), 0,
        1, true, 9, m_model.rows(), this, foundation::shownPrintColumns(m_model.columns()));
}

void TFormKC_Pdzbb::tbHotKeyClick()
{
    m_model.showHotKeys();
}

void TFormKC_Pdzbb::tbExitClick()
{
    reject();
}

// Escape, the exit button and closing the window by its frame all arrive here, since QDialog turns
// a close into reject. The last cell edit is posted before FormCloseQuery so that the question
// takes it into account, and a refusal leaves the dialog open.
void TFormKC_Pdzbb::reject()
{
    DBGridEh1->postEdit();
    if (!m_model.FormCloseQuery())
        return;
    QDialog::reject();
}

// Runs on Enter in the barcode box. When scanBarcode takes the text, the box is cleared for the
// next scan and keeps the focus unless the model has asked for another; a false result clears
// nothing.
void TFormKC_Pdzbb::Edit_TXMKeyPress()
{
    DBGridEh1->postEdit();
    const QString text = Edit_TXM->text();
    if (!m_model.scanBarcode(text)) {
        // An empty box moves on to the next control.
        for (QWidget* next = Edit_TXM->nextInFocusChain(); next && next != Edit_TXM; next = next->nextInFocusChain()) {
            if (isAncestorOf(next) && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return;
    }
    Edit_TXM->clear();
}

void TFormKC_Pdzbb::Edit_SLEnter()
{
    // The text at entry is remembered so that correctQuantity, called on leaving, has it to
    // compare with.
    m_model.rememberQuantity(Edit_SL->text());
}

void TFormKC_Pdzbb::Edit_SLExit()
{
    m_model.correctQuantity(Edit_SL->text());
}

void TFormKC_Pdzbb::BitBtn1Click()
{
    DBGridEh1->postEdit();
    m_model.clearSheet();
}

void TFormKC_Pdzbb::BitBtn2Click()
{
    DBGridEh1->postEdit();
    m_model.importTerminalData();
}

void TFormKC_Pdzbb::BitBtn3Click()
{
    // The list of missed products is taken from the sheet of this warehouse. A null form means it
    // could not be created, and nothing opens.
    const std::unique_ptr<TFormKC_LPMX> form =
        TFormKC_LPMX::CreateForCount(this, QString(), m_model.warehouse(), MissedSource::Sheet);
    if (form)
        form->exec();
}

void TFormKC_Pdzbb::DBGridEh1Columns1EditButtonClick()
{
    DBGridEh1->postEdit();
    m_model.pickProducts();
}

void TFormKC_Pdzbb::DBGridEh1DblClick()
{
    const int row = m_model.currentRow();
    // A double click on an empty sheet, or with no current row, has no product to show.
    if (row < 0 || row >= m_model.rows().rowCount())
        return;
    foundation::ShowProductPicture(m_model.rows().value(row, kProduct).toString(), m_model.warehouse(), this);
}

void TFormKC_Pdzbb::setCellText(int row, const QString& field, const QString& text)
{
    m_model.setRowText(row, field, text);
}

void TFormKC_Pdzbb::searchProduct()
{
    DBGridEh1->postEdit();
    // The search works directly on the model's rows through this structure. moved lets it shift
    // the current row while it is open, and hooks gives it the sheet's own row handling. Both
    // point into this dialog and its model, which outlive the call.
    foundation::DocumentLines lines;
    lines.lines = &m_model.rows();
    lines.currentRow = m_model.currentRow();
    lines.moved = [this](int row) { goToRow(row); };
    lines.hooks = &m_model.rowHooks();
    foundation::showProductSearch(lines, 0, foundation::servicePickersForSearch(), this);
    // The search may leave currentRow on another line, so grid and model are brought there at the
    // end.
    goToRow(lines.currentRow);
}

// --- keys ------------------------------------------------------------------------------------------

bool TFormKC_Pdzbb::FormKeyDown(QKeyEvent* event)
{
    // Enter counts as a fixed key only together with Ctrl; plain Enter is left to FormKeyPress.
    const bool fixed = event->key() == Qt::Key_F1 || event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3 ||
                       event->key() == Qt::Key_F4 || (isEnter(event) && (event->modifiers() & Qt::ControlModifier));
    if (!fixed)
        return false;
    // Posted only for a fixed key. Doing it before the test would end the cell edit at each typed
    // character.
    DBGridEh1->postEdit();
    return m_model.FormKeyDown(event->key(), event->modifiers());
}

bool TFormKC_Pdzbb::FormKeyPress(QWidget* active, QKeyEvent* event)
{
    if (!isEnter(event))
        return false;
    if (active == Edit_TXM) {
        Edit_TXMKeyPress();
        return true;
    }
    // Enter inside the grid, or in a cell editor lying within it, is left to the grid. Elsewhere
    // it moves on to the next control.
    if (!active || active == DBGridEh1 || DBGridEh1->isAncestorOf(active))
        return false;
    int key = event->key();
    return foundation::EnterToNextControl(this, active, key, 0);
}

void TFormKC_Pdzbb::watchKeys(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

// Focus events of the quantity box are noted and then passed on, since the line edit needs them
// itself. A key press stops here when one of the two key functions has used it.
bool TFormKC_Pdzbb::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_SL && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A message box taking the focus is no entering or leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window and back gives ActiveWindowFocusReason, so an edit
        // interrupted that way keeps the quantity remembered at the first entry.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn)
                Edit_SLEnter();
            else
                Edit_SLExit();
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The order matters for Ctrl+Enter: FormKeyDown must see it first, or FormKeyPress would
        // treat it as a plain Enter and scan the barcode or move the focus.
        if (FormKeyDown(key) || FormKeyPress(qobject_cast<QWidget*>(watched), key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace inventory
