// The purchase receipt and return windows, headless on SQLite: the clerk's typing reaches the model
// through the boxes and the grid's cell editor, the tool bar and settlement buttons run the
// document routines, the approved state locks the controls, closing asks about unsaved edits, and
// hot keys are routed to their actions.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/purchase_receipt.h"
#include "purchasing_sales/windows/purchase_receipt_window.h"
#include "purchasing_sales/windows/purchase_return_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using documents::DocumentWindow;
using foundation::Answer;
using purchasing_sales::TFormCG_RKD;
using purchasing_sales::TFormCG_THD;
using testing_support::choose;
using testing_support::ExitCase;
using testing_support::exitCaseName;
using testing_support::ExitState;
using testing_support::openFromMenu;
using testing_support::pressKeyboard;
using testing_support::sendKey;
using testing_support::takeKeyboard;
using testing_support::typeKeys;
using testing_support::typeLines;

namespace {

// Caption of the message boxes expected below. A test queues each expected message before the call
// that raises it, because the box is answered while that call is still running.
const QString kNotice = QStringLiteral("提示：");
const QString kSupplier = QStringLiteral("S01");
const QString kWarehouse = QStringLiteral("01");
// Code of the cash settlement method. The receipt test reads the name 现金 back for it, and code 2
// is the bank deposit.
const QString kCash = QStringLiteral("1");

// Shared base of the tests. It adds a supplier and products to the data of WindowTest and drives a
// window through the DocumentWindow base class, so the same helpers serve receipts and returns.
class DocumentWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion leaves only the function it stands in. The wrapper makes SetUp return
        // as well, so nothing is inserted when the base set-up has failed.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        addSupplierAndProducts(kSupplier);
    }

    /// A new document of the supplier, warehouse 01 and cash, with the products and quantities typed.
    static void enterDocument(DocumentWindow& w, const QList<std::pair<QString, QString>>& lines)
    {
        // The new document has to come first, since the boxes and lines filled afterwards belong
        // to it. An empty list of lines leaves the document with one blank line, which
        // KeysTypedIntoAClosedCellAllLandInIt relies on.
        w.tbADDClick();
        w.DBEdit_DW->setText(kSupplier);
        // setText moves no focus, so the exit handler is called by hand. It looks the code up and
        // either fills in the partner's name or empties the box.
        w.DBEdit_DWExit();
        choose(w.DBLookupComboboxEh_CK, kWarehouse);
        choose(w.DBLookupComboboxEh_JSFS, kCash);
        typeLines(w, lines);
    }

    // Quantity on hand in warehouse 01, the warehouse enterDocument chooses, so a test can compare
    // it directly with the quantities it typed.
    double stock(const QString& product) { return stockOf(kWarehouse, "KCSL", product); }

    /// Makes a cell of the grid current without opening its editor.
    static void select(DocumentWindow& w, int row, const char* field)
    {
        // The column is found by field name, so the tests don't depend on the order of the grid's
        // columns.
        w.DBGridEh1->setCurrentIndex(
            w.DBGridEh1->model()->index(row, w.DBGridEh1->columnOfField(QLatin1String(field))));
    }

    /// Clicks a cell of the grid, as the clerk does before typing into it.
    static void clickCell(DocumentWindow& w, int row, const char* field)
    {
        const QModelIndex cell = w.DBGridEh1->model()->index(row, w.DBGridEh1->columnOfField(QLatin1String(field)));
        // An item view takes its mouse events on the viewport, and visualRect is in viewport
        // coordinates, so the click must go there and not to the grid itself.
        QTest::mouseClick(w.DBGridEh1->viewport(), Qt::LeftButton, {}, w.DBGridEh1->visualRect(cell).center());
    }

    // Asks about the whole column, not one cell: locking a document is checked through the
    // columns' read-only flags.
    bool readOnly(DocumentWindow& w, const char* field)
    {
        return w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QLatin1String(field)));
    }
};

