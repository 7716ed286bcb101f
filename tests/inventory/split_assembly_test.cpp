// Splits and assemblies on both engines, through their headless models: the split definition with
// its default shares, the split whose parts always add up to the whole's amount, the counter split
// started from a delivery line, and the assembly whose kit costs its components plus the fee.

#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/session/operator_context.h"
#include "inventory/assembly_document.h"
#include "inventory/split_document.h"
#include "purchasing_sales/sales_delivery.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using documents::LookUpMode;
using foundation::DbKind;
using inventory::AssemblyDefinitionModel;
using inventory::AssemblyDocumentModel;
using inventory::CounterSplitModel;
using inventory::SplitDefinitionModel;
using inventory::SplitDocumentModel;
using purchasing_sales::SalesDeliveryModel;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kMain = QStringLiteral("01");
// C01 is the whole that gets split, P11 to P13 are its parts, and K01 is the kit put together from
// A01 and B01.
const QString kCase = QStringLiteral("C01");
const QString kSmall = QStringLiteral("P11");
const QString kMedium = QStringLiteral("P12");
const QString kLarge = QStringLiteral("P13");
const QString kKit = QStringLiteral("K01");
const QString kPartA = QStringLiteral("A01");
const QString kPartB = QStringLiteral("B01");

// One row of a split definition: how many of the part come out of one whole, and the percentage of
// the whole's cost that the part carries.
struct Part
{
    QString code;
    double perWhole;
    double share;
};

// Runs the models without windows, once per database engine. Tests queue the prompts and picker
// answers they expect, call the model as the window would, then read the result from the model and
// from the stock table.
class SplitAssemblyTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // A skip or failure inside the helper does not leave this function, so it returns by
        // itself; otherwise the products would be added without a database.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // The purchase price of 9 differs from the stock cost of 10 that most split tests set up,
        // so a split priced from the wrong source shows at once.
        addProduct(kCase, QStringLiteral("整箱饮料"), 9);
        addProduct(kSmall, QStringLiteral("小瓶饮料"), 1);
        addProduct(kMedium, QStringLiteral("中瓶饮料"), 1);
        addProduct(kLarge, QStringLiteral("大瓶饮料"), 1);
        addProduct(kKit, QStringLiteral("礼盒"), 0);
        addProduct(kPartA, QStringLiteral("配件A"), 2.8);
        addProduct(kPartB, QStringLiteral("配件B"), 5.5);
        context().defaultWarehouse = kMain;
    }
    void TearDown() override
    {
        // Fails the test if a queued prompt or picker never came up, which the checks in the test
        // body would not notice.
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    // A reference to the live settings: tests change it in the middle of a run, and models created
    // earlier follow the change.
    foundation::OperatorContext& context() { return module().context(); }

    // Name and unit are copied from BM_SP by the insert itself. A part code missing there inserts
    // no row and raises no error, so parts must be added as products first.
    void defineSplit(const QString& whole, const std::vector<Part>& parts)
    {
        for (const Part& part : parts)
            db().exec(QStringLiteral("insert into SP_SPLIT (SPBM,SPLIT_SPBM,SPMC,JLDW,SPLIT_NUM,CBBL) "
                                     "select :whole,BM,MC,JLDW,:num,:share from BM_SP where BM=:part"),
                      {{"whole", whole}, {"num", part.perWhole}, {"share", part.share}, {"part", part.code}});
    }
    /// The drinks case: 3 small, 9 medium and 3 large bottles, sharing its cost 33.33/33.33/33.34.
    void defineCase() { defineSplit(kCase, {{kSmall, 3, 33.33}, {kMedium, 9, 33.33}, {kLarge, 3, 33.34}}); }
    // The two halves of a kit definition live apart: the fee sits in the kit's own product row,
    // and the components are rows in SP_ASS. Both are amounts for a single kit.
    void defineKit(double feePerKit, const std::vector<std::pair<QString, double>>& components)
    {
        db().exec(QStringLiteral("update BM_SP set FY=:fy where BM=:bm"), {{"fy", feePerKit}, {"bm", kKit}});
        for (const auto& [code, perKit] : components)
            db().exec(QStringLiteral("insert into SP_ASS (SPBM,ASS_SPBM,SPMC,JLDW,ASS_NUM) "
                                     "select :kit,BM,MC,JLDW,:num from BM_SP where BM=:part"),
                      {{"kit", kKit}, {"num", perKit}, {"part", code}});
    }

    // Looks in the main warehouse only. The column name goes into the statement text because it
    // cannot be bound.
    double stock(const char* column, const QString& product)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", kMain}, {"sp", product}});
    }
    // Checks KCSL and KYSL against the same quantity, so it suits tests where nothing makes the
    // two differ. The tolerance is far below a cent and absorbs just floating-point noise.
    void expectStock(const QString& product, double quantity, double value)
    {
        EXPECT_NEAR(stock("KCSL", product), quantity, 1e-9) << product.toStdString();
        EXPECT_NEAR(stock("KYSL", product), quantity, 1e-9) << product.toStdString();
        EXPECT_NEAR(stock("KCJE", product), value, 1e-9) << product.toStdString();
    }
    // The trace adds the row number to a failure, which the shared line numbers in this helper
    // would not reveal.
    void expectLine(documents::DocumentModel& model, int row, const QString& product, double quantity, double price,
                    double amount)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.lines().value(row, QStringLiteral("SPBM")).toString(), product);
        EXPECT_NEAR(model.lineNumber(row, QStringLiteral("SL")), quantity, 1e-9);
        EXPECT_NEAR(model.lineNumber(row, QStringLiteral("DJ")), price, 1e-9);
        EXPECT_NEAR(model.lineNumber(row, QStringLiteral("JE")), amount, 1e-9);
    }
    // Choosing the product is what fills the lines from the definition, so it comes last, once the
    // new document has its default warehouse.
    void startSplit(SplitDocumentModel& split)
    {
        split.FormCreate();
        split.newDocument();
        split.SQL_ZBSPBMSetText(kCase);
    }
};

