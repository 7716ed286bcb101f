// The sales price and points rules on both engines, over the line and master sets of the three sales
// documents: the customer's price column and working discount, the price cascade with its sources and
// the discount guards, the dated price-adjustment look-up, member pricing through a change of customer
// with its points, the line figures and totals, the product look-up and line fill of each kind, the
// re-pricing and the whole-document discount.

#include "foundation/db/data_set.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/sales_pricing.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <utility>

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbKind;
using purchasing_sales::PriceSource;
using purchasing_sales::SalesKind;
using purchasing_sales::SalesPricing;
using testing_support::DocumentFixture;

namespace {

// First argument of the messages with which the pricing rules refuse an action. The rejected
// number in the discount test is announced under the same word without the colon, so the two
// captions are not interchangeable in expectMessage.
const QString kNotice = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("01"); // of the initial data
const QString kCustomer = QStringLiteral("C01"); // an ordinary customer
const QString kMember = QStringLiteral("C02");   // a member: "会员价", 90 %

QDate day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth);
}

using Columns = std::initializer_list<std::pair<const char*, QVariant>>;

// Runs each test against one database engine with a freshly prepared account set. A test normally
// inserts its products and price sources, calls openDocument, lets GetJG choose column and
// discount, adds lines with fill and then checks the line and master fields. The SalesPricing
// under test works on the fixture's own m_master and m_lines, so it sees rows that are opened or
// changed after it was constructed.
class SalesPricingTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // A skipped engine has no account set, so nothing below may touch the database in that
        // case.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addWarehouse(QStringLiteral("02"), QStringLiteral("门店"));
        // The kind decides how GetJG treats the partner: 2 is a member with a price name and
        // discount of its own, 3 an ordinary customer. Discounts are percentages of the price
        // still to pay, so 100 means no reduction and 90 takes a tenth off.
        customer(kCustomer, 3, QString(), 100);
        customer(kMember, 2, QStringLiteral("会员价"), 90);
        foundation::OperatorContext& c = module().context();
        // The field that receives the price found by the cascade. With DJ it is the net price and
        // the list price is worked back from the discount (12 at 95 % gives a YJ of 12.63); with
        // YJ it is the list price and the discount lowers it (10 at 90 % gives a DJ of 9). Tests
        // that need the second behaviour switch it before filling a line.
        c.salesPriceColumn = QStringLiteral("DJ");
        // Neutral settings, so that a discount, a point or a tax amount in a result comes from
        // what the test itself sets up.
        c.storeDiscount = 100;
        c.amountPerPoint = 1;
        c.pointsDecimals = 0;
        c.defaultTaxRate = 0;
        c.allowNegativeStock = false;
    }
    void TearDown() override
    {
        // A message or picker that was expected but did not appear fails the test here. GoogleTest
        // runs TearDown after a skipped SetUp too, so these calls must also cope with an account
        // set that was not opened.
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    foundation::OperatorContext& context() { return module().context(); }

    /// An enabled product of category 01, named, abbreviated and barcoded after its code unless the
    /// given columns say otherwise, with available stock but no cost in warehouse 01 unless
    /// `stocked` is false.
    void product(const QString& code, Columns columns = {}, bool stocked = true)
    {
        // The last two arguments are quantity and total amount. The quantity lets the delivery's
        // look-up find the product; the amount of 0 gives no average cost, so a delivery line
        // falls back to the product's JJ. A later setStock for the same product replaces these
        // figures.
        if (stocked)
            setStock(kWarehouse, code, 100, 0);
        // The barcode is the code behind the digits 69, so product L1 is scanned as 69L1. Flags
        // such as DZ_FLAG and JF_FLAG are not set here and keep the table's defaults, with which a
        // line comes out as discountable and earning points.
        QList<std::pair<QString, QVariant>> values = {{QStringLiteral("BM"), code},
                                                      {QStringLiteral("MC"), code},
                                                      {QStringLiteral("JP"), code},
                                                      {QStringLiteral("TM"), QStringLiteral("69") + code},
                                                      {QStringLiteral("LB"), QStringLiteral("01")},
                                                      {QStringLiteral("QY_FLAG"), QStringLiteral("T")}};
        // A given column replaces the default of the same name instead of being added, because an
        // insert that names a column twice is rejected by the database.
        for (const auto& [column, value] : columns) {
            const QString name = QString::fromLatin1(column);
            auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
            if (it != values.end())
                it->second = value;
            else
                values.append({name, value});
        }
        // Column list, markers and parameters grow in step, so the column at position 3 is bound
        // to :v3. Binding the values leaves the quoting of text and numbers to the driver on
        // either engine.
        QStringList names;
        QStringList markers;
        foundation::Params params;
        for (int i = 0; i < values.size(); ++i) {
            names << values[i].first;
            markers << QStringLiteral(":v%1").arg(i);
            params << foundation::Param(QStringLiteral("v%1").arg(i), values[i].second);
        }
        db().exec(QStringLiteral("insert into BM_SP (") + names.join(u',') + QStringLiteral(") values (") +
                      markers.join(u',') + QLatin1Char(')'),
                  params);
    }

    void customer(const QString& code, int kind, const QString& priceName, double discount)
    {
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SYJG,SYZK,QY_FLAG) "
                                 "values (:bm,:mc,:jp,:lx,:jg,:zk,'T')"),
                  {{"bm", code}, {"mc", code}, {"jp", code}, {"lx", kind}, {"jg", priceName}, {"zk", discount}});
    }

    /// An adjustment document of one line with its retail and member prices.
    void adjustment(const QString& id, const QDateTime& date, const QString& warehouse, const QDateTime& from,
                    const QDateTime& to, bool approved, const QString& code, double retail, double member = 0)
    {
        // Header and line are tied by the ID. The header carries warehouse, validity and approval,
        // the line the prices; price columns that are not named here offer no price, as the P2
        // case of the adjustment test relies on.
        db().exec(QStringLiteral("insert into TJD_ZB (ID,RQ,CKBM,SSSJ1,SSSJ2,SH) values (:id,:rq,:ck,:d1,:d2,:sh)"),
                  {{"id", id},
                   {"rq", date},
                   {"ck", warehouse},
                   {"d1", from},
                   {"d2", to},
                   {"sh", approved ? QStringLiteral("T") : QStringLiteral("F")}});
        db().exec(QStringLiteral("insert into TJD_MX (ID,XH,SPBM,LSJ,HYJ) values (:id,1,:sp,:lsj,:hyj)"),
                  {{"id", id}, {"sp", code}, {"lsj", retail}, {"hyj", member}});
    }

    /// A saved delivery of one line to a customer.
    void lastSale(const QString& id, const QDate& date, const QString& partner, const QString& code, double listPrice,
                  double discount, double taxRate)
    {
        // The delivery is stored unapproved, and the last-price rule takes it all the same.
        db().exec(QStringLiteral("insert into XSD_ZB (ID,RQ,CKBM,DWBM,SH) values (:id,:rq,'01',:dw,'F')"),
                  {{"id", id}, {"rq", QDateTime(date, QTime(0, 0))}, {"dw", partner}});
        // Keeps the four prices of the line consistent. A list price of 10 at 90 % and 13 % tax
        // gives 9 net, 11.30 list with tax and 10.17 net with tax.
        const double net = listPrice * discount / 100;
        db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,RT) "
                                 "values (:id,1,:sp,1,:yj,:yjhs,:zk,:dj,:djhs,:rt)"),
                  {{"id", id},
                   {"sp", code},
                   {"yj", listPrice},
                   {"yjhs", listPrice * (1 + taxRate / 100)},
                   {"zk", discount},
                   {"dj", net},
                   {"djhs", net * (1 + taxRate / 100)},
                   {"rt", taxRate}});
    }

    // A retail price that applies in one warehouse; it comes after an adjustment and before the
    // product's own price in the cascade.
    void warehousePrice(const QString& warehouse, const QString& code, double retail)
    {
        db().exec(QStringLiteral("insert into SP_PRICE (CKBM,SPBM,LSJ) values (:ck,:sp,:lsj)"),
                  {{"ck", warehouse}, {"sp", code}, {"lsj", retail}});
    }

    /// Opens the empty master and line sets of a kind: a master row on the warehouse and customer.
    void openDocument(SalesKind kind, const QString& partner, const QString& warehouse = kWarehouse)
    {
        // The kinds differ in their tables: XSD for the delivery, XTD for the return and XDD for
        // the order, each with a _ZB master and an _MX line table.
        const QString prefix = kind == SalesKind::Delivery ? QStringLiteral("XSD")
                               : kind == SalesKind::Return ? QStringLiteral("XTD")
                                                           : QStringLiteral("XDD");
        // No document has this ID, so the query returns no rows but still gives the set the
        // columns of the real table. The rules therefore meet exactly the fields that the kind
        // has.
        m_master.open(db(), QStringLiteral("select * from ") + prefix + QStringLiteral("_ZB where ID=:id"),
                      {{"id", QStringLiteral("none")}});
        m_lines.open(db(), QStringLiteral("select * from ") + prefix + QStringLiteral("_MX where ID=:id"),
                     {{"id", QStringLiteral("none")}});
        // Row 0 is the single master row. Its warehouse steers look-up, prices and cost, and its
        // customer the last-price search, so both must be set before a line is filled.
        m_master.append();
        m_master.setValue(0, QStringLiteral("CKBM"), warehouse);
        m_master.setValue(0, QStringLiteral("DWBM"), partner);
    }

    /// The customer's partner row, as the customer step leaves it open.
    const DataSet& partnerRow(const QString& code)
    {
        // The one set is reused, so the returned reference shows another customer after the next
        // call; pass it on at once and do not keep two of them.
        m_partner.open(db(), QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
        return m_partner;
    }

    /// Looks a product up by code and fills a new line with it; the line's row.
    int fill(SalesPricing& pricing, const QString& code, std::optional<PriceSource> expected = std::nullopt,
             const QDate& date = DocumentFixture::workingDate())
    {
        // The delivery's look-up depends on the stock in the master's warehouse, so the product
        // must be stocked there unless negative stock is allowed.
        DataSet products;
        pricing.openProductQuery(products, code, LookUpMode::ByCode);
        EXPECT_EQ(products.rowCount(), 1) << code.toStdString();
        // The line is appended even when the look-up failed. The caller then gets a valid row
        // number, and the test reports wrong values instead of reading outside the set.
        const int row = m_lines.append();
        if (products.rowCount() == 1) {
            // Returns the source the price came from. It is compared only when the caller names
            // one, because several tests are about later steps and not about the cascade.
            const PriceSource source = pricing.fillLine(row, products, 0, date);
            if (expected) {
                EXPECT_EQ(source, *expected) << code.toStdString();
            }
        }
        return row;
    }

    /// A quantity typed with recalculation on, as the model's change handler recomputes it.
    void setQuantity(int row, double quantity)
    {
        // Storing the quantity does not update the amounts by itself; the recalculation started
        // from SL does. At a net price of 12, a quantity of 2 turns JE into 24.
        m_lines.setValue(row, QStringLiteral("SL"), quantity);
        bool on = true;
        foundation::RecalcDetailRow(QStringLiteral("SL"), m_lines, row, on, foundation::LineSide::Sales);
    }

    // A null field reads as 0 here. Where the rule is that a field stays empty, the tests ask
    // isNull on the value itself.
    double line(int row, const char* field) { return m_lines.value(row, QString::fromLatin1(field)).toDouble(); }
    QString lineText(int row, const char* field) { return m_lines.value(row, QString::fromLatin1(field)).toString(); }
    QVariant masterValue(const char* field) { return m_master.value(0, QString::fromLatin1(field)); }

    DataSet m_master;
    DataSet m_lines;
    DataSet m_partner;
};