// P01 costs 5 and P02 costs 2.5, so the lines come to 10 × 5 = 50 and 20 × 2.5 = 50, a total of
// 100.00. Several tests count on that total.
const QList<std::pair<QString, QString>> kTwoLines = {{QStringLiteral("P01"), QStringLiteral("10")},
                                                      {QStringLiteral("P02"), QStringLiteral("20")}};

TEST_F(DocumentWindowTest, SettlementMethodShowsCodeAndNameAndItsNameBoxFillsAtOnce)
{
    TFormCG_RKD w;
    w.tbADDClick();
    // Only the code is chosen and the box is never left, so the name has to follow from the choice
    // itself. The box then shows the code, two spaces and the name.
    choose(w.DBLookupComboboxEh_JSFS, QStringLiteral("2"));
    EXPECT_EQ(w.DBLookupComboboxEh_JSFS->currentText(), QStringLiteral("2  银行存款"));
    EXPECT_EQ(w.DBEdit_JSFSMC->text(), QStringLiteral("银行存款"));
}

TEST_F(DocumentWindowTest, PartnerBalancesBesideTheTermHaveTheirCaption)
{
    TFormCG_RKD receipt;
    TFormCG_THD back;
    // Both windows are checked through their common base. The trace adds the window title to a
    // failure, which would otherwise not tell which of the two it came from.
    for (DocumentWindow* w : std::initializer_list<DocumentWindow*>{&receipt, &back}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        // The balance label sits in a container, and it is the container that occupies a cell of
        // the form's grid. The search therefore goes one parent up for the cell and one more for
        // the layout.
        QWidget* balances = w->stYUFYE->parentWidget();
        auto* grid = qobject_cast<QGridLayout*>(balances->parentWidget()->layout());
        ASSERT_TRUE(grid);
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(balances), &row, &column, &rows, &columns);
        // A caption needs a column to its left. getItemPosition leaves its results untouched for
        // an item that is not in the grid, so column stays 0 and this stops the test in that case
        // too.
        ASSERT_GT(column, 0);
        QLayoutItem* before = grid->itemAtPosition(row, column - 1);
        // The cell may be empty or hold a layout or another widget. Each of these ends as a null
        // pointer and fails the assertion below instead of crashing.
        auto* caption = before ? qobject_cast<QLabel*>(before->widget()) : nullptr;
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), QStringLiteral("往来余额："));
        // The balances follow the payment term in the same row.
        const int term = grid->indexOf(w->DBComboBox_QX->parentWidget());
        // termRow starts at -1, which no row has, so a term box missing from this grid fails the
        // comparison instead of matching row 0 by chance.
        int termRow = -1, termColumn = 0;
        grid->getItemPosition(term, &termRow, &termColumn, &rows, &columns);
        EXPECT_EQ(termRow, row);
    }
}

TEST_F(DocumentWindowTest, UserFieldColumnsShowTheirCaptionsNotTheirNames)
{
    // The account set gives DEF2 a caption of its own; the others keep the shipped ones, the catalogue's.
    db().exec(QStringLiteral("update GG_ZD set SM='批号',KD=20 where MC='DEF2'"));
    // The window is created after the update, so the changed caption is already stored whenever
    // the window or its new document reads it.
    TFormCG_RKD w;
    w.tbADDClick();
    foundation::DataGrid* grid = w.DBGridEh1;
    const std::pair<const char*, const char*> expected[] = {
        {"DEF1", "自定义一"}, {"DEF2", "批号"}, {"DEF3", "自定义三"}, {"DEF4", "自定义四"}, {"DEF5", "自定义五"}};
    for (const auto& [field, caption] : expected) {
        const int column = grid->columnOfField(QLatin1String(field));
        // A missing field gives a negative column. The test must stop here, because at() below may
        // not be called with an index out of range.
        ASSERT_GE(column, 0) << field;
        EXPECT_EQ(grid->columnTitle(column), QString::fromUtf8(caption)) << field;
        // The column setup offers them under that caption.
        const QList<foundation::GridColumnState> states = grid->columnStates();
        EXPECT_EQ(states.at(column).title, QString::fromUtf8(caption)) << field;
    }
}

