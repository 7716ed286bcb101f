#pragma once
// The write side of the batch postings: the rows an approval changed, read in a few statements and
// written in a few, instead of a read and a write per document line. A round trip per statement is
// what a server charges; a line of a thousand-line document then costs a share of a statement.

#include "foundation/db/database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace posting {

/// Bound values per statement, under the 999 that SQLite builds before 3.32 accept.
inline constexpr int kMaxBoundValues = 900;

/// "(?,?,…)" with `count` marks: one row of values in a statement of positional placeholders.
QString valueGroup(qsizetype count);

/// Runs a statement over `total` items in chunks of `chunk`: the full chunks through the
/// connection's cached statement (`text(chunk)`), the rest through one prepared for it alone;
/// `run(query, first, count)` binds and runs each. Throws DbError.
template <typename Text, typename Run>
void forEachChunk(foundation::Database& db, int total, int chunk, Text text, Run run)
{
    int first = 0;
    if (total >= chunk) {
        QSqlQuery& full = db.cached(text(chunk));
        for (; first + chunk <= total; first += chunk)
            run(full, first, chunk);
    }
    if (first < total) {
        QSqlQuery rest = db.prepare(text(total - first));
        run(rest, first, total - first);
    }
}

/// One row to write: its key values, the columns it sets and their values, and whether it is new.
struct RowWrite
{
    QVariantList key;
    QStringList columns;
    QVariantList values;
    bool insert = false;
};

/// A select of `columns` from the rows of `table` (as `T`) whose `keyColumn` is one of `count` keys,
/// bound first, and that meet `fixedCondition` (its values bound after the keys; may be empty), in
/// the order of `order` (may be empty), locked on PostgreSQL when `lock`. The keys are a table of
/// values joined to the rows: a server then matches them by hash, where a list after "in" is
/// searched key by key for every row of a plan made for any values.
QString keyedRowsStatement(const foundation::Dialect& dialect, const QString& columns, const QString& table,
                           const QString& fixedCondition, const QString& keyColumn, int count, bool lock,
                           const QString& order = {});

/// Runs `keyedRowsStatement` for `keys`, in chunks within the bound values, with `fixedValues` for
/// the placeholders of `fixedCondition`; `row` gets every result row. Throws DbError.
void readRowsByKey(foundation::Database& db, const QString& columns, const QString& table,
                   const QString& fixedCondition, const QVariantList& fixedValues, const QString& keyColumn,
                   const QStringList& keys, bool lock, const std::function<void(const QSqlQuery&)>& row);

/// Writes `rows` to `table` inside the caller's transaction: the new ones as multi-row inserts of
/// their key and columns, the others by one statement per column shape that finds each row by its
/// key (`keyColumns`, in the order of `RowWrite::key`) in a table of the new values. Columns in
/// `numericColumns` are bound as numbers. An update that misses a row throws DbError, as do
/// database errors.
void writeRows(foundation::Database& db, const QString& table, const QStringList& keyColumns,
               const QStringList& numericColumns, const std::vector<RowWrite>& rows);

} // namespace posting
