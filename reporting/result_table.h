#pragma once
// The in-memory result table of a report: its columns declared one by one (their order is the grid's
// column order), the rows a run fills, and the passes every report shares over them — looking rows
// up by key, blanking zeros, the totals row and the ranking.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace reporting {

/// What a result column holds, as `AddClientField` declares it.
enum class ColumnKind { Text, Integer, Number, Date, DateTime };

/// One column of a result table. A caption "销售出库|金额" is a two-level title: the grid shows both
/// parts, the chart the caption without the "|".
struct ResultColumn
{
    QString field;
    QString caption;
    ColumnKind kind = ColumnKind::Number;
    int size = 0;         ///< texts: the width; a date-time of size 10 shows the date alone
    int displayWidth = 0; ///< characters; 0: the grid's own
    bool visible = true;
};

/// The field of the hidden order column: 1 on data rows, 0 on the totals row.
inline const QString kSortField = QStringLiteral("Sort");
/// The field of the rank column "名次".
inline const QString kRankField = QStringLiteral("IsMC");

/// The result table of one report window. It owns the rows and the field settings the grid shows
/// them with; the chart, the print and the export read the same rows.
class ResultTable
{
public:
    ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    /// Declares a column after the ones declared so far.
    void addColumn(const ResultColumn& column);
    /// The rank column "名次" (integer, centred) and the hidden `Sort` column.
    void addRankColumns();
    const QList<ResultColumn>& columns() const { return m_columns; }
    const ResultColumn* column(const QString& field) const;

    foundation::DataSet& rows() { return m_rows; }
    const foundation::DataSet& rows() const { return m_rows; }
    foundation::DataSetModel& fields() { return m_fields; }
    const foundation::DataSetModel& fields() const { return m_fields; }

    /// Removes every row (filter and order off); the columns stay.
    void clearRows();
    /// The row whose `keyField` holds `key`, appended with that key when there is none. The look-up
    /// is kept by the table while rows are only appended.
    int rowOfKey(const QString& keyField, const QString& key);
    /// A number field of a row; 0 for an empty cell.
    double number(int row, const QString& field) const;
    /// Adds `amount` to a number field of a row.
    void add(int row, const QString& field, double amount);

    /// The totals of `summed` over the data rows, each then emptied where it is exactly 0 (so 0 shows
    /// as an empty cell); sets `Sort` to 1 where the table has it.
    QHash<QString, double> totalAndBlank(const QStringList& summed);
    /// Appends the totals row: `label` in `labelField`, every total that is not 0, `Sort` 0.
    int appendTotalsRow(const QString& labelField, const QString& label, const QHash<QString, double>& totals);

    /// The ranking by `field`: the rows ordered by `Sort` and the field; unless the field is the key
    /// (`isKey`), each data row from the last up takes its position as its rank, the largest value
    /// rank 1 and an empty value after every value, and the rows are then ordered by rank with the
    /// totals row first. Ranks given earlier stay when ranking by the key.
    void rank(const QString& field, bool isKey);

private:
    foundation::DataSet m_rows;
    foundation::DataSetModel m_fields;
    QList<ResultColumn> m_columns;
    QString m_indexField;
    QHash<QString, int> m_index; ///< key → storage position, while rows are only appended
};

/// Rounds half away from zero to 2 decimals, as the margin rate is.
double roundRate(double value);

/// A ratio rounded to `decimals` by adding half of the last kept decimal place and cutting off the
/// rest toward zero: the rule of the stock reports' average costs.
double truncatedAverage(double value, int decimals);

} // namespace reporting
