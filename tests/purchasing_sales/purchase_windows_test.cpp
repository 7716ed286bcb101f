// The purchase order, order suggestion and peer quotation windows, headless on SQLite: an order typed
// with its prepayment, refused and saved, approved and terminated; the product panel following the
// current line; the suggestion windows whose rows become order lines; a quotation typed, refused,
// approved and withdrawn with the peer's earlier prices under the lines; and the menu commands.

#include "foundation/exchange/excel_export.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/windows/order_suggestions_window.h"
#include "purchasing_sales/windows/peer_quotation_window.h"
#include "purchasing_sales/windows/purchase_order_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <numeric>

using documents::DocumentWindow;
using purchasing_sales::OrderSuggestionWindow;
using purchasing_sales::TFormCG_BJD;
using purchasing_sales::TFormCG_DHD;
using testing_support::choose;
using testing_support::openFromMenu;
using testing_support::typeCell;
using testing_support::typeLines;

namespace {

// Drives the order, suggestion and quotation windows by calling their handlers and setting their
// public controls, then compares what the controls show with what SQL finds in the tables. SetUp
// adds one supplier and its products with tax at 0, so amounts are plain quantity times price.
// Lines are typed through shared helpers, and expected messages are queued before the click that
// raises them. A suggestion window blocks its caller until it closes, so the code that answers it
// is queued with whenModal before the menu item is triggered.
const QString kNotice = QStringLiteral("提示：");
const QString kSupplier = QStringLiteral("S01");
const QString kWarehouse = QStringLiteral("01");

class PurchaseWindowsTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function returns only from that function; this macro
        // makes it end SetUp too, so nothing below runs on a half-built base.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        module().context().defaultTaxRate = 0;
        // A new quotation is expected to start with this supplier, while startOrder types the
        // supplier itself.
        module().context().defaultSupplier = kSupplier;
        addSupplierAndProducts(kSupplier);
    }

    /// A new order of the supplier, paid in cash.
    static void startOrder(TFormCG_DHD& w)
    {
        w.tbADDClick();
        w.DBEdit_DW->setText(kSupplier);
        // Setting the text does not move the focus, so the handler for leaving the box is called
        // by hand to make the partner take effect.
        w.DBEdit_DWExit();
        choose(w.DBLookupComboboxEh_JSFS, QStringLiteral("1"));
    }

    /// Answers the modal window the next action opens, once it runs.
    static void whenModal(std::function<void(QWidget*)> act)
    {
        // The zero timer cannot fire until an event loop runs, and the next loop to run is the one
        // inside the modal window. Call this before the action that opens the window. The callback
        // has to close that window, or the action never returns; until then the caller's locals
        // stay alive, so capturing them by reference works.
        QTimer::singleShot(0, [act = std::move(act)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                // Without a modal window the failure is recorded and the callback is skipped, as
                // it would have no window to work on.
                ADD_FAILURE() << "no modal window";
                return;
            }
            act(modal);
        });
    }

    /// One approved sales delivery of the working month with one line.
    void addDelivery(const QString& id, const QString& product, double quantity)
    {
        // SH='T' marks the delivery approved. The date is fixed, so tests that count days back
        // depend on the distance between 10 December 2026 and the working date.
        db().exec(QStringLiteral("insert into XSD_ZB (ID,RQ,SH) values (:id,:rq,'T')"),
                  {{"id", id}, {"rq", QDateTime(QDate(2026, 12, 10), QTime(9, 0))}});
        db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,SL) values (:id,1,:sp,:sl)"),
                  {{"id", id}, {"sp", product}, {"sl", quantity}});
    }

    QVariant stored(const char* column, const QString& table, const QString& id)
    {
        // Column and table names are pasted in, as SQL cannot bind them, and must come from the
        // test itself; only the number is bound. With no matching row there is no value to
        // compare.
        return db().scalar(QStringLiteral("select %1 from %2 where ID=:id").arg(QLatin1String(column), table),
                           {{"id", id}});
    }

    static QStringList lineProducts(DocumentWindow& w)
    {
        // One entry per line in row order. A line without a product yields an empty string rather
        // than being left out, so the list also shows how many lines there are.
        QStringList products;
        for (int row = 0; row < w.model().lines().rowCount(); ++row)
            products << w.model().lines().value(row, QStringLiteral("SPBM")).toString();
        return products;
    }
};

