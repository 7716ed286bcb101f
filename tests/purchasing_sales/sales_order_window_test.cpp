// The sales order and replenishment request windows, headless on SQLite: an order typed in with its
// prepayment, refused, saved and approved; its replenishment request generated through the modal
// window, then opened again; a request typed in the modal window, saved, approved and closed; the
// delivery's button on the request it showed last; the history panel and the order's keys; the
// delivered request format; the menu command.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/sales_delivery.h"
#include "purchasing_sales/windows/replenishment_request_window.h"
#include "purchasing_sales/windows/sales_order_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/pdf_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using documents::DocumentWindow;
using purchasing_sales::TFormXS_BHD;
using purchasing_sales::TFormXS_DHD;
using testing_support::choose;
using testing_support::openFromMenu;
using testing_support::pressKey;
using testing_support::typeCell;
using testing_support::typeLines;

namespace {

const QString kNotice = QStringLiteral("提示：");
// The windows offer this warehouse in their box, and a new request starts with it unasked.
const QString kWarehouse = QStringLiteral("01");
const QString kCustomer = QStringLiteral("30002"); // added by addSalesCustomerAndProducts
const QString kSaved = QStringLiteral("保存成功！");

// Drives the real windows without a user: the tests fill the boxes, call the handlers or click the
// buttons, and compare what the window shows with what the database holds. Prompts and pickers are
// scripted beforehand, and windows shown modally are handled by `whenModal`.
class SalesOrderWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // The rest needs the module's context and its database, so a fatal failure in the base
        // set-up ends this one as well.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        foundation::OperatorContext& c = module().context();
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        // No store-wide discount here, so amounts can be checked at the plain retail prices of 10
        // for P01 and 100 for P02.
        c.storeDiscount = 100;
        c.defaultSettlement = QStringLiteral("1");
        c.defaultCustomer.clear();
        addSalesCustomerAndProducts();
    }

    /// A new order of the customer from warehouse 01 with the products and quantities typed.
    static void enterOrder(TFormXS_DHD& w, const QList<std::pair<QString, QString>>& lines)
    {
        w.tbADDClick();
        choose(w.DBLookupComboboxEh_CK, kWarehouse);
        // Setting the text of a line edit does not count as leaving it, so the exit handler is
        // called by hand to make the window take the customer. The prepayment box below needs the
        // same two steps to be checked at once.
        w.DBEdit_DW->setText(kCustomer);
        w.DBEdit_DWExit();
        typeLines(w, lines);
    }

    /// Runs `act` on the replenishment window the next action shows modally, once its loop runs
    /// (never after `context` is gone); a window `act` leaves open is hidden, which ends its loop.
    static void whenModal(QObject* context, std::function<void(TFormXS_BHD&)> act)
    {
        // Call this before the action that opens the window. That action does not return until the
        // window closes, so the timer can only fire inside the modal loop. For the same reason the
        // callbacks may capture the test's local variables by reference.
        QTimer::singleShot(0, context, [act = std::move(act)] {
            auto* form = qobject_cast<TFormXS_BHD*>(QApplication::activeModalWidget());
            if (!form) {
                ADD_FAILURE() << "no modal replenishment window";
                // Hiding every replenishment window ends a loop that may still be running.
                // Otherwise the test would hang instead of reporting the failure.
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (qobject_cast<TFormXS_BHD*>(window))
                        window->hide();
                return;
            }
            act(*form);
            // An `act` that ends early, for example on a failed assertion, leaves the window open.
            // That is reported as a failure, and hiding the window lets the test go on.
            if (form->isVisible()) {
                ADD_FAILURE() << "the replenishment window stayed open";
                form->hide();
            }
        });
    }

    double stock(const char* column, const QString& product) { return stockOf(kWarehouse, column, product); }
    // Finds the line by its product rather than by its number, so a request must hold a product
    // once for the result to be clear.
    double requestLine(const QString& id, const QString& product, const char* column = "SL")
    {
        return number(QStringLiteral("select %1 from BHD_MX where ID=:id and SPBM=:sp").arg(QLatin1String(column)),
                      {{"id", id}, {"sp", product}});
    }
};

