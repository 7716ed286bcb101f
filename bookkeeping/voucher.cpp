/*
 * Edits, checks and balances a manual voucher held by the shared document model, and looks up its
 * summaries, accounts and templates in the account set. Text typed into a cell goes to a phrase or
 * title lookup or to the base class's entry, and line fields are written through setLine. The two
 * totals are a cache that Calculate rebuilds, so code that writes amounts directly must call it
 * before footers, balancing or the balance check read them. The remembered summary and date live
 * in the model, not in the document, and so carry over from one voucher to the next.
 */
#include "bookkeeping/voucher.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/dialect.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

#include <algorithm>

using foundation::DataSet;
using foundation::DbError;
using foundation::prompter;

namespace bookkeeping {

namespace {

const QString kSummary = QStringLiteral("ZY");
const QString kAccount = QStringLiteral("KMBM");
const QString kDebit = QStringLiteral("JFJE");
const QString kCredit = QStringLiteral("DFJE");
/// The voucher windows keep at most this much of a full account name, as much as a template line holds.
constexpr int kFullNameLength = 50;

// Level runs from 1 to 3, giving KM1BM, KM2BM and KM3BM; callers keep it within that range.
QString pathField(int level)
{
    return QStringLiteral("KM%1BM").arg(level);
}

/// Amounts are compared as stored, to the cent: what the summation adds below that is noise.
double cents(double value)
{
    // Sums of doubles such as 0.1 + 0.2 - 0.3 leave a tiny remainder; rounded to two decimals it
    // becomes 0, so callers can test the result with == 0.
    return foundation::roundToDecimals(2, value);
}

} // namespace

documents::DocumentKind voucherKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("JZPZ");
    kind.caption = QStringLiteral("记帐凭证");
    kind.hasPartner = false;
    kind.hasWarehouse = false;
    kind.hasSettlement = false;
    kind.settlesOnDocument = false;
    kind.createsDefaultPartner = false;
    kind.startsWithDefaultPartner = false;
    kind.documentWord = QStringLiteral("该记帐凭证");
    return kind;
}

QString auxiliaryField(const QString& kind)
{
    if (kind == u"DW")
        return QStringLiteral("DWBM");
    if (kind == u"CK")
        return QStringLiteral("CKBM");
    if (kind == u"BM")
        return QStringLiteral("BMBM");
    if (kind == u"YG")
        return QStringLiteral("YGBM");
    // setAccount reads the empty name as "this title takes no auxiliary item" and then skips the
    // item picker.
    return {};
}

