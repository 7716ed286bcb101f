// The sales order on both engines, through its headless model: a new order's defaults, checks and
// save with its prepayment; the order's pricing of lines; approval that reserves stock and books the
// advance received; deliveries taken from the order that release the reservation; the refusals of
// un-approval, among them a delivery taken from the order; lines from an earlier order with their
// print and export titles; and the customer's sales history of the current product.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/sales_delivery.h"
#include "purchasing_sales/sales_order.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>
#include <memory>

using foundation::Answer;
using foundation::DbKind;
using purchasing_sales::DeliverySource;
using purchasing_sales::SalesDeliveryModel;
using purchasing_sales::SalesOrderModel;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

// The title of the prompts that the model raises. The prepayment's number check comes under 提示
// without the colon, so the two titles must not be swapped in an expectation.
const QString kNotice = QStringLiteral("提示：");
// The helper `stock` and the rows of order X1 repeat this code as the literal '01', so a change
// here has to be made there too.
const QString kWarehouse = QStringLiteral("01");
const QString kCustomer = QStringLiteral("30002");
const QString kMember = QStringLiteral("20001");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kWithdrawn = QStringLiteral("取消审核成功！");

// Runs each test once per engine. A test calls `start`, adds lines and approves through the model,
// then reads the result back with SQL through `stock`, `customer`, `stored` and `orderLine`, so
// that a figure the model merely shows cannot pass for one it has stored. Messages are scripted
// with `prompter` before the call that raises them.
class SalesOrderTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // Without an account set for this engine there is no database to fill, so the rest of the
        // set-up is left out.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        foundation::OperatorContext& c = module().context();
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        // A store-wide discount that would be visible if it were applied by mistake: P01 would
        // then cost 9 instead of the 10 of a plain order or the 9.5 a member pays.
        c.storeDiscount = 90;
        c.defaultSettlement = QStringLiteral("1");
        c.defaultCustomer.clear();
        c.confirmBelowCost = false;
        addCustomer(kCustomer, QStringLiteral("王先生"), QStringLiteral("WXS"));
        // The member is inserted directly because the pricing test depends on two of the columns:
        // the price type 零售价 and the discount 95. All balances start at 0.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SYJG,SYZK,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,"
                                 "WLYE,LJXF,LJJF,SYJF) values (:bm,'张小梅','ZXM',2,'零售价',95,'T',0,0,0,0,0,0,0,0)"),
                  {{"bm", kMember}});
        // The two products differ where the tests need it: P01 may be discounted and has 20 in
        // stock, valued 120 at its cost of 6; P02 may not be discounted and is given no stock at
        // all.
        salesProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 6, 10, "T");
        salesProduct(QStringLiteral("P02"), QStringLiteral("电饭煲"), 60, 100, "F");
        setStock(kWarehouse, QStringLiteral("P01"), 20, 120);
    }
    // GoogleTest calls this even when `SetUp` returned early.
    void TearDown() override { verifyScriptsAndTearDown(); }

    // The product must exist before its sales columns can be updated, hence the insert first. The
    // wholesale price is nine tenths of the retail price, so 10 gives 9 and 100 gives 90, the
    // prices the wholesale part of the pricing test expects.
    void salesProduct(const QString& code, const QString& name, double cost, double retail, const char* discountable)
    {
        addProduct(code, name, cost, retail);
        db().exec(QStringLiteral("update BM_SP set PFJ=:pfj,JF_FLAG='T',DZ_FLAG=:dz,ZP_FLAG='F' where BM=:bm"),
                  {{"pfj", retail * 0.9}, {"dz", QString::fromLatin1(discountable)}, {"bm", code}});
    }

    /// A new order of the customer from warehouse 01, prepaid in cash when at all.
    void start(const QString& customer = kCustomer)
    {
        // Each call replaces the model, so a test that loops over cases works on a new order every
        // round, and a model reference taken before the call is no longer valid.
        m_model = std::make_unique<SalesOrderModel>();
        m_model->FormCreate();
        m_model->newDocument();
        m_model->setWarehouse(kWarehouse);
        m_model->PartnerStep(customer, false);
    }
    void addLine(const QString& product, double quantity) { fillLine(*m_model, product, quantity); }
    // Works on an unsaved order as well, since approval saves first and raises just this one
    // message. The assertion ends only this helper on failure, not the test that called it.
    void approve()
    {
        prompter.expectMessage(kNotice, kApproved);
        m_model->approve();
        ASSERT_TRUE(m_model->isApproved());
    }
    // Loads a stored order the way an operator does, by typing its number and leaving the box. A
    // test uses it to bring the model level with rows it changed by SQL.
    void reload(const QString& id)
    {
        m_model->numberTextChanged(id);
        m_model->leaveNumberBox();
    }

    // Reads the warehouse's stock row. A column name cannot be a bound value, so it is put into
    // the statement's text, while the product code is bound.
    double stock(const char* column, const char* product = "P01")
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM='01' and SPBM=:sp").arg(QLatin1String(column)),
                      {{"sp", QString::fromLatin1(product)}});
    }
    // Reads the balances of `kCustomer` whatever customer the current order has, so it is of no
    // use for an order of the member.
    double customer(const char* column)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)),
                      {{"bm", kCustomer}});
    }
    // Returns the raw value instead of a number because some checks must tell null from 0, as with
    // WJS for an order without a prepayment.
    QVariant stored(const char* column)
    {
        return db().scalar(QStringLiteral("select %1 from XDD_ZB where ID=:id").arg(QLatin1String(column)),
                           {{"id", m_model->currentNumber()}});
    }
    double orderLine(const char* column, int xh = 1)
    {
        return number(QStringLiteral("select %1 from XDD_MX where ID=:id and XH=:xh").arg(QLatin1String(column)),
                      {{"id", m_model->currentNumber()}, {"xh", xh}});
    }

    std::unique_ptr<SalesOrderModel> m_model;
};

