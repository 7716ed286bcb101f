#pragma once
// The older reversible form of stored passwords (remembered log-ins, the SMS gateway password).
// It hides nothing; it is kept only so that values written in that form can still be read.

#include <QString>

namespace foundation {

/// Turns every UTF-16 unit into the unit whose code is its own XOR its 1-based position. Mode 0
/// and mode 1 do the same, so one call scrambles and a second call restores; any other mode
/// yields an empty text.
QString ScramblePassword(const QString& text, int mode);

} // namespace foundation
