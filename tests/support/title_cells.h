#pragma once
// How GoogleTest prints the cells of laid-out column titles.

#include "foundation/display/title_levels.h"

#include <ostream>

namespace foundation {

/// "text" rows row+span, columns first-last.
inline void PrintTo(const TitleCell& cell, std::ostream* os)
{
    *os << '"' << cell.text.toStdString() << "\" rows " << cell.row << '+' << cell.rowSpan << ", columns " << cell.first
        << '-' << cell.last;
}

} // namespace foundation
