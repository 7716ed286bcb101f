// The three order suggestions on both engines: the sales model's figures and suggested quantities
// on a fixture of orders, deliveries, stock and open purchase orders; the category and last-supplier
// conditions; the stock limits; and the sales of the last days.

#include "foundation/session/operator_context.h"
#include "purchasing_sales/order_suggestions.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using purchasing_sales::RecentSalesSuggestions;
using purchasing_sales::SalesModelSuggestions;
using purchasing_sales::StockLimitSuggestions;
using testing_support::DocumentFixture;

namespace {

const QString kSupplier = QStringLiteral("S01");

// Derives from the parameterised test class, so each TEST_P below runs once per engine. GoogleTest
// builds a new fixture object for each run, and what one test seeds or counts in its members does
// not reach the next.
class OrderSuggestionsTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // The return keeps the seeding below from running when no account set could be set up for
        // this engine.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addSupplierAndProducts(kSupplier);
        addProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 3, 6);
        addProduct(QStringLiteral("P04"), QStringLiteral("牛奶"), 4, 6);
        // P01 gets a GZJ that differs from its purchase price of 5, so the tests can tell which of
        // the two a suggestion proposes: 4.5 is expected for P01, while P02 falls back to its
        // purchase price of 2.5.
        db().exec(QStringLiteral("update BM_SP set GZJ=4.5 where BM='P01'"));
    }
    void TearDown() override
    {
        prompter.verifyAllUsed();
        tearDownAccountSet();
    }

    /// One document of `prefix` ("XDD", "XSD") with one line.
    void addSale(const char* prefix, const QDate& day, bool approved, const QString& product, double quantity)
    {
        // The counter is shared with addOrder and raised before use, so the numbers run D1, D2 and
        // on, and no two documents of a test collide.
        const QString id = QStringLiteral("D%1").arg(++m_documents);
        const QString kind = QString::fromLatin1(prefix);
        // The table name is spliced in because a table cannot be a bound parameter; the values are
        // bound. The time 10:30 matters: a sale on the last day of a period lies after that day's
        // midnight, so the period has to cover the whole day to count it.
        db().exec(
            QStringLiteral("insert into %1_ZB (ID,RQ,SH) values (:id,:rq,:sh)").arg(kind),
            {{"id", id}, {"rq", QDateTime(day, QTime(10, 30))}, {"sh", QString::fromLatin1(approved ? "T" : "F")}});
        db().exec(QStringLiteral("insert into %1_MX (ID,XH,SPBM,SL) values (:id,1,:sp,:sl)").arg(kind),
                  {{"id", id}, {"sp", product}, {"sl", quantity}});
    }
    /// A purchase order with one line of which `outstanding` has not arrived.
    void addOrder(bool approved, bool terminated, const QString& product, double outstanding)
    {
        const QString id = QStringLiteral("O%1").arg(++m_documents);
        db().exec(QStringLiteral("insert into DHD_ZB (ID,RQ,SH,ZZ) values (:id,:rq,:sh,:zz)"),
                  {{"id", id},
                   {"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
                   {"sh", QString::fromLatin1(approved ? "T" : "F")},
                   {"zz", QString::fromLatin1(terminated ? "T" : "F")}});
        // The ordered quantity is one above the outstanding one. A sum over SL instead of WDSL
        // would give 5 for P01's open order of 4 and fail the figures.
        db().exec(QStringLiteral("insert into DHD_MX (ID,XH,SPBM,SL,WDSL) values (:id,1,:sp,:sl,:sl2)"),
                  {{"id", id}, {"sp", product}, {"sl", outstanding + 1}, {"sl2", outstanding}});
    }

    /// Sales orders and deliveries of December with what must not count, stock and open orders.
    void salesFixture()
    {
        addSale("XDD", QDate(2026, 12, 5), true, QStringLiteral("P01"), 10);
        addSale("XDD", QDate(2026, 12, 6), true, QStringLiteral("P02"), 4);
        // The lines that must not count carry large quantities (100 and 50 here, 99 and 50 below),
        // so one that slips into a sum shifts the figure clearly.
        addSale("XDD", QDate(2026, 12, 7), false, QStringLiteral("P01"), 100);
        addSale("XDD", QDate(2026, 11, 30), true, QStringLiteral("P01"), 50);
        addSale("XSD", QDate(2026, 12, 10), true, QStringLiteral("P01"), 15);
        addSale("XSD", QDate(2026, 12, 12), true, QStringLiteral("P03"), 8);
        addSale("XSD", QDate(2026, 12, 11), false, QStringLiteral("P01"), 99);
        addSale("XSD", QDate(2026, 12, 13), true, QStringLiteral("P09"), 4); // no longer a product
        // P01 lies in two warehouses, 5 and 3; the model is expected to report their sum of 8.
        setStock(QStringLiteral("01"), QStringLiteral("P01"), 5, 25);
        setStock(QStringLiteral("02"), QStringLiteral("P01"), 3, 15);
        setStock(QStringLiteral("01"), QStringLiteral("P02"), 1, 2.5);
        // P04 has stock but no sales, so it must not show up among the suggestions.
        setStock(QStringLiteral("01"), QStringLiteral("P04"), 2, 8);
        // Of the three orders only this one is both approved and not terminated. It leaves 4 on
        // order for P01 and nothing for P02.
        addOrder(true, false, QStringLiteral("P01"), 4);
        addOrder(true, true, QStringLiteral("P01"), 50);
        addOrder(false, false, QStringLiteral("P02"), 9);
    }

    static QStringList codes(foundation::DataSet& result)
    {
        // Codes are gathered in row order, so comparing the list also checks the sorting and would
        // reveal a product listed twice.
        QStringList list;
        for (int row = 0; row < result.rowCount(); ++row)
            list << result.value(row, QStringLiteral("SPBM")).toString();
        return list;
    }

    int m_documents = 0;
};

