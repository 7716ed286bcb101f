// The code services of the code-table grids: next free codes, the code-in-use refusal, the default
// member level, the duplicate-barcode question and the barcode catalogue, plus the two message
// boxes. The SQL that differs by engine runs on both.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/rules/codes.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::Buttons;
using foundation::Database;
using foundation::DataSet;
using foundation::DbKind;
using foundation::MessageIcon;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Title the tests expect on the boxes of CodeInUse and CheckBarcode, full-width colon included.
const QString kNotice = QStringLiteral("提示：");

/// An account set with the code tables of these services, built from the catalogue, as the
/// data module's main connection.
class AccountSetFixture : protected testing_support::CatalogueTables
{
protected:
    /// False when the test is not to go on.
    bool createAccountSet(DbKind kind)
    {
        // The list must name the catalogue tables the tests below write to. RKD_MX and XSD_MX are
        // not in it because CodeInUseTest creates them itself.
        return setUpTables(kind, {"BM_SP", "BM_SPLB", "BM_JLDW", "BM_WLDW", "BM_HYJB", "GG_TB_ZB", "GG_TB_MX"});
    }

    /// A product row: code, barcode, name, category.
    void addProduct(const char* code, const char* barcode, const char* name, const char* category)
    {
        // The texts are converted from UTF-8 because the product names are Chinese literals.
        db().exec(QStringLiteral("insert into BM_SP (BM,TM,MC,LB) values (:bm,:tm,:mc,:lb)"),
                  {{"bm", QString::fromUtf8(code)},
                   {"tm", QString::fromUtf8(barcode)},
                   {"mc", QString::fromUtf8(name)},
                   {"lb", QString::fromUtf8(category)}});
    }
};

// Runs its tests against both engines. CodeInUseTest derives from it to add its own rows. The
// result of createAccountSet is dropped in SetUp, so a derived SetUp has to ask gtest whether the
// test may go on.
class CodesDbTest : public ::testing::TestWithParam<DbKind>, protected AccountSetFixture
{
protected:
    void SetUp() override { createAccountSet(GetParam()); }
    void TearDown() override { tearDownTables(); }
};

// ---------------------------------------------------------------------------------------------
// GetNextCode

struct NextCodeCase
{
    // Becomes the end of the gtest test name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* table;
    const char* classColumn; ///< column filled with the second part of each row
    const char* rows;        ///< "BM|class;BM|class…"
    // Code already standing in the edited row, or empty. GetNextCode takes it by reference and
    // replaces it with the result.
    const char* incoming;
    // The class a code is wanted for: a partner kind, a parent category or a product category. "*"
    // asks for the top level, and the flat tables leave it empty.
    const char* classValue;
    // The serial to start with when the class has no rows, which also sets its width: class "1"
    // with "0001" gives 10001.
    const char* firstCode;
    // Decides how the class limits the rows and prefixes the code. Empty stands for a flat table;
    // a rule that is not known gives no code.
    const char* rule;
    // Empty when no code may be proposed.
    const char* expected;
};

// Pairs an engine with a case, so SetUp takes the engine from the first part of the tuple and the
// test body takes the case from the second.
class NextCodeTest : public ::testing::TestWithParam<std::tuple<DbKind, NextCodeCase>>, protected AccountSetFixture
{
protected:
    void SetUp() override { createAccountSet(std::get<0>(GetParam())); }
    void TearDown() override { tearDownTables(); }
};

// Stores the rows of the case, then asks for the next code in the same table. The code variable
// carries the unsaved code in and the answer out, so a refusal shows as an emptied string.
TEST_P(NextCodeTest, GivesTheNextFreeCode)
{
    const NextCodeCase& c = std::get<1>(GetParam());
    const QString table = QString::fromLatin1(c.table);
    const QString column = QString::fromLatin1(c.classColumn);
    // SkipEmptyParts makes an empty row list insert nothing. The case whose table text is not a
    // name depends on this, because that text must reach GetNextCode and not the insert below.
    for (const QString& row : QString::fromUtf8(c.rows).split(u';', Qt::SkipEmptyParts)) {
        const QString code = row.section(u'|', 0, 0);
        const QString cls = row.section(u'|', 1);
        // DWLX is bound as an integer, the other class columns as text.
        const QVariant classValue = column == u"DWLX" ? QVariant(cls.toInt()) : QVariant(cls);
        // Table and column names cannot be bound as parameters, so they are put into the statement
        // text; the values are bound.
        db().exec(QStringLiteral("insert into %1 (BM,%2) values (:bm,:cls)").arg(table, column),
                  {{"bm", code}, {"cls", classValue}});
    }
    QString code = QString::fromUtf8(c.incoming);
    foundation::GetNextCode(code, QString::fromUtf8(c.classValue), QString::fromUtf8(c.firstCode),
                            QString::fromLatin1(c.rule), table);
    EXPECT_EQ(code, QString::fromUtf8(c.expected));
}

