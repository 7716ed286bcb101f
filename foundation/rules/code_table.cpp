/*
 * Edits one table as a batch in memory and writes it in a single transaction. Opening reads the
 * catalogue, then the look-up lists, then the rows; until that has succeeded, appending, setting a
 * field or code, deleting and saving are refused. Each edit changes a stored field first, then
 * recomputes the names and ticks shown from it, then runs the subclass hook. Hooks that may hit
 * the database run inside `reportFailure`, so callers get false or -1 instead of an exception.
 * `CodeTree` fits the same flow to the rows below one parent through overridden hooks.
 */
#include "foundation/rules/code_table.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/db/schema_statements.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcCodeTable, "korrin.codetable")

const QString kTip = QStringLiteral("提示：");

bool sameField(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

CodeTable::CodeTable(QString table, QList<CodeColumn> columns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
}

CodeTable::~CodeTable() = default;

// The pointer leads into `m_columns`, so it lives as long as the model.
const CodeColumn* CodeTable::column(const QString& field) const
{
    for (const CodeColumn& c : m_columns)
        if (sameField(c.field, field))
            return &c;
    return nullptr;
}

Result<bool> CodeTable::openRows()
{
    // Cleared first, so an open that is refused or fails leaves the model closed to edits.
    m_open = false;
    // The table name is joined into the SQL text, where it cannot be bound as a value, so only a
    // plain identifier may pass.
    if (!isPlainIdentifier(m_table)) {
        qCWarning(lcCodeTable) << "code table: refused table name" << m_table;
        return false;
    }
    Result<bool> read = reportFailure(kTip, [this] {
        readCatalogue();
        // `readCatalogue` has just filled the widths, so an empty hash means the catalogue lists
        // no column for this table.
        if (m_widths.isEmpty()) {
            qCWarning(lcCodeTable) << "code table: table not in the catalogue" << m_table;
            return false;
        }
        // The lists must be open before the loop below, which takes the shown names from them.
        openLookUps();
        m_rows.setCatalogue(&m_catalogue);
        m_rows.setUpdateTable(m_table);
        m_rows.open(dm().accountSet(), virtualSelect(selectSql()), selectParams());
        for (int row = 0; row < m_rows.rowCount(); ++row)
            refreshVirtual(row);
        // The shown names are no change of the stored rows.
        m_rows.commitChanges();
        return true;
    });
    // A refused table and a database failure both leave the model closed; the returned Result
    // still tells them apart.
    m_open = read.valueOr(false);
    return read;
}

bool CodeTable::reopen()
{
    // The failed position belongs to the rows being dropped, so it must not survive them.
    m_failedRow = -1;
    return open();
}

void CodeTable::readCatalogue()
{
    Database& db = dm().accountSet();
    CatalogueTable table;
    table.tableName = m_table;
    QSqlQuery columns =
        db.exec(QStringLiteral("select * from GG_TB_MX where TableName=:t order by XH"), {{"t", m_table}});
    while (columns.next())
        table.columns << catalogueColumnFrom(columns.record());
    // The widths are collected before the table is moved into the catalogue below. Lower-case keys
    // let `catalogueWidth` ignore letter case.
    m_widths.clear();
    for (const CatalogueColumn& column : std::as_const(table.columns))
        m_widths.insert(column.name.toLower(), column.width);
    // Starting from an empty catalogue keeps a reopen from adding the same table twice.
    m_catalogue = Catalogue();
    // The catalogue gives the key, the widths checked before writing and the columns written.
    m_catalogue.addTable(std::move(table));
}

// For a table T with one virtual field X, "select * from T order by BM" becomes "select T.*,'' as
// X from T order by BM".
QString CodeTable::virtualSelect(const QString& sql) const
{
    // The names and ticks computed in memory are read as empty columns after the table's own, so
    // the grid shows them beside the stored fields; the save never writes them.
    QStringList extra;
    for (const CodeColumn& c : m_columns)
        if (c.isVirtual() && isPlainIdentifier(c.field))
            extra << QStringLiteral("'' as ") + c.field;
    if (extra.isEmpty())
        return sql;
    const QString head = QStringLiteral("select * from ");
    // A subclass query with another beginning is left as it is. Virtual columns it does not
    // deliver itself are then skipped by `refreshVirtual`.
    if (!sql.startsWith(head, Qt::CaseInsensitive))
        return sql;
    return QStringLiteral("select ") + m_table + QStringLiteral(".*,") + extra.join(u',') + QStringLiteral(" from ") +
           sql.mid(head.size());
}

// Needs a code field to sort by; a subclass whose `codeField` is empty has to supply its own
// query.
QString CodeTable::selectSql() const
{
    return QStringLiteral("select * from ") + m_table + QStringLiteral(" order by ") + codeField() +
           dm().accountSet().dialect().textOrder();
}

int CodeTable::catalogueWidth(const QString& column) const
{
    return m_widths.value(column.toLower());
}

// Only the descriptor is stored here. Its row set is held by pointer and must outlive its use by
// this model; a second list under the same name replaces the first.
void CodeTable::addLookUp(const QString& name, const CodeLookUp& list)
{
    m_lookUps.insert(name, list);
}

const CodeLookUp* CodeTable::lookUp(const QString& name) const
{
    const auto it = m_lookUps.constFind(name);
    return it == m_lookUps.cend() ? nullptr : &it.value();
}

// Codes are compared as text, so a stored number 1 finds the code "1". The first matching row
// wins, and a null code or an unknown list gives an empty name.
QString CodeTable::lookUpName(const QString& name, const QVariant& code) const
{
    const CodeLookUp* list = lookUp(name);
    if (!list || !list->rows || code.isNull())
        return {};
    const QString wanted = code.toString();
    for (int row = 0; row < list->rows->rowCount(); ++row)
        if (list->rows->value(row, list->codeField).toString() == wanted)
            return list->rows->value(row, list->nameField).toString();
    return {};
}

void CodeTable::refreshVirtual(int row, const QString& source)
{
    for (const CodeColumn& c : std::as_const(m_columns)) {
        // An empty `source` refreshes every virtual column of the row; otherwise only those fed by
        // that field are recomputed.
        if (!c.isVirtual() || !m_rows.hasField(c.field) || (!source.isEmpty() && !sameField(c.source, source)))
            continue;
        const QVariant stored = m_rows.value(row, c.source);
        // With a ticked value of "1", a stored "1" shows "T", while "0", an empty text or null
        // shows "F".
        const QString shown = c.kind == CodeColumn::Kind::Tick
                                  ? (stored.toString() == c.tickedValue ? QStringLiteral("T") : QStringLiteral("F"))
                                  : lookUpName(c.lookUp, stored);
        // A refresh that finds the same text leaves the row untouched.
        if (m_rows.value(row, c.field).toString() != shown)
            m_rows.setValue(row, c.field, shown);
    }
}

QString CodeTable::text(int row, const QString& field) const
{
    return m_rows.value(row, field).toString();
}

// With no rule and no class value, the whole table is one code space. `GetNextCode` works on
// column BM whatever `codeField` returns, so a table with another code column needs its own
// override.
QString CodeTable::nextCode(const QString& basis)
{
    QString code = basis;
    GetNextCode(code, QString(), firstCode(), QString(), m_table);
    return code;
}

void CodeTable::fillDefaults(int row)
{
    if (hasField(QStringLiteral("QY_FLAG")))
        m_rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
}

int CodeTable::appendRow()
{
    if (!m_open || !mayAppendRow())
        return -1;
    const QString field = codeField();
    const int rows = m_rows.rowCount();
    // The last row may still be pending and unknown to the database, so its code is passed along.
    // With "05" as the highest stored code and "07" in the last row, the new row gets "08".
    const QString basis = rows > 0 && !field.isEmpty() ? text(rows - 1, field) : QString();
    // The code is drawn before the row is added, so a database failure leaves no half-filled row
    // behind.
    const Result<QString> code = reportFailure(kTip, [&] { return field.isEmpty() ? QString() : nextCode(basis); });
    if (!code)
        return -1;
    const int row = m_rows.append();
    if (!field.isEmpty())
        m_rows.setValue(row, field, *code);
    fillDefaults(row);
    // Runs after the defaults, because names and ticks may be derived from them.
    refreshVirtual(row);
    return row;
}

bool CodeTable::setCode(int row, const QString& code)
{
    const QString field = codeField();
    if (!m_open || field.isEmpty())
        return false;
    // An empty text counts as accepted but changes nothing, and the edit hook does not run.
    if (code.isEmpty())
        return true;
    // A failed query counts as "exists", so a code that could not be checked is refused. Setting
    // the row's own code again skips the query.
    if (code != text(row, field) && reportFailure(kTip, [&] { return CodeExists(m_table, code); }).valueOr(true))
        return false;
    m_rows.setValue(row, field, code);
    return edited(row, field);
}

bool CodeTable::setField(int row, const QString& field, const QVariant& value)
{
    if (!m_open || row < 0 || row >= m_rows.rowCount())
        return false;
    if (!codeField().isEmpty() && sameField(field, codeField()))
        return setCode(row, value.toString());
    const CodeColumn* c = column(field);
    // A name is derived from the code in its source field, so it cannot be set directly.
    if (c && c->kind == CodeColumn::Kind::Name)
        return false;
    // The tick itself is computed, so the write goes to its source field and `edited` derives the
    // shown mark from that.
    if (c && c->kind == CodeColumn::Kind::Tick) {
        const bool ticked = value.toString() == u"T" || value.toBool();
        m_rows.setValue(row, c->source, ticked ? c->tickedValue : QString());
        return edited(row, c->source);
    }
    m_rows.setValue(row, field, typedValue(field, value));
    return edited(row, field);
}

QVariant CodeTable::typedValue(const QString& field, const QVariant& value) const
{
    // A whole number chosen from a list arrives as text; an integer column keeps it as a number.
    const CatalogueTable* table = m_catalogue.table(m_table);
    const CatalogueColumn* c = table ? table->column(field) : nullptr;
    if (!c || c->type != u"int" || value.typeId() != QMetaType::QString)
        return value;
    bool number = false;
    const int whole = value.toString().trimmed().toInt(&number);
    // For an integer column " 12 " becomes 12, while an empty text or "abc" becomes null.
    return number ? QVariant(whole) : QVariant();
}

// The shown names are refreshed first, so `fieldEdited` sees them up to date. A false result does
// not take back the value already set.
bool CodeTable::edited(int row, const QString& field)
{
    refreshVirtual(row, field);
    return reportFailure(kTip, [&] { fieldEdited(row, field); }).ok();
}

bool CodeTable::deleteRow(int row)
{
    if (!m_open || row < 0 || row >= m_rows.rowCount())
        return false;
    // A check that failed in the database counts as a refusal, so the row stays.
    if (!reportFailure(kTip, [&] { return beforeDelete(row); }).valueOr(false))
        return false;
    m_rows.remove(row);
    return true;
}

std::optional<QString> CodeTable::checkRow(int row)
{
    const QString field = codeField();
    if (!field.isEmpty() && text(row, field).isEmpty())
        return missingText(QStringLiteral("编码"));
    return std::nullopt;
}

QString CodeTable::missingText(const QString& caption)
{
    return QStringLiteral("当前行[") + caption + QStringLiteral("]还没有填呢！");
}

bool CodeTable::save()
{
    m_failedRow = -1;
    if (!m_open)
        return false;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const Result<std::optional<QString>> failed = reportFailure(kTip, [&] { return checkRow(row); });
        // Two cases stop the save: the check could not run, which `reportFailure` has already
        // warned of, or it returned a message, which is shown here.
        if (!failed || *failed) {
            m_failedRow = row;
            if (failed)
                prompter().message(kTip, **failed, MessageIcon::Warning);
            return false;
        }
        // Runs row by row, so rows above a failing one have already been prepared when the save
        // stops.
        prepareRow(row);
    }
    Database& db = dm().accountSet();
    try {
        Transaction tx(db);
        m_rows.writeChanges(db);
        tx.commit();
    } catch (const DbError& e) {
        prompter().message(kTip, QStringLiteral("保存失败！原因：") + e.message(), MessageIcon::Warning);
        return false;
    }
    // Done only after the database commit; after an error the changes are still pending and can be
    // saved again.
    m_rows.commitChanges();
    afterSave();
    prompter().message(kTip, QStringLiteral("保存成功！"));
    return true;
}