// ------------------------------------------------------------------------------------------------

struct ColumnCase
{
    const char* name;
    SalesKind kind;
    // The store-wide percentage of the operator settings; the delivery takes it into account, the
    // return and the order do not.
    double storeDiscount;
    bool member;
    const char* priceName;
    // The member's own percentage. A value of 0 counts as no discount given and yields 100, not a
    // free sale.
    double memberDiscount;
    // 零售 is retail and 批发 wholesale; for an ordinary customer this picks LSJ or PFJ. A member's
    // column follows the price name instead.
    const char* saleType;
    // The working discount before the call, which an ordinary customer keeps unless the store
    // discount changes it.
    double discountBefore;
    const char* column;
    double discount;
};

// GetJG turns customer, sale type and store discount into the two values that later line fills
// use: the price column and the working discount.
TEST_P(SalesPricingTest, CustomerPriceColumnAndWorkingDiscount)
{
    // A member's price name selects the column, and an empty or unknown name gives PFJ even for a
    // retail sale. The text 售价 is contained in both 零售价 and 售价三, and LSJ wins. Of store and member
    // discount the lower percentage counts, so 95 beats 98 but 90 beats 95. For an ordinary
    // customer the partner's price name and the 50 % are ignored.
    const ColumnCase cases[] = {
        {"member, 售价三 and 0 %", SalesKind::Delivery, 100, true, "售价三", 0, "零售", 100, "P3", 100},
        {"member without price name", SalesKind::Delivery, 100, true, "", 98, "零售", 100, "PFJ", 98},
        {"member with an unknown name", SalesKind::Delivery, 100, true, "特价", 98, "零售", 100, "PFJ", 98},
        {"member price name", SalesKind::Delivery, 100, true, "会员价", 90, "零售", 100, "HYJ", 90},
        {"part of a name", SalesKind::Delivery, 100, true, "售价", 90, "零售", 100, "LSJ", 90},
        {"store 95 below member 98", SalesKind::Delivery, 95, true, "零售价", 98, "零售", 100, "LSJ", 95},
        {"member 90 below store 95", SalesKind::Delivery, 95, true, "零售价", 90, "零售", 100, "LSJ", 90},
        {"return has no store discount", SalesKind::Return, 95, true, "零售价", 98, "零售", 100, "LSJ", 98},
        {"order has no store discount", SalesKind::Order, 95, true, "零售价", 98, "零售", 100, "LSJ", 98},
        {"ordinary wholesale keeps discount", SalesKind::Delivery, 100, false, "会员价", 50, "批发", 80, "PFJ", 80},
        {"ordinary retail", SalesKind::Delivery, 100, false, "", 0, "零售", 100, "LSJ", 100},
        {"ordinary gets the store discount", SalesKind::Delivery, 95, false, "", 0, "零售", 100, "LSJ", 95},
        {"ordinary return", SalesKind::Return, 95, false, "", 0, "批发", 100, "PFJ", 100},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        context().storeDiscount = c.storeDiscount;
        // A new object for each case keeps column and discount of the previous one out. The master
        // and line sets are not even open here, since this choice needs only the arguments and the
        // operator settings.
        SalesPricing pricing(c.kind, m_master, m_lines);
        // Must come before GetJG, which starts from this value for an ordinary customer.
        pricing.setWorkingDiscount(c.discountBefore);
        pricing.GetJG(c.member, QString::fromUtf8(c.priceName), c.memberDiscount, QString::fromUtf8(c.saleType));
        EXPECT_EQ(pricing.priceColumn(), QLatin1String(c.column));
        EXPECT_EQ(pricing.workingDiscount(), c.discount);
        EXPECT_EQ(pricing.member(), c.member);
    }

    // From the partner row, as the delivery and the return read it.
    context().storeDiscount = 100;
    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    // This overload takes member status, price name and discount from the partner row: kind 2, 会员价
    // and 90 give HYJ at 90 %.
    pricing.GetJG(partnerRow(kMember), QStringLiteral("零售"));
    EXPECT_EQ(pricing.priceColumn(), QStringLiteral("HYJ"));
    EXPECT_EQ(pricing.workingDiscount(), 90);
    EXPECT_TRUE(pricing.member());
    // An ordinary customer keeps the discount in force, so without this reset the member's 90 %
    // would carry over to the next customer.
    pricing.setWorkingDiscount(100);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    EXPECT_EQ(pricing.priceColumn(), QStringLiteral("LSJ"));
    EXPECT_EQ(pricing.workingDiscount(), 100);
    EXPECT_FALSE(pricing.member());
}

