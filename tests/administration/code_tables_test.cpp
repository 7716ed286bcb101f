// The code-table pattern on the base-data tables, both engines: the save that checks every row before
// it writes, the codes and defaults of new rows, the typed code that exists, the category markups
// copied onto products, the log-in names of employees and the log-in of an employee made here.

#include "administration/base_data_trees.h"
#include "administration/employees.h"
#include "administration/product_settings.h"
#include "administration/small_code_tables.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/login.h"
#include "foundation/session/operator_switch.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using administration::Employees;
using administration::JobTitles;
using administration::ProductCategories;
using administration::SettlementMethods;
using administration::Warehouses;
using foundation::Answer;
using foundation::CodeTable;
using foundation::CodeTree;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::storedRows;

namespace {

// Caption that the scripted messages and questions of these tests are expected under, beside their
// text.
const QString kTip = QStringLiteral("提示：");

// The literals here hold Chinese text as UTF-8. fromLatin1 would turn each byte into a character
// of its own, so it is used in these tests just for plain codes and field names.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

/// An account set on one engine with the base-data tables, each listed in the catalogue copy.
class CodeTablesTest : public testing_support::CatalogueTablesTest
{
protected:
    // Runs before each test on each engine. When the tables cannot be set up, the early return
    // keeps the catalogue listing and the log-in name from being tried on a set that is not there.
    void SetUp() override
    {
        // The one list feeds both the creation of the tables and their listing in the catalogue
        // copy, so a table needed by a new test is added here once.
        const QStringList tables{"BM_ZW",     "BM_YG",   "BM_CK",   "BM_SPLB", "BM_SP",   "BM_JSFS",
                                 "BM_KM",     "BM_HYJB", "BM_WLDW", "GG_HZ",   "GG_XTBL", "SP_PRICE",
                                 "SP_KHSPBM", "RKD_ZB",  "RKD_MX",  "GG_TB_MX"};
        if (!setUpTables(tables))
            return;
        // An ASSERT inside the helper returns from the helper alone. The wrapper makes SetUp stop
        // as well, so no test runs on a half-listed catalogue.
        for (const QString& table : tables)
            ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, table));
        m_module.context().loginName = QStringLiteral("admin");
    }

    // Writes straight to the database, past the checks and defaults of the code tables, so a test
    // must give the columns it relies on itself. Parameters are bound by name: "bm" fills :bm.
    void insert(const char* sql, const foundation::Params& params = {}) { db().exec(utf8(sql), params); }

    // Gives one text per row with the columns joined by "|", an empty column leaving nothing
    // between its bars. The lists are compared in order, so the statement needs an "order by" when
    // it returns several rows.
    QStringList stored(const char* sql) { return storedRows(db(), utf8(sql)); }

    ScriptedPrompter m_prompter;
    // Holds a reference to m_prompter and so must be declared after it: it is then built later and
    // destroyed earlier than the prompter it installs.
    ScopedPrompter m_installed{m_prompter};
};