// --- split definitions ---------------------------------------------------------------------------

struct ShareCase
{
    const char* name;
    std::vector<QString> typed; ///< empty: nothing typed
    std::vector<double> shares; ///< in the grid after the save
    // The expected result of save; it also decides which message is awaited and whether 3 rows or
    // none are stored.
    bool saved;
};

// An empty share takes 100 / 3 = 33.33, the average over all the rows, not over what is left: with
// 60 typed the second row still gets 33.33. An empty last row takes the rest, 100 - 60 - 33.33 =
// 6.67. If the last row is typed nothing can even out the total, so 80 + 33.33 + 30 = 143.33 is
// refused.
TEST_P(SplitAssemblyTest, EmptySharesTakeTheAverageAndTheLastTheRest)
{
    const std::vector<ShareCase> cases = {
        {"none typed", {{}, {}, {}}, {33.33, 33.33, 33.34}, true},
        {"first typed", {QStringLiteral("60"), {}, {}}, {60, 33.33, 6.67}, true},
        {"over 100", {QStringLiteral("80"), {}, QStringLiteral("30")}, {80, 33.33, 30}, false},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. Rows saved by the case before would be loaded with the
        // product, and the first appended row would no longer be row 0.
        db().exec(QStringLiteral("delete from SP_SPLIT"));
        SplitDefinitionModel definition;
        definition.CreateForProduct(kCase);
        EXPECT_EQ(definition.caption(), QStringLiteral("商品拆零定义 － 品名：整箱饮料 单位：个"));
        const QString parts[] = {kSmall, kMedium, kLarge};
        for (int row = 0; row < 3; ++row) {
            ASSERT_EQ(definition.appendRow(), row);
            definition.SQL_ZBSPLIT_SPBMSetText(row, parts[row]);
            if (!c.typed[static_cast<size_t>(row)].isEmpty())
                definition.setRowText(row, QStringLiteral("CBBL"), c.typed[static_cast<size_t>(row)]);
        }
        EXPECT_EQ(definition.rows().value(1, QStringLiteral("SPMC")).toString(), QStringLiteral("中瓶饮料"));
        // Entering a part also sets its quantity to 1, so a definition can be saved without typing
        // quantities.
        EXPECT_EQ(definition.rows().value(1, QStringLiteral("SPLIT_NUM")).toDouble(), 1);

        prompter.expectMessage(kNotice, c.saved ? QStringLiteral("保存成功！")
                                                : QStringLiteral("[分摊成本比例]的合计不等于100！"));
        EXPECT_EQ(definition.save(), c.saved);
        // The filled-in shares stay in the grid even when the save is refused, as the 33.33 in the
        // third case shows.
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(definition.rows().value(row, QStringLiteral("CBBL")).toDouble(),
                        c.shares[static_cast<size_t>(row)], 1e-9)
                << row;
        EXPECT_EQ(number(QStringLiteral("select count(*) from SP_SPLIT where SPBM=:bm"), {{"bm", kCase}}),
                  c.saved ? 3 : 0);
        if (c.saved) {
            EXPECT_NEAR(number(QStringLiteral("select sum(CBBL) from SP_SPLIT")), 100, 1e-9);
        }
    }
}

