/*
 * Keeps the opening balance document of the accounts as a tree stored in flat lines: `KMID` is a
 * line's path and `FL` the path of its parent. An amount set on a line raises the data set's
 * change signal, which leads to `rollUp`; that recomputes the line's opening balance and carries
 * the sums up to the top account. `m_rolling` holds this chain back while the code itself writes
 * amounts, and `m_inserting` lets lines be added only through `appendAccountLine`. The trial
 * balance reads the finished top lines, and `fetch` fills sub-accounts from approved opening
 * documents.
 */
#include "inventory/opening_account_balances.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"

#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kPath = QStringLiteral("KMID");
const QString kParent = QStringLiteral("FL");
const QString kName = QStringLiteral("KMMC");
// Parent value of a top account; the climb in `rollUp` ends there.
const QString kTopParent = QStringLiteral("*");
const QString kDebit = QStringLiteral("借");
const QString kStock = QStringLiteral("库存商品");

/// Where the fetch puts an account's opening amounts: the partner item kind of the same name (or the
/// opening stock) into the side the account keeps its balance on.
struct FetchTarget
{
    const char* name;
    const char* column;
};
constexpr FetchTarget kFetchTargets[] = {
    {"应收账款", "NC_JF"}, {"应付账款", "NC_DF"}, {"预收账款", "NC_DF"}, {"预付账款", "NC_JF"}, {"库存商品", "NC_JF"},
};

// Amount cells show nothing instead of 0, so a zero is stored as a null value.
QVariant blankWhenZero(double value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

} // namespace

// Callers compare the result with exactly 0, so the rounding is needed: 0.3 - 0.1 - 0.2 in doubles
// leaves about -0.00000000000000003, which would otherwise count as out of balance.
double TrialBalance::difference() const
{
    return foundation::roundToDecimals(2, assets - liabilities - equity);
}

QString TrialBalance::text(double value)
{
    return foundation::FormatAmount(12, 2, false, value);
}

OpeningAccountBalancesModel::OpeningAccountBalancesModel(QObject* parent)
    : OpeningDocumentModel(openingAccountKind(), QStringLiteral("RQ,ID"), true, parent)
{
    // In code order, whatever the engine's collation: a child follows its parent.
    lines().sort(kPath);
    connect(&lines(), &DataSet::valueChanged, this, &OpeningAccountBalancesModel::onLineChanged);
}

documents::DocumentKind OpeningAccountBalancesModel::openingAccountKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("QCKMD");
    kind.caption = QStringLiteral("期初会计科目余额单");
    kind.hasPartner = false;
    kind.hasWarehouse = false;
    kind.hasSettlement = false;
    kind.startsWithDefaultPartner = false;
    kind.createsDefaultPartner = false;
    kind.lineKey = kPath;
    return kind;
}

const QStringList& OpeningAccountBalancesModel::amountColumns()
{
    static const QStringList columns = {QStringLiteral("NC_JF"), QStringLiteral("NC_DF"), QStringLiteral("LJ_JF"),
                                        QStringLiteral("LJ_DF")};
    return columns;
}

// Built from the two halves of the column name: "NC_JF" gives "本年年初(借方)" and "LJ_DF" gives
// "本年累计(贷方)".
QString OpeningAccountBalancesModel::amountLabel(const QString& column)
{
    const QString name = column.toUpper();
    const QString period = name.startsWith(u"NC") ? QStringLiteral("本年年初") : QStringLiteral("本年累计");
    return period + (name.endsWith(u"JF") ? QStringLiteral("(借方)") : QStringLiteral("(贷方)"));
}

// One handler serves the four amount columns; the hook passes the field's name along, so the
// handler knows which column was typed into.
void OpeningAccountBalancesModel::FormCreate()
{
    OpeningDocumentModel::FormCreate();
    for (const QString& column : amountColumns()) {
        foundation::NumericField field;
        field.name = column;
        field.label = amountLabel(column);
        lineHooks().attach(field, [this](DataSet&, int row, const foundation::NumericField& typed,
                                         const QString& text) { SQL_MXNC_JFSetText(row, typed.name, text); });
    }
}

