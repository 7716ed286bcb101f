// The stock count on both engines, through its headless models: the count preparation sheet filled
// by scanning, typing, the quantity box and a terminal file; the count generated from that sheet or
// from the book stock, its line arithmetic and price basis; approval with the book-quantity check
// and the unselected lines; and the list of products a count or a sheet missed.

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/session/operator_context.h"
#include "inventory/count_sheet.h"
#include "inventory/missed_products.h"
#include "inventory/stock_count.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/workbook.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using documents::LookUpMode;
using foundation::Answer;
using foundation::DbKind;
using inventory::CountSheetModel;
using inventory::MissedProductsModel;
using inventory::MissedSource;
using inventory::StockCountModel;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
// Not added in SetUp: it comes with the account set and is expected to be the default warehouse of
// a new count.
const QString kMain = QStringLiteral("01");
const QString kStore = QStringLiteral("02");
// The three product codes share the start P0, which one test types to get several matches.
// Changing a code changes that list.
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");
const QString kBiscuits = QStringLiteral("P03");
// Digits only, because the terminal file test writes this code as a numeric cell and expects it to
// be found.
const QString kWaterCode = QStringLiteral("6901001");
const QString kNoodlesCode = QStringLiteral("6901002");
const QString kBiscuitsCode = QStringLiteral("6901003");

// SetUp adds products without stock, and each test then sets the book quantity and value it needs,
// so the expected figures can be worked out from the test alone. A product without a setStock call
// has no stock row at all, which some tests rely on. The helpers work on the main warehouse unless
// told otherwise.
class StockCountTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // The fourth argument is the retail price, 8 for the water. The average cost is not set
        // here: it follows from the stock, as 10 units worth 40 cost 4 each.
        addProduct(kWater, QStringLiteral("矿泉水"), 4, 8, kWaterCode);
        addProduct(kNoodles, QStringLiteral("方便面"), 2.5, 4, kNoodlesCode);
        addProduct(kBiscuits, QStringLiteral("饼干"), 3, 6, kBiscuitsCode);
        addWarehouse(kStore, QStringLiteral("门店"));
    }
    // An expected dialog or picker that did not appear fails the test here, so each queued
    // expectation also proves that its prompt was shown.
    void TearDown() override
    {
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    // Returns a reference, so a test can change the context the models work with and read back
    // what they wrote to it.
    foundation::OperatorContext& context() { return module().context(); }

    // The column name is put into the statement as text because it cannot be bound; pass literals
    // only. Warehouse and product are bound.
    double stock(const char* column, const QString& product, const QString& warehouse = kMain)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", warehouse}, {"sp", product}});
    }
    // Expects KCSL and KYSL to be equal, so it does not suit a state in which the two differ. It
    // reads the main warehouse only.
    void expectStock(const QString& product, double book, double value)
    {
        EXPECT_NEAR(stock("KCSL", product), book, 1e-9) << product.toStdString();
        EXPECT_NEAR(stock("KYSL", product), book, 1e-9) << product.toStdString();
        EXPECT_NEAR(stock("KCJE", product), value, 1e-9) << product.toStdString();
    }

    /// A stored sheet row, as a saved sheet holds it.
    void addSheetRow(int xh, const QString& product, double counted, const QString& shelf = {})
    {
        // Writes straight to the table, past the sheet model, so several rows of one product can
        // be set up. The caller chooses XH, and a repeated product takes its place and shelf from
        // its first row.
        db().exec(QStringLiteral("insert into PDD_FB (CKBM,XH,SPBM,SPSL,HWBH) values (:ck,:xh,:sp,:sl,:hw)"),
                  {{"ck", kMain}, {"xh", xh}, {"sp", product}, {"sl", counted}, {"hw", shelf}});
    }

    /// A new count on the main warehouse.
    void startCount(StockCountModel& count)
    {
        // The ASSERT leaves this helper only; the calling test goes on after a failure.
        count.FormCreate();
        count.newDocument();
        ASSERT_EQ(count.masterText(QStringLiteral("CKBM")), kMain);
    }

    // Returns the codes in line order, so one comparison checks the number of lines, their
    // products and their sequence.
    QStringList lineProducts(StockCountModel& count)
    {
        QStringList codes;
        for (int row = 0; row < count.lines().rowCount(); ++row)
            codes << count.lines().value(row, QStringLiteral("SPBM")).toString();
        return codes;
    }
    QVariant line(StockCountModel& count, int row, const char* field)
    {
        return count.lines().value(row, QString::fromLatin1(field));
    }

    // For approvals that must succeed. It queues the success message, so a refusal shows up as a
    // wrong message as well as a failed assertion.
    void approve(StockCountModel& count)
    {
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        count.approve();
        ASSERT_TRUE(count.isApproved());
    }
};

