/*
 * Builds and runs the window for one business document: a master panel on top, the line grid in
 * the middle, a settlement panel below. The constructor creates and connects the controls;
 * initialise() must follow to place the master fields, call the model's create(), fill the lists
 * and show the document. Model signals lead to showMaster, SetState and goToLine, which fill the
 * controls with m_showing set, so change handlers do not write back what was just shown. Edits go
 * the other way through the handlers, and m_stepRunning keeps a box's exit step from nesting. Key
 * presses of watched controls pass through one event filter first.
 */
#include "documents/windows/document_window.h"

#include "documents/document_model.h"
#include "documents/windows/line_cell_editor.h"
#include "documents/windows/panel_widgets.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/display/hot_keys.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/hot_key_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/report_print.h"
#include "foundation/windows/voucher_viewer_window.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace documents {
namespace {

using foundation::DataSetModel;
using foundation::FieldInfo;
using foundation::FieldKind;

const QString kCaption = QStringLiteral("提示：");
/// The controls a clerk edits on an unapproved document.
constexpr int kEditTag = 9;
// Threshold SetState hands to EnableEditControls. Controls tagged kEditTag (9) lie above it; a box
// made by lineEdit without a tag gets 0 and lies below it.
constexpr int kEditableMinimumTag = 5;

using panel::toolButton;

using panel::pushButton;

QLineEdit* lineEdit(const QString& name, QWidget* parent, int tag = 0)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setProperty("tag", tag);
    return box;
}

// The box still takes focus on a click, so its text can be selected and copied. ClickFocus lacks
// the TabFocus bit, which is how setTabOrders comes to leave the box out.
QLineEdit* readOnlyBox(const QString& name, QWidget* parent)
{
    QLineEdit* box = lineEdit(name, parent);
    box->setReadOnly(true);
    // Enter and Tab pass over what the clerk cannot change.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

/// A row of widgets without margins, as one entry of the master panel.
QWidget* row(QWidget* parent, const QList<std::pair<QWidget*, int>>& widgets, bool stretch = false)
{
    // Adding a widget to this box's layout also makes it a child of the box. setTabOrders depends
    // on that when it looks for the parts of a composite entry among the direct children of a
    // plain QWidget.
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const auto& [widget, factor] : widgets)
        layout->addWidget(widget, factor);
    if (stretch)
        layout->addStretch(1);
    return box;
}

using panel::moneyText;

// setText moves the cursor to the end and clears the undo history even when the text is the same.
// Skipping equal text lets a refresh run while the clerk is in the box without disturbing the
// typing position.
void setTextKeepingCursor(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

// Unknown kinds are exported as text. The switch has no default label, so a compiler can point out
// a FieldKind added later, and the return after it also covers a value outside the enumeration.
foundation::ExcelColumnKind excelKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return foundation::ExcelColumnKind::Integer;
    case FieldKind::Number:
        return foundation::ExcelColumnKind::Number;
    case FieldKind::Date:
        return foundation::ExcelColumnKind::Date;
    case FieldKind::DateTime:
        return foundation::ExcelColumnKind::DateTime;
    case FieldKind::Text:
    case FieldKind::Unknown:
        break;
    }
    return foundation::ExcelColumnKind::Text;
}

} // namespace

// Takes ownership of the model, which the destructor deletes. The order matters: buildControls
// reads the model's kind and the layout, and connectControls needs the controls to exist. No
// document is shown before initialise().
DocumentWindow::DocumentWindow(DocumentModel* model, const DocumentWindowLayout& layout, QWidget* parent)
    : QWidget(parent), m_model(model), m_layout(layout)
{
    setWindowTitle(m_model->kind().caption);
    buildControls();
    connectControls();
}

DocumentWindow::~DocumentWindow()
{
    // The controls call into the model until they are gone, so they go first; the grid, which shows
    // the model's lines, before them.
    delete DBGridEh1;
    // The totalsChanged handler tests this pointer, so a total announced while the remaining
    // controls are being destroyed does not reach the deleted grid.
    DBGridEh1 = nullptr;
    // Direct children are enough, because each takes its own descendants along. A recursive list
    // would still hold pointers to widgets their parents had already deleted.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete m_model;
}

void DocumentWindow::buildControls()
{
    tbSave = toolButton("tbSave", QStringLiteral("保存[&S]"), this);
    tbADD = toolButton("tbADD", QStringLiteral("新增[&A]"), this);
    tbDelete = toolButton("tbDelete", QStringLiteral("删除[&D]"), this);
    tbDC = toolButton("tbDC", QStringLiteral("导出[&O]"), this);
    tbPrint = toolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbSave, tbADD, tbDelete, tbDC, tbPrint, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    // The master panel has its controls but no layout yet. layOutMasterPanel gives it one during
    // initialise(), so entries can still be inserted into m_masterFields until then.
    layout->addWidget(buildMasterPanel());
    layout->addWidget(buildGridPanel(), 1);
    layout->addWidget(buildSettlementPanel());
}

