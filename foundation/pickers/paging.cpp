/*
 * Builds and runs the statements that show long lists page by page, turns filter items and typed
 * text into SQL conditions or row tests, and reads category trees. `OpenPage` keeps the edge keys
 * and the row count of the loaded page in the caller's `PageState`, so the same state must be
 * passed again for the next page to start from them. `pageAfterMove` gives the page number to put
 * into that state, and `pagerView` reads the state after the load. Filters start as a
 * `FilterTerm`, from which `likeCondition` makes SQL and `likeFilter` a test on loaded rows, both
 * with the same wildcards.
 */
#include "foundation/pickers/paging.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace foundation {
namespace {

QString parenthesised(const QString& condition)
{
    return QLatin1Char('(') + condition.trimmed() + QLatin1Char(')');
}

/// The regular expression of a LIKE pattern, anchored at both ends.
QRegularExpression likeExpression(const QString& pattern)
{
    QString re;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // An escaped character is taken literally and skipped by the inner increment: `5\%%`
        // becomes a literal "5%" followed by anything. The length test lets a backslash at the
        // very end stand for itself instead of reading past the pattern.
        if (c == u'\\' && i + 1 < pattern.size())
            re += QRegularExpression::escape(QString(pattern.at(++i)));
        else if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole value, as LIKE does; without it "01%" would also
    // match "A01". The dot option lets "%" run across line breaks.
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

const QString kPageSizeKey = QStringLiteral("PageSize");

} // namespace

// Each side gets its own brackets, so an `or` inside one cannot reach into the other. The
// parameter lists are simply appended, so the two conditions need different parameter names.
Condition joinConditions(const Condition& a, const Condition& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {parenthesised(a.sql) + QStringLiteral(" and ") + parenthesised(b.sql), a.params + b.params};
}

// Page 1 is a plain limited select. A later page takes the keys of all pages before it, finds the
// largest and reads on from there: page 3 of size 20 selects the first 40 keys and starts after
// the 40th. The keys must be unique, because rows sharing the key at a page edge would be skipped.
// A size of 0 or less gives the whole list.
QString pageStatement(const Dialect& dialect, const PageSource& source, const QString& condition, int pageSize,
                      int pageNumber)
{
    const bool paged = pageSize > 0;
    const bool hasCondition = !condition.trimmed().isEmpty();
    // Keys are codes: compared, ordered and taken as the maximum as plain text on both engines.
    const QString key = source.key + dialect.textOrder();
    QStringList lines;
    lines << QStringLiteral("select ") + source.fields + QStringLiteral(" from ") + source.from;
    if (hasCondition)
        lines << QStringLiteral("where ") + parenthesised(condition);
    if (paged && pageNumber > 1) {
        lines << (hasCondition ? QStringLiteral("and") : QStringLiteral("where"));
        lines << QStringLiteral("(") + key + QStringLiteral(">(select max(ID) from");
        lines << QStringLiteral("(select ") + key + QStringLiteral(" as ID from ") + source.from;
        // The inner select needs the same condition as the outer one; otherwise it would count off
        // rows that the list does not show, and the page would start at the wrong key. The
        // condition's named parameters therefore occur twice in the statement.
        if (hasCondition)
            lines << QStringLiteral("where ") + parenthesised(condition);
        // The order inside the nested select decides which keys the limit keeps, so it must be the
        // same as the order of the list.
        lines << QStringLiteral("order by ") + key + dialect.limit(pageSize * (pageNumber - 1)) +
                     QStringLiteral(") as T))");
    }
    lines << QStringLiteral("order by ") + key + (paged ? dialect.limit(pageSize) : QString());
    return lines.join(QLatin1Char('\n'));
}

QString countStatement(const PageSource& source, const QString& condition)
{
    QString sql = QStringLiteral("select count(*) from ") + source.from;
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral("\nwhere ") + parenthesised(condition);
    return sql;
}

namespace {

/// The key's name as a loaded field: the column without its table alias.
QString keyField(const PageSource& source)
{
    // "a.BM" gives "BM"; a key without an alias is returned as it is.
    return source.key.section(QLatin1Char('.'), -1).trimmed();
}

/// Where a page begins that is found from the keys of the page loaded before: the first key of the
/// page, or the key the page follows.
struct Seek
{
    // `After` fits a key from the page before, `AtOrAfter` a key that belongs to the wanted page
    // itself.
    enum class From { After, AtOrAfter } from;
    QVariant key;
};

/// The rows of the list from a seek, `pageSize` of them in key order. The seek key goes in as
/// `page_key`; the condition's own parameters stay as they are.
QString seekStatement(const Dialect& dialect, const PageSource& source, const QString& condition, const Seek& seek,
                      int pageSize)
{
    const QString key = source.key + dialect.textOrder();
    QString sql =
        QStringLiteral("select ") + source.fields + QStringLiteral(" from ") + source.from + QStringLiteral("\nwhere ");
    // The condition is bracketed because the key comparison follows with `and`; an `or` in it
    // would otherwise bring in rows from before the seek key.
    if (!condition.trimmed().isEmpty())
        sql += parenthesised(condition) + QStringLiteral(" and ");
    sql += key + (seek.from == Seek::From::After ? QStringLiteral(">") : QStringLiteral(">=")) +
           QStringLiteral(":page_key\norder by ") + key + dialect.limit(pageSize);
    return sql;
}

/// The smallest of the `count` keys that come last in key order among the rows under the condition
/// (below `below` when given): where the page that ends there begins. Null when there are none.
QVariant firstOfLastKeys(Database& db, const PageSource& source, const Condition& condition, int count,
                         const QVariant& below)
{
    // The keys are read backwards from the end, limited to `count`, and the smallest of those is
    // the start of the page. For keys 1 to 6, a count of 2 and `below` 5, the inner select gives 4
    // and 3, and the result is 3. With fewer than `count` keys left, the smallest of them all is
    // returned.
    const QString key = source.key + db.dialect().textOrder();
    QStringList terms;
    if (!condition.isEmpty())
        terms << parenthesised(condition.sql);
    Params params = condition.params;
    if (below.isValid()) {
        terms << key + QStringLiteral("<:page_key");
        params << Param("page_key", below);
    }
    QString sql = QStringLiteral("select min(K) from (select ") + key + QStringLiteral(" as K from ") + source.from;
    if (!terms.isEmpty())
        sql += QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by ") + key + QStringLiteral(" desc") + db.dialect().limit(count) +
           QStringLiteral(") as T");
    return db.scalar(sql, params);
}

// Two loads count as the same list only when source, key, fields, condition and parameter values
// all agree. The parts are joined by a control character that is unlikely in SQL text, so that
// neighbouring parts do not run together.
QString listSignature(const PageSource& source, const Condition& condition)
{
    QStringList parts = {source.from, source.key, source.fields, condition.sql};
    for (const Param& p : condition.params)
        parts << p.name + u'=' + p.value.toString();
    return parts.join(QChar(0x1f));
}

} // namespace

// Loads the page `state.pageNumber` and then brings the state up to date. The state is changed
// only after the rows are open, so an exception from the open leaves it describing the page loaded
// before.
void OpenPage(DataSet& query, const PageSource& source, const Condition& condition, PageState& state)
{
    Database& db = dm().accountSet();
    // A negative size would read as "no limit" inside the nested page query on SQLite.
    const int pageSize = std::max(0, state.pageSize);
    // The page size belongs to this signature because the edge keys depend on it. The signature
    // for the count leaves it out, since another page size does not change the number of rows.
    const QString list = listSignature(source, condition) + QChar(0x1f) + QString::number(pageSize);

    // A page next to the one loaded before, or the last page, begins at a key found from the keys
    // that page showed or from the end of the list: neither reads the keys of every page before it.
    std::optional<Seek> seek;
    // Stored keys are of use only for the same list and size, and only if the last load had rows
    // with a key. Page 1 needs no key and goes to `pageStatement`.
    if (pageSize > 0 && state.pageNumber > 1 && state.loadedList == list && state.lastKey.isValid()) {
        if (state.pageNumber == state.loadedPage + 1) {
            seek = Seek{Seek::From::After, state.lastKey};
        } else if (state.pageNumber == state.loadedPage) {
            // Loading the same page again starts at its old first key, that key included, so rows
            // added before it do not shift the page.
            seek = Seek{Seek::From::AtOrAfter, state.firstKey};
        } else if (state.pageNumber == state.loadedPage - 1) {
            // Going back, the first key of the loaded page is the upper bound, and the wanted page
            // is made of the `pageSize` keys just below it.
            const QVariant first = firstOfLastKeys(db, source, condition, pageSize, state.firstKey);
            // With no key found there is no seek, and the page is read through `pageStatement`
            // instead.
            if (!first.isNull())
                seek = Seek{Seek::From::AtOrAfter, first};
        } else if (state.pageNumber == state.pageCount && state.countedList == listSignature(source, condition)) {
            // The last page is seldom full, so its length comes from the count: 45 rows in pages
            // of 20 make 3 pages, and 45 - 2 * 20 leaves 5 rows. That is why the branch asks for a
            // count made for this very list.
            const int onLastPage = state.recordCount - (state.pageCount - 1) * pageSize;
            const QVariant first =
                onLastPage > 0 ? firstOfLastKeys(db, source, condition, onLastPage, QVariant()) : QVariant();
            if (!first.isNull())
                seek = Seek{Seek::From::AtOrAfter, first};
        }
    }
    if (seek) {
        Params params = condition.params;
        // The name `page_key` is reserved for the seek; a condition passed in must not use it for
        // a parameter of its own.
        params << Param("page_key", seek->key);
        query.open(db, seekStatement(db.dialect(), source, condition.sql, *seek, pageSize), params);
    } else {
        query.open(db, pageStatement(db.dialect(), source, condition.sql, pageSize, state.pageNumber),
                   condition.params);
    }

    const int keyIndex = query.fieldIndex(keyField(source));
    state.loadedList = list;
    state.loadedPage = state.pageNumber;
    // When the key is not among the loaded fields, both edge keys stay invalid, and the next load
    // falls back to `pageStatement`.
    state.firstKey = keyIndex >= 0 && query.rowCount() > 0 ? query.value(0, keyIndex) : QVariant();
    state.lastKey = keyIndex >= 0 && query.rowCount() > 0 ? query.value(query.rowCount() - 1, keyIndex) : QVariant();
    // An empty page resets the counts and forgets which list was counted, so the next load that
    // finds rows counts again.
    if (query.rowCount() == 0) {
        state.pageCount = 0;
        state.recordCount = 0;
        state.countedList.clear();
        return;
    }
    if (pageSize == 0)
        return;
    // The rows under the condition are counted once for a list (and again on its first page).
    const QString counted = listSignature(source, condition);
    // Moving through the pages keeps the old count, which saves a query per page; going to page 1
    // refreshes it.
    if (state.pageNumber == 1 || state.countedList != counted) {
        state.recordCount = db.scalar(countStatement(source, condition.sql), condition.params).toInt();
        state.countedList = counted;
    }
    // Rounds up without floating point: 45 rows in pages of 20 give 64 / 20 = 3, and 40 rows give
    // 59 / 20 = 2.
    state.pageCount = (state.recordCount + pageSize - 1) / pageSize;
}

// Without paging the default view is returned. With one page or none, the label is shown but no
// button is switched on.
PagerView pagerView(const PageState& s)
{
    PagerView view;
    if (s.pageSize <= 0)
        return view;
    view.labelVisible = true;
    view.label = QStringLiteral("第%1页 共%2页 记录总数：%3").arg(s.pageNumber).arg(s.pageCount).arg(s.recordCount);
    if (s.pageCount <= 1)
        return view;
    const bool notFirst = s.pageNumber != 1;
    const bool notLast = s.pageNumber != s.pageCount;
    view.first = notFirst;
    view.prior = notFirst;
    view.next = notLast;
    view.last = notLast;
    return view;
}

int pageAfterMove(const PageState& state, PageMove move)
{
    int page = 1;
    switch (move) {
    case PageMove::First:
        page = 1;
        break;
    case PageMove::Prior:
        page = state.pageNumber - 1;
        break;
    case PageMove::Next:
        page = state.pageNumber + 1;
        break;
    case PageMove::Last:
        page = state.pageCount;
        break;
    }
    // Keeps the page at 1 or above: back from page 1 would be 0, and the last page of an empty
    // list is 0 too. There is no upper bound here; `pagerView` switches the next button off on the
    // last page.
    return std::max(1, page);
}

// " 20 " gives 20; text that is no whole number, zero or a negative number gives 0, which stands
// for no paging.
int pageSizeFromText(const QString& text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    return ok && size > 0 ? size : 0;
}

int cappedPageSize(int pageSize, bool forcePage, int cap)
{
    pageSize = std::max(0, pageSize);
    if (!forcePage)
        return pageSize;
    cap = std::max(0, cap);
    // Under forced paging a size of 0 would mean the whole list, so it takes the cap as well. With
    // a cap of 50, both 0 and 80 give 50, while 30 stays 30.
    return pageSize == 0 || pageSize > cap ? cap : pageSize;
}

int loadPageSize(const PageSizeSetting& setting)
{
    const int stored = defaultIni().readInt(setting.section, kPageSizeKey, 0);
    const OperatorContext& c = dm().context();
    // Cap numbers count from 1 and the array from 0, hence the subtraction below. A number outside
    // the array means that this list has no cap.
    const bool capped = setting.capNumber >= 1 && setting.capNumber <= static_cast<int>(c.pageSizes.size());
    if (!capped)
        return std::max(0, stored);
    return cappedPageSize(stored, c.forcePage, c.pageSizes[static_cast<size_t>(setting.capNumber - 1)]);
}

void savePageSize(const PageSizeSetting& setting, int pageSize)
{
    IniFile& ini = defaultIni();
    // The chosen size is stored without the cap; `loadPageSize` applies the cap at each load, so a
    // later change of the cap takes effect on sizes already stored.
    ini.writeInt(setting.section, kPageSizeKey, std::max(0, pageSize));
    ini.save();
}

// The caption-to-column pairs are the same for every mode. The mode decides only which captions
// are offered and which columns the "all" item searches.
FilterItems partnerFilterItems(int mode)
{
    FilterItems items;
    items.captions = {kFilterAll,
                      QStringLiteral("编码"),
                      QStringLiteral("名称"),
                      QStringLiteral("地址"),
                      QStringLiteral("电话"),
                      QStringLiteral("手机"),
                      QStringLiteral("传真"),
                      QStringLiteral("简拼")};
    items.columns = {
        {QStringLiteral("编码"), QStringLiteral("BM")},   {QStringLiteral("名称"), QStringLiteral("MC")},
        {QStringLiteral("地址"), QStringLiteral("DZ")},   {QStringLiteral("电话"), QStringLiteral("DH")},
        {QStringLiteral("手机"), QStringLiteral("SJ")},   {QStringLiteral("传真"), QStringLiteral("CZ")},
        {QStringLiteral("简拼"), QStringLiteral("JP")},   {QStringLiteral("生日"), QStringLiteral("SR")},
        {QStringLiteral("卡号"), QStringLiteral("CARD")}, {QStringLiteral("状态"), QStringLiteral("STATE")}};
    items.allColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("DZ"), QStringLiteral("DH"),
                        QStringLiteral("SJ"), QStringLiteral("CZ"), QStringLiteral("JP")};
    if (mode == 1) {
        items.captions << QStringLiteral("卡号") << QStringLiteral("状态");
        items.allColumns << QStringLiteral("CARD") << QStringLiteral("STATE");
    } else if (mode == 2) {
        items.captions << QStringLiteral("生日");
        items.allColumns << QStringLiteral("SR");
    }
    return items;
}