TEST_F(DocumentWindowTest, ReceiptTypedIntoTheWindowIsSaved)
{
    TFormCG_RKD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("采购入库单"));
    w.tbADDClick();
    // The number is given when the document is created, before any save. The queries further down
    // look for the stored rows under the same number.
    const QString id = QStringLiteral("2612170000100001");
    EXPECT_EQ(w.Edit_ID->text(), id);
    EXPECT_EQ(w.DBEdit_ZDR->text(), QStringLiteral("系统管理员"));

    // A partner typed that matches nothing empties the box again.
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的供货商！"));
    w.DBEdit_DW->setText(QStringLiteral("XX"));
    w.DBEdit_DWExit();
    EXPECT_TRUE(w.DBEdit_DW->text().isEmpty());

    // This starts another new document. Nothing has been saved yet, so it gets the same number as
    // the first one, and id stays valid.
    enterDocument(w, kTwoLines);
    // None of the values checked here was typed: the name and the other texts are filled in from
    // the codes, and the totals are computed from the lines.
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("华丰食品"));
    EXPECT_EQ(w.DBComboBox_QX->currentText(), QStringLiteral("30"));
    EXPECT_EQ(w.DBEdit_JSFSMC->text(), QStringLiteral("现金"));
    EXPECT_EQ(w.model().lines().value(1, QStringLiteral("SPMC")).toString(), QStringLiteral("方便面"));
    EXPECT_EQ(w.DBEdit_HJ->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.DBEdit_YF->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOfField(QStringLiteral("SPBM"))), QStringLiteral("合  计"));

    // Paid now above the amount due is refused by the save.
    w.DBEdit_XF->setText(QStringLiteral("100.01"));
    prompter.expectMessage(kNotice, QStringLiteral("[本次现付]不能大于[应付]！"));
    w.tbSaveClick();
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_ZB")), 0);

    // The refused document is still open with its lines, so correcting the one box is enough. Of
    // the 100 due, 40 is paid now, which leaves 60 in WJS.
    w.DBEdit_XF->setText(QStringLiteral("40"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    EXPECT_EQ(text(QStringLiteral("select DWBM from RKD_ZB where ID=:id"), {{"id", id}}), kSupplier);
    EXPECT_EQ(text(QStringLiteral("select CKBM from RKD_ZB where ID=:id"), {{"id", id}}), kWarehouse);
    EXPECT_EQ(number(QStringLiteral("select XJS from RKD_ZB where ID=:id"), {{"id", id}}), 40);
    EXPECT_EQ(number(QStringLiteral("select WJS from RKD_ZB where ID=:id"), {{"id", id}}), 60);
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_MX where ID=:id"), {{"id", id}}), 2);
    EXPECT_EQ(number(QStringLiteral("select SL from RKD_MX where ID=:id and SPBM='P02'"), {{"id", id}}), 20);
    EXPECT_EQ(number(QStringLiteral("select JE from RKD_MX where ID=:id and SPBM='P01'"), {{"id", id}}), 50);
}

TEST_F(DocumentWindowTest, ApprovalLocksTheWindowAndUnapprovalFreesIt)
{
    TFormCG_RKD w;
    enterDocument(w, kTwoLines);
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    // The document is approved without a save before it. The approval message is the only one
    // expected, so storing the document must not announce itself.
    w.btOKClick();
    EXPECT_EQ(stock(QStringLiteral("P01")), 10);
    EXPECT_EQ(stock(QStringLiteral("P02")), 20);
    EXPECT_EQ(w.DBEdit_SHR->text(), QStringLiteral("系统管理员"));

    // Approve and unapprove are enabled in turn, never both. The same pair is checked the other
    // way round after the unapproval.
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_TRUE(w.btDYPZ->isEnabled());
    EXPECT_FALSE(w.btJSLC->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{w.DBEdit_DW, w.btTS, w.DBLookupComboboxEh_CK, w.DBEdit_XF,
                                                            w.DBEdit_TJ, w.DBLookupComboboxEh_JSFS, w.Edit_TXM})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // The number box is left out of the lock: it selects a document and does not edit the current
    // one.
    EXPECT_TRUE(w.Edit_ID->isEnabled());
    EXPECT_TRUE(readOnly(w, "SL"));
    EXPECT_TRUE(readOnly(w, "SPBM"));

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    w.btNotOKClick();
    // Unapproval takes back the 10 that approval had added, so P01 is at 0 again.
    EXPECT_EQ(stock(QStringLiteral("P01")), 0);
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());
    EXPECT_TRUE(w.DBEdit_DW->isEnabled());
    EXPECT_TRUE(w.Edit_TXM->isEnabled());
    EXPECT_FALSE(readOnly(w, "SL"));
    // The product name follows from the product code and is read-only in an open document as well.
    // Freeing the window must therefore not simply make every column editable.
    EXPECT_TRUE(readOnly(w, "SPMC"));
}

