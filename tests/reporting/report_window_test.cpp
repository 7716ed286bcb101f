// The report window over the test-only reports, headless: the panel drives the report (grouping,
// period, ranking), the condition dialog narrows the next query, and the tool bar's chart, print
// (F4) and export (F6), the footer totals and title sort of a list shown straight from its query,
// and the double click that opens a row's document.

#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/chart_window.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "reporting/windows/condition_dialog.h"
#include "reporting/windows/report_window.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/reporting/test_reports.h"
#include "tests/support/row_texts.h"
#include "tests/support/widget_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using testing_support::whenModal;

namespace {

// Each test builds a report window over an account set filled anew by SetUp, sets the period and
// grouping through the window's own controls, runs tbHZClick and then reads the result rows or the
// grid. Expectations on messages and handlers for modal dialogs are set up before the call that
// raises them, because that call does not return until the dialog is answered. The expected
// figures all derive from the six documents of addSalesForReports, so a change to one of them
// shifts several tests at once.
const QString kNotice = QStringLiteral("提示：");

// Binds the window to one report class. The constructor creates the report, hands it to the base
// and calls initialise() once the base is complete. The unchecked cast in own() relies on report()
// still being that same R.
template <typename R> class WindowOver : public reporting::ReportWindow
{
public:
    explicit WindowOver(QWidget* parent = nullptr) : ReportWindow(new R, parent) { initialise(); }
    R& own() { return static_cast<R&>(report()); }
};
using SummaryWindow = WindowOver<testing_support::SalesSummaryForTest>;
using ListWindow = WindowOver<testing_support::DeliveryListForTest>;

class ReportWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. The macro ends this
        // one too, so no sales are inserted into an account set that was not set up.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        testing_support::addSalesForReports(*this);
    }

    // The period has to reach back into November: X001 of 20 November is the only document outside
    // December. Without it 张三 would have a net margin of 5 instead of 10, and the tie in the
    // ranking test would be gone.
    void setPeriod(reporting::ReportWindow& w)
    {
        w.DateTimePicker1->setDate(QDate(2026, 11, 1));
        w.DateTimePicker2->setDate(QDate(2026, 12, 17));
    }
    // Reads the result rows, not the grid cells, so it also sees fields whose column is hidden. In
    // a summary the first entry belongs to the totals row.
    QStringList column(reporting::ReportWindow& w, const char* field)
    {
        return testing_support::columnTexts(w.report().result().rows(), QString::fromLatin1(field));
    }
};

TEST_F(ReportWindowTest, PanelDrivesGroupingPeriodAndRanking)
{
    SummaryWindow w;
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(w.objectName(), QStringLiteral("FormXS_TEST"));
    // The last entry is the blank grouping, which the end of this test selects to provoke the
    // refusal.
    EXPECT_EQ(testing_support::comboTexts(*w.ComboBox1),
              (QStringList{QStringLiteral("仓库"), QStringLiteral("日期"), QStringLiteral("年月"),
                           QStringLiteral("客户"), QStringLiteral("经办人"), QStringLiteral("商品类别"), QString()}));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("仓库"));
    EXPECT_EQ(w.DBLookupComboBox_CK->currentData().toString(), QStringLiteral("%"));
    // The test never shows the window, so isVisible would be false for every child. isVisibleTo
    // tells whether the box would appear along with its window.
    EXPECT_FALSE(w.DBLookupComboBox_LB->isVisibleTo(&w));

    setPeriod(w);
    w.ComboBox1->setCurrentText(QStringLiteral("经办人"));
    ASSERT_TRUE(w.tbHZClick());
    EXPECT_EQ(column(w, "MC"), (QStringList{QStringLiteral("合计"), QStringLiteral("张三"), QStringLiteral("李四")}));
    const QStringList titles = testing_support::shownColumnTitles(*w.DBGridEh1);
    // SalesSummaryForTest declares the first two titles empty, so these texts come from the chosen
    // grouping. The "|" in the declared title 销售出库|金额 appears as a line break.
    EXPECT_EQ(titles.mid(0, 3), (QStringList{QStringLiteral("经办人编码"), QStringLiteral("经办人名称"),
                                             QStringLiteral("销售出库\n金额")}));

    // 销售毛利排行榜: equal margins take consecutive ranks, the totals row stays ahead of rank 1.
    w.rankButtons->button(1)->click();
    EXPECT_EQ(column(w, "MC"), (QStringList{QStringLiteral("合计"), QStringLiteral("李四"), QStringLiteral("张三")}));
    EXPECT_EQ(column(w, "IsMC"), (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2")}));

    // 年月 empties the rows, hides the name column and moves the period to 上旬 of the month.
    w.ComboBox1->setCurrentText(QStringLiteral("年月"));
    EXPECT_EQ(w.report().result().rows().rowCount(), 0);
    EXPECT_EQ(w.ComboBox_sd->currentText(), QStringLiteral("上旬"));
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 12, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 12, 10));
    EXPECT_FALSE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnOfField(QStringLiteral("MC"))));

    w.ComboBox1->setCurrentText(QString());
    prompter.expectMessage(kNotice, QStringLiteral("请选择汇总方式！"));
    EXPECT_FALSE(w.tbHZClick());
}

