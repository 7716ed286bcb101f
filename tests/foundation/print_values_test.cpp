// Document print variables on both engines: every computed name over a small account set, field
// references checked against the catalogue copy, secret and cost columns withheld, the print-job
// answer for the engine; and amounts in Chinese capital numerals.

#include "administration/account_set_creation.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/data_module.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/test_folder.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <tuple>

using foundation::CatalogueColumn;
using foundation::DataSet;
using foundation::DbKind;
using foundation::GetPrintValue;
using foundation::kUnknownPrintVariable;
using testing_support::TestDatabase;

namespace {

// Builds a small set of accounts in a database and one sales delivery in memory, then asks for
// print variables by name and compares the printed text. Computed names combine the master, the
// chosen line, the related tables and the module context; quoted references such as BM_CK."MC"
// read one column, provided the catalogue rows in GG_TB_MX list it. GetPrintValue receives no
// connection, so the fixture must register its data module before a value is asked for. A print
// job answers the same names but remembers the current line and the catalogue columns between
// calls.
const QString kTitle = QStringLiteral("销售出库单");
constexpr double kAmount = 1234.56;

// An empty text in words means the amount is beyond what can be written out.
struct MoneyCase
{
    double amount;
    const char* words;
};

// The reference amounts, the ties of the cents, and cents that round up to a whole unit.
const MoneyCase kMoneyCases[] = {
    {0, "零元整"},
    {0.05, "零伍分"},
    {0.5, "伍角"},
    {1, "壹元整"},
    {1.05, "壹元零伍分"},
    {10.1, "壹拾元壹角"},
    {101, "壹佰零壹元整"},
    {1010, "壹仟零壹拾元整"},
    {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
    {10000, "壹万整"},
    {10001, "壹万零壹元整"},
    {105000, "壹拾万伍仟元整"},
    {100000000, "壹亿元整"},
    {100010000, "壹亿零壹万整"},
    {-12.5, "负壹拾贰元伍角"},
    {2147483647, "贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾柒元整"},
    {0.125, "壹角贰分"},
    {0.375, "叁角捌分"},
    {0.999, "壹元整"},
    {1.999, "贰元整"},
    {-0.999, "负壹元整"},
    {99999.996, "壹拾万整"},
    {2147483648.0, ""},
    {2147483647.999, ""},
};

TEST(MoneyToChineseTest, WritesEveryAmountOfTheTable)
{
    for (const MoneyCase& c : kMoneyCases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(foundation::MoneyToChinese(c.amount).toStdString(), c.words);
    }
}

// Shapes a column the way the catalogue describes it, so that one list can serve both the create
// statement and the catalogue rows. A key column is the one that may not be null.
CatalogueColumn column(const char* name, const char* type, int width, int decimals = 0, bool key = false,
                       const char* comment = "")
{
    CatalogueColumn c;
    c.name = QLatin1String(name);
    c.type = QLatin1String(type);
    c.width = width;
    c.decimals = decimals;
    c.allowNull = !key;
    c.comment = QString::fromUtf8(comment);
    return c;
}

CatalogueColumn key(const char* name, int width)
{
    return column(name, "varchar", width, 0, true);
}

CatalogueColumn amount(const char* name)
{
    return column(name, "numeric", 16, 4);
}

// Holds the database, the module and the document for a single test. Tests may change lines,
// rights or catalogue rows freely, because SetUp builds the document and the tables' contents
// anew.
class PrintValuesTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(m_test);
        m_module.setMainConnection(m_test.connectAgain());
        ASSERT_TRUE(m_module.mainConnection());
        // Registers the module globally; the code under test finds its connection and context
        // through it. It must happen before the tables are used for printing and be undone in
        // TearDown.
        foundation::setDataModule(&m_module);
        auto& c = m_module.context();
        c.companyShortName = QStringLiteral("华联");
        c.computerName = QStringLiteral("POS-01");
        c.operatorCode = QStringLiteral("0101");
        // Costs are hidden by default, so JJ columns print blank unless a test grants the right.
        c.costHidden = true;

        createTables();
        fillTables();
        fillDocument();
    }
    // The global pointer is cleared here because m_module is a member and is destroyed right
    // after, which would leave the pointer dangling.
    void TearDown() override { foundation::setDataModule(nullptr); }

    foundation::Database& db() { return *m_module.mainConnection(); }

