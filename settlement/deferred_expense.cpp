/*
 * Keeps prepaid costs and their gradual charging in step through two document models and a history
 * query. Approving a deferred document makes its lines available; a new amortisation document
 * copies those still open, the user types an amount per line, and approval writes the change back
 * to the source line in `FSD_MX`. Source lines are found by document number and account code,
 * which is why an account may stand only once in a deferred document. Limits are checked twice:
 * against the copied amounts in the window, then against the stored ones while posting. A deferred
 * document with amortised amounts cannot be taken back.
 */
#include "settlement/deferred_expense.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "settlement/account_list.h"

#include <QScopedValueRollback>
#include <QSqlQuery>

#include <cmath>

namespace settlement {

namespace {

// The change handlers compare these names with the upper-cased field name, so they must stay in
// capitals.
const QString kTotal = QStringLiteral("ZJE");
const QString kDeferred = QStringLiteral("DTX");
const QString kAmortised = QStringLiteral("ETX");
const QString kOpen = QStringLiteral("WTX");
const QString kNow = QStringLiteral("XTX");
// Used both for the warning in `approve` and for the exception in `beginPosting`, so both refusals
// read the same.
const QString kRepeated = QStringLiteral("该单中有重复的[费用(科目)编码]！");
const QString kAmortisedElsewhere = QStringLiteral("该单已有其它相关摊销记录，不能取消审核！");
const QString kAboveOpen = QStringLiteral("当前行的[本次摊销]大于[未摊销金额]！");
const QString kBelowZero = QStringLiteral("当前行的[本次摊销]不能使已摊销金额小于零！");

/// What differs by less than half a cent is the same amount.
constexpr double kTolerance = 0.005;

documents::DocumentKind deferredKind()
{
    documents::DocumentKind kind = settlementKind(QStringLiteral("FSD"), QStringLiteral("待摊费用发生单"), QString(),
                                                  kTotal, QStringLiteral("结算金额"));
    // No partner takes part in the document; this agrees with the empty set `partnersToLock`
    // returns.
    kind.hasPartner = false;
    return kind;
}

documents::DocumentKind amortisationKind()
{
    documents::DocumentKind kind = settlementKind(QStringLiteral("TXD"), QStringLiteral("待摊费用摊销单"), QString(),
                                                  kTotal, QStringLiteral("本次摊销金额"));
    kind.hasPartner = false;
    // No money is paid here, so `CheckZB` of this document asks for no settlement method, unlike
    // that of the deferred document.
    kind.hasSettlement = false;
    return kind;
}

/// The master date from the date picker, as every save takes it.
void takeDate(foundation::DataSet& master, const QDate& date)
{
    // The day counts from midnight, so a stored date with a time of day differs and is replaced.
    // An equal date is not written again, which leaves the master untouched.
    const QDateTime day(date, QTime(0, 0));
    if (foundation::toDateTime(master.value(0, QStringLiteral("RQ"))) != day)
        master.setValue(0, QStringLiteral("RQ"), day);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The deferred expense document

DeferredExpenseModel::DeferredExpenseModel(QObject* parent) : SettlementDocumentModel(deferredKind(), parent)
{
    connect(&lines(), &foundation::DataSet::valueChanged, this, &DeferredExpenseModel::onLineChanged);
}

void DeferredExpenseModel::FormCreate()
{
    SettlementDocumentModel::FormCreate();
    // The flag is set: when the role has no account code, every enabled title can be chosen
    // instead of none.
    LoadAccountsOfRoles(db(), {QStringLiteral("待摊费用")}, true, m_accounts);
}

void DeferredExpenseModel::chooseAccount(int row, int entry)
{
    // The row is checked here but not the entry: an entry outside the list goes on to
    // `TakeAccount`, which then clears the account of the line.
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    setCurrentLine(row);
    TakeAccount(m_accounts, entry, lines(), row);
}

void DeferredExpenseModel::documentOpened()
{
    // The footers must not show the sums of the previous document until `Calculate` runs for this
    // one.
    m_deferred = m_amortised = m_open = 0;
}

void DeferredExpenseModel::Calculate()
{
    double deferred = 0;
    double amortised = 0;
    double open = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        deferred += lineNumber(row, kDeferred);
        amortised += lineNumber(row, kAmortised);
        open += lineNumber(row, kOpen);
    }
    // Rounding to four decimals removes the residue of adding binary fractions, such as 0.1 + 0.2
    // giving slightly more than 0.3.
    m_deferred = foundation::roundToDecimals(4, deferred);
    m_amortised = foundation::roundToDecimals(4, amortised);
    m_open = foundation::roundToDecimals(4, open);
    // The sums serve the footers of a locked document too, but its stored total is left as it is.
    // `ZJE` is rounded once more by the money rule named in the call.
    if (editable())
        setAmount(kTotal, foundation::RoundMoney(QStringLiteral("结算金额[待摊销金额]"), m_deferred));
    emit totalsChanged();
}

QHash<QString, QString> DeferredExpenseModel::footers() const
{
    return {{kDeferred, foundation::FormatAmount(12, 2, false, m_deferred)},
            {kAmortised, foundation::FormatAmount(12, 2, false, m_amortised)},
            {kOpen, foundation::FormatAmount(12, 2, false, m_open)}};
}

void DeferredExpenseModel::onLineChanged(int row, int field)
{
    // Only a change of `DTX` goes on. Writing `WTX` below may signal again, and that second call
    // ends here, so the handler does not run in a circle.
    if (lines().fieldNames().value(field).toUpper() != kDeferred || loading() || !recalculating() || !editable())
        return;
    // The whole amount becomes open, without subtracting `ETX`, since an editable document has
    // nothing amortised yet: typing 1200 sets `WTX` to 1200.
    setLine(row, kOpen, lineNumber(row, kDeferred));
    Calculate();
}

void DeferredExpenseModel::setLineText(int row, const QString& field, const QString& text)
{
    const QString name = field.toUpper();
    if (name == u"KMBM") {
        const QString code = text.trimmed();
        // An empty code gives entry -1 and clears the account; a code that is not in the list
        // changes nothing on the line.
        const int entry = code.isEmpty() ? -1 : m_accounts.locate(QStringLiteral("BM"), code);
        if (entry >= 0 || code.isEmpty())
            chooseAccount(row, entry);
    } else if (name == kDeferred || name == u"BZ") {
        SettlementDocumentModel::setLineText(row, field, text);
    }
}

bool DeferredExpenseModel::CheckZB()
{
    if (!isOpen())
        return false;
    // The date goes into the master before the required fields are checked, so it is taken over
    // even when one of them is refused.
    takeDate(master(), date());
    if (masterText(QStringLiteral("JSFSBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    return true;
}

bool DeferredExpenseModel::CheckMX()
{
    if (!isOpen())
        return false;
    // A document that can no longer be edited passes unchanged; its lines are neither checked nor
    // completed.
    if (!editable())
        return true;
    const int before = lines().rowCount();
    // The callback tells when a line counts as having no amount: the size is compared, so negative
    // amounts are accepted and only a practical zero is not.
    const bool passed = checkLines(
        QStringLiteral("KMBM"), QStringLiteral("KMQC"),
        [this](int row) { return std::abs(lineNumber(row, kDeferred)) < 1e-9; }, QStringLiteral("待摊销金额"),
        QStringLiteral("还没有填写费用明细呢！"));
    // Nothing is amortised before the approval: the open amount is the whole amount.
    for (int row = 0; row < lines().rowCount(); ++row) {
        // Only a null is filled, so a stored value stays. `ETX` comes first because the open
        // amount on the same line is derived from it.
        if (lines().value(row, kAmortised).isNull())
            setLine(row, kAmortised, 0.0);
        // For a line with `DTX` 500 and `ETX` just set to 0 this gives 500.
        if (lines().value(row, kOpen).isNull())
            setLine(row, kOpen, lineNumber(row, kDeferred) - lineNumber(row, kAmortised));
    }
    // A line dropped for want of an account takes its amount out of the total.
    if (lines().rowCount() != before) {
        Calculate();
        emit documentLoaded();
    }
    return passed;
}

QString DeferredExpenseModel::repeatedAccount() const
{
    QSet<QString> seen;
    for (int row = 0; row < lines().rowCount(); ++row) {
        // For the codes A, B, A the third line finds A in the set and returns it.
        const QString code = lines().value(row, QStringLiteral("KMBM")).toString();
        if (seen.contains(code))
            return code;
        seen.insert(code);
    }
    return {};
}

void DeferredExpenseModel::approve()
{
    // The document is saved before the right is checked, so a user without the right to approve
    // still has his input saved.
    if (!isOpen() || isApproved() || !Save(true))
        return;
    if (foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return;
    // Amortisation finds its source line by document and account: one line per account.
    if (!repeatedAccount().isEmpty()) {
        warn(kRepeated);
        return;
    }
    WriteKC(posting::StockDirection::Approve);
}

void DeferredExpenseModel::beginPosting(posting::StockDirection direction)
{
    // Repeats the check of `approve` at the start of posting. This method returns nothing, so
    // throwing is its only way to refuse.
    if (direction == posting::StockDirection::Approve && !repeatedAccount().isEmpty())
        throw foundation::DbError(kRepeated);
}

bool DeferredExpenseModel::unapproveGuards()
{
    // Works on the lines as loaded and spares the user a posting that must fail;
    // `recheckUnapprovalGuards` repeats the test on the stored lines.
    double amortised = 0;
    for (int row = 0; row < lines().rowCount(); ++row)
        amortised += lineNumber(row, kAmortised);
    if (std::abs(amortised) >= kTolerance) {
        warn(kAmortisedElsewhere);
        return false;
    }
    return true;
}

void DeferredExpenseModel::recheckUnapprovalGuards()
{
    SettlementDocumentModel::recheckUnapprovalGuards();
    // An amortisation may have been approved since the window loaded the document.
    QSqlQuery q = db().exec(QStringLiteral("select ETX from FSD_MX where ID=:id"), {{"id", currentNumber()}});
    double amortised = 0;
    while (q.next())
        amortised += q.value(0).toDouble();
    if (std::abs(amortised) >= kTolerance)
        throw foundation::DbError(kAmortisedElsewhere);
}

// ------------------------------------------------------------------------------------------------
// The amortisation document

AmortisationModel::AmortisationModel(QObject* parent) : SettlementDocumentModel(amortisationKind(), parent)
{
    connect(&lines(), &foundation::DataSet::valueChanged, this, &AmortisationModel::onLineChanged);
}

void AmortisationModel::FormCreate()
{
    SettlementDocumentModel::FormCreate();
    // Titles come role by role in this order. The flag is off, so a role without a code adds
    // nothing and the list may stay empty.
    LoadAccountsOfRoles(db(), {QStringLiteral("营业费用"), QStringLiteral("管理费用"), QStringLiteral("财务费用")},
                        false, m_accounts);
}

void AmortisationModel::chooseAccount(int entry)
{
    if (!editable())
        return;
    // The account belongs to the whole document and goes into the single master row; the lines
    // keep the deferred accounts they were copied with.
    TakeAccount(m_accounts, entry, master(), 0);
}

bool AmortisationModel::setMasterText(const QString& field, const QString& text)
{
    if (field.toUpper() != u"KMBM")
        return SettlementDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    const QString code = text.trimmed();
    const int entry = code.isEmpty() ? -1 : m_accounts.locate(QStringLiteral("BM"), code);
    // An unknown code is refused with false and the former account stays; an empty text passes and
    // clears it.
    if (entry < 0 && !code.isEmpty())
        return false;
    chooseAccount(entry);
    return true;
}

void AmortisationModel::newDocumentDefaults()
{
    fillOpenLines();
}

void AmortisationModel::GetDJ()
{
    // Refilling discards the present lines and the amounts typed on them, so it is allowed only
    // while the document can be edited.
    if (!editable())
        return;
    (void)foundation::reportFailure(QStringLiteral("提示："), [this] { fillOpenLines(); });
}

void AmortisationModel::fillOpenLines()
{
    // While this is off, `onLineChanged` returns at once, so removing and copying rows does not
    // add up the total at every field.
    setRecalculating(false);
    // Goes from the last row to the first, so a removal does not shift the rows still to be
    // removed.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        lines().remove(row);
    // Takes only lines of approved documents with something left to amortise. The column order
    // matters: the copying below reads the results by position.
    QSqlQuery q = db().exec(
        QStringLiteral("select Z.ID,Z.RQ,Z.ZY,M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,M.KMQC,M.DTX,M.ETX,M.WTX,Z.JBRMC,Z.ZDR,"
                       "Z.SHR,M.BZ from FSD_ZB Z,FSD_MX M where Z.ID=M.ID and Z.SH='T' and M.WTX>0 order by Z.ID") +
        db().dialect().textOrder() + QStringLiteral(",M.XH"));
    {
        const QScopedValueRollback filling(m_filling, true);
        while (q.next()) {
            const int row = lines().append();
            const auto copy = [&](const char* field, int column) {
                setLine(row, QString::fromLatin1(field), q.value(column));
            };
            // The line gets the number of this document as `ID`; the number of the deferred
            // document goes into `DJID`, by which `postLine` finds the source.
            setLine(row, QStringLiteral("ID"), currentNumber());
            setLine(row, QStringLiteral("XH"), row + 1);
            copy("DJID", 0);
            copy("DJRQ", 1);
            copy("ZY", 2);
            const char* fields[] = {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "DTX",
                                    "ETX",   "WTX",   "JBRMC", "ZDR",  "SHR",  "BZ"};
            // The twelve names follow the select list from its fourth column: `KM1BM` is column 3
            // and `BZ` column 14. A field added to one must be added to the other at the same
            // place.
            for (int i = 0; i < 12; ++i)
                copy(fields[i], i + 3);
        }
    }
    setRecalculating(true);
    setCurrentLine(0);
    // Called explicitly, as the changes made during the filling started no calculation.
    Calculate();
    emit documentLoaded();
}

int AmortisationModel::appendLine()
{
    // The lines are the open deferred lines GetDJ lists; none is added by hand.
    if (!m_filling)
        return -1;
    return SettlementDocumentModel::appendLine();
}

void AmortisationModel::Calculate()
{
    double sum = 0;
    for (int row = 0; row < lines().rowCount(); ++row)
        sum += lineNumber(row, kNow);
    m_total = foundation::roundToDecimals(4, sum);
    // The master total is written only in an editable document; the footer uses `m_total` in
    // either case.
    if (editable())
        setAmount(kTotal, foundation::RoundMoney(QStringLiteral("本次摊销金额合计"), m_total));
    emit totalsChanged();
}

QHash<QString, QString> AmortisationModel::footers() const
{
    return {{kNow, foundation::FormatAmount(12, 2, false, m_total)}};
}

void AmortisationModel::onLineChanged(int, int field)
{
    if (lines().fieldNames().value(field).toUpper() != kNow || loading() || !recalculating() || !editable())
        return;
    Calculate();
}

void AmortisationModel::setLineText(int row, const QString& field, const QString& text)
{
    // Text for any other field is dropped silently, since those fields are copies of the source
    // line.
    if (field.toUpper() == kNow)
        SettlementDocumentModel::setLineText(row, field, text);
}

bool AmortisationModel::CheckZB()
{
    if (!isOpen())
        return false;
    takeDate(master(), date());
    if (masterText(QStringLiteral("KMBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[摊销帐户]呢！"), QStringLiteral("KMBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    return true;
}

bool AmortisationModel::CheckMX()
{
    if (!isOpen())
        return false;
    if (!editable())
        return true;
    // Renumbers from 1 without gaps and puts the current document number on each line. Amounts are
    // not checked here, so a document with empty or too large amounts can pass; `approve` deals
    // with them.
    for (int row = 0; row < lines().rowCount(); ++row) {
        if (lineNumber(row, QStringLiteral("XH")) != row + 1)
            setLine(row, QStringLiteral("XH"), row + 1);
        if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
            setLine(row, QStringLiteral("ID"), currentNumber());
    }
    return true;
}

void AmortisationModel::approve()
{
    if (!editable() || foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return;
    // The walk as the window sees the lines: empty amounts go, the others are checked against the
    // amounts copied when the document was started; the approval checks them again as stored now.
    setRecalculating(false);
    // `row` advances only past a line that is kept. After a removal the next line has moved to the
    // same index, so stepping on would skip it.
    int row = 0;
    QString refusal;
    while (row < lines().rowCount()) {
        const double amount = lineNumber(row, kNow);
        if (std::abs(amount) < 1e-9) {
            lines().remove(row);
            continue;
        }
        // With 100 open, 100 passes and 100.01 is refused. The tiny margin only absorbs the
        // inexactness of binary fractions.
        if (amount > lineNumber(row, kOpen) + 1e-9) {
            refusal = kAboveOpen;
            break;
        }
        // A negative amount takes back earlier amortisation, but no more than there was: with 30
        // amortised, -30 passes and -40 is refused.
        if (lineNumber(row, kAmortised) + amount < -1e-9) {
            refusal = kBelowZero;
            break;
        }
        if (lineNumber(row, QStringLiteral("XH")) != row + 1)
            setLine(row, QStringLiteral("XH"), row + 1);
        // The default summary names the account of the first line that is kept, so it has to wait
        // until the empty lines before it are gone.
        if (row == 0)
            foundation::SetDefaultSummary(kind().code, master(), lines().value(row, QStringLiteral("KMQC")).toString());
        ++row;
    }
    setRecalculating(true);
    // The walk stopped at the refused line, so `row` still points to it and the cursor can be
    // placed there. Empty lines removed before it stay removed.
    if (!refusal.isEmpty()) {
        setCurrentLine(row);
        emit documentLoaded();
        warn(refusal);
        requestFocus(kNow);
        return;
    }
    // Removals may have left the cursor behind the last line; it moves to the last one, or to 0
    // when no line is left.
    setCurrentLine(std::min(currentLine(), std::max(0, lines().rowCount() - 1)));
    emit documentLoaded();
    WriteKC(posting::StockDirection::Approve);
}

void AmortisationModel::postLine(int row, posting::StockDirection direction)
{
    const double amount = lineNumber(row, kNow);
    if (std::abs(amount) < 1e-9)
        return;
    const bool approve = direction == posting::StockDirection::Approve;
    const QString number = lines().value(row, QStringLiteral("DJID")).toString();
    const QString account = lines().value(row, QStringLiteral("KMBM")).toString();
    // Matched on the account code itself: titles of the fourth level share their first three codes.
    QSqlQuery source = db().exec(QStringLiteral("select M.ETX,M.WTX,M.XH,Z.SH from FSD_ZB Z,FSD_MX M where Z.ID=M.ID "
                                                "and M.ID=:id and M.KMBM=:km order by M.XH") +
                                     db().dialect().forUpdate(),
                                 {{"id", number}, {"km", account}});
    // Approval needs a source document that is itself approved at this moment; taking back only
    // needs the line to exist.
    if (!source.next() || (approve && source.value(3).toString() != u"T")) {
        // Taking back an amortisation whose source is gone leaves nothing to restore.
        if (!approve)
            return;
        throw foundation::DbError(QStringLiteral("单据[%1]的[%2]已不存在！").arg(number, account));
    }
    const double amortised = source.value(0).toDouble();
    const double open = source.value(1).toDouble();
    const QVariant line = source.value(2);
    // The values are copied out first, because the query gives none after `finish`. Ending it
    // releases the result set before the update runs on the same connection.
    source.finish();
    // Approving 20 on a line with `ETX` 30 and `WTX` 70 gives 50 and 50; taking it back gives 30
    // and 70 again. What is added to one part leaves the other, so their sum stays the same.
    const double change = approve ? amount : -amount;
    // Another amortisation approved meanwhile may have taken what this one was started with.
    if (approve && amount > open + kTolerance)
        throw foundation::DbError(kAboveOpen);
    // Applies in both directions: to approving a negative amount and to taking back a positive
    // one. Throwing here keeps this line from being updated.
    if (amortised + change < -kTolerance)
        throw foundation::DbError(kBelowZero);
    // Writes by the line number just read, so exactly the line whose amounts were checked is
    // changed. Both parts are rounded to four decimals so that repeated postings do not pile up
    // residues.
    db().execute(QStringLiteral("update FSD_MX set ETX=:etx,WTX=:wtx where ID=:id and XH=:xh"),
                 {{"etx", foundation::roundToDecimals(4, amortised + change)},
                  {"wtx", foundation::roundToDecimals(4, open - change)},
                  {"id", number},
                  {"xh", line}});
}

// ------------------------------------------------------------------------------------------------
// The amortisation history

bool LoadAmortisationHistory(foundation::Database& db, const QString& number, const QString& account,
                             foundation::DataSet& history)
{
    // The query runs inside the callback, so a database error ends as a message and a false result
    // instead of reaching the caller. Amortisations not yet approved are left out, as they have
    // not moved any amount.
    return foundation::reportFailure(
               QStringLiteral("提示："),
               [&] {
                   history.open(
                       db,
                       QStringLiteral("select Z.RQ,Z.ID,M.XTX,Z.JBRMC,Z.BZ from TXD_ZB Z,TXD_MX M where "
                                      "Z.ID=M.ID and Z.SH='T' and M.DJID=:dj and M.KMBM=:km order by Z.RQ,Z.ID") +
                           db.dialect().textOrder(),
                       {{"dj", number}, {"km", account}});
               })
        .ok();
}

} // namespace settlement
