/*
 * Found by argument-dependent lookup in TitleCell's namespace, so failed GoogleTest comparisons
 * print readable cells.
 */
#include "tests/support/title_cells.h"

namespace foundation {

void PrintTo(const TitleCell& cell, std::ostream* os)
{
    *os << '"' << cell.text.toStdString() << "\" rows " << cell.row << '+' << cell.rowSpan << ", columns " << cell.first
        << '-' << cell.last;
}

} // namespace foundation
