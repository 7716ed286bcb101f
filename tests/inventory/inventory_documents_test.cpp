// The inventory documents on both engines, through their headless models: loss and overage reports
// with their costs and reasons, the cost adjustment that clears residues, the moving average across
// them; the transfer with its price basis, its receiving confirmation and the two-sided posting; and
// the other receipts and issues that move only the available, lent and borrowed quantities.

#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/operator_context.h"
#include "inventory/cost_adjustment.h"
#include "inventory/loss_report.h"
#include "inventory/other_stock_document.h"
#include "inventory/transfer.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using documents::DocumentModel;
using documents::LookUpMode;
using foundation::Answer;
using foundation::DbKind;
using inventory::CostAdjustmentModel;
using inventory::LossReportModel;
using inventory::OtherStock;
using inventory::OtherStockDocumentModel;
using inventory::StockReport;
using inventory::TransferConfirmationModel;
using inventory::TransferModel;
using testing_support::DocumentFixture;

namespace {

// Drives loss and overage reports, cost adjustments, transfers and other receipts and issues
// through their models, with no window, and reads the results back from the database. A typical
// test sets a stock, creates a model with FormCreate and newDocument, adds lines, approves, and
// compares quantities and values; un-approving must bring the old stock back. Messages, questions
// and pickers are scripted and have to be queued before the call that raises them. The operator
// context is shared by all models of a test, so a change to it reaches models that already exist.
const QString kNotice = QStringLiteral("提示：");
const QString kMain = QStringLiteral("01");
const QString kStore = QStringLiteral("02");
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");
const QString kBiscuits = QStringLiteral("P03");

class InventoryDocumentsTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // With no account set for this engine the set-up ends here, before any product is added.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // The two numbers are the purchase and the retail price. Water's 4 and 8 recur below: an
        // overage is priced at 4, a transfer at retail at 8.
        addProduct(kWater, QStringLiteral("矿泉水"), 4, 8);
        addProduct(kNoodles, QStringLiteral("方便面"), 2.5, 4);
        addProduct(kBiscuits, QStringLiteral("饼干"), 3, 6);
        addWarehouse(kStore, QStringLiteral("门店"));
    }
    void TearDown() override
    {
        // Scripted answers left over mean that an expected message or picker never came, so this
        // is checked before the account set is torn down.
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    foundation::OperatorContext& context() { return module().context(); }

    double stock(const QString& warehouse, const char* column, const QString& product)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the warehouse and
        // product are bound.
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", warehouse}, {"sp", product}});
    }

    /// Fills the current line, or a new one when it holds a product, and types the quantity.
    void addLine(documents::ProductDocumentModel& model, const QString& product, double quantity)
    {
        int row = model.currentLine();
        // The row count is tested first, so an empty document is never asked for the product of
        // its current line. A blank current line is filled in place; a line that has a product
        // makes a new one necessary.
        if (model.lines().rowCount() == 0 || !model.lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
            row = model.appendLine();
        // The new line is made current before FillSP, which takes no row.
        model.setCurrentLine(row);
        ASSERT_TRUE(model.FillSP(product, LookUpMode::ByCode));
        // Goes in as typed text, so that the model works out the line's amounts from it.
        model.setLineText(row, QStringLiteral("SL"), QString::number(quantity));
    }

    void approve(DocumentModel& model)
    {
        // Queued first, because the message appears during approve().
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        model.approve();
        ASSERT_TRUE(model.isApproved());
    }
    void unapprove(DocumentModel& model)
    {
        // Same pattern as approve(): the message first, then the call, then the state of the
        // model.
        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        model.unapprove();
        ASSERT_FALSE(model.isApproved());
    }

    /// A new transfer from the main warehouse to the store, with `quantity` of water.
    void startTransfer(TransferModel& transfer, double quantity)
    {
        // The out warehouse is not set here: a new transfer takes the main warehouse by default.
        // The line comes last because its price depends on the stock of that warehouse.
        transfer.FormCreate();
        transfer.newDocument();
        transfer.setInWarehouse(kStore);
        addLine(transfer, kWater, quantity);
    }

    void expectStock(const QString& warehouse, const QString& product, double book, double value)
    {
        // One figure serves for both book (KCSL) and available (KYSL) quantity, so this helper
        // fits only states where nothing is lent or borrowed. Values are compared with a tolerance
        // because they are doubles.
        EXPECT_NEAR(stock(warehouse, "KCSL", product), book, 1e-9) << warehouse.toStdString();
        EXPECT_NEAR(stock(warehouse, "KYSL", product), book, 1e-9) << warehouse.toStdString();
        EXPECT_NEAR(stock(warehouse, "KCJE", product), value, 1e-9) << warehouse.toStdString();
    }
};