std::optional<QString> summaryForText(const QString& text)
{
    // An emptied summary is no search for every phrase.
    if (text.isEmpty())
        return text;
    foundation::Database& db = foundation::dm().accountSet();
    DataSet found;
    // The code must match exactly while the initials need only contain the text. Escaping makes a
    // typed % or _ count as an ordinary character instead of matching every phrase.
    found.open(
        db,
        QStringLiteral("select MC from BM_ZY where BM=:bm or ") +
            db.dialect().like(QStringLiteral("JP"), QStringLiteral(":p")),
        {{"bm", text}, {"p", QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%")}});
    if (found.rowCount() == 0)
        return text;
    if (found.rowCount() == 1)
        return found.value(0, QStringLiteral("MC")).toString();
    if (const auto chosen = foundation::pickers().ChooseCode(QStringLiteral("摘要"), text, QStringLiteral("BM_ZY")))
        return chosen->name;
    // A cancelled choice is kept apart from an empty summary: nullopt leaves the line as it was,
    // while an empty text clears it.
    return std::nullopt;
}

QList<TemplateNode> enabledTemplates()
{
    foundation::Database& db = foundation::dm().accountSet();
    QSqlQuery q =
        db.exec(QStringLiteral("select BM,MC from BM_PZMB where QY_FLAG=:on order by BM") + db.dialect().textOrder(),
                {{"on", QStringLiteral("T")}});
    QList<TemplateNode> nodes;
    while (q.next())
        nodes << TemplateNode{q.value(0).toString(), q.value(1).toString()};
    return nodes;
}

VoucherModel::VoucherModel(QObject* parent) : documents::DocumentModel(voucherKind(), parent) {}

// ------------------------------------------------------------------------------------------------
// Lines

void VoucherModel::setLineText(int row, const QString& field, const QString& text)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    // The field constants are upper case and compared exactly, so a name in another case would
    // miss the summary and account branches.
    const QString name = field.toUpper();
    setCurrentLine(row);
    if (name == kSummary) {
        summaryEntry(row, text);
        return;
    }
    if (name == kAccount) {
        accountEntry(row, text);
        return;
    }
    // The base class stores the amount first; summing before that would still count the cell's old
    // value.
    documents::DocumentModel::setLineText(row, name, text);
    if (name == kDebit || name == kCredit)
        Calculate();
}

int VoucherModel::appendLine()
{
    const int row = documents::DocumentModel::appendLine();
    // A negative row means the base class added no line, so there is nothing to fill and the
    // caller gets the same negative value.
    if (row >= 0)
        setLine(row, kSummary, m_summary);
    return row;
}

void VoucherModel::Calculate()
{
    // While recalculation is switched off, as during a template's line replacement, the totals
    // keep their old values and no signal goes out.
    if (!recalculating())
        return;
    m_debit = 0;
    m_credit = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        m_debit += lineNumber(row, kDebit);
        m_credit += lineNumber(row, kCredit);
    }
    emit totalsChanged();
}

QHash<QString, QString> VoucherModel::footers() const
{
    return {{kDebit, foundation::FormatAmount(12, 2, false, m_debit)},
            {kCredit, foundation::FormatAmount(12, 2, false, m_credit)}};
}

void VoucherModel::setSummary(int row, const QString& summary)
{
    setLine(row, kSummary, summary);
    // An emptied summary is remembered as well, so lines appended afterwards start without one.
    m_summary = summary;
}

void VoucherModel::summaryEntry(int row, const QString& text)
{
    try {
        if (const std::optional<QString> summary = summaryForText(text))
            setSummary(row, *summary);
    } catch (const DbError& e) {
        warn(e.message());
    }
}

void VoucherModel::chooseLineSummary(int row)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    setCurrentLine(row);
    if (const auto chosen =
            foundation::pickers().ChooseCode(QStringLiteral("摘要"), QString(), QStringLiteral("BM_ZY")))
        setSummary(row, chosen->name);
}

