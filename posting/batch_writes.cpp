/*
 * Builds and runs SQL statements that carry many rows at once. Callers read rows by key through
 * `readRowsByKey` and hand their changes to `writeRows`, which sorts them into groups with the
 * same columns and passes each group to a multi-row insert or update. The values travel as one
 * flat list, key values first and then column values for each row, and the chunking cuts that list
 * by row width. Nothing here begins or ends a transaction, so after an exception the caller has to
 * roll back the chunks already run.
 */
#include "posting/batch_writes.h"

#include "foundation/db/db_error.h"

#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace posting {

using foundation::Database;
using foundation::DbError;

// A count of 3 gives "(?,?,?)".
QString valueGroup(qsizetype count)
{
    return u'(' + QStringList(count, QStringLiteral("?")).join(u',') + u')';
}

namespace {

void insertRows(Database& db, const QString& table, const QStringList& keyColumns, const QStringList& columns,
                const QVariantList& values, int count)
{
    const QStringList all = keyColumns + columns;
    const int width = static_cast<int>(all.size());
    const QString head = QStringLiteral("insert into ") + table + u'(' + all.join(u',') + QStringLiteral(") values ");
    const QString group = valueGroup(width);
    // With 12 values per row a statement holds 900 / 12 = 75 rows, so 200 rows run as 75, 75 and
    // 50. The lower bound of 1 keeps the chunk from becoming 0 when a single row has more than 900
    // values.
    forEachChunk(
        db, count, std::max(1, kMaxBoundValues / width),
        [&](int rows) { return head + QStringList(rows, group).join(u','); },
        [&](QSqlQuery& query, int first, int rows) { db.run(query, values.mid(first * width, rows * width)); });
}

void updateRows(Database& db, const QString& table, const QStringList& keyColumns, const QStringList& numericColumns,
                const QStringList& columns, const QVariantList& values, int count)
{
    const auto missed = [&](const QSqlQuery& query) {
        return DbError(QStringLiteral("表%1中要更新的记录已被他人修改或删除").arg(table), query.lastQuery());
    };
    // SQLite runs a kept statement row by row faster than it joins a table of new values: it has no
    // round trip to save.
    if (db.kind() == foundation::DbKind::SQLite) {
        const int keys = static_cast<int>(keyColumns.size());
        const int width = keys + static_cast<int>(columns.size());
        // Joining with "=?," turns columns A and B into "A=?,B=?". This needs at least one column,
        // which `writeRows` ensures by skipping updates that set nothing.
        QSqlQuery& one = db.cached(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                                   columns.join(QStringLiteral("=?,")) + QStringLiteral("=? where ") +
                                   keyColumns.join(QStringLiteral("=? and ")) + QStringLiteral("=?"));
        for (int row = 0; row < count; ++row) {
            // The list holds the key first, but the statement names the set columns before the
            // key, so the two parts are swapped. With one key, two columns and row 2, the values
            // are items 7 and 8, then item 6.
            db.run(one, values.mid(row * width + keys, width - keys) + values.mid(row * width, keys));
            if (one.numRowsAffected() != 1)
                throw missed(one);
        }
        return;
    }
    // The numbers are cast: PostgreSQL would take the untyped values of the common table for text.
    QStringList names;
    QStringList placeholders;
    QStringList keys;
    // The prefix keeps a key apart from a set column of the same name in the table of new values.
    for (const QString& key : keyColumns) {
        names << QStringLiteral("k_") + key.toLower();
        placeholders << QStringLiteral("?");
        keys << QStringLiteral("t.") + key + QStringLiteral("=v.k_") + key.toLower();
    }
    QStringList sets;
    for (const QString& column : columns) {
        names << column.toLower();
        // The lookup is case-sensitive, so a column must be spelled the same in `numericColumns`
        // and in the row.
        placeholders << (numericColumns.contains(column) ? QStringLiteral("cast(? as numeric)") : QStringLiteral("?"));
        sets << column + QStringLiteral("=v.") + column.toLower();
    }
    const int width = static_cast<int>(names.size());
    const QString head = QStringLiteral("with v(") + names.join(u',') + QStringLiteral(") as (values ");
    const QString group = u'(' + placeholders.join(u',') + u')';
    const QString tail = QStringLiteral(") update ") + table + QStringLiteral(" as t set ") + sets.join(u',') +
                         QStringLiteral(" from v where ") + keys.join(QStringLiteral(" and "));
    forEachChunk(
        db, count, std::max(1, kMaxBoundValues / width),
        [&](int rows) { return head + QStringList(rows, group).join(u',') + tail; },
        [&](QSqlQuery& query, int first, int rows) {
            db.run(query, values.mid(first * width, rows * width));
            // The joined update changes a table row once even when two value rows carry its key,
            // so a key repeated within a chunk also ends in this error. Keys should be unique per
            // call.
            if (query.numRowsAffected() != rows)
                throw missed(query);
        });
}

} // namespace

