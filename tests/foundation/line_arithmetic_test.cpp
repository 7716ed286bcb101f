// Line arithmetic on an in-memory line set: the split into cases and loose units, the re-pricing after a
// discount or tax rate, and the recomputation after a typed field, on both sides; and a window-like
// wiring of the change events, as the document windows call the routines.

#include "foundation/db/data_set.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/session/data_module.h"
#include "tests/support/scripted_prompter.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using foundation::ApplyDiscountAndTax;
using foundation::DataSet;
using foundation::LineSide;
using foundation::RecalcDetailRow;
using foundation::SplitBoxQuantity;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

// Field names are plain character strings so that the case tables can be written as nested braces,
// such as {"SL", 3}. They become QString only when the row is accessed.
struct FieldValue
{
    const char* field;
    double value;
};
using Line = std::vector<FieldValue>;

const QString kCaption = QStringLiteral("提示");

// Cases are named in the test output by their name.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& test)
{
    // googletest requires these names to be unique within a suite and to hold only letters, digits
    // and underscores, so a new case needs a name of that form.
    return test.param.name;
}

// Gives each test a line set with one row, a data module of its own and a scripted prompter. The
// routines under test take no settings as arguments, so a test changes the rounding or the price
// column through context() before it makes the call.
class LineArithmeticTest : public testing::Test
{
protected:
    LineArithmeticTest() : m_scope(m_prompter)
    {
        foundation::setDataModule(&m_module);
        // Two decimals are the baseline. The parameterised tests for re-pricing and recomputation
        // set amountDecimals again from their case.
        context().priceDecimals = 2;
        context().quantityDecimals = 2;
        context().amountDecimals = 2;
        m_lines.setFields({QStringLiteral("SL"), QStringLiteral("MJSL"), QStringLiteral("JS"), QStringLiteral("SS"),
                           QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"), QStringLiteral("DJ"),
                           QStringLiteral("DJ_HS"), QStringLiteral("RT"), QStringLiteral("JE"), QStringLiteral("SE"),
                           QStringLiteral("HJ"), QStringLiteral("ZP"), QStringLiteral("YDSL"), QStringLiteral("WDSL"),
                           QStringLiteral("WFSL")});
        // The new row starts without values and value() reads an unset field as 0, so a case lists
        // only the inputs that matter to it.
        m_row = m_lines.append();
    }
    // Runs before the members are destroyed, so the global pointer does not outlive m_module.
    ~LineArithmeticTest() override { foundation::setDataModule(nullptr); }

    foundation::OperatorContext& context() { return m_module.context(); }

    // Writes in the order of the list, one setValue() per field. Where change events are connected
    // each write can raise one, which is why prepare() in the window test turns the guard off
    // around this call.
    void fill(const Line& values)
    {
        for (const FieldValue& v : values)
            m_lines.setValue(m_row, QString::fromLatin1(v.field), v.value);
    }

    void setGift(bool gift)
    {
        m_lines.setValue(m_row, QStringLiteral("ZP"), gift ? QStringLiteral("T") : QStringLiteral("F"));
    }

    double value(const char* field) const { return m_lines.value(m_row, QString::fromLatin1(field)).toDouble(); }

    // Rounded results are whole multiples of a double step, so they are compared to the decimal with
    // a tolerance far below the last decimal.
    void expectLine(const Line& expected) const
    {
        // Fields missing from the list are not checked. A case that needs a field to stay as it
        // was, or to stay 0, has to name it.
        for (const FieldValue& v : expected)
            EXPECT_NEAR(value(v.field), v.value, 1e-9) << v.field;
    }

    // Must come before m_scope: members are built in this order and the scope takes the prompter
    // in its constructor. On destruction the scope goes first.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope;
    foundation::DataModule m_module;
    DataSet m_lines;
    int m_row = 0;
};

// ---- SplitBoxQuantity

struct SplitCase
{
    const char* name;
    // The field whose value counts as typed; it decides which of SL, JS and SS are recomputed from
    // the others.
    const char* changed;
    Line line;
    Line expected;
};

class SplitBoxQuantityTest : public LineArithmeticTest, public testing::WithParamInterface<SplitCase>
{
};

