/*
 * Puts two windows over their models: the transfer document, and the list where the arrival of
 * transfers is confirmed. Handlers pass the clerk's choice to the model, and the widgets are then
 * set from what the model holds. In the document window, the hooks fill and select the boxes, and
 * the warehouse handlers ignore index changes while showing() is true. In the confirmation window,
 * the filters reach the model only in tbHZClick, whose load leads back through the model's signals
 * to showList and showCurrent. There m_showing keeps row changes made by the code from being taken
 * for the clerk's.
 */
#include "inventory/windows/transfer_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/main_window.h"
#include "inventory/windows/stock_document_window.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {
namespace {

using documents::DocumentWindow;
using documents::LineColumnCaption;
using documents::MasterField;
using documents::ProductDocumentWindow;

// Works on its own copy of the shared stock layout, so the additions here do not reach the other
// stock windows.
documents::ProductWindowLayout transferLayout()
{
    documents::ProductWindowLayout layout = stockDocumentLayout();
    // Assignment replaces the shared list whole, so the four columns already editable there are
    // repeated beside JS and SS.
    layout.editableColumns = QStringLiteral("SPBM,SL,JS,SS,DJ,JE");
    // Appended with a leading comma, so the columns the layout already shows stay in the list.
    layout.shownColumns += QStringLiteral(",DBCB,DBCE");
    layout.summedColumns = QStringLiteral("SL,JE,DBCB,DBCE,JS,SS");
    layout.columns << LineColumnCaption{QStringLiteral("JS"), QStringLiteral("整件数"), 7}
                   << LineColumnCaption{QStringLiteral("SS"), QStringLiteral("散装数"), 7}
                   << LineColumnCaption{QStringLiteral("CBJJ"), QStringLiteral("成本均价"), 9}
                   << LineColumnCaption{QStringLiteral("DBCB"), QStringLiteral("调拨成本"), 10}
                   << LineColumnCaption{QStringLiteral("DBCE"), QStringLiteral("调拨差额"), 10};
    // The product picture shows the stock the goods leave.
    layout.warehouseField = QStringLiteral("DCCKBM");
    return layout;
}

/// The lines of the selected transfer, as the confirmation shows them: what arrives, not its value.
const QList<std::pair<const char*, QString>>& transferLineColumns()
{
    // Built once, on the first call, so the returned reference stays valid. The names are plain
    // char literals because showCurrent turns them into strings with QLatin1String.
    static const QList<std::pair<const char*, QString>> columns = {
        {"XH", QStringLiteral("序号")},   {"SPBM", QStringLiteral("商品编码")}, {"SPMC", QStringLiteral("商品名称")},
        {"JLDW", QStringLiteral("单位")}, {"SL", QStringLiteral("数量")},       {"JS", QStringLiteral("整件数")},
        {"SS", QStringLiteral("散装数")}};
    return columns;
}

using documents::panel::toolButton;

} // namespace

// ------------------------------------------------------------------------------------------------
// The transfer