// Two keys on column C give "with k(k_code) as (values (?),(?)) select … join k on T.C=k.k_code".
// Because this is a join, a key given twice returns its row twice. The condition, the order and
// the lock must be appended in that sequence, and the lock names T alone, not the key table.
QString keyedRowsStatement(const foundation::Dialect& dialect, const QString& columns, const QString& table,
                           const QString& fixedCondition, const QString& keyColumn, int count, bool lock,
                           const QString& order)
{
    QString sql = QStringLiteral("with k(k_code) as (values ") + QStringList(count, QStringLiteral("(?)")).join(u',') +
                  QStringLiteral(") select ") + columns + QStringLiteral(" from ") + table +
                  QStringLiteral(" T join k on T.") + keyColumn + QStringLiteral("=k.k_code");
    if (!fixedCondition.isEmpty())
        sql += QStringLiteral(" where ") + fixedCondition;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    if (lock)
        sql += dialect.forUpdateOf(QStringLiteral("T"));
    return sql;
}

void readRowsByKey(Database& db, const QString& columns, const QString& table, const QString& fixedCondition,
                   const QVariantList& fixedValues, const QString& keyColumn, const QStringList& keys, bool lock,
                   const std::function<void(const QSqlQuery&)>& row)
{
    // Every chunk binds the fixed values again, so they reduce the room for keys: two of them
    // leave 898 per statement. An empty key list runs no statement at all.
    const int chunk = std::max(1, static_cast<int>(kMaxBoundValues - fixedValues.size()));
    forEachChunk(
        db, static_cast<int>(keys.size()), chunk,
        [&](int count) {
            return keyedRowsStatement(db.dialect(), columns, table, fixedCondition, keyColumn, count, lock);
        },
        [&](QSqlQuery& query, int first, int count) {
            db.run(query, QVariantList(keys.begin() + first, keys.begin() + first + count) + fixedValues);
            // The query moves on after each call, so the callback has to take what it needs before
            // returning. No order is requested, so rows need not arrive in the order of the keys.
            while (query.next())
                row(query);
            // Releases the result so that the cached statement can be run again for the next
            // chunk.
            query.finish();
        });
}

void writeRows(Database& db, const QString& table, const QStringList& keyColumns, const QStringList& numericColumns,
               const std::vector<RowWrite>& rows)
{
    // One statement shape per kind of write and set of columns, in the order the shapes first occur.
    struct Shape
    {
        bool insert;
        QStringList columns;
        QVariantList values;
        int count = 0;
    };
    std::vector<Shape> shapes;
    std::map<std::pair<bool, QString>, size_t> shapeOf;
    for (const RowWrite& row : rows) {
        // An update without columns is dropped, and its key is not checked. An insert without
        // columns still writes a row of key values.
        if (!row.insert && row.columns.isEmpty())
            continue;
        // The column order is part of the shape: "A,B" and "B,A" become two statements, since the
        // values are bound by position.
        const auto key = std::make_pair(row.insert, row.columns.join(u','));
        auto it = shapeOf.find(key);
        if (it == shapeOf.end()) {
            it = shapeOf.emplace(key, shapes.size()).first;
            shapes.push_back({row.insert, row.columns, {}, 0});
        }
        Shape& shape = shapes[it->second];
        // Each row must add exactly as many values as there are key columns and set columns; one
        // too few would shift all later rows of the shape.
        shape.values += row.key;
        shape.values += row.values;
        ++shape.count;
    }
    // Grouping changes the overall order: insert 1, update 2, insert 3 runs as both inserts and
    // then the update. Rows in one call must therefore not depend on each other across shapes.
    for (const Shape& shape : shapes) {
        if (shape.insert)
            insertRows(db, table, keyColumns, shape.columns, shape.values, shape.count);
        else
            updateRows(db, table, keyColumns, numericColumns, shape.columns, shape.values, shape.count);
    }
}

} // namespace posting
