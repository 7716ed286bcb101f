// The Excel export (workbook layout read back from the written .xlsx), the save dialog around it,
// the reading of a sheet from .xlsx and .xls workbooks, and the conversion of cells to field kinds.

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/exchange/excel_import.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/workbook.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cstring>
#include <gtest/gtest.h>
#include <minizip/unzip.h>

using foundation::DataSet;
using foundation::ExcelColumn;
using foundation::ExcelColumnKind;
using foundation::ExcelSheet;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Local midnight, because a date cell comes back from the reader as a QDateTime at the start of
// its day; the export, reading and conversion tests all compare with it.
const QDateTime kMarch6 = QDate(2015, 3, 6).startOfDay();

// Returns one part of the .xlsx archive uncompressed, so that tests can look at the raw XML. An
// archive that does not open or a name that is not in it gives an empty array, which then fails
// the caller's checks on content.
QByteArray zipPart(const QString& path, const QString& name)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    QByteArray data;
    // The order matters: locating the name makes it the archive's current file, and that is the
    // one opened next. The 1 asks for a case-sensitive match.
    if (zip && unzLocateFile(zip, name.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        int n = 0;
        // The call returns 0 at the end of the part and a negative number on an error, so both end
        // the loop and whatever was read before stays in the result.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    if (zip)
        unzClose(zip);
    return data;
}

/// The number format code of every cell of a written sheet, by reference ("A3").
QHash<QString, QString> cellFormats(const QString& path)
{
    // Built-in formats are used by id alone and need no numFmt element in styles.xml, so their
    // codes have to come from here.
    const QHash<int, QString> builtIn{
        {0, QStringLiteral("General")}, {2, QStringLiteral("0.00")}, {49, QStringLiteral("@")}};
    QHash<int, QString> codes;
    // Kept in document order, since a cell's s attribute is a position in this list: s="2" means
    // the third xf inside cellXfs.
    QList<int> cellFormatIds;
    QXmlStreamReader styles(zipPart(path, QStringLiteral("xl/styles.xml")));
    // Other style sections, such as cellStyleXfs, hold xf elements too. Counting those would shift
    // the positions that the cells refer to.
    bool inCellFormats = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == u"numFmt")
            codes.insert(styles.attributes().value(QLatin1String("numFmtId")).toInt(),
                         styles.attributes().value(QLatin1String("formatCode")).toString());
        else if (token == QXmlStreamReader::StartElement && styles.name() == u"cellXfs")
            inCellFormats = true;
        else if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellFormats = false;
        else if (token == QXmlStreamReader::StartElement && styles.name() == u"xf" && inCellFormats)
            cellFormatIds << styles.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    QHash<QString, QString> formats;
    QXmlStreamReader sheet(zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd())
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == u"c") {
            // A cell without an s attribute converts to 0 and so takes the first format, as the
            // file format defines it.
            const int id = cellFormatIds.value(sheet.attributes().value(QLatin1String("s")).toInt());
            // A code declared in the workbook goes before the built-in one; an id found in neither
            // gives an empty string, which matches no expected format.
            formats.insert(sheet.attributes().value(QLatin1String("r")).toString(), codes.value(id, builtIn.value(id)));
        }
    return formats;
}

/// Rows of products as a grid holds them; the purchase price column is hidden.
class ExcelExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fields have to exist before addRow sets values by their names. The codes have
        // leading zeros, which are lost if they are ever treated as numbers, and the second row
        // leaves the quantity and the date null to produce empty cells.
        m_rows.setFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JJ"), QStringLiteral("SL"),
                          QStringLiteral("RQ")});
        addRow(QStringLiteral("00789"), QStringLiteral("螺丝"), 3.5, 12.0, QStringLiteral("2015-03-06 00:00:00"));
        addRow(QStringLiteral("01000"), QStringLiteral("垫片"), 0.2, QVariant(), QVariant());
    }

    void addRow(const QVariant& bm, const QVariant& mc, const QVariant& jj, const QVariant& sl, const QVariant& rq)
    {
        const int row = m_rows.append();
        for (const auto& [field, value] :
             {std::pair{"BM", bm}, std::pair{"MC", mc}, std::pair{"JJ", jj}, std::pair{"SL", sl}, std::pair{"RQ", rq}})
            m_rows.setValue(row, QString::fromLatin1(field), value);
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The hidden price stands in the middle on purpose: the quantity must move up to sheet column
    // C and the date to D, leaving no gap. The 2 on the number columns is what yields the format
    // 0.00.
    const QList<ExcelColumn> m_columns{
        {QStringLiteral("BM"), QStringLiteral("商品编码"), ExcelColumnKind::Text, 0, true},
        {QStringLiteral("MC"), QStringLiteral("商品名称"), ExcelColumnKind::Text, 0, true},
        {QStringLiteral("JJ"), QStringLiteral("进价"), ExcelColumnKind::Number, 2, false},
        {QStringLiteral("SL"), QStringLiteral("数量"), ExcelColumnKind::Number, 2, true},
        {QStringLiteral("RQ"), QStringLiteral("日期"), ExcelColumnKind::Date, 0, true},
    };
    DataSet m_rows;
    QTemporaryDir m_dir;
};