// Starts from a stored definition of three rows, so a refused save can be seen to leave the old
// rows alone. With both part and quantity missing, the part is the one reported.
TEST_P(SplitAssemblyTest, DefinitionRowsNeedPartAndQuantityAndNoRowsRemoveTheDefinition)
{
    struct RowCase
    {
        const char* name;
        bool part;
        QString quantity;
        QString missing;
    };
    const RowCase cases[] = {
        {"no part", false, QStringLiteral("2"), QStringLiteral("商品编码")},
        {"quantity 0", true, QStringLiteral("0"), QStringLiteral("数量")},
        {"neither", false, QString(), QStringLiteral("商品编码")},
    };
    defineCase();
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        SplitDefinitionModel definition;
        definition.CreateForProduct(kCase);
        ASSERT_EQ(definition.rows().rowCount(), 3);
        const int row = definition.appendRow();
        if (c.part)
            definition.SQL_ZBSPLIT_SPBMSetText(row, kPartA);
        // Comes after the part on purpose: entering a part sets the quantity to 1 and would
        // overwrite the 0 that this case needs.
        definition.setRowText(row, QStringLiteral("SPLIT_NUM"), c.quantity);
        prompter.expectMessage(kNotice, QStringLiteral("当前行的[") + c.missing + QStringLiteral("]还没有填写呢！"));
        EXPECT_FALSE(definition.save());
        EXPECT_EQ(number(QStringLiteral("select count(*) from SP_SPLIT")), 3);
    }

    // A typed code that finds nothing, and the picker.
    SplitDefinitionModel definition;
    definition.CreateForProduct(kCase);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    definition.SQL_ZBSPLIT_SPBMSetText(0, QStringLiteral("nothing"));
    // A code that finds nothing leaves the old part in the row instead of clearing it.
    EXPECT_EQ(definition.rows().value(0, QStringLiteral("SPLIT_SPBM")).toString(), kSmall);
    foundation::ProductPickerOptions single;
    single.singleChoice = true;
    pickers.expectProducts(single, QStringList{kPartB});
    definition.pickPart(2);
    EXPECT_EQ(definition.rows().value(2, QStringLiteral("SPLIT_SPBM")).toString(), kPartB);
    // The row held 3 large bottles; the new part brings the quantity back to 1 and does not
    // inherit the 3.
    EXPECT_EQ(definition.rows().value(2, QStringLiteral("SPLIT_NUM")).toDouble(), 1);

    // Runs from the last row up, because deleting a row moves those below it and would spoil the
    // indexes still to come.
    for (int row = definition.rows().rowCount() - 1; row >= 0; --row)
        definition.deleteRow(row);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // With no rows there are no shares to total, so the rule of 100 does not stop the save, and
    // saving removes the stored definition.
    EXPECT_TRUE(definition.save());
    EXPECT_EQ(number(QStringLiteral("select count(*) from SP_SPLIT")), 0);

    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                            foundation::Answer::No);
    // With true the question is asked, and No keeps the window open. With false it closes without
    // a prompt, which is why a single question is queued for the two calls.
    EXPECT_FALSE(definition.FormCloseQuery(true));
    EXPECT_TRUE(definition.FormCloseQuery(false));
}

// --- split documents -----------------------------------------------------------------------------

