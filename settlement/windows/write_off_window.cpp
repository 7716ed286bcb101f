/*
 * Shows both sides of a write-off from one line set: two grids sit on the same `lines()`, and
 * `showSides()` hides in each the rows that belong to the other. Buttons and the kind box hand
 * their work to `WriteOffModel`, which answers with `documentLoaded` and `totalsChanged`; these
 * signals bring row visibility and the lower footer up to date. The shared window sets up the
 * upper grid from the layout, while the lower one is set up here with the same columns.
 */
#include "settlement/windows/write_off_window.h"

#include "documents/windows/line_cell_editor.h"
#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set_model.h"
#include "foundation/display/grid_style.h"
#include "foundation/windows/data_grid.h"
#include "settlement/write_off.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace settlement {

namespace {

// Both grids show this list. `DJLX`, `POS` and `XH` are filled in the lines too but stay out of
// sight.
const QString kShownColumns = QStringLiteral("DJID,DJRQ,ZY,YJS,EJS,WJS,XJS,JBRMC,ZDR,SHR,BZ");
const QString kLineAmount = QStringLiteral("XJS");

QList<documents::LineColumnCaption> writeOffColumns()
{
    return {{QStringLiteral("DJID"), QStringLiteral("单据编号"), 16},
            {QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 10},
            {QStringLiteral("ZY"), QStringLiteral("摘要"), 20},
            {QStringLiteral("YJS"), QStringLiteral("应结算金额"), 10},
            {QStringLiteral("EJS"), QStringLiteral("已结算金额"), 10},
            {QStringLiteral("WJS"), QStringLiteral("未结算金额"), 10},
            {kLineAmount, QStringLiteral("本次核销金额"), 10},
            {QStringLiteral("JBRMC"), QStringLiteral("经办人"), 8},
            {QStringLiteral("ZDR"), QStringLiteral("制单人"), 8},
            {QStringLiteral("SHR"), QStringLiteral("审核人"), 8},
            {QStringLiteral("BZ"), QStringLiteral("备注"), 20}};
}

// `XJS` is the one column that can be typed in and the one that is summed; everything else in a
// line comes from the open item.
documents::DocumentWindowLayout writeOffLayout()
{
    documents::DocumentWindowLayout layout;
    layout.termHotKey = 0;
    layout.paidNowHotKey = 0;
    layout.customFields = false;
    layout.lineEditing = false;
    layout.editableColumns = kLineAmount;
    layout.shownColumns = kShownColumns;
    layout.summedColumns = kLineAmount;
    layout.columns = writeOffColumns();
    layout.lineKeyField = QStringLiteral("DJID");
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

} // namespace

// The cast is sound because the model behind `model()` is the `WriteOffModel` created in this same
// initialiser list.
TFormJS_HXD::TFormJS_HXD(QWidget* parent)
    : SettlementDocumentWindow(new WriteOffModel, writeOffLayout(), parent),
      m_writeOff(static_cast<WriteOffModel*>(&model()))
{
    setObjectName(QStringLiteral("FormJS_HXD"));
    // No money moves: nothing to export.
    tbDC->hide();

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setProperty("tag", 5);
    // Filled in the order of `WriteOffKind::all()`, so a box index is also the `LX` value. This
    // runs before the signal is connected, so adding the first item does not count as a choice.
    for (const WriteOffKind& kind : WriteOffKind::all())
        ComboBox1->addItem(kind.caption);
    insertMasterField(DBEdit_ZDR, {QStringLiteral("核销类型："), ComboBox1});

    tbAuto1 = documents::panel::toolButton("tbAuto1", QStringLiteral("自动分配"), this);
    tbRefresh1 = documents::panel::toolButton("tbRefresh1", QStringLiteral("刷新"), this);
    addGridButton(tbAuto1);
    addGridButton(tbRefresh1);

    auto* lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("Panel_MX2"));
    tbAuto2 = documents::panel::toolButton("tbAuto2", QStringLiteral("自动分配"), lower);
    tbRefresh2 = documents::panel::toolButton("tbRefresh2", QStringLiteral("刷新"), lower);
    DBGridEh2 = new foundation::DataGrid(lower);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // The same data set as the model's lines, not a copy: row numbers mean the same line in both
    // grids, which `showSides()` relies on.
    DBGridEh2->setDataSet(&m_writeOff->lines());
    DBGridEh2->setItemDelegate(new documents::LineCellEditor(this));
    DBGridEh2->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEh2->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tbAuto2);
    bar->addWidget(tbRefresh2);
    bar->addStretch(1);
    auto* box = new QVBoxLayout(lower);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(bar);
    box->addWidget(DBGridEh2, 1);
    placeBesideLines(lower, Qt::Vertical, QStringLiteral("Splitter1"));

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormJS_HXD::ComboBox1Change);
    connect(tbAuto1, &QToolButton::clicked, this, &TFormJS_HXD::tbAuto1Click);
    connect(tbAuto2, &QToolButton::clicked, this, &TFormJS_HXD::tbAuto2Click);
    connect(tbRefresh1, &QToolButton::clicked, this, &TFormJS_HXD::tbRefresh1Click);
    connect(tbRefresh2, &QToolButton::clicked, this, &TFormJS_HXD::tbRefresh2Click);
    connect(m_writeOff, &documents::DocumentModel::documentLoaded, this, &TFormJS_HXD::showSides);
    // Hidden flags belong to row numbers, and a recalculation can follow the removal or addition
    // of lines, so visibility is set again before the footer is redrawn.
    connect(m_writeOff, &documents::DocumentModel::totalsChanged, this, [this] {
        showSides();
        DBGridEh2->refreshFooter();
    });
    // Comes last, when the lower grid and the kind box that the overrides use have been created.
    initialise();
}

