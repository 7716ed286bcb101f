/*
 * Builds the order window by trimming and extending the shared sales window: the layout record and
 * the constructor take controls away, add the prepayment box, two buttons and the history panel,
 * and leave initialise() until all of that is in place. After that the overridden hooks react to a
 * shown document, an approval or a hot key, and pass user actions on to the order model. The
 * model's salesHistoryChanged signal drives the side panel. The prepayment text last shown is kept
 * between showing a document and leaving the box, so that an untouched amount can be told from a
 * typed one.
 */
#include "purchasing_sales/windows/sales_order_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"
#include "purchasing_sales/windows/replenishment_request_window.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>

namespace purchasing_sales {
namespace {

constexpr int kEditTag = 9;

documents::ProductWindowLayout orderLayout()
{
    documents::ProductWindowLayout layout;
    layout.dueBoxName = QStringLiteral("DBEdit_YS");
    layout.barcodeBox = false;
    // The order has neither a term nor a paid-now box for their keys to focus.
    layout.termHotKey = 0;
    layout.paidNowHotKey = 0;
    // Each editable column must also be among the shown ones; the sent and unsent quantities are
    // shown and summed but not listed here, so they stay read-only.
    layout.editableColumns = QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ,JF,JS,SS");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,"
                                         "ZP,DZ,JF,JS,SS,YFSL,WFSL");
    layout.summedColumns = QStringLiteral("SL,JE,SE,HJ,JS,SS,YFSL,WFSL");
    // The shared list comes back by value, so the two captions appended below belong to this
    // window alone.
    layout.columns = salesLineColumns();
    layout.columns << documents::LineColumnCaption{QStringLiteral("YFSL"), QStringLiteral("已发数量"), 9}
                   << documents::LineColumnCaption{QStringLiteral("WFSL"), QStringLiteral("未发数量"), 9};
    return layout;
}

/// The history grid's columns in the order it shows them.
const QList<std::pair<const char*, QString>>& historyColumns()
{
    // This order is also the one showHistory() moves the grid's columns into, so reordering the
    // list reorders the panel.
    static const QList<std::pair<const char*, QString>> columns = {
        {"RQ", QStringLiteral("日期")}, {"SL", QStringLiteral("数量")},      {"DJ", QStringLiteral("单价")},
        {"JE", QStringLiteral("金额")}, {"JBRMC", QStringLiteral("经办人")}, {"ID", QStringLiteral("单号")},
        {"BZ", QStringLiteral("备注")}};
    return columns;
}

/// Puts `button` right after `after` in the row of buttons of a grid-laid panel.
void insertButtonAfter(QWidget* after, QWidget* button)
{
    // The button row is a box layout nested in the panel's grid, so each grid item is tried until
    // one contains `after`. With another kind of panel layout, or no such row, nothing is
    // inserted.
    auto* grid = qobject_cast<QGridLayout*>(after->parentWidget()->layout());
    for (int i = 0; grid && i < grid->count(); ++i) {
        auto* row = qobject_cast<QBoxLayout*>(grid->itemAt(i)->layout());
        const int at = row ? row->indexOf(after) : -1;
        if (at >= 0) {
            row->insertWidget(at + 1, button);
            return;
        }
    }
}

} // namespace

// The static downcast of m_order holds because the base class is handed a SalesOrderModel in the
// same initialiser list. The empty string means that no price column is locked by a right.
TFormXS_DHD::TFormXS_DHD(QWidget* parent)
    : SalesDocumentWindow(new SalesOrderModel, orderLayout(), QString(), parent),
      m_order(static_cast<SalesOrderModel*>(&sales()))
{
    setObjectName(QStringLiteral("FormXS_DHD"));
    DBEdit_YS = dueBox();
    // No credit term: its entry leaves the master panel.
    QWidget* term = DBComboBox_QX->parentWidget();
    // The panel's entry refers to the widget wrapped around the combo box, hence the comparison
    // with the parent and not with DBComboBox_QX itself.
    masterFields().removeIf([term](const documents::MasterField& field) { return field.control == term; });
    for (QWidget* absent : std::initializer_list<QWidget*>{CheckBox_Price, lbSPMC, tbXF})
        absent->hide();

    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    addGridButton(tbCK);

    btGenerate = new QPushButton(QStringLiteral("生成补货单(&B)"), this);
    btGenerate->setObjectName(QStringLiteral("btGenerate"));
    btGenerate->setAutoDefault(false);
    // Disabled until afterSetState() reports an approved order.
    btGenerate->setEnabled(false);
    adaptSettlementPanel();

    // The sales history stands right of the lines.
    placeBesideLines(buildHistoryPanel(), Qt::Horizontal, QStringLiteral("Splitter_XSJL"));

    connect(DBEdit_YS, &QLineEdit::editingFinished, this, &TFormXS_DHD::DBEdit_YSExit);
    connect(tbCK, &QToolButton::clicked, this, &TFormXS_DHD::tbCKClick);
    connect(btGenerate, &QPushButton::clicked, this, &TFormXS_DHD::btGenerateClick);
    connect(m_order, &SalesOrderModel::salesHistoryChanged, this, &TFormXS_DHD::showHistory);

    // Comes after the controls are built and connected: overrides such as afterShowMaster() and
    // afterSetState() use DBEdit_YS and btGenerate without a null test.
    initialise();
    setTabOrder(DBGridEh1, DBEdit_YS);
    setTabOrder(DBEdit_YS, DBLookupComboboxEh_JSFS);
}

// Needs DBEdit_YS and btGenerate to be set already, so the constructor calls it only after
// creating the button.
void TFormXS_DHD::adaptSettlementPanel()
{
    documents::panel::prepaymentInDueBox(DBEdit_TJ, paidNowBox(), DBEdit_YS, QStringLiteral("预收："), kEditTag);
    insertButtonAfter(btNotOK, btGenerate);
}

