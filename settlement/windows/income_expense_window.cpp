/*
 * Runs the income and the expense document through one window class, with the side choosing the
 * model and the captions. The layout is built from the rules before the base exists; afterwards
 * the rules are read from the model. Account choices go to the model by line and list entry, and
 * afterShowMaster() brings the total back. The two concrete windows add only their names and
 * finish with initialise().
 */
#include "settlement/windows/income_expense_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "settlement/windows/account_menu.h"

#include <QLineEdit>

namespace settlement {

namespace {

documents::DocumentWindowLayout layoutOf(const IncomeExpenseRules& rules)
{
    documents::DocumentWindowLayout layout;
    layout.paidNowBoxName = rules.paidNowBoxName;
    layout.paidNowHotKey = rules.paidNowHotKey;
    layout.termHotKey = 0;
    layout.customFields = false;
    layout.columnSetup = false;
    layout.editableColumns = QStringLiteral("KMBM,JE,BZ");
    layout.shownColumns = QStringLiteral("XH,KMBM,KMQC,JE,BZ");
    layout.summedColumns = QStringLiteral("JE");
    layout.columns = {{QStringLiteral("XH"), QStringLiteral("序号"), 4},
                      {QStringLiteral("KMBM"), rules.itemCaption + QStringLiteral("|编码"), 12},
                      {QStringLiteral("KMQC"), rules.itemCaption + QStringLiteral("|名称"), 30},
                      {QStringLiteral("JE"), QStringLiteral("金额"), 12},
                      {QStringLiteral("BZ"), QStringLiteral("备注"), 30}};
    layout.lineKeyField = QStringLiteral("KMBM");
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

IncomeExpenseModel* modelOf(IncomeSide side)
{
    // The side must match the one given to layoutOf(), or the captions would belong to the other
    // document.
    if (side == IncomeSide::Income)
        return new IncomeModel;
    return new ExpenseModel;
}

} // namespace

IncomeExpenseWindow::IncomeExpenseWindow(IncomeSide side, QWidget* parent)
    : SettlementDocumentWindow(modelOf(side), layoutOf(IncomeExpenseRules::of(side)), parent),
      m_income(static_cast<IncomeExpenseModel*>(&model()))
{
    // The constructor stops short of initialise(): the concrete class calls it after setting its
    // object name and box pointer.
    const IncomeExpenseRules& rules = m_income->rules();
    DBEdit_ZJE = new QLineEdit(this);
    DBEdit_ZJE->setObjectName(QStringLiteral("DBEdit_ZJE"));
    DBEdit_ZJE->setReadOnly(true);
    DBEdit_ZJE->setFocusPolicy(Qt::NoFocus);
    DBEdit_ZJE->setAlignment(Qt::AlignRight);
    addSettlementField({rules.totalLabel + QStringLiteral("："), DBEdit_ZJE});
    addSettlementField({rules.paidNowLabel + QStringLiteral("："), paidNowBox()});
    addSettlementField(settlementMethodField());
    setCellButton(QStringLiteral("KMBM"), [this] { chooseAccount(); });
}

void IncomeExpenseWindow::chooseAccount()
{
    if (!m_income->isOpen() || m_income->isApproved())
        return;
    // Noted before the posting and the menu, so a later move of the current line cannot redirect
    // the choice.
    const int row = m_income->currentLine();
    DBGridEh1->postEdit();
    const int entry = chooseFromAccountList(m_income->accounts(), this);
    // A dismissed menu gives -1 and leaves the line as it was.
    if (entry >= 0)
        m_income->chooseAccount(row, entry);
}

void IncomeExpenseWindow::afterShowMaster()
{
    SettlementDocumentWindow::afterShowMaster();
    // A closed document has no master row to read, so the total is blanked instead.
    DBEdit_ZJE->setText(m_income->isOpen()
                            ? documents::panel::moneyText(m_income->master().value(0, QStringLiteral("ZJE")))
                            : QString());
}

bool IncomeExpenseWindow::runFocusKey(int code)
{
    // Only 361 is taken here; other codes keep the base window's handling.
    if (code != 361)
        return SettlementDocumentWindow::runFocusKey(code);
    focusGridColumn(QStringLiteral("KMBM"));
    return true;
}

std::optional<QString> IncomeExpenseWindow::printValue(const QString& variable, int row)
{
    // The title comes from the side's rules; the other variables are answered by the base window.
    if (variable == u"TITLE")
        return foundation::dm().context().companyShortName + m_income->rules().printTitle;
    return SettlementDocumentWindow::printValue(variable, row);
}

TFormJS_SRD::TFormJS_SRD(QWidget* parent) : IncomeExpenseWindow(IncomeSide::Income, parent)
{
    setObjectName(QStringLiteral("FormJS_SRD"));
    // A second name for the box the settlement panel already shows, not another widget.
    DBEdit_XS = paidNowBox();
    initialise();
}

TFormJS_ZCD::TFormJS_ZCD(QWidget* parent) : IncomeExpenseWindow(IncomeSide::Expense, parent)
{
    setObjectName(QStringLiteral("FormJS_ZCD"));
    // As on the income side, an alias of the one paid-now box.
    DBEdit_XF = paidNowBox();
    initialise();
}

} // namespace settlement
