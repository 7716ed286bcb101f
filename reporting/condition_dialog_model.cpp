/*
 * Turns the conditions an operator defines for a report into one parameterised SQL fragment and
 * keeps them per operator and report key. CreateForReport() comes first: it reads the items on
 * offer and then the kept conditions, which are checked against those items. The entry fields and
 * lookups then fill the state that addCondition() turns into rows, and accept() returns the
 * fragment and stores the rows. Column names, table names and operators enter the SQL as text and
 * are therefore checked against patterns, the catalogue or fixed lists, while values are bound as
 * parameters.
 */
#include "reporting/condition_dialog_model.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <optional>

namespace reporting {

using foundation::Database;
using foundation::DataSet;
using foundation::DbError;
using foundation::Param;
using foundation::Params;
using foundation::SqlClause;

namespace {

// Stands in for a blank report key, and is also the key of the templates that readItems() matches
// with a caller's query fields.
const QString kPublic = QStringLiteral("PUBLIC");
const QString kNotice = QStringLiteral("提示：");
// The date texts built in addCondition() must keep this shape, because conditionClause() parses
// them with it and refuses anything else.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

/// "alias.column" with one of the aliases the report queries use.
const QRegularExpression& aliasedColumn()
{
    // The whole text must match: "Z.SL" passes and yields "SL" as second capture, "Z.SL+1" does
    // not.
    static const QRegularExpression re(QStringLiteral("^([ZMJWSL])\\.([A-Za-z][A-Za-z0-9_]*)$"));
    return re;
}

// The shape a name must have before it is put into SQL unquoted: "BM_CK" passes, "BM CK" and "1BM"
// do not.
const QRegularExpression& plainName()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re;
}

// Parses with a decimal point whatever the system's locale: " 12.5 " gives 12.5, while "12,5" and
// blank text give no value.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return value;
}

/// The Lookup1 list: each element up to a ";" split at its first "-"; text after the last ";" is not
/// an element.
QList<std::pair<QString, QString>> fixedChoices(const QString& list)
{
    QList<std::pair<QString, QString>> choices;
    QStringList parts = list.split(QLatin1Char(';'));
    // Splitting yields at least one part even for empty text, so there is always a last one to
    // drop. "1-A;2-B-C;x" leaves ("1","A") and ("2","B-C").
    parts.removeLast();
    for (const QString& part : parts) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        // An element without a dash has a name but no code; it is listed, but addCondition()
        // refuses it.
        if (dash < 0)
            choices.append({QString(), part});
        else
            choices.append({part.left(dash), part.mid(dash + 1)});
    }
    return choices;
}

// Serves as the list of permitted operators: conditionClause() writes the stored operator of
// numbers and dates into the SQL text, so it must be one of these.
QStringList operatorsOf(ConditionEntry entry, int lookupLevel)
{
    switch (entry) {
    case ConditionEntry::Lookup:
        return {lookupLevel == 4 ? QStringLiteral("属于") : QStringLiteral("=")};
    case ConditionEntry::Partner:
    case ConditionEntry::Product:
        return {QStringLiteral("=")};
    case ConditionEntry::Numeric:
        return {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
    case ConditionEntry::Text:
        return {QStringLiteral("包含")};
    case ConditionEntry::Date:
        return {QStringLiteral(">="), QStringLiteral("<=")};
    }
    return {};
}

} // namespace

// The kind is compared with case. An unknown one gives no entry, and itemIsSafe() then leaves the
// item out.
std::optional<ConditionEntry> ConditionItem::entry() const
{
    if (lookupLevel() > 0)
        return ConditionEntry::Lookup;
    if (kind == u"choice1")
        return ConditionEntry::Partner;
    if (kind == u"choice2")
        return ConditionEntry::Product;
    if (kind == u"numeric")
        return ConditionEntry::Numeric;
    if (kind == u"string")
        return ConditionEntry::Text;
    if (kind == u"date")
        return ConditionEntry::Date;
    return std::nullopt;
}

// "Lookup3" gives 3; a kind outside Lookup1 to Lookup4 gives 0, which callers read as "no lookup".
int ConditionItem::lookupLevel() const
{
    for (int level = 1; level <= 4; ++level)
        if (kind == QStringLiteral("Lookup%1").arg(level))
            return level;
    return 0;
}