// The first three attribute captions stand for the columns `SX01` to `SX03`. The "all" item
// searches these columns whatever their captions say.
FilterItems productFilterItems(const std::array<QString, 4>& attributeCaptions)
{
    FilterItems items;
    items.captions = {kFilterAll,
                      QStringLiteral("编码"),
                      QStringLiteral("条码"),
                      QStringLiteral("名称"),
                      QStringLiteral("简拼"),
                      attributeCaptions[0],
                      attributeCaptions[1],
                      attributeCaptions[2],
                      QStringLiteral("货位编号")};
    // The fixed items come first, so an attribute captioned like one of them searches its column.
    items.columns = {
        {QStringLiteral("编码"), QStringLiteral("BM")},       {QStringLiteral("条码"), QStringLiteral("TM")},
        {QStringLiteral("名称"), QStringLiteral("MC")},       {QStringLiteral("简拼"), QStringLiteral("JP")},
        {QStringLiteral("货位编号"), QStringLiteral("HWBH")}, {attributeCaptions[0], QStringLiteral("SX01")},
        {attributeCaptions[1], QStringLiteral("SX02")},       {attributeCaptions[2], QStringLiteral("SX03")}};
    items.allColumns = {QStringLiteral("BM"),   QStringLiteral("TM"),   QStringLiteral("MC"),   QStringLiteral("JP"),
                        QStringLiteral("SX01"), QStringLiteral("SX02"), QStringLiteral("SX03"), QStringLiteral("HWBH")};
    return items;
}

