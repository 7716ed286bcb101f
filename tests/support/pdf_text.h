#pragma once
// The text of a PDF written by the report engine, read back with pdftotext.

#include <QString>

namespace testing_support {

/// The text of a PDF, pages separated by form feeds. The PDF's text map names, for an ideograph whose
/// glyph the CJK font shares with a radical, the radical; such characters are read as the ideograph.
QString pdfText(const QString& path);

} // namespace testing_support