TEST_P(SplitBoxQuantityTest, KeepsQuantityCasesAndLooseUnitsTogether)
{
    const SplitCase& c = GetParam();
    fill(c.line);
    SplitBoxQuantity(QString::fromLatin1(c.changed), m_lines, m_row);
    expectLine(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBoxQuantityTest,
    testing::Values(
        // The fraction of the loose units is dropped; the quantity itself stays.
        SplitCase{"QuantityIntoCases", "SL", {{"SL", 10.5}, {"MJSL", 4}}, {{"JS", 2}, {"SS", 2}, {"SL", 10.5}}},
        SplitCase{"ReturnQuantity", "SL", {{"SL", -10}, {"MJSL", 4}}, {{"JS", -2}, {"SS", -2}, {"SL", -10}}},
        SplitCase{"NoCaseSize", "SL", {{"SL", 7.5}, {"MJSL", 0}, {"JS", 3}}, {{"JS", 0}, {"SS", 7.5}}},
        SplitCase{"CasesIntoQuantity", "JS", {{"JS", 3}, {"MJSL", 12}, {"SS", 5}}, {{"SS", 0}, {"SL", 36}}},
        SplitCase{"CasesWithoutCaseSize",
                  "JS",
                  {{"JS", 3}, {"MJSL", 0}, {"SS", 5}, {"SL", 9}},
                  {{"JS", 3}, {"SS", 5}, {"SL", 9}}},
        SplitCase{"LooseUnits", "SS", {{"JS", 2}, {"MJSL", 12}, {"SS", 5}}, {{"SL", 29}}},
        SplitCase{"QuantityDecimals", "SS", {{"SS", 1.234}}, {{"SL", 1.23}}},
        // Quantities are rounded without a label: a value that does not fit becomes 0 silently.
        SplitCase{"OverflowIsSilent", "SS", {{"SS", 12345678901.0}}, {{"SL", 0}}}),
    caseName<SplitCase>);

// ---- RecalcDetailRow

struct RecalcCase
{
    const char* name;
    // Decides whether the gift flag counts and whether amountDecimals applies; the purchase side
    // ignores both.
    LineSide side;
    // With 0 on the sales side, 3 units at 10.3 give JE 30.9, rounded to 31, and HJ 3 * 12.05 =
    // 36.15, rounded to 36, which leaves 5 for SE. The same line on the purchase side keeps 30.9,
    // 36.15 and 5.25.
    int amountDecimals;
    // On a sales line the prices are still computed, but JE, SE and HJ become 0 even if they held
    // amounts before.
    bool gift;
    Line line;
    // Need not be a column of the line set: "SL_DH" and "SL_XD" name an order quantity, while the
    // number itself is read from SL. The first gives WDSL as SL less YDSL, 50 - 20 = 30.
    const char* changed;
    Line expected;
};

class RecalcDetailRowTest : public LineArithmeticTest, public testing::WithParamInterface<RecalcCase>
{
};

TEST_P(RecalcDetailRowTest, RecomputesTheLineForTheChangedField)
{
    const RecalcCase& c = GetParam();
    context().amountDecimals = c.amountDecimals;
    setGift(c.gift);
    fill(c.line);
    // Passed by reference. It has to be true on entry for anything to be computed, and it must be
    // true again afterwards or the next typed value would be ignored.
    bool guard = true;
    RecalcDetailRow(QString::fromLatin1(c.changed), m_lines, m_row, guard, c.side);
    expectLine(c.expected);
    EXPECT_TRUE(guard);
}

constexpr auto P = LineSide::Purchase;
constexpr auto S = LineSide::Sales;

// In "ListPrice" YJ 20 at ZK 90 gives DJ 18, and 17 percent tax gives DJ_HS 21.06; two units make
// JE 36 and HJ 42.12, and SE is the difference, 6.12. HJ is built from the rounded taxed unit
// price and not from JE: in "LowerCaseFieldName" 4 * 2.93 gives 11.72, where 10 * 1.17 would give
// 11.7. A typed DJ beside a list price changes the discount, 10 / 12.5 = 80 percent; without a
// list price it yields one, unless ZK is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecalcDetailRowTest,
    testing::Values(
        RecalcCase{"ListPrice",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 90}, {"YJ", 20}, {"SL", 2}},
                   "YJ",
                   {{"YJ_HS", 23.4}, {"DJ", 18}, {"DJ_HS", 21.06}, {"JE", 36}, {"HJ", 42.12}, {"SE", 6.12}}},
        // With a list price the typed unit price becomes a discount; 14.625 rounds down with the double step.
        RecalcCase{"UnitPriceBelowListPrice",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"YJ", 12.5}, {"DJ", 10}},
                   "DJ",
                   {{"DJ_HS", 11.7}, {"ZK", 80}, {"YJ", 12.5}, {"YJ_HS", 14.62}}},
        RecalcCase{"UnitPriceWithoutListPrice",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"DJ", 10}, {"SL", 3}},
                   "DJ",
                   {{"DJ_HS", 11.7}, {"YJ", 10}, {"YJ_HS", 11.7}, {"JE", 30}, {"HJ", 35.1}, {"SE", 5.1}}},
        RecalcCase{"UnitPriceWithoutListPriceOrDiscount",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 0}, {"DJ", 10}, {"SL", 1}},
                   "DJ",
                   {{"DJ_HS", 11.7}, {"YJ", 0}, {"YJ_HS", 0}, {"ZK", 0}, {"JE", 10}, {"HJ", 11.7}}},
        RecalcCase{"TaxedListPrice",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 90}, {"YJ_HS", 23.4}, {"SL", 1}},
                   "YJ_HS",
                   {{"YJ", 20}, {"DJ_HS", 21.06}, {"DJ", 18}, {"JE", 18}, {"HJ", 21.06}, {"SE", 3.06}}},
        RecalcCase{"TaxedUnitPriceWithListPrice",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"YJ_HS", 23.4}, {"DJ_HS", 21.06}},
                   "DJ_HS",
                   {{"DJ", 18}, {"ZK", 90}, {"YJ_HS", 23.4}, {"YJ", 20}}},
        RecalcCase{"TaxedUnitPriceWithoutListPrice",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 90}, {"DJ_HS", 21.06}},
                   "DJ_HS",
                   {{"DJ", 18}, {"ZK", 90}, {"YJ_HS", 23.4}, {"YJ", 20}}},
        RecalcCase{"Discount",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 80}, {"YJ", 12.5}, {"SL", 2}},
                   "ZK",
                   {{"DJ", 10}, {"DJ_HS", 11.7}, {"JE", 20}, {"HJ", 23.4}, {"SE", 3.4}}},
        RecalcCase{"TaxRate",
                   P,
                   2,
                   false,
                   {{"RT", 13}, {"YJ", 20}, {"DJ", 18}, {"SL", 1}},
                   "RT",
                   {{"YJ_HS", 22.6}, {"DJ_HS", 20.34}, {"JE", 18}, {"HJ", 20.34}, {"SE", 2.34}}},
        RecalcCase{"TotalWithQuantity",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"SL", 3}, {"HJ", 35.1}},
                   "HJ",
                   {{"DJ_HS", 11.7}, {"DJ", 10}, {"YJ_HS", 11.7}, {"YJ", 10}, {"JE", 30}, {"SE", 5.1}, {"HJ", 35.1}}},
        // Without a quantity the taxed unit price stays and the rest follows from it and the total.
        RecalcCase{"TotalWithoutQuantity",
                   P,
                   2,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"DJ_HS", 11.7}, {"HJ", 35.1}},
                   "HJ",
                   {{"DJ_HS", 11.7}, {"DJ", 10}, {"YJ_HS", 11.7}, {"YJ", 10}, {"JE", 30}, {"SE", 5.1}, {"SL", 0}}},
        RecalcCase{"AmountGivesTotalOnly",
                   P,
                   2,
                   false,
                   {{"JE", 30.004}, {"SE", 5.1}, {"DJ", 7}, {"SL", 3}},
                   "JE",
                   {{"HJ", 35.1}, {"JE", 30.004}, {"DJ", 7}}},
        // The total of typed amounts keeps two decimals on the sales side too.
        RecalcCase{"TaxGivesTotalOnSalesSide", S, 0, false, {{"JE", 30.004}, {"SE", 5.123}}, "SE", {{"HJ", 35.13}}},
        RecalcCase{"GiftLine",
                   S,
                   2,
                   true,
                   {{"RT", 17}, {"ZK", 100}, {"DJ", 10}, {"SL", 3}, {"JE", 9}, {"SE", 9}, {"HJ", 9}},
                   "DJ",
                   {{"DJ_HS", 11.7}, {"YJ", 10}, {"YJ_HS", 11.7}, {"JE", 0}, {"SE", 0}, {"HJ", 0}}},
        RecalcCase{"GiftFlagCountsOnlyOnSalesSide",
                   P,
                   2,
                   true,
                   {{"RT", 17}, {"ZK", 100}, {"DJ", 10}, {"SL", 3}},
                   "DJ",
                   {{"JE", 30}, {"HJ", 35.1}, {"SE", 5.1}}},
        RecalcCase{"SalesAmountDecimals",
                   S,
                   0,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"DJ", 10.3}, {"SL", 3}},
                   "DJ",
                   {{"DJ_HS", 12.05}, {"JE", 31}, {"HJ", 36}, {"SE", 5}}},
        RecalcCase{"PurchaseIgnoresAmountDecimals",
                   P,
                   0,
                   false,
                   {{"RT", 17}, {"ZK", 100}, {"DJ", 10.3}, {"SL", 3}},
                   "DJ",
                   {{"DJ_HS", 12.05}, {"JE", 30.9}, {"HJ", 36.15}, {"SE", 5.25}}},
        RecalcCase{"PurchaseOrderQuantity",
                   P,
                   2,
                   false,
                   {{"SL", 50}, {"YDSL", 20}, {"DJ", 2}},
                   "SL_DH",
                   {{"WDSL", 30}, {"JE", 100}}},
        RecalcCase{"SalesOrderQuantity",
                   S,
                   2,
                   false,
                   {{"SL", 50}, {"DJ", 2}, {"DJ_HS", 2.34}},
                   "SL_XD",
                   {{"WFSL", 50}, {"JE", 100}, {"HJ", 117}, {"SE", 17}}},
        // Field names of PostgreSQL sets come in lower case.
        RecalcCase{"LowerCaseFieldName",
                   P,
                   2,
                   false,
                   {{"SL", 4}, {"DJ", 2.5}, {"DJ_HS", 2.93}},
                   "sl",
                   {{"JE", 10}, {"HJ", 11.72}, {"SE", 1.72}}}),
    caseName<RecalcCase>);