void CodeTable::cancelChanges()
{
    m_rows.cancelUpdates();
}

QString CodeTable::closeQuestion() const
{
    return QStringLiteral("数据还没有保存，您确信要退出吗？");
}

QList<ExcelColumn> CodeTable::exportColumns() const
{
    QList<ExcelColumn> columns;
    for (const CodeColumn& c : m_columns) {
        if (!c.visible)
            continue;
        const ExcelColumnKind kind =
            c.kind == CodeColumn::Kind::Number ? ExcelColumnKind::Number : ExcelColumnKind::Text;
        columns << ExcelColumn{c.field, c.caption, kind, 2, true};
    }
    return columns;
}

void CodeTable::fillPrintRows(DataSet& printed) const
{
    // These pointers lead into `m_columns`, which stays unchanged during the call.
    QList<const CodeColumn*> shown;
    QStringList captions;
    for (const CodeColumn& c : m_columns) {
        if (!c.visible)
            continue;
        shown << &c;
        captions << c.caption;
    }
    printed.setFields(captions);
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const int to = printed.append();
        for (int i = 0; i < shown.size(); ++i) {
            const CodeColumn& c = *shown.at(i);
            QVariant value = m_rows.value(row, c.field);
            // Only look-up columns set to show names are translated; a code missing from its list
            // prints empty.
            if (c.kind == CodeColumn::Kind::LookUp && c.showName)
                value = lookUpName(c.lookUp, value);
            // Values are set by position, in the same order as the captions.
            printed.setValue(to, i, value);
        }
    }
    printed.commitChanges();
}