// An empty text or a caption without a column gives an empty term, which the callers treat as no
// filter. A typed `a\b` gives the pattern `%a\\b%`.
FilterTerm filterTerm(const FilterItems& items, const QString& item, const QString& text)
{
    FilterTerm term;
    if (text.isEmpty())
        return term;
    if (item == kFilterAll) {
        term.columns = items.allColumns;
    } else {
        for (const auto& [caption, column] : items.columns) {
            if (caption == item) {
                term.columns = {column};
                // The first pair with the caption wins, so the order of the pairs decides between
                // equal captions.
                break;
            }
        }
    }
    if (term.columns.isEmpty())
        return term;
    // "%" and "_" stay wildcards as typed; only the escape character itself is made literal.
    QString typed = text;
    typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    term.pattern = QLatin1Char('%') + typed + QLatin1Char('%');
    return term;
}

// Every column gets a parameter of its own with the same pattern, named by prefix and index: the
// prefix "f" over two columns gives `f0` and `f1`. The terms are joined by `or` without outer
// brackets, so whoever adds an `and` has to bracket the result. An empty term gives an empty
// condition.
Condition likeCondition(const Dialect& dialect, const FilterTerm& term, const QString& alias,
                        const QString& paramPrefix)
{
    Condition condition;
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QStringList parts;
    for (qsizetype i = 0; i < term.columns.size(); ++i) {
        const QString name = paramPrefix + QString::number(i);
        parts << dialect.like(prefix + term.columns.at(i), QLatin1Char(':') + name);
        condition.params << Param(name, term.pattern);
    }
    condition.sql = parts.join(QStringLiteral(" or "));
    return condition;
}