TEST_P(SplitAssemblyTest, SplitAmountsFollowTheSharesWithTheRemainderOnTheFirstLine)
{
    // Quantity 5 with a value of 50 makes the cost 10 each.
    setStock(kMain, kCase, 5, 50);
    defineCase();
    SplitDocumentModel split;
    startSplit(split);
    EXPECT_EQ(split.masterText(QStringLiteral("SPMC")), QStringLiteral("整箱饮料"));
    EXPECT_EQ(split.masterNumber(QStringLiteral("SL")), 1);
    // The price is the stock cost, 50 / 5 = 10, and not the purchase price of 9.
    EXPECT_NEAR(split.masterNumber(QStringLiteral("DJ")), 10, 1e-9);
    EXPECT_NEAR(split.masterNumber(QStringLiteral("JE")), 10, 1e-9);
    ASSERT_EQ(split.lines().rowCount(), 3);
    // 3.33 each by the shares; the first line takes the cent left over.
    expectLine(split, 0, kSmall, 3, 1.11, 3.34);
    // The shares of 10 are 3.333, 3.333 and 3.334, each rounded to 3.33 for a total of 9.99. Unit
    // prices are rounded too, 3.33 / 9 = 0.37, so price times quantity need not give the amount:
    // the first line has 3 × 1.11 = 3.33 against 3.34.
    expectLine(split, 1, kMedium, 9, 0.37, 3.33);
    expectLine(split, 2, kLarge, 3, 1.11, 3.33);
    EXPECT_EQ(split.footers().value(QStringLiteral("JE")), QStringLiteral("10.00"));
    // Adds up the quantities of different parts, 3 + 9 + 3.
    EXPECT_EQ(split.footers().value(QStringLiteral("SL")), QStringLiteral("15.00"));
    // Lines come only from the definition.
    EXPECT_EQ(split.appendLine(), -1);
    EXPECT_FALSE(split.deleteLine(0));

    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[拆零数量]的值[abc]不是合法的数字！"));
    EXPECT_FALSE(split.setMasterText(QStringLiteral("SL"), QStringLiteral("abc")));
    // Zero and negative quantities are refused while typing. The checks after the loop show that
    // the old quantity and the line amounts stay as they were.
    for (const char* refused : {"0", "-1"}) {
        prompter.expectMessage(kNotice, QStringLiteral("拆零数量必须大于零！"));
        EXPECT_FALSE(split.setMasterText(QStringLiteral("SL"), QString::fromLatin1(refused)));
    }
    EXPECT_EQ(split.masterNumber(QStringLiteral("SL")), 1);
    EXPECT_NEAR(split.lineNumber(0, QStringLiteral("JE")), 3.34, 1e-9);

    // Changing the quantity works out the lines afresh: the part quantities double, and the
    // amounts are shared out again from the new total of 20 instead of doubling the old 3.34, 3.33
    // and 3.33.
    ASSERT_TRUE(split.setMasterText(QStringLiteral("SL"), QStringLiteral("2")));
    EXPECT_NEAR(split.masterNumber(QStringLiteral("JE")), 20, 1e-9);
    // 6.67 each by the shares, 20.01 in all: the first line gives the cent back.
    expectLine(split, 0, kSmall, 6, 1.11, 6.66);
    // Each share of 20 rounds up, 6.666 and 6.668 to 6.67, so this time the difference of one cent
    // comes off the first line.
    expectLine(split, 1, kMedium, 18, 0.37, 6.67);
    expectLine(split, 2, kLarge, 6, 1.11, 6.67);

    // A typed price stays, but the amount returns to the line's share.
    split.setLineText(1, QStringLiteral("DJ"), QStringLiteral("0.5"));
    // At 18 × 0.5 the amount would be 9. It stays 6.67, because the amounts have to keep adding up
    // to the 20 taken out of stock.
    expectLine(split, 1, kMedium, 18, 0.5, 6.67);
    split.setLineText(1, QStringLiteral("JE"), QStringLiteral("9"));
    EXPECT_NEAR(split.lineNumber(1, QStringLiteral("JE")), 6.67, 1e-9);
    // The two attribute captions come from the settings and their values are empty here; the
    // quantity prints as 2, without decimals.
    EXPECT_EQ(split.frReport1GetValue(QStringLiteral("SP")),
              QStringLiteral("商品编码：C01；商品名称：整箱饮料；") + context().attributeCaptions[0] +
                  QStringLiteral("：；") + context().attributeCaptions[1] + QStringLiteral("：；拆零数量：2"));

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    // The document has not been saved by hand, so approval must also store it; the queries that
    // follow read its rows.
    split.approve();
    ASSERT_TRUE(split.isApproved());
    EXPECT_EQ(text(QStringLiteral("select ZY from CLD_ZB")), QStringLiteral("拆零[整箱饮料]"));
    EXPECT_NEAR(number(QStringLiteral("select sum(JE) from CLD_MX")), 20, 1e-9);
    // Two cases leave the stock at cost, 5 - 2 = 3 and 50 - 20 = 30, and the parts bring in 6.66 +
    // 6.67 + 6.67 = 20, so the total stock value does not change.
    expectStock(kCase, 3, 30);
    expectStock(kSmall, 6, 6.66);
    expectStock(kMedium, 18, 6.67);
    expectStock(kLarge, 6, 6.67);

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    split.unapprove();
    EXPECT_FALSE(split.isApproved());
    // Un-approval puts back the value as well as the quantity, so the cost is 10 again.
    expectStock(kCase, 5, 50);
    expectStock(kSmall, 0, 0);
}

