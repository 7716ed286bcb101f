/*
 * Keeps a write-off, in which a partner's open items on side 1 are settled against those on side 2
 * without money moving. The kind, stored in `LX`, says which sources feed each side and how the
 * totals must balance. A new kind or partner refills both sides through `loadSide()`; typing or
 * distribution then puts amounts in `XJS`, from which `Calculate()` derives the two totals.
 * `approve()` tests totals and lines before `WriteKC()`, while `postLine()` and `postDocument()`
 * carry the amounts to the items and partner balances. `setRecalculating()` brackets bulk changes
 * so that the totals are worked out once, at the end.
 */
#include "settlement/write_off.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "posting/partner_posting.h"

#include <algorithm>
#include <cmath>

namespace settlement {

namespace {

const QString kLineAmount = QStringLiteral("XJS");
const QString kLineAmountLabel = QStringLiteral("本次核销金额");
const QString kSide = QStringLiteral("POS");
const QString kBeyondOutstanding = QStringLiteral("当前行的[本次核销金额]大于[未结算金额]！");
/// The summary column's width: a long partner name must not make every save fail.
constexpr int kSummaryWidth = 50;

// `document("SKD", true, true)` gives the kind `SKD` with `SKD_ZB` beside it, restricted to
// advances and with the amount due taken from the total.
OpenItemSource document(const char* code, bool advancesOnly = false, bool dueFromTotal = false)
{
    const QString kind = QString::fromLatin1(code);
    return {kind, kind + QStringLiteral("_ZB"), {}, advancesOnly, dueFromTotal, false};
}

// Every opening item has the kind `QCWLD`; the text passed in is what separates, say, an opening
// receivable from an opening payable.
OpenItemSource opening(const char* openingKind)
{
    return {QStringLiteral("QCWLD"), {}, QString::fromUtf8(openingKind), false, false, false};
}

QList<OpenItemSource> advancesReceived()
{
    return {document("XDD"), document("SKD", true, true), opening("预收账款")};
}

QList<OpenItemSource> advancesPaid()
{
    return {document("DHD"), document("FKD", true, true), opening("预付账款")};
}

QList<OpenItemSource> receivables()
{
    return {document("XSD"), document("THD"), document("SRD", false, true), opening("应收账款")};
}

QList<OpenItemSource> payables()
{
    return {document("RKD"), document("XTD"), document("ZCD", false, true), opening("应付账款")};
}

// The position in this list is the number stored in `LX` and the index in the kind box, so
// reordering or inserting entries would change the meaning of saved documents.
QList<WriteOffKind> writeOffKinds()
{
    const QString advanceReceived = QStringLiteral("YUSYE");
    const QString advancePaid = QStringLiteral("YUFYE");
    const QString receivable = QStringLiteral("YINSYE");
    const QString payable = QStringLiteral("YINFYE");
    // In kinds 0 to 2 both sides hold positive items and their totals must be equal. In kinds 3
    // and 4 a positive item meets a negative one of the same group, as 100 against -100, and the
    // totals must add up to zero. The whole then stays within one balance, so no balance names are
    // given.
    return {
        {QStringLiteral("预收冲应收"), advancesReceived(), receivables(), ItemSign::Positive, false, advanceReceived,
         receivable},
        {QStringLiteral("预付冲应付"), advancesPaid(), payables(), ItemSign::Positive, false, advancePaid, payable},
        {QStringLiteral("应收冲应付"), receivables(), payables(), ItemSign::Positive, false, receivable, payable},
        {QStringLiteral("应收冲应收"), receivables(), receivables(), ItemSign::Negative, true, {}, {}},
        {QStringLiteral("应付冲应付"), payables(), payables(), ItemSign::Negative, true, {}, {}},
    };
}

documents::DocumentKind writeOffDocumentKind()
{
    documents::DocumentKind kind =
        settlementKind(QStringLiteral("HXD"), QStringLiteral("核销单"), QStringLiteral("GHS"), QStringLiteral("ZJE"),
                       QStringLiteral("核销金额"));
    // No money moves: no settlement line, and the two sides share one line table.
    kind.hasSettlement = false;
    // `XH` starts again at 1 on each side, so a line is identified by side and number together.
    kind.lineKey = QStringLiteral("POS,XH");
    return kind;
}

// Drops the binary residue of sums: 0.1 + 0.2 gives 0.30000000000000004 as a double and 0.3 after
// this.
double amount4(double value)
{
    return foundation::roundToDecimals(4, value);
}

/// The kind of a stored `LX`; null for an empty or unknown one.
const WriteOffKind* storedKind(const QString& lx)
{
    // Unlike `writeOffKind()`, this does not fall back on the kind last chosen: posting must
    // follow what the document itself says.
    bool ok = false;
    const int kind = lx.toInt(&ok);
    return ok ? WriteOffKind::of(kind) : nullptr;
}

} // namespace

const QList<WriteOffKind>& WriteOffKind::all()
{
    // Built on first use and never changed afterwards, so the pointers that `of()` returns stay
    // valid.
    static const QList<WriteOffKind> kinds = writeOffKinds();
    return kinds;
}

// Accepts any number, so callers can pass a stored value unchecked and test for null.
const WriteOffKind* WriteOffKind::of(int lx)
{
    return lx >= 0 && lx < all().size() ? &all().at(lx) : nullptr;
}

// The side is needed as well as the kind: in 预收冲应收 both sides have a `QCWLD` source, one for
// opening advances and one for opening receivables.
const OpenItemSource* WriteOffKind::source(int side, const QString& kind) const
{
    if (side != 1 && side != 2)
        return nullptr;
    for (const OpenItemSource& s : sources(side))
        if (s.kind == kind)
            return &s;
    return nullptr;
}

WriteOffModel::WriteOffModel(QObject* parent) : SettlementDocumentModel(writeOffDocumentKind(), parent)
{
    // Lets an amount typed in a grid or set by code reach the totals without each caller having to
    // recalculate.
    connect(&lines(), &foundation::DataSet::valueChanged, this, &WriteOffModel::onLineChanged);
}

// The open document's `LX` comes first; an empty or non-numeric one falls back on the last choice.
// The number is not checked against the list, so callers pass it through `WriteOffKind::of()`.
int WriteOffModel::writeOffKind() const
{
    if (!isOpen())
        return m_chosenKind;
    bool ok = false;
    const int stored = masterText(QStringLiteral("LX")).toInt(&ok);
    return ok ? stored : m_chosenKind;
}

void WriteOffModel::ComboBox1Change(int kind)
{
    if (!WriteOffKind::of(kind))
        return;
    // Remembered even when no document can be edited, because `newDocumentDefaults()` gives it to
    // the next new one.
    m_chosenKind = kind;
    if (!editable())
        return;
    // Stored before the sides are loaded, since `loadSide()` learns the kind from `LX`.
    setMaster(QStringLiteral("LX"), QString::number(kind));
    try {
        m_floor = YearFloor(db(), date());
        loadSide(1);
        loadSide(2);
    } catch (const foundation::DbError& e) {
        warn(e.message());
    }
}

int WriteOffModel::lineSide(int row) const
{
    return lines().value(row, kSide).toInt();
}

QList<int> WriteOffModel::sideRows(int side) const
{
    QList<int> rows;
    for (int row = 0; row < lines().rowCount(); ++row)
        if (lineSide(row) == side)
            rows << row;
    return rows;
}

QString WriteOffModel::sideTotalText(int side) const
{
    return foundation::FormatAmount(12, 2, false, sideTotal(side));
}

// Keeps the date worked out once for the document, so that refreshing a side need not work it out
// again; an invalid `m_floor` means not yet known.
QDate WriteOffModel::yearFloor()
{
    // A document opened and refreshed without a change of partner or kind works it out here.
    if (!m_floor.isValid())
        m_floor = YearFloor(db(), date());
    return m_floor;
}

// Replaces the lines of one side with the partner's current open items and leaves the other side
// alone. New lines get no `XJS`, so amounts entered on this side are dropped. Without a partner or
// a known kind the side ends up empty. A `DbError` is left to the caller.
void WriteOffModel::loadSide(int side)
{
    if (!isOpen())
        return;
    setRecalculating(false);
    // Runs from the end because removing a row shifts the ones after it; rows still to be visited
    // keep their index.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        if (lineSide(row) == side)
            lines().remove(row);
    // Switched back on before the query, so that an exception from it cannot leave later edits out
    // of the totals.
    setRecalculating(true);
    const QString partner = masterText(QStringLiteral("DWBM"));
    const WriteOffKind* kind = WriteOffKind::of(writeOffKind());
    if (!partner.isEmpty() && kind) {
        // The first side lists positive items in every kind; the second follows the kind, with
        // negative ones for 应收冲应收 and 应付冲应付.
        const ItemSign sign = side == 1 ? ItemSign::Positive : kind->sign2;
        const QList<OpenItem> items = LoadOpenItems(db(), kind->sources(side), partner, yearFloor(), sign);
        int number = 0;
        for (const OpenItem& item : items) {
            const int row = lines().append();
            setLine(row, QStringLiteral("ID"), currentNumber());
            setLine(row, kSide, side);
            setLine(row, QStringLiteral("XH"), ++number);
            setLine(row, QStringLiteral("DJLX"), item.kind);
            setLine(row, QStringLiteral("DJID"), item.number);
            setLine(row, QStringLiteral("DJRQ"), item.date);
            setLine(row, QStringLiteral("ZY"), item.summary.left(kSummaryWidth));
            setLine(row, QStringLiteral("YJS"), item.due);
            setLine(row, QStringLiteral("EJS"), item.settled);
            setLine(row, QStringLiteral("WJS"), item.outstanding);
            setLine(row, QStringLiteral("JBRMC"), item.handler);
            setLine(row, QStringLiteral("ZDR"), item.maker);
            setLine(row, QStringLiteral("SHR"), item.approver);
            setLine(row, QStringLiteral("BZ"), item.remark);
        }
    }
    setCurrentLine(0);
    // The totals are settled before `documentLoaded` tells the window to sort the rows into its
    // grids.
    Calculate();
    emit documentLoaded();
}

// For callers that have no handler of their own: a database error becomes a warning instead of
// leaving the method.
void WriteOffModel::loadSideShowingErrors(int side)
{
    try {
        loadSide(side);
    } catch (const foundation::DbError& e) {
        warn(e.message());
    }
}

void WriteOffModel::tbRefresh1Click()
{
    if (editable())
        GetDJ1();
}

void WriteOffModel::tbRefresh2Click()
{
    if (editable())
        GetDJ2();
}

// Distributes over the clicked side first, against the other side's total. If that total is zero,
// the clicked side takes everything outstanding and the other then answers it. With items of 100
// and 50 on side 1 and 200 on side 2, nothing entered yet, a click for side 1 gives 100 and 50,
// and then 150 on side 2.
void WriteOffModel::autoClick(int side)
{
    if (!editable() || sideRows(side).isEmpty())
        return;
    // Maps 1 to 2 and 2 to 1.
    const int other = 3 - side;
    AutoAsign(side, sideTotal(other));
    // The lower side's total of kinds 3 and 4 is negative: any total but zero gives the other side
    // something to answer.
    if (std::abs(sideTotal(other)) < 1e-9 && std::abs(sideTotal(side)) > 1e-9)
        AutoAsign(other, sideTotal(side));
}

// Hands `otherTotal` out over the side's items in their listed order. Against 120, items of 100
// and 50 get 100 and 20. In a kind that sums to zero, a total of -80 on the other side becomes a
// remainder of 80 here.
void WriteOffModel::AutoAsign(int side, double otherTotal)
{
    const WriteOffKind* kind = WriteOffKind::of(writeOffKind());
    if (!editable() || !kind)
        return;
    // Where the sides add up to zero, a side answers the other's total with the opposite sign: a
    // positive item never takes a negative amount, nor a negative one a positive amount.
    double remainder = kind->sumsToZero ? -otherTotal : otherTotal;
    // Nothing on the other side to match means there is no limit, and each item is taken in full.
    const bool full = std::abs(remainder) < 1e-9;
    setRecalculating(false);
    for (int row : sideRows(side)) {
        const double outstanding = lineNumber(row, QStringLiteral("WJS"));
        if (full) {
            setLine(row, kLineAmount, outstanding);
            continue;
        }
        // The product is zero once the remainder is used up and negative when the item has the
        // opposite sign; in both cases nothing can go to this item.
        if (remainder * outstanding <= 0)
            break;
        // Compared by size so that negative items work too: with -30 left, an item of -50 gets
        // -30. The small margin keeps rounding noise from making an equal amount look larger.
        if (std::abs(outstanding) > std::abs(remainder) + 1e-9) {
            setLine(row, kLineAmount, remainder);
            break;
        }
        setLine(row, kLineAmount, outstanding);
        // Rounded at each step, so that an exact match ends at zero and not at a tiny rest that
        // the next item would take.
        remainder = amount4(remainder - outstanding);
    }
    setRecalculating(true);
    Calculate();
}

// Adds up anew from the lines instead of adjusting the old totals, so it can be called after any
// change. An empty side totals zero.
void WriteOffModel::Calculate()
{
    double first = 0;
    double second = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        const int side = lineSide(row);
        if (side == 1)
            first += lineNumber(row, kLineAmount);
        else if (side == 2)
            second += lineNumber(row, kLineAmount);
    }
    m_total1 = amount4(first);
    m_total2 = amount4(second);
    emit totalsChanged();
}