    // The last argument decides whether field references can reach the table. If true, each column
    // also gets a row in GG_TB_MX; if false, the table exists in the database but the catalogue
    // does not know it.
    void createTable(const QString& name, const QList<CatalogueColumn>& columns, bool catalogued)
    {
        db().exec(administration::createTableStatement(name, columns, db().dialect()));
        if (!catalogued)
            return;
        // Numbers the columns 10, 20, 30 and so on, in list order; the counter is raised inside
        // the parameter list.
        int xh = 0;
        for (const CatalogueColumn& c : columns)
            db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX,KD,XSW,AllowNull,SM) values "
                                     "(:t,:xh,:mc,:lx,:kd,:xsw,:an,:sm)"),
                      {{"t", name},
                       {"xh", xh += 10},
                       {"mc", c.name},
                       {"lx", c.type},
                       {"kd", c.width},
                       {"xsw", c.decimals},
                       {"an", c.allowNull ? QStringLiteral("T") : QStringLiteral("F")},
                       {"sm", c.comment}});
    }

    // The order matters: GG_TB_MX comes first, since creating any catalogued table inserts into
    // it.
    void createTables()
    {
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        // Dereferences the lookup directly, so the names passed must exist in the catalogue
        // folder.
        auto columnsOf = [&](const char* table) { return catalogue->table(QLatin1String(table))->columns; };
        createTable(QStringLiteral("GG_TB_MX"), columnsOf("GG_TB_MX"), false);
        for (const char* table : {"GG_XTBL", "BM_CK", "BM_HYJB"})
            createTable(QLatin1String(table), columnsOf(table), true);
        // The partner category column is in the table but not in the catalogue copy.
        createTable(QStringLiteral("BM_WLDW"), columnsOf("BM_WLDW"), true);
        // Added by a plain statement after the catalogue rows were written, so LB exists for the
        // DWLB variable to use but cannot be read as BM_WLDW."LB".
        db().exec(QStringLiteral("alter table BM_WLDW add LB varchar(10)"));
        // Written out by hand with the few columns needed: MJSL is the number of units per case,
        // HWBH the product's own shelf and JJ the cost.
        createTable(
            QStringLiteral("BM_SP"),
            {key("BM", 20), column("MC", "varchar", 60), amount("MJSL"), column("HWBH", "varchar", 20), amount("JJ")},
            true);
        // This table and the ones after it are not catalogued, yet DWLB, HYKH, KCSL, HWBH and
        // KHSPBM still find their values. The catalogue limits field references, not the computed
        // names.
        createTable(QStringLiteral("BM_DWLB"), {key("BM", 10), column("MC", "varchar", 50)}, false);
        createTable(QStringLiteral("HY_CARD"), {key("CARD", 20), column("KHBM", "varchar", 15)}, false);
        createTable(QStringLiteral("KC_KCDTB"), {key("CKBM", 10), key("SPBM", 20), amount("KCSL")}, false);
        createTable(QStringLiteral("SP_HWBH"), {key("CKBM", 10), key("SPBM", 20), column("HWBH", "varchar", 20)},
                    false);
        createTable(QStringLiteral("SP_KHSPBM"), columnsOf("SP_KHSPBM"), false);
    }

    // Rows are deliberately missing for P002: it has no stock, no shelf in warehouse 01 and no
    // customer code, and its units per case are 0. The second document line therefore exercises
    // the fallbacks and blanks.
    void fillTables()
    {
        db().exec(QStringLiteral("insert into GG_XTBL (ID,DWMC,DWJC,AdminPassword) values "
                                 "(1,'华联超市有限公司','华联','stored-secret')"));
        // Customer 30001 owes 1000 and has a card balance of 500. Its codes 01 and 02 lead to 金卡
        // and 批发客户 through the two tables filled next.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DH,WLYE,CARD_YE,HYJB,LB,DWLX) values "
                                 "('30001','东方商行','0571-88886666',1000,500,'01','02',2)"));
        db().exec(QStringLiteral("insert into BM_HYJB (BM,MC) values ('01','金卡')"));
        db().exec(QStringLiteral("insert into BM_DWLB (BM,MC) values ('02','批发客户')"));
        db().exec(QStringLiteral("insert into HY_CARD (CARD,KHBM) values ('8800123','30001')"));
        db().exec(QStringLiteral("insert into BM_CK (BM,MC) values ('01','总仓')"));
        db().exec(QStringLiteral("insert into BM_CK (BM,MC) values ('02','门店仓')"));
        db().exec(QStringLiteral("insert into BM_SP (BM,MC,MJSL,HWBH,JJ) values ('P001','矿泉水',12,'A-01',1.2)"));
        db().exec(QStringLiteral("insert into BM_SP (BM,MC,MJSL,HWBH,JJ) values ('P002','面包',0,'B-07',3.5)"));
        db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL) values ('01','P001',340)"));
        db().exec(QStringLiteral("insert into SP_HWBH (CKBM,SPBM,HWBH) values ('01','P001','S-01-03')"));
        db().exec(QStringLiteral("insert into SP_KHSPBM (KHBM,SPBM,KHSPBM) values ('30001','P001','DF-WATER')"));
    }

    /// A sales delivery of 300 outstanding to customer 30001 from warehouse 01, three lines.
    void fillDocument()
    {
        // Names and values are two parallel lists of 13 entries, matched by position. An entry
        // added to one needs its partner at the same place in the other.
        const QStringList masterFields{QStringLiteral("ID"),     QStringLiteral("DWBM"),   QStringLiteral("CKBM"),
                                       QStringLiteral("DCCKBM"), QStringLiteral("DRCKBM"), QStringLiteral("WJS"),
                                       QStringLiteral("HJ"),     QStringLiteral("ZHJ"),    QStringLiteral("ZZK"),
                                       QStringLiteral("ZSE"),    QStringLiteral("YHE"),    QStringLiteral("TJE"),
                                       QStringLiteral("JJ")};
        const QVariantList masterValues{QStringLiteral("XSD2403150001"),
                                        QStringLiteral("30001"),
                                        QStringLiteral("01"),
                                        QStringLiteral("01"),
                                        QStringLiteral("02"),
                                        300,
                                        120,
                                        1000.5,
                                        -0.5,
                                        130,
                                        10,
                                        20,
                                        9.9};
        m_master.setFields(masterFields);
        const int row = m_master.append();
        for (int i = 0; i < masterFields.size(); ++i)
            m_master.setValue(row, masterFields.at(i), masterValues.at(i));

        m_lines.setFields({QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("SX01"),
                           QStringLiteral("JLDW"), QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("DJ_LSJ"),
                           QStringLiteral("JE"), QStringLiteral("ZK")});
        // The figures agree with each other: 27 at 8.5 is 229.5, and 8.5 against the retail price
        // of 10 is 85 percent. The second line has retail price 0, so its discount can come only
        // from its own 95.
        addLine({QStringLiteral("P001"), QStringLiteral("矿泉水"), QStringLiteral("550ml"), QStringLiteral("瓶"), 27,
                 8.5, 10, 229.5, 85});
        addLine({QStringLiteral("P002"), QStringLiteral("面包"), QStringLiteral("全麦"), QStringLiteral("个"), 5, 6, 0,
                 30, 95});
        addLine({QStringLiteral("P001"), QStringLiteral("矿泉水"), QStringLiteral("550ml"), QStringLiteral("瓶"), 30,
                 8.5, 10, 255, 85});
    }

    // Values go in by column position, so they must follow the order given to setFields, which has
    // to be called before the first line is added.
    void addLine(const QVariantList& values)
    {
        const int row = m_lines.append();
        for (int i = 0; i < values.size(); ++i)
            m_lines.setValue(row, i, values.at(i));
    }

    // Asks about the fixture's own document; by default it is the first line and the amount
    // 1234.56. The result is UTF-8, so it compares directly with the literals.
    std::string value(const QString& variable, int lineRow = 0, double amount = kAmount)
    {
        return GetPrintValue(&m_master, &m_lines, lineRow, variable, kTitle, amount).toStdString();
    }

    // Members are destroyed from the bottom up, so the module, which was given a connection to
    // m_test's database, goes before the database and the folder.
    testing_support::TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
    foundation::DataModule m_module;
    DataSet m_master;
    DataSet m_lines;
};

