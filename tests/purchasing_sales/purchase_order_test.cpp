// The purchase order on both engines, through its headless model: a new order's defaults, checks
// and save with its prepayment; approval that moves only the supplier's advance paid; the refusals
// of un-approval, among them a receipt taken from the order; lines from an earlier order, a
// replenishment request and the suggestions; the outstanding quantities; the product panel; the
// supplier's last price; and the terminated flag of an approved order.

#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/order_suggestions.h"
#include "purchasing_sales/purchase_order.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using purchasing_sales::PurchaseOrderModel;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kSupplier = QStringLiteral("S01");

// The order is driven without a window, through m_model. Stored results are read back by SQL, so
// the tests check what reached the database and not just what the model holds.
class PurchaseOrderTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // Lines start without tax; the one test that needs a rate sets 10 itself later on.
        module().context().defaultTaxRate = 0;
        addSupplierAndProducts(kSupplier);
        m_model.FormCreate();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A new order of the supplier, paid in cash, without lines yet.
    QString startOrder()
    {
        m_model.newDocument();
        // The supplier is entered as typed text, which runs the same step as a user's entry.
        // Supplier and settlement method are both needed, as Save refuses an order without either.
        m_model.PartnerStep(kSupplier, true);
        m_model.setSettlementMethod(QStringLiteral("1"));
        return m_model.currentNumber();
    }

    void addLine(const QString& product, double quantity) { fillLine(m_model, product, quantity); }

    void approve()
    {
        // The message is queued before the call that shows it. The ASSERT below leaves only this
        // helper when it fails; the calling test goes on with its next statement.
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        m_model.approve();
        ASSERT_TRUE(m_model.isApproved());
    }

    void reload(const QString& id)
    {
        // Loads an order the way a user does, by typing its number and leaving the box. This is
        // how the model gets to see rows that a test changed or inserted by SQL.
        m_model.numberTextChanged(id);
        m_model.leaveNumberBox();
    }

    QVariant stored(const char* column, const QString& id)
    {
        // Handed back as a QVariant so that a test can tell null from 0, which matters for WJS.
        return db().scalar(QStringLiteral("select %1 from DHD_ZB where ID=:id").arg(QLatin1String(column)),
                           {{"id", id}});
    }
    double advancePaid()
    {
        // The running balance on the supplier's record, not the amount of one order.
        return number(QStringLiteral("select YUFYE from BM_WLDW where BM=:bm"), {{"bm", kSupplier}});
    }

    void insertReceipt(const QString& id, const QDate& day, const QString& product, double quantity, double price)
    {
        // The receipt is stored unapproved, so wherever it has an effect below, approval is not
        // asked for.
        db().exec(
            QStringLiteral("insert into RKD_ZB (ID,RQ,DWBM,DWMC,JBRMC,SH) values (:id,:rq,:dw,'华丰食品','李明','F')"),
            {{"id", id}, {"rq", QDateTime(day, QTime(0, 0))}, {"dw", kSupplier}});
        // No discount and no tax: the four prices are the same, and both amounts are quantity
        // times price.
        db().exec(QStringLiteral("insert into RKD_MX (ID,XH,SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ) "
                                 "values (:id,1,:sp,:sl,:p1,:p2,100,:p3,:p4,:je,0,0,:hj)"),
                  {{"id", id},
                   {"sp", product},
                   {"sl", quantity},
                   {"p1", price},
                   {"p2", price},
                   {"p3", price},
                   {"p4", price},
                   {"je", quantity * price},
                   {"hj", quantity * price}});
    }

    PurchaseOrderModel m_model;
};

