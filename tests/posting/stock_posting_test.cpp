// The stock posting rule on both engines: every row of the effects table in both directions, the
// moving average cost, the negative-quantity refusal and its rollback, the row lock, the batch
// form giving what posting the lines one by one gives, and the approval's up-front row locks with
// their time-out.

#include "administration/account_set_creation.h"
#include "foundation/core/ini_file.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "posting/row_locks.h"
#include "posting/stock_posting.h"
#include "tests/support/test_folder.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <cmath>
#include <gtest/gtest.h>

using foundation::Database;
using foundation::DbError;
using foundation::DbKind;
using foundation::Transaction;
using posting::PostStockEffect;
using posting::PostStockLine;
using posting::PostStockLines;
using posting::StockDirection;
using posting::StockEffect;
using posting::StockLinePosting;
using posting::StockLineValues;
using posting::StockPostingOptions;
using testing_support::TestDatabase;

namespace {

// The helpers work in this one warehouse, and row() and field() look at kProduct unless told
// otherwise.
const QString kWarehouse = QStringLiteral("01");
const QString kProduct = QStringLiteral("6901234567892");
const QString kOtherProduct = QStringLiteral("6909876543217");

/// `KCSL`, `KYSL`, `KCJE`, `YDSL`, `JCSL`, `JRSL`, `CBJJ` of a stock row.
struct Row
{
    // The tests fill this struct by position, as in {5, 5, 50, 0, 0, 0, 10}, and row() does the
    // same from its select. Reordering the fields would silently change the meaning of those
    // literals.
    double book = 0;
    double available = 0;
    double value = 0;
    double reserved = 0;
    double lentOut = 0;
    double borrowedIn = 0;
    double cost = 0;

    // SQLite keeps the rounded double, PostgreSQL the exact decimal.
    bool operator==(const Row& o) const
    {
        // The tolerance is absolute and far below the fourth decimal, the finest step the tests
        // expect in a stored quantity, so it hides representation noise but no real difference.
        const auto same = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        return same(book, o.book) && same(available, o.available) && same(value, o.value) &&
               same(reserved, o.reserved) && same(lentOut, o.lentOut) && same(borrowedIn, o.borrowedIn) &&
               same(cost, o.cost);
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Row. Without it a failed comparison would print raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << "{KCSL " << r.book << ", KYSL " << r.available << ", KCJE " << r.value << ", YDSL " << r.reserved
        << ", JCSL " << r.lentOut << ", JRSL " << r.borrowedIn << ", CBJJ " << r.cost << "}";
}

// Fills just the quantity and the amount. Tests that need a released, lent or borrowed quantity or
// user fields set them on the returned value.
posting::StockLineValues line(double quantity, double amount)
{
    posting::StockLineValues v;
    v.quantity = quantity;
    v.amount = amount;
    return v;
}

// A count line's change: the rule of the batch tests (cost recomputed, available quantity watched).
posting::StockRowChange countChange(double quantity, double amount)
{
    // Approving a count adds its quantity and amount with their own signs, so a negative quantity
    // here takes stock out. That lets one effect drive both directions in the batch tests.
    return posting::stockChange(posting::StockEffect::StockCount, posting::StockDirection::Approve,
                                line(quantity, amount));
}

// Gives each test an empty stock table on the engine under test. Helpers seed rows with putRow,
// post through committed transactions and read back either the numeric columns (row) or the full
// table (snapshot).
class StockPostingTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(m_test);
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        const foundation::CatalogueTable* table = catalogue->table(QStringLiteral("KC_KCDTB"));
        ASSERT_NE(table, nullptr);
        db().exec(administration::createTableStatement(QStringLiteral("KC_KCDTB"), table->columns, db().dialect()));
    }

    Database& db() { return *m_test.db(); }