TEST_F(ExcelExportTest, WritesTheVisibleColumnsUnderTheirMergedTitle)
{
    foundation::TCovExcel writer;
    writer.setDataSet(&m_rows);
    writer.setColumns(m_columns);
    writer.setFileName(path(QStringLiteral("list.xlsx")));
    writer.setTitle(QStringLiteral("商品清单"));
    writer.setTitleFont({QStringLiteral("黑体"), 18});
    const auto written = writer.Execute();
    ASSERT_TRUE(written) << written.message().toStdString();

    const QString file = path(QStringLiteral("list.xlsx"));
    const QByteArray sheetXml = zipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Four of the five columns are visible, so the title spans A to D.
    EXPECT_TRUE(sheetXml.contains("<mergeCell ref=\"A1:D1\"/>")) << sheetXml.toStdString();
    const QByteArray stylesXml = zipPart(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(stylesXml.contains(QStringLiteral("<name val=\"黑体\"/>").toUtf8()));
    EXPECT_TRUE(stylesXml.contains("<sz val=\"18\"/>"));

    // The reader takes the first sheet row as captions. Here that is the title, so the real
    // captions become row 0 and the two records rows 1 and 2, three rows in all.
    const auto read = foundation::readExcelSheet(file);
    ASSERT_TRUE(read) << read.message().toStdString();
    EXPECT_EQ(read->captions.first(), QStringLiteral("商品清单"));
    ASSERT_EQ(read->rows.size(), 3);
    EXPECT_EQ(read->rows.at(0), (QVariantList{QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                              QStringLiteral("数量"), QStringLiteral("日期")}));
    // The price 3.5 must not appear between the name and the quantity, and the date that the data
    // set holds as text must arrive as a real date.
    EXPECT_EQ(read->rows.at(1), (QVariantList{QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, kMarch6}));
    // The type is checked as well, since the code has to be stored as text and not as the number
    // 789.
    EXPECT_EQ(read->cell(1, 0).typeId(), QMetaType::QString);
    EXPECT_EQ(read->cell(2, 0), QStringLiteral("01000"));
    EXPECT_TRUE(read->cell(2, 2).isNull());

    // Sheet row 1 is the title and row 2 the captions, so the first record is in row 3 and the one
    // without quantity in row 4.
    const QHash<QString, QString> formats = cellFormats(file);
    EXPECT_EQ(formats.value(QStringLiteral("A3")), QStringLiteral("@"));
    EXPECT_EQ(formats.value(QStringLiteral("C3")), QStringLiteral("0.00"));
    EXPECT_EQ(formats.value(QStringLiteral("D3")), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(formats.value(QStringLiteral("C4")), QStringLiteral("0.00")); // the empty cell keeps its border
}

TEST_F(ExcelExportTest, CaptionsWithLevelsTakeARowEachWithTheSharedLevelMerged)
{
    foundation::TCovExcel writer;
    writer.setDataSet(&m_rows);
    // A bar in a caption separates its levels, upper level first. The hidden price shares the
    // upper level 商品 and lies next to the visible columns, so a merge that counted it would reach
    // C2.
    writer.setColumns({
        {QStringLiteral("BM"), QStringLiteral("商品|编码"), ExcelColumnKind::Text, 0, true},
        {QStringLiteral("MC"), QStringLiteral("商品|名称"), ExcelColumnKind::Text, 0, true},
        {QStringLiteral("JJ"), QStringLiteral("商品|进价"), ExcelColumnKind::Number, 2, false},
        {QStringLiteral("SL"), QStringLiteral("数量"), ExcelColumnKind::Number, 2, true},
        {QStringLiteral("RQ"), QStringLiteral("日期"), ExcelColumnKind::Date, 0, true},
    });
    const QString file = path(QStringLiteral("levels.xlsx"));
    writer.setFileName(file);
    writer.setTitle(QStringLiteral("商品清单"));
    const auto written = writer.Execute();
    ASSERT_TRUE(written) << written.message().toStdString();

    // The title over the four shown columns; 商品 over the code and the name (the hidden price left
    // out); the one-level captions merged down through both caption rows.
    const QByteArray sheetXml = zipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Only the merge list is cut out for counting. The trailing space in the pattern below keeps
    // the enclosing mergeCells tag from being counted as a merge.
    const qsizetype start = sheetXml.indexOf("<mergeCells");
    const QByteArray merges = sheetXml.mid(start, sheetXml.indexOf("</mergeCells>") - start);
    // The exact count rules out additional ranges, which the search for the four expected ones
    // would not notice.
    EXPECT_EQ(merges.count("<mergeCell "), 4) << merges.toStdString();
    for (const char* range : {"A1:D1", "A2:B2", "C2:C3", "D2:D3"})
        EXPECT_TRUE(merges.contains(QByteArray("<mergeCell ref=\"") + range + "\"/>")) << range;

    const auto read = foundation::readExcelSheet(file);
    ASSERT_TRUE(read) << read.message().toStdString();
    // The title again serves as captions, leaving two caption rows and two records.
    ASSERT_EQ(read->rows.size(), 4);
    // A merged range keeps its value in its first cell only, so B2 reads as null while the columns
    // after it stay in place.
    EXPECT_EQ(read->rows.at(0),
              (QVariantList{QStringLiteral("商品"), QVariant(), QStringLiteral("数量"), QStringLiteral("日期")}));
    // C3 and D3 exist in the file but hold no value, and the row read back ends at its last value,
    // so it has two entries rather than four.
    EXPECT_EQ(read->rows.at(1),
              (QVariantList{QStringLiteral("编码"), QStringLiteral("名称")})); // the rest merged above
    EXPECT_EQ(read->rows.at(2), (QVariantList{QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, kMarch6}));
    // Every caption cell has its border, also the ones a merge covers.
    const QHash<QString, QString> formats = cellFormats(file);
    for (const char* cell : {"B2", "C3", "D3"})
        EXPECT_TRUE(formats.contains(QLatin1String(cell))) << cell;
}

TEST_F(ExcelExportTest, SaveDialogChoosesTheFile)
{
    // One run of the dialog: what the user picks, and what must follow from it. A cancelled dialog
    // is nullopt, which is different from choosing a path.
    struct Case
    {
        const char* name;
        std::optional<QString> chosen;
        QString written; // empty: nothing written
        QString failure; // the message shown, if any
    };
    // The folder is never created, so writing there has to fail. The path already has the
    // extension, because the failure message must name the file as it would have been written and
    // not as it was typed.
    const QString missingFolder = path(QStringLiteral("missing/清单.xlsx"));
    // The extension is recognised whatever its case: 报表.XLSX stays as it is and does not become
    // 报表.XLSX.xlsx.
    const QList<Case> cases{
        {"cancelled", std::nullopt, {}, {}},
        {"extension added", path(QStringLiteral("清单")), path(QStringLiteral("清单.xlsx")), {}},
        {"extension kept", path(QStringLiteral("报表.XLSX")), path(QStringLiteral("报表.XLSX")), {}},
        {"not writable",
         path(QStringLiteral("missing/清单")),
         {},
         QStringLiteral("导出失败！原因：无法写入文件[%1]").arg(missingFolder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new prompter, so no expectation carries over to the next. The scoped
        // object is declared after it and is therefore destroyed first, while the prompter still
        // exists.
        ScriptedPrompter prompter;
        ScopedPrompter installed(prompter);
        prompter.expectSaveFile(QStringLiteral("另存为"), QStringLiteral("Excel files (*.xlsx)"), c.chosen);
        // The cancelled case expects no message: giving up is not reported as a failure, although
        // the export returns false for both.
        if (!c.failure.isEmpty())
            prompter.expectMessage(QStringLiteral("提示"), c.failure);
        const bool done =
            foundation::ExportToExcel(m_rows, m_columns, QStringLiteral("商品清单"), QStringLiteral("黑体"), 18);
        EXPECT_EQ(done, !c.written.isEmpty());
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(foundation::readExcelSheet(c.written));
        }
        // Checked in every case, so it also shows that a failed export leaves no file behind.
        EXPECT_FALSE(QFile::exists(missingFolder));
        prompter.verifyAllUsed();
    }
}

// ---- reading

/// A workbook whose first sheet is not the one read, and whose "Sheet1" holds a code as text and
/// as a number, an empty caption and an empty cell.
const QList<QVariantList> kSheet1{
    {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期"), QVariant(),
     QStringLiteral("备注")},
    {QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, QDate(2015, 3, 6), QVariant(), QStringLiteral("甲")},
    {789.0, QStringLiteral("垫片"), 1.5, QVariant(), 5.0},
};
// Placed ahead of Sheet1 in the reading test, so a reader that took the first sheet instead of
// looking for the name would return this caption.
const QList<QVariantList> kOther{{QStringLiteral("别的")}};

// Takes a wider type so that callers can pass record numbers and counts without a cast, and keeps
// the low 16 bits. The low byte goes first: 0x0809 becomes 09 08.
void put16(QByteArray& bytes, quint32 value)
{
    char b[2];
    qToLittleEndian<quint16>(static_cast<quint16>(value), b);
    bytes.append(b, 2);
}

void put32(QByteArray& bytes, quint32 value)
{
    char b[4];
    qToLittleEndian<quint32>(value, b);
    bytes.append(b, 4);
}

// Copies the eight bytes as they lie in memory; the file wants them low byte first, which is how a
// little-endian host holds them.
void putDouble(QByteArray& bytes, double value)
{
    char b[8];
    std::memcpy(b, &value, 8);
    bytes.append(b, 8);
}

// Writes neither a length nor a terminator. Each place that stores text has its own way of giving
// the length, so the callers add it.
QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        put16(bytes, c.unicode());
    return bytes;
}

// The length in the four-byte header counts the body only. A body has to fit in one record, since
// nothing here splits it into continuation records, so the test data must stay small.
QByteArray biffRecord(quint32 type, const QByteArray& body)
{
    QByteArray bytes;
    put16(bytes, type);
    put16(bytes, static_cast<quint32>(body.size()));
    return bytes + body;
}

// Opens a substream, either the globals (0x0005) or a worksheet (0x0010). 0x0600 marks the Excel
// 97-2003 record layout, which decides how the strings below are encoded.
QByteArray biffBof(quint32 kind)
{
    QByteArray body;
    for (const quint32 v : {0x0600u, kind, 0x0DBBu, 0x07CCu})
        put16(body, v);
    put32(body, 0);
    put32(body, 6);
    return biffRecord(0x0809, body);
}

/// The workbook stream of an Excel 97-2003 file: globals (code page, a general and a date cell
/// format, the sheets, the shared strings), then each sheet's cells.
QByteArray biffWorkbook(const QList<std::pair<QString, QList<QVariantList>>>& sheets)
{
    // Cells store an index into this list instead of their text, so it is collected over all
    // sheets before anything is written. Repeated texts share an entry: with the sheets Other and
    // Sheet1, 别的 is 0 and 编码 is 1.
    QStringList strings;
    for (const auto& [name, rows] : sheets)
        for (const QVariantList& row : rows)
            for (const QVariant& v : row)
                if (v.typeId() == QMetaType::QString && !strings.contains(v.toString()))
                    strings << v.toString();
    QByteArray stream = biffBof(0x0005);
    QByteArray body;
    put16(body, 0x04B0); // UTF-16
    stream += biffRecord(0x0042, body);
    // The order fixes the indexes that cells use: 0 is the general format and 1 the built-in date
    // format 14. Swapping them would make every number a date.
    for (const quint32 format : {0u, 14u}) {
        body.clear();
        put16(body, 0);
        put16(body, format);
        put16(body, 1);
        body.append(14, '\0');
        stream += biffRecord(0x00E0, body);
    }
    // Where each sheet's start offset lies in the stream. The offsets are known only once the
    // sheets are written, after the globals.
    QList<qsizetype> sheetOffsets;
    for (const auto& [name, rows] : sheets) {
        body.clear();
        put32(body, 0); // patched below
        body.append(2, '\0');
        body.append(static_cast<char>(name.size()));
        // The flag says that the characters take two bytes each; without it they would be read as
        // one byte each. The length before it counts characters, not bytes.
        body.append('\x01');
        body += utf16(name);
        // Taken before the record is appended: the offset field is the first thing in the body,
        // right after the four-byte header.
        sheetOffsets << stream.size() + 4;
        stream += biffRecord(0x0085, body);
    }
    body.clear();
    put32(body, static_cast<quint32>(strings.size()));
    put32(body, static_cast<quint32>(strings.size()));
    for (const QString& s : std::as_const(strings)) {
        put16(body, static_cast<quint32>(s.size()));
        body.append('\x01');
        body += utf16(s);
    }
    stream += biffRecord(0x00FC, body);
    stream += biffRecord(0x000A, {});

    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // The sheet begins at the current end of the stream, so its offset is written now into the
        // field reserved for it, before the opening record is added.
        qToLittleEndian<quint32>(static_cast<quint32>(stream.size()), stream.data() + sheetOffsets.at(i));
        const QList<QVariantList>& rows = sheets.at(i).second;
        // Rows may differ in length, so the sheet is as wide as its longest row: 6 for kSheet1,
        // whose last row has 5 values.
        qsizetype columns = 0;
        for (const QVariantList& row : rows)
            columns = std::max(columns, row.size());
        stream += biffBof(0x0010);
        // The used range of the sheet. The end row and end column are exclusive, so they equal the
        // counts.
        body.clear();
        put32(body, 0);
        put32(body, static_cast<quint32>(rows.size()));
        put16(body, 0);
        put16(body, static_cast<quint32>(columns));
        put16(body, 0);
        stream += biffRecord(0x0200, body);
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
                const QVariant& v = rows.at(r).at(c);
                // An empty cell gets no record at all. The reader has to place values by their
                // stored column and not by counting records.
                if (v.isNull())
                    continue;
                body.clear();
                put16(body, static_cast<quint32>(r));
                put16(body, static_cast<quint32>(c));
                if (v.typeId() == QMetaType::QString) {
                    put16(body, 0);
                    put32(body, static_cast<quint32>(strings.indexOf(v.toString())));
                    stream += biffRecord(0x00FD, body); // LABELSST
                } else {
                    // A date is stored as an ordinary number, the days since 1899-12-30, and only
                    // format index 1 tells it from a quantity. 2015-03-06 becomes 42069, the same
                    // number the conversion test uses.
                    const bool isDate = v.typeId() == QMetaType::QDate;
                    put16(body, isDate ? 1 : 0);
                    putDouble(body,
                              isDate ? static_cast<double>(QDate(1899, 12, 30).daysTo(v.toDate())) : v.toDouble());
                    stream += biffRecord(0x0203, body); // NUMBER
                }
            }
        stream += biffRecord(0x000A, {});
    }
    return stream;
}