// Rows count from 0. The word "empty" and an empty text are different results: an unknown name
// such as YJS_TOTAL prints the word, while a known one with nothing to show, such as KCSL for
// P002, prints nothing.
struct VariableCase
{
    const char* variable;
    int lineRow;
    const char* value;
};

// Some of the sums behind the table: HY_ZKE is 27 times the difference between 10 and 8.5, so
// 40.5. QZ_PRIOR is the 1000 owed less this document's 300, so 700. BZSLHJ splits each line first,
// with 12 units per case for P001 and none for P002: 27 gives 2 and 3, 5 gives 0 and 5, 30 gives 2
// and 6, together 4 cases and 14 loose. It covers the whole document whichever line is asked for.
TEST_P(PrintValuesTest, ComputedNamesOfTheDocument)
{
    const VariableCase cases[] = {
        {"TITLE", 0, "华联销售出库单"},
        {"title", 0, "华联销售出库单"},
        {"DX", 0, "壹仟贰佰叁拾肆元伍角陆分"},
        {"DXJE", 0, "合计：壹仟贰佰叁拾肆元伍角陆分 ￥1234.56"},
        {"JQH", 0, "POS-01"},
        {"CZYBM", 0, "0101"},
        {"RECORDCOUNT", 0, "3"},
        {"PMGG", 0, "矿泉水550ml"},
        {"ZQHJ", 0, "1000"},
        {"YJHJ", 0, "1000"},
        {"LSJHJ", 0, "880.5"},
        {"ZK_ADD_TJ", 0, "19.5"},
        {"HY_ZKL", 0, "85"},
        {"HY_ZKL", 1, "95"}, // no retail price: the line's own discount
        {"HY_ZKE", 0, "40.5"},
        {"QZ_ALL", 0, "1000"},
        {"QZ_PRIOR", 0, "700"},
        {"CZ_ALL", 0, "500"},
        {"CZ_PRIOR", 0, "380"},
        {"HYKH", 0, "8800123"},
        {"DWLB", 0, "批发客户"},
        {"HYJB", 0, "金卡"},
        {"KCSL", 0, "340"},
        {"KCSL", 1, ""},
        {"HWBH", 0, "S-01-03"},
        {"HWBH", 1, "B-07"}, // no shelf in the warehouse: the product's own
        {"KHSPBM", 0, "DF-WATER"},
        {"KHSPBM", 1, ""},
        {"BZSL_JS", 0, "2"},
        {"BZSL_SS", 0, "3"},
        {"BZSL_DW", 0, "2件3瓶"},
        {"BZSL_DW", 1, "0件5个"}, // no units per case
        {"BZSLHJ", 1, "整件数合计:4  散装数合计:14"},
        {"YJS_TOTAL", 0, "empty"},
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " line " + std::to_string(c.lineRow));
        EXPECT_EQ(value(QString::fromUtf8(c.variable), c.lineRow), c.value);
    }
}

