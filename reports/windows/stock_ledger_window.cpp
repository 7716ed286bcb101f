/*
 * Lets an operator choose a product, a warehouse and two dates, shows that product's stock ledger
 * beside the product list, and passes printing, export and both stock repairs on from it. The
 * widgets hold the user's choices and the model holds the results; tbHZClick copies the warehouse
 * and dates into the model just before each build, so a value set in the model alone must first be
 * shown in the widgets or it is overwritten. Filter typing, a double click on a product and a
 * preset from another window all end in tbHZClick. Printing and the repairs rely on what the last
 * build kept, not on the current selection.
 */
#include "reports/windows/stock_ledger_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/report_print.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// The handlers act on the grid's currentRow(), so a grid selects one whole row at a time; with
// editing off, a double click is free to mean "build" or "open the document".
foundation::DataGrid* readOnlyGrid(const char* name, QWidget* parent)
{
    auto* grid = new foundation::DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

/// The ledger's money columns, hidden with the cost columns from an operator without the cost right.
const QString kLedgerCostFields = QStringLiteral("[RKDJ][RKJE][CKDJ][CKJE][JCJE]");

} // namespace

// Builds the controls first, because everything after them fills or styles those widgets. If
// FormCreate fails, the window still appears, but m_opened stays false and no ledger can be built
// from it.
TFormCX_TZ::TFormCX_TZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormCX_TZ"));
    setWindowTitle(StockLedgerModel::caption());
    buildControls();
    m_opened = m_model.FormCreate();
    // The slots are already connected, and the first item added to the empty combo box changes its
    // current index; the flag keeps the filter slots idle meanwhile.
    m_filling = true;
    foundation::FillProductFilterItems(ComboBox_FilterItems);
    const foundation::DataSet& warehouses = m_model.warehouses();
    for (int row = 0; row < warehouses.rowCount(); ++row)
        DBLookupComboBox_CK->addItem(warehouses.value(row, QStringLiteral("MC")).toString(),
                                     warehouses.value(row, QStringLiteral("BM")));
    m_filling = false;
    // Has to come after the warehouse list is filled, since findData only finds items that are
    // already there.
    showParameters();
    DBGridEh1->setDataSet(&m_model.products());
    foundation::DataSetModel* products = DBGridEh1->dataModel();
    const QList<std::pair<QString, QString>> productColumns = {{QStringLiteral("BM"), QStringLiteral("商品编码")},
                                                               {QStringLiteral("MC"), QStringLiteral("商品名称")},
                                                               {QStringLiteral("SX01"), QString()},
                                                               {QStringLiteral("SX02"), QString()},
                                                               {QStringLiteral("JLDW"), QStringLiteral("单位")}};
    // Field names are compared in lower case, so the case in which the query returns them does not
    // matter. SX01 and SX02 have no caption here: they are shown but keep the caption their field
    // info already has.
    QStringList shown;
    for (const auto& [field, caption] : productColumns) {
        shown << field.toLower();
        if (caption.isEmpty())
            continue;
        foundation::FieldInfo info = products->fieldInfo(field);
        info.caption = caption;
        products->setFieldInfo(field, info);
    }
    foundation::ApplyNumberFormats(*products);
    for (int column = 0; column < products->columnCount(); ++column)
        DBGridEh1->setColumnVisible(column, shown.contains(products->fieldName(column).toLower()));
    DBGridEh2->setModel(&m_model.ledger().fields());
    foundation::DataSetModel& ledger = m_model.ledger().fields();
    for (const reporting::ResultColumn& column : m_model.ledger().columns()) {
        foundation::FieldInfo info = ledger.fieldInfo(column.field);
        // A '|' in a caption separates the title's levels, so "A|B" is shown as A above B. Only
        // the copy in the field info changes; the ledger's own column keeps the '|', which
        // tbDCClick removes for itself.
        info.caption.replace(QLatin1Char('|'), QLatin1Char('\n'));
        ledger.setFieldInfo(column.field, info);
    }
    styleLedger();
    // Disabling the button does not cover double clicks and filter typing, which call tbHZClick
    // directly; that is why it tests m_opened again.
    tbHZ->setEnabled(m_opened);
}

