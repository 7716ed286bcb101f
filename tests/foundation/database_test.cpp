// The data layer on both engines: types, bound values, dialect fragments, transactions.

#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "tests/support/test_folder.h"

#include <QDateTime>
#include <QSqlQuery>

#include <gtest/gtest.h>

using foundation::Database;
using foundation::DbError;
using foundation::DbKind;
using testing_support::TestDatabase;

namespace {

// Runs each test body once on SQLite and once on PostgreSQL, so a single expectation has to hold
// for both engines. The tests create their own tables through db(), bind values by name and read
// them back with scalar() or a QSqlQuery. Where the SQL of the engines differs, the dialect object
// supplies a fragment that is spliced into the statement with arg(). A failed exec() throws
// DbError, while tryExec() returns false and can hand back the message. SetUp has to accept the
// engine before a test calls db(), which dereferences the pointer without a check.
class DatabaseTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override { REQUIRE_ENGINE(m_test); }
    Database& db() { return *m_test.db(); }

    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() already works
    // in this initialiser. A new fixture is made for each test, and with it a new TestDatabase.
    TestDatabase m_test{GetParam()};
};

TEST_P(DatabaseTest, EveryCatalogueTypeReadsBackEqual)
{
    const auto& d = db().dialect();
    // The seven types go in through one arg() call, which replaces the markers in a single pass,
    // so text inside a type is never taken for a marker. Only K is declared not null; the row of
    // nulls below depends on that.
    db().exec(QStringLiteral("create table T (K %1 not null, S %2, N %3, D %4, I %5, X %6, B %7, constraint T_INDEX "
                             "primary key(K))")
                  .arg(d.columnType(QStringLiteral("varchar"), 10, 0), d.columnType(QStringLiteral("varchar"), 50, 0),
                       d.columnType(QStringLiteral("numeric"), 18, 4), d.columnType(QStringLiteral("datetime"), 0, 0),
                       d.columnType(QStringLiteral("int"), 0, 0), d.columnType(QStringLiteral("text"), 0, 0),
                       d.columnType(QStringLiteral("image"), 0, 0)));
    // Whole seconds keep the equality check free of fractions that an engine might store
    // differently. The time also lies one second inside the upper bound of the range query at the
    // end: if it were stored as text with a T before the time, it would sort after "2026-02-28
    // 23:59:59" and the count would be 0.
    const QDateTime when(QDate(2026, 2, 28), QTime(23, 59, 58));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. Three escaped bytes, a space and six letters make 10.
    const QByteArray blob("\x00\x01\xff binary", 10);
    db().exec(QStringLiteral("insert into T (K,S,N,D,I,X,B) values (:k,:s,:n,:d,:i,:x,:b)"),
              {{"k", QStringLiteral("A1")},
               {"s", QStringLiteral("中文名称")},
               {"n", 1234.5678},
               {"d", when},
               {"i", 42},
               {"x", QStringLiteral("长文本\n第二行")},
               {"b", blob}});
    // The six columns left out become null.
    db().exec(QStringLiteral("insert into T (K) values (:k)"), {{"k", QStringLiteral("NULLS")}});

    QSqlQuery q = db().exec(QStringLiteral("select S,N,D,I,X,B from T where K=:k"), {{"k", QStringLiteral("A1")}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("中文名称"));
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1234.5678);
    // SQLite has no date-time storage class, so the driver's raw value need not be a QDateTime;
    // toDateTime turns it into one that can be compared.
    EXPECT_EQ(foundation::toDateTime(q.value(2)), when);
    EXPECT_EQ(q.value(3).toInt(), 42);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("长文本\n第二行"));
    EXPECT_EQ(q.value(5).toByteArray(), blob);

    q = db().exec(QStringLiteral("select S,N,D,I,X,B from T where K=:k"), {{"k", QStringLiteral("NULLS")}});
    ASSERT_TRUE(q.next());
    // isNull() is asked because the conversions hide a null: toInt() would give 0 and toString()
    // an empty text, just like real values.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(q.value(i).isNull()) << "column " << i;

    // Bound dates compare as date-times on both engines.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T where D between :a and :b"),
                          {{"a", QStringLiteral("2026-02-28 00:00:00")}, {"b", QStringLiteral("2026-02-28 23:59:59")}})
                  .toInt(),
              1);
}

