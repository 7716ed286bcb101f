// Document numbering on both engines: drawing and committing serials in GG_LSH, the refusals of
// numbers that would wrap or not fit, and stepping to the prior and next document within scope.

#include "administration/account_set_creation.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/numbering.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <optional>

using foundation::CatalogueColumn;
using foundation::DbKind;
using foundation::NeighbourDirection;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kCaption = QStringLiteral("提示");
// Working date 6 March 2015, operator 01, second account set of the list on SQLite.
const QString kToday = QStringLiteral("1503060120");
// The same operator and account set one day earlier: 150305, then 01, then 20.
const QString kYesterday = QStringLiteral("1503050120");

// Completes today's prefix with a serial, so today("0001") is 15030601200001, 14 characters long.
// The serial is text, which lets a test pass letters too.
QString today(const char* serial)
{
    return kToday + QLatin1String(serial);
}

// Describes one column. A key column is the one that does not allow null, and a width of 0 is
// passed for types that have none.
CatalogueColumn column(const char* name, const char* type, int width, bool key = false)
{
    CatalogueColumn c;
    c.name = QLatin1String(name);
    c.type = QLatin1String(type);
    c.width = width;
    c.allowNull = !key;
    return c;
}

// Runs each test once per database engine. The fixture builds three small document tables beside
// the catalogue and the serial table, and sets the operator from whom the numbers are composed.
class NumberingTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // When the tables could not be set up there is nothing to fill, so the statements below
        // must not run.
        if (!setUpTables({"GG_LSH", "GG_TB_MX"}))
            return;
        // Small document masters: receipts (warehouse CKBM), transfers (issuing warehouse DCCKBM) and
        // a type without a warehouse.
        createMaster(QStringLiteral("RKD_ZB"), "CKBM");
        createMaster(QStringLiteral("DBD_ZB"), "DCCKBM");
        createMaster(QStringLiteral("ZZD_ZB"), nullptr);
        // Records the same width of 20 that the real ID columns have. The width test later
        // overrides it for receipts.
        for (const char* table : {"RKD_ZB", "DBD_ZB", "ZZD_ZB"})
            setIdWidth(QLatin1String(table), 20);

        // These values make up the number: working date, operator code and account set part, which
        // give the 1503060120 in kToday.
        auto& c = m_module.context();
        c.loginName = QStringLiteral("zhang");
        c.operatorCode = QStringLiteral("01");
        c.operatorName = QStringLiteral("张三");
        c.accountSetPart = QStringLiteral("20");
        c.workingDate = QDate(2015, 3, 6);
        // Warehouse 03 is left out on purpose, so that documents there can serve as ones the
        // operator must not reach.
        c.warehouseScope = QStringLiteral("'01','02'");
    }

    // A null warehouseField leaves the column out, giving the kind of document that has no
    // warehouse to filter by.
    void createMaster(const QString& table, const char* warehouseField)
    {
        QList<CatalogueColumn> columns{column("ID", "varchar", 20, true), column("RQ", "datetime", 0),
                                       column("ZDR", "varchar", 10), column("SH", "varchar", 1)};
        if (warehouseField)
            columns << column(warehouseField, "varchar", 10);
        // The statement is generated for the dialect of the current engine, so one column list
        // serves both.
        db().exec(administration::createTableStatement(table, columns, db().dialect()));
    }

    /// The `ID` width of a master in the catalogue copy; 0 removes the row.
    void setIdWidth(const QString& table, int width)
    {
        // Deleting first makes repeated calls leave a single row per table, so the last width
        // given is the one that counts.
        db().exec(QStringLiteral("delete from GG_TB_MX where TableName=:t"), {{"t", table}});
        if (width > 0)
            db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX,KD) values (:t,10,'ID','varchar',:kd)"),
                      {{"t", table}, {"kd", width}});
    }

    // The id must start with a yyMMdd date, because the document date is taken from it:
    // 1503060120… becomes 2015-03-06, 9:30.
    void addDocument(const QString& table, const QString& id, const QString& maker, const QString& warehouse = {})
    {
        const QDate day = QDate::fromString(QStringLiteral("20") + id.left(6), QStringLiteral("yyyyMMdd"));
        foundation::Params params{{"id", id}, {"rq", QDateTime(day, QTime(9, 30))}, {"zdr", maker}};
        QString sql =
            QStringLiteral("insert into ") + table + QStringLiteral(" (ID,RQ,ZDR,SH) values (:id,:rq,:zdr,'F')");
        if (!warehouse.isEmpty()) {
            // Transfers keep their warehouse in a differently named column. A table made without a
            // warehouse column has to be called without this argument, since the insert would name
            // a column it lacks.
            const QString field = table == u"DBD_ZB" ? QStringLiteral("DCCKBM") : QStringLiteral("CKBM");
            sql = QStringLiteral("insert into ") + table + QStringLiteral(" (ID,RQ,ZDR,SH,") + field +
                  QStringLiteral(") values (:id,:rq,:zdr,'F',:ck)");
            params << foundation::Param("ck", warehouse);
        }
        db().exec(sql, params);
    }

    // The day is written as yyyyMMdd, two digits longer than the date inside a document number.
    void storeSerial(const char* operatorCode, const char* type, const char* day, int serial)
    {
        db().exec(QStringLiteral("insert into GG_LSH (YGBM,DJLX,RQ,LSH) values (:yg,:lx,:rq,:lsh)"),
                  {{"yg", QLatin1String(operatorCode)},
                   {"lx", QLatin1String(type)},
                   {"rq", QLatin1String(day)},
                   {"lsh", serial}});
    }

    /// Every GG_LSH row as "YGBM|DJLX|RQ|LSH", sorted.
    QStringList serialRows()
    {
        // The dialect's text order is appended to each sort key, so that both engines return the
        // rows in the same sequence and one expected list fits both.
        return testing_support::storedRows(
            db(), QStringLiteral("select YGBM,DJLX,RQ,LSH from GG_LSH order by YGBM%1,DJLX%1,RQ%1")
                      .arg(db().dialect().textOrder()));
    }

    ScriptedPrompter m_prompter;
    // Declared after the prompter it refers to, and so destroyed before it.
    ScopedPrompter m_scoped{m_prompter};
};

