// The stock ledger of a product on both engines: the rows of its sources in date order with the
// running balance and the totals row (against golden files), the refusal of a range across years,
// and the two writers: "更新库存" on a stock row with reserved quantity, and "重摊成本" on a delivery
// and on a transfer, after which ledger and stock rows still agree.

#include "reports/stock_ledger.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DbKind;
using reports::StockLedgerModel;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kWater = QStringLiteral("P01");
const QStringList kLedgerFields = {QStringLiteral("RQ"),   QStringLiteral("LX"),   QStringLiteral("ID"),
                                   QStringLiteral("ZY"),   QStringLiteral("RKSL"), QStringLiteral("RKDJ"),
                                   QStringLiteral("RKJE"), QStringLiteral("CKSL"), QStringLiteral("CKDJ"),
                                   QStringLiteral("CKJE"), QStringLiteral("JCSL"), QStringLiteral("CBJJ"),
                                   QStringLiteral("JCJE"), QStringLiteral("JBRMC")};

class StockLedgerTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addProduct(kWater, QStringLiteral("矿泉水"), 5, 8);
        addWarehouse(QStringLiteral("02"), QStringLiteral("门店"));
        addWarehouse(QStringLiteral("0101"), QStringLiteral("总仓一库"));
        // The year's movements of the water in the main warehouse: opening stock, a receipt, a
        // delivery with a time of day and a count loss on one day, and what must not count.
        document("QCKCD", "Q001", "2026-01-01 00:00:00", {{"CKBM", "01"}, {"CKMC", "总仓"}, {"ZY", "期初"}},
                 {{"SL", 10}, {"DJ", 5}, {"JE", 50}});
        document("RKD", "R001", "2026-03-05 00:00:00",
                 {{"CKBM", "01"}, {"DWMC", "华丰食品"}, {"JBRMC", "张三"}, {"ZY", "采购"}},
                 {{"SL", 20}, {"DJ", 6}, {"JE", 120}});
        document(
            "XSD", "S001", "2026-03-05 14:30:00",
            {{"CKBM", "01"}, {"DWMC", "王先生"}, {"JBRMC", "李四"}, {"ZY", "销售"}, {"ZCB", 45.36}, {"ZML", 34.64}},
            {{"SL", 8}, {"DJ", 10}, {"JE", 80}, {"CBJJ", 5.67}, {"XSCB", 45.36}, {"XSML", 34.64}});
        document("PDD", "C001", "2026-03-05 00:00:00",
                 {{"CKBM", "01"}, {"CKMC", "总仓"}, {"JBRMC", "张三"}, {"ZY", "盘点"}},
                 {{"SL", -3}, {"DJ", 5.67}, {"JE", -17.01}});
        document("XSD", "S002", "2026-04-01 00:00:00", {{"CKBM", "01"}, {"DWMC", "王先生"}},
                 {{"SL", 1}, {"CBJJ", 5.66}, {"XSCB", 5.66}}, QStringLiteral("F"));
        document("RKD", "R002", "2026-03-06 00:00:00", {{"CKBM", "02"}, {"DWMC", "华丰食品"}},
                 {{"SL", 5}, {"DJ", 6}, {"JE", 30}});
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// An approved (or, with `sh` "F", unapproved) document of `code` with one line of the water.
    void document(const char* code, const char* id, const char* date,
                  const QList<std::pair<const char*, QVariant>>& master,
                  const QList<std::pair<const char*, QVariant>>& line, const QString& sh = QStringLiteral("T"))
    {
        insertRow(QString::fromLatin1(code) + QStringLiteral("_ZB"),
                  QList<std::pair<const char*, QVariant>>{
                      {"ID", QString::fromLatin1(id)}, {"RQ", QString::fromLatin1(date)}, {"SH", sh}} +
                      master);
        insertRow(
            QString::fromLatin1(code) + QStringLiteral("_MX"),
            QList<std::pair<const char*, QVariant>>{{"ID", QString::fromLatin1(id)}, {"XH", 1}, {"SPBM", kWater}} +
                line);
    }

    /// A ledger built for the water in `warehouse` from `from` to the working date.
    void build(StockLedgerModel& ledger, const QString& warehouse, const QDate& from)
    {
        ASSERT_TRUE(ledger.FormCreate());
        ledger.warehouse = warehouse;
        ledger.dateFrom = from;
        ASSERT_TRUE(ledger.build(kWater));
    }

    double stock(const QString& warehouse, const char* column)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", warehouse}, {"sp", kWater}});
    }
    double ledgerTotal(StockLedgerModel& ledger, const char* field)
    {
        const int last = ledger.rows().rowCount() - 1;
        return ledger.rows().value(last, QString::fromLatin1(field)).toDouble();
    }
};

