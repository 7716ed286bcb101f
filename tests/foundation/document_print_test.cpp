// A document prints through its resolved format: the stored global format of its kind, filled from
// the document's master and lines and the shared print variables, written to PDF. The formats
// delivered with the system are found in a fresh program folder and print their document.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "foundation/db/data_set.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/print/report_format.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/pdf_text.h"
#include "tests/support/scripted_prompter.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// Prints documents to PDF and looks for the expected texts in the finished file. The fixture fills
// a demonstration account set; a test then sets the operator in the shared context, has
// LoadDocumentFormat turn a kind's code into a format path, and gives a PrintJob the data sets and
// print variables before writeReportPdf runs. The operator has to be set before the format is
// resolved, because the same code leads to different files for different operators. The job
// receives the data sets by address, so they have to live until the PDF is written.
ReportItem text(const QString& content, double x, double width)
{
    ReportItem item;
    item.text = content;
    item.x = x;
    item.width = width;
    return item;
}

// Builds a small format in which each band proves one thing: a variable in the title, fields of
// the master, repeated lines with a number format, and a variable in the summary. The source names
// have to equal those given to the job, or the fields cannot be found.
ReportFormat fixtureFormat()
{
    ReportFormat format;
    ReportBand title;
    title.kind = BandKind::Title;
    title.items = {text(QStringLiteral("[TITLE]"), 0, 180)};
    ReportBand master;
    master.kind = BandKind::Master;
    master.source = QStringLiteral("SQL_ZB");
    master.items = {text(QStringLiteral("单号：[SQL_ZB.\"ID\"]"), 0, 90),
                    text(QStringLiteral("客户：[SQL_ZB.\"DWMC\"]"), 90, 90)};
    ReportBand detail;
    detail.kind = BandKind::Detail;
    detail.source = QStringLiteral("SQL_MX");
    ReportItem amount = text(QStringLiteral("[SQL_MX.\"JE\"]"), 130, 40);
    // Only the amount has a number format, so 1151.5 has to print as 1151.50 while the quantity
    // beside it stays as it is.
    amount.numberFormat = QStringLiteral("0.00");
    detail.items = {text(QStringLiteral("[SQL_MX.\"SPMC\"]"), 0, 90), text(QStringLiteral("[SQL_MX.\"SL\"]"), 90, 40),
                    amount};
    ReportBand summary;
    summary.kind = BandKind::Summary;
    // DX belongs to no data set; it is filled from the print variables with the total written out
    // in words.
    summary.items = {text(QStringLiteral("大写：[DX]"), 0, 180)};
    format.bands = {title, master, detail, summary};
    return format;
}

/// A demonstration account set on the engine of the parameter, made as the first start makes one:
/// its print-format rows, its operators and the company name the titles begin with.
class DocumentPrint : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // A false result ends the set-up here, before an account set is made.
        if (!setUpTables({}))
            return;
        auto list = administration::openAccountSetList(m_prompter);
        ASSERT_TRUE(list) << list.message().toStdString();
        administration::AccountSetSetup setup(*list.value(), m_prompter, 0);
        // The tables have to exist before InputData can fill them, and the system options are
        // loaded last, so that they are read from the filled tables.
        ASSERT_TRUE(setup.CreateTable(db()));
        ASSERT_TRUE(setup.InputData(db(), administration::InitialData::Demonstration));
        m_module.LoadSystemOptions();
    }

    // Resolves a path against the fixture's own folder. The tests use it both for the format files
    // they expect and for the PDFs they write.
    QString programFile(const QString& relative) const { return m_folder.filePath(relative); }

    // Declared before m_scoped, which is constructed with a reference to it; members are destroyed
    // in reverse order, so the prompter outlives its user.
    testing_support::ScriptedPrompter m_prompter;
    testing_support::ScopedPrompter m_scoped{m_prompter};
};

