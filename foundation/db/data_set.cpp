/*
 * Holds query rows in memory as values plus an untouched original copy, and turns the differences
 * between the two into deletes, inserts and updates. Rows stay in one storage vector, while a
 * separate list of storage indexes forms the view that callers address, so filtering and sorting
 * reorder only that list. Edits change a row's state, and removed stored rows wait in a side list
 * until they are written. Saving runs the writes inside a transaction, and only after the commit
 * do the current values become the new originals. Signals bracket structural changes so that a
 * listener can follow them.
 */
#include "foundation/db/data_set.h"

#include "foundation/core/rounding.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/db/schema_statements.h"

#include <QSqlIndex>
#include <QSqlRecord>

#include <algorithm>
#include <map>

namespace foundation {
namespace {

// Bound values per statement, under the 999 that SQLite builds before 3.32 accept.
constexpr int kMaxBoundValues = 900;

// Null equals only null here, so null against 0 or against an empty string counts as a change and
// gets written.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// Three-way order for sorting, with null below every other value. Values that QVariant cannot
// order against each other fall back to comparing their text.
int compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return a.toString().compare(b.toString());
}

// The value as written: checked against the column's width and rounded to its decimals.
QVariant storedFor(const CatalogueColumn* c, const QVariant& value)
{
    if (!c || value.isNull())
        return value;
    // A value that fails the check throws, which stops the save under way before this row is sent.
    const Result<void> check = Catalogue::checkColumnValue(*c, value);
    if (!check)
        throw DbError(check.message());
    if (c->type == u"numeric") {
        // Text that holds a number is rounded too and leaves here as a double; a value that does
        // not convert is passed on as it is.
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return roundToDecimals(c->decimals, number);
    }
    return value;
}

} // namespace

// The row number is a storage index, not a view position, because filters run while the view is
// still being built. An unknown field reads as an invalid value.
QVariant RowRef::value(const QString& field) const
{
    const int i = m_set.fieldIndex(field);
    return i < 0 ? QVariant() : m_set.m_rows[m_row].values.at(i);
}

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet() = default;

void DataSet::open(Database& db, const QString& sql, const Params& params)
{
    // Queries with parameters are the ones run again and again (a row by its key per line).
    QSqlQuery own;
    QSqlQuery* source = &own;
    if (params.isEmpty()) {
        own = db.exec(sql, params);
    } else {
        source = &db.cached(sql);
        db.run(*source, params);
    }
    QSqlQuery& query = *source;
    // The statement has already run at this point, so an error thrown by it leaves the old rows in
    // place and no reset half announced.
    emit aboutToReset();
    m_rows.clear();
    m_deleted.clear();
    m_fields.clear();
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    // The name index must be ready before the view is rebuilt, since the filter and the sort keys
    // look up fields by name.
    rebuildFieldIndex();
    const int n = record.count();
    while (query.next()) {
        Row row;
        row.values.reserve(n);
        for (int i = 0; i < n; ++i)
            row.values << query.value(i);
        // The baseline for later: updates compare against it, key conditions take their values
        // from it and cancelling restores it.
        row.original = row.values;
        m_rows.push_back(std::move(row));
    }
    // Releases the result set, because a cached statement outlives this call and will be run
    // again.
    query.finish();
    // Filter and sort keys survive a reload and are applied to the new rows.
    rebuildView();
    emit resetDone();
}

void DataSet::setFields(const QStringList& names)
{
    emit aboutToReset();
    m_fields = names;
    m_rows.clear();
    m_deleted.clear();
    rebuildFieldIndex();
    rebuildView();
    emit resetDone();
}

// Keeps fields, filter and sort keys. Removed rows still waiting to be written are forgotten as
// well, so their deletes never reach the database.
void DataSet::clear()
{
    emit aboutToReset();
    m_rows.clear();
    m_deleted.clear();
    rebuildView();
    emit resetDone();
}

// Names are only stored here; they are checked when the changes are written.
void DataSet::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    m_updateTable = table;
    m_keyFields = keyFields;
}

// When names differ only in case, the last one wins: with fields ID, Name, id the spellings ID and
// id both give 2. The first field then remains reachable by number only.
void DataSet::rebuildFieldIndex()
{
    m_fieldIndex.clear();
    m_spelledIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields.at(i).toLower(), i);
    // Each spelling finds the field its lower-case form finds.
    for (const QString& name : std::as_const(m_fields)) {
        const int index = m_fieldIndex.value(name.toLower());
        for (const QString& spelling : {name, name.toUpper(), name.toLower()})
            m_spelledIndex.insert(spelling, index);
    }
}

