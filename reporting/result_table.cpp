/*
 * Collects report rows by key, sums them and orders them. Columns must be added first; rowOfKey
 * and add build up the amounts, totalAndBlank sums them, appendTotalsRow adds the total and rank
 * sorts and numbers. The last three share kSortField, 1 on data rows and 0 on the totals row.
 */
#include "reporting/result_table.h"

#include "foundation/core/rounding.h"
#include "foundation/display/grid_style.h"

#include <cmath>

namespace reporting {

using foundation::DataSet;

namespace {

int clientKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return 1;
    case ColumnKind::Integer:
        return 3;
    case ColumnKind::Number:
        return 8;
    case ColumnKind::Date:
        return 9;
    case ColumnKind::DateTime:
        return 11;
    }
    return 1;
}

} // namespace

ResultTable::ResultTable() : m_fields(&m_rows) {}

void ResultTable::addColumn(const ResultColumn& column)
{
    foundation::AddClientField(m_fields, column.field, column.caption, column.visible, column.displayWidth, column.size,
                               clientKind(column.kind));
    m_columns << column;
}

void ResultTable::addRankColumns()
{
    addColumn({kRankField, QStringLiteral("名次"), ColumnKind::Integer, 0, 6, true});
    m_fields.setHeaderData(m_rows.fieldIndex(kRankField), Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    addColumn({kSortField, QString(), ColumnKind::Integer, 0, 0, false});
}

const ResultColumn* ResultTable::column(const QString& field) const
{
    for (const ResultColumn& c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A sort or filter left from the last run could shift rows while they are being filled and make
// the indexed row numbers wrong, so both go first.
void ResultTable::clearRows()
{
    m_rows.clearFilter();
    m_rows.sort(QList<std::pair<QString, Qt::SortOrder>>{});
    m_rows.clear();
    m_index.clear();
    m_indexField.clear();
}

// The index is rebuilt when another key field is asked for, and a missing key gets a new row: "A",
// "B", "A" on an empty table give 0, 1, 0.
int ResultTable::rowOfKey(const QString& keyField, const QString& key)
{
    if (m_indexField.compare(keyField, Qt::CaseInsensitive) != 0) {
        m_index.clear();
        m_indexField = keyField;
        for (int row = 0; row < m_rows.rowCount(); ++row)
            m_index.insert(m_rows.value(row, keyField).toString(), row);
    }
    if (const auto it = m_index.constFind(key); it != m_index.constEnd())
        return it.value();
    const int row = m_rows.append();
    m_rows.setValue(row, keyField, key);
    m_index.insert(key, row);
    return row;
}

double ResultTable::number(int row, const QString& field) const
{
    return m_rows.value(row, field).toDouble();
}

void ResultTable::add(int row, const QString& field, double amount)
{
    m_rows.setValue(row, field, number(row, field) + amount);
}

// Call before appendTotalsRow, or the total would be summed again and marked as a data row.
QHash<QString, double> ResultTable::totalAndBlank(const QStringList& summed)
{
    QHash<QString, double> totals;
    const bool sorted = m_rows.hasField(kSortField);
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        for (const QString& field : summed) {
            const double value = number(row, field);
            totals[field] += value;
            if (value == 0)
                m_rows.setValue(row, field, QVariant());
        }
        if (sorted)
            m_rows.setValue(row, kSortField, 1);
    }
    return totals;
}

int ResultTable::appendTotalsRow(const QString& labelField, const QString& label, const QHash<QString, double>& totals)
{
    m_index.clear();
    m_indexField.clear();
    const int row = m_rows.append();
    m_rows.setValue(row, labelField, label);
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it)
        if (it.value() != 0)
            m_rows.setValue(row, it.key(), it.value());
    if (m_rows.hasField(kSortField))
        m_rows.setValue(row, kSortField, 0);
    return row;
}

// Needs both rank columns. Amounts 5, 9 and 2 with total 16 sort to 16, 2, 5, 9; counting from the
// bottom gives 9 rank 1, 5 rank 2 and 2 rank 3, while the totals row gets none. With isKey the
// rows are only sorted.
void ResultTable::rank(const QString& field, bool isKey)
{
    m_index.clear();
    m_indexField.clear();
    m_rows.sort({{kSortField, Qt::AscendingOrder}, {field, Qt::AscendingOrder}});
    if (isKey)
        return;
    int counter = 1;
    for (int row = m_rows.rowCount() - 1; row >= 0; --row, ++counter)
        if (m_rows.value(row, kSortField).toInt() == 1)
            m_rows.setValue(row, kRankField, counter);
    m_rows.sort(kRankField);
}

double roundRate(double value)
{
    return foundation::roundToDecimals(2, value);
}

// Adds half a unit of the last decimal, then cuts: 2.346 with 2 decimals becomes 235.1, then 235,
// then 2.35.
double truncatedAverage(double value, int decimals)
{
    const long double scale = std::pow(10.0L, decimals);
    const long double shifted = (static_cast<long double>(value) + 0.5L / scale) * scale;
    return static_cast<double>(std::trunc(shifted) / scale);
}

} // namespace reporting
