// The chart of account titles on the code-table pattern, both engines: titles added at the three
// levels with their codes, paths, full names, levels and directions; the class rows written when
// missing; a saved title with sub-titles keeping its code; and the refused deletes.

#include "administration/account_titles.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"

#include <gtest/gtest.h>

using administration::AccountTitles;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::storedRows;

namespace {

// The caption carries a full-width colon, and the scripted messages and questions in these tests
// are expected under exactly this text.
const QString kTip = QStringLiteral("提示：");

// The literals hold Chinese text, so they are decoded as UTF-8; fromLatin1, used further down for
// plain digits, would garble them.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The fixture is parameterised, so a TEST_P written on it runs once for SQLite and once for
// PostgreSQL by the list at the end.
class AccountTitlesTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        const QStringList tables{"BM_KM", "QCKMD_MX", "BM_CK", "BM_WLDW", "BM_YG", "GG_TB_MX"};
        if (!setUpTables(tables))
            return;
        // An ASSERT failing inside a helper leaves just that helper. The wrapper makes the same
        // failure end the setup as well, so the remaining tables are not listed after it.
        for (const QString& table : tables)
            ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, table));
    }

    void exec(const char* sql) { db().exec(utf8(sql)); }

    /// The chart opened on a node, the class rows written first.
    void open(AccountTitles& titles, const QString& node, int level)
    {
        // The class rows supply the nodes "1" to "5" that the tests select at level 0, so they are
        // written before anything is selected. The ASSERTs leave just this function, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(titles.addMissingClasses());
        ASSERT_TRUE(titles.open());
        ASSERT_TRUE(titles.selectNode(node, level));
    }

    /// A new title named `name` at the end of the list; its row.
    int add(AccountTitles& titles, const char* name)
    {
        // A refused append gives -1, in which case no field is touched and the caller gets the -1
        // to check. The name goes in through setField, the path that typing takes, and not
        // straight into the rows.
        const int row = titles.appendRow();
        if (row >= 0)
            titles.setField(row, QStringLiteral("MC"), utf8(name));
        return row;
    }

    void save(AccountTitles& titles)
    {
        // The message comes up inside save(), so it has to be scripted before the call.
        m_prompter.expectMessage(kTip, utf8("保存成功！"));
        EXPECT_TRUE(titles.save());
    }

    // A row comes back as one string with its columns joined by '|', and the rows as a list in the
    // order of the query.
    QStringList stored(const char* sql) { return storedRows(db(), utf8(sql)); }

    // The order of these two members matters: the installed scope refers to the prompter, and
    // members are destroyed in reverse, so the scope ends while the prompter still exists.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed{m_prompter};
};

// Each level is saved before one of its titles becomes the next node. A code is the parent's code
// plus three digits (2001, 2001001, 2001001001), the ID is the path of codes joined by commas, and
// FL holds the parent's ID.
TEST_P(AccountTitlesTest, TitlesOfThreeLevelsTakeTheirCodesPathsFullNamesAndDirections)
{
    AccountTitles titles;
    ASSERT_NO_FATAL_FAILURE(open(titles, QStringLiteral("2"), 0));
    EXPECT_EQ(stored("select ID,BM,MC,FL,FX,QY_FLAG from BM_KM where FL='*' order by ID"),
              utf8("1|1|<<资产类>>|*|借|T,2|2|<<负债类>>|*|贷|T,3|3|<<权益类>>|*|贷|T,4|4|<<成本类>>|*|借|T,"
                   "5|5|<<损益类>>|*|贷|T")
                  .split(u','));
    // The first top-level title of a class is its digit + 001; it takes the class's direction.
    const int top = add(titles, "应付账款");
    // The code is already in the row after the append, before anything is saved.
    EXPECT_EQ(titles.rows().value(top, QStringLiteral("BM")).toString(), QStringLiteral("2001"));
    titles.setField(top, QStringLiteral("LX"), utf8("流动负债"));
    save(titles);

    ASSERT_TRUE(titles.selectNode(QStringLiteral("2001"), 1));
    EXPECT_EQ(titles.parent().fullName, utf8("应付账款"));
    const int second = add(titles, "供货商");
    // The class gives 贷, so this 借 differs from what the row inherits. The third-level titles then
    // come out with 借, which shows that a direction is taken from the direct parent and not from
    // the class.
    titles.setField(second, QStringLiteral("FX"), utf8("借")); // a direction of its own
    save(titles);

    // A node is named by its whole path, not by its code alone. Two titles are added before one
    // save, and the second gets 002, so numbering counts rows that are still unsaved.
    ASSERT_TRUE(titles.selectNode(QStringLiteral("2001,2001001"), 2));
    add(titles, "华东");
    add(titles, "华南");
    save(titles);
    // The IDs contain commas, so the expected rows are split at semicolons here. FZ_DW and QY_FLAG
    // were not set by the test: F and T are what a new title starts with.
    EXPECT_EQ(stored("select ID,BM,QC,FL,CC,FX,FZ_DW,QY_FLAG from BM_KM where BM like '2001%' order by BM"),
              utf8("2001|2001|应付账款|2|0|贷|F|T;"
                   "2001,2001001|2001001|应付账款 - 供货商|2001|1|借|F|T;"
                   "2001,2001001,2001001001|2001001001|应付账款 - 供货商 - 华东|2001,2001001|2|借|F|T;"
                   "2001,2001001,2001001002|2001001002|应付账款 - 供货商 - 华南|2001,2001001|2|借|F|T")
                  .split(u';'));

    // Below a third-level title nothing is added.
    ASSERT_TRUE(titles.selectNode(QStringLiteral("2001,2001001,2001001001"), 3));
    // The refusal shows as a message, a row number of -1 and a list that stays empty.
    m_prompter.expectMessage(kTip, utf8("科目编码不能超过三级！"));
    EXPECT_EQ(titles.appendRow(), -1);
    EXPECT_EQ(titles.rows().rowCount(), 0);

    // A renamed title rewrites its own full name; its sub-titles keep theirs until their level is saved.
    ASSERT_TRUE(titles.selectNode(QStringLiteral("2"), 0));
    // Row 0 is 2001, the one title directly below class 2.
    ASSERT_TRUE(titles.setField(0, QStringLiteral("MC"), utf8("应付款")));
    save(titles);
    EXPECT_EQ(stored("select QC from BM_KM where BM like '2001%' order by BM"),
              utf8("应付款,应付账款 - 供货商,应付账款 - 供货商 - 华东,应付账款 - 供货商 - 华南").split(u','));
}