TEST_P(DatabaseTest, ValuesWithQuotesWildcardsAndSemicolonsStayValues)
{
    // Both columns hold 40 characters because MC stores each text twice. The longest, the one with
    // the drop statement, has 20 characters and fills MC exactly; a longer sample would be refused
    // by PostgreSQL.
    db().exec(QStringLiteral("create table P (BM varchar(40) not null, MC varchar(40), constraint P_INDEX primary "
                             "key(BM))"));
    const QStringList nasty = {QStringLiteral("O'Brien"),     QStringLiteral("100%"),
                               QStringLiteral("a_b"),         QStringLiteral("x'; drop table P; --"),
                               QStringLiteral("back\\slash"), QStringLiteral("\"dq\"")};
    // MC gets the doubled text, so reading it back by BM proves that the value survived both as a
    // stored value and as a search key.
    for (const QString& v : nasty)
        db().exec(QStringLiteral("insert into P (BM,MC) values (:bm,:mc)"), {{"bm", v}, {"mc", v + v}});
    // This row and the next are decoys for the LIKE check. Without escaping, the text 100% would
    // also match 100x, and a_b would also match axb, giving a count of 2 instead of 1.
    db().exec(QStringLiteral("insert into P (BM,MC) values ('100x','plain')"));
    db().exec(QStringLiteral("insert into P (BM,MC) values ('axb','plain')"));

    for (const QString& v : nasty) {
        EXPECT_EQ(db().scalar(QStringLiteral("select MC from P where BM=:bm"), {{"bm", v}}).toString(), v + v);
        // A typed text matched with LIKE finds itself only: its wildcards are escaped.
        const QString pattern = QLatin1Char('%') + foundation::Dialect::escapeLike(v) + QLatin1Char('%');
        // Only the outer percent signs act as wildcards, since they are added after escaping. The
        // dialect's like() receives the placeholder name, not the text, so the pattern itself is
        // still bound.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from P where ") +
                                  db().dialect().like(QStringLiteral("BM"), QStringLiteral(":p")),
                              {{"p", pattern}})
                      .toInt(),
                  1)
            << v.toStdString();
    }
    // The sample holding a drop statement was stored and searched for as data, so the table is
    // still there.
    EXPECT_TRUE(db().hasTable(QStringLiteral("P")));
}