// ------------------------------------------------------------------------------------------------

struct CascadeCase
{
    const char* name;
    // Whether the last-price box is checked; a former sale has no effect without it.
    bool useLastPrice;
    bool sold;                         ///< the customer bought it before: list 10, 90 %, 13 % tax
    std::optional<int> adjustmentDays; ///< an adjustment of price 8 valid on the working date plus this
    bool adjustmentApproved;
    // A warehouse code, or % for an adjustment that applies in all warehouses.
    const char* adjustmentWarehouse;
    // A price of 0 means that the adjustment offers none, and the cascade goes on to the next
    // source.
    double adjustmentPrice;
    std::optional<double> warehousePrice; ///< `SP_PRICE` of warehouse 01
    const char* discountable;             ///< `DZ_FLAG`
    PriceSource source;
    double price;      ///< `DJ`
    double discount;   ///< `ZK`
    const char* flags; ///< `DZ` and `JF` afterwards
};

// The order is last sale, adjustment, warehouse price, product price. The first case has all of
// them present at once, and the following ones take sources away or make them invalid, so the
// price and the reported source show where the cascade stopped.
TEST_P(SalesPricingTest, PriceCascadeTakesTheFirstSourceWithAPrice)
{
    // An adjustment sets the discount to 100 and turns both flags to F, so the line can neither be
    // discounted nor earn points. The last sale brings its own 90 %, while warehouse and product
    // prices get the working 95 %. A product that is not discountable goes to 100 but still earns
    // points. A warehouse price of -3 counts as a price.
    const CascadeCase cases[] = {
        {"last price", true, true, 0, true, "%", 8, 11, "T", PriceSource::LastPrice, 9, 90, "TT"},
        {"box not checked", false, true, std::nullopt, true, "%", 8, std::nullopt, "T", PriceSource::Product, 12, 95,
         "TT"},
        {"box checked, never bought", true, false, std::nullopt, true, "%", 8, std::nullopt, "T", PriceSource::Product,
         12, 95, "TT"},
        {"adjustment in its dates", false, false, 0, true, "%", 8, 11, "T", PriceSource::Adjustment, 8, 100, "FF"},
        {"adjustment of the warehouse", false, false, 0, true, "01", 8, 11, "T", PriceSource::Adjustment, 8, 100, "FF"},
        {"adjustment not yet valid", false, false, 1, true, "%", 8, 11, "T", PriceSource::Warehouse, 11, 95, "TT"},
        {"adjustment expired", false, false, -1, true, "%", 8, std::nullopt, "T", PriceSource::Product, 12, 95, "TT"},
        {"adjustment not approved", false, false, 0, false, "%", 8, std::nullopt, "T", PriceSource::Product, 12, 95,
         "TT"},
        {"adjustment of another warehouse", false, false, 0, true, "02", 8, std::nullopt, "T", PriceSource::Product, 12,
         95, "TT"},
        {"adjustment of 0 offers nothing", false, false, 0, true, "%", 0, std::nullopt, "T", PriceSource::Product, 12,
         95, "TT"},
        {"warehouse price", false, false, std::nullopt, true, "%", 8, 11, "T", PriceSource::Warehouse, 11, 95, "TT"},
        {"negative warehouse price", false, false, std::nullopt, true, "%", 8, -3, "T", PriceSource::Warehouse, -3, 95,
         "TT"},
        {"product price", false, false, std::nullopt, true, "%", 8, std::nullopt, "T", PriceSource::Product, 12, 95,
         "TT"},
        {"not discountable", false, false, std::nullopt, true, "%", 8, std::nullopt, "F", PriceSource::Product, 12, 100,
         "FT"},
    };
    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kCustomer);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    // A value other than 100 makes a line that follows the working discount distinguishable from a
    // promoted or undiscountable one.
    pricing.setWorkingDiscount(95);
    const QDate today = DocumentFixture::workingDate();
    int n = 0;
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a product of its own, K01, K02 and so on, so sales and adjustments
        // inserted for earlier cases cannot supply its price.
        const QString code = QStringLiteral("K%1").arg(++n, 2, 10, QLatin1Char('0'));
        product(code, {{"LSJ", 12}, {"PFJ", 7}, {"DZ_FLAG", QString::fromLatin1(c.discountable)}});
        if (c.sold)
            lastSale(QStringLiteral("S") + code, today.addDays(-3), kCustomer, code, 10, 90, 13);
        if (c.adjustmentDays) {
            // The offset moves the validity around the working date. With 0 it runs from 5 days
            // before to 5 days after, with 1 it begins tomorrow, and with -1 it ended yesterday.
            // The document date lies 10 days back in each case, so the validity alone decides.
            const QDate valid = today.addDays(*c.adjustmentDays);
            adjustment(QStringLiteral("T") + code, QDateTime(today.addDays(-10), QTime(0, 0)),
                       QString::fromLatin1(c.adjustmentWarehouse),
                       QDateTime(*c.adjustmentDays > 0 ? valid : valid.addDays(-5), QTime(0, 0)),
                       QDateTime(*c.adjustmentDays < 0 ? valid : valid.addDays(5), QTime(0, 0)), c.adjustmentApproved,
                       code, c.adjustmentPrice);
        }
        if (c.warehousePrice)
            warehousePrice(kWarehouse, code, *c.warehousePrice);
        // A decoy: a look-up that ignored the document's warehouse could return 99.
        warehousePrice(QStringLiteral("02"), code, 99);
        pricing.setUseLastPrice(c.useLastPrice);

        const int row = fill(pricing, code, c.source);
        EXPECT_DOUBLE_EQ(line(row, "DJ"), c.price);
        EXPECT_DOUBLE_EQ(line(row, "ZK"), c.discount);
        EXPECT_EQ(lineText(row, "DZ") + lineText(row, "JF"), QLatin1String(c.flags));
        // A filled line has quantity 1, so its amount equals the net price.
        EXPECT_DOUBLE_EQ(line(row, "JE"), c.price);
    }

    // The last sale brings its tax rate and list price; the amounts follow the quantity.
    setQuantity(0, 2);
    EXPECT_DOUBLE_EQ(line(0, "YJ"), 10);
    EXPECT_DOUBLE_EQ(line(0, "RT"), 13);
    EXPECT_DOUBLE_EQ(line(0, "JE"), 18);
    // The amount with tax: 18 plus 13 % is 20.34.
    EXPECT_DOUBLE_EQ(line(0, "HJ"), 20.34);
    // The entered price is the net price: the list price follows from the discount.
    EXPECT_DOUBLE_EQ(line(1, "YJ"), 12.63);
}