// The largest code of the class is raised by one behind its prefix. 01019999 in category 0101 has
// serial 9999, so the next is 010110000, one digit wider. An unsaved 01010005 beats the stored
// 01010002 and gives 01010006; an unsaved 10 beats a stored 9 because it is longer, although "9"
// sorts after "10" as text. A candidate held by another category is refused: 01010003 belongs to
// 0102, so the answer is empty. As plain text "1-3" sorts before "12", so 12 is the base and 13
// follows.
const NextCodeCase kNextCodeCases[] = {
    {"PartnerKindWithoutRows", "BM_WLDW", "DWLX", "20005|2", "", "1", "0001", "dwlx", "10001"},
    {"PartnerKindAfterItsLargest", "BM_WLDW", "DWLX", "10023|1;10005|1;20009|2", "", "1", "0001", "dwlx", "10024"},
    {"SecondPartnerKindWithoutRows", "BM_WLDW", "DWLX", "10023|1", "", "2", "0001", "dwlx", "20001"},
    {"ChildCategoryAfterItsLargest", "BM_SPLB", "FL", "01|*;0101|01;0103|01;02|*;0201|02", "", "01", "01", "fl",
     "0104"},
    {"FirstChildCategory", "BM_SPLB", "FL", "01|*;02|*", "", "01", "01", "fl", "0101"},
    {"TopLevelCategory", "BM_SPLB", "FL", "01|*;02|*;03|*;0101|01", "", "*", "01", "fl", "04"},
    {"FirstTopLevelCategory", "BM_SPLB", "FL", "", "", "*", "01", "fl", "01"},
    {"ProductOfCategory", "BM_SP", "LB", "01010001|0101;01020007|0102", "", "0101", "0001", "lb", "01010002"},
    {"ProductSerialGrowsWider", "BM_SP", "LB", "01019999|0101", "", "0101", "0001", "lb", "010110000"},
    {"ProductOfSubCategoryCounts", "BM_SP", "LB", "01010004|010101", "", "0101", "0001", "lb", "01010005"},
    {"UnsavedRowOfTheWindowIsTheBase", "BM_SP", "LB", "01010002|0101", "01010005", "0101", "0001", "lb", "01010006"},
    {"LongerUnsavedCodeIsTheBase", "BM_JLDW", "MC", "9|个", "10", "", "01", "", "11"},
    {"FlatTableFirstCode", "BM_JLDW", "MC", "", "", "", "001", "", "001"},
    {"FlatTableKeepsWidth", "BM_JLDW", "MC", "01|个;09|瓶", "", "", "01", "", "10"},
    {"CodeAlreadyTakenGivesNone", "BM_SP", "LB", "01010002|0101;01010003|0102", "", "0101", "0001", "lb", ""},
    {"CodeThatIsNoNumberGivesNone", "BM_JLDW", "MC", "0A|个", "", "", "01", "", ""},
    // Codes order as plain text on both engines, whatever the server's collation.
    {"CodesOrderAsPlainText", "BM_JLDW", "MC", "1-3|个;12|瓶", "", "", "01", "", "13"},
    {"UnknownRuleGivesNone", "BM_JLDW", "MC", "01|个", "", "", "01", "xx", ""},
    {"TableThatIsNoNameGivesNone", "BM_JLDW where 1=1 or BM", "MC", "", "", "", "01", "", ""},
};