// Follows one count from scanning to the stock and back. The water is counted above its book
// quantity, while the noodles match theirs and so must drop out when the count is generated.
TEST_P(StockCountTest, CountFromAScannedSheetPostsItsDifference)
{
    setStock(kMain, kWater, 10, 40);
    setStock(kMain, kNoodles, 5, 12.5);

    CountSheetModel sheet;
    sheet.CreateForWarehouse(kMain, QStringLiteral("总仓"));
    EXPECT_EQ(sheet.caption(), QStringLiteral("登记盘点准备表(仓库：总仓)"));
    // The three scans add up in one row, 1 each, while the quantity box keeps showing the 1 of a
    // single scan.
    for (int scan = 0; scan < 3; ++scan)
        ASSERT_TRUE(sheet.scanBarcode(kWaterCode));
    ASSERT_EQ(sheet.rows().rowCount(), 1);
    EXPECT_EQ(sheet.rows().value(0, QStringLiteral("SPSL")).toDouble(), 3);
    EXPECT_EQ(sheet.quantityText(), QStringLiteral("1"));
    // The quantity typed after the last scan replaces its 1.
    sheet.rememberQuantity(sheet.quantityText());
    // The correction works on the difference: 3 scanned, less the remembered 1, plus the typed 12
    // gives 14. Without the remembered quantity the last scan would be counted twice.
    ASSERT_TRUE(sheet.correctQuantity(QStringLiteral("12")));
    EXPECT_EQ(sheet.rows().value(0, QStringLiteral("SPSL")).toDouble(), 14);
    // Another product starts a second row. Its own correction is 1 - 1 + 5 = 5, and the water row
    // keeps its 14.
    ASSERT_TRUE(sheet.scanBarcode(kNoodlesCode));
    sheet.rememberQuantity(sheet.quantityText());
    ASSERT_TRUE(sheet.correctQuantity(QStringLiteral("5")));
    // An empty barcode is refused silently: no message is queued, so showing one would fail.
    EXPECT_FALSE(sheet.scanBarcode(QString()));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(sheet.save());
    EXPECT_EQ(number(QStringLiteral("select SPSL from PDD_FB where CKBM=:ck and XH=1"), {{"ck", kMain}}), 14);
    EXPECT_EQ(number(QStringLiteral("select SPSL from PDD_FB where CKBM=:ck and XH=2"), {{"ck", kMain}}), 5);

    StockCountModel count;
    startCount(count);
    EXPECT_TRUE(count.mayOpenSheet());
    count.generateFromSheet();
    // The noodles counted as booked make no line.
    ASSERT_EQ(lineProducts(count), QStringList{kWater});
    // Book 10 and counted 14 give a difference of 4. At a cost of 40 / 10 = 4 that makes an amount
    // of 16. KCJE carries the stock value before the count, not the value after it.
    EXPECT_EQ(line(count, 0, "ZMSL").toDouble(), 10);
    EXPECT_EQ(line(count, 0, "SPSL").toDouble(), 14);
    EXPECT_EQ(line(count, 0, "SL").toDouble(), 4);
    EXPECT_EQ(line(count, 0, "DJ").toDouble(), 4); // the moving average cost
    EXPECT_EQ(line(count, 0, "JE").toDouble(), 16);
    EXPECT_EQ(line(count, 0, "KCJE").toDouble(), 40);
    // A line generated from the sheet is already counted, so it starts selected, unlike a line
    // generated from the book stock.
    EXPECT_EQ(line(count, 0, "FLAG").toString(), QStringLiteral("T"));
    EXPECT_EQ(count.footers().value(QStringLiteral("SL")), QStringLiteral("4.00"));
    EXPECT_EQ(count.footers().value(QStringLiteral("JE")), QStringLiteral("16.00"));

    // No saveDocument comes first: the approval stores the document itself, as the header rows
    // read below show.
    approve(count);
    // The posting adds the line's difference and amount to the stock: 10 + 4 = 14 and 40 + 16 =
    // 56. The noodles have no line, so their stock stays as it was.
    expectStock(kWater, 14, 56);
    expectStock(kNoodles, 5, 12.5);
    // The header totals are the sums of the lines, here the one line's 4 and 16, and the summary
    // text names the counted product.
    EXPECT_EQ(number(QStringLiteral("select ZSL from PDD_ZB")), 4);
    EXPECT_EQ(number(QStringLiteral("select ZJE from PDD_ZB")), 16);
    EXPECT_EQ(text(QStringLiteral("select ZY from PDD_ZB")), QStringLiteral("盘点[矿泉水]"));
    EXPECT_EQ(text(QStringLiteral("select SHR from PDD_ZB")), QStringLiteral("系统管理员"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_FB")), 2); // the sheet stays

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    // Takes the posted line back out of the stock: 14 - 4 = 10 and 56 - 16 = 40.
    count.unapprove();
    EXPECT_FALSE(count.isApproved());
    expectStock(kWater, 10, 40);
}

// The count holds the book quantity of the moment it was generated. If the stock moves before the
// approval, the difference no longer describes the shelf, so the approval is refused while the
// check is on.
TEST_P(StockCountTest, ApprovalIsRefusedWhenTheBookQuantityChangedSinceGeneration)
{
    setStock(kMain, kWater, 10, 40);
    setStock(kMain, kNoodles, 5, 12.5);
    StockCountModel count;
    startCount(count);
    // Makes a line for both stocked products, whether or not they will be counted.
    count.generateFromStock();
    ASSERT_EQ(lineProducts(count), (QStringList{kWater, kNoodles}));
    // Typing a counted quantity selects the line and fixes its difference at 12 - 10 = 2. The
    // noodles line stays unselected.
    count.setLineText(0, QStringLiteral("SPSL"), QStringLiteral("12"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    count.saveDocument();
    // Printing saves without dropping the line not counted yet.
    ASSERT_TRUE(count.prepareOutput(QStringLiteral("Print")));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX")), 2);
    // The summary names the water alone although both lines are stored, because the noodles have
    // not been counted.
    EXPECT_EQ(text(QStringLiteral("select ZY from PDD_ZB")), QStringLiteral("盘点[矿泉水]"));

    // Two units of water are sold before the count is approved.
    db().exec(QStringLiteral("update KC_KCDTB set KCSL=8,KYSL=8,KCJE=32 where SPBM=:sp"), {{"sp", kWater}});
    prompter.expectMessage(
        kNotice, QStringLiteral("审核通过失败！原因：当前行商品的[帐面数量]发生变化，其值(即当前库存数量)为8。"
                                "\n\n建议在该盘点单中取消选择该商品或重新生成盘点单。"));
    // The line still says 10 in the book while the stock says 8, so the whole approval fails and
    // nothing is posted.
    count.approve();
    EXPECT_FALSE(count.isApproved());
    EXPECT_EQ(text(QStringLiteral("select SH from PDD_ZB")), QStringLiteral("F"));
    expectStock(kWater, 8, 32);
    expectStock(kNoodles, 5, 12.5);
    // The failed approval loses no line, the unselected one included.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX")), 2);
    EXPECT_EQ(count.lines().rowCount(), 2);

    // Without the check, the stored difference is added to the quantity as it is now.
    count.verifyBookQuantity = false;
    // The stock becomes 8 + 2 = 10, not the counted 12, and its value 32 + 2 * 4 = 40, because
    // what gets posted is the stored difference.
    approve(count);
    expectStock(kWater, 10, 40);
    expectStock(kNoodles, 5, 12.5);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX")), 1);
    EXPECT_EQ(text(QStringLiteral("select SPBM from PDD_MX where XH=1")), kWater);
    EXPECT_EQ(count.lines().rowCount(), 1);
    // The lines in the window were reduced together with the stored ones, so the model sees
    // nothing left to save.
    EXPECT_FALSE(count.hasUnsavedChanges());
}

// A product may stand in several sheet rows, for instance when it lies on two shelves. Comparing
// each row with the book by itself would give wrong differences, so the rows are added up before
// the comparison.
TEST_P(StockCountTest, SheetRowsOfOneProductAreCountedOnce)
{
    setStock(kMain, kWater, 10, 40);
    setStock(kMain, kNoodles, 2, 5);
    // Water is in rows 1 and 4 with other products between them, so merging neighbouring rows
    // would not be enough.
    addSheetRow(1, kWater, 4, QStringLiteral("A1"));
    addSheetRow(2, kBiscuits, 1, QStringLiteral("C3"));
    addSheetRow(3, kNoodles, 2);
    addSheetRow(4, kWater, 3, QStringLiteral("B2"));

    StockCountModel count;
    startCount(count);
    count.generateFromSheet();
    // The water at the place and shelf of its first row, with the quantity of both.
    ASSERT_EQ(lineProducts(count), (QStringList{kWater, kBiscuits}));
    // 4 + 3 = 7 counted against 10 in the book gives -3, and at a cost of 4 an amount of -12. The
    // noodles, 2 counted and 2 booked, drop out.
    EXPECT_EQ(line(count, 0, "SPSL").toDouble(), 7);
    EXPECT_EQ(line(count, 0, "ZMSL").toDouble(), 10);
    EXPECT_EQ(line(count, 0, "SL").toDouble(), -3);
    EXPECT_EQ(line(count, 0, "JE").toDouble(), -12);
    EXPECT_EQ(line(count, 0, "HWBH").toString(), QStringLiteral("A1"));
    // Biscuits have no stock row: no book quantity, the whole count is the difference.
    EXPECT_TRUE(line(count, 1, "ZMSL").isNull());
    EXPECT_TRUE(line(count, 1, "KCJE").isNull());
    EXPECT_EQ(line(count, 1, "SL").toDouble(), 1);
    // A shortage and an overage offset each other in the total: -3 + 1 = -2.
    EXPECT_EQ(count.totalQuantity(), -2);

    approve(count);
    expectStock(kWater, 7, 28);
    // The unit is posted with a value of 0, since the price basis here is the average cost and a
    // product without a stock row has none.
    expectStock(kBiscuits, 1, 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_FB")), 4); // the sheet stays as scanned

    // A terminal that writes a line per scan: five scans of one product, counted once as five.
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scans.xlsx"));
    // The file has a barcode column and no quantity column, so each of its rows stands for one
    // unit.
    testing_support::writeSheet1(
        file, {{QStringLiteral("条码")}, {kWaterCode}, {kWaterCode}, {kWaterCode}, {kWaterCode}, {kWaterCode}});
    CountSheetModel sheet;
    sheet.CreateForWarehouse(kMain, QStringLiteral("总仓"));
    // The import keeps one row per line of the file. Adding them up is left to the generation of
    // the count.
    sheet.importTerminalFile(file);
    ASSERT_EQ(sheet.rows().rowCount(), 5);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(sheet.save());
    // A new document, because the first count is already approved.
    StockCountModel second;
    startCount(second);
    second.generateFromSheet();
    ASSERT_EQ(lineProducts(second), QStringList{kWater});
    // Compared with the stock the first approval left: 5 counted against 7 gives -2.
    EXPECT_EQ(line(second, 0, "SPSL").toDouble(), 5);
    EXPECT_EQ(line(second, 0, "SL").toDouble(), -2);
}

// With no difference there is no line, so the count cannot be approved, and the refused approval
// must not leave an empty header in PDD_ZB.
TEST_P(StockCountTest, SheetMatchingTheBookLeavesNothingToApprove)
{
    setStock(kMain, kWater, 10, 40);
    addSheetRow(1, kWater, 10);
    StockCountModel count;
    startCount(count);
    prompter.expectMessage(kNotice,
                           QStringLiteral("盘点准备表中所有商品的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！"));
    count.generateFromSheet();
    EXPECT_EQ(count.lines().rowCount(), 0);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写盘点商品明细呢！"));
    count.approve();
    EXPECT_FALSE(count.isApproved());
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_ZB")), 0);
    expectStock(kWater, 10, 40);
}

// Covers how one line's fields depend on each other when they are typed: product, counted
// quantity, price and amount, first without a warehouse and then with one.
TEST_P(StockCountTest, LinesFollowTheCountedQuantityAndThePriceBasis)
{
    // Must be set before FormCreate, after which the model already reports its price column.
    db().exec(QStringLiteral("update GG_XTBL set DJ_PDD=:basis"), {{"basis", QStringLiteral("零售")}});
    db().exec(QStringLiteral("insert into SP_HWBH (CKBM,SPBM,HWBH) values (:ck,:sp,'A-01')"),
              {{"ck", kMain}, {"sp", kWater}});
    setStock(kMain, kWater, 10, 40);
    StockCountModel count;
    count.FormCreate();
    EXPECT_EQ(count.priceColumn(), QStringLiteral("LSJ"));
    // Cleared between FormCreate and newDocument so that the new count starts without a warehouse.
    // Typing a product and generating lines both need the book stock of a warehouse, so both are
    // refused.
    context().defaultWarehouse.clear();
    count.newDocument();
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    count.setLineText(0, QStringLiteral("SPBM"), kWater);
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    count.generateFromStock();
    count.setWarehouse(kMain);
    // The new count's empty line went with the warehouse change.
    ASSERT_EQ(count.appendLine(), 0);

    count.setLineText(0, QStringLiteral("SPBM"), kWater);
    EXPECT_EQ(line(count, 0, "ZMSL").toDouble(), 10);
    // A typed product proposes the book quantity as the counted one. The difference stays empty,
    // not 0, until a quantity is entered.
    EXPECT_EQ(line(count, 0, "SPSL").toDouble(), 10);
    EXPECT_TRUE(line(count, 0, "SL").isNull());
    EXPECT_EQ(line(count, 0, "KCJE").toDouble(), 40);
    EXPECT_EQ(line(count, 0, "DJ").toDouble(), 8); // the retail price
    EXPECT_EQ(line(count, 0, "JE").toDouble(), 0);
    EXPECT_EQ(line(count, 0, "HWBH").toString(), QStringLiteral("A-01"));
    // A product typed by hand is selected at once.
    EXPECT_EQ(line(count, 0, "FLAG").toString(), QStringLiteral("T"));

    // 12.5 - 10 = 2.5 is the difference, and 2.5 * 8 = 20 the amount.
    count.setLineText(0, QStringLiteral("SPSL"), QStringLiteral("12.5"));
    EXPECT_EQ(line(count, 0, "SL").toDouble(), 2.5);
    EXPECT_EQ(line(count, 0, "JE").toDouble(), 20);
    // A new price recalculates the amount from the same difference: 2.5 * 5 = 12.5.
    count.setLineText(0, QStringLiteral("DJ"), QStringLiteral("5"));
    EXPECT_EQ(line(count, 0, "JE").toDouble(), 12.5);
    // A typed amount stays as typed; the price does not follow it.
    count.setLineText(0, QStringLiteral("JE"), QStringLiteral("11"));
    EXPECT_EQ(line(count, 0, "DJ").toDouble(), 5);
    // The total takes the typed 11, not 2.5 * 5, so it is summed from the line amounts.
    EXPECT_EQ(count.totalAmount(), 11);

    // Several matches go to the list with the price basis; a product without stock has no book.
    count.appendLine();
    // P0 fits all three codes, so the choice goes to the list. The last argument is a zero-based
    // index: 1 picks the noodles.
    pickers.expectProductFromList({kWater, kNoodles, kBiscuits}, QStringLiteral("LSJ"), 1);
    count.setLineText(1, QStringLiteral("SPBM"), QStringLiteral("P0"));
    EXPECT_EQ(line(count, 1, "SPBM").toString(), kNoodles);
    EXPECT_TRUE(line(count, 1, "ZMSL").isNull());
    EXPECT_EQ(line(count, 1, "DJ").toDouble(), 4);
    // With no book quantity the whole 3 is the difference, so the totals are 2.5 + 3 = 5.5 and 11
    // + 3 * 4 = 23.
    count.setLineText(1, QStringLiteral("SPSL"), QStringLiteral("3"));
    EXPECT_EQ(count.totalQuantity(), 5.5);
    EXPECT_EQ(count.totalAmount(), 23);
    // Totals take in selected lines only. With none selected the quantity is 0, and the footer is
    // an empty text, not 0.00.
    count.deselectAll();
    EXPECT_EQ(count.totalQuantity(), 0);
    EXPECT_EQ(count.footers().value(QStringLiteral("SL")), QString());
    // Selecting again brings the same total back, so deselecting leaves the figures of the lines
    // alone.
    count.selectAll();
    EXPECT_EQ(count.totalAmount(), 23);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    count.setLineText(1, QStringLiteral("SPBM"), QStringLiteral("XYZ"));

    // Book quantities belong to one warehouse.
    count.setMasterValue(QStringLiteral("CKBM"), kStore);
    EXPECT_EQ(count.lines().rowCount(), 0);
    EXPECT_EQ(count.totalAmount(), 0);
    EXPECT_EQ(context().defaultWarehouse, kStore);
}

// The three products differ in stock sign, category and shelf, so each filter can be seen by which
// of them it lets through.
TEST_P(StockCountTest, BookStockGenerationFollowsItsFilters)
{
    db().exec(QStringLiteral("update BM_SP set LB='0201' where BM=:bm"), {{"bm", kBiscuits}});
    // The two shelves come from different places: the water's from the product record, the
    // biscuits' from the row for this warehouse. The shelf filter has to look at both.
    db().exec(QStringLiteral("update BM_SP set HWBH='A1' where BM=:bm"), {{"bm", kWater}});
    db().exec(QStringLiteral("insert into SP_HWBH (CKBM,SPBM,HWBH) values (:ck,:sp,'A9')"),
              {{"ck", kMain}, {"sp", kBiscuits}});
    setStock(kMain, kWater, 10, 40);
    setStock(kMain, kNoodles, 0, 0);
    setStock(kMain, kBiscuits, -2, -6);
    // Stock in the other warehouse. If the generation ignored the warehouse, the noodles would
    // turn up in the first case.
    setStock(kStore, kNoodles, 7, 17.5);

    // Without the negative option, zero stock is left out as well, so only the water remains.
    // Category and shelf match from the start of the value: 02 finds 0201, and A finds both A1 and
    // A9. The category % stands for all of them.
    const struct
    {
        bool negative;
        const char* category;
        const char* shelf;
        QStringList products;
    } cases[] = {
        {false, "%", "", {kWater}},     {true, "%", "", {kWater, kNoodles, kBiscuits}},
        {true, "02", "", {kBiscuits}},  {true, "%", "A", {kWater, kBiscuits}},
        {true, "%", "A9", {kBiscuits}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.shelf);
        StockCountModel count;
        startCount(count);
        count.includeNegativeStock = c.negative;
        count.category = QString::fromLatin1(c.category);
        count.shelfNumber = QString::fromLatin1(c.shelf);
        // The filters must be set before this call, which picks the lines by them.
        count.generateFromStock();
        EXPECT_EQ(lineProducts(count), c.products);
    }

    StockCountModel count;
    startCount(count);
    // The category list starts with the entry for all categories.
    EXPECT_EQ(count.categories().value(0, QStringLiteral("BM")).toString(), QStringLiteral("%"));
    count.includeNegativeStock = true;
    count.generateFromStock();
    ASSERT_EQ(count.lines().rowCount(), 3);
    EXPECT_EQ(line(count, 0, "HWBH").toString(), QStringLiteral("A1"));
    EXPECT_EQ(line(count, 2, "HWBH").toString(), QStringLiteral("A9"));
    // Negative stock is proposed as counted just as it is booked. Its price reads 0, not the 3
    // that -6 / -2 would give.
    EXPECT_EQ(line(count, 2, "ZMSL").toDouble(), -2);
    EXPECT_EQ(line(count, 2, "SPSL").toDouble(), -2);
    EXPECT_EQ(line(count, 2, "DJ").toDouble(), 0);
    // Lines generated from the book start unselected, with no difference or amount, so a product
    // nobody counted cannot be posted as if it had been.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(line(count, row, "FLAG").toString(), QStringLiteral("F"));
        EXPECT_TRUE(line(count, row, "SL").isNull());
        EXPECT_TRUE(line(count, row, "JE").isNull());
    }
    // Selects the water line with a difference of 9 - 10 = -1, which leaves two lines not counted.
    count.setLineText(0, QStringLiteral("SPSL"), QStringLiteral("9"));
    // Generating again would throw away the entries made so far, so it asks first. After No the
    // three lines are still there.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要重新生成该盘点单明细吗?"), Answer::No);
    count.generateFromSheet();
    EXPECT_EQ(count.lines().rowCount(), 3);

    // "保存[&S]" keeps every line; the approval posts only the counted one.
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    count.saveDocument();
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX where FLAG='F'")), 2);
    // Posts the water alone, 40 - 4 = 36 in value, and then removes the two unselected lines from
    // the stored document.
    approve(count);
    expectStock(kWater, 9, 36);
    expectStock(kBiscuits, -2, -6);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_MX")), 1);

    // The check box of negative stock is remembered.
    count.FormClose();
    StockCountModel later;
    later.FormCreate();
    EXPECT_TRUE(later.includeNegativeStock);
}

// Undoing an approval takes the overage out of the stock again. Once those units have gone, that
// would make the stock negative, so it is refused.
TEST_P(StockCountTest, UnapprovalOfASoldOverageIsRefused)
{
    setStock(kMain, kWater, 10, 40);
    StockCountModel count;
    startCount(count);
    // Adds the product by code without typing into a cell; the new line is row 0.
    ASSERT_TRUE(count.FillSP(kWater, LookUpMode::ByCode));
    count.setLineText(0, QStringLiteral("SPSL"), QStringLiteral("15"));
    approve(count);
    expectStock(kWater, 15, 60);
    // Stands for sales after the approval. The count added 15 - 10 = 5, so undoing it would leave
    // 3 - 5 = -2. The message quotes the 3 that is available now.
    db().exec(QStringLiteral("update KC_KCDTB set KCSL=3,KYSL=3,KCJE=12 where SPBM=:sp"), {{"sp", kWater}});
    prompter.expectMessage(kNotice,
                           QStringLiteral("取消审核失败！原因：取消审核后，当前行商品的可用库存数量(3)将为负数！"));
    count.unapprove();
    EXPECT_TRUE(count.isApproved());
    expectStock(kWater, 3, 12);

    // A voucher number marks the count as booked. It is written past the model, so the document is
    // loaded again through the number box before the next attempt.
    db().exec(QStringLiteral("update PDD_ZB set PZH='记-7'"));
    count.numberTextChanged(count.currentNumber());
    count.leaveNumberBox();
    prompter.expectMessage(kNotice, QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    count.unapprove();
}

// The same list answers two questions: which stocked products a saved count lacks, and which ones
// the preparation sheet lacks. The biscuits have a stock row with quantity 0, which a missed list
// must still show.
TEST_P(StockCountTest, MissedProductsOfACountAndOfASheet)
{
    db().exec(QStringLiteral("update BM_SP set LB='0201',HWBH='B5' where BM=:bm"), {{"bm", kBiscuits}});
    setStock(kMain, kWater, 10, 40);
    setStock(kMain, kNoodles, 5, 12.5);
    setStock(kMain, kBiscuits, 0, 0);
    setStock(kStore, kNoodles, 1, 2.5);
    addSheetRow(1, kWater, 10);

    StockCountModel count;
    startCount(count);
    prompter.expectMessage(kNotice, QStringLiteral("该先保存盘点单！"));
    // The comparison needs stored lines, so an unsaved count is turned away with a message.
    EXPECT_FALSE(count.mayOpenMissedProducts());
    count.generateFromStock(); // water and noodles, neither counted yet
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    count.saveDocument();
    ASSERT_TRUE(count.mayOpenMissedProducts());

    // Builds a fresh list for each query. CreateForCount only sets the source; the rows are read
    // by load, so the filters have to be set between the two. The number is left empty when the
    // sheet is the source.
    const auto missed = [&](const QString& number, MissedSource source, const char* category, const char* shelf) {
        MissedProductsModel list;
        list.CreateForCount(number, kMain, source);
        EXPECT_FALSE(list.isOpen());
        list.category = QString::fromLatin1(category);
        list.shelfNumber = QString::fromLatin1(shelf);
        list.load();
        EXPECT_TRUE(list.isOpen());
        QStringList codes;
        for (int row = 0; row < list.rows().rowCount(); ++row)
            codes << list.rows().value(row, QStringLiteral("BM")).toString();
        return codes;
    };
    // The saved count holds water and noodles. Having a line is enough, even one not counted yet,
    // so only the biscuits are missed.
    EXPECT_EQ(missed(count.currentNumber(), MissedSource::Count, "%", ""), QStringList{kBiscuits});
    // The sheet holds just the water, so the noodles are missed too. The next two queries narrow
    // this result by category and by the start of the shelf number.
    EXPECT_EQ(missed(QString(), MissedSource::Sheet, "%", ""), (QStringList{kNoodles, kBiscuits}));
    EXPECT_EQ(missed(QString(), MissedSource::Sheet, "01", ""), QStringList{kNoodles});
    EXPECT_EQ(missed(QString(), MissedSource::Sheet, "%", "B"), QStringList{kBiscuits});

    MissedProductsModel list;
    // Set after the list is constructed but before columns is called, which is where the flag is
    // read. The two cost columns must be hidden and the others stay visible.
    context().costHidden = true;
    const QList<foundation::ExcelColumn> columns = list.columns();
    for (const foundation::ExcelColumn& column : columns)
        EXPECT_EQ(column.visible, column.field != u"CBJJ" && column.field != u"KCJE") << column.field.toStdString();
}

// ------------------------------------------------------------------------------------------------
// The preparation sheet

TEST_P(StockCountTest, ScansCountUpOnlyFromARowHoldingAProduct)
{
    CountSheetModel sheet;
    sheet.CreateForWarehouse(kMain, QStringLiteral("总仓"));
    for (int scan = 0; scan < 3; ++scan)
        sheet.scanBarcode(kWaterCode);
    // The box is entered showing 1 and left with 10: 3 - 1 + 10 = 12.
    sheet.rememberQuantity(QStringLiteral("1"));
    ASSERT_TRUE(sheet.correctQuantity(QStringLiteral("10")));
    EXPECT_EQ(sheet.rows().value(0, QStringLiteral("SPSL")).toDouble(), 12);
    // A text that is no number is reported and refused, and the row keeps its 12.
    prompter.expectMessage(kNotice, QStringLiteral("[十]不是有效的数值"));
    EXPECT_FALSE(sheet.correctQuantity(QStringLiteral("十")));
    EXPECT_EQ(sheet.rows().value(0, QStringLiteral("SPSL")).toDouble(), 12);

    // A fresh empty row takes the scan, although the product has a row already.
    const int fresh = sheet.appendRow();
    sheet.scanBarcode(kWaterCode);
    ASSERT_EQ(sheet.rows().rowCount(), 2);
    EXPECT_EQ(sheet.rows().value(fresh, QStringLiteral("SPBM")).toString(), kWater);
    // The scan fills the fresh row with 1 instead of raising the first row to 13. An operator can
    // thus start a second entry for the same product.
    EXPECT_EQ(sheet.rows().value(fresh, QStringLiteral("SPSL")).toDouble(), 1);
    EXPECT_EQ(sheet.rows().value(0, QStringLiteral("SPSL")).toDouble(), 12);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    sheet.scanBarcode(QStringLiteral("000"));
    EXPECT_EQ(sheet.quantityText(), QStringLiteral("1"));

    // Empty rows between filled ones vanish at the save, and the rest is numbered without gaps.
    sheet.appendRow();
    // The row appended just before stays empty, which puts a gap between the water rows and the
    // biscuits.
    const int typed = sheet.appendRow();
    sheet.setRowText(typed, QStringLiteral("SPBM"), kBiscuits);
    sheet.setRowText(typed, QStringLiteral("SPSL"), QStringLiteral("4"));
    // The closing question has a title of its own, without the colon of kNotice. No keeps the
    // window open, so FormCloseQuery returns false; after the save it returns true without asking.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    EXPECT_FALSE(sheet.FormCloseQuery());
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(sheet.save());
    EXPECT_TRUE(sheet.FormCloseQuery());
    // Four rows in the window become three stored ones, and the biscuits move up from the fourth
    // place to XH 3.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_FB where CKBM=:ck"), {{"ck", kMain}}), 3);
    EXPECT_EQ(text(QStringLiteral("select SPBM from PDD_FB where CKBM=:ck and XH=3"), {{"ck", kMain}}), kBiscuits);
    EXPECT_EQ(number(QStringLiteral("select SPSL from PDD_FB where CKBM=:ck and XH=3"), {{"ck", kMain}}), 4);

    // Clearing asks first and is stored by the next save.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要清空盘点准备表吗?"), Answer::No);
    // After No the sheet stays as it is.
    sheet.clearSheet();
    EXPECT_EQ(sheet.rows().rowCount(), 3);
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要清空盘点准备表吗?"), Answer::Yes);
    sheet.clearSheet();
    EXPECT_EQ(sheet.rows().rowCount(), 0);
    // Clearing empties the window alone. The stored rows remain until the save, so closing without
    // saving would keep them.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_FB")), 3);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(sheet.save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_FB")), 0);
}

// Keys are sent to the model without a window, and its requests for focus and search are recorded
// from its signals.
TEST_P(StockCountTest, SheetKeysAndPicker)
{
    CountSheetModel sheet;
    sheet.CreateForWarehouse(kMain, QStringLiteral("总仓"));
    prompter.expectMessage(
        QStringLiteral("[热键]提示："),
        QStringLiteral("F1-输入焦点定位[商品编码] F2-输入焦点定位[商品条码] F3-选择商品 F4-搜索商品"));
    sheet.showHotKeys();

    QStringList focus;
    int searches = 0;
    // Connected without a receiver object, the lambdas run directly inside FormKeyDown, so the
    // records are complete when they are compared.
    QObject::connect(&sheet, &CountSheetModel::focusRequested, [&](const QString& field) { focus << field; });
    QObject::connect(&sheet, &CountSheetModel::productSearchRequested, [&] { ++searches; });
    EXPECT_TRUE(sheet.FormKeyDown(Qt::Key_F1, Qt::NoModifier));
    EXPECT_TRUE(sheet.FormKeyDown(Qt::Key_F2, Qt::NoModifier));
    // F3 opens the picker, and both chosen products become rows.
    pickers.expectProducts(foundation::ProductPickerOptions(), QStringList{kWater, kNoodles});
    EXPECT_TRUE(sheet.FormKeyDown(Qt::Key_F3, Qt::NoModifier));
    EXPECT_TRUE(sheet.FormKeyDown(Qt::Key_F4, Qt::NoModifier));
    // A plain Return is not consumed, so false lets the caller pass the key on.
    EXPECT_FALSE(sheet.FormKeyDown(Qt::Key_Return, Qt::NoModifier));
    // Ctrl+Return opens the picker as well. The missing answer means it was cancelled: the key
    // still counts as handled, but no row is added.
    pickers.expectProducts(foundation::ProductPickerOptions(), std::nullopt);
    EXPECT_TRUE(sheet.FormKeyDown(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(focus, (QStringList{QStringLiteral("SPBM"), documents::kFocusBarcode, QStringLiteral("SPBM")}));
    EXPECT_EQ(searches, 1);
    ASSERT_EQ(sheet.rows().rowCount(), 2);
    EXPECT_EQ(sheet.rows().value(1, QStringLiteral("SPBM")).toString(), kNoodles);
    EXPECT_EQ(sheet.rows().value(1, QStringLiteral("XH")).toInt(), 2);
    // A picked row has no quantity until one is typed, whereas a scanned row starts with 1.
    EXPECT_TRUE(sheet.rows().value(1, QStringLiteral("SPSL")).isNull());
}

TEST_P(StockCountTest, SheetRowsComeThroughTheSharedImportAndGoToExcel)
{
    CountSheetModel sheet;
    sheet.CreateForWarehouse(kMain, QStringLiteral("总仓"));
    sheet.scanBarcode(kWaterCode);

    // Rows of the shared import window are appended and numbered like typed ones.
    foundation::ExcelSheet source;
    // The captions differ from the field names on purpose, so the values can arrive only through
    // the mapping filled in below.
    source.captions = {QStringLiteral("编码"), QStringLiteral("数量")};
    source.rows = {{kNoodles, 6.0}};
    foundation::DataSet mapping;
    foundation::openImportMapping(db(), mapping, CountSheetModel::importTarget(), sheet.columns());
    // Each mapping row names a sheet field in ZD. BL receives the caption it is read from and XZ
    // whether it is taken, so fields without a column in the source are switched off.
    for (int row = 0; row < mapping.rowCount(); ++row) {
        const QString field = mapping.value(row, QStringLiteral("ZD")).toString();
        const QString column = field == u"SPBM"   ? QStringLiteral("编码")
                               : field == u"SPSL" ? QStringLiteral("数量")
                                                  : QString();
        mapping.setValue(row, QStringLiteral("BL"), column);
        mapping.setValue(row, QStringLiteral("XZ"), column.isEmpty() ? QStringLiteral("F") : QStringLiteral("T"));
    }
    // Writes straight into the rows of the open sheet, behind the scanned water.
    const foundation::Result<int> imported =
        foundation::importSheetRows(source, mapping, sheet.columns(), sheet.rows());
    ASSERT_TRUE(imported) << imported.message().toStdString();
    ASSERT_EQ(sheet.rows().rowCount(), 2);
    EXPECT_EQ(sheet.rows().value(1, QStringLiteral("XH")).toInt(), 2);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(sheet.save());
    EXPECT_EQ(number(QStringLiteral("select SPSL from PDD_FB where CKBM=:ck and SPBM=:sp"),
                     {{"ck", kMain}, {"sp", kNoodles}}),
              6);

    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("盘点准备表.xlsx"));
    prompter.expectSaveFile(QStringLiteral("另存为"), QStringLiteral("Excel files (*.xlsx)"), file);
    sheet.exportToExcel();
    const foundation::Result<foundation::ExcelSheet> written = foundation::readExcelSheet(file);
    ASSERT_TRUE(written) << written.message().toStdString();
    // The title stands in the first row of the workbook, which the reader returns as captions. The
    // column headings are therefore rows[0], the water rows[1] and the noodles rows[2].
    EXPECT_EQ(written->captions.value(0), QStringLiteral("盘点准备表"));
    ASSERT_EQ(written->rows.size(), 3);
    EXPECT_EQ(written->rows.at(0).value(0), QStringLiteral("序号"));
    EXPECT_EQ(written->rows.at(0).value(3), QStringLiteral("规格"));
    EXPECT_EQ(written->rows.at(2).value(1), kNoodles);
    EXPECT_EQ(written->rows.at(2).value(8), 6.0);
}

// The import fills the window row by row and stops at the first barcode without a product. The
// rows read until then stay, and the stored sheet is not touched.
TEST_P(StockCountTest, TerminalFileReplacesTheSheetUpToAnUnknownBarcode)
{
    // A product that is not enabled may still lie on the shelf, so its barcode must be accepted.
    db().exec(QStringLiteral("update BM_SP set QY_FLAG='F' where BM=:bm"), {{"bm", kBiscuits}});
    // A stored row that differs from the file, to show later that the import has not written
    // anything.
    addSheetRow(1, kNoodles, 9);
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("terminal.xlsx"));
    // A numeric barcode cell, a quantity of 0, a text quantity, a row without barcode, a product
    // that is not enabled, then a barcode of no product and a row after it.
    testing_support::writeSheet1(file, {{QStringLiteral("条码"), QStringLiteral("数量")},
                                        {6901001.0, 0.0},
                                        {kNoodlesCode, QStringLiteral("多")},
                                        {QVariant(), 5.0},
                                        {kBiscuitsCode, 2.5},
                                        {QStringLiteral("999"), 1.0},
                                        {kWaterCode, 4.0}});

    CountSheetModel sheet;
    sheet.CreateForWarehouse(kMain, QStringLiteral("总仓"));
    prompter.expectOpenFile(QStringLiteral("选择盘点机文件"), QStringLiteral("Excel files (*.xls *.xlsx)"), file);
    prompter.expectMessage(kNotice, QStringLiteral("[999],该条码无符合条件的商品与之对应！"));
    sheet.importTerminalData();
    // Of six data rows, the one without a barcode is skipped, and 999 ends the import, so the
    // water row after it is missing. Three remain.
    ASSERT_EQ(sheet.rows().rowCount(), 3);
    const QStringList products = {kWater, kNoodles, kBiscuits};
    // A quantity of 0 and one that is no number both count as 1; 2.5 is taken as it stands.
    const double quantities[] = {1, 1, 2.5};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(sheet.rows().value(row, QStringLiteral("SPBM")).toString(), products.at(row));
        EXPECT_EQ(sheet.rows().value(row, QStringLiteral("SPSL")).toDouble(), quantities[row]);
        // The numbering has no gap where the row without a barcode was skipped.
        EXPECT_EQ(sheet.rows().value(row, QStringLiteral("XH")).toInt(), row + 1);
    }
    EXPECT_EQ(sheet.currentRow(), 0);
    // Nothing is stored until the sheet is saved.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PDD_FB")), 1);

    // A file that is no workbook: the sheet in the window is empty, the stored one untouched.
    const QString notes = dir.filePath(QStringLiteral("notes.xls"));
    // The name has an accepted extension, so the refusal must come from the content.
    QFile bad(notes);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a workbook");
    bad.close();
    prompter.expectMessage(kNotice, QStringLiteral("不是Excel文件"));
    sheet.importTerminalFile(notes);
    EXPECT_EQ(sheet.rows().rowCount(), 0);
    // The emptied sheet counts as changed, so closing asks. Yes leaves without saving, and the
    // stored noodles row keeps its 9.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    EXPECT_TRUE(sheet.FormCloseQuery());
    EXPECT_EQ(number(QStringLiteral("select SPSL from PDD_FB")), 9);

    // A cancelled file dialog ends the import without a message, as none is queued.
    prompter.expectOpenFile(QStringLiteral("选择盘点机文件"), QStringLiteral("Excel files (*.xls *.xlsx)"),
                            std::nullopt);
    sheet.importTerminalData();
}

INSTANTIATE_TEST_SUITE_P(Engines, StockCountTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