// The typed discount goes through SQL_MXZKSetText, which asks the line's DZ flag and then the
// number check. It returns true when the value was taken; on false the old discount stays in the
// line.
TEST_P(SalesPricingTest, DiscountIsTypedOnlyOnDiscountableLines)
{
    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kCustomer);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    product(QStringLiteral("D1"), {{"LSJ", 12}});
    product(QStringLiteral("D2"), {{"LSJ", 12}});
    const QDate today = DocumentFixture::workingDate();
    // Validity from midnight to midnight of the same day still covers that day, because whole days
    // are compared.
    adjustment(QStringLiteral("T1"), QDateTime(today, QTime(0, 0)), QStringLiteral("%"), QDateTime(today, QTime(0, 0)),
               QDateTime(today, QTime(0, 0)), true, QStringLiteral("D2"), 10);
    const int normal = fill(pricing, QStringLiteral("D1"), PriceSource::Product);
    const int promoted = fill(pricing, QStringLiteral("D2"), PriceSource::Adjustment);

    // Describes the typed field to the number check; the label is the text that appears in
    // brackets in its message.
    foundation::NumericField field;
    field.name = QStringLiteral("ZK");
    field.decimals = 2;
    field.label = QStringLiteral("折扣(%)");
    EXPECT_TRUE(pricing.SQL_MXZKSetText(normal, QStringLiteral("85"), field));
    EXPECT_DOUBLE_EQ(line(normal, "ZK"), 85);
    // Expectations are queued before the call that shows the message, since the prompter answers
    // during the call.
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[折扣(%)]的值[8x]不是合法的数字！"));
    EXPECT_FALSE(pricing.SQL_MXZKSetText(normal, QStringLiteral("8x"), field));
    EXPECT_DOUBLE_EQ(line(normal, "ZK"), 85);
    EXPECT_TRUE(pricing.discountAllowed(normal));

    // The adjustment left DZ at F on this line, so even a well-formed 85 is refused and the
    // discount stays at 100.
    prompter.expectMessage(kNotice, QStringLiteral("该商品不允许打折！"));
    EXPECT_FALSE(pricing.SQL_MXZKSetText(promoted, QStringLiteral("85"), field));
    EXPECT_DOUBLE_EQ(line(promoted, "ZK"), 100);
    EXPECT_FALSE(pricing.discountAllowed(promoted));
}

// ------------------------------------------------------------------------------------------------

struct AdjustmentCase
{
    const char* name;
    const char* warehouse;
    // The day of the sale, compared with the validity and not with the date of the adjustment
    // document.
    QDate date;
    // The price column wanted, as GetJG would choose it for the customer.
    const char* column;
    // The expected price; 0 stands for no applicable adjustment.
    double price;
};

// Among the approved adjustments that cover product, warehouse and day, the one with the latest
// document date decides. A price for one particular warehouse has no precedence over one for all
// of them.
TEST_P(SalesPricingTest, PriceAdjustmentCountsWholeDaysAndTheLatestWins)
{
    const QString code = QStringLiteral("A1");
    // Fixed dates instead of the working date, because the cases need a month's last day and a
    // change of year.
    const auto at = [](int month, int d, int hour = 0, int minute = 0) {
        return QDateTime(QDate(2026, month, d), QTime(hour, minute));
    };
    // Through the 31st, its validity stored with times of day.
    adjustment(QStringLiteral("J1"), at(12, 1), QStringLiteral("%"), at(12, 1, 15, 30), at(12, 31), true, code, 8, 7);
    // For warehouse 01 from the 5th to the 20th. It beats J1 on the 15th through its later
    // document date, and J1 is back on the 25th.
    adjustment(QStringLiteral("J2"), at(12, 10), kWarehouse, at(12, 5), at(12, 20), true, code, 9, 0);
    // Dated after J2 and valid for all warehouses, it wins on the 12th with 7.5 although J2 names
    // warehouse 01 itself.
    adjustment(QStringLiteral("J3"), at(12, 12), QStringLiteral("%"), at(12, 10), at(12, 14), true, code, 7.5, 0);
    // Belongs to warehouse 02, where it gives 5 on the 22nd; warehouse 09 gets J1's price of 8 on
    // that day.
    adjustment(QStringLiteral("J4"), at(12, 20), QStringLiteral("02"), at(12, 1), at(12, 31), true, code, 5, 0);
    // The latest document for this product but not approved. If approval were ignored, the 25th
    // would give 1 instead of 8.
    adjustment(QStringLiteral("J5"), at(12, 25), QStringLiteral("%"), at(12, 1), at(12, 31), false, code, 1, 0);
    // Approved and dated later still, but for another product; it would give 2 if the product were
    // not compared.
    adjustment(QStringLiteral("J6"), at(12, 26), QStringLiteral("%"), at(12, 1), at(12, 31), true, QStringLiteral("A2"),
               2, 0);

    const AdjustmentCase cases[] = {
        {"the day before", "01", day(2026, 11, 30), "LSJ", 0},
        {"its first day, whatever the time", "01", day(2026, 12, 1), "LSJ", 8},
        {"the member price of the same line", "01", day(2026, 12, 1), "HYJ", 7},
        {"a later one for the warehouse", "01", day(2026, 12, 15), "LSJ", 9},
        {"a later one for every warehouse", "01", day(2026, 12, 12), "LSJ", 7.5},
        {"after the later one ended", "01", day(2026, 12, 25), "LSJ", 8},
        {"on the 31st", "01", day(2026, 12, 31), "LSJ", 8},
        {"not on the 1st of the next month", "01", day(2027, 1, 1), "LSJ", 0},
        {"another warehouse's own", "02", day(2026, 12, 22), "LSJ", 5},
        {"unknown warehouse, every warehouse", "09", day(2026, 12, 22), "LSJ", 8},
        {"a column left at 0 offers nothing", "01", day(2026, 12, 1), "P2", 0},
    };
    for (const AdjustmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A free function that needs no open document: warehouse, product, day and column are all
        // passed in.
        EXPECT_DOUBLE_EQ(purchasing_sales::PriceAdjustmentPrice(db(), QString::fromLatin1(c.warehouse), code, c.date,
                                                                QString::fromLatin1(c.column)),
                         c.price);
    }
}

// ------------------------------------------------------------------------------------------------