// These come to 60.00 together: 10 x 5 for P01 and 10 for the four P02.
const QList<std::pair<QString, QString>> kTwoLines = {{QStringLiteral("P01"), QStringLiteral("10")},
                                                      {QStringLiteral("P02"), QStringLiteral("4")}};

TEST_F(PurchaseWindowsTest, OrderWithPrepaymentIsRefusedSavedApprovedAndTerminated)
{
    TFormCG_DHD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("采购订货单"));
    // No warehouse, barcode box, term, reduction or paid-now; the prepayment is typed.
    for (QWidget* absent : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_CK, w.Edit_TXM, w.DBComboBox_QX,
                                                           w.DBEdit_TJ, w.paidNowBox()})
        EXPECT_FALSE(absent->isVisibleTo(&w)) << absent->objectName().toStdString();
    EXPECT_TRUE(w.stYUFYE->isVisibleTo(&w));
    EXPECT_FALSE(w.DBEdit_YF->isReadOnly());

    startOrder(w);
    const QString id = w.Edit_ID->text();
    // A new order proposes a delivery date 30 days ahead; it is changed to 10 days below so that
    // the stored date proves the typed one was saved.
    EXPECT_EQ(w.DateTimePicker_JH->date(), workingDate().addDays(30));
    typeLines(w, kTwoLines);
    EXPECT_EQ(w.DBEdit_HJ->text(), QStringLiteral("60.00"));
    // Nothing has been delivered yet, so WDSL equals the ordered 4. The same number is read from
    // the table after the save.
    EXPECT_EQ(w.order().lineNumber(1, QStringLiteral("WDSL")), 4);
    w.DBEdit_DHDD->setText(QStringLiteral("城西仓库"));
    w.DBEdit_LXR->setText(QStringLiteral("张三"));
    w.DateTimePicker_JH->setDate(workingDate().addDays(10));

    // One cent above the total is refused by the save; the total itself is taken.
    w.DBEdit_YF->setText(QStringLiteral("60.01"));
    prompter.expectMessage(kNotice, QStringLiteral("[预付]不能大于[总合计]！"));
    w.tbSaveClick();
    // The refused save must leave no header behind, not merely show the message.
    EXPECT_EQ(number(QStringLiteral("select count(*) from DHD_ZB")), 0);
    w.DBEdit_YF->setText(QStringLiteral("60"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    // The save also rewrites the typed 60 in the money format of two decimals.
    EXPECT_EQ(w.DBEdit_YF->text(), QStringLiteral("60.00"));
    EXPECT_EQ(stored("YJS", QStringLiteral("DHD_ZB"), id).toDouble(), 60);
    // The prepayment is stored twice, in the order's header and as a settlement row in DHD_JS, and
    // both must agree.
    EXPECT_EQ(stored("JSJE", QStringLiteral("DHD_JS"), id).toDouble(), 60);
    EXPECT_EQ(stored("DHDD", QStringLiteral("DHD_ZB"), id).toString(), QStringLiteral("城西仓库"));
    EXPECT_EQ(stored("LXR", QStringLiteral("DHD_ZB"), id).toString(), QStringLiteral("张三"));
    EXPECT_EQ(foundation::toDateTime(stored("JHRQ", QStringLiteral("DHD_ZB"), id)).date(), workingDate().addDays(10));
    EXPECT_EQ(number(QStringLiteral("select WDSL from DHD_MX where ID=:id and SPBM='P02'"), {{"id", id}}), 4);

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    w.btOKClick();
    // Approval, not the save, is followed by the check on the supplier's balance: the 60 paid
    // ahead now stands in YUFYE and in the label beside the order.
    EXPECT_EQ(number(QStringLiteral("select YUFYE from BM_WLDW where BM=:bm"), {{"bm", kSupplier}}), 60);
    EXPECT_EQ(stored("WJS", QStringLiteral("DHD_ZB"), id).toDouble(), 60);
    EXPECT_EQ(w.stYUFYE->text(), QStringLiteral("60.00"));
    // Once the amounts are posted, the fields behind them and the approve button must no longer
    // react; only withdrawing the approval is offered.
    for (QWidget* locked : std::initializer_list<QWidget*>{w.DBEdit_YF, w.DateTimePicker_JH, w.DBEdit_DHDD,
                                                           w.DBEdit_LXR, w.DBLookupComboboxEh_JSFS, w.btOK})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_TRUE(w.btNotOK->isEnabled());

    // The approved order is still terminated and saved.
    ASSERT_TRUE(w.DBCheckBox_Terminated->isEnabled());
    w.DBCheckBox_Terminated->click();
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    EXPECT_EQ(stored("ZZ", QStringLiteral("DHD_ZB"), id).toString(), QStringLiteral("T"));
    // Saving the termination must not reset the approval.
    EXPECT_EQ(stored("SH", QStringLiteral("DHD_ZB"), id).toString(), QStringLiteral("T"));
}

TEST_F(PurchaseWindowsTest, PrepaymentKeyAndExportTitle)
{
    TFormCG_DHD w;
    // QApplication::focusWidget reports a widget only in the active window, so this test has to
    // show and activate the window, which the others leave out.
    w.show();
    QApplication::setActiveWindow(&w);
    startOrder(w);
    typeLines(w, {{QStringLiteral("P01"), QStringLiteral("2")}});

    // F9 puts the clerk into the prepayment box.
    w.Edit_ID->setFocus();
    // The event goes straight to the number box and is handled before sendEvent returns, so no
    // waiting is needed before the focus is read.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(w.Edit_ID, &press);
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_YF);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xlsx"));
    // The path is given as the answer to the save dialog. It lies in a temporary folder that is
    // deleted with dir at the end of the test.
    prompter.expectSaveFile(QStringLiteral("另存为"), foundation::excelExportFilter(), path);
    w.tbDCClick();
    const auto sheet = foundation::readExcelSheet(path);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    // The sheet's first caption joins the company, the window's title and the supplier's name, the
    // last after a hyphen.
    EXPECT_EQ(sheet->captions.value(0), QStringLiteral("示例商贸公司采购订货单-华丰食品"));
}