TFormKC_DBD::TFormKC_DBD(QWidget* parent)
    : ProductDocumentWindow(new TransferModel, transferLayout(), parent),
      m_transfer(static_cast<TransferModel*>(&model()))
{
    // The cast to m_transfer relies on the initialiser list above: the model handed to the base
    // has to be a TransferModel.
    setObjectName(QStringLiteral("FormKC_DBD"));
    DBLookupComboboxEh_DCCK = makeLookUpBox("DBLookupComboboxEh_DCCK", this);
    DBLookupComboboxEh_DRCK = makeLookUpBox("DBLookupComboboxEh_DRCK", this);
    DBComboBox_JG = new QComboBox(this);
    DBComboBox_JG->setObjectName(QStringLiteral("DBComboBox_JG"));
    // The entries are the basis names themselves. Later selections go by setCurrentText, which
    // leaves a non-editable box unchanged when no entry has exactly that text, so priceBasis() has
    // to return one of these names.
    DBComboBox_JG->addItems(TransferModel::priceBasisNames());
    Label_QR = new QLabel(this);
    Label_QR->setObjectName(QStringLiteral("Label_QR"));
    Label_QR->setStyleSheet(QStringLiteral("color: red;"));
    // The basis box and the receiving label share one cell of the master panel, half the width
    // each, so the pair is entered in masterFields() as a single control.
    auto* basis = new QWidget(this);
    auto* basisRow = new QHBoxLayout(basis);
    basisRow->setContentsMargins(0, 0, 0, 0);
    basisRow->addWidget(DBComboBox_JG, 1);
    basisRow->addWidget(Label_QR, 1);

    // Two warehouses take the place of the one, and there is neither partner nor term.
    masterFields() = {{QStringLiteral("单号："), Edit_ID},
                      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("使用价格："), basis},
                      {QStringLiteral("调出仓库："), DBLookupComboboxEh_DCCK},
                      {QStringLiteral("调入仓库："), DBLookupComboboxEh_DRCK},
                      {QStringLiteral("经办人："), DBLookupComboboxEh_JBR},
                      {QStringLiteral("摘  要："), DBEdit_ZY, 2},
                      {QStringLiteral("制单人："), DBEdit_ZDR},
                      {QStringLiteral("备注："), DBMemo_BZ, 2},
                      {QStringLiteral("审核人："), DBEdit_SHR}};

    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    // QToolButton::setMenu does not take ownership; the menu is deleted because tbCK is its
    // parent.
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1_RKD = PopupMenu1->addAction(QStringLiteral("入库单(&R)"));
    PopupMenu1_DBD = PopupMenu1->addAction(QStringLiteral("调拨单(&D)"));
    tbCK->setMenu(PopupMenu1);
    // A click opens the menu at once, so tbCK itself needs no click handler; only its two actions
    // are connected.
    tbCK->setPopupMode(QToolButton::InstantPopup);
    btALL = new QPushButton(QStringLiteral("全部调拨(&V)"), this);
    btALL->setObjectName(QStringLiteral("btALL"));
    // Inside a dialog an auto-default button can be pressed by Enter, which must not start the
    // transfer of a whole warehouse.
    btALL->setAutoDefault(false);
    btALL->setProperty("tag", 9);
    DBLookupComboboxEh_LB = makeLookUpBox("DBLookupComboboxEh_LB", this);
    addGridButton(tbCK);
    addGridButton(btALL);
    addGridButton(DBLookupComboboxEh_LB);

    // currentIndexChanged is emitted for selections made by code too, hence the showing() test in
    // both warehouse handlers. The basis box uses activated, which only the user's choice emits.
    connect(DBLookupComboboxEh_DCCK, &QComboBox::currentIndexChanged, this,
            &TFormKC_DBD::DBLookupComboboxEh_DCCKKeyValueChanged);
    connect(DBLookupComboboxEh_DRCK, &QComboBox::currentIndexChanged, this,
            &TFormKC_DBD::DBLookupComboboxEh_DRCKKeyValueChanged);
    connect(DBComboBox_JG, &QComboBox::activated, this, &TFormKC_DBD::DBComboBox_JGClick);
    connect(PopupMenu1_RKD, &QAction::triggered, this, &TFormKC_DBD::PopupMenu1_RKDClick);
    connect(PopupMenu1_DBD, &QAction::triggered, this, &TFormKC_DBD::PopupMenu1_DBDClick);
    connect(btALL, &QPushButton::clicked, this, &TFormKC_DBD::btALLClick);

    // Comes last and from this constructor: virtual calls made while the base is being constructed
    // would not reach this class's overrides, and the boxes they use would still be null.
    initialise();
}

// Fills the lists before anything is selected in them, since selectCode and setCurrentText can
// only find entries that are already there.
void TFormKC_DBD::afterFormCreate()
{
    // Filling a list is no choice of the clerk's.
    for (QComboBox* box : {DBLookupComboboxEh_DCCK, DBLookupComboboxEh_DRCK}) {
        // Adding items to an empty combo box moves its index from -1 to 0, and the signal could
        // write the first warehouse into the document. The blocker is released at the end of each
        // pass.
        const QSignalBlocker blocker(box);
        fillLookUpBox(box, box == DBLookupComboboxEh_DCCK ? m_transfer->warehouses() : m_transfer->inWarehouses(),
                      false);
    }
    // Needs no blocker: no handler is connected to the category box, and btALLClick reads it only
    // when pressed.
    fillLookUpBox(DBLookupComboboxEh_LB, m_transfer->categories(), false);
    selectCode(DBLookupComboboxEh_LB, QStringLiteral("%"));
    DBComboBox_JG->setCurrentText(m_transfer->priceBasis());
}

void TFormKC_DBD::formClose()
{
    m_transfer->FormClose();
}