TEST_P(SalesPricingTest, MemberPricingThroughAChangeOfCustomerWithPoints)
{
    // Makes the cascade's price the list price, so the member's 90 % reduces the column's price.
    context().salesPriceColumn = QStringLiteral("YJ");
    context().amountPerPoint = 10;
    const QDate today = DocumentFixture::workingDate();
    product(QStringLiteral("M1"), {{"LSJ", 12}, {"HYJ", 10}});
    // The rule 2-3 grants 3 points for each unit, whatever the amount.
    product(QStringLiteral("M2"), {{"LSJ", 25}, {"HYJ", 20}, {"JFGZ", QStringLiteral("2-3")}});
    product(QStringLiteral("M3"), {{"LSJ", 9}, {"HYJ", 8}});
    // Carries 7 for retail and 6 for members; the customer's price column decides which of them
    // the line gets, here and again after the change of customer.
    adjustment(QStringLiteral("T1"), QDateTime(today, QTime(0, 0)), QStringLiteral("%"),
               QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0)), true,
               QStringLiteral("M3"), 7, 6);

    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kMember);
    pricing.GetJG(partnerRow(kMember), QStringLiteral("零售"));
    // The figures below all rest on the member column, so the test stops here if it is wrong.
    ASSERT_EQ(pricing.priceColumn(), QStringLiteral("HYJ"));

    // The level's price column is the list price; the member discount lowers it.
    const int first = fill(pricing, QStringLiteral("M1"), PriceSource::Product);
    EXPECT_DOUBLE_EQ(line(first, "YJ"), 10);
    EXPECT_DOUBLE_EQ(line(first, "ZK"), 90);
    EXPECT_DOUBLE_EQ(line(first, "DJ"), 9);
    setQuantity(first, 10);
    const int second = fill(pricing, QStringLiteral("M2"), PriceSource::Product);
    // 90 % of 20 is 18, and four units make 72.
    setQuantity(second, 4);
    EXPECT_DOUBLE_EQ(line(second, "JE"), 72);
    const int promoted = fill(pricing, QStringLiteral("M3"), PriceSource::Adjustment);
    EXPECT_DOUBLE_EQ(line(promoted, "YJ"), 6);
    EXPECT_DOUBLE_EQ(line(promoted, "ZK"), 100);
    EXPECT_EQ(lineText(promoted, "JF"), QStringLiteral("F"));

    // Computes the derived line figures, writes the totals to the master row and returns the
    // footer texts by field name. It has to be called again after lines change, as the totals do
    // not follow by themselves.
    const QHash<QString, QString> footers = pricing.Calculate();
    EXPECT_DOUBLE_EQ(masterValue("ZJE").toDouble(), 90 + 72 + 6);
    // The reductions against the list price: 1 on each of 10 units of M1 and 2 on each of 4 units
    // of M2.
    EXPECT_DOUBLE_EQ(masterValue("ZZK").toDouble(), 10 + 8);
    // A line without a reduction keeps this field empty instead of storing 0.
    EXPECT_TRUE(m_lines.value(promoted, QStringLiteral("ZKJE")).isNull());
    // 3 points per unit of M2, and 90 of amount at 10 per point; the promotion earns nothing.
    EXPECT_DOUBLE_EQ(masterValue("BCJF").toDouble(), 12 + 9);
    EXPECT_EQ(footers.value(QStringLiteral("JE")), QStringLiteral("168.00"));

    // Another customer: the customer step starts from 100 and every line is priced again.
    m_master.setValue(0, QStringLiteral("DWBM"), kCustomer);
    // The reset precedes GetJG because an ordinary customer would otherwise inherit the member's
    // 90 %.
    pricing.setWorkingDiscount(100);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    // Prices all lines through the cascade again but keeps their quantities: 10 at 12, 4 at 25 and
    // 1 at the promotion's retail price of 7 make 227.
    pricing.repriceLines(today);
    pricing.Calculate();
    EXPECT_DOUBLE_EQ(line(first, "YJ"), 12);
    EXPECT_DOUBLE_EQ(line(first, "ZK"), 100);
    EXPECT_DOUBLE_EQ(line(first, "JE"), 120);
    EXPECT_DOUBLE_EQ(line(second, "JE"), 100);
    EXPECT_DOUBLE_EQ(line(promoted, "JE"), 7);
    EXPECT_EQ(lineText(promoted, "DZ"), QStringLiteral("F"));
    // Points belong to members, so the earlier 21 are cleared to null for an ordinary customer,
    // not set to 0.
    EXPECT_TRUE(masterValue("BCJF").isNull());
    EXPECT_DOUBLE_EQ(masterValue("ZJE").toDouble(), 227);

    // And back to the member.
    m_master.setValue(0, QStringLiteral("DWBM"), kMember);
    // The same sequence of reset, column choice and re-pricing restores the member's figures,
    // which shows that the first change left nothing behind in the lines.
    pricing.setWorkingDiscount(100);
    pricing.GetJG(partnerRow(kMember), QStringLiteral("零售"));
    pricing.repriceLines(today);
    pricing.Calculate();
    EXPECT_DOUBLE_EQ(line(first, "JE"), 90);
    EXPECT_DOUBLE_EQ(masterValue("BCJF").toDouble(), 21);
}

struct PointsCase
{
    // A digit for the kind of rule, a dash and its value.
    const char* rule;
    double quantity;
    double amount;
    double margin;
    int decimals;
    double points;
};

// RulePoints works on one line's figures and is tested without a document.
TEST_P(SalesPricingTest, PointsRules)
{
    // Kind 1 divides the amount by the value (95 by 10 is 9.5), kind 2 multiplies the quantity (4
    // by 3 is 12), kind 3 takes a percentage of the amount (5 % of 200 is 10) and kind 4 one of
    // the margin (50 % of 30 is 15). A divisor of 0, a value that is no number, a negative value
    // and an unknown kind earn 0.
    const PointsCase cases[] = {
        {"1-10", 1, 95, 0, 1, 9.5}, {"1-10", 1, 95, 0, 0, 10},  {"2-3", 4, 0, 0, 0, 12},   {"3-5", 1, 200, 0, 0, 10},
        {"4-50", 1, 0, 30, 0, 15},  {"1-0", 1, 95, 0, 0, 0},    {"1-abc", 1, 95, 0, 0, 0}, {"5-10", 1, 95, 0, 0, 0},
        {"2--3", 4, 0, 0, 0, 0},    {"2-1.5", 3, 0, 0, 1, 4.5},
    };
    for (const PointsCase& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " with " + std::to_string(c.decimals) + " decimals");
        // The rounding comes from the operator settings and not from an argument: 9.5 stays with
        // one decimal and becomes 10 with none.
        context().pointsDecimals = c.decimals;
        EXPECT_DOUBLE_EQ(purchasing_sales::RulePoints(QString::fromLatin1(c.rule), c.quantity, c.amount, c.margin),
                         c.points);
    }
}

struct PoolCase
{
    const char* name;
    bool member;
    const char* points;
    const char* rule;
    // Without a value the master field is expected to be null, which differs from a member's sale
    // that earned 0.
    std::optional<double> total;
};