// A false guard means that the routine is already at work further up the call chain, or that
// values are being set up. The call must then write nothing and leave the guard false for whoever
// cleared it.
TEST_F(LineArithmeticTest, RecalcDoesNothingWithoutTheGuard)
{
    fill({{"RT", 17}, {"ZK", 100}, {"DJ", 10}, {"SL", 3}});
    bool guard = false;
    RecalcDetailRow(QStringLiteral("DJ"), m_lines, m_row, guard, LineSide::Purchase);
    EXPECT_FALSE(guard);
    expectLine({{"DJ_HS", 0}, {"YJ", 0}, {"JE", 0}});
}

// The caller restores the line; the computation neither writes a 0 for the value nor goes on past it.
TEST_F(LineArithmeticTest, AValueThatDoesNotFitStopsTheComputationAndReportsIt)
{
    // 9e9 with 17 percent tax gives 10530000000. The message has to be scripted before the call,
    // with the label of the refused field and the unrounded size of its value.
    m_prompter.expectMessage(kCaption, QStringLiteral("[含税单价]的值[10530000000]超出允许范围！"));
    fill({{"RT", 17}, {"ZK", 100}, {"DJ", 9e9}, {"DJ_HS", 1}, {"SL", 2}, {"JE", 3}});
    bool guard = true;
    EXPECT_FALSE(RecalcDetailRow(QStringLiteral("DJ"), m_lines, m_row, guard, LineSide::Purchase));
    // The guard is given back on the failure path too, otherwise the next correct entry would not
    // be computed.
    EXPECT_TRUE(guard);
    // DJ_HS is the first field to be derived and keeps its old 1; YJ and JE, which come after it,
    // are not reached.
    expectLine({{"DJ_HS", 1}, {"YJ", 0}, {"JE", 3}});

    // An amount past the column's room is refused the same way.
    m_prompter.expectMessage(kCaption, QStringLiteral("[金额]的值[20000000000]超出允许范围！"));
    // Both prices are set directly here, so the first value to be refused is the amount, 1e10 * 2.
    fill({{"RT", 0}, {"ZK", 100}, {"DJ", 1e10}, {"DJ_HS", 1e10}, {"SL", 2}, {"JE", 3}});
    EXPECT_FALSE(RecalcDetailRow(QStringLiteral("SL"), m_lines, m_row, guard, LineSide::Purchase));
    expectLine({{"JE", 3}});

    // The same row and guard work again once the price fits, so a refusal leaves no lasting state:
    // 10 * 2 = 20.
    fill({{"RT", 0}, {"ZK", 100}, {"DJ", 10}, {"DJ_HS", 10}, {"SL", 2}});
    EXPECT_TRUE(RecalcDetailRow(QStringLiteral("SL"), m_lines, m_row, guard, LineSide::Purchase));
    expectLine({{"JE", 20}});
}