int DataSet::fieldIndex(const QString& name) const
{
    // Field access by name runs for every figure of every line: the usual spellings are found
    // without building a lower-case copy.
    const auto spelled = m_spelledIndex.constFind(name);
    if (spelled != m_spelledIndex.constEnd())
        return *spelled;
    // Mixed-case spellings other than the loaded one end up here.
    return m_fieldIndex.value(name.toLower(), -1);
}

// Translates a view position into an index into the stored rows. The position must lie inside the
// view.
int DataSet::storageRow(int row) const
{
    Q_ASSERT(row >= 0 && row < rowCount());
    return m_view[static_cast<size_t>(row)];
}

QVariant DataSet::value(int row, int field) const
{
    // Field -1 is accepted on purpose: reading by an unknown name passes it on and gets an invalid
    // value back.
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return m_rows[static_cast<size_t>(storageRow(row))].values.at(field);
}

QVariant DataSet::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

// Changes the row in place and leaves the view alone, so an edited row keeps its position even if
// the filter or sort order would now treat it differently.
void DataSet::setValue(int row, int field, const QVariant& value)
{
    Q_ASSERT(field >= 0 && field < fieldCount());
    if (field < 0 || field >= fieldCount())
        return;
    Row& r = m_rows[static_cast<size_t>(storageRow(row))];
    // Equal values of different types are still stored: an integer 5 over a double 5.0 compares
    // equal, yet the type is what later decides how the column is shown.
    if (sameValue(r.values.at(field), value) && r.values.at(field).typeId() == value.typeId())
        return;
    r.values[field] = value;
    // An inserted row stays inserted, so that it goes out as an insert. A modified row keeps that
    // state even when its old value is put back; the write then finds no difference.
    if (r.state == RowState::Unchanged)
        r.state = RowState::Modified;
    emit valueChanged(row, field);
}

void DataSet::setValue(int row, const QString& field, const QVariant& value)
{
    setValue(row, fieldIndex(field), value);
}

// The new row bypasses filter and sort, so it shows at the end until the next rebuild. Its fields
// are null and it has no original values.
int DataSet::append()
{
    const int row = rowCount();
    // Announced before the row exists, as a Qt model must report an insertion before its row count
    // changes.
    emit aboutToAppend(row);
    Row r;
    for (int i = 0; i < fieldCount(); ++i)
        r.values << QVariant();
    r.state = RowState::Inserted;
    m_rows.push_back(std::move(r));
    m_view.push_back(static_cast<int>(m_rows.size()) - 1);
    emit appended();
    return row;
}

void DataSet::remove(int row)
{
    emit aboutToRemove(row);
    const int storage = storageRow(row);
    Row r = std::move(m_rows[static_cast<size_t>(storage)]);
    // A row that was never stored needs no delete and simply vanishes; others are kept with their
    // originals, which supply the key for the delete.
    if (r.state != RowState::Inserted)
        m_deleted.push_back(std::move(r));
    m_rows.erase(m_rows.begin() + storage);
    m_view.erase(m_view.begin() + row);
    // Erasing a stored row shifts the later ones down, so indexes above it must follow. With view
    // 2,0,1, removing position 1 erases storage row 0 and leaves 2,1, which becomes 1,0.
    for (int& v : m_view)
        if (v > storage)
            --v;
    emit removed();
}

DataSet::RowState DataSet::rowState(int row) const
{
    return m_rows[static_cast<size_t>(storageRow(row))].state;
}

// Searches the current view only, so rows hidden by the filter are not found. Searching for null
// finds the first null.
int DataSet::locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant v = this->value(row, f);
        // Ignoring case compares both sides as text, so a number 5 also matches the text 5;
        // otherwise the values themselves are compared.
        if (cs == Qt::CaseInsensitive && !v.isNull() && !value.isNull()) {
            if (v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0)
                return row;
        } else if (sameValue(v, value)) {
            return row;
        }
    }
    return -1;
}

// An empty filter shows every row. Hiding a row does not drop its pending changes, since writing
// walks the stored rows and not the view.
void DataSet::setFilter(Filter filter)
{
    emit aboutToReset();
    m_filter = std::move(filter);
    rebuildView();
    emit resetDone();
}

void DataSet::sort(const QList<std::pair<QString, Qt::SortOrder>>& keys)
{
    emit aboutToReset();
    m_sortKeys = keys;
    rebuildView();
    emit resetDone();
}

void DataSet::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (!m_filter || m_filter(RowRef(*this, i)))
            m_view.push_back(i);
    // Without sort keys the view follows storage order.
    if (m_sortKeys.isEmpty())
        return;
    QList<std::pair<int, Qt::SortOrder>> keys;
    // Sort keys naming a field that is not loaded are skipped, so keys can outlive a change of
    // fields.
    for (const auto& [name, order] : m_sortKeys)
        if (fieldIndex(name) >= 0)
            keys << std::pair{fieldIndex(name), order};
    // Equal rows keep their storage order. Descending order reverses the comparison, which puts
    // nulls last.
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        for (const auto& [field, order] : keys) {
            const int c = compareValues(m_rows[static_cast<size_t>(a)].values.at(field),
                                        m_rows[static_cast<size_t>(b)].values.at(field));
            if (c != 0)
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

// Goes by row state, so an untouched appended row or an edit that was undone by hand counts as
// pending although it produces no statement.
bool DataSet::hasPendingChanges() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.state != RowState::Unchanged; });
}