// For a zero amount the words are still printed, but the currency sign is followed by nothing.
TEST_P(PrintValuesTest, AmountInWordsOfNothingHasNoFigure)
{
    EXPECT_EQ(value(QStringLiteral("DXJE"), 0, 0), "合计：零元整 ￥");
}

TEST_P(PrintValuesTest, NowIsTheComputersDateAndTime)
{
    // The printed time has whole seconds, so it can lie up to a second before the moment it was
    // taken. Widening the window by one second on each side keeps the comparison from failing for
    // that reason.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString now = QString::fromStdString(value(QStringLiteral("NOW")));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // The pattern is checked first and stops the test, because a text of another shape could not
    // be parsed for the comparisons below.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(now).hasMatch())
        << now.toStdString();
    const QDateTime read = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);
}

TEST_P(PrintValuesTest, NowIsTheClocksTime)
{
    // The clock must be a named object, as it is meant to hold until the end of the test. Hour 8,
    // minute 5 and second 9 show that single digits are padded.
    const testing_support::FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9)));
    EXPECT_EQ(value(QStringLiteral("NOW")), "2024-03-15 08:05:09");
}

// SQL_ZB reads the master in memory, in either letter case; the other names follow a code to its
// table. BM_CK, BM_DCCK and BM_DRCK all read warehouses, but through CKBM, DCCKBM and DRCKBM; the
// last holds 02, hence 门店仓. BM_SP follows the product of the line asked for. A reference without
// quotes, or with a column the catalogue does not list, gives "empty", whereas a withheld column
// gives an empty text.
TEST_P(PrintValuesTest, FieldReferencesReadCataloguedColumnsOnly)
{
    const VariableCase cases[] = {
        {"SQL_ZB.\"ID\"", 0, "XSD2403150001"},
        {"sql_zb.\"id\"", 0, "XSD2403150001"},
        {"SQL_ZB.\"NOSUCHFIELD\"", 0, "empty"},
        {"SQL_MX.\"SPBM\"", 0, "empty"},
        {"BM_WLDW.\"MC\"", 0, "东方商行"},
        {"BM_WLDW.\"WLYE\"", 0, "1000"},
        {"BM_CK.\"MC\"", 0, "总仓"},
        {"BM_DCCK.\"MC\"", 0, "总仓"},
        {"BM_DRCK.\"MC\"", 0, "门店仓"},
        {"BM_SP.\"MC\"", 1, "面包"},
        {"GG_XTBL.\"DWMC\"", 0, "华联超市有限公司"},
        // In the table but not in the catalogue copy: never put into a statement.
        {"BM_WLDW.\"LB\"", 0, "empty"},
        {"BM_WLDW.\"MC FROM GG_XTBL --\"", 0, "empty"},
        {"BM_WLDW.MC", 0, "empty"},
        {"BM_YG.\"MC\"", 0, "empty"},
        // Secret and cost columns give nothing.
        {"GG_XTBL.\"AdminPassword\"", 0, ""},
        {"BM_SP.\"JJ\"", 0, ""},
        {"SQL_ZB.\"JJ\"", 0, ""},
    };
    for (const VariableCase& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(value(QString::fromUtf8(c.variable), c.lineRow), c.value);
    }
}

