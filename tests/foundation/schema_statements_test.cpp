// The statements built from catalogue rows: only plain names and the catalogue's own default forms
// reach them; anything else is refused with the table or column named.

#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/db/dialect.h"
#include "foundation/db/schema_statements.h"

#include <gtest/gtest.h>

using foundation::CatalogueColumn;
using foundation::DbError;
using foundation::DbKind;
using foundation::Dialect;

namespace {

// Builds a catalogue row of width 10. The key flag reaches the column only as allowNull being
// false, and mr becomes its default text.
CatalogueColumn column(const QString& name, const QString& type, bool key = false, const QString& mr = {})
{
    CatalogueColumn c;
    c.name = name;
    c.type = type;
    c.width = 10;
    c.allowNull = !key;
    c.defaultText = mr;
    return c;
}

// Closing part shared by the refusals of a table name and of a column name.
const QString kPlainRule = QStringLiteral("只能由字母、数字和下划线组成，且不能以数字开头！");

// Outer blanks and letter case do not matter, but the whole text must fit one form. Numbers may
// have a sign and a decimal point but no exponent; quoted texts may hold no quote, backslash or
// line break.
TEST(SchemaStatementsTest, DefaultsOnlyInTheFormsTheCatalogueUses)
{
    for (const char* good : {"", " ", "@@datetime", "default 0", "default 100", "default -1.5", "default 'F'",
                             "default '2'", "DEFAULT 'T'", "default ''", " default 0 "})
        EXPECT_TRUE(foundation::isCatalogueDefault(QString::fromLatin1(good))) << good;
    for (const char* bad :
         {"0", "'F'", "getdate()", "default now()", "default (select 1)", "default 0; drop table X", "default 'a''b'",
          "default 'a\\'", "default 'a\nb'", "default 0 null", "default 1e5", "@@datetime x"})
        EXPECT_FALSE(foundation::isCatalogueDefault(QString::fromLatin1(bad))) << bad;
}

// Runs each bad row through checkCatalogueTable, which returns the refusal, and through the
// statement builders, which throw it as DbError.
TEST(SchemaStatementsTest, RefusalsNameTheTableColumnOrDefault)
{
    // Acceptable columns, so that in the cases using them the table name alone causes the refusal.
    const QList<CatalogueColumn> plain{column(QStringLiteral("BM"), QStringLiteral("varchar"), true)};
    const struct
    {
        QString table;
        QList<CatalogueColumn> columns;
        QString message;
        // Name of the column at fault, unchanged; empty when the table name is refused.
        QString field;
    } cases[] = {
        {QStringLiteral("x; create table y(i int)"),
         plain,
         QStringLiteral("表名[x; create table y(i int)]不合法：") + kPlainRule,
         {}},
        {QStringLiteral("../x"), plain, QStringLiteral("表名[../x]不合法：") + kPlainRule, {}},
        {QStringLiteral("X_T\n"), plain, QStringLiteral("表名[X_T\n]不合法：") + kPlainRule, {}},
        {QStringLiteral("X_T"),
         {column(QStringLiteral("BM\n"), QStringLiteral("varchar"), true)},
         QStringLiteral("表X_T的字段名[BM\n]不合法：") + kPlainRule,
         QStringLiteral("BM\n")},
        {QStringLiteral("X_T"),
         {column(QStringLiteral("BM"), QStringLiteral("varchar"), true),
          column(QStringLiteral("SL"), QStringLiteral("numeric"), false,
                 QStringLiteral("default 0) ; drop table X --"))},
         QStringLiteral(
             "表X_T字段SL的默认值[default 0) ; drop table X --]不合法：只能是空白、@@datetime、default 数值或 "
             "default '文字'！"),
         QStringLiteral("SL")},
    };
    const Dialect& dialect = Dialect::forKind(DbKind::PostgreSQL);
    for (const auto& c : cases) {
        const auto checked = foundation::checkCatalogueTable(c.table, c.columns);
        // Stops the test if a bad row is accepted, because message() and failure() below need a
        // refusal.
        ASSERT_FALSE(checked) << c.table.toStdString();
        EXPECT_EQ(checked.message(), c.message);
        EXPECT_EQ(checked.failure().field, c.field);
        EXPECT_THROW(foundation::createTableStatement(c.table, c.columns, dialect), DbError) << c.table.toStdString();
        // SQLite is used here because PostgreSQL gets no identity triggers, as the next test
        // shows.
        EXPECT_THROW(foundation::identityTriggerStatements(c.table, c.columns, Dialect::forKind(DbKind::SQLite)),
                     DbError)
            << c.table.toStdString();
    }
    // These builders receive no catalogue columns, so they have to refuse a bad name themselves.
    // The name ending in a line break guards against a pattern whose end anchor also matches
    // before a final newline.
    for (const char* table : {"x; create table y(i int)", "../x", "X_T\n"}) {
        EXPECT_THROW(foundation::dropTableStatement(QString::fromLatin1(table), dialect), DbError) << table;
        EXPECT_THROW(foundation::insertStatement(QString::fromLatin1(table), {QStringLiteral("BM")}, dialect), DbError)
            << table;
    }
    EXPECT_THROW(foundation::insertStatement(QStringLiteral("X_T"), {QStringLiteral("BM\n")}, dialect), DbError);
}

// Compares complete statement texts, so any change in spacing, type names or constraint names
// shows up here.
TEST(SchemaStatementsTest, AcceptedRowsBuildTheirStatements)
{
    // One column of each kind: a key, an identity and one with a default. The blanks around
    // default 'F' must be gone from the statement, and that column carries no null keyword.
    const QList<CatalogueColumn> columns{
        column(QStringLiteral("BM"), QStringLiteral("varchar"), true),
        column(QStringLiteral("N"), QStringLiteral("identity")),
        column(QStringLiteral("ZT"), QStringLiteral("varchar"), false, QStringLiteral("  default 'F' "))};
    ASSERT_TRUE(foundation::checkCatalogueTable(QStringLiteral("X_T"), columns));
    const Dialect& lite = Dialect::forKind(DbKind::SQLite);
    EXPECT_EQ(
        foundation::createTableStatement(QStringLiteral("X_T"), columns, lite),
        QStringLiteral("create table X_T(BM TEXT not null,N INTEGER null,ZT TEXT default 'F',constraint X_T_INDEX "
                       "primary key(BM))"));
    // On SQLite the identity column N is an ordinary nullable INTEGER. The trigger fills it from
    // the rowid after an insert that left it null; a value given by the insert is kept.
    EXPECT_EQ(foundation::identityTriggerStatements(QStringLiteral("X_T"), columns, lite),
              QStringList{QStringLiteral("create trigger X_T_N_identity after insert on X_T for each row when new.N is "
                                         "null begin update X_T set N=new.rowid where rowid=new.rowid; end")});
    // No trigger is built for PostgreSQL, even with an identity column present.
    EXPECT_TRUE(
        foundation::identityTriggerStatements(QStringLiteral("X_T"), columns, Dialect::forKind(DbKind::PostgreSQL))
            .isEmpty());
    EXPECT_EQ(foundation::dropTableStatement(QStringLiteral("X_T"), lite), QStringLiteral("drop table X_T"));
    // Default is a reserved word, so it comes out quoted and in lower case, while BM stays as
    // written.
    EXPECT_EQ(foundation::insertStatement(QStringLiteral("X_T"), {QStringLiteral("BM"), QStringLiteral("Default")},
                                          Dialect::forKind(DbKind::PostgreSQL)),
              QStringLiteral("insert into X_T (BM,\"default\") values (?,?)"));
}

} // namespace
