/*
 * Runs a receipt or payment in one of two modes: settling a partner's open items line by line, or
 * taking an advance that has no lines. In the first mode loadOpenItems fills the lines, Calculate
 * adds their XJS into two parts and a total, and takeLineTotal and afterMasterChange keep amount
 * and write-down in step with that total. In the second the whole amount stands in WJS until later
 * documents use it. On approval postLine settles the items and postDocument moves the partner's
 * balances. The recalculating switch is shared by these methods and stops them from answering each
 * other's writes.
 */
#include "settlement/receipt_payment.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "posting/partner_posting.h"

#include <cmath>

namespace settlement {

namespace {

const QString kAmount = QStringLiteral("ZJE");
const QString kWriteDown = QStringLiteral("TJE");
const QString kLineAmount = QStringLiteral("XJS");
const QString kWriteDownRight = QStringLiteral("JETJ");

/// What differs by less is the same amount of money.
constexpr double kCent = 0.01;

double money(double value)
{
    return foundation::roundToDecimals(2, value);
}

documents::DocumentKind receiptPaymentKind(const MoneySideRules& rules)
{
    return settlementKind(rules.code, rules.caption, rules.partnerPicker, kAmount, rules.amountLabel);
}

} // namespace

ReceiptPaymentModel::ReceiptPaymentModel(MoneySide side, QObject* parent)
    : SettlementDocumentModel(receiptPaymentKind(MoneySideRules::of(side)), parent), m_rules(MoneySideRules::of(side))
{
    connect(&lines(), &foundation::DataSet::valueChanged, this, &ReceiptPaymentModel::onLineChanged);
}

bool ReceiptPaymentModel::isAdvance() const
{
    return masterText(QStringLiteral("BJ")) == u"T";
}

bool ReceiptPaymentModel::writeDownEditable() const
{
    // Before a document is open there is no BJ to read, so the remembered state of the advance box
    // stands in for it.
    const bool advance = isOpen() ? isAdvance() : m_advanceChecked;
    return !advance && !foundation::LacksOtherRight(nullptr, kWriteDownRight);
}

void ReceiptPaymentModel::setAdvance(bool advance)
{
    // The choice is remembered even when no document can take it, because newDocumentDefaults
    // starts the next one from it.
    m_advanceChecked = advance;
    if (!editable() || isAdvance() == advance) {
        emit stateChanged();
        return;
    }
    // BJ must change first: loading the items and the amount rules both ask isAdvance().
    setMaster(QStringLiteral("BJ"), advance ? QStringLiteral("T") : QStringLiteral("F"));
    if (advance) {
        // An advance has no lines and no write-down; all of it is open until later documents settle it.
        setAmount(kWriteDown, QVariant());
        setAmount(QStringLiteral("EJS"), QVariant());
        setAmount(QStringLiteral("WJS"), masterNumber(kAmount));
        setMaster(QStringLiteral("ZY"), m_rules.advanceSummary);
        // An empty partner clears the lines and loads none.
        GetDJ(QString());
    } else {
        setAmount(QStringLiteral("EJS"), QVariant());
        setAmount(QStringLiteral("WJS"), QVariant());
        setMaster(QStringLiteral("ZY"), m_rules.settleSummary);
        // The open items come back without amounts. ZJE keeps what was entered, so tbAutoClick can
        // still spread it over them.
        GetDJ(masterText(QStringLiteral("DWBM")));
    }
    emit stateChanged();
}

void ReceiptPaymentModel::GetDJ(const QString& partner)
{
    try {
        // The old lines are removed before the query and new ones are added only after it has
        // returned everything, so a failure leaves an empty list and not half of one.
        loadOpenItems(partner);
    } catch (const foundation::DbError& e) {
        warn(e.message());
    }
}

void ReceiptPaymentModel::loadOpenItems(const QString& partner)
{
    if (!isOpen())
        return;
    // Removing rows must not start a recalculation for each; one Calculate afterwards brings the
    // parts and the total to zero.
    setRecalculating(false);
    // Going from the last row up keeps the remaining indexes valid.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        lines().remove(row);
    setRecalculating(true);
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
    if (isAdvance() || partner.isEmpty())
        return;
    const QList<OpenItem> items = LoadOpenItems(db(), m_rules, partner, YearFloor(db(), date()));
    for (const OpenItem& item : items) {
        const int row = lines().append();
        // The lines copy the item as it stands now and get no XJS, so nothing is settled until an
        // amount is typed or spread.
        setLine(row, QStringLiteral("ID"), currentNumber());
        setLine(row, QStringLiteral("XH"), row + 1);
        setLine(row, QStringLiteral("DJLX"), item.kind);
        setLine(row, QStringLiteral("DJID"), item.number);
        setLine(row, QStringLiteral("DJRQ"), item.date);
        setLine(row, QStringLiteral("ZY"), item.summary);
        setLine(row, QStringLiteral("YJS"), item.due);
        setLine(row, QStringLiteral("EJS"), item.settled);
        setLine(row, QStringLiteral("WJS"), item.outstanding);
        setLine(row, QStringLiteral("JBRMC"), item.handler);
        setLine(row, QStringLiteral("ZDR"), item.maker);
        setLine(row, QStringLiteral("SHR"), item.approver);
        setLine(row, QStringLiteral("BZ"), item.remark);
    }
    setCurrentLine(0);
    emit documentLoaded();
}

void ReceiptPaymentModel::tbRefreshClick()
{
    if (!editable() || isAdvance())
        return;
    // Reloading discards the amounts entered in the lines, since the fresh ones carry none.
    GetDJ(masterText(QStringLiteral("DWBM")));
}

void ReceiptPaymentModel::tbAutoClick()
{
    if (!editable() || isAdvance())
        return;
    // The entered amount decides the mode. Left at zero, lines of 60 and 50 outstanding are taken
    // in full and the amount becomes 110. With 100 entered, the first line takes 60 and the second
    // the remaining 40.
    const double amount = money(masterNumber(kAmount));
    // With the switch on, each line written would run Calculate and takeLineTotal and so overwrite
    // the amount while it is being spread.
    setRecalculating(false);
    if (std::abs(amount) < kCent / 2) {
        double sum = 0;
        for (int row = 0; row < lines().rowCount(); ++row) {
            const double outstanding = lineNumber(row, QStringLiteral("WJS"));
            setLine(row, kLineAmount, outstanding);
            sum += outstanding;
        }
        setAmount(kAmount, money(sum));
    } else {
        double remainder = amount;
        for (int row = 0; row < lines().rowCount(); ++row) {
            const double outstanding = lineNumber(row, QStringLiteral("WJS"));
            if (outstanding > remainder + 1e-9) {
                setLine(row, kLineAmount, remainder);
                break;
            }
            setLine(row, kLineAmount, outstanding);
            // Rounding after each step keeps binary residue from building up and deciding the
            // comparison with the next line.
            remainder = foundation::roundToDecimals(4, remainder - outstanding);
        }
    }
    setRecalculating(true);
    Calculate();
    // The amount ends up equal to what the lines took: 200 entered against 110 outstanding comes
    // back as 110, and any write-down is emptied.
    takeLineTotal();
}

bool ReceiptPaymentModel::feedsSecondPart(const QString& kind) const
{
    const OpenItemSource* source = m_rules.source(kind);
    // A kind the side does not know counts into the first part.
    return source && source->secondPart;
}

void ReceiptPaymentModel::Calculate()
{
    double first = 0;
    double second = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        const double amount = lineNumber(row, kLineAmount);
        if (feedsSecondPart(lines().value(row, QStringLiteral("DJLX")).toString()))
            second += amount;
        else
            first += amount;
    }
    // On a receipt, 80 on an XSD line and 20 on an FKD line give YSE 80, YFE 20 and a total of
    // 100. The members are set for an approved document too, as the footer reads them; only the
    // master fields are left alone.
    m_firstPart = foundation::roundToDecimals(4, first);
    m_secondPart = foundation::roundToDecimals(4, second);
    m_total = foundation::roundToDecimals(4, first + second);
    if (editable()) {
        setAmount(m_rules.firstPartField, foundation::RoundMoney(m_rules.firstPartLabel, m_firstPart));
        setAmount(m_rules.secondPartField, foundation::RoundMoney(m_rules.secondPartLabel, m_secondPart));
    }
    emit totalsChanged();
}