// Lines without a rule of their own form a pool whose amount is divided by the amount per point;
// lines with a rule are counted by that rule alone.
TEST_P(SalesPricingTest, PointsPoolAndMemberOnly)
{
    context().amountPerPoint = 10;
    // The line has quantity 2 and amount 100. The pool gives 100 / 10 = 10; under the rule 2-3 it
    // gives 2 × 3 = 6 and not 16. A text without a dash leaves the line in the pool, while a
    // malformed rule that has the dash, such as 1-abc, earns nothing.
    const PoolCase cases[] = {
        {"amount per point", true, "T", "", 10},
        {"points flag off", true, "F", "", 0},
        {"a rule takes the line out of the pool", true, "T", "2-3", 6},
        {"a text without '-' is no rule", true, "T", "abc", 10},
        {"not a member", false, "T", "2-3", std::nullopt},
    };
    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kCustomer);
    const int row = m_lines.append();
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the member state directly, so no partner row or price column is needed for the
        // points.
        pricing.setMember(c.member);
        // The fields are written straight to the line, without a product or recalculation, so that
        // the points depend on these four values alone.
        m_lines.setValue(row, QStringLiteral("SL"), 2);
        m_lines.setValue(row, QStringLiteral("JE"), 100);
        m_lines.setValue(row, QStringLiteral("JF"), QString::fromLatin1(c.points));
        m_lines.setValue(row, QStringLiteral("JFGZ"), QString::fromLatin1(c.rule));
        pricing.Calculate();
        if (c.total) {
            EXPECT_DOUBLE_EQ(masterValue("BCJF").toDouble(), *c.total);
        } else {
            EXPECT_TRUE(masterValue("BCJF").isNull());
        }
    }
}

// ------------------------------------------------------------------------------------------------

TEST_P(SalesPricingTest, LineFiguresAndTotals)
{
    product(QStringLiteral("G1"), {{"LSJ", 10}, {"JJ", 5}});
    // A gift product: its line keeps the price information but carries no amount.
    product(QStringLiteral("G2"), {{"LSJ", 5}, {"JJ", 4}, {"ZP_FLAG", QStringLiteral("T")}});
    // 10 units worth 60 give an average cost of 6, which takes the place of the JJ of 5. The call
    // must follow product(), whose own stock entry would otherwise overwrite it.
    setStock(kWarehouse, QStringLiteral("G1"), 10, 60);

    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kCustomer);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    const int sold = fill(pricing, QStringLiteral("G1"));
    setQuantity(sold, 3);
    m_lines.setValue(sold, QStringLiteral("ZK"), 80);
    bool on = true;
    // Started from ZK, the recalculation derives the net price of 8 from the list price of 10, and
    // with it the amount of 24 for 3 units.
    foundation::RecalcDetailRow(QStringLiteral("ZK"), m_lines, sold, on, foundation::LineSide::Sales);
    const int gift = fill(pricing, QStringLiteral("G2"));
    setQuantity(gift, 2);

    const QHash<QString, QString> footers = pricing.Calculate();
    EXPECT_DOUBLE_EQ(line(sold, "JE"), 24);
    // Three units at the stock cost of 6; the margin is 24 - 18 = 6, and the discount amount is 30
    // - 24 = 6.
    EXPECT_DOUBLE_EQ(line(sold, "XSCB"), 18);
    EXPECT_DOUBLE_EQ(line(sold, "XSML"), 6);
    EXPECT_DOUBLE_EQ(line(sold, "ZKJE"), 6);
    // A gift: no amount and no discount amount, but its cost counts and its margin is negative.
    EXPECT_DOUBLE_EQ(line(gift, "JE"), 0);
    // The gift's stock has no value, so the product's JJ of 4 is its cost: 2 × 4 = 8.
    EXPECT_DOUBLE_EQ(line(gift, "XSCB"), 8);
    EXPECT_DOUBLE_EQ(line(gift, "XSML"), -8);
    EXPECT_TRUE(m_lines.value(gift, QStringLiteral("ZKJE")).isNull());

    // The gift's units count in the total quantity although they bring no amount.
    EXPECT_DOUBLE_EQ(masterValue("ZSL").toDouble(), 5);
    EXPECT_DOUBLE_EQ(masterValue("ZJE").toDouble(), 24);
    EXPECT_DOUBLE_EQ(masterValue("ZHJ").toDouble(), 24);
    EXPECT_DOUBLE_EQ(masterValue("ZZK").toDouble(), 6);
    EXPECT_DOUBLE_EQ(masterValue("ZCB").toDouble(), 26);
    // 6 earned on the sold line less 8 given away with the gift.
    EXPECT_DOUBLE_EQ(masterValue("ZML").toDouble(), -2);
    // Savings against the retail price, the gift included.
    EXPECT_DOUBLE_EQ(masterValue("YHE").toDouble(), 6 + 10);
    EXPECT_TRUE(masterValue("BCJF").isNull());
    EXPECT_EQ(footers.value(QStringLiteral("SL")), QStringLiteral("5.00"));
    EXPECT_EQ(footers.value(QStringLiteral("XSML")), QStringLiteral("-2.00"));
    // A footer whose total is 0 stays blank instead of showing 0.00; there is no tax here.
    EXPECT_EQ(footers.value(QStringLiteral("SE")), QString());
    EXPECT_EQ(footers.value(QStringLiteral("ZKJE")), QStringLiteral("6.00"));

    // Only what changes is written again.
    m_master.commitChanges();
    m_lines.commitChanges();
    pricing.Calculate();
    EXPECT_FALSE(m_lines.hasPendingChanges());
    EXPECT_FALSE(m_master.hasPendingChanges());
}

// ------------------------------------------------------------------------------------------------

TEST_P(SalesPricingTest, ProductLookUpOfEachKind)
{
    // The products are created without stock, because each one stands for a stock situation of its
    // own: L1 available in warehouse 01, L2 there with 0, L3 in warehouse 02 alone, and L4
    // disabled.
    product(QStringLiteral("L1"), {{"LSJ", 3}, {"JP", QStringLiteral("LKQS")}}, false);
    product(QStringLiteral("L2"), {{"LSJ", 4}}, false);
    product(QStringLiteral("L3"), {{"LSJ", 5}}, false);
    product(QStringLiteral("L4"), {{"LSJ", 6}, {"QY_FLAG", QStringLiteral("F")}}, false);
    setStock(kWarehouse, QStringLiteral("L1"), 5, 10);
    setStock(kWarehouse, QStringLiteral("L2"), 0, 0);
    setStock(QStringLiteral("02"), QStringLiteral("L3"), 5, 10);

    // Joins the codes found in the order of the result, so the comparisons also fix the sorting by
    // code. No match gives an empty text, which compares equal to QString().
    const auto found = [&](SalesKind kind, const QString& text, LookUpMode mode) {
        SalesPricing pricing(kind, m_master, m_lines);
        DataSet products;
        pricing.openProductQuery(products, text, mode);
        QStringList codes;
        for (int i = 0; i < products.rowCount(); ++i)
            codes << products.value(i, QStringLiteral("BM")).toString();
        return codes.join(u',');
    };
    openDocument(SalesKind::Delivery, kCustomer);
    // Only products with available stock in the warehouse, which the look-up carries as `SL`.
    EXPECT_EQ(found(SalesKind::Delivery, QStringLiteral("L1"), LookUpMode::ByCode), QStringLiteral("L1"));
    EXPECT_EQ(found(SalesKind::Delivery, QStringLiteral("L2"), LookUpMode::ByCode), QString());
    EXPECT_EQ(found(SalesKind::Delivery, QStringLiteral("L3"), LookUpMode::ByCode), QString());
    {
        SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
        DataSet products;
        pricing.openProductQuery(products, QStringLiteral("69L1"), LookUpMode::Barcode);
        ASSERT_EQ(products.rowCount(), 1);
        EXPECT_DOUBLE_EQ(products.value(0, QStringLiteral("SL")).toDouble(), 5);
    }
    // The typed text is matched without regard to case and inside the abbreviation: qs is found in
    // LKQS.
    EXPECT_EQ(found(SalesKind::Delivery, QStringLiteral("qs"), LookUpMode::Typed), QStringLiteral("L1"));
    EXPECT_EQ(found(SalesKind::Delivery, QStringLiteral("L"), LookUpMode::Typed), QStringLiteral("L1"));
    // Drops the stock condition for the delivery, so L2 and L3 appear as well; L4 stays out
    // because it is disabled.
    context().allowNegativeStock = true;
    EXPECT_EQ(found(SalesKind::Delivery, QStringLiteral("L"), LookUpMode::Typed), QStringLiteral("L1,L2,L3"));
    context().allowNegativeStock = false;
    // The order and the return find every enabled product.
    EXPECT_EQ(found(SalesKind::Order, QStringLiteral("L"), LookUpMode::Typed), QStringLiteral("L1,L2,L3"));
    EXPECT_EQ(found(SalesKind::Return, QStringLiteral("L"), LookUpMode::Typed), QStringLiteral("L1,L2,L3"));
    EXPECT_EQ(found(SalesKind::Return, QStringLiteral("L4"), LookUpMode::ByCode), QString());

    // Without a warehouse: the delivery and the order refuse, the return needs none.
    m_master.setValue(0, QStringLiteral("CKBM"), QString());
    // Each refusal uses up one expected message, so it is queued again for the order. The return
    // gets none, since it must stay silent.
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    EXPECT_TRUE(SalesPricing(SalesKind::Delivery, m_master, m_lines).warnIfNoWarehouse());
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    EXPECT_TRUE(SalesPricing(SalesKind::Order, m_master, m_lines).warnIfNoWarehouse());
    EXPECT_FALSE(SalesPricing(SalesKind::Return, m_master, m_lines).warnIfNoWarehouse());
    EXPECT_EQ(found(SalesKind::Return, QStringLiteral("L3"), LookUpMode::ByCode), QStringLiteral("L3"));
}

