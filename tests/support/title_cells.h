#pragma once
// How GoogleTest prints the cells of laid-out column titles.

#include "foundation/display/title_levels.h"

#include <ostream>

namespace foundation {

/// "text" rows row+span, columns first-last.
void PrintTo(const TitleCell& cell, std::ostream* os);

} // namespace foundation