// At the retail prices these lines make 10 × 10 + 3 × 100 = 400, the total the prepayment is
// measured against.
const QList<std::pair<QString, QString>> kTwoLines = {{QStringLiteral("P01"), QStringLiteral("10")},
                                                      {QStringLiteral("P02"), QStringLiteral("3")}};

TEST_F(SalesOrderWindowTest, OrderWithPrepaymentIsRefusedSavedAndApproved)
{
    TFormXS_DHD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售订货单"));
    // No barcode box, term, reduction, paid-now, last-price box or purchase history; the prepayment is typed.
    for (QWidget* absent : std::initializer_list<QWidget*>{w.Edit_TXM, w.DBComboBox_QX, w.DBEdit_TJ, w.paidNowBox(),
                                                           w.CheckBox_Price, w.tbXF, w.stYUFYE})
        EXPECT_FALSE(absent->isVisibleTo(&w)) << absent->objectName().toStdString();
    for (QWidget* shown : std::initializer_list<QWidget*>{w.DBComboBox_LX, w.stYUSYE, w.tbCK, w.DBGridEh2, w.Edit_KCSL})
        EXPECT_TRUE(shown->isVisibleTo(&w)) << shown->objectName().toStdString();
    EXPECT_FALSE(w.DBEdit_YS->isReadOnly());
    EXPECT_EQ(w.btGenerate->text(), QStringLiteral("生成补货单(&B)"));

    enterOrder(w, kTwoLines);
    const QString id = w.Edit_ID->text();
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("王先生"));
    EXPECT_EQ(w.DBComboBox_LX->currentText(), QStringLiteral("零售"));
    EXPECT_EQ(w.DBEdit_HJ->text(), QStringLiteral("400.00"));
    EXPECT_EQ(w.order().lineNumber(1, QStringLiteral("WFSL")), 3);
    // A request can be generated from an approved order only; the button is enabled after the
    // approval at the end of this test.
    EXPECT_FALSE(w.btGenerate->isEnabled());

    // Not a number, then one cent above the total: refused; the total itself is taken.
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[预收]的值[abc]不是合法的数字！"));
    w.DBEdit_YS->setText(QStringLiteral("abc"));
    w.DBEdit_YSExit();
    // The refused text is also removed from the box, so it cannot reach the save that follows.
    EXPECT_TRUE(w.DBEdit_YS->text().isEmpty());
    w.DBEdit_YS->setText(QStringLiteral("400.01"));
    prompter.expectMessage(kNotice, QStringLiteral("[预收]不能大于[总合计]！"));
    w.tbSaveClick();
    // The order was never saved before, so a refused save must leave the table empty rather than
    // keep a part of the document.
    EXPECT_EQ(number(QStringLiteral("select count(*) from XDD_ZB")), 0);
    w.DBEdit_YS->setText(QStringLiteral("400"));
    prompter.expectMessage(kNotice, kSaved);
    w.tbSaveClick();
    // After the save the box shows the stored amount with two decimals, not the text as typed.
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("400.00"));
    EXPECT_EQ(number(QStringLiteral("select YJS from XDD_ZB where ID=:id"), {{"id", id}}), 400);
    EXPECT_EQ(number(QStringLiteral("select JSJE from XDD_JS where ID=:id"), {{"id", id}}), 400);

    // Approval reserves what was ordered, without a stock check, and books the advance received.
    approve(w);
    EXPECT_EQ(stock("YDSL", QStringLiteral("P01")), 10);
    // P01 has 20 - 10 = 10 left to sell. P02 has no stock and goes to -3, because approval of an
    // order does not ask whether the goods are there.
    EXPECT_EQ(stock("KYSL", QStringLiteral("P01")), 10);
    EXPECT_EQ(stock("KYSL", QStringLiteral("P02")), -3);
    EXPECT_EQ(number(QStringLiteral("select YUSYE from BM_WLDW where BM=:bm"), {{"bm", kCustomer}}), 400);
    EXPECT_EQ(w.stYUSYE->text(), QStringLiteral("400.00"));
    // Approval turns the buttons round: the entry boxes and the approval button are locked, while
    // un-approval and generating a request become possible.
    for (QWidget* locked : std::initializer_list<QWidget*>{w.DBEdit_YS, w.DBComboBox_LX, w.DBEdit_DW, w.btOK})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_TRUE(w.btGenerate->isEnabled());
}