// A draw is a look ahead: it returns the stored serial plus one without storing it. Drawing twice
// therefore repeats a number, and just the commit moves the serial on.
TEST_P(NumberingTest, DrawsRepeatUntilSavedAndSavingAdvancesTheSerial)
{
    // The three seeds differ in one respect each from what the first draw may clear: this one is
    // the operator's own earlier day, the next is another type, the last another operator.
    storeSerial("01", "RKD", "20150305", 42);
    storeSerial("01", "XSD", "20150305", 3);
    storeSerial("02", "RKD", "20150306", 5);

    // The first draw of the day starts the day's row at 0 and clears the operator's earlier days
    // of that type only.
    EXPECT_EQ(foundation::GetNextDocumentNo(QStringLiteral("RKD")), today("0001"));
    EXPECT_EQ(foundation::GetNextDocumentNo(QStringLiteral("RKD")), today("0001"));
    // The day's row still holds 0 after two draws, and the rows of the other type and the other
    // operator are untouched.
    EXPECT_EQ(serialRows(), (QStringList{QStringLiteral("01|RKD|20150306|0"), QStringLiteral("01|XSD|20150305|3"),
                                         QStringLiteral("02|RKD|20150306|5")}));

    // Commits 0007 although 0001 was drawn, as if the number had been typed by hand. The next draw
    // continues from the committed one.
    foundation::CommitDocumentNo(QStringLiteral("RKD"), today("0007"));
    EXPECT_EQ(foundation::GetNextDocumentNo(QStringLiteral("RKD")), today("0008"));
    EXPECT_EQ(foundation::GetNextDocumentNo(QStringLiteral("RKD")), today("0008"));
    EXPECT_EQ(serialRows().first(), QStringLiteral("01|RKD|20150306|7"));
}