// ---- ApplyDiscountAndTax

struct ApplyCase
{
    const char* name;
    // "SJ" and "ZK_XS" belong to the sales side, "JJ" and "ZK" to the purchase side. The two "ZK"
    // kinds apply a document discount and start from the list price.
    const char* kind;
    const char* enteredColumn; // the setting of the kind's side; the other side's names another column
    // With 1 the discount and the tax rate below are first written to the line. The cases with 0
    // pass zeros for both, and the line's own ZK and RT stay in force.
    int mode;
    double discount;
    double taxRate;
    int amountDecimals;
    bool gift;
    Line line;
    Line expected;
};

class ApplyDiscountAndTaxTest : public LineArithmeticTest, public testing::WithParamInterface<ApplyCase>
{
};

TEST_P(ApplyDiscountAndTaxTest, RepricesFromTheEnteredPriceColumn)
{
    const ApplyCase& c = GetParam();
    const QString entered = QString::fromLatin1(c.enteredColumn);
    // Keeps the two settings different in each case, including the empty one, so a routine that
    // reads the setting of the wrong side starts from another column and gives other prices.
    const QString other = entered == u"YJ" ? QStringLiteral("DJ_HS") : QStringLiteral("YJ");
    // The kind is a plain character pointer, so == would compare addresses instead of text.
    const bool sales = qstrcmp(c.kind, "SJ") == 0 || qstrcmp(c.kind, "ZK_XS") == 0;
    context().purchasePriceColumn = sales ? other : entered;
    context().salesPriceColumn = sales ? entered : other;
    context().amountDecimals = c.amountDecimals;
    setGift(c.gift);
    fill(c.line);
    // Settings, gift flag and line values must all be in place by now, since the routine reads
    // them during this one call.
    ApplyDiscountAndTax(QString::fromLatin1(c.kind), m_lines, m_row, c.mode, c.discount, c.taxRate);
    expectLine(c.expected);
}