// Brings the boxes and the label in line with the current document. selectCode may change an index
// and so call the warehouse handlers, which leave the model alone as long as showing() is true.
void TFormKC_DBD::afterShowMaster()
{
    selectCode(DBLookupComboboxEh_DCCK, m_transfer->masterText(QStringLiteral("DCCKBM")));
    selectCode(DBLookupComboboxEh_DRCK, m_transfer->masterText(QStringLiteral("DRCKBM")));
    DBComboBox_JG->setCurrentText(m_transfer->priceBasis());
    Label_QR->setText(m_transfer->receivingLabel());
}

void TFormKC_DBD::afterSetState(bool approved)
{
    // Both conditions must allow it: a locked basis stays disabled on an unapproved transfer, and
    // an approved transfer disables it even when the basis is not locked.
    DBComboBox_JG->setEnabled(!m_transfer->basisLocked() && !approved);
}

// Matches the field name in either case, so "dcckbm" finds the out warehouse box as well; nullptr
// means the field has no control of this window's own.
QWidget* TFormKC_DBD::ownControl(const QString& field) const
{
    if (field.compare(u"DCCKBM", Qt::CaseInsensitive) == 0)
        return DBLookupComboboxEh_DCCK;
    if (field.compare(u"DRCKBM", Qt::CaseInsensitive) == 0)
        return DBLookupComboboxEh_DRCK;
    return nullptr;
}

bool TFormKC_DBD::runOwnHotKey(int code)
{
    if (code != 131 && code != 132)
        return false;
    // The result tells whether the code belongs to this window, not whether the focus moved: 131
    // on an approved or closed transfer does nothing and still returns true.
    if (m_transfer->isOpen() && !m_transfer->isApproved())
        (code == 131 ? DBLookupComboboxEh_DCCK : DBLookupComboboxEh_DRCK)->setFocus();
    return true;
}

std::optional<QString> TFormKC_DBD::printValue(const QString& variable, int row)
{
    return m_transfer->frReport1GetValue(variable, row);
}

void TFormKC_DBD::DBLookupComboboxEh_DCCKKeyValueChanged()
{
    // Without this test, showing a document would write its own warehouse back as if the clerk had
    // chosen it. With no entry selected, currentData() is invalid and the model gets an empty
    // string.
    if (!showing())
        m_transfer->setOutWarehouse(DBLookupComboboxEh_DCCK->currentData().toString());
}

void TFormKC_DBD::DBLookupComboboxEh_DRCKKeyValueChanged()
{
    // Same guard as on the out side, for the in warehouse.
    if (!showing())
        m_transfer->setInWarehouse(DBLookupComboboxEh_DRCK->currentData().toString());
}

void TFormKC_DBD::DBComboBox_JGClick()
{
    // The cell being edited is posted before the model is told of the new basis. The copy commands
    // and btALLClick keep the same order, so the model does not work on the lines while an entry
    // is still open in the grid.
    DBGridEh1->postEdit();
    // setCurrentText does not emit activated, so putting the box back below does not call this
    // handler again.
    m_transfer->setPriceBasis(DBComboBox_JG->currentText());
    // A refused choice shows the basis that stays.
    DBComboBox_JG->setCurrentText(m_transfer->priceBasis());
}

void TFormKC_DBD::PopupMenu1_RKDClick()
{
    DBGridEh1->postEdit();
    m_transfer->copyFromReceipt();
}

void TFormKC_DBD::PopupMenu1_DBDClick()
{
    DBGridEh1->postEdit();
    m_transfer->copyFromTransfer();
}

void TFormKC_DBD::btALLClick()
{
    DBGridEh1->postEdit();
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    // Without a selected entry the category is empty and "%" is passed instead, which takes all
    // categories.
    m_transfer->transferAll(category.isEmpty() ? QStringLiteral("%") : category);
}

// ------------------------------------------------------------------------------------------------
// The receiving confirmation