// Creates the shared controls whatever the kind, so showMaster and the focus functions can use
// them without null tests. The kind decides which of them become entries of m_masterFields; the
// order of that list is both the reading order on screen and the Tab order.
QWidget* DocumentWindow::buildMasterPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_ZB"));
    m_masterPanel = panel;
    // Carries tag 0 instead of kEditTag: the number box is not one of the fields edited on the
    // document, and its handler passes a typed number to the model whether or not the shown
    // document is approved.
    Edit_ID = lineEdit(QStringLiteral("Edit_ID"), panel);
    Edit_ID->setMaxLength(16);
    DateTimePicker_RQ = new QDateEdit(panel);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setProperty("tag", kEditTag);
    DateTimePicker_RQ->setCalendarPopup(true);
    DateTimePicker_RQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DBLookupComboboxEh_CK = makeLookUpBox("DBLookupComboboxEh_CK", panel);
    DBLookupComboboxEh_JBR = makeLookUpBox("DBLookupComboboxEh_JBR", panel);
    DBEdit_DW = lineEdit(QStringLiteral("DBEdit_DW"), panel, kEditTag);
    DBEdit_DW->setMaxLength(15);
    btTS = pushButton("btTS", QStringLiteral("…"), panel);
    btTS->setProperty("tag", kEditTag);
    // Without focus of its own, the button does not take it from the partner box. A click
    // therefore raises no editingFinished there, and DBEdit_DWExit does not process half-typed
    // text before choosePartner runs.
    btTS->setFocusPolicy(Qt::NoFocus);
    btTS->setMaximumWidth(btTS->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 8);
    DBEdit_DWMC = readOnlyBox(QStringLiteral("DBEdit_DWMC"), panel);
    DBComboBox_QX = makeLookUpBox("DBComboBox_QX", panel);
    DBComboBox_QX->setEditable(true);
    DBComboBox_QX->addItems({QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("270"),
                             QStringLiteral("360")});
    // Adding items to an empty combo box selects the first one. Clearing the selection keeps 30
    // from appearing as a term nobody has entered.
    DBComboBox_QX->setCurrentIndex(-1);
    DBEdit_ZDR = readOnlyBox(QStringLiteral("DBEdit_ZDR"), panel);
    DBEdit_SHR = readOnlyBox(QStringLiteral("DBEdit_SHR"), panel);
    DBEdit_ZY = readOnlyBox(QStringLiteral("DBEdit_ZY"), panel);
    DBMemo_BZ = new QPlainTextEdit(panel);
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setProperty("tag", kEditTag);
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    // Otherwise Tab would insert a tab character here and the clerk could not walk past the remark
    // with the keyboard.
    DBMemo_BZ->setTabChangesFocus(true);
    // Two text lines plus 12 pixels for frame and margins: a line spacing of 16 gives a height of
    // 44.
    DBMemo_BZ->setFixedHeight(DBMemo_BZ->fontMetrics().lineSpacing() * 2 + 12);
    stYUFYE = new QLabel(panel);
    stYUFYE->setObjectName(QStringLiteral("stYUFYE"));
    stYUFYE->setToolTip(QStringLiteral("预付余额"));
    stYINFYE = new QLabel(panel);
    stYINFYE->setObjectName(QStringLiteral("stYINFYE"));
    stYINFYE->setToolTip(QStringLiteral("应付余额"));
    stYINSYE = new QLabel(panel);
    stYINSYE->setObjectName(QStringLiteral("stYINSYE"));
    stYINSYE->setToolTip(QStringLiteral("应收余额"));
    // Reserves room for a six-digit amount with two decimals, so the labels do not shift as
    // balances change between empty and filled.
    for (QLabel* balance : {stYUFYE, stYINFYE, stYINSYE})
        balance->setMinimumWidth(balance->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")));

    QWidget* partner = row(panel, {{DBEdit_DW, 2}, {btTS, 0}, {DBEdit_DWMC, 5}});
    QWidget* term = row(panel, {{DBComboBox_QX, 1}, {label(QStringLiteral("天"), panel), 0}});
    QWidget* balances = row(panel, {{stYUFYE, 0}, {stYINFYE, 0}, {stYINSYE, 0}}, true);

    const DocumentKind& kind = m_model->kind();
    // These entries hold pointers to the controls, not copies. The caption becomes a label only in
    // layOutMasterPanel, and a third value, where given, is the number of panel columns the entry
    // spans.
    m_masterFields = {{QStringLiteral("单号："), Edit_ID}, {QStringLiteral("日期："), DateTimePicker_RQ}};
    if (kind.hasWarehouse)
        m_masterFields << MasterField{QStringLiteral("仓库："), DBLookupComboboxEh_CK};
    else
        DBLookupComboboxEh_CK->hide();
    if (kind.hasPartner)
        m_masterFields << MasterField{kind.partnerLabel + QStringLiteral("："), partner, 2};
    else
        partner->hide();
    m_masterFields << MasterField{QStringLiteral("经办人："), DBLookupComboboxEh_JBR};
    // The term and the partner's balances belong to the settlement on the document.
    if (kind.hasSettlement && kind.settlesOnDocument) {
        m_masterFields << MasterField{m_layout.termLabel, term} << MasterField{kBalancesCaption, balances};
    } else {
        term->hide();
        balances->hide();
    }
    const MasterField maker{QStringLiteral("制单人："), DBEdit_ZDR};
    const MasterField approver{QStringLiteral("审核人："), DBEdit_SHR};
    const MasterField remark{QStringLiteral("备注："), DBMemo_BZ, 3};
    if (kind.hasPartner) {
        // With warehouse, partner and settlement on the document, the spans fill the three columns
        // row by row: number, date, warehouse; partner (2), handler; term, balances, maker;
        // summary (2), approver; remark (3). Changing a span or the order here moves whatever
        // follows it.
        m_masterFields << maker << MasterField{QStringLiteral("摘  要："), DBEdit_ZY, 2} << approver << remark;
    } else {
        // Maker and approver fill the handler's row; the summary takes a row of its own.
        m_masterFields << maker << approver << MasterField{QStringLiteral("摘  要："), DBEdit_ZY, 3} << remark;
    }
    return panel;
}

// Puts the entry in front of the one whose control is given. With a null pointer or a control that
// is not in the list, find_if yields end() and the entry is appended. It has to be called before
// initialise(), because the list is laid out once.
void DocumentWindow::insertMasterField(QWidget* before, const MasterField& field)
{
    auto at = std::find_if(m_masterFields.begin(), m_masterFields.end(),
                           [before](const MasterField& entry) { return before && entry.control == before; });
    m_masterFields.insert(at, field);
}