TEST_F(ReportWindowTest, ConditionDialogNarrowsTheNextQueryAndCancelKeepsIt)
{
    // BB must equal the report's conditionKey(). ZD is a column written with the alias Z, which
    // the query gives to the master table in both of its statements, so one condition fits sales
    // and returns alike.
    insertRow(QStringLiteral("GG_CXXM"),
              {{"BB", "TEST_01"}, {"XH", 1}, {"XM", "客户"}, {"LX", "choice1"}, {"ZD", "Z.DWBM"}});
    SummaryWindow w;
    setPeriod(w);
    w.ComboBox1->setCurrentText(QStringLiteral("客户"));
    whenModal<reporting::TFormCX_TJ>(&w, [](reporting::TFormCX_TJ& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置查询.检索.汇总条件"));
        EXPECT_EQ(dialog.Pc->currentWidget(), dialog.TabChoice1);
        dialog.Edit_DWBM->setText(QStringLiteral("C02"));
        // Setting the text from code moves no focus, so the exit handler is called by hand before
        // the buttons are clicked.
        dialog.Edit_DWBMExit();
        dialog.BitBtn4->click();
        dialog.BitBtn3->click();
    });
    w.tbTJClick();
    ASSERT_TRUE(w.tbHZClick());
    // C02 has no approved sale in the period, so its row can come only from the returns statement.
    // The missing C01 shows that the sales statement was narrowed as well. The empty code is the
    // totals row.
    EXPECT_EQ(column(w, "BM"), (QStringList{QString(), QStringLiteral("C02")}));

    whenModal<reporting::TFormCX_TJ>(&w, [](reporting::TFormCX_TJ& dialog) { dialog.BitBtn2->click(); });
    w.tbTJClick();
    ASSERT_TRUE(w.tbHZClick());
    // The same rows after a second visit to the dialog show that leaving it through BitBtn2 did
    // not drop the earlier condition.
    EXPECT_EQ(column(w, "BM"), (QStringList{QString(), QStringLiteral("C02")}));
}

TEST_F(ReportWindowTest, ChartPrintAndExportReadTheResult)
{
    SummaryWindow w;
    setPeriod(w);
    w.ComboBox1->setCurrentText(QStringLiteral("客户"));
    ASSERT_TRUE(w.tbHZClick());

    whenModal<foundation::TFormChart>(&w, [](foundation::TFormChart& chart) {
        // The window title is the title from the report's chart() followed by 分析, and the field
        // chosen at first is the one named there.
        EXPECT_EQ(chart.windowTitle(), QStringLiteral("销售开单情况分析"));
        EXPECT_EQ(chart.chosenField(), QStringLiteral("SXJE"));
        chart.hide();
    });
    w.tbChartClick();
    // The totals row is left out while the chart is open, and back afterwards.
    EXPECT_EQ(w.report().result().rows().rowCount(), 3);

    // F4 prints the quick table (no print format), F6 exports.
    whenModal<QPrintPreviewDialog>(&w, [](QPrintPreviewDialog& preview) { preview.hide(); });
    testing_support::sendKey(&w, Qt::Key_F4);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("summary.xlsx"));
    prompter.expectSaveFile(QStringLiteral("另存为"), foundation::excelExportFilter(), path);
    testing_support::sendKey(&w, Qt::Key_F6);
    // QFileInfo gives size 0 for a missing file, so this proves both that the file was written and
    // that it has content. The check must come before folder goes out of scope, which deletes the
    // directory.
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST_F(ReportWindowTest, ListShownFromItsQueryHasFooterTotalsTitleSortAndOpensDocuments)
{
    // The document windows are registered and the main window exists before the double click,
    // because the delivery is looked for in the main window's MDI area.
    purchasing_sales::registerDocumentWindows();
    foundation::TFormMain main;
    main.show();
    ListWindow w;
    // The button follows columnSetup(), which only the list report overrides to true. isHidden
    // reports an explicit hide, so it also works on windows that were never shown.
    EXPECT_TRUE(SummaryWindow().tbSZBL->isHidden());
    EXPECT_FALSE(w.tbSZBL->isHidden());
    EXPECT_EQ(w.gridName(), QStringLiteral("FormXS_LIST"));
    setPeriod(w);
    ASSERT_TRUE(w.tbHZClick());
    // X004 lies within the period but is unapproved, so it must not appear.
    EXPECT_EQ(column(w, "ID"), (QStringList{QStringLiteral("X001"), QStringLiteral("X002"), QStringLiteral("X003")}));
    const int idColumn = w.DBGridEh1->columnOfField(QStringLiteral("ID"));
    // The label goes under footerLabelField() and the sum under footerSumFields(): 10 + 20 + 100 =
    // 130.00.
    EXPECT_EQ(w.DBGridEh1->footerText(idColumn), QStringLiteral("合计(记录:3)"));
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOfField(QStringLiteral("ZJE"))), QStringLiteral("130.00"));

    // The title sorts ascending, then descending.
    w.titleClick(idColumn);
    w.titleClick(idColumn);
    EXPECT_EQ(column(w, "ID"), (QStringList{QStringLiteral("X003"), QStringLiteral("X002"), QStringLiteral("X001")}));

    // The list has no totals row, so index 1 is its second document, X002. The double click needs
    // a current row to know which document to open.
    w.DBGridEh1->setCurrentRow(1);
    w.DBGridEh1DblClick();
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    // With no active subwindow the result is null and the assertion below stops the test, instead
    // of a null pointer being dereferenced.
    auto* delivery = sub ? qobject_cast<purchasing_sales::TFormXS_XSD*>(sub->widget()) : nullptr;
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ(delivery->Edit_ID->text(), QStringLiteral("X002"));
    // The registry outlives this test's windows, so it is emptied to keep the registrations from
    // reaching later tests.
    foundation::windowRegistry().clear();
}

} // namespace