// ------------------------------------------------------------------------------------------------
// Lines

int OpeningAccountBalancesModel::appendLine()
{
    // Refuses with -1 unless `appendAccountLine` is at work, because a line without path and
    // parent would have no place in the tree.
    return m_inserting ? OpeningDocumentModel::appendLine() : -1;
}

// The flag is raised for the one call only, so a later plain `appendLine` is refused again. The
// new row stands wherever the base class put it; callers sort afterwards. Returns a negative row
// when nothing was added.
int OpeningAccountBalancesModel::appendAccountLine(const AccountLine& account)
{
    m_inserting = true;
    const int row = appendLine();
    m_inserting = false;
    if (row < 0)
        return row;
    setLine(row, kPath, account.path);
    setLine(row, QStringLiteral("KMBM"), account.code);
    setLine(row, kName, account.name);
    setLine(row, QStringLiteral("FX"), account.direction);
    setLine(row, kParent, account.parent);
    return row;
}

// A new document starts with one line for each enabled account. The name is indented by four
// spaces per level, so `CC` 2 puts eight spaces in front; `lineName` trims them off again for
// messages.
void OpeningAccountBalancesModel::newDocumentDefaults()
{
    setMaster(QStringLiteral("ZY"), QStringLiteral("期初会计科目余额"));
    DataSet accounts;
    accounts.open(db(), QStringLiteral("select ID,BM,MC,FL,FX,CC from BM_KM where QY_FLAG='T' order by ID") +
                            db().dialect().textOrder());
    for (int i = 0; i < accounts.rowCount(); ++i) {
        const auto field = [&](const char* name) { return accounts.value(i, QString::fromLatin1(name)); };
        appendAccountLine({field("ID").toString(), field("BM").toString(),
                           QString(4 * field("CC").toInt(), u' ') + field("MC").toString(), field("FX").toString(),
                           field("FL").toString()});
    }
    lines().sort(kPath);
}

// The order matters: blanking an amount triggers the roll-up while the line still knows its
// parent. Once the row is gone, no change signal would correct the sums above it.
bool OpeningAccountBalancesModel::deleteLine(int row)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return false;
    // Blanked one by one, each rolled up, so the parents lose the line's share.
    for (const QString& column : amountColumns())
        setLine(row, column, QVariant());
    return OpeningDocumentModel::deleteLine(row);
}

// Needs no more than an open document and stores the date. Whether the balances agree is asked
// separately in `confirmApproval`.
bool OpeningAccountBalancesModel::CheckZB()
{
    if (!isOpen())
        return false;
    writeDate();
    return true;
}

QString OpeningAccountBalancesModel::lineName(int row)
{
    return row >= 0 && row < lines().rowCount() ? lines().value(row, kName).toString().trimmed() : QString();
}