QStringList DataSet::keyFields(Database& db) const
{
    // The names go into the key conditions of the writes, and the table name into the PostgreSQL
    // driver's own catalogue query.
    for (const QString& name : QStringList{m_updateTable} + m_keyFields)
        if (!isPlainIdentifier(name))
            throw DbError(QStringLiteral("表%1的关键字段[%2]不合法！").arg(m_updateTable, name));
    // Explicit key fields win, then the catalogue columns that do not allow null, and last the
    // primary key the database reports.
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    QStringList keys;
    if (m_catalogue)
        if (const CatalogueTable* t = m_catalogue->table(m_updateTable))
            for (const CatalogueColumn& c : t->columns)
                if (c.isKey())
                    keys << c.name;
    if (keys.isEmpty()) {
        // PostgreSQL folds unquoted names to lower case, so the look-up has to use that form.
        const QString table = db.kind() == DbKind::PostgreSQL ? m_updateTable.toLower() : m_updateTable;
        const QSqlIndex index = db.handle().primaryIndex(table);
        for (int i = 0; i < index.count(); ++i)
            keys << index.fieldName(i);
    }
    return keys;
}

QString DataSet::columnSql(Database& db, const QString& field) const
{
    return db.dialect().identifier(field);
}

// Sends deletes first, so that a removed key can be inserted again in the same save, then the
// other rows in storage order. Row states are left as they are, which lets the caller roll back
// and try again.
void DataSet::writeChanges(Database& db)
{
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("no update table"));
    const QStringList keys = keyFields(db);
    if (keys.isEmpty())
        throw DbError(QStringLiteral("%1: no key fields").arg(m_updateTable));
    // Each key field must be among the loaded fields, because its original value identifies the
    // row to update or delete.
    QList<int> keyIndexes;
    for (const QString& k : keys) {
        const int i = fieldIndex(k);
        if (i < 0)
            throw DbError(QStringLiteral("%1: key field %2 not loaded").arg(m_updateTable, k));
        keyIndexes << i;
    }
    // Only fields the table has are written; a loaded query may carry joined or computed columns.
    QList<bool> writable;
    {
        QStringList tableColumns;
        const CatalogueTable* t = m_catalogue ? m_catalogue->table(m_updateTable) : nullptr;
        if (t)
            for (const CatalogueColumn& c : t->columns)
                tableColumns << c.name.toLower();
        else
            for (const QString& c : db.columnNames(m_updateTable))
                tableColumns << c.toLower();
        for (const QString& f : m_fields)
            writable << tableColumns.contains(f.toLower());
    }
    const QString table = db.dialect().identifier(m_updateTable);
    QString keyWhere;
    for (int i = 0; i < keys.size(); ++i)
        keyWhere += (i ? QStringLiteral(" and ") : QString()) + columnSql(db, m_fields.at(keyIndexes.at(i))) +
                    QStringLiteral("=?");
    // Original values, not current ones: when a key is edited from 5 to 6, the update sets 6 where
    // the key is still 5.
    auto keyValues = [&](const Row& r) {
        QVariantList v;
        for (int i : keyIndexes)
            v << r.original.at(i);
        return v;
    };
    // Exactly one row must be hit. Zero means the stored row is gone or has another key, and more
    // than one means the key is not unique; both abort the save.
    auto checkOneRow = [&](QSqlQuery& q) {
        if (q.numRowsAffected() != 1)
            throw DbError(QStringLiteral("表%1中要更新的记录已被他人修改或删除").arg(m_updateTable), q.lastQuery());
    };

    if (!m_deleted.empty()) {
        QSqlQuery del = db.prepare(QStringLiteral("delete from %1 where %2").arg(table, keyWhere));
        for (const Row& r : m_deleted) {
            db.run(del, keyValues(r));
            checkOneRow(del);
        }
    }
    // Per field, once: its SQL name and catalogue column; rows then only pick values.
    QStringList fieldSql;
    std::vector<const CatalogueColumn*> fieldColumns;
    const CatalogueTable* catalogueTable = m_catalogue ? m_catalogue->table(m_updateTable) : nullptr;
    for (const QString& f : m_fields) {
        fieldSql << columnSql(db, f);
        fieldColumns.push_back(catalogueTable ? catalogueTable->column(f) : nullptr);
    }
    // Consecutive new rows of one column shape go out as multi-row inserts, in chunks that stay within
    // the bound values older SQLite accepts; a round trip per row is what made large saves slow.
    QByteArray runShape;
    QStringList runColumns;
    QVariantList runValues;
    int runRows = 0;
    auto flushInserts = [&] {
        if (runRows == 0)
            return;
        const int width = static_cast<int>(runColumns.size());
        // With 12 columns a chunk is 75 rows, so 160 rows go out as two statements of 75 and ten
        // single inserts. Width is never zero, as rows without values are skipped before they join
        // a run.
        const int chunk = std::max(1, kMaxBoundValues / width);
        const QString head = QStringLiteral("insert into %1 (%2) values ").arg(table, runColumns.join(u','));
        const QString group = u'(' + QStringList(width, QStringLiteral("?")).join(u',') + u')';
        int row = 0;
        if (runRows >= chunk) {
            QSqlQuery& many = db.cached(head + QStringList(chunk, group).join(u','));
            for (; row + chunk <= runRows; row += chunk)
                db.run(many, runValues.mid(row * width, chunk * width));
        }
        if (row < runRows) {
            QSqlQuery& one = db.cached(head + group);
            for (; row < runRows; ++row)
                db.run(one, runValues.mid(row * width, width));
        }
        runRows = 0;
        runValues.clear();
    };
    // One update statement per distinct set of changed columns, reused for later rows with the
    // same set.
    std::map<QByteArray, QSqlQuery*> updates;
    QByteArray shape;
    QVariantList values;
    for (const Row& r : m_rows) {
        if (r.state == RowState::Unchanged)
            continue;
        const bool inserted = r.state == RowState::Inserted;
        // One character per field, 1 where the field is written: changing the second and third of
        // three fields gives 011.
        shape.fill('0', fieldCount());
        values.clear();
        for (int f = 0; f < fieldCount(); ++f) {
            if (!writable.at(f))
                continue;
            // Inserts leave out nulls, so the table's column defaults can apply; updates include
            // any changed field, also one changed to null.
            const bool include = inserted ? !r.values.at(f).isNull() : !sameValue(r.values.at(f), r.original.at(f));
            if (!include)
                continue;
            shape[f] = '1';
            values << storedFor(fieldColumns[static_cast<size_t>(f)], r.values.at(f));
        }
        // Blank new rows and edits that were put back produce no statement.
        if (values.isEmpty())
            continue;
        QStringList columns;
        auto shapeColumns = [&] {
            for (int f = 0; f < fieldCount(); ++f)
                if (shape.at(f) == '1')
                    columns << fieldSql.at(f);
        };
        if (inserted) {
            // A multi-row insert has one column list, so a row with other columns closes the
            // current run.
            if (runRows > 0 && shape != runShape)
                flushInserts();
            if (runRows == 0) {
                runShape = shape;
                shapeColumns();
                runColumns = columns;
            }
            runValues += values;
            ++runRows;
            continue;
        }
        // Waiting inserts go out before the update to keep the storage order of the writes.
        flushInserts();
        auto it = updates.find(shape);
        if (it == updates.end()) {
            shapeColumns();
            const QString sql =
                QStringLiteral("update %1 set %2=? where %3").arg(table, columns.join(QStringLiteral("=?,")), keyWhere);
            it = updates.emplace(shape, &db.cached(sql)).first;
        }
        // Set values come first and key values last, matching the order of the placeholders.
        db.run(*it->second, values + keyValues(r));
        checkOneRow(*it->second);
    }
    flushInserts();
}

// Touches memory only and emits no signal, as the visible values do not change.
void DataSet::commitChanges()
{
    m_deleted.clear();
    for (Row& r : m_rows) {
        r.original = r.values;
        r.state = RowState::Unchanged;
    }
}

void DataSet::applyUpdates(Database& db)
{
    if (!hasPendingChanges())
        return;
    Transaction tx(db);
    writeChanges(db);
    tx.commit();
    // Comes after the database commit, so an exception from the write or the commit leaves the
    // changes pending.
    commitChanges();
}

void DataSet::cancelUpdates()
{
    emit aboutToReset();
    std::vector<Row> kept;
    for (Row& r : m_rows) {
        if (r.state == RowState::Inserted)
            continue;
        r.values = r.original;
        r.state = RowState::Unchanged;
        kept.push_back(std::move(r));
    }
    // Removed rows return at the end of storage, not at their old place: removing A from A,B,C and
    // cancelling gives B,C,A unless a sort is set.
    for (Row& r : m_deleted) {
        r.values = r.original;
        r.state = RowState::Unchanged;
        kept.push_back(std::move(r));
    }
    m_rows = std::move(kept);
    m_deleted.clear();
    rebuildView();
    emit resetDone();
}

} // namespace foundation
