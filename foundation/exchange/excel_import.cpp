/*
 * Reads one sheet of an Excel workbook into an ExcelSheet and appends its rows to a data set
 * through a stored mapping of sheet captions to fields. readExcelSheet picks XlsxReader or readXls
 * by the file's leading bytes; both collect SparseCells, which sheetFrom turns into captions and
 * rows. Both produce the same few value types, so numberOf, dateTimeOf, timeOf and cellText serve
 * either format. importSheetRows needs a mapping with ticked rows, converts cells with convertCell
 * and reports the first problem as a failed Result.
 */
#include "foundation/exchange/excel_import.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <memory>
#include <minizip/unzip.h>
#include <optional>
#include <type_traits>

namespace foundation {
namespace {

// Excel's own limits; a cell reference beyond them marks a damaged sheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Bytes handed to the XML reader at a time: a part is parsed as it inflates, never held whole.
constexpr qint64 kZipChunk = 64 * 1024;

/// Cells by row and column, both from 0, as a reader finds them.
using SparseCells = QMap<int, QMap<int, QVariant>>;

// Text form of a cell, used for captions, text columns and error messages. A number loses a
// trailing .0, so 12.0 reads 12, and a date at midnight shows no time, since Excel keeps a pure
// date as a time of 00:00.
QString cellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double:
        return plainNumberText(cell.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = cell.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd")) : dateTimeText(dt);
    }
    case QMetaType::QTime:
        return cell.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return cell.toString();
    }
}

// Builds the result from scattered cells: sheet row 0 becomes the captions, the rows after it the
// data. The extent comes from cells that hold a value, so lastColumn stays -1 and the sheet comes
// out empty when there are none.
ExcelSheet sheetFrom(const SparseCells& cells)
{
    ExcelSheet sheet;
    int lastColumn = -1;
    int lastRow = 0;
    for (auto row = cells.cbegin(); row != cells.cend(); ++row)
        for (auto c = row->cbegin(); c != row->cend(); ++c)
            if (!c->isNull()) {
                lastColumn = std::max(lastColumn, c.key());
                lastRow = std::max(lastRow, row.key());
            }
    const QMap<int, QVariant> header = cells.value(0);
    for (int c = 0; c <= lastColumn; ++c) {
        const QString caption = cellText(header.value(c));
        // A column without a caption is named by its position, so the third becomes F3 and can
        // still be chosen in a mapping.
        sheet.captions << (caption.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : caption);
    }
    for (int r = 1; r <= lastRow; ++r) {
        QVariantList values;
        // A row without cells still adds an empty list. This keeps rows.at(r - 1) tied to sheet
        // row r, on which the row number in import messages relies.
        const auto row = cells.constFind(r);
        if (row != cells.cend()) {
            for (auto c = row->cbegin(); c != row->cend(); ++c) {
                if (c.key() > lastColumn)
                    break;
                // Gaps are filled with nulls so that a value's index is its column: cells at 0 and
                // 3 give four entries. Trailing gaps are left out, which ExcelSheet::cell allows
                // for.
                while (values.size() < c.key())
                    values << QVariant();
                values << c.value();
            }
        }
        sheet.rows << values;
    }
    return sheet;
}

// ---- .xlsx: a zip of XML parts

QStringView attr(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1StringView(name));
}

// Date and time of an Excel day serial, whose whole part counts days and whose fraction is the
// part of the day: 45292.5 on the 1900 base is 2024-01-01 12:00. The result is invalid for input
// that is not finite or too large.
QDateTime dateFromSerial(double serial, bool from1904)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return {};
    const QDate base = from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    auto days = static_cast<qint64>(std::floor(serial));
    qint64 seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a full day: 0.999999 of a day is 86399.91 seconds and rounds to 86400.
    // addSecs would wrap that to 00:00 of the same day, so the day is carried here.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    return QDateTime(base.addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

// How a number format presents a number. Time stands for formats with a time of day but no date; a
// format with both counts as Date.
enum class DateStyle { None, Date, Time };