TEST_P(PurchaseOrderTest, NewOrderIsCheckedSavedAndRemembersItsDeliveryTexts)
{
    // Set by hand, as if an earlier order had left them; newDocument() proposes them.
    m_model.rememberedPlace = QStringLiteral("城东门店");
    m_model.rememberedContact = QStringLiteral("张三");
    m_model.newDocument();
    const QString id = m_model.currentNumber();
    EXPECT_EQ(m_model.masterText(QStringLiteral("DHDD")), QStringLiteral("城东门店"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("LXR")), QStringLiteral("张三"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("ZZ")), QStringLiteral("F"));
    // A first order proposes delivery 30 days after the working date.
    EXPECT_EQ(m_model.deliveryDate(), workingDate().addDays(30));

    // The supplier is asked for before the settlement method. Both come before the lines are
    // looked at, as the order has no product yet.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[供货商]呢！"));
    EXPECT_FALSE(m_model.Save(false));
    m_model.PartnerStep(kSupplier, true);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[结算方式]呢！"));
    EXPECT_FALSE(m_model.Save(false));
    m_model.setSettlementMethod(QStringLiteral("1"));

    addLine(QStringLiteral("P01"), 10);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("ZK")), 100);
    // Nothing has arrived on a new line, so the outstanding quantity equals the ordered one.
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("WDSL")), 10);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("LSJ")), 8);
    addLine(QStringLiteral("P02"), 4);
    // A line passes only with a quantity above 0.
    for (const char* quantity : {"0", "-1"}) {
        SCOPED_TRACE(quantity);
        m_model.setLineText(1, QStringLiteral("SL"), QString::fromLatin1(quantity));
        prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
        EXPECT_FALSE(m_model.Save(false));
    }
    // Back to a valid quantity; the totals below and the later save need it.
    m_model.setLineText(1, QStringLiteral("SL"), QStringLiteral("4"));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZSL")), 14);
    // 10 × 5 + 4 × 2.5 = 60, the limit for the prepayment checked next.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZHJ")), 60);
    EXPECT_EQ(m_model.footers().value(QStringLiteral("WDSL")), QStringLiteral("14.00"));

    // The prepayment: one cent above the total is refused, the total itself saves.
    EXPECT_TRUE(m_model.setMasterText(QStringLiteral("YJS"), QStringLiteral("60.01")));
    prompter.expectMessage(kNotice, QStringLiteral("[预付]不能大于[总合计]！"));
    // The amount is accepted while typing, as setMasterText returned true, and is only compared
    // with the total when saving. 60.01 fails and 60 passes, so the limit itself is allowed.
    EXPECT_FALSE(m_model.Save(false));
    m_model.setMasterText(QStringLiteral("YJS"), QStringLiteral("60"));
    // The settlement line follows the prepayment, so its amount need not be entered a second time.
    EXPECT_EQ(m_model.settlement().value(0, QStringLiteral("JSJE")).toDouble(), 60);
    // Only the place is changed before saving. Afterwards the new place and the old contact must
    // be remembered, which shows that the two are taken from the saved order one by one.
    m_model.setMasterText(QStringLiteral("DHDD"), QStringLiteral("城西仓库"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model.Save(false));

    // The order has two products, and the summary names the first.
    EXPECT_EQ(stored("ZY", id).toString(), QStringLiteral("采购订货[矿泉水]"));
    EXPECT_EQ(foundation::toDateTime(stored("JHRQ", id)).date(), workingDate().addDays(30));
    EXPECT_EQ(stored("YJS", id).toDouble(), 60);
    EXPECT_EQ(number(QStringLiteral("select JSJE from DHD_JS where ID=:id"), {{"id", id}}), 60);
    EXPECT_EQ(number(QStringLiteral("select WDSL from DHD_MX where ID=:id and XH=2"), {{"id", id}}), 4);

    // The texts of the last saved order are proposed to the next one, in this window and the next.
    EXPECT_EQ(m_model.rememberedPlace, QStringLiteral("城西仓库"));
    // Closing the form hands the texts over to the next window; a second model finds them in
    // FormCreate.
    m_model.FormClose();
    PurchaseOrderModel next;
    next.FormCreate();
    EXPECT_EQ(next.rememberedPlace, QStringLiteral("城西仓库"));
    EXPECT_EQ(next.rememberedContact, QStringLiteral("张三"));
}