void WriteOffModel::onLineChanged(int, int field)
{
    // Just the amount matters for the totals. Changes during loading or a bulk step are passed
    // over; the bulk steps here call `Calculate()` themselves when they finish.
    if (lines().fieldNames().value(field).toUpper() != kLineAmount || loading() || !recalculating())
        return;
    Calculate();
}

// Takes text typed for `XJS` and ignores other fields, rows out of range and documents that cannot
// be edited. When the opposite side has exactly one item, the amount is entered there as well,
// which spares the clerk typing it twice.
void WriteOffModel::setLineText(int row, const QString& field, const QString& text)
{
    if (field.toUpper() != kLineAmount || !editable() || row < 0 || row >= lines().rowCount())
        return;
    foundation::NumericField numeric;
    numeric.name = kLineAmount;
    numeric.decimals = 4;
    numeric.label = kLineAmountLabel;
    // The catalogue's number of decimals, where there is one, replaces the default of four.
    if (const foundation::NumericField* catalogued = lineField(kLineAmount))
        numeric.decimals = catalogued->decimals;
    if (foundation::IsInvalidNumericText(numeric, text))
        return;
    // Blank text clears the amount to null rather than storing a zero, and the single opposite
    // item is cleared with it.
    const QVariant value = text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed().toDouble());
    setCurrentLine(row);
    setLine(row, kLineAmount, value);
    const QList<int> others = sideRows(3 - lineSide(row));
    if (others.size() != 1)
        return;
    // Where the sides add up to zero the other side takes the amount negated: the same amount on both
    // would never balance, and a positive amount on a negative item is refused anyway.
    const WriteOffKind* kind = WriteOffKind::of(writeOffKind());
    // In 应收冲应收, typing 80 puts -80 on the opposite item; in 预收冲应收 it puts 80 there. Null has no
    // sign and is passed on as it is.
    if (kind && kind->sumsToZero && !value.isNull())
        setLine(others.first(), kLineAmount, -value.toDouble());
    else
        setLine(others.first(), kLineAmount, value);
}

