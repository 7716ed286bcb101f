// The stock count windows, headless on SQLite: a count generated from the book stock, counted in its
// grid, saved and approved past the book-quantity check; the preparation sheet filled by scanning
// with the quantity box, then the count generated from it; the missed products of a saved count; the
// product search that takes a counted quantity; the menu command and the delivered print format.

#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/stock_picker_window.h"
#include "inventory/windows/count_sheet_window.h"
#include "inventory/windows/missed_products_window.h"
#include "inventory/windows/stock_count_window.h"
#include "inventory/windows/window_setup.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/pdf_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using foundation::DataGrid;
using inventory::TFormKC_LPMX;
using inventory::TFormKC_PDD;
using inventory::TFormKC_Pdzbb;
using testing_support::DocumentFixture;
using testing_support::whenModal;

namespace {

// The caption ends in a full-width colon, which is part of the text the messages below are
// expected with.
const QString kNotice = QStringLiteral("提示：");
const QString kSaved = QStringLiteral("保存成功！");
const QString kMain = QStringLiteral("01");
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");
const QString kWaterCode = QStringLiteral("6901001");
const QString kNoodlesCode = QStringLiteral("6901002");

// Each test gets its own SQLite account set with one warehouse in use and two products in stock.
// The fixture base is inherited protected, so its database, prompter and picker helpers serve the
// test bodies directly.
class StockCountWindowTest : public ::testing::Test, protected DocumentFixture
{
protected:
    // The opening stock fixes the unit costs that later amounts rest on: 40 / 10 = 4 for the water
    // and 12.5 / 5 = 2.5 for the noodles. Changing a quantity or value here changes the expected
    // differences and stock values in the tests.
    void SetUp() override
    {
        ASSERT_TRUE(setUpAccountSet(foundation::DbKind::SQLite));
        addProduct(kWater, QStringLiteral("矿泉水"), 4, 8, kWaterCode);
        addProduct(kNoodles, QStringLiteral("方便面"), 2.5, 4, kNoodlesCode);
        setStock(kMain, kWater, 10, 40);
        setStock(kMain, kNoodles, 5, 12.5);
    }
    // Expected messages or picks that never came up are reported first. The window registry is
    // global, so it is emptied before the next test, and the account set goes last.
    void TearDown() override
    {
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        foundation::windowRegistry().clear();
        tearDownAccountSet();
    }

    /// Types into a cell through the grid's own editor, as the clerk does.
    static void typeCell(DataGrid* grid, int row, const char* field, const QString& text)
    {
        const QModelIndex index = grid->model()->index(row, grid->columnOfField(QLatin1String(field)));
        // A failed ASSERT leaves only this helper, not the test that called it, so the streamed
        // field name tells which cell was meant.
        ASSERT_TRUE(index.isValid()) << field;
        grid->setCurrentIndex(index);
        grid->edit(index);
        QWidget* editor = grid->indexWidget(index);
        ASSERT_NE(editor, nullptr) << field;
        // The cell's editor may be the line edit itself or a widget that contains one, so both are
        // tried.
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box)
            box = editor->findChild<QLineEdit*>();
        ASSERT_NE(box, nullptr) << field;
        box->setText(text);
        // QLineEdit::setText clears the modified flag, unlike real typing, so it is set by hand to
        // make the text count as an entry of the clerk.
        box->setModified(true);
        grid->postEdit();
    }