TEST_P(PrintValuesTest, DateColumnsOfTheMasterPrintWithoutAMidnightTime)
{
    // Only catalogue rows are added for XSD_ZB, no table: they say that RQ is a datetime and BZ a
    // varchar. The same stored text "2024-03-15 00:00:00" then prints as a bare date for RQ and in
    // full for BZ.
    for (const auto& [xh, field, type] : {std::tuple{10, "RQ", "datetime"}, std::tuple{20, "BZ", "varchar"}})
        db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX,KD,XSW,AllowNull) values "
                                 "('XSD_ZB',:xh,:mc,:lx,0,0,'T')"),
                  {{"xh", xh}, {"mc", QLatin1String(field)}, {"lx", QLatin1String(type)}});
    const struct
    {
        const char* field;
        QVariant stored;
        const char* printed;
    } cases[] = {
        {"RQ", QDateTime(QDate(2024, 3, 15), QTime(0, 0)), "2024-03-15"},
        {"RQ", QStringLiteral("2024-03-15 00:00:00"), "2024-03-15"}, // as SQLite gives it
        {"RQ", QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5)), "2024-03-15 14:30:05"},
        {"BZ", QStringLiteral("2024-03-15 00:00:00"), "2024-03-15 00:00:00"}, // a text stays as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored.toString().toStdString());
        // A new master is built for each case because the column under test changes. Its single
        // row is number 0, and the ID is left unset.
        DataSet master;
        master.setFields({QStringLiteral("ID"), QLatin1String(c.field)});
        master.append();
        master.setValue(0, QLatin1String(c.field), c.stored);
        EXPECT_EQ(GetPrintValue(&master, &m_lines, 0, QStringLiteral("SQL_ZB.\"%1\"").arg(QLatin1String(c.field)),
                                kTitle, kAmount)
                      .toStdString(),
                  c.printed);
    }
}

// The right is read when the value is asked for, so changing it after SetUp is enough. It opens
// the cost columns of both the table and the master, but the password column stays blank.
TEST_P(PrintValuesTest, CostColumnsShowWithTheCostRight)
{
    m_module.context().costHidden = false;
    EXPECT_EQ(value(QStringLiteral("BM_SP.\"JJ\"")), "1.2");
    EXPECT_EQ(value(QStringLiteral("SQL_ZB.\"JJ\"")), "9.9");
    EXPECT_EQ(value(QStringLiteral("GG_XTBL.\"AdminPassword\"")), "");
}

// Null data sets are allowed. Variables that need them give an empty text, and what does not
// depend on them still works: the company's short name needs neither, and QZ_PRIOR needs just the
// master, giving 700 without lines.
TEST_P(PrintValuesTest, WithoutMasterOrLinesTheirVariablesAreEmpty)
{
    for (const char* variable : {"RECORDCOUNT", "PMGG", "BZSLHJ", "BZSL_DW", "QZ_PRIOR", "ZQHJ", "KCSL",
                                 "SQL_ZB.\"ID\"", "BM_WLDW.\"MC\"", "BM_SP.\"MC\""}) {
        SCOPED_TRACE(variable);
        EXPECT_EQ(GetPrintValue(nullptr, nullptr, 0, QLatin1String(variable), kTitle, 0).toStdString(), "");
    }
    EXPECT_EQ(GetPrintValue(nullptr, nullptr, 0, QStringLiteral("GG_XTBL.\"DWJC\""), kTitle, 0).toStdString(), "华联");
    EXPECT_EQ(GetPrintValue(&m_master, nullptr, 0, QStringLiteral("QZ_PRIOR"), kTitle, 0).toStdString(), "700");
}

