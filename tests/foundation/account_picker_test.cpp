// The account-title picker's rules without its window: class tabs and tree nodes, new titles and
// their codes, the save checks and the completed path, full name and level, the width check of the
// data layer, deletes, extracted sub-titles, clearing and choosing; and the chart every new account
// set starts with. The SQL runs on both engines.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::AccountNode;
using foundation::AccountPicker;
using foundation::Answer;
using foundation::ChosenAccount;
using foundation::Database;
using foundation::DataSet;
using foundation::DbKind;
using foundation::SubTitleSource;
using testing_support::columnTexts;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// Title given with each prompt this program's picker is expected to raise. The full-width colon
// belongs to the expected text; the window tests use a second title without it.
const QString kNotice = QStringLiteral("提示：");

// ---------------------------------------------------------------------------------------------
// Rules without a database

struct RowCheckCase
{
    // Becomes the last part of the gtest case name, so it must be unique in the table and hold
    // letters, digits or underscores.
    const char* name;
    const char* code;
    const char* direction;
    // The class digit, such as "1", when the row is a first-level title; otherwise the code of the
    // title above it. Either way it is the prefix the row's code must start with.
    const char* parentCode;
    // An empty text means that the row passes.
    const char* message;
};

class RowCheckTest : public ::testing::TestWithParam<RowCheckCase>
{
};

// The rules are ranked by which message survives when several fail at once: a missing direction
// gives way to the digit-run rule, that one to the parent prefix, and an empty code overrides the
// rest. A change in the order of the checks shows up here as another message, not as a missing
// one.
TEST_P(RowCheckTest, GivesTheLastMessageThatApplies)
{
    const RowCheckCase& c = GetParam();
    EXPECT_EQ(foundation::accountRowCheck(QString::fromUtf8(c.code), QString::fromUtf8(c.direction),
                                          QString::fromUtf8(c.parentCode)),
              QString::fromUtf8(c.message));
}

// The prefix message is built from the parent: 1002001 below 1001 compares the first 4 characters,
// 1002 against 1001, and names both the length and the parent code. The run rule refuses
// neighbouring digits such as 23 and 345 even where the prefix fits, while 24 skips a digit and
// passes. Cases that break two rules, such as 2 below class 1, fix which of them is reported.
const RowCheckCase kRowCheckCases[] = {
    {"ChildOfItsParentPasses", "1001005", "借", "1001", ""},
    {"OtherPrefixNamesTheParentAndItsLength", "1002001", "借", "1001", "当前行[编码]的前4位必须是[1001]！"},
    {"ClassDigitIsARunOfTheSequence", "2", "贷", "2", "当前行[编码]不能为[2]！"},
    {"TwoThreeIsARunOfTheSequence", "23", "贷", "2", "当前行[编码]不能为[23]！"},
    {"TwoFourIsNoRun", "24", "贷", "2", ""},
    {"PrefixReplacesTheRunMessage", "2", "借", "1", "当前行[编码]的前1位必须是[1]！"},
    {"RunReplacesTheDirectionMessage", "345", "", "3", "当前行[编码]不能为[345]！"},
    {"EmptyDirection", "1001009", "", "1001", "当前行[余额方向]还没有填呢！"},
    {"EmptyCodeReplacesEverything", "", "", "1001", "当前行[编码]还没有填呢！"},
};

// The generator names a case after its row, so a failure reads
// RowCheckTest.GivesTheLastMessageThatApplies/EmptyDirection instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(Cases, RowCheckTest, ::testing::ValuesIn(kRowCheckCases),
                         [](const ::testing::TestParamInfo<RowCheckCase>& p) { return std::string(p.param.name); });

// Tabs count from 0 and class digits from 1, so digit "3" is tab 2 and tab 4 is digit "5". The
// conversions in both directions have to keep this offset of one.
TEST(AccountClasses, TabsRootCaptionsAndClassDigits)
{
    // Stops the test on another size, because at(4) below needs a fifth entry.
    ASSERT_EQ(foundation::accountClassTabs().size(), 5);
    EXPECT_EQ(foundation::accountClassTabs().at(4), QStringLiteral("&5.损益类"));
    EXPECT_EQ(foundation::accountRootCaption(0), QStringLiteral("全部(资产类)"));
    EXPECT_EQ(foundation::accountRootCaption(3), QStringLiteral("全部(成本类)"));
    EXPECT_EQ(foundation::accountClassTab(QStringLiteral("3")), 2);
    // Whatever is not a single digit from 1 to 5 falls back to the first tab. "12" shows that the
    // text is compared as a whole, not by its first character.
    for (const char* other : {"", "0", "6", "12", "A"})
        EXPECT_EQ(foundation::accountClassTab(QString::fromLatin1(other)), 0) << other;
    EXPECT_EQ(foundation::accountClassDigit(4), QStringLiteral("5"));
    // This is what tells a class root from a title: both "1" and "1001" begin with a class digit,
    // but the length decides.
    EXPECT_TRUE(foundation::isAccountClassDigit(QStringLiteral("1")));
    EXPECT_FALSE(foundation::isAccountClassDigit(QStringLiteral("1001")));
    EXPECT_EQ(foundation::accountTypes().size(), 13);
}