TEST_P(PurchaseOrderTest, ApprovalMovesOnlyTheSuppliersAdvancePaid)
{
    const struct
    {
        const char* prepayment;
        double booked;
    } cases[] = {{"20", 20}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prepayment);
        const QString id = startOrder();
        addLine(QStringLiteral("P01"), 10);
        // The prepayment of 20 stays below the order's total of 50, so the approval's save accepts
        // it.
        m_model.setMasterText(QStringLiteral("YJS"), QString::fromLatin1(c.prepayment));
        approve();
        EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("T"));
        // The balance is compared as a whole, not as a difference. That works because each pass
        // takes its approval back and returns the balance to 0 for the next.
        EXPECT_EQ(advancePaid(), c.booked);
        // Outstanding is the prepayment, or nothing at all without one.
        EXPECT_EQ(stored("WJS", id).isNull(), c.booked == 0);
        // A null reads as 0 here; the check before it is what tells null from a stored 0.
        EXPECT_EQ(stored("WJS", id).toDouble(), c.booked);
        // An approved order must leave no row in KC_KCDTB.
        EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB")), 0);

        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        m_model.unapprove();
        EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("F"));
        EXPECT_EQ(advancePaid(), 0);
    }
}

TEST_P(PurchaseOrderTest, UnapprovalRefusals)
{
    const QString id = startOrder();
    addLine(QStringLiteral("P01"), 10);
    m_model.setMasterText(QStringLiteral("YJS"), QStringLiteral("20"));
    approve();

    // A receipt taken from the order, approved or not, keeps it approved.
    insertReceipt(QStringLiteral("R0001"), workingDate(), QStringLiteral("P01"), 3, 5);
    // The link to the order is what counts: insertReceipt stores the receipt unapproved, and still
    // it blocks the un-approval. The message names its number.
    db().exec(QStringLiteral("update RKD_ZB set ID_DHD=:id where ID='R0001'"), {{"id", id}});
    prompter.expectMessage(kNotice, QStringLiteral("该单已被采购入库单(R0001)引用，不能取消审核！"));
    m_model.unapprove();
    EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("T"));
    EXPECT_EQ(advancePaid(), 20);
    // Otherwise the reference would go on refusing, and the cases below would get the receipt's
    // message instead of their own.
    db().exec(QStringLiteral("delete from RKD_ZB where ID='R0001'"));

    // Booked, and paid in part since: refused as stored after loading, and as loaded.
    const struct
    {
        // The first sets PZH, as on a booked order; the second settles 15 of the 20 and leaves 5.
        const char* update;
        const char* message;
    } cases[] = {
        {"update DHD_ZB set PZH='记-1' where ID=:id", "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"update DHD_ZB set EJS=15,WJS=5 where ID=:id", "该单已有其它相关结算记录，不能取消审核！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts from the state the approval left, with the whole 20 outstanding;
        // without this the first case's PZH would still be there in the second.
        db().exec(QStringLiteral("update DHD_ZB set PZH=null,EJS=null,WJS=20 where ID=:id"), {{"id", id}});
        reload(id);
        // Changed behind the model's back after loading, so the model still believes that nothing
        // stands in the way.
        db().exec(QString::fromUtf8(c.update), {{"id", id}});
        prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：") + QString::fromUtf8(c.message));
        // This first attempt passes the check on the loaded values and fails on the stored ones,
        // so its message carries the failure prefix.
        m_model.unapprove();
        prompter.expectMessage(kNotice, QString::fromUtf8(c.message));
        // No reload in between, yet the reason now comes without the prefix: after the failed
        // attempt the model holds the stored values and refuses before it tries.
        m_model.unapprove();
        EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("T"));
        // Neither attempt may have moved the advance paid, so a failed un-approval leaves no
        // half-done booking.
        EXPECT_EQ(advancePaid(), 20);
    }
}

