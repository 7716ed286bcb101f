// A document prints through its resolved format: the stored global format of its kind, filled from
// the document's master and lines and the shared print variables, written to PDF.

#include "administration/account_set_list.h"
#include "foundation/data_module.h"
#include "foundation/db/data_set.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/print/report_format.h"
#include "tests/support/pdf_text.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

ReportItem text(const QString& content, double x, double width)
{
    ReportItem item;
    item.text = content;
    item.x = x;
    item.width = width;
    return item;
}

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
    amount.numberFormat = QStringLiteral("0.00");
    detail.items = {text(QStringLiteral("[SQL_MX.\"SPMC\"]"), 0, 90), text(QStringLiteral("[SQL_MX.\"SL\"]"), 90, 40),
                    amount};
    ReportBand summary;
    summary.kind = BandKind::Summary;
    summary.items = {text(QStringLiteral("大写：[DX]"), 0, 180)};
    format.bands = {title, master, detail, summary};
    return format;
}

TEST(DocumentPrint, FixtureKindPrintsThroughItsResolvedFormat)
{
    testing_support::TempProgramFolder folder;
    testing_support::ScriptedPrompter prompter;
    testing_support::ScopedPrompter scoped(prompter);
    DataModule dm;
    setDataModule(&dm);
    auto list = administration::openAccountSetList(prompter);
    ASSERT_TRUE(list) << list.message().toStdString();
    auto demo = Database::openSqlite(folder.filePath(QStringLiteral("data/demo.db")));
    ASSERT_TRUE(demo);
    dm.setMainConnection(std::move(demo).value());
    dm.context().loginName = QStringLiteral("admin");
    dm.context().operatorCode = QStringLiteral("000");
    dm.LoadSystemOptions();
    Database& db = *dm.mainConnection();
    db.exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName,Attribute,FileName,FileData,AllCopies,AllRows,"
                           "Preview,AddDate,IsPrint) values (1,'TST','测试单','','TST.frf',:data,1,0,'F',:added,'T')"),
            {{"data", reportFormatToJson(fixtureFormat())}, {"added", QDateTime::currentDateTime()}});

    const ResolvedFormat resolved = LoadDocumentFormat(QStringLiteral("TST"));
    ASSERT_FALSE(resolved.path.isEmpty());
    EXPECT_EQ(resolved.engine(), FormatEngine::Report);

    DataSet master;
    master.setFields({QStringLiteral("ID"), QStringLiteral("DWMC"), QStringLiteral("ZJE")});
    master.append();
    master.setValue(0, QStringLiteral("ID"), QStringLiteral("2612170000101"));
    master.setValue(0, QStringLiteral("DWMC"), QStringLiteral("华丰食品有限公司"));
    master.setValue(0, QStringLiteral("ZJE"), 1234.5);
    DataSet lines;
    lines.setFields({QStringLiteral("SPMC"), QStringLiteral("SL"), QStringLiteral("JE")});
    const QList<std::tuple<QString, int, double>> rows = {{QStringLiteral("绿茶饮料"), 10, 35.0},
                                                          {QStringLiteral("矿泉水"), 24, 48.0},
                                                          {QStringLiteral("饼干礼盒"), 3, 1151.5}};
    for (const auto& [name, quantity, value] : rows) {
        const int row = lines.append();
        lines.setValue(row, QStringLiteral("SPMC"), name);
        lines.setValue(row, QStringLiteral("SL"), quantity);
        lines.setValue(row, QStringLiteral("JE"), value);
    }

    PrintJob job;
    job.formatPath = resolved.path;
    job.sources = {{QStringLiteral("SQL_ZB"), &master}, {QStringLiteral("SQL_MX"), &lines}};
    setDocumentPrintVariables(job, &master, &lines, QStringLiteral("SQL_MX"), QStringLiteral("测试单"), 1234.5);
    const QString pdf = folder.filePath(QStringLiteral("TST.pdf"));
    const auto written = writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();

    const QString printed = testing_support::pdfText(pdf);
    for (const QString& expected :
         {QStringLiteral("示例商贸测试单"), QStringLiteral("2612170000101"), QStringLiteral("华丰食品有限公司"),
          QStringLiteral("绿茶饮料"), QStringLiteral("矿泉水"), QStringLiteral("饼干礼盒"), QStringLiteral("1151.50"),
          QStringLiteral("大写：壹仟贰佰叁拾肆元伍角")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    setDataModule(nullptr);
}

} // namespace