TEST_P(NumberingTest, CommitKeepsTheHighestNumericSerialOfTheWorkingDay)
{
    // Each row gives the stored serial, the committed number and the serial expected afterwards.
    // With 12 stored, committing 0003 leaves 12, and the next draw is 0013.
    const struct
    {
        const char* name;
        std::optional<int> stored; ///< today's row; none when absent
        QString number;
        // Empty means that no row may exist afterwards: a commit raises the row of the day but
        // does not create one.
        std::optional<int> expected;
    } cases[] = {
        {"first save", 0, today("0007"), 7},
        {"higher serial", 7, today("0012"), 12},
        // A hand-typed lower number must not let the next draws run into the saved 0008 … 0012.
        {"lower serial keeps the stored one", 12, today("0003"), 12},
        {"non-numeric serial", 7, today("ABCD"), 7},
        {"number of another day counts for the working day", 7, kYesterday + QStringLiteral("0009"), 9},
        {"no row of the working day", std::nullopt, today("0005"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left behind, above all the serial raised by its commit.
        db().exec(QStringLiteral("delete from GG_LSH"));
        if (c.stored)
            storeSerial("01", "RKD", "20150306", *c.stored);
        foundation::CommitDocumentNo(QStringLiteral("RKD"), c.number);
        const QVariant stored = db().scalar(QStringLiteral("select LSH from GG_LSH where YGBM='01' and DJLX='RKD'"));
        if (!c.expected) {
            EXPECT_TRUE(stored.isNull());
            // Skips the draw in this case, because the first draw of a day creates the row whose
            // absence was just checked.
            continue;
        }
        EXPECT_EQ(stored.toInt(), *c.expected);
        EXPECT_EQ(foundation::GetNextDocumentNo(QStringLiteral("RKD")),
                  kToday + QStringLiteral("%1").arg(*c.expected + 1, 4, 10, QLatin1Char('0')));
    }
}

// Covers both reasons for refusing a number: the four-digit serial is used up, or the composed
// number is longer than the ID column. Either way the operator gets a message and an empty number.
TEST_P(NumberingTest, DrawRefusesASerialPast9999AndANumberWiderThanTheIdColumn)
{
    const QString pastLast = QStringLiteral("今天该类单据的流水号已用到9999，不能再新增单据！");
    // Builds the expected message from the length of the new number and the permitted width.
    const auto tooWide = [](int length, int width) {
        return QStringLiteral("新单号有%1位，超过了单号允许的%2位，不能新增单据！\n\n请缩短操作员编码后再试。")
            .arg(length)
            .arg(width);
    };
    // The length is 6 for the date, plus operator code, account set part and 4 for the serial.
    // Codes 0001 and 20 give 6 + 4 + 2 + 4 = 16, which just fits the default of 16; with 103 it
    // becomes 17 and is refused unless the catalogue allows 20.
    const struct
    {
        const char* name;
        const char* operatorCode;
        const char* accountSetPart;
        int idWidth; ///< `KD` in the catalogue copy; 0 for no row
        std::optional<int> stored;
        QString expected;
        QString message;
    } cases[] = {
        {"last serial of the day", "01", "20", 20, 9998, today("9999"), {}},
        {"past the last serial", "01", "20", 20, 9999, {}, pastLast},
        {"exactly the default width", "0001", "20", 0, std::nullopt, QStringLiteral("1503060001200001"), {}},
        {"wider than the default width", "0001", "103", 0, std::nullopt, {}, tooWide(17, 16)},
        {"a wider ID column takes it", "0001", "103", 20, std::nullopt, QStringLiteral("15030600011030001"), {}},
        {"wider than a narrow ID column", "01", "20", 12, 5, {}, tooWide(14, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_module.context().operatorCode = QLatin1String(c.operatorCode);
        m_module.context().accountSetPart = QLatin1String(c.accountSetPart);
        setIdWidth(QStringLiteral("RKD_ZB"), c.idWidth);
        db().exec(QStringLiteral("delete from GG_LSH"));
        if (c.stored)
            storeSerial(c.operatorCode, "RKD", "20150306", *c.stored);
        // Taken before the draw, so that a refusal can be shown to leave the serial table as it
        // was, including not adding a row for the day.
        const QStringList before = serialRows();
        if (!c.message.isEmpty())
            m_prompter.expectMessage(kCaption, c.message);

        EXPECT_EQ(foundation::GetNextDocumentNo(QStringLiteral("RKD")), c.expected);
        // Checked in each round, so a message that failed to appear is reported under the name of
        // its own case.
        m_prompter.verifyAllUsed();
        if (c.expected.isEmpty()) {
            EXPECT_EQ(serialRows(), before);
        }
    }
    // Three of the six rows are refusals. A total of three shows that the accepted rows brought up
    // no message.
    EXPECT_EQ(m_prompter.messages().size(), 3);
}

// Receipts differ in maker, warehouse and day, so that each filter has something to skip. Own
// documents within scope are 0001, 0003 and 0012; 0005 has another maker and 0008 lies in
// warehouse 03.
TEST_P(NumberingTest, NeighbourStepsThroughSavedDocumentsInScopeAndBeyond)
{
    addDocument(QStringLiteral("RKD_ZB"), kYesterday + QStringLiteral("0004"), QStringLiteral("李四"), "01");
    addDocument(QStringLiteral("RKD_ZB"), today("0001"), QStringLiteral("张三"), "01");
    addDocument(QStringLiteral("RKD_ZB"), today("0003"), QStringLiteral("张三"), "01");
    addDocument(QStringLiteral("RKD_ZB"), today("0005"), QStringLiteral("李四"), "01");
    addDocument(QStringLiteral("RKD_ZB"), today("0008"), QStringLiteral("张三"), "03");
    addDocument(QStringLiteral("RKD_ZB"), today("0012"), QStringLiteral("张三"), "02");
    // Transfers by issuing warehouse: 0001 leaves from warehouse 03, outside the scope.
    addDocument(QStringLiteral("DBD_ZB"), today("0001"), QStringLiteral("张三"), "03");
    // The first transfer that the operator may reach. Stepping forward from yesterday must pass
    // over 0001 and stop here.
    addDocument(QStringLiteral("DBD_ZB"), today("0002"), QStringLiteral("张三"), "01");
    addDocument(QStringLiteral("ZZD_ZB"), today("0001"), QStringLiteral("张三"));
    addDocument(QStringLiteral("ZZD_ZB"), today("0002"), QStringLiteral("张三"));

    constexpr auto prior = NeighbourDirection::Prior;
    constexpr auto next = NeighbourDirection::Next;
    const QString yesterday4 = kYesterday + QStringLiteral("0004");
    // When no saved document lies ahead, the result is a number still to be used: 0012 leads to
    // 0013, 9999 wraps to 0001, and going back from 0001 wraps to 9999. From a number of a later
    // day or another operator, stepping on leads to the operator's own 0001 of the working day.
    const struct
    {
        const char* name;
        const char* type;
        bool seesAll; ///< holds `SEE_ALL_DJ`
        QString current;
        NeighbourDirection direction;
        QString expected;
        // In this case the number passed in comes back unchanged, so the caller stays on the
        // document it has.
        bool nothingBefore = false; ///< the "nothing before" message is shown
    } cases[] = {
        {"next own document", "RKD", false, today("0001"), next, today("0003")},
        {"skips other makers and warehouses", "RKD", false, today("0003"), next, today("0012")},
        {"prior skips them too", "RKD", false, today("0012"), prior, today("0003")},
        {"every maker with the right", "RKD", true, today("0003"), next, today("0005")},
        {"next past the last saved", "RKD", false, today("0012"), next, today("0013")},
        {"next from 9999 wraps", "RKD", false, today("9999"), next, today("0001")},
        {"prior from 0001 wraps", "RKD", false, today("0001"), prior, today("9999")},
        {"prior across days", "RKD", true, today("0001"), prior, yesterday4},
        {"next across days", "RKD", true, yesterday4, next, today("0001")},
        {"next from a later day", "RKD", false, QStringLiteral("15030701200001"), next, today("0001")},
        {"next from another operator", "RKD", false, QStringLiteral("15030602200007"), next, today("0001")},
        {"prior from the first of another day", "RKD", true, yesterday4, prior, yesterday4, true},
        {"non-numeric serial starts over", "RKD", false, today("ABCD"), next, today("0001")},
        {"empty number, next", "RKD", true, QString(), next, QString()},
        {"empty number, prior", "RKD", true, QString(), prior, QString()},
        {"transfer by issuing warehouse", "DBD", false, yesterday4, next, today("0002")},
        {"type without warehouse", "ZZD", false, today("0001"), next, today("0002")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, in both directions, so that a right granted for one case does
        // not carry over to the next.
        m_module.context().otherRights = c.seesAll ? QStringLiteral("'SEE_ALL_DJ'") : QString();
        if (c.nothingBefore)
            m_prompter.expectMessage(kCaption, QStringLiteral("不好意思，前面已经没有单据了！"));
        EXPECT_EQ(foundation::NeighbourDocumentId(QLatin1String(c.type), c.current, c.direction), c.expected);
        m_prompter.verifyAllUsed();
    }
    // A single message over all the rows: an empty number and a wrapped serial pass without one.
    EXPECT_EQ(m_prompter.messages().size(), 1);
}

// The type code becomes part of a table name, which cannot be bound as a parameter, so a code of
// any other shape has to be rejected with an error.
TEST_P(NumberingTest, NeighbourRefusesATypeCodeThatIsNoTableName)
{
    // Refused by the check itself, before any statement: a trailing line break included.
    for (const char* type : {"RKD_ZB where 1=1 --", "RKD\n"}) {
        try {
            foundation::NeighbourDocumentId(QString::fromLatin1(type), today("0001"), NeighbourDirection::Next);
            // Reached just when no exception was thrown. It makes silent acceptance a failure,
            // since the checks in the catch block would then never run.
            ADD_FAILURE() << type;
        } catch (const foundation::DbError& e) {
            // The message repeats the code as it was given, line break included.
            EXPECT_EQ(e.message(), QStringLiteral("单据类型[%1]无效！").arg(QString::fromLatin1(type))) << type;
        }
    }
}

// Runs the whole suite on both engines, so a statement that works on one alone shows up under the
// name of the other.
INSTANTIATE_TEST_SUITE_P(Engines, NumberingTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