// Places the entries from left to right in three columns and starts a new row when an entry's span
// no longer fits, leaving the rest of the old row empty. Runs once, since a widget accepts a
// single layout.
void DocumentWindow::layOutMasterPanel()
{
    constexpr int kColumns = 3;
    auto* grid = new QGridLayout(m_masterPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    int line = 0;
    int column = 0;
    QList<QWidget*> placed;
    for (const MasterField& field : std::as_const(m_masterFields)) {
        // Keeps the wrap test meaningful: a span of 5 becomes 3, which fits an empty row, and a
        // span of 0 becomes 1, so the next entry does not land in the same cells.
        const int span = std::clamp(field.span, 1, kColumns);
        if (column + span > kColumns) {
            ++line;
            column = 0;
        }
        // Each column of the panel is a caption cell and a control cell.
        int cell = column * 2;
        if (!field.caption.isEmpty()) {
            // Beside the multi-line remark box the caption is aligned with the first text line;
            // other captions keep the default alignment.
            const bool tall = qobject_cast<QPlainTextEdit*>(field.control) != nullptr;
            grid->addWidget(label(field.caption, m_masterPanel), line, cell, tall ? Qt::AlignTop : Qt::Alignment());
            ++cell;
        }
        // The control takes all cells of its span that the caption left over. An entry at column 1
        // with span 2 has its caption in cell 2 and its control from cell 3 across 2 + 4 - 3 = 3
        // cells; without a caption it starts at cell 2 and covers 4.
        grid->addWidget(field.control, line, cell, 1, column * 2 + span * 2 - cell);
        // An entry may use a control buildMasterPanel has hidden, so being listed has to make it
        // visible again.
        field.control->show();
        // Remembered for the sweep at the end, which hides the panel's other direct children. The
        // captions added here are not in this list; they escape the sweep by being labels.
        placed << field.control;
        column += span;
    }
    // Odd cells hold the controls and share the spare width equally; the caption cells keep their
    // natural width.
    for (int cell = 1; cell < kColumns * 2; cell += 2)
        grid->setColumnStretch(cell, 2);
    // A shared control the kind's entries leave out is not shown.
    for (QWidget* child : m_masterPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!placed.contains(child) && !qobject_cast<QLabel*>(child))
            child->hide();
}

void DocumentWindow::setTabOrders()
{
    // Enter and Tab walk the boxes as a clerk fills them in: the master panel in reading order,
    // the barcode box, the grid, the settlement boxes.
    QList<QWidget*> order;
    // Filters by focus policy, so read-only boxes (ClickFocus) and the partner button (NoFocus)
    // drop out of the chain without being named here.
    const auto add = [&order](QWidget* widget) {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget;
    };
    for (const MasterField& field : std::as_const(m_masterFields)) {
        // A container made by row() has no focus policy and is dropped by this call; its parts are
        // added next. The comparison with QWidget's own meta object matches plain containers,
        // whereas a cast to QWidget would match every control.
        add(field.control);
        // The parts of an entry made of several controls, as a row or a group lays them out.
        if (field.control->metaObject() == &QWidget::staticMetaObject || qobject_cast<QGroupBox*>(field.control))
            for (QWidget* part : field.control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                add(part);
    }
    for (QWidget* widget : lineTabStops())
        add(widget);
    for (QWidget* widget : {static_cast<QWidget*>(DBEdit_TJ), static_cast<QWidget*>(m_paidNowBox),
                            static_cast<QWidget*>(DBLookupComboboxEh_JSFS)})
        add(widget);
    // Links neighbours pairwise: for A, B, C it sets A before B, then B before C. With fewer than
    // two entries there is nothing to link.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Builds the tool bar and the grid over the model's lines. The bar has gaps to be filled later:
// m_gridButtons through addGridButton, the spot at m_lineToolsAt through addLineTool, and
// m_options through addOption.
QWidget* DocumentWindow::buildGridPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_MX"));
    tbSZBL = toolButton("tbSZBL", QStringLiteral("表栏[&B]"), panel);
    tbSZBL->setVisible(m_layout.columnSetup);
    tbHotKey = toolButton("tbHotKey", QStringLiteral("热键[&H]"), panel);

    DBNavigator1 = panel::recordNavigator(panel);
    // The layout decides whether lines may be added and removed at all. appendLineBelow tests the
    // same flag for new lines asked for from within the grid.
    for (const char* name : {"nbInsert", "nbDelete"})
        DBNavigator1->findChild<QToolButton*>(QLatin1String(name))->setVisible(m_layout.lineEditing);

    DBGridEh1 = new foundation::DataGrid(panel);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&m_model->lines());
    DBGridEh1->setItemDelegate(new LineCellEditor(this));
    // A double click is left to the lines' layer (the product picture), so editing starts from the
    // keyboard or a click.
    DBGridEh1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The callback appends a line and answers with the model's row for it, or with -1 when no line
    // is wanted, as appendLineBelow explains.
    DBGridEh1->setEntryKeys(m_layout.lineKeyField, [this] { return appendLineBelow(); });

    m_gridButtons = new QHBoxLayout;
    m_gridButtons->setSpacing(2);
    m_gridButtons->addWidget(tbSZBL);
    m_gridButtons->addWidget(tbHotKey);
    m_options = new QHBoxLayout;
    auto* bar = new QHBoxLayout;
    m_gridBar = bar;
    bar->addLayout(m_gridButtons);
    bar->addSpacing(12);
    // The bar now holds the button layout and one spacing, so the position is 2. addLineTool
    // inserts there and moves on, which keeps its tools between the two spacings.
    m_lineToolsAt = bar->count();
    bar->addSpacing(12);
    bar->addLayout(m_options);
    bar->addStretch(1);
    bar->addWidget(DBNavigator1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    return panel;
}

// Creates the amount and method boxes for any kind. A kind that settles on the document gets them
// in a fixed grid; for the others they are hidden, and the panel starts with an empty row that
// addSettlementField fills.
QWidget* DocumentWindow::buildSettlementPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_JS"));
    const DocumentKind& kind = m_model->kind();
    DBEdit_HJ = readOnlyBox(QStringLiteral("DBEdit_HJ"), panel);
    DBEdit_TJ = lineEdit(QStringLiteral("DBEdit_TJ"), panel, kEditTag);
    // The object names of this box and the paid-now box come from the layout, so code that looks
    // them up by name has to use the layout's names.
    m_dueBox = readOnlyBox(m_layout.dueBoxName, panel);
    m_paidNowBox = lineEdit(m_layout.paidNowBoxName, panel, kEditTag);
    DBLookupComboboxEh_JSFS = makeLookUpBox("DBLookupComboboxEh_JSFS", panel);
    DBEdit_JSFSMC = readOnlyBox(QStringLiteral("DBEdit_JSFSMC"), panel);
    for (QLineEdit* money : {DBEdit_HJ, DBEdit_TJ, m_dueBox, m_paidNowBox})
        money->setAlignment(Qt::AlignRight);
    btOK = pushButton("btOK", QStringLiteral("审核通过(&T)"), panel);
    btNotOK = pushButton("btNotOK", QStringLiteral("取消审核(&Q)"), panel);
    btJSLC = pushButton("btJSLC", QStringLiteral("结算历程(&H)"), panel);
    btDYPZ = pushButton("btDYPZ", QStringLiteral("调阅凭证(&L)"), panel);
    btJSLC->setVisible(kind.hasSettlement);
    btDYPZ->setVisible(m_layout.voucherButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btOK, btNotOK, btJSLC, btDYPZ})
        buttons->addWidget(button);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    if (!kind.hasSettlement || !kind.settlesOnDocument) {
        // The kind places what it shows of these with `addSettlementField`.
        for (QWidget* box : std::initializer_list<QWidget*>{DBEdit_HJ, DBEdit_TJ, m_dueBox, m_paidNowBox,
                                                            DBLookupComboboxEh_JSFS, DBEdit_JSFSMC})
            box->hide();
        // Created in this branch only. addSettlementField depends on it and places nothing for a
        // kind that settles on the document.
        m_settlementFields = new QHBoxLayout;
        grid->addLayout(m_settlementFields, 0, 0);
        grid->addLayout(buttons, 1, 0);
        return panel;
    }
    grid->addWidget(label(QStringLiteral("总 合 计："), panel), 0, 0);
    grid->addWidget(DBEdit_HJ, 0, 1);
    grid->addWidget(label(QStringLiteral("调减："), panel), 0, 2);
    grid->addWidget(DBEdit_TJ, 0, 3);
    grid->addWidget(label(kind.dueLabel + QStringLiteral("："), panel), 0, 4);
    grid->addWidget(m_dueBox, 0, 5);
    grid->addWidget(label(kind.paidNowLabel + QStringLiteral("："), panel), 0, 6);
    grid->addWidget(m_paidNowBox, 0, 7);
    grid->addWidget(label(QStringLiteral("结算方式："), panel), 1, 0);
    grid->addWidget(DBLookupComboboxEh_JSFS, 1, 1);
    // The method's name has no caption and stretches over the caption and box cells under the
    // reduction; the buttons take the remaining four columns.
    grid->addWidget(DBEdit_JSFSMC, 1, 2, 1, 2);
    grid->addLayout(buttons, 1, 4, 1, 4);
    for (int column : {1, 3, 5, 7})
        grid->setColumnStretch(column, 1);
    return panel;
}