/// A compound file holding one stream "Workbook", padded to 4096 bytes so that it lives in regular
/// 512-byte sectors: header, one allocation sector, one directory sector, then the stream.
QByteArray compoundFile(QByteArray stream)
{
    // Streams under 4096 bytes would belong in the mini stream, which this file does not have, so
    // the declared size is raised to that. The sector count rounds up: 4096 bytes take 8 sectors,
    // 5000 take 10.
    const auto size = static_cast<quint32>(std::max<qsizetype>(stream.size(), 4096));
    const auto sectors = static_cast<quint32>((size + 511) / 512);
    stream.append(static_cast<qsizetype>(sectors) * 512 - stream.size(), '\0');
    QByteArray file = QByteArray::fromHex("D0CF11E0A1B11AE1");
    file.append(16, '\0');
    // The last two values are powers of two: 9 gives sectors of 512 bytes and 6 gives mini sectors
    // of 64. 0xFFFE is the mark for little-endian order.
    for (const quint32 v : {0x003Eu, 0x0003u, 0xFFFEu, 9u, 6u})
        put16(file, v);
    file.append(6, '\0');
    for (const quint32 v : {0u, 1u, 1u, 0u, 4096u, 0xFFFFFFFEu, 0u, 0xFFFFFFFEu, 0u, 0u})
        put32(file, v); // one allocation sector (0), the directory in sector 1, no mini stream
    // The header lists 109 allocation sectors. The final 0 written above is the first entry, so
    // the count starts at 1; the other 108 are marked free and bring the header to exactly 512
    // bytes.
    for (int i = 1; i < 109; ++i)
        put32(file, 0xFFFFFFFF);

    // One entry for each sector, naming the one that follows it. Sector 0 is this table itself and
    // sector 1 the directory, which ends there. The stream starts at sector 2, so its part i sits
    // in sector i + 2 and points to i + 3; with 8 sectors the chain runs from 2 to 9.
    QByteArray fat;
    put32(fat, 0xFFFFFFFD);
    put32(fat, 0xFFFFFFFE);
    for (quint32 i = 0; i < sectors; ++i)
        put32(fat, i + 1 < sectors ? i + 3 : 0xFFFFFFFE);
    // The table is a single sector of 128 entries, two of them taken above, so the stream may use
    // at most 126 sectors, or 64512 bytes.
    while (fat.size() < 512)
        put32(fat, 0xFFFFFFFF);

    // Builds one directory entry of exactly 128 bytes. The name is padded to 64 bytes, and its
    // stored length is in bytes with the terminator: 18 for Workbook.
    const auto entry = [](const QString& name, char type, quint32 child, quint32 start, quint32 length) {
        QByteArray e = utf16(name);
        put16(e, 0);
        e.append(64 - e.size(), '\0');
        put16(e, static_cast<quint32>((name.size() + 1) * 2));
        e.append(type);
        e.append('\x01');
        for (const quint32 id : {0xFFFFFFFFu, 0xFFFFFFFFu, child})
            put32(e, id);
        e.append(36, '\0');
        put32(e, start);
        put32(e, length);
        put32(e, 0);
        return e;
    };
    // Entries refer to each other by position: the root names entry 1 as its child, and that entry
    // starts in sector 2, where the allocation table begins the chain.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                           entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, size);
    // A directory sector holds four entries, so two unused ones fill it up. Their sibling and
    // child ids at bytes 68 to 79 must say none, because 0 would point at the root.
    QByteArray unused(128, '\0');
    unused.replace(68, 12, QByteArray(12, '\xFF'));
    directory += unused + unused;
    // This order is what gives the sectors their numbers: the table 0, the directory 1, the stream
    // from 2 on. The header is not counted.
    return file + fat + directory + stream;
}