// Another clerk saved the receipt since the window loaded it: the window's save is refused, it shows
// the receipt as stored, and its approval posts that.
TEST_F(DocumentWindowTest, SaveOverAnotherClerksSaveIsRefusedAndTheWindowShowsTheStoredReceipt)
{
    TFormCG_RKD w;
    enterDocument(w, kTwoLines);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    const QString id = w.Edit_ID->text();

    // A second model without a window plays the other clerk. Typing the number alone loads nothing
    // useful for the edits below until the number box is left, so these calls keep the order of a
    // clerk's work.
    purchasing_sales::PurchaseReceiptModel other;
    other.FormCreate();
    other.numberTextChanged(id);
    other.leaveNumberBox();
    other.setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
    other.setMasterValue(QStringLiteral("BZ"), QStringLiteral("改为3瓶"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    other.saveDocument();

    // The window changes the other line, P02, from 20 to 25. The two edits don't touch the same
    // line, yet the save is refused, since the check concerns the document as a whole.
    testing_support::typeCell(w, 1, QStringLiteral("SL"), QStringLiteral("25"));
    prompter.expectMessage(kNotice, QStringLiteral("保存失败！原因：该单已被其他操作员修改，请重新打开！"));
    w.tbSaveClick();
    EXPECT_EQ(w.Edit_ID->text(), id);
    EXPECT_EQ(w.DBMemo_BZ->toPlainText(), QStringLiteral("改为3瓶"));
    const int quantity = w.DBGridEh1->columnOfField(QStringLiteral("SL"));
    // After the refusal the grid shows 3 and 20: the other clerk's quantity has arrived and the
    // typed 25 is gone. The approval below then posts exactly these two numbers.
    EXPECT_EQ(w.DBGridEh1->model()->index(0, quantity).data().toDouble(), 3);
    EXPECT_EQ(w.DBGridEh1->model()->index(1, quantity).data().toDouble(), 20);
    EXPECT_EQ(number(QStringLiteral("select SL from RKD_MX where ID=:id and SPBM='P02'"), {{"id", id}}), 20);

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    w.btOKClick();
    EXPECT_EQ(stock(QStringLiteral("P01")), 3);
    EXPECT_EQ(stock(QStringLiteral("P02")), 20);
}

TEST_F(DocumentWindowTest, ClosingAsksWhileEditsAreUnsavedAndKeepsThePriceOptions)
{
    // Held by pointer because the test later replaces the window with a new one to see what was
    // remembered.
    auto w = std::make_unique<TFormCG_RKD>();
    EXPECT_FALSE(w->CheckBox_Price1->isChecked());
    w->CheckBox_Price1->setChecked(true);
    enterDocument(*w, kTwoLines);

    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    // Answering No makes close() return false, and the two typed lines are still in the model.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->model().lines().rowCount(), 2);

    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w->tbSaveClick();
    // No question is queued here: once saved, the window closes without asking.
    EXPECT_TRUE(w->close());
    // The default passed is false, so true can only come from the file. It is read before the
    // second window exists, which shows that the first one wrote it.
    EXPECT_TRUE(foundation::defaultIni().readBool(QStringLiteral("RKD"), QStringLiteral("DJ1"), false));
    w = std::make_unique<TFormCG_RKD>();
    EXPECT_TRUE(w->CheckBox_Price1->isChecked());
}

TEST_F(DocumentWindowTest, HotKeysReachTheDocument)
{
    TFormCG_RKD w;
    // The first receipt has one line and the second has two, so the line count shows that moving
    // between them loads the lines and not just the number.
    enterDocument(w, {{QStringLiteral("P01"), QStringLiteral("1")}});
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    const QString first = w.Edit_ID->text();
    enterDocument(w, kTwoLines);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    const QString second = w.Edit_ID->text();

    // Ctrl+Up and Ctrl+Down: the prior and the next receipt.
    sendKey(w.Edit_ID, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.Edit_ID->text(), first);
    EXPECT_EQ(w.model().lines().rowCount(), 1);
    sendKey(w.Edit_ID, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.Edit_ID->text(), second);
    ASSERT_EQ(w.model().lines().rowCount(), 2);

    // Ctrl+Del in the grid deletes the current line through the hot key before the grid swallows it.
    w.DBGridEh1->setCurrentIndex(w.DBGridEh1->model()->index(1, 1));
    sendKey(w.DBGridEh1, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(w.model().lines().rowCount(), 1);
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("P01"));
}

TEST_F(DocumentWindowTest, ExportSavesSilentlyAndWritesTheLines)
{
    TFormCG_RKD w;
    enterDocument(w, kTwoLines);
    // The folder and the exported file are removed when dir goes out of scope, so the sheet has to
    // be read within this test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.xlsx"));
    prompter.expectSaveFile(QStringLiteral("另存为"), foundation::excelExportFilter(), path);
    // The document has not been saved, and no save message is queued. Two stored lines afterwards
    // show that the export saved it first.
    w.tbDCClick();
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_MX where ID=:id"), {{"id", w.Edit_ID->text()}}), 2);

    const auto sheet = foundation::readExcelSheet(path);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    EXPECT_EQ(sheet->captions.value(0), QStringLiteral("示例商贸公司采购入库单"));
    // Row 0 holds the column titles and rows 1 and 2 the two products. More rows may follow, so
    // only the minimum is checked before at() is used.
    ASSERT_GE(sheet->rows.size(), 3);
    EXPECT_TRUE(sheet->rows.at(0).contains(QStringLiteral("商品编码")));
    EXPECT_TRUE(sheet->rows.at(1).contains(QStringLiteral("P01")));
    EXPECT_TRUE(sheet->rows.at(2).contains(QStringLiteral("方便面")));
}

TEST_F(DocumentWindowTest, BarcodeBoxAddsLinesAndEmptiesItself)
{
    addProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 3, 5, QStringLiteral("6900000000031"));
    TFormCG_RKD w;
    enterDocument(w, {{QStringLiteral("P01"), QStringLiteral("1")}});
    // The cases run in order on one window: "+6" has no product of its own and changes the P03
    // line that the barcode before it added and made current, from 1 to 6.
    const struct
    {
        const char* typed;
        int lines;
        const char* product;
        double quantity;
    } cases[] = {
        {"6900000000031", 2, "P03", 1}, // a barcode adds a line
        {"+6", 2, "P03", 6},            // "+" and a number set the current line's quantity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.Edit_TXM->setText(QString::fromLatin1(c.typed));
        // Setting the text does nothing by itself; Enter makes the window act on it.
        sendKey(w.Edit_TXM, Qt::Key_Return, Qt::NoModifier);
        EXPECT_TRUE(w.Edit_TXM->text().isEmpty());
        ASSERT_EQ(w.model().lines().rowCount(), c.lines);
        // The row is taken from the model, so the test also checks that the added line has become
        // the current one.
        const int row = w.model().currentLine();
        EXPECT_EQ(w.model().lines().value(row, QStringLiteral("SPBM")).toString(), QLatin1String(c.product));
        EXPECT_EQ(w.model().lineNumber(row, QStringLiteral("SL")), c.quantity);
    }
}

TEST_F(DocumentWindowTest, ReturnTakesStockOut)
{
    // The return needs goods to take out. With 50 in stock and 5 returned, 45 must remain after
    // approval.
    setStock(kWarehouse, QStringLiteral("P01"), 50, 250);
    TFormCG_THD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("采购退货单"));
    EXPECT_EQ(w.DBEdit_XS->objectName(), QStringLiteral("DBEdit_XS"));
    EXPECT_EQ(w.DBEdit_YS->objectName(), QStringLiteral("DBEdit_YS"));
    enterDocument(w, {{QStringLiteral("P01"), QStringLiteral("5")}});
    // Five units at a price of 5.
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("25.00"));

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    w.btOKClick();
    EXPECT_EQ(stock(QStringLiteral("P01")), 45);
    // Nothing was entered as settled now, so the whole 25 of the return is added to the supplier's
    // balance.
    EXPECT_EQ(number(QStringLiteral("select YINSYE from BM_WLDW where BM=:bm"), {{"bm", kSupplier}}), 25);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(readOnly(w, "SL"));
}