void ReceiptPaymentModel::takeLineTotal()
{
    if (!editable() || !recalculating() || isAdvance())
        return;
    // With the switch on, emptying the write-down would set the amount, and setting the amount
    // would fill the write-down again.
    setRecalculating(false);
    setAmount(kWriteDown, QVariant());
    setAmount(kAmount, money(m_total));
    setRecalculating(true);
    emit totalsChanged();
}

QString ReceiptPaymentModel::lineTotalText() const
{
    return foundation::FormatAmount(12, 2, false, m_total);
}

QHash<QString, QString> ReceiptPaymentModel::footers() const
{
    return {{kLineAmount, lineTotalText()}};
}

void ReceiptPaymentModel::onLineChanged(int, int field)
{
    if (lines().fieldNames().value(field).toUpper() != kLineAmount || loading() || !recalculating() || !editable())
        return;
    // Calculate has to come first, because takeLineTotal copies the m_total it leaves.
    Calculate();
    takeLineTotal();
}

bool ReceiptPaymentModel::deleteLine(int row)
{
    if (!SettlementDocumentModel::deleteLine(row))
        return false;
    takeLineTotal();
    return true;
}

void ReceiptPaymentModel::setLineText(int row, const QString& field, const QString& text)
{
    // The other columns are copies of the source item, so text typed into them is ignored.
    if (field.toUpper() == kLineAmount)
        SettlementDocumentModel::setLineText(row, field, text);
}