TEST_P(OrderSuggestionsTest, SalesModelFigures)
{
    salesFixture();
    SalesModelSuggestions model(kSupplier);
    model.FormCreate();
    // With the working date on 17 December, the period starts as the current month up to that day,
    // and the coefficient starts at 0.75 while none has been stored.
    EXPECT_EQ(model.from, QDate(2026, 12, 1));
    EXPECT_EQ(model.to, QDate(2026, 12, 17));
    EXPECT_EQ(model.coefficient, QStringLiteral("0.75"));

    // (ordered + delivered) × 0.75, rounded half up to the quantity decimals, less stock and open orders.
    const struct
    {
        // Traced for P01: (10 + 15) × 0.75 = 18.75, less 8 in stock and 4 on order, is 6.75. With
        // no decimals 18.75 becomes 19 first, and 19 - 12 = 7. The other products come out whole
        // either way, so only the first row varies.
        int decimals;
        double firstSuggestion;
    } cases[] = {{2, 6.75}, {0, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        // Changed after FormCreate and between runs of the same model, so generate() has to take
        // the decimals from the context on each run.
        module().context().quantityDecimals = c.decimals;
        model.generate();
        foundation::DataSet& result = model.result();
        // Fatal on purpose: the loop below reads rows 0 to 3 by position, which makes sense only
        // when exactly these products are listed in this order.
        ASSERT_EQ(codes(result), QStringList({"P01", "P02", "P03", "P09"}));
        const struct
        {
            // P02 gives 4 × 0.75 - 1 = 2, P03 gives 8 × 0.75 = 6 and P09 gives 4 × 0.75 = 3. P09
            // has no product record, so its price is 0 and its name stays empty, yet its sales are
            // still listed.
            double ordered, delivered, stock, onOrder, suggested, price;
        } expected[] = {
            {10, 15, 8, 4, c.firstSuggestion, 4.5}, {4, 0, 1, 0, 2, 2.5}, {0, 8, 0, 0, 6, 3}, {0, 4, 0, 0, 3, 0}};
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(result.value(row, QStringLiteral("XSDHSL")).toDouble(), expected[row].ordered);
            EXPECT_EQ(result.value(row, QStringLiteral("XSCKSL")).toDouble(), expected[row].delivered);
            EXPECT_EQ(result.value(row, QStringLiteral("SJKCSL")).toDouble(), expected[row].stock);
            EXPECT_EQ(result.value(row, QStringLiteral("CGDHSL")).toDouble(), expected[row].onOrder);
            EXPECT_EQ(result.value(row, QStringLiteral("DHSL")).toDouble(), expected[row].suggested);
            EXPECT_EQ(result.value(row, QStringLiteral("DHDJ")).toDouble(), expected[row].price);
        }
        EXPECT_EQ(result.value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("矿泉水"));
        EXPECT_EQ(result.value(1, QStringLiteral("LSJ")).toDouble(), 4);
        EXPECT_TRUE(result.value(3, QStringLiteral("SPMC")).toString().isEmpty());
    }

    // Another period: only November's approved sales order counts.
    module().context().quantityDecimals = 2;
    // Last month, counted from the working date in December, is the whole of November. The
    // decimals went back to 2 just before, as the loop left them at 0 and 37.5 would then round to
    // 38.
    model.setPeriod(QStringLiteral("上月"));
    EXPECT_EQ(model.from, QDate(2026, 11, 1));
    EXPECT_EQ(model.to, QDate(2026, 11, 30));
    model.generate();
    ASSERT_EQ(codes(model.result()), QStringList({"P01"}));
    // 50 × 0.75 = 37.5, less 8 in stock and 4 on order, is 25.5. The sale lies on 30 November at
    // 10:30, so the last day counts to its end.
    EXPECT_EQ(model.result().value(0, QStringLiteral("DHSL")).toDouble(), 25.5);
}