// Wires both directions: model signals refresh the controls, control signals write to the model.
// Handlers on signals that also fire for changes made in code test m_showing; without that a
// refresh would come back as an edit.
void DocumentWindow::connectControls()
{
    DocumentModel* model = m_model;
    connect(model, &DocumentModel::documentLoaded, this, &DocumentWindow::showDocument);
    connect(model, &DocumentModel::stateChanged, this, [this] {
        showMaster();
        SetState();
    });
    connect(model, &DocumentModel::totalsChanged, this, &DocumentWindow::showMaster);
    connect(model, &DocumentModel::totalsChanged, this, [this] {
        if (DBGridEh1)
            DBGridEh1->refreshFooter();
    });
    connect(model, &DocumentModel::balancesChanged, this, &DocumentWindow::showBalances);
    connect(model, &DocumentModel::focusRequested, this, &DocumentWindow::focusField);
    connect(model, &DocumentModel::currentLineChanged, this, &DocumentWindow::goToLine);

    // textChanged also fires for setText, unlike textEdited. openNumber relies on this to pass its
    // number to the model, and m_showing filters out the text showMaster sets.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_model->numberTextChanged(text);
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, &DocumentWindow::Edit_IDExit);
    // editingFinished comes on Enter and can come again when the focus leaves. The exit handlers
    // for partner, reduction and paid-now amount first compare the box with the model, so the
    // second signal changes nothing.
    connect(DBEdit_DW, &QLineEdit::editingFinished, this, &DocumentWindow::DBEdit_DWExit);
    connect(btTS, &QPushButton::clicked, this, &DocumentWindow::btTSClick);
    connect(DBEdit_TJ, &QLineEdit::editingFinished, this, &DocumentWindow::DBEdit_TJExit);
    connect(m_paidNowBox, &QLineEdit::editingFinished, this, &DocumentWindow::paidNowExit);
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!m_showing)
            m_model->setDate(date);
    });
    connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this, [this] {
        // With no entry selected the current data is an invalid variant, so the model receives an
        // empty code.
        if (!m_showing)
            m_model->setWarehouse(DBLookupComboboxEh_CK->currentData().toString());
    });
    connect(DBLookupComboboxEh_JBR, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            m_model->setHandler(DBLookupComboboxEh_JBR->currentData().toString());
    });
    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        m_model->setSettlementMethod(DBLookupComboboxEh_JSFS->currentData().toString());
        // The method's name shows as soon as it is chosen, not at the next refresh of the master.
        const QScopedValueRollback showing(m_showing, true);
        setTextKeepingCursor(DBEdit_JSFSMC, m_model->masterText(QStringLiteral("JSFSMC")));
    });
    // Covers both picking a listed term and typing one. Typing 45 writes 4 and then 45 to the
    // master, so the model holds the current text without an exit handler.
    connect(DBComboBox_QX, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_showing || !m_model->isOpen())
            return;
        m_model->setMasterText(m_model->kind().termField, text.trimmed());
    });
    // Written on every change, which is why commitEdits has nothing to do for the remark. The test
    // for an open document comes first because the value goes into the master record.
    connect(DBMemo_BZ, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && m_model->isOpen())
            m_model->setMasterValue(QStringLiteral("BZ"), DBMemo_BZ->toPlainText());
    });

    connect(tbSave, &QToolButton::clicked, this, &DocumentWindow::tbSaveClick);
    connect(tbADD, &QToolButton::clicked, this, &DocumentWindow::tbADDClick);
    connect(tbDelete, &QToolButton::clicked, this, &DocumentWindow::tbDeleteClick);
    connect(tbDC, &QToolButton::clicked, this, &DocumentWindow::tbDCClick);
    connect(tbPrint, &QToolButton::clicked, this, &DocumentWindow::tbPrintClick);
    connect(tbExit, &QToolButton::clicked, this, &DocumentWindow::tbExitClick);
    connect(tbSZBL, &QToolButton::clicked, this, &DocumentWindow::tbSZBLClick);
    connect(tbHotKey, &QToolButton::clicked, this, &DocumentWindow::tbHotKeyClick);
    connect(btOK, &QPushButton::clicked, this, &DocumentWindow::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &DocumentWindow::btNotOKClick);
    connect(btDYPZ, &QPushButton::clicked, this, &DocumentWindow::btDYPZClick);
    connect(btJSLC, &QPushButton::clicked, this, &DocumentWindow::btJSLCClick);

    // The selection model belongs to the item model the view shows, and a view given another model
    // gets a new one. This connection therefore has to follow buildGridPanel and lasts as long as
    // the grid keeps its model.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_showing && current.isValid())
                    m_model->setCurrentLine(current.row());
            });
    // Binds an action to a navigator button by object name. A button that is not found is passed
    // over, leaving its action unused.
    const auto navigate = [this](const char* name, std::function<void()> action) {
        if (auto* button = DBNavigator1->findChild<QToolButton*>(QLatin1String(name)))
            connect(button, &QToolButton::clicked, this, std::move(action));
    };
    navigate("nbFirst", [this] { goToLine(0); });
    // The moves need no range test of their own, as goToLine ignores rows outside the lines: Prior
    // on row 0 asks for -1, Last on an empty document does too, and nothing moves.
    navigate("nbPrior", [this] { goToLine(DBGridEh1->currentRow() - 1); });
    navigate("nbNext", [this] { goToLine(DBGridEh1->currentRow() + 1); });
    navigate("nbLast", [this] { goToLine(m_model->lines().rowCount() - 1); });
    navigate("nbInsert", [this] {
        // Posts the text of an open cell editor to the line it was typed in before the rows
        // change.
        DBGridEh1->postEdit();
        const int row = m_model->appendLine();
        // A negative row means no line was appended, and the focus stays where it is.
        // focusGridColumn takes its row from the model's current line, not from this result.
        if (row >= 0)
            focusGridColumn(m_layout.lineKeyField);
    });
    navigate("nbDelete", [this] {
        DBGridEh1->postEdit();
        const int row = DBGridEh1->currentRow();
        if (row >= 0)
            m_model->deleteLine(row);
    });
}

// Second stage of construction, to be called once after all master entries are in place. The lists
// are filled before the final showDocument, because selectCode can select a code only if it is in
// its box; afterFormCreate runs before the key filters are installed, so controls it adds are
// covered as well.
void DocumentWindow::initialise()
{
    layOutMasterPanel();
    setTabOrders();
    m_model->create();
    if (m_model->kind().hasSettlement && foundation::LacksOtherRight(nullptr, QStringLiteral("JETJ"))) {
        // Only operators with the reduction right type a reduction.
        DBEdit_TJ->setReadOnly(true);
        // Read-only alone would leave the box in the Tab order. DBEdit_TJExit also tests the
        // read-only state, so commitEdits does not send a reduction for such an operator.
        DBEdit_TJ->setFocusPolicy(Qt::NoFocus);
        QPalette face = DBEdit_TJ->palette();
        // Gives the box the colour of a button face, so that it looks as closed as it is.
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        DBEdit_TJ->setPalette(face);
    }
    fillLists();
    setUpGrid();
    afterFormCreate();
    // The window sees every key first, as its hot keys and Enter apply in any control.
    for (QWidget* child : findChildren<QWidget*>()) {
        // The inner editor of a combo box, spin box or date box hands its focus to the outer box,
        // which gets the keys first. Watching the outer box is enough.
        const QWidget* parent = child->parentWidget();
        if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
            continue;
        // Runs over the controls that exist now. One created later has to be handed to watchKeys,
        // or hot keys and Enter will not work in it.
        if (child->focusPolicy() != Qt::NoFocus)
            watchKeys(child);
    }
    showDocument();
}

// Clearing and filling a box changes its current index. Without m_showing those changes would
// write a warehouse, handler or settlement method to the model.
void DocumentWindow::fillLists()
{
    const QScopedValueRollback showing(m_showing, true);
    fillLookUpBox(DBLookupComboboxEh_CK, m_model->warehouses(), false);
    fillLookUpBox(DBLookupComboboxEh_JBR, m_model->employees(), false);
    fillLookUpBox(DBLookupComboboxEh_JSFS, m_model->settlementMethods(), true);
}