bool WriteOffModel::CheckZB()
{
    if (!isOpen())
        return false;
    // The two differ when `LX` is empty or not a plain number; the kind in effect is then written,
    // because posting reads `LX` without a fall-back.
    if (editable() && masterText(QStringLiteral("LX")) != QString::number(writeOffKind()))
        setMaster(QStringLiteral("LX"), QString::number(writeOffKind()));
    return SettlementDocumentModel::CheckZB();
}

// Prepares the lines for storing and refuses none of them for their amounts; those limits are
// tested at approval by `checkSideLines()`.
bool WriteOffModel::CheckMX()
{
    if (!isOpen())
        return false;
    if (!editable())
        return true;
    // Every save stores the lines without an amount too, numbered within their side.
    for (int side = 1; side <= 2; ++side) {
        int number = 0;
        for (int row : sideRows(side)) {
            // Numbers run 1, 2, 3 within each side, and a line that already has the right number
            // is not written again.
            if (lineNumber(row, QStringLiteral("XH")) != ++number)
                setLine(row, QStringLiteral("XH"), number);
            if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
                setLine(row, QStringLiteral("ID"), currentNumber());
        }
    }
    setSummary();
    // The summary is composed first and cut afterwards, since the part added to it can push it
    // over the width.
    const QString summary = masterText(QStringLiteral("ZY"));
    if (summary.size() > kSummaryWidth)
        setMaster(QStringLiteral("ZY"), summary.left(kSummaryWidth));
    return true;
}