TEST_F(SalesOrderWindowTest, GenerateMakesTheRequestInItsModalWindowOnceAndThenOpensIt)
{
    TFormXS_DHD w;
    // 20 of P01 in stock cover 20 of the 30 ordered; P02 has none.
    enterOrder(w, {{QStringLiteral("P01"), QStringLiteral("30")}, {QStringLiteral("P02"), QStringLiteral("3")}});
    approve(w);
    const QString order = w.Edit_ID->text();

    // Declared outside the callback because the checks after the click need it. If the callback
    // never ran it stays empty, and the assertion below stops the test.
    QString request;
    whenModal(&w, [&](TFormXS_BHD& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("销售补货单"));
        EXPECT_TRUE(form.isWindow());
        EXPECT_EQ(form.parentWidget(), &w);
        request = form.Edit_ID->text();
        EXPECT_FALSE(request.isEmpty());
        EXPECT_EQ(form.DBLookupComboboxEh_CK->currentData().toString(), kWarehouse);
        EXPECT_EQ(form.request().lines().rowCount(), 2);
        // The request asks for the shortage only: 30 ordered less 20 in stock gives 10 of P01, and
        // 3 less nothing gives 3 of P02. The order's own reservation must not count as a shortage
        // on top.
        EXPECT_EQ(form.request().lineNumber(0, QStringLiteral("SL")), 10);
        EXPECT_EQ(form.request().lineNumber(1, QStringLiteral("SL")), 3);
        // A generated quantity may be changed. The 5 also serves as a mark: the second opening
        // must show it, while a fresh copy of the order would show 3 again.
        typeCell(form, 1, "SL", QStringLiteral("5"));
        prompter.expectMessage(kNotice, kSaved);
        form.tbSaveClick();
        approve(form);
        // Ends the modal loop so that the click below can return. The request is saved and
        // approved by then, so no question about unsaved data is scripted.
        form.tbExitClick();
    });
    w.btGenerate->click();
    // Checks already here that the first window used up its messages, before the second one opens
    // and could blur where one was missed.
    prompter.verifyAllUsed();
    ASSERT_FALSE(request.isEmpty());
    // The request keeps the number of the order it was made from.
    EXPECT_EQ(text(QStringLiteral("select ID_XDD from BHD_ZB where ID=:id"), {{"id", request}}), order);
    EXPECT_EQ(text(QStringLiteral("select SH from BHD_ZB where ID=:id"), {{"id", request}}), QStringLiteral("T"));
    EXPECT_EQ(requestLine(request, QStringLiteral("P01")), 10);
    EXPECT_EQ(requestLine(request, QStringLiteral("P02")), 5);
    // At the retail prices: 10 × 10 and 5 × 100.
    EXPECT_EQ(number(QStringLiteral("select ZJE from BHD_ZB where ID=:id"), {{"id", request}}), 600);

    // Pressed again, the button opens that request instead of copying the order again.
    whenModal(&w, [&](TFormXS_BHD& form) {
        EXPECT_EQ(form.Edit_ID->text(), request);
        // Not new means that the stored request was loaded. Closing it unchanged asks nothing.
        EXPECT_FALSE(form.request().isNew());
        EXPECT_EQ(form.request().lineNumber(1, QStringLiteral("SL")), 5);
        form.tbExitClick();
    });
    w.btGenerate->click();
    // A second press must not add another request for the same order.
    EXPECT_EQ(number(QStringLiteral("select count(*) from BHD_ZB")), 1);
}

