// DataSet on both engines: editing by field name, filter, sort, and all-or-nothing batch writes.

#include "foundation/core/rounding.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/db_error.h"
#include "tests/support/test_folder.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using foundation::Database;
using foundation::DataSet;
using foundation::DbError;
using foundation::DbKind;
using testing_support::TestDatabase;

namespace {

// Checks on SQLite and PostgreSQL how DataSet edits rows in memory and writes them back. A test
// opens a query on MX, or on a table of its own, names the table to write with setUpdateTable,
// edits rows by field name and calls applyUpdates. The outcome is read by separate queries, often
// through stored(), so it shows what the database holds and not what the set believes. For writes
// that must fail, the rows are compared with a copy taken beforehand, because a failed batch may
// leave no trace.
class DataSetTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        // Has to come first: db() dereferences the database pointer held by m_test, and the next
        // statement already uses it.
        REQUIRE_ENGINE(m_test);
        // The key over ID and XH lets the tests below provoke a failing insert by repeating a
        // number under D1.
        db().exec(QStringLiteral("create table MX (ID varchar(20) not null, XH integer not null, SPMC varchar(10), "
                                 "SL numeric(18,4), BZ varchar(100), constraint MX_INDEX primary key(ID,XH))"));
        // Gives SL the values 1.5, 3 and 4.5 and leaves BZ null.
        for (int i = 1; i <= 3; ++i)
            db().exec(QStringLiteral("insert into MX (ID,XH,SPMC,SL) values ('D1',:xh,:mc,:sl)"),
                      {{"xh", i}, {"mc", QStringLiteral("商品%1").arg(i)}, {"sl", i * 1.5}});
    }
    Database& db() { return *m_test.db(); }
    // Turns each row into one line of text in key order. A null BZ reads as empty and a null SL as
    // 0. BZ is filled in last, so a percent sign in its text cannot be taken for a place marker by
    // a later arg().
    QStringList stored()
    {
        QStringList rows;
        QSqlQuery q = db().exec(QStringLiteral("select ID,XH,SPMC,SL,BZ from MX order by ID,XH"));
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4/%5")
                        .arg(q.value(0).toString())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toString())
                        .arg(q.value(3).toDouble())
                        .arg(q.value(4).toString());
        return rows;
    }

    // GoogleTest builds a new fixture object for each test, so a test gets its own TestDatabase
    // for the engine it runs on.
    TestDatabase m_test{GetParam()};
};

TEST_P(DataSetTest, EditsAreWrittenAsOneBatch)
{
    DataSet set;
    set.open(db(), QStringLiteral("select * from MX where ID=:id order by XH"), {{"id", QStringLiteral("D1")}});
    set.setUpdateTable(QStringLiteral("MX"));
    ASSERT_EQ(set.rowCount(), 3);
    // Field names are found whatever their case (PostgreSQL folds them to lower case).
    EXPECT_EQ(set.value(0, QStringLiteral("spmc")).toString(), QStringLiteral("商品1"));
    EXPECT_EQ(set.value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("商品1"));
    EXPECT_FALSE(set.hasPendingChanges());

    // The quote, percent sign and semicolon must arrive as plain text, whatever way the statement
    // is put together.
    set.setValue(1, QStringLiteral("BZ"), QStringLiteral("it's 50% off; ok"));
    set.remove(2);
    // Keep the row number that append returns: the removal just before has already shifted the
    // count.
    const int added = set.append();
    set.setValue(added, QStringLiteral("ID"), QStringLiteral("D1"));
    set.setValue(added, QStringLiteral("XH"), 4);
    set.setValue(added, QStringLiteral("SPMC"), QStringLiteral("新"));
    // Setting values on a new row leaves it Inserted; only a row read from the database becomes
    // Modified.
    EXPECT_EQ(set.rowState(added), DataSet::RowState::Inserted);
    EXPECT_EQ(set.rowState(1), DataSet::RowState::Modified);
    EXPECT_TRUE(set.hasPendingChanges());

    set.applyUpdates(db());
    EXPECT_FALSE(set.hasPendingChanges());
    // Row 3 is gone, row 2 has its note, and the new row shows 0 for the SL that was never set.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("D1/1/商品1/1.5/"), QStringLiteral("D1/2/商品2/3/it's 50% off; ok"),
                                     QStringLiteral("D1/4/新/0/")}));
}

