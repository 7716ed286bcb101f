// The mini analyser's rules: which texts are statements, the expression evaluator of operators
// other than the administrator (never the database), and the administrator's statements, selects
// and expressions on both engines.

#include "foundation/session/data_module.h"
#include "foundation/session/sql_console.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/test_folder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using foundation::ConsoleOutcome;
using foundation::DbKind;
using foundation::SqlConsole;

namespace {

const QString kNotAdministrator = QStringLiteral("您不是[系统管理员]，不能执行此项操作！");
const QString kWrongCommand = QStringLiteral("命令有误！");

// Leading blanks, line breaks and letter case do not matter. The flag affects only texts beginning
// with select: the same select is a statement with it and not without it, while update, delete,
// insert, alter and drop count either way. "create" does not count as a statement.
TEST(SqlConsoleText, IsStatementText)
{
    const struct
    {
        const char* text;
        bool withSelect;
        bool expected;
    } cases[] = {
        {"select * from BM_CK", true, true},
        {"select * from BM_CK", false, false},
        {"   \n UPDATE BM_CK set MC='x'", false, true},
        {"Delete from GG_LOG", false, true},
        {"insert into BM_CK (BM) values ('9')", true, true},
        {"ALTER table BM_CK add X int", false, true},
        {"drop table BM_CK", false, true},
        {"  SeLeCt 1", true, true},
        {"1+2", true, false},
        {"create table T (A int)", true, false},
        {"", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(foundation::IsStatementText(QString::fromUtf8(c.text), c.withSelect), c.expected);
    }
}

// Width is measured in screen columns, not characters. 仓库 takes 4, so width 5 adds one blank; 东街1号
// takes 3 × 2 + 1 = 7, so width 8 adds one. A text wider than the column is returned whole, not
// cut.
TEST(SqlConsoleText, PadColumnCountsWideCharactersTwice)
{
    const struct
    {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"BM", 3, "BM "}, {"仓库", 5, "仓库 "}, {"东街1号", 8, "东街1号 "}, {"", 2, "  "}, {"toolong", 3, "toolong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(foundation::PadColumn(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected));
    }
}

// An operator other than the administrator, with no account set open at all: whatever he types
// cannot reach a database.
TEST(SqlConsoleExpressions, OtherOperatorsAreComputedWithoutTheDatabase)
{
    foundation::DataModule module;
    // The module is registered by address and lives on this function's stack, so it must be
    // unregistered before the test ends, as the last line does.
    foundation::setDataModule(&module);
    module.context().loginName = QStringLiteral("zhang");
    // The output repeats the text as typed, outer blanks included. Operators of equal rank go from
    // left to right: 6÷4×2 is 1.5 × 2 = 3, not 6 ÷ 8. The sum 0.1+0.2 must be rounded for display,
    // as the binary result is slightly above 0.3. Text that is merely malformed gets the "wrong
    // command" message; a statement word, a semicolon or a "from" in any letter case gets the
    // refusal.
    const struct
    {
        const char* text;
        const char* line;    ///< the output line; null when a message comes instead
        const char* message; ///< null when none
    } cases[] = {
        {"1+2", "1+2=3", nullptr},
        {"10/4", "10/4=2.5", nullptr},
        {"(1+2)*3", "(1+2)*3=9", nullptr},
        {"-2*3", "-2*3=-6", nullptr},
        {" 1.5 + .5 ", " 1.5 + .5 =2", nullptr},
        {"6÷4×2", "6÷4×2=3", nullptr},
        {"-(2-5)/0.5", "-(2-5)/0.5=6", nullptr},
        {"0.1+0.2", "0.1+0.2=0.3", nullptr},
        {"1/0", nullptr, "命令有误！"},
        {"abc", nullptr, "命令有误！"},
        {"1+", nullptr, "命令有误！"},
        {"(1+2", nullptr, "命令有误！"},
        {"1;drop table BM_CK", nullptr, "您不是[系统管理员]，不能执行此项操作！"},
        {"1 FROM x", nullptr, "您不是[系统管理员]，不能执行此项操作！"},
        {"max(BM) From BM_CK", nullptr, "您不是[系统管理员]，不能执行此项操作！"},
        {"delete from GG_LOG", nullptr, "您不是[系统管理员]，不能执行此项操作！"},
        {"select 1", nullptr, "您不是[系统管理员]，不能执行此项操作！"},
    };
    SqlConsole console;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ConsoleOutcome outcome = console.run(QString::fromUtf8(c.text), true);
        // Each run gives either a message or a line, so the one not expected must be empty.
        EXPECT_EQ(outcome.message, c.message ? QString::fromUtf8(c.message) : QString());
        EXPECT_EQ(outcome.lines, c.line ? QStringList{QString::fromUtf8(c.line)} : QStringList());
    }
    // Nesting beyond anything typed is refused, not run off the stack.
    EXPECT_EQ(console.run(QString(100000, u'(') + u'1', true).message, QStringLiteral("命令有误！"));
    // Two minus signs are two negations, -(-3) = 3, and not the start of an SQL comment.
    EXPECT_EQ(console.run(QStringLiteral("--3"), true).lines, QStringList{QStringLiteral("--3=3")});
    // Output already in the box: an empty line first.
    EXPECT_EQ(console.run(QStringLiteral("2*2"), false).lines, (QStringList{QString(), QStringLiteral("2*2=4")}));
    // Nothing happens for an empty statement box.
    const ConsoleOutcome empty = console.run(QStringLiteral("  \n"), true);
    // Blanks and line breaks alone count as empty: no error message and no output line.
    EXPECT_TRUE(empty.message.isEmpty());
    EXPECT_TRUE(empty.lines.isEmpty());
    foundation::setDataModule(nullptr);
}

class SqlConsoleDbTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"BM_CK", "GG_LOG"}))
            return;
        const QString insert = QStringLiteral("insert into BM_CK (BM,MC,DZ) values (:bm,:mc,:dz)");
        // The address is null here, so the select below has to show a null as blanks of the
        // column's width.
        db().exec(insert, {{"bm", QStringLiteral("01")}, {"mc", QStringLiteral("总仓库")}, {"dz", QVariant()}});
        db().exec(insert,
                  {{"bm", QStringLiteral("02")}, {"mc", QStringLiteral("门店")}, {"dz", QStringLiteral("东街1号")}});
        db().exec(QStringLiteral("insert into GG_LOG (BM,CONTENT) values (:bm,:content)"),
                  {{"bm", QStringLiteral("000")}, {"content", QStringLiteral("进入系统(后台)")}});
        m_module.context().loginName = QStringLiteral("Admin");
        // The clock reads 1.0 s before and 3.5 s after the work: 2 whole seconds.
        m_console.clock = [this] { return m_ticks.isEmpty() ? qint64(0) : m_ticks.takeFirst(); };
    }

    int count(const char* table)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
    }

    SqlConsole m_console;
    // One value is taken per reading and the clock gives 0 once both are used, so only the first
    // timed run of a test measures 3500 - 1000 = 2500 ms. The output drops the half second.
    QList<qint64> m_ticks{1000, 3500};
};