struct FillCase
{
    const char* name;
    SalesKind kind;
    const char* code;
    // A delivery takes the average stock cost and falls back to the product's JJ; a return takes
    // JJ even where the stock has a cost.
    QVariant cost;    ///< `CBJJ`; null where the line has none
    QVariant shelf;   ///< `HWBH`
    QVariant retail;  ///< `DJ_LSJ`
    // The ordered quantity still open; on a newly filled order line it equals the quantity of 1.
    QVariant pending; ///< `WFSL`
};

// Fills one line per case and checks first the fields that all kinds share, then those in which
// they differ.
TEST_P(SalesPricingTest, LineFillOfEachKind)
{
    context().defaultTaxRate = 13;
    const Columns columns = {{"LSJ", 12},
                             {"ZDJ", 9},
                             {"JJ", 5},
                             {"MJSL", 6},
                             {"HWBH", QStringLiteral("A-01")},
                             {"JFGZ", QStringLiteral("1-10")},
                             {"JF_FLAG", QStringLiteral("T")},
                             {"ZP_FLAG", QStringLiteral("F")}};
    product(QStringLiteral("F1"), columns);
    product(QStringLiteral("F2"), columns);
    // 55 for 10 units gives a cost of 5.5, different from the JJ of 5, so the test can tell which
    // of the two was used.
    setStock(kWarehouse, QStringLiteral("F1"), 10, 55);
    // Stock with a value of 0 yields no cost, so the delivery line takes the product's.
    setStock(kWarehouse, QStringLiteral("F2"), 10, 0);
    // A shelf of this warehouse for F1, which goes before the A-01 of the product; F2 has none and
    // shows A-01.
    db().exec(QStringLiteral("insert into SP_HWBH (CKBM,SPBM,HWBH) values ('01','F1','B-02')"));

    const FillCase cases[] = {
        {"delivery: stock cost, warehouse shelf", SalesKind::Delivery, "F1", 5.5, QStringLiteral("B-02"), 12,
         QVariant()},
        {"delivery: product's cost and shelf", SalesKind::Delivery, "F2", 5, QStringLiteral("A-01"), 12, QVariant()},
        {"return: last purchase price", SalesKind::Return, "F1", 5, QVariant(), QVariant(), QVariant()},
        {"order: no cost, pending quantity", SalesKind::Order, "F1", QVariant(), QVariant(), 12, 1},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        SalesPricing pricing(c.kind, m_master, m_lines);
        // Reopens both sets on the tables of the kind, which also makes the next filled line
        // number 0 again.
        openDocument(c.kind, kCustomer);
        pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
        const int row = fill(pricing, QString::fromLatin1(c.code), PriceSource::Product);
        EXPECT_EQ(lineText(row, "SPMC"), QLatin1String(c.code));
        EXPECT_EQ(lineText(row, "JFGZ"), QStringLiteral("1-10"));
        EXPECT_EQ(lineText(row, "DZ") + lineText(row, "JF") + lineText(row, "ZP"), QStringLiteral("TTF"));
        EXPECT_DOUBLE_EQ(line(row, "MJSL"), 6);
        EXPECT_DOUBLE_EQ(line(row, "SL"), 1);
        EXPECT_DOUBLE_EQ(line(row, "SS"), 1);
        EXPECT_DOUBLE_EQ(line(row, "RT"), 13);
        EXPECT_DOUBLE_EQ(line(row, "DJ"), 12);
        // 12 plus 13 % tax is 13.56, of which 1.56 is the tax; with quantity 1 the amounts equal
        // the unit prices.
        EXPECT_DOUBLE_EQ(line(row, "DJ_HS"), 13.56);
        EXPECT_DOUBLE_EQ(line(row, "HJ"), 13.56);
        EXPECT_DOUBLE_EQ(line(row, "SE"), 1.56);
        // Compares by the type of the expected value, so one helper serves texts, numbers and
        // empty fields.
        const auto expectField = [&](const char* field, const QVariant& expected) {
            SCOPED_TRACE(field);
            const QString name = QString::fromLatin1(field);
            // A kind whose line table lacks the column passes as well as one that leaves it null.
            // The field's existence is asked first, so a column that is not there is not read.
            if (expected.isNull()) {
                EXPECT_TRUE(!m_lines.hasField(name) || m_lines.value(row, name).isNull());
            } else if (expected.typeId() == QMetaType::QString) {
                EXPECT_EQ(lineText(row, field), expected.toString());
            } else {
                EXPECT_DOUBLE_EQ(line(row, field), expected.toDouble());
            }
        };
        expectField("CBJJ", c.cost);
        expectField("HWBH", c.shelf);
        expectField("DJ_LSJ", c.retail);
        // The lowest price is recorded on the same kinds of line as the retail price, so its
        // expectation follows from that one.
        expectField("DJ_ZDJ", c.retail.isNull() ? QVariant() : QVariant(9));
        expectField("WFSL", c.pending);
    }
}

// ------------------------------------------------------------------------------------------------