TEST_P(OrderSuggestionsTest, CategoryAndLastSupplierConditions)
{
    salesFixture();
    db().exec(QStringLiteral("update BM_SP set LB='01',GHSBM='S01' where BM='P01'"));
    db().exec(QStringLiteral("update BM_SP set LB='02',GHSBM='S02' where BM='P02'"));
    // Category 0201 lies below 02. That P03 is expected under the condition 02 shows the match
    // goes by the beginning of the code, not by equality.
    db().exec(QStringLiteral("update BM_SP set LB='0201',GHSBM='S01' where BM='P03'"));
    SalesModelSuggestions model(kSupplier);
    model.FormCreate();
    // The first choice is the wildcard itself, labelled as everything, so picking it needs no
    // separate case for an unfiltered list.
    EXPECT_EQ(model.categories().value(0, QStringLiteral("BM")).toString(), QStringLiteral("%"));
    EXPECT_EQ(model.categories().value(0, QStringLiteral("MC")).toString(), QStringLiteral("全部"));

    const struct
    {
        const char* category;
        bool lastSupplierOnly;
        QStringList expected;
    } cases[] = {{"%", false, {"P01", "P02", "P03", "P09"}},
                 {"02", false, {"P02", "P03"}},
                 {"%", true, {"P01", "P03"}},
                 {"02", true, {"P03"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + (c.lastSupplierOnly ? " limited" : ""));
        model.category = QString::fromLatin1(c.category);
        module().context().limitToLastSupplier = c.lastSupplierOnly;
        model.generate();
        EXPECT_EQ(codes(model.result()), c.expected);
    }

    // Without a coefficient the sales count for nothing: no product has anything to order.
    model.category = QStringLiteral("%");
    module().context().limitToLastSupplier = false;
    // A text that is no number. The sales then weigh 0, stock and open orders can only take the
    // figure lower, and products without a positive quantity are left out: P03 gives exactly 0 and
    // is not listed either.
    model.coefficient = QStringLiteral("系数");
    model.generate();
    EXPECT_EQ(model.result().rowCount(), 0);

    // The coefficient is kept for the next time.
    model.coefficient = QStringLiteral("0.9");
    // Closing stores the coefficient; the second model is a separate object and can have it only
    // from what was stored, which it reads in FormCreate.
    model.FormClose();
    SalesModelSuggestions next(kSupplier);
    next.FormCreate();
    EXPECT_EQ(next.coefficient, QStringLiteral("0.9"));
}

TEST_P(OrderSuggestionsTest, StockBelowItsMinimumIsOrderedUpToItsMaximum)
{
    addProduct(QStringLiteral("P05"), QStringLiteral("果汁"), 6, 9);
    const struct
    {
        const char* product;
        double minimum, maximum, stock;
    } products[] = {
        {"P01", 10, 30, 4},  // listed: 30 - (4 + 2)
        {"P02", 5, 20, 5},   // not below its minimum
        {"P03", 10, 30, -1}, // no stock row at all
        {"P04", 10, 0, 1},   // no maximum
        {"P05", 3, 8, 2.5},  // listed, in the next category
    };
    for (const auto& p : products) {
        const QString code = QString::fromLatin1(p.product);
        db().exec(QStringLiteral("update BM_SP set MIN_KC=:mi,MAX_KC=:ma where BM=:bm"),
                  {{"mi", p.minimum}, {"ma", p.maximum}, {"bm", code}});
        // A negative stock marks a product that gets no stock row, which differs from a row
        // holding 0. P03 is below its minimum of 10 in effect, but without a row it is not
        // suggested.
        if (p.stock >= 0)
            setStock(QStringLiteral("01"), code, p.stock, 0);
    }
    // Stock is summed over the warehouses before it is compared and deducted. With the first
    // warehouse alone the suggestion would be 26 instead of 24.
    setStock(QStringLiteral("02"), QStringLiteral("P01"), 2, 0);
    db().exec(QStringLiteral("update BM_SP set LB='02' where BM='P05'"));

    StockLimitSuggestions stock(kSupplier);
    stock.FormCreate();
    // The result can be read before generate() and is simply empty; the purchase order relies on
    // this when suggestions are confirmed too early.
    EXPECT_EQ(stock.result().rowCount(), 0);
    stock.generate();
    foundation::DataSet& result = stock.result();
    ASSERT_EQ(codes(result), QStringList({"P01", "P05"}));
    EXPECT_EQ(result.value(0, QStringLiteral("KCSL")).toDouble(), 6);
    EXPECT_EQ(result.value(0, QStringLiteral("MAXSL")).toDouble(), 30);
    EXPECT_EQ(result.value(0, QStringLiteral("MINSL")).toDouble(), 10);
    EXPECT_EQ(result.value(0, QStringLiteral("DHSL")).toDouble(), 24);
    EXPECT_EQ(result.value(0, QStringLiteral("DHDJ")).toDouble(), 4.5);
    // 8 - 2.5 = 5.5: the order fills up to the maximum of 8, not just to the minimum of 3.
    EXPECT_EQ(result.value(1, QStringLiteral("DHSL")).toDouble(), 5.5);

    stock.category = QStringLiteral("02");
    stock.generate();
    EXPECT_EQ(codes(stock.result()), QStringList({"P05"}));

    // The suggested price is a cost: its column is shown only with the cost right.
    const auto priceShown = [&] {
        // columns() is asked anew on each call, so the answer follows a right changed in between.
        // A missing column also gives false, which is why the check that it is shown comes first.
        for (const purchasing_sales::SuggestionColumn& column : stock.columns())
            if (column.field == u"DHDJ")
                return column.visible;
        return false;
    };
    EXPECT_TRUE(priceShown());
    module().context().costHidden = true;
    EXPECT_FALSE(priceShown());
}

TEST_P(OrderSuggestionsTest, SalesOfTheLastDays)
{
    addSale("XSD", QDate(2026, 12, 12), true, QStringLiteral("P01"), 3);
    addSale("XSD", QDate(2026, 12, 10), true, QStringLiteral("P01"), 2);
    // One day outside the window of 7: counted back from 17 December it reaches to the 10th, so
    // the 2 of that day count and these 5 do not.
    addSale("XSD", QDate(2026, 12, 9), true, QStringLiteral("P01"), 5);
    addSale("XSD", QDate(2026, 12, 15), false, QStringLiteral("P01"), 7);
    // A sale on the working date itself, which must count under both settings.
    addSale("XSD", QDate(2026, 12, 17), true, QStringLiteral("P02"), 1);
    setStock(QStringLiteral("01"), QStringLiteral("P01"), 100, 500); // stock is not deducted

    RecentSalesSuggestions sales(kSupplier);
    sales.FormCreate();
    EXPECT_EQ(sales.days, QStringLiteral("30"));
    const struct
    {
        // 7 days give 3 + 2 = 5. The second text is no number and falls back to 30 days, which
        // adds the 5 of 9 December for 10. The unapproved 7 count in neither.
        const char* days;
        double first;
    } cases[] = {{"7", 5}, {"近几天", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        // Read as UTF-8 because one of the texts is Chinese; fromLatin1 would garble it.
        sales.days = QString::fromUtf8(c.days);
        sales.generate();
        ASSERT_EQ(codes(sales.result()), QStringList({"P01", "P02"}));
        EXPECT_EQ(sales.result().value(0, QStringLiteral("DHSL")).toDouble(), c.first);
        EXPECT_EQ(sales.result().value(1, QStringLiteral("DHSL")).toDouble(), 1);
        EXPECT_EQ(sales.result().value(1, QStringLiteral("DHDJ")).toDouble(), 2.5);
    }
    // A text that is no number became 30 days, and is kept so.
    EXPECT_EQ(sales.days, QStringLiteral("30"));
    // As with the coefficient, closing the form is what stores the days, and a second model has to
    // find them.
    sales.days = QStringLiteral("14");
    sales.FormClose();
    RecentSalesSuggestions next(kSupplier);
    next.FormCreate();
    EXPECT_EQ(next.days, QStringLiteral("14"));
}

// Registers the suite for both engines; without it the TEST_P bodies above would not run. A query
// that only one engine understands thus fails under that engine's name.
INSTANTIATE_TEST_SUITE_P(Engines, OrderSuggestionsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
