// The look-up of products by a clerk's text on both engines: by barcode, code or initials, enabled
// products only, the stock of a warehouse or of all warehouses joined in, and codes in byte order
// whatever the collation of the code columns.

#include "foundation/db/data_set.h"
#include "foundation/pickers/product_lookup.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::DbKind;
using foundation::ProductLookUp;
using foundation::ProductStock;

namespace {

// Fills a product table and a stock table with rows picked to tell the matching rules apart, runs
// look-ups on them and compares each result as one text such as "10:4,a1:3". The helper found()
// opens the look-up and writes the rows in the order they arrive, so each comparison covers the
// sorting as well as the matching. The tests are mostly tables of cases that set a few fields of
// the look-up and leave the rest at their defaults. On PostgreSQL SetUp changes the collation of
// the code columns before any row is inserted.
class ProductLookUpQueryTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // Without the tables there is nothing to alter or fill.
        if (!setUpTables({"BM_SP", "KC_KCDTB"}))
            return;
        // SQLite needs no such step, as its default collation already compares bytes.
        if (GetParam() == DbKind::PostgreSQL) {
            // Most servers compare text by language rules, which put "a1" before "B2"; the code columns
            // take such a collation so that only the look-up's own code order can give byte order.
            for (const char* column : {"BM", "LB"})
                db().exec(QStringLiteral("alter table BM_SP alter column %1 type varchar(30) collate \"und-x-icu\"")
                              .arg(QLatin1String(column)));
        }
        // code|barcode|initials|category|enabled
        for (const char* row : {"a1|6901|PGA|01|T", "B2|6902|PGB|01|T", "10|6910|PGS|01|T", "20||Z_Y|01|T",
                                "X9|6909|PGX|01|F", "30|a1|XX|00|T", "40||X6902|02|T"}) {
            // Empty parts are kept by the split, so "20||Z_Y|01|T" still gives five parts and the
            // indexes hold.
            const QStringList c = QString::fromUtf8(row).split(u'|');
            // An empty barcode is stored as null. Code a1 is also the barcode of product 30, and
            // the barcode 6902 of B2 also occurs in the initials of product 40; the cases below
            // depend on both overlaps.
            db().exec(QStringLiteral("insert into BM_SP (BM,TM,JP,LB,QY_FLAG) values (:bm,:tm,:jp,:lb,:qy)"),
                      {{"bm", c.at(0)},
                       {"tm", c.at(1).isEmpty() ? QVariant() : QVariant(c.at(1))},
                       {"jp", c.at(2)},
                       {"lb", c.at(3)},
                       {"qy", c.at(4)}});
        }
        // warehouse|code|available|on hand
        for (const char* row : {"01|a1|5|6", "01|B2|0|2", "01|X9|7|7", "02|a1|3|3", "02|10|4|4"}) {
            // Product 10 has no row in warehouse 01, B2 has 2 on hand but 0 available, and the
            // disabled X9 has stock that must never show.
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KYSL,KCSL) values (:ck,:sp,:ky,:kc)"),
                      {{"ck", c.at(0)}, {"sp", c.at(1)}, {"ky", c.at(2).toDouble()}, {"kc", c.at(3).toDouble()}});
        }
    }

    /// The codes found, each with its `SL` after a ":" when the look-up carries stock ("-" for null).
    QString found(const ProductLookUp& lookUp)
    {
        DataSet products;
        foundation::openProductLookUp(products, db(), lookUp);
        QStringList rows;
        for (int row = 0; row < products.rowCount(); ++row) {
            QString text = products.value(row, QStringLiteral("BM")).toString();
            // SL is read only when stock was asked for.
            if (lookUp.stock != ProductStock::None) {
                const QVariant quantity = products.value(row, QStringLiteral("SL"));
                // Keeps "no stock row" apart from "stock of zero": in warehouse 01 product 10
                // gives "10:-" and B2 gives "B2:0".
                text += u':' + (quantity.isNull() ? QStringLiteral("-") : QString::number(quantity.toDouble()));
            }
            rows << text;
        }
        return rows.join(u',');
    }
};

