/*
 * Builds a modal grid dialog over a product's definition rows and fits it out twice, for splitting
 * and for assembling. The static factories build the dialog, have openProduct read the rows, and
 * hand back null when that fails. After that the buttons and keys first post the open cell and
 * then call the model, which does the checking, picking and saving. A successful save repeats the
 * grid setup and afterOpen, so both must stand being run again. The dialog owns the model, and the
 * grid reads the model's rows directly, which fixes the order in which they are destroyed.
 */
#include "inventory/windows/product_definition_window.h"

#include "documents/windows/panel_widgets.h"
#include "documents/windows/picker_cell_editor.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {
namespace {

using foundation::DataSetModel;
using foundation::FieldInfo;

using documents::panel::toolButton;

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The shared dialog

ProductDefinitionWindow::ProductDefinitionWindow(ProductDefinitionModel* model, QString partField,
                                                 QList<std::pair<QString, QString>> columns, QStringList editable,
                                                 QWidget* parent)
    : QDialog(parent), m_model(model), m_partField(std::move(partField)), m_columns(std::move(columns)),
      m_editable(std::move(editable))
{
    // Parenting hands the model to the dialog, so callers pass a fresh one and never delete it.
    m_model->setParent(this);
    tbSave = toolButton("tbSave", QStringLiteral("保存[&S]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(tbSave);
    tools->addWidget(tbExit);
    tools->addStretch(1);

    DBNavigator1 = documents::panel::recordNavigator(this);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(DBNavigator1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&m_model->rows());
    // The delegate receives the part field and the picker handler, so the cell's button ends in
    // the same method as Ctrl+Enter.
    DBGridEh1->setItemDelegate(new documents::panel::PickerCellEditor<ProductDefinitionWindow>(
        this, m_partField, &ProductDefinitionWindow::DBGridEh1Columns0EditButtonClick));
    // The triggers are set explicitly: a click on the selected cell, a double click, the edit key
    // or any typed character opens the editor.
    DBGridEh1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);

    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(tools);
    m_layout->addLayout(bar);
    m_layout->addWidget(DBGridEh1, 1);
    resize(720, 420);

    connect(tbSave, &QToolButton::clicked, this, &ProductDefinitionWindow::tbSaveClick);
    connect(tbExit, &QToolButton::clicked, this, &ProductDefinitionWindow::tbExitClick);
    // The buttons are found by object name among the navigator's children, so a name changed there
    // silently loses its action here apart from Qt's runtime warning.
    const auto navigate = [this](const char* name, std::function<void()> action) {
        connect(DBNavigator1->findChild<QToolButton*>(QLatin1String(name)), &QToolButton::clicked, this,
                std::move(action));
    };
    navigate("nbFirst", [this] { goToRow(0); });
    navigate("nbPrior", [this] { goToRow(DBGridEh1->currentRow() - 1); });
    navigate("nbNext", [this] { goToRow(DBGridEh1->currentRow() + 1); });
    navigate("nbLast", [this] { goToRow(m_model->rows().rowCount() - 1); });
    // The open cell is posted before a row is appended, so its text is not left behind when the
    // current cell moves. A negative row from appendRow leaves the selection where it was.
    navigate("nbInsert", [this] {
        DBGridEh1->postEdit();
        const int row = m_model->appendRow();
        const int column = DBGridEh1->columnOfField(m_partField);
        if (row >= 0 && column >= 0) {
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, column));
            DBGridEh1->setFocus();
        }
    });
    // The current row is read after posting, so the deletion uses the position the grid has at
    // that moment.
    navigate("nbDelete", [this] {
        DBGridEh1->postEdit();
        m_model->deleteRow(DBGridEh1->currentRow());
    });
    // After the cell's editor has closed, as a Shift+Tab back to the cell would arrive.
    connect(
        m_model, &ProductDefinitionModel::backToPartCell, this,
        [this] {
            // Row and column are looked up when the queued call runs, not when the signal was
            // sent, so a row change in between is respected. With no current row the grid still
            // gets the focus.
            const int column = DBGridEh1->columnOfField(m_partField);
            const int row = DBGridEh1->currentRow();
            if (column >= 0 && row >= 0)
                DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, column));
            DBGridEh1->setFocus();
        },
        Qt::QueuedConnection);
}