// Rows with two flags decide the order of precedence: TTFF gives CK and TFFT gives YG, so a later
// flag overrides an earlier one. No flag at all gives an empty kind.
TEST(AccountAuxiliaryKind, TheLastSetFlagWins)
{
    const struct
    {
        const char* flags; ///< FZ_DW, FZ_CK, FZ_BM, FZ_YG
        const char* kind;
    } cases[] = {{"FFFF", ""},   {"TFFF", "DW"}, {"FTFF", "CK"}, {"FFTF", "BM"},
                 {"FFFT", "YG"}, {"TTFF", "CK"}, {"TFFT", "YG"}, {"TFTF", "BM"}};
    DataSet rows;
    // The values below are set by column index, so the field list must keep the order of the flag
    // strings: FZ_DW, FZ_CK, FZ_BM, FZ_YG.
    rows.setFields(foundation::auxiliaryFlagFields());
    for (const auto& c : cases) {
        const int row = rows.append();
        // For "FTFF" this writes T into column 1, which is FZ_CK, and the expected kind is CK.
        for (int i = 0; i < 4; ++i)
            rows.setValue(row, i, QString(QLatin1Char(c.flags[i])));
        EXPECT_EQ(foundation::auxiliaryKindOf(rows, row), QString::fromLatin1(c.kind)) << c.flags;
    }
}

// A path lists the codes from the first-level title down to the chosen one, joined by commas. The
// own code is therefore the last part, and a path without a comma is its own code.
TEST(ChosenAccountCodes, SplitThePath)
{
    const ChosenAccount chosen{QStringLiteral("1001,1001001,1001001002"), QStringLiteral("现金 - 人民币 - 零钱"), {}};
    EXPECT_EQ(chosen.codes(), (QStringList{"1001", "1001001", "1001001002"}));
    EXPECT_EQ(chosen.code(), QStringLiteral("1001001002"));
    EXPECT_EQ((ChosenAccount{QStringLiteral("1001"), {}, {}}.code()), QStringLiteral("1001"));
}

// ---------------------------------------------------------------------------------------------
// An account set with a small chart

class AccountPickerTest : public testing_support::CatalogueTablesTest
{
protected:
    // Builds the chart that the tests below count on, down to the codes and row positions. Adding
    // a title here changes the listed codes, the next code drawn and several row numbers in them.
    void SetUp() override
    {
        // Without the tables the inserts below could not run, so the setup ends here.
        if (!setUpTables({"BM_KM", "QCKMD_MX", "BM_CK", "BM_WLDW", "BM_YG", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        // Goes into the two catalogue tables created in the call above, hence after it.
        administration::writeCatalogue(db(), m_catalogue, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));

        // Three class roots carry "*" as their parent and no level. Below class 1 stands a chain
        // three levels deep, 1001 to 1001001 to 1001001001, for the level rules; 1131 has two
        // flags set at once; class 2 has one title; class 3 has none, so that the first code of an
        // empty class can be tested.
        for (const char* row :
             {"1|1|<<资产类>>||*||借|FF", "2|2|<<负债类>>||*||贷|FF", "3|3|<<权益类>>||*||贷|FF",
              "1001|1001|现金|现金|1|0|借|FF", "1002|1002|银行存款|银行存款|1|0|借|FF",
              "1131|1131|应收账款|应收账款|1|0|借|TT", "1001,1001001|1001001|人民币|现金 - 人民币|1001|1|借|FF",
              "1001,1001001,1001001001|1001001001|零钱|现金 - 人民币 - 零钱|1001,1001001|2|借|FF",
              "2121|2121|应付账款|应付账款|2|0|贷|FF"})
            addTitle(row);
        // Puts 1002 to use in another table, which is what blocks its deletion later.
        db().exec(QStringLiteral("insert into QCKMD_MX (ID,KMID,KMBM) values ('QC001','1002','1002')"));
    }

    ScriptedPrompter& prompts() { return m_prompts; }

    /// "ID|BM|MC|QC|FL|CC|FX|flags": the flags set `FZ_DW` and `FZ_YG`; an empty `CC` is null.
    void addTitle(const char* row)
    {
        // Empty parts are kept by the split, so positions stay fixed: "1|1|<<资产类>>||*||借|FF" has
        // an empty full name at 3, "*" at 4 and an empty level at 5.
        const QStringList c = QString::fromUtf8(row).split(u'|');
        // An empty level is bound as a typed null, since converting it to a number would give 0,
        // the level of a first-level title. The last part holds two characters: the first goes to
        // FZ_DW, the second to FZ_YG.
        db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,QC,FL,CC,FX,FZ_DW,FZ_CK,FZ_BM,FZ_YG,QY_FLAG) "
                                 "values (:id,:bm,:mc,:qc,:fl,:cc,:fx,:dw,'F','F',:yg,'T')"),
                  {{"id", c.at(0)},
                   {"bm", c.at(1)},
                   {"mc", c.at(2)},
                   {"qc", c.at(3)},
                   {"fl", c.at(4)},
                   {"cc", c.at(5).isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(c.at(5).toInt())},
                   {"fx", c.at(6)},
                   {"dw", c.at(7).left(1)},
                   {"yg", c.at(7).mid(1, 1)}});
    }

    /// `ID`, `QC` and `CC` of a stored title, joined by "|"; empty when there is none.
    QString stored(const QString& code)
    {
        // Reads the table itself, not the picker's rows, so a test can tell an edit that is still
        // pending from one that was saved.
        DataSet rows;
        rows.open(db(), QStringLiteral("select ID,QC,CC from BM_KM where BM=:bm"), {{"bm", code}});
        if (rows.rowCount() == 0)
            return {};
        return rows.value(0, QStringLiteral("ID")).toString() + u'|' + rows.value(0, QStringLiteral("QC")).toString() +
               u'|' + rows.value(0, QStringLiteral("CC")).toString();
    }

    /// The picker started with a node selected.
    void open(AccountPicker& picker, const QString& nodeData, int level)
    {
        // The order matters: start prepares the empty list with its fields, and selectNode then
        // fills it for the node.
        picker.start();
        picker.selectNode(nodeData, level);
    }

    // Must stay declared before the scoped object below, which takes a reference to it. Members
    // are destroyed in reverse order, so the scope ends while the prompter still exists.
    ScriptedPrompter m_prompts;
    ScopedPrompter m_scoped{m_prompts};
};