TEST_P(ProductLookUpQueryTest, FindsEnabledProductsByBarcodeCodeOrElseByInitials)
{
    // An exact barcode or code wins, and initials are tried only when neither matches: "6902"
    // gives B2 alone, while "690" equals no code or barcode and so reaches product 40 through
    // X6902. Disabled products drop out on each of the three ways.
    const struct
    {
        const char* name;
        const char* text;
        bool codeOnly;
        const char* found;
    } cases[] = {
        {"barcode", "6902", false, "B2"},
        {"code", "10", false, "10"},
        {"initials contain the text, letter case ignored", "pg", false, "10,B2,a1"},
        {"a code and another product's barcode, by category", "a1", false, "30,a1"},
        {"an exact barcode keeps initials that contain it out", "6902", false, "B2"},
        {"initials only without an exact match", "690", false, "40"},
        {"code only ignores barcodes and initials", "6902", true, ""},
        {"code only", "a1", true, "a1"},
        {"a disabled product by code", "X9", true, ""},
        {"a disabled product by barcode or initials", "6909", false, ""},
        {"a disabled product by initials", "PGX", false, ""},
        {"typed wildcards match literally", "_", false, "20"},
        {"a quote is a value like any other", "a'1", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found({.text = QString::fromUtf8(c.text), .codeOnly = c.codeOnly}), QString::fromUtf8(c.found));
    }
}

TEST_P(ProductLookUpQueryTest, CarriesTheStockOfAWarehouseOrOfAll)
{
    // "PG" matches the initials of a1, B2 and 10, and of X9, which is disabled. Summing adds 5 and
    // 3 to 8 for a1 and needs no warehouse. The in-stock filter drops a null quantity as well as
    // 0.
    const struct
    {
        const char* name;
        ProductStock stock;
        const char* warehouse;
        bool inStockOnly;
        const char* found;
    } cases[] = {
        {"available, also without stock", ProductStock::Available, "01", false, "10:-,B2:0,a1:5"},
        {"available, in stock only", ProductStock::Available, "01", true, "a1:5"},
        {"another warehouse", ProductStock::Available, "02", true, "10:4,a1:3"},
        {"on hand", ProductStock::OnHand, "01", false, "10:-,B2:2,a1:6"},
        {"on hand, in stock only", ProductStock::OnHand, "01", true, "B2:2,a1:6"},
        {"available summed over the warehouses", ProductStock::AvailableSummed, "", false, "10:4,B2:0,a1:8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found({.text = QStringLiteral("PG"),
                         .stock = c.stock,
                         .warehouse = QString::fromLatin1(c.warehouse),
                         .inStockOnly = c.inStockOnly}),
                  QString::fromUtf8(c.found));
    }
    // B2 has 0 available in warehouse 01, so the stock filter outweighs even an exact code.
    EXPECT_EQ(found({.text = QStringLiteral("B2"),
                     .codeOnly = true,
                     .stock = ProductStock::Available,
                     .warehouse = QStringLiteral("01"),
                     .inStockOnly = true}),
              QString())
        << "a product whose stock is 0 is not found by its code either";
}

TEST_P(ProductLookUpQueryTest, CodesSortInByteOrderOnBothEngines)
{
    // A plain "order by" without the look-up, as a baseline. Product 30 is in category 00, 40 in
    // 02 and X9 is disabled, which leaves four codes.
    const QStringList collated = testing_support::storedRows(
        db(), QStringLiteral("select BM from BM_SP where LB='01' and QY_FLAG='T' order by BM"));
    // Proves that the collation set in SetUp really differs from byte order; otherwise the checks
    // below could pass without the look-up sorting anything itself.
    if (GetParam() == DbKind::PostgreSQL) {
        EXPECT_EQ(collated, (QStringList{"10", "20", "a1", "B2"})) << "the columns' collation alone would sort so";
    }
    // In bytes the digit 1 is 0x31, B is 0x42 and a is 0x61, hence 10, B2, a1.
    EXPECT_EQ(found({.text = QStringLiteral("pg")}), QStringLiteral("10,B2,a1"));
    // Product 30 is in category 00 and a1 in 01.
    EXPECT_EQ(found({.text = QStringLiteral("a1")}), QStringLiteral("30,a1")) << "category first";
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductLookUpQueryTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