TEST_P(SqlConsoleDbTest, AdministratorSelectIsATextTable)
{
    // The false says that the box already holds output, which is why the expected lines begin with
    // an empty one.
    const ConsoleOutcome outcome = m_console.run(QStringLiteral("select * from BM_CK order by BM"), false);
    EXPECT_TRUE(outcome.message.isEmpty());
    // PostgreSQL reports the unquoted column names folded to lower case.
    QString header = QStringLiteral("BM MC     DZ      DH LXR FL CC QY_FLAG ");
    if (GetParam() == DbKind::PostgreSQL)
        header = header.toLower();
    // Each column is as wide as its longest entry, name included, plus one blank. MC takes 7 for
    // 总仓库 and DZ 8 for 东街1号; with the others, 3 + 7 + 8 + 3 + 4 + 3 + 3 + 8 = 39 dashes.
    const QString dashes(39, u'-');
    const QStringList expected{
        QString(),
        dashes,
        header,
        dashes,
        QStringLiteral("01 总仓库                   0  T       "),
        QStringLiteral("02 门店   东街1号           0  T       "),
        dashes,
        QStringLiteral("本次查询耗时2秒,共2条记录"),
    };
    EXPECT_EQ(outcome.lines, expected);
}

TEST_P(SqlConsoleDbTest, AdministratorStatementsAndExpressions)
{
    // A statement answers through the message with its time and leaves the lines empty. The
    // leading blanks must not keep it from being recognised.
    const ConsoleOutcome update = m_console.run(QStringLiteral("  UPDATE BM_CK set MC='中心仓' where BM='01'"), true);
    EXPECT_EQ(update.message, QStringLiteral("操作成功(耗时2秒)！"));
    EXPECT_TRUE(update.lines.isEmpty());
    // Read back through the database itself, so the success message is not taken on trust.
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_CK where BM='01'")).toString(), QStringLiteral("中心仓"));

    // Plain arithmetic is computed alike for everybody (the databases would give 10/4 as 2); the
    // administrator's other expressions are selects of the database.
    EXPECT_EQ(m_console.run(QStringLiteral("1+2"), true).lines, QStringList{QStringLiteral("1+2=3")});
    EXPECT_EQ(m_console.run(QStringLiteral("10/4"), true).lines, QStringList{QStringLiteral("10/4=2.5")});
    // The text behaves like the part after "select", and the line is the text as typed followed by
    // the value found, here the highest code, 02.
    EXPECT_EQ(m_console.run(QStringLiteral("max(BM) from BM_CK"), true).lines,
              QStringList{QStringLiteral("max(BM) from BM_CK=02")});

    // A select without rows yields only a message, with no header or dashes.
    const ConsoleOutcome none = m_console.run(QStringLiteral("select * from BM_CK where BM='99'"), true);
    EXPECT_EQ(none.message, QStringLiteral("无符合条件的数据！"));
    EXPECT_TRUE(none.lines.isEmpty());
}