// A failed assertion here marks the test as failed but returns only from this function, so the
// caller goes on. The file is closed on return, before it is read.
void writeXls(const QString& path, const QList<std::pair<QString, QList<QVariantList>>>& sheets)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(compoundFile(biffWorkbook(sheets)));
}

using WorkbookWriter = void (*)(const QString&, const QList<std::pair<QString, QList<QVariantList>>>&);

// One workbook format for the parameterised tests. Both writers take the same sheets, so each test
// states its expectation once and must hold for .xlsx and .xls alike.
struct Format
{
    const char* name;
    const char* extension;
    WorkbookWriter write;
};

class ExcelReadTest : public ::testing::TestWithParam<Format>
{
protected:
    QString workbook(const QList<std::pair<QString, QList<QVariantList>>>& sheets)
    {
        const QString path = m_dir.filePath(QStringLiteral("book.") + QLatin1String(GetParam().extension));
        GetParam().write(path, sheets);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_P(ExcelReadTest, ReadsTheSheetNamedSheet1)
{
    const auto read =
        foundation::readExcelSheet(workbook({{QStringLiteral("Other"), kOther}, {QStringLiteral("Sheet1"), kSheet1}}));
    ASSERT_TRUE(read) << read.message().toStdString();
    // The fifth caption is empty and gets a name from its position, F5, so that the column stays
    // addressable and 备注 keeps index 5.
    EXPECT_EQ(read->captions, (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量"),
                                           QStringLiteral("日期"), QStringLiteral("F5"), QStringLiteral("备注")}));
    ASSERT_EQ(read->rows.size(), 2);
    EXPECT_EQ(read->rows.at(0), (QVariantList{QStringLiteral("00789"), QStringLiteral("螺丝"), 12.0, kMarch6,
                                              QVariant(), QStringLiteral("甲")}));
    EXPECT_EQ(read->cell(0, 0).typeId(), QMetaType::QString);
    EXPECT_EQ(read->cell(0, 3).typeId(), QMetaType::QDateTime);
    // The same code entered as a number stays a number; turning it into text is left to
    // convertCell.
    EXPECT_EQ(read->cell(1, 0), 789.0);
    EXPECT_EQ(read->cell(1, 4), 5.0);
    // This row was written with five values, so the sixth column has to read as null rather than
    // fail.
    EXPECT_TRUE(read->cell(1, 5).isNull());
    EXPECT_EQ(read->columnOf(QStringLiteral("备注")), 5);
    EXPECT_EQ(read->columnOf(QStringLiteral("规格")), -1);
}

TEST_P(ExcelReadTest, WorkbookWithoutSheet1Fails)
{
    const auto read = foundation::readExcelSheet(workbook({{QStringLiteral("Other"), kOther}}));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.message(), QStringLiteral("工作簿中没有名为[Sheet1]的工作表"));
}

