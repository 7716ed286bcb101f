#pragma once
// The in-memory rows every window edits and every grid shows: loaded from a query, edited by field
// name, filtered and sorted for display, and written back — all changes in one transaction.

#include "foundation/db/database.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace foundation {

class Catalogue;
class DataSet;

/// Read access to one stored row, handed to filters.
class RowRef
{
public:
    RowRef(const DataSet& set, int storageRow) : m_set(set), m_row(storageRow) {}
    QVariant value(const QString& field) const;

private:
    const DataSet& m_set;
    int m_row;
};

class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class RowState { Unchanged, Inserted, Modified };
    using Filter = std::function<bool(const RowRef&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    /// Loads every row of a query, replacing what the set held. Throws DbError.
    void open(Database& db, const QString& sql, const Params& params = {});
    /// An empty set with the given fields, for rows built in memory.
    void setFields(const QStringList& names);
    void clear();

    /// Where `writeChanges` writes: the table and its key fields. Without key fields the key is the
    /// catalogue's key columns, or else the table's primary key as the database reports it.
    void setUpdateTable(const QString& table, const QStringList& keyFields = {});
    /// Width checks and rounding of numeric values to their decimals before writing.
    void setCatalogue(const Catalogue* catalogue) { m_catalogue = catalogue; }

    // Rows are addressed by their position in the current view (after filter and sort).
    int rowCount() const { return static_cast<int>(m_view.size()); }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const QStringList& fieldNames() const { return m_fields; }
    /// Index of a field, letter case ignored; -1 when there is none.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;
    void setValue(int row, int field, const QVariant& value);
    void setValue(int row, const QString& field, const QVariant& value);
    /// Appends an empty row at the end of the view and returns its position.
    int append();
    void remove(int row);
    RowState rowState(int row) const;

    /// First row whose field equals the value (text compared with the given case rule); -1 when none.
    int locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    void setFilter(Filter filter);
    void clearFilter() { setFilter({}); }
    /// Stable sort of the view by one or more fields; nulls first.
    void sort(const QList<std::pair<QString, Qt::SortOrder>>& keys);
    void sort(const QString& field, Qt::SortOrder order = Qt::AscendingOrder) { sort({{field, order}}); }

    bool hasPendingChanges() const;
    /// Writes all pending inserts, edits and deletes in one transaction and then keeps them as the
    /// stored state. On failure nothing is written, the pending changes stay, and DbError is thrown.
    /// Not for use inside an open transaction: there, use `writeChanges`.
    void applyUpdates(Database& db);
    /// Writes the pending changes inside the caller's open transaction; call `commitChanges` once
    /// the caller has committed.
    void writeChanges(Database& db);
    void commitChanges();
    /// Drops the pending changes and returns to the stored state.
    void cancelUpdates();

signals:
    void aboutToReset();
    void resetDone();
    void aboutToAppend(int row);
    void appended();
    void aboutToRemove(int row);
    void removed();
    void valueChanged(int row, int field);

private:
    friend class RowRef;
    struct Row
    {
        QVariantList values;
        QVariantList original; // as stored; empty for inserted rows
        RowState state = RowState::Unchanged;
    };

    void rebuildView();
    void rebuildFieldIndex();
    QStringList keyFields(Database& db) const;
    QString columnSql(Database& db, const QString& field) const;
    int storageRow(int row) const;

    QStringList m_fields;
    /// By lower-case name; and by the names as loaded, in upper and in lower case, which is how
    /// callers spell them, so that a look-up needs no lower-case copy.
    QHash<QString, int> m_fieldIndex;
    QHash<QString, int> m_spelledIndex;
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted;
    std::vector<int> m_view;
    Filter m_filter;
    QList<std::pair<QString, Qt::SortOrder>> m_sortKeys;
    QString m_updateTable;
    QStringList m_keyFields;
    const Catalogue* m_catalogue = nullptr;
};

} // namespace foundation
