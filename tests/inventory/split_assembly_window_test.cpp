// The split and assembly windows and their definition dialogs, headless on SQLite: a definition made
// through its dialog, a document typed from it, saved and approved, and the stock it moved; the
// counter split started from a delivery line, on its own and through the delivery's button; the
// menu commands open the windows.

#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/hot_key_window.h"
#include "foundation/windows/main_window.h"
#include "inventory/windows/assembly_document_window.h"
#include "inventory/windows/counter_split_window.h"
#include "inventory/windows/product_definition_window.h"
#include "inventory/windows/split_document_window.h"
#include "inventory/windows/window_setup.h"
#include "purchasing_sales/sales_delivery.h"
#include "purchasing_sales/windows/counter_split_hook.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/pdf_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using documents::DocumentWindow;
using foundation::Answer;
using foundation::DataGrid;
using testing_support::openFromMenu;
using testing_support::typeCell;
using testing_support::whenModal;

namespace {

// Ends in a full-width colon, while the exit questions and the fee error below use the title
// without it. The two are different strings, so an expectation must carry the one its window
// really shows.
const QString kNotice = QStringLiteral("提示：");
const QString kSaved = QStringLiteral("保存成功！");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kMain = QStringLiteral("01");
const QString kCase = QStringLiteral("C01");
const QString kSmall = QStringLiteral("P11");
const QString kMedium = QStringLiteral("P12");
const QString kLarge = QStringLiteral("P13");
const QString kKit = QStringLiteral("K01");
const QString kPartA = QStringLiteral("A01");
const QString kPartB = QStringLiteral("B01");

// Fixture for windows run against real tables: each test gets the same seven products and a
// default warehouse, then sets its own stock. Helpers imitate typing, read stock back from the
// warehouse, and print a document to text.
class SplitAssemblyWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone; the wrapper
        // makes this one stop too, so no products are added to a half-built database.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        // The last number is not what the documents are valued at. The case gets 9 here, yet the
        // splits below cost 10 or 12 per case, because they follow the stock's value divided by
        // its quantity.
        addProduct(kCase, QStringLiteral("整箱饮料"), 9);
        addProduct(kSmall, QStringLiteral("小瓶饮料"), 1, 2);
        addProduct(kMedium, QStringLiteral("中瓶饮料"), 1);
        addProduct(kLarge, QStringLiteral("大瓶饮料"), 1);
        addProduct(kKit, QStringLiteral("礼盒"), 0);
        addProduct(kPartA, QStringLiteral("配件A"), 2.8);
        addProduct(kPartB, QStringLiteral("配件B"), 5.5);
        // Documents that name no warehouse of their own land here, which is why the tests can put
        // stock into kMain and read it back without choosing a warehouse in any window.
        module().context().defaultWarehouse = kMain;
    }
    void TearDown() override
    {
        // Registrations outlive a single test. Dropping the windows and the counter split service
        // here lets a later test start with the delivery's split button disabled, whatever order
        // the tests run in.
        foundation::windowRegistry().clear();
        foundation::windowRegistry().registerService<purchasing_sales::CounterSplitDialog>(nullptr);
        WindowTest::TearDown();
    }

    /// Types into a master box and leaves it.
    static void typeBox(QLineEdit* box, const QString& text)
    {
        // The order matters: QLineEdit::setText clears the modified flag and does not emit
        // editingFinished, so the flag is set afterwards and the signal sent by hand. Without
        // both, the box would not look as if an operator had typed in it and left.
        box->setText(text);
        box->setModified(true);
        emit box->editingFinished();
    }

    // Finds a button of a navigator bar by object name. findChild gives null for an unknown name,
    // and callers dereference the result, so the name has to match exactly.
    static QToolButton* navigator(QWidget* bar, const char* name)
    {
        return bar->findChild<QToolButton*>(QLatin1String(name));
    }

    static QString title(DataGrid* grid, const char* field)
    {
        return grid->columnTitle(grid->columnOfField(QLatin1String(field)));
    }

    double stock(const char* column, const QString& product) { return stockOf(kMain, column, product); }
    // Compares quantity (KCSL) and value (KCJE) in the main warehouse. Value is checked next to
    // quantity because a split or an assembly must move cost as well as pieces.
    void expectStock(const QString& product, double quantity, double value)
    {
        EXPECT_NEAR(stock("KCSL", product), quantity, 1e-9) << product.toStdString();
        EXPECT_NEAR(stock("KCJE", product), value, 1e-9) << product.toStdString();
    }
    // Reads the document's model rather than the grid, so it sees the stored numbers and not their
    // formatting. The trace adds the row number to a failure, and the tolerance absorbs binary
    // rounding of two-decimal amounts.
    static void expectLine(DocumentWindow& w, int row, const QString& product, double quantity, double amount)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(w.model().lines().value(row, QStringLiteral("SPBM")).toString(), product);
        EXPECT_NEAR(w.model().lineNumber(row, QStringLiteral("SL")), quantity, 1e-9);
        EXPECT_NEAR(w.model().lineNumber(row, QStringLiteral("JE")), amount, 1e-9);
    }

    /// The document's print format filled as the window fills it, as the text of its PDF.
    QString printed(DocumentWindow& w, std::function<std::optional<QString>(const QString&)> own)
    {
        // The job borrows the model's master and lines by pointer, so the window must outlive the
        // call. The PDF goes into the document format folder under the document's code, and
        // printing the same kind again uses the same path.
        const foundation::ResolvedFormat format = foundation::LoadDocumentFormat(w.model().kind().code);
        foundation::PrintJob job;
        job.formatPath = format.path;
        job.sources = {{QStringLiteral("SQL_ZB"), &w.model().master()}, {QStringLiteral("SQL_MX"), &w.model().lines()}};
        foundation::setDocumentPrintVariables(job, &w.model().master(), &w.model().lines(), QStringLiteral("SQL_MX"),
                                              w.model().kind().caption, 0);
        // The window's own variables win; a name it answers with nullopt falls through to the
        // shared ones. The capture copies job.variable before the assignment replaces it, so
        // setDocumentPrintVariables has to run first or there would be no shared handler to fall
        // back on.
        job.variable = [own = std::move(own), shared = job.variable](const QString& variable) {
            if (std::optional<QString> value = own(variable))
                return value;
            return shared(variable);
        };
        const QString pdf = QDir(foundation::printFormatFolder(foundation::FormatKind::Document))
                                .filePath(w.model().kind().code + QStringLiteral(".pdf"));
        const auto written = foundation::writeReportPdf(job, pdf);
        EXPECT_TRUE(written) << written.message().toStdString();
        return testing_support::pdfText(pdf);
    }
};