// Covers both ways of reading the chart: the child nodes that the tree shows, and the list and
// columns that belong to a selected node.
TEST_P(AccountPickerTest, NodesAndTheListOfTheSelectedNode)
{
    // A class digit serves as the path of a root. The direct children come back and nothing
    // deeper, so 1001001 is missing from the captions below.
    const QList<AccountNode> nodes = foundation::accountChildNodes(QStringLiteral("1"));
    QStringList captions;
    for (const AccountNode& node : nodes)
        captions << node.caption();
    EXPECT_EQ(captions, (QStringList{"1001.现金", "1002.银行存款", "1131.应收账款"}));
    // The lookup compares the bare name, not the caption with its code, and gives the index in the
    // list. An unknown or empty name gives -1, so an empty name selects nothing.
    EXPECT_EQ(foundation::accountNodeNamed(nodes, QStringLiteral("银行存款")), 1);
    EXPECT_EQ(foundation::accountNodeNamed(nodes, QStringLiteral("无此科目")), -1);
    EXPECT_EQ(foundation::accountNodeNamed(nodes, QString()), -1);
    // Using value(0) gives a default node for an empty list, so a failure shows as a wrong path
    // and not as a crash.
    EXPECT_EQ(foundation::accountChildNodes(QStringLiteral("1001,1001001")).value(0).path,
              QStringLiteral("1001,1001001,1001001001"));

    // The level is the depth of the selected node, 0 for a class root. At a root the parent code
    // is the class digit and the parent's full name is empty, so the names of first-level titles
    // start afresh. The type column belongs to level 0; the auxiliary columns go up to level 1.
    const struct
    {
        const char* node;
        int level;
        const char* parentCode;
        const char* parentFullName;
        const char* listed;
        bool typeColumn;
        bool auxiliaryColumns;
    } cases[] = {
        {"1", 0, "1", "", "1001,1002,1131", true, true},
        {"1001", 1, "1001", "现金", "1001001", false, true},
        {"1001,1001001", 2, "1001001", "现金 - 人民币", "1001001001", false, false},
    };
    AccountPicker picker;
    picker.start();
    // Before a node is selected the list has no rows but already has its fields.
    EXPECT_EQ(picker.titles().rowCount(), 0);
    EXPECT_TRUE(picker.titles().hasField(QStringLiteral("FZ_YG")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        picker.selectNode(QString::fromUtf8(c.node), c.level);
        EXPECT_EQ(picker.parentCode(), QString::fromUtf8(c.parentCode));
        EXPECT_EQ(picker.parentFullName(), QString::fromUtf8(c.parentFullName));
        EXPECT_EQ(picker.parentDirection(), QStringLiteral("借"));
        EXPECT_EQ(columnTexts(picker.titles(), QStringLiteral("BM")).join(u','), QString::fromLatin1(c.listed));
        EXPECT_EQ(picker.showsTypeColumn(), c.typeColumn);
        EXPECT_EQ(picker.showsAuxiliaryColumns(), c.auxiliaryColumns);
    }
}

// The next code follows the codes already below the node: 2121 exists in class 2, so 2122 is
// drawn, not the lowest free code. Where nothing exists yet, the parent code is followed by 001,
// which gives 3001 for class 3. The direction comes from the parent, and that is why classes 2 and
// 3 give the other side.
TEST_P(AccountPickerTest, NewTitlesDrawTheNextCodeAndTakeTheParentsDefaults)
{
    const struct
    {
        const char* node;
        int level;
        const char* code;
        const char* direction;
    } cases[] = {
        {"1001", 1, "1001002", "借"},
        {"1001,1001001", 2, "1001001002", "借"},
        {"2", 0, "2122", "贷"},
        {"3", 0, "3001", "贷"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        AccountPicker picker;
        open(picker, QString::fromUtf8(c.node), c.level);
        const int row = picker.appendTitle();
        // A refused title gives -1, which must not be used as a row below.
        ASSERT_GE(row, 0);
        const DataSet& rows = picker.titles();
        EXPECT_EQ(rows.value(row, QStringLiteral("BM")).toString(), QString::fromLatin1(c.code));
        // The parent field takes the whole path of the selected node, such as 1001,1001001, not
        // just its own code.
        EXPECT_EQ(rows.value(row, QStringLiteral("FL")).toString(), QString::fromUtf8(c.node));
        EXPECT_EQ(rows.value(row, QStringLiteral("FX")).toString(), QString::fromUtf8(c.direction));
        for (const QString& flag : foundation::auxiliaryFlagFields())
            EXPECT_EQ(rows.value(row, flag).toString(), QStringLiteral("F")) << flag.toStdString();
        EXPECT_EQ(rows.value(row, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));
        EXPECT_TRUE(rows.value(row, QStringLiteral("ID")).isNull()) << "the path is completed by the save";
    }

    // The limit is tested on the selected node: at level 3 a new title would be a fourth level.
    // The refusal comes before a row is added, so the list stays empty.
    AccountPicker deepest;
    open(deepest, QStringLiteral("1001,1001001,1001001001"), 3);
    prompts().expectMessage(kNotice, QStringLiteral("科目编码不能超过三级！"));
    EXPECT_EQ(deepest.appendTitle(), -1);
    EXPECT_EQ(deepest.titles().rowCount(), 0);
}

// Path, full name and level are worked out at the save from the parent and from what the row then
// holds. Here that gives 1001 plus 1001005, 现金 plus 外币, and level 1.
TEST_P(AccountPickerTest, ASaveCompletesPathFullNameAndLevel)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1001"), 1);
    const int row = picker.appendTitle();
    // Replaces the drawn 1001002, which shows that the path is built from the code as it stands at
    // the save and not from the one proposed.
    picker.titles().setValue(row, QStringLiteral("BM"), QStringLiteral("1001005"));
    picker.titles().setValue(row, QStringLiteral("MC"), QStringLiteral("外币"));
    // Renaming a title rewrites its own full name, not those of its sub-titles.
    picker.titles().setValue(0, QStringLiteral("MC"), QStringLiteral("本币"));
    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(picker.save());
    EXPECT_EQ(stored(QStringLiteral("1001005")), QStringLiteral("1001,1001005|现金 - 外币|1"));
    EXPECT_EQ(stored(QStringLiteral("1001001")), QStringLiteral("1001,1001001|现金 - 本币|1"));
    EXPECT_EQ(stored(QStringLiteral("1001001001")), QStringLiteral("1001,1001001,1001001001|现金 - 人民币 - 零钱|2"));
    EXPECT_FALSE(picker.titles().hasPendingChanges());

    // Below a class root the digit does not enter the path: the new title is stored as 2101, not
    // as 2,2101, with its own name as full name and level 0. The title already in the list comes
    // through the same save unchanged.
    AccountPicker root;
    open(root, QStringLiteral("2"), 0);
    const int loan = root.appendTitle();
    root.titles().setValue(loan, QStringLiteral("BM"), QStringLiteral("2101"));
    root.titles().setValue(loan, QStringLiteral("MC"), QStringLiteral("短期借款"));
    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(root.save());
    EXPECT_EQ(stored(QStringLiteral("2101")), QStringLiteral("2101|短期借款|0"));
    EXPECT_EQ(stored(QStringLiteral("2121")), QStringLiteral("2121|应付账款|0"));
}

// The checks run over the rows before anything is completed or written. The first new row is
// valid, yet it gets no path and does not reach the table, because the second one fails.
TEST_P(AccountPickerTest, AFailedCheckStopsTheSaveOnItsRowAndKeepsTheEdits)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1001"), 1);
    const int good = picker.appendTitle();
    picker.titles().setValue(good, QStringLiteral("MC"), QStringLiteral("外币"));
    const int bad = picker.appendTitle();
    // Overwrites a drawn code that would have passed with one whose first 4 characters are 1002.
    picker.titles().setValue(bad, QStringLiteral("BM"), QStringLiteral("1002001"));
    prompts().expectMessage(kNotice, QStringLiteral("当前行[编码]的前4位必须是[1001]！"));
    EXPECT_FALSE(picker.save());
    // The failing row is kept for the caller, so that the window can move its cursor there.
    EXPECT_EQ(picker.rowWithMessage(), bad);
    EXPECT_EQ(prompts().messages().last().icon, foundation::MessageIcon::Warning);
    EXPECT_TRUE(stored(QStringLiteral("1001002")).isEmpty());
    // The title loaded from the table plus the two new ones: a failed save drops none of them.
    EXPECT_EQ(picker.titles().rowCount(), 3);
    EXPECT_TRUE(picker.titles().value(good, QStringLiteral("ID")).isNull()) << "nothing is completed";
}

