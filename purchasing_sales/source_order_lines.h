#pragma once
// The lines of the order a receipt or delivery was made from, while its approval runs: each line's
// quantity moves between the order's done and pending quantities of the same product, and the order
// is written with the document.

#include "foundation/db/data_set.h"

#include <QHash>
#include <QString>

namespace purchasing_sales {

class SourceOrderLines
{
public:
    /// `table` holds the order lines; `doneField` and `pendingField` are its two quantities.
    SourceOrderLines(QString table, QString doneField, QString pendingField);

    /// Opens the lines of `order` for update, locked; none when `order` is empty. Throws DbError.
    void open(foundation::Database& db, const QString& order);
    /// The order line of `product`, or -1.
    int locate(const QString& product) const;
    double pending(int line) const;
    /// Moves `quantity` from pending to done on `line`; a negative one moves it back.
    void move(int line, double quantity);
    /// Writes the moved quantities, inside the approval transaction. Throws DbError.
    void write(foundation::Database& db);
    void clear()
    {
        m_lines.clear();
        m_firstLine.clear();
    }

private:
    QString m_table;
    QString m_doneField;
    QString m_pendingField;
    foundation::DataSet m_lines;
    QHash<QString, int> m_firstLine; ///< by product code
};

} // namespace purchasing_sales