TEST_P(ExcelReadTest, SheetPastTheCellLimitIsRefused)
{
    // Six cells hold a value: the captions and two rows.
    const QString path = workbook(
        {{QStringLiteral("Sheet1"), {{QStringLiteral("编码"), QStringLiteral("数量")}, {1.0, 2.0}, {3.0, 4.0}}}});
    // The limit is inclusive: six filled cells pass with a limit of 6 and are refused with 5.
    // Captions count like other cells, and the message quotes the limit and not the number found.
    foundation::WorkbookLimits limits;
    limits.cells = 6;
    const auto atLimit = foundation::readExcelSheet(path, QStringLiteral("Sheet1"), limits);
    ASSERT_TRUE(atLimit) << atLimit.message().toStdString();
    EXPECT_EQ(atLimit->rows.size(), 2);
    limits.cells = 5;
    const auto read = foundation::readExcelSheet(path, QStringLiteral("Sheet1"), limits);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.message(), QStringLiteral("工作表[Sheet1]超过5个单元格，不能导入"));
}

// The name of the format becomes the suffix of the test name, so it may contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, ExcelReadTest,
                         ::testing::Values(Format{"xlsx", "xlsx", testing_support::writeWorkbook},
                                           Format{"xls", "xls", writeXls}),
                         [](const ::testing::TestParamInfo<Format>& p) { return std::string(p.param.name); });