TEST_F(DocumentWindowTest, KeysTypedIntoAClosedCellAllLandInIt)
{
    addProduct(QStringLiteral("02010001"), QStringLiteral("绿茶"), 3, 5);
    addProduct(QStringLiteral("02010002"), QStringLiteral("红茶"), 4, 6, QStringLiteral("6900000000048"));
    TFormCG_RKD w;
    enterDocument(w, {});
    // One blank line is already there, so the keys below have a cell to go to.
    ASSERT_EQ(w.model().lines().rowCount(), 1);

    // The key that opens a cell's editor is the first character of its text, also right after a
    // click on the current cell, while the grid still waits to tell it from a double click.
    select(w, 0, "SPBM");
    // Real key presses go to the widget with the focus, so the grid must have it first. If it
    // can't be had, the test stops rather than typing into another widget.
    ASSERT_NO_FATAL_FAILURE(takeKeyboard(w.DBGridEh1));
    clickCell(w, 0, "SPBM");
    typeKeys(QStringLiteral("02010001"));
    pressKeyboard(Qt::Key_Return);
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("02010001"));
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("绿茶"));
    // Each value is read back right after its own cell is typed. By then 12 × 3.5 would make 42,
    // so the 48 in JE shows that the typed amount is kept and not replaced by the product.
    const struct
    {
        const char* field;
        const char* typed;
        double stored;
    } cases[] = {{"SL", "12", 12}, {"DJ", "3.5", 3.5}, {"JE", "48", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        select(w, 0, c.field);
        ASSERT_NO_FATAL_FAILURE(takeKeyboard(w.DBGridEh1));
        clickCell(w, 0, c.field);
        typeKeys(QString::fromLatin1(c.typed));
        pressKeyboard(Qt::Key_Return);
        EXPECT_EQ(w.model().lineNumber(0, QLatin1String(c.field)), c.stored);
    }

    // The barcode box takes every key as well.
    ASSERT_NO_FATAL_FAILURE(takeKeyboard(w.Edit_TXM));
    typeKeys(QStringLiteral("6900000000048"));
    pressKeyboard(Qt::Key_Return);
    ASSERT_EQ(w.model().lines().rowCount(), 2);
    EXPECT_EQ(w.model().lines().value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("02010002"));
}