// The path and parent field of 1001001 contain 1001, so a changed code would cut the sub-titles
// off from their parent. The new code 1009 passes the row rules for class 1, so the refusal here
// can come only from the sub-titles.
TEST_P(AccountPickerTest, ASavedTitleWithSubTitlesKeepsItsCode)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1"), 0);
    const int cash = picker.titles().locate(QStringLiteral("BM"), QStringLiteral("1001"));
    picker.titles().setValue(cash, QStringLiteral("BM"), QStringLiteral("1009"));
    prompts().expectMessage(kNotice, QStringLiteral("该科目已有下级科目，不能修改编码！"));
    EXPECT_FALSE(picker.save());
    EXPECT_EQ(picker.rowWithMessage(), cash);
    EXPECT_EQ(stored(QStringLiteral("1001")), QStringLiteral("1001|现金|0"));
}

// The code starts with 1001001 and so passes the row checks. The failure comes later, when the
// completed path is written: 13 characters of "1001,1001001," and 18 of the code make 31.
TEST_P(AccountPickerTest, APathLongerThanItsColumnGetsTheDataLayersWidthMessage)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1001,1001001"), 2);
    const int row = picker.appendTitle();
    const QString code = QStringLiteral("100100100000000001"); // fits `BM`; the path has 31 characters
    picker.titles().setValue(row, QStringLiteral("BM"), code);
    prompts().expectMessage(kNotice, QStringLiteral("保存失败！原因：[科目路径]的值[1001,1001001,") + code +
                                         QStringLiteral("]超出允许范围！"));
    EXPECT_FALSE(picker.save());
    EXPECT_TRUE(stored(code).isEmpty());
    // The edit stays pending with the code as typed, so the user can shorten it and save again.
    EXPECT_TRUE(picker.titles().hasPendingChanges());
    EXPECT_EQ(picker.titles().value(row, QStringLiteral("BM")).toString(), code);
}

