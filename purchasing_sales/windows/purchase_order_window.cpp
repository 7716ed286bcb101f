/*
 * Builds the purchase order window on the shared document window and keeps its extra boxes in step
 * with the model. User changes travel from widget signals to the model; afterShowMaster and
 * showProductInfo carry the model's values back, and showing() keeps a refresh from being taken
 * for typing. The prepayment is handed over when its box is left or from commitOwnEdits. The
 * reference and suggestion commands post the grid's pending edit before the model changes the
 * lines. The constructor creates its own widgets and connections before it calls initialise().
 */
#include "purchasing_sales/windows/purchase_order_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "purchasing_sales/windows/order_suggestions_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>

namespace purchasing_sales {
namespace {

// Set as the "tag" property of the typed boxes and also passed to prepaymentInDueBox, so the
// prepayment box is treated like the others.
constexpr int kEditTag = 9;

// YDSL and WDSL are shown and summed but missing from editableColumns: the clerk sees both
// quantities with their totals and cannot type them.
documents::ProductWindowLayout orderLayout()
{
    documents::ProductWindowLayout layout;
    layout.dueBoxName = QStringLiteral("DBEdit_YF");
    layout.customFields = false;
    layout.barcodeBox = false;
    // The sale prices are shown as the product has them, not typed.
    layout.editableColumns = QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,JS,SS");
    // The leading comma matters, as the text is appended straight to the shared comma-separated
    // list.
    layout.shownColumns = documents::kShownLineColumns + QStringLiteral(",YDSL,WDSL");
    layout.summedColumns = QStringLiteral("SL,JE,SE,HJ,JS,SS,YDSL,WDSL");
    layout.columns << documents::LineColumnCaption{QStringLiteral("YDSL"), QStringLiteral("已到货数量"), 9}
                   << documents::LineColumnCaption{QStringLiteral("WDSL"), QStringLiteral("未到货数量"), 9};
    // An order has no warehouse box among its master fields, so the layout names no warehouse
    // field either.
    layout.warehouseField.clear();
    layout.printAmountField = QStringLiteral("ZHJ");
    return layout;
}

QLineEdit* textBox(const char* name, int maxLength, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    box->setProperty("tag", kEditTag);
    return box;
}

} // namespace

TFormCG_DHD::TFormCG_DHD(QWidget* parent)
    : documents::ProductDocumentWindow(new PurchaseOrderModel, orderLayout(), parent),
      m_order(static_cast<PurchaseOrderModel*>(&model()))
{
    setObjectName(QStringLiteral("FormCG_DHD"));
    // Not a new widget: this is the base's due box, which orderLayout named DBEdit_YF. It must be
    // fetched before adaptSettlementPanel and the connections below use it.
    DBEdit_YF = dueBox();
    DateTimePicker_JH = new QDateEdit(this);
    DateTimePicker_JH->setObjectName(QStringLiteral("DateTimePicker_JH"));
    DateTimePicker_JH->setProperty("tag", kEditTag);
    DateTimePicker_JH->setCalendarPopup(true);
    DateTimePicker_JH->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DBEdit_DHDD = textBox("DBEdit_DHDD", 50, this);
    DBEdit_LXR = textBox("DBEdit_LXR", 10, this);
    DBEdit_LXDH = textBox("DBEdit_LXDH", 50, this);
    DBEdit_HTH = textBox("DBEdit_HTH", 30, this);
    DBCheckBox_Terminated = new QCheckBox(QStringLiteral("整单终止"), this);
    DBCheckBox_Terminated->setObjectName(QStringLiteral("DBCheckBox_Terminated"));

    // No warehouse and no payment term; the delivery data take their places.
    masterFields() = {{QStringLiteral("单号："), Edit_ID},
                      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("交货日期："), DateTimePicker_JH},
                      {QStringLiteral("供货商："), DBEdit_DW->parentWidget(), 2},
                      {QStringLiteral("经办人："), DBLookupComboboxEh_JBR},
                      {QStringLiteral("到货地点："), DBEdit_DHDD, 2},
                      {documents::kBalancesCaption, stYUFYE->parentWidget()},
                      {QStringLiteral("联系人："), DBEdit_LXR},
                      {QStringLiteral("联系电话："), DBEdit_LXDH},
                      {QStringLiteral("合同号："), DBEdit_HTH},
                      {QStringLiteral("制单人："), DBEdit_ZDR},
                      {QStringLiteral("摘  要："), DBEdit_ZY, 2},
                      {QStringLiteral("审核人："), DBEdit_SHR},
                      {QString(), DBCheckBox_Terminated, 2},
                      {QStringLiteral("备注："), DBMemo_BZ, 3}};

    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = documents::panel::popupMenu(tbCK, "PopupMenu1");
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("采购订货单(&D)"));
    PopupMenu1_BHD = PopupMenu1->addAction(QStringLiteral("销售补货单(&B)"));
    tbZNDH = new QToolButton(this);
    tbZNDH->setObjectName(QStringLiteral("tbZNDH"));
    tbZNDH->setText(QStringLiteral("智能订货"));
    PopupMenu2 = documents::panel::popupMenu(tbZNDH, "PopupMenu2");
    MenuItem_Model = PopupMenu2->addAction(QStringLiteral("根据数学模型生成订单(&A)"));
    MenuItem_Sales = PopupMenu2->addAction(QStringLiteral("根据期间销售数量生成订单(&B)"));
    MenuItem_Stocks = PopupMenu2->addAction(QStringLiteral("根据最高与最低库存设置生成订单(&C)"));
    addGridButton(tbCK);
    addGridButton(tbZNDH);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    addOption(CheckBox_Price);

    adaptSettlementPanel();
    // The product information panel stands right of the lines.
    placeBesideLines(buildProductPanel(), Qt::Horizontal, QStringLiteral("Splitter_SP"));

    // editingFinished comes on Enter and again on loss of focus, so the slot can run twice for one
    // entry; the comparison with m_shownPrepayment is there for that.
    connect(DBEdit_YF, &QLineEdit::editingFinished, this, &TFormCG_DHD::DBEdit_YFExit);
    // dateChanged also fires for the setDate call in afterShowMaster. The showing() test keeps
    // that refresh from being written back as if the user had picked a date.
    connect(DateTimePicker_JH, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!showing())
            m_order->setDeliveryDate(date);
    });
    const QList<std::pair<QLineEdit*, QString>> texts = {{DBEdit_DHDD, QStringLiteral("DHDD")},
                                                         {DBEdit_LXR, QStringLiteral("LXR")},
                                                         {DBEdit_LXDH, QStringLiteral("LXDH")},
                                                         {DBEdit_HTH, QStringLiteral("HTH")}};
    // The init capture gives each lambda its own copy of the field name, which outlives the loop
    // and the list. It also avoids capturing a structured binding directly, which C++17 does not
    // allow.
    for (const auto& [text, field] : texts)
        connect(text, &QLineEdit::textChanged, this, [this, field = field](const QString& value) {
            if (!showing() && m_order->isOpen())
                m_order->setMasterText(field, value);
        });
    // clicked, unlike toggled, is not emitted by setChecked. The refreshes in afterShowMaster and
    // afterFormCreate therefore need no showing() test for the two check boxes.
    connect(DBCheckBox_Terminated, &QCheckBox::clicked, this, &TFormCG_DHD::DBCheckBox_TerminatedClick);
    connect(CheckBox_Price, &QCheckBox::clicked, this, &TFormCG_DHD::CheckBox_PriceClick);
    connect(PopupMenu1_DHD, &QAction::triggered, this, &TFormCG_DHD::PopupMenu1_DHDClick);
    connect(PopupMenu1_BHD, &QAction::triggered, this, &TFormCG_DHD::PopupMenu1_BHDClick);
    connect(MenuItem_Model, &QAction::triggered, this, &TFormCG_DHD::MenuItem_ModelClick);
    connect(MenuItem_Sales, &QAction::triggered, this, &TFormCG_DHD::MenuItem_SalesClick);
    connect(MenuItem_Stocks, &QAction::triggered, this, &TFormCG_DHD::MenuItem_StocksClick);
    connect(m_order, &PurchaseOrderModel::productInfoChanged, this, &TFormCG_DHD::showProductInfo);
    connect(Edit_Days, &QLineEdit::textChanged, this, [this](const QString& days) {
        if (!showing())
            m_order->setSalesDays(days);
    });

    // Has to stay last: the hooks such as afterFormCreate use boxes created above, among them
    // Edit_Days from buildProductPanel.
    initialise();
}