// Combine runs the whole case table once per engine, so a new row in kNextCodeCases is tested on
// both without further changes.
INSTANTIATE_TEST_SUITE_P(Codes, NextCodeTest,
                         ::testing::Combine(::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                                            ::testing::ValuesIn(kNextCodeCases)),
                         [](const ::testing::TestParamInfo<std::tuple<DbKind, NextCodeCase>>& p) {
                             // The engine name comes first, which keeps the two runs of one case
                             // apart; gtest refuses duplicate test names.
                             return testing_support::engineName(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

// ---------------------------------------------------------------------------------------------
// CodeInUse

class CodeInUseTest : public CodesDbTest
{
protected:
    // Builds the catalogue that CodeInUse searches: GG_TB_ZB holds a table's name and display
    // name, GG_TB_MX its columns. Code 01010001 ends up in both detail tables, 01010003 in XSD_MX
    // alone and 01010002 in neither.
    void SetUp() override
    {
        CodesDbTest::SetUp();
        // The base SetUp returns nothing, so a skipped or failed engine can be seen only from the
        // gtest state. Without this check the inserts below would run without their tables.
        if (IsSkipped() || HasFatalFailure())
            return;
        const struct
        {
            const char* table;
            const char* displayName;
            // False for a table that the catalogue describes but the database does not have.
            bool created;
        } tables[] = {{"BM_SP", "商品资料", true},
                      {"RKD_MX", "采购入库单明细", true},
                      {"XSD_MX", "销售出库单明细", true},
                      {"ABSENT_MX", "未建的表", false}};
        int id = 1;
        for (const auto& t : tables) {
            const QString name = QString::fromLatin1(t.table);
            db().exec(QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values (:id,:t,:d)"),
                      {{"id", QString::number(id++)}, {"t", name}, {"d", QString::fromUtf8(t.displayName)}});
            // BM_SP already exists and gets its single column entry after the loop.
            if (name == u"BM_SP")
                continue;
            // The absent table gets its SPBM entry too, so a search for that column comes upon it
            // and has to cope with the missing table.
            db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values (:t1,10,'ID'),(:t2,20,'SPBM')"),
                      {{"t1", name}, {"t2", name}});
            if (t.created)
                db().exec(QStringLiteral("create table %1 (ID varchar(20), SPBM varchar(30))").arg(name));
        }
        // The product table lists BM and not SPBM, so a search by SPBM has no entry leading to the
        // product's own row.
        db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values ('BM_SP',10,'BM')"));
        db().exec(QStringLiteral("insert into RKD_MX (ID,SPBM) values ('RK001','01010001')"));
        db().exec(QStringLiteral("insert into XSD_MX (ID,SPBM) values ('XS001','01010001'),('XS002','01010003')"));
    }
};

// One refusal gives one message, even for a code used in several tables. 01010001 stands in both
// detail tables, but only RKD_MX, which has the lower ID, is named; 01010003 leads to XSD_MX. Two
// calls therefore leave exactly two messages.
TEST_P(CodeInUseTest, RefusesACodeThatATableStillUses)
{
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    prompts.expectMessage(kNotice, QStringLiteral("该[商品]在[采购入库单明细]中已使用，不能删除！"));
    prompts.expectMessage(kNotice, QStringLiteral("该[商品]在[销售出库单明细]中已使用，不能删除！"));

    EXPECT_TRUE(foundation::CodeInUse(QStringLiteral("SPBM"), QStringLiteral("01010001"), QStringLiteral("商品")));
    EXPECT_TRUE(foundation::CodeInUse(QStringLiteral("SPBM"), QStringLiteral("01010003"), QStringLiteral("商品")));
    // ASSERT stops the test here, because at(0) on an empty list would be out of range.
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_EQ(prompts.messages().at(0).icon, MessageIcon::Warning);
}

// An unused code gives false and no box, so the script expects nothing and the message list must
// stay empty.
TEST_P(CodeInUseTest, LetsAnUnusedCodeGo)
{
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    // The catalogue's table that was never created is passed over.
    EXPECT_FALSE(foundation::CodeInUse(QStringLiteral("SPBM"), QStringLiteral("01010002"), QStringLiteral("商品")));
    // No catalogue entry lists a DWBM column, so there is no table to search although the code
    // itself is in use under SPBM.
    EXPECT_FALSE(foundation::CodeInUse(QStringLiteral("DWBM"), QStringLiteral("01010001"), QStringLiteral("往来单位")));
    // A field text that is no column name counts as unused. As a piece of SQL it would have
    // matched the rows holding 01010001, so false shows that it was not run as a condition.
    EXPECT_FALSE(
        foundation::CodeInUse(QStringLiteral("SPBM='x' or SPBM"), QStringLiteral("01010001"), QStringLiteral("商品")));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CodeInUseTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

// ---------------------------------------------------------------------------------------------
// GetTopMemberLevel

TEST_P(CodesDbTest, TopMemberLevelHasTheLargestDiscountAndTheLowestCode)
{
    // The rows are stored out of order, and levels 03 and 01 share the discount 100, so neither
    // the first row stored nor the discount alone decides: the lower code 01 wins the tie.
    for (const char* row : {"03|会员价|100", "01|零售价|100", "02|会员价|95", "04|批发价|"}) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        // Level 04 gets a null discount. In a descending sort PostgreSQL puts nulls first by
        // default and SQLite puts them last, so this row checks that a null does not win on either
        // engine.
        db().exec(
            QStringLiteral("insert into BM_HYJB (BM,JG,ZK) values (:bm,:jg,:zk)"),
            {{"bm", c.at(0)}, {"jg", c.at(1)}, {"zk", c.at(2).isEmpty() ? QVariant() : QVariant(c.at(2).toInt())}});
    }
    QString level;
    QString price;
    double discount = 0;
    foundation::GetTopMemberLevel(level, price, discount);
    EXPECT_EQ(level, QStringLiteral("01"));
    EXPECT_EQ(price, QStringLiteral("零售价"));
    EXPECT_DOUBLE_EQ(discount, 100);
}

TEST_P(CodesDbTest, WithoutMemberLevelsTheRetailPriceAndNoDiscount)
{
    // The three variables start with values other than the defaults, to show which are
    // overwritten. Without any level the code stays "09", while the price name and the discount
    // are replaced.
    QString level = QStringLiteral("09");
    QString price = QStringLiteral("会员价");
    double discount = 80;
    foundation::GetTopMemberLevel(level, price, discount);
    EXPECT_EQ(level, QStringLiteral("09"));
    EXPECT_EQ(price, QStringLiteral("零售价"));
    EXPECT_DOUBLE_EQ(discount, 100);
}

// ---------------------------------------------------------------------------------------------
// CheckBarcode: the duplicate-barcode question

TEST_P(CodesDbTest, AnotherProductsBarcodeIsRefusedOnNo)
{
    addProduct("01010001", "6901234567892", "矿泉水", "0101");
    addProduct("01010002", "6900000000001", "橙汁", "0101");
    DataSet products;
    products.open(db(), QStringLiteral("select * from BM_SP order by BM"));
    // CheckBarcode works on a row index of the open data set, so the row is looked up by its code.
    const int row = products.locate(QStringLiteral("BM"), QStringLiteral("01010002"));

    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    const QString question = QStringLiteral("该条码已被[矿泉水(01010001)]使用，您确信输入正确吗?");
    prompts.expectQuestion(kNotice, question, Answer::No);
    // True tells the caller not to store the typed barcode. The function leaves TM as it was.
    EXPECT_TRUE(foundation::CheckBarcode(products, row, QStringLiteral("BM_SP"), QStringLiteral("6901234567892")));
    EXPECT_EQ(products.value(row, QStringLiteral("TM")).toString(), QStringLiteral("6900000000001"));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().at(0).buttons, Buttons::YesNo);
    // No is preselected, so confirming the box without reading it does not accept a duplicate.
    EXPECT_EQ(prompts.messages().at(0).preselected, Answer::No);

    // Yes lets the caller store it (no catalogue file here); the row's own barcode asks nothing.
    prompts.expectQuestion(kNotice, question, Answer::Yes);
    EXPECT_FALSE(foundation::CheckBarcode(products, row, QStringLiteral("BM_SP"), QStringLiteral("6901234567892")));
    // The barcode is found in BM_SP, but in the row being edited, and that is not a duplicate. The
    // count below stays at the two questions asked before.
    EXPECT_FALSE(foundation::CheckBarcode(products, row, QStringLiteral("BM_SP"), QStringLiteral("6900000000001")));
    EXPECT_EQ(prompts.messages().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, CodesDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

// ---------------------------------------------------------------------------------------------
// CheckBarcode: the barcode catalogue

class BarcodeCatalogueTest : public ::testing::Test, protected AccountSetFixture
{
protected:
    void SetUp() override
    {
        // These tests run on SQLite alone. When the tables could not be set up, the data set stays
        // closed and m_newRow stays -1.
        if (!createAccountSet(DbKind::SQLite))
            return;
        addProduct("01010001", "6901234567892", "矿泉水", "0101");
        // The field list matters: CheckBarcode can fill just the fields the query selects. JJ is
        // left out on purpose, so the catalogue has one value with no place to go.
        m_products.open(db(), QStringLiteral("select BM,TM,MC,SX01,JLDW,LSJ,LB from BM_SP order by BM"));
        m_newRow = m_products.append();
        // The category is set beforehand so that a test can see it survive the filling of the row.
        m_products.setValue(m_newRow, QStringLiteral("LB"), QStringLiteral("0102"));
    }
    void TearDown() override { tearDownTables(); }

    /// A barcode catalogue file with two entries.
    void writeCatalogue(const QString& path)
    {
        // The database belongs to the opened result, so the reference taken from it is valid only
        // inside this function.
        auto opened = Database::openSqlite(path);
        // A failed ASSERT leaves this helper but not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(opened) << opened.message().toStdString();
        Database& file = *opened.value();
        file.exec(foundation::barcodeCatalogueTableSql());
        // The second entry has a 12-character barcode. It is in the file so that a lookup failing
        // on it can be put down to the length and not to a missing entry.
        file.exec(QStringLiteral("insert into CodeBar (TM,MC,SX01,JLDW,JJ,LSJ) values "
                                 "('6920000000017','苏打饼干','400g','盒',6,9.9),"
                                 "('692000000002','短条码','','个',1,2)"));
    }

    void setStorage(const QString& name)
    {
        foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("CodeBarStorage"), name);
    }

    QString dataFile(const char* name) const
    {
        return QDir(foundation::ProgramFolder::dataFolder()).filePath(QString::fromLatin1(name));
    }

    DataSet m_products;
    // Index of the appended, unsaved product row; -1 until SetUp has added it.
    int m_newRow = -1;
};

TEST_F(BarcodeCatalogueTest, ABarcodeFromTheCatalogueFillsTheProductRow)
{
    writeCatalogue(dataFile("DB_Codebar.db"));
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    // True here means that the row has been filled, barcode included, so the caller has nothing
    // left to store.
    EXPECT_TRUE(
        foundation::CheckBarcode(m_products, m_newRow, QStringLiteral("BM_SP"), QStringLiteral("6920000000017")));
    // Reads the data set anew on each call, so it also shows the changes made further down.
    const auto value = [&](const char* field) { return m_products.value(m_newRow, QString::fromLatin1(field)); };
    EXPECT_EQ(value("TM").toString(), QStringLiteral("6920000000017"));
    EXPECT_EQ(value("MC").toString(), QStringLiteral("苏打饼干"));
    EXPECT_EQ(value("SX01").toString(), QStringLiteral("400g"));
    EXPECT_EQ(value("JLDW").toString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(value("LSJ").toDouble(), 9.9);
    // The catalogue has no code or category; the query has no purchase price.
    EXPECT_TRUE(value("BM").isNull());
    EXPECT_EQ(value("LB").toString(), QStringLiteral("0102"));
    EXPECT_FALSE(m_products.hasField(QStringLiteral("JJ")));

    // Only 13-character barcodes are looked up, and unknown ones let the caller store the text.
    m_products.setValue(m_newRow, QStringLiteral("MC"), QStringLiteral("手填"));
    // This barcode is in the catalogue file. The name typed by hand has to stay, which shows that
    // a lookup without a result writes nothing to the row.
    EXPECT_FALSE(
        foundation::CheckBarcode(m_products, m_newRow, QStringLiteral("BM_SP"), QStringLiteral("692000000002")));
    EXPECT_FALSE(
        foundation::CheckBarcode(m_products, m_newRow, QStringLiteral("BM_SP"), QStringLiteral("6920000000099")));
    EXPECT_EQ(value("MC").toString(), QStringLiteral("手填"));
    EXPECT_TRUE(prompts.messages().isEmpty());
}

struct StorageCase
{
    const char* name;
    const char* setting; ///< nullptr: no setting, the default name
    const char* file;    ///< the file written in the data folder; nullptr: none
    // False writes plain text under the file name instead of a database.
    bool validCatalogue;
    // Expected both as the return value of CheckBarcode and as the sign that the product name was
    // filled.
    bool found;
};

// The base fixture has no parameter of its own, so WithParamInterface adds one while its SetUp and
// helpers are kept.
class BarcodeStorageTest : public BarcodeCatalogueTest, public ::testing::WithParamInterface<StorageCase>
{
};

TEST_P(BarcodeStorageTest, FindsTheCatalogueOrLetsTheBarcodeStand)
{
    const StorageCase& c = GetParam();
    // A null setting leaves the entry unwritten, whereas an empty one is written as an empty
    // value. The two differ: the first finds the default file, the second finds none.
    if (c.setting)
        setStorage(QString::fromUtf8(c.setting));
    if (c.file && c.validCatalogue)
        writeCatalogue(dataFile(c.file));
    if (c.file && !c.validCatalogue) {
        // The file object closes at the end of this block, so the bytes are on disk before
        // CheckBarcode tries to open the file.
        QFile garbage(dataFile(c.file));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a database at all, just some bytes of text");
    }
    EXPECT_EQ(foundation::CheckBarcode(m_products, m_newRow, QStringLiteral("BM_SP"), QStringLiteral("6920000000017")),
              c.found);
    // The appended row has no name yet, and a null value reads as an empty string.
    EXPECT_EQ(m_products.value(m_newRow, QStringLiteral("MC")).toString(),
              c.found ? QStringLiteral("苏打饼干") : QString());
}

// "codes" finds codes.db, so the extension is added when it is missing. EmptySetting and
// MissingFile both have a valid default file in the folder, and it is still not used in place of
// the configured name.
INSTANTIATE_TEST_SUITE_P(Storage, BarcodeStorageTest,
                         ::testing::Values(StorageCase{"DefaultName", nullptr, "DB_Codebar.db", true, true},
                                           StorageCase{"NameWithoutExtension", "codes", "codes.db", true, true},
                                           StorageCase{"EmptySetting", "", "DB_Codebar.db", true, false},
                                           StorageCase{"MissingFile", "other.db", "DB_Codebar.db", true, false},
                                           StorageCase{"NotADatabase", nullptr, "DB_Codebar.db", false, false}),
                         [](const ::testing::TestParamInfo<StorageCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Message boxes

TEST(MessageBoxTest, ShowsTheTextInTheGivenStyleAndReturnsTheAnswer)
{
    // The script holds the answers in the order of the calls, so the second question gets Cancel
    // although its text equals the first one's.
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    prompts.expectMessage(QStringLiteral("提示"), QStringLiteral("保存成功！"));
    prompts.expectQuestion(QStringLiteral("提示"), QStringLiteral("继续吗？"), Answer::No);
    prompts.expectQuestion(QStringLiteral("提示"), QStringLiteral("继续吗？"), Answer::Cancel);

    EXPECT_EQ(foundation::ShowMessageText(QStringLiteral("保存成功！"), QStringLiteral("提示")), Answer::Ok);
    // With no preselected answer given, the box falls back to its first button, checked below as
    // Yes.
    EXPECT_EQ(foundation::ShowMessageText(QStringLiteral("继续吗？"), QStringLiteral("提示"),
                                          {Buttons::YesNo, MessageIcon::Question, std::nullopt}),
              Answer::No);
    EXPECT_EQ(foundation::ShowMessageText(QStringLiteral("继续吗？"), QStringLiteral("提示"),
                                          {Buttons::YesNoCancel, MessageIcon::Warning, Answer::Cancel}),
              Answer::Cancel);
    ASSERT_EQ(prompts.messages().size(), 3);
    EXPECT_EQ(prompts.messages().at(1).preselected, Answer::Yes); // the first button by default
    EXPECT_EQ(prompts.messages().at(2).preselected, Answer::Cancel);
    EXPECT_EQ(prompts.messages().at(2).icon, MessageIcon::Warning);
}

TEST(MessageBoxTest, FailureMessageJoinsActionAndReason)
{
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    // The function puts "原因：" between the action text and the reason, so the caller passes both
    // without a joining word.
    prompts.expectMessage(QStringLiteral("提示："), QStringLiteral("保存失败！原因：磁盘已满"));
    EXPECT_EQ(foundation::ShowFailureMessage(QStringLiteral("保存失败！"), QStringLiteral("磁盘已满"),
                                             {Buttons::Ok, MessageIcon::Warning, std::nullopt},
                                             QStringLiteral("提示：")),
              Answer::Ok);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().at(0).icon, MessageIcon::Warning);
}

} // namespace

// Covers the control characters below the space, DEL (0x7f) and the range above it, here 0x85.
// Their position does not matter: the tab stands inside the code, the line feed at its end and the
// escape at its start. An empty code, a space and a Chinese character are accepted.
TEST(TypedCodeTest, ControlCharactersAreFoundAnywhereInTheCode)
{
    struct Case
    {
        QString code;
        bool control;
    };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("2612170000100001"), false},
        {QStringLiteral("RK-01 甲"), false},
        {QStringLiteral("RK\t01"), true},
        {QStringLiteral("RK01\n"), true},
        {QStringLiteral("\x1b[2J"), true},
        {QString(QChar(0x7f)), true},
        {QString(QChar(0x85)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundation::HasControlCharacters(c.code), c.control) << c.code.toStdString();
}