TFormKC_DRQR::TFormKC_DRQR(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormKC_DRQR"));
    setWindowTitle(QStringLiteral("调入确认"));
    tbHZ = toolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
    sbCmd = toolButton("sbCmd", QStringLiteral("确认调入[&Q]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    foundation::FillPeriodCombo(ComboBox_sd);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    DBLookupComboboxEh_CK = new QComboBox(this);
    DBLookupComboboxEh_CK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
    RadioButton1 = new QRadioButton(QStringLiteral("待确认调拨单"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("已确认调拨单"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Radio buttons with the same parent exclude each other, so checking this one is enough, and
    // tbHZClick needs to read only this one.
    RadioButton1->setChecked(true);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2 = new foundation::DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // Both grids are for reading only, and one whole row is selected at a time, because the
    // command acts on a single transfer.
    for (foundation::DataGrid* grid : {DBGridEh1, DBGridEh2}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // The grids work directly on data sets owned by m_model, which is why the destructor has to
    // remove them first.
    DBGridEh1->setDataSet(&m_model.transfers());
    DBGridEh2->setDataSet(&m_model.transferLines());

    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbHZ, sbCmd, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(ComboBox_sd);
    filters->addWidget(new QLabel(QStringLiteral("日期："), this));
    filters->addWidget(DateTimePicker1);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(DateTimePicker2);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("调入仓库："), this));
    filters->addWidget(DBLookupComboboxEh_CK);
    filters->addSpacing(12);
    filters->addWidget(RadioButton1);
    filters->addWidget(RadioButton2);
    filters->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 3);
    layout->addWidget(DBGridEh2, 2);

    // Connected before FormCreate, so that a list loaded during it already reaches showList and
    // showCurrent.
    connect(&m_model, &TransferConfirmationModel::listLoaded, this, &TFormKC_DRQR::showList);
    connect(&m_model, &TransferConfirmationModel::currentChanged, this, &TFormKC_DRQR::showCurrent);
    connect(tbHZ, &QToolButton::clicked, this, &TFormKC_DRQR::tbHZClick);
    connect(sbCmd, &QToolButton::clicked, this, &TFormKC_DRQR::sbCmdClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormKC_DRQR::tbExitClick);
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormKC_DRQR::ComboBox_sdChange);
    // clicked comes from the user only, not from setChecked, and also when the button was already
    // checked; a second click on the same state therefore loads the list again.
    for (QRadioButton* radio : {RadioButton1, RadioButton2})
        connect(radio, &QRadioButton::clicked, this, &TFormKC_DRQR::tbHZClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKC_DRQR::DBGridEh1DblClick);
    // A Qt view gets a new selection model whenever a model is set on it, so this is connected
    // after setDataSet; replacing the grid's model later would lose the connection.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Passes on only a real move by the clerk. An invalid index means no current row,
                // and a row equal to the model's needs no scroll: when the model is on row 2 and
                // the grid follows to 2, nothing goes back.
                if (!m_showing && current.isValid() && current.row() != m_model.currentRow())
                    m_model.SQL_ZBAfterScroll(current.row());
            });

    // Has to run before the block below, which reads the dates, the warehouse list and the chosen
    // warehouse from the model.
    m_model.FormCreate();
    {
        const QScopedValueRollback showing(m_showing, true);
        DateTimePicker1->setDate(m_model.dateFrom);
        DateTimePicker2->setDate(m_model.dateTo);
        DocumentWindow::fillLookUpBox(DBLookupComboboxEh_CK, m_model.warehouses(), false);
        DocumentWindow::selectCode(DBLookupComboboxEh_CK, m_model.warehouse);
    }
}

// m_model is a member, so it is destroyed after this body but before the QWidget base deletes the
// remaining children. Left to the base, the grids would outlive the data sets they point to.
TFormKC_DRQR::~TFormKC_DRQR()
{
    // The grids show the model's rows: they go before it.
    delete DBGridEh1;
    delete DBGridEh2;
}

// Runs when the model has loaded a list: gives the listed fields their captions, hides the other
// columns and puts the listed ones in order. m_showing stays true throughout, so row changes
// raised meanwhile are not sent to the model.
void TFormKC_DRQR::showList()
{
    const QScopedValueRollback showing(m_showing, true);
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    const QList<std::pair<QString, QString>>& columns = TransferConfirmationModel::listColumns();
    QStringList shown;
    for (const auto& [field, caption] : columns) {
        // Changes a copy of the field's present settings, so whatever is not set here is kept when
        // it is stored again.
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.caption = caption;
        if (field == u"RQ") {
            info.displayFormat = QStringLiteral("YYYY-MM-DD");
            info.displayWidth = 14;
        } else if (field == u"ID") {
            info.displayWidth = 22;
        }
        fields->setFieldInfo(field, info);
        shown << field;
    }
    for (int column = 0; column < fields->columnCount(); ++column)
        DBGridEh1->setColumnVisible(column, shown.contains(fields->fieldName(column), Qt::CaseInsensitive));
    // The columns in the list's order, whatever the table's.
    QHeaderView* header = DBGridEh1->horizontalHeader();
    // Moves by visual position from left to right, so places already settled are not disturbed.
    // For the list ID, RQ and a table with RQ, SPMC, ID, moving ID from 2 to 0 gives ID, RQ, SPMC,
    // and RQ already stands at 1. A field the table lacks has column -1 and is passed over.
    for (int position = 0; position < shown.size(); ++position) {
        const int column = DBGridEh1->columnOfField(shown.at(position));
        if (column >= 0)
            header->moveSection(header->visualIndex(column), position);
    }
}