// Readies one side for posting: drops lines without an amount, checks the rest against what is
// outstanding and closes the gaps in their numbers. It stops at the first refused line, makes it
// current and returns false. An outstanding -40 accepts -40 to 0 and refuses -50 as too much and 5
// for its sign.
bool WriteOffModel::checkSideLines(int side)
{
    int number = 0;
    setRecalculating(false);
    int row = 0;
    QString refusal;
    while (row < lines().rowCount()) {
        if (lineSide(row) != side) {
            ++row;
            continue;
        }
        const double amount = lineNumber(row, kLineAmount);
        if (std::abs(amount) < 1e-9) {
            // `row` stays where it is, because the next line has moved up into this index.
            lines().remove(row);
            continue;
        }
        // An item is written off towards zero and never past it: a positive one by 0 up to what is
        // outstanding, a negative one by what is outstanding (negative) up to 0.
        const double outstanding = lineNumber(row, QStringLiteral("WJS"));
        if (outstanding < 0) {
            if (amount < outstanding - 1e-9)
                refusal = kBeyondOutstanding;
            else if (amount > 0)
                refusal = QStringLiteral("当前行的[本次核销金额]不能大于零！");
        } else if (amount > outstanding + 1e-9) {
            refusal = kBeyondOutstanding;
        } else if (amount < 0) {
            refusal = QStringLiteral("当前行的[本次核销金额]不能小于零！");
        }
        if (!refusal.isEmpty())
            break;
        if (lineNumber(row, QStringLiteral("XH")) != ++number)
            setLine(row, QStringLiteral("XH"), number);
        ++row;
    }
    // Done on refusal as well, since lines may already have been removed and the grids must
    // follow.
    setRecalculating(true);
    Calculate();
    emit documentLoaded();
    if (refusal.isEmpty())
        return true;
    // `row` still points at the refused line: the loop ended before moving on, and the removals
    // came before it.
    setCurrentLine(row);
    warn(refusal);
    requestFocus(side == 1 ? documents::kFocusGrid : kFocusSecondGrid);
    return false;
}

