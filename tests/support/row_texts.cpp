/*
 * Flattens query results and data sets into string lists, so one comparison covers row count,
 * order and content.
 */
#include "tests/support/row_texts.h"

#include "foundation/db/data_set.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace testing_support {

QStringList storedRows(foundation::Database& db, const QString& sql, const foundation::Params& params)
{
    QStringList rows;
    QSqlQuery q = db.exec(sql, params);
    while (q.next()) {
        QStringList columns;
        // The columns follow the select list, so a row of 1, null and A reads "1||A". A null and
        // an empty text look alike here.
        for (int column = 0; column < q.record().count(); ++column)
            columns << q.value(column).toString();
        rows << columns.join(u'|');
    }
    return rows;
}

QStringList columnTexts(const foundation::DataSet& rows, const QString& field)
{
    QStringList values;
    for (int row = 0; row < rows.rowCount(); ++row)
        values << rows.value(row, field).toString();
    return values;
}

} // namespace testing_support