// Follows the model's current transfer: the grid row, the command button and the columns of the
// lines. It is the return path of a scroll started in the grid, so m_showing stops the selection
// from starting another.
void TFormKC_DRQR::showCurrent()
{
    const QScopedValueRollback showing(m_showing, true);
    const int row = m_model.currentRow();
    // The row is set only if the grid is elsewhere, which keeps the cell the clerk clicked. If
    // there is no ID column, columnOfField gives -1 and max turns it into column 0.
    if (row >= 0 && DBGridEh1->currentRow() != row)
        DBGridEh1->setCurrentRow(row, std::max(DBGridEh1->columnOfField(QStringLiteral("ID")), 0));
    sbCmd->setText(m_model.commandCaption());
    // A negative row means no transfer is selected, as in an empty list, so there is nothing to
    // confirm or withdraw.
    sbCmd->setEnabled(row >= 0);
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    // Without a model or columns there is nothing to caption yet. Otherwise captions and
    // visibility are set again on each call; unlike in showList, the columns keep the data set's
    // order.
    if (fields && fields->columnCount() > 0) {
        QStringList shown;
        for (const auto& [field, caption] : transferLineColumns()) {
            const QString name = QLatin1String(field);
            foundation::FieldInfo info = fields->fieldInfo(name);
            info.caption = caption;
            fields->setFieldInfo(name, info);
            shown << name;
        }
        for (int column = 0; column < fields->columnCount(); ++column)
            DBGridEh2->setColumnVisible(column, shown.contains(fields->fieldName(column), Qt::CaseInsensitive));
    }
}

// The model turns the period into dates, and these are copied back to the pickers because
// tbHZClick reads the pickers, not the period.
void TFormKC_DRQR::ComboBox_sdChange()
{
    m_model.setPeriod(ComboBox_sd->currentText());
    const QScopedValueRollback showing(m_showing, true);
    DateTimePicker1->setDate(m_model.dateFrom);
    DateTimePicker2->setDate(m_model.dateTo);
}

// The one place where the filters reach the model, so a date or warehouse changed in the boxes has
// no effect on the list before this runs. All of them are set before load, which uses them.
void TFormKC_DRQR::tbHZClick()
{
    m_model.dateFrom = DateTimePicker1->date();
    m_model.dateTo = DateTimePicker2->date();
    const QString warehouse = DBLookupComboboxEh_CK->currentData().toString();
    // No warehouse selected gives an empty code, which is replaced by "%" for all warehouses.
    m_model.warehouse = warehouse.isEmpty() ? QStringLiteral("%") : warehouse;
    m_model.waiting = RadioButton1->isChecked();
    m_model.load();
}

// The window does not choose between confirming and withdrawing; the model decides, as it does for
// the caption shown on the button.
void TFormKC_DRQR::sbCmdClick()
{
    m_model.toggleConfirmation();
}

// doubleClicked is emitted for a valid cell only, so there is a row under the pointer.
void TFormKC_DRQR::DBGridEh1DblClick()
{
    sbCmdClick();
}

void TFormKC_DRQR::tbExitClick()
{
    // The frame and its tab go with the window, after the same question as its close button.
    foundation::closeChildWindow(this);
}

void TFormKC_DRQR::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, for example after being hidden; only
    // the first one places the window, so a later position is kept.
    if (m_placed)
        return;
    // Set before placing, since a show event raised by the placing itself would otherwise enter
    // here again.
    m_placed = true;
    // window() is the top-level widget. If that is not the main window, the cast gives nullptr and
    // the window stays where it is; it is not tried again later.
    if (auto* main = qobject_cast<foundation::TFormMain*>(window()))
        main->PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));
}

} // namespace inventory