TEST_F(DocumentWindowTest, EnterTabAndDownWalkTheEditableCells)
{
    TFormCG_RKD w;
    enterDocument(w, kTwoLines);
    select(w, 0, "SPBM");
    ASSERT_NO_FATAL_FAILURE(takeKeyboard(w.DBGridEh1));

    // The code cell's editor shows a whole code beside its button.
    typeKeys(QStringLiteral("P"));
    // The cell's editor is a container with a button, so the text box is looked up inside it to
    // measure its width.
    const QWidget* editor = w.DBGridEh1->indexWidget(w.DBGridEh1->currentIndex());
    ASSERT_NE(editor, nullptr);
    const auto* code = editor->findChild<QLineEdit*>();
    ASSERT_NE(code, nullptr);
    EXPECT_GE(code->width(), code->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('0'))));
    pressKeyboard(Qt::Key_Escape);

    // The steps form one chain: each starts at the cell the step before it reached, so a step
    // can't be moved or removed without adjusting those after it. Row, field and lines are what is
    // expected after the key.
    const struct
    {
        const char* typed; // before the key, into the cell's editor
        int key;
        Qt::KeyboardModifiers modifiers;
        int row;
        const char* field;
        int lines;
    } steps[] = {
        {"", Qt::Key_Return, Qt::NoModifier, 0, "SL", 2}, // past the name, the attributes and the unit
        {"15", Qt::Key_Return, Qt::NoModifier, 0, "JS", 2},   {"", Qt::Key_Tab, Qt::NoModifier, 0, "SS", 2},
        {"", Qt::Key_Enter, Qt::KeypadModifier, 0, "DJ", 2},  {"", Qt::Key_Backtab, Qt::ShiftModifier, 0, "SS", 2},
        {"", Qt::Key_Tab, Qt::NoModifier, 0, "DJ", 2},        {"", Qt::Key_Return, Qt::NoModifier, 0, "JE", 2},
        {"", Qt::Key_Return, Qt::NoModifier, 1, "SPBM", 2}, // the last editable column to the next line
        {"", Qt::Key_Tab, Qt::NoModifier, 1, "SL", 2},        {"", Qt::Key_Backtab, Qt::ShiftModifier, 1, "SPBM", 2},
        {"", Qt::Key_Backtab, Qt::ShiftModifier, 0, "JE", 2}, {"", Qt::Key_Down, Qt::NoModifier, 1, "JE", 2},
        {"", Qt::Key_Down, Qt::NoModifier, 2, "SPBM", 3}, // a new line below the last
        {"", Qt::Key_Down, Qt::NoModifier, 2, "SPBM", 3}, // not while the last has no product
        {"P01", Qt::Key_Return, Qt::NoModifier, 2, "SL", 3},  {"", Qt::Key_Up, Qt::NoModifier, 1, "SL", 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.typed << " " << QKeySequence(s.key).toString().toStdString() << " to "
                                        << s.row << " " << s.field);
        typeKeys(QString::fromLatin1(s.typed));
        pressKeyboard(s.key, s.modifiers);
        const QModelIndex current = w.DBGridEh1->currentIndex();
        EXPECT_EQ(current.row(), s.row);
        EXPECT_EQ(w.DBGridEh1->fieldName(current.column()), QLatin1String(s.field));
        // Moving makes a cell current but leaves its editor closed, and the focus is back on the
        // grid. Without that focus the next step's keys would not reach the new cell.
        EXPECT_EQ(w.DBGridEh1->indexWidget(current), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), w.DBGridEh1);
        EXPECT_EQ(w.model().lines().rowCount(), s.lines);
    }
    // What was typed before an Enter is in the lines.
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("SL")), 15);
    EXPECT_EQ(w.model().lines().value(2, QStringLiteral("SPMC")).toString(), QStringLiteral("矿泉水"));
}