// Accepts an amount for an account without children only, since a parent's amount is the sum of
// its children and the next roll-up would overwrite it. Returns false, with the cell unchanged,
// when the text, the account or the query fails.
bool OpeningAccountBalancesModel::SQL_MXNC_JFSetText(int row, const QString& field, const QString& text)
{
    const QString column = field.toUpper();
    if (!editable() || row < 0 || row >= lines().rowCount() || !amountColumns().contains(column))
        return false;
    setCurrentLine(row);
    foundation::NumericField numeric;
    numeric.name = column;
    numeric.decimals = 2;
    numeric.label = amountLabel(column);
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    try {
        // Children are looked for in the account table, not among the lines, so an account whose
        // children are absent from this document still counts as a parent.
        const QVariant child = db().scalar(QStringLiteral("select 1 from BM_KM where FL=:fl") + db().dialect().limit(1),
                                           {{"fl", lines().value(row, kPath)}});
        if (!child.isNull()) {
            warn(QStringLiteral("非末级科目，不能直接填写数字！"));
            return false;
        }
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    // Text that is no number but passed the check above is taken as 0 and so blanks the cell.
    const double value = foundation::IsNumber(text) ? text.trimmed().toDouble() : 0.0;
    setLine(row, column, blankWhenZero(value));
    return true;
}

// Writes made by `rollUp` and `fetch` come through here too; without the `m_rolling` test each of
// them would start a climb of its own. The balance columns are not amount columns and are ignored.
void OpeningAccountBalancesModel::onLineChanged(int row, int field)
{
    const QString column = lines().fieldNames().value(field).toUpper();
    if (!m_rolling && editable() && amountColumns().contains(column))
        rollUp(row, column);
}

// Nets year start and accumulated amounts, then writes the result to one side and blanks the
// other; a zero blanks both. For a credit account with 500 in `NC_DF` and 200 in `LJ_JF`, `own` is
// -300, the balance 300, and `YE_DF` gets 300. With 700 in `LJ_JF` the balance is -200 and `YE_JF`
// gets 200.
void OpeningAccountBalancesModel::openingBalance(int row)
{
    const auto amount = [&](const char* column) { return lineNumber(row, QString::fromLatin1(column)); };
    const bool debit = lines().value(row, QStringLiteral("FX")).toString() == kDebit;
    const double own = amount("NC_JF") + amount("LJ_JF") - amount("NC_DF") - amount("LJ_DF");
    const double balance = debit ? own : -own;
    // A debit balance of a credit account and a credit balance of a debit account show on the other side.
    const bool onDebitSide = debit == (balance > 0);
    const QString name = lineName(row);
    QVariant debitSide;
    QVariant creditSide;
    if (balance != 0) {
        const QString label =
            name + (onDebitSide ? QStringLiteral("-期初余额(借方)") : QStringLiteral("-期初余额(贷方)"));
        (onDebitSide ? debitSide : creditSide) = foundation::RoundMoney(label, std::abs(balance));
    }
    setLine(row, QStringLiteral("YE_JF"), debitSide);
    setLine(row, QStringLiteral("YE_DF"), creditSide);
}

// Climbs from the changed line to the top for one column. Each pass first settles the current
// line's balance, then replaces the parent's amount with the sum of its direct children: lines of
// 100 and 50 give the parent 150, and the next pass computes its balance from that.
void OpeningAccountBalancesModel::rollUp(int row, const QString& column)
{
    if (m_rolling)
        return;
    m_rolling = true;
    const QString label = amountLabel(column);
    int current = row;
    while (current >= 0) {
        openingBalance(current);
        const QString parent = lines().value(current, kParent).toString();
        if (parent == kTopParent)
            break;
        double sum = 0;
        for (int other = 0; other < lines().rowCount(); ++other)
            if (lines().value(other, kParent).toString() == parent)
                sum += lineNumber(other, column);
        // When the parent has no line in the document, `locate` gives a negative row and the climb
        // ends early.
        current = lines().locate(kPath, parent);
        if (current >= 0)
            setLine(current, column, blankWhenZero(foundation::RoundMoney(lineName(current) + u'-' + label, sum)));
    }
    m_rolling = false;
}

// ------------------------------------------------------------------------------------------------
// Trial balance and approval

TrialBalance OpeningAccountBalancesModel::trialBalance()
{
    TrialBalance result;
    const auto net = [this](const char* path, bool debit) {
        const int row = lines().locate(kPath, QString::fromLatin1(path));
        if (row < 0)
            return 0.0;
        const double d = lineNumber(row, QStringLiteral("YE_JF")) - lineNumber(row, QStringLiteral("YE_DF"));
        return debit ? d : -d;
    };
    result.assets = net("1", true);
    result.liabilities = net("2", false);
    result.equity = net("3", false);
    return result;
}

void OpeningAccountBalancesModel::showTrialBalance()
{
    if (!editable())
        return;
    if (trialBalance().difference() == 0)
        inform(QStringLiteral("恭喜您，期初会计科目余额平衡！"));
    else
        warn(QStringLiteral("期初会计科目余额不平,请认真核对！"));
}

// An unbalanced document can still be approved, but only by an explicit yes; the question defaults
// to no.
bool OpeningAccountBalancesModel::confirmApproval()
{
    if (trialBalance().difference() == 0)
        return true;
    return foundation::prompter().ask(QStringLiteral("提示："), QStringLiteral("期初余额不平,您确信要审核通过吗?"),
                                      foundation::Buttons::YesNo, foundation::Answer::No) == foundation::Answer::Yes;
}

// ------------------------------------------------------------------------------------------------
// Fetch from the opening documents

QString OpeningAccountBalancesModel::fetchName()
{
    if (!isOpen() || currentLine() < 0 || currentLine() >= lines().rowCount())
        return QString();
    const QString name = lines().value(currentLine(), kName).toString();
    return !name.isEmpty() && QStringLiteral("应收账款,应付账款,预收账款,预付账款,库存商品").contains(name) ? name
                                                                                                            : QString();
}

QString OpeningAccountBalancesModel::fetchCaption()
{
    const QString name = fetchName();
    if (name.isEmpty())
        return QString();
    return (name == kStock ? QStringLiteral("从[期初商品库存单]中提取期初[")
                           : QStringLiteral("从[期初往来余额单]中提取期初[")) +
           name + u']';
}

// Brings approved totals into the sub-accounts of the current account: stock amounts per warehouse
// for "库存商品", open amounts per partner for the other four. The target column comes from
// `kFetchTargets`, and without one nothing happens.
void OpeningAccountBalancesModel::fetch()
{
    if (!editable())
        return;
    const QString name = fetchName();
    QString column;
    for (const FetchTarget& target : kFetchTargets)
        if (name == QString::fromUtf8(target.name))
            column = QString::fromLatin1(target.column);
    if (column.isEmpty())
        return;
    const bool stock = name == kStock;
    // This flag of the account tells whether it keeps sub-accounts by warehouse or by partner.
    const QString auxFlag = stock ? QStringLiteral("FZ_CK") : QStringLiteral("FZ_DW");
    DataSet account;
    DataSet sources;
    try {
        account.open(db(), QStringLiteral("select ID,BM,FX,CC,") + auxFlag + QStringLiteral(" from BM_KM where BM=:bm"),
                     {{"bm", foundation::GetAccountCodeByName(name)}});
        if (account.rowCount() == 0)
            return;
        if (stock)
            sources.open(db(), QStringLiteral("select CKBM,CKMC,sum(ZJE) as ZJE from QCKCD_ZB where SH='T' "
                                              "group by CKBM,CKMC"));
        else
            sources.open(db(),
                         QStringLiteral("select M.DWBM,M.DWMC,sum(M.WJS) as WJS from QCWLD_ZB Z,QCWLD_MX M "
                                        "where Z.ID=M.ID and Z.SH='T' and M.KXLX=:kind group by M.DWBM,M.DWMC"),
                         {{"kind", name}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    const QString id = account.value(0, QStringLiteral("ID")).toString();
    const QString code = account.value(0, QStringLiteral("BM")).toString();
    const bool keepsSubAccounts = account.value(0, auxFlag).toString() == u"T";
    const int level = account.value(0, QStringLiteral("CC")).toInt();
    const QString direction = stock ? kDebit : account.value(0, QStringLiteral("FX")).toString();

    // The roll-up waits until every sub-account holds its total, then runs once.
    m_rolling = true;
    QString lastPath;
    // Both queries return code, name and total in that order, so the loop reads them by position.
    for (int i = 0; i < sources.rowCount(); ++i) {
        const QString itemCode = sources.value(i, 0).toString();
        // Sub-account path made of the account's path, a comma, and the account code joined with
        // the item code: path "1,1122", code "1122" and partner "007" give "1,1122,1122007".
        const QString path = id + u',' + code + itemCode;
        int row = lines().locate(kPath, path);
        if (row < 0) {
            // An account without this subdivision gets no new lines; a total is then stored only
            // where a line with that path already exists.
            if (!keepsSubAccounts)
                continue;
            row = appendAccountLine({path, code + itemCode,
                                     QString(4 * (level + 1), u' ') + sources.value(i, 1).toString(), direction, id});
            setLine(row, stock ? QStringLiteral("CKBM") : QStringLiteral("DWBM"), itemCode);
        }
        setLine(row, column, blankWhenZero(foundation::roundToDecimals(2, sources.value(i, 2).toDouble())));
        // Called directly because the change signal is ignored while `m_rolling` is set.
        openingBalance(row);
        lastPath = path;
    }
    // Must be reset before the call below, as `rollUp` returns at once while it is set. One climb
    // is enough, since the filled lines share the same parent and its sum covers them all.
    m_rolling = false;
    if (!lastPath.isEmpty())
        rollUp(lines().locate(kPath, lastPath), column);
    sortAndLocate(id);
}

// Sorting moves rows, so the line is found again by its path and not by an earlier row number. The
// signal is sent even when the path is not found.
void OpeningAccountBalancesModel::sortAndLocate(const QString& path)
{
    lines().sort(kPath);
    const int row = lines().locate(kPath, path);
    if (row >= 0)
        setCurrentLine(row);
    emit documentLoaded();
}

// ------------------------------------------------------------------------------------------------
// Quick-locate tree

const QList<AccountNode>& OpeningAccountBalancesModel::classNodes()
{
    static const QList<AccountNode> nodes = {
        {QStringLiteral("1"), QStringLiteral("1.资产类")}, {QStringLiteral("2"), QStringLiteral("2.负债类")},
        {QStringLiteral("3"), QStringLiteral("3.权益类")}, {QStringLiteral("4"), QStringLiteral("4.成本类")},
        {QStringLiteral("5"), QStringLiteral("5.损益类")},
    };
    return nodes;
}

// Selects the account's line, or adds the line from the account table when the document lacks it.
// `QY_FLAG` is not tested here, so an account left out of a new document for being disabled can
// still be brought in.
void OpeningAccountBalancesModel::locateAccount(const QString& key)
{
    if (!isOpen() || key == u"%")
        return;
    if (const int row = lines().locate(kPath, key); row >= 0) {
        setCurrentLine(row);
        return;
    }
    DataSet account;
    try {
        account.open(db(), QStringLiteral("select ID,BM,MC,FL,FX,CC from BM_KM where ID=:id"), {{"id", key}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    if (account.rowCount() == 0)
        return;
    const auto field = [&](const char* name) { return account.value(0, QString::fromLatin1(name)); };
    if (appendAccountLine({field("ID").toString(), field("BM").toString(),
                           QString(4 * field("CC").toInt(), u' ') + field("MC").toString(), field("FX").toString(),
                           field("FL").toString()}) >= 0)
        sortAndLocate(key);
}

// An empty list means an account without children, while `nullopt` means the query failed. The
// node key is the child's path, which can be passed back in to read the next level.
std::optional<QList<AccountNode>> OpeningAccountBalancesModel::childAccounts(const QString& key) const
{
    const auto outcome = foundation::reportFailure(QStringLiteral("提示："), [&] {
        QList<AccountNode> children;
        QSqlQuery q = db().exec(QStringLiteral("select BM,MC,ID from BM_KM where FL=:fl order by BM") +
                                    db().dialect().textOrder(),
                                {{"fl", key}});
        while (q.next())
            children << AccountNode{q.value(2).toString(), q.value(0).toString() + u'.' + q.value(1).toString()};
        return children;
    });
    if (!outcome)
        return std::nullopt;
    return *outcome;
}

} // namespace inventory