TEST_P(InventoryDocumentsTest, MovingAverageAcrossOverageLossAndCostAdjustment)
{
    // Quantity 3 with a total value of 10, so the unit cost does not come out even; the rounding
    // is what this test follows.
    setStock(kMain, kWater, 3, 10);

    LossReportModel overage(StockReport::Overage);
    overage.FormCreate();
    overage.newDocument();
    EXPECT_EQ(overage.masterText(QStringLiteral("CKBM")), kMain);
    EXPECT_EQ(overage.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    addLine(overage, kWater, 3);
    EXPECT_EQ(overage.lineNumber(0, QStringLiteral("DJ")), 4); // the purchase price
    approve(overage);
    // 3 + 3 = 6 pieces, and 10 + 3 × 4 = 22 in value.
    expectStock(kMain, kWater, 6, 22);
    // 22 / 6 = 3.666…, kept as a cost rounded to 3.67.
    EXPECT_NEAR(stock(kMain, "CBJJ", kWater), 3.67, 1e-9);

    LossReportModel loss(StockReport::Loss);
    loss.FormCreate();
    loss.newDocument();
    addLine(loss, kWater, 6);
    EXPECT_NEAR(loss.lineNumber(0, QStringLiteral("DJ")), 3.67, 1e-9); // the moving average cost
    // 6 × 3.67 = 22.02, which is 0.02 more than the value of 22 in stock.
    EXPECT_NEAR(loss.lineNumber(0, QStringLiteral("JE")), 22.02, 1e-9);
    approve(loss);
    // The rounded cost leaves a value on a row without quantity; the cost stays as it was.
    expectStock(kMain, kWater, 0, -0.02);
    EXPECT_NEAR(stock(kMain, "CBJJ", kWater), 3.67, 1e-9);

    CostAdjustmentModel adjustment;
    adjustment.FormCreate();
    adjustment.newDocument();
    // newDocument fills in the lines by itself: one for each product with a residue, here just the
    // water.
    ASSERT_EQ(adjustment.lines().rowCount(), 1);
    EXPECT_EQ(adjustment.lines().value(0, QStringLiteral("SPBM")).toString(), kWater);
    EXPECT_NEAR(adjustment.lineNumber(0, QStringLiteral("JE")), -0.02, 1e-9);
    EXPECT_NEAR(adjustment.masterNumber(QStringLiteral("ZJE")), -0.02, 1e-9);
    EXPECT_EQ(adjustment.masterText(QStringLiteral("ZY")), QStringLiteral("库存成本差额调整[矿泉水]"));
    approve(adjustment);
    // The line carries the residue itself, and approval takes it off the stock: -0.02 - (-0.02) =
    // 0. Quantity and unit cost are untouched.
    expectStock(kMain, kWater, 0, 0);
    EXPECT_NEAR(stock(kMain, "CBJJ", kWater), 3.67, 1e-9);

    unapprove(adjustment);
    // Un-approval puts the residue back, so the adjustment can be undone like the other documents.
    expectStock(kMain, kWater, 0, -0.02);
}

TEST_P(InventoryDocumentsTest, CostAdjustmentListsOnlyResiduesOfItsWarehouse)
{
    // A residue is a value left at a book quantity of exactly 0. Of the four rows set here, this
    // one alone qualifies for the main warehouse; the store's row shows up once the warehouse is
    // changed.
    setStock(kMain, kWater, 0, 0.05);
    setStock(kMain, kNoodles, 0, 0);       // nothing left
    setStock(kMain, kBiscuits, -1, -0.03); // negative book quantity
    setStock(kStore, kNoodles, 0, 1.5);
    addWarehouse(QStringLiteral("03"), QStringLiteral("空仓"));

    CostAdjustmentModel adjustment;
    adjustment.FormCreate();
    adjustment.newDocument();
    ASSERT_EQ(adjustment.lines().rowCount(), 1);
    EXPECT_EQ(adjustment.lines().value(0, QStringLiteral("SPBM")).toString(), kWater);
    // Only the generation adds or removes lines.
    EXPECT_EQ(adjustment.appendLine(), -1);
    EXPECT_FALSE(adjustment.deleteLine(0));
    EXPECT_FALSE(adjustment.FillSP(kNoodles, LookUpMode::ByCode));
    EXPECT_EQ(adjustment.lines().rowCount(), 1);

    // Changing the warehouse generates the lines anew, so the water line of the main warehouse
    // disappears.
    adjustment.setWarehouse(QStringLiteral("03"));
    EXPECT_EQ(adjustment.lines().rowCount(), 0);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填商品明细呢！"));
    EXPECT_FALSE(adjustment.Save(true));

    adjustment.setWarehouse(kStore);
    ASSERT_EQ(adjustment.lines().rowCount(), 1);
    EXPECT_EQ(adjustment.lines().value(0, QStringLiteral("SPBM")).toString(), kNoodles);
    // Choosing a warehouse on a document also makes it the default in the session context.
    EXPECT_EQ(context().defaultWarehouse, kStore);
    approve(adjustment);
    // One stored line: the water line generated earlier for the main warehouse has left nothing
    // behind.
    EXPECT_EQ(number(QStringLiteral("select count(*) from TZD_MX")), 1);
    expectStock(kStore, kNoodles, 0, 0);

    // Booked after it was loaded: the voucher number as stored refuses the un-approval.
    db().exec(QStringLiteral("update TZD_ZB set PZH='记-1'"));
    // The first attempt passes the model's own check and fails on the stored voucher number, hence
    // the text with "取消审核失败！原因：" in front.
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐(编制)！"));
    adjustment.unapprove();
    EXPECT_TRUE(adjustment.isApproved());
    // By now the model knows the voucher number and refuses at the start, with the bare reason.
    prompter.expectMessage(kNotice, QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    // Returns true although the un-approval was refused, so the result must not be read as
    // success.
    EXPECT_TRUE(adjustment.runHotKeyAction(502));
    expectStock(kStore, kNoodles, 0, 0);
}

TEST_P(InventoryDocumentsTest, TwoLineLossThatWouldGoNegativeIsRefusedWhole)
{
    setStock(kMain, kWater, 10, 40);
    setStock(kMain, kNoodles, 5, 12.5);
    LossReportModel loss(StockReport::Loss);
    loss.FormCreate();
    loss.newDocument();
    // One more than the 10 in stock; the second line, 2 of 5, would be fine by itself.
    addLine(loss, kWater, 11);
    addLine(loss, kNoodles, 2);

    // The last line posts first; the first then fails, and the whole approval with it.
    prompter.expectMessage(kNotice,
                           QStringLiteral("审核通过失败！原因：审核通过后，当前行商品的可用库存数量(10)将为负数！"));
    // The noodles post first, 5 - 2 = 3, then the water would reach 10 - 11 = -1. The quantity
    // quoted in the message is the 10 available before the posting.
    loss.approve();
    EXPECT_FALSE(loss.isApproved());
    // The document itself is stored, unapproved: the failure undoes the posting and not the
    // saving.
    EXPECT_EQ(text(QStringLiteral("select SH from BSD_ZB")), QStringLiteral("F"));
    expectStock(kMain, kWater, 10, 40);
    // Back at 5 and 12.5, which shows that the noodle line posted before the failure was rolled
    // back.
    expectStock(kMain, kNoodles, 5, 12.5);
    EXPECT_EQ(loss.lines().rowCount(), 2);
}

TEST_P(InventoryDocumentsTest, LossLinesArePricedAtCostAndCarryTheirReason)
{
    // Code, name and initials of three reasons. "GQ" is the initials of the second and also the
    // beginning of the third, which is what makes it ambiguous further down.
    db().exec(QStringLiteral("insert into BM_BSYY (BM,MC,JP,QY_FLAG) values ('01','破损','PS','T'),"
                             "('02','过期','GQ','T'),('03','过期变质','GQBZ','T')"));
    // 35 / 10 gives a cost of 3.5, different from the purchase price of 4, so the two sources of a
    // price can be told apart.
    setStock(kMain, kWater, 10, 35);
    setStock(kMain, kBiscuits, 5, 0); // a cost of 0: the purchase price stands in

    LossReportModel loss(StockReport::Loss);
    loss.FormCreate();
    // newDocument would otherwise take the default warehouse, and the check for a missing
    // warehouse could not be reached.
    context().defaultWarehouse.clear();
    loss.newDocument();
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    EXPECT_FALSE(loss.FillSP(kWater, LookUpMode::ByCode));
    loss.setWarehouse(kMain);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    EXPECT_FALSE(loss.FillSP(kNoodles, LookUpMode::ByCode)); // no stock in the warehouse

    addLine(loss, kWater, 1);
    EXPECT_EQ(loss.lineNumber(0, QStringLiteral("DJ")), 3.5);
    // The first character is enough: one reason matches, so its full name is filled in without a
    // picker.
    loss.SQL_MXBSYYSetText(0, QStringLiteral("破"));
    EXPECT_EQ(loss.lines().value(0, QStringLiteral("BSYY")).toString(), QStringLiteral("破损"));

    // A new line starts with the reason entered last.
    addLine(loss, kBiscuits, 2);
    EXPECT_EQ(loss.lineNumber(1, QStringLiteral("DJ")), 3);
    EXPECT_EQ(loss.lines().value(1, QStringLiteral("BSYY")).toString(), QStringLiteral("破损"));
    // Two reasons match, so the picker opens with the typed text as its filter, even though the
    // initials of one are equal to it. The name of the picked row goes into the line.
    pickers.expectCode(QStringLiteral("报损原因"), QStringLiteral("GQ"), QStringLiteral("BM_BSYY"),
                       foundation::PickedCode{QStringLiteral("03"), QStringLiteral("过期变质")});
    loss.SQL_MXBSYYSetText(1, QStringLiteral("GQ"));
    EXPECT_EQ(loss.lines().value(1, QStringLiteral("BSYY")).toString(), QStringLiteral("过期变质"));
    // A text that matches no reason is kept as typed, with no message and no picker.
    loss.SQL_MXBSYYSetText(1, QStringLiteral("鼠咬"));
    EXPECT_EQ(loss.lines().value(1, QStringLiteral("BSYY")).toString(), QStringLiteral("鼠咬"));
    // With nothing typed the picker opens unfiltered. pickReason() is given no row and fills the
    // current line, which addLine left at 1.
    pickers.expectCode(QStringLiteral("报损原因"), QString(), QStringLiteral("BM_BSYY"),
                       foundation::PickedCode{QStringLiteral("02"), QStringLiteral("过期")});
    loss.pickReason();
    EXPECT_EQ(loss.lines().value(1, QStringLiteral("BSYY")).toString(), QStringLiteral("过期"));

    // The refused save changes nothing, so the test can put the quantity back and go on with the
    // same document.
    loss.setLineText(1, QStringLiteral("SL"), QStringLiteral("0"));
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    EXPECT_FALSE(loss.Save(true));
    loss.setLineText(1, QStringLiteral("SL"), QStringLiteral("2"));
    // A summary typed by hand does not survive: saving writes the generated one, which here names
    // the product of the first line.
    loss.setMasterText(QStringLiteral("ZY"), QStringLiteral("手写摘要"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(loss.Save(false));
    EXPECT_EQ(text(QStringLiteral("select ZY from BSD_ZB")), QStringLiteral("报损[矿泉水]"));
    EXPECT_EQ(number(QStringLiteral("select ZSL from BSD_ZB")), 3);
    // 1 × 3.5 + 2 × 3 = 9.5, at the cost for the water and the purchase price for the biscuits.
    EXPECT_EQ(number(QStringLiteral("select ZJE from BSD_ZB")), 9.5);
    EXPECT_EQ(text(QStringLiteral("select BSYY from BSD_MX where XH=2")), QStringLiteral("过期"));

    // The overage report takes any product at its purchase price.
    LossReportModel overage(StockReport::Overage);
    overage.FormCreate();
    overage.newDocument();
    // The same product was refused for the loss because the warehouse has none of it; an overage
    // may bring in a product that is not in stock.
    ASSERT_TRUE(overage.FillSP(kNoodles, LookUpMode::ByCode));
    EXPECT_EQ(overage.lineNumber(0, QStringLiteral("DJ")), 2.5);
}

TEST_P(InventoryDocumentsTest, TransferIsCheckedAndPricedByItsBasis)
{
    setStock(kMain, kWater, 10, 40);
    // A wholesale price of 6 differs from the cost 4 and the retail price 8, so each basis gives
    // its own amounts.
    db().exec(QStringLiteral("update BM_SP set PFJ=6 where BM=:bm"), {{"bm", kWater}});
    TransferModel transfer;
    startTransfer(transfer, 3);
    EXPECT_EQ(transfer.masterText(QStringLiteral("DCCKBM")), kMain);
    EXPECT_EQ(transfer.masterText(QStringLiteral("SYJG")), QStringLiteral("成本价"));
    EXPECT_EQ(transfer.masterText(QStringLiteral("QR")), QStringLiteral("T"));
    // 40 / 10 = 4 per piece, and 3 × 4 = 12. On the cost basis the amount and the cost are equal,
    // so the difference DBCE is 0.
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("CBJJ")), 4);
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("JE")), 12);
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("DBCB")), 12);
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("DBCE")), 0);

    // Repricing keeps the cost at entry: only the price, the amount and the difference move.
    transfer.setPriceBasis(QStringLiteral("批发价"));
    EXPECT_EQ(transfer.masterText(QStringLiteral("SYJG")), QStringLiteral("批发价"));
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("DJ")), 6);
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("JE")), 18);
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("CBJJ")), 4);
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("DBCB")), 12);
    // Amount less cost: 3 × 6 - 3 × 4 = 6. With one line, the header totals below carry the same
    // figures.
    EXPECT_EQ(transfer.lineNumber(0, QStringLiteral("DBCE")), 6);
    EXPECT_EQ(transfer.masterNumber(QStringLiteral("ZCB")), 12);
    EXPECT_EQ(transfer.masterNumber(QStringLiteral("ZCE")), 6);
    EXPECT_EQ(transfer.footers().value(QStringLiteral("DBCE")), QStringLiteral("6.00"));

    // Each case sets both warehouses, so none depends on the one before it. The last shows that
    // filling both is not enough: they must differ.
    const struct
    {
        const char* out;
        const char* in;
        const char* message;
    } refusals[] = {
        {"", "02", "还没有填写[调出仓库]呢！"},
        {"01", "", "还没有填写[调入仓库]呢！"},
        {"01", "01", "[调出仓库]与[调入仓库]不能相同！"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        transfer.setMasterValue(QStringLiteral("DCCKBM"), QString::fromUtf8(refusal.out));
        transfer.setMasterValue(QStringLiteral("DRCKBM"), QString::fromUtf8(refusal.in));
        prompter.expectMessage(kNotice, QString::fromUtf8(refusal.message));
        EXPECT_FALSE(transfer.Save(true));
    }
    // Proper values again after the refusals, this time through the setters; the name of the
    // receiving warehouse follows its code.
    transfer.setOutWarehouse(kMain);
    transfer.setInWarehouse(kStore);
    EXPECT_EQ(transfer.masterText(QStringLiteral("DRCKMC")), QStringLiteral("门店"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(transfer.Save(false));
    EXPECT_EQ(number(QStringLiteral("select ZCE from DBD_ZB")), 6);
    EXPECT_EQ(number(QStringLiteral("select DBCB from DBD_MX")), 12);
}

TEST_P(InventoryDocumentsTest, TransferBasisIsRememberedAndNeedsItsRight)
{
    {
        TransferModel transfer;
        transfer.FormCreate();
        EXPECT_EQ(transfer.priceBasis(), QStringLiteral("成本价"));
        transfer.setPriceBasis(QStringLiteral("会员价"));
        // The basis is remembered through FormClose; the next model, created afterwards, starts
        // with it.
        transfer.FormClose();
    }
    TransferModel transfer;
    transfer.FormCreate();
    EXPECT_FALSE(transfer.basisLocked());
    transfer.newDocument();
    EXPECT_EQ(transfer.masterText(QStringLiteral("SYJG")), QStringLiteral("会员价"));

    // Without `YJDB` the basis is the cost, whatever was remembered.
    context().loginName = QStringLiteral("liming");
    // The rights listed here leave out the one that unlocks the choice of a basis.
    context().otherRights = QStringLiteral("'SEE_ALL_DJ'");
    TransferModel restricted;
    restricted.FormCreate();
    EXPECT_TRUE(restricted.basisLocked());
    EXPECT_EQ(restricted.priceBasis(), QStringLiteral("成本价"));
    // Has no effect while the basis is locked; the model stays at cost.
    restricted.setPriceBasis(QStringLiteral("零售价"));
    EXPECT_EQ(restricted.priceBasis(), QStringLiteral("成本价"));
}

TEST_P(InventoryDocumentsTest, TransferWithConfirmationWaitsForTheReceivingWarehouse)
{
    // Must be on before the transfer is created: a new document takes its QR flag from it, "F"
    // here against "T" in the tests without confirmation.
    context().transfersNeedConfirmation = true;
    setStock(kMain, kWater, 10, 40);
    TransferModel transfer;
    startTransfer(transfer, 3);
    transfer.setPriceBasis(QStringLiteral("零售价"));
    EXPECT_EQ(transfer.masterText(QStringLiteral("QR")), QStringLiteral("F"));
    approve(transfer);
    EXPECT_EQ(transfer.receivingLabel(), QStringLiteral("【未确认收货】"));
    // The out side posts at cost whatever the price basis: 40 - 3 × 4 = 28.
    expectStock(kMain, kWater, 7, 28);
    // Approval alone brings nothing into the store; until the confirmation, the goods are in
    // neither warehouse's stock.
    EXPECT_EQ(stock(kStore, "KCSL", kWater), 0);

    TransferConfirmationModel confirmation;
    confirmation.FormCreate();
    EXPECT_EQ(confirmation.dateFrom, QDate(2026, 12, 1));
    // FormCreate already loads the list, so the transfer has to be approved before the
    // confirmation model is created.
    ASSERT_EQ(confirmation.transfers().rowCount(), 1);
    EXPECT_EQ(confirmation.transferLines().rowCount(), 1);
    EXPECT_EQ(confirmation.commandCaption(), QStringLiteral("调入确认[Q]"));
    // The question comes first and its answer decides whether the success message follows, so both
    // are queued, in that order.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要执行[确认调入]吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("确认调入成功！"));
    ASSERT_TRUE(confirmation.toggleConfirmation());
    EXPECT_EQ(confirmation.commandCaption(), QStringLiteral("取消确认[Q]"));
    // The in side posts at the transfer price: 3 × 8 = 24, which makes the store's unit cost 8,
    // though the goods left at 12.
    expectStock(kStore, kWater, 3, 24);
    EXPECT_EQ(stock(kStore, "CBJJ", kWater), 8);
    EXPECT_EQ(text(QStringLiteral("select QR from DBD_ZB")), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("select QRR from DBD_ZB")), QStringLiteral("系统管理员"));

    // The window still shows the transfer as waiting; the flag as stored refuses inside the walk.
    const QString refusal = QStringLiteral("该单已[确认调入]，取消审核前，请先取消[确认调入]！");
    // The transfer model was loaded before the confirmation. Its own check therefore passes, and
    // the stored flag refuses during the un-approval, which adds the failure text in front of the
    // reason.
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：") + refusal);
    transfer.unapprove();
    EXPECT_TRUE(transfer.isApproved());
    // The failed attempt has brought the model up to date, so the second one is refused at once
    // with the bare reason.
    EXPECT_EQ(transfer.receivingLabel(), QStringLiteral("【已确认收货】"));
    prompter.expectMessage(kNotice, refusal);
    transfer.unapprove();
    expectStock(kMain, kWater, 7, 28);
    expectStock(kStore, kWater, 3, 24);

    prompter.expectQuestion(kNotice, QStringLiteral("您确信要执行[取消确认]吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("取消确认成功！"));
    // The same method takes the confirmation back, because the selected transfer is now confirmed;
    // the caption tells which way the next call goes.
    ASSERT_TRUE(confirmation.toggleConfirmation());
    EXPECT_EQ(confirmation.commandCaption(), QStringLiteral("调入确认[Q]"));
    expectStock(kStore, kWater, 0, 0);
    // The transfer model still shows the goods as received. Entering its own number again reloads
    // it; without that, its stale flag would refuse the un-approval.
    transfer.numberTextChanged(transfer.currentNumber());
    transfer.leaveNumberBox();
    unapprove(transfer);
    expectStock(kMain, kWater, 10, 40);
    expectStock(kStore, kWater, 0, 0);
    EXPECT_EQ(text(QStringLiteral("select SH from DBD_ZB")), QStringLiteral("F"));
}

TEST_P(InventoryDocumentsTest, TwoClerksCannotConfirmOneTransferTwice)
{
    context().transfersNeedConfirmation = true;
    setStock(kMain, kWater, 10, 40);
    TransferModel transfer;
    startTransfer(transfer, 3);
    approve(transfer);

    TransferConfirmationModel first;
    TransferConfirmationModel second;
    // Both lists are loaded before either confirms, so the second clerk still sees the transfer as
    // waiting when the first is done.
    first.FormCreate();
    second.FormCreate();
    ASSERT_EQ(second.transfers().rowCount(), 1);
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要执行[确认调入]吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("确认调入成功！"));
    ASSERT_TRUE(first.toggleConfirmation());
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要执行[确认调入]吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("确认调入失败！原因：该单已被其他操作员确认调入！"));
    // The question is still asked, since the stale list offers the confirmation; the refusal comes
    // from the stored state.
    EXPECT_FALSE(second.toggleConfirmation());
    // After the refusal the second list shows the transfer as confirmed, so its command has turned
    // into the cancellation.
    EXPECT_EQ(second.commandCaption(), QStringLiteral("取消确认[Q]"));
    // 3 pieces at the cost of 4 make 12: the in side was posted once. A second posting would give
    // 6 and 24.
    expectStock(kStore, kWater, 3, 12);

    // An operator without the window's menu right is refused before anything is asked.
    db().exec(QStringLiteral("insert into BM_YG (BM,MC,QX_CD,QY_FLAG) values ('0001','李明','','T')"));
    context().loginName = QStringLiteral("liming");
    context().operatorCode = QStringLiteral("0001");
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有[调入确认]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"));
    // No question is queued here, just the refusal: the right is checked before the confirmation
    // is asked for.
    EXPECT_FALSE(second.toggleConfirmation());
    expectStock(kStore, kWater, 3, 12);
}

TEST_P(InventoryDocumentsTest, TransferWithoutConfirmationPostsBothSidesAtOnce)
{
    setStock(kMain, kWater, 10, 40);
    TransferModel transfer;
    startTransfer(transfer, 3);
    transfer.setPriceBasis(QStringLiteral("零售价"));
    approve(transfer);
    // With confirmation switched off the transfer counts as received from the start, so approval
    // posts both sides.
    EXPECT_EQ(text(QStringLiteral("select QR from DBD_ZB")), QStringLiteral("T"));
    expectStock(kMain, kWater, 7, 28);
    // The store takes in 3 × 8 = 24 while the main warehouse gives up 12; the gap of 12 is the
    // transfer's price difference.
    expectStock(kStore, kWater, 3, 24);
    unapprove(transfer);
    expectStock(kMain, kWater, 10, 40);
    expectStock(kStore, kWater, 0, 0);

    // Approved while confirmation was on, un-approved after it was switched off: the in side was
    // never posted, so only the out side is reversed.
    context().transfersNeedConfirmation = true;
    // The same document is approved a second time. Its flag changes from "T" to "F", so approval
    // sets it by the setting in force at that moment and not by the one it was created under.
    approve(transfer);
    EXPECT_EQ(text(QStringLiteral("select QR from DBD_ZB")), QStringLiteral("F"));
    expectStock(kStore, kWater, 0, 0);
    context().transfersNeedConfirmation = false;
    // Un-approval goes by what was posted and not by the current setting; reversing an in side
    // here would push the store to -3.
    unapprove(transfer);
    expectStock(kMain, kWater, 10, 40);
    expectStock(kStore, kWater, 0, 0);
}

TEST_P(InventoryDocumentsTest, BorrowingAndLendingMoveOnlyAvailableLentAndBorrowed)
{
    addSupplier(QStringLiteral("S01"), QStringLiteral("华丰食品"));
    setStock(kMain, kWater, 10, 40);
    // The kind index means something different for a receipt and for an issue, so each case names
    // both. A receipt raises the available quantity by 3 and an issue lowers it; the kind decides
    // whether the lent or the borrowed quantity moves with it.
    const struct
    {
        OtherStock which;
        int kind;
        const char* summary;
        double available;
        double lentOut;
        double borrowedIn;
    } cases[] = {
        {OtherStock::Receipt, 0, "其它入库[借入商品：矿泉水]", 13, 0, 3},
        {OtherStock::Receipt, 1, "其它入库[收到借出商品：矿泉水]", 13, -3, 0},
        {OtherStock::Issue, 0, "其它出库[借出商品：矿泉水]", 7, 3, 0},
        {OtherStock::Issue, 1, "其它出库[归还借入商品：矿泉水]", 7, 0, -3},
    };
    // The document is un-approved at the end of each round, so each case starts from 10 pieces
    // worth 40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        OtherStockDocumentModel document(c.which);
        document.FormCreate();
        document.newDocument();
        document.setMasterText(QStringLiteral("DWBM"), QStringLiteral("S01"));
        // Set before approval, because the generated summary names the kind.
        document.setKindIndex(c.kind);
        addLine(document, kWater, 3);
        approve(document);
        const QString table = c.which == OtherStock::Receipt ? QStringLiteral("ORD_ZB") : QStringLiteral("OCD_ZB");
        EXPECT_EQ(text(QStringLiteral("select ZY from ") + table + QStringLiteral(" where ID=:id"),
                       {{"id", document.currentNumber()}}),
                  QString::fromUtf8(c.summary));
        EXPECT_EQ(stock(kMain, "KCSL", kWater), 10);
        EXPECT_EQ(stock(kMain, "KCJE", kWater), 40);
        // Book quantity, value and unit cost stay put: goods lent or borrowed do not change what
        // the warehouse owns.
        EXPECT_EQ(stock(kMain, "CBJJ", kWater), 4);
        EXPECT_EQ(stock(kMain, "KYSL", kWater), c.available);
        // May go below zero: taking back 3 lent pieces with none recorded as lent gives -3, and
        // the model accepts it. The borrowed quantity behaves the same way for returns.
        EXPECT_EQ(stock(kMain, "JCSL", kWater), c.lentOut);
        EXPECT_EQ(stock(kMain, "JRSL", kWater), c.borrowedIn);
        unapprove(document);
        // Covers the available quantity as well, which approval had moved to 13 or 7.
        expectStock(kMain, kWater, 10, 40);
        EXPECT_EQ(stock(kMain, "JCSL", kWater), 0);
        EXPECT_EQ(stock(kMain, "JRSL", kWater), 0);
    }
}