// Checks from the cheap to the detailed: both sides filled, totals in balance, then each line. The
// totals are tested before `checkSideLines()` removes anything, so an unbalanced document keeps
// its empty lines for further typing.
void WriteOffModel::approve()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")) || !editable())
        return;
    // Judged to two decimals although lines are kept to four: a total of 0.004 counts as nothing
    // entered.
    const auto zero = [](double total) { return foundation::roundToDecimals(2, total) == 0; };
    const QString missing = QStringLiteral("还没有填写[本次核销金额]呢！");
    if (zero(m_total1)) {
        warn(missing);
        requestFocus(documents::kFocusGrid);
        return;
    }
    if (zero(m_total2)) {
        warn(missing);
        requestFocus(kFocusSecondGrid);
        return;
    }
    const WriteOffKind* kind = WriteOffKind::of(writeOffKind());
    if (!kind)
        return;
    // For example, 100 and 100 pass in 预收冲应收 as a difference of zero, and 100 and -100 pass in
    // 应收冲应收 as a sum of zero.
    if (!zero(kind->sumsToZero ? m_total1 + m_total2 : m_total1 - m_total2)) {
        warn(QStringLiteral("[本次核销金额]不平！"));
        return;
    }
    // Side 2 is not examined if side 1 is refused, so the clerk gets one message and one place to
    // go.
    if (!checkSideLines(1) || !checkSideLines(2))
        return;
    WriteKC(posting::StockDirection::Approve);
}