TEST_P(SqlConsoleDbTest, DatabaseErrorsAreWrongCommands)
{
    // The last two are no statements and cannot be computed as arithmetic, so for the
    // administrator they go to the database and fail there. All four end in the same fixed
    // message, so the engines' differing error texts do not show.
    for (const char* text : {"select * from NO_SUCH_TABLE", "update NO_SUCH_TABLE set A=1", "1+", "nosuchcolumn"}) {
        SCOPED_TRACE(text);
        const ConsoleOutcome outcome = m_console.run(QString::fromLatin1(text), true);
        EXPECT_EQ(outcome.message, kWrongCommand);
        EXPECT_TRUE(outcome.lines.isEmpty());
    }
}

TEST_P(SqlConsoleDbTest, OtherOperatorsStatementIsRefused)
{
    // SetUp logged in as Admin and the console already exists, so the refusal shows that the login
    // name is looked up when a text is run.
    m_module.context().loginName = QStringLiteral("zhang");
    const ConsoleOutcome outcome = m_console.run(QStringLiteral("delete from GG_LOG"), true);
    EXPECT_EQ(outcome.message, kNotAdministrator);
    // The one log row from SetUp must still be there: the statement was refused before it ran, not
    // reported afterwards.
    EXPECT_EQ(count("GG_LOG"), 1);
    EXPECT_EQ(m_console.run(QStringLiteral("select * from BM_CK"), true).message, kNotAdministrator);
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlConsoleDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

TEST(SqlConsoleFiles, WrittenTextReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("query.txt"));
    // Line breaks and Chinese characters are both in the text, so the comparison would notice a
    // changed line ending or a lossy encoding.
    const QString text = QStringLiteral("select * from BM_CK\n-- 仓库\n");
    ASSERT_TRUE(foundation::writeConsoleFile(path, text));
    EXPECT_EQ(foundation::readConsoleFile(path), text);
    // A missing file gives no value, which a caller can tell from an existing file that is empty.
    EXPECT_FALSE(foundation::readConsoleFile(dir.filePath(QStringLiteral("missing.txt"))).has_value());
    // Missing folders on the path are not created; writing reports false.
    EXPECT_FALSE(foundation::writeConsoleFile(dir.filePath(QStringLiteral("no/such/folder.txt")), text));
}

} // namespace