TEST_F(SalesOrderWindowTest, RequestTypedInTheModalWindowIsSavedApprovedAndClosed)
{
    // With an empty order number the window opens by itself, without any request. It is shown with
    // `show`, which returns at once, so the test can work on it directly and does not need
    // `whenModal`.
    const std::unique_ptr<TFormXS_BHD> form = TFormXS_BHD::CreateForOrder(nullptr, QString(), QString());
    form->show();
    EXPECT_FALSE(form->request().isOpen()) << "no number, no request";
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
    // No partner, settlement or voucher; the barcode box is there.
    for (QWidget* absent : std::initializer_list<QWidget*>{form->DBEdit_DW, form->DBLookupComboboxEh_JSFS,
                                                           form->DBEdit_HJ, form->btJSLC, form->btDYPZ})
        EXPECT_FALSE(absent->isVisibleTo(form.get())) << absent->objectName().toStdString();
    EXPECT_TRUE(form->Edit_TXM->isVisibleTo(form.get()));

    form->tbADDClick();
    const QString id = form->Edit_ID->text();
    EXPECT_EQ(form->DBLookupComboboxEh_CK->currentData().toString(), kWarehouse);
    // A product by the barcode box, a quantity after it, then a price typed into its cell.
    for (const char* typed : {"P02", "+4"}) {
        form->Edit_TXM->setText(QString::fromLatin1(typed));
        form->Edit_TXMKeyPress();
    }
    typeCell(*form, 0, "DJ", QStringLiteral("2.5"));
    EXPECT_EQ(form->request().lineNumber(0, QStringLiteral("SL")), 4);
    // The amount is worked out again from the typed price, 4 × 2.5 = 10, and the grid's footer has
    // to agree with it.
    EXPECT_EQ(form->request().lineNumber(0, QStringLiteral("JE")), 10);
    EXPECT_EQ(form->DBGridEh1->footerText(form->DBGridEh1->columnOfField(QStringLiteral("JE"))),
              QStringLiteral("10.00"));

    // Closing with the request unsaved asks first; No keeps the window.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                            foundation::Answer::No);
    form->tbExitClick();
    EXPECT_TRUE(form->isVisible());

    // The cell accepts 0; the save refuses it and writes nothing. The 6 typed afterwards makes the
    // request valid again.
    typeCell(*form, 0, "SL", QStringLiteral("0"));
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    form->tbSaveClick();
    EXPECT_EQ(number(QStringLiteral("select count(*) from BHD_ZB")), 0);
    typeCell(*form, 0, "SL", QStringLiteral("6"));
    // The request has not been stored up to this point. Approval saves it first, so one call
    // leaves a stored and approved row with the amount 6 × 2.5 = 15.
    approve(*form);
    EXPECT_EQ(text(QStringLiteral("select SH from BHD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_EQ(requestLine(id, QStringLiteral("P02"), "JE"), 15);
    EXPECT_EQ(text(QStringLiteral("select ZY from BHD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("销售补货[电饭煲]"));
    EXPECT_FALSE(form->btOK->isEnabled());
    EXPECT_FALSE(form->DBLookupComboboxEh_CK->isEnabled());

    form->tbExitClick();
    EXPECT_FALSE(form->isVisible());
    // The number stays available after the window has closed.
    EXPECT_EQ(form->request().lastNumber(), id);
}

TEST_F(SalesOrderWindowTest, DeliveryButtonOpensTheRequestItShowedLast)
{
    // What the delivery's "补货[&H]" does, through the window the sales windows open.
    purchasing_sales::SalesDeliveryModel delivery;
    const purchasing_sales::ShowReplenishmentRequest show = purchasing_sales::ShowReplenishmentRequestWindow(nullptr);
    QString started;
    // There is no window here to tie the timer to, so a plain object on the stack serves. If the
    // test ends early, its destruction cancels a callback that has not run yet.
    QObject context;
    whenModal(&context, [&](TFormXS_BHD& form) {
        // No number has been remembered yet, so the window comes up without a request and one has
        // to be started by hand.
        EXPECT_FALSE(form.request().isOpen());
        form.tbADDClick();
        started = form.Edit_ID->text();
        // Left unsaved: the number is remembered all the same.
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                foundation::Answer::Yes);
        form.tbExitClick();
    });
    delivery.openReplenishmentRequest(show);
    ASSERT_FALSE(started.isEmpty());
    foundation::IniFile reread;
    // Read from the file by a separate object, so the check covers what was written to disk and
    // not a value held in memory.
    reread.load(foundation::defaultIni().path());
    EXPECT_EQ(reread.readString(QStringLiteral("XSD"), QStringLiteral("ID_BHD")), started);

    whenModal(&context, [&](TFormXS_BHD& form) {
        EXPECT_EQ(form.Edit_ID->text(), started);
        // The number was never saved, so there is no row to load. The window starts a new request
        // under the same number instead of coming up empty.
        EXPECT_TRUE(form.request().isNew());
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                foundation::Answer::Yes);
        // Closing the window directly asks the same question as its exit button, and Yes lets it
        // close with the request unsaved.
        form.close();
    });
    delivery.openReplenishmentRequest(show);
    EXPECT_EQ(purchasing_sales::SalesDeliveryModel::lastReplenishmentRequest(), started);
}

TEST_F(SalesOrderWindowTest, HistoryPanelFollowsTheCurrentLineAndKeysNeedNoPriceRight)
{
    db().exec(
        QStringLiteral("insert into XSD_ZB (ID,RQ,DWBM,JBRMC,BZ,SH) values ('S0001',:rq,:dw,'李明','送货到户。','T')"),
        {{"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}, {"dw", kCustomer}});
    // One earlier sale of P01 and none of P02, so the history panel must change when the current
    // line does.
    db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,SL,DJ,JE,SE,HJ) values ('S0001',1,'P01',4,9.5,38,0,38)"));
    // An operator without the price right.
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("liming");
    c.documentRights = QStringLiteral("'XDD1','XDD2','XDD6','XDD7'");
    c.otherRights.clear();

    TFormXS_DHD w;
    w.show();
    // The key checks below read `QApplication::focusWidget`, which gives nothing unless a window
    // of the application is active. This window is therefore shown and activated, unlike in the
    // test of the prepayment.
    QApplication::setActiveWindow(&w);
    w.tbADDClick();
    // The operator's warehouse list holds only the warehouses of his scope.
    w.model().setWarehouse(kWarehouse);
    w.DBEdit_DW->setText(kCustomer);
    w.DBEdit_DWExit();
    typeLines(w, kTwoLines);
    // The customer is typed and the prices stay open: the order locks neither. The sale type stays
    // retail without its right.
    EXPECT_FALSE(w.DBEdit_DW->isReadOnly());
    EXPECT_FALSE(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QStringLiteral("DJ"))));
    EXPECT_EQ(w.DBComboBox_LX->currentText(), QStringLiteral("零售"));
    EXPECT_FALSE(w.DBComboBox_LX->isEnabled());

    // On the second line: nothing sold of P02 to the customer, and no stock.
    EXPECT_EQ(w.DBGridEh2->model()->rowCount(), 0);
    // Typing left the second line current. Moving to the first one is all it takes to fill the
    // panel and the stock box; nothing is typed again.
    w.DBGridEh1->setCurrentIndex(w.DBGridEh1->model()->index(0, w.DBGridEh1->columnOfField(QStringLiteral("SL"))));
    ASSERT_EQ(w.DBGridEh2->model()->rowCount(), 1);
    EXPECT_EQ(w.Edit_KCSL->text(), QStringLiteral("20.00"));
    // The fields are looked up by name and then compared by their place on the screen, because the
    // header may show the columns in another order than the model holds them.
    QHeaderView* header = w.DBGridEh2->horizontalHeader();
    const QList<std::pair<const char*, int>> columns = {{"RQ", 0}, {"SL", 1}, {"JE", 3}, {"ID", 5}, {"BZ", 6}};
    for (const auto& [field, visual] : columns)
        EXPECT_EQ(header->visualIndex(w.DBGridEh2->columnOfField(QLatin1String(field))), visual) << field;
    EXPECT_FALSE(w.DBGridEh2->isColumnVisible(w.DBGridEh2->columnOfField(QStringLiteral("HJ"))));
    EXPECT_EQ(w.DBGridEh2->model()->index(0, w.DBGridEh2->columnOfField(QStringLiteral("JBRMC"))).data().toString(),
              QStringLiteral("李明"));

    // F9 the prepayment; Ctrl+F6 passes over the locked sale type; F7 the whole-document discount
    // without a right.
    w.Edit_ID->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    // The event goes to the number box and not to the window, which shows that the key works while
    // an entry box has the focus. `sendEvent` returns after delivery, so the focus can be checked
    // straight away.
    QApplication::sendEvent(w.Edit_ID, &press);
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_YS);
    // The key still counts as handled although its target is locked; the focus just stays on the
    // prepayment.
    EXPECT_TRUE(pressKey(w, Qt::Key_F6, Qt::ControlModifier));
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_YS);
    prompter.expectInput(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), QStringLiteral("90"));
    EXPECT_TRUE(pressKey(w, Qt::Key_F7, Qt::NoModifier));
    EXPECT_EQ(w.order().masterNumber(QStringLiteral("ZDZK")), 90);

    // Lines of an earlier order of the customer come through "参考[&K]".
    prompter.expectMessage(kNotice, kSaved);
    // The earlier order has to be stored before it can be a source. It is not approved here, and
    // its lines can be taken over all the same.
    w.tbSaveClick();
    const QString earlier = w.Edit_ID->text();
    w.tbADDClick();
    w.model().setWarehouse(kWarehouse);
    w.DBEdit_DW->setText(kCustomer);
    w.DBEdit_DWExit();
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XDD_ZB"), kCustomer, earlier);
    w.tbCK->click();
    // One empty line and the two copied ones make 3, so the line of P02 with its 3 outstanding is
    // the last, at index 2.
    EXPECT_EQ(w.order().lines().rowCount(), 3) << "the empty first line stays until the save";
    EXPECT_EQ(w.order().lineNumber(2, QStringLiteral("WFSL")), 3);
}

TEST_F(SalesOrderWindowTest, DeliveredRequestFormatPrintsTheRequest)
{
    // The window is neither shown nor the request saved: the print job reads the model's data
    // sets, so what is typed can be printed as it stands.
    const std::unique_ptr<TFormXS_BHD> form = TFormXS_BHD::CreateForOrder(nullptr, QString(), QString());
    form->tbADDClick();
    typeLines(*form, {{QStringLiteral("P01"), QStringLiteral("12")}});
    const foundation::ResolvedFormat format = foundation::LoadDocumentFormat(QStringLiteral("BHD"));
    ASSERT_TRUE(QFile::exists(format.path)) << format.path.toStdString();

    foundation::PrintJob job;
    job.formatPath = format.path;
    job.sources = {{QStringLiteral("SQL_ZB"), &form->request().master()},
                   {QStringLiteral("SQL_MX"), &form->request().lines()}};
    // The amount handed over is the total of the one line, 12 × 10 = 120, which the printed text
    // must show as 120.00.
    foundation::setDocumentPrintVariables(job, &form->request().master(), &form->request().lines(),
                                          QStringLiteral("SQL_MX"), QStringLiteral("销售补货单"), 120);
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("request.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();
    // The text is read back from the finished file, so the check covers the whole way from the
    // data sets through the format to the page. The document number is taken from the window
    // because it differs from run to run.
    const QString printed = testing_support::pdfText(pdf);
    for (const QString& expected : {QStringLiteral("销售补货单"), form->Edit_ID->text(), QStringLiteral("矿泉水"),
                                    QStringLiteral("120.00"), QStringLiteral("系统管理员")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
}

TEST_F(SalesOrderWindowTest, MenuCommandOpensTheOrderWindow)
{
    // The command can open the window only once it is registered, so this comes before the menu is
    // used.
    purchasing_sales::registerDocumentWindows();
    foundation::TFormMain main;
    QMdiSubWindow* sub = openFromMenu(main, QStringLiteral("XS_DHD"));
    // The result is dereferenced on the next line, so the test must stop here if the command
    // opened nothing.
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(qobject_cast<TFormXS_DHD*>(sub->widget()), nullptr);
    EXPECT_EQ(testing_support::currentTabText(main), QStringLiteral("销售订货单"));
    // The registry outlives the test, so it is emptied to keep these windows from showing up in
    // the tests that follow.
    foundation::windowRegistry().clear();
}

} // namespace