// Classifies a number format, first by its id, then by its code. The listed ids are settled
// without a code, because a workbook may use built-in formats without spelling them out. Otherwise
// the code is reduced to its meaningful letters: yyyy-mm-dd gives Date, [h]:mm gives Time,
// [Red]0.00 gives None.
DateStyle dateStyleOf(int id, const QString& code)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return DateStyle::Date;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47))
        return DateStyle::Time;
    if (code.isEmpty())
        return DateStyle::None;
    // Quoted texts, escaped characters and bracketed parts ([Red], [$-804]) are no date letters.
    QString letters;
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
            if (c == u'h' || c == u'H' || c == u's' || c == u'S')
                letters += c.toLower(); // [h]:mm elapsed time
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else {
            letters += c.toLower();
        }
    }
    // An m may be month or minute, so it counts as a date letter only where no h appears.
    if (letters.contains(u'y') || letters.contains(u'd') || (letters.contains(u'm') && !letters.contains(u'h')))
        return DateStyle::Date;
    if (letters.contains(u'h') || letters.contains(u's'))
        return DateStyle::Time;
    return DateStyle::None;
}

struct ZipCloser
{
    void operator()(unzFile zip) const { unzClose(zip); }
};

/// The open part of a zip as a device the XML reader pulls from in chunks. It ends early, marked
/// too big, once more bytes inflate than allowed: the size a part declares may lie.
class ZipPartDevice : public QIODevice
{
public:
    ZipPartDevice(unzFile zip, qint64 limit) : m_zip(zip), m_limit(limit)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool tooBig() const { return m_tooBig; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once stopped, further calls keep returning no data, so the XML reader sees the end of
        // the input and the flags tell readPart the reason.
        if (m_tooBig || m_failed)
            return 0;
        const int n = unzReadCurrentFile(m_zip, data, static_cast<unsigned>(std::min(maxSize, kZipChunk)));
        if (n < 0) {
            m_failed = true;
            return 0;
        }
        m_read += n;
        if (m_read > m_limit) {
            m_tooBig = true;
            return 0;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_tooBig = false;
    bool m_failed = false;
};

// Reads a sheet from an .xlsx package. The strings, date styles and date base are gathered as
// members first, because reading the cells depends on them; m_error holds the reason once a step
// fails. The lists are appended to and not reset, so an object serves for one call of read.
class XlsxReader
{
public:
    XlsxReader(const QString& path, const WorkbookLimits& limits)
        : m_zip(unzOpen64(QFile::encodeName(path).constData())), m_limits(limits)
    {
    }

    // Follows the package from the sheet's name to its cells: the workbook part gives a relation
    // id, the relations part turns it into a path, then strings and styles are loaded before the
    // sheet that needs them.
    Result<ExcelSheet> read(const QString& sheetName)
    {
        const QString invalid = QStringLiteral("不是有效的Excel工作簿");
        if (!m_zip)
            return Result<ExcelSheet>::fail(invalid);
        // A part the workbook cannot do without: missing, the file is no workbook; failed, its reason.
        const auto unreadable = [&](PartRead read) -> std::optional<QString> {
            if (read == PartRead::Done)
                return std::nullopt;
            return read == PartRead::Missing ? invalid : m_error;
        };
        QString relationId;
        if (const std::optional<QString> error =
                unreadable(readPart(QStringLiteral("xl/workbook.xml"), QStringLiteral("工作簿"),
                                    [&](QXmlStreamReader& xml) { return readWorkbook(xml, sheetName, relationId); })))
            return Result<ExcelSheet>::fail(*error);
        QString sheetPath;
        QString stringsPath;
        QString stylesPath;
        if (const std::optional<QString> error = unreadable(readPart(
                QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("工作簿"), [&](QXmlStreamReader& xml) {
                    while (!xml.atEnd()) {
                        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                            continue;
                        const QXmlStreamAttributes a = xml.attributes();
                        // A sheet whose relation has the target worksheets/sheet1.xml ends up as
                        // xl/worksheets/sheet1.xml. The sheet is matched by id, the shared strings
                        // and styles by the ending of their type.
                        const QString target = partPath(attr(a, "Target").toString());
                        const QStringView type = attr(a, "Type");
                        if (!relationId.isEmpty() && attr(a, "Id") == relationId)
                            sheetPath = target;
                        else if (type.endsWith(u"/sharedStrings"))
                            stringsPath = target;
                        else if (type.endsWith(u"/styles"))
                            stylesPath = target;
                    }
                    return !xmlFailed(xml);
                })))
            return Result<ExcelSheet>::fail(*error);
        const QString noSheet = QStringLiteral("工作簿中没有名为[%1]的工作表").arg(sheetName);
        if (relationId.isEmpty() || sheetPath.isEmpty() || !locate(sheetPath))
            return Result<ExcelSheet>::fail(noSheet);
        // Only a failed read stops the import here. A package may have no strings part at all, and
        // a cell that still points to one then comes out empty.
        if (!stringsPath.isEmpty() && readPart(stringsPath, QStringLiteral("工作簿的文本"), [&](QXmlStreamReader& xml) {
                                          return readStrings(xml);
                                      }) == PartRead::Failed)
            return Result<ExcelSheet>::fail(m_error);
        if (!stylesPath.isEmpty() && readPart(stylesPath, QStringLiteral("工作簿的格式"), [&](QXmlStreamReader& xml) {
                                         return readStyles(xml);
                                     }) == PartRead::Failed)
            return Result<ExcelSheet>::fail(m_error);
        SparseCells cells;
        switch (readPart(sheetPath, QStringLiteral("工作表[%1]").arg(sheetName),
                         [&](QXmlStreamReader& xml) { return readCells(xml, sheetName, cells); })) {
        case PartRead::Missing:
            return Result<ExcelSheet>::fail(noSheet);
        case PartRead::Failed:
            return Result<ExcelSheet>::fail(m_error);
        case PartRead::Done:
            break;
        }
        return sheetFrom(cells);
    }

private:
    enum class PartRead { Missing, Failed, Done };

    bool locate(const QString& name)
    {
        constexpr int caseInsensitive = 2;
        return unzLocateFile(m_zip.get(), name.toUtf8().constData(), caseInsensitive) == UNZ_OK;
    }

    /// Streams a part through `parse`, refusing it unread when it declares more bytes than allowed.
    /// `shown` names the part in the refusal.
    template <typename Parse> PartRead readPart(const QString& name, const QString& shown, Parse parse)
    {
        unzFile zip = m_zip.get();
        unz_file_info64 info;
        if (!locate(name) || unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return PartRead::Missing;
        // The limit is shown in whole megabytes where it divides evenly, else in kilobytes:
        // 1572864 bytes read 1536KB.
        const qint64 mb = 1024 * 1024;
        const QString size = m_limits.partBytes % mb == 0 ? QStringLiteral("%1MB").arg(m_limits.partBytes / mb)
                                                          : QStringLiteral("%1KB").arg(m_limits.partBytes / 1024);
        const QString tooBig = QStringLiteral("%1超过%2，不能导入").arg(shown, size);
        if (info.uncompressed_size > static_cast<ZPOS64_T>(m_limits.partBytes)) {
            m_error = tooBig;
            return PartRead::Failed;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return PartRead::Missing;
        bool parsed = false;
        bool damaged = false;
        {
            ZipPartDevice device(zip, m_limits.partBytes);
            QXmlStreamReader xml(&device);
            parsed = parse(xml);
            damaged = device.failed();
            // Cutting the data short can also make the XML reader report an error, so the size
            // message is set after parsing to replace it.
            if (device.tooBig()) {
                m_error = tooBig;
                parsed = false;
            }
        }
        // Closing checks the part's checksum, which only a part read to its end has.
        const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
        // Applies only to a part that seemed to parse; a failed parse keeps the more exact reason
        // it has set.
        if (parsed && (damaged || !closed)) {
            m_error = QStringLiteral("不是有效的Excel工作簿");
            parsed = false;
        }
        return parsed ? PartRead::Done : PartRead::Failed;
    }

    // Targets are relative to the workbook's folder, or absolute within the package.
    static QString partPath(const QString& target)
    {
        // /xl/worksheets/sheet1.xml and worksheets/sheet1.xml both give xl/worksheets/sheet1.xml,
        // as names inside the zip have no leading slash. cleanPath resolves steps such as ../ for
        // the look-up.
        if (target.startsWith(u'/'))
            return QDir::cleanPath(target.mid(1));
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    }

    bool xmlFailed(const QXmlStreamReader& xml)
    {
        if (!xml.hasError())
            return false;
        m_error = QStringLiteral("工作簿内容无效：") + xml.errorString();
        return true;
    }

    // Looks for the sheet by its exact name and takes the first match; relationId stays empty when
    // none fits, which read reports as a missing sheet. It also notes whether serials count from
    // 1904.
    bool readWorkbook(QXmlStreamReader& xml, const QString& sheetName, QString& relationId)
    {
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"workbookPr") {
                const QStringView value = attr(a, "date1904");
                m_1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"sheet" && attr(a, "name") == sheetName && relationId.isEmpty()) {
                // The attribute is written with a namespace prefix, usually r:id, so it is found
                // by its local name; sheetId does not match.
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == u"id")
                        relationId = attribute.value().toString();
            }
        }
        return !xmlFailed(xml);
    }

    bool textTooLong()
    {
        m_error = QStringLiteral("工作簿中有超过%1个字符的文本，不能导入").arg(m_limits.textChars);
        return false;
    }

    // Text of a string item: its <t> elements, without the phonetic runs (<rPh>). Nullopt once it
    // runs past the text limit, checked as it is read.
    std::optional<QString> itemText(QXmlStreamReader& xml)
    {
        // The reader must stand on the item's start element, <si> or <is>, and the loop runs to
        // the matching end element. A rich text holds several <t> runs, which are joined in order.
        QString text;
        int phonetic = 0;
        int inText = 0;
        // Kept as a copy, because name() is a view that the next readNext may invalidate.
        const QString element = xml.name().toString();
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    ++inText;
            } else if (token == QXmlStreamReader::Characters && inText > 0) {
                text += xml.text();
                if (text.size() > m_limits.textChars) {
                    textTooLong();
                    return std::nullopt;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                // The conditions mirror those at the start elements, so a <t> inside a phonetic
                // run is counted at neither end.
                if (xml.name() == u"rPh")
                    --phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    --inText;
                else if (xml.name() == element)
                    break;
            }
        }
        return text;
    }