TEST_P(DataSetTest, FailureOnTheLastRowLeavesTheDatabaseUnchanged)
{
    // Taken before any edit, as the state the failed batch has to leave behind.
    const QStringList before = stored();
    DataSet set;
    set.open(db(), QStringLiteral("select * from MX order by XH"));
    set.setUpdateTable(QStringLiteral("MX"));
    // The batch mixes an update, a delete and two good inserts with a last insert that fails, so
    // everything that went well before has to be undone too.
    set.setValue(0, QStringLiteral("SPMC"), QStringLiteral("改"));
    set.remove(1);
    for (int xh : {10, 11, 3}) { // the last one repeats a stored key
        const int row = set.append();
        set.setValue(row, QStringLiteral("ID"), QStringLiteral("D1"));
        set.setValue(row, QStringLiteral("XH"), xh);
    }
    EXPECT_THROW(set.applyUpdates(db()), DbError);
    EXPECT_EQ(stored(), before);
    // The clerk's edits are still there to correct and save again.
    EXPECT_TRUE(set.hasPendingChanges());
    EXPECT_EQ(set.value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("改"));
    // The failing row is still the last one in the set. Once it has a free number, the same set
    // can be saved without repeating the other edits.
    set.setValue(set.rowCount() - 1, QStringLiteral("XH"), 12);
    set.applyUpdates(db());
    // Three stored rows, less the removed one, plus three new ones make 5.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from MX")).toInt(), 5);
}

TEST_P(DataSetTest, ManyNewRowsAreWrittenInChunksInTheirOrder)
{
    DataSet set;
    set.open(db(), QStringLiteral("select * from MX order by XH"));
    set.setUpdateTable(QStringLiteral("MX"));
    set.remove(2); // its key comes back among the new rows: the delete goes first
    // Adds one new row. Without a note BZ is never set, so such rows carry four columns and those
    // with a note five, which decides how many fit into a chunk: 225 × 4 and 180 × 5 are both 900
    // values.
    auto add = [&](int xh, bool withNote) {
        const int row = set.append();
        set.setValue(row, QStringLiteral("ID"), QStringLiteral("D1"));
        set.setValue(row, QStringLiteral("XH"), xh);
        set.setValue(row, QStringLiteral("SPMC"), QStringLiteral("新%1").arg(xh));
        set.setValue(row, QStringLiteral("SL"), xh / 4.0);
        if (withNote)
            set.setValue(row, QStringLiteral("BZ"), QStringLiteral("注%1").arg(xh));
    };
    // Four columns: two full chunks of 225 rows and 50 more; then a stored row changed between the
    // runs; then five columns: one chunk of 180 and 20 more.
    add(3, false);
    // Numbers 10 to 508 are 499 rows; with XH 3 before them the first run has 500, that is 225 +
    // 225 + 50.
    for (int xh = 10; xh < 509; ++xh)
        add(xh, false);
    set.setValue(0, QStringLiteral("BZ"), QStringLiteral("改"));
    for (int xh = 1000; xh < 1200; ++xh)
        add(xh, true);
    set.applyUpdates(db());

    // Two stored rows remain after the removal, and the runs of 500 and 200 join them.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from MX")).toInt(), 2 + 500 + 200);
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 702);
    EXPECT_EQ(rows.at(0), QStringLiteral("D1/1/商品1/1.5/改"));
    EXPECT_EQ(rows.at(2), QStringLiteral("D1/3/新3/0.75/"));
    // These numbers lie around chunk edges and run ends. XH 3 is the first new row and 10 the
    // second, so 234 is the 226th and opens the second chunk; 1179 is the 180th row of the other
    // run and 1180 opens its last chunk.
    for (const int xh : {234, 235, 236, 508, 1000, 1179, 1180, 1199}) {
        const bool withNote = xh >= 1000;
        // Position in key order: 1, 2 and 3 take places 0 to 2, so 10 is at 3 and 508 at 501, and
        // 1000 follows at 502.
        const int index = withNote ? 502 + xh - 1000 : 3 + xh - 10;
        EXPECT_EQ(rows.at(index), QStringLiteral("D1/%1/新%1/%2/%3")
                                      .arg(xh)
                                      .arg(xh / 4.0)
                                      .arg(withNote ? QStringLiteral("注%1").arg(xh) : QString()));
    }
    EXPECT_FALSE(set.hasPendingChanges());
}