TEST_P(SalesPricingTest, RepricingFollowsSaleTypeAndLastPriceButKeepsTheFill)
{
    product(QStringLiteral("R1"), {{"PFJ", 9}, {"LSJ", 12}, {"JJ", 5}, {"HWBH", QStringLiteral("A-01")}});
    product(QStringLiteral("R2"), {{"PFJ", 20}, {"LSJ", 25}});
    // The sale exists from the beginning, but the first fill and the first re-pricing must ignore
    // it because the box is not checked yet.
    lastSale(QStringLiteral("S1"), DocumentFixture::workingDate().addDays(-2), kCustomer, QStringLiteral("R2"), 22, 95,
             0);
    const QDate today = DocumentFixture::workingDate();

    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kCustomer);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    const int first = fill(pricing, QStringLiteral("R1"), PriceSource::Product);
    const int second = fill(pricing, QStringLiteral("R2"), PriceSource::Product);
    setQuantity(first, 2);
    EXPECT_DOUBLE_EQ(line(first, "JE"), 24);

    // The sale type turns wholesale: from 100 again, and the wholesale column.
    pricing.setWorkingDiscount(100);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("批发"));
    // Prices change in place while the quantity of 2 stays: 2 × 9 = 18.
    pricing.repriceLines(today);
    EXPECT_DOUBLE_EQ(line(first, "DJ"), 9);
    EXPECT_DOUBLE_EQ(line(first, "JE"), 18);
    EXPECT_DOUBLE_EQ(line(second, "DJ"), 20);
    // Cost, retail price and shelf stay as the line was filled.
    EXPECT_DOUBLE_EQ(line(first, "CBJJ"), 5);
    EXPECT_DOUBLE_EQ(line(first, "DJ_LSJ"), 12);
    EXPECT_EQ(lineText(first, "HWBH"), QStringLiteral("A-01"));

    // The last-price box: the line the customer bought before takes that sale's prices.
    pricing.setUseLastPrice(true);
    // R1 was never sold to this customer and stays at the wholesale price; R2 takes the list price
    // of 22 at 95 %, which is 20.90.
    pricing.repriceLines(today);
    EXPECT_DOUBLE_EQ(line(first, "DJ"), 9);
    EXPECT_DOUBLE_EQ(line(second, "YJ"), 22);
    EXPECT_DOUBLE_EQ(line(second, "ZK"), 95);
    EXPECT_DOUBLE_EQ(line(second, "DJ"), 20.9);
}

TEST_P(SalesPricingTest, WholeDocumentDiscountReachesDiscountableLines)
{
    context().salesPriceColumn = QStringLiteral("YJ");
    product(QStringLiteral("W1"), {{"LSJ", 10}});
    product(QStringLiteral("W2"), {{"LSJ", 10}, {"DZ_FLAG", QStringLiteral("F")}});
    SalesPricing pricing(SalesKind::Delivery, m_master, m_lines);
    openDocument(SalesKind::Delivery, kCustomer);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    const int discountable = fill(pricing, QStringLiteral("W1"));
    const int fixed = fill(pricing, QStringLiteral("W2"));
    // Stored without a recalculation, so the line's amount with tax is out of date until the next
    // step recomputes it.
    m_lines.setValue(fixed, QStringLiteral("RT"), 10);

    // Makes 80 the working discount and recalculates the lines; W2 is not discountable and keeps
    // its 100.
    pricing.applyWholeDiscount(80);
    EXPECT_EQ(pricing.workingDiscount(), 80);
    EXPECT_DOUBLE_EQ(line(discountable, "ZK"), 80);
    EXPECT_DOUBLE_EQ(line(discountable, "DJ"), 8);
    EXPECT_DOUBLE_EQ(line(discountable, "JE"), 8);
    // Its discount stays, but it is re-priced all the same (here: for its new tax rate).
    EXPECT_DOUBLE_EQ(line(fixed, "ZK"), 100);
    EXPECT_DOUBLE_EQ(line(fixed, "DJ"), 10);
    // 10 plus the new tax of 10 %, which proves that the undiscounted line was recalculated too.
    EXPECT_DOUBLE_EQ(line(fixed, "HJ"), 11);

    // A line filled afterwards gets the working discount.
    product(QStringLiteral("W3"), {{"LSJ", 5}});
    const int later = fill(pricing, QStringLiteral("W3"));
    // 80 % of 5: the whole-document discount stays in force for lines added later.
    EXPECT_DOUBLE_EQ(line(later, "DJ"), 4);
}

// Covers where the order departs from the delivery: it ignores the last sale, an adjustment leaves
// the line discountable, and re-pricing does not touch discounts.
TEST_P(SalesPricingTest, OrderVariant)
{
    context().salesPriceColumn = QStringLiteral("YJ");
    const QDate today = DocumentFixture::workingDate();
    product(QStringLiteral("O1"), {{"LSJ", 10}});
    product(QStringLiteral("O2"), {{"LSJ", 10}, {"DZ_FLAG", QStringLiteral("F")}});
    product(QStringLiteral("O3"), {{"LSJ", 10}});
    // A decoy at 7; the order must take the product's 10 although the customer bought O1 the day
    // before.
    lastSale(QStringLiteral("S1"), today.addDays(-1), kCustomer, QStringLiteral("O1"), 7, 100, 0);
    adjustment(QStringLiteral("T1"), QDateTime(today, QTime(0, 0)), QStringLiteral("%"), QDateTime(today, QTime(0, 0)),
               QDateTime(today, QTime(0, 0)), true, QStringLiteral("O3"), 6);

    SalesPricing pricing(SalesKind::Order, m_master, m_lines);
    openDocument(SalesKind::Order, kCustomer);
    pricing.GetJG(partnerRow(kCustomer), QStringLiteral("零售"));
    // Set after GetJG so that this 90 is what the following fills use.
    pricing.setWorkingDiscount(90);
    // No last price even with the box set, and no store-wide discount.
    pricing.setUseLastPrice(true);
    const int first = fill(pricing, QStringLiteral("O1"), PriceSource::Product);
    EXPECT_DOUBLE_EQ(line(first, "YJ"), 10);
    EXPECT_DOUBLE_EQ(line(first, "ZK"), 90);
    const int fixed = fill(pricing, QStringLiteral("O2"), PriceSource::Product);
    EXPECT_DOUBLE_EQ(line(fixed, "ZK"), 100);
    // An adjustment's price leaves the flags alone; the discount applies.
    const int promoted = fill(pricing, QStringLiteral("O3"), PriceSource::Adjustment);
    EXPECT_EQ(lineText(promoted, "DZ") + lineText(promoted, "JF"), QStringLiteral("TT"));
    EXPECT_DOUBLE_EQ(line(promoted, "YJ"), 6);
    // 90 % of 6. On a delivery the same adjustment would fix the discount at 100.
    EXPECT_DOUBLE_EQ(line(promoted, "DJ"), 5.4);

    // The re-pricing takes the new column but leaves every discount.
    m_lines.setValue(fixed, QStringLiteral("ZK"), 95);
    pricing.GetJG(false, QString(), 0, QStringLiteral("零售"));
    // Differs from the 90 in the lines; a re-pricing that applied the working discount would turn
    // them to 100.
    pricing.setWorkingDiscount(100);
    // Changed after the line was filled, so the new list price proves that the re-pricing reads
    // the product again: 20 at 90 % gives 18.
    db().exec(QStringLiteral("update BM_SP set LSJ=20 where BM='O1'"));
    pricing.repriceLines(today);
    EXPECT_DOUBLE_EQ(line(first, "YJ"), 20);
    EXPECT_DOUBLE_EQ(line(first, "ZK"), 90);
    EXPECT_DOUBLE_EQ(line(first, "DJ"), 18);
    EXPECT_DOUBLE_EQ(line(fixed, "ZK"), 95);
}

// Runs each test of the fixture once per engine, with the engine's name in the test name; the
// fixture gets the engine through GetParam.
INSTANTIATE_TEST_SUITE_P(Engines, SalesPricingTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