// In "PurchaseUnitPriceStays" the discount 90 is written first, but DJ 10 is the entered price, so
// ZK is derived again as 10 / 12.5 = 80 percent. In "PurchaseListPriceStays" YJ 12.5 is the
// entered price, so the discount 80 holds and DJ becomes 10. A document discount of 0 does not
// turn the price into 0: DJ stays 5 and two units give JE 10. "DocumentDiscountPurchase" leaves
// YJ_HS at 0, because only the unit prices and amounts are recomputed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyDiscountAndTaxTest,
    testing::Values(
        // The unit price stays: the discount written first is derived again from it and the list price.
        ApplyCase{"PurchaseUnitPriceStays",
                  "JJ",
                  "DJ",
                  1,
                  90,
                  17,
                  2,
                  false,
                  {{"YJ", 12.5}, {"DJ", 10}, {"ZK", 100}, {"RT", 13}, {"SL", 2}},
                  {{"RT", 17}, {"ZK", 80}, {"DJ", 10}, {"DJ_HS", 11.7}, {"YJ_HS", 14.62}, {"JE", 20}, {"HJ", 23.4}}},
        ApplyCase{"PurchaseListPriceStays",
                  "JJ",
                  "YJ",
                  1,
                  80,
                  17,
                  2,
                  false,
                  {{"YJ", 12.5}, {"SL", 2}},
                  {{"ZK", 80}, {"YJ", 12.5}, {"DJ", 10}, {"DJ_HS", 11.7}, {"JE", 20}, {"HJ", 23.4}, {"SE", 3.4}}},
        ApplyCase{"EmptySettingMeansUnitPrice",
                  "JJ",
                  "",
                  0,
                  0,
                  0,
                  2,
                  false,
                  {{"RT", 17}, {"ZK", 100}, {"DJ", 10}, {"SL", 3}},
                  {{"YJ", 10}, {"YJ_HS", 11.7}, {"DJ_HS", 11.7}, {"JE", 30}, {"HJ", 35.1}, {"SE", 5.1}}},
        ApplyCase{"SalesTaxedUnitPriceStays",
                  "SJ",
                  "DJ_HS",
                  0,
                  0,
                  0,
                  0,
                  false,
                  {{"RT", 17}, {"ZK", 100}, {"DJ_HS", 11.7}, {"SL", 3}},
                  {{"DJ", 10}, {"YJ_HS", 11.7}, {"YJ", 10}, {"JE", 30}, {"HJ", 35}, {"SE", 5}}},
        ApplyCase{"SalesTaxedListPriceStays",
                  "SJ",
                  "YJ_HS",
                  1,
                  90,
                  17,
                  2,
                  false,
                  {{"YJ_HS", 23.4}, {"SL", 1}},
                  {{"YJ", 20}, {"DJ_HS", 21.06}, {"DJ", 18}, {"JE", 18}, {"HJ", 21.06}, {"SE", 3.06}}},
        // The document discount ignores the entered price column: the list price stays.
        ApplyCase{"DocumentDiscountPurchase",
                  "ZK",
                  "YJ_HS",
                  0,
                  0,
                  0,
                  2,
                  false,
                  {{"ZK", 90}, {"YJ", 20}, {"RT", 17}, {"SL", 2}, {"DJ", 1}},
                  {{"DJ", 18}, {"DJ_HS", 21.06}, {"YJ_HS", 0}, {"JE", 36}, {"HJ", 42.12}, {"SE", 6.12}}},
        ApplyCase{"ZeroDiscountKeepsPrices",
                  "ZK_XS",
                  "DJ",
                  0,
                  0,
                  0,
                  2,
                  false,
                  {{"ZK", 0}, {"YJ", 20}, {"DJ", 5}, {"DJ_HS", 5.85}, {"RT", 17}, {"SL", 2}},
                  {{"DJ", 5}, {"DJ_HS", 5.85}, {"JE", 10}, {"HJ", 11.7}, {"SE", 1.7}}},
        // A tax rate of 0 leaves the line's own rate.
        ApplyCase{"DocumentDiscountOnSalesGift",
                  "ZK_XS",
                  "DJ",
                  1,
                  90,
                  0,
                  2,
                  true,
                  {{"YJ", 20}, {"RT", 17}, {"SL", 2}, {"JE", 9}, {"SE", 9}, {"HJ", 9}},
                  {{"ZK", 90}, {"RT", 17}, {"DJ", 18}, {"DJ_HS", 21.06}, {"JE", 0}, {"SE", 0}, {"HJ", 0}}}),
    caseName<ApplyCase>);

