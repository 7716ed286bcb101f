/*
 * Turns income or expense lines into a document total, splits it into a part settled at once and a
 * part left open, and posts the open part to the partner's balance. A changed line amount runs
 * through onLineChanged to Calculate, which writes ZJE, and then to takeTotal, which makes XJS
 * follow it; afterMasterChange derives WJS and EJS from those two. CheckZB and CheckMX test header
 * and lines, and postDocument posts WJS. These amounts are written only while the document is
 * editable, so an approved one keeps its figures.
 */
#include "settlement/income_expense.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"
#include "settlement/account_list.h"

#include <cmath>

namespace settlement {

namespace {

const QString kTotal = QStringLiteral("ZJE");
const QString kPaidNow = QStringLiteral("XJS");
const QString kLineAmount = QStringLiteral("JE");

IncomeExpenseRules incomeRules()
{
    // The values are matched to the fields of IncomeExpenseRules by position. Most are strings, so
    // two swapped neighbours would still compile.
    return {IncomeSide::Income,          QStringLiteral("SRD"),
            QStringLiteral("收入单"),    {QStringLiteral("营业收入"), QStringLiteral("其它收益")},
            QStringLiteral("应收金额"),  QStringLiteral("本次现收"),
            QStringLiteral("收入项目"),  QStringLiteral("还没有填写收入明细呢！"),
            QStringLiteral("YINSYE"),    QStringLiteral("KH"),
            QStringLiteral("DBEdit_XS"), 321,
            QStringLiteral("其它收入单")};
}

IncomeExpenseRules expenseRules()
{
    return {IncomeSide::Expense,         QStringLiteral("ZCD"),
            QStringLiteral("支出单"),    {QStringLiteral("期间费用"), QStringLiteral("其它损失")},
            QStringLiteral("应付金额"),  QStringLiteral("本次现付"),
            QStringLiteral("支出项目"),  QStringLiteral("还没有填写费用明细呢！"),
            QStringLiteral("YINFYE"),    QStringLiteral("GHS"),
            QStringLiteral("DBEdit_XF"), 322,
            QStringLiteral("费用支出单")};
}

documents::DocumentKind incomeExpenseKind(const IncomeExpenseRules& rules)
{
    // The amount field handed over is XJS, where a receipt or payment hands over ZJE: here only
    // the part settled at once is money moving now.
    documents::DocumentKind kind =
        settlementKind(rules.code, rules.caption, rules.partnerPicker, kPaidNow, rules.paidNowLabel);
    kind.dueLabel = rules.totalLabel;
    return kind;
}

double money(double value)
{
    return foundation::roundToDecimals(2, value);
}

} // namespace

const IncomeExpenseRules& IncomeExpenseRules::of(IncomeSide side)
{
    static const IncomeExpenseRules income = incomeRules();
    static const IncomeExpenseRules expense = expenseRules();
    return side == IncomeSide::Income ? income : expense;
}

// The base is constructed before m_rules, so the document kind has to come from of(side) and not
// from the member.
IncomeExpenseModel::IncomeExpenseModel(IncomeSide side, QObject* parent)
    : SettlementDocumentModel(incomeExpenseKind(IncomeExpenseRules::of(side)), parent),
      m_rules(IncomeExpenseRules::of(side))
{
    connect(&lines(), &foundation::DataSet::valueChanged, this, &IncomeExpenseModel::onLineChanged);
}

void IncomeExpenseModel::FormCreate()
{
    SettlementDocumentModel::FormCreate();
    LoadAccountsOfTypes(db(), m_rules.rootTypes, m_accounts);
}

void IncomeExpenseModel::chooseAccount(int row, int entry)
{
    // Only the row is checked here; entry may be -1, which setLineText passes for an emptied code.
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    setCurrentLine(row);
    TakeAccount(m_accounts, entry, lines(), row);
}

void IncomeExpenseModel::PartnerStep(const QString& text, bool typed)
{
    if (!editable())
        return;
    // A box holding nothing but blanks counts as emptied and clears both partner code and name;
    // other text takes the ordinary partner search.
    if (!text.trimmed().isEmpty()) {
        SettlementDocumentModel::PartnerStep(text, typed);
        return;
    }
    setMaster(QStringLiteral("DWBM"), QString());
    setMaster(QStringLiteral("DWMC"), QString());
    (void)foundation::reportFailure(QStringLiteral("提示："), [this] { refreshPartner(QString()); });
    emit balancesChanged();
    emit documentLoaded();
}

void IncomeExpenseModel::Calculate()
{
    double sum = 0;
    for (int row = 0; row < lines().rowCount(); ++row)
        sum += lineNumber(row, kLineAmount);
    // m_total is kept even for a document that is not editable, because footers() shows it.
    m_total = foundation::roundToDecimals(4, sum);
    // A stored document keeps its settled amounts: only the total follows the lines here.
    if (editable())
        setAmount(kTotal, foundation::RoundMoney(m_rules.totalLabel, m_total));
    emit totalsChanged();
}

QHash<QString, QString> IncomeExpenseModel::footers() const
{
    return {{kLineAmount, foundation::FormatAmount(12, 2, false, m_total)}};
}

void IncomeExpenseModel::takeTotal()
{
    if (!editable() || !recalculating())
        return;
    // Lines of 100 and 50 give ZJE 150, so XJS becomes 150 and nothing stays open. A smaller XJS
    // typed earlier is overwritten, so this must run only after a real change of the lines.
    setAmount(kPaidNow, masterNumber(kTotal));
}

void IncomeExpenseModel::onLineChanged(int, int field)
{
    // Rows being loaded raise the same signal; without these tests, opening a document would
    // replace its stored XJS by the total.
    if (lines().fieldNames().value(field).toUpper() != kLineAmount || loading() || !recalculating() || !editable())
        return;
    Calculate();
    takeTotal();
}

void IncomeExpenseModel::setLineText(int row, const QString& field, const QString& text)
{
    if (field.toUpper() != u"KMBM") {
        SettlementDocumentModel::setLineText(row, field, text);
        return;
    }
    const QString code = text.trimmed();
    // An unknown code gives -1 just as an empty one does, so the test below looks at the text
    // again: the unknown code leaves the line as it was.
    const int entry = code.isEmpty() ? -1 : m_accounts.locate(QStringLiteral("BM"), code);
    if (entry >= 0 || code.isEmpty())
        chooseAccount(row, entry);
}

bool IncomeExpenseModel::deleteLine(int row)
{
    if (!SettlementDocumentModel::deleteLine(row))
        return false;
    takeTotal();
    return true;
}

void IncomeExpenseModel::newDocumentDefaults()
{
    // Without a partner whose contact would be the handler, the operator is.
    setHandler(context().operatorCode);
}

void IncomeExpenseModel::afterMasterChange(const QString& field)
{
    SettlementDocumentModel::afterMasterChange(field);
    // An approved document keeps what its approval and later settlements wrote.
    if (!editable() || (field != kTotal && field != kPaidNow))
        return;
    // With ZJE 150 and XJS 60, WJS becomes 90 and EJS 60. Rounding removes the binary residue of
    // the subtraction, which the sign test in CheckZB would otherwise meet.
    setAmount(QStringLiteral("WJS"), money(masterNumber(kTotal) - masterNumber(kPaidNow)));
    setAmount(QStringLiteral("EJS"), masterNumber(kPaidNow));
    emit totalsChanged();
}

bool IncomeExpenseModel::CheckZB()
{
    if (!isOpen())
        return false;
    // The document date is held as midnight, and RQ is written only when it differs.
    const QDateTime day(date(), QTime(0, 0));
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    if (masterText(QStringLiteral("JSFSBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
    // A negative WJS means more was settled at once than the total: ZJE 100 with XJS 120 gives
    // -20.
    if (editable() && masterNumber(QStringLiteral("WJS")) < -1e-9)
        return refuseAt(QStringLiteral("[") + m_rules.paidNowLabel + QStringLiteral("]不能大于[") + m_rules.totalLabel +
                            QStringLiteral("]！"),
                        kPaidNow);
    return true;
}

bool IncomeExpenseModel::CheckMX()
{
    if (!isOpen())
        return false;
    // Past this point lines may be dropped, which must not happen to a document that is no longer
    // editable.
    if (!editable())
        return true;
    const int before = lines().rowCount();
    // The total is remembered to tell whether a dropped line carried money. With ZJE 150 and XJS
    // 60, dropping an empty line keeps the 60; dropping a line of 50 brings ZJE to 100 and XJS to
    // 100 as well.
    const double total = masterNumber(kTotal);
    const bool passed = checkLines(
        QStringLiteral("KMBM"), QStringLiteral("KMQC"),
        [this](int row) { return std::abs(lineNumber(row, kLineAmount)) < 1e-9; }, QStringLiteral("金额"),
        m_rules.noLinesText);
    // A line dropped for want of an account takes its amount out of the total, as a deleted one does.
    if (lines().rowCount() != before) {
        Calculate();
        if (std::abs(masterNumber(kTotal) - total) > 1e-9)
            takeTotal();
        emit documentLoaded();
    }
    return passed;
}

bool IncomeExpenseModel::unapproveGuards()
{
    // EJS starts out equal to XJS and later settlements move only EJS. With XJS 60, a receipt of
    // 40 makes EJS 100, and un-approval is refused because the open amount is no longer the one
    // approval posted.
    if (std::abs(masterNumber(QStringLiteral("EJS")) - masterNumber(kPaidNow)) > 1e-9) {
        warn(QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
        return false;
    }
    return true;
}

void IncomeExpenseModel::recheckUnapprovalGuards()
{
    // Receipts, payments and write-offs may have settled part of it since the window loaded it.
    recheckStoredSettlement(QStringLiteral("EJS,XJS"));
}

void IncomeExpenseModel::postDocument(posting::StockDirection direction)
{
    // Without a partner there is no balance to move, even when part of the total stays open.
    if (masterText(QStringLiteral("DWBM")).isEmpty())
        return;
    // Only the open part reaches the balance: of a total of 150 with 60 settled at once, 90 is
    // posted. A document settled in full posts nothing.
    const double outstanding = money(masterNumber(QStringLiteral("WJS")));
    if (std::abs(outstanding) < 0.005)
        return;
    postPartnerBalance(m_rules.balance, direction, outstanding);
}

} // namespace settlement
