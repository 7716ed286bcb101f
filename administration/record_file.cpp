/*
 * Reads and writes one table as a text file with a JSON document per line: first an object naming
 * the table and its columns, then one array per row. Values have no type of their own in the file;
 * fromJson and toJson convert them by the column type from the header, so the two must be changed
 * together. Any failure is returned as a Result with a message, and a reader never gets a partly
 * filled RecordFile.
 */
#include "administration/record_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace administration {
namespace {

using foundation::Result;

// Null is settled before the type, so it gives an invalid QVariant for any column. Integers drop a
// fraction, 12.9 becoming 12. Types not named here, datetime among them, come back as text.
QVariant fromJson(const QJsonValue& value, const QString& type)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (type == u"image")
        return QByteArray::fromBase64(value.toString().toLatin1());
    if (type == u"int" || type == u"identity")
        return static_cast<qlonglong>(value.toDouble());
    if (type == u"numeric")
        return value.toDouble();
    return value.toString();
}

// Type names are compared in lower case, the form readRecordFile delivers; a RecordFile built
// elsewhere needs the same. Image bytes become base64, for example 01 02 as "AQI=".
QJsonValue toJson(const QVariant& value, const QString& type)
{
    if (value.isNull())
        return QJsonValue::Null;
    if (type == u"image")
        return QString::fromLatin1(value.toByteArray().toBase64());
    if (type == u"int" || type == u"identity")
        return value.toLongLong();
    if (type == u"numeric")
        return value.toDouble();
    // Date-times get a fixed format to the second; a value already held as text falls through
    // unchanged.
    if (type == u"datetime" && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

} // namespace

Result<RecordFile> readRecordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<RecordFile>::fail(file.errorString());
    RecordFile result;
    bool header = true;
    int lineNo = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Blank lines are skipped but still counted, so the number in an error message matches the
        // line in an editor.
        ++lineNo;
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError)
            return Result<RecordFile>::fail(QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(error.errorString()));
        if (header) {
            if (!doc.isObject())
                return Result<RecordFile>::fail(QStringLiteral("%1: 文件格式不正确").arg(path));
            const QJsonObject object = doc.object();
            result.table = object.value(QStringLiteral("table")).toString();
            for (const QJsonValue c : object.value(QStringLiteral("columns")).toArray())
                result.columns << RecordFileColumn{c.toObject().value(QStringLiteral("name")).toString(),
                                                   c.toObject().value(QStringLiteral("type")).toString().toLower()};
            header = false;
            continue;
        }
        // Each row must have exactly one value per column, because types are found by position:
        // with two columns, [7] is refused.
        if (!doc.isArray() || doc.array().size() != result.columns.size())
            return Result<RecordFile>::fail(QStringLiteral("%1:%2: 文件格式不正确").arg(path).arg(lineNo));
        const QJsonArray values = doc.array();
        QVariantList row;
        row.reserve(values.size());
        for (int i = 0; i < values.size(); ++i)
            row << fromJson(values.at(i), result.columns.at(i).type);
        result.rows << row;
    }
    // Still waiting for the header means the file was empty or held only blank lines.
    if (header)
        return Result<RecordFile>::fail(QStringLiteral("%1: 文件格式不正确").arg(path));
    return result;
}

Result<void> writeRecordFile(const QString& path, const RecordFile& file)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so an early return
    // or failure leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return Result<void>::fail(out.errorString());
    QJsonArray columns;
    for (const RecordFileColumn& c : file.columns)
        columns.append(QJsonObject{{QStringLiteral("name"), c.name}, {QStringLiteral("type"), c.type}});
    const QJsonObject header{{QStringLiteral("table"), file.table}, {QStringLiteral("columns"), columns}};
    // Compact JSON contains no line breaks, since those inside strings are escaped. This keeps
    // each document on the single line the reader expects.
    out.write(QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n');
    for (const QVariantList& row : file.rows) {
        QJsonArray values;
        // Runs over the columns, not the row, to satisfy the reader's size check: with three
        // columns, a row of two values gets a null third, and surplus values are dropped.
        for (int i = 0; i < file.columns.size(); ++i)
            values.append(toJson(i < row.size() ? row.at(i) : QVariant(), file.columns.at(i).type));
        out.write(QJsonDocument(values).toJson(QJsonDocument::Compact) + '\n');
    }
    // An earlier failed write also makes commit fail, so this one test covers the lines above.
    if (!out.commit())
        return Result<void>::fail(out.errorString());
    return {};
}

} // namespace administration