// Turns the base's settlement boxes into a single typed prepayment. The shared helper receives the
// reduction, paid-now and due boxes together, since the first two have no use on an order.
void TFormCG_DHD::adaptSettlementPanel()
{
    documents::panel::prepaymentInDueBox(DBEdit_TJ, paidNowBox(), DBEdit_YF, QStringLiteral("预付："), kEditTag);
}

// Builds the panel of stock, recent sales and purchase history. The widgets are children of the
// panel and the panel is a child of the window, so Qt's parent chain deletes them.
QWidget* TFormCG_DHD::buildProductPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_SP"));
    DBGridEh2 = new foundation::DataGrid(panel);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("采购记录"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setDataSet(&m_order->purchaseHistory());
    DBGridEh2->dataModel()->setReadOnly(true);
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    const QList<std::pair<const char*, QString>> captions = {
        {"RQ", QStringLiteral("日期")}, {"ID", QStringLiteral("单号")},     {"DWMC", QStringLiteral("供货商")},
        {"SL", QStringLiteral("数量")}, {"DJ", QStringLiteral("单价")},     {"JE", QStringLiteral("金额")},
        {"SE", QStringLiteral("税额")}, {"HJ", QStringLiteral("价税合计")}, {"JBRMC", QStringLiteral("经办人")},
        {"BZ", QStringLiteral("备注")}};
    for (const auto& [field, caption] : captions) {
        // Only the caption is replaced; reading the info first keeps the field's other settings.
        foundation::FieldInfo info = fields->fieldInfo(QLatin1String(field));
        info.caption = caption;
        fields->setFieldInfo(QLatin1String(field), info);
    }

    // Makes a figure box that can be clicked and copied from but is skipped by Tab. Its minimum
    // width is that of ten characters, so a value such as 1234567.89 fits.
    const auto readOnly = [panel](const char* name) {
        auto* box = new QLineEdit(panel);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")));
        return box;
    };
    Edit_KCSL = readOnly("Edit_KCSL");
    Edit_XSSL = readOnly("Edit_XSSL");
    Edit_Days = new QLineEdit(panel);
    Edit_Days->setObjectName(QStringLiteral("Edit_Days"));
    // This limits the width of the box on screen, not the number of characters it accepts.
    Edit_Days->setMaximumWidth(Edit_Days->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    auto* figures = new QGridLayout;
    // The label spans columns 0 to 2 because the row below needs three cells before its result: a
    // word, the days box and another word. Both result boxes thus line up in column 3.
    figures->addWidget(new QLabel(QStringLiteral("当前库存数量："), panel), 0, 0, 1, 3);
    figures->addWidget(Edit_KCSL, 0, 3);
    figures->addWidget(new QLabel(QStringLiteral("近"), panel), 1, 0);
    figures->addWidget(Edit_Days, 1, 1);
    figures->addWidget(new QLabel(QStringLiteral("天销售数量："), panel), 1, 2);
    figures->addWidget(Edit_XSSL, 1, 3);
    figures->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The figures layout was created without a parent; addLayout gives it one, and with it an
    // owner.
    layout->addLayout(figures);
    layout->addWidget(DBGridEh2, 1);
    // The minimum follows the font: with digits 7 pixels wide it is 7 * 36 = 252 pixels.
    panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);
    return panel;
}