// A delete is tested when it is asked for but carried out by the save. The two tests are use in
// other tables and sub-titles of its own.
TEST_P(AccountPickerTest, DeletesAreRefusedForTitlesInUseOrWithSubTitles)
{
    // A fourth level, as extraction below a third-level title makes it.
    for (const char* row :
         {"1002,10021|10021|工行|银行存款 - 工行|1002|1|借|FF",
          "1002,10021,100211|100211|基本户|银行存款 - 工行 - 基本户|1002,10021|2|借|FF",
          "1002,10021,100211,1002111|1002111|总仓|银行存款 - 工行 - 基本户 - 总仓|1002,10021,100211|3|借|FF"})
        addTitle(row);
    // By now 1002 is both in use and a parent, through the rows added above, and its message shows
    // that use is tested first. The third case has a parent at the third level, so the search for
    // sub-titles must not stop at the level limit for new titles.
    const struct
    {
        const char* node;
        int level;
        const char* code;
        const char* message;
    } refused[] = {
        {"1", 0, "1002", "当前科目在[期初科目余额单]中已使用，不能删除！"},
        {"1", 0, "1001", "请先删除当前科目所属的子科目(明细科目)！"},
        {"1002,10021", 2, "100211", "请先删除当前科目所属的子科目(明细科目)！"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.code);
        AccountPicker picker;
        open(picker, QString::fromUtf8(c.node), c.level);
        const int row = picker.titles().locate(QStringLiteral("BM"), QString::fromLatin1(c.code));
        ASSERT_GE(row, 0);
        prompts().expectMessage(kNotice, QString::fromUtf8(c.message));
        EXPECT_FALSE(picker.deleteTitle(row));
        EXPECT_EQ(prompts().messages().last().icon, foundation::MessageIcon::Warning);
        // A refused delete leaves no trace in the rows, so closing or moving on has nothing to ask
        // about.
        EXPECT_FALSE(picker.titles().hasPendingChanges());
    }

    AccountPicker picker;
    open(picker, QStringLiteral("1"), 0);
    // 1131 has no sub-titles and is not in use, so the delete goes through without a prompt.
    EXPECT_TRUE(picker.deleteTitle(picker.titles().locate(QStringLiteral("BM"), QStringLiteral("1131"))));
    EXPECT_FALSE(stored(QStringLiteral("1131")).isEmpty()) << "a delete waits for the save";
    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(picker.save());
    EXPECT_TRUE(stored(QStringLiteral("1131")).isEmpty());
}