TEST_P(DocumentPrint, FixtureKindPrintsThroughItsResolvedFormat)
{
    m_module.context().loginName = QStringLiteral("admin");
    m_module.context().operatorCode = QStringLiteral("000");
    db().exec(
        QStringLiteral("insert into GG_PZ (ID,ShortName,FullName,Attribute,FileName,FileData,AllCopies,AllRows,"
                       "Preview,AddDate,IsPrint) values (1,'TST','测试单','','TST.frf',:data,1,0,'F',:added,'T')"),
        {{"data", reportFormatToJson(fixtureFormat())}, {"added", QDateTime::currentDateTime()}});

    // The format was stored only as JSON in the row above, so a path for TST shows that the lookup
    // went through the table.
    const ResolvedFormat resolved = LoadDocumentFormat(QStringLiteral("TST"));
    ASSERT_FALSE(resolved.path.isEmpty());
    EXPECT_EQ(resolved.engine(), FormatEngine::Report);

    DataSet master;
    // The fields are named first, append() then adds a row, and setValue() fills it by row index
    // and field name.
    master.setFields({QStringLiteral("ID"), QStringLiteral("DWMC"), QStringLiteral("ZJE")});
    master.append();
    master.setValue(0, QStringLiteral("ID"), QStringLiteral("2612170000101"));
    master.setValue(0, QStringLiteral("DWMC"), QStringLiteral("华丰食品有限公司"));
    master.setValue(0, QStringLiteral("ZJE"), 1234.5);
    DataSet lines;
    lines.setFields({QStringLiteral("SPMC"), QStringLiteral("SL"), QStringLiteral("JE")});
    // The amounts add up to the master's total: 35 + 48 + 1151.5 = 1234.5.
    const QList<std::tuple<QString, int, double>> rows = {{QStringLiteral("绿茶饮料"), 10, 35.0},
                                                          {QStringLiteral("矿泉水"), 24, 48.0},
                                                          {QStringLiteral("饼干礼盒"), 3, 1151.5}};
    for (const auto& [name, quantity, value] : rows) {
        // append() returns the index of the new row, which the following calls need.
        const int row = lines.append();
        lines.setValue(row, QStringLiteral("SPMC"), name);
        lines.setValue(row, QStringLiteral("SL"), quantity);
        lines.setValue(row, QStringLiteral("JE"), value);
    }

    PrintJob job;
    job.formatPath = resolved.path;
    // These names link the data to the bands: SQL_ZB feeds the master band and SQL_MX the detail
    // band.
    job.sources = {{QStringLiteral("SQL_ZB"), &master}, {QStringLiteral("SQL_MX"), &lines}};
    // The last argument is the total from which the words in the summary come: 1234.5 becomes
    // 壹仟贰佰叁拾肆元伍角.
    setDocumentPrintVariables(job, &master, &lines, QStringLiteral("SQL_MX"), QStringLiteral("测试单"), 1234.5);
    const QString pdf = programFile(QStringLiteral("TST.pdf"));
    const auto written = writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();

    const QString printed = testing_support::pdfText(pdf);
    // The first text joins the demonstration company's name to the title passed in, so it also
    // proves that the options were loaded. A missing text is reported together with the whole
    // printed text.
    for (const QString& expected :
         {QStringLiteral("示例商贸测试单"), QStringLiteral("2612170000101"), QStringLiteral("华丰食品有限公司"),
          QStringLiteral("绿茶饮料"), QStringLiteral("矿泉水"), QStringLiteral("饼干礼盒"), QStringLiteral("1151.50"),
          QStringLiteral("大写：壹仟贰佰叁拾肆元伍角")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
}

/// A purchase document as its window hands it to the print: master and lines.
struct PurchaseDocument
{
    DataSet master;
    DataSet lines;
};

// Fills the caller's document in place. It has to arrive empty, because the master's values always
// go to row 0 and the lines are appended to whatever is there.
void purchaseDocument(PurchaseDocument& document, const QString& number)
{
    DataSet& master = document.master;
    // BZ and SHR are declared but get no value below, so the formats also meet fields that are
    // empty.
    master.setFields({QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("DWMC"), QStringLiteral("CKMC"),
                      QStringLiteral("JBRMC"), QStringLiteral("ZY"), QStringLiteral("BZ"), QStringLiteral("ZSL"),
                      QStringLiteral("ZJE"), QStringLiteral("ZDR"), QStringLiteral("SHR")});
    master.append();
    // The brackets inside ZY are data, although formats mark their expressions with the same
    // signs.
    const QList<std::pair<const char*, QVariant>> values = {{"ID", number},
                                                            {"RQ", QStringLiteral("2026-12-17 00:00:00")},
                                                            {"DWMC", QStringLiteral("华丰食品有限公司")},
                                                            {"CKMC", QStringLiteral("总仓")},
                                                            {"JBRMC", QStringLiteral("李明")},
                                                            {"ZY", QStringLiteral("采购[绿茶饮料]")},
                                                            {"ZSL", 34},
                                                            {"ZJE", 1234.5},
                                                            {"ZDR", QStringLiteral("王芳")}};
    for (const auto& [field, value] : values)
        master.setValue(0, QString::fromLatin1(field), value);
    DataSet& lines = document.lines;
    lines.setFields({QStringLiteral("XH"), QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("JLDW"),
                     QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE")});
    // The lines agree with the master: quantities 10 + 24 = 34 and amounts 83.05 + 1151.45 =
    // 1234.5.
    const QList<std::tuple<QString, QString, int, double>> rows = {
        {QStringLiteral("01010001"), QStringLiteral("绿茶饮料"), 10, 83.05},
        {QStringLiteral("01010002"), QStringLiteral("饼干礼盒"), 24, 1151.45}};
    for (const auto& [code, name, quantity, amount] : rows) {
        const int row = lines.append();
        // Rows count from 0, the printed line numbers from 1.
        lines.setValue(row, QStringLiteral("XH"), row + 1);
        lines.setValue(row, QStringLiteral("SPBM"), code);
        lines.setValue(row, QStringLiteral("SPMC"), name);
        lines.setValue(row, QStringLiteral("JLDW"), QStringLiteral("箱"));
        lines.setValue(row, QStringLiteral("SL"), quantity);
        // The price is derived and left unrounded: 1151.45 / 24 gives 47.977 and further digits,
        // so any rounding is left to the format.
        lines.setValue(row, QStringLiteral("DJ"), amount / quantity);
        lines.setValue(row, QStringLiteral("JE"), amount);
    }
}

TEST_P(DocumentPrint, DeliveredFormatsAreFoundInAFreshProgramFolderAndPrintTheDocument)
{
    // liming chooses his formats on his computer; the administrator prints the global ones.
    db().exec(QStringLiteral("update BM_YG set PrintFormatDJ='1' where BM='0001'"));

    // Each case pairs a kind with an operator. The administrator is led to the shared folder of
    // global formats, the other operator to a folder named after the document's title, with the
    // code as file name. RKD and THD appear with both, which shows that the operator alone changes
    // the result.
    const struct
    {
        const char* code;
        const char* title;
        const char* login;
        // Has to be the code of the operator named by login; 0001 is the row whose own choice of
        // formats was switched on above.
        const char* operatorCode;
        // Relative to the program folder; programFile() completes it before the comparison.
        const char* found;
    } cases[] = {
        {"RKD", "采购入库单", "admin", "000", "PrintFormatDJ/全局打印格式/采购入库单打印格式.frf"},
        {"RKD", "采购入库单", "liming", "0001", "PrintFormatDJ/采购入库单/RKD.frf"},
        {"THD", "采购退货单", "admin", "000", "PrintFormatDJ/全局打印格式/采购退货单打印格式.frf"},
        {"THD", "采购退货单", "liming", "0001", "PrintFormatDJ/采购退货单/THD.frf"},
        {"DHD", "采购订货单", "admin", "000", "PrintFormatDJ/全局打印格式/采购订货单打印格式.frf"},
        {"BJD", "同行报价单", "liming", "0001", "PrintFormatDJ/同行报价单/BJD.frf"},
        {"XDD", "销售订货单", "liming", "0001", "PrintFormatDJ/销售订货单/XDD.frf"},
        {"ORD", "其它入库单", "admin", "000", "PrintFormatDJ/全局打印格式/其它入库单打印格式.frf"},
    };
    for (const auto& c : cases) {
        // Adds the code and the login to every failure message inside the loop, since the cases
        // share the same checks.
        SCOPED_TRACE(std::string(c.code) + " " + c.login);
        // The context outlives a round of the loop, so both fields are set anew for each case
        // before the format is resolved.
        m_module.context().loginName = QString::fromLatin1(c.login);
        m_module.context().operatorCode = QString::fromLatin1(c.operatorCode);
        const ResolvedFormat resolved = LoadDocumentFormat(QString::fromLatin1(c.code));
        EXPECT_EQ(resolved.path, programFile(QString::fromUtf8(c.found)));
        // A wrong path is only recorded, but a missing file ends the test, as nothing could be
        // printed from it.
        ASSERT_TRUE(QFileInfo(resolved.path).isFile());
        EXPECT_EQ(resolved.engine(), FormatEngine::Report);

        // Made anew in each round, because filling it a second time would append the lines again.
        PurchaseDocument document;
        // The code leads the number, as in RKD2612170001, so the number looked for in the PDF
        // differs from kind to kind.
        const QString number = QString::fromLatin1(c.code) + QStringLiteral("2612170001");
        purchaseDocument(document, number);
        PrintJob job;
        job.formatPath = resolved.path;
        job.sources = {{QStringLiteral("SQL_ZB"), &document.master}, {QStringLiteral("SQL_MX"), &document.lines}};
        setDocumentPrintVariables(job, &document.master, &document.lines, QStringLiteral("SQL_MX"),
                                  QString::fromUtf8(c.title), 1234.5);
        // The name holds only the code, so two cases of one kind write to the same file. That
        // works because each PDF is read before the next round begins.
        const QString pdf = programFile(QString::fromLatin1(c.code) + QStringLiteral(".pdf"));
        const auto written = writeReportPdf(job, pdf);
        ASSERT_TRUE(written) << written.message().toStdString();

        const QString printed = testing_support::pdfText(pdf);
        // These formats group thousands, unlike the fixture's own: the line amount has to appear
        // as 1,151.45 and the total as 1,234.50.
        for (const QString& expected :
             {QStringLiteral("示例商贸") + QString::fromUtf8(c.title), number, QStringLiteral("华丰食品有限公司"),
              QStringLiteral("绿茶饮料"), QStringLiteral("饼干礼盒"), QStringLiteral("1,151.45"),
              QStringLiteral("1,234.50"), QStringLiteral("王芳")})
            EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    }
}

// Runs both tests on each engine, so format lookup and printed text have to agree whichever
// database holds the account set.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentPrint, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