TEST_F(PurchaseWindowsTest, ProductPanelFollowsTheCurrentLine)
{
    // P01 gets stock, one approved receipt and one approved delivery, while P02 gets none of them.
    // Moving from one line to the other therefore has to change all three parts of the panel, and
    // stale values of P01 would show up under P02.
    setStock(kWarehouse, QStringLiteral("P01"), 7, 35);
    db().exec(QStringLiteral("insert into RKD_ZB (ID,RQ,DWBM,DWMC,JBRMC,SH) "
                             "values ('R0001',:rq,'S01','华丰食品','李明','T')"),
              {{"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}});
    db().exec(QStringLiteral("insert into RKD_MX (ID,XH,SPBM,SL,DJ,JE,HJ) values ('R0001',1,'P01',3,4.8,14.4,14.4)"));
    addDelivery(QStringLiteral("X0001"), QStringLiteral("P01"), 5);

    TFormCG_DHD w;
    startOrder(w);
    typeLines(w, kTwoLines);
    const struct
    {
        int line;
        const char* stock;
        const char* sold;
        int receipts;
    } cases[] = {{0, "7.00", "5.00", 1}, {1, "0.00", "0.00", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Changing the current cell is what makes the panel reload; nothing else is called between
        // the two cases.
        w.DBGridEh1->setCurrentIndex(w.DBGridEh1->model()->index(c.line, 1));
        EXPECT_EQ(w.Edit_KCSL->text(), QLatin1String(c.stock));
        EXPECT_EQ(w.Edit_XSSL->text(), QLatin1String(c.sold));
        EXPECT_EQ(w.DBGridEh2->model()->rowCount(), c.receipts);
    }
    // The loop ended on P02, whose receipt list is empty, so the current line goes back to P01
    // before a cell of its only receipt is read.
    w.DBGridEh1->setCurrentIndex(w.DBGridEh1->model()->index(0, 1));
    ASSERT_GE(w.DBGridEh2->columnOfField(QStringLiteral("DJ")), 0);
    EXPECT_EQ(w.DBGridEh2->columnTitle(w.DBGridEh2->columnOfField(QStringLiteral("DWMC"))), QStringLiteral("供货商"));
    // Prices are shown with three decimals, unlike the two used for quantities and amounts.
    EXPECT_EQ(w.DBGridEh2->model()->index(0, w.DBGridEh2->columnOfField(QStringLiteral("DJ"))).data().toString(),
              QStringLiteral("4.800"));
    // The delivery lies a week back: two days count none of it.
    w.Edit_Days->setText(QStringLiteral("2"));
    EXPECT_EQ(w.Edit_XSSL->text(), QStringLiteral("0.00"));
}

// Opens the three suggestion windows one after the other, each from a new order, and checks that
// exactly the suggested products arrive as lines with quantity, open quantity and price filled in.
TEST_F(PurchaseWindowsTest, EachSuggestionWindowFillsTheOrder)
{
    addProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 3, 6);
    // P03 has 2 in stock, below its minimum of 5, so the stock rule orders up to the maximum: 20 -
    // 2 = 18. It has no sales, which keeps it out of the two sales-based cases.
    db().exec(QStringLiteral("update BM_SP set MAX_KC=20,MIN_KC=5 where BM='P03'"));
    setStock(kWarehouse, QStringLiteral("P03"), 2, 6);
    addDelivery(QStringLiteral("X0001"), QStringLiteral("P01"), 20);
    addDelivery(QStringLiteral("X0002"), QStringLiteral("P02"), 8);

    const struct
    {
        // A pointer to a member of the window: the table is built before any window exists, and
        // each case applies it to its own w.
        QAction* TFormCG_DHD::*item;
        const char* title;
        QStringList products;
        QList<double> quantities;
    } cases[] = {
        {&TFormCG_DHD::MenuItem_Model, "根据数学模型生成订单", {"P01", "P02"}, {15, 6}},
        {&TFormCG_DHD::MenuItem_Sales, "根据期间销售数量生成订单", {"P01", "P02"}, {20, 8}},
        {&TFormCG_DHD::MenuItem_Stocks, "根据最高与最低库存设置生成订单", {"P03"}, {18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TFormCG_DHD w;
        startOrder(w);
        QString title;
        QStringList captions;
        whenModal([&](QWidget* modal) {
            auto* form = qobject_cast<OrderSuggestionWindow*>(modal);
            if (!form) {
                ADD_FAILURE() << "not a suggestion window";
                // Closing the unexpected window lets its event loop end; otherwise the test would
                // hang instead of fail.
                modal->close();
                return;
            }
            title = form->windowTitle();
            // Rows have to be generated before they are confirmed, and the captions must be read
            // before the window is closed by tbOK.
            form->tbGenerate->click();
            for (int column = 0; column < form->DBGridEh1->model()->columnCount(); ++column)
                if (form->DBGridEh1->isColumnVisible(column))
                    captions << form->DBGridEh1->columnTitle(column);
            form->tbOK->click();
        });
        (w.*c.item)->trigger();
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        // The bar in the title separates a group heading from the column's own heading.
        EXPECT_TRUE(captions.contains(QStringLiteral("建议订货|数量"))) << captions.join(u',').toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("建议订货|单价")));
        // Comparing the whole list also shows that the order's empty first line was used up and
        // not left above the suggestions. It is fatal because the loop below reads these rows.
        ASSERT_EQ(lineProducts(w), c.products);
        for (int row = 0; row < c.quantities.size(); ++row) {
            EXPECT_EQ(w.order().lineNumber(row, QStringLiteral("SL")), c.quantities.at(row)) << row;
            EXPECT_EQ(w.order().lineNumber(row, QStringLiteral("WDSL")), c.quantities.at(row)) << row;
        }
        // The suggested price is the product's purchase price.
        const double price = c.products.first() == u"P03" ? 3 : 5;
        EXPECT_EQ(w.order().lineNumber(0, QStringLiteral("DJ")), price);
        // Starting the sum at 0.0 keeps it a double; an integer start would cut off fractions. The
        // totals are 21, 28 and 18.
        EXPECT_EQ(w.order().masterNumber(QStringLiteral("ZSL")),
                  std::accumulate(c.quantities.begin(), c.quantities.end(), 0.0));
    }
}

// Only generating and then confirming may change the order. Confirming an empty window or leaving
// a filled one must both leave it alone.
TEST_F(PurchaseWindowsTest, SalesModelWindowAddsNothingUnlessGeneratedAndConfirmed)
{
    addDelivery(QStringLiteral("X0001"), QStringLiteral("P01"), 20);
    const struct
    {
        const char* what;
        bool generate;
        bool confirm;
        // Products taken over, not rows in the grid: the order has one row in all three cases,
        // filled or still empty.
        int lines;
    } cases[] = {
        {"generated and confirmed", true, true, 1},
        {"confirmed before generating", false, true, 0},
        {"generated and left", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFormCG_DHD w;
        startOrder(w);
        QString status;
        QString coefficient;
        whenModal([&](QWidget* modal) {
            auto* form = qobject_cast<purchasing_sales::TFormCG_DHD_ReferMX*>(modal);
            if (!form) {
                ADD_FAILURE() << "not the sales model window";
                modal->close();
                return;
            }
            // Read before any click, so this is the text the window opens with.
            status = form->StatusBar1->findChild<QLabel*>()->text();
            coefficient = form->Edit_XS->text();
            if (c.generate)
                form->tbGenerate->click();
            (c.confirm ? form->tbOK : form->tbExit)->click();
        });
        w.MenuItem_Model->trigger();
        EXPECT_EQ(status, purchasing_sales::SalesModelSuggestions::modelText());
        // The coefficient proposed on opening, the same 0.75 that turns 20 sold into 15 suggested.
        EXPECT_EQ(coefficient, QStringLiteral("0.75"));
        // The order's empty first line stays when nothing was taken.
        ASSERT_EQ(w.order().lines().rowCount(), 1);
        EXPECT_EQ(lineProducts(w), c.lines ? QStringList{QStringLiteral("P01")} : QStringList{QString()});
    }
}

TEST_F(PurchaseWindowsTest, QuotationIsTypedApprovedAndWithdrawn)
{
    // An approved earlier quotation of S01 for P01. It has to exist before the line is typed,
    // because that is when the list below the lines is checked.
    db().exec(QStringLiteral("insert into BJD_ZB (ID,RQ,DWBM,CKBM,SH) values ('B0001',:rq,'S01','01','T')"),
              {{"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}});
    db().exec(QStringLiteral("insert into BJD_MX (ID,XH,SPBM,SL,DJ,JE,HJ) values ('B0001',1,'P01',2,4.8,9.6,9.6)"));

    TFormCG_BJD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("同行报价单"));
    // No settlement, balances, term or voucher.
    for (QWidget* absent : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_JSFS, w.DBEdit_HJ, w.stYUFYE,
                                                           w.DBComboBox_QX, w.btJSLC, w.btDYPZ})
        EXPECT_FALSE(absent->isVisibleTo(&w)) << absent->objectName().toStdString();
    EXPECT_TRUE(w.tbBH->isEnabled());
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("同行报价记录-同行报价单"));
    // "补货[&H]" opens the request last used here, for no order, and remembers the one it last held.
    purchasing_sales::PeerQuotationModel::setLastReplenishmentRequest(QStringLiteral("BH-OLD"));
    // The callback stands in for the request window: it receives the remembered number and returns
    // the one to remember next. The cast holds only because this window's model is a
    // PeerQuotationModel.
    static_cast<purchasing_sales::PeerQuotationModel&>(w.model()).openReplenishmentRequest(
        [](const QString& request, const QString& order) {
            EXPECT_EQ(request, QStringLiteral("BH-OLD"));
            EXPECT_TRUE(order.isEmpty());
            return QStringLiteral("BH-NEW");
        });
    EXPECT_EQ(purchasing_sales::PeerQuotationModel::lastReplenishmentRequest(), QStringLiteral("BH-NEW"));

    w.tbADDClick();
    const QString id = w.Edit_ID->text();
    // The supplier was not typed; it is the default set in SetUp.
    EXPECT_EQ(w.DBEdit_DW->text(), kSupplier);
    choose(w.DBLookupComboboxEh_CK, kWarehouse);
    // The zero serves two checks: the product alone is enough to find earlier quotations, and the
    // save must then refuse the line.
    typeLines(w, {{QStringLiteral("P01"), QStringLiteral("0")}});
    // The peer's earlier quotation of the product stands under the lines.
    ASSERT_EQ(w.DBGridEh2->model()->rowCount(), 1);
    EXPECT_EQ(w.DBGridEh2->model()->index(0, w.DBGridEh2->columnOfField(QStringLiteral("ID"))).data().toString(),
              QStringLiteral("B0001"));

    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    w.tbSaveClick();
    EXPECT_EQ(number(QStringLiteral("select count(*) from BJD_ZB where ID=:id"), {{"id", id}}), 0);
    typeCell(w, 0, "SL", QStringLiteral("10"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    // Approving saves as well: the quotation had not been stored before this click, yet the rows
    // below are found.
    w.btOKClick();
    EXPECT_EQ(stored("SH", QStringLiteral("BJD_ZB"), id).toString(), QStringLiteral("T"));
    // 10 x 5, the purchase price, and not the 4.8 of the earlier quotation.
    EXPECT_EQ(stored("ZHJ", QStringLiteral("BJD_ZB"), id).toDouble(), 50);
    EXPECT_EQ(stored("CKBM", QStringLiteral("BJD_ZB"), id).toString(), kWarehouse);
    // A quotation moves no goods, so not even an empty stock row may appear.
    EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB")), 0);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    w.btNotOKClick();
    // Withdrawing resets the mark to 'F' and makes the same controls editable again that the
    // approval had locked.
    EXPECT_EQ(stored("SH", QStringLiteral("BJD_ZB"), id).toString(), QStringLiteral("F"));
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_TRUE(w.DBLookupComboboxEh_CK->isEnabled());
}

// Each entry pairs a menu command with the title and the class its window must have; the cast
// tells the two document windows apart even if a title were shared.
TEST_F(PurchaseWindowsTest, MenuCommandsOpenTheWindows)
{
    testing_support::expectMenuWindows(
        {
            {"CG_DHD", "采购订货单", [](QWidget* w) { return qobject_cast<TFormCG_DHD*>(w) != nullptr; }},
            {"CG_BJD", "同行报价单", [](QWidget* w) { return qobject_cast<TFormCG_BJD*>(w) != nullptr; }},
        },
        true);
}

} // namespace