// Builds the SQL of one condition, with its value bound under `placeholder`; no result means the
// condition cannot be used. valueFits() calls it as a format check and fragment() for the real
// text, so both apply the same rules.
std::optional<SqlClause> conditionClause(const ConditionItem& item, const DefinedCondition& condition,
                                         const QString& placeholder, const foundation::Dialect& dialect)
{
    const std::optional<ConditionEntry> entry = item.entry();
    if (!entry || !operatorsOf(*entry, item.lookupLevel()).contains(condition.op))
        return std::nullopt;
    const QString bound = QLatin1Char(':') + placeholder;
    switch (*entry) {
    case ConditionEntry::Lookup:
        // Level 4 means "belongs to" and matches by prefix: code "01" is bound as "01%" and so
        // finds "01" and "0102". The other levels leave the switch for the equality at the end.
        if (item.lookupLevel() == 4)
            return SqlClause{dialect.like(item.expression, bound),
                             {Param(placeholder, foundation::Dialect::escapeLike(condition.value) + QLatin1Char('%'))}};
        break;
    case ConditionEntry::Text:
        // "Contains" puts a wildcard on both sides: "ab" is bound as "%ab%".
        return SqlClause{dialect.like(item.expression, bound),
                         {Param(placeholder, QLatin1Char('%') + foundation::Dialect::escapeLike(condition.value) +
                                                 QLatin1Char('%'))}};
    case ConditionEntry::Numeric: {
        // Bound as a number, so that 10 counts as greater than 9; as text it would sort before it.
        const std::optional<double> number = numberOf(condition.value);
        if (!number)
            return std::nullopt;
        return SqlClause{item.expression + QLatin1Char(' ') + condition.op + QLatin1Char(' ') + bound,
                         {Param(placeholder, *number)}};
    }
    case ConditionEntry::Date: {
        // Parsing and formatting again lets only a complete, valid date and time through; the
        // bound value is still text.
        const QDateTime at = QDateTime::fromString(condition.value, kDateTimeFormat);
        if (!at.isValid())
            return std::nullopt;
        return SqlClause{item.expression + QLatin1Char(' ') + condition.op + QLatin1Char(' ') + bound,
                         {Param(placeholder, at.toString(kDateTimeFormat))}};
    }
    case ConditionEntry::Partner:
    case ConditionEntry::Product:
        break;
    }
    // Reached by the equality entries only: lookup levels 1 to 3, partner and product. An empty
    // code would compare with nothing useful and is refused.
    if (condition.value.isEmpty())
        return std::nullopt;
    return SqlClause{item.expression + QStringLiteral(" = ") + bound, {Param(placeholder, condition.value)}};
}

ConditionDialogModel::ConditionDialogModel(QObject* parent) : QObject(parent)
{
    m_choices.setFields({QStringLiteral("BM"), QStringLiteral("MC")});
}

// Prepares the dialog for one report; false means that reading failed. Without `queryFields` the
// items are those stored under the key, otherwise they are derived from the caller's fields.
bool ConditionDialogModel::CreateForReport(const QString& key, const QList<QueryField>* queryFields)
{
    m_key = key.trimmed().isEmpty() ? kPublic : key.trimmed();
    // Only a real key can keep conditions. With a blank one the setting is not even read and
    // autoSave starts as false.
    m_autoSaveEnabled = !key.trimmed().isEmpty();
    autoSave =
        m_autoSaveEnabled && foundation::defaultIni().readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"));
    const QDate today = foundation::dm().context().workingDateOrToday();
    dateFrom = today;
    dateTo = today;
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        Database& db = foundation::dm().accountSet();
        // Items come before conditions, because readConditions() drops a row whose item is not on
        // offer.
        readItems(db, queryFields);
        readConditions(db);
        m_current = -1;
        if (!m_items.isEmpty())
            chooseItem(0);
    });
    return outcome.ok();
}