// The code of an extracted title is the parent code followed by the item's code: 2121 and S1 give
// 2121S1. The inserted items include disabled ones, 02 and S3, which must not turn up in the
// lists.
TEST_P(AccountPickerTest, ExtractedSubTitlesComeFromEnabledItemsAndAreNotRepeated)
{
    db().exec(QStringLiteral("insert into BM_CK (BM,MC,QY_FLAG) values ('01','总仓','T'),('02','旧仓','F')"));
    // DWLX separates the two sources that share this table: 1 is listed for suppliers, 2 and 3
    // both for customers. The customers come out in code order, C1 before M1, although they are
    // inserted the other way round.
    db().exec(
        QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values ('S1','华丰食品',1,'T'),"
                       "('S2','利民日化',1,'T'),('S3','旧货行',1,'F'),('M1','王会员',2,'T'),('C1','张三',3,'T')"));
    db().exec(QStringLiteral("insert into BM_YG (BM,MC,QY_FLAG) values ('0001','李明','T')"));
    // The warehouse case starts from a third-level node, where appendTitle refuses but extraction
    // is allowed. In the employee case 1001001 is already there, so the new 10010001 has to follow
    // it.
    const struct
    {
        SubTitleSource source;
        const char* word;
        const char* node;
        int level;
        const char* codes;
        const char* names;
    } cases[] = {
        {SubTitleSource::Suppliers, "供货商", "2121", 1, "2121S1,2121S2", "华丰食品,利民日化"},
        {SubTitleSource::Customers, "客户", "1131", 1, "1131C1,1131M1", "张三,王会员"},
        {SubTitleSource::Warehouses, "仓库或库房", "1001,1001001,1001001001", 3, "100100100101", "总仓"},
        {SubTitleSource::Employees, "员工", "1001", 1, "1001001,10010001", "人民币,李明"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        AccountPicker picker;
        open(picker, QString::fromUtf8(c.node), c.level);
        const QString question = QStringLiteral("您确信要提取") + QString::fromUtf8(c.word) + QStringLiteral("吗?");
        // The same picker is asked twice. No must leave it able to go on, and No is also the
        // preselected answer, so a stray Enter key extracts nothing.
        prompts().expectQuestion(kNotice, question, Answer::No);
        EXPECT_FALSE(picker.extractSubTitles(c.source));
        EXPECT_EQ(prompts().messages().last().preselected, Answer::No);
        prompts().expectQuestion(kNotice, question, Answer::Yes);
        EXPECT_TRUE(picker.extractSubTitles(c.source));
        const DataSet& rows = picker.titles();
        EXPECT_EQ(columnTexts(rows, QStringLiteral("BM")).join(u','), QString::fromLatin1(c.codes));
        EXPECT_EQ(columnTexts(rows, QStringLiteral("MC")).join(u','), QString::fromUtf8(c.names));
        // Looks at the last row because the first may be a title that was stored before, as in the
        // employee case. The last one is extracted in every case of the table.
        const int last = rows.rowCount() - 1;
        EXPECT_EQ(rows.value(last, QStringLiteral("FL")).toString(), QString::fromUtf8(c.node));
        EXPECT_EQ(rows.value(last, QStringLiteral("FX")).toString(), picker.parentDirection());
        EXPECT_EQ(rows.value(last, QStringLiteral("FZ_DW")).toString(), QStringLiteral("F"));
        EXPECT_EQ(rows.value(last, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));
    }

    // Again, with one supplier added meanwhile and one sub-title typed in lower case.
    AccountPicker picker;
    open(picker, QStringLiteral("2121"), 1);
    // The typed code differs from 2121S1 only in case and counts as the same title, so extraction
    // leaves it alone and adds S2 and S4. The pickers above saved nothing, so the list was empty
    // before this row.
    picker.titles().setValue(picker.appendTitle(), QStringLiteral("BM"), QStringLiteral("2121s1"));
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values ('S4','新供货商',1,'T')"));
    prompts().expectQuestion(kNotice, QStringLiteral("您确信要提取供货商吗?"), Answer::Yes);
    EXPECT_TRUE(picker.extractSubTitles(SubTitleSource::Suppliers));
    EXPECT_EQ(columnTexts(picker.titles(), QStringLiteral("BM")).join(u','), QStringLiteral("2121s1,2121S2,2121S4"));
}

// Clearing is all or nothing: the rows are tested first and marked for deletion only when none is
// refused.
TEST_P(AccountPickerTest, ClearingTestsEveryRowFirst)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1"), 0);
    prompts().expectQuestion(kNotice, QStringLiteral("您确信要清空科目吗?"), Answer::No);
    EXPECT_FALSE(picker.clearTitles());
    EXPECT_EQ(prompts().messages().last().preselected, Answer::No);

    prompts().expectQuestion(kNotice, QStringLiteral("您确信要清空科目吗?"), Answer::Yes);
    // Follows the Yes: the first row, 1001, has sub-titles. The rows below it, among them 1131
    // which could be deleted alone, must stay unmarked as well.
    prompts().expectMessage(kNotice, QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    EXPECT_FALSE(picker.clearTitles());
    EXPECT_EQ(picker.titles().rowCount(), 3);
    EXPECT_FALSE(picker.titles().hasPendingChanges());

    AccountPicker payables;
    open(payables, QStringLiteral("2"), 0);
    // Puts an unsaved row beside the stored 2121. Both leave the list, but only the stored one has
    // something to delete in the table at the save.
    payables.appendTitle();
    prompts().expectQuestion(kNotice, QStringLiteral("您确信要清空科目吗?"), Answer::Yes);
    EXPECT_TRUE(payables.clearTitles());
    EXPECT_EQ(payables.titles().rowCount(), 0);
    EXPECT_FALSE(stored(QStringLiteral("2121")).isEmpty()) << "removed when saved";
    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(payables.save());
    EXPECT_TRUE(stored(QStringLiteral("2121")).isEmpty());
}