TEST_P(SalesOrderTest, NewOrderIsCheckedAndSavedWithItsPrepayment)
{
    {
        // The server's clock on another day, which the order does not read.
        const testing_support::FixedClock otherDay(QDateTime(workingDate().addDays(5), QTime(10, 0)));
        // The order starts without a customer so that the first save has that refusal to give. The
        // clock is moved only inside this block, while the order is being created.
        start(QString());
    }
    EXPECT_EQ(m_model->date(), workingDate()) << "the order is dated by the working date";
    EXPECT_EQ(module().context().workingDate, workingDate());
    EXPECT_EQ(m_model->masterText(QStringLiteral("LX")), QStringLiteral("零售"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), QStringLiteral("1"));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZDZK")), 100);
    EXPECT_EQ(m_model->masterText(QStringLiteral("SH")), QStringLiteral("F"));

    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[客户]呢！"));
    EXPECT_FALSE(m_model->Save(false));
    m_model->PartnerStep(kCustomer, false);

    addLine(QStringLiteral("P01"), 10);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("DJ")), 10);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("DJ_LSJ")), 10);
    // WFSL follows the quantity typed: nothing has been delivered, so all 10 are outstanding.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("WFSL")), 10);
    addLine(QStringLiteral("P02"), 1);
    // The cell takes 0 and -1, and WFSL follows them; it is the save that refuses them. The row
    // must therefore be given a valid quantity before the order can be stored.
    for (const char* quantity : {"0", "-1"}) {
        SCOPED_TRACE(quantity);
        m_model->setLineText(1, QStringLiteral("SL"), QString::fromLatin1(quantity));
        EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("WFSL")), QString::fromLatin1(quantity).toDouble());
        prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
        EXPECT_FALSE(m_model->Save(false));
    }
    m_model->setLineText(1, QStringLiteral("SL"), QStringLiteral("2"));
    // 10 of P01 and 2 of P02 make 12 pieces, and 10 × 10 + 2 × 100 makes 300, the limit for the
    // prepayment below.
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZSL")), 12);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 300);
    EXPECT_EQ(m_model->footers().value(QStringLiteral("WFSL")), QStringLiteral("12.00"));

    // The prepayment: checked as a number, one cent above the total refused, the total saves.
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[预收]的值[abc]不是合法的数字！"));
    // Text that is no number is refused at once and the setter returns false, whereas 300.01 is a
    // valid number and is taken here. Only the save compares it with the total.
    EXPECT_FALSE(m_model->setMasterText(QStringLiteral("YJS"), QStringLiteral("abc")));
    EXPECT_TRUE(m_model->setMasterText(QStringLiteral("YJS"), QStringLiteral("300.01")));
    prompter.expectMessage(kNotice, QStringLiteral("[预收]不能大于[总合计]！"));
    EXPECT_FALSE(m_model->Save(false));
    m_model->setMasterText(QStringLiteral("YJS"), QStringLiteral("300"));
    // The prepayment is carried into the first settlement row. Choosing another method afterwards
    // changes that row's method and must leave its amount at 300.
    EXPECT_EQ(m_model->settlement().value(0, QStringLiteral("JSJE")).toDouble(), 300);
    m_model->setSettlementMethod(QStringLiteral("2"));
    EXPECT_EQ(m_model->settlement().value(0, QStringLiteral("JSJE")).toDouble(), 300);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model->Save(false));

    // The summary names the product of the first line only, although the order has two.
    EXPECT_EQ(stored("ZY").toString(), QStringLiteral("销售订货[矿泉水]"));
    EXPECT_EQ(stored("YJS").toDouble(), 300);
    EXPECT_EQ(
        number(QStringLiteral("select JSJE from XDD_JS where ID=:id and BM='2'"), {{"id", m_model->currentNumber()}}),
        300);
    EXPECT_EQ(orderLine("WFSL", 2), 2);
    // YFSL stays null, not 0, until something is delivered. It is read as a raw value because
    // `orderLine` returns a double, which cannot show the difference.
    EXPECT_TRUE(
        db().scalar(QStringLiteral("select YFSL from XDD_MX where ID=:id and XH=2"), {{"id", m_model->currentNumber()}})
            .isNull());
}

