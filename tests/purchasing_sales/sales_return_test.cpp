// The sales return on both engines, through its headless model: the customer step with its fixed
// term, the checks of refunds, card method and gift lines, the reference to a delivery, and approval
// back into stock at sales cost with the payable and the member account, the card refund included,
// whose withdrawal is refused once the card no longer covers it.

#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/sales_return.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>
#include <memory>

using foundation::DbKind;
using purchasing_sales::SalesReturnModel;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

// The models' messages are matched against this title, so the full-width colon at its end is part
// of what the tests compare.
const QString kNotice = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("01");
const QString kMember = QStringLiteral("20001");
const QString kCustomer = QStringLiteral("30002");
// The settlement code of the stored-value card. The code is not the type: selecting "3" sets
// JSFSLX to 2 on the document.
const QString kCard = QStringLiteral("3");

// Each test starts from the same seeded account set and opens a return through start(). Expected
// balances are worked out from the figures in SetUp, so changing a seed value there means
// recalculating them.
class SalesReturnTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // Without an account set there is nothing to seed, so the setup ends before it touches the
        // database.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // The context is taken by reference and filled before start() creates a model. With no tax
        // and a discount of 100, an amount is simply quantity times price, so 3 pieces at 20 make
        // 60. At 10 per point, 80 earns 8 points.
        foundation::OperatorContext& c = module().context();
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        c.storeDiscount = 100;
        c.amountPerPoint = 10;
        c.defaultSettlement = QStringLiteral("1");
        c.defaultCustomer.clear();
        addCustomer(kCustomer, QStringLiteral("王先生"), QStringLiteral("WXS"));
        // 45 credit days differ on purpose from the return's fixed 30, so a term taken from the
        // customer would show up in the first test.
        db().exec(QStringLiteral("update BM_WLDW set XYTS=45 where BM=:bm"), {{"bm", kCustomer}});
        // The member's figures agree with each other: 220 charged less 200 spent leaves 20 on the
        // card, the same 20 stands in YUSYE, and WLYE carries it as -20.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,LJXF,"
                                 "LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values (:bm,'张小梅','ZXM',2,"
                                 "'零售价',100,20,0,0,0,-20,500,990,0,990,220,200,20,'01','T')"),
                  {{"bm", kMember}});
        addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 10, 20);
        db().exec(QStringLiteral("update BM_SP set JF_FLAG='T',DZ_FLAG='T',ZP_FLAG='F' where BM='P01'"));
        // Seven pieces worth 70 give an average cost of 10. A return valued at 10 apiece therefore
        // leaves CBJJ unchanged.
        setStock(kWarehouse, QStringLiteral("P01"), 7, 70);
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A new return of the customer into warehouse 01, refunded in cash.
    void start(const QString& customer)
    {
        // A repeated call replaces the earlier model, which is destroyed only after the new one
        // has been constructed. SaveChecks relies on this to begin every case with a fresh
        // document.
        m_model = std::make_unique<SalesReturnModel>();
        m_model->FormCreate();
        m_model->newDocument();
        m_model->setWarehouse(kWarehouse);
        m_model->PartnerStep(customer, false);
    }
    void addLine(const QString& product, double quantity) { fillLine(*m_model, product, quantity); }

    // The column goes into the statement as text because an identifier cannot be bound as a
    // parameter. Pass only fixed column names.
    double stock(const char* column)
    {
        return number(
            QStringLiteral("select %1 from KC_KCDTB where CKBM='01' and SPBM='P01'").arg(QLatin1String(column)));
    }
    double partnerNumber(const char* column, const QString& code)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)), {{"bm", code}});
    }

    std::unique_ptr<SalesReturnModel> m_model;
};