// ---- As a document window calls them

// The change events of a purchase window's line fields: each typed value raises them, and so does every
// value the routines write, which the guard and the split's busy mark keep from re-entering.
class PurchaseWindowTest : public LineArithmeticTest
{
protected:
    PurchaseWindowTest()
    {
        // Runs within setValue(), so all fields that follow from a typed value are settled when
        // type() returns. The field arrives as an index and its name is put in upper case, because
        // the comparisons below are case-sensitive.
        QObject::connect(&m_lines, &DataSet::valueChanged, &m_lines, [this](int row, int field) {
            const QString name = m_lines.fieldNames().at(field).toUpper();
            if (name == u"SL") {
                // Amounts come first, then the split. The guard is true again after this call only
                // if the event came from outside a computation, so the check below skips the split
                // for values that RecalcDetailRow writes itself.
                RecalcDetailRow(name, m_lines, row, m_guard, LineSide::Purchase);
                if (m_guard)
                    SplitBoxQuantity(name, m_lines, row);
            } else if (name == u"JS" || name == u"SS") {
                // No price routine is called here: the split writes SL, and the event of that
                // write enters the SL branch above, which computes the amounts.
                if (m_guard)
                    SplitBoxQuantity(name, m_lines, row);
            } else if (kPriceFields.contains(name)) {
                RecalcDetailRow(name, m_lines, row, m_guard, LineSide::Purchase);
            }
        });
    }