TEST_P(SalesOrderTest, LinesArePricedByTheOrderRules)
{
    // Set before the order is started, so that the new model works with this price column from its
    // first line.
    module().context().salesPriceColumn = QStringLiteral("YJ");
    start(kMember);
    // The stock picker of the warehouse for a sales order, with the member's price column.
    foundation::StockPickerOptions options;
    // The picker expectation is compared with the options the model passes: the price column LSJ
    // comes from the member's price type 零售价, not from the operator's setting.
    options.warehouse = kWarehouse;
    options.priceColumn = QStringLiteral("LSJ");
    options.kind = QStringLiteral("XDD");
    pickers.expectStockProducts(options, QStringList{QStringLiteral("P01"), QStringLiteral("P02")});
    m_model->chooseProducts();
    // Two products chosen give exactly two lines, with no empty line left over, unlike lines
    // copied from an earlier order.
    ASSERT_EQ(m_model->lines().rowCount(), 2);
    // The member's discount, not the lower store-wide one, on the discountable product only; a
    // product without stock in the warehouse is found all the same.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("ZK")), 95);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("YJ")), 10);
    // 95 percent of 10 is 9.5; the store-wide 90 would have given 9. P02 is not discountable and
    // keeps 100 percent and its full price of 100.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("DJ")), 9.5);
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("ZK")), 100);
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("DJ")), 100);
    // A product taken from the picker comes with a quantity of 1.
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("WFSL")), 1);

    // A typed discount needs a discountable line.
    prompter.expectMessage(kNotice, QStringLiteral("该商品不允许打折！"));
    m_model->setLineText(1, QStringLiteral("ZK"), QStringLiteral("90"));
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("ZK")), 100);

    // Another customer re-prices the lines by the sale type's column but leaves their discounts.
    m_model->setMasterValue(QStringLiteral("LX"), QStringLiteral("批发"));
    m_model->PartnerStep(kCustomer, false);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("ZK")), 95);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("YJ")), 9);
    // The wholesale price 9 with the kept discount of 95 gives 8.55, and P02 adds 90, so the total
    // is 98.55. These two values have no exact binary form, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(m_model->lineNumber(0, QStringLiteral("DJ")), 8.55);
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("DJ")), 90);
    EXPECT_DOUBLE_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 98.55);

    // Closing keeps the sale type for the next order; the order has no last-price box to keep.
    m_model->FormClose();
    // A second `IniFile` reads the file itself, which proves that closing wrote the value to disk
    // and did not just keep it in memory.
    foundation::IniFile reread;
    reread.load(foundation::defaultIni().path());
    EXPECT_EQ(reread.readString(QStringLiteral("XDD"), QStringLiteral("LX")), QStringLiteral("批发"));
    EXPECT_FALSE(reread.hasKey(QStringLiteral("XDD"), QStringLiteral("DJ")));
}

