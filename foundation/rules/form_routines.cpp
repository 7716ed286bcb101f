/*
 * Serves windows with report periods, look-up lists, code checks, default texts and file times.
 * The list loaders share one path: open a query on the current account set, change the rows in
 * memory (indented names, an extra row, added opening sums), then commit the data set's changes so
 * that HasPendingChanges does not take the display edits for user input. Session state comes from
 * the data module's context: the operator, the default warehouse, which LoadWarehouseList may also
 * set, and the working date. A failed query reaches the caller as DbError, except in
 * GetNameByCode, which logs it and returns an empty name.
 */
#include "foundation/rules/form_routines.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSqlQuery>

namespace foundation {
namespace {

// Receives the refused table names and the failed name look-ups, cases in which the caller sees
// only an empty or false result.
Q_LOGGING_CATEGORY(lcForms, "korrin.forms")

const QString kAllCode = QStringLiteral("%");
const QString kAllName = QStringLiteral("全部");

// A null, non-numeric or negative level counts as 0 and gives no blanks; level 2 at 4 blanks per
// level gives 8.
QString indent(const QVariant& level, int blanksPerLevel)
{
    return QString(qMax(0, level.toInt()) * blanksPerLevel, u' ');
}

/// Prefixes every `MC` with blanks for its level `CC`.
void indentNames(DataSet& set, int blanksPerLevel)
{
    // Both columns are needed; a query that lacks either one keeps its names as they are.
    const int mc = set.fieldIndex(QStringLiteral("MC"));
    const int cc = set.fieldIndex(QStringLiteral("CC"));
    if (mc < 0 || cc < 0)
        return;
    // The blanks are put in front of whatever `MC` holds now, so this may run only once after each
    // open; a second pass would indent again.
    for (int row = 0; row < set.rowCount(); ++row)
        set.setValue(row, mc, indent(set.value(row, cc), blanksPerLevel) + set.value(row, mc).toString());
}

void appendAllRow(DataSet& set)
{
    // The row is filled before the sort, because sorting may move it and make the index `row`
    // stale.
    const int row = set.append();
    set.setValue(row, QStringLiteral("BM"), kAllCode);
    set.setValue(row, QStringLiteral("MC"), kAllName);
    set.sort(QStringLiteral("BM"));
}

/// The opening-balance lines of one account title, summed over the documents of the year.
struct OpeningSums
{
    QString direction;
    double ncJf = 0, ncDf = 0, ljJf = 0, ljDf = 0, yeJf = 0, yeDf = 0;
};

/// Adds `amount` to a numeric field of the row, the field's null counting as 0.
void addTo(DataSet& set, int row, const QString& field, double amount)
{
    // A field that the query did not select is skipped. Rounding to 4 places keeps binary residue
    // out of the row: 0.1 + 0.2 is stored as 0.3.
    const int f = set.fieldIndex(field);
    if (f >= 0)
        set.setValue(row, f, roundToDecimals(4, set.value(row, f).toDouble() + amount));
}

/// Replaces a field with a balance that is not 0.
void setBalance(DataSet& set, int row, const QString& field, double balance)
{
    // Rounding comes before the test against 0, so a residue such as 0.00001 counts as no balance
    // and the field keeps the value it was opened with.
    const double rounded = roundToDecimals(4, balance);
    const int f = set.fieldIndex(field);
    if (f >= 0 && rounded != 0)
        set.setValue(row, f, rounded);
}

// Adds up the approved lines (`SH` = "T") of the year's documents per `KMID`. The sums are formed
// here and not in SQL, so the columns are read by position and must stay in step with the select
// list.
QHash<QString, OpeningSums> openingSums(Database& db, int year)
{
    const QString sql = QStringLiteral("select M.KMID,M.KMBM,M.FX,M.NC_JF,M.NC_DF,M.LJ_JF,M.LJ_DF,M.YE_JF,M.YE_DF "
                                       "from QCKMD_ZB Z,QCKMD_MX M where Z.ID=M.ID and ") +
                        db.dialect().datePart(DatePart::Year, QStringLiteral("Z.RQ")) +
                        QStringLiteral("=:year and Z.SH=:sh");
    QSqlQuery q = db.exec(sql, {{"year", year}, {"sh", QStringLiteral("T")}});
    QHash<QString, OpeningSums> sums;
    while (q.next()) {
        // The first line of a title creates an entry with all sums at 0; later lines add to it.
        // Null amounts read as 0.
        OpeningSums& s = sums[q.value(0).toString()];
        // The side is overwritten by each line, so the lines of one title are expected to agree on
        // `FX`.
        s.direction = q.value(2).toString();
        s.ncJf += q.value(3).toDouble();
        s.ncDf += q.value(4).toDouble();
        s.ljJf += q.value(5).toDouble();
        s.ljDf += q.value(6).toDouble();
        s.yeJf += q.value(7).toDouble();
        s.yeDf += q.value(8).toDouble();
    }
    return sums;
}

} // namespace

// These texts are also the keys that periodRange compares with, so a name changed here must be
// changed there too. The first entry has no branch there and therefore gives no range.
const QStringList& periodNames()
{
    static const QStringList names = {
        QStringLiteral("时段选择"), QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("前天"),
        QStringLiteral("本周"),     QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"),
        QStringLiteral("上旬"),     QStringLiteral("中旬"), QStringLiteral("下旬"), QStringLiteral("近七天"),
        QStringLiteral("近一个月"), QStringLiteral("今年"), QStringLiteral("去年"),
    };
    return names;
}

// Example for the branches below: when `day` is Wednesday the 15th, `weekday` is 3 and `monday` is
// the 13th.
std::optional<DateRange> periodRange(const QString& period, const QDate& day)
{
    if (!day.isValid())
        return std::nullopt;
    const int weekday = day.dayOfWeek(); // Monday 1 … Sunday 7
    const QDate monthStart(day.year(), day.month(), 1);
    const QDate monday = day.addDays(1 - weekday);
    if (period == u"今天")
        return DateRange{day, day};
    if (period == u"昨天")
        return DateRange{day.addDays(-1), day.addDays(-1)};
    if (period == u"前天")
        return DateRange{day.addDays(-2), day.addDays(-2)};
    // The current week, month and year end at `day` and not at their last calendar day.
    if (period == u"本周")
        return DateRange{monday, day};
    // For Wednesday the 15th this gives Monday the 6th to Sunday the 12th.
    if (period == u"上周")
        return DateRange{monday.addDays(-7), day.addDays(-weekday)};
    if (period == u"本月")
        return DateRange{monthStart, day};
    // Counting back from the first of the month avoids any question of month length: one day
    // before it is the last day of the previous month, across a year's end as well.
    if (period == u"上月")
        return DateRange{monthStart.addMonths(-1), monthStart.addDays(-1)};
    // The three parts of the month are days 1 to 10, 11 to 20 and 21 to the month's end. They do
    // not depend on where `day` lies in the month, so a range may reach past it.
    if (period == u"上旬")
        return DateRange{monthStart, monthStart.addDays(9)};
    if (period == u"中旬")
        return DateRange{monthStart.addDays(10), monthStart.addDays(19)};
    if (period == u"下旬")
        return DateRange{monthStart.addDays(20), QDate(day.year(), day.month(), day.daysInMonth())};
    if (period == u"近七天")
        return DateRange{day.addDays(-7), day};
    if (period == u"近一个月")
        return DateRange{day.addDays(-30), day};
    if (period == u"今年")
        return DateRange{QDate(day.year(), 1, 1), day};
    if (period == u"去年")
        return DateRange{QDate(day.year() - 1, 1, 1), QDate(day.year() - 1, 12, 31)};
    return std::nullopt;
}

QStringList distinctItems(const QString& selectText, const Params& params)
{
    QSqlQuery q = dm().accountSet().exec(QStringLiteral("select distinct ") + selectText, params);
    QStringList items;
    while (q.next()) {
        const QString value = q.value(0).toString();
        if (!value.isEmpty())
            items << value;
    }
    return items;
}

QString GetNameByCode(const QString& table, const QString& code)
{
    // Only a null code returns early; an empty but non-null code is still looked up.
    if (code.isNull())
        return {};
    // A table name cannot be bound as a parameter and becomes part of the statement, so it is
    // checked before the text is built.
    if (!isPlainIdentifier(table)) {
        qCWarning(lcForms) << "GetNameByCode: refused table name" << table;
        return {};
    }
    try {
        Database& db = dm().accountSet();
        return db
            .scalar(QStringLiteral("select MC from ") + db.dialect().identifier(table) +
                        QStringLiteral(" where BM=:bm"),
                    {{"bm", code}})
            .toString();
    } catch (const DbError& e) {
        // The caller cannot tell a failed query from a code without a row, as both give an empty
        // name.
        qCWarning(lcForms) << "GetNameByCode:" << e.message();
        return {};
    }
}

QString GetAccountCodeByName(const QString& name)
{
    // The wildcard stands only in front, so "现金" finds "库存现金" but not "现金流量". The name is escaped
    // before the wildcard is added, and the order by `ID` settles which of several matches is
    // taken.
    Database& db = dm().accountSet();
    const QString sql = QStringLiteral("select KMBM from GG_KM where ") +
                        db.dialect().like(QStringLiteral("KMMC"), QStringLiteral(":mc")) +
                        QStringLiteral(" order by ID") + db.dialect().limit(1);
    return db.scalar(sql, {{"mc", u'%' + Dialect::escapeLike(name)}}).toString();
}

void OpenEmployeeList(DataSet& employees)
{
    Database& db = dm().accountSet();
    employees.open(db,
                   QStringLiteral("select BM,MC from BM_YG where QY_FLAG=:flag order by BM") + db.dialect().textOrder(),
                   {{"flag", QStringLiteral("T")}});
    const OperatorContext& c = dm().context();
    if (c.isAdministrator()) {
        // The row is added after the query's ordering and no sort follows, so it is not placed by
        // code.
        const int row = employees.append();
        employees.setValue(row, QStringLiteral("BM"), c.operatorCode);
        employees.setValue(row, QStringLiteral("MC"), c.operatorName);
    }
    // The list is only looked up: the added row must never count as a change.
    employees.commitChanges();
}

void LoadWarehouseList(DataSet& warehouses, const QString& mode)
{
    Database& db = dm().accountSet();
    // `MZ` repeats the name because indentNames changes `MC`; code that needs the name without
    // blanks reads `MZ`.
    QString sql = QStringLiteral("select BM_CK.*,BM_CK.MC as MZ from BM_CK where QY_FLAG=:flag");
    Params params{{"flag", QStringLiteral("T")}};
    if (mode != u"QX" && mode != u"DR") {
        // The clause brings its own leading "and" and its own parameters. Both must be added
        // together, and before the "order by" is appended.
        const SqlClause scope = WarehouseScopeClause(QStringLiteral("BM"), QStringLiteral("and"));
        sql += scope.text;
        params += scope.params;
    }
    sql += QStringLiteral(" order by BM") + db.dialect().textOrder();
    warehouses.open(db, sql, params);
    OperatorContext& c = dm().context();
    // Must run before appendAllRow: the added row "%" could sort to the front and would then
    // become the default warehouse.
    if (c.defaultWarehouse.isEmpty() && warehouses.rowCount() > 0)
        c.defaultWarehouse = warehouses.value(0, QStringLiteral("BM")).toString();
    indentNames(warehouses, 4);
    if (mode == u"ALL")
        appendAllRow(warehouses);
    warehouses.commitChanges();
}

void IndentCodeList(DataSet& codes, const QString& sql, const QString& mode, const Params& params)
{
    // `sql` should deliver `MC` and `CC` for the indentation, and `BM` as well when `mode` is
    // "ALL".
    codes.open(dm().accountSet(), sql, params);
    indentNames(codes, 4);
    if (mode == u"ALL")
        appendAllRow(codes);
    codes.commitChanges();
}

void LoadAccountOpeningBalances(DataSet& accounts, const QString& sql, const QString& mode, int year,
                                const Params& params)
{
    Database& db = dm().accountSet();
    accounts.open(db, sql, params);
    if (mode == u"fc")
        indentNames(accounts, 2);
    if (year != 0) {
        QHash<QString, int> rowOfId;
        // Runs backwards because insert replaces an earlier entry: when an `ID` occurs in several
        // rows, the first of them is the one that stays and receives the sums.
        for (int row = accounts.rowCount() - 1; row >= 0; --row)
            rowOfId.insert(accounts.value(row, QStringLiteral("ID")).toString(), row);
        // Several approved documents of one year add up; their summed values give the balances.
        const QHash<QString, OpeningSums> sums = openingSums(db, year);
        for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
            const auto found = rowOfId.constFind(it.key());
            // The sums cover all titles of the year, while the caller's query may have selected
            // only some of them.
            if (found == rowOfId.cend())
                continue;
            const int row = *found;
            const OpeningSums& s = it.value();
            addTo(accounts, row, QStringLiteral("NC_JF"), s.ncJf);
            addTo(accounts, row, QStringLiteral("NC_DF"), s.ncDf);
            addTo(accounts, row, QStringLiteral("LJ_JF"), s.ljJf);
            addTo(accounts, row, QStringLiteral("LJ_DF"), s.ljDf);
            // Any side other than "借" is treated as credit. With sums of 500 debit and 120 credit,
            // a "借" title gets 380 and any other title -380. The balances come from the document
            // sums alone, not from the fields increased above.
            const bool debit = s.direction == u"借";
            setBalance(accounts, row, QStringLiteral("NC"), debit ? s.ncJf - s.ncDf : s.ncDf - s.ncJf);
            setBalance(accounts, row, QStringLiteral("YE"), debit ? s.yeJf - s.yeDf : s.yeDf - s.yeJf);
        }
    }
    // The balances are for reading only; nothing of this may ever be written back.
    accounts.commitChanges();
}