bool likeMatches(const QString& value, const QString& pattern)
{
    return likeExpression(pattern).match(value).hasMatch();
}

DataSet::Filter likeFilter(const FilterTerm& term)
{
    if (term.isEmpty())
        return {};
    // Columns and the expression are captured by value: the pattern is translated once, not for
    // each row, and the filter does not depend on the term still existing.
    return [columns = term.columns, expression = likeExpression(term.pattern)](const RowRef& row) {
        return std::any_of(columns.cbegin(), columns.cend(), [&](const QString& column) {
            const QVariant value = row.value(column);
            // A null value never matches, not even a pattern of "%" alone, just as in SQL.
            return !value.isNull() && expression.match(value.toString()).hasMatch();
        });
    };
}

Condition PartnerFilterCondition(const QString& item, const QString& text, const QString& alias, int mode)
{
    return likeCondition(dm().accountSet().dialect(), filterTerm(partnerFilterItems(mode), item, text), alias);
}

Condition ProductFilterCondition(const QString& item, const QString& text, const QString& alias)
{
    return likeCondition(dm().accountSet().dialect(),
                         filterTerm(productFilterItems(dm().context().attributeCaptions), item, text), alias);
}

void FilterPartners(const QString& item, const QString& text, DataSet& query, int kind)
{
    Database& db = dm().accountSet();
    const Condition filter = PartnerFilterCondition(item, text, {}, 0);
    QStringList lines{QStringLiteral("select * from BM_WLDW where DWLX=:dwlx")};
    // The brackets keep the type condition in force for each of the alternatives in the filter.
    if (!filter.isEmpty())
        lines << QStringLiteral("and (") + filter.sql + QLatin1Char(')');
    lines << QStringLiteral("order by BM") + db.dialect().textOrder();
    query.open(db, lines.join(QLatin1Char('\n')), Params{{"dwlx", kind}} + filter.params);
}