bool CodeTree::setParent(const QString& code, int level)
{
    // The parent is set before the reopen because `selectParams` binds it. An empty code stands
    // for the root, "*". If the reopen fails, the new parent stays set and the table is closed.
    m_parent = code.isEmpty() ? QStringLiteral("*") : code;
    m_level = level;
    return reopen();
}

QString CodeTree::selectSql() const
{
    return QStringLiteral("select * from ") + table() + QStringLiteral(" where FL=:fl order by BM") +
           dm().accountSet().dialect().textOrder();
}

Params CodeTree::selectParams() const
{
    return {{"fl", m_parent}};
}

// Below parent "01" with "0103" as the last child this gives "0104"; without children it gives
// "0101", and in an empty root "01".
QString CodeTree::nextCode(const QString& basis)
{
    QString code = basis;
    GetNextCode(code, m_parent, QStringLiteral("01"), QStringLiteral("fl"), table());
    return code;
}

void CodeTree::fillDefaults(int row)
{
    CodeTable::fillDefaults(row);
    // The query selects by FL, so a row without it would be missing from this parent's list after
    // the next read.
    rows().setValue(row, QStringLiteral("FL"), m_parent);
}

std::optional<QString> CodeTree::checkRow(int row)
{
    const QString code = text(row, QStringLiteral("BM"));
    // "*" marks the root in FL, so a row with that code could not be told from the root as a
    // parent.
    if (code == u"*")
        return QStringLiteral("当前行[编码]不能为[*]！");
    if (code.isEmpty())
        return missingText(QStringLiteral("编码"));
    // Below "01" the code "0105" passes and "0205" is refused, with 2 named as the number of
    // leading characters. At the root no prefix is required.
    if (m_parent != u"*" && !code.startsWith(m_parent))
        return QStringLiteral("当前行[编码]的前") + QString::number(m_parent.size()) + QStringLiteral("位必须是[") +
               m_parent + QStringLiteral("]！");
    return std::nullopt;
}

void CodeTree::prepareRow(int row)
{
    const QVariant stored = rows().value(row, QStringLiteral("CC"));
    // Null is tested separately because it converts to 0 and would pass for the root level.
    if (stored.isNull() || stored.toInt() != m_level)
        rows().setValue(row, QStringLiteral("CC"), m_level);
}

bool CodeTree::beforeDelete(int row)
{
    // The loaded rows are all children of the current parent, so rows below this one have to be
    // looked up in the database.
    Database& db = dm().accountSet();
    const QVariant child =
        db.scalar(QStringLiteral("select 1 from ") + table() + QStringLiteral(" where FL=:bm") + db.dialect().limit(1),
                  {{"bm", text(row, QStringLiteral("BM"))}});
    if (child.isNull())
        return true;
    prompter().message(QStringLiteral("提示："), childrenText(), MessageIcon::Warning);
    return false;
}

} // namespace foundation