// Follows a split through its whole life. Stock of 5 cases worth 50 makes one case cost 10.
// Splitting two takes 2 and 20 from the case, leaving 3 and 30, and spreads the 20 over three
// parts as 6.66, 6.67 and 6.67. Cancelling the approval puts back 5 and 50 and empties the parts
// again.
TEST_F(SplitAssemblyWindowTest, SplitTypedFromADefinitionMadeThroughItsDialogMovesWholeAndParts)
{
    setStock(kMain, kCase, 5, 50);
    inventory::TFormKC_CLD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("拆零单"));
    // No partner, settlement, barcode box, voucher or hand-made lines.
    for (QWidget* absent :
         std::initializer_list<QWidget*>{w.DBEdit_DW, w.DBComboBox_QX, w.Edit_TXM, w.btDYPZ,
                                         navigator(w.DBNavigator1, "nbInsert"), navigator(w.DBNavigator1, "nbDelete")})
        EXPECT_FALSE(absent->isVisibleTo(&w)) << absent->objectName().toStdString();
    for (QWidget* present : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_CK, w.DBEdit_SPBM, w.btTS, w.DBEdit_SL,
                                                            w.DBEdit_SX01, w.tbCL})
        EXPECT_TRUE(present->isVisibleTo(&w)) << present->objectName().toStdString();

    w.tbADDClick();
    // Expected prompts are queued before the action that raises them. The product is accepted and
    // its name shown although it has no definition; just the lines stay empty.
    prompter.expectMessage(kNotice, QStringLiteral("该商品无拆零信息！"));
    typeBox(w.DBEdit_SPBM, kCase);
    EXPECT_EQ(w.DBEdit_SPMC->text(), QStringLiteral("整箱饮料"));
    EXPECT_EQ(w.model().lines().rowCount(), 0);

    // The definition: three parts typed and picked, their shares left to the average.
    whenModal<inventory::TFormSPSplit>(&w, [this](inventory::TFormSPSplit& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品拆零定义 － 品名：整箱饮料 单位：个"));
        EXPECT_EQ(d.Label_Hint->text(), QStringLiteral("提示：当[分摊成本比例]为空或0时,系统自动取平均数补填"));
        EXPECT_EQ(title(d.DBGridEh1, "SPLIT_SPBM"), QStringLiteral("拆零商品|编码"));
        EXPECT_EQ(title(d.DBGridEh1, "CBBL"), QStringLiteral("分摊成本比例(%)"));
        EXPECT_FALSE(d.DBGridEh1->isColumnVisible(d.DBGridEh1->columnOfField(QStringLiteral("SPBM"))));
        // An empty product code marks the row to be filled through the picker instead of by
        // typing, so both ways of entering a part are covered in one definition.
        const std::pair<QString, const char*> parts[] = {{kSmall, "3"}, {kMedium, "9"}, {QString(), "3"}};
        for (int row = 0; row < 3; ++row) {
            navigator(d.DBNavigator1, "nbInsert")->click();
            if (parts[row].first.isEmpty()) {
                foundation::ProductPickerOptions single;
                single.singleChoice = true;
                // The picker is asked for a single product and answers with the large bottle. Its
                // name must then appear in the third row, which shows that the choice was looked
                // up and not just its code copied.
                pickers.expectProducts(single, QStringList{kLarge});
                QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
                EXPECT_TRUE(d.FormKeyDown(&ctrlEnter));
            } else {
                typeCell(d.DBGridEh1, row, "SPLIT_SPBM", parts[row].first);
            }
            typeCell(d.DBGridEh1, row, "SPLIT_NUM", QString::fromLatin1(parts[row].second));
        }
        EXPECT_EQ(d.split().rows().value(2, QStringLiteral("SPMC")).toString(), QStringLiteral("大瓶饮料"));
        prompter.expectMessage(kNotice, kSaved);
        d.tbSaveClick();
        // Three equal shares of 100 do not divide evenly at two decimals: 33.33 + 33.33 leaves
        // 33.34 for the last row. The sum read from the table further down confirms that the total
        // stays exactly 100.
        EXPECT_EQ(d.DBGridEh1->model()->index(2, d.DBGridEh1->columnOfField(QStringLiteral("CBBL"))).data().toString(),
                  QStringLiteral("33.34"));
        // A cell still being typed into is asked about.
        const QModelIndex cell =
            d.DBGridEh1->model()->index(0, d.DBGridEh1->columnOfField(QStringLiteral("SPLIT_NUM")));
        d.DBGridEh1->setCurrentIndex(cell);
        d.DBGridEh1->edit(cell);
        // Opening the cell's editor is enough to count as unsaved, even right after a save.
        // Answering No must leave the dialog open, and answering Yes must close it.
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
        d.tbExitClick();
        EXPECT_TRUE(d.isVisible());
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                Answer::Yes);
        d.tbExitClick();
    });
    w.tbCL->click();
    EXPECT_EQ(number(QStringLiteral("select count(*) from SP_SPLIT where SPBM=:bm"), {{"bm", kCase}}), 3);
    EXPECT_NEAR(number(QStringLiteral("select sum(CBBL) from SP_SPLIT")), 100, 1e-9);
    // The open split keeps its lines until the whole product is entered again.
    EXPECT_EQ(w.model().lines().rowCount(), 0);

    // The same code is entered a second time. Leaving the box with its modified flag set reloads
    // the definition, although the text itself has not changed.
    typeBox(w.DBEdit_SPBM, kCase);
    ASSERT_EQ(w.model().lines().rowCount(), 3);
    EXPECT_EQ(w.DBEdit_SL->text(), QStringLiteral("1"));
    // The rounding difference goes to the first line. One case costs 10, and each share rounds to
    // 3.33, which adds up to 9.99, so the first part takes the missing cent and becomes 3.34.
    expectLine(w, 0, kSmall, 3, 3.34);
    expectLine(w, 1, kMedium, 9, 3.33);
    expectLine(w, 2, kLarge, 3, 3.33);
    // Parts and quantities come from the definition times the split quantity, so they are locked
    // in the grid; the price stays editable.
    for (const char* field : {"SPBM", "SL"})
        EXPECT_TRUE(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QLatin1String(field)))) << field;
    EXPECT_FALSE(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QStringLiteral("DJ"))));

    // Zero is refused and the box returns to its last valid value, so the lines are not rescaled
    // to nothing.
    prompter.expectMessage(kNotice, QStringLiteral("拆零数量必须大于零！"));
    typeBox(w.DBEdit_SL, QStringLiteral("0"));
    EXPECT_EQ(w.DBEdit_SL->text(), QStringLiteral("1"));
    typeBox(w.DBEdit_SL, QStringLiteral("2"));
    EXPECT_NEAR(w.model().masterNumber(QStringLiteral("JE")), 20, 1e-9);
    // Quantities double with two cases, and the amounts are shared out afresh from 20 instead of
    // being doubled. Three shares of 6.67 make 20.01, so this time the first line gives up a cent
    // and becomes 6.66.
    expectLine(w, 0, kSmall, 6, 6.66);
    expectLine(w, 1, kMedium, 18, 6.67);
    // A price typed on a part stays; the amount keeps the part's share.
    typeCell(w.DBGridEh1, 1, "DJ", QStringLiteral("0.5"));
    EXPECT_NEAR(w.model().lineNumber(1, QStringLiteral("DJ")), 0.5, 1e-9);
    expectLine(w, 1, kMedium, 18, 6.67);
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOfField(QStringLiteral("JE"))), QStringLiteral("20.00"));

    // F2: the whole product's picker of the warehouse.
    foundation::StockPickerOptions stockOptions;
    stockOptions.warehouse = kMain;
    stockOptions.singleChoice = true;
    // The picker answers with no choice, as if it had been cancelled. The key still counts as
    // handled, and the document keeps its product for the save that follows.
    pickers.expectStockProducts(stockOptions, std::nullopt);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    EXPECT_TRUE(w.FormKeyDown(&f2));

    prompter.expectMessage(kNotice, kSaved);
    w.tbSaveClick();
    ASSERT_NO_FATAL_FAILURE(approve(w));
    // No summary was typed; the text stored with the document is built from the whole product's
    // name.
    EXPECT_EQ(text(QStringLiteral("select ZY from CLD_ZB")), QStringLiteral("拆零[整箱饮料]"));
    expectStock(kCase, 3, 30);
    expectStock(kSmall, 6, 6.66);
    expectStock(kMedium, 18, 6.67);
    expectStock(kLarge, 6, 6.67);
    // An approved document has already moved stock, so its product, quantity and picker button are
    // locked until the approval is cancelled.
    EXPECT_FALSE(w.DBEdit_SPBM->isEnabled());
    EXPECT_FALSE(w.DBEdit_SL->isEnabled());
    EXPECT_FALSE(w.btTS->isEnabled());

    const QString page = printed(w, [&w](const QString& variable) { return w.frReport1GetValue(variable); });
    for (const QString& expected : {QStringLiteral("拆零单"), QStringLiteral("商品编码：C01；商品名称：整箱饮料"),
                                    QStringLiteral("拆零数量：2"), QStringLiteral("中瓶饮料"), QStringLiteral("20.00")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n" << page.toStdString();

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    w.btNotOKClick();
    expectStock(kCase, 5, 50);
    expectStock(kSmall, 0, 0);
    EXPECT_TRUE(w.DBEdit_SPBM->isEnabled());
}

// Follows a kit from definition to stock. One kit takes two of A at 3.00 and one of B at 5.50,
// which is 11.50, plus a fee of 2, so 13.50. Three kits make 34.50 of components and a fee of 6,
// so 40.50. With the fee raised to 7.50 the kit enters stock at 42, or 14 each.
TEST_F(SplitAssemblyWindowTest, AssemblyWithFeeTakesItsComponentsFromTheDefinitionDialog)
{
    setStock(kMain, kPartA, 20, 60); // cost 3.00
    setStock(kMain, kPartB, 10, 55); // cost 5.50
    inventory::TFormKC_ZZD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("组装单"));
    for (QWidget* present :
         std::initializer_list<QWidget*>{w.DBEdit_SPBM, w.DBEdit_FY, w.DBEdit_DJ, w.DBEdit_JE, w.Edit_TXM, w.btDYPZ,
                                         w.tbZZ, navigator(w.DBNavigator1, "nbInsert")})
        EXPECT_TRUE(present->isVisibleTo(&w)) << present->objectName().toStdString();
    w.tbADDClick();
    prompter.expectMessage(kNotice, QStringLiteral("该商品无组装信息！"));
    typeBox(w.DBEdit_SPBM, kKit);
    EXPECT_EQ(w.DBEdit_SPMC->text(), QStringLiteral("礼盒"));

    whenModal<inventory::TFormSPAssemble>(&w, [this](inventory::TFormSPAssemble& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("商品组装定义 － 品名：礼盒 单位：个"));
        EXPECT_EQ(title(d.DBGridEh1, "ASS_SPBM"), QStringLiteral("组装商品|编码"));
        EXPECT_EQ(d.DBEdit_FY->text(), QStringLiteral("0.00"));
        d.DBEdit_FY->setText(QStringLiteral("2"));
        d.DBEdit_FY->setModified(true);
        // An empty quantity leaves the cell untouched. The saved component then counts as one per
        // kit, as the document's line for B shows later.
        const std::pair<QString, const char*> components[] = {{kPartA, "2"}, {kPartB, ""}};
        for (int row = 0; row < 2; ++row) {
            navigator(d.DBNavigator1, "nbInsert")->click();
            typeCell(d.DBGridEh1, row, "ASS_SPBM", components[row].first);
            if (*components[row].second)
                typeCell(d.DBGridEh1, row, "ASS_NUM", QString::fromLatin1(components[row].second));
        }
        prompter.expectMessage(kNotice, kSaved);
        d.tbSaveClick();
        EXPECT_EQ(d.DBEdit_FY->text(), QStringLiteral("2.00"));
        d.tbExitClick();
    });
    w.tbZZ->click();
    // The fee is kept on the kit's own product record, while the components are rows of SP_ASS.
    // That is why the two are read from different tables.
    EXPECT_NEAR(number(QStringLiteral("select FY from BM_SP where BM=:bm"), {{"bm", kKit}}), 2, 1e-9);
    EXPECT_EQ(number(QStringLiteral("select count(*) from SP_ASS where SPBM=:bm"), {{"bm", kKit}}), 2);

    typeBox(w.DBEdit_SPBM, kKit);
    ASSERT_EQ(w.model().lines().rowCount(), 2);
    expectLine(w, 0, kPartA, 2, 6);
    expectLine(w, 1, kPartB, 1, 5.5);
    EXPECT_EQ(w.DBEdit_FY->text(), QStringLiteral("2.00"));
    EXPECT_EQ(w.DBEdit_JE->text(), QStringLiteral("13.50"));
    // The label carries the name of a component line, here the first one, and not that of the kit,
    // which has its own name box.
    EXPECT_EQ(w.lbSPMC->text(), QStringLiteral("配件A"));

    typeBox(w.DBEdit_SL, QStringLiteral("3"));
    expectLine(w, 0, kPartA, 6, 18);
    expectLine(w, 1, kPartB, 3, 16.5);
    // Until it is typed over, the fee scales with the quantity: 2 per kit times 3.
    EXPECT_EQ(w.DBEdit_FY->text(), QStringLiteral("6.00"));
    EXPECT_EQ(w.DBEdit_JE->text(), QStringLiteral("40.50"));
    // A fee typed by hand goes into the kit's amount.
    typeBox(w.DBEdit_FY, QStringLiteral("7.5"));
    // The typed fee is the total for the document, not per kit: 34.50 + 7.50 = 42, and 42 / 3 = 14
    // as the kit's price.
    EXPECT_EQ(w.DBEdit_JE->text(), QStringLiteral("42.00"));
    EXPECT_EQ(w.DBEdit_DJ->text().toDouble(), 14);
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[组装费用]的值[x]不是合法的数字！"));
    typeBox(w.DBEdit_FY, QStringLiteral("x"));
    EXPECT_EQ(w.DBEdit_FY->text(), QStringLiteral("7.50"));
    // The footer adds up the component lines, 18 + 16.50, and leaves the fee out; the fee shows up
    // in the kit's amount alone.
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOfField(QStringLiteral("JE"))), QStringLiteral("34.50"));

    // Ctrl+F8 goes to the fee box, Ctrl+F5 to the kit.
    QKeyEvent ctrlF8(QEvent::KeyPress, Qt::Key_F8, Qt::ControlModifier);
    EXPECT_TRUE(w.FormKeyDown(&ctrlF8));
    // QWidget::focusWidget reports the child that last took focus within the window, even when the
    // window is not active, so this works headless.
    EXPECT_EQ(w.focusWidget(), w.DBEdit_FY);

    ASSERT_NO_FATAL_FAILURE(approve(w));
    EXPECT_EQ(number(QStringLiteral("select FY from ASS_ZB")), 7.5);
    // Value is conserved: A gives up 18 and B 16.50, the fee adds 7.50, and the kit receives 42.
    expectStock(kKit, 3, 42);
    expectStock(kPartA, 14, 42);
    expectStock(kPartB, 7, 38.5);
    EXPECT_FALSE(w.DBEdit_FY->isEnabled());
    EXPECT_TRUE(w.btDYPZ->isEnabled());

    const QString page = printed(w, [&w](const QString& variable) { return w.frReport1GetValue(variable); });
    for (const QString& expected :
         {QStringLiteral("组装单"), QStringLiteral("商品编码：K01；商品名称：礼盒"), QStringLiteral("组装数量：3"),
          QStringLiteral("组装费用：7.50"), QStringLiteral("组装金额：42.00"), QStringLiteral("配件B")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n" << page.toStdString();
}

TEST_F(SplitAssemblyWindowTest, AssemblyHidesTheKitsCostWithoutTheCostRight)
{
    // Set before the window is built, so the window meets the restriction from its first moment.
    module().context().costHidden = true;
    inventory::TFormKC_ZZD w;
    w.tbADDClick();
    EXPECT_FALSE(w.DBEdit_DJ->isVisibleTo(&w));
    EXPECT_FALSE(w.DBEdit_JE->isVisibleTo(&w));
    for (const char* field : {"DJ", "JE"}) {
        const int column = w.DBGridEh1->columnOfField(QLatin1String(field));
        // A missing column could pass for a hidden one, so the test first makes sure that the
        // field has a column at all.
        ASSERT_GE(column, 0) << field;
        EXPECT_FALSE(w.DBGridEh1->isColumnVisible(column)) << field;
    }
    EXPECT_TRUE(w.DBEdit_FY->isVisibleTo(&w));
}

// Runs the counter split directly from a delivery model, without the delivery window. A case costs
// 60 / 5 = 12, and its single part carries 100 percent of that. The part's quantity may change
// with the definition, but its amount stays 12 as long as one case is split.
TEST_F(SplitAssemblyWindowTest, CounterSplitFromADeliveryLineApprovesAndHandsBackThePart)
{
    setStock(kMain, kCase, 5, 60);
    db().exec(QStringLiteral("insert into SP_SPLIT (SPBM,SPLIT_SPBM,SPMC,JLDW,SPLIT_NUM,CBBL) "
                             "values (:whole,:part,'小瓶饮料','个',12,100)"),
              {{"whole", kCase}, {"part", kSmall}});
    purchasing_sales::SalesDeliveryModel delivery;
    delivery.FormCreate();
    delivery.newDocument();
    ASSERT_TRUE(delivery.FillSP(kCase, documents::LookUpMode::ByCode));

    inventory::TFormKC_CLD_POS w(delivery.lines(), delivery.currentLine(), delivery.master());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("拆零单"));
    inventory::CounterSplitPanel& split = w.split();
    // The sale's warehouse and the operator: no boxes for them, nor for summary and remark.
    for (QWidget* absent : std::initializer_list<QWidget*>{split.DBLookupComboboxEh_CK, split.DBLookupComboboxEh_JBR,
                                                           split.DBEdit_ZY, split.DBMemo_BZ})
        EXPECT_FALSE(absent->isVisibleTo(&split)) << absent->objectName().toStdString();
    ASSERT_TRUE(w.counter().isNew());
    // The window is never shown here, so its activation is called by hand; after it the product of
    // the delivery's current line is in the box and the split is proposed.
    w.FormActivate();
    EXPECT_EQ(split.DBEdit_SPBM->text(), kCase);
    ASSERT_EQ(split.model().lines().rowCount(), 1);
    expectLine(split, 0, kSmall, 12, 12);
    EXPECT_TRUE(split.DBGridEh1->isColumnVisible(split.DBGridEh1->columnOfField(QStringLiteral("SL"))));
    for (const char* field : {"DJ", "JE"})
        EXPECT_FALSE(split.DBGridEh1->isColumnVisible(split.DBGridEh1->columnOfField(QLatin1String(field)))) << field;

    // Its hot keys are defined under the counter's own code.
    whenModal<foundation::TFormHotKeyDef>(&w, [](foundation::TFormHotKeyDef& d) {
        EXPECT_EQ(d.rangeBox()->currentData().toString(), QStringLiteral("CLD_POS"));
        EXPECT_EQ(d.keys().rowCount(), 12);
        d.reject();
    });
    split.tbHotKey->click();

    // The definition changed from the window: the split is proposed again on return.
    whenModal<inventory::TFormSPSplit>(&w, [this](inventory::TFormSPSplit& d) {
        // Unlike the ordinary split window, this one reloads without the product being entered
        // again: the quantity goes from 12 to 24 while the amount remains 12.
        typeCell(d.DBGridEh1, 0, "SPLIT_NUM", QStringLiteral("24"));
        prompter.expectMessage(kNotice, kSaved);
        d.tbSaveClick();
        d.tbExitClick();
    });
    split.tbCL->click();
    expectLine(split, 0, kSmall, 24, 12);

    // One message is expected, for the approval alone; a separate notice about saving would not
    // match. Approving also closes the dialog as accepted, and the two product codes are then
    // ready for the caller.
    prompter.expectMessage(kNotice, kApproved);
    split.btOKClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.wholeProduct(), kCase);
    EXPECT_EQ(w.partProduct(), kSmall);
    expectStock(kCase, 4, 48);
    expectStock(kSmall, 24, 12);
    // The split itself does not touch the delivery. The line changes from the case to the bottle
    // when the delivery takes over the two codes.
    EXPECT_TRUE(delivery.takeCounterSplit(w.wholeProduct(), w.partProduct()));
    EXPECT_EQ(delivery.lines().value(0, QStringLiteral("SPBM")).toString(), kSmall);

    // On a line without product the split starts empty; leaving it asks, and hands nothing back.
    delivery.setCurrentLine(delivery.appendLine());
    inventory::TFormKC_CLD_POS empty(delivery.lines(), delivery.currentLine(), delivery.master());
    empty.FormActivate();
    EXPECT_TRUE(empty.split().DBEdit_SPBM->text().isEmpty());
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    empty.split().tbExit->click();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
    EXPECT_TRUE(empty.wholeProduct().isEmpty());
    // Still the one document approved above: leaving the second split stored nothing.
    EXPECT_EQ(number(QStringLiteral("select count(*) from CLD_ZB")), 1);
}