// The model became a child before the grid was built, so Qt's own child cleanup could delete it
// first and leave the grid with a dangling data set.
ProductDefinitionWindow::~ProductDefinitionWindow()
{
    // The grid shows the model's rows: it goes before them.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

// On failure it returns before the grid is touched, and the factories then discard the dialog. On
// success the grid is set up first, then the kind's own boxes, and the key filters last, when the
// controls exist.
bool ProductDefinitionWindow::openProduct(const QString& product)
{
    if (!m_model->CreateForProduct(product))
        return false;
    setWindowTitle(m_model->caption());
    setUpGrid();
    afterOpen();
    // The window sees every key first, as Enter and Ctrl+Enter apply in any control.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            watchKeys(child);
    return true;
}

// Applies captions, visibility and edit rights to the columns of the current data set. It runs
// after opening and after each successful save, since the rows are then read anew. Without a data
// model it does nothing.
void ProductDefinitionWindow::setUpGrid()
{
    DataSetModel* fields = DBGridEh1->dataModel();
    if (!fields)
        return;
    QStringList shown;
    for (const auto& [field, caption] : std::as_const(m_columns)) {
        shown << field;
        if (caption.isEmpty())
            continue;
        // The existing field info is read, changed and written back, so its other settings survive
        // the new caption.
        FieldInfo info = fields->fieldInfo(field);
        info.caption = caption;
        fields->setFieldInfo(field, info);
    }
    // This walks the data set's columns, not the wanted list, so a field missing from m_columns is
    // hidden. In the split dialog SPMC is visible but read-only, while SPLIT_NUM is visible and
    // open for typing.
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString field = fields->fieldName(column);
        DBGridEh1->setColumnVisible(column, shown.contains(field, Qt::CaseInsensitive));
        DBGridEh1->setColumnReadOnly(column, !m_editable.contains(field, Qt::CaseInsensitive));
    }
    foundation::ApplyGridStyle(DBGridEh1);
    // The editable fields go in as one comma-separated text, for the split
    // "SPLIT_SPBM,SPLIT_NUM,CBBL".
    foundation::SetColumnsReadOnly(DBGridEh1, m_editable.join(u','), false, QColor(Qt::blue));
}

// Rows outside the grid are ignored, which lets the navigator pass its arithmetic unchecked: Prior
// on row 0 asks for -1, and Last on an empty grid asks for 0 - 1 = -1.
void ProductDefinitionWindow::goToRow(int row)
{
    if (row < 0 || row >= m_model->rows().rowCount())
        return;
    // A negative result for a missing part column is raised to column 0.
    DBGridEh1->setCurrentRow(row, std::max(DBGridEh1->columnOfField(m_partField), 0));
}

// The order matters: the open cell and then the kind's own boxes must reach the model before it
// saves. If the save returns false, grid and boxes keep what the operator sees.
void ProductDefinitionWindow::tbSaveClick()
{
    DBGridEh1->postEdit();
    commitOwnEdits();
    if (m_model->save()) {
        // The rows were read again as stored.
        setUpGrid();
        afterOpen();
    }
}

void ProductDefinitionWindow::tbExitClick()
{
    // Going through reject gives this button the same question as Esc and the window's close box,
    // which QDialog also sends there.
    reject();
}

void ProductDefinitionWindow::reject()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    // indexWidget returns the open cell editor as well, so a non-null result for the current cell
    // means the operator is still typing there.
    const bool rowInEdit = current.isValid() && DBGridEh1->indexWidget(current) != nullptr;
    if (!m_model->FormCloseQuery(rowInEdit))
        return;
    QDialog::reject();
}

// Posting first closes the editor, so a half-typed code cannot be written over the part that is
// picked.
void ProductDefinitionWindow::DBGridEh1Columns0EditButtonClick()
{
    DBGridEh1->postEdit();
    m_model->pickPart(DBGridEh1->currentRow());
}

void ProductDefinitionWindow::setCellText(int row, const QString& field, const QString& text)
{
    m_model->setRowText(row, field, text);
}