// Decides whether an item may be offered. Its expression and table name later become part of SQL
// text, where they cannot be bound as parameters, so they are checked here once.
bool ConditionDialogModel::itemIsSafe(Database& db, const ConditionItem& item, bool callersField) const
{
    if (!item.entry())
        return false;
    // An expression of the caller's own query field is the caller's; one read from the table must be
    // alias.column of a catalogue column.
    if (!callersField) {
        const QRegularExpressionMatch match = aliasedColumn().match(item.expression);
        if (!match.hasMatch()) {
            qWarning("condition item [%s]: the expression is not alias.column", qUtf8Printable(item.caption));
            return false;
        }
        // Only the column part is looked up, in upper case on both sides; the alias was already
        // limited by the pattern.
        if (db.scalar(QStringLiteral("select count(*) from GG_TB_MX where upper(MC)=:mc"),
                      {{"mc", match.captured(2).toUpper()}})
                .toInt() == 0) {
            qWarning("condition item [%s]: the column is not in the catalogue", qUtf8Printable(item.caption));
            return false;
        }
    }
    // Levels 2 to 4 read a code table, whereas level 1 carries its choices in the item. The name's
    // shape is tested first, so a malformed name costs no query.
    if (item.lookupLevel() >= 2 && (!plainName().match(item.table).hasMatch() ||
                                    db.scalar(QStringLiteral("select count(*) from GG_TB_ZB where upper(TableName)=:t"),
                                              {{"t", item.table.toUpper()}})
                                            .toInt() == 0)) {
        qWarning("condition item [%s]: the code table is not in the catalogue", qUtf8Printable(item.caption));
        return false;
    }
    return true;
}

// Fills m_items in one of two ways: from the rows of the report's own key, or by matching each
// query field with a public template.
void ConditionDialogModel::readItems(Database& db, const QList<QueryField>* queryFields)
{
    auto read = [&](const QString& key) {
        QList<ConditionItem> items;
        QSqlQuery q =
            db.exec(QStringLiteral("select XM,LX,Z1,Z2,ZD from GG_CXXM where BB=:bb order by XH"), {{"bb", key}});
        while (q.next())
            items << ConditionItem{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                   q.value(2).toString().trimmed(), q.value(3).toString(),
                                   q.value(4).toString().trimmed()};
        return items;
    };
    m_items.clear();
    if (!queryFields) {
        for (const ConditionItem& item : read(m_key))
            if (itemIsSafe(db, item))
                m_items << item;
        return;
    }
    const QList<ConditionItem> publicItems = read(kPublic);
    for (const QueryField& field : *queryFields) {
        // An empty caption has to be skipped, because every template caption "contains" it and the
        // first template would match.
        if (field.caption == u"单位" || field.caption.isEmpty())
            continue;
        // The first template in XH order whose caption contains the field's caption wins: a field
        // "商品" would take a template "商品名称". The item then goes by the field's caption.
        const auto matching = std::find_if(publicItems.begin(), publicItems.end(),
                                           [&](const ConditionItem& p) { return p.caption.contains(field.caption); });
        if (matching == publicItems.end())
            continue;
        ConditionItem item = *matching;
        item.caption = field.caption;
        // A template without an expression borrows the query field's name. A bare name would fail
        // the alias.column test, so it must pass the plain name pattern here and the flag skips
        // that test.
        const bool callersField = item.expression.isEmpty();
        if (callersField) {
            if (!plainName().match(field.name).hasMatch())
                continue;
            item.expression = field.name;
        }
        if (itemIsSafe(db, item, callersField))
            m_items << item;
    }
}

// With duplicate captions the first item wins. The pointer refers into m_items and is valid only
// until readItems() fills the list again.
const ConditionItem* ConditionDialogModel::itemOf(const QString& caption) const
{
    for (const ConditionItem& item : m_items)
        if (item.caption == caption)
            return &item;
    return nullptr;
}