// Members are destroyed before the QWidget base deletes its children, so grids left to the base
// would outlive the model they show. Deleting a child here also removes it from its parent, so it
// is not deleted twice.
TFormCX_TZ::~TFormCX_TZ()
{
    // The grids show the model's rows: they go before them.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
    delete DBGridEh2;
    DBGridEh2 = nullptr;
}

void TFormCX_TZ::buildControls()
{
    tbHZ = foundation::textToolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
    tbPrint = foundation::textToolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbDC = foundation::textToolButton("tbDC", QStringLiteral("导出[&O]"), this);
    tbUpdateKC = foundation::textToolButton("tbUpdateKC", QStringLiteral("更新库存[&U]"), this);
    tbUpdateCB = foundation::textToolButton("tbUpdateCB", QStringLiteral("重摊成本[&C]"), this);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {tbHZ, tbPrint, tbDC, tbUpdateKC, tbUpdateCB, tbExit})
        tools->addWidget(b);
    tools->addStretch(1);

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    DBLookupComboBox_CK = new QComboBox(this);
    DBLookupComboBox_CK->setObjectName(QStringLiteral("DBLookupComboBox_CK"));
    DateTimePicker1 = foundation::dateBox("DateTimePicker1", this);
    DateTimePicker2 = foundation::dateBox("DateTimePicker2", this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("商品过滤"), this));
    filters->addWidget(ComboBox_FilterItems);
    filters->addWidget(Edit_FilterContent);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("汇总条件"), this));
    filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
    filters->addWidget(DBLookupComboBox_CK);
    filters->addWidget(new QLabel(QStringLiteral("日期："), this));
    filters->addWidget(DateTimePicker1);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(DateTimePicker2);
    filters->addStretch(1);

    DBGridEh1 = readOnlyGrid("DBGridEh1", this);
    DBGridEh1->setToolTip(QStringLiteral("双击查询"));
    DBGridEh2 = readOnlyGrid("DBGridEh2", this);
    DBGridEh2->setToolTip(QStringLiteral("双击 － 打开单据"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    splitter->setStretchFactor(1, 3);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The model reports a step after each of the fifteen sources and 16 at the end, so the bar is
    // full exactly when a build reaches its end.
    ProgressBar1->setRange(0, StockLedgerModel::progressSteps);
    ProgressBar1->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);
    layout->addWidget(ProgressBar1);

    m_model.progress = [this](int step) { ProgressBar1->setValue(step); };
    connect(tbHZ, &QToolButton::clicked, this, &TFormCX_TZ::tbHZClick);
    connect(tbPrint, &QToolButton::clicked, this, &TFormCX_TZ::tbPrintClick);
    connect(tbDC, &QToolButton::clicked, this, &TFormCX_TZ::tbDCClick);
    connect(tbUpdateKC, &QToolButton::clicked, this, &TFormCX_TZ::tbUpdateKCClick);
    connect(tbUpdateCB, &QToolButton::clicked, this, &TFormCX_TZ::tbUpdateCBClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormCX_TZ::tbExitClick);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormCX_TZ::Edit_FilterContentChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, &TFormCX_TZ::ComboBox_FilterItemsChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormCX_TZ::tbHZClick);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TFormCX_TZ::DBGridEh2DblClick);
}

// Copies the model's warehouse and dates into the widgets, the reverse of commitParameters. A
// warehouse code missing from the list gives index -1, which leaves the box without a selection.
void TFormCX_TZ::showParameters()
{
    const QSignalBlocker quiet(DBLookupComboBox_CK);
    DBLookupComboBox_CK->setCurrentIndex(DBLookupComboBox_CK->findData(m_model.warehouse));
    DateTimePicker1->setDate(m_model.dateFrom);
    DateTimePicker2->setDate(m_model.dateTo);
}