    // Delivers a key press straight to the widget, so no focus is needed. sendEvent returns only
    // after the key has been handled, and the result, even that of a dialog the key opened, can be
    // checked on the next line.
    static void sendKey(QWidget* target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Finds the column by its field name, so the checks don't depend on the order of the columns.
    static QString title(DataGrid* grid, const char* field)
    {
        return grid->columnTitle(grid->columnOfField(QLatin1String(field)));
    }

    // Reads the value from the count's own lines, not from the text the grid shows. Rows count
    // from 0.
    static QVariant line(TFormKC_PDD& w, int row, const char* field)
    {
        return w.count().lines().value(row, QLatin1String(field));
    }

    // A column name can't be bound as a parameter, so it is put into the statement text, while
    // warehouse and product are bound. Pass only column names written in this file.
    double stock(const char* column, const QString& product)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", kMain}, {"sp", product}});
    }
    // Quantity and value are floating-point results of sums and products, hence the small
    // tolerance in place of an exact match.
    void expectStock(const QString& product, double quantity, double value)
    {
        EXPECT_NEAR(stock("KCSL", product), quantity, 1e-9) << product.toStdString();
        EXPECT_NEAR(stock("KCJE", product), value, 1e-9) << product.toStdString();
    }

    // The message has to be expected before the click, because it comes up while btOKClick is
    // still running.
    void approve(TFormKC_PDD& w)
    {
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        w.btOKClick();
        ASSERT_TRUE(w.count().isApproved());
    }

    /// The count printed through its delivered format, as the text of the PDF.
    QString printed(TFormKC_PDD& w)
    {
        const foundation::ResolvedFormat format = foundation::LoadDocumentFormat(QStringLiteral("PDD"));
        foundation::PrintJob job;
        job.formatPath = format.path;
        // The job refers to the window's own master and line datasets by address, so the window
        // must live until the PDF is written. The line source is named again below and has to keep
        // the same name there.
        job.sources = {{QStringLiteral("SQL_ZB"), &w.count().master()}, {QStringLiteral("SQL_MX"), &w.count().lines()}};
        foundation::setDocumentPrintVariables(job, &w.count().master(), &w.count().lines(), QStringLiteral("SQL_MX"),
                                              QStringLiteral("盘点单"), w.count().masterNumber(QStringLiteral("ZJE")));
        const QString pdf =
            QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("PDD.pdf"));
        const auto written = foundation::writeReportPdf(job, pdf);
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(written) << written.message().toStdString();
        return testing_support::pdfText(pdf);
    }
};