TEST_P(SalesOrderTest, ApprovalReservesStockAndBooksTheAdvanceReceived)
{
    // The text typed as prepayment and the amount approval must book for it. The empty text stands
    // for an order without a prepayment.
    const struct
    {
        const char* prepayment;
        double booked;
    } cases[] = {{"100", 100}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prepayment);
        start();
        addLine(QStringLiteral("P01"), 10);
        addLine(QStringLiteral("P02"), 3);
        m_model->setMasterText(QStringLiteral("YJS"), QString::fromLatin1(c.prepayment));
        approve();
        EXPECT_EQ(stored("SHR").toString(), QStringLiteral("系统管理员"));
        // Approval moves 10 into the reserved quantity and out of the available one, 20 - 10 = 10.
        // The book quantity and its value stay as they were, since no goods have left the
        // warehouse.
        EXPECT_EQ(stock("YDSL"), 10);
        EXPECT_EQ(stock("KYSL"), 10);
        EXPECT_EQ(stock("KCSL"), 20);
        EXPECT_EQ(stock("KCJE"), 120);
        // Nothing checks the available quantity: a product without stock goes below 0.
        EXPECT_EQ(stock("YDSL", "P02"), 3);
        EXPECT_EQ(stock("KYSL", "P02"), -3);
        // An advance of 100 raises YUSYE by 100 and lowers WLYE by the same amount.
        EXPECT_EQ(customer("YUSYE"), c.booked);
        EXPECT_EQ(customer("WLYE"), -c.booked);
        // Without a prepayment WJS is left null instead of 0. A null converts to 0, so the line
        // after this one holds in both cases and would not notice the difference by itself.
        EXPECT_EQ(stored("WJS").isNull(), c.booked == 0);
        EXPECT_EQ(stored("WJS").toDouble(), c.booked);
        EXPECT_EQ(orderLine("WFSL"), 10);
        EXPECT_EQ(m_model->customerBalances().advanceReceived, c.booked == 0 ? QString() : QStringLiteral("100.00"));

        // The un-approval hot key does what the button does.
        prompter.expectMessage(kNotice, kWithdrawn);
        EXPECT_TRUE(m_model->runHotKeyAction(502));
        EXPECT_FALSE(m_model->isApproved());
        // Un-approval has to bring each figure back to where it began. The second case uses the
        // same customer and products and would start from wrong figures otherwise.
        EXPECT_EQ(stock("YDSL"), 0);
        EXPECT_EQ(stock("KYSL"), 20);
        EXPECT_EQ(stock("YDSL", "P02"), 0);
        EXPECT_EQ(stock("KYSL", "P02"), 0);
        EXPECT_EQ(customer("YUSYE"), 0);
        EXPECT_EQ(customer("WLYE"), 0);
    }
}

TEST_P(SalesOrderTest, DeliveriesFromTheOrderReleaseItsReservation)
{
    // Stock is 20 in both cases, so 10 delivered leave 10 and 12 delivered leave 8. With the
    // reservation gone, available and book quantity are equal.
    const struct
    {
        const char* name;
        double delivered;
        double available;
        double book;
    } cases[] = {{"what was ordered", 10, 10, 10}, {"more than ordered", 12, 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setStock(kWarehouse, QStringLiteral("P01"), 20, 120);
        start();
        addLine(QStringLiteral("P01"), 10);
        approve();
        const QString order = m_model->currentNumber();
        ASSERT_EQ(stock("YDSL"), 10);

        SalesDeliveryModel delivery;
        delivery.FormCreate();
        delivery.newDocument();
        delivery.setWarehouse(kWarehouse);
        delivery.PartnerStep(kCustomer, false);
        pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XDD_ZB"), kCustomer, order);
        delivery.copyFrom(DeliverySource::SalesOrder);
        ASSERT_EQ(delivery.lines().rowCount(), 1);
        EXPECT_EQ(delivery.lineNumber(0, QStringLiteral("SL")), 10);
        // The line arrives with the 10 still outstanding, and a larger quantity may be typed over
        // it.
        delivery.setLineText(0, QStringLiteral("SL"), QString::number(c.delivered));
        prompter.expectMessage(kNotice, kApproved);
        delivery.approve();
        ASSERT_TRUE(delivery.isApproved());
        // The release stops at what the order reserved: delivering 12 against 10 leaves 0
        // reserved, not -2.
        EXPECT_EQ(stock("YDSL"), 0);
        EXPECT_EQ(stock("KYSL"), c.available);
        EXPECT_EQ(stock("KCSL"), c.book);
        EXPECT_EQ(orderLine("YFSL"), c.delivered);
        // The outstanding quantity is not cut off at 0: 12 delivered of 10 ordered leave -2 on the
        // order's line.
        EXPECT_EQ(orderLine("WFSL"), 10 - c.delivered);

        // While a delivery refers to the order, approved or not, the order stays approved.
        const QString refusal =
            QStringLiteral("该单已被销售出库单(") + delivery.currentNumber() + QStringLiteral(")引用，不能取消审核！");
        prompter.expectMessage(kNotice, refusal);
        m_model->unapprove();
        prompter.expectMessage(kNotice, kWithdrawn);
        delivery.unapprove();
        // Taking back the delivery restores the order's own reservation of 10 in both cases, also
        // after 12 were delivered, so 20 - 10 = 10 are available again.
        EXPECT_EQ(stock("YDSL"), 10);
        EXPECT_EQ(stock("KYSL"), 10);
        EXPECT_EQ(stock("KCSL"), 20);
        EXPECT_EQ(orderLine("YFSL"), 0);
        EXPECT_EQ(orderLine("WFSL"), 10);
        prompter.expectMessage(kNotice, refusal);
        m_model->unapprove();
        EXPECT_EQ(stored("SH").toString(), QStringLiteral("T"));

        prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), Answer::Yes);
        prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
        // Only deleting the delivery removes its reference to the order. After that the same
        // un-approval that was refused twice goes through and frees the stock.
        delivery.deleteDocument();
        prompter.expectMessage(kNotice, kWithdrawn);
        m_model->unapprove();
        EXPECT_EQ(stock("YDSL"), 0);
        EXPECT_EQ(stock("KYSL"), 20);
    }
}