void TFormCX_TZ::commitParameters()
{
    const QString warehouse = DBLookupComboBox_CK->currentData().toString();
    // A box without a selection yields an empty string, which is turned into "%", the value that
    // stands for all warehouses.
    m_model.warehouse = warehouse.isEmpty() ? QStringLiteral("%") : warehouse;
    m_model.dateFrom = DateTimePicker1->date();
    m_model.dateTo = DateTimePicker2->date();
}

void TFormCX_TZ::styleLedger()
{
    // Without the cost right the money columns go and the title margin grows.
    foundation::ApplyGridStyle(DBGridEh2, QString(), kLedgerCostFields);
    const int margin = foundation::dm().context().costHidden ? 10 : 5;
    DBGridEh2->setContentsMargins(margin, margin, margin, margin);
}

// Looks up the name by the code of the last build, so a printout names the product whose rows it
// holds even if another one has been selected since. The result is empty when the current filter
// no longer lists that product.
QString TFormCX_TZ::productName()
{
    foundation::DataSet& products = m_model.products();
    const int found = products.locate(QStringLiteral("BM"), m_model.builtProduct());
    return found >= 0 ? products.value(found, QStringLiteral("MC")).toString() : QString();
}

// Builds the ledger of the selected product with the warehouse and dates now in the panel. Returns
// false, leaving the model untouched, if the window did not open properly or no valid product row
// is current; otherwise returns the result of the build.
bool TFormCX_TZ::tbHZClick()
{
    const int row = DBGridEh1->currentRow();
    if (!m_opened || row < 0 || row >= m_model.products().rowCount())
        return false;
    commitParameters();
    const bool built = m_model.build(m_model.products().value(row, QStringLiteral("BM")).toString());
    styleLedger();
    // A refused or failed build leaves no rows, and then there is nothing to select.
    if (m_model.rows().rowCount() > 0)
        DBGridEh2->setCurrentRow(0);
    return built;
}

// Runs on each change of the text: typing "12" filters and builds for "1" and then again for "12".
// If the query fails or finds no product, the ledger on display stays as it was.
void TFormCX_TZ::Edit_FilterContentChange()
{
    if (m_filling)
        return;
    m_model.filterItem = ComboBox_FilterItems->currentText();
    m_model.filterText = Edit_FilterContent->text();
    if (!m_model.filterProducts() || m_model.products().rowCount() == 0)
        return;
    DBGridEh1->setCurrentRow(0);
    tbHZClick();
}

void TFormCX_TZ::ComboBox_FilterItemsChange()
{
    if (m_filling)
        return;
    // Clearing a text that is not empty emits textChanged, which reloads the list under the new
    // filter item. If the text is already empty nothing is emitted, and the new item takes effect
    // with the next typing.
    Edit_FilterContent->clear();
}

// An empty warehouse or an invalid date keeps the model's present value.
void TFormCX_TZ::preset(const QString& warehouse, const QDate& from, const QDate& to, const QString& productCode)
{
    if (!warehouse.isEmpty())
        m_model.warehouse = warehouse;
    if (from.isValid())
        m_model.dateFrom = from;
    if (to.isValid())
        m_model.dateTo = to;
    // Needed before the build, because tbHZClick reads the widgets back into the model and would
    // otherwise replace the preset values with the old ones.
    showParameters();
    // Without the flag, changing the item would clear the text and setting the text would start a
    // build of its own. The single call below runs the query once, even when the code equals the
    // text already there and setText emits nothing.
    m_filling = true;
    ComboBox_FilterItems->setCurrentText(QStringLiteral("编码"));
    Edit_FilterContent->setText(productCode);
    m_filling = false;
    Edit_FilterContentChange();
}