TEST_P(DatabaseTest, DialectFragmentsRunOnEveryEngine)
{
    const auto& d = db().dialect();
    // Default is a reserved word in SQL, so the column can only be created and read through
    // identifier().
    db().exec(QStringLiteral("create table F (BM varchar(10) not null, MC varchar(20), RQ %1, %2 integer, constraint "
                             "F_INDEX primary key(BM))")
                  .arg(d.columnType(QStringLiteral("datetime"), 0, 0), d.identifier(QStringLiteral("Default"))));
    db().exec(QStringLiteral("insert into F (BM,MC,RQ,%1) values ('b','Apple',:rq,1)")
                  .arg(d.identifier(QStringLiteral("Default"))),
              {{"rq", QDateTime(QDate(2025, 7, 9), QTime(8, 0))}});
    // The keys b and B have to count as different. A primary key that ignored case would refuse
    // this row as a duplicate.
    db().exec(QStringLiteral("insert into F (BM,MC,RQ) values ('B',null,null)"));
    db().exec(QStringLiteral("insert into F (BM,MC,RQ) values ('a','x',null)"));

    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='b'")
                              .arg(d.datePart(foundation::DatePart::Year, QStringLiteral("RQ"))))
                  .toInt(),
              2025);
    // Month and day are single digits here and are compared as numbers, so a fragment that yields
    // 07 passes as well as one that yields 7.
    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='b'")
                              .arg(d.datePart(foundation::DatePart::Month, QStringLiteral("RQ"))))
                  .toInt(),
              7);
    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='b'")
                              .arg(d.datePart(foundation::DatePart::Day, QStringLiteral("RQ"))))
                  .toInt(),
              9);
    // The arguments of the fragments are SQL expressions, not values, which is why the fallback
    // text brings its own quotes.
    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='B'")
                              .arg(d.isNull(QStringLiteral("MC"), QStringLiteral("'-'"))))
                  .toString(),
              QStringLiteral("-"));
    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='b'")
                              .arg(d.iif(QStringLiteral("MC='Apple'"), QStringLiteral("'Y'"), QStringLiteral("'N'"))))
                  .toString(),
              QStringLiteral("Y"));
    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='b'")
                              .arg(d.concat({QStringLiteral("BM"), QStringLiteral("'-'"), QStringLiteral("MC")})))
                  .toString(),
              QStringLiteral("b-Apple"));
    // SQLite can read a double-quoted name that matches no column as a text. Such a text would
    // convert to 0, so the 1 proves that the column itself was read.
    EXPECT_EQ(db().scalar(QStringLiteral("select %1 from F where BM='b'").arg(d.identifier(QStringLiteral("Default"))))
                  .toInt(),
              1);
    // Matching ignores case on both engines.
    EXPECT_EQ(
        db().scalar(QStringLiteral("select BM from F where ") + d.like(QStringLiteral("MC"), QStringLiteral(":p")),
                    {{"p", QStringLiteral("%APP%")}})
            .toString(),
        QStringLiteral("b"));
    // Codes order as plain text: capitals before small letters.
    QSqlQuery q = db().exec(QStringLiteral("select BM from F order by BM") + d.textOrder() + d.limit(2));
    // The table holds b, B and a. By character code B is 66, a is 97 and b is 98, so a limit of
    // two keeps B and a; dictionary order would begin with a.
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("B"), QStringLiteral("a")}));
    // Server time is local time, close to the client's clock.
    const QDateTime server = foundation::toDateTime(db().scalar(QStringLiteral("select ") + d.now()));
    // Either clock may be ahead, hence the absolute value. Two minutes allow for drift and delay
    // but not for a time given in UTC where the local zone is hours away.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 120);
}

// The few statements that take no bound value (a role's password) quote it; the text reads back whole
// whatever the server's setting for backslashes.
TEST_P(DatabaseTest, TextLiteralsAndDelimitedNamesStandAsTheyAre)
{
    const auto& d = db().dialect();
    // The samples that hold backslashes are the hard ones. If backslash works as an escape, one at
    // the end of the text would swallow the closing quote unless the literal is built for it.
    const QString texts[] = {QStringLiteral("plain"),         QStringLiteral("it's"),
                             QStringLiteral("back\\slash\\"), QStringLiteral("'; drop table F; --"),
                             QStringLiteral("\\'\\''"),       QStringLiteral("密码")};
    // Only PostgreSQL has this setting; on SQLite the second round repeats the first. With "off",
    // a backslash in an ordinary quoted literal starts an escape; with "on" it is a plain
    // character. The same dialect object serves both rounds, so its literal has to be right under
    // either.
    for (const char* setting : {"on", "off"}) {
        if (d.kind() == DbKind::PostgreSQL)
            db().exec(QStringLiteral("set standard_conforming_strings=%1").arg(QLatin1String(setting)));
        for (const QString& text : texts)
            EXPECT_EQ(db().scalar(QStringLiteral("select ") + d.textLiteral(text)).toString(), text) << setting;
    }
    // PostgreSQL folds unquoted names to small letters, so the capitals survive only in a
    // delimited name, and the quote inside the name must not end it early.
    const QString name = QStringLiteral("Mixed\"Case");
    db().exec(QStringLiteral("create table %1 (I integer)").arg(foundation::Dialect::delimited(name)));
    EXPECT_TRUE(db().tryExec(QStringLiteral("select I from %1").arg(foundation::Dialect::delimited(name))));
}

