/*
 * Shows a filtered, read-only product list that can be exported and printed. `CreateForCount`
 * prepares the model and fills the category box, but the rows are loaded only by `tbHZClick`,
 * which copies the filters into the model, loads, and then dresses the grid through `setUpGrid`.
 * The grid works directly on the model's rows, so the model must outlive it. Export and print use
 * the rows as last loaded, not filters edited since.
 */
#include "inventory/windows/missed_products_window.h"

#include "documents/windows/document_window.h"
#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/report_print.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {
namespace {

using documents::panel::toolButton;

/// Widths (characters) of the list's columns; the attributes take 8.
int columnWidth(const QString& field)
{
    // The table is built once, on the first call. A field missing from it gets 8, which is also
    // the width given for HWBH.
    static const QHash<QString, int> widths = {{QStringLiteral("BM"), 13},   {QStringLiteral("TM"), 13},
                                               {QStringLiteral("MC"), 18},   {QStringLiteral("JLDW"), 4},
                                               {QStringLiteral("KCSL"), 9},  {QStringLiteral("CBJJ"), 9},
                                               {QStringLiteral("KCJE"), 10}, {QStringLiteral("HWBH"), 8}};
    return widths.value(field, 8);
}

} // namespace

TFormKC_LPMX::TFormKC_LPMX(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKC_LPMX"));
    setWindowTitle(MissedProductsModel::caption());
    tbHZ = toolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
    tbDC = toolButton("tbDC", QStringLiteral("导出[&O]"), this);
    tbPrint = toolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbHZ, tbDC, tbPrint, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);

    Edit_HWBH = new QLineEdit(this);
    Edit_HWBH->setObjectName(QStringLiteral("Edit_HWBH"));
    Edit_HWBH->setMaxLength(10);
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("货位编号："), this));
    filters->addWidget(Edit_HWBH);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    filters->addWidget(DBLookupComboboxEh_LB, 1);
    filters->addStretch(1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is given the address of the model's row set, which ties its lifetime to `m_model`.
    DBGridEh1->setDataSet(&m_model.rows());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 480);

    connect(tbHZ, &QToolButton::clicked, this, &TFormKC_LPMX::tbHZClick);
    connect(tbDC, &QToolButton::clicked, this, &TFormKC_LPMX::tbDCClick);
    connect(tbPrint, &QToolButton::clicked, this, &TFormKC_LPMX::tbPrintClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormKC_LPMX::tbExitClick);
}

TFormKC_LPMX::~TFormKC_LPMX()
{
    // The grid shows the model's rows: it goes before them.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

std::unique_ptr<TFormKC_LPMX> TFormKC_LPMX::CreateForCount(QWidget* owner, const QString& number,
                                                           const QString& warehouse, MissedSource source)
{
    // The form is owned from the start, so the early return on a failed model frees it, and the
    // caller gets null instead of a half-filled window.
    std::unique_ptr<TFormKC_LPMX> form(new TFormKC_LPMX(owner));
    if (!form->m_model.CreateForCount(number, warehouse, source))
        return nullptr;
    documents::DocumentWindow::fillLookUpBox(form->DBLookupComboboxEh_LB, form->m_model.categories(), false);
    // The box starts on the "%" entry, the same code `tbHZClick` falls back to when the box has no
    // data.
    documents::DocumentWindow::selectCode(form->DBLookupComboboxEh_LB, QStringLiteral("%"));
    return form;
}

void TFormKC_LPMX::tbHZClick()
{
    // Blanks around the shelf number are dropped, so a box holding only spaces filters like an
    // empty one.
    m_model.shelfNumber = Edit_HWBH->text().trimmed();
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    // With nothing selected, `currentData` is invalid and gives an empty string. That is turned
    // into "%" so the model never receives an empty category from here.
    m_model.category = category.isEmpty() ? QStringLiteral("%") : category;
    m_model.load();
    // Captions, widths and formats are put on the grid's fields, so this has to follow the load.
    setUpGrid();
}

void TFormKC_LPMX::setUpGrid()
{
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    // Without a data model or columns there is nothing to dress, as when no list has been opened.
    if (!fields || fields->columnCount() == 0)
        return;
    const QList<foundation::ExcelColumn> columns = m_model.columns();
    for (const foundation::ExcelColumn& column : columns) {
        // The field's present settings are read, changed and written back, so whatever else they
        // hold is kept.
        foundation::FieldInfo info = fields->fieldInfo(column.field);
        info.caption = column.caption;
        info.displayWidth = columnWidth(column.field);
        fields->setFieldInfo(column.field, info);
    }
    // Every column is made visible before the style is applied. In the other order this loop would
    // bring back the cost columns that the style had just hidden.
    for (int column = 0; column < fields->columnCount(); ++column)
        DBGridEh1->setColumnVisible(column, true);
    // The cost columns go for an operator without the cost right.
    foundation::ApplyGridStyle(DBGridEh1, QString(), QStringLiteral("[CBJJ][KCJE]"));
    // Number formats are written in a second pass, after the style. The settings are read afresh,
    // so the captions and widths of the first pass stay; columns of other kinds are skipped.
    for (const foundation::ExcelColumn& column : columns) {
        if (column.kind != foundation::ExcelColumnKind::Number)
            continue;
        foundation::FieldInfo info = fields->fieldInfo(column.field);
        info.displayFormat = foundation::numberFormat(column.decimals);
        fields->setFieldInfo(column.field, info);
    }
}

void TFormKC_LPMX::tbDCClick()
{
    m_model.exportToExcel();
}

void TFormKC_LPMX::tbPrintClick()
{
    if (!m_model.isOpen())
        return;
    // The shown column list is derived from the model's columns, and the heading carries the
    // operator's working date rather than the computer's clock.
    foundation::PrintDataSetTable(
        windowTitle(), QString(),
        QStringLiteral("制表日期：") + foundation::dm().context().workingDate.toString(QStringLiteral("yyyy-MM-dd")), 0,
        0, false, 9, m_model.rows(), this, foundation::shownPrintColumns(m_model.columns()));
}

void TFormKC_LPMX::tbExitClick()
{
    reject();
}

} // namespace inventory