// Checks a stored condition in two steps: first the operator and format, by building its clause
// and discarding it, then whether a chosen code still exists.
bool ConditionDialogModel::valueFits(const ConditionItem& item, const DefinedCondition& condition) const
{
    if (!conditionClause(item, condition, QStringLiteral("v"), foundation::dm().accountSet().dialect()))
        return false;
    Database& db = foundation::dm().accountSet();
    // The entry can be dereferenced because conditionClause() has already refused an item without
    // one.
    switch (*item.entry()) {
    case ConditionEntry::Lookup:
        switch (item.lookupLevel()) {
        case 1:
            for (const auto& [code, name] : fixedChoices(item.choices))
                if (code == condition.value && !code.isEmpty())
                    return true;
            return false;
        // Level 3 conditions store the name as their value, as addCondition() does, so the search
        // is on MC; levels 2 and 4 store the code.
        case 3:
            return db.scalar(QStringLiteral("select count(*) from %1 where MC=:v").arg(item.table),
                             {{"v", condition.value}})
                       .toInt() > 0;
        default:
            return db.scalar(QStringLiteral("select count(*) from %1 where BM=:v").arg(item.table),
                             {{"v", condition.value}})
                       .toInt() > 0;
        }
    case ConditionEntry::Partner:
        return db.scalar(QStringLiteral("select count(*) from BM_WLDW where BM=:v"), {{"v", condition.value}}).toInt() >
               0;
    case ConditionEntry::Product:
        return db.scalar(QStringLiteral("select count(*) from BM_SP where BM=:v"), {{"v", condition.value}}).toInt() >
               0;
    // Nothing to look up for typed values; the clause built above has already checked their
    // format.
    case ConditionEntry::Numeric:
    case ConditionEntry::Text:
    case ConditionEntry::Date:
        return true;
    }
    return false;
}

void ConditionDialogModel::readConditions(Database& db)
{
    const QString operatorCode = foundation::dm().context().operatorCode;
    m_conditions.open(db, QStringLiteral("select * from GG_CXTJ where CZYBM=:CZYBM and BB=:BB order by XH"),
                      {{"CZYBM", operatorCode}, {"BB", m_key}});
    // The three columns together identify a row: the operator, the report key and the position.
    m_conditions.setUpdateTable(QStringLiteral("GG_CXTJ"),
                                {QStringLiteral("CZYBM"), QStringLiteral("BB"), QStringLiteral("XH")});
    // A kept condition of an item no longer offered, or with a value that does not fit it, goes; it
    // is deleted from the table with the next OK.
    for (int row = m_conditions.rowCount() - 1; row >= 0; --row) {
        const DefinedCondition condition{m_conditions.value(row, QStringLiteral("XM")).toString().trimmed(),
                                         m_conditions.value(row, QStringLiteral("FH")).toString().trimmed(),
                                         m_conditions.value(row, QStringLiteral("Z1")).toString(),
                                         m_conditions.value(row, QStringLiteral("Z2")).toString()};
        const ConditionItem* item = itemOf(condition.caption);
        if (!item || !valueFits(*item, condition)) {
            qWarning("kept condition [%s] dropped: its item or value does not fit", qUtf8Printable(condition.caption));
            // Rows are visited from the last to the first, so a removal does not shift those still
            // to be checked.
            m_conditions.remove(row);
        }
    }
}

// Null while no item is chosen, which is the case when the report offers none.
const ConditionItem* ConditionDialogModel::item() const
{
    return m_current >= 0 && m_current < m_items.size() ? &m_items.at(m_current) : nullptr;
}

std::optional<ConditionEntry> ConditionDialogModel::page() const
{
    return item() ? item()->entry() : std::nullopt;
}

QString ConditionDialogModel::entryLabel() const
{
    return item() ? item()->caption + QStringLiteral("：") : QString();
}

// Loads the list for the current lookup item: level 1 from the item's own text, the other levels
// from the code table's rows with QY_FLAG "T".
void ConditionDialogModel::fillChoices(Database& db, const ConditionItem& item)
{
    m_choices.setFields({QStringLiteral("BM"), QStringLiteral("MC")});
    auto add = [this](const QString& code, const QString& name) {
        const int row = m_choices.append();
        m_choices.setValue(row, 0, code);
        m_choices.setValue(row, 1, name);
    };
    if (item.lookupLevel() == 1) {
        for (const auto& [code, name] : fixedChoices(item.choices))
            add(code, name);
        return;
    }
    // The table was checked against the catalogue when the item was read.
    QString sql = QStringLiteral("select * from %1 where QY_FLAG=:qy").arg(item.table);
    Params params{{"qy", QStringLiteral("T")}};
    // The warehouse table is narrowed further by the operator's scope. The clause brings its own
    // parameters, which have to be added together with its text.
    if (item.table.compare(QStringLiteral("BM_CK"), Qt::CaseInsensitive) == 0) {
        const SqlClause scope = foundation::WarehouseScopeClause(QStringLiteral("BM"), QStringLiteral("and"));
        sql += scope.text;
        params << scope.params;
    }
    sql += QStringLiteral(" order by BM") + db.dialect().textOrder();
    DataSet rows;
    rows.open(db, sql, params);
    // Only a level 4 table with a CC column is shown as a tree.
    const bool indent = item.lookupLevel() == 4 && rows.hasField(QStringLiteral("CC"));
    for (int row = 0; row < rows.rowCount(); ++row) {
        const int level = indent ? rows.value(row, QStringLiteral("CC")).toInt() : 0;
        // Four blanks for each level below the first: CC 1 gives none, CC 3 gives eight. The lower
        // bound keeps a CC of 0 from producing a negative count.
        add(rows.value(row, QStringLiteral("BM")).toString(),
            QString(4 * std::max(0, level - 1), QLatin1Char(' ')) + rows.value(row, QStringLiteral("MC")).toString());
    }
}