// The first row of each case is valid and the second is broken, so failedRow() has to point at row
// 1 and cannot pass by being 0. The empty table afterwards shows that the valid row was not
// written either.
TEST_P(AccountTitlesTest, TheRowChecksStopTheSaveOnTheirRow)
{
    AccountTitles titles;
    ASSERT_NO_FATAL_FAILURE(open(titles, QStringLiteral("1"), 0));
    // Below class 1, 2001 fails on its first digit; 1 passes that test but equals the class code
    // itself. The last case has a fitting code and lacks just the direction.
    const struct
    {
        const char* code;
        const char* direction;
        const char* message;
    } cases[] = {
        {"", "借", "当前行[编码]还没有填呢！"},
        {"2001", "借", "当前行[编码]的前1位必须是[1]！"},
        {"1", "借", "当前行[编码]不能为[1]！"},
        {"1001", "", "当前行[余额方向]还没有填呢！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The rows of the case before are still pending because their save was stopped; reopening
        // drops them, so the next case starts from an empty list.
        ASSERT_TRUE(titles.reopen());
        add(titles, "现金");
        const int row = add(titles, "银行存款");
        // The values go straight into the rows, past setField, so that it is the check in save()
        // that meets them.
        titles.rows().setValue(row, QStringLiteral("BM"), QString::fromLatin1(c.code));
        titles.rows().setValue(row, QStringLiteral("FX"), utf8(c.direction));
        m_prompter.expectMessage(kTip, utf8(c.message));
        EXPECT_FALSE(titles.save());
        EXPECT_EQ(titles.failedRow(), row);
        EXPECT_TRUE(stored("select BM from BM_KM where FL='1'").isEmpty());
    }
}

TEST_P(AccountTitlesTest, ASavedTitleWithSubTitlesKeepsItsCode)
{
    // The sub-title has the path 1002,1002001 as its ID and 1002 as its FL, so it belongs to the
    // list of node 1002. The list opened on class 1 holds 1002 and 1009.
    exec("insert into BM_KM (ID,BM,MC,QC,FL,CC,FX) values ('1002','1002','银行存款','银行存款','1',0,'借'),"
         "('1002,1002001','1002001','工行','银行存款 - 工行','1002',1,'借'),"
         "('1009','1009','备用金','备用金','1',0,'借')");
    AccountTitles titles;
    ASSERT_NO_FATAL_FAILURE(open(titles, QStringLiteral("1"), 0));
    // Both row numbers are looked up first, since the codes used to find them are about to change.
    const int withSubTitles = titles.rows().locate(QStringLiteral("BM"), QStringLiteral("1002"));
    const int alone = titles.rows().locate(QStringLiteral("BM"), QStringLiteral("1009"));

    m_prompter.expectMessage(kTip, utf8("该科目已有下级科目，不能修改编码！"));
    EXPECT_FALSE(titles.setField(withSubTitles, QStringLiteral("BM"), QStringLiteral("1003")));
    EXPECT_EQ(titles.rows().value(withSubTitles, QStringLiteral("BM")).toString(), QStringLiteral("1002"));
    // A change that went past the typing (an edit of the rows themselves) is stopped by the save.
    titles.rows().setValue(withSubTitles, QStringLiteral("BM"), QStringLiteral("1003"));
    m_prompter.expectMessage(kTip, utf8("该科目已有下级科目，不能修改编码！"));
    // The direct edit left 1003 in the row, so save() has to repeat the check that setField made,
    // and it reports the row it stopped on.
    EXPECT_FALSE(titles.save());
    EXPECT_EQ(titles.failedRow(), withSubTitles);
    // Without this the row would still hold 1003, and the save further down would stop on it
    // again.
    titles.cancelChanges();

    // A title without sub-titles takes the new code with its path.
    EXPECT_TRUE(titles.setField(alone, QStringLiteral("BM"), QStringLiteral("1008")));
    save(titles);
    // The ID of the changed title moves from 1009 to 1008 together with its code, while 1002 has
    // kept both.
    EXPECT_EQ(stored("select ID,BM from BM_KM where FL='1' order by BM"), utf8("1002|1002,1008|1008").split(u','));
}

TEST_P(AccountTitlesTest, TitlesInUseOrWithSubTitlesAreNotDeleted)
{
    exec("insert into BM_KM (ID,BM,MC,QC,FL,CC,FX) values ('1001','1001','现金','现金','1',0,'借'),"
         "('1002','1002','银行存款','银行存款','1',0,'借'),"
         "('1002,1002001','1002001','工行','银行存款 - 工行','1002',1,'借'),"
         "('1009','1009','备用金','备用金','1',0,'借')");
    // This opening-balance line refers to 1001 by ID and code, which is what makes that title
    // count as used.
    exec("insert into QCKMD_MX (ID,KMID,KMBM) values ('QC001','1001','1001')");
    AccountTitles titles;
    ASSERT_NO_FATAL_FAILURE(open(titles, QStringLiteral("1"), 0));
    const struct
    {
        const char* code;
        const char* message;
    } refused[] = {
        {"1001", "当前科目在[期初科目余额单]中已使用，不能删除！"},
        {"1002", "请先删除当前科目所属的子科目(明细科目)！"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.code);
        m_prompter.expectMessage(kTip, utf8(c.message));
        EXPECT_FALSE(titles.deleteRow(titles.rows().locate(QStringLiteral("BM"), QString::fromLatin1(c.code))));
        // A refused delete must leave no trace that a later save could carry out.
        EXPECT_FALSE(titles.hasPendingChanges());
    }
    // Clearing stops at the first refused row and removes nothing.
    m_prompter.expectQuestion(kTip, utf8("您确信要清空科目吗?"), foundation::Answer::Yes);
    m_prompter.expectMessage(kTip, utf8("当前科目在[期初科目余额单]中已使用，不能删除！"));
    // The list holds 1001, 1002 and 1009. The refusal comes at 1001, and 1009 stays although it
    // could be deleted by itself, as the next step shows.
    EXPECT_FALSE(titles.clearTitles());
    EXPECT_EQ(titles.rows().rowCount(), 3);

    EXPECT_TRUE(titles.deleteRow(titles.rows().locate(QStringLiteral("BM"), QStringLiteral("1009"))));
    EXPECT_EQ(stored("select count(*) from BM_KM where BM='1009'"), QStringList{"1"}) << "the delete waits";
    save(titles);
    EXPECT_EQ(stored("select BM from BM_KM where FL='1' order by BM"), (QStringList{"1001", "1002"}));
}

// Of the three partners just 30001 is extracted: 30002 has QY_FLAG F and 10001 has another DWLX.
// The sub-title's code is the parent's code followed by the partner's, 1131 and 30001 giving
// 113130001.
TEST_P(AccountTitlesTest, ExtractedSubTitlesAndOneAuxiliaryFlagAtATime)
{
    exec("insert into BM_KM (ID,BM,MC,QC,FL,CC,FX) values ('1131','1131','应收账款','应收账款','1',0,'借')");
    exec("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values ('30001','甲商店',3,'T'),('30002','乙商店',3,'F'),"
         "('10001','供货商甲',1,'T')");
    AccountTitles titles;
    ASSERT_NO_FATAL_FAILURE(open(titles, QStringLiteral("1131"), 1));
    m_prompter.expectQuestion(kTip, utf8("您确信要提取客户吗?"), foundation::Answer::Yes);
    ASSERT_TRUE(titles.extractSubTitles(foundation::SubTitleSource::Customers));
    m_prompter.expectQuestion(kTip, utf8("您确信要提取客户吗?"), foundation::Answer::Yes);
    // The second run comes before this test saves, and the row count stays at 1.
    ASSERT_TRUE(titles.extractSubTitles(foundation::SubTitleSource::Customers)); // nothing twice
    ASSERT_EQ(titles.rows().rowCount(), 1);

    ASSERT_TRUE(titles.setField(0, QStringLiteral("FZ_DW"), QStringLiteral("T")));
    // Setting FZ_CK clears the FZ_DW set just before, so the stored flags read F, T, F, F.
    ASSERT_TRUE(titles.setField(0, QStringLiteral("FZ_CK"), QStringLiteral("T")));
    save(titles);
    EXPECT_EQ(stored("select ID,MC,QC,CC,FZ_DW,FZ_CK,FZ_BM,FZ_YG from BM_KM where FL='1131'"),
              QStringList{utf8("1131,113130001|甲商店|应收账款 - 甲商店|1|F|T|F|F")});
}

// The name generator labels the runs by engine, where the default would be bare index numbers.
INSTANTIATE_TEST_SUITE_P(Engines, AccountTitlesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