// Each case appends three rows and spoils the last, so two good rows stand before the bad one. A
// save that checked and wrote row by row would already have stored those two when it met the
// third.
TEST_P(CodeTablesTest, SaveStopsOnTheFirstFailingRowAndWritesNothing)
{
    // The parent for the case below 01. The count statements of the warehouse cases are worded to
    // leave this row out, by FL='01' in one and BM<>'01' in the other, so 0 still means that
    // nothing was written.
    insert("insert into BM_CK (BM,MC,FL,CC,QY_FLAG) values ('01','总仓','*',0,'T')");
    struct Case
    {
        const char* table;
        std::function<std::unique_ptr<CodeTable>()> make;
        std::function<void(CodeTable&, int)> spoil; ///< makes the third new row fail
        const char* message;
        const char* count;
    };
    // The cases cover different kinds of refusal: an emptied code, an emptied log-in name, a null
    // type, a code outside its parent (0201 below 01) and a character that codes may not hold
    // (0,3).
    const Case cases[] = {
        {"jobs", [] { return std::make_unique<JobTitles>(); },
         [](CodeTable& t, int row) { t.rows().setValue(row, QStringLiteral("BM"), QString()); },
         "当前行[编码]还没有填呢！", "select count(*) from BM_ZW"},
        {"employees", [] { return std::make_unique<Employees>(true); },
         [](CodeTable& t, int row) { t.rows().setValue(row, QStringLiteral("DLMC"), QString()); },
         "当前行[登录名称]还没有填呢！", "select count(*) from BM_YG"},
        {"settlement methods", [] { return std::make_unique<SettlementMethods>(); },
         [](CodeTable& t, int row) { t.rows().setValue(row, QStringLiteral("LX"), QVariant()); },
         "当前行[结算方式类型]还没有填呢！", "select count(*) from BM_JSFS"},
        {"warehouses below 01",
         [] {
             // setParent is called while the type is still Warehouses, since the case hands out a
             // plain CodeTable. It also opens the rows, which is why the loop asks isOpen() before
             // it calls open().
             auto tree = std::make_unique<Warehouses>();
             tree->setParent(QStringLiteral("01"), 1);
             return tree;
         },
         [](CodeTable& t, int row) { t.rows().setValue(row, QStringLiteral("BM"), QStringLiteral("0201")); },
         "当前行[编码]的前2位必须是[01]！", "select count(*) from BM_CK where FL='01'"},
        {"warehouse with a comma", [] { return std::make_unique<Warehouses>(); },
         [](CodeTable& t, int row) { t.rows().setValue(row, QStringLiteral("BM"), QStringLiteral("0,3")); },
         "当前行[编码]不能含有单引号或逗号！", "select count(*) from BM_CK where FL='*' and BM<>'01'"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CodeTable> table = c.make();
        // Trees that were given a parent arrive open already; the plain tables still have to be
        // opened.
        if (!table->isOpen()) {
            ASSERT_TRUE(table->open()) << c.table;
        }
        // The name is filled in on all three rows so that the field spoiled afterwards is what the
        // save trips over, not a missing name.
        for (int i = 0; i < 3; ++i) {
            const int row = table->appendRow();
            ASSERT_GE(row, 0) << c.table;
            table->setField(row, QStringLiteral("MC"), utf8("名称") + QString::number(i));
        }
        // The message is scripted before the save because save() shows it while it runs.
        // failedRow() must then give the index of the spoiled row, which lets a window put the
        // cursor there.
        c.spoil(*table, 2);
        m_prompter.expectMessage(kTip, utf8(c.message));
        EXPECT_FALSE(table->save()) << c.table;
        EXPECT_EQ(table->failedRow(), 2) << c.table;
        // Zero proves that the good rows were held back too. For jobs, whose table starts empty, a
        // row-by-row save would leave 2 here.
        EXPECT_EQ(db().scalar(utf8(c.count)).toInt(), 0) << c.table;
        EXPECT_TRUE(table->hasPendingChanges()) << c.table; // the rows stay to be mended
    }
}

// The code is one above the largest of the class and keeps the width of its level: with 01 stored,
// the top level goes on with 02, while the still empty level below 01 starts at 0101. Empty tables
// start at 001 for employees, 01 for jobs and 1 for settlement methods and member levels.
TEST_P(CodeTablesTest, NewRowsTakeTheNextCodeOfTheirClassAndTheirDefaults)
{
    // One stored row at the top of each tree. It makes the next top code 02 and serves as the
    // parent for the cases one level down.
    insert("insert into BM_CK (BM,MC,FL,CC,QY_FLAG) values ('01','总仓','*',0,'T')");
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('01','食品','*',0,'T')");
    struct Case
    {
        const char* table;
        std::function<std::unique_ptr<CodeTable>()> make;
        const char* code;
        // Pairs of field and expected value, compared as text, so a number such as the 100 in ZK
        // is written as a string.
        std::vector<std::pair<const char*, const char*>> defaults;
    };
    // Takes the tree by its concrete type, because the parent has to be set before the pointer is
    // turned into a CodeTable. The cases capture this lambda by reference, which holds as long as
    // they are used inside this test.
    const auto below = [](auto tree, const char* parent, int level) {
        tree->setParent(QString::fromLatin1(parent), level);
        return std::unique_ptr<CodeTable>(std::move(tree));
    };
    const Case cases[] = {
        {"employees",
         [] { return std::make_unique<Employees>(true); },
         "001",
         {{"QY_FLAG", "T"}, {"PrintFormatDJ", "2"}, {"PrintFormatBB", "2"}}},
        {"warehouses",
         [&] { return below(std::make_unique<Warehouses>(), "*", 0); },
         "02",
         {{"FL", "*"}, {"QY_FLAG", "T"}}},
        {"warehouses below 01", [&] { return below(std::make_unique<Warehouses>(), "01", 1); }, "0101", {{"FL", "01"}}},
        {"categories", [&] { return below(std::make_unique<ProductCategories>(), "*", 0); }, "02", {{"FL", "*"}}},
        {"categories below 01",
         [&] { return below(std::make_unique<ProductCategories>(), "01", 1); },
         "0101",
         {{"FL", "01"}}},
        {"jobs", [] { return std::make_unique<JobTitles>(); }, "01", {{"QY_FLAG", "T"}}},
        {"settlement methods", [] { return std::make_unique<SettlementMethods>(); }, "1", {{"LX", "0"}}},
        {"member levels",
         [] { return std::make_unique<administration::MemberLevels>(); },
         "1",
         {{"ZK", "100"}, {"JG", "零售价"}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CodeTable> table = c.make();
        if (!table->isOpen()) {
            ASSERT_TRUE(table->open()) << c.table;
        }
        // Nothing is saved in this loop, so a case leaves no row behind: the warehouses case sees
        // 01 alone and gets 02, whatever ran before it.
        const int row = table->appendRow();
        ASSERT_GE(row, 0) << c.table;
        // Read right after appendRow(), before any field is set: code and defaults belong to the
        // new row from the start and are not first filled in by the save.
        EXPECT_EQ(table->rows().value(row, QStringLiteral("BM")).toString(), QString::fromLatin1(c.code)) << c.table;
        for (const auto& [field, value] : c.defaults)
            EXPECT_EQ(table->rows().value(row, QString::fromLatin1(field)).toString(), utf8(value))
                << c.table << " " << field;
    }
    // The warehouse at the top gets level 0, the one below 01 level 1, once saved.
    auto warehouses = std::make_unique<Warehouses>();
    // Position the tree first: the parent gives the new row its FL and the start of its code, the
    // level its CC.
    ASSERT_TRUE(warehouses->setParent(QStringLiteral("01"), 1));
    warehouses->setField(warehouses->appendRow(), QStringLiteral("MC"), utf8("冷库"));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(warehouses->save());
    // The new row is stored as code 0101, name, parent 01, level 1 and the default flag T. The
    // parent row inserted above is unchanged.
    EXPECT_EQ(stored("select BM,MC,FL,CC,QY_FLAG from BM_CK order by BM"),
              QStringList({utf8("01|总仓|*|0|T"), utf8("0101|冷库|01|1|T")}));
}

// The next code looks at the stored codes and at the last row of the grid and goes on from the
// larger. Stored 01 and 07 give 08; once that row is retyped to 12, the next row gets 13 although
// 12 was never saved.
TEST_P(CodeTablesTest, TheLastRowOfTheGridWinsWhenItIsTheLargerCode)
{
    // The gap between 01 and 07 shows that the count goes on after the largest code, to 08, and
    // does not fill the first free one, 02.
    for (const char* code : {"01", "07"})
        insert("insert into BM_ZW (BM,MC,QY_FLAG) values (:bm,'x','T')", {{"bm", QString::fromLatin1(code)}});
    // This table is never saved, so 08, 12 and 13 live in the grid alone and the stored codes stay
    // 01 and 07 throughout.
    JobTitles jobs;
    ASSERT_TRUE(jobs.open());
    const int typed = jobs.appendRow();
    EXPECT_EQ(jobs.rows().value(typed, QStringLiteral("BM")).toString(), QStringLiteral("08"));
    // 12 is neither stored nor in another row, so it is taken without a message.
    ASSERT_TRUE(jobs.setCode(typed, QStringLiteral("12")));
    EXPECT_EQ(jobs.rows().value(jobs.appendRow(), QStringLiteral("BM")).toString(), QStringLiteral("13"));

    // A stored code typed again is refused and the cell keeps its code; an empty one changes nothing.
    m_prompter.expectMessage(kTip, utf8("该编码已存在!"));
    // False means refused, with the message scripted above. The empty code below returns true
    // without one, and the cell still holds 12 after both calls.
    EXPECT_FALSE(jobs.setCode(typed, QStringLiteral("07")));
    EXPECT_TRUE(jobs.setCode(typed, QString()));
    EXPECT_EQ(jobs.rows().value(typed, QStringLiteral("BM")).toString(), QStringLiteral("12"));
}

// Setting KMBM looks the account up and spreads its path over KM1BM to KM3BM. For type 9 the save
// empties KMBM and KMQC, while KM1BM keeps what the lookup put there.
TEST_P(CodeTablesTest, SettlementMethodsTakeTheAccountPathAndTypeNineDropsItAtTheSave)
{
    // The ID of an account is its path from the top, joined by commas. 1002 is its own path;
    // 100201 has 1002,100201.
    insert("insert into BM_KM (ID,BM,MC,QC,CC) values ('1002','1002','银行存款','银行存款',0)");
    insert("insert into BM_KM (ID,BM,MC,QC,CC) values ('1002,100201','100201','工行','银行存款-工行',1)");
    SettlementMethods methods;
    ASSERT_TRUE(methods.open());
    const int bank = methods.appendRow();
    methods.setField(bank, QStringLiteral("MC"), utf8("工行"));
    // Finds the account with the path 1002,100201, so KM1BM becomes 1002, KM2BM 100201 and KM3BM
    // stays empty. KMQC takes the full name from QC.
    ASSERT_TRUE(methods.setField(bank, QStringLiteral("KMBM"), QStringLiteral("100201")));
    const int several = methods.appendRow();
    methods.setField(several, QStringLiteral("MC"), utf8("多帐户"));
    // The type is set before the account, and the account is still accepted in the grid; dropping
    // it is left to the save.
    methods.setField(several, QStringLiteral("LX"), QStringLiteral("9"));
    methods.setField(several, QStringLiteral("KMBM"), QStringLiteral("1002"));
    // LXMC shows the name of the type and follows LX at once, before any save.
    EXPECT_EQ(methods.rows().value(several, QStringLiteral("LXMC")).toString(), utf8("多帐户"));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(methods.save());
    // In the second row the bars after 1002 enclose the empty KM2BM, KM3BM, KMBM and KMQC. The
    // first row shows that type 0 keeps its account.
    EXPECT_EQ(stored("select BM,LX,KM1BM,KM2BM,KM3BM,KMBM,KMQC from BM_JSFS order by BM"),
              QStringList({utf8("1|0|1002|100201||100201|银行存款-工行"), utf8("2|9|1002||||")}));
}

// A category's markup goes to products whose category code is its own or begins with it. Setting
// 20 on 01 therefore reaches A in 01 and B in 0101 but not C in 02.
TEST_P(CodeTablesTest, CategoryMarkupsReachTheProductsOfTheCategoryAndItsSubcategories)
{
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('01','食品','*',0,'T')");
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('02','日用','*',0,'T')");
    // Each text is product, category and retail markup; the wholesale markup is 7 for all three.
    // Category 0101 has no row in BM_SPLB, so B can be reached through its code alone.
    for (const char* row : {"A|01|5", "B|0101|5", "C|02|5"}) {
        const QStringList c = QString::fromLatin1(row).split(u'|');
        insert("insert into BM_SP (BM,LB,FD_LSJ,FD_PFJ) values (:bm,:lb,:ls,:pf)",
               {{"bm", c.at(0)}, {"lb", c.at(1)}, {"ls", c.at(2).toDouble()}, {"pf", 7.0}});
    }
    ProductCategories categories;
    ASSERT_TRUE(categories.setParent(QStringLiteral("*"), 0));
    // The grid's value counts, saved or not; a category without values runs no statement.
    categories.setField(categories.rows().locate(QStringLiteral("BM"), QStringLiteral("01")), QStringLiteral("FD_LSJ"),
                        20);
    // Both prompts are scripted before the click: the question comes first, and the message
    // follows because the answer is Yes.
    m_prompter.expectQuestion(kTip, utf8("您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?"), Answer::Yes);
    m_prompter.expectMessage(kTip, utf8("更新成功！"));
    ASSERT_TRUE(categories.tbUpdateClick());
    // C keeps its 5 because category 02 was given no markup. Had the empty value been copied, C
    // would have lost its own.
    for (const auto& [product, retail] : {std::pair{"A", 20.0}, std::pair{"B", 20.0}, std::pair{"C", 5.0}}) {
        const foundation::Params code{{"bm", QString::fromLatin1(product)}};
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select FD_LSJ from BM_SP where BM=:bm"), code).toDouble(), retail)
            << product;
        // Markups the category does not set stay as they were.
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select FD_PFJ from BM_SP where BM=:bm"), code).toDouble(), 7.0)
            << product;
    }

    // No: nothing runs.
    categories.setField(0, QStringLiteral("FD_LSJ"), 30);
    // The grid now holds 30 but the answer is No, so the click returns false and product A stays
    // at the 20 of the first run.
    m_prompter.expectQuestion(kTip, utf8("您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?"), Answer::No);
    EXPECT_FALSE(categories.tbUpdateClick());
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select FD_LSJ from BM_SP where BM='A'")).toDouble(), 20.0);
}

// A log-in may be made by name or by code, so a new log-in name must differ from both the log-in
// names and the codes of the other employees. Otherwise one typed text would stand for two people.
TEST_P(CodeTablesTest, ALogInNameOfAnotherEmployeeIsRefused)
{
    insert("insert into BM_YG (BM,MC,DLMC,QY_FLAG) values ('001','张三','ZS','T')");
    insert("insert into BM_YG (BM,MC,DLMC,QY_FLAG) values ('002','王五','wang','T')");
    const struct
    {
        const char* name;
        const char* loginName; ///< typed over the initials of the name; null keeps them
    } cases[] = {
        {"张三", nullptr}, // the initials ZS are employee 001's log-in name
        {"李四", "002"},   // another employee's code finds that employee at the log-in
    };
    for (const auto& c : cases) {
        // A fresh table for each case, so the refused row of the case before is not among the rows
        // to be saved.
        Employees employees(true);
        ASSERT_TRUE(employees.open());
        const int row = employees.appendRow();
        // Setting the name also fills the log-in name with its initials. The first case leaves
        // that as it is and so tests a clash the operator never typed.
        ASSERT_TRUE(employees.setField(row, QStringLiteral("MC"), utf8(c.name)));
        if (c.loginName)
            employees.setField(row, QStringLiteral("DLMC"), QString::fromLatin1(c.loginName));
        m_prompter.expectMessage(kTip, utf8("[登录名称]已被其它员工使用！"));
        EXPECT_FALSE(employees.save()) << c.name;
        EXPECT_EQ(employees.failedRow(), row) << c.name;
        // Still the two employees inserted above: the refused row was not written.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_YG")).toInt(), 2) << c.name;
    }
}

// Follows one employee from the new row to the changed password, through the same log-in check
// before and after the change.
TEST_P(CodeTablesTest, AnEmployeeMadeHereLogsInWithTheEmptyPasswordAndChangesIt)
{
    Employees employees(true);
    ASSERT_TRUE(employees.open());
    const int row = employees.appendRow();
    ASSERT_TRUE(employees.setField(row, QStringLiteral("MC"), utf8("李四")));
    // The initials of the name become the log-in name, which is what the log-in below types.
    EXPECT_EQ(employees.rows().value(row, QStringLiteral("DLMC")).toString(), QStringLiteral("LS"));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(employees.save());

    using foundation::OperatorLogIn;
    // LoginNameOrCode lets the typed text match either column; here LS matches the log-in name,
    // and the result carries the code 001 that the new row was given.
    const OperatorLogIn first = foundation::checkOperatorLogIn(db(), m_prompter, QStringLiteral("LS"), QString(),
                                                               foundation::OperatorNames::LoginNameOrCode);
    ASSERT_EQ(first.outcome, OperatorLogIn::Outcome::Accepted);
    EXPECT_EQ(first.code, QStringLiteral("001"));
    // The statement needs no condition because this is the one employee in the table. Even the
    // empty password is held as a hash.
    EXPECT_TRUE(foundation::isPasswordHash(db().scalar(QStringLiteral("select MM from BM_YG")).toString()));

    // Must come before the password change: changePassword() is given passwords but no employee,
    // so it has to find the operator through the module's context.
    first.applyTo(m_module.context(), QStringLiteral("LS"), QString());
    foundation::PasswordChange change(m_module, m_prompter);
    m_prompter.expectMessage(kTip, utf8("密码更改成功！"));
    ASSERT_TRUE(change.changePassword(QString(), QStringLiteral("s3cret"), QStringLiteral("s3cret")));
    // Both passwords are tried. The new one alone would not show that the old, empty one has
    // stopped working.
    for (const auto& [typed, outcome] :
         {std::pair{"s3cret", OperatorLogIn::Outcome::Accepted}, std::pair{"", OperatorLogIn::Outcome::WrongPassword}})
        EXPECT_EQ(foundation::checkOperatorLogIn(db(), m_prompter, QStringLiteral("LS"), QString::fromLatin1(typed),
                                                 foundation::OperatorNames::LoginNameOrCode)
                      .outcome,
                  outcome)
            << typed;
}

// Each member takes price and discount from the row of its level: M1 gets those of level 1, M2
// those of level 2.
TEST_P(CodeTablesTest, MemberLevelsRewriteTheirMembersPriceAndDiscount)
{
    insert("insert into BM_HYJB (BM,MC,SX,XX,JG,ZK,QY_FLAG) values ('1','普通',0,1000,'零售价',100,'T')");
    insert("insert into BM_HYJB (BM,MC,SX,XX,JG,ZK,QY_FLAG) values ('2','金卡',1000,0,'会员价',95,'T')");
    // Each text is member and level. All start at 批发价 and 50, and M3 has level 9, which no row
    // defines, so it must come through unchanged.
    for (const char* row : {"M1|1", "M2|2", "M3|9"})
        insert(
            "insert into BM_WLDW (BM,MC,DWLX,HYJB,SYJG,SYZK) values (:bm,'m',2,:jb,'批发价',50)",
            {{"bm", QString::fromLatin1(row).section(u'|', 0, 0)}, {"jb", QString::fromLatin1(row).section(u'|', 1)}});
    administration::MemberLevels levels;
    ASSERT_TRUE(levels.open());
    // The grid's values count, saved or not.
    levels.setField(1, QStringLiteral("ZK"), 90);
    // Scripted in the order they appear: the question, then the message that follows a Yes.
    m_prompter.expectQuestion(kTip, utf8("您确信要更新会员资料中的[适用价格]和[适用折扣]吗?"), Answer::Yes);
    m_prompter.expectMessage(kTip, utf8("更新成功！"));
    ASSERT_TRUE(levels.tbUpdateClick());
    // M2 shows 90, the value typed into the grid, not the stored 95.
    EXPECT_EQ(stored("select BM,SYJG,SYZK from BM_WLDW order by BM"),
              QStringList({utf8("M1|零售价|100"), utf8("M2|会员价|90"), utf8("M3|批发价|50")}));
}

// Three top categories, three outcomes: 01 has a subcategory, 02 has a product, and 03 has neither
// and can go.
TEST_P(CodeTablesTest, CategoriesWithSubcategoriesOrProductsAreNotDeleted)
{
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('01','a','*',0,'T')");
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('0101','b','01',1,'T')");
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('02','c','*',0,'T')");
    insert("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values ('03','d','*',0,'T')");
    insert("insert into BM_SP (BM,MC,LB) values ('P','p','02')");
    ProductCategories categories;
    // At the top level the grid holds 01, 02 and 03 as rows 0 to 2; 0101 belongs to parent 01 and
    // is not among them. A refused delete keeps its row, so the later indexes do not shift.
    ASSERT_TRUE(categories.setParent(QStringLiteral("*"), 0));
    m_prompter.expectMessage(kTip, utf8("请先删除该类别的下级类别！"));
    EXPECT_FALSE(categories.deleteRow(0));
    m_prompter.expectMessage(kTip, utf8("请先删除该商品类别所属的商品资料！"));
    EXPECT_FALSE(categories.deleteRow(1));
    EXPECT_TRUE(categories.deleteRow(2));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(categories.save());
    // The deletion of 03 reaches the table with the save, and the refused rows are all still
    // stored.
    EXPECT_EQ(stored("select BM from BM_SPLB order by BM"), QStringList({"01", "0101", "02"}));
}

// The typed text is tried as a code and against the initials. "lc" finds HLCS, so neither case nor
// position within the initials matters.
TEST_P(CodeTablesTest, CustomerCodesFindTheCustomerByCodeOrInitials)
{
    insert("insert into BM_WLDW (BM,MC,JP,DWLX) values ('30001','华联超市','HLCS',3)");
    insert("insert into BM_WLDW (BM,MC,JP,DWLX) values ('30002','联华','LH',3)");
    administration::ProductRow cola;
    cola.code = QStringLiteral("P1");
    administration::CustomerProductCodes codes(cola);
    ASSERT_TRUE(codes.open());
    const struct
    {
        const char* typed;
        const char* code; ///< null: nothing found
        const char* name;
    } cases[] = {{"30002", "30002", "联华"}, {"lc", "30001", "华联超市"}, {"zz", nullptr, nullptr}};
    for (const auto& c : cases) {
        const int row = codes.appendRow();
        EXPECT_EQ(codes.rows().value(row, QStringLiteral("SPBM")).toString(), QStringLiteral("P1")) << c.typed;
        // The message is scripted just for the text that finds nothing.
        if (!c.code)
            m_prompter.expectMessage(kTip, utf8("无符合条件的客户！"));
        // setField returns whether a customer was found. On a miss, code and name are left empty
        // and the typed text is not kept, which is what makes the save below refuse the row.
        EXPECT_EQ(codes.setField(row, QStringLiteral("KHBM"), QString::fromLatin1(c.typed)), c.code != nullptr)
            << c.typed;
        EXPECT_EQ(codes.rows().value(row, QStringLiteral("KHBM")).toString(), c.code ? utf8(c.code) : QString())
            << c.typed;
        EXPECT_EQ(codes.rows().value(row, QStringLiteral("KHMC")).toString(), c.name ? utf8(c.name) : QString())
            << c.typed;
    }
    // The row whose customer was not found refuses the save.
    m_prompter.expectMessage(kTip, utf8("当前行[客户]还没有填呢！"));
    EXPECT_FALSE(codes.save());
    // The cases were appended as rows 0, 1 and 2, and "zz" was the last.
    EXPECT_EQ(codes.failedRow(), 2);
}

// R1 and R2 are two receipts of P1 from the same partner, so 10001 must appear once. R3 is a
// receipt of P2, and its partner must not appear at all.
TEST_P(CodeTablesTest, SuppliersAreThePartnersOfTheProductsReceiptsOnce)
{
    insert("insert into RKD_ZB (ID,DWBM,DWMC) values ('R1','10001','甲')");
    insert("insert into RKD_ZB (ID,DWBM,DWMC) values ('R2','10001','甲')");
    insert("insert into RKD_ZB (ID,DWBM,DWMC) values ('R3','10002','乙')");
    // Each text is receipt and product, giving each receipt a single line.
    for (const char* line : {"R1|P1", "R2|P1", "R3|P2"})
        insert("insert into RKD_MX (ID,XH,SPBM) values (:id,1,:sp)",
               {{"id", QString::fromLatin1(line).section(u'|', 0, 0)},
                {"sp", QString::fromLatin1(line).section(u'|', 1)}});
    foundation::DataSet suppliers;
    ASSERT_TRUE(administration::openProductSuppliers(suppliers, QStringLiteral("P1")));
    ASSERT_EQ(suppliers.rowCount(), 1);
    EXPECT_EQ(suppliers.value(0, QStringLiteral("DWBM")).toString(), QStringLiteral("10001"));
    // Opened again into the same data set: the row of P1 must be gone. A product without receipts
    // is an empty result and not a failure, so the call still returns true.
    ASSERT_TRUE(administration::openProductSuppliers(suppliers, QStringLiteral("P9")));
    EXPECT_EQ(suppliers.rowCount(), 0); // never received
}

// Runs each test above once per engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, CodeTablesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