TEST_P(DataSetTest, FailureInsideAChunkOfNewRowsLeavesTheDatabaseUnchanged)
{
    const QStringList before = stored();
    DataSet set;
    set.open(db(), QStringLiteral("select * from MX order by XH"));
    set.setUpdateTable(QStringLiteral("MX"));
    // A change to a stored row is part of the batch, so the failure among the inserts must undo an
    // update as well.
    set.setValue(0, QStringLiteral("SPMC"), QStringLiteral("改"));
    for (int i = 0; i < 300; ++i) { // the second chunk repeats a stored key
        const int row = set.append();
        set.setValue(row, QStringLiteral("ID"), QStringLiteral("D1"));
        // The 251st of 300 new rows takes XH 2, the key of a stored row, so the failure comes
        // after many good rows.
        set.setValue(row, QStringLiteral("XH"), i == 250 ? 2 : 10 + i);
        set.setValue(row, QStringLiteral("SL"), i);
    }
    EXPECT_THROW(set.applyUpdates(db()), DbError);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(set.hasPendingChanges());
}

TEST_P(DataSetTest, ChangedStoredRowIsNotOverwritten)
{
    DataSet set;
    set.open(db(), QStringLiteral("select * from MX order by XH"));
    set.setUpdateTable(QStringLiteral("MX"));
    // The row disappears after the set has read it. The update then finds nothing to change, and
    // this must be reported instead of passing for a successful save.
    db().exec(QStringLiteral("delete from MX where XH=1"));
    set.setValue(0, QStringLiteral("BZ"), QStringLiteral("x"));
    EXPECT_THROW(set.applyUpdates(db()), DbError);
}

TEST_P(DataSetTest, CatalogueChecksWidthsAndRoundsNumbers)
{
    foundation::Catalogue catalogue;
    foundation::CatalogueTable table;
    table.id = QStringLiteral("00001");
    table.tableName = QStringLiteral("MX");
    // Builds one column description. Key columns are the ones that may not be null, and the
    // comment is the name used in messages to the user.
    auto column = [](const char* name, const char* type, int width, int decimals, bool key, const char* comment) {
        foundation::CatalogueColumn c;
        c.name = QString::fromLatin1(name);
        c.type = QString::fromLatin1(type);
        c.width = width;
        c.decimals = decimals;
        c.allowNull = !key;
        c.comment = QString::fromUtf8(comment);
        return c;
    };
    table.columns = {column("ID", "varchar", 20, 0, true, ""), column("XH", "int", 0, 0, true, ""),
                     column("SPMC", "varchar", 10, 0, false, "商品名称"), column("SL", "numeric", 18, 4, false, "数量"),
                     column("BZ", "varchar", 100, 0, false, "")};
    catalogue.addTable(table);

    DataSet set;
    // The set is given a pointer, so the catalogue is declared first and outlives it.
    set.setCatalogue(&catalogue);
    set.open(db(), QStringLiteral("select * from MX order by XH"));
    set.setUpdateTable(QStringLiteral("MX"));
    // Eleven characters for a width of 10. The ten characters stored further down pass, although
    // they take 30 bytes in UTF-8: the width counts characters.
    set.setValue(0, QStringLiteral("SPMC"), QStringLiteral("一二三四五六七八九十一"));
    try {
        set.applyUpdates(db());
        FAIL() << "no error";
    } catch (const DbError& e) {
        // The message names the column by its catalogue comment, 商品名称, and not by the field name
        // SPMC.
        EXPECT_EQ(e.message(), QStringLiteral("[商品名称]的值[一二三四五六七八九十一]超出允许范围！"));
    }
    set.setValue(0, QStringLiteral("SPMC"), QStringLiteral("一二三四五六七八九十"));
    // Rounded to the four decimals of the catalogue, 2.123456 becomes 2.1235. SQLite does not
    // enforce the scale of a numeric column, so the rounding has to happen before the write.
    set.setValue(0, QStringLiteral("SL"), 2.123456);
    set.applyUpdates(db());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select SL from MX where XH=1")).toDouble(), 2.1235);
}