QString ConditionToWhere(const QString& condition)
{
    // Trimming comes first, since leading blanks would otherwise hide the "and" from the test of
    // the first three characters. "and SH='T'" becomes " where  SH='T'".
    QString text = condition.trimmed();
    if (text.isEmpty())
        return {};
    if (text.left(3).compare(u"and", Qt::CaseInsensitive) == 0)
        text.remove(0, 3);
    return QStringLiteral(" where ") + text;
}

QString StripTableAliases(const QString& condition)
{
    // A plain, case-sensitive text replacement: "Z.RQ=:d and M.KMID=:k" becomes "RQ=:d and
    // KMID=:k". The condition should not contain these letter pairs in other names or in literals.
    QString text = condition;
    return text.remove(QStringLiteral("Z.")).remove(QStringLiteral("M."));
}

void SetDefaultSummary(const QString& documentType, DataSet& master, const QString& extra)
{
    Database& db = dm().accountSet();
    const QString sql = QStringLiteral("select FullName from GG_PZ where ") +
                        db.dialect().like(QStringLiteral("ShortName"), QStringLiteral(":code")) +
                        QStringLiteral(" order by ID") + db.dialect().limit(1);
    QSqlQuery q = db.exec(sql, {{"code", Dialect::escapeLike(documentType) + u'%'}});
    // The master needs a row and a `ZY` field; otherwise it is left untouched, just as when no
    // kind matches.
    if (!q.next() || master.rowCount() == 0 || !master.hasField(QStringLiteral("ZY")))
        return;
    // Removes the character wherever it occurs, not just at the end. "销售单" with the extra text "A"
    // gives "销售[A]".
    QString summary = q.value(0).toString().remove(u'单');
    if (!extra.isEmpty())
        summary += u'[' + extra + u']';
    master.setValue(0, QStringLiteral("ZY"), summary);
}

