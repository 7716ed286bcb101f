/*
 * Gives GoogleTest readable text for Qt values in failure messages. Strings, and bytes that decode
 * as UTF-8, share one quoting routine, while dates and rectangles are written directly. The
 * QVariant printer names the held type and hands the value to the matching printer, so a value
 * looks the same inside a variant as outside it.
 */
#include "tests/support/qt_print.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QRect>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Escaping keeps the output on one line and makes invisible differences show: a tab prints as \t,
// and a quote inside the text cannot be mistaken for its end.
void printQuoted(const QString& text, std::ostream* os)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped += QLatin1String("\\\"");
            break;
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += u'"';
    *os << escaped.toStdString();
}

} // namespace

void PrintTo(const QString& text, std::ostream* os)
{
    printQuoted(text, os);
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder would
    // hold it back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so the variable's type matters: hasError below is
    // meaningful only after it.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        printQuoted(text, os);
        return;
    }
    std::string shown = "\"";
    for (const char byte : bytes) {
        // Plain char may be signed, so a byte such as 0xff would compare as negative; as unsigned
        // it fails the printable range and prints as \xff.
        const auto b = static_cast<unsigned char>(byte);
        if (b == '"' || b == '\\') {
            shown += '\\';
            shown += byte;
        } else if (b >= 0x20 && b < 0x7f) {
            shown += byte;
        } else {
            shown += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
        }
    }
    *os << shown << '"';
}

void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    const int type = value.typeId();
    // These types have their own case in the switch below, so they must bypass the fallback
    // whether or not they convert to a string. A type added to the switch belongs here as well.
    const bool ownPrint = type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QDate ||
                          type == QMetaType::QDateTime || type == QMetaType::QStringList ||
                          type == QMetaType::QVariantList;
    if (!ownPrint && !value.canConvert<QString>()) {
        // Maps and the rest as Qt's own debug text.
        QString text;
        // The temporary QDebug ends with this statement, so the text is complete when the next
        // line reads it.
        QDebug(&text).noquote().nospace() << value;
        *os << text.toStdString();
        return;
    }
    *os << "QVariant(" << value.metaType().name() << ", ";
    switch (type) {
    case QMetaType::QString:
        // A null string prints as null without quotes, which tells it apart from an empty one,
        // printed as "".
        if (value.isNull())
            *os << "null";
        else
            PrintTo(value.toString(), os);
        break;
    case QMetaType::QByteArray:
        PrintTo(value.toByteArray(), os);
        break;
    case QMetaType::QDate:
        PrintTo(value.toDate(), os);
        break;
    case QMetaType::QDateTime:
        PrintTo(value.toDateTime(), os);
        break;
    case QMetaType::QStringList:
        *os << ::testing::PrintToString(value.toStringList());
        break;
    // GoogleTest prints the list element by element, and each element comes back through the
    // QVariant printer, so nested lists work too.
    case QMetaType::QVariantList:
        *os << ::testing::PrintToString(value.toList());
        break;
    default:
        *os << value.toString().toStdString();
    }
    *os << ')';
}

void PrintTo(const QDate& date, std::ostream* os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("QDate()"));
}

void PrintTo(const QDateTime& moment, std::ostream* os)
{
    *os << (moment.isValid() ? moment.toString(Qt::ISODateWithMs).toStdString() : std::string("QDateTime()"));
}

void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << "QRect(" << rect.x() << ", " << rect.y() << " " << rect.width() << "×" << rect.height() << ")";
}