TEST_P(SplitAssemblyTest, SplitRefusesWithoutWarehouseStockDefinitionOrProduct)
{
    defineCase();
    // The two wholes fail for opposite reasons: C01 has a definition but no stock, while C02 has
    // stock but no definition.
    addProduct(QStringLiteral("C02"), QStringLiteral("无定义整箱"), 9);
    setStock(kMain, QStringLiteral("C02"), 2, 20);
    SplitDocumentModel split;
    split.FormCreate();
    // Cleared before the new document is made, because a new document takes the default warehouse
    // and would never meet this refusal.
    context().defaultWarehouse.clear();
    split.newDocument();
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    split.SQL_ZBSPBMSetText(kCase);
    EXPECT_TRUE(split.masterText(QStringLiteral("SPBM")).isEmpty());
    split.setWarehouse(kMain);

    // Without negative stock only what the warehouse has available is listed.
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    split.SQL_ZBSPBMSetText(kCase);
    EXPECT_TRUE(split.masterText(QStringLiteral("SPBM")).isEmpty());
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[拆零商品]呢！"));
    // The missing product is reported before the missing lines, although the document lacks both.
    EXPECT_FALSE(split.Save(false));

    // With negative stock allowed, the product is accepted despite the message, but its lines stay
    // empty even though a definition exists.
    context().allowNegativeStock = true;
    prompter.expectMessage(kNotice, QStringLiteral("该商品可用库存数量为零！"));
    split.SQL_ZBSPBMSetText(kCase);
    EXPECT_EQ(split.masterText(QStringLiteral("SPBM")), kCase);
    EXPECT_EQ(split.lines().rowCount(), 0);

    // The picker must be opened with these very options: limited to the document's warehouse and
    // to a single choice.
    foundation::StockPickerOptions options;
    options.warehouse = kMain;
    options.singleChoice = true;
    pickers.expectStockProducts(options, QStringList{QStringLiteral("C02")});
    prompter.expectMessage(kNotice, QStringLiteral("该商品无拆零信息！"));
    // In this document the partner command opens the picker for the product to split. The product
    // stays even when it has no definition, so the next save fails on the missing lines instead.
    split.choosePartner();
    EXPECT_EQ(split.masterText(QStringLiteral("SPBM")), QStringLiteral("C02"));
    EXPECT_EQ(split.lines().rowCount(), 0);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写拆零商品明细呢！"));
    EXPECT_FALSE(split.Save(false));
    // None of the refused saves left a header row behind.
    EXPECT_EQ(number(QStringLiteral("select count(*) from CLD_ZB")), 0);
}

// The stock is lowered after the save, so the check made while entering the document has already
// passed and approval must check again.
TEST_P(SplitAssemblyTest, SplitOfAWholeSoldMeanwhileIsRefusedWhole)
{
    setStock(kMain, kCase, 5, 50);
    defineCase();
    SplitDocumentModel split;
    startSplit(split);
    ASSERT_TRUE(split.setMasterText(QStringLiteral("SL"), QStringLiteral("2")));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(split.Save(false));
    // One case is left for a split of two. The message names the 1 available, and 1 - 2 would be
    // below zero.
    setStock(kMain, kCase, 1, 10);
    prompter.expectMessage(kNotice,
                           QStringLiteral("审核通过失败！原因：审核通过后，拆零商品的可用库存数量(1)将为负数！"));
    split.approve();
    EXPECT_FALSE(split.isApproved());
    EXPECT_EQ(text(QStringLiteral("select SH from CLD_ZB")), QStringLiteral("F"));
    expectStock(kCase, 1, 10);
    // Counts rows instead of reading a quantity, since even an empty stock row would show that the
    // parts had been touched before the refusal.
    EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB where SPBM=:sp"), {{"sp", kSmall}}), 0);
}

// The same numbers go through both documents with no quantity decimals: 0.5 × 3 = 1.5 becomes 2
// parts in the split but stays 1.5 components in the assembly.
TEST_P(SplitAssemblyTest, PartQuantitiesAreRoundedButComponentQuantitiesAreNot)
{
    context().quantityDecimals = 0;
    setStock(kMain, kCase, 5, 50);
    setStock(kMain, kPartA, 10, 30);
    // A single part carries the full 100, so no remainder has to be shared out here.
    defineSplit(kCase, {{kSmall, 0.5, 100}});
    defineKit(0, {{kPartA, 0.5}});

    SplitDocumentModel split;
    startSplit(split);
    ASSERT_TRUE(split.setMasterText(QStringLiteral("SL"), QStringLiteral("3")));
    EXPECT_EQ(split.lineNumber(0, QStringLiteral("SL")), 2);

    AssemblyDocumentModel assembly;
    assembly.FormCreate();
    assembly.newDocument();
    assembly.SQL_ZBSPBMSetText(kKit);
    ASSERT_TRUE(assembly.setMasterText(QStringLiteral("SL"), QStringLiteral("3")));
    EXPECT_EQ(assembly.lineNumber(0, QStringLiteral("SL")), 1.5);
}

// --- the counter split ---------------------------------------------------------------------------