bool ConditionDialogModel::chooseItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_current = index;
    // The old choice is a row number in the previous item's list and would point at an unrelated
    // row of the new one.
    choice = -1;
    const ConditionItem& current = m_items.at(index);
    // Entries other than lookups have no list to load, so no database access is needed.
    if (current.lookupLevel() == 0)
        return true;
    return foundation::reportFailure(kNotice, [&] { fillChoices(foundation::dm().accountSet(), current); }).ok();
}

namespace {

/// The rows of a code table whose code is `code` or, with `initials`, whose initials contain it; one
/// of several is chosen by `choose`. Sets `code` and `name` to the row found; none found warns with
/// `none` and empties the code; a choice cancelled leaves the code as typed. Throws DbError.
void lookUpCode(const QString& table, const QString& none, bool initials, QString& code, QString& name,
                const std::function<std::optional<int>(DataSet&)>& choose)
{
    Database& db = foundation::dm().accountSet();
    QString sql = QStringLiteral("select * from %1 where BM=:bm").arg(table);
    Params params{{"bm", code}};
    // Typed text may be a code or initials, so both are searched; a code taken from the picker is
    // searched exactly.
    if (initials) {
        sql += QStringLiteral(" or ") + db.dialect().like(QStringLiteral("JP"), QStringLiteral(":jp"));
        params << Param("jp", QLatin1Char('%') + foundation::Dialect::escapeLike(code) + QLatin1Char('%'));
    }
    DataSet found;
    found.open(db, sql + QStringLiteral(" order by BM") + db.dialect().textOrder(), params);
    // Cleared before the outcome is known, so a failed or cancelled search does not leave the name
    // of an earlier code.
    name.clear();
    if (found.rowCount() == 0) {
        foundation::prompter().message(kNotice, none, foundation::MessageIcon::Warning);
        code.clear();
        return;
    }
    int row = 0;
    // A single match is taken without asking.
    if (found.rowCount() > 1) {
        const std::optional<int> chosen = choose(found);
        if (!chosen || *chosen < 0 || *chosen >= found.rowCount())
            return;
        row = *chosen;
    }
    // Replaces what was typed, perhaps only initials, by the code of the row found.
    code = found.value(row, QStringLiteral("BM")).toString();
    name = found.value(row, QStringLiteral("MC")).toString();
}

} // namespace

void ConditionDialogModel::lookUpPartner(const QString& code, bool initials)
{
    // `code` may be partnerCode itself, as when partnerExit() calls; from here on only the member
    // is used, and lookUpCode() changes it in place.
    partnerCode = code;
    lookUpCode(QStringLiteral("BM_WLDW"), QStringLiteral("无符合条件的往来单位！"), initials, partnerCode, partnerName,
               [](DataSet& found) { return foundation::pickers().ChoosePartnerFromList(found); });
}

// Resolves what was typed when the box is left; a blank box starts no search, and a database
// failure is shown rather than thrown.
void ConditionDialogModel::partnerExit()
{
    partnerCode = partnerCode.trimmed();
    if (partnerCode.isEmpty())
        return;
    (void)foundation::reportFailure(kNotice, [&] { lookUpPartner(partnerCode, true); });
}

void ConditionDialogModel::choosePartner()
{
    // The picker delivers code and name together, so no lookup follows; cancelling leaves both as
    // they were.
    if (const auto picked = foundation::pickers().ChoosePartner(QStringLiteral("GHS"))) {
        partnerCode = picked->code;
        partnerName = picked->name;
    }
}

