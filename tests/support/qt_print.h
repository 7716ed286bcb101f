#pragma once
// How GoogleTest prints the Qt values a test compares: as text, so that a failed comparison shows the
// values and not their bytes. The Qt types live in the global namespace, where argument-dependent
// look-up finds these.

#include <ostream>

class QByteArray;
class QDate;
class QDateTime;
class QRect;
class QString;
class QVariant;

/// The text in double quotes, Chinese as it is; quotes, backslashes and control characters escaped.
void PrintTo(const QString& text, std::ostream* os);
/// Bytes that are UTF-8 as a quoted text, others with every byte outside printable ASCII as \xNN.
void PrintTo(const QByteArray& bytes, std::ostream* os);
/// The type and the value, e.g. QVariant(QString, "采购") or QVariant(int, 3); QVariant() when invalid.
void PrintTo(const QVariant& value, std::ostream* os);
/// yyyy-MM-dd, or QDate() when invalid.
void PrintTo(const QDate& date, std::ostream* os);
/// yyyy-MM-ddThh:mm:ss.zzz with the zone's offset unless local time, or QDateTime() when invalid.
void PrintTo(const QDateTime& moment, std::ostream* os);
/// QRect(x, y width×height).
void PrintTo(const QRect& rect, std::ostream* os);