// Follows one count through its life: two lines are generated, one is counted and selected, both
// are saved, the stock then moves, approval is refused and finally passes with the check switched
// off. Each stage relies on the state left by the one before.
TEST_F(StockCountWindowTest, CountFromTheBookStockIsCountedInTheGridAndApproved)
{
    TFormKC_PDD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("盘点单"));
    // No partner, no settlement and no barcode box; the count's own controls are there.
    for (QWidget* absent : std::initializer_list<QWidget*>{w.DBEdit_DW, w.DBComboBox_QX, w.DBEdit_HJ,
                                                           w.DBLookupComboboxEh_JSFS, w.Edit_TXM, w.btJSLC})
        EXPECT_FALSE(absent->isVisibleTo(&w)) << absent->objectName().toStdString();
    // isVisibleTo asks whether a control would show together with its window, so it works although
    // the test doesn't show the window itself.
    for (QWidget* present : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_CK, w.btPdzbb, w.btGenerate1,
                                                            w.btGenerate2, w.sbLPSP, w.BitBtn1, w.CheckBox_Veryfy})
        EXPECT_TRUE(present->isVisibleTo(&w)) << present->objectName().toStdString();
    // The check of the book quantity is on from the start; the refusal further down depends on
    // that.
    EXPECT_TRUE(w.CheckBox_Veryfy->isChecked());
    EXPECT_EQ(w.DBLookupComboboxEh_LB->currentData().toString(), QStringLiteral("%"));

    w.tbADDClick();
    EXPECT_EQ(w.DBLookupComboboxEh_CK->currentData().toString(), kMain);
    // Makes one line for each of the two products in stock. The lines start unselected, with the
    // book quantity filled in.
    w.btGenerate2Click();
    DataGrid* grid = w.DBGridEh1;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(line(w, 0, "SPBM").toString(), kWater);
    EXPECT_EQ(line(w, 0, "ZMSL").toDouble(), 10);
    EXPECT_EQ(line(w, 0, "FLAG").toString(), QStringLiteral("F"));
    const struct
    {
        const char* field;
        const char* caption;
    } titles[] = {{"ZMSL", "帐面数量"}, {"SPSL", "实盘数量"}, {"SL", "盈亏数量"},
                  {"JE", "盈亏金额"},   {"KCJE", "库存金额"}, {"FLAG", "选择"}};
    for (const auto& t : titles)
        EXPECT_EQ(title(grid, t.field), QString::fromUtf8(t.caption)) << t.field;
    // The book quantity is what the difference is measured against, so the clerk can't edit it;
    // the counted quantity beside it stays open.
    EXPECT_TRUE(grid->isColumnReadOnly(grid->columnOfField(QStringLiteral("ZMSL"))));
    EXPECT_FALSE(grid->isColumnReadOnly(grid->columnOfField(QStringLiteral("SPSL"))));

    // 12 counted against 10 on the books gives a difference of 2, worth 2 * 4 = 8. Entering a
    // counted quantity also selects the line, so FLAG turns from F to T.
    typeCell(grid, 0, "SPSL", QStringLiteral("12"));
    EXPECT_EQ(line(w, 0, "SL").toDouble(), 2);
    EXPECT_EQ(line(w, 0, "JE").toDouble(), 8); // at the moving average cost
    EXPECT_EQ(line(w, 0, "FLAG").toString(), QStringLiteral("T"));
    EXPECT_EQ(w.count().totalAmount(), 8);

    // The selection cell toggles with the space key and takes no typing.
    const QModelIndex flag = grid->model()->index(1, grid->columnOfField(QStringLiteral("FLAG")));
    // The key goes to the cell's delegate directly, and a true result means that the delegate
    // handled it.
    QAbstractItemDelegate* cell = grid->itemDelegateForIndex(flag);
    ASSERT_NE(cell, nullptr);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(cell->editorEvent(&space, grid->model(), QStyleOptionViewItem(), flag));
    EXPECT_EQ(line(w, 1, "FLAG").toString(), QStringLiteral("T"));
    // The second press leaves the noodles unselected again. The rest of the test needs this,
    // because approval drops their line.
    EXPECT_TRUE(cell->editorEvent(&space, grid->model(), QStyleOptionViewItem(), flag));
    EXPECT_EQ(line(w, 1, "FLAG").toString(), QStringLiteral("F"));

    prompter.expectMessage(kNotice, kSaved);
    w.tbSaveClick();
    // Saving keeps the unselected line too; it disappears only at approval.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX")), 2);

    // Two bottles are sold before the approval: the check refuses, and without it the stored
    // difference is added to the quantity as it is now.
    db().exec(QStringLiteral("update KC_KCDTB set KCSL=8,KYSL=8,KCJE=32 where SPBM=:sp"), {{"sp", kWater}});
    prompter.expectMessage(
        kNotice, QStringLiteral("审核通过失败！原因：当前行商品的[帐面数量]发生变化，其值(即当前库存数量)为8。"
                                "\n\n建议在该盘点单中取消选择该商品或重新生成盘点单。"));
    w.btOKClick();
    EXPECT_FALSE(w.count().isApproved());
    // With the check off, approval accepts that the book quantity of 10 in the line no longer
    // matches the stock of 8.
    w.CheckBox_Veryfy->setChecked(false);
    approve(w);
    // The stored difference is added, not the counted quantity set: 8 + 2 = 10 pieces and 32 + 8 =
    // 40 in value. The noodles stay at 5 and 12.5 because their line wasn't selected.
    expectStock(kWater, 10, 40);
    expectStock(kNoodles, 5, 12.5);
    // Of the two saved lines only the selected one is left after approval, and the total stays at
    // its 8.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX")), 1);
    EXPECT_EQ(number(QStringLiteral("select ZJE from PDD_ZB")), 8);
    EXPECT_EQ(w.DBEdit_ZY->text(), QStringLiteral("盘点[矿泉水]"));
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());

    // An approved count generates nothing.
    w.btGenerate2Click();
    EXPECT_EQ(grid->model()->rowCount(), 1);

    // Only the presence of captions and values in the PDF text is checked, so moving fields about
    // in the format doesn't break the test.
    const QString text = printed(w);
    for (const QString& expected :
         {QStringLiteral("盘点单"), QStringLiteral("帐面数量"), QStringLiteral("实盘数量"), QStringLiteral("盈亏金额"),
          QStringLiteral("矿泉水"), QStringLiteral("8.00"), QStringLiteral("40.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(StockCountWindowTest, SheetFilledByScanningGivesTheCountItsLines)
{
    TFormKC_PDD w;
    w.tbADDClick();
    // The callback has to be in place before btPdzbbClick, which doesn't return until the modal
    // sheet is closed. It fills the sheet and closes it from inside.
    whenModal<TFormKC_Pdzbb>(&w, [this](TFormKC_Pdzbb& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("登记盘点准备表(仓库：总仓)"));
        // Scanning the same code twice adds to the one row, 1 + 1 = 2, and each scan empties the
        // box for the next.
        for (const QString& code : {kWaterCode, kWaterCode}) {
            d.Edit_TXM->setText(code);
            sendKey(d.Edit_TXM, Qt::Key_Return);
            EXPECT_TRUE(d.Edit_TXM->text().isEmpty());
        }
        ASSERT_EQ(d.DBGridEh1->model()->rowCount(), 1);
        EXPECT_EQ(d.sheet().rows().value(0, QStringLiteral("SPSL")).toDouble(), 2);
        // The quantity typed after a scan takes the place of its 1.
        EXPECT_EQ(d.Edit_SL->text(), QStringLiteral("1"));
        // The enter and exit handlers are called by hand around the new text, standing in for the
        // clerk moving into the box and out again.
        d.Edit_SLEnter();
        d.Edit_SL->setText(QStringLiteral("12"));
        d.Edit_SLExit();
        // The last scan's 1 is taken back and the typed 12 put in: 2 - 1 + 12 = 13.
        EXPECT_EQ(d.sheet().rows().value(0, QStringLiteral("SPSL")).toDouble(), 13);
        d.Edit_TXM->setText(kNoodlesCode);
        sendKey(d.Edit_TXM, Qt::Key_Return);
        ASSERT_EQ(d.DBGridEh1->model()->rowCount(), 2);
        EXPECT_EQ(title(d.DBGridEh1, "SPSL"), QStringLiteral("实盘数量"));
        EXPECT_FALSE(d.DBGridEh1->isColumnVisible(d.DBGridEh1->columnOfField(QStringLiteral("CKBM"))));

        prompter.expectMessage(kNotice, kSaved);
        d.tbSaveClick();
        // Closing the sheet ends the modal loop and lets btPdzbbClick return to the test.
        d.tbExitClick();
    });
    w.btPdzbbClick();
    EXPECT_EQ(
        number(QStringLiteral("select SPSL from PDD_FB where CKBM=:ck and SPBM=:sp"), {{"ck", kMain}, {"sp", kWater}}),
        13);

    // Takes the counted quantities from the saved sheet, not the book stock. The differences are
    // 13 - 10 = 3 for the water and 1 - 5 = -4 for the noodles, which were scanned once.
    w.btGenerate1Click();
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 2);
    EXPECT_EQ(line(w, 0, "SPBM").toString(), kWater);
    EXPECT_EQ(line(w, 0, "SL").toDouble(), 3);
    EXPECT_EQ(line(w, 1, "SPBM").toString(), kNoodles);
    EXPECT_EQ(line(w, 1, "SL").toDouble(), -4);
    // The count is approved without a save click before it, and the approval message is the only
    // one expected. The check stays on and passes, since the stock hasn't moved.
    approve(w);
    // Differences are valued at the average cost: 40 + 3 * 4 = 52 for the water and 12.5 - 4 * 2.5
    // = 2.5 for the noodles.
    expectStock(kWater, 13, 52);
    expectStock(kNoodles, 1, 2.5);
}

TEST_F(StockCountWindowTest, MissedProductsListWhatTheSavedCountLacks)
{
    TFormKC_PDD w;
    w.tbADDClick();
    // A new count already has an empty row to type into, and entering the product code brings in
    // its book quantity.
    typeCell(w.DBGridEh1, 0, "SPBM", kWater);
    EXPECT_EQ(line(w, 0, "ZMSL").toDouble(), 10);
    prompter.expectMessage(kNotice, QStringLiteral("该先保存盘点单！"));
    // On an unsaved count the click ends with the message. No modal callback is set up at this
    // point, as the list isn't meant to open.
    w.sbLPSPClick();

    prompter.expectMessage(kNotice, kSaved);
    w.tbSaveClick();
    whenModal<TFormKC_LPMX>(&w, [](TFormKC_LPMX& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("漏盘商品明细表"));
        EXPECT_EQ(d.DBGridEh1->model()->rowCount(), 0); // nothing until "汇总"
        d.tbHZClick();
        ASSERT_EQ(d.DBGridEh1->model()->rowCount(), 1);
        // The water is in the saved count, so the noodles are the one stocked product left to
        // report.
        EXPECT_EQ(d.missed().rows().value(0, QStringLiteral("BM")).toString(), kNoodles);
        EXPECT_EQ(title(d.DBGridEh1, "KCSL"), QStringLiteral("库存数量"));
        EXPECT_EQ(title(d.DBGridEh1, "CBJJ"), QStringLiteral("成本均价"));
        d.tbExitClick();
    });
    w.sbLPSPClick();
}