void FilterProducts(const QString& item, const QString& text, DataSet& query, int mode)
{
    const FilterTerm term = filterTerm(productFilterItems(dm().context().attributeCaptions), item, text);
    // Mode 1 narrows the rows already loaded and reads nothing from the database; before the query
    // has fields there is nothing to narrow. Any other mode runs a new select.
    if (mode == 1) {
        if (query.fieldCount() > 0)
            query.setFilter(likeFilter(term));
        return;
    }
    Database& db = dm().accountSet();
    const Condition filter = likeCondition(db.dialect(), term);
    QStringList lines{QStringLiteral("select * from BM_SP")};
    if (!filter.isEmpty())
        lines << QStringLiteral("where ") + filter.sql;
    // At most 50 products are read, the first ones in code order, so a wide filter does not show
    // every match.
    lines << QStringLiteral("order by BM") + db.dialect().textOrder() + db.dialect().limit(50);
    query.open(db, lines.join(QLatin1Char('\n')), filter.params);
}

namespace {

QList<CategoryNode> readCategories(Database& db, const QString& sql, const Params& params)
{
    QList<CategoryNode> nodes;
    QSqlQuery query = db.exec(sql, params);
    while (query.next()) {
        const QString code = query.value(0).toString();
        // The shown text is the code, a dot and the name, such as "01.第一类". Only the first two
        // columns are used; further ones in the select are ignored.
        nodes.append({code, code + QLatin1Char('.') + query.value(1).toString()});
    }
    return nodes;
}

/// The rows of a code table under one parent code, enabled only when asked, in code order; `columns`
/// start with the code and the name.
QList<CategoryNode> categoriesUnder(Database& db, const QString& columns, const QString& table,
                                    const QString& parentCode, bool enabledOnly)
{
    QStringList lines{QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                      QStringLiteral(" where FL=:fl")};
    Params params{{"fl", parentCode}};
    if (enabledOnly) {
        lines << QStringLiteral("and QY_FLAG=:qy");
        params << Param("qy", QStringLiteral("T"));
    }
    lines << QStringLiteral("order by BM") + db.dialect().textOrder();
    return readCategories(db, lines.join(QLatin1Char('\n')), params);
}

} // namespace