bool CodeExists(const QString& table, const QString& code)
{
    if (!isPlainIdentifier(table)) {
        qCWarning(lcForms) << "CodeExists: refused table name" << table;
        return false;
    }
    Database& db = dm().accountSet();
    // Selects the constant 1 and not a column, so a null result can only mean that no row matched.
    const QVariant found = db.scalar(QStringLiteral("select 1 from ") + db.dialect().identifier(table) +
                                         QStringLiteral(" where BM=:bm") + db.dialect().limit(1),
                                     {{"bm", code}});
    if (found.isNull())
        return false;
    // The message is shown here, so a caller that gets true need not warn the user again.
    prompter().message(QStringLiteral("提示："), QStringLiteral("该编码已存在!"), MessageIcon::Warning);
    return true;
}

bool HasPendingChanges(const DataSet& query)
{
    return query.hasPendingChanges();
}

QList<CustomField> readCustomFields()
{
    QSqlQuery q = dm().accountSet().exec(QStringLiteral("select MC,LX,KD,XSW,SM from GG_ZD order by XH"));
    QList<CustomField> fields;
    while (q.next()) {
        CustomField f;
        const QString type = q.value(1).toString();
        // The type is settled before anything is stored; a row of another type is dropped by the
        // `continue` and never reaches the list. Null widths and decimals read as 0.
        if (type == u"字符型")
            f.kind = CustomField::Kind::Text;
        else if (type == u"数值型")
            f.kind = CustomField::Kind::Number;
        else
            continue;
        f.name = q.value(0).toString();
        f.width = q.value(2).toInt();
        f.decimals = q.value(3).toInt();
        f.caption = q.value(4).toString();
        fields << f;
    }
    return fields;
}