    // Stands for an entry by the user: the guard is left as it is, so the handlers respond.
    void type(const char* field, double value) { m_lines.setValue(m_row, QString::fromLatin1(field), value); }

    // Values set up before typing, without the events.
    void prepare(const Line& values)
    {
        // With the guard off RecalcDetailRow returns at once and the split is skipped, so the
        // values stay exactly as listed, even where they do not agree with each other.
        m_guard = false;
        fill(values);
        m_guard = true;
    }

    // Upper case, to match the name the handler looks up. SL, JS and SS are absent because they
    // have branches of their own.
    const QStringList kPriceFields{QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"),
                                   QStringLiteral("DJ"), QStringLiteral("DJ_HS"), QStringLiteral("RT"),
                                   QStringLiteral("JE"), QStringLiteral("SE"),    QStringLiteral("HJ")};
    bool m_guard = true;
};

TEST_F(PurchaseWindowTest, UnitPriceTotalAndDiscountTypedInTurn)
{
    prepare({{"RT", 17}, {"ZK", 100}, {"SL", 3}});

    // The line has no list price yet, so the typed unit price at ZK 100 also becomes YJ.
    type("DJ", 10);
    expectLine({{"DJ_HS", 11.7}, {"YJ", 10}, {"YJ_HS", 11.7}, {"ZK", 100}, {"JE", 30}, {"HJ", 35.1}, {"SE", 5.1}});

    // 40 / 3 gives the taxed price 13.33, and 13.33 / 1.17 gives 11.39. JE comes from the total,
    // 40 / 1.17 = 34.19, and not from 3 * 11.39 = 34.17. The typed 40 stays, although 3 * 13.33 is
    // only 39.99.
    type("HJ", 40);
    expectLine({{"ZK", 100},
                {"DJ_HS", 13.33},
                {"DJ", 11.39},
                {"YJ_HS", 13.33},
                {"YJ", 11.39},
                {"JE", 34.19},
                {"SE", 5.81},
                {"HJ", 40}});

    // Starts from the list price left by the previous step: 11.39 * 0.8 gives 9.11, and three
    // units give JE 27.33. The total now follows the price again, 3 * 10.66 = 31.98.
    type("ZK", 80);
    expectLine(
        {{"DJ", 9.11}, {"DJ_HS", 10.66}, {"YJ", 11.39}, {"YJ_HS", 13.33}, {"JE", 27.33}, {"HJ", 31.98}, {"SE", 4.65}});
    EXPECT_TRUE(m_guard);
}

TEST_F(PurchaseWindowTest, TypedQuantityIsSplitWithoutReenteringTheSplit)
{
    prepare({{"MJSL", 4}, {"RT", 17}, {"DJ", 10}, {"DJ_HS", 11.7}});
    // The split writes 2 cases and 2 loose units, which raises events for JS and SS. If these
    // started a split of their own, the typed 10.5 would be replaced by a quantity rebuilt from
    // whole units, such as 2 * 4 + 2 = 10. The amounts use the full quantity: 10.5 * 10 = 105.
    type("SL", 10.5);
    expectLine({{"SL", 10.5}, {"JS", 2}, {"SS", 2}, {"JE", 105}, {"HJ", 122.85}, {"SE", 17.85}});
}

TEST_F(PurchaseWindowTest, TypedCasesSetTheQuantityAndItsAmounts)
{
    prepare({{"MJSL", 12}, {"SS", 5}, {"RT", 17}, {"DJ", 10}, {"DJ_HS", 11.7}});
    // One entry runs through both routines: the split clears the 5 loose units and writes 3 * 12 =
    // 36 to SL, and that write makes the handler compute JE as 36 * 10 and HJ as 36 * 11.7.
    type("JS", 3);
    expectLine({{"SS", 0}, {"SL", 36}, {"JE", 360}, {"HJ", 421.2}, {"SE", 61.2}});
}

} // namespace