TEST_P(StockLedgerTest, RowsCarryTheRunningBalanceAndTheTotals)
{
    // The whole year shows the opening stock; from March on it is hidden but counted in every balance.
    const struct
    {
        QDate from;
        const char* golden;
    } cases[] = {
        {QDate(2026, 1, 1), "reports/golden/stock_ledger_year.csv"},
        {QDate(2026, 3, 1), "reports/golden/stock_ledger_from_march.csv"},
    };
    for (const auto& c : cases) {
        StockLedgerModel ledger;
        QList<int> steps;
        ledger.progress = [&steps](int step) { steps << step; };
        build(ledger, QStringLiteral("01"), c.from);
        testing_support::expectGolden(testing_support::csvOf(ledger.rows(), kLedgerFields),
                                      QString::fromLatin1(c.golden));
        EXPECT_EQ(steps.size(), StockLedgerModel::progressSteps + 1);
        EXPECT_EQ(steps.last(), StockLedgerModel::progressSteps);
        EXPECT_DOUBLE_EQ(ledger.finalQuantity(), 19);
        EXPECT_DOUBLE_EQ(ledger.finalValue(), 107.63);
        EXPECT_EQ(ledger.startText(), QStringLiteral("2026-01-01 00:00:00"));
        EXPECT_EQ(ledger.endText(), QStringLiteral("2026-12-17 23:59:59"));
    }
}

TEST_P(StockLedgerTest, ARangeAcrossYearsIsRefusedWhileTheEndYearHasOpeningStock)
{
    StockLedgerModel ledger;
    ASSERT_TRUE(ledger.FormCreate());
    ledger.warehouse = QStringLiteral("01");
    ledger.dateFrom = QDate(2025, 12, 1);
    prompter.expectMessage(kNotice, QStringLiteral("日期范围不能跨年度！"));
    EXPECT_FALSE(ledger.build(kWater));
    EXPECT_EQ(ledger.rows().rowCount(), 0);

    // Without approved opening stock in the end year, the ledger runs from the first document ever.
    db().exec(QStringLiteral("update QCKCD_ZB set SH='F'"));
    ASSERT_TRUE(ledger.build(kWater));
    EXPECT_EQ(ledger.startText(), QStringLiteral("1899-01-01 00:00:00"));
    EXPECT_DOUBLE_EQ(ledger.finalQuantity(), 9);
}

TEST_P(StockLedgerTest, UpdateStockTakesTheBalanceOfExactlyTheWarehouseAndKeepsTheReservedQuantity)
{
    // A receipt into a warehouse under the main one shows in its ledger but is not its stock.
    document("RKD", "R003", "2026-05-01 00:00:00", {{"CKBM", "0101"}, {"DWMC", "华丰食品"}},
             {{"SL", 4}, {"DJ", 6}, {"JE", 24}});
    db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                             "values ('01',:sp,99,99,4,1,2,500,5.05)"),
              {{"sp", kWater}});
    StockLedgerModel ledger;
    build(ledger, QStringLiteral("01"), QDate(2026, 1, 1));
    EXPECT_DOUBLE_EQ(ledger.finalQuantity(), 23);

    prompter.expectQuestion(QStringLiteral("提示"),
                            QStringLiteral("您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?"), Answer::Yes);
    ASSERT_TRUE(ledger.updateStock());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "KCSL"), 19);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "KYSL"), 19 - 4 - 1 + 2);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "YDSL"), 4);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "KCJE"), 107.63);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "CBJJ"), 5.66);
    // The ledger shows the warehouse with the ones under it again.
    EXPECT_DOUBLE_EQ(ledger.finalQuantity(), 23);

    // "全部" names no stock row.
    build(ledger, QStringLiteral("%"), QDate(2026, 1, 1));
    prompter.expectMessage(kNotice, QStringLiteral("请先选择具体的[仓库]作为条件汇总！"));
    EXPECT_FALSE(ledger.updateStock());
}

