/*
 * Keeps one order's lines in memory while quantities move between two of their fields, then writes
 * the changes back. The calls run open, then locate, pending and move for each product, then
 * write. Row numbers from locate belong to the last open and lose their meaning after the next
 * open or clear.
 */
#include "purchasing_sales/source_order_lines.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"

namespace purchasing_sales {

SourceOrderLines::SourceOrderLines(QString table, QString doneField, QString pendingField)
    : m_table(std::move(table)), m_doneField(std::move(doneField)), m_pendingField(std::move(pendingField))
{
}

void SourceOrderLines::open(foundation::Database& db, const QString& order)
{
    // Cleared before the test, so an empty order leaves no earlier rows and locate answers -1.
    m_lines.clear();
    m_firstLine.clear();
    if (order.isEmpty())
        return;
    m_lines.setUpdateTable(m_table, {QStringLiteral("ID"), QStringLiteral("XH")});
    m_lines.open(db,
                 QStringLiteral("select * from ") + m_table + QStringLiteral(" where ID=:ID order by SPBM") +
                     db.dialect().textOrder() + QStringLiteral(",XH") + db.dialect().forUpdate(),
                 {{"ID", order}});
    // Each document line looks its product up: the first order line of each product, by hash.
    const int code = m_lines.fieldIndex(QStringLiteral("SPBM"));
    // Runs backwards because insert overwrites: with one product on rows 0 and 1, row 0 goes in
    // last and wins.
    for (int row = m_lines.rowCount() - 1; row >= 0; --row) {
        const QVariant value = m_lines.value(row, code);
        if (!value.isNull())
            m_firstLine.insert(value.toString(), row);
    }
}

int SourceOrderLines::locate(const QString& product) const
{
    return m_firstLine.value(product, -1);
}

double SourceOrderLines::pending(int line) const
{
    return m_lines.value(line, m_pendingField).toDouble();
}

// Done 3 and pending 7 become 5 and 5 for quantity 2. Rounding to four decimals keeps
// floating-point residue from building up over repeated moves.
void SourceOrderLines::move(int line, double quantity)
{
    m_lines.setValue(line, m_doneField,
                     foundation::roundToDecimals(4, m_lines.value(line, m_doneField).toDouble() + quantity));
    m_lines.setValue(line, m_pendingField,
                     foundation::roundToDecimals(4, m_lines.value(line, m_pendingField).toDouble() - quantity));
}

void SourceOrderLines::write(foundation::Database& db)
{
    if (m_lines.rowCount() > 0)
        m_lines.writeChanges(db);
}

} // namespace purchasing_sales