TEST_P(SplitAssemblyTest, CounterSplitFromADeliveryLineHandsBackTheFirstPart)
{
    // The cost is 60 / 5 = 12 a case, so 12 small bottles come to 1 each.
    setStock(kMain, kCase, 5, 60);
    defineSplit(kCase, {{kSmall, 12, 100}});

    SalesDeliveryModel delivery;
    delivery.FormCreate();
    // Stays cleared for the rest of the test, so a warehouse in the counter split can only have
    // come from the delivery.
    context().defaultWarehouse.clear();
    delivery.newDocument();
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    EXPECT_FALSE(delivery.mayOpenCounterSplit());
    delivery.setWarehouse(kMain);
    ASSERT_TRUE(delivery.FillSP(kCase, LookUpMode::ByCode));
    ASSERT_TRUE(delivery.mayOpenCounterSplit());

    // Built on the delivery's lines, its current line and its header. The header supplies the
    // warehouse, and the current line supplies the product to split.
    CounterSplitModel counter(delivery.lines(), delivery.currentLine(), delivery.master());
    int closes = 0;
    QObject::connect(&counter, &CounterSplitModel::closeRequested, [&closes] { ++closes; });
    // Opens a new document by itself, without a call to newDocument. The product arrives later,
    // with FormActivate.
    counter.FormCreate();
    ASSERT_TRUE(counter.isNew());
    EXPECT_EQ(counter.masterText(QStringLiteral("CKBM")), kMain);
    EXPECT_EQ(counter.masterText(QStringLiteral("JBRMC")), context().operatorName);
    counter.FormActivate();
    EXPECT_EQ(counter.masterText(QStringLiteral("SPBM")), kCase);
    EXPECT_EQ(counter.masterNumber(QStringLiteral("SL")), 1);
    ASSERT_EQ(counter.lines().rowCount(), 1);
    expectLine(counter, 0, kSmall, 12, 1, 12);

    // A changed definition applies when the window becomes active again.
    db().exec(QStringLiteral("update SP_SPLIT set SPLIT_NUM=24"));
    counter.FormActivate();
    // Twice as many bottles share the same cost, 12 / 24 = 0.5 each, and the amount stays at 12.
    expectLine(counter, 0, kSmall, 24, 0.5, 12);

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    counter.approve();
    // Approval asks for the window to be closed exactly once. The whole and the part can still be
    // read afterwards, and the delivery needs them.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(counter.wholeProduct(), kCase);
    EXPECT_EQ(counter.partProduct(), kSmall);
    expectStock(kCase, 4, 48);
    expectStock(kSmall, 24, 12);
    // One number has been drawn so far. The same query further down shows that the abandoned split
    // drew none.
    EXPECT_EQ(number(QStringLiteral("select LSH from GG_LSH where DJLX='CLD'")), 1);

    // The current delivery line still holds the case, so the part replaces it there and the
    // delivery keeps its single line.
    EXPECT_TRUE(delivery.takeCounterSplit(counter.wholeProduct(), counter.partProduct()));
    ASSERT_EQ(delivery.lines().rowCount(), 1);
    EXPECT_EQ(delivery.lines().value(0, QStringLiteral("SPBM")).toString(), kSmall);

    // On a line without product the split starts empty, and closing it uses no number.
    delivery.setCurrentLine(delivery.appendLine());
    CounterSplitModel empty(delivery.lines(), delivery.currentLine(), delivery.master());
    empty.FormCreate();
    empty.FormActivate();
    EXPECT_TRUE(empty.isNew());
    EXPECT_TRUE(empty.masterText(QStringLiteral("SPBM")).isEmpty());
    EXPECT_EQ(empty.lines().rowCount(), 0);
    // Both stay empty without a split, so nothing from an abandoned split can be mistaken for a
    // part to hand back.
    EXPECT_TRUE(empty.wholeProduct().isEmpty());
    EXPECT_TRUE(empty.partProduct().isEmpty());
    EXPECT_EQ(number(QStringLiteral("select LSH from GG_LSH where DJLX='CLD'")), 1);

    // A part handed back for another product goes on a new line.
    delivery.setCurrentLine(0);
    EXPECT_TRUE(delivery.takeCounterSplit(kCase, kSmall));
    EXPECT_EQ(delivery.lines().rowCount(), 3);
    EXPECT_EQ(delivery.lines().value(2, QStringLiteral("SPBM")).toString(), kSmall);
}

// --- assemblies ----------------------------------------------------------------------------------