TEST_P(PrintValuesTest, PrintJobAnswersForTheLineBeingPrinted)
{
    foundation::PrintJob job;
    QStringList told;
    // Installed before the variables are set up, to show that an existing handler is kept:
    // setDocumentPrintVariables has to pass each row change on to it. The list checked below holds
    // the three changes in order, with the source names as they were given.
    job.rowChanged = [&told](const QString& source, int row) { told << source + QString::number(row); };
    foundation::setDocumentPrintVariables(job, &m_master, &m_lines, QStringLiteral("SQL_MX"), kTitle, kAmount);

    // Moves to the third line; the source name matches in lower case too. Its 30 units make 2
    // cases of 12 and 6 loose.
    job.rowChanged(QStringLiteral("sql_mx"), 2);
    EXPECT_EQ(job.variable(QStringLiteral("BZSL_DW")), QStringLiteral("2件6瓶"));
    EXPECT_EQ(job.variable(QStringLiteral("BZSLHJ")), QStringLiteral("整件数合计:4  散装数合计:14"));
    // Asked again on purpose: working out the total goes through the other lines and must not
    // change which one is current.
    EXPECT_EQ(job.variable(QStringLiteral("BZSL_DW")), QStringLiteral("2件6瓶"));
    job.rowChanged(QStringLiteral("SQL_ZB"), 0);
    job.rowChanged(QStringLiteral("SQL_MX"), 1);
    EXPECT_EQ(job.variable(QStringLiteral("BZSL_DW")), QStringLiteral("0件5个"));
    EXPECT_EQ(told, QStringList({QStringLiteral("sql_mx2"), QStringLiteral("SQL_ZB0"), QStringLiteral("SQL_MX1")}));
    // No value at all leaves the name to the engine. This differs from GetPrintValue, which
    // answers "empty" for the same SQL_MX reference.
    EXPECT_EQ(job.variable(QStringLiteral("SQL_MX.\"SPBM\"")), std::nullopt);
    EXPECT_EQ(job.variable(QStringLiteral("PAGE_TOTAL")), std::nullopt);

    // The catalogue columns of a table are read once for the job.
    EXPECT_EQ(job.variable(QStringLiteral("BM_WLDW.\"MC\"")), QStringLiteral("东方商行"));
    // DH has not been asked for yet, so the answer below can come only from columns remembered
    // when MC was read. The direct call keeps no such memory for the job and finds the column no
    // longer listed.
    db().exec(QStringLiteral("delete from GG_TB_MX where TableName='BM_WLDW'"));
    EXPECT_EQ(job.variable(QStringLiteral("BM_WLDW.\"DH\"")), QStringLiteral("0571-88886666"));
    EXPECT_EQ(GetPrintValue(&m_master, &m_lines, 0, QStringLiteral("BM_WLDW.\"DH\""), kTitle, 0),
              kUnknownPrintVariable);
}

// Loose units are what is left after whole cases, so 27.5 gives 2 and 3.5, and -27 gives -2 and
// -3, both parts keeping the sign of the quantity.
TEST_P(PrintValuesTest, CasesAndLooseUnitsOfALine)
{
    struct Case
    {
        double quantity;
        double cases;
        double units;
    };
    // 12 per case; a return's negative quantity is cut toward zero too.
    for (const Case& c : {Case{27, 2, 3}, Case{27.5, 2, 3.5}, Case{12, 1, 0}, Case{11, 0, 11}, Case{-27, -2, -3}}) {
        SCOPED_TRACE(c.quantity);
        // Overwrites the quantity of the first line, product P001, whose 12 units per case come
        // from BM_SP. The split is worked out anew from the line on each call.
        m_lines.setValue(0, QStringLiteral("SL"), c.quantity);
        const foundation::CasesAndUnits split = foundation::LineCasesAndUnits(m_lines, 0);
        EXPECT_DOUBLE_EQ(split.cases, c.cases);
        EXPECT_DOUBLE_EQ(split.units, c.units);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintValuesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