// Adds the exit case as a parameter to the same fixture. WithParamInterface is used because
// DocumentWindowTest is already a gtest fixture, and TestWithParam would bring in a second Test
// base.
class ExitingDocument : public DocumentWindowTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitingDocument, ClosesTheWindowWithItsFrameAndTab)
{
    // The main window opens documents through the window registry, so they are registered before
    // it is used. The registry outlives the test and is cleared at the end, so the next test
    // starts without these entries.
    purchasing_sales::registerDocumentWindows();
    foundation::TFormMain main;
    expectExit(main, GetParam(), [](DocumentWindow& w) { enterDocument(w, kTwoLines); });
    foundation::windowRegistry().clear();
}

// The receipt is taken through each state separately, and the name function puts the case into the
// test's name so that a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Cases, ExitingDocument,
                         ::testing::Values(ExitCase{"CG_RKD", ExitState::Opened},
                                           ExitCase{"CG_RKD", ExitState::EditedYes},
                                           ExitCase{"CG_RKD", ExitState::EditedNo},
                                           ExitCase{"CG_RKD", ExitState::Approved}),
                         [](const auto& p) { return exitCaseName(p.param); });

TEST_F(DocumentWindowTest, LeavingTheProgramAsksAboutAnEditedReceiptAndNoKeepsEverything)
{
    purchasing_sales::registerDocumentWindows();
    foundation::TFormMain main;
    QMdiSubWindow* sub = openFromMenu(main, QStringLiteral("CG_RKD"));
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<TFormCG_RKD*>(sub->widget());
    ASSERT_NE(w, nullptr);
    enterDocument(*w, kTwoLines);
    // Kept to show after the refused exit that the window still holds the same document and not a
    // fresh one.
    const QString id = w->model().currentNumber();

    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    EXPECT_FALSE(main.close());
    // Deferred deletions wait for the event loop. Running them now makes a window that was wrongly
    // scheduled for deletion disappear before the checks, instead of still looking alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main.mdiArea()->subWindowList(), QList<QMdiSubWindow*>{sub});
    EXPECT_FALSE(w->isHidden());
    // One tab is there without any document, and the receipt is the second, at index 1. The count
    // falls back to 1 when the receipt closes.
    EXPECT_EQ(main.tabStrip()->count(), 2);
    EXPECT_EQ(main.tabWindow(1), w);
    EXPECT_EQ(w->model().currentNumber(), id);
    EXPECT_EQ(w->model().lines().rowCount(), 2);
    EXPECT_TRUE(w->model().hasUnsavedChanges());
    EXPECT_EQ(w->DBEdit_HJ->text(), QStringLiteral("100.00"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_ZB")), 0);

    // A Yes of a leaving that did not happen is not kept; an agreed leaving closes without asking again.
    const QString question = QStringLiteral("数据还没有保存，您确信要退出吗？");
    prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    EXPECT_TRUE(w->agreeToClose());
    // This withdraws the Yes just given. closeChildWindow has to ask again, and the No it gets
    // keeps the window open.
    w->closeCancelled();
    prompter.expectQuestion(QStringLiteral("提示"), question, Answer::No);
    EXPECT_FALSE(foundation::closeChildWindow(w));
    prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    EXPECT_TRUE(w->agreeToClose());
    // The agreement given just before still holds, so no further question is queued. w is not used
    // after this call, as the window has closed.
    EXPECT_TRUE(foundation::closeChildWindow(w));
    // One question came from closing the main window and three from the part above: Yes, No and
    // Yes. A fifth would mean that an agreed exit had asked twice.
    EXPECT_EQ(prompter.messages().size(), 4);
    EXPECT_EQ(main.tabStrip()->count(), 1);
    foundation::windowRegistry().clear();
}

TEST_F(DocumentWindowTest, MenuCommandsOpenOneWindowOfEachKind)
{
    // Each entry gives the menu code, the expected title and a test of the window's class, so a
    // window of the wrong class under the right title fails too.
    testing_support::expectMenuWindows(
        {
            {"CG_RKD", "采购入库单", [](QWidget* w) { return qobject_cast<TFormCG_RKD*>(w) != nullptr; }},
            {"CG_THD", "采购退货单", [](QWidget* w) { return qobject_cast<TFormCG_THD*>(w) != nullptr; }},
        },
        true);
}

} // namespace