QList<CategoryNode> topCategories(const QString& table, bool enabledOnly)
{
    Q_ASSERT(isPlainIdentifier(table));
    // The table name becomes part of the SQL text, so anything but a plain identifier gives an
    // empty list before a statement is built. The assertion above has no effect in release builds.
    if (!isPlainIdentifier(table))
        return {};
    Database& db = dm().accountSet();
    // Top-level rows hold "*" as their parent code in `FL`.
    const QString top = QStringLiteral("*");
    QList<CategoryNode> nodes = categoriesUnder(db, QStringLiteral("BM,MC,FL,QY_FLAG"), table, top, enabledOnly);
    if (nodes.isEmpty()) {
        // A new account set starts with one category; a table that refuses the row stays as it is.
        db.tryExec(
            QStringLiteral("insert into ") + table + QStringLiteral(" (BM,MC,QY_FLAG,FL) values (:bm,:mc,:qy,:fl)"),
            {{"bm", QStringLiteral("01")}, {"mc", QStringLiteral("第一类")}, {"qy", QStringLiteral("T")}, {"fl", top}});
        // Read again rather than built from the inserted values, so the result shows what the
        // table holds whether the insert went through or not.
        nodes = categoriesUnder(db, QStringLiteral("BM,MC,FL,QY_FLAG"), table, top, enabledOnly);
    }
    return nodes;
}

QList<CategoryNode> childCategories(const QString& table, const QString& parentCode, bool enabledOnly)
{
    Q_ASSERT(isPlainIdentifier(table));
    if (!isPlainIdentifier(table))
        return {};
    return categoriesUnder(dm().accountSet(), QStringLiteral("BM,MC"), table, parentCode, enabledOnly);
}

QList<CategoryNode> unsortedCategories()
{
    Database& db = dm().accountSet();
    // Categories used by products but missing from the category table, so they can be sorted out.
    QSqlQuery query = db.exec(QStringLiteral("select distinct coalesce(LB,'')") + db.dialect().textOrder() +
                              QStringLiteral(" as LB from BM_SP\nwhere LB not in (select BM from BM_SPLB) or LB is "
                                             "null\norder by LB"));
    QList<CategoryNode> nodes;
    while (query.next()) {
        QString code = query.value(0).toString();
        if (code.isEmpty())
            code = QStringLiteral("??");
        else if (code == u"%")
            code = QStringLiteral("@@");
        nodes.append({code, code + QStringLiteral(".请归类")});
    }
    return nodes;
}

Result<CategoryTree> readCategoryTree(const QString& table, int mode)
{
    // Both reads run inside one guarded call, so a failure in the second gives a failed result and
    // not half a tree. Mode 0 includes disabled categories, any other mode leaves them out, and
    // only mode 1 adds the unsorted ones.
    return reportFailure(QStringLiteral("提示："), [&] {
        CategoryTree tree;
        tree.top = topCategories(table, mode != 0);
        if (mode == 1)
            tree.unsorted = unsortedCategories();
        return tree;
    });
}

Result<QList<CategoryNode>> readChildCategories(const QString& table, const QString& parentCode, bool enabledOnly)
{
    return reportFailure(QStringLiteral("提示："), [&] { return childCategories(table, parentCode, enabledOnly); });
}

} // namespace foundation