// Follows a partly refunded return through approval and back: 3 pieces at 20 are worth 60, 20 is
// paid out, and the remaining 40 becomes a debt to the customer.
TEST_P(SalesReturnTest, ApprovalPutsGoodsBackAtSalesCostAndOwesTheRestToTheCustomer)
{
    start(kCustomer);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("FKQX")), 30) << "whatever the customer's credit days";
    addLine(QStringLiteral("P01"), 3);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("CBJJ")), 10);
    // Cost is kept apart from the sales amount: 3 pieces at 10 make 30, and it is this 30, not the
    // 60, that raises the stock value from 70 to 100.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("XSCB")), 30);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 60);
    // Entering the refund must also update the unpaid rest, 60 - 20 = 40, and the amount in the
    // first settlement row.
    m_model->setMasterText(QStringLiteral("XJS"), QStringLiteral("20"));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("WJS")), 40);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("EJS")), 20);
    EXPECT_EQ(m_model->settlement().value(0, QStringLiteral("JSJE")).toDouble(), 20);

    // The message is announced before the call because approve() raises it while running.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    m_model->approve();
    ASSERT_TRUE(m_model->isApproved());
    EXPECT_EQ(stock("KCSL"), 10);
    EXPECT_EQ(stock("KYSL"), 10);
    EXPECT_EQ(stock("KCJE"), 100);
    EXPECT_EQ(stock("CBJJ"), 10);
    // The unpaid 40 raises the payable, and the overall balance moves the other way, to -40.
    EXPECT_EQ(partnerNumber("YINFYE", kCustomer), 40);
    EXPECT_EQ(partnerNumber("WLYE", kCustomer), -40);
    // The query has no condition, so it relies on this return being the only one in the table. Ten
    // characters keep just the date, whatever time part the engine adds.
    EXPECT_EQ(text(QStringLiteral("select FKQZ from XTD_ZB")).left(10),
              m_model->date().addDays(30).toString(QStringLiteral("yyyy-MM-dd")));

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model->unapprove();
    EXPECT_FALSE(m_model->isApproved());
    EXPECT_EQ(stock("KCSL"), 7);
    EXPECT_EQ(stock("KCJE"), 70);
    EXPECT_EQ(partnerNumber("YINFYE", kCustomer), 0);
}

// Refunds a member in full to the card, then withdraws the approval twice: once with too little on
// the card, once with enough.
TEST_P(SalesReturnTest, CardRefundRaisesTheCardAndItsWithdrawalNeedsTheBalanceBack)
{
    start(kMember);
    m_model->setSettlementMethod(kCard);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("JSFSLX")), 2);
    addLine(QStringLiteral("P01"), 4);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 80);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("BCJF")), 8);
    m_model->setMasterText(QStringLiteral("XJS"), QStringLiteral("80"));

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    m_model->approve();
    ASSERT_TRUE(m_model->isApproved());
    EXPECT_EQ(stock("KCSL"), 11);
    // Purchases and points are taken back by the returned amount: 500 - 80 = 420 and 990 - 8 =
    // 982.
    EXPECT_EQ(partnerNumber("LJXF", kMember), 420);
    EXPECT_EQ(partnerNumber("LJJF", kMember), 982);
    // The 80 is booked as spending undone, not as a new charge: the balance rises from 20 to 100
    // while CARD_XF falls from 200 to 120.
    EXPECT_EQ(partnerNumber("CARD_YE", kMember), 100);
    EXPECT_EQ(partnerNumber("CARD_XF", kMember), 120);
    EXPECT_EQ(partnerNumber("YUSYE", kMember), 100);
    EXPECT_EQ(partnerNumber("YINFYE", kMember), 0) << "refunded in full";

    // The member has spent the card down since.
    db().exec(QStringLiteral("update BM_WLDW set CARD_YE=50,YUSYE=50 where BM=:bm"), {{"bm", kMember}});
    // Withdrawal has to take the 80 back off the card, and 50 does not cover it.
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：张小梅(20001)的卡中没有足够的金额支付！"));
    m_model->unapprove();
    // A refused withdrawal must leave no partial reversal, so the document, stock, purchases and
    // card balance are all checked for their approved state.
    EXPECT_TRUE(m_model->isApproved());
    EXPECT_EQ(text(QStringLiteral("select SH from XTD_ZB")), QStringLiteral("T"));
    EXPECT_EQ(stock("KCSL"), 11);
    EXPECT_EQ(partnerNumber("LJXF", kMember), 420);
    EXPECT_EQ(partnerNumber("CARD_YE", kMember), 50);

    // With 100 back on the card the same withdrawal succeeds and restores the seeded figures, the
    // card ending at 100 - 80 = 20.
    db().exec(QStringLiteral("update BM_WLDW set CARD_YE=100,YUSYE=100 where BM=:bm"), {{"bm", kMember}});
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model->unapprove();
    EXPECT_FALSE(m_model->isApproved());
    EXPECT_EQ(stock("KCSL"), 7);
    EXPECT_EQ(partnerNumber("LJXF", kMember), 500);
    EXPECT_EQ(partnerNumber("LJJF", kMember), 990);
    EXPECT_EQ(partnerNumber("CARD_YE", kMember), 20);
}