    bool readStrings(QXmlStreamReader& xml)
    {
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
                if (m_strings.size() >= m_limits.cells) {
                    m_error = QStringLiteral("工作簿中的文本超过%1条，不能导入").arg(m_limits.cells);
                    return false;
                }
                std::optional<QString> text = itemText(xml);
                if (!text)
                    return false;
                // Empty items are stored too, because a cell names its string by position in this
                // list.
                m_strings << *text;
            }
        return !xmlFailed(xml);
    }

    // Fills m_dateStyles in the order of the cell formats, since a cell's s attribute is an index
    // into that list. Ids are collected first and resolved after the loop, so it does not matter
    // which section comes first.
    bool readStyles(QXmlStreamReader& xml)
    {
        QHash<int, QString> codes;
        QList<int> formatIds;
        // Only the workbook's number formats and cell formats count; differential formats have their own.
        QStringView section;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QXmlStreamAttributes a = xml.attributes();
                // The section is set from literals and not from name(), whose view would not
                // outlive the next token.
                if (xml.name() == u"numFmts" || xml.name() == u"cellXfs")
                    section = xml.name() == u"numFmts" ? u"numFmts" : u"cellXfs";
                else if (xml.name() == u"numFmt" && section == u"numFmts")
                    codes.insert(attr(a, "numFmtId").toInt(), attr(a, "formatCode").toString());
                else if (xml.name() == u"xf" && section == u"cellXfs")
                    formatIds << attr(a, "numFmtId").toInt();
            } else if (token == QXmlStreamReader::EndElement &&
                       (xml.name() == u"numFmts" || xml.name() == u"cellXfs")) {
                section = {};
            }
        }
        for (const int id : std::as_const(formatIds))
            m_dateStyles << dateStyleOf(id, codes.value(id));
        return !xmlFailed(xml);
    }

    // Column and row (from 0) of a reference such as "AB12".
    static bool parseReference(QStringView reference, int& row, int& column)
    {
        // Letters are digits to base 26 counting from A = 1: AB is 1 * 26 + 2 = 28, so AB12 gives
        // column 27 and row 11. On a refusal row and column keep their values.
        int i = 0;
        int c = 0;
        while (i < reference.size() && reference.at(i).isLetter()) {
            c = c * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
            if (c > kMaxColumns)
                return false;
            ++i;
        }
        bool ok = false;
        const int r = reference.mid(i).toInt(&ok);
        if (c == 0 || !ok || r < 1 || r > kMaxRows)
            return false;
        row = r - 1;
        column = c - 1;
        return true;
    }

    // Turns a cell's raw content into text, a number, a date and time, or a time. A null result
    // means no value and makes readCells drop the cell; this covers errors (type e), string
    // indexes outside the list and numbers that do not parse.
    QVariant cellValue(QStringView type, int style, const QString& value, const QString& inlineText) const
    {
        // Inline text comes from <is> and not from <v>, so it is handled before the test for a
        // missing value.
        if (type == u"inlineStr")
            return inlineText;
        if (value.isNull())
            return {};
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            return ok && index >= 0 && index < m_strings.size() ? QVariant(m_strings.at(index)) : QVariant();
        }
        if (type == u"str")
            return value;
        if (type == u"e")
            return {};
        if (type == u"d")
            return QDateTime::fromString(value, Qt::ISODate);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return {};
        // A truth value stays 1 or 0, whatever number format its style names.
        if (type == u"b")
            return number;
        const DateStyle date = style >= 0 && style < m_dateStyles.size() ? m_dateStyles.at(style) : DateStyle::None;
        if (date == DateStyle::Date)
            return dateFromSerial(number, m_1904);
        if (date == DateStyle::Time)
            return dateFromSerial(number, m_1904).time();
        return number;
    }

    // Walks the rows and cells of the sheet, keeping the current position because references are
    // optional: after C5, a cell without one is taken as D5. Formulas are not evaluated; the
    // stored result in <v> is used.
    bool readCells(QXmlStreamReader& xml, const QString& sheetName, SparseCells& cells)
    {
        qint64 count = 0;
        int row = -1;
        int column = -1;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"row") {
                bool ok = false;
                const int r = attr(a, "r").toInt(&ok);
                row = ok ? r - 1 : row + 1;
                column = -1;
                if (row < 0 || row >= kMaxRows)
                    return damaged();
            } else if (xml.name() == u"c") {
                const QStringView reference = attr(a, "r");
                if (reference.isEmpty()) {
                    ++column;
                } else if (!parseReference(reference, row, column)) {
                    return damaged();
                }
                // Catches a cell outside a row, where row is still -1, and a position counted past
                // the last column.
                if (row < 0 || column >= kMaxColumns)
                    return damaged();
                const QString type = attr(a, "t").toString();
                const int style = attr(a, "s").toInt();
                QString value;
                QString inlineText;
                while (!xml.atEnd()) {
                    const QXmlStreamReader::TokenType token = xml.readNext();
                    if (token == QXmlStreamReader::EndElement && xml.name() == u"c")
                        break;
                    if (token != QXmlStreamReader::StartElement)
                        continue;
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                        if (value.size() > m_limits.textChars)
                            return textTooLong();
                    } else if (xml.name() == u"is") {
                        std::optional<QString> text = itemText(xml);
                        if (!text)
                            return false;
                        inlineText = *text;
                    }
                }
                const QVariant cell = cellValue(type, style, value, inlineText);
                // Cells that merely carry a format have no value; they neither count towards the
                // limit nor stretch the sheet.
                if (cell.isNull())
                    continue;
                if (++count > m_limits.cells) {
                    m_error = QStringLiteral("工作表[%1]超过%2个单元格，不能导入").arg(sheetName).arg(m_limits.cells);
                    return false;
                }
                cells[row][column] = cell;
            }
        }
        return !xmlFailed(xml);
    }

    bool damaged()
    {
        m_error = QStringLiteral("工作表中有无效的单元格位置");
        return false;
    }

    std::unique_ptr<std::remove_pointer_t<unzFile>, ZipCloser> m_zip;
    WorkbookLimits m_limits;
    QStringList m_strings;
    QList<DateStyle> m_dateStyles;
    bool m_1904 = false;
    QString m_error;
};