// Sets up the columns once, as soon as the lines know their fields. Both initialise and
// showDocument call it, so if the field list is still empty at the first call, a later document
// load completes the work.
void DocumentWindow::setUpGrid()
{
    foundation::DataGrid* grid = DBGridEh1;
    DataSetModel* fields = grid->dataModel();
    if (m_gridSetUp || !fields || m_model->lines().fieldCount() == 0)
        return;
    m_gridSetUp = true;
    // An empty text or a width of 0 leaves the present setting alone, so a caption entry can
    // change just one of the two.
    const auto caption = [fields](const QString& field, const QString& text, int width) {
        FieldInfo info = fields->fieldInfo(field);
        if (!text.isEmpty())
            info.caption = text;
        if (width > 0)
            info.displayWidth = width;
        fields->setFieldInfo(field, info);
    };
    // Shared captions go first and the layout's own second: where both name a field, the later
    // call overwrites and the kind's wording wins.
    for (const LineColumnCaption& column : sharedLineColumns())
        caption(column.field, column.caption, column.width);
    for (const LineColumnCaption& column : std::as_const(m_layout.columns))
        caption(column.field, column.caption, column.width);
    grid->setColumnTag(QStringLiteral("ID"), 1);
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString field = fields->fieldName(column);
        // Both flags are set for each column, whatever the defaults were: a field missing from
        // shownColumns is hidden, and one missing from editableColumns is read-only even when it
        // is shown.
        grid->setColumnVisible(column, foundation::listsField(m_layout.shownColumns, field));
        grid->setColumnReadOnly(column, !foundation::listsField(m_layout.editableColumns, field));
    }
    foundation::SetColumnsReadOnly(grid, m_layout.editableColumns, false, QColor(Qt::blue));
    if (m_layout.customFields)
        foundation::AddCustomFields(grid, m_model->lines(), m_model->customLineFields(), QStringLiteral("0"));
    // A user-defined field the account set gives no caption keeps the catalogue's, not its name.
    for (int i = 1; i <= 5; ++i) {
        const QString field = QStringLiteral("DEF%1").arg(i);
        // Has to follow AddCustomFields, as the test for an empty caption asks whether a field was
        // already given one. Covers DEF1 to DEF5 and skips those the lines do not have.
        if (m_model->lines().hasField(field) && fields->fieldInfo(field).caption.isEmpty())
            caption(field, m_model->catalogueLineCaption(field), 0);
    }
    foundation::ApplyGridStyle(grid, m_model->kind().code, m_model->kind().costColumns);
    grid->setFooter(m_layout.lineKeyField, QStringLiteral("合  计"), m_layout.summedColumns);
    // The model's totals: a kind may sum only some lines, and a zero sum shows nothing.
    grid->setFooterTexts([this](const QString& field) -> std::optional<QString> {
        const QHash<QString, QString> footers = m_model->footers();
        // The field name is looked up in upper case, so the model's footers must use upper-case
        // keys. nullopt means the model has no text for the field; an entry of blanks is still an
        // answer and shows as empty.
        const auto it = footers.constFind(field.toUpper());
        if (it == footers.constEnd())
            return std::nullopt;
        return it->trimmed();
    });
}

// Takes the line panel out of the window's layout and puts a splitter holding it and the given
// panel in its place. Panel_MX must still be a direct child of the window, which ends with this
// call, so it can be made once.
void DocumentWindow::placeBesideLines(QWidget* panel, Qt::Orientation orientation, const QString& splitterName)
{
    QWidget* lines = findChild<QWidget*>(QStringLiteral("Panel_MX"), Qt::FindDirectChildrenOnly);
    auto* box = qobject_cast<QBoxLayout*>(layout());
    // Read before the removal, because afterwards the line panel has no index and the splitter
    // could not go to the same place.
    const int at = box->indexOf(lines);
    box->removeWidget(lines);
    auto* splitter = new QSplitter(orientation, this);
    splitter->setObjectName(splitterName);
    splitter->addWidget(lines);
    splitter->addWidget(panel);
    // Extra space along the splitter is shared 3 to 1 in favour of the lines; the clerk can still
    // drag the divider.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    box->insertWidget(at, splitter, 1);
}

// Answers documentLoaded and ends initialise. The columns must exist before goToLine can choose
// the cell in the key column.
void DocumentWindow::showDocument()
{
    setUpGrid();
    showMaster();
    SetState();
    goToLine(m_model->currentLine());
}

// Copies the master record to the controls. It runs after each exit step too, so a text the model
// refused is replaced here by the value the model holds.
void DocumentWindow::showMaster()
{
    // The rollback restores the previous value rather than false, so a call nested in another
    // refresh leaves the guard up.
    const QScopedValueRollback showing(m_showing, true);
    DocumentModel& model = *m_model;
    const bool open = model.isOpen();
    // Row 0 of the master is read only while a document is open; otherwise the amounts are
    // formatted from a null variant.
    const auto value = [&](const QString& field) { return open ? model.master().value(0, field) : QVariant(); };
    setTextKeepingCursor(Edit_ID, model.numberText());
    // Without a valid document date the box shows the session's working date. This is display
    // only: the guard keeps it from reaching the model. If neither date is valid, the box keeps
    // what it had.
    const QDate date = model.date().isValid() ? model.date() : foundation::dm().context().workingDate;
    if (date.isValid())
        DateTimePicker_RQ->setDate(date);
    setTextKeepingCursor(DBEdit_DW, model.masterText(QStringLiteral("DWBM")));
    setTextKeepingCursor(DBEdit_DWMC, model.masterText(QStringLiteral("DWMC")));
    setTextKeepingCursor(DBEdit_ZDR, model.masterText(QStringLiteral("ZDR")));
    setTextKeepingCursor(DBEdit_SHR, model.masterText(QStringLiteral("SHR")));
    setTextKeepingCursor(DBEdit_ZY, model.masterText(QStringLiteral("ZY")));
    // Same reason as setTextKeepingCursor: setPlainText would reset the cursor and the undo
    // history while the clerk is typing a remark.
    if (DBMemo_BZ->toPlainText() != model.masterText(QStringLiteral("BZ")))
        DBMemo_BZ->setPlainText(model.masterText(QStringLiteral("BZ")));
    selectCode(DBLookupComboboxEh_CK, model.masterText(QStringLiteral("CKBM")));
    selectCode(DBLookupComboboxEh_JBR, model.masterText(QStringLiteral("JBRBM")));
    selectCode(DBLookupComboboxEh_JSFS, model.masterText(QStringLiteral("JSFSBM")));
    setTextKeepingCursor(DBEdit_JSFSMC, model.masterText(QStringLiteral("JSFSMC")));
    const QString term = model.masterText(model.kind().termField);
    // Sets the text and not an index, because a term need not be among the listed ones: 45 is
    // shown as readily as 30.
    if (DBComboBox_QX->currentText() != term)
        DBComboBox_QX->setEditText(term);
    setTextKeepingCursor(DBEdit_TJ, moneyText(value(QStringLiteral("TJE"))));
    setTextKeepingCursor(m_paidNowBox, moneyText(value(model.kind().settledField)));
    // Without the cost right the totals are computed and saved, but not shown.
    const bool costHidden = foundation::dm().context().costHidden;
    setTextKeepingCursor(m_dueBox, costHidden ? QString() : moneyText(value(QStringLiteral("YJS"))));
    setTextKeepingCursor(DBEdit_HJ, costHidden ? QString() : moneyText(value(QStringLiteral("ZHJ"))));
    showBalances();
    // Still inside the guard, so a handler that tests m_showing ignores what this step sets.
    afterShowMaster();
}

void DocumentWindow::showBalances()
{
    const DocumentModel::Balances balances = m_model->GetJE();
    stYUFYE->setText(balances.advancePaid);
    stYINFYE->setText(balances.payable);
    stYINSYE->setText(balances.receivable);
}

