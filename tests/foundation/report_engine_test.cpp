// Our report engine: formats filled from data sources and variables, laid out in pages and written
// to PDF (read back with pdftotext), the format file and its refusal of other files, number formats
// and the quick table print.

#include "foundation/db/data_set.h"
#include "foundation/print/report_engine.h"
#include "foundation/print/report_format.h"
#include "tests/support/pdf_text.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// The form feed that closes a page leaves an empty piece behind the last one, so "abc\f" splits
// into two pieces and comes back as one page. Only a single blank piece is dropped: a blank page
// that really ends the PDF still counts towards the number of pages.
QStringList pdfPages(const QString& path)
{
    QStringList pages = testing_support::pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Needs pdfinfo on the search path. If it cannot be started or does not finish, the expectation
// fails without ending the test, and the caller goes on with whatever output there is, possibly
// none.
QString pdfInfo(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(process.waitForFinished());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Builds a text item with a fixed height of 6, which fits the lowest band used with it (7). The
// vertical position keeps its default, so items made here for one band stand side by side and
// differ only in x and width.
ReportItem text(double x, double width, const QString& content, const QString& numberFormat = {})
{
    ReportItem item;
    item.type = ItemType::Text;
    item.x = x;
    item.width = width;
    item.height = 6;
    item.text = content;
    item.numberFormat = numberFormat;
    return item;
}

/// A document format: title variable, master fields, one line per detail row, page numbers.
ReportFormat documentFormat()
{
    ReportFormat format;
    format.bands.append(ReportBand{BandKind::Title, 10, {}, {}, {text(0, 190, QStringLiteral("[TITLE]"))}});
    // The second item names its source and field in small letters although job() and SetUp()
    // register them in capitals, so the customer prints only if names are matched without regard
    // to case.
    format.bands.append(ReportBand{BandKind::Master,
                                   14,
                                   QStringLiteral("SQL_ZB"),
                                   {},
                                   {text(0, 80, QStringLiteral("单号：[SQL_ZB.\"ID\"]")),
                                    text(90, 100, QStringLiteral("客户：[sql_zb.\"dwmc\"]"))}});
    // Three columns read fields of the current row, two of them through a number format. [PMGG] is
    // no field but a variable, so its text is right only if the job has been told of the row
    // before the item is filled.
    format.bands.append(ReportBand{BandKind::Detail,
                                   7,
                                   QStringLiteral("SQL_MX"),
                                   {},
                                   {text(0, 60, QStringLiteral("[SQL_MX.\"SPMC\"]")),
                                    text(60, 30, QStringLiteral("[SQL_MX.\"SL\"]"), QStringLiteral("0.00")),
                                    text(90, 40, QStringLiteral("[SQL_MX.\"JE\"]"), QStringLiteral("#,##0.00")),
                                    text(130, 60, QStringLiteral("[PMGG]"))}});
    // job() answers DX but returns nullopt for NOSUCH. Both stand in one item, so the known
    // variable must still print when its neighbour is unknown.
    format.bands.append(
        ReportBand{BandKind::Summary, 10, {}, {}, {text(0, 190, QStringLiteral("大写：[DX][NOSUCH]"))}});
    // job() answers neither of these names: the engine itself supplies them. The total is known
    // only once all the lines are laid out, and it counts the pages of one copy.
    format.bands.append(
        ReportBand{BandKind::PageFooter, 8, {}, {}, {text(0, 190, QStringLiteral("第[PAGE#]页，共[TOTALPAGES]页"))}});
    return format;
}

// Holds the data that job() hands out by pointer and the row its callbacks share, so a job must
// not outlive the fixture. Each test starts with one master row and no detail lines, and adds as
// many as it needs with addLines().
class ReportEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test writes to a
        // directory that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        m_master.setFields({QStringLiteral("ID"), QStringLiteral("DWMC")});
        const int row = m_master.append();
        m_master.setValue(row, QStringLiteral("ID"), QStringLiteral("XS2024000017"));
        m_master.setValue(row, QStringLiteral("DWMC"), QStringLiteral("东城百货"));
        m_lines.setFields({QStringLiteral("SPMC"), QStringLiteral("SX01"), QStringLiteral("SL"), QStringLiteral("JE"),
                           QStringLiteral("LB")});
    }

    // Appends lines whose values follow from their number i, so a test can work out what must be
    // printed. The group field LB changes once, after count / 2 lines in whole numbers: 4 lines
    // give 2 and 2, 3 lines give 1 and 2. Lines of a group stay next to each other, as the group
    // footer test needs.
    void addLines(int count)
    {
        for (int i = 1; i <= count; ++i) {
            const int row = m_lines.append();
            m_lines.setValue(row, QStringLiteral("SPMC"), QStringLiteral("商品%1").arg(i));
            m_lines.setValue(row, QStringLiteral("SX01"), QStringLiteral("规格%1").arg(i));
            m_lines.setValue(row, QStringLiteral("SL"), i * 1.5);
            // The third decimal makes rounding visible in the print: 1000.126 becomes 1,000.13,
            // 2000.252 becomes 2,000.25 and 3000.378 becomes 3,000.38.
            m_lines.setValue(row, QStringLiteral("JE"), i * 1000.126);
            m_lines.setValue(row, QStringLiteral("LB"),
                             i <= count / 2 ? QStringLiteral("饮料") : QStringLiteral("食品"));
        }
    }

    /// The job of a document window: its two data sets, and variables that read the current line
    /// as the engine tells it.
    PrintJob job()
    {
        PrintJob j;
        // The detail source stands last, and the test for a missing source relies on that when it
        // removes the last entry.
        j.sources = {{QStringLiteral("SQL_ZB"), &m_master}, {QStringLiteral("SQL_MX"), &m_lines}};
        // Keeps the row for the variable callback below. It must be called before the items of a
        // row are filled, otherwise PMGG would print the text of the line before. Rows of other
        // sources are passed over, so the master row cannot move the current line.
        j.rowChanged = [this](const QString& source, int row) {
            if (source == QLatin1String("SQL_MX"))
                m_currentLine = row;
        };
        // Returning nullopt says that the name is unknown, which differs from a known variable
        // whose text is empty.
        j.variable = [this](const QString& name) -> std::optional<QString> {
            if (name == QLatin1String("TITLE"))
                return QStringLiteral("东方商行销售出库单");
            if (name == QLatin1String("DX"))
                return QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");
            if (name == QLatin1String("PMGG"))
                return m_lines.value(m_currentLine, QStringLiteral("SPMC")).toString() +
                       m_lines.value(m_currentLine, QStringLiteral("SX01")).toString();
            return std::nullopt;
        };
        return j;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A fresh directory for each test, removed with the fixture. No out.pdf of an earlier test can
    // be found in it, which the check that a refused print writes no file depends on.
    QTemporaryDir m_dir;
    DataSet m_master;
    DataSet m_lines;
    // Changed only by the job's rowChanged callback and read only by its variable callback.
    int m_currentLine = 0;
};

// Takes the whole way through a format file: save it, name it in the job, let the engine load it
// and then read the PDF back. Most other tests here that print a document hand the format over
// directly.
TEST_F(ReportEngineTest, PrintsMasterFieldsEveryLineAndVariables)
{
    addLines(3);
    // The file has to exist before the print, since the engine gets nothing but its path.
    ASSERT_TRUE(saveReportFormat(documentFormat(), path(QStringLiteral("XSD.frf"))));
    PrintJob j = job();
    j.formatPath = path(QStringLiteral("XSD.frf"));
    const Result<void> written = writeReportPdf(j, path(QStringLiteral("out.pdf")));
    ASSERT_TRUE(written) << written.message().toStdString();

    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    // Fatal, because the text is then read from the first page, and the order checks compare
    // positions within that one page.
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages.first();
    for (const QString& expected :
         {QStringLiteral("东方商行销售出库单"), QStringLiteral("单号：XS2024000017"), QStringLiteral("客户：东城百货"),
          QStringLiteral("商品1"), QStringLiteral("1.50"), QStringLiteral("1,000.13"), QStringLiteral("商品1规格1"),
          QStringLiteral("商品2"), QStringLiteral("3.00"), QStringLiteral("2,000.25"), QStringLiteral("商品2规格2"),
          QStringLiteral("商品3"), QStringLiteral("4.50"), QStringLiteral("3,000.38"), QStringLiteral("商品3规格3"),
          QStringLiteral("大写：壹仟贰佰叁拾肆元伍角陆分"), QStringLiteral("第1页，共1页")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n" << page.toStdString();
    // Lines keep their order, the summary comes after them, and an unknown variable prints nothing.
    EXPECT_LT(page.indexOf(QStringLiteral("商品1规格1")), page.indexOf(QStringLiteral("商品3规格3")));
    // A text that is not found has position -1 and would count as coming first. The loop above has
    // already looked for each of these texts, so a missing one is reported there.
    EXPECT_LT(page.indexOf(QStringLiteral("商品3规格3")), page.indexOf(QStringLiteral("大写")));
    EXPECT_FALSE(page.contains(QStringLiteral("NOSUCH")));
}

// One way of dividing lines over pages, with the result it must give.
struct PagingCase
{
    int lines;
    int rowsPerPage; // of the job; 0: as many as fit
    int copies;
    // Expected result, also checked as the total printed in each footer. A file of several copies
    // holds this many pages times the copies.
    int pagesPerCopy;
};

// Joins the fixture's data and job with a PagingCase, so that addLines() and job() serve the
// parameterized test as well.
class ReportPagingTest : public ReportEngineTest, public ::testing::WithParamInterface<PagingCase>
{
};

TEST_P(ReportPagingTest, MoreLinesThanAPageHoldsGoOnNumberedPages)
{
    const PagingCase c = GetParam();
    addLines(c.lines);
    PrintJob j = job();
    j.rowsPerPage = c.rowsPerPage;
    j.copies = c.copies;
    ASSERT_TRUE(writeReportPdf(documentFormat(), j, path(QStringLiteral("out.pdf"))));

    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    // With 6 lines, 4 rows per page and 2 copies, a copy takes two pages (4 lines and 2 lines) and
    // the file four.
    ASSERT_EQ(pages.size(), c.pagesPerCopy * c.copies);
    for (int p = 0; p < pages.size(); ++p) {
        // Numbering starts again with each copy: for two pages per copy, the file's pages 0, 1, 2,
        // 3 must be numbered 1, 2, 1, 2.
        const int number = p % c.pagesPerCopy + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("第%1页，共%2页").arg(number).arg(c.pagesPerCopy)))
            << pages[p].toStdString();
        // The title only on a copy's first page, the summary only on its last.
        EXPECT_EQ(pages[p].contains(QStringLiteral("东方商行销售出库单")), number == 1);
        // Both conditions hold on the same page when a copy has only one, as with 5 lines and 5
        // rows per page.
        EXPECT_EQ(pages[p].contains(QStringLiteral("大写：")), number == c.pagesPerCopy);
    }
    // Every line is printed once in each copy, and no page holds more than the rows per page.
    for (int line = 1; line <= c.lines; ++line) {
        // arg() fills both places with the same number. Having it twice keeps lines apart that
        // begin alike: 商品1 alone would also be found in 商品10, but 商品1规格1 is not part of 商品10规格10.
        const QString name = QStringLiteral("商品%1规格%1").arg(line);
        EXPECT_EQ(testing_support::pdfText(path(QStringLiteral("out.pdf"))).count(name), c.copies)
            << name.toStdString();
    }
    // 0 sets no bound, so there is nothing to compare. Otherwise 规格 stands once in each printed
    // line, through PMGG, and counting it counts the rows of the page.
    if (c.rowsPerPage > 0) {
        for (const QString& page : pages)
            EXPECT_LE(page.count(QStringLiteral("规格")), c.rowsPerPage);
    }
}

// 8 lines at 5 a page split into 5 and 3. The case of 5 lines at 5 a page guards the edge: a page
// that is just full must not bring an empty one after it.
INSTANTIATE_TEST_SUITE_P(Pages, ReportPagingTest,
                         ::testing::Values(PagingCase{8, 5, 1, 2},   // rows per page
                                           PagingCase{45, 0, 1, 2},  // page full
                                           PagingCase{5, 5, 1, 1},   // exactly one page
                                           PagingCase{6, 4, 2, 2})); // copies repeat the pages

TEST_F(ReportEngineTest, GroupFootersCloseEachGroupAfterItsLastLine)
{
    addLines(4);
    ReportFormat format = documentFormat();
    // Index 3 puts the band behind the detail band and before the summary. Its text reads LB while
    // the group is being closed, so it must still see the group's last line: read from the line
    // that follows, the first footer would say 食品 instead of 饮料.
    format.bands.insert(3, ReportBand{BandKind::GroupFooter,
                                      7,
                                      QStringLiteral("SQL_MX"),
                                      QStringLiteral("LB"),
                                      {text(0, 100, QStringLiteral("[SQL_MX.\"LB\"]小计"))}});
    ASSERT_TRUE(writeReportPdf(format, job(), path(QStringLiteral("out.pdf"))));
    const QString page = testing_support::pdfText(path(QStringLiteral("out.pdf")));
    const qsizetype drinks = page.indexOf(QStringLiteral("饮料小计"));
    const qsizetype food = page.indexOf(QStringLiteral("食品小计"));
    // Stops here if the footer is missing, since its position of -1 would make the order checks
    // below meaningless.
    ASSERT_GE(drinks, 0) << page.toStdString();
    ASSERT_GE(food, 0);
    // Exactly two: no footer after each line, none before the first group, and no second one when
    // the data ends.
    EXPECT_EQ(page.count(QStringLiteral("小计")), 2);
    EXPECT_LT(page.indexOf(QStringLiteral("商品2规格2")), drinks);
    EXPECT_LT(drinks, page.indexOf(QStringLiteral("商品3规格3")));
    EXPECT_LT(page.indexOf(QStringLiteral("商品4规格4")), food);
}

// The third code asks for EAN-13 with letters, which that symbology cannot hold. The print must
// still succeed and show the data as plain text instead of failing or leaving the place empty.
TEST_F(ReportEngineTest, BarcodesPrintTheirDigitsAndDataTheSymbologyCannotTakeAsText)
{
    ReportFormat format;
    // 60 high for three codes set 20 apart. Each is 18 high, so they start at 0, 20 and 40 and the
    // last ends at 58, inside the band.
    ReportBand band{BandKind::Title, 60, {}, {}, {}};
    const QList<std::pair<Symbology, QString>> codes{{Symbology::Ean13, QStringLiteral("690123456789")},
                                                     {Symbology::Code128, QStringLiteral("ABC-123")},
                                                     {Symbology::Ean13, QStringLiteral("NOTDIGITS")}};
    double y = 0;
    for (const auto& [symbology, data] : codes) {
        ReportItem code;
        code.type = ItemType::Barcode;
        code.symbology = symbology;
        code.text = data;
        code.y = y;
        code.width = 50;
        code.height = 18;
        band.items.append(code);
        y += 20;
    }
    format.bands.append(band);
    ASSERT_TRUE(writeReportPdf(format, job(), path(QStringLiteral("out.pdf"))));
    const QString page = testing_support::pdfText(path(QStringLiteral("out.pdf")));
    // EAN-13 with its computed check digit 2, in the three groups printed under the bars.
    EXPECT_TRUE(page.contains(QStringLiteral("901234"))) << page.toStdString();
    // Weighted 1 and 3 in turn, the twelve digits give 26 + 3 × 34 = 128. The check digit brings
    // this up to 130, so it is 2, and the right group 56789 prints as 567892.
    EXPECT_TRUE(page.contains(QStringLiteral("567892")));
    EXPECT_TRUE(page.contains(QStringLiteral("ABC-123")));
    EXPECT_TRUE(page.contains(QStringLiteral("NOTDIGITS")));
}

// The bytes of a format file that must be refused, and the full message the user gets for them.
struct RefusalCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    QByteArray content;
    QString message; // %1: the file
};