bool ReceiptPaymentModel::setMasterText(const QString& field, const QString& text)
{
    if (field.toUpper() == kWriteDown && !writeDownEditable())
        return false;
    return SettlementDocumentModel::setMasterText(field, text);
}

void ReceiptPaymentModel::afterMasterChange(const QString& field)
{
    SettlementDocumentModel::afterMasterChange(field);
    // An approved document keeps what its approval and later settlements wrote.
    if (!editable())
        return;
    // Amount and write-down together make up the line total. With lines of 100, typing 95 as the
    // amount gives a write-down of 5, and typing 3 as the write-down gives an amount of 97. While
    // the total is still zero the amount stands alone, so it can be entered before the lines are
    // filled. Without the write-down right none is derived, and CheckZB then meets the gap.
    if (field == kAmount) {
        if (isAdvance()) {
            setAmount(QStringLiteral("EJS"), QVariant());
            setAmount(QStringLiteral("WJS"), masterNumber(kAmount));
        } else if (recalculating() && m_total > 0 && writeDownEditable()) {
            setRecalculating(false);
            setAmount(kWriteDown, money(m_total - masterNumber(kAmount)));
            setRecalculating(true);
        }
    } else if (field == kWriteDown && recalculating() && !isAdvance()) {
        setRecalculating(false);
        setAmount(kAmount, money(m_total - masterNumber(kWriteDown)));
        setRecalculating(true);
    }
    emit totalsChanged();
}

QString ReceiptPaymentModel::summaryExtra() const
{
    return isAdvance() ? m_rules.advanceExtra : m_rules.settleExtra;
}

void ReceiptPaymentModel::afterPartnerStep()
{
    // Unlike GetDJ, this lets a DbError pass on to the caller.
    loadOpenItems(masterText(QStringLiteral("DWBM")));
}

void ReceiptPaymentModel::documentOpened()
{
    m_total = m_firstPart = m_secondPart = 0;
    // A new document has no BJ of its own yet, so the remembered box state is kept for
    // newDocumentDefaults.
    if (!isNew())
        m_advanceChecked = isAdvance();
}

void ReceiptPaymentModel::documentClosed()
{
    m_total = m_firstPart = m_secondPart = 0;
}

void ReceiptPaymentModel::newDocumentDefaults()
{
    setMaster(QStringLiteral("BJ"), m_advanceChecked ? QStringLiteral("T") : QStringLiteral("F"));
}

bool ReceiptPaymentModel::CheckZB()
{
    if (!isOpen())
        return false;
    // The advance's amounts are set again just before the checks, so that WJS equals ZJE when it
    // is saved; unapproveGuards relies on that equality.
    if (editable() && isAdvance()) {
        setAmount(kWriteDown, 0.0);
        setAmount(QStringLiteral("EJS"), QVariant());
        setAmount(QStringLiteral("WJS"), masterNumber(kAmount));
    }
    if (!SettlementDocumentModel::CheckZB())
        return false;
    const double amount = masterNumber(kAmount);
    const double writeDown = masterNumber(kWriteDown);
    // Less than half a cent counts as nothing. A write-down alone is enough, so items can be
    // settled without any money moving.
    if (std::abs(amount) < kCent / 2 && std::abs(writeDown) < kCent / 2) {
        inform(QStringLiteral("还没有填写[") + m_rules.amountLabel +
               (isAdvance() ? QStringLiteral("]呢！") : QStringLiteral("]或[调减]呢！")));
        requestFocus(kAmount);
        return false;
    }
    if (isAdvance())
        return true;
    // A difference of one cent is tolerated: against lines of 100, an amount of 100.01 passes and
    // 100.02 is refused.
    if (amount - m_total > kCent + 1e-9) {
        warn(QStringLiteral("[") + m_rules.amountLabel + QStringLiteral("]不能大于[") + m_rules.totalLabel +
             QStringLiteral("]！"));
        requestFocus(kAmount);
        return false;
    }
    // Less received than settled is a write-down, which only its right records; unrecorded, the
    // approval would settle the lines in full for less money.
    if (m_total - amount - writeDown > kCent + 1e-9 && foundation::LacksOtherRight(this, kWriteDownRight)) {
        requestFocus(kAmount);
        return false;
    }
    return true;
}