TEST_P(SalesOrderTest, UnapprovalIsRefusedWhenBookedOrSettled)
{
    start();
    addLine(QStringLiteral("P01"), 10);
    m_model->setMasterText(QStringLiteral("YJS"), QStringLiteral("40"));
    approve();
    const QString id = m_model->currentNumber();
    // Refused as stored after loading (inside the un-approval), and as loaded.
    const struct
    {
        const char* update;
        const char* message;
    } cases[] = {
        {"update XDD_ZB set PZH='记-1' where ID=:id", "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"update XDD_ZB set EJS=15,WJS=25 where ID=:id", "该单已有其它相关结算记录，不能取消审核！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each round first clears the marks of the round before and loads the order in that state.
        // The update after the reload is made behind the model's back, so the first un-approval
        // starts from outdated data.
        db().exec(QStringLiteral("update XDD_ZB set PZH=null,EJS=null,WJS=40 where ID=:id"), {{"id", id}});
        reload(id);
        db().exec(QString::fromUtf8(c.update), {{"id", id}});
        prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：") + QString::fromUtf8(c.message));
        m_model->unapprove();
        // The second attempt gives the bare message without the failure prefix. No reload stands
        // between the two, so the first refusal has to leave the model holding the changed row.
        prompter.expectMessage(kNotice, QString::fromUtf8(c.message));
        m_model->unapprove();
        EXPECT_EQ(stored("SH").toString(), QStringLiteral("T"));
        EXPECT_EQ(stock("YDSL"), 10);
        EXPECT_EQ(customer("YUSYE"), 40);
    }
}

TEST_P(SalesOrderTest, ApprovalSavesBeforeItAsksForTheRight)
{
    start();
    addLine(QStringLiteral("P01"), 2);
    foundation::OperatorContext& c = module().context();
    // Another operator whose rights do not include approval of this document. The refusal is the
    // only message scripted, so the save that precedes it must succeed without one.
    c.loginName = QStringLiteral("liming");
    c.documentRights = QStringLiteral("'XDD1','XDD2'");
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model->approve();
    EXPECT_EQ(stored("ZSL").toDouble(), 2);
    EXPECT_EQ(stored("SH").toString(), QStringLiteral("F"));
    EXPECT_EQ(stock("YDSL"), 0);
    EXPECT_FALSE(m_model->hasUnsavedChanges());
}

TEST_P(SalesOrderTest, LinesFromAnEarlierOrderAndTheOutputTitles)
{
    db().exec(
        QStringLiteral("insert into XDD_ZB (ID,RQ,DWBM,CKBM,SH) values ('X1','2026-12-01 00:00:00',:dw,'01','T')"),
        {{"dw", kCustomer}});
    // The source line has 5 of its 8 delivered and 3 outstanding, to show that a copy does not
    // take over the delivery progress. Its amount is 8 × 9 = 72.
    db().exec(QStringLiteral("insert into XDD_MX (ID,XH,SPBM,SPMC,SL,YJ,ZK,DJ,DJ_LSJ,JE,RT,SE,HJ,ZP,DZ,JF,YFSL,WFSL) "
                             "values ('X1',1,'P01','矿泉水',8,10,90,9,10,72,0,0,72,'F','T','T',5,3)"));
    start();
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XDD_ZB"), kCustomer,
                                 QStringLiteral("X1"));
    m_model->copyFromOrder();
    // The empty line that was current stays until the save removes it.
    ASSERT_EQ(m_model->lines().rowCount(), 2);
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("SL")), 8);
    // The copied line is a new demand: all 8 are outstanding and nothing is delivered, whatever
    // the source order had reached. Price, discount and amount are taken over.
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("WFSL")), 8);
    EXPECT_TRUE(m_model->lines().value(1, QStringLiteral("YFSL")).isNull());
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("ZK")), 90);
    EXPECT_EQ(m_model->lineNumber(1, QStringLiteral("JE")), 72);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 72);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model->Save(false));
    EXPECT_EQ(number(QStringLiteral("select count(*) from XDD_MX where ID=:id"), {{"id", m_model->currentNumber()}}),
              1);
    EXPECT_EQ(orderLine("WFSL"), 8);

    // Printed with the lines' total as the amount (there is no prepayment); exported under the
    // customer's name.
    foundation::PrintJob job;
    m_model->preparePrintJob(job, foundation::ResolvedFormat());
    EXPECT_EQ(job.variable(QStringLiteral("TITLE")),
              module().context().companyShortName + QStringLiteral("销售订货单"));
    EXPECT_EQ(job.variable(QStringLiteral("DX")), foundation::MoneyToChinese(72));
    EXPECT_EQ(m_model->exportTitle(), module().context().companyName + QStringLiteral("销售订货单-王先生"));
}