// 1131 starts with two flags set. Setting a third clears both, and clearing that one later does
// not bring them back, so the title ends with no kind.
TEST_P(AccountPickerTest, OneAuxiliaryFlagAtATime)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1"), 0);
    const int row = picker.titles().locate(QStringLiteral("BM"), QStringLiteral("1131"));
    picker.setAuxiliaryFlag(row, QStringLiteral("FZ_CK"), true);
    EXPECT_EQ(foundation::auxiliaryKindOf(picker.titles(), row), QStringLiteral("CK"));
    EXPECT_EQ(picker.titles().value(row, QStringLiteral("FZ_DW")).toString(), QStringLiteral("F"));
    EXPECT_EQ(picker.titles().value(row, QStringLiteral("FZ_YG")).toString(), QStringLiteral("F"));
    picker.setAuxiliaryFlag(row, QStringLiteral("FZ_CK"), false);
    EXPECT_EQ(foundation::auxiliaryKindOf(picker.titles(), row), QString());
}

// A choice needs a stored path, so neither a class root nor an unsaved row can be chosen. The
// result carries the whole path, from which the own code can be split off.
TEST_P(AccountPickerTest, ChoosingATitleGivesItsPathFullNameAndKind)
{
    AccountPicker picker;
    open(picker, QStringLiteral("1"), 0);
    EXPECT_EQ(picker.chooseNode(), std::nullopt) << "a class root is no title";
    const int receivables = picker.titles().locate(QStringLiteral("BM"), QStringLiteral("1131"));
    // Two flags set in an older database: the later one names the kind.
    EXPECT_EQ(picker.chooseRow(receivables),
              (ChosenAccount{QStringLiteral("1131"), QStringLiteral("应收账款"), QStringLiteral("YG")}));
    EXPECT_EQ(picker.chooseRow(picker.appendTitle()), std::nullopt) << "not saved, no path";

    // Moves on although the appended row is unsaved, and no question is scripted for it: asking
    // before edits are left is tested on the window, not here.
    picker.selectNode(QStringLiteral("1001,1001001"), 2);
    EXPECT_EQ(picker.chooseNode(),
              (ChosenAccount{QStringLiteral("1001,1001001"), QStringLiteral("现金 - 人民币"), QString()}));
    EXPECT_EQ(picker.chooseRow(0), (ChosenAccount{QStringLiteral("1001,1001001,1001001001"),
                                                  QStringLiteral("现金 - 人民币 - 零钱"), QString()}));
}

// Runs each test of the fixture once for each engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, AccountPickerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

// ---------------------------------------------------------------------------------------------
// The chart of a new account set