TEST_P(DatabaseTest, DateGroupingFragmentsGiveTheSameTextOnEveryEngine)
{
    const auto& d = db().dialect();
    db().exec(QStringLiteral("create table G (BM varchar(10) not null, RQ %1, constraint G_INDEX primary key(BM))")
                  .arg(d.columnType(QStringLiteral("datetime"), 0, 0)));
    // Month, day and hour are single digits on purpose: the date texts have to pad them, as in
    // 2025-03-04, while the hour has to come out as plain 7.
    db().exec(QStringLiteral("insert into G (BM,RQ) values ('a',:rq)"),
              {{"rq", QDateTime(QDate(2025, 3, 4), QTime(7, 5, 9))}});
    db().exec(QStringLiteral("insert into G (BM,RQ) values ('b',:rq)"),
              {{"rq", QDateTime(QDate(2025, 11, 30), QTime(23, 59, 59))}});
    const struct
    {
        QString expression;
        QStringList values;
    } cases[] = {
        {d.dateText(QStringLiteral("RQ")), {QStringLiteral("2025-03-04"), QStringLiteral("2025-11-30")}},
        {d.yearMonthText(QStringLiteral("RQ")), {QStringLiteral("2025-03"), QStringLiteral("2025-11")}},
        {d.datePart(foundation::DatePart::Hour, QStringLiteral("RQ")), {QStringLiteral("7"), QStringLiteral("23")}},
    };
    // Ordering by BM puts row a before row b, the order in which the expected values are listed.
    // The hour is compared as text too, so 7.0 or 07 would fail.
    for (const auto& c : cases) {
        QSqlQuery q = db().exec(QStringLiteral("select %1 from G order by BM").arg(c.expression));
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        EXPECT_EQ(values, c.values) << c.expression.toStdString();
    }
    // Grouped by the text, two rows of one day make one group.
    db().exec(QStringLiteral("insert into G (BM,RQ) values ('c',:rq)"),
              {{"rq", QDateTime(QDate(2025, 3, 4), QTime(18, 0))}});
    // arg() puts the expression in both places marked %1, so the selected and the grouped text are
    // identical. Rows a and c share 2025-03-04 and row b has 2025-11-30, which makes two groups.
    const QString day = d.dateText(QStringLiteral("RQ"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("select count(*) from (select %1 as D from G group by %1) T").arg(day)).toInt(), 2);
}

TEST_P(DatabaseTest, TransactionsRollBackAndSurviveIgnoredFailures)
{
    db().exec(QStringLiteral("create table R (BM varchar(10) not null, constraint R_INDEX primary key(BM))"));
    {
        // The block exists for its end: the destructor of a transaction without commit() takes the
        // insert back.
        foundation::Transaction tx(db());
        db().exec(QStringLiteral("insert into R values ('1')"));
    } // not committed
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from R")).toInt(), 0);
    {
        foundation::Transaction tx(db());
        db().exec(QStringLiteral("insert into R values ('1')"));
        QString error;
        // PostgreSQL refuses every further statement in a transaction after an error until it is
        // rolled back. tryExec therefore has to confine the failure, or the insert of 2 below
        // would fail as well.
        EXPECT_FALSE(db().tryExec(QStringLiteral("insert into R values ('1')"), {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(db().tryExec(QStringLiteral("drop table NO_SUCH_TABLE")));
        db().exec(QStringLiteral("insert into R values ('2')"));
        tx.commit();
    }
    // The rows 1 and 2 are kept; the refused duplicate added nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from R")).toInt(), 2);
    EXPECT_THROW(db().exec(QStringLiteral("insert into R values ('2')")), DbError);
    // The exception is caught by hand because its message and statement are examined, which
    // EXPECT_THROW does not offer.
    try {
        db().exec(QStringLiteral("select * from NO_SUCH_TABLE"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.statement().contains(QStringLiteral("NO_SUCH_TABLE")));
    }
}

TEST_P(DatabaseTest, StatementsRunWhileAResultIsReadKeepThatResult)
{
    db().exec(QStringLiteral("create table N (BM integer not null, constraint N_INDEX primary key(BM))"));
    for (int i = 1; i <= 5; ++i)
        db().exec(QStringLiteral("insert into N values (:i)"), {{"i", i}});
    // This result stays open while the loop runs other statements on the same database.
    QSqlQuery outer = db().exec(QStringLiteral("select BM from N order by BM"));
    int read = 0;
    while (outer.next()) {
        ++read;
        // The keys run from 1 to 5, so the number of keys up to the current one equals the rows
        // read so far: at key 3 the count is 3.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from N where BM<=:b"), {{"b", outer.value(0)}}).toInt(),
                  read);
    }
    // If an inner statement cut the outer result short, the loop would end quietly; this count
    // reveals it.
    EXPECT_EQ(read, 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