struct LimitCase
{
    const char* name;
    QList<QVariantList> rows;
    foundation::WorkbookLimits limits;
    QString refusal; // empty: the sheet is read
};

// The captions are the only texts, so a larger count makes the sheet part grow while the shared
// strings stay small.
QList<QVariantList> numberRows(int count)
{
    QList<QVariantList> rows{{QStringLiteral("编码"), QStringLiteral("数量"), QStringLiteral("单价")}};
    for (int r = 0; r < count; ++r)
        rows << QVariantList{r + 1.0, r * 2.5, r * 0.25};
    return rows;
}

// The row number at the front makes each text different, so that sharing cannot reduce them to one
// entry. The length includes those four digits and must be at least 4: row 7 at length 200 is 0007
// followed by 196 characters.
QList<QVariantList> textRows(int count, qsizetype length)
{
    QList<QVariantList> rows{{QStringLiteral("名称")}};
    for (int r = 0; r < count; ++r)
        rows << QVariantList{QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0')) + QString(length - 4, u'螺')};
    return rows;
}

// Leaves the cell limit at its default, so that a refusal can come only from the part size or the
// text length.
foundation::WorkbookLimits limitsOf(qint64 partBytes, int textChars)
{
    foundation::WorkbookLimits limits;
    limits.partBytes = partBytes;
    limits.textChars = textChars;
    return limits;
}

TEST(ExcelRead, XlsxPastItsLimitsIsRefusedBeforeItIsRead)
{
    const foundation::WorkbookLimits standard;
    // Each refusal has its own message, so a case also shows which limit took effect. The 40 texts
    // of 200 characters come to 23680 bytes in UTF-8, well past 8 KB, while 100 and 101 characters
    // test both sides of the text limit.
    const QList<LimitCase> cases{
        {"rows within the standard limits", numberRows(300), standard, {}},
        {"sheet part past the limit", numberRows(300), limitsOf(4 * 1024, standard.textChars),
         QStringLiteral("工作表[Sheet1]超过4KB，不能导入")},
        {"shared strings part past the limit", textRows(40, 200), limitsOf(8 * 1024, standard.textChars),
         QStringLiteral("工作簿的文本超过8KB，不能导入")},
        {"text at the limit", textRows(1, 100), limitsOf(standard.partBytes, 100), {}},
        {"text past the limit", textRows(1, 101), limitsOf(standard.partBytes, 100),
         QStringLiteral("工作簿中有超过100个字符的文本，不能导入")},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        testing_support::writeSheet1(path, c.rows);
        // The strings part alone is past the limit, not the sheet beside it.
        if (c.refusal.startsWith(QStringLiteral("工作簿的文本"))) {
            ASSERT_LT(zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")).size(), c.limits.partBytes);
        }
        const auto read = foundation::readExcelSheet(path, QStringLiteral("Sheet1"), c.limits);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(read) << read.message().toStdString();
            // The first row written is the captions, so one row fewer comes back. Comparing the
            // last one shows that reading went on to the end.
            EXPECT_EQ(read->rows.size(), c.rows.size() - 1);
            EXPECT_EQ(read->rows.constLast(), c.rows.constLast());
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.message(), c.refusal);
        }
    }
}

