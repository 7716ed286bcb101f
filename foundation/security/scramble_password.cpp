/*
 * XORs each UTF-16 unit with its 1-based position: "AB" becomes "@@" (0x41^1 and 0x42^2 are both
 * 0x40), and back again.
 */
#include "foundation/security/scramble_password.h"

namespace foundation {

QString ScramblePassword(const QString& text, int mode)
{
    if (mode != 0 && mode != 1)
        return {};
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const auto position = static_cast<char16_t>(i + 1);
        result[i] = QChar(static_cast<char16_t>(result[i].unicode() ^ position));
    }
    return result;
}

} // namespace foundation