TEST_P(PurchaseOrderTest, ApprovalSavesBeforeItAsksForTheRight)
{
    const QString id = startOrder();
    addLine(QStringLiteral("P01"), 2);
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("liming");
    // The approval right is not among these, so approve() must stop after its save.
    c.documentRights = QStringLiteral("'DHD1','DHD2'");
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model.approve();
    // The order was never saved by the test itself; finding it stored shows that approve() saved
    // it before refusing.
    EXPECT_EQ(number(QStringLiteral("select ZSL from DHD_ZB where ID=:id"), {{"id", id}}), 2);
    EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("F"));
    EXPECT_FALSE(m_model.hasUnsavedChanges());
}

TEST_P(PurchaseOrderTest, LinesFromAnEarlierOrderAndAReplenishmentRequest)
{
    db().exec(QStringLiteral("insert into DHD_ZB (ID,RQ,DWBM,SH) values ('D1','2026-12-01 00:00:00','S01','T')"));
    // The price of 6 differs from the product's 5, and 5 of the 12 have arrived. The copy must
    // keep the first and forget the second.
    db().exec(QStringLiteral("insert into DHD_MX (ID,XH,SPBM,SPMC,SL,YDSL,WDSL,YJ,ZK,DJ,JE,RT,SE,HJ) values "
                             "('D1',1,'P01','矿泉水',12,5,7,6,100,6,72,0,0,72)"));
    db().exec(QStringLiteral("insert into BHD_ZB (ID,RQ,SH) values ('B1','2026-12-02 00:00:00','T')"));
    // P02 stands in two lines of 3 and 4 and comes before P01, so the copy has to sum them and
    // sort by product.
    db().exec(
        QStringLiteral("insert into BHD_MX (ID,XH,SPBM,SL) values ('B1',1,'P02',3),('B1',2,'P01',2),('B1',3,'P02',4)"));
    // P02's tracking price differs from its purchase price of 2.5; P01 has none set here and falls
    // back to its 5.
    db().exec(QStringLiteral("update BM_SP set GZJ=2.8 where BM='P02'"));
    startOrder();

    // An earlier order's amounts are copied as they are; everything is outstanding again.
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("DHD_ZB"), kSupplier,
                                 QStringLiteral("D1"));
    m_model.copyFromOrder();
    ASSERT_EQ(m_model.lines().rowCount(), 1);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("SL")), 12);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("WDSL")), 12);
    // The arrived quantity belongs to the old order and is left empty; the outstanding one starts
    // at the full 12 again.
    EXPECT_TRUE(m_model.lines().value(0, QStringLiteral("YDSL")).isNull());
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 72);
    // D1's line was stored without an LSJ, so the 8 must come from the product record.
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("LSJ")), 8);

    // A request: one line per product with the summed quantity, at the tracking or purchase price
    // and the account set's tax rate.
    module().context().defaultTaxRate = 10;
    // The partner is expected to be empty: a request is not tied to a supplier, unlike the earlier
    // order above.
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("BHD_ZB"), QString(),
                                 QStringLiteral("B1"));
    m_model.copyFromReplenishmentRequest();
    ASSERT_EQ(m_model.lines().rowCount(), 3);
    const struct
    {
        // The totals include the 10 % tax: 2 × 5 × 1.1 = 11 and 7 × 2.8 × 1.1 = 21.56.
        const char* product;
        double quantity;
        double price;
        double total;
    } expected[] = {{"P01", 2, 5, 11}, {"P02", 7, 2.8, 21.56}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].product);
        // Row 0 holds the line copied from the earlier order, so the request's lines start at 1.
        const int row = i + 1;
        EXPECT_EQ(m_model.lines().value(row, QStringLiteral("SPBM")).toString(), QLatin1String(expected[i].product));
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("SL")), expected[i].quantity);
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("WDSL")), expected[i].quantity);
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("DJ")), expected[i].price);
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("RT")), 10);
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("ZK")), 100);
        // Compared with a tolerance because 21.56 has no exact binary form and may differ in the
        // last digit after the calculation.
        EXPECT_DOUBLE_EQ(m_model.lineNumber(row, QStringLiteral("HJ")), expected[i].total);
    }
    EXPECT_EQ(m_model.lines().value(2, QStringLiteral("SPMC")).toString(), QStringLiteral("方便面"));
    // 12 from the earlier order, 2 and 7 from the request.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZSL")), 21);
    EXPECT_EQ(m_model.currentLine(), 0);
}