// Gives the refusal cases the fixture's job and directory. The job itself is sound, which leaves
// the format file as the reason for the refusal.
class ReportRefusalTest : public ReportEngineTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ReportRefusalTest, RefusesWithAClearMessage)
{
    const RefusalCase c = GetParam();
    const QString file = path(QStringLiteral("old.frf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.content);
    // Closing writes out what is still buffered, so the engine opens the complete file below.
    out.close();
    PrintJob j = job();
    j.formatPath = file;
    const Result<void> written = writeReportPdf(j, path(QStringLiteral("out.pdf")));
    ASSERT_FALSE(written);
    // Compared as a whole, with the path put in for %1, so a change of wording in the engine has
    // to be made in the cases too.
    EXPECT_EQ(written.message(), c.message.arg(file));
    // A refusal must come before the output is created: no empty or half-written PDF may stay
    // behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
}

// Content without our format mark gets the same message whether it is binary, other JSON or empty.
// A newer version has a message of its own, and band errors count bands from 1. The binary case
// gives its length because it holds zero bytes, at which a plain C string would end. 1001 rows is
// one past the bound. The function at the end names the tests by case instead of by index.
INSTANTIATE_TEST_SUITE_P(
    Files, ReportRefusalTest,
    ::testing::Values(
        RefusalCase{"OldBinary", QByteArray("FRF\x01\x00\x00\x1a\x00\xff\xfe", 11),
                    QStringLiteral("打印格式文件[%1]不是本系统的格式，不能使用！")},
        RefusalCase{"OtherJson", R"({"bands": []})", QStringLiteral("打印格式文件[%1]不是本系统的格式，不能使用！")},
        RefusalCase{"Empty", QByteArray(), QStringLiteral("打印格式文件[%1]不是本系统的格式，不能使用！")},
        RefusalCase{"NewerVersion", R"({"format": "korrin-print-format", "version": 2, "bands": []})",
                    QStringLiteral("打印格式文件[%1]的版本为2，本系统只能使用1及以前的版本！")},
        RefusalCase{"UnknownBand",
                    R"({"format": "korrin-print-format", "version": 1, "bands": [{"kind": "script", "height": 5}]})",
                    QStringLiteral("打印格式文件[%1]有误（第1个带区）：带区的种类[script]不可识别")},
        RefusalCase{"DetailWithoutSource",
                    R"({"format": "korrin-print-format", "version": 1, "bands": [{"kind": "detail", "height": 5}]})",
                    QStringLiteral("打印格式文件[%1]有误（第1个带区）：明细带区没有数据源")},
        // Counts past the bounds would keep the print loop going for ever.
        RefusalCase{"CopiesPastTheBound",
                    R"({"format": "korrin-print-format", "version": 1, "page": {"copies": 2147483647}, "bands": []})",
                    QStringLiteral("打印格式文件[%1]有误：打印份数[2147483647]超出允许范围（最多99份）")},
        RefusalCase{"RowsPerPagePastTheBound",
                    R"({"format": "korrin-print-format", "version": 1, "page": {"rowsPerPage": 1001}, "bands": []})",
                    QStringLiteral("打印格式文件[%1]有误：每页行数[1001]超出允许范围（最多1000行）")}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// A path without a file is told apart from a file of the wrong kind, and a format that is itself
// valid is still refused when the job lacks a source it needs.
TEST_F(ReportEngineTest, MissingFileAndMissingSourceAreRefused)
{
    PrintJob j = job();
    j.formatPath = path(QStringLiteral("none.frf"));
    Result<void> written = writeReportPdf(j, path(QStringLiteral("out.pdf")));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.message(), QStringLiteral("打印格式文件[%1]不存在！").arg(j.formatPath));

    // Takes away SQL_MX, which the detail band of documentFormat() reads.
    j.sources.removeLast();
    // The job still names the missing file, but here the format is passed in, so the complaint
    // must be about the source and not about the path.
    written = writeReportPdf(documentFormat(), j, path(QStringLiteral("out.pdf")));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.message(), QStringLiteral("打印格式中明细带区的数据源[SQL_MX]不存在！"));
}

// Gives the properties values of their own and compares whole formats. A property left at its
// default would compare equal even if it were lost on the way, so a new one should be set here as
// well.
TEST(ReportFormat, JsonRoundTripKeepsEveryProperty)
{
    ReportFormat format = documentFormat();
    // Filled by position, so the values follow the order of the members. The four in a row, 3 to
    // 6, all differ, which would show two of them being swapped.
    format.page = ReportPage{QStringLiteral("Custom"), 80, 120.5, true, 3, 4, 5, 6, 12, 2};
    // Brackets and quotes must come back as written: the text is stored unfilled, and the quotes
    // need escaping in JSON.
    ReportItem styled = text(1.5, 20, QStringLiteral("合计[[含税]：[SQL_ZB.\"HJ\"]"), QStringLiteral("#,##0.00"));
    styled.font = ReportFont{QStringLiteral("黑体"), 14.5, true, true, true};
    styled.align = HAlign::Right;
    styled.valign = VAlign::Bottom;
    styled.wordWrap = true;
    // Neighbouring sides differ, so reading one side into the next would be noticed.
    styled.borders = Borders{true, false, true, false};
    styled.lineWidth = 0.5;
    ReportItem line;
    line.type = ItemType::Line;
    line.width = 50;
    line.height = 0;
    line.lineWidth = 0.3;
    ReportItem rect;
    rect.type = ItemType::Rectangle;
    rect.lineWidth = 1;
    ReportItem image;
    image.type = ItemType::Image;
    // The length is given because the data contains a zero byte, which would otherwise cut it
    // short. The image has to come back byte for byte although JSON holds only text.
    image.imageData = QByteArray("\x89PNG\r\n\x1a\n\x00\x01", 10);
    ReportItem code;
    code.type = ItemType::Barcode;
    code.symbology = Symbology::UpcE;
    code.showBarcodeText = false;
    code.text = QStringLiteral("[SQL_MX.\"SPTM\"]");
    code.font.family = QStringLiteral("宋体");
    format.bands.append(ReportBand{
        BandKind::GroupFooter, 9, QStringLiteral("SQL_MX"), QStringLiteral("LB"), {styled, line, rect, image, code}});

    // First in memory only; the second pass below adds writing the file and reading it.
    const Result<ReportFormat> back = reportFormatFromJson(reportFormatToJson(format), QStringLiteral("x.frf"));
    ASSERT_TRUE(back) << back.message().toStdString();
    EXPECT_EQ(*back, format);

    QTemporaryDir dir;
    // Another ending than the .frf used elsewhere: loading must go by the content, not by the
    // name.
    const QString file = dir.filePath(QStringLiteral("f.rmf"));
    ASSERT_TRUE(saveReportFormat(format, file));
    const Result<ReportFormat> loaded = loadReportFormat(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, format);
}

// Both bounds are inclusive. Together with the refusal of 1001 rows this fixes the limit from both
// sides.
TEST(ReportFormat, CopiesAndRowsPerPageAtTheirBoundsAreTaken)
{
    const Result<ReportFormat> format = reportFormatFromJson(
        R"({"format": "korrin-print-format", "version": 1, "page": {"copies": 99, "rowsPerPage": 1000}, "bands": []})",
        QStringLiteral("x.frf"));
    ASSERT_TRUE(format) << format.message().toStdString();
    EXPECT_EQ(format.value().page.copies, 99);
    EXPECT_EQ(format.value().page.rowsPerPage, 1000);
}

// A 0 always prints a digit and a # only one that is needed, so 12 as 000 gives 012 and 3 as 0.##
// gives 3 without a point. Halves round away from zero: 2.5 to 3, -2.5 to -3. Rounding comes
// before grouping, so 999.996 gains its comma as 1,000.00, and before the sign, so -0.004 prints
// as 0.00 without a minus. Other characters are printed as they stand.
TEST(ReportFormat, NumberFormats)
{
    const struct
    {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234567.891, "#,##0.00", "-1,234,567.89"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {3.1, "0.##", "3.1"},
        {3, "0.##", "3"},
        {5, "¥0.00", "¥5.00"},
        {12, "000", "012"},
        {0.004, "0.00", "0.00"},
        {-0.004, "0.00", "0.00"},
        {999.996, "#,##0.00", "1,000.00"},
        {7, "0.00元", "7.00元"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.value << " " << c.format;
}

TEST(DataSetTablePrint, PdfHoldsTitleHeaderColumnHeadersValuesAndFooter)
{
    DataSet data;
    data.setFields({QStringLiteral("HYBM"), QStringLiteral("HYMC"), QStringLiteral("YE")});
    for (int i = 1; i <= 3; ++i) {
        const int row = data.append();
        // Padded to four places with zeros, so 1 becomes H0001.
        data.setValue(row, QStringLiteral("HYBM"), QStringLiteral("H%1").arg(i, 4, 10, QLatin1Char('0')));
        // Brackets mark fields in a format, yet here they belong to the data, as they do in 截至[今天]
        // below. The table print has to keep them as plain text.
        data.setValue(row, QStringLiteral("HYMC"), QStringLiteral("会员[%1]").arg(i));
        data.setValue(row, QStringLiteral("YE"), i * 100.5);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("table.pdf"));
    // The empty list at the end names no columns, so all the fields are printed with their own
    // names as headings.
    const TablePrint table{
        QStringLiteral("会员清单"), QStringLiteral("截至[今天]"), QStringLiteral("制表：张三"), 0, 1, true, 9, {}};
    ASSERT_TRUE(writeDataSetTablePdf(table, data, file));

    const QString page = testing_support::pdfText(file);
    for (const QString& expected :
         {QStringLiteral("会员清单"), QStringLiteral("截至[今天]"), QStringLiteral("HYBM"), QStringLiteral("HYMC"),
          QStringLiteral("YE"), QStringLiteral("H0001"), QStringLiteral("会员[2]"), QStringLiteral("301.5"),
          QStringLiteral("制表：张三"), QStringLiteral("第1页")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n" << page.toStdString();
    // Paper code 9 is A4, here across.
    EXPECT_TRUE(pdfInfo(file).contains(QStringLiteral("842 x 595 pts (A4)"))) << pdfInfo(file).toStdString();

    // With no footer text given, the page number is still there as the footer's first item, and
    // the paper stays upright.
    const ReportFormat format = dataSetTableFormat(TablePrint{}, data);
    const ReportBand& footer = format.bands.last();
    ASSERT_EQ(footer.kind, BandKind::PageFooter);
    EXPECT_EQ(footer.items.first().text, QStringLiteral("第[PAGE#]页"));
    EXPECT_FALSE(format.page.landscape);
}

// A bar in a column title divides its levels. Columns that share the upper level get one cell
// across them, and a title with a single level fills the full height.
TEST(DataSetTablePrint, ColumnTitlesWithLevelsShareTheirUpperCell)
{
    DataSet data;
    data.setFields({QStringLiteral("HYBM"), QStringLiteral("HYMC"), QStringLiteral("YE"), QStringLiteral("MM")});
    const int row = data.append();
    data.setValue(row, QStringLiteral("HYBM"), QStringLiteral("H0001"));
    data.setValue(row, QStringLiteral("HYMC"), QStringLiteral("张三"));
    data.setValue(row, QStringLiteral("YE"), 100.5);
    data.setValue(row, QStringLiteral("MM"), QStringLiteral("secret"));
    TablePrint table;
    // The password field is not listed, and a listed field the data set lacks is left out.
    table.columns = {{QStringLiteral("HYBM"), QStringLiteral("会员|编码")},
                     {QStringLiteral("HYMC"), QStringLiteral("会员|名称")},
                     {QStringLiteral("JF"), QStringLiteral("积分")},
                     {QStringLiteral("YE"), QStringLiteral("余额")}};
    // The format is examined first, without printing, because exact cell positions cannot be read
    // from the PDF's text.
    const ReportFormat format = dataSetTableFormat(table, data);
    const auto band = std::find_if(format.bands.cbegin(), format.bands.cend(),
                                   [](const ReportBand& b) { return b.kind == BandKind::PageHeader; });
    ASSERT_NE(band, format.bands.cend());
    const auto detail = std::find_if(format.bands.cbegin(), format.bands.cend(),
                                     [](const ReportBand& b) { return b.kind == BandKind::Detail; });
    ASSERT_NE(detail, format.bands.cend());
    // Four columns are listed and three remain, as JF is not in the data. YE therefore moves up to
    // index 2.
    ASSERT_EQ(detail->items.size(), 3);
    const QList<ReportItem>& cells = detail->items;
    EXPECT_EQ(cells.at(0).text, QStringLiteral("[DATA.\"HYBM\"]"));
    EXPECT_EQ(cells.at(2).text, QStringLiteral("[DATA.\"YE\"]"));

    // Two title rows of a line's height each: 会员 framed once over the code and the name, 余额
    // framed down through both rows.
    const double line = cells.at(0).height;
    EXPECT_DOUBLE_EQ(band->height, 2 * line);
    // A heading cell, placed relative to the detail cells so that the test does not depend on how
    // column widths are worked out.
    struct Expected
    {
        const char* text;
        double x, y, width, height;
    };
    // In the order of the items: first the cells that start in the upper row, from left to right,
    // then those of the lower row. 余额 starts at the top and so comes before 编码.
    const Expected expected[] = {
        {"会员", cells.at(0).x, 0, cells.at(0).width + cells.at(1).width, line},
        {"余额", cells.at(2).x, 0, cells.at(2).width, 2 * line},
        {"编码", cells.at(0).x, line, cells.at(0).width, line},
        {"名称", cells.at(1).x, line, cells.at(1).width, line},
    };
    // Must be fatal, since the loop uses the same index for both lists and would read past the end
    // of the expected cells.
    ASSERT_EQ(band->items.size(), std::size(expected));
    for (qsizetype i = 0; i < band->items.size(); ++i) {
        const ReportItem& item = band->items.at(i);
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(item.text, QString::fromUtf8(expected[i].text));
        EXPECT_DOUBLE_EQ(item.x, expected[i].x);
        EXPECT_DOUBLE_EQ(item.y, expected[i].y);
        EXPECT_DOUBLE_EQ(item.width, expected[i].width);
        EXPECT_DOUBLE_EQ(item.height, expected[i].height);
        EXPECT_TRUE(item.borders.left && item.borders.top && item.borders.right && item.borders.bottom);
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("levels.pdf"));
    ASSERT_TRUE(writeDataSetTablePdf(table, data, file));
    const QString page = testing_support::pdfText(file);
    // Two columns have 会员 in their title, but the shared cell prints it only once.
    EXPECT_EQ(page.count(QStringLiteral("会员")), 1) << page.toStdString();
    for (const char* text : {"编码", "名称", "余额", "H0001", "100.5"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    // Leaving a field out of the columns must keep its value off the paper, not just its heading.
    EXPECT_FALSE(page.contains(QStringLiteral("secret")));
}

} // namespace
