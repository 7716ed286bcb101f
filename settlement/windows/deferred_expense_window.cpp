/*
 * Ties two document windows to their models: one for entering deferred expenses, one for charging
 * them off. Each constructor hands a new model and a layout to its base window, adds its own
 * controls and calls initialise() last. The clerk's choices go to the model, and afterShowMaster()
 * copies the master row back into the controls. The two windows share the print title helper but
 * no state; the first also opens the amortisation history of its current line.
 */
#include "settlement/windows/deferred_expense_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "settlement/deferred_expense.h"
#include "settlement/windows/account_menu.h"
#include "settlement/windows/amortisation_history_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace settlement {

namespace {

documents::DocumentWindowLayout deferredLayout()
{
    documents::DocumentWindowLayout layout;
    layout.termHotKey = 0;
    layout.paidNowHotKey = 0;
    layout.customFields = false;
    layout.columnSetup = false;
    // The amortised and open amounts (ETX, WTX) are shown and summed below but are not editable;
    // only the account, the amount to amortise and the remark are typed.
    layout.editableColumns = QStringLiteral("KMBM,DTX,BZ");
    layout.shownColumns = QStringLiteral("XH,KMBM,KMQC,DTX,ETX,WTX,BZ");
    layout.summedColumns = QStringLiteral("DTX,ETX,WTX");
    layout.columns = {{QStringLiteral("XH"), QStringLiteral("序号"), 4},
                      {QStringLiteral("KMBM"), QStringLiteral("费用(科目)编码"), 12},
                      {QStringLiteral("KMQC"), QStringLiteral("费用(科目)全称"), 30},
                      {QStringLiteral("DTX"), QStringLiteral("待摊销金额"), 12},
                      {QStringLiteral("ETX"), QStringLiteral("已摊销金额"), 12},
                      {QStringLiteral("WTX"), QStringLiteral("未摊销金额"), 12},
                      {QStringLiteral("BZ"), QStringLiteral("备注"), 30}};
    layout.lineKeyField = QStringLiteral("KMBM");
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

documents::DocumentWindowLayout amortisationLayout()
{
    documents::DocumentWindowLayout layout;
    layout.termHotKey = 0;
    layout.paidNowHotKey = 0;
    layout.customFields = false;
    // Here DTX, ETX and WTX describe the deferred line being charged; only the amount amortised
    // now is typed, and it alone is summed.
    layout.editableColumns = QStringLiteral("XTX");
    layout.shownColumns = QStringLiteral("XH,DJID,DJRQ,ZY,KMBM,KMQC,DTX,ETX,WTX,XTX,JBRMC,ZDR,SHR,BZ");
    layout.summedColumns = QStringLiteral("XTX");
    layout.columns = {{QStringLiteral("XH"), QStringLiteral("序号"), 4},
                      {QStringLiteral("DJID"), QStringLiteral("单据编号"), 16},
                      {QStringLiteral("DJRQ"), QStringLiteral("开单日期"), 10},
                      {QStringLiteral("ZY"), QStringLiteral("摘要"), 20},
                      {QStringLiteral("KMBM"), QStringLiteral("费用(科目)编码"), 12},
                      {QStringLiteral("KMQC"), QStringLiteral("费用(科目)全称"), 20},
                      {QStringLiteral("DTX"), QStringLiteral("待摊销金额"), 10},
                      {QStringLiteral("ETX"), QStringLiteral("已摊销金额"), 10},
                      {QStringLiteral("WTX"), QStringLiteral("未摊销金额"), 10},
                      {QStringLiteral("XTX"), QStringLiteral("本次摊销金额"), 10},
                      {QStringLiteral("JBRMC"), QStringLiteral("经办人"), 8},
                      {QStringLiteral("ZDR"), QStringLiteral("制单人"), 8},
                      {QStringLiteral("SHR"), QStringLiteral("审核人"), 8},
                      {QStringLiteral("BZ"), QStringLiteral("备注"), 20}};
    layout.lineKeyField = QStringLiteral("DJID");
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

QString printTitle(const QString& caption)
{
    // Joined without a separator: short name "ABC" and caption "待摊费用摊销单" print as "ABC待摊费用摊销单".
    return foundation::dm().context().companyShortName + caption;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The deferred expense window

TFormJS_FSD::TFormJS_FSD(QWidget* parent)
    : SettlementDocumentWindow(new DeferredExpenseModel, deferredLayout(), parent),
      m_deferred(static_cast<DeferredExpenseModel*>(&model()))
{
    // The cast to m_deferred holds because the base was given a DeferredExpenseModel just above;
    // both refer to the same object.
    setObjectName(QStringLiteral("FormJS_FSD"));
    DBEdit_ZJE = new QLineEdit(this);
    DBEdit_ZJE->setObjectName(QStringLiteral("DBEdit_ZJE"));
    DBEdit_ZJE->setReadOnly(true);
    DBEdit_ZJE->setFocusPolicy(Qt::NoFocus);
    DBEdit_ZJE->setAlignment(Qt::AlignRight);
    btTXLC = documents::panel::pushButton("btTXLC", QStringLiteral("摊销历程(&C)"), this);
    btJSLC->hide();
    addSettlementField({QStringLiteral("结算金额："), DBEdit_ZJE});
    addSettlementField(settlementMethodField());
    addSettlementField({QString(), btTXLC});
    setCellButton(QStringLiteral("KMBM"), [this] { chooseAccount(); });
    connect(btTXLC, &QPushButton::clicked, this, &TFormJS_FSD::btTXLCClick);
    // Kept last, when the controls the overrides use exist. A call from the base constructor would
    // come too early: virtual calls there do not reach this class.
    initialise();
}

void TFormJS_FSD::chooseAccount()
{
    if (!m_deferred->isOpen() || m_deferred->isApproved())
        return;
    // The line is noted before the edit is posted and the menu runs its own event loop, so the
    // account goes to the line that was current at the click.
    const int row = m_deferred->currentLine();
    DBGridEh1->postEdit();
    const int entry = chooseFromAccountList(m_deferred->accounts(), this);
    if (entry >= 0)
        m_deferred->chooseAccount(row, entry);
}

void TFormJS_FSD::btTXLCClick()
{
    // Repeats the condition that enables the button, since the method is public and can be called
    // directly, and also covers a document without lines.
    if (!m_deferred->isApproved() || m_deferred->lines().rowCount() == 0)
        return;
    const std::unique_ptr<TFormCX_TXLC> form = TFormCX_TXLC::CreateForLine(this, *m_deferred);
    // Null means the history could not be read, and nothing opens. Otherwise exec() blocks until
    // the dialog closes, after which the pointer frees it.
    if (form)
        form->exec();
}

void TFormJS_FSD::afterShowMaster()
{
    DBEdit_ZJE->setText(m_deferred->isOpen()
                            ? documents::panel::moneyText(m_deferred->master().value(0, QStringLiteral("ZJE")))
                            : QString());
}

void TFormJS_FSD::afterSetState(bool approved)
{
    btTXLC->setEnabled(approved);
}

std::optional<QString> TFormJS_FSD::printValue(const QString& variable, int row)
{
    if (variable == u"TITLE")
        return printTitle(m_deferred->kind().caption);
    return SettlementDocumentWindow::printValue(variable, row);
}

// ------------------------------------------------------------------------------------------------
// The amortisation window

TFormJS_TXD::TFormJS_TXD(QWidget* parent)
    : DocumentWindow(new AmortisationModel, amortisationLayout(), parent),
      m_amortisation(static_cast<AmortisationModel*>(&model()))
{
    setObjectName(QStringLiteral("FormJS_TXD"));
    // An amortisation is printed, never exported.
    tbDC->hide();
    DBLookupComboboxEh_KM = makeLookUpBox("DBLookupComboboxEh_KM", this);
    DBEdit_KMQC = new QLineEdit(this);
    DBEdit_KMQC->setObjectName(QStringLiteral("DBEdit_KMQC"));
    DBEdit_KMQC->setReadOnly(true);
    DBEdit_KMQC->setFocusPolicy(Qt::NoFocus);
    auto* account = new QWidget(this);
    auto* row = new QHBoxLayout(account);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(DBLookupComboboxEh_KM, 1);
    row->addWidget(DBEdit_KMQC, 2);
    // The box and the full name go in as one widget because the field takes a single control; the
    // stretches 1 and 2 give the name twice the box's share of the width.
    insertMasterField(DBLookupComboboxEh_JBR, {QStringLiteral("摊销帐户："), account, 2});
    connect(DBLookupComboboxEh_KM, qOverload<int>(&QComboBox::activated), this,
            &TFormJS_TXD::DBLookupComboboxEh_KMChange);
    initialise();
}

void TFormJS_TXD::afterFormCreate()
{
    // The account list comes from the model, so the box is filled in this hook rather than in the
    // constructor body.
    fillLookUpBox(DBLookupComboboxEh_KM, m_amortisation->accounts(), true);
}

void TFormJS_TXD::DBLookupComboboxEh_KMChange()
{
    // A change made while the window is showing the document is no choice of the clerk and must
    // not be written to the model.
    if (showing())
        return;
    m_amortisation->chooseAccount(DBLookupComboboxEh_KM->currentIndex());
    // Reads the account back from the model, so the box and the full name show what the document
    // holds even if the choice was not taken over.
    afterShowMaster();
}

void TFormJS_TXD::afterShowMaster()
{
    // Selecting the stored code must not come back as a new choice; the blocker lasts until the
    // end of the method.
    const QSignalBlocker quiet(DBLookupComboboxEh_KM);
    selectCode(DBLookupComboboxEh_KM, m_amortisation->masterText(QStringLiteral("KMBM")));
    DBEdit_KMQC->setText(m_amortisation->masterText(QStringLiteral("KMQC")));
}

QWidget* TFormJS_TXD::ownControl(const QString& field) const
{
    // Compared in upper case, so "kmbm" and "KMBM" both find the box; other fields have no control
    // of their own here.
    return field.toUpper() == u"KMBM" ? DBLookupComboboxEh_KM : nullptr;
}

bool TFormJS_TXD::runOwnHotKey(int code)
{
    if (code != 141)
        return false;
    // The key counts as handled even when the document is closed or approved; then the focus
    // merely stays where it is.
    if (m_amortisation->isOpen() && !m_amortisation->isApproved())
        DBLookupComboboxEh_KM->setFocus();
    return true;
}

bool TFormJS_TXD::runFocusKey(int code)
{
    if (code != 361)
        return DocumentWindow::runFocusKey(code);
    focusGridColumn(QStringLiteral("XTX"));
    return true;
}

std::optional<QString> TFormJS_TXD::printValue(const QString& variable, int row)
{
    if (variable == u"TITLE")
        return printTitle(m_amortisation->kind().caption);
    return DocumentWindow::printValue(variable, row);
}

} // namespace settlement