TEST_P(SalesReturnTest, SaveChecks)
{
    // An empty message means that the save is expected to succeed; otherwise it must fail with
    // exactly that text.
    struct Case
    {
        const char* name;
        QString customer;
        QString method;
        const char* quantity;
        bool gift;
        const char* refunded;
        QString message;
    };
    // Five pieces at 20 make 100 due, so 100 is the highest refund accepted and 100.01 the first
    // one refused. The last two cases differ only in the gift mark, which alone excuses a zero
    // quantity.
    const Case cases[] = {
        {"refund above the amount due", kCustomer, QStringLiteral("1"), "5", false, "100.01",
         QStringLiteral("[本次现付]不能大于[应付]！")},
        {"refund of the whole amount", kCustomer, QStringLiteral("1"), "5", false, "100", QString()},
        {"card method for an ordinary customer", kCustomer, kCard, "5", false, "0",
         QStringLiteral("普通客户不能使用[储值卡]结算方式！")},
        {"card method for a member", kMember, kCard, "5", false, "0", QString()},
        {"gift line without quantity", kCustomer, QStringLiteral("1"), "0", true, "0", QString()},
        {"line without quantity", kCustomer, QStringLiteral("1"), "0", false, "0",
         QStringLiteral("当前行的[数量]还没有填写呢！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.customer);
        m_model->setSettlementMethod(c.method);
        addLine(QStringLiteral("P01"), 5);
        if (c.gift)
            m_model->setLineValue(0, QStringLiteral("ZP"), QStringLiteral("T"));
        // The line is first filled with 5 pieces and then overwritten with the quantity of the
        // case, so a zero is tested on an otherwise complete line.
        m_model->setLineText(0, QStringLiteral("SL"), QString::fromLatin1(c.quantity));
        m_model->setMasterText(QStringLiteral("XJS"), QString::fromLatin1(c.refunded));
        if (!c.message.isEmpty())
            prompter.expectMessage(kNotice, c.message);
        EXPECT_EQ(m_model->Save(true), c.message.isEmpty());
        // Checked inside the loop so that a message that never appeared is reported under its own
        // case.
        prompter.verifyAllUsed();
    }
}

// Contrasts the step called by code, which silently keeps the customer when nothing matches, with
// typed input, which reports the miss and clears the field.
TEST_P(SalesReturnTest, CustomerStepOfTheReturn)
{
    start(kCustomer);
    // A programmatic step that finds nobody changes nothing; the return creates no walk-in customer.
    m_model->PartnerStep(QStringLiteral("99999"), false);
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kCustomer);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的客户！"));
    m_model->setMasterText(QStringLiteral("DWBM"), QStringLiteral("99999"));
    EXPECT_TRUE(m_model->masterText(QStringLiteral("DWBM")).isEmpty());
    // The member is found by the short code stored in JP, and the field then holds the real
    // customer code.
    m_model->setMasterText(QStringLiteral("DWBM"), QStringLiteral("ZXM"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kMember);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), QStringLiteral("1")) << "the return presets no card";
    EXPECT_EQ(number(QStringLiteral("select count(*) from BM_WLDW where DWLX=3")), 1);
}

// The delivery's price of 18 and cost of 9 differ from today's 20 and 10, so values looked up
// afresh instead of copied would fail the checks.
TEST_P(SalesReturnTest, ReferenceCopiesTheDeliveryAsStored)
{
    const QDateTime day(QDate(2026, 12, 1), QTime(0, 0));
    db().exec(
        QStringLiteral("insert into XSD_ZB (ID,RQ,CKBM,DWBM,DWMC,JBRBM,SH) values "
                       "('XSD-1',:rq,'01',:dw,'张小梅','0000','T'),('XSD-2',:rq,'01','40404','已删客户','0000','T')"),
        {{"rq", day}, {"dw", kMember}});
    // The second delivery names customer 40404, who has no row in BM_WLDW.
    db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,SPMC,SL,YJ,ZK,DJ,JE,RT,SE,HJ,CBJJ,ZP,DZ,JF) values "
                             "('XSD-1',1,'P01','矿泉水',2,20,90,18,36,0,0,36,9,'F','T','T'),"
                             "('XSD-2',1,'P01','矿泉水',1,20,100,20,20,0,0,20,9,'F','T','T')"));
    start(kCustomer);

    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XSD_ZB"), kCustomer,
                                 QStringLiteral("XSD-2"));
    prompter.expectMessage(kNotice, QStringLiteral("参考单据中的客户不存在！"));
    m_model->copyFromDelivery();
    // The header is already taken over when the missing customer is reported, but no lines follow.
    // The next picker call is therefore expected with 40404 as its customer.
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), QStringLiteral("40404"));
    EXPECT_TRUE(m_model->lines().value(0, QStringLiteral("SPBM")).toString().isEmpty());

    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XSD_ZB"), QStringLiteral("40404"),
                                 QStringLiteral("XSD-1"));
    m_model->copyFromDelivery();
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kMember);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    ASSERT_EQ(m_model->lines().rowCount(), 1) << "the empty line is filled first";
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("DJ")), 18);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("ZK")), 90);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("JE")), 36);
    // Two pieces at the delivery's own cost of 9 make 18; the current stock cost would give 20.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("XSCB")), 18);
    // The discount amount is the gap between original and actual price over the quantity: (20 -
    // 18) * 2 = 4.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("ZKJE")), 4);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 36);
}

// Runs every test above once per engine, with the engine in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, SalesReturnTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