// ---- .xls: the binary workbook of Excel 97-2003

struct XlsCloser
{
    void operator()(const void* handle) const { freexl_close(handle); }
};

Result<ExcelSheet> xlsFailure(int code)
{
    return Result<ExcelSheet>::fail(QStringLiteral("无法读取该Excel文件(错误代码%1)").arg(code));
}

Result<ExcelSheet> readXls(const QString& path, const QString& sheetName, const WorkbookLimits& limits)
{
    const void* opened = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &opened);
    // Taken over before the code is tested, so each return from here on closes the workbook; a
    // null handle is left alone.
    std::unique_ptr<const void, XlsCloser> handle(opened);
    if (rc != FREEXL_OK)
        return xlsFailure(rc);
    unsigned int count = 0;
    if (const int error = freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &count); error != FREEXL_OK)
        return xlsFailure(error);
    int index = -1;
    for (unsigned int i = 0; i < count && index < 0; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.get(), static_cast<unsigned short>(i), &name) == FREEXL_OK && name &&
            QString::fromUtf8(name) == sheetName)
            index = static_cast<int>(i);
    }
    if (index < 0)
        return Result<ExcelSheet>::fail(QStringLiteral("工作簿中没有名为[%1]的工作表").arg(sheetName));
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The dimensions and cell values refer to the active worksheet, so it must be selected before
    // they are asked for.
    int error = freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(index));
    if (error == FREEXL_OK)
        error = freexl_worksheet_dimensions(handle.get(), &rows, &columns);
    if (error != FREEXL_OK)
        return xlsFailure(error);

    SparseCells cells;
    qint64 values = 0;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if ((error = freexl_get_cell_value(handle.get(), r, c, &value)) != FREEXL_OK)
                return xlsFailure(error);
            QVariant cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                // Widened to double, because numberOf recognises numbers by that type alone.
                cell = static_cast<double>(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                // Given a time of 00:00 so that the cell is a QDateTime, the type that dateTimeOf
                // and cellText look for.
                cell = QDate::fromString(QString::fromLatin1(value.value.text_value), QStringLiteral("yyyy-MM-dd"))
                           .startOfDay();
                break;
            case FREEXL_CELL_DATETIME:
                cell = QDateTime::fromString(QString::fromLatin1(value.value.text_value),
                                             QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                break;
            case FREEXL_CELL_TIME:
                cell = QTime::fromString(QString::fromLatin1(value.value.text_value), QStringLiteral("hh:mm:ss"));
                break;
            default:
                break;
            }
            if (cell.isNull())
                continue;
            if (++values > limits.cells)
                return Result<ExcelSheet>::fail(
                    QStringLiteral("工作表[%1]超过%2个单元格，不能导入").arg(sheetName).arg(limits.cells));
            cells[static_cast<int>(r)][c] = cell;
        }
    }
    return sheetFrom(cells);
}