// Switches the window between its approved and unapproved form. Approval opens unapprove, voucher
// and, where a dialog is installed, the history, and closes approve together with the edit fields
// and columns. afterSetState comes last, so it can override what was set here.
void DocumentWindow::SetState()
{
    const bool approved = m_model->isApproved();
    btOK->setEnabled(!approved);
    btNotOK->setEnabled(approved);
    btDYPZ->setEnabled(approved);
    // The history window belongs to the settlement windows, which register it.
    btJSLC->setEnabled(approved && showsSettlementHistory() && settlementHistoryDialog());
    foundation::EnableEditControls(this, !approved, kEditableMinimumTag);
    foundation::SetBlueColumnsReadOnly(DBGridEh1, approved);
    afterSetState(approved);
}

// Brings the grid and the model to the same line; a row outside the lines is ignored. It also
// answers currentLineChanged, and the two comparisons end the round trip: once both sides stand on
// the row, nothing is set again.
void DocumentWindow::goToLine(int row)
{
    const int rows = m_model->lines().rowCount();
    if (rows == 0 || row < 0 || row >= rows)
        return;
    const QScopedValueRollback showing(m_showing, true);
    // The cursor goes to the key column, or to column 0 when the grid lacks that field and
    // columnOfField gives a negative number. A row that is already current keeps its column.
    if (DBGridEh1->currentIndex().row() != row)
        DBGridEh1->setCurrentRow(row, std::max(DBGridEh1->columnOfField(m_layout.lineKeyField), 0));
    if (m_model->currentLine() != row)
        m_model->setCurrentLine(row);
}

int DocumentWindow::appendLineBelow()
{
    // A last line still without its key field is where the clerk goes on typing.
    const foundation::DataSet& lines = m_model->lines();
    // With three lines this is 2. With none it is -1, the test of the key field is skipped, and
    // the first line is appended. A key field of blanks counts as empty.
    const int last = lines.rowCount() - 1;
    if (!m_layout.lineEditing || (last >= 0 && lines.hasField(m_layout.lineKeyField) &&
                                  lines.value(last, m_layout.lineKeyField).toString().trimmed().isEmpty()))
        return -1;
    return m_model->appendLine();
}

void DocumentWindow::focusGridColumn(const QString& field)
{
    const int column = DBGridEh1->columnOfField(field);
    const int rows = m_model->lines().rowCount();
    if (column >= 0 && rows > 0) {
        // The model's line may lie outside the rows, for instance before one has been chosen;
        // clamping then picks the nearest row. With no rows or an unknown column the grid still
        // takes the focus below.
        const int row = std::clamp(m_model->currentLine(), 0, rows - 1);
        const QScopedValueRollback showing(m_showing, true);
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row, column));
    }
    DBGridEh1->setFocus();
}

// Resolves a field name in a fixed order: the grid marker, the window's own controls, the shared
// controls, then a column of the lines. Own controls come before shared ones, so a window can
// answer for a shared field itself. A name found nowhere leaves the focus alone.
void DocumentWindow::focusField(const QString& field)
{
    if (field == kFocusGrid) {
        focusGridColumn(m_layout.lineKeyField);
        return;
    }
    if (QWidget* own = ownControl(field)) {
        own->setFocus();
        return;
    }
    if (QWidget* control = sharedControl(field))
        control->setFocus();
    else if (m_model->lines().hasField(field))
        focusGridColumn(field);
}

// Maps a field to its box, or to null. The upper-case name is tried first and then the name as
// given, since the keys taken from kFocusNumber and the kind need not be in upper case. The
// partner's name leads to the code box, because the name box is read-only.
QWidget* DocumentWindow::sharedControl(const QString& field) const
{
    const QHash<QString, QWidget*> controls = {
        {kFocusNumber, Edit_ID},
        {QStringLiteral("RQ"), DateTimePicker_RQ},
        {QStringLiteral("DWBM"), DBEdit_DW},
        {QStringLiteral("DWMC"), DBEdit_DW},
        {QStringLiteral("CKBM"), DBLookupComboboxEh_CK},
        {QStringLiteral("JBRBM"), DBLookupComboboxEh_JBR},
        {QStringLiteral("JSFSBM"), DBLookupComboboxEh_JSFS},
        {m_model->kind().termField, DBComboBox_QX},
        {QStringLiteral("TJE"), DBEdit_TJ},
        {m_model->kind().settledField, m_paidNowBox},
        {QStringLiteral("YJS"), m_dueBox},
        {QStringLiteral("ZY"), DBEdit_ZY},
        {QStringLiteral("BZ"), DBMemo_BZ},
    };
    return controls.value(field.toUpper(), controls.value(field));
}

QList<QWidget*> DocumentWindow::lineTabStops() const
{
    return {DBGridEh1};
}

// The position moves on with each call, so tools appear in the order they were added.
void DocumentWindow::addLineTool(QWidget* tool)
{
    m_gridBar->insertWidget(m_lineToolsAt++, tool);
}

// Hands over text that is still in its box. A hot key, or a button that takes no focus, starts an
// action without the box being left, so editingFinished has not come. The exit steps return at
// once when nothing has changed, which makes repeated calls harmless. Combo boxes, date and remark
// write on each change and need no step here.
void DocumentWindow::commitEdits()
{
    DBGridEh1->postEdit();
    if (m_model->kind().hasPartner)
        DBEdit_DWExit();
    if (m_model->kind().hasSettlement) {
        DBEdit_TJExit();
        paidNowExit();
    }
    commitOwnEdits();
}

// --- handlers ------------------------------------------------------------------------------------

void DocumentWindow::Edit_IDExit()
{
    m_model->leaveNumberBox();
}

void DocumentWindow::openNumber(const QString& number)
{
    // With m_showing off, textChanged passes the number to the model, and the exit step then acts
    // as if the clerk had typed it and left the box.
    Edit_ID->setText(number);
    Edit_IDExit();
}

// The caller keeps in shown the text last displayed. Equal text means no edit, so leaving the box
// untouched writes nothing. After an edit both the box and shown take the model's value, ready for
// the next comparison.
void DocumentWindow::prepaymentBoxExit(QLineEdit* box, QString& shown)
{
    if (m_showing || !m_model->isOpen() || m_model->isApproved() || box->text() == shown)
        return;
    m_model->setMasterText(QStringLiteral("YJS"), box->text());
    // A refused text gives way to the prepayment as it stands.
    box->setText(moneyText(m_model->master().value(0, QStringLiteral("YJS"))));
    shown = box->text();
}

// Lets code that holds just a QObject open a number; an object that is not a document window is
// ignored.
void openDocumentNumber(QObject* window, const QString& number)
{
    if (auto* document = qobject_cast<DocumentWindow*>(window))
        document->openNumber(number);
}

void DocumentWindow::DBEdit_DWExit()
{
    if (m_stepRunning || m_showing || !m_model->isOpen())
        return;
    const QString text = DBEdit_DW->text();
    if (text == m_model->masterText(QStringLiteral("DWBM")))
        return;
    {
        // If the step opens a window, the partner box loses focus and raises editingFinished
        // again. The flag makes that second call return instead of starting another step, and it
        // is cleared before the refresh that shows the partner the model settled on.
        const QScopedValueRollback running(m_stepRunning, true);
        m_model->PartnerStep(text, true);
    }
    showMaster();
}

void DocumentWindow::btTSClick()
{
    m_model->choosePartner();
}

void DocumentWindow::DBEdit_TJExit()
{
    if (m_stepRunning || m_showing || !m_model->isOpen() || DBEdit_TJ->isReadOnly())
        return;
    // The box shows formatted money, so the stored value is formatted the same way for the
    // comparison. Comparing numbers would miss a text that is not a number, and the refresh would
    // not replace it.
    if (DBEdit_TJ->text() == moneyText(m_model->master().value(0, QStringLiteral("TJE"))))
        return;
    {
        const QScopedValueRollback running(m_stepRunning, true);
        m_model->setMasterText(QStringLiteral("TJE"), DBEdit_TJ->text());
    }
    showMaster();
}