void ConditionDialogModel::lookUpProduct(const QString& code, bool initials)
{
    productCode = code;
    lookUpCode(QStringLiteral("BM_SP"), QStringLiteral("无符合条件的商品！"), initials, productCode, productName,
               [](DataSet& found) { return foundation::pickers().ChooseProductFromList(found, QString()); });
}

// Works like partnerExit(), with the typed text taken as a product code or initials.
void ConditionDialogModel::productExit()
{
    productCode = productCode.trimmed();
    if (productCode.isEmpty())
        return;
    (void)foundation::reportFailure(kNotice, [&] { lookUpProduct(productCode, true); });
}

void ConditionDialogModel::chooseProduct()
{
    foundation::ProductPickerOptions options;
    options.singleChoice = true;
    const auto chosen = foundation::pickers().ChooseProducts(options);
    if (!chosen || chosen->isEmpty())
        return;
    // The picker returns codes without names, so the exact lookup that follows supplies the
    // product's name.
    productCode = chosen->first();
    (void)foundation::reportFailure(kNotice, [&] { lookUpProduct(productCode, false); });
}

// Writes only what the operator defined. The operator code, report key and position are filled in
// by accept().
void ConditionDialogModel::append(const DefinedCondition& condition)
{
    const int row = m_conditions.append();
    m_conditions.setValue(row, QStringLiteral("XM"), condition.caption);
    m_conditions.setValue(row, QStringLiteral("FH"), condition.op);
    m_conditions.setValue(row, QStringLiteral("Z1"), condition.shown);
    m_conditions.setValue(row, QStringLiteral("Z2"), condition.value);
}

// Turns the current entry into one row, or two for a date range. False means that nothing was
// added because no item is chosen or the entry is incomplete or invalid.
bool ConditionDialogModel::addCondition()
{
    const ConditionItem* current = item();
    if (!current || !current->entry())
        return false;
    const QString caption = current->caption;
    switch (*current->entry()) {
    case ConditionEntry::Lookup: {
        if (choice < 0 || choice >= m_choices.rowCount())
            return false;
        const QString code = m_choices.value(choice, QStringLiteral("BM")).toString();
        // Trimming removes the indentation that fillChoices() put before the names of a tree.
        const QString name = m_choices.value(choice, QStringLiteral("MC")).toString().trimmed();
        if (code.isEmpty())
            return false;
        const int level = current->lookupLevel();
        // The third value is what the operator sees and the fourth what the SQL compares. They are
        // the same at level 3, where the name itself is searched.
        append({caption, level == 4 ? QStringLiteral("属于") : QStringLiteral("="), name, level == 3 ? name : code});
        return true;
    }
    case ConditionEntry::Partner:
        if (partnerCode.trimmed().isEmpty())
            return false;
        append({caption, QStringLiteral("="), partnerName, partnerCode.trimmed()});
        return true;
    case ConditionEntry::Product:
        if (productCode.trimmed().isEmpty())
            return false;
        append({caption, QStringLiteral("="), productName, productCode.trimmed()});
        return true;
    case ConditionEntry::Numeric: {
        const QString typed = numberText.trimmed();
        if (typed.isEmpty())
            return false;
        // Checked while typing is still on screen, with the same parser conditionClause() uses, so
        // that an accepted number is not dropped later.
        if (!numberOf(typed)) {
            foundation::prompter().message(QStringLiteral("提示"),
                                           QStringLiteral("[%1]的值[%2]不是合法的数字！").arg(caption, typed),
                                           foundation::MessageIcon::Warning);
            return false;
        }
        append({caption, numberOperator, typed, typed});
        return true;
    }
    case ConditionEntry::Text:
        // The text is not trimmed: blanks at either end belong to what is searched for.
        if (text.isEmpty())
            return false;
        append({caption, QStringLiteral("包含"), text, text});
        return true;
    case ConditionEntry::Date: {
        // The range covers whole days, from the first second of the first day to the last second
        // of the last. The bounds become separate rows, so each can be removed on its own.
        const QString from = dateFrom.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        const QString to = dateTo.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
        append({caption, QStringLiteral(">="), from, from});
        append({caption, QStringLiteral("<="), to, to});
        return true;
    }
    }
    return false;
}