void VoucherModel::accountEntry(int row, const QString& text)
{
    DataSet found;
    try {
        // The class headings ("<<资产类>>") have no level and are no account to post to.
        found.open(db(), QStringLiteral("select * from BM_KM where BM=:bm and CC>=0"), {{"bm", text}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // The typed text itself is never written to the line. Only a single matching title fills it;
    // no match or several open the picker, and cancelling that leaves the former account in place.
    if (found.rowCount() == 1)
        setAccount(row, foundation::ChosenAccount{found.value(0, QStringLiteral("ID")).toString(),
                                                  found.value(0, QStringLiteral("QC")).toString(),
                                                  foundation::auxiliaryKindOf(found, 0)});
    else
        chooseLineAccount(row);
}

void VoucherModel::chooseLineAccount(int row)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    setCurrentLine(row);
    if (const auto chosen = foundation::pickers().ChooseAccount(QStringLiteral("1")))
        setAccount(row, *chosen);
}

void VoucherModel::setAccount(int row, const foundation::ChosenAccount& account)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    const QStringList codes = account.codes();
    // Path fields beyond the title's depth are cleared. With two codes KM1BM and KM2BM are filled
    // and KM3BM is emptied, so no level of the former account remains.
    const int depth = std::min<int>(int(codes.size()), 3);
    for (int level = 1; level <= 3; ++level)
        setLine(row, pathField(level), level <= depth ? codes.at(level - 1) : QString());
    const QString itemField = auxiliaryField(account.auxKind);
    // The former item has to be read before the loop below empties all four auxiliary fields, or
    // the picker would have nothing to preset. Emptying all four keeps a code of another kind from
    // staying behind when the account changes.
    const QString former = itemField.isEmpty() ? QString() : lines().value(row, itemField).toString();
    for (const QString& kind : {QStringLiteral("DW"), QStringLiteral("CK"), QStringLiteral("BM"), QStringLiteral("YG")})
        setLine(row, auxiliaryField(kind), QString());

    QString code = account.code();
    QString fullName = account.fullName;
    if (!itemField.isEmpty()) {
        const auto item = foundation::pickers().ChooseAuxItem(account.auxKind, former);
        if (item && !item->code.isEmpty()) {
            // For a first-level title with code 1131 and item C01, the line's account code becomes
            // 1131C01, and the same text goes into KM2BM as the next path level.
            code += item->code;
            fullName += QStringLiteral(" - ") + item->name + QStringLiteral("(") + item->code + QStringLiteral(")");
            // A third-level title has no path field left for its item: the line stays on the title's
            // path, and the ledgers find the item by its own field.
            if (depth < 3)
                setLine(row, pathField(depth + 1), code);
            setLine(row, itemField, item->code);
        }
    }
    setLine(row, kAccount, code);
    // The item's name and code stand at the end of the full name, so they are the first part lost
    // when it exceeds the limit.
    setLine(row, QStringLiteral("KMQC"), fullName.left(kFullNameLength));
}

void VoucherModel::autoBalance()
{
    if (!editable())
        return;
    // With debits of 500 and credits of 300 the difference is 200 and goes to the credit side;
    // with 100 and 300 it is -200 and goes to the debit side as 200.
    const double difference = cents(m_debit - m_credit);
    if (difference == 0)
        return;
    int row = -1;
    for (int i = 0; i < lines().rowCount() && row < 0; ++i)
        if (lineNumber(i, kDebit) == 0 && lineNumber(i, kCredit) == 0)
            row = i;
    if (row < 0)
        row = appendLine();
    if (row < 0)
        return;
    setCurrentLine(row);
    if (difference > 0)
        setLine(row, kCredit, difference);
    else
        setLine(row, kDebit, -difference);
    Calculate();
}

void VoucherModel::applyTemplate(const QString& code, const QString& caption)
{
    if (!isOpen())
        newDocument();
    if (!editable())
        return;
    DataSet templateLines;
    try {
        // The summary is set before any line is appended, because appendLine copies it into each
        // one; the template's lines supply only accounts and amounts.
        m_summary = db().scalar(QStringLiteral("select ZY from BM_PZMB where BM=:bm"), {{"bm", code}}).toString();
        templateLines.open(db(), QStringLiteral("select * from JZPZ_MB where BM=:bm order by XH"), {{"bm", code}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // A template without lines stops here, before the question, and the voucher's own lines stay.
    if (templateLines.rowCount() == 0)
        return;
    if (prompter().ask(QStringLiteral("提示"), QStringLiteral("您确信要使用[") + caption + QStringLiteral("]模板吗?"),
                       foundation::Buttons::YesNo, foundation::Answer::Yes) != foundation::Answer::Yes)
        return;
    // Recalculation stays off while lines are removed and added, so the totals are not summed on
    // half-replaced content. It must be on again before the Calculate below, which would otherwise
    // return at once.
    setRecalculating(false);
    while (lines().rowCount() > 0)
        deleteLine(lines().rowCount() - 1);
    for (int from = 0; from < templateLines.rowCount(); ++from) {
        const int row = appendLine();
        for (const char* field : {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC"})
            setLine(row, QString::fromLatin1(field), templateLines.value(from, QString::fromLatin1(field)).toString());
        for (const QString& amount : {kDebit, kCredit}) {
            const double value = cents(templateLines.value(from, amount).toDouble());
            // A zero amount is stored as an empty value rather than as 0.
            setLine(row, amount, value == 0 ? QVariant() : QVariant(value));
        }
    }
    setRecalculating(true);
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
}

// ------------------------------------------------------------------------------------------------
// Checks, approval

bool VoucherModel::setMasterText(const QString& field, const QString& text)
{
    if (!editable())
        return false;
    if (field.compare(u"FJS", Qt::CaseInsensitive) != 0)
        return documents::DocumentModel::setMasterText(field, text);
    foundation::NumericField count;
    count.name = QStringLiteral("FJS");
    count.decimals = 0;
    count.label = QStringLiteral("附件数量");
    // The count is checked and stored against row 0 of the master; true is returned for whatever
    // text was typed.
    foundation::CheckIntegerText(master(), 0, count, text);
    return true;
}

bool VoucherModel::CheckZB()
{
    if (!isOpen())
        return false;
    const QDateTime day(date(), QTime(0, 0));
    // RQ is brought to midnight of the document's date, and written only when it differs, so an
    // unchanged master is not touched.
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);
    if (masterText(QStringLiteral("PZZ")).trimmed().isEmpty()) {
        warn(QStringLiteral("还没有填写[凭证字]呢！"));
        requestFocus(QStringLiteral("PZZ"));
        return false;
    }
    return true;
}

bool VoucherModel::CheckMX()
{
    QString message;
    int stopped = -1;
    int row = 0;
    while (row < lines().rowCount()) {
        if (lines().value(row, kAccount).toString().isEmpty()) {
            // A line without an account is dropped even if it holds amounts. The row index stays
            // put, because the next line moves into the freed place.
            lines().remove(row);
            continue;
        }
        const double debit = lineNumber(row, kDebit);
        const double credit = lineNumber(row, kCredit);
        // Of several failures the later check's message is the one shown.
        if (debit == 0 && credit == 0)
            message = QStringLiteral("当前行的借方或贷方金额还没有填写呢！");
        if (debit != 0 && credit != 0)
            message = QStringLiteral("当前行的借方和贷方金额同时不为零是错误的！");
        if (lines().value(row, kSummary).toString().isEmpty())
            message = QStringLiteral("当前行[摘要]还没有填写呢！");
        if (!message.isEmpty()) {
            stopped = row;
            break;
        }
        // Numbers close up after removals: when the second of three lines is dropped, the third
        // gets XH 2.
        if (lineNumber(row, QStringLiteral("XH")) != row + 1)
            setLine(row, QStringLiteral("XH"), row + 1);
        if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
            setLine(row, QStringLiteral("ID"), currentNumber());
        ++row;
    }
    // Dropped lines may have carried amounts, so the totals are rebuilt before they are compared.
    // The balance is judged only when every line passed, which keeps a line's own message from
    // being replaced.
    Calculate();
    if (stopped < 0 && cents(m_debit - m_credit) != 0)
        message = QStringLiteral("借方和贷方金额合计不相等！");
    // An empty voucher balances at 0 against 0, so it needs a test of its own.
    if (message.isEmpty() && lines().rowCount() == 0)
        message = QStringLiteral("还没有填写记帐凭证明细呢！");
    if (message.isEmpty()) {
        // Removed lines can leave the current line past the end, so it is moved back to the last
        // one.
        if (currentLine() >= lines().rowCount())
            setCurrentLine(lines().rowCount() - 1);
        return true;
    }
    if (stopped >= 0)
        setCurrentLine(stopped);
    else if (currentLine() >= lines().rowCount())
        setCurrentLine(std::max(0, lines().rowCount() - 1));
    warn(message);
    requestFocus(documents::kFocusGrid);
    return false;
}

void VoucherModel::approve()
{
    saveAndApprove();
}

void VoucherModel::unapprove()
{
    if (!isApproved())
        return;
    // The origin is tested before the right, so a machine voucher is refused with its own message
    // whatever rights the user has.
    if (masterText(QStringLiteral("DJLX")) != kManualOrigin) {
        warn(QStringLiteral("该凭证是机制凭证,不能在此取消审核！"));
        return;
    }
    if (foundation::LacksDocumentRight(kind().code, QStringLiteral("Not OK")))
        return;
    // This class's postLine and postDocument are empty, so the withdrawal moves no stock or
    // balance through them.
    WriteKC(posting::StockDirection::Withdraw);
}

// ------------------------------------------------------------------------------------------------
// Opening

void VoucherModel::documentOpened()
{
    // A new voucher keeps the date the window shows: the working date, or the voucher's shown last.
    if (isNew())
        m_pickerDate = date();
}

void VoucherModel::newDocumentDefaults()
{
    setMaster(QStringLiteral("PZZ"), QStringLiteral("记帐"));
    setMaster(QStringLiteral("FJS"), 1);
    setMaster(QStringLiteral("DJLX"), kManualOrigin);
    // Until a new voucher has been opened on this model the date is invalid, and the date already
    // set on the document stands. Otherwise both the document's date and RQ are set, since CheckZB
    // expects them to agree.
    if (m_pickerDate.isValid()) {
        setDate(m_pickerDate);
        setMaster(QStringLiteral("RQ"), QDateTime(m_pickerDate, QTime(0, 0)));
    }
}

void VoucherModel::documentClosed()
{
    // Only the totals are cleared; the remembered summary and date stay for the next voucher.
    m_debit = 0;
    m_credit = 0;
    emit totalsChanged();
}

} // namespace bookkeeping