TEST_P(PurchaseOrderTest, ConfirmedSuggestionsBecomeLines)
{
    db().exec(QStringLiteral("update BM_SP set MIN_KC=10,MAX_KC=30 where BM='P01'"));
    // Below the minimum of 10, so the order fills up to the maximum: 30 - 4 = 26.
    setStock(QStringLiteral("01"), QStringLiteral("P01"), 4, 20);
    purchasing_sales::StockLimitSuggestions suggestions(kSupplier);
    suggestions.FormCreate();
    startOrder();

    // Confirmed before anything was generated: nothing to add.
    m_model.takeSuggestions(suggestions.result());
    // A new order already has an empty line. Taking no suggestions leaves it as it is.
    EXPECT_TRUE(m_model.lines().value(0, QStringLiteral("SPBM")).isNull());

    suggestions.generate();
    m_model.takeSuggestions(suggestions.result());
    // Just one line afterwards: the empty line does not remain in front of the suggestion.
    ASSERT_EQ(m_model.lines().rowCount(), 1);
    EXPECT_EQ(m_model.lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("P01"));
    EXPECT_EQ(m_model.lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("矿泉水"));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("SL")), 26);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("WDSL")), 26);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("SS")), 26);
    // 26 × 5 = 130.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 130);
}

TEST_P(PurchaseOrderTest, StoredOrderShowsItsDeliveryDateAndKeepsWhatIsOutstanding)
{
    db().exec(QStringLiteral("insert into DHD_ZB (ID,RQ,JHRQ,DWBM,DWMC,JBRBM,JSFSBM,ZDR,ZZ,SH) values "
                             "('D2','2026-12-01 00:00:00','2027-01-05 00:00:00','S01','华丰食品','0000','1',"
                             "'系统管理员','F','F')"));
    // Partly delivered: 4 of 10 have arrived and 6 are outstanding. The outstanding quantity has
    // to survive an edit of the ordered one.
    db().exec(QStringLiteral("insert into DHD_MX (ID,XH,SPBM,SPMC,SL,YDSL,WDSL,ZK,DJ,JE) values "
                             "('D2',1,'P01','矿泉水',10,4,6,100,5,50)"));
    reload(QStringLiteral("D2"));
    ASSERT_TRUE(m_model.isOpen());
    // Stored as 5 January, not 30 days after any date used here, so it can only come from the
    // order itself.
    EXPECT_EQ(m_model.deliveryDate(), QDate(2027, 1, 5));
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("12"));
    // 12 ordered less the 4 arrived leaves 8; a plain copy of the quantity, as on a new line,
    // would lose the delivery.
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("WDSL")), 8);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 60);
    EXPECT_EQ(m_model.footers().value(QStringLiteral("YDSL")), QStringLiteral("4.00"));
    EXPECT_EQ(m_model.footers().value(QStringLiteral("WDSL")), QStringLiteral("8.00"));

    // A new order keeps the date the picker holds.
    m_model.newDocument();
    EXPECT_EQ(m_model.deliveryDate(), QDate(2027, 1, 5));
}