// Gives, for instance, 预收冲应收： for kind 0, and an empty text when the kind is not in the list.
QString WriteOffModel::summaryExtra() const
{
    const WriteOffKind* kind = WriteOffKind::of(writeOffKind());
    return kind ? kind->caption + QStringLiteral("：") : QString();
}

// Open items belong to a partner, so both sides are replaced and their amounts go with them. The
// date limit is worked out afresh for the document's date.
void WriteOffModel::afterPartnerStep()
{
    m_floor = YearFloor(db(), date());
    loadSide(1);
    loadSide(2);
}

void WriteOffModel::documentOpened()
{
    m_total1 = m_total2 = 0;
    // An invalid date makes `yearFloor()` work it out on first need, so merely opening a document
    // does not cost that query.
    m_floor = QDate();
    // Brings a stored number outside the list to the nearest valid one, such as 7 to 4, so that
    // the remembered choice can be used for a new document.
    if (!isNew())
        m_chosenKind = std::clamp(writeOffKind(), 0, static_cast<int>(WriteOffKind::all().size()) - 1);
}

// The signal lets the window clear its footers along with the totals.
void WriteOffModel::documentClosed()
{
    m_total1 = m_total2 = 0;
    m_floor = QDate();
    emit totalsChanged();
}

// A new write-off starts with the kind last chosen or last opened.
void WriteOffModel::newDocumentDefaults()
{
    setMaster(QStringLiteral("LX"), QString::number(m_chosenKind));
}

// Settles one line's item, or takes that back, depending on `direction`. Lines without an amount
// are stored too and have nothing to post. A kind that does not belong to the line's side raises
// `DbError`.
void WriteOffModel::postLine(int row, posting::StockDirection direction)
{
    const double amount = lineNumber(row, kLineAmount);
    if (std::abs(amount) < 1e-9)
        return;
    // The stored kind and line name the table written: only the groups of the line's side are known.
    const QString itemKind = lines().value(row, QStringLiteral("DJLX")).toString();
    const WriteOffKind* kind = storedKind(masterText(QStringLiteral("LX")));
    const OpenItemSource* source = kind ? kind->source(lineSide(row), itemKind) : nullptr;
    if (!source)
        throw foundation::DbError(QStringLiteral("单据类型[%1]无效！").arg(itemKind));
    // The amount is captured by value and compared with the outstanding amount handed to the
    // check, not with the line's `WJS`. If 100 was listed but 30 remain, an amount of 100 is
    // refused.
    SettleItemOf(db(), *source, masterText(QStringLiteral("DWBM")),
                 lines().value(row, QStringLiteral("DJID")).toString(), amount, direction,
                 [amount](double outstanding) {
                     // As stored now: another document may have settled the item since it was listed.
                     const bool wrongSign = outstanding >= 0 ? amount < 0 : amount > 0;
                     if (wrongSign || std::abs(amount) > std::abs(outstanding) + 1e-6)
                         throw foundation::DbError(kBeyondOutstanding);
                 });
}

// Moves the two partner balances of the kind by the same total and records it in `ZJE`. One total
// serves both, because approval requires the sides to balance. Kinds 3 and 4 name no balances and
// just get their `ZJE`.
void WriteOffModel::postDocument(posting::StockDirection direction)
{
    // The upper side's total of the lines as stored, which the walk has just settled.
    double total = 0;
    for (int row : sideRows(1))
        total += lineNumber(row, kLineAmount);
    total = amount4(total);
    const WriteOffKind* kind = storedKind(masterText(QStringLiteral("LX")));
    if (kind && !kind->balance1.isEmpty()) {
        const bool approve = direction == posting::StockDirection::Approve;
        posting::PartnerQuery partner(db(), masterText(QStringLiteral("DWBM")));
        // The flag is the opposite of `approve` for both balances, so undoing an approval moves
        // them back by the same total.
        posting::UpdatePartnerBalance(partner, kind->balance1, !approve, total, false);
        posting::UpdatePartnerBalance(partner, kind->balance2, !approve, total, true);
        if (partner.hasRow())
            partner.dataSet().writeChanges(db());
    }
    setAmount(QStringLiteral("ZJE"), total);
}

} // namespace settlement