// Claims Ctrl+Enter while the focus is on the grid or inside it; an open cell editor counts
// because it is a descendant of the grid.
bool ProductDefinitionWindow::FormKeyDown(QKeyEvent* event)
{
    if (!isEnter(event) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    QWidget* focused = focusWidget();
    if (focused != DBGridEh1 && !DBGridEh1->isAncestorOf(focused))
        return false;
    DBGridEh1Columns0EditButtonClick();
    return true;
}

// Enter inside the grid is refused here, so the grid and its editors keep their own handling of
// it. The key is passed on as a local copy, leaving the event unchanged.
bool ProductDefinitionWindow::FormKeyPress(QWidget* active, QKeyEvent* event)
{
    if (!isEnter(event) || !active || active == DBGridEh1 || DBGridEh1->isAncestorOf(active))
        return false;
    int key = event->key();
    return foundation::EnterToNextControl(this, active, key, 0);
}

void ProductDefinitionWindow::watchKeys(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

// The picker shortcut is tried first, then the move to the next control. Returning true stops the
// key from reaching the control, so one press has one effect. Ctrl+Enter outside the grid fails
// the first test and is treated as plain Enter by the second.
bool ProductDefinitionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key) || FormKeyPress(qobject_cast<QWidget*>(watched), key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------------------------
// The split definition

TFormSPSplit::TFormSPSplit(QWidget* owner)
    : ProductDefinitionWindow(new SplitDefinitionModel, QStringLiteral("SPLIT_SPBM"),
                              {{QStringLiteral("SPLIT_SPBM"), QStringLiteral("拆零商品|编码")},
                               {QStringLiteral("SPMC"), QStringLiteral("拆零商品|名称")},
                               {QStringLiteral("SX01"), QString()},
                               {QStringLiteral("SX02"), QString()},
                               {QStringLiteral("JLDW"), QStringLiteral("单位")},
                               {QStringLiteral("SPLIT_NUM"), QStringLiteral("数量")},
                               {QStringLiteral("CBBL"), QStringLiteral("分摊成本比例(%)")}},
                              {QStringLiteral("SPLIT_SPBM"), QStringLiteral("SPLIT_NUM"), QStringLiteral("CBBL")},
                              owner),
      m_split(static_cast<SplitDefinitionModel*>(&definition()))
{
    // The cast to SplitDefinitionModel above holds because this constructor itself passed that
    // type to the base. The hint is appended to the layout and so lands below the grid.
    setObjectName(QStringLiteral("FormSPSplit"));
    Label_Hint = new QLabel(QStringLiteral("提示：当[分摊成本比例]为空或0时,系统自动取平均数补填"), this);
    Label_Hint->setObjectName(QStringLiteral("Label_Hint"));
    body()->addWidget(Label_Hint);
}

std::unique_ptr<TFormSPSplit> TFormSPSplit::CreateForProduct(QWidget* owner, const QString& product)
{
    // The constructor is private, so std::make_unique could not call it. From here the pointer
    // owns the dialog, and a failed open destroys it on return.
    std::unique_ptr<TFormSPSplit> form(new TFormSPSplit(owner));
    if (!form->openProduct(product))
        return nullptr;
    return form;
}

// ------------------------------------------------------------------------------------------------
// The assembly definition

TFormSPAssemble::TFormSPAssemble(QWidget* owner)
    : ProductDefinitionWindow(new AssemblyDefinitionModel, QStringLiteral("ASS_SPBM"),
                              {{QStringLiteral("ASS_SPBM"), QStringLiteral("组装商品|编码")},
                               {QStringLiteral("SPMC"), QStringLiteral("组装商品|名称")},
                               {QStringLiteral("SX01"), QString()},
                               {QStringLiteral("SX02"), QString()},
                               {QStringLiteral("JLDW"), QStringLiteral("单位")},
                               {QStringLiteral("ASS_NUM"), QStringLiteral("数量")}},
                              {QStringLiteral("ASS_SPBM"), QStringLiteral("ASS_NUM")}, owner),
      m_assembly(static_cast<AssemblyDefinitionModel*>(&definition()))
{
    // The base constructor has already laid out tool bar, navigator and grid. Inserting at index 1
    // gives the order tool bar 0, fee 1, navigator 2, grid 3.
    setObjectName(QStringLiteral("FormSPAssemble"));
    DBEdit_FY = new QLineEdit(this);
    DBEdit_FY->setObjectName(QStringLiteral("DBEdit_FY"));
    DBEdit_FY->setAlignment(Qt::AlignRight);
    // The box is limited to fourteen zeros of its font; a digit 8 pixels wide gives 112 pixels.
    DBEdit_FY->setMaximumWidth(DBEdit_FY->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    auto* fee = new QHBoxLayout;
    fee->addWidget(new QLabel(QStringLiteral("组装费用："), this));
    fee->addWidget(DBEdit_FY);
    fee->addStretch(1);
    // Above the grid, under the tool bar.
    body()->insertLayout(1, fee);
    connect(DBEdit_FY, &QLineEdit::editingFinished, this, &TFormSPAssemble::DBEdit_FYExit);
}

std::unique_ptr<TFormSPAssemble> TFormSPAssemble::CreateForProduct(QWidget* owner, const QString& product)
{
    // Opening is kept out of the constructor because it calls the virtual afterOpen, which needs
    // the finished fee box.
    std::unique_ptr<TFormSPAssemble> form(new TFormSPAssemble(owner));
    if (!form->openProduct(product))
        return nullptr;
    return form;
}

// Shows the model's fee with two decimals, 12.5 as "12.50". setText also clears the modified flag,
// so a fee that was merely displayed is not written back.
void TFormSPAssemble::afterOpen()
{
    DBEdit_FY->setText(QString::number(m_assembly->fee(), 'f', 2));
}

// Runs when the box is left and again before a save. Only text changed by the operator gets past
// the modified test, and clearing the flag makes the second call do nothing.
void TFormSPAssemble::DBEdit_FYExit()
{
    if (!DBEdit_FY->isModified())
        return;
    DBEdit_FY->setModified(false);
    const QString text = DBEdit_FY->text().trimmed();
    foundation::NumericField field;
    field.name = QStringLiteral("FY");
    field.label = QStringLiteral("组装费用");
    // Text that is not a valid number is replaced by the model's current fee, and the model stays
    // untouched.
    if (foundation::IsInvalidNumericText(field, text)) {
        afterOpen();
        return;
    }
    m_assembly->setFee(text.toDouble());
}

// A click on a tool button need not take the focus from the fee box, so editingFinished may not
// have fired by the time of the save.
void TFormSPAssemble::commitOwnEdits()
{
    DBEdit_FYExit();
}

} // namespace inventory