TEST_P(SplitAssemblyTest, AssemblyDefinitionKeepsComponentsAndFee)
{
    AssemblyDefinitionModel definition;
    definition.CreateForProduct(kKit);
    EXPECT_EQ(definition.caption(), QStringLiteral("商品组装定义 － 品名：礼盒 单位：个"));
    EXPECT_EQ(definition.fee(), 0);
    // The fee is held by the model until the save, which writes it to the kit's product row.
    definition.setFee(2);
    definition.appendRow();
    definition.SQL_ZBASS_SPBMSetText(0, kPartA);
    definition.setRowText(0, QStringLiteral("ASS_NUM"), QStringLiteral("2"));
    definition.appendRow();
    // No quantity is typed for this component, and the save must still accept it.
    definition.SQL_ZBASS_SPBMSetText(1, kPartB);
    definition.appendRow();
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[商品编码]还没有填写呢！"));
    // The blank third row blocks the save; it is not dropped silently. Once it is deleted the same
    // definition goes through.
    EXPECT_FALSE(definition.save());
    definition.deleteRow(2);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    EXPECT_TRUE(definition.save());
    EXPECT_NEAR(number(QStringLiteral("select FY from BM_SP where BM=:bm"), {{"bm", kKit}}), 2, 1e-9);
    EXPECT_NEAR(number(QStringLiteral("select ASS_NUM from SP_ASS where ASS_SPBM=:sp"), {{"sp", kPartA}}), 2, 1e-9);
    EXPECT_EQ(text(QStringLiteral("select SPBM from SP_ASS where ASS_SPBM=:sp"), {{"sp", kPartB}}), kKit);
}