bool ReceiptPaymentModel::CheckMX()
{
    if (!isOpen())
        return false;
    if (isAdvance()) {
        setSummary();
        return true;
    }
    // An ordinary save skips this and keeps the lines without an amount, so the user can go on
    // filling them.
    if (savingSilently() && editable()) {
        // What is approved, printed or exported holds only the lines that settle something.
        setRecalculating(false);
        for (int row = lines().rowCount() - 1; row >= 0; --row)
            if (std::abs(lineNumber(row, kLineAmount)) < 1e-9)
                lines().remove(row);
        // The total needs no new calculation, since the lines removed carried no amount.
        setRecalculating(true);
        // The cursor may point past the shortened list: on index 4 with two lines left it moves to
        // 1, and with none left to 0.
        setCurrentLine(std::min(currentLine(), std::max(0, lines().rowCount() - 1)));
        emit documentLoaded();
    }
    for (int row = 0; row < lines().rowCount(); ++row) {
        // This compares with WJS as it was when the items were listed; SettleOpenItem repeats the
        // test on the stored row at approval.
        if (lineNumber(row, kLineAmount) > lineNumber(row, QStringLiteral("WJS")) + 1e-9) {
            setCurrentLine(row);
            warn(QStringLiteral("当前行的[") + m_rules.lineAmountLabel + QStringLiteral("]大于[未结算金额]！"));
            requestFocus(kLineAmount);
            return false;
        }
        // Removed lines leave gaps in the numbering, so 1, 3, 4 becomes 1, 2, 3.
        if (lineNumber(row, QStringLiteral("XH")) != row + 1)
            setLine(row, QStringLiteral("XH"), row + 1);
        if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
            setLine(row, QStringLiteral("ID"), currentNumber());
    }
    setSummary();
    return true;
}

bool ReceiptPaymentModel::unapproveGuards()
{
    // A later settlement lowers WJS but not ZJE: an advance of 500 with 200 used stands at 300 and
    // may not be un-approved. A document with lines leaves nothing open for others to settle.
    if (isAdvance() && std::abs(masterNumber(QStringLiteral("WJS")) - masterNumber(kAmount)) > 1e-9) {
        warn(QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
        return false;
    }
    return true;
}

void ReceiptPaymentModel::recheckUnapprovalGuards()
{
    // Read as stored now: a payment may have refunded part of the advance since the window loaded it.
    if (isAdvance())
        recheckStoredSettlement(QStringLiteral("WJS,ZJE"));
    else
        SettlementDocumentModel::recheckUnapprovalGuards();
}

void ReceiptPaymentModel::unapprove()
{
    // The base call returns nothing, so success is read from the approved state before and after
    // it.
    const bool wasApproved = isApproved();
    SettlementDocumentModel::unapprove();
    // The stored lines stay until the next save, which replaces them by the items listed now.
    if (wasApproved && isOpen() && !isApproved() && !isAdvance())
        GetDJ(masterText(QStringLiteral("DWBM")));
}

void ReceiptPaymentModel::postLine(int row, posting::StockDirection direction)
{
    if (isAdvance())
        return;
    const double amount = lineNumber(row, kLineAmount);
    // A line without an amount touches no item, so it cannot fail because its source has since
    // gone.
    if (std::abs(amount) < 1e-9)
        return;
    SettleOpenItem(db(), m_rules, masterText(QStringLiteral("DWBM")),
                   lines().value(row, QStringLiteral("DJLX")).toString(),
                   lines().value(row, QStringLiteral("DJID")).toString(), amount, direction);
}

void ReceiptPaymentModel::postDocument(posting::StockDirection direction)
{
    const bool approve = direction == posting::StockDirection::Approve;
    posting::PartnerQuery partner(db(), masterText(QStringLiteral("DWBM")));
    if (isAdvance()) {
        // Approving an advance raises its balance, so approve is passed as it is; the settling
        // branch below lowers balances and passes the opposite.
        posting::UpdatePartnerBalance(partner, m_rules.advanceBalance, approve, money(masterNumber(kAmount)), false);
    } else {
        // The parts of the lines as stored, which the walk has just settled.
        double first = 0;
        double second = 0;
        for (int row = 0; row < lines().rowCount(); ++row) {
            const double amount = lineNumber(row, kLineAmount);
            if (feedsSecondPart(lines().value(row, QStringLiteral("DJLX")).toString()))
                second += amount;
            else
                first += amount;
        }
        // The balances fall by what the lines settle, not by the money received: lines of 100 paid
        // with 95 and a write-down of 5 lower them by 100.
        posting::UpdatePartnerBalance(partner, m_rules.firstBalance, !approve, money(first), false);
        if (money(second) > 0)
            posting::UpdatePartnerBalance(partner, m_rules.secondBalance, !approve, money(second), true);
    }
    // The balance changes are written together, once, and only when the partner has a row to hold
    // them.
    if (partner.hasRow())
        partner.dataSet().writeChanges(db());
}

} // namespace settlement