    // DEF1 to DEF5 are not written and stay null, so whatever a test later finds there came from a
    // posting. It opens no transaction, which lets a caller group many rows in one.
    void putRow(const QString& product, const Row& r)
    {
        db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,KCJE,YDSL,JCSL,JRSL,CBJJ) values "
                                 "(:ckbm,:spbm,:kcsl,:kysl,:kcje,:ydsl,:jcsl,:jrsl,:cbjj)"),
                  {{"ckbm", kWarehouse},
                   {"spbm", product},
                   {"kcsl", r.book},
                   {"kysl", r.available},
                   {"kcje", r.value},
                   {"ydsl", r.reserved},
                   {"jcsl", r.lentOut},
                   {"jrsl", r.borrowedIn},
                   {"cbjj", r.cost}});
    }

    // An empty optional means that no row exists, which the tests must tell apart from a row
    // holding zeros. A null column, however, reads as 0.
    std::optional<Row> row(const QString& product = kProduct)
    {
        QSqlQuery q = db().exec(QStringLiteral("select KCSL,KYSL,KCJE,YDSL,JCSL,JRSL,CBJJ from KC_KCDTB where "
                                               "CKBM=:ckbm and SPBM=:spbm"),
                                {{"ckbm", kWarehouse}, {"spbm", product}});
        if (!q.next())
            return std::nullopt;
        return Row{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                   q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble()};
    }

    // A column name cannot be a bound parameter, so it is pasted into the statement; pass column
    // names written in the test itself. The row is fixed to kProduct.
    QVariant field(const QString& name)
    {
        return db().scalar(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ckbm and SPBM=:spbm").arg(name),
                           {{"ckbm", kWarehouse}, {"spbm", kProduct}});
    }

    /// One posting in a transaction of its own, committed; returns the cost notice.
    std::optional<QString> post(posting::StockEffect effect, posting::StockDirection direction,
                                const posting::StockLineValues& values, bool allowNegative = false,
                                const QString& product = kProduct)
    {
        // A refusal leaves by exception before the commit, and the transaction then ends without
        // keeping its writes. A notice is different: it is returned from a posting that has been
        // committed.
        Transaction tx(db());
        const auto notice = posting::PostStockEffect(db(), effect, direction, kWarehouse, product, values,
                                                     posting::StockPostingOptions{allowNegative, m_priceDecimals});
        tx.commit();
        return notice;
    }

    /// The lines of a count posted in one committed transaction, one by one or as a batch; the notices.
    std::vector<QString> postCount(const std::vector<posting::StockLinePosting>& lines, bool asBatch)
    {
        // Both forms run from the same request, so a difference in rows or notices can come only
        // from the way the lines are posted.
        const posting::StockEffectRow& effect = posting::stockEffect(posting::StockEffect::StockCount);
        const posting::StockPostingRequest request = posting::StockPostingRequest::of(
            effect, posting::StockDirection::Approve, kWarehouse, {false, m_priceDecimals});
        Transaction tx(db());
        std::vector<QString> notices;
        // The batch returns its notices together while the single form yields at most one per
        // line. They are collected in line order so that the two vectors can be compared directly.
        if (asBatch)
            notices = posting::PostStockLines(db(), request, lines);
        else
            for (const posting::StockLinePosting& l : lines)
                if (const auto notice = posting::PostStockLine(db(), request, l.product, l.change))
                    notices.push_back(*notice);
        tx.commit();
        return notices;
    }

    /// Every stock row with all its columns, as text.
    QStringList snapshot()
    {
        QStringList rows;
        // The ordering makes two snapshots comparable as lists; without it the engines could
        // return equal rows in a different sequence.
        QSqlQuery q = db().exec(QStringLiteral("select CKBM,SPBM,KCSL,KYSL,KCJE,YDSL,JCSL,JRSL,CBJJ,DEF1,DEF2,DEF3,"
                                               "DEF4,DEF5 from KC_KCDTB order by SPBM"));
        while (q.next()) {
            QStringList values;
            // Columns 2 to 8 are numbers and print with 15 significant digits, which drops the
            // last-bit noise of a double. In the text columns a null is spelled out, so it cannot
            // pass for an empty string.
            for (int i = 0; i < 14; ++i)
                values << (i >= 2 && i <= 8 ? QString::number(q.value(i).toDouble(), 'g', 15)
                                            : (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString()));
            rows << values.join(u'/');
        }
        return rows;
    }

    // Declared before the database so that the folder is built first and destroyed last.
    testing_support::TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
    // Read at the moment of posting, so a test can change it beforehand. With 2 decimals a cost of
    // 131 / 14 is kept as 9.36.
    int m_priceDecimals = 2;
};