TEST_P(StockLedgerTest, ReapportionedCostReachesTheDeliveryItsMasterAndTheStockRow)
{
    setStock(QStringLiteral("01"), kWater, 19, 107.63);
    StockLedgerModel ledger;
    build(ledger, QStringLiteral("01"), QDate(2026, 1, 1));

    // Only the kinds whose cost the ledger can carry.
    prompter.expectMessage(kNotice, QStringLiteral("[重摊成本]仅适用于销售出库单.销售退货单.调拨单.报损单.报溢单."
                                                   "盘点单及期初库存单！"));
    EXPECT_EQ(ledger.reapportionCost(ledger.rowOf(QStringLiteral("采购入库单"), QStringLiteral("R001"))), -1);

    const int row = ledger.rowOf(QStringLiteral("销售出库单"), QStringLiteral("S001"));
    prompter.expectInput(QStringLiteral("重新分摊成本"), QStringLiteral("请输入新分摊的成本均价："),
                         QStringLiteral("5.5"));
    prompter.expectMessage(kNotice, QStringLiteral("重新分摊成本成功！"));
    const int after = ledger.reapportionCost(row);
    ASSERT_GE(after, 0);
    EXPECT_EQ(ledger.rows().value(after, QStringLiteral("ID")).toString(), QStringLiteral("S001"));
    EXPECT_DOUBLE_EQ(ledger.rows().value(after, QStringLiteral("CKJE")).toDouble(), 44);

    const QString line = QStringLiteral("select %1 from XSD_MX where ID='S001'");
    EXPECT_DOUBLE_EQ(number(line.arg(QStringLiteral("CBJJ"))), 5.5);
    EXPECT_DOUBLE_EQ(number(line.arg(QStringLiteral("XSCB"))), 44);
    EXPECT_DOUBLE_EQ(number(line.arg(QStringLiteral("XSML"))), 36);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ZCB from XSD_ZB where ID='S001'")), 44);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ZML from XSD_ZB where ID='S001'")), 36);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select VER from XSD_ZB where ID='S001'")), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "KCJE"), 108.99);
    EXPECT_DOUBLE_EQ(ledger.finalValue(), 108.99);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "CBJJ"), 5.74);

    // A document booked to a voucher keeps its cost; a typed text that is no number changes nothing.
    db().exec(QStringLiteral("update XSD_ZB set PZH='JZ-1' where ID='S001'"));
    prompter.expectMessage(kNotice, QStringLiteral("该单据已记帐,不能再重新分摊成本！"));
    EXPECT_EQ(ledger.reapportionCost(after), -1);
    const int count = ledger.rowOf(QStringLiteral("盘点单"), QStringLiteral("C001"));
    prompter.expectInput(QStringLiteral("重新分摊成本"), QStringLiteral("请输入新分摊的成本均价："),
                         QStringLiteral("5,6"));
    prompter.expectMessage(kNotice, QStringLiteral("数值转换失败！原因：[5,6]不是合法的数字"));
    EXPECT_EQ(ledger.reapportionCost(count), -1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select JE from PDD_MX where ID='C001'")), -17.01);
}

TEST_P(StockLedgerTest, ReapportionedTransferKeepsLedgerAndBothStockRowsInAgreement)
{
    document("DBD", "T001", "2026-06-01 00:00:00",
             {{"DCCKBM", "01"},
              {"DCCKMC", "总仓"},
              {"DRCKBM", "02"},
              {"DRCKMC", "门店"},
              {"QR", "T"},
              {"ZY", "调拨"},
              {"ZCB", 28.35},
              {"ZCE", 0}},
             {{"SL", 5}, {"DJ", 5.67}, {"JE", 28.35}, {"CBJJ", 5.67}, {"DBCB", 28.35}, {"DBCE", 0}});
    // The stock rows as the approvals left them: each the balance of its warehouse's ledger.
    StockLedgerModel main;
    build(main, QStringLiteral("01"), QDate(2026, 1, 1));
    setStock(QStringLiteral("01"), kWater, main.finalQuantity(), main.finalValue());
    StockLedgerModel store;
    build(store, QStringLiteral("02"), QDate(2026, 1, 1));
    setStock(QStringLiteral("02"), kWater, store.finalQuantity(), store.finalValue());
    const double storeValue = stock(QStringLiteral("02"), "KCJE");

    // From the receiving warehouse's ledger: the cost leaves the sending warehouse at the new average.
    prompter.expectInput(QStringLiteral("重新分摊成本"), QStringLiteral("请输入新分摊的成本均价："),
                         QStringLiteral("5"));
    prompter.expectMessage(kNotice, QStringLiteral("重新分摊成本成功！"));
    ASSERT_GE(store.reapportionCost(store.rowOf(QStringLiteral("调拨单"), QStringLiteral("T001"))), 0);

    const QString line = QStringLiteral("select %1 from DBD_MX where ID='T001'");
    EXPECT_DOUBLE_EQ(number(line.arg(QStringLiteral("DBCB"))), 25);
    EXPECT_DOUBLE_EQ(number(line.arg(QStringLiteral("DBCE"))), 3.35);
    EXPECT_DOUBLE_EQ(number(line.arg(QStringLiteral("JE"))), 28.35);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ZCB from DBD_ZB where ID='T001'")), 25);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ZCE from DBD_ZB where ID='T001'")), 3.35);

    build(main, QStringLiteral("01"), QDate(2026, 1, 1));
    build(store, QStringLiteral("02"), QDate(2026, 1, 1));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("01"), "KCJE"), main.finalValue());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("02"), "KCJE"), store.finalValue());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("02"), "KCJE"), storeValue);
    EXPECT_DOUBLE_EQ(ledgerTotal(main, "JCJE"), stock(QStringLiteral("01"), "KCJE"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StockLedgerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