void DocumentWindow::paidNowExit()
{
    if (m_stepRunning || m_showing || !m_model->isOpen())
        return;
    // Which master field holds the paid-now amount depends on the kind; showMaster fills the box
    // from the same field.
    const QString field = m_model->kind().settledField;
    if (m_paidNowBox->text() == moneyText(m_model->master().value(0, field)))
        return;
    {
        const QScopedValueRollback running(m_stepRunning, true);
        m_model->setMasterText(field, m_paidNowBox->text());
    }
    showMaster();
}

void DocumentWindow::tbSaveClick()
{
    commitEdits();
    m_model->saveDocument();
}

void DocumentWindow::tbADDClick()
{
    DBGridEh1->postEdit();
    m_model->newDocument();
}

void DocumentWindow::tbDeleteClick()
{
    DBGridEh1->postEdit();
    m_model->deleteDocument();
}

void DocumentWindow::btOKClick()
{
    commitEdits();
    m_model->approve();
}

void DocumentWindow::btNotOKClick()
{
    m_model->unapprove();
}

void DocumentWindow::btDYPZClick()
{
    foundation::showVoucherViewer(m_model->masterText(QStringLiteral("PZH")), this);
}

bool DocumentWindow::showsSettlementHistory() const
{
    return m_model->kind().hasSettlement;
}

void DocumentWindow::btJSLCClick()
{
    if (!m_model->isApproved() || !showsSettlementHistory())
        return;
    // Copied: the dialog may be replaced while it is shown.
    const SettlementHistoryDialog* installed = settlementHistoryDialog();
    if (!installed)
        return;
    // The history gets the model's live master record, not a snapshot of it.
    const SettlementHistoryDialog dialog = *installed;
    dialog(m_model->master(), m_model->kind().code, this);
}

// Returns null both when no dialog is registered and when the registered function is empty, so
// callers need a single test before calling it.
const SettlementHistoryDialog* settlementHistoryDialog()
{
    const SettlementHistoryDialog* dialog = foundation::windowRegistry().service<SettlementHistoryDialog>();
    return dialog && *dialog ? dialog : nullptr;
}

// Adds a captioned control to the row that exists for kinds not settling on the document. For
// other kinds it asserts in a debug build and does nothing in a release build.
void DocumentWindow::addSettlementField(const MasterField& field)
{
    Q_ASSERT(m_settlementFields);
    if (!m_settlementFields)
        return;
    QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel_JS"), Qt::FindDirectChildrenOnly);
    if (!field.caption.isEmpty())
        m_settlementFields->addWidget(label(field.caption, panel));
    // setParent hides a widget, so the show() at the end is needed even for a control that was
    // visible before.
    field.control->setParent(panel);
    m_settlementFields->addWidget(field.control, std::max(field.span, 1));
    field.control->show();
}

void DocumentWindow::tbPrintClick()
{
    commitEdits();
    const std::optional<foundation::ResolvedFormat> resolved = m_model->preparePrint();
    // No resolved format means there is nothing to print with, and the action ends without a
    // message from here.
    if (!resolved)
        return;
    const foundation::ResolvedFormat& format = *resolved;
    foundation::PrintJob job = documentPrintJob();
    job.formatPath = format.path;
    // A format with 0 copies still prints once.
    job.copies = std::max(format.allCopies, 1);
    job.rowsPerPage = format.allRows;
    if (format.preview) {
        (void)foundation::runPrintJob(job, foundation::PrintAction::Preview, {}, this);
        return;
    }
    if (foundation::runPrintJob(job, foundation::PrintAction::Print, {}, this))
        foundation::prompter().message(kCaption, QStringLiteral("打印完成！"));
}

// Describes the document for the report engine. The job holds pointers to the model's data sets
// and a callback into this window, so neither it nor a copy may be used after the window is gone.
foundation::PrintJob DocumentWindow::documentPrintJob()
{
    foundation::DataSet& master = m_model->master();
    foundation::DataSet& lines = m_model->lines();
    foundation::PrintJob job;
    job.sources = {{QStringLiteral("SQL_ZB"), &master}, {QStringLiteral("SQL_MX"), &lines}};
    // Must come before the two callbacks are wrapped below: it fills the shared versions, which
    // the wrappers pick up and call.
    foundation::setDocumentPrintVariables(job, &master, &lines, QStringLiteral("SQL_MX"), m_model->kind().caption,
                                          m_model->masterNumber(m_layout.printAmountField));
    // The kind's own variables first, for the line the engine is filling.
    auto line = std::make_shared<int>(0);
    // The capture copies the earlier callback before the assignment replaces it, so the new one
    // can pass the call on. Rows of other sources leave the line number unchanged.
    job.rowChanged = [line, chained = job.rowChanged](const QString& source, int row) {
        if (source == u"SQL_MX")
            *line = row;
        if (chained)
            chained(source, row);
    };
    job.variable = [this, line, shared = job.variable](const QString& variable) -> std::optional<QString> {
        if (std::optional<QString> own = printValue(variable, *line))
            return own;
        return shared ? shared(variable) : std::nullopt;
    };
    return job;
}

void DocumentWindow::tbDCClick()
{
    commitEdits();
    // A refusal from the model ends the export before anything is written.
    if (!m_model->prepareOutput(QStringLiteral("Export")))
        return;
    foundation::ExportToExcel(m_model->lines(), lineColumns(), exportTitle(), QStringLiteral("黑体"), 18);
}

QString DocumentWindow::exportTitle() const
{
    return foundation::dm().context().companyName + m_model->kind().caption;
}

void DocumentWindow::tbExitClick()
{
    // The frame and its tab go with the window, after the same question as its close button.
    foundation::closeChildWindow(this);
}

void DocumentWindow::tbSZBLClick()
{
    foundation::ShowColumnSetup(DBGridEh1, m_model->kind().code, m_model->kind().costColumns);
}

void DocumentWindow::tbHotKeyClick()
{
    foundation::ShowHotKeyDefinition(m_model->kind().code, m_model->hotKeys(), this);
}

void DocumentWindow::setCellText(int row, const QString& field, const QString& text)
{
    m_model->setLineText(row, field, text);
}

// True swallows the key before the grid sees it. That applies to Insert and to Delete with Ctrl;
// Delete alone still reaches the grid.
bool DocumentWindow::DBGridEh1KeyDown(QKeyEvent* event)
{
    // Lines are added and removed through the navigator and the hot key only.
    return event->key() == Qt::Key_Insert ||
           (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier));
}

// --- keys ------------------------------------------------------------------------------------------

bool DocumentWindow::FormKeyDown(QKeyEvent* event)
{
    // Code 0 means the key is not a hot key and may go on to the control. Any other code is
    // consumed, even if no step acts on it. The window's own actions come first, then the shared
    // ones, then the focus moves, and the model takes the rest.
    const int code = foundation::FindHotKey(event->keyCombination(), m_model->hotKeys());
    if (code == 0)
        return false;
    if (runOwnHotKey(code) || runWindowHotKey(code))
        return true;
    // Focus moves apply to an open, unapproved document. In other states the code falls through to
    // the model's action.
    if (m_model->isOpen() && !m_model->isApproved() && runFocusKey(code))
        return true;
    m_model->runHotKeyAction(code);
    return true;
}