TEST_P(InventoryDocumentsTest, OtherDocumentsFindTheirPartnerByCodeOrInitials)
{
    addSupplier(QStringLiteral("S01"), QStringLiteral("华丰食品"));
    // Gives the partner a responsible employee and initials, the two fields that the lookups below
    // rely on.
    db().exec(QStringLiteral("update BM_WLDW set LLR='0009',JP='HFSP' where BM='S01'"));
    setStock(kMain, kWater, 10, 40);
    OtherStockDocumentModel receipt(OtherStock::Receipt);
    receipt.FormCreate();
    receipt.newDocument();
    EXPECT_EQ(receipt.masterText(QStringLiteral("DWBM")), QString());
    EXPECT_EQ(receipt.masterText(QStringLiteral("JBRBM")), QString());
    EXPECT_EQ(receipt.kindIndex(), 0);

    // The beginning of the initials in lower case is enough to find HFSP; the name and the
    // responsible employee come along with the partner.
    receipt.setMasterText(QStringLiteral("DWBM"), QStringLiteral("hfs"));
    EXPECT_EQ(receipt.masterText(QStringLiteral("DWMC")), QStringLiteral("华丰食品"));
    EXPECT_EQ(receipt.masterText(QStringLiteral("JBRBM")), QStringLiteral("0009"));

    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的往来单位！"));
    receipt.setMasterText(QStringLiteral("DWBM"), QStringLiteral("XYZ"));
    // A text that finds no partner is cleared and not kept, and the employee falls back to the
    // operator's own code, so nothing of the previous partner remains.
    EXPECT_EQ(receipt.masterText(QStringLiteral("DWBM")), QString());
    EXPECT_EQ(receipt.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    addLine(receipt, kWater, 2);
    // The line is complete, so the missing partner is the reason for the refusal.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[往来单位]呢！"));
    EXPECT_FALSE(receipt.Save(true));

    // The picker hands back a code with an empty name; the code is what ends up in the document.
    pickers.expectPartner(QStringLiteral("GHS"), foundation::PickedCode{QStringLiteral("S01"), QString()});
    receipt.choosePartner();
    EXPECT_EQ(receipt.masterText(QStringLiteral("DWBM")), QStringLiteral("S01"));
    // The report asks for its values by name; this one is the text of kind 0 of a receipt.
    EXPECT_EQ(receipt.frReport1GetValue(QStringLiteral("LX")), QStringLiteral("借入商品"));
}

// An operator limited to some warehouses reaches another warehouse's document neither by typing its
// number nor by stepping to it: the typed number is refused and loads nothing, and the neighbours are
// those in scope, past the last of which comes a new number.
TEST_P(InventoryDocumentsTest, WarehouseScopeHoldsForTypedAndNeighbouringNumbers)
{
    foundation::OperatorContext& c = context();
    c.loginName = QStringLiteral("liming");
    c.operatorCode = QStringLiteral("E01");
    c.operatorName = QStringLiteral("李明");
    c.otherRights = QStringLiteral("'SEE_ALL_DJ'");
    c.documentRights = QStringLiteral("'BSD1','BSD2'");
    c.warehouseScope = QStringLiteral("'01'");
    // A document number is the date, the operator's code and the account set's part, followed by a
    // serial of four digits. The same prefix for all four documents makes them neighbours.
    const QString prefix = c.workingDate.toString(QStringLiteral("yyMMdd")) + c.operatorCode + c.accountSetPart;
    // Serials 1 and 3 lie in the main warehouse, 2 and 4 in the store, so the scope '01' leaves a
    // gap between the two documents it admits.
    const QString warehouses[] = {kMain, kStore, kMain, kStore};
    for (int serial = 1; serial <= 4; ++serial)
        db().exec(QStringLiteral("insert into BSD_ZB (ID,RQ,CKBM,SH,ZDR) values (:id,:rq,:ck,'F','张三')"),
                  {{"id", prefix + QStringLiteral("000%1").arg(serial)},
                   {"rq", QDateTime(c.workingDate, QTime(0, 0))},
                   {"ck", warehouses[serial - 1]}});

    LossReportModel loss(StockReport::Loss);
    loss.FormCreate();
    prompter.expectMessage(kNotice, QStringLiteral("对不起，您没有该仓库单据的权限！"));
    loss.numberTextChanged(prefix + QStringLiteral("0002"));
    // The two calls play typing and leaving the box; the document is looked up on leaving.
    loss.leaveNumberBox();
    // Refused means that nothing is open, no master row is loaded and the typed number is gone, so
    // no part of the other warehouse's document can be seen.
    EXPECT_FALSE(loss.isOpen());
    EXPECT_EQ(loss.master().rowCount(), 0);
    EXPECT_TRUE(loss.numberText().isEmpty());
    prompter.verifyAllUsed();

    // stored tells a document found in the table from a new one. The last step reaches 0005: 0004
    // is out of scope and is skipped, yet its serial is taken, so the new number goes past it.
    const struct
    {
        const char* from;
        foundation::NeighbourDirection direction;
        const char* reached;
        bool stored;
    } steps[] = {
        {"0001", foundation::NeighbourDirection::Next, "0003", true},
        {"0003", foundation::NeighbourDirection::Prior, "0001", true},
        // 0004 follows 0003 but lies in the other warehouse.
        {"0003", foundation::NeighbourDirection::Next, "0005", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from + std::string(" → ") + step.reached);
        // Each step types its own starting number, so it does not depend on where the one before
        // ended.
        loss.numberTextChanged(prefix + QLatin1String(step.from));
        loss.leaveNumberBox();
        ASSERT_TRUE(loss.isOpen());
        EXPECT_EQ(loss.masterText(QStringLiteral("CKBM")), kMain);
        loss.GoNeighbour(step.direction);
        ASSERT_TRUE(loss.isOpen());
        EXPECT_EQ(loss.currentNumber(), prefix + QLatin1String(step.reached));
        EXPECT_EQ(loss.isNew(), !step.stored);
        // Holds for the new document too: it starts in the main warehouse, within the scope.
        EXPECT_EQ(loss.masterText(QStringLiteral("CKBM")), kMain);
        prompter.verifyAllUsed();
    }

    // The administrator has no scope.
    c.loginName = QStringLiteral("admin");
    // The scope text is still '01'; the login name alone lifts the limit, and a document of the
    // store opens.
    loss.numberTextChanged(prefix + QStringLiteral("0004"));
    loss.leaveNumberBox();
    ASSERT_TRUE(loss.isOpen());
    EXPECT_EQ(loss.masterText(QStringLiteral("CKBM")), kStore);
}

// Each test above runs once on SQLite and once on PostgreSQL; SetUp gets the engine through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Engines, InventoryDocumentsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