TEST(NewAccountSetChart, HoldsEveryTitleTheStatementLayoutsName)
{
    TempProgramFolder folder;
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    auto opened = Database::openSqlite(folder.filePath(QStringLiteral("data/zt.db")));
    ASSERT_TRUE(opened) << opened.message().toStdString();
    // The setup object below works on this database by reference, so it must outlive the loop.
    const std::unique_ptr<Database> list = std::move(opened).value();
    // The list tables and the catalogue have to be in place before an account set is created from
    // them.
    administration::createAccountSetListTables(*list);
    const auto catalogue = foundation::Catalogue::fromTsvFolder(folder.filePath(QStringLiteral("catalogue")));
    ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
    administration::writeCatalogue(*list, catalogue.value());

    // The account codes of the income statement and of both sides of the balance sheet.
    const QStringList named =
        QStringLiteral("5101,5401,5501,5402,5102,5405,5502,5503,5201,5301,5601,5701,"
                       "1001,1002,1101,1131,1141,1151,1161,1133,1243,1231,1301,1911,1401,1402,1501,1502,1701,"
                       "1603,1801,1912,2101,2111,2121,2131,2181,2151,2153,2171,3131,2176,2191,2301,2311,3101,"
                       "3111,3121,3141")
            .split(u',');
    // The types expected for first-level titles. A code that is missing here gives an empty text,
    // so the comparison below also demands that titles of classes 1 to 4 have no type.
    const QHash<QString, QString> types{{"5101", "营业收入"},       {"5102", "营业收入"}, {"5201", "其它收益"},
                                        {"5301", "其它收益"},       {"5405", "成本"},     {"5401", "营业成本及税金"},
                                        {"5402", "营业成本及税金"}, {"5501", "期间费用"}, {"5502", "期间费用"},
                                        {"5503", "期间费用"},       {"5601", "其它损失"}, {"5701", "所得税"}};

    // Demonstration and production sets must start with the same chart, so the checks do not
    // differ by kind.
    const struct
    {
        administration::InitialData kind;
        const char* file;
        const char* caption;
    } sets[] = {{administration::InitialData::Demonstration, "demo", "创建演示数据库"},
                {administration::InitialData::Production, "shop", "创建正式数据库"}};
    for (const auto& s : sets) {
        SCOPED_TRACE(s.file);
        administration::AccountSetRow row;
        row.mc = QStringLiteral("测试");
        // The two sets are created in the same folder and need different file names.
        row.dbName1 = QString::fromLatin1(s.file);
        prompts.expectMessage(kNotice, QString::fromUtf8(s.caption) + QStringLiteral("成功！"));
        administration::AccountSetSetup setup(*list, prompts, 0);
        const std::unique_ptr<Database> db = setup.createAccountSet(row, s.kind, QString::fromUtf8(s.caption));
        ASSERT_TRUE(db);

        DataSet classes;
        // The parent "*" marks the class roots. Their path and code are the same digit, and their
        // directions are what new first-level titles take over.
        classes.open(*db, QStringLiteral("select ID,BM,FL,FX from BM_KM where FL='*' order by ID"));
        EXPECT_EQ(columnTexts(classes, "ID"), (QStringList{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(columnTexts(classes, "BM"), columnTexts(classes, "ID"));
        EXPECT_EQ(columnTexts(classes, "FX"), (QStringList{"借", "贷", "贷", "借", "贷"}));

        DataSet titles;
        titles.open(*db, QStringLiteral("select * from BM_KM where FL<>'*'"));
        QHash<QString, int> byCode;
        // Maps each code to its row, so the titles named by the statements can be looked up. The
        // test goes one way: the chart may hold more titles than the statements name.
        for (int r = 0; r < titles.rowCount(); ++r)
            byCode.insert(titles.value(r, QStringLiteral("BM")).toString(), r);
        for (const QString& code : named)
            EXPECT_TRUE(byCode.contains(code)) << code.toStdString();
        QHash<QString, int> byPath;
        // Filled completely before the rows are checked. The query has no order, so a sub-title
        // may come before its parent and must still find it.
        for (int r = 0; r < titles.rowCount(); ++r)
            byPath.insert(titles.value(r, QStringLiteral("ID")).toString(), r);
        for (int r = 0; r < titles.rowCount(); ++r) {
            const QString code = titles.value(r, QStringLiteral("BM")).toString();
            SCOPED_TRACE(code.toStdString());
            const QString parentPath = titles.value(r, QStringLiteral("FL")).toString();
            EXPECT_EQ(titles.value(r, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));
            EXPECT_FALSE(titles.value(r, QStringLiteral("FX")).toString().isEmpty());
            // A parent path of one character is a class digit, so this is a first-level title: its
            // path is its own code and its full name its own name.
            if (parentPath.size() == 1) {
                EXPECT_EQ(titles.value(r, QStringLiteral("ID")).toString(), code);
                EXPECT_EQ(titles.value(r, QStringLiteral("QC")).toString(),
                          titles.value(r, QStringLiteral("MC")).toString());
                EXPECT_EQ(parentPath, code.left(1));
                EXPECT_EQ(titles.value(r, QStringLiteral("CC")).toInt(), 0);
                EXPECT_EQ(titles.value(r, QStringLiteral("LX")).toString(), types.value(code));
                continue;
            }
            // A sub-title lies below its parent's path, code and full name, on its side and type.
            const int parent = byPath.value(parentPath, -1);
            // Ends the test when the parent is missing, because the comparisons below read the
            // parent's row.
            ASSERT_GE(parent, 0) << parentPath.toStdString();
            const auto parentValue = [&](const char* field) {
                return titles.value(parent, QString::fromLatin1(field)).toString();
            };
            // For a parent path 1001 and a code 1001001 the path must be 1001,1001001. This is the
            // same form that a save in the picker produces.
            EXPECT_EQ(titles.value(r, QStringLiteral("ID")).toString(), parentPath + u',' + code);
            EXPECT_TRUE(code.startsWith(parentValue("BM")));
            EXPECT_EQ(titles.value(r, QStringLiteral("QC")).toString(),
                      parentValue("QC") + QStringLiteral(" - ") + titles.value(r, QStringLiteral("MC")).toString());
            // Counting from the parent makes the level agree with the number of codes in the path
            // less one.
            EXPECT_EQ(titles.value(r, QStringLiteral("CC")).toInt(), parentValue("CC").toInt() + 1);
            EXPECT_EQ(titles.value(r, QStringLiteral("FX")).toString(), parentValue("FX"));
            EXPECT_EQ(titles.value(r, QStringLiteral("LX")).toString(), parentValue("LX"));
        }
        const auto nameOf = [&](const char* code) {
            return titles.value(byCode.value(QString::fromLatin1(code), -1), QStringLiteral("MC")).toString();
        };
        // Samples from several classes tie codes to names, since the structural checks above would
        // also pass with names put on the wrong codes.
        EXPECT_EQ(nameOf("1001"), QStringLiteral("现金"));
        EXPECT_EQ(nameOf("1243"), QStringLiteral("库存商品"));
        EXPECT_EQ(nameOf("2171"), QStringLiteral("应交税金"));
        EXPECT_EQ(nameOf("5101"), QStringLiteral("主营业务收入"));
    }
}

} // namespace