bool DocumentWindow::runWindowHotKey(int code)
{
    switch (code) {
    case 101:
        focusField(kFocusNumber);
        return true;
    case 421: {
        // A design from the dialog previews the document shown, when there is one.
        commitEdits();
        const foundation::PrintJob job = documentPrintJob();
        // The dialog gets a pointer to the local job, which is alive until the call returns, or
        // null when no document is open.
        foundation::OpenPrintFormatSetup(foundation::FormatKind::Document, m_model->kind().code, this,
                                         m_model->isOpen() ? &job : nullptr);
        return true;
    }
    default:
        return false;
    }
}

bool DocumentWindow::runFocusKey(int code)
{
    // A control the kind's window leaves out takes no focus.
    const auto focus = [this](QWidget* control) {
        // isVisibleTo asks whether the control would show within this window, so the answer does
        // not depend on the window itself being visible. For a hidden control the key is still
        // consumed.
        if (control->isVisibleTo(this))
            control->setFocus();
        return true;
    };
    // These two codes come from the layout and are not constants, so they cannot be case labels.
    // Being tested first, they win over a fixed code with the same number.
    if (code == m_layout.termHotKey)
        return focus(DBComboBox_QX);
    if (code == m_layout.paidNowHotKey)
        return focus(m_paidNowBox);
    switch (code) {
    case 102:
        return focus(DateTimePicker_RQ);
    case 111:
        return focus(DBLookupComboboxEh_CK);
    case 121:
        return focus(DBEdit_DW);
    case 161:
        return focus(DBLookupComboboxEh_JBR);
    case 311:
        return focus(DBEdit_TJ);
    case 341:
        return focus(DBLookupComboboxEh_JSFS);
    case 351:
        return focus(DBEdit_ZY);
    case 352:
        return focus(DBMemo_BZ);
    case 361:
        focusGridColumn(m_layout.lineKeyField);
        return true;
    case 401:
        // Moves the focus explicitly, because btTS takes none, and then opens the partner choice.
        // For a kind without a partner the key is consumed with no effect.
        if (m_model->kind().hasPartner) {
            DBEdit_DW->setFocus();
            btTSClick();
        }
        return true;
    default:
        return false;
    }
}

bool DocumentWindow::FormKeyPress(QWidget* active, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Enter alone leaves the remark like any other box, so a line break needs Ctrl and is inserted
    // here by hand.
    if (active == DBMemo_BZ && (event->modifiers() & Qt::ControlModifier)) {
        DBMemo_BZ->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    // Enter inside the grid, including an editor open in one of its cells, is left to the grid's
    // own entry keys.
    if (active && (active == DBGridEh1 || DBGridEh1->isAncestorOf(active)))
        return false;
    int key = event->key();
    return foundation::EnterToNextControl(window(), active, key, 0);
}

// Installing the same filter again does not double it, so a control may be handed in more than
// once. Null is ignored.
void DocumentWindow::watchKeys(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(this);
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The window's hot keys come first, as Ctrl+Del deletes a line before the grid swallows it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key) || (watched == DBGridEh1 && DBGridEh1KeyDown(key)) ||
            FormKeyPress(qobject_cast<QWidget*>(watched), key))
            return true;
    }
    // Reached for other events and for keys nobody took; the control then handles them as usual.
    return QWidget::eventFilter(watched, event);
}

// Describes the columns for export in the order the clerk sees them. Hidden columns are included
// and marked as such, leaving the choice to the export.
QList<foundation::ExcelColumn> DocumentWindow::lineColumns() const
{
    QList<foundation::ExcelColumn> columns;
    const DataSetModel* fields = DBGridEh1->dataModel();
    if (!fields)
        return columns;
    for (int visual = 0; visual < fields->columnCount(); ++visual) {
        // Translates the position on screen to the model's column. If the third column was dragged
        // to the front, position 0 gives column 2.
        const int column = DBGridEh1->horizontalHeader()->logicalIndex(visual);
        const QString field = fields->fieldName(column);
        const FieldInfo info = fields->fieldInfo(field);
        // A display format that states no number of decimals counts as two.
        columns << foundation::ExcelColumn{field, DBGridEh1->columnTitle(column), excelKind(fields->fieldKind(column)),
                                           foundation::decimalsOfFormat(info.displayFormat).value_or(2),
                                           DBGridEh1->isColumnVisible(column)};
    }
    return columns;
}

void DocumentWindow::addGridButton(QWidget* button)
{
    m_gridButtons->addWidget(button);
}

// Field names are stored in upper case, so the lookup does not depend on spelling. An empty
// function removes the field's button.
void DocumentWindow::setCellButton(const QString& field, std::function<void()> click)
{
    if (click)
        m_cellButtons.insert(field.toUpper(), std::move(click));
    else
        m_cellButtons.remove(field.toUpper());
}

std::function<void()> DocumentWindow::cellButton(const QString& field) const
{
    // Yields an empty function for a field without a button, so the result has to be tested before
    // it is called.
    return m_cellButtons.value(field.toUpper());
}

QComboBox* DocumentWindow::makeLookUpBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setProperty("tag", kEditTag);
    return box;
}

// Each entry carries its code as item data, which selectCode searches and the change handlers send
// to the model. The caller must hold m_showing, since clearing and filling change the current
// index.
void DocumentWindow::fillLookUpBox(QComboBox* box, const foundation::DataSet& list, bool showCode)
{
    box->clear();
    for (int row = 0; row < list.rowCount(); ++row) {
        const QString code = list.value(row, QStringLiteral("BM")).toString();
        const QString name = list.value(row, QStringLiteral("MC")).toString();
        // A code shown beside its name lets the clerk pick by either.
        box->addItem(showCode ? code + QStringLiteral("  ") + name : name, code);
        if (showCode)
            box->setItemData(box->count() - 1, name, Qt::ToolTipRole);
    }
    // The first entry added to an empty box becomes current. Without this reset the box would show
    // a choice the document does not contain.
    box->setCurrentIndex(-1);
}

void DocumentWindow::selectCode(QComboBox* box, const QString& code)
{
    // An empty code and one missing from the list both give -1, so the box shows no selection
    // instead of a wrong one.
    const int index = code.isEmpty() ? -1 : box->findData(code);
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

void DocumentWindow::addOption(QWidget* option)
{
    m_options->addWidget(option);
}

// --- window --------------------------------------------------------------------------------------

void DocumentWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    // Set before the window is placed, so a show event raised during placing does not place it
    // again. Later shows leave the position alone.
    m_placed = true;
    // A document window fills the main window's client area.
    if (auto* main = qobject_cast<foundation::TFormMain*>(window()))
        main->PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));
}

// Asks the closing question ahead of the close event and remembers a yes, so that closeEvent does
// not ask a second time.
bool DocumentWindow::agreeToClose()
{
    commitEdits();
    m_closeAgreed = m_model->mayClose();
    return m_closeAgreed;
}

void DocumentWindow::closeCancelled()
{
    // Withdraws an earlier agreement when the close does not go through, so that the next attempt
    // asks again.
    m_closeAgreed = false;
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    // Typed text has to reach the model before mayClose judges the document.
    commitEdits();
    // Reads the agreement and clears it in one step, so it counts for a single close. If it was
    // given, mayClose is not called; if not, a refusal here keeps the window open and formClose
    // does not run.
    if (!std::exchange(m_closeAgreed, false) && !m_model->mayClose()) {
        event->ignore();
        return;
    }
    formClose();
    QWidget::closeEvent(event);
}

} // namespace documents