void TFormCG_DHD::afterFormCreate()
{
    CheckBox_Price->setChecked(m_order->useLastPrice);
    // Without the blocker, setText would emit textChanged and could send the value just read back
    // through setSalesDays. The check box above needs none, as it listens to clicked.
    const QSignalBlocker blocker(Edit_Days);
    Edit_Days->setText(m_order->salesDays());
}

void TFormCG_DHD::formClose()
{
    m_order->FormClose();
}

void TFormCG_DHD::afterShowMaster()
{
    if (m_order->deliveryDate().isValid())
        DateTimePicker_JH->setDate(m_order->deliveryDate());
    for (const auto& [box, field] : {std::pair{DBEdit_DHDD, "DHDD"}, std::pair{DBEdit_LXR, "LXR"},
                                     std::pair{DBEdit_LXDH, "LXDH"}, std::pair{DBEdit_HTH, "HTH"}}) {
        const QString text = m_order->masterText(QLatin1String(field));
        // setText moves the cursor to the end. Skipping equal text keeps the cursor in place when
        // a refresh arrives while the clerk types in the middle of a box.
        if (box->text() != text)
            box->setText(text);
    }
    DBCheckBox_Terminated->setChecked(m_order->isTerminated());
    // Depends on isOpen alone, without the isApproved test used for the prepayment key and the
    // suggestions, because an approved order can still be terminated.
    DBCheckBox_Terminated->setEnabled(m_order->isOpen());
    // Taken from the box and not from the model, so that DBEdit_YFExit later compares two texts in
    // the same format.
    m_shownPrepayment = DBEdit_YF->text();
}