// ---- conversion

std::optional<double> numberOf(const QVariant& cell)
{
    // A number, or text that reads as one in the C locale after trimming, so a decimal point works
    // whatever the system locale. Dates and times are refused rather than turned into serials.
    if (cell.typeId() == QMetaType::Double)
        return cell.toDouble();
    if (cell.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(cell.toString().trimmed(), &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// A date cell is used as it is, a number is read as a day serial (45292 is 2024-01-01), and text
// is tried against fixed formats. A number too large for a serial gives an invalid date, which
// convertCell refuses.
std::optional<QDateTime> dateTimeOf(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::QDateTime)
        return cell.toDateTime();
    if (cell.typeId() == QMetaType::Double)
        return dateFromSerial(cell.toDouble(), false);
    const QString text = cell.toString().trimmed();
    // The whole text must fit a format: 2024-3-5 7:05 fails those with two-digit months, slashes
    // or seconds and is taken by yyyy-M-d h:mm. A date alone gets the time 00:00.
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:mm:ss", "yyyy/M/d h:mm:ss", "yyyy-MM-dd hh:mm",
                               "yyyy-M-d h:mm", "yyyy/M/d h:mm", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

std::optional<QTime> timeOf(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::QTime)
        return cell.toTime();
    if (cell.typeId() == QMetaType::QDateTime)
        return cell.toDateTime().time();
    if (cell.typeId() == QMetaType::Double)
        return dateFromSerial(cell.toDouble(), false).time();
    const QString text = cell.toString().trimmed();
    for (const char* format : {"h:mm:ss", "h:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QString kindWord(ExcelColumnKind kind)
{
    switch (kind) {
    case ExcelColumnKind::Integer:
        return QStringLiteral("整数");
    case ExcelColumnKind::Number:
        return QStringLiteral("数值");
    case ExcelColumnKind::Date:
    case ExcelColumnKind::DateTime:
        return QStringLiteral("日期");
    case ExcelColumnKind::Time:
        return QStringLiteral("时间");
    case ExcelColumnKind::Text:
        break;
    }
    return QStringLiteral("文本");
}

const ExcelColumn* columnFor(const QList<ExcelColumn>& columns, const QString& field)
{
    for (const ExcelColumn& c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool ticked(const DataSet& mapping, int row)
{
    return mapping.value(row, QStringLiteral("XZ")).toString() == u"T";
}

} // namespace

// Captions are compared without regard to case and the leftmost match wins, so of two equal
// captions only the first can be mapped.
int ExcelSheet::columnOf(const QString& caption) const
{
    for (int i = 0; i < captions.size(); ++i)
        if (captions.at(i).compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A column beyond the end of a row gives null, because value() returns a default there; rows are
// stored without trailing gaps, so this is normal.
QVariant ExcelSheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    return rows.at(row).value(column);
}

Result<ExcelSheet> readExcelSheet(const QString& path, const QString& sheetName, const WorkbookLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<ExcelSheet>::fail(file.errorString());
    // The content decides, not the name's ending, so an .xlsx renamed to .xls is still read. The
    // file is closed again because both readers open the path themselves.
    const QByteArray magic = file.read(8);
    file.close();
    if (magic.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return XlsxReader(path, limits).read(sheetName);
    if (magic == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(path, sheetName, limits);
    return Result<ExcelSheet>::fail(QStringLiteral("不是Excel文件"));
}

// Three outcomes: a value, a null QVariant for an empty cell, and nullopt for content that does
// not fit the kind. importSheetRows stores the first two and stops on the last.
std::optional<QVariant> convertCell(const QVariant& cell, ExcelColumnKind kind)
{
    if (cell.isNull())
        return QVariant();
    // Text comes before the blank test, so spaces are kept in a text column while they mean empty
    // in the others.
    if (kind == ExcelColumnKind::Text)
        return QVariant(cellText(cell));
    if (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty())
        return QVariant();
    switch (kind) {
    case ExcelColumnKind::Integer: {
        const std::optional<double> number = numberOf(cell);
        // Rejects a fraction such as 3.5. The bound lies just below 2^53, up to which a double
        // holds whole numbers exactly, and keeps the cast in range.
        if (!number || std::trunc(*number) != *number || std::fabs(*number) > 9.0e15)
            return std::nullopt;
        return QVariant(static_cast<qint64>(*number));
    }
    case ExcelColumnKind::Number: {
        const std::optional<double> number = numberOf(cell);
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }
    case ExcelColumnKind::Date:
    case ExcelColumnKind::DateTime: {
        std::optional<QDateTime> dt = dateTimeOf(cell);
        if (!dt || !dt->isValid())
            return std::nullopt;
        if (kind == ExcelColumnKind::Date)
            dt->setTime(QTime(0, 0));
        return QVariant(*dt);
    }
    case ExcelColumnKind::Time: {
        const std::optional<QTime> time = timeOf(cell);
        return time && time->isValid() ? std::optional<QVariant>(*time) : std::nullopt;
    }
    case ExcelColumnKind::Text:
        break;
    }
    return std::nullopt;
}

// Loads the stored mapping of `target`, or prepares a new one with an unticked row per visible
// column. The new rows are only held in `mapping` until saveImportMapping applies them.
void openImportMapping(Database& db, DataSet& mapping, const QString& target, const QList<ExcelColumn>& columns)
{
    mapping.open(db, QStringLiteral("select * from GG_IMPORT where BBName=:bbname order by XH"), {{"bbname", target}});
    mapping.setUpdateTable(QStringLiteral("GG_IMPORT"), {QStringLiteral("BBName"), QStringLiteral("ZD")});
    if (mapping.rowCount() > 0)
        return;
    int xh = 0;
    for (const ExcelColumn& c : columns) {
        if (!c.visible)
            continue;
        const int row = mapping.append();
        mapping.setValue(row, QStringLiteral("BBName"), target);
        mapping.setValue(row, QStringLiteral("XH"), ++xh);
        mapping.setValue(row, QStringLiteral("ZD"), c.field);
        mapping.setValue(row, QStringLiteral("ZDMC"), c.caption);
        mapping.setValue(row, QStringLiteral("XZ"), QStringLiteral("F"));
    }
}

bool loadImportMapping(DataSet& mapping, const QString& target, const QList<ExcelColumn>& columns)
{
    const auto outcome = reportFailure(QStringLiteral("提示："), [&] {
        Database* db = dm().mainConnection();
        if (!db)
            throw DbError(QStringLiteral("没有打开的帐套"));
        openImportMapping(*db, mapping, target, columns);
    });
    return outcome.ok();
}

bool saveImportMapping(DataSet& mapping)
{
    const QString caption = QStringLiteral("提示");
    if (!reportFailure(caption, QStringLiteral("保存失败！原因："),
                       [&] { mapping.applyUpdates(*dm().mainConnection()); }))
        return false;
    prompter().message(caption, QStringLiteral("保存成功！"));
    return true;
}

// Imports in two stages. The mapping is first resolved to sheet columns and checked in full, so a
// wrong set-up appends nothing; then the sheet rows are converted and appended one by one. A
// failure in the second stage ends the import at once, and rows appended before it stay in `rows`.
Result<int> importSheetRows(const ExcelSheet& sheet, const DataSet& mapping, const QList<ExcelColumn>& columns,
                            DataSet& rows, const ImportRowCheck& check)
{
    // Sheet column → field; a later mapping row of the same sheet column replaces the earlier one.
    QMap<int, QString> fields;
    for (int m = 0; m < mapping.rowCount(); ++m) {
        const QString source = mapping.value(m, QStringLiteral("BL")).toString();
        if (!ticked(mapping, m) || source.isEmpty())
            continue;
        const int column = sheet.columnOf(source);
        // The field goes along as the second argument, so that the caller can tell which mapping
        // row is concerned.
        if (column < 0)
            return Result<int>::fail(QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"),
                                     mapping.value(m, QStringLiteral("ZD")).toString());
        fields.insert(column, mapping.value(m, QStringLiteral("ZD")).toString());
    }
    if (fields.isEmpty())
        return Result<int>::fail(QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"));
    const QString failed = QStringLiteral("导入失败！原因：");
    for (const QString& field : std::as_const(fields))
        if (!rows.hasField(field))
            return Result<int>::fail(failed + QStringLiteral("没有字段[%1]").arg(field));

    int appended = 0;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        QList<std::pair<QString, QVariant>> values;
        for (auto f = fields.cbegin(); f != fields.cend(); ++f) {
            const QVariant cell = sheet.cell(r, f.key());
            const ExcelColumn* column = columnFor(columns, f.value());
            if (!column) {
                values.append({f.value(), cell});
                continue;
            }
            const std::optional<QVariant> value = convertCell(cell, column->kind);
            // The row is named as Excel numbers it: r = 0 is the first row below the captions, row
            // 2 of the sheet. Nothing has been appended for this row yet, so none is left half
            // filled.
            if (!value)
                return Result<int>::fail(failed + QStringLiteral("第%1行[%2]的值[%3]不是有效的%4")
                                                      .arg(r + 2)
                                                      .arg(column->caption, cellText(cell), kindWord(column->kind)));
            values.append({f.value(), *value});
        }
        const int row = rows.append();
        for (const auto& [field, value] : std::as_const(values))
            rows.setValue(row, field, value);
        // The check needs the row in place, as it gets the data set and an index; a refused row is
        // taken out again before the failure is returned.
        if (check) {
            const Result<void> checked = check(rows, row);
            if (!checked) {
                rows.remove(row);
                return Result<int>::fail(failed + checked.message());
            }
        }
        ++appended;
    }
    return appended;
}

} // namespace foundation