QWidget* TFormXS_DHD::buildHistoryPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_XSJL"));
    Edit_KCSL = new QLineEdit(panel);
    Edit_KCSL->setObjectName(QStringLiteral("Edit_KCSL"));
    Edit_KCSL->setReadOnly(true);
    // Click focus keeps the read-only box out of the Tab order while its text can still be
    // selected with the mouse.
    Edit_KCSL->setFocusPolicy(Qt::ClickFocus);
    Edit_KCSL->setAlignment(Qt::AlignRight);

    DBGridEh2 = new foundation::DataGrid(panel);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("销售记录"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setDataSet(&m_order->salesHistory());
    DBGridEh2->dataModel()->setReadOnly(true);
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    for (const auto& [field, caption] : historyColumns()) {
        // The field's present settings are read first and written back with only the caption
        // changed, so its other properties survive.
        foundation::FieldInfo info = fields->fieldInfo(QLatin1String(field));
        info.caption = caption;
        fields->setFieldInfo(QLatin1String(field), info);
    }
    // The history query also reads tax and total, which the panel leaves out.
    for (const char* field : {"SE", "HJ"}) {
        foundation::FieldInfo info = fields->fieldInfo(QLatin1String(field));
        info.visible = false;
        fields->setFieldInfo(QLatin1String(field), info);
    }

    auto* stock = new QHBoxLayout;
    stock->addWidget(new QLabel(QStringLiteral("存量："), panel));
    stock->addWidget(Edit_KCSL, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(stock);
    layout->addWidget(DBGridEh2, 1);
    // The width is measured in digits of the panel's font and so follows the font size: at 7
    // pixels a digit the minimum is 252 pixels.
    panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);
    return panel;
}

// Replaces the base class step and does not call it, so the rights locks applied there do not
// reach the order.
void TFormXS_DHD::afterFormCreate()
{
    {
        // Without the blocker, setting the stored type would count as a choice by the user and
        // price the lines again. A type missing from the list gives index -1, an empty box.
        const QSignalBlocker quiet(DBComboBox_LX);
        DBComboBox_LX->setCurrentIndex(DBComboBox_LX->findText(m_order->saleType()));
    }
    if (m_order->saleTypeFixed()) {
        // Without the tag the approved state never enables the box again.
        DBComboBox_LX->setEnabled(false);
        DBComboBox_LX->setProperty("tag", 0);
    }
}

void TFormXS_DHD::afterShowMaster()
{
    SalesDocumentWindow::afterShowMaster();
    // Must follow the base call, which may change the box; DBEdit_YSExit() compares against this
    // text.
    m_shownPrepayment = DBEdit_YS->text();
}

void TFormXS_DHD::afterSetState(bool approved)
{
    // Follows the state both ways: an order that loses its approval disables the button again.
    btGenerate->setEnabled(approved);
}

bool TFormXS_DHD::runOwnHotKey(int code)
{
    switch (code) {
    case 316:
        // On a closed or approved order the focus stays where it is, yet the key still counts as
        // handled.
        if (m_order->isOpen() && !m_order->isApproved())
            DBEdit_YS->setFocus();
        return true;
    case 409:
        // The model asks for the discount; the order needs no right for it.
        return false;
    default:
        return SalesDocumentWindow::runOwnHotKey(code);
    }
}

void TFormXS_DHD::commitOwnEdits()
{
    // The editingFinished signal comes only with Enter or a loss of focus, so an amount still
    // being typed is handed over here before a command uses the document.
    DBEdit_YSExit();
}

QString TFormXS_DHD::exportTitle() const
{
    return m_order->exportTitle();
}

void TFormXS_DHD::DBEdit_YSExit()
{
    prepaymentBoxExit(DBEdit_YS, m_shownPrepayment);
}

void TFormXS_DHD::tbCKClick()
{
    // Commits the cell still being edited before the model changes the lines.
    DBGridEh1->postEdit();
    m_order->copyFromOrder();
}

void TFormXS_DHD::btGenerateClick()
{
    m_order->openReplenishmentRequest(ShowReplenishmentRequestWindow(this));
}

void TFormXS_DHD::showHistory()
{
    Edit_KCSL->setText(m_order->stockQuantity());
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    // Before the first history query the set has no columns to arrange; the stock quantity above
    // is shown all the same.
    if (fields->columnCount() == 0)
        return;
    // Styling has to wait until columns exist, and the flag keeps it to the first time. The date
    // format is set after the general style.
    if (!m_historyStyled) {
        m_historyStyled = true;
        foundation::ApplyGridStyle(DBGridEh2);
        foundation::FieldInfo date = fields->fieldInfo(QStringLiteral("RQ"));
        date.displayFormat = QStringLiteral("YYYY-MM-DD");
        fields->setFieldInfo(QStringLiteral("RQ"), date);
    }
    // The query's order differs from the panel's; every opening lays the columns out afresh.
    QHeaderView* header = DBGridEh2->horizontalHeader();
    // Counts the places filled so far. If the query gives RQ, DJ, SL, then RQ stays at 0, SL moves
    // from 2 to 1 and pushes DJ to 2, where it is wanted next.
    int visual = 0;
    for (const auto& shown : historyColumns()) {
        const int column = DBGridEh2->columnOfField(QLatin1String(shown.first));
        // A field the query does not return is skipped without using up a place, so no gap arises.
        if (column < 0)
            continue;
        if (header->visualIndex(column) != visual)
            header->moveSection(header->visualIndex(column), visual);
        ++visual;
    }
}

} // namespace purchasing_sales