TEST_P(SalesOrderTest, SalesHistoryShowsTheCustomersLatestSalesOfTheProduct)
{
    // Twelve deliveries, two more than the history shows. Dividing `i` by 2 puts neighbours on the
    // same date, as S10 and S11 on 6 December, which makes the order by number within a date
    // visible. The padded numbers sort as text in the same order as by value.
    for (int i = 1; i <= 12; ++i) {
        const QString id = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        db().exec(QStringLiteral("insert into XSD_ZB (ID,RQ,DWBM,JBRMC,SH) values (:id,:rq,:dw,'李明','T')"),
                  {{"id", id}, {"rq", QDateTime(QDate(2026, 12, 1).addDays(i / 2), QTime(0, 0))}, {"dw", kCustomer}});
        db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,SL,DJ,JE) values (:id,1,'P01',:sl,10,:je)"),
                  {{"id", id}, {"sl", i}, {"je", i * 10}});
    }
    start(QString());
    addLine(QStringLiteral("P01"), 1);
    EXPECT_EQ(m_model->salesHistory().rowCount(), 0) << "no customer yet";
    EXPECT_TRUE(m_model->stockQuantity().isEmpty());

    // Entering the customer must refresh the history of the line that is already current; no line
    // is selected again here.
    m_model->PartnerStep(kCustomer, false);
    foundation::DataSet& history = m_model->salesHistory();
    ASSERT_EQ(history.rowCount(), 10);
    // Newest date first, then the higher delivery number.
    const char* expected[] = {"S12", "S11", "S10", "S09", "S08"};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(history.value(row, QStringLiteral("ID")).toString(), QLatin1String(expected[row]));
    EXPECT_EQ(history.value(0, QStringLiteral("JBRMC")).toString(), QStringLiteral("李明"));
    EXPECT_EQ(m_model->stockQuantity(), QStringLiteral("20.00"));

    // A line without a product empties the history; the stock box keeps its text.
    m_model->setCurrentLine(m_model->appendLine());
    EXPECT_EQ(m_model->salesHistory().rowCount(), 0);
    EXPECT_EQ(m_model->stockQuantity(), QStringLiteral("20.00"));
}

// The generator makes the engine part of each test's name, so a failure tells which database it
// happened on.
INSTANTIATE_TEST_SUITE_P(Engines, SalesOrderTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