bool TFormCG_DHD::runOwnHotKey(int code)
{
    if (code != 315)
        return false;
    // On a closed or approved order the focus stays where it is, yet the key still counts as
    // handled; only other codes return false.
    if (m_order->isOpen() && !m_order->isApproved())
        DBEdit_YF->setFocus();
    return true;
}

void TFormCG_DHD::commitOwnEdits()
{
    // A prepayment can be typed and still not handed over, because a click on a tool button does
    // not take the focus by default and so editingFinished has not fired.
    DBEdit_YFExit();
}

QString TFormCG_DHD::exportTitle() const
{
    return documents::ProductDocumentWindow::exportTitle() + QStringLiteral("-") +
           m_order->masterText(QStringLiteral("DWMC"));
}

void TFormCG_DHD::DBEdit_YFExit()
{
    prepaymentBoxExit(DBEdit_YF, m_shownPrepayment);
}

void TFormCG_DHD::CheckBox_PriceClick()
{
    // The open cell is posted before the option changes, so that its value is already in the line
    // when the model applies the option.
    DBGridEh1->postEdit();
    m_order->setUseLastPrice(CheckBox_Price->isChecked());
}

void TFormCG_DHD::DBCheckBox_TerminatedClick()
{
    m_order->setTerminated(DBCheckBox_Terminated->isChecked());
}

void TFormCG_DHD::PopupMenu1_DHDClick()
{
    DBGridEh1->postEdit();
    m_order->copyFromOrder();
}

void TFormCG_DHD::PopupMenu1_BHDClick()
{
    DBGridEh1->postEdit();
    m_order->copyFromReplenishmentRequest();
}

void TFormCG_DHD::MenuItem_ModelClick()
{
    // The state is tested before the window is created, so a closed or approved order never gets
    // as far as a suggestion list. The two handlers below follow the same pattern with their own
    // window class.
    if (m_order->isOpen() && !m_order->isApproved())
        takeSuggestions(*TFormCG_DHD_ReferMX::CreateForSupplier(m_order->masterText(QStringLiteral("DWBM")), this));
}

void TFormCG_DHD::MenuItem_SalesClick()
{
    if (m_order->isOpen() && !m_order->isApproved())
        takeSuggestions(*TFormCG_DHD_ReferXS::CreateForSupplier(m_order->masterText(QStringLiteral("DWBM")), this));
}

void TFormCG_DHD::MenuItem_StocksClick()
{
    if (m_order->isOpen() && !m_order->isApproved())
        takeSuggestions(*TFormCG_DHD_ReferKC::CreateForSupplier(m_order->masterText(QStringLiteral("DWBM")), this));
}

// Shared end of the three suggestion commands, which differ only in the form they pass. exec
// blocks until the form closes, and the result is read from it only after OK; on cancel no
// suggestions reach the order.
void TFormCG_DHD::takeSuggestions(OrderSuggestionWindow& form)
{
    DBGridEh1->postEdit();
    if (form.exec() == QDialog::Accepted)
        m_order->takeSuggestions(form.suggestions().result());
}

void TFormCG_DHD::showProductInfo()
{
    // The two figures are refreshed on every signal, the column styling below only once.
    Edit_KCSL->setText(m_order->stockQuantity());
    Edit_XSSL->setText(m_order->salesQuantity());
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    // Before the history has columns the styling is put off: m_historyStyled stays false and a
    // later productInfoChanged does the work.
    if (m_historyStyled || fields->columnCount() == 0)
        return;
    m_historyStyled = true;
    foundation::ApplyGridStyle(DBGridEh2, QString(), QStringLiteral("[DJ][JE]"));
    // The formats are set after ApplyGridStyle so that they have the last word. They affect
    // display only: a price of 12.5 reads 12.500.
    foundation::FieldInfo date = fields->fieldInfo(QStringLiteral("RQ"));
    date.displayFormat = QStringLiteral("YYYY-MM-DD");
    fields->setFieldInfo(QStringLiteral("RQ"), date);
    foundation::FieldInfo price = fields->fieldInfo(QStringLiteral("DJ"));
    price.displayFormat = QStringLiteral("0.000");
    fields->setFieldInfo(QStringLiteral("DJ"), price);
}

} // namespace purchasing_sales