TEST_P(PurchaseOrderTest, ProductPanelShowsPurchasesStockAndRecentSales)
{
    insertReceipt(QStringLiteral("R1"), QDate(2026, 12, 1), QStringLiteral("P01"), 1, 5);
    // R2 and R3 share the price 4.8, which makes the later date decide between them.
    insertReceipt(QStringLiteral("R2"), QDate(2026, 12, 5), QStringLiteral("P01"), 2, 4.8);
    insertReceipt(QStringLiteral("R3"), QDate(2026, 12, 10), QStringLiteral("P01"), 3, 4.8);
    // Another product at a price of 1, which would come first if the history did not ask for the
    // product.
    insertReceipt(QStringLiteral("R4"), QDate(2026, 12, 11), QStringLiteral("P02"), 3, 1);
    // The panel shows the sum over both warehouses, 6 + 4 = 10.
    setStock(QStringLiteral("01"), QStringLiteral("P01"), 6, 30);
    setStock(QStringLiteral("02"), QStringLiteral("P01"), 4, 20);
    // Deliveries count approved or not, from the given number of days before the working date.
    const struct
    {
        const char* id;
        QDate day;
        const char* approved;
        double quantity;
    } sales[] = {
        {"X1", QDate(2026, 12, 10), "T", 3}, {"X2", QDate(2026, 12, 17), "F", 2}, {"X3", QDate(2026, 11, 1), "T", 7}};
    for (const auto& s : sales) {
        db().exec(QStringLiteral("insert into XSD_ZB (ID,RQ,SH) values (:id,:rq,:sh)"),
                  {{"id", QString::fromLatin1(s.id)},
                   {"rq", QDateTime(s.day, QTime(0, 0))},
                   {"sh", QString::fromLatin1(s.approved)}});
        db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,SL) values (:id,1,'P01',:sl)"),
                  {{"id", QString::fromLatin1(s.id)}, {"sl", s.quantity}});
    }
    // The history is read for the order's supplier, the one insertReceipt writes, and for the
    // product of the current line.
    startOrder();
    addLine(QStringLiteral("P01"), 1);

    foundation::DataSet& history = m_model.purchaseHistory();
    ASSERT_EQ(history.rowCount(), 3);
    const char* cheapestFirst[] = {"R3", "R2", "R1"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(history.value(row, QStringLiteral("ID")).toString(), QLatin1String(cheapestFirst[row]));
    EXPECT_EQ(m_model.stockQuantity(), QStringLiteral("10.00"));
    // 3 + 2 = 5: the initial number of days leaves out X3. With 60 days its 7 are added, giving
    // 12.
    EXPECT_EQ(m_model.salesQuantity(), QStringLiteral("5.00"));
    m_model.setSalesDays(QStringLiteral("60"));
    EXPECT_EQ(m_model.salesQuantity(), QStringLiteral("12.00"));
    // A text that is no number leaves the figure empty; here there is no fallback to a number of
    // days.
    m_model.setSalesDays(QStringLiteral("几天"));
    EXPECT_TRUE(m_model.salesQuantity().isEmpty());

    // A line without a product empties the panel.
    m_model.setCurrentLine(m_model.appendLine());
    EXPECT_EQ(m_model.purchaseHistory().rowCount(), 0);
    EXPECT_TRUE(m_model.stockQuantity().isEmpty());
}

TEST_P(PurchaseOrderTest, LastPriceOfTheSupplierRepricesTheLines)
{
    // This one unapproved receipt is enough to give a last price.
    insertReceipt(QStringLiteral("R1"), QDate(2026, 12, 1), QStringLiteral("P01"), 1, 4.2);
    startOrder();
    addLine(QStringLiteral("P01"), 2);
    addLine(QStringLiteral("P02"), 2);
    // Before the switch the product's own price applies, although the receipt is already there.
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);
    // The switch also reprices lines that are already in the order, not just those added later.
    m_model.setUseLastPrice(true);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 4.2);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 8.4);
    // Never bought from the supplier: its purchase price at no discount.
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("DJ")), 2.5);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("ZK")), 100);
    // 2 × 4.2 = 8.4 for P01 and 2 × 2.5 = 5 for P02 make 13.4.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 13.4);
}

TEST_P(PurchaseOrderTest, AnApprovedOrderCanStillBeTerminated)
{
    const QString id = startOrder();
    addLine(QStringLiteral("P01"), 2);
    approve();
    // An approved order still accepts this flag, and the save after it is not refused as an edit
    // of an approved document.
    m_model.setTerminated(true);
    EXPECT_TRUE(m_model.isTerminated());
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model.Save(false));
    EXPECT_EQ(stored("ZZ", id).toString(), QStringLiteral("T"));
    // Terminating must leave the approval in place; the order keeps both marks.
    EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("T"));
}

// Runs each test above on both engines, so a failure is reported with the engine it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrderTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