QString TodayYmd()
{
    // Uses the working date of the session, which need not be the computer's date.
    return FormatDateYmd(dm().context().workingDate);
}

QString FormatDateYmd(const QDate& date)
{
    // An invalid date gives an empty text. Texts of this form sort in date order.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QDateTime GetFileDate(const QString& path, FileTimeKind kind)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QDateTime time;
    switch (kind) {
    case FileTimeKind::Creation:
        // An invalid birth time means that none is available, and the last write time takes its
        // place.
        time = info.birthTime();
        if (!time.isValid())
            time = info.lastModified();
        break;
    case FileTimeKind::LastWrite:
        time = info.lastModified();
        break;
    case FileTimeKind::LastAccess:
        time = info.lastRead();
        break;
    }
    // Covers the times without a substitute, such as a last access time that cannot be had.
    if (!time.isValid())
        return {};
    time = time.toLocalTime();
    const QTime t = time.time();
    // 12:30:47 becomes 12:30:46. Milliseconds are dropped too, so a time to be compared with this
    // one must be rounded the same way.
    time.setTime(QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
    return time;
}

bool CopyFileIfAbsent(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        return false;
    // QFile::copy never replaces an existing file, so a target made meanwhile is kept as well.
    return QFile::copy(source, target);
}

} // namespace foundation