void TFormCX_TZ::DBGridEh2DblClick()
{
    const int row = DBGridEh2->currentRow();
    const foundation::DataSet& rows = m_model.rows();
    // The sources carry SORT 1 to 15, so a row with 99 comes from none of them and has no document
    // to open.
    if (row < 0 || row >= rows.rowCount() || rows.value(row, QStringLiteral("SORT")).toInt() == 99)
        return;
    foundation::OpenDocumentForm(rows.value(row, QStringLiteral("LX")).toString(),
                                 rows.value(row, QStringLiteral("ID")).toString());
}

void TFormCX_TZ::tbPrintClick()
{
    const foundation::TablePrint t = m_model.tablePrint(productName());
    foundation::PrintDataSetTable(t.title, t.header, t.footer, t.headerAlignment, t.titleAlignment, t.landscape,
                                  t.paperCode, m_model.rows(), this);
}

// Passes on the ledger's columns in their own order, each marked with whether the grid shows it,
// so columns hidden by styleLedger are handed over as not visible. A kind other than number, date
// or integer is exported as text, and a display format that yields no decimals counts as two.
void TFormCX_TZ::tbDCClick()
{
    QList<foundation::ExcelColumn> columns;
    const foundation::DataSetModel& fields = m_model.ledger().fields();
    for (const reporting::ResultColumn& column : m_model.ledger().columns()) {
        const int shown = DBGridEh2->columnOfField(column.field);
        const foundation::ExcelColumnKind kind =
            column.kind == reporting::ColumnKind::Number     ? foundation::ExcelColumnKind::Number
            : column.kind == reporting::ColumnKind::DateTime ? foundation::ExcelColumnKind::Date
            : column.kind == reporting::ColumnKind::Integer  ? foundation::ExcelColumnKind::Integer
                                                             : foundation::ExcelColumnKind::Text;
        columns << foundation::ExcelColumn{
            column.field, QString(column.caption).remove(QLatin1Char('|')), kind,
            foundation::decimalsOfFormat(fields.fieldInfo(column.field).displayFormat).value_or(2),
            shown >= 0 && DBGridEh2->isColumnVisible(shown)};
    }
    foundation::ExportToExcel(m_model.rows(), columns, StockLedgerModel::caption(), QStringLiteral("黑体"), 18);
}

// Writes for the product and warehouse of the last build; changes made in the panel since then do
// not count until the ledger is built again.
void TFormCX_TZ::tbUpdateKCClick()
{
    m_model.updateStock();
    styleLedger();
}

void TFormCX_TZ::tbUpdateCBClick()
{
    // A successful change rebuilds the ledger, so the document may stand at another index; the
    // returned row follows it, while -1 means nothing changed and the selection stays.
    const int row = m_model.reapportionCost(DBGridEh2->currentRow());
    styleLedger();
    if (row >= 0)
        DBGridEh2->setCurrentRow(row);
}

void TFormCX_TZ::tbExitClick()
{
    foundation::closeChildWindow(this);
}

void TFormCX_TZ::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // A key the helper has handled stops here; the others go on to the base class.
    if (foundation::EnterToNextControl(this, focusWidget(), key, 0))
        return;
    QWidget::keyPressEvent(event);
}

// Opens the ledger window and presets it. Returns null without a main window or when the window
// obtained is not a ledger, so callers must check; a non-null result does not tell whether the
// ledger was built.
TFormCX_TZ* showStockLedger(const QString& warehouse, const QDate& from, const QDate& to, const QString& productCode)
{
    foundation::TFormMain* main = foundation::TFormMain::current();
    if (!main)
        return nullptr;
    auto* ledger = qobject_cast<TFormCX_TZ*>(main->showMdiWindow(QStringLiteral("KC_TZ")));
    if (ledger)
        ledger->preset(warehouse, from, to, productCode);
    return ledger;
}

} // namespace reports