TEST_P(SplitAssemblyTest, AssemblyKitCostsItsComponentsPlusTheFee)
{
    setStock(kMain, kPartA, 20, 60); // cost 3.00
    setStock(kMain, kPartB, 10, 0);  // cost 0: the purchase price 5.50 stands in
    // One kit takes two of A at 3 and one of B at 5.50, plus a fee of 2, which makes 6 + 5.5 + 2 =
    // 13.5.
    defineKit(2, {{kPartA, 2}, {kPartB, 1}});

    AssemblyDocumentModel assembly;
    assembly.FormCreate();
    assembly.newDocument();
    // Called number1 because a local named number would hide the fixture's number(), which is used
    // further down.
    const QString number1 = assembly.currentNumber();
    EXPECT_TRUE(number1.endsWith(QStringLiteral("0001")));
    assembly.SQL_ZBSPBMSetText(kKit);
    ASSERT_EQ(assembly.lines().rowCount(), 2);
    expectLine(assembly, 0, kPartA, 2, 3, 6);
    expectLine(assembly, 1, kPartB, 1, 5.5, 5.5);
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("FY")), 2, 1e-9);
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("JE")), 13.5, 1e-9);
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("DJ")), 13.5, 1e-9);
    // The footer totals the lines alone, 6 + 5.5; the fee is part of the header amount only.
    EXPECT_EQ(assembly.footers().value(QStringLiteral("JE")), QStringLiteral("11.50"));

    // A component by hand through the barcode box, its quantity and price typed there too.
    EXPECT_TRUE(assembly.enterBarcodeText(kPartB));
    ASSERT_EQ(assembly.lines().rowCount(), 3);
    // The box reads its text by form: a product code adds a line, a plus sign with a number sets
    // the quantity, and a bare number sets the price. The last two act on the current line, so the
    // code has to come first.
    EXPECT_TRUE(assembly.enterBarcodeText(QStringLiteral("+4")));
    EXPECT_TRUE(assembly.enterBarcodeText(QStringLiteral("2.5")));
    expectLine(assembly, 2, kPartB, 4, 2.5, 10);
    // The header follows each line change: 6 + 5.5 + 10 + 2 = 23.5. A typed fee of 3 then raises
    // it to 24.5.
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("JE")), 23.5, 1e-9);
    ASSERT_TRUE(assembly.setMasterText(QStringLiteral("FY"), QStringLiteral("3")));
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("JE")), 24.5, 1e-9);

    // A new kit quantity replaces every line, the hand-made one too, and the fee.
    ASSERT_TRUE(assembly.setMasterText(QStringLiteral("SL"), QStringLiteral("3")));
    ASSERT_EQ(assembly.lines().rowCount(), 2);
    expectLine(assembly, 0, kPartA, 6, 3, 18);
    expectLine(assembly, 1, kPartB, 3, 5.5, 16.5);
    // The fee is the defined 2 for each of 3 kits, and the 3 typed by hand is lost. The amount is
    // 18 + 16.5 + 6 = 40.5, which is again 13.5 a kit.
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("FY")), 6, 1e-9);
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("JE")), 40.5, 1e-9);
    EXPECT_NEAR(assembly.masterNumber(QStringLiteral("DJ")), 13.5, 1e-9);

    // A zero line quantity is accepted while typing and refused at the save.
    assembly.setLineText(0, QStringLiteral("SL"), QStringLiteral("0"));
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    EXPECT_FALSE(assembly.Save(false));
    assembly.setLineText(0, QStringLiteral("SL"), QStringLiteral("6"));
    // Puts the zero in as a plain value and raises no prompt, so it is Save that has to catch it.
    assembly.setMasterValue(QStringLiteral("SL"), 0.0);
    prompter.expectMessage(kNotice, QStringLiteral("[组装数量]不正错！"));
    EXPECT_FALSE(assembly.Save(false));
    // Setting the quantity as text again gives the document its 3 kits back before it is approved.
    ASSERT_TRUE(assembly.setMasterText(QStringLiteral("SL"), QStringLiteral("3")));

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    assembly.approve();
    ASSERT_TRUE(assembly.isApproved());
    // The summary names the component on the first line, not the kit.
    EXPECT_EQ(text(QStringLiteral("select ZY from ASS_ZB")), QStringLiteral("组装[配件A]"));
    // Drawn under the numbering code shared with the cash and bank transfer.
    EXPECT_EQ(number(QStringLiteral("select LSH from GG_LSH where DJLX='ZZD'")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from GG_LSH where DJLX='ASS'")), 0);
    // The kits enter stock at 40.5, fee included, while the components leave with 34.5 between
    // them.
    expectStock(kKit, 3, 40.5);
    expectStock(kPartA, 14, 42);
    // B leaves at the purchase price, 3 × 5.50, although its stock had no value, so its value
    // drops to 0 - 16.5 while its quantity stays positive.
    expectStock(kPartB, 7, -16.5);

    // Kits sold meanwhile: the kit's stock may not go negative.
    setStock(kMain, kKit, 1, 13.5);
    prompter.expectMessage(kNotice,
                           QStringLiteral("取消审核失败！原因：取消审核后，组装商品的可用库存数量(1)将为负数！"));
    // Taking back 3 kits with 1 available would leave -2. The refusal covers the whole document,
    // so the components are not returned either.
    assembly.unapprove();
    EXPECT_TRUE(assembly.isApproved());
    expectStock(kPartA, 14, 42);

    // With the 3 kits back in stock the same un-approval succeeds.
    setStock(kMain, kKit, 3, 40.5);
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    assembly.unapprove();
    EXPECT_FALSE(assembly.isApproved());
    expectStock(kKit, 0, 0);
    expectStock(kPartA, 20, 60);
    // B gets back the amount it was booked out with, -16.5 + 16.5 = 0, and not one worked out from
    // its current cost.
    expectStock(kPartB, 10, 0);
}

TEST_P(SplitAssemblyTest, AssemblyRefusals)
{
    AssemblyDocumentModel assembly;
    assembly.FormCreate();
    // Cleared before the new document, as that is when the default warehouse would be filled in.
    context().defaultWarehouse.clear();
    assembly.newDocument();
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    assembly.SQL_ZBSPBMSetText(kKit);
    assembly.setWarehouse(kMain);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[组装商品]呢！"));
    // The product refused for want of a warehouse was not kept, so the document still counts as
    // having none.
    EXPECT_FALSE(assembly.Save(false));

    // The kit is picked from the full product list and not from stock, unlike the whole in a
    // split: a kit need not be in stock before it is assembled.
    foundation::ProductPickerOptions single;
    single.singleChoice = true;
    pickers.expectProducts(single, QStringList{kKit});
    prompter.expectMessage(kNotice, QStringLiteral("该商品无组装信息！"));
    assembly.choosePartner();
    // As with the split, the product stays although it has no definition, and the lines stay
    // empty.
    EXPECT_EQ(assembly.masterText(QStringLiteral("SPBM")), kKit);
    EXPECT_EQ(assembly.lines().rowCount(), 0);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写组装商品明细呢！"));
    EXPECT_FALSE(assembly.Save(false));

    // Booked: the un-approval is refused.
    setStock(kMain, kPartA, 5, 15);
    // A component added by hand is enough to make the document valid; a kit does not need a stored
    // definition.
    ASSERT_TRUE(assembly.FillSP(kPartA, LookUpMode::ByCode));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    assembly.approve();
    ASSERT_TRUE(assembly.isApproved());
    // Writes a voucher number straight into the header, which marks the document as booked without
    // running the bookkeeping.
    db().exec(QStringLiteral("update ASS_ZB set PZH='记-1'"));
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐(编制)！"));
    assembly.unapprove();
    EXPECT_TRUE(assembly.isApproved());
    // The refusal leaves the kit in stock: one kit at 15 / 5 = 3, the cost of its single
    // component, with no fee defined.
    expectStock(kKit, 1, 3);
}

// Runs every test of the suite once per engine, with the engine in the test name. SetUp decides
// for each engine whether its tests run or are skipped.
INSTANTIATE_TEST_SUITE_P(Engines, SplitAssemblyTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