// Takes the same path through the delivery window's button. The delivery reaches the split through
// a registered service, so the button depends on the inventory windows having been registered.
TEST_F(SplitAssemblyWindowTest, DeliveryButtonShowsTheCounterSplitAndPutsThePartOnTheLine)
{
    setStock(kMain, kCase, 5, 60);
    db().exec(QStringLiteral("insert into SP_SPLIT (SPBM,SPLIT_SPBM,SPMC,JLDW,SPLIT_NUM,CBBL) "
                             "values (:whole,:part,'小瓶饮料','个',12,100)"),
              {{"whole", kCase}, {"part", kSmall}});
    {
        // Without the inventory windows the button stays idle.
        purchasing_sales::TFormXS_XSD idle;
        EXPECT_FALSE(idle.tbCL->isEnabled());
    }
    inventory::registerInventoryWindows();
    purchasing_sales::TFormXS_XSD w;
    ASSERT_TRUE(w.tbCL->isEnabled());
    w.tbADDClick();
    typeCell(w.DBGridEh1, 0, "SPBM", kCase);
    ASSERT_EQ(w.model().lines().value(0, QStringLiteral("SPBM")).toString(), kCase);

    whenModal<inventory::TFormKC_CLD_POS>(&w, [this](inventory::TFormKC_CLD_POS& split) {
        EXPECT_EQ(split.split().DBEdit_SPBM->text(), kCase);
        EXPECT_EQ(split.counter().masterText(QStringLiteral("CKBM")), kMain);
        prompter.expectMessage(kNotice, kApproved);
        split.split().btOKClick();
    });
    // The click runs the whole exchange: the dialog opens, the handler approves it, and the part
    // is on the line by the time the click returns.
    w.tbCL->click();
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("SPBM")).toString(), kSmall);
    // The cursor ends on the quantity, the value left to enter once the product has been replaced.
    EXPECT_EQ(w.DBGridEh1->currentIndex().column(), w.DBGridEh1->columnOfField(QStringLiteral("SL")));
    expectStock(kCase, 4, 48);
    expectStock(kSmall, 12, 12);
}

// Each menu command must open the right form once. Running the command again has to bring the
// existing window forward, so two commands run twice leave two windows, not four.
TEST_F(SplitAssemblyWindowTest, MenuCommandsOpenTheSplitAndAssemblyWindows)
{
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    const struct
    {
        const char* command;
        const char* object;
    } cases[] = {{"KC_CLD", "FormKC_CLD"}, {"KC_ZZD", "FormKC_ZZD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromLatin1(c.command);
        QMdiSubWindow* sub = openFromMenu(main, command);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->widget()->objectName(), QLatin1String(c.object));
        main.runCommand(command);
        EXPECT_EQ(main.mdiArea()->activeSubWindow(), sub);
    }
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
}

} // namespace