// Each kind is approved and then withdrawn on a fresh row. The quantities and the value must come
// back exactly, whereas the cost is judged separately because a recomputed cost does not return to
// its old figure.
TEST_P(StockPostingTest, EveryEffectMovesItsColumnsAndWithdrawingRestoresTheRow)
{
    struct Case
    {
        posting::StockEffect effect;
        const char* name;
        Row delta; // after approval; the cost is checked apart
        bool recomputesCost;
        bool copiesUserFields;
    };
    // The deltas follow from the one line posted below. A delivery takes 3 from KCSL but 2 from
    // KYSL, because the 1 released had been set aside already. Opening stock adds 3 - 2 + 5 = 6 to
    // KYSL, as goods lent out are not at hand and borrowed ones are. A cost adjustment subtracts
    // its amount from KCJE.
    const Case cases[] = {
        {posting::StockEffect::PurchaseReceipt, "RKD", {3, 3, 12, 0, 0, 0, 0}, true, true},
        {posting::StockEffect::PurchaseReturn, "THD", {-3, -3, -12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::SalesOrder, "XDD", {0, -3, 0, 3, 0, 0, 0}, false, false},
        {posting::StockEffect::SalesDelivery, "XSD", {-3, -2, -12, -1, 0, 0, 0}, true, false},
        {posting::StockEffect::SalesDeliveryFromOrder, "XSD order", {-3, -2, -12, -1, 0, 0, 0}, true, false},
        {posting::StockEffect::SalesReturn, "XTD", {3, 3, 12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::TransferOut, "DBD out", {-3, -3, -12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::TransferIn, "DBD in", {3, 3, 12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::LossReport, "BSD", {-3, -3, -12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::OverageReport, "BYD", {3, 3, 12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::StockCount, "PDD", {3, 3, 12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::SplitMaster, "CLD master", {-3, -3, -12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::SplitLine, "CLD line", {3, 3, 12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::AssemblyMaster, "ASS master", {3, 3, 12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::AssemblyLine, "ASS line", {-3, -3, -12, 0, 0, 0, 0}, true, false},
        {posting::StockEffect::OtherReceiptBorrowing, "ORD LX 0", {0, 3, 0, 0, 0, 3, 0}, false, false},
        {posting::StockEffect::OtherReceiptLentReturned, "ORD", {0, 3, 0, 0, -3, 0, 0}, false, false},
        {posting::StockEffect::OtherIssueLending, "OCD LX 0", {0, -3, 0, 0, 3, 0, 0}, false, false},
        {posting::StockEffect::OtherIssueBorrowedReturn, "OCD", {0, -3, 0, 0, 0, -3, 0}, false, false},
        {posting::StockEffect::CostAdjustment, "TZD", {0, 0, -12, 0, 0, 0, 0}, false, false},
        {posting::StockEffect::OpeningStock, "QCKCD", {3, 6, 12, 0, 2, 5, 0}, true, false},
    };
    // 100 in stock worth 400 under a stale cost of 3: a recomputing kind ends at 4.00 both ways
    // ((400 ± 12) / (100 ± 3), and back to 400 / 100), the others leave 3. The line brings SL 3,
    // amount 12, released 1, JCSL 2, JRSL 5.
    const Row start{100, 100, 400, 10, 10, 10, 3};
    posting::StockLineValues values = line(3, 12);
    values.released = 1;
    values.lentOut = 2;
    values.borrowedIn = 5;
    // The user fields are filled for all kinds, so an empty DEF1 after approval shows that the
    // kind ignores them rather than that none were given.
    values.userFields = {QStringLiteral("红"), QStringLiteral("XL"), QStringLiteral("棉"), QStringLiteral("A"),
                         QStringLiteral("B")};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each kind from the same row with null user fields; a leftover DEF1 from the
        // purchase receipt would otherwise fail the kinds after it.
        db().exec(QStringLiteral("delete from KC_KCDTB"));
        putRow(kProduct, start);
        const double cost = c.recomputesCost ? 4.0 : 3.0;
        post(c.effect, posting::StockDirection::Approve, values);
        const Row& d = c.delta;
        EXPECT_EQ(row(),
                  (Row{start.book + d.book, start.available + d.available, start.value + d.value,
                       start.reserved + d.reserved, start.lentOut + d.lentOut, start.borrowedIn + d.borrowedIn, cost}));
        EXPECT_EQ(field(QStringLiteral("DEF1")).toString(), c.copiesUserFields ? QStringLiteral("红") : QString());

        // Withdrawing takes the same positive values as approving; the direction alone reverses
        // the signs.
        post(c.effect, posting::StockDirection::Withdraw, values);
        Row restored = start;
        // The restored row is the start row except for the cost. A recomputing kind gets 400 / 100
        // = 4 on the way back, not the stale 3, and the other kinds never touched it.
        restored.cost = cost;
        EXPECT_EQ(row(), restored);
    }
}

// The steps form one history on a single row that the first receipt creates, so their order
// matters: each expected book, value and cost builds on the step before.
TEST_P(StockPostingTest, MovingAverageCostFollowsReceiptsAndIssuesAndHoldsAtZeroStock)
{
    struct Step
    {
        // Effect, quantity and amount are what is posted; book, value and cost are what the row
        // must hold afterwards.
        posting::StockEffect effect;
        double quantity;
        double amount;
        double book;
        double value;
        double cost;
    };
    // The cost is KCJE divided by KCSL after the move: (100 + 80) / 15 = 12, then (120 + 10) / 13
    // = 10. The adjustment with amount -5 raises KCJE from 0 to 5, and the last step gives (5 + 5)
    // / 2 = 5, so the value held at zero stock enters the next average.
    const Step steps[] = {
        {posting::StockEffect::PurchaseReceipt, 10, 100, 10, 100, 10},
        {posting::StockEffect::PurchaseReceipt, 5, 80, 15, 180, 12},
        {posting::StockEffect::LossReport, 5, 60, 10, 120, 12},
        {posting::StockEffect::OverageReport, 3, 10, 13, 130, 10},
        {posting::StockEffect::PurchaseReceipt, 1, 1, 14, 131, 9.36},    // 9.357… to the price decimals
        {posting::StockEffect::SalesDelivery, 14, 131, 0, 0, 9.36},      // nothing left: the last cost stays
        {posting::StockEffect::CostAdjustment, 0, -5, 0, 5, 9.36},       // a cost adjustment moves KCJE alone
        {posting::StockEffect::OtherReceiptBorrowing, 4, 0, 0, 5, 9.36}, // no recomputation
        {posting::StockEffect::OverageReport, 2, 5, 2, 10, 5},           // positive again: recomputed from KCJE
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.quantity);
        // No step here leads to a cost outside its range, so no notice may come back.
        EXPECT_EQ(post(s.effect, posting::StockDirection::Approve, line(s.quantity, s.amount)), std::nullopt);
        const std::optional<Row> r = row();
        // Has to be fatal, since the lines below dereference the optional.
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->book, s.book);
        EXPECT_DOUBLE_EQ(r->value, s.value);
        EXPECT_DOUBLE_EQ(r->cost, s.cost);
    }
}

// The message must name the action, the place or role of the product and the quantity held before
// the posting, not the negative result. Each case also checks that the row is left as it was.
TEST_P(StockPostingTest, NegativeQuantityIsRefusedWithTheKindsMessage)
{
    struct Case
    {
        posting::StockEffect effect;
        // Kinds that add stock when approved, such as a receipt, can go negative only on
        // withdrawal, so those cases run in that direction.
        posting::StockDirection direction;
        double released;
        const char* message;
    };
    // The row holds KCSL 2 and KYSL 2.5; every line takes 3 out of the watched quantity.
    const Case cases[] = {
        {posting::StockEffect::LossReport, posting::StockDirection::Approve, 0,
         "审核通过后，当前行商品的可用库存数量(2.5)将为负数！"},
        {posting::StockEffect::PurchaseReceipt, posting::StockDirection::Withdraw, 0,
         "取消审核后，当前行商品的可用库存数量(2.5)将为负数！"},
        {posting::StockEffect::TransferOut, posting::StockDirection::Approve, 0,
         "审核通过后，调出仓库当前行商品的可用库存数量(2.5)将为负数！"},
        {posting::StockEffect::TransferIn, posting::StockDirection::Withdraw, 0,
         "取消审核后，调入仓库当前行商品的可用库存数量(2.5)将为负数！"},
        {posting::StockEffect::SplitMaster, posting::StockDirection::Approve, 0,
         "审核通过后，拆零商品的可用库存数量(2.5)将为负数！"},
        {posting::StockEffect::AssemblyMaster, posting::StockDirection::Withdraw, 0,
         "取消审核后，组装商品的可用库存数量(2.5)将为负数！"},
        {posting::StockEffect::OtherIssueLending, posting::StockDirection::Approve, 0,
         "审核通过后，当前行商品的可用库存数量(2.5)将为负数！"},
        // Released from its order, the delivery leaves KYSL alone and the check watches KCSL.
        {posting::StockEffect::SalesDeliveryFromOrder, posting::StockDirection::Approve, 3,
         "审核通过后，当前行商品的库存数量(2)将为负数！"},
    };
    // The two quantities differ on purpose of the check: 2.5 in a message shows that KYSL was
    // watched, 2 that KCSL was. For the delivery from an order, 3 sold less 3 released leaves KYSL
    // at 2.5, while KCSL would become 2 - 3 = -1.
    const Row start{2, 2.5, 20, 0, 0, 0, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        db().exec(QStringLiteral("delete from KC_KCDTB"));
        putRow(kProduct, start);
        posting::StockLineValues values = line(3, 30);
        values.released = c.released;
        // Stays empty if nothing is refused, so the comparison below also fails when the posting
        // goes through.
        QString message;
        {
            // The block ends the uncommitted transaction before row() is called; read inside it,
            // the row would still be seen from within that transaction.
            Transaction tx(db());
            try {
                // Default options do not allow negative stock.
                posting::PostStockEffect(db(), c.effect, c.direction, kWarehouse, kProduct, values,
                                         posting::StockPostingOptions{});
                tx.commit();
            } catch (const DbError& e) {
                message = e.message();
            }
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_EQ(row(), start);
    }
}

// Three postings share one transaction and the last one fails. The rollback has to undo both the
// row created for the other product and the first loss on this one.
TEST_P(StockPostingTest, RefusalOfALaterLineRollsBackTheWholeDocument)
{
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    QString message;
    {
        Transaction tx(db());
        try {
            // A new row for one product, then two lines of the same product: the second sees the first.
            posting::PostStockEffect(db(), posting::StockEffect::OverageReport, posting::StockDirection::Approve,
                                     kWarehouse, kOtherProduct, line(1, 10), {});
            posting::PostStockEffect(db(), posting::StockEffect::LossReport, posting::StockDirection::Approve,
                                     kWarehouse, kProduct, line(3, 30), {});
            // The first loss left 5 - 3 = 2, and this one would lead to -1. The 2 quoted in the
            // message shows that the check read the uncommitted result of the posting before it,
            // not the 5 that was committed.
            posting::PostStockEffect(db(), posting::StockEffect::LossReport, posting::StockDirection::Approve,
                                     kWarehouse, kProduct, line(3, 30), {});
            tx.commit();
        } catch (const DbError& e) {
            message = e.message();
        }
    }
    EXPECT_EQ(message, QStringLiteral("审核通过后，当前行商品的可用库存数量(2)将为负数！"));
    EXPECT_EQ(row(), (Row{5, 5, 50, 0, 0, 0, 10}));
    // The inserted row must be gone altogether, not left behind with zeros.
    EXPECT_EQ(row(kOtherProduct), std::nullopt);
}

// The refusal applies below zero, not at it. With no quantity left there is nothing to divide by,
// so the cost of 10 stays.
TEST_P(StockPostingTest, ReachingExactlyZeroPasses)
{
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    post(posting::StockEffect::LossReport, posting::StockDirection::Approve, line(5, 50));
    EXPECT_EQ(row(), (Row{0, 0, 0, 0, 0, 0, 10}));
}

TEST_P(StockPostingTest, AllowedNegativeStockIsStoredAndLaterPostingsContinueFromIt)
{
    // A missing row counts as zero stock: 0 - 3 is refused, and the refusal must not leave an
    // empty row behind.
    EXPECT_THROW(post(posting::StockEffect::LossReport, posting::StockDirection::Approve, line(3, 12)), DbError);
    EXPECT_EQ(row(), std::nullopt);

    post(posting::StockEffect::LossReport, posting::StockDirection::Approve, line(3, 12), true);
    // The cost remains 0 although -12 / -3 would give 4, because it is recomputed only from a
    // positive quantity.
    EXPECT_EQ(row(), (Row{-3, -3, -12, 0, 0, 0, 0}));
    post(posting::StockEffect::OverageReport, posting::StockDirection::Approve, line(5, 30), true);
    // Back above zero, the average includes the negative past: (-12 + 30) / (-3 + 5) = 18 / 2 = 9.
    EXPECT_EQ(row(), (Row{2, 2, 18, 0, 0, 0, 9}));
}

// The cost must come from the rounded quantity and value, as stored: 1.0000 / 0.1235 = 8.0972.
// Dividing the unrounded inputs would give about 8.1004.
TEST_P(StockPostingTest, FirstPostingCreatesTheRowWithItsValuesRoundedToTheColumn)
{
    posting::StockLineValues values = line(0.123456, 1.000049);
    values.userFields = {QStringLiteral("红"), QVariant(), QStringLiteral("棉"), QVariant(), QVariant()};
    // Must be set before posting. At 2 decimals both ways of dividing would round to 8.10 and the
    // test could not tell them apart.
    m_priceDecimals = 4;
    post(posting::StockEffect::PurchaseReceipt, posting::StockDirection::Approve, values);
    EXPECT_EQ(row(), (Row{0.1235, 0.1235, 1.0, 0, 0, 0, 8.0972}));
    EXPECT_EQ(field(QStringLiteral("DEF3")).toString(), QStringLiteral("棉"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 1);

    // Withdrawing a receipt writes the line's user fields as well.
    values.userFields = {QStringLiteral("蓝"), QVariant(), QVariant(), QVariant(), QVariant()};
    // The withdrawal replaces the user fields as a group: DEF1 becomes the new text and DEF3 goes
    // back to null because the line now has none. The row itself stays, though its quantity is 0
    // again.
    post(posting::StockEffect::PurchaseReceipt, posting::StockDirection::Withdraw, values);
    EXPECT_EQ(field(QStringLiteral("DEF1")).toString(), QStringLiteral("蓝"));
    EXPECT_TRUE(field(QStringLiteral("DEF3")).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KC_KCDTB")).toInt(), 1);
}

// 9999999999 / 0.0001 = 99999999990000 does not fit the cost's range. Unlike negative stock this
// refuses nothing: quantity and value are stored, the cost becomes 0 and the caller gets a notice
// to show.
TEST_P(StockPostingTest, CostTooLongForItsRangeIsStoredAsZeroWithANotice)
{
    putRow(kProduct, {0, 0, 9999999999, 0, 0, 0, 3});
    const auto notice = post(posting::StockEffect::OverageReport, posting::StockDirection::Approve, line(0.0001, 0));
    EXPECT_EQ(notice, QStringLiteral("[成本均价]的值[99999999990000]超出允许范围！"));
    EXPECT_EQ(row(), (Row{0.0001, 0.0001, 9999999999, 0, 0, 0, 0}));
}

// Posting line by line serves as the reference for the batch, in rows as well as in notices. The
// small set mixes repeats, a new product, a notice and user fields; the large one crosses the
// chunk limits.
TEST_P(StockPostingTest, BatchWritesWhatPostingLineByLineWrites)
{
    const QString created = QStringLiteral("NEW1");
    std::vector<posting::StockLinePosting> few = {
        {kProduct, countChange(2, 30)},
        {created, countChange(3, 10)},
        {kOtherProduct, countChange(0.0001, 0)}, // a cost out of its range: a notice
        {kProduct, countChange(-4, -20)},        // the product again, after its first change
        {created, countChange(1, 5)},
    };
    // User fields sit on the first line of the new product, and its second line carries none. The
    // batch must keep them when it folds the two changes into one row.
    few[1].change.userFields = std::array<QVariant, 5>{QStringLiteral("a"), QStringLiteral("b"), QVariant(),
                                                       QStringLiteral("d"), QStringLiteral("e")};
    few[3].change.userFields =
        std::array<QVariant, 5>{QStringLiteral("x"), QVariant(), QVariant(), QVariant(), QStringLiteral("y")};
    // Past the products of one locking read and the rows of one write; every product twice, the last
    // fifty without a row.
    std::vector<posting::StockLinePosting> many;
    // Line i and line i + 650 hit the same product. Rows exist for P0000 to P0599, so P0600 to
    // P0649 must be created. Some lines move value without quantity: P0600 gets quantity 0 twice
    // with amounts 6 and 7, so its new row holds a value but no stock to average over.
    for (int i = 0; i < 1300; ++i)
        many.push_back({QStringLiteral("P%1").arg(i % 650, 4, 10, QChar(u'0')), countChange(i % 5, i % 11)});
    // Both forms have to start from identical rows, so this runs before each of them and clears
    // what the previous one wrote.
    const auto reset = [&] {
        db().exec(QStringLiteral("delete from KC_KCDTB"));
        putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
        putRow(kOtherProduct, {0, 0, 9999999999, 0, 0, 0, 3});
        // Groups the 600 inserts into one commit.
        Transaction tx(db());
        for (int i = 0; i < 600; ++i)
            putRow(QStringLiteral("P%1").arg(i, 4, 10, QChar(u'0')), {10, 10, 80, 0, 0, 0, 8});
        tx.commit();
    };

    for (const std::vector<posting::StockLinePosting>* lines : {&few, &many}) {
        SCOPED_TRACE(lines->size());
        reset();
        // The notices and the snapshot must be taken before the next reset, which deletes these
        // rows.
        const std::vector<QString> oneByOneNotices = postCount(*lines, false);
        const QStringList oneByOne = snapshot();
        reset();
        EXPECT_EQ(postCount(*lines, true), oneByOneNotices);
        EXPECT_EQ(snapshot(), oneByOne);
    }
    // Pins the small set to worked figures as well, since two forms that agree could still agree
    // on a wrong result.
    reset();
    EXPECT_EQ(postCount(few, true),
              std::vector<QString>{QStringLiteral("[成本均价]的值[99999999990000]超出允许范围！")});
    // 5 + 2 - 4 = 3 in stock worth 50 + 30 - 20 = 60, so the cost is 20. The new product below
    // holds 3 + 1 = 4 worth 10 + 5 = 15, a cost of 3.75.
    EXPECT_EQ(row(kProduct), (Row{3, 3, 60, 0, 0, 0, 20}));
    EXPECT_EQ(row(created), (Row{4, 4, 15, 0, 0, 0, 3.75}));
    EXPECT_EQ(field(QStringLiteral("DEF1")).toString(), QStringLiteral("x"));
    // Queried directly because field() looks at kProduct.
    EXPECT_EQ(db().scalar(QStringLiteral("select DEF2 from KC_KCDTB where SPBM=:spbm"), {{"spbm", created}}).toString(),
              QStringLiteral("b"));
}

// The product appears twice with -3 each. Together they would take 6 from 5, but the refusal must
// quote 2, the quantity left by the first of them, just as when the lines are posted singly.
TEST_P(StockPostingTest, BatchRefusesWithTheMessageOfTheLineThatGoesNegativeAndWritesNothing)
{
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    const std::vector<posting::StockLinePosting> lines = {
        {kProduct, countChange(-3, -30)}, {kOtherProduct, countChange(1, 8)}, {kProduct, countChange(-3, -30)}};
    const QStringList before = snapshot();
    for (const bool asBatch : {false, true}) {
        try {
            // The exception passes through postCount before its commit, so its transaction ends
            // without keeping anything.
            postCount(lines, asBatch);
            ADD_FAILURE() << "no refusal, batch " << asBatch;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("审核通过后，当前行商品的可用库存数量(2)将为负数！"));
        }
        // Covers the line in between as well: no row may have appeared for the other product,
        // although that line alone would have been accepted.
        EXPECT_EQ(snapshot(), before);
    }
}

// A caller can hand PostStockLines a check that sees each line's row before the line is applied.
// It gets the line's index, counted from 0, and the levels including earlier lines of the same
// batch.
TEST_P(StockPostingTest, BatchChecksEachLineOnItsRowAsTheLinesBeforeLeftIt)
{
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    const std::vector<posting::StockLinePosting> lines = {
        {kProduct, countChange(5, 100)}, {kOtherProduct, countChange(2, 8)}, {kProduct, countChange(-1, -15)}};
    const posting::StockPostingRequest request =
        posting::StockPostingRequest::of(posting::stockEffect(posting::StockEffect::StockCount),
                                         posting::StockDirection::Approve, kWarehouse, {false, m_priceDecimals});
    // Each line sees its row as read, or as the earlier lines of the batch left it.
    QStringList seen;
    // Writes down index, found, book quantity, available, value and cost. The bool prints as 1 or
    // 0.
    const auto record = [&](size_t line, const posting::StockRowLevels& before) {
        seen << QStringLiteral("%1:%2/%3/%4/%5/%6")
                    .arg(line)
                    .arg(before.found)
                    .arg(before.bookQuantity)
                    .arg(before.available)
                    .arg(before.value)
                    .arg(before.cost);
    };
    {
        Transaction tx(db());
        posting::PostStockLines(db(), request, lines, record);
        tx.commit();
    }
    EXPECT_EQ(seen, (QStringList{"0:1/5/5/50/10", "1:0/0/0/0/0", "2:1/10/10/150/15"}));
    EXPECT_EQ(row(kProduct), (Row{9, 9, 135, 0, 0, 0, 15}));

    // A refusal by the check stops the batch before anything is written.
    const QStringList before = snapshot();
    try {
        Transaction tx(db());
        posting::PostStockLines(db(), request, lines, [](size_t line, const posting::StockRowLevels&) {
            if (line == 2)
                throw DbError(QStringLiteral("当前行商品的售价低于成本均价！"));
        });
        tx.commit();
        ADD_FAILURE() << "no refusal";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前行商品的售价低于成本均价！"));
    }
    EXPECT_EQ(snapshot(), before);
}

// A second connection tries to lock the posted row: it must fail while the posting transaction is
// open and succeed once it has ended. Were the row free earlier, another approval could work from
// quantities about to change.
TEST_P(StockPostingTest, PostedRowStaysLockedUntilTheTransactionEnds)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are PostgreSQL's";
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    std::unique_ptr<Database> other = m_test.connectAgain();
    ASSERT_NE(other, nullptr);
    // With nowait a held row gives an error at once. A plain for update would block this thread,
    // which is also the one that has to end the first transaction.
    const QString lock = QStringLiteral("select CKBM from KC_KCDTB where CKBM=:ckbm and SPBM=:spbm for update nowait");
    const foundation::Params key = {{"ckbm", kWarehouse}, {"spbm", kProduct}};
    {
        // Never committed; leaving the block ends the transaction and with it the lock.
        Transaction tx(db());
        posting::PostStockEffect(db(), posting::StockEffect::LossReport, posting::StockDirection::Approve, kWarehouse,
                                 kProduct, line(1, 10), {});
        EXPECT_THROW(other->exec(lock, key), DbError);
    }
    // The same statement now succeeds, which shows that the earlier failure came from the lock and
    // not from the statement.
    EXPECT_NO_THROW(other->exec(lock, key));
}

// The same probe as for a single posting, made against the batch form, which takes its locks in
// its own read.
TEST_P(StockPostingTest, BatchKeepsItsRowsLockedUntilTheTransactionEnds)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are PostgreSQL's";
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    std::unique_ptr<Database> other = m_test.connectAgain();
    ASSERT_NE(other, nullptr);
    const QString lock = QStringLiteral("select CKBM from KC_KCDTB where CKBM=:ckbm and SPBM=:spbm for update nowait");
    const foundation::Params key = {{"ckbm", kWarehouse}, {"spbm", kProduct}};
    {
        Transaction tx(db());
        // The request is filled by position here instead of through StockPostingRequest::of, so
        // the order of these values must follow the struct's fields.
        posting::PostStockLines(db(),
                                {kWarehouse,
                                 true,
                                 posting::WatchedQuantity::Available,
                                 QString(),
                                 posting::actionWord(posting::StockDirection::Approve),
                                 {}},
                                {{kProduct, countChange(1, 8)}});
        EXPECT_THROW(other->exec(lock, key), DbError);
    }
    EXPECT_NO_THROW(other->exec(lock, key));
}

// Locks taken up front must hold until the transaction ends, and another session must wait no
// longer than its limit. Both sessions run in this one thread, so without the limit the second
// would wait for ever.
TEST_P(StockPostingTest, LockedStockRowsStayLockedAndAWaitStopsAtTheTimeOut)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are PostgreSQL's";
    putRow(kProduct, {5, 5, 50, 0, 0, 0, 10});
    std::unique_ptr<Database> other = m_test.connectAgain();
    ASSERT_NE(other, nullptr);
    // Only the first product has a row. The other product and warehouse 02 have none, and asking
    // for them must be harmless.
    const posting::StockRowKeys rows = {{kWarehouse, {kProduct, kOtherProduct}}, {QStringLiteral("02"), {kProduct}}};
    {
        Transaction tx(db());
        // A missing row and a warehouse without rows lock nothing and refuse nothing.
        posting::LockStockRows(db(), rows);
        Transaction otherTx(*other);
        // Limits the wait of the second connection to 1 second; the holder keeps its own setting.
        posting::LimitLockWait(*other, 1);
        QElapsedTimer timer;
        timer.start();
        try {
            posting::LockStockRows(*other, {{kWarehouse, {kProduct}}});
            ADD_FAILURE() << "the held row was locked again";
        } catch (const DbError& e) {
            // The time-out must be recognisable as a lock conflict, so that a caller can tell it
            // from other database errors.
            EXPECT_TRUE(posting::isLockConflict(e)) << e.message().toStdString();
        }
        // At least 900 ms shows that the session really waited rather than failing at once, with
        // some slack for the timer. Less than 3000 ms shows that the limit of 1 second was the one
        // applied.
        EXPECT_GE(timer.elapsed(), 900);
        EXPECT_LT(timer.elapsed(), 3000);
    }
    // A fresh transaction is needed: after an error PostgreSQL refuses further statements in the
    // old one until it is rolled back. The holder has ended too, so the same keys can now be
    // locked.
    Transaction otherTx(*other);
    EXPECT_NO_THROW(posting::LockStockRows(*other, rows));
}

// Needs no database, hence a plain TEST outside the engine suite. A missing entry, 0 and a word
// that is not a number all fall back to 10, so a bad setting cannot turn the limit off.
TEST(RowLocksTest, LockTimeoutIsTheSettingWithTenSecondsByDefault)
{
    const struct
    {
        const char* ini;
        int seconds;
    } cases[] = {
        {"", 10},
        {"[Public]\nLockTimeout=1\n", 1},
        {"[Public]\nLockTimeout=30\n", 30},
        {"[Public]\nLockTimeout=0\n", 10},
        {"[Public]\nLockTimeout=soon\n", 10},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps a value parsed earlier from reaching the next one.
        foundation::IniFile ini;
        ini.parse(QString::fromUtf8(c.ini));
        EXPECT_EQ(posting::lockTimeoutSeconds(ini), c.seconds) << c.ini;
    }
}

// Runs the suite on both engines. The tests about row locks skip themselves on SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, StockPostingTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