TEST_F(StockCountWindowTest, ProductSearchTakesTheCountedQuantityOfTheLineFound)
{
    TFormKC_PDD w;
    w.tbADDClick();
    w.btGenerate2Click();
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 2);
    // The search runs modally inside the F5 key press below, so its steps are set up first: find
    // the product, enter the quantity, then confirm.
    whenModal<foundation::TFormSearchSP>(&w, [](foundation::TFormSearchSP& d) {
        // An unapproved count shows the counted-quantity box.
        EXPECT_TRUE(d.quantityBox()->isVisibleTo(&d));
        d.productBox()->setText(kNoodles);
        d.Edit_SPBMExit();
        d.quantityBox()->setText(QStringLiteral("3"));
        // setText doesn't emit editingFinished, so the signal is sent by hand, as leaving the box
        // would send it.
        emit d.quantityBox()->editingFinished();
        d.BitBtn2Click();
    });
    sendKey(w.DBGridEh1, Qt::Key_F5);
    EXPECT_EQ(line(w, 1, "SPSL").toDouble(), 3);
    // 3 counted against 5 on the books gives -2. The entry selects the line just as typing in the
    // grid does.
    EXPECT_EQ(line(w, 1, "SL").toDouble(), -2);
    EXPECT_EQ(line(w, 1, "FLAG").toString(), QStringLiteral("T"));
    // The grid stands on the counted quantity of the line found.
    EXPECT_EQ(w.DBGridEh1->currentIndex().row(), 1);
    EXPECT_EQ(w.DBGridEh1->currentIndex().column(), w.DBGridEh1->columnOfField(QStringLiteral("SPSL")));
}

TEST_F(StockCountWindowTest, MenuCommandOpensTheCount)
{
    // Registration fills the global window registry, which TearDown empties again.
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    ASSERT_TRUE(main.menuItem(QStringLiteral("KC_PDD"))->isEnabled());
    main.runCommand(QStringLiteral("KC_PDD"));
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->widget()->objectName(), QStringLiteral("FormKC_PDD"));
    // Running the command a second time must not open a second count, so there is still one
    // subwindow.
    main.runCommand(QStringLiteral("KC_PDD"));
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
}

} // namespace
