/*
 * Runs the receipt and the payment document through one window class, with the side choosing the
 * model, labels and widget names. The lines are listed open items: one button refreshes them,
 * another spreads the amount over them, and a check box marks the document as an advance. The
 * buttons first push pending input into the model and then call it; afterShowMaster() and
 * afterSetState() carry the model's state back to the controls. The concrete windows call
 * initialise() at the end of their constructors.
 */
#include "settlement/windows/receipt_payment_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/windows/data_grid.h"
#include "settlement/receipt_payment.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace settlement {

namespace {

documents::DocumentWindowLayout layoutOf(const MoneySideRules& rules)
{
    documents::DocumentWindowLayout layout;
    // The box is created by the base window, so its name for this side has to travel in the
    // layout.
    layout.paidNowBoxName =
        rules.side == MoneySide::Receipt ? QStringLiteral("DBEdit_SS") : QStringLiteral("DBEdit_SF");
    layout.paidNowHotKey = rules.amountHotKey;
    layout.termHotKey = 0;
    layout.customFields = false;
    // The lines are the open items listed; the clerk enters only their amounts.
    layout.lineEditing = false;
    // The amounts due, settled and open are shown for reference; only XJS, the amount settled now,
    // is typed and summed.
    layout.editableColumns = QStringLiteral("XJS");
    layout.shownColumns = QStringLiteral("DJID,DJRQ,ZY,YJS,EJS,WJS,XJS,JBRMC,ZDR,SHR,BZ");
    layout.summedColumns = QStringLiteral("XJS");
    layout.columns = {{QStringLiteral("DJID"), QStringLiteral("单据编号"), 16},
                      {QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 10},
                      {QStringLiteral("ZY"), QStringLiteral("摘要"), 20},
                      {QStringLiteral("YJS"), QStringLiteral("应结算金额"), 10},
                      {QStringLiteral("EJS"), QStringLiteral("已结算金额"), 10},
                      {QStringLiteral("WJS"), QStringLiteral("未结算金额"), 10},
                      {QStringLiteral("XJS"), rules.lineAmountLabel, 10},
                      {QStringLiteral("JBRMC"), QStringLiteral("经办人"), 8},
                      {QStringLiteral("ZDR"), QStringLiteral("制单人"), 8},
                      {QStringLiteral("SHR"), QStringLiteral("审核人"), 8},
                      {QStringLiteral("BZ"), QStringLiteral("备注"), 20}};
    layout.lineKeyField = QStringLiteral("DJID");
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

ReceiptPaymentModel* modelOf(MoneySide side)
{
    // Both this and layoutOf() must be given the same side, since the labels and the model have to
    // agree.
    if (side == MoneySide::Receipt)
        return new ReceiptModel;
    return new PaymentModel;
}

} // namespace

ReceiptPaymentWindow::ReceiptPaymentWindow(MoneySide side, const char* totalName, QWidget* parent)
    : SettlementDocumentWindow(modelOf(side), layoutOf(MoneySideRules::of(side)), parent),
      m_money(static_cast<ReceiptPaymentModel*>(&model()))
{
    // From here the rules come from the model; the layout had to fetch them by side because no
    // model existed yet.
    const MoneySideRules& rules = m_money->rules();
    tbRefresh = documents::panel::toolButton("tbRefresh", QStringLiteral("刷新[&R]"), this);
    tbAuto = documents::panel::toolButton("tbAuto", QStringLiteral("自动分配[&K]"), this);
    addGridButton(tbRefresh);
    addGridButton(tbAuto);

    m_total = new QLabel(this);
    m_total->setObjectName(QLatin1String(totalName));
    m_total->setFrameShape(QFrame::Panel);
    m_total->setFrameShadow(QFrame::Sunken);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for nine digits, the point and two decimals, so totals up to 999999999.00 do not
    // make the label jump.
    m_total->setMinimumWidth(m_total->fontMetrics().horizontalAdvance(QStringLiteral("000000000.00")));
    CheckBox1 = new QCheckBox(rules.advanceCaption, this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    addSettlementField({rules.totalLabel + QStringLiteral("："), m_total});
    addSettlementField({QStringLiteral("调减："), DBEdit_TJ});
    addSettlementField({rules.amountLabel + QStringLiteral("："), paidNowBox()});
    addSettlementField(settlementMethodField());
    addSettlementField({QString(), CheckBox1});

    connect(tbRefresh, &QToolButton::clicked, this, &ReceiptPaymentWindow::tbRefreshClick);
    connect(tbAuto, &QToolButton::clicked, this, &ReceiptPaymentWindow::tbAutoClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &ReceiptPaymentWindow::CheckBox1Click);
}

void ReceiptPaymentWindow::tbRefreshClick()
{
    // An amount still in the cell editor is posted first, so the model works with what the clerk
    // sees.
    DBGridEh1->postEdit();
    m_money->tbRefreshClick();
}

void ReceiptPaymentWindow::tbAutoClick()
{
    DBGridEh1->postEdit();
    // The amount being typed is the one spread.
    paidNowExit();
    m_money->tbAutoClick();
}

void ReceiptPaymentWindow::CheckBox1Click()
{
    // The box also changes while a document is being shown; that must not set the advance mark.
    if (showing())
        return;
    m_money->setAdvance(CheckBox1->isChecked());
}

void ReceiptPaymentWindow::afterShowMaster()
{
    SettlementDocumentWindow::afterShowMaster();
    // The padding of the model's text is cut off, as the label aligns right by itself.
    m_total->setText(m_money->lineTotalText().trimmed());
    const QSignalBlocker quiet(CheckBox1);
    // With a document open its own mark is shown; with none open the box keeps the model's
    // separate advanceChecked() setting.
    CheckBox1->setChecked(m_money->isOpen() ? m_money->isAdvance() : m_money->advanceChecked());
    lockWriteDown(m_money->writeDownEditable());
}

void ReceiptPaymentWindow::afterSetState(bool approved)
{
    // An approved document is fixed: its items can be neither listed again nor redistributed, and
    // the advance mark cannot change.
    tbRefresh->setEnabled(!approved);
    tbAuto->setEnabled(!approved);
    CheckBox1->setEnabled(!approved);
    lockWriteDown(m_money->writeDownEditable());
}

bool ReceiptPaymentWindow::showsSettlementHistory() const
{
    // Asked of the model at each call, so the answer follows the check box instead of being fixed
    // for the class.
    return m_money->isAdvance();
}

bool ReceiptPaymentWindow::runFocusKey(int code)
{
    // Code 361 goes to the amount settled now, the one editable column; the rest is left to the
    // base window.
    if (code != 361)
        return SettlementDocumentWindow::runFocusKey(code);
    focusGridColumn(QStringLiteral("XJS"));
    return true;
}

TFormJS_SKD::TFormJS_SKD(QWidget* parent) : ReceiptPaymentWindow(MoneySide::Receipt, "stSKHJ", parent)
{
    // The label's name is passed up as "stSKHJ" because the shared constructor creates it before
    // this body runs.
    setObjectName(QStringLiteral("FormJS_SKD"));
    stSKHJ = totalBox();
    DBEdit_SS = paidNowBox();
    // Last, so that the pointers above are set before the window starts up.
    initialise();
}

TFormJS_FKD::TFormJS_FKD(QWidget* parent) : ReceiptPaymentWindow(MoneySide::Payment, "stFKHJ", parent)
{
    setObjectName(QStringLiteral("FormJS_FKD"));
    stFKHJ = totalBox();
    DBEdit_SF = paidNowBox();
    // Must stay in this class: in the shared constructor the object name and the two pointers
    // would still be unset.
    initialise();
}

} // namespace settlement