TEST_P(DataSetTest, NumbersAreCheckedAgainstTheirRoomAsRounded)
{
    // A numeric(12,2) column holds 10 integer digits; what is checked is the value as stored.
    db().exec(QStringLiteral("create table PZ (ID varchar(20) not null, JFJE numeric(12,2), "
                             "constraint PZ_INDEX primary key(ID))"));
    db().exec(QStringLiteral("insert into PZ (ID) values ('P1')"));
    foundation::Catalogue catalogue;
    foundation::CatalogueTable table;
    table.id = QStringLiteral("00001");
    table.tableName = QStringLiteral("PZ");
    foundation::CatalogueColumn id;
    id.name = QStringLiteral("ID");
    id.type = QStringLiteral("varchar");
    id.width = 20;
    foundation::CatalogueColumn amount;
    amount.name = QStringLiteral("JFJE");
    amount.type = QStringLiteral("numeric");
    // Width 12 counts all digits, including the 2 decimals, which leaves 10 before the point.
    amount.width = 12;
    amount.decimals = 2;
    amount.comment = QStringLiteral("借方金额");
    table.columns = {id, amount};
    catalogue.addTable(table);

    struct Case
    {
        double value;
        QString refusal; // empty: stored
        double stored;
    };
    // 9999999999.996 rounds up to 10000000000.00, which has 11 integer digits and is refused,
    // while 9999999999.994 rounds down to 9999999999.99 and fits. The minus sign takes no digit,
    // and the message shows the rounded value written out in full.
    const Case cases[] = {
        {9999999999.996, QStringLiteral("[借方金额]的值[10000000000]超出允许范围！"), 0},
        {-9999999999.996, QStringLiteral("[借方金额]的值[-10000000000]超出允许范围！"), 0},
        {9999999999.994, QString(), 9999999999.99},
        {-9999999999.99, QString(), -9999999999.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.value, 'f', 3).toStdString());
        // A new set for each case, so a refused edit does not stay pending and spoil the next one.
        DataSet set;
        set.setCatalogue(&catalogue);
        set.open(db(), QStringLiteral("select * from PZ"));
        set.setUpdateTable(QStringLiteral("PZ"));
        set.setValue(0, QStringLiteral("JFJE"), c.value);
        if (c.refusal.isEmpty()) {
            set.applyUpdates(db());
            EXPECT_EQ(db().scalar(QStringLiteral("select JFJE from PZ")).toDouble(), c.stored);
            continue;
        }
        try {
            set.applyUpdates(db());
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "stored";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
}

TEST_P(DataSetTest, RoundedAmountReadsBackAsItWasWritten)
{
    // 0.35 at 50% with three price decimals: the rounding gives the double nearest to 0.175 (175 / 1000,
    // not 175 × 0.001 = 0.17500000000000002), so a save and read-back changes nothing.
    const double amount = foundation::RoundDecimals(3, std::nullopt, 0.35 * 50 / 100);
    // Compared exactly on purpose, since a tolerance would hide the very difference this test is
    // about.
    EXPECT_EQ(amount, 0.175);
    DataSet set;
    set.open(db(), QStringLiteral("select * from MX where XH=1"));
    set.setUpdateTable(QStringLiteral("MX"));
    set.setValue(0, QStringLiteral("SL"), amount);
    set.applyUpdates(db());
    // Opened again so that the value comes from the database and not from the edit still held in
    // the set.
    set.open(db(), QStringLiteral("select * from MX where XH=1"));
    EXPECT_EQ(set.value(0, QStringLiteral("SL")).toDouble(), amount);
    // Rounding the value a second time must not move it.
    EXPECT_EQ(foundation::RoundDecimals(3, std::nullopt, set.value(0, QStringLiteral("SL")).toDouble()), amount);
}

TEST_P(DataSetTest, FilterSortLocateAndModel)
{
    DataSet set;
    // The query has no order of its own, so the order checked below comes from sort().
    set.open(db(), QStringLiteral("select * from MX"));
    foundation::DataSetModel model(&set);
    // Watches the model during all the calls that follow and aborts if a sort, filter, append or
    // removal is announced wrongly to views.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    set.sort(QStringLiteral("SL"), Qt::DescendingOrder);
    EXPECT_EQ(set.value(0, QStringLiteral("XH")).toInt(), 3);
    // Descending SL puts the rows in the order 3, 2, 1, so 商品2 is at position 1. The result is a
    // position in the current order, and the field name may be in either case.
    EXPECT_EQ(set.locate(QStringLiteral("spmc"), QStringLiteral("商品2")), 1);
    // Only 3 and 1.5 are below 4, so the row with XH 3 drops out. locate then no longer finds it
    // and returns -1.
    set.setFilter([](const foundation::RowRef& r) { return r.value(QStringLiteral("SL")).toDouble() < 4; });
    EXPECT_EQ(set.rowCount(), 2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(set.locate(QStringLiteral("XH"), 3), -1);
    model.setData(model.index(0, set.fieldIndex(QStringLiteral("BZ"))), QStringLiteral("m"));
    EXPECT_EQ(set.value(0, QStringLiteral("BZ")).toString(), QStringLiteral("m"));
    // The new row is counted although a filter is set; its empty SL reads as 0, which is below 4.
    set.append();
    EXPECT_EQ(model.rowCount(), 3);
    set.remove(0);
    set.clearFilter();
    // Three stored rows and a new one, less the removed one, with the filtered row visible again.
    EXPECT_EQ(set.rowCount(), 3);
    // Also three rows, but different ones: the new row is dropped and the removed one comes back.
    set.cancelUpdates();
    EXPECT_EQ(set.rowCount(), 3);
    EXPECT_FALSE(set.hasPendingChanges());
}

TEST_P(DataSetTest, NamesPastedIntoStatementsMustBePlainIdentifiers)
{
    // The update table and key fields go into the write statements, the table also into the driver's
    // catalogue queries: a name with anything after it is refused before any statement runs.
    const struct
    {
        // The line break at the end is a case of its own, because $ in a regular expression also
        // matches just before a final one. The last case has a plain table name and a bad key
        // field, so both are checked.
        const char* table;
        QStringList keys;
    } cases[] = {{"MX\n", {QStringLiteral("ID"), QStringLiteral("XH")}},
                 {"MX where 1=1", {}},
                 {"MX", {QStringLiteral("ID"), QStringLiteral("XH;delete from MX")}}};
    const QStringList before = stored();
    for (const auto& c : cases) {
        DataSet set;
        set.open(db(), QStringLiteral("select * from MX order by ID,XH"));
        set.setUpdateTable(QString::fromLatin1(c.table), c.keys);
        // Without an edit there would be nothing to write, and the names might never be looked at.
        set.setValue(0, QStringLiteral("BZ"), QStringLiteral("x"));
        try {
            set.applyUpdates(db());
            ADD_FAILURE() << c.table;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("不合法"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(stored(), before);
    // columnNames refuses such names by itself, without a DataSet in between.
    for (const char* table : {"MX\n", "MX where 1=1", "MX;drop table MX"})
        EXPECT_THROW(db().columnNames(QString::fromLatin1(table)), DbError) << table;
    EXPECT_TRUE(db().hasTable(QStringLiteral("MX")));
}

// Runs every test above once per engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DataSetTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