void ConditionDialogModel::removeCondition(int row)
{
    if (row >= 0 && row < m_conditions.rowCount())
        m_conditions.remove(row);
}

void ConditionDialogModel::clearConditions()
{
    // Backwards, because each removal moves the rows behind it up by one.
    for (int row = m_conditions.rowCount() - 1; row >= 0; --row)
        m_conditions.remove(row);
}

// Joins the usable conditions with "and". The text has no leading "where" and is empty when no
// condition applies, so the caller has to allow for that.
SqlClause ConditionDialogModel::fragment() const
{
    const foundation::Dialect& dialect = foundation::dm().accountSet().dialect();
    QStringList texts;
    Params params;
    for (int row = 0; row < m_conditions.rowCount(); ++row) {
        const DefinedCondition condition{m_conditions.value(row, QStringLiteral("XM")).toString().trimmed(),
                                         m_conditions.value(row, QStringLiteral("FH")).toString().trimmed(),
                                         m_conditions.value(row, QStringLiteral("Z1")).toString(),
                                         m_conditions.value(row, QStringLiteral("Z2")).toString()};
        const ConditionItem* conditionItem = itemOf(condition.caption);
        // The row number makes each placeholder unique, so one item can occur several times. If
        // row 2 is unusable, rows 1 and 3 still use :tj1 and :tj3.
        const std::optional<SqlClause> clause =
            conditionItem ? conditionClause(*conditionItem, condition, QStringLiteral("tj%1").arg(row + 1), dialect)
                          : std::nullopt;
        if (!clause)
            continue;
        texts << clause->text;
        params << clause->params;
    }
    return SqlClause{texts.join(QStringLiteral(" and ")), params};
}

// Finishes the dialog: completes the rows, builds the fragment, then replaces what is stored for
// this operator and key.
SqlClause ConditionDialogModel::accept()
{
    const foundation::OperatorContext& context = foundation::dm().context();
    for (int row = 0; row < m_conditions.rowCount(); ++row) {
        m_conditions.setValue(row, QStringLiteral("CZYBM"), context.operatorCode);
        m_conditions.setValue(row, QStringLiteral("BB"), m_key);
        // Positions are counted anew from 1, closing the gaps left by removed rows.
        m_conditions.setValue(row, QStringLiteral("XH"), row + 1);
    }
    // Has to be taken before the rows may be cleared below, or the report would run without its
    // conditions.
    const SqlClause result = fragment();
    // With autoSave off the rows go now, so the delete below empties the stored set and the insert
    // loop has nothing to write.
    if (!autoSave)
        clearConditions();
    try {
        Database& db = foundation::dm().accountSet();
        // Positions are renumbered: the kept rows of the key go first, so no new position meets an old one.
        foundation::Transaction tx(db);
        db.execute(QStringLiteral("delete from GG_CXTJ where CZYBM=:czy and BB=:bb"),
                   {{"czy", context.operatorCode}, {"bb", m_key}});
        for (int row = 0; row < m_conditions.rowCount(); ++row)
            db.execute(
                QStringLiteral("insert into GG_CXTJ (CZYBM,BB,XH,XM,FH,Z1,Z2) values (:czy,:bb,:xh,:xm,:fh,:z1,:z2)"),
                {{"czy", context.operatorCode},
                 {"bb", m_key},
                 {"xh", row + 1},
                 {"xm", m_conditions.value(row, QStringLiteral("XM"))},
                 {"fh", m_conditions.value(row, QStringLiteral("FH"))},
                 {"z1", m_conditions.value(row, QStringLiteral("Z1"))},
                 {"z2", m_conditions.value(row, QStringLiteral("Z2"))}});
        tx.commit();
    } catch (const DbError& e) {
        // A failure to store is only reported; the fragment is still returned, so the conditions
        // apply to this run.
        foundation::reportDbError(e, QStringLiteral("提示"), QStringLiteral("保存失败！原因："));
    }
    foundation::IniFile& ini = foundation::defaultIni();
    // CreateForReport() reads this same entry, which does not depend on the report key, so the
    // choice carries over to the next report with a key.
    ini.writeBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), autoSave && m_autoSaveEnabled);
    ini.save();
    return result;
}

} // namespace reporting