// The content decides, not the extension: text saved under .xls must be refused.
TEST(ExcelRead, FileThatIsNoWorkbookFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("编码,名称\n00789,螺丝\n");
    // Closed before reading, as the text might otherwise still be in the buffer and the reader
    // would see an empty file.
    file.close();
    const auto read = foundation::readExcelSheet(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.message(), QStringLiteral("不是Excel文件"));
}

// ---- conversion

struct Conversion
{
    QVariant cell;
    ExcelColumnKind kind;
    std::optional<QVariant> expected; // nullopt: does not convert
};

TEST(ConvertCell, ConvertsToTheFieldKind)
{
    // Some cases mark boundaries: 12345678901 exceeds 32 bits and must not turn into exponent
    // notation, 2.5 is refused as an integer instead of being rounded, spaces around a number are
    // ignored, and a date is not accepted as a number although workbooks store it as one.
    const QList<Conversion> cases{
        {789.0, ExcelColumnKind::Text, QStringLiteral("789")},
        {12345678901.0, ExcelColumnKind::Text, QStringLiteral("12345678901")},
        {1.5, ExcelColumnKind::Text, QStringLiteral("1.5")},
        {QStringLiteral("00789"), ExcelColumnKind::Text, QStringLiteral("00789")},
        {kMarch6, ExcelColumnKind::Text, QStringLiteral("2015-03-06")},
        {QVariant(), ExcelColumnKind::Number, QVariant()},
        {QStringLiteral("12"), ExcelColumnKind::Integer, 12},
        {12.0, ExcelColumnKind::Integer, 12},
        {2.5, ExcelColumnKind::Integer, std::nullopt},
        {QStringLiteral("abc"), ExcelColumnKind::Integer, std::nullopt},
        {QStringLiteral(" 3.25 "), ExcelColumnKind::Number, 3.25},
        {QStringLiteral(""), ExcelColumnKind::Number, QVariant()},
        {QStringLiteral("x"), ExcelColumnKind::Number, std::nullopt},
        {kMarch6, ExcelColumnKind::Number, std::nullopt},
        {QStringLiteral("2015-03-06"), ExcelColumnKind::Date, kMarch6},
        {QStringLiteral("2015/3/6"), ExcelColumnKind::Date, kMarch6},
        {42069.0, ExcelColumnKind::Date, kMarch6},
        {QStringLiteral("2015-03-06 08:30:00"), ExcelColumnKind::DateTime, QDateTime(QDate(2015, 3, 6), QTime(8, 30))},
        {QStringLiteral("三月"), ExcelColumnKind::Date, std::nullopt},
        {QStringLiteral("8:30"), ExcelColumnKind::Time, QTime(8, 30)},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.cell.toString().toStdString() + " as kind " + std::to_string(static_cast<int>(c.kind)));
        const std::optional<QVariant> converted = foundation::convertCell(c.cell, c.kind);
        // Has to stop the test on a mismatch, since the expected value is dereferenced below
        // whenever a conversion succeeded.
        ASSERT_EQ(converted.has_value(), c.expected.has_value());
        if (converted) {
            EXPECT_EQ(*converted, *c.expected) << converted->toString().toStdString();
            // Null is compared separately, so that a blank cell has to give a null value and not
            // merely one that compares equal.
            EXPECT_EQ(converted->isNull(), c.expected->isNull());
        }
    }
}

} // namespace