// Reads the visibility from the grid itself rather than from the model's sides. The result holds
// indexes into `lines()`, not positions on screen: with two upper lines, the first lower one is 2.
QList<int> TFormJS_HXD::shownRows(int side) const
{
    const foundation::DataGrid* grid = side == 1 ? DBGridEh1 : DBGridEh2;
    QList<int> rows;
    for (int row = 0; row < m_writeOff->lines().rowCount(); ++row)
        if (!grid->isRowHidden(row))
            rows << row;
    return rows;
}

// The two conditions are opposites, so a line appears in exactly one grid; a line whose side is
// not 1 goes to the lower grid.
void TFormJS_HXD::showSides()
{
    const QList<int> upper = m_writeOff->sideRows(1);
    for (int row = 0; row < m_writeOff->lines().rowCount(); ++row) {
        DBGridEh1->setRowHidden(row, !upper.contains(row));
        DBGridEh2->setRowHidden(row, upper.contains(row));
    }
}

void TFormJS_HXD::afterFormCreate()
{
    setUpLowerGrid();
}

void TFormJS_HXD::setUpLowerGrid()
{
    foundation::DataGrid* grid = DBGridEh2;
    foundation::DataSetModel* fields = grid->dataModel();
    // Without a data model there are no fields to describe, and the grid stays as it is.
    if (!fields)
        return;
    for (const documents::LineColumnCaption& column : writeOffColumns()) {
        foundation::FieldInfo info = fields->fieldInfo(column.field);
        info.caption = column.caption;
        info.displayWidth = column.width;
        fields->setFieldInfo(column.field, info);
    }
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString field = fields->fieldName(column);
        grid->setColumnVisible(column, foundation::listsField(kShownColumns, field));
        // Everything but `XJS` is locked. Field names are compared without regard to case.
        grid->setColumnReadOnly(column, field.compare(kLineAmount, Qt::CaseInsensitive) != 0);
    }
    foundation::SetColumnsReadOnly(grid, kLineAmount, false, QColor(Qt::blue));
    foundation::ApplyGridStyle(grid);
    grid->setFooter(QStringLiteral("DJID"), QStringLiteral("合  计"), kLineAmount);
    // The lines hold both sides, so the lower total is taken from the model's side 2. `nullopt`
    // marks the columns for which this function supplies no text.
    grid->setFooterTexts([this](const QString& field) -> std::optional<QString> {
        if (field.compare(kLineAmount, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return m_writeOff->sideTotalText(2).trimmed();
    });
}

void TFormJS_HXD::ComboBox1Change()
{
    // Setting the box while a document is being shown is not a choice by the clerk; passing it on
    // would reload both sides and drop their amounts.
    if (!showing())
        m_writeOff->ComboBox1Change(ComboBox1->currentIndex());
}

// Distribution reads the totals of both sides, so an amount still being typed in either grid has
// to be posted first.
void TFormJS_HXD::tbAuto1Click()
{
    DBGridEh1->postEdit();
    DBGridEh2->postEdit();
    m_writeOff->tbAuto1Click();
}

void TFormJS_HXD::tbAuto2Click()
{
    DBGridEh1->postEdit();
    DBGridEh2->postEdit();
    m_writeOff->tbAuto2Click();
}

// The edit is ended before the reload removes the rows it belongs to.
void TFormJS_HXD::tbRefresh1Click()
{
    DBGridEh1->postEdit();
    m_writeOff->tbRefresh1Click();
}

void TFormJS_HXD::tbRefresh2Click()
{
    DBGridEh2->postEdit();
    m_writeOff->tbRefresh2Click();
}

void TFormJS_HXD::afterShowMaster()
{
    SettlementDocumentWindow::afterShowMaster();
    // The index follows the document here; with signals on, the change would be handled as a new
    // kind.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(m_writeOff->writeOffKind());
    showSides();
    DBGridEh2->refreshFooter();
}

void TFormJS_HXD::afterSetState(bool approved)
{
    // The buttons replace lines or amounts, which an approved document must keep.
    for (QToolButton* button : {tbAuto1, tbRefresh1, tbAuto2, tbRefresh2})
        button->setEnabled(!approved);
}

QWidget* TFormJS_HXD::ownControl(const QString& field) const
{
    // Gives the model's request for the second grid a target; `checkSideLines()` and `approve()`
    // make it when side 2 is at fault.
    return field == kFocusSecondGrid ? DBGridEh2 : nullptr;
}

bool TFormJS_HXD::runFocusKey(int code)
{
    // Returning true reports the key as handled, so it does not go on to the base class.
    if (code == 311 || code == 331 || code == 341 || code == 361)
        return true;
    return SettlementDocumentWindow::runFocusKey(code);
}

bool TFormJS_HXD::runOwnHotKey(int code)
{
    return code == 801;
}

} // namespace settlement
