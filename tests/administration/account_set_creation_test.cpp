// Creating account sets from the catalogue, on both engines, with every question the administrator
// can be asked.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "administration/record_file.h"
#include "foundation/core/program_folder.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using administration::AccountSetRow;
using administration::AccountSetSetup;
using administration::InitialData;
using foundation::Answer;
using foundation::Database;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// Every scripted message in these tests carries this caption, and so do the questions about making
// or replacing a database. The questions asked after a failed step use 提示 without the colon, so
// those tests spell their caption out.
const QString kCaption = QStringLiteral("提示：");

/// A program folder with its account-set list, the catalogue loaded, and a scripted prompter.
class CreationTest : public ::testing::Test
{
protected:
    // The list's own tables must exist before the catalogue rows are written into them. A failed
    // ASSERT here ends SetUp, and GoogleTest then leaves the test body out, so the bodies may use
    // m_list without checking it.
    void SetUp() override
    {
        // data/zt.db is the path a first start uses for its list as well. The tests of
        // openAccountSetList therefore close m_list and delete this file before they begin.
        auto opened = Database::openSqlite(m_folder.filePath(QStringLiteral("data/zt.db")));
        ASSERT_TRUE(opened) << opened.message().toStdString();
        m_list = std::move(opened).value();
        administration::createAccountSetListTables(*m_list);
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        administration::writeCatalogue(*m_list, catalogue.value());
    }

    /// Adds a table to the list's catalogue: columns as "name type width key".
    void addTable(const QString& id, const QString& table, const QStringList& columns)
    {
        // The id decides where the table stands among the others: a low one such as 00001 puts it
        // before the shipped tables, 99999 puts it after them. Tests of a failing table choose it
        // for that reason.
        m_list->exec(QStringLiteral("insert into TB_ZB (ID,TableName,IsType,IsUse,IsExecute,IsEnd) values "
                                    "(:id,:t,'1','T','F','F')"),
                     {{"id", id}, {"t", table}});
        // XH is the column's position in the table. Steps of ten follow the order of the given
        // strings: the first column gets 10, the second 20.
        int xh = 10;
        for (const QString& c : columns) {
            // For "SL numeric 18 - default 0" the parts are SL, numeric, 18, - and the rest, and
            // mid(4) joined again gives "default 0". For "BZ text 0 -" nothing is left after the
            // fourth part, so MR is empty. Only the word key in the fourth place makes AllowNull
            // F; anything else gives T.
            const QStringList p = c.split(u' ');
            m_list->exec(QStringLiteral("insert into TB_MX (TableName,XH,MC,LX,KD,XSW,AllowNull,MR) values "
                                        "(:t,:xh,:mc,:lx,:kd,0,:an,:mr)"),
                         {{"t", table},
                          {"xh", xh},
                          {"mc", p.at(0)},
                          {"lx", p.at(1)},
                          {"kd", p.value(2).toInt()},
                          {"an", p.value(3) == u"key" ? QStringLiteral("F") : QStringLiteral("T")},
                          {"mr", p.mid(4).join(u' ')}});
            xh += 10;
        }
    }

    // The file name is the table name, because creation looks for a table's initial rows in
    // ShareDATA under that name. It has to be written before the account set is created.
    void writeData(const QString& table, const QList<administration::RecordFileColumn>& columns,
                   const QList<QVariantList>& rows)
    {
        const auto written = administration::writeRecordFile(
            m_folder.filePath(QStringLiteral("ShareDATA/%1.dat").arg(table)), {table, columns, rows});
        // The ASSERT leaves only this helper; the calling test goes on but is already marked as
        // failed.
        ASSERT_TRUE(written) << written.message().toStdString();
    }

    // The row leaves dbType at its default, which the tests use for SQLite. The file is a bare
    // name without folder or extension: "shop" ends up as data/shop.db. A test that creates two
    // sets passes different names, so that no question about an existing file comes up.
    AccountSetRow sqliteRow(const QString& file = QStringLiteral("shop"))
    {
        AccountSetRow row;
        row.mc = QStringLiteral("测试");
        row.dbName1 = file;
        return row;
    }

    // The last argument is the wording that the closing message is built from, and here it is
    // fixed to the demonstration text. Tests of a production set therefore call createAccountSet
    // themselves with their own wording. The result is null when creation was refused or stopped,
    // and the returned connection outlives the local setup object.
    std::unique_ptr<Database> create(const AccountSetRow& row, InitialData kind, int cmMax = 0)
    {
        AccountSetSetup setup(*m_list, m_prompter, cmMax);
        return setup.createAccountSet(row, kind, QStringLiteral("创建演示数据库"));
    }

    // A table name cannot be bound as a parameter, so it is joined into the statement. It must be
    // a plain name that needs no quoting on either engine.
    static int count(Database& db, const QString& table)
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }

    // PostgreSQL folds unquoted names to lower case when it creates an index, hence lower() around
    // the searched name. In SQLite's own table the name is compared exactly as written, so callers
    // pass the spelling used at creation.
    static bool hasIndex(Database& db, const QString& name)
    {
        const QString sql = db.kind() == DbKind::SQLite
                                ? QStringLiteral("select count(*) from sqlite_master where type='index' and name=:n")
                                : QStringLiteral("select count(*) from pg_indexes where indexname=lower(:n)");
        return db.scalar(sql, {{"n", name}}).toInt() > 0;
    }

    // Upper case removes the difference between the engines, since PostgreSQL reports unquoted
    // names in lower case. The order of the columns is kept, so comparing two lists also compares
    // the order.
    static QStringList columnsOf(Database& db, const QString& table)
    {
        QStringList names;
        for (const QString& c : db.columnNames(table))
            names << c.toUpper();
        return names;
    }

    /// Every document master carries the change stamp its windows compare before they write.
    static void expectChangeStamps(Database& db)
    {
        // XSD, for example, is checked as XSD_ZB. EXPECT rather than ASSERT lets one run report
        // every master that has no VER column.
        for (const char* kind :
             {"DHD", "RKD", "THD", "BJD", "XDD",   "XSD",   "XTD",   "BHD", "DBD", "BSD", "BYD", "PDD", "CLD", "ASS",
              "ORD", "OCD", "TZD", "TJD", "QCKCD", "QCWLD", "QCKMD", "HXD", "ZZD", "SRD", "ZCD", "FSD", "TXD"}) {
            const QString master = QString::fromLatin1(kind) + QStringLiteral("_ZB");
            EXPECT_TRUE(columnsOf(db, master).contains(QStringLiteral("VER"))) << master.toStdString();
        }
    }

    // The order of these members matters, since they are destroyed in reverse. The list's
    // connection closes first, then the scoped prompter lets go of the scripted one it refers to,
    // and the folder goes last, when this fixture no longer holds a file in it open.
    TempProgramFolder m_folder;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<Database> m_list;
};

// No account set is created here: GetSQL reads the rows from the list and returns the statement as
// text. The five columns each show one rule, namely a key, a number with a default, a time
// default, a column that may be null, and a name that is a reserved word.
TEST_F(CreationTest, CreateTableStatementFollowsTheCatalogue)
{
    addTable(QStringLiteral("50000"), QStringLiteral("X_T"),
             {QStringLiteral("BM varchar 10 key"), QStringLiteral("SL numeric 18 - default 0"),
              QStringLiteral("RQ datetime 0 - @@datetime"), QStringLiteral("BZ text 0 -"),
              QStringLiteral("Default int 0 -")});
    AccountSetSetup setup(*m_list, m_prompter, 0);
    // On SQLite the widths disappear and the types shrink to TEXT, NUMERIC and INTEGER. A column
    // with a default carries neither null nor not null, and the reserved word is quoted with its
    // spelling kept.
    EXPECT_EQ(setup.GetSQL(QStringLiteral("X_T"), foundation::Dialect::forKind(DbKind::SQLite)),
              QStringLiteral("create table X_T(BM TEXT not null,SL NUMERIC default 0,RQ TEXT default "
                             "(datetime('now','localtime')),BZ TEXT null,\"Default\" INTEGER null,constraint X_T_INDEX "
                             "primary key(BM))"));
    // On PostgreSQL the width 18 with the fixed XSW of 0 becomes numeric(18,0). The quoted
    // reserved word is written in lower case, because quoting stops the folding that unquoted
    // names get, and the column would otherwise differ from the others in case.
    EXPECT_EQ(setup.GetSQL(QStringLiteral("X_T"), foundation::Dialect::forKind(DbKind::PostgreSQL)),
              QStringLiteral("create table X_T(BM varchar(10) not null,SL numeric(18,0) default 0,RQ timestamp(0) "
                             "default localtimestamp(0),BZ text null,\"default\" integer null,constraint X_T_INDEX "
                             "primary key(BM))"));
}

// Follows one complete run without any question: tables, fixed indexes, initial data and the copy
// of the catalogue, ending in a single success message.
TEST_F(CreationTest, DemonstrationSetHasEveryTableItsDataAndTheCatalogue)
{
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto db = create(sqliteRow(), InitialData::Demonstration);
    ASSERT_TRUE(db);
    EXPECT_EQ(count(*db, QStringLiteral("GG_XTBL")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(), QStringLiteral("Ver15.0306"));
    EXPECT_GT(count(*db, QStringLiteral("BM_WLDW")), 0);
    // The set carries its own copy of the catalogue, with GG_ in front of the table names. Equal
    // counts show that the rows were copied in full, whatever number the shipped catalogue has.
    EXPECT_EQ(count(*db, QStringLiteral("GG_TB_ZB")), count(*m_list, QStringLiteral("TB_ZB")));
    EXPECT_EQ(count(*db, QStringLiteral("GG_TB_MX")), count(*m_list, QStringLiteral("TB_MX")));
    expectChangeStamps(*db);
    // A fixed index of a created table exists; those of tables not in the catalogue failed quietly.
    EXPECT_TRUE(hasIndex(*db, QStringLiteral("INDEX_GG_QX_ZJF")));
    // This index is expected to be missing, yet the prompter was given no question for it. A
    // failed index is thus passed over, while a failed table asks whether to continue.
    EXPECT_FALSE(hasIndex(*db, QStringLiteral("INDEX_BM_YP_JP")));
    // So do the indexes the reports read by, and the condition tables.
    EXPECT_TRUE(hasIndex(*db, QStringLiteral("INDEX_XSD_MX_SPBM")));
    EXPECT_TRUE(hasIndex(*db, QStringLiteral("INDEX_XSD_ZB_RQ")));
    EXPECT_GT(count(*db, QStringLiteral("GG_CXXM")), 0);
    EXPECT_TRUE(QFile::exists(foundation::ProgramFolder::filePath(QStringLiteral("data/shop.db"))));
}

// Both kinds of set are built from the same catalogue and the same data files, so any difference
// in the row counts comes from the kind alone.
TEST_F(CreationTest, ProductionSetSkipsEverySampleTableByName)
{
    // BM_S gets a data file with one row. The zero found in the production set therefore means
    // that the table was skipped and not that there was nothing to load; the demonstration set
    // below finds that row.
    addTable(QStringLiteral("01990"), QStringLiteral("BM_S"), {QStringLiteral("BM varchar 10 key")});
    writeData(QStringLiteral("BM_S"), {{QStringLiteral("BM"), QStringLiteral("varchar")}}, {{QStringLiteral("1")}});
    m_prompter.expectMessage(kCaption, QStringLiteral("创建正式数据库成功！"));
    AccountSetSetup setup(*m_list, m_prompter, 0);
    auto production = setup.createAccountSet(sqliteRow(QStringLiteral("p")), InitialData::Production,
                                             QStringLiteral("创建正式数据库"));
    ASSERT_TRUE(production);
    // The tables themselves exist in a production set, otherwise these counts could not be 0 next
    // to GG_XTBL's 1. Only their rows are left out.
    EXPECT_EQ(count(*production, QStringLiteral("BM_WLDW")), 0);
    EXPECT_EQ(count(*production, QStringLiteral("BM_S")), 0);
    // Operators with known passwords exist only in demonstration sets.
    EXPECT_EQ(count(*production, QStringLiteral("BM_YG")), 0);
    // One row here shows that the data step did run for a production set and left out certain
    // tables only.
    EXPECT_EQ(count(*production, QStringLiteral("GG_XTBL")), 1);

    // The second set goes to the file d, so it neither replaces the first nor asks about it.
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto demo = create(sqliteRow(QStringLiteral("d")), InitialData::Demonstration);
    ASSERT_TRUE(demo);
    EXPECT_EQ(count(*demo, QStringLiteral("BM_S")), 1);
    EXPECT_GT(count(*demo, QStringLiteral("BM_YG")), 0);
}

// Checks the rows a production set starts with and how they fit together: the roles point into the
// chart of accounts, and the user fields point to columns of the line tables.
TEST_F(CreationTest, ANewSetHasAnAccountForEveryRoleThePriceRulesAndTheUserFields)
{
    m_prompter.expectMessage(kCaption, QStringLiteral("创建正式数据库成功！"));
    AccountSetSetup setup(*m_list, m_prompter, 0);
    auto db = setup.createAccountSet(sqliteRow(), InitialData::Production, QStringLiteral("创建正式数据库"));
    ASSERT_TRUE(db);

    // Every role the system looks up, each found by its own name (the first whose name ends with
    // it) and on a title of the chart.
    const QStringList looked =
        QStringLiteral("应收账款,应付账款,预收账款,预付账款,库存商品,其它应付款,组装费用,主营业务收入,"
                       "商品销售收入,商品调拨收入,主营业务成本,待处理财产损溢,待处理流动资产损溢,增值税,"
                       "进项税额,销项税额,现金折扣,财务费用,应交税金,本年利润,现金,银行存款,管理费用,"
                       "营业费用,管理人员工资,销售人员工资,应付工资,主营业务税金及附加,个人所得税,待摊费用")
            .split(u',');
    // The ID order matters for the search below, which takes the first matching role. In another
    // order a longer name with the same ending could come first.
    QList<std::pair<QString, QString>> roles;
    QSqlQuery q = db->exec(QStringLiteral("select KMMC,KMBM from GG_KM order by ID"));
    while (q.next())
        roles.append({q.value(0).toString(), q.value(1).toString()});
    QStringList names;
    for (const auto& role : roles)
        names.append(role.first);
    // Compared as sets, so both a role that is missing and one that nobody looks up make the test
    // fail, while the order does not count.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()), QSet<QString>(looked.cbegin(), looked.cend()));
    for (const QString& name : looked) {
        SCOPED_TRACE(name.toStdString());
        // The search goes by the end of the name, so looking for 现金 would also accept an earlier
        // role whose longer name ends in 现金. The check on first->first makes sure that the role
        // found is exactly the one asked for.
        const auto first =
            std::find_if(roles.cbegin(), roles.cend(), [&name](const auto& role) { return role.first.endsWith(name); });
        ASSERT_NE(first, roles.cend());
        EXPECT_EQ(first->first, name);
        // One role differs from its account title by a single character: the role says 其它 and the
        // chart says 其他. All the others must have the same name as the account they point to.
        EXPECT_EQ(db->scalar(QStringLiteral("select MC from BM_KM where BM=:bm"), {{"bm", first->second}}).toString(),
                  name == u"其它应付款" ? QStringLiteral("其他应付款") : name);
    }

    // The order by XH is part of what is checked: the two plain price rules come before the two
    // with _HS.
    QStringList rules;
    QSqlQuery r = db->exec(QStringLiteral("select ZD from GG_JGGZFS order by XH"));
    while (r.next())
        rules.append(r.value(0).toString());
    EXPECT_EQ(rules, (QStringList{"YJ", "DJ", "YJ_HS", "DJ_HS"}));

    // The user fields name the line columns the detail and stock tables carry.
    QSqlQuery fields = db->exec(QStringLiteral("select MC,LX,KD from GG_ZD order by XH"));
    // This local counter hides the fixture's count() inside the test. It is needed because an
    // empty GG_ZD would let the loop pass without checking anything.
    int count = 0;
    while (fields.next()) {
        ++count;
        EXPECT_EQ(fields.value(1).toString(), QStringLiteral("字符型"));
        // A user field is only usable if each of these four tables has a column of that name, so
        // every field is looked up in all of them.
        for (const char* table : {"RKD_MX", "XDD_MX", "XSD_MX", "KC_KCDTB"})
            EXPECT_TRUE(columnsOf(*db, QString::fromLatin1(table)).contains(fields.value(0).toString()))
                << table << " " << fields.value(0).toString().toStdString();
    }
    EXPECT_EQ(count, 5);
}

// A No leaves the half-built file on disk but gives the caller no connection. The test then opens
// the file itself to see how far creation came.
TEST_F(CreationTest, NoToTheContinueQuestionStopsBeforeIndexesDataAndCatalogue)
{
    // No key column: the primary key list is empty and the statement fails.
    addTable(QStringLiteral("99999"), QStringLiteral("X_BAD"), {QStringLiteral("MC varchar 10 -")});
    // The reason is the database engine's own text, so the pattern asks only that there is one.
    // The table name and the closing question must match exactly.
    m_prompter.expectQuestionMatching(QStringLiteral("提示"),
                                      QRegularExpression(QStringLiteral("^创建系统表X_BAD失败！原因：.+继续吗？$")),
                                      Answer::No);
    auto db = create(sqliteRow(), InitialData::Demonstration);
    EXPECT_FALSE(db);
    // One message in all: after the No there is neither a second question nor a message of
    // success.
    ASSERT_EQ(m_prompter.messages().size(), 1);
    // No is the preselected answer, so confirming without reading stops the creation instead of
    // going on.
    EXPECT_EQ(m_prompter.messages().at(0).preselected, Answer::No);

    auto reopened = Database::openSqlite(foundation::ProgramFolder::filePath(QStringLiteral("data/shop.db")));
    ASSERT_TRUE(reopened);
    Database& built = *reopened.value();
    // X_BAD has the highest id here, so the shipped tables were made before it failed. GG_QX
    // exists, while its index, the initial data and the copied catalogue, which come later, do
    // not.
    EXPECT_TRUE(built.hasTable(QStringLiteral("GG_QX")));
    EXPECT_FALSE(hasIndex(built, QStringLiteral("INDEX_GG_QX_ZJF")));
    EXPECT_EQ(count(built, QStringLiteral("GG_XTBL")), 0);
    EXPECT_EQ(count(built, QStringLiteral("GG_TB_ZB")), 0);
}

// Two failures in one run, one while creating tables and one while loading data. Both are answered
// with Yes, and the set is still finished and reported as a success.
TEST_F(CreationTest, YesToTheContinueQuestionsGoesOn)
{
    // With the id 00001 the failing table comes before the shipped ones, so everything found in
    // the set below was made after the failure.
    addTable(QStringLiteral("00001"), QStringLiteral("X_BAD"), {QStringLiteral("MC varchar 10 -")});
    // A damaged initial-data row: the table's key repeats.
    writeData(QStringLiteral("GG_QX"), {{QStringLiteral("BM"), QStringLiteral("varchar")}},
              {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("A")}});
    m_prompter.expectQuestionMatching(QStringLiteral("提示"),
                                      QRegularExpression(QStringLiteral("^创建系统表X_BAD失败！原因：.+继续吗？$")),
                                      Answer::Yes);
    // Expected after the question about X_BAD, because data is loaded only once the tables have
    // been made.
    m_prompter.expectQuestionMatching(
        QStringLiteral("提示"), QRegularExpression(QStringLiteral("^导入GG_QX失败！原因：.+。继续吗？$")), Answer::Yes);
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto db = create(sqliteRow(), InitialData::Demonstration);
    ASSERT_TRUE(db);
    // The rows before the failing one stay; the tables after it are still loaded.
    EXPECT_EQ(count(*db, QStringLiteral("GG_QX")), 2);
    // The rows of GG_QX are not rolled back: A and B stay and the second A is refused, which gives
    // 2. GG_XTBL and the catalogue show that the later steps still ran.
    EXPECT_EQ(count(*db, QStringLiteral("GG_XTBL")), 1);
    EXPECT_GT(count(*db, QStringLiteral("GG_TB_MX")), 0);
}

// Calls CreateTable directly on an open database, without the question, the data step or the
// closing message of a full creation.
TEST_F(CreationTest, SizeColumnsAreAddedOnceAndRepeatsIgnored)
{
    // SFD_MX is not created from the catalogue, so a second run finds its columns there.
    auto opened = Database::openSqlite(m_folder.filePath(QStringLiteral("data/size.db")));
    ASSERT_TRUE(opened);
    Database& db = *opened.value();
    // Made by hand with only its key, so that each column found afterwards was added by the setup.
    db.exec(QStringLiteral("create table SFD_MX (ID varchar(20) not null primary key)"));
    // A maximum of 3 sizes gives four more columns: CMFB and then C1 to C3. With 0, as in the
    // other tests, the setup is not asked for any.
    AccountSetSetup setup(*m_list, m_prompter, 3);
    EXPECT_TRUE(setup.CreateTable(db));
    // The second run meets columns that are already in SFD_MX. It must still return true, and the
    // list checked below must show each of them once.
    EXPECT_TRUE(setup.CreateTable(db));
    EXPECT_EQ(columnsOf(db, QStringLiteral("SFD_MX")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("CMFB"), QStringLiteral("C1"), QStringLiteral("C2"),
                           QStringLiteral("C3")}));
    // A table the catalogue creates gets them after its own columns.
    EXPECT_EQ(columnsOf(db, QStringLiteral("RKD_MX")).mid(columnsOf(db, QStringLiteral("RKD_MX")).size() - 4),
              (QStringList{QStringLiteral("CMFB"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
}

// Creation first brings the list's catalogue up to the one shipped with the program and then
// builds the set from it. What the installation added for itself has to survive that step.
TEST_F(CreationTest, ASetIsMadeFromThisBuildsCatalogue)
{
    // A list written by an older program: a table missing, a width since changed; and a table of
    // the installation's own.
    m_list->exec(QStringLiteral("delete from TB_ZB where TableName='GG_LOG_BF'"));
    // The heading in TB_ZB and the columns in TB_MX both go, so that the table is wholly unknown
    // to the list, as if it had never been written there.
    m_list->exec(QStringLiteral("delete from TB_MX where TableName='GG_LOG_BF'"));
    // The width 1 stands for an outdated value; the shipped catalogue has 50, which the last two
    // checks look for.
    m_list->exec(QStringLiteral("update TB_MX set KD=1 where TableName='BM_CK' and MC='MC'"));
    addTable(QStringLiteral("50000"), QStringLiteral("X_OWN"), {QStringLiteral("BM varchar 10 key")});
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto db = create(sqliteRow(), InitialData::Demonstration);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->hasTable(QStringLiteral("GG_LOG_BF")));
    // X_OWN is in the list but not in the shipped catalogue. Its presence shows that the update
    // adds and corrects rows without clearing the list first.
    EXPECT_TRUE(db->hasTable(QStringLiteral("X_OWN")));
    // Checked in the list and in the new set, because the set's copy must come from the corrected
    // list and not from the rows as they stood before.
    EXPECT_EQ(m_list->scalar(QStringLiteral("select KD from TB_MX where TableName='BM_CK' and MC='MC'")).toInt(), 50);
    EXPECT_EQ(db->scalar(QStringLiteral("select KD from GG_TB_MX where TableName='BM_CK' and MC='MC'")).toInt(), 50);
}

// Works on the file step alone, so CreateAccessDB shows no message of success and the only prompts
// are the empty name and the existing file.
TEST_F(CreationTest, FileNamesAndAnExistingFile)
{
    const QString data = foundation::ProgramFolder::filePath(QStringLiteral("data"));
    // A bare name gets the program's data folder in front and .db behind it; a full path is used
    // as it stands.
    EXPECT_EQ(AccountSetSetup::accessFilePath(QStringLiteral("MyShop")), data + QStringLiteral("/MyShop.db"));
    EXPECT_EQ(AccountSetSetup::accessFilePath(QStringLiteral("/srv/books/shop.db")),
              QStringLiteral("/srv/books/shop.db"));

    AccountSetSetup setup(*m_list, m_prompter, 0);
    m_prompter.expectMessage(kCaption, QStringLiteral("[数据库文件]没有填写！"));
    // An empty name is refused with a message before any path is built from it.
    EXPECT_FALSE(setup.CreateAccessDB(sqliteRow(QString())));

    // No question is expected here, since there is no file of that name yet. The next two calls
    // meet the file that this one made.
    EXPECT_TRUE(setup.CreateAccessDB(sqliteRow(QStringLiteral("MyShop"))));
    const QString path = data + QStringLiteral("/MyShop.db");
    ASSERT_TRUE(QFile::exists(path));
    // The question names the full path, not the short name entered in the row, so the
    // administrator can see which file would be replaced.
    const QString question = QStringLiteral("数据库") + path + QStringLiteral("已存在，您确信要重新创建吗?");
    m_prompter.expectQuestion(kCaption, question, Answer::No);
    // No returns false and leaves the file where it is. Only the Yes further down lets the same
    // call succeed.
    EXPECT_FALSE(setup.CreateAccessDB(sqliteRow(QStringLiteral("MyShop"))));
    EXPECT_TRUE(QFile::exists(path));
    m_prompter.expectQuestion(kCaption, question, Answer::Yes);
    EXPECT_TRUE(setup.CreateAccessDB(sqliteRow(QStringLiteral("MyShop"))));
}

// Checks the values the database has to supply itself when an insert leaves columns out: the
// generated number and the time default.
TEST_F(CreationTest, GeneratedValuesAndServerTimeDefaults)
{
    addTable(QStringLiteral("50000"), QStringLiteral("X_ID"),
             {QStringLiteral("BM varchar 10 key"), QStringLiteral("N identity 0 -"),
              QStringLiteral("RQ datetime 0 - @@datetime")});
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto db = create(sqliteRow(), InitialData::Demonstration);
    ASSERT_TRUE(db);
    // Only the key is given, so N and RQ can be filled by nothing but the table's own definition.
    for (const char* bm : {"a", "b"})
        db->exec(QStringLiteral("insert into X_ID (BM) values (:bm)"), {{"bm", QString::fromLatin1(bm)}});
    db->exec(QStringLiteral("insert into GG_LOG (CONTENT) values ('x')"));
    db->exec(QStringLiteral("insert into GG_LOG (CONTENT) values ('y')"));
    QSqlQuery q = db->exec(QStringLiteral("select N, RQ from X_ID order by BM"));
    QList<int> ids;
    while (q.next()) {
        // The null check comes first because toInt() turns a null into 0, which would look like a
        // number.
        ASSERT_FALSE(q.value(0).isNull());
        ids << q.value(0).toInt();
        // The default must be local time, since it is compared with the local clock; a default in
        // UTC would be off by whole hours in most time zones. Two minutes leave room for a slow
        // run.
        EXPECT_LT(std::abs(foundation::toDateTime(q.value(1)).secsTo(QDateTime::currentDateTime())), 120);
    }
    ASSERT_EQ(ids.size(), 2);
    // Only difference is asked for, as the first number and the step are left to the engine.
    EXPECT_NE(ids.at(0), ids.at(1));
    // GG_LOG is a shipped table whose ID was not given in either insert. Two distinct values show
    // that it is generated there too; a count of distinct values leaves out nulls.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(distinct ID) from GG_LOG")).toInt(), 2);
}

// Unlike the tests above, this one begins without a list. openAccountSetList has to build the
// list, the catalogue and the demonstration set, and does so without a message or question, since
// none is scripted.
TEST_F(CreationTest, FirstStartCreatesTheListAndTheDemonstrationSetOnce)
{
    // The connection that SetUp opened must be closed before its file is removed; an open file
    // cannot be deleted on every platform.
    m_list.reset();
    QFile::remove(m_folder.filePath(QStringLiteral("data/zt.db")));
    auto list = administration::openAccountSetList(m_prompter);
    ASSERT_TRUE(list) << list.message().toStdString();
    QSqlQuery q = list.value()->exec(QStringLiteral("select MC, DBType, DBName1, \"Default\" from GG_ZT"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("演示帐套"));
    // DBType 0 goes with the SQLite file demo.db. The name is stored without its folder, so the
    // entry does not depend on where the program folder lies.
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("demo.db"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    // Exactly one row: the demonstration set is entered once and nothing else is.
    EXPECT_FALSE(q.next());
    auto demo = Database::openSqlite(m_folder.filePath(QStringLiteral("data/demo.db")));
    ASSERT_TRUE(demo);
    EXPECT_EQ(count(*demo.value(), QStringLiteral("GG_XTBL")), 1);
    EXPECT_GT(count(*demo.value(), QStringLiteral("GG_TB_XS")), 0);
    expectChangeStamps(*demo.value());
    // A second start opens what is there.
    demo.value()->exec(QStringLiteral("update GG_XTBL set DWMC='改名'"));
    // The changed DWMC is the mark to look for: if the second start built the demonstration set
    // again, the shipped value would be back. The first connection is released so that the second
    // start opens the list afresh.
    list.value().reset();
    auto again = administration::openAccountSetList(m_prompter);
    ASSERT_TRUE(again);
    EXPECT_EQ(demo.value()->scalar(QStringLiteral("select DWMC from GG_XTBL")).toString(), QStringLiteral("改名"));
}

// Every case leaves the data folder in a different unfinished state, and then one ordinary start
// has to reach the same finished result. The files are built under a .part name and renamed at the
// end, so each step before a rename can be cut off without a half-made file standing under the
// final name.
TEST_F(CreationTest, AFirstStartCutShortIsBuiltAgainByTheNextStart)
{
    using administration::FirstStartStep;
    m_list.reset();
    const QString list = m_folder.filePath(QStringLiteral("data/zt.db"));
    const QString demo = m_folder.filePath(QStringLiteral("data/demo.db"));
    // Two files with four suffixes each give eight names. QFile::remove just returns false for
    // those that do not exist, so this also works before the first case.
    auto removeAll = [&] {
        for (const QString& base : {list, demo})
            for (const char* suffix : {"", ".part", ".part-journal", "-journal"})
                QFile::remove(base + QLatin1String(suffix));
    };
    // The bytes are not a database, so a start that tried to go on from such a file would fail. A
    // .part file must therefore be thrown away and not reused.
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Returns the action instead of running it, so that the table of cases can hold it. The step
    // is captured by value because the parameter is gone by the time the action runs.
    auto killedAt = [this](FirstStartStep step) {
        return [this, step] {
            struct Killed
            {
            };
            // The probe is called as each step is reached and throws at the chosen one. The
            // exception unwinds openAccountSetList, so the connections held in it are closed on
            // the way out and the files stay as they were at that step.
            administration::setFirstStartProbe([step](FirstStartStep reached) {
                if (reached == step)
                    throw Killed{};
            });
            bool killed = false;
            try {
                (void)administration::openAccountSetList(m_prompter);
            } catch (const Killed&) {
                killed = true;
            }
            // The probe is global to the first start, so it has to be cleared here; otherwise the
            // next start, which must succeed, would be stopped at the same step.
            administration::setFirstStartProbe({});
            // Shows that the step was really reached. Without this a renamed or dropped step would
            // let its case pass on an undisturbed first start.
            ASSERT_TRUE(killed);
        };
    };
    // What an older program left when killed in place: the list without tables or without rows.
    auto oldList = [&](bool tables) {
        // The flag is copied for the same reason as the step above, while the path is taken by
        // reference from the test body, which outlives every case.
        return [&, tables] {
            auto db = Database::openSqlite(list);
            ASSERT_TRUE(db);
            // 0 is also what SQLite reports for a file whose user_version was never set, so the
            // file looks like one written without that mark.
            db.value()->exec(QStringLiteral("pragma user_version=0"));
            if (tables)
                administration::createAccountSetListTables(*db.value());
        };
    };
    const struct
    {
        // The name goes into the trace, which tells the cases apart in a failure; leave() produces
        // the state to recover from.
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"killed before the list tables", killedAt(FirstStartStep::ListTables)},
        {"killed before the catalogue", killedAt(FirstStartStep::Catalogue)},
        {"killed before the demonstration file", killedAt(FirstStartStep::DemoFile)},
        {"killed before the demonstration tables", killedAt(FirstStartStep::DemoTables)},
        {"killed before the demonstration data", killedAt(FirstStartStep::DemoData)},
        {"killed before the demonstration rename", killedAt(FirstStartStep::DemoRename)},
        {"killed before the list row", killedAt(FirstStartStep::ListRow)},
        {"killed before the list rename", killedAt(FirstStartStep::ListRename)},
        {"a list without tables", oldList(false)},
        {"a list with tables and no account set", oldList(true)},
        {"leftover part files that are no databases",
         [&] {
             // These names are the ones a start builds under, so it meets a foreign file and a
             // foreign journal exactly where it wants to create its own.
             writeFile(list + QStringLiteral(".part"), "not a database");
             writeFile(list + QStringLiteral(".part-journal"), "not a journal");
             writeFile(demo + QStringLiteral(".part"), "not a database");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this each case would begin with the finished files of the one before, and
        // nothing would be left to build.
        removeAll();
        // An ASSERT inside leave() returns from that function only. This wrapper ends the test if
        // the state could not be set up.
        ASSERT_NO_FATAL_FAILURE(c.leave());
        auto opened = administration::openAccountSetList(m_prompter);
        ASSERT_TRUE(opened) << opened.message().toStdString();
        QSqlQuery q = opened.value()->exec(QStringLiteral("select MC, DBName1, \"Default\" from GG_ZT"));
        // One row and no more: a start that was cut off before or after entering the demonstration
        // set must not lead to a missing or a doubled entry.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("演示帐套"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("demo.db"));
        EXPECT_EQ(q.value(2).toInt(), 1);
        EXPECT_FALSE(q.next());
        EXPECT_GT(count(*opened.value(), QStringLiteral("TB_MX")), 0);
        auto demoDb = Database::openSqlite(demo);
        ASSERT_TRUE(demoDb);
        // Both the data and the copied catalogue are looked at, since the demonstration set may
        // have been cut off before either of them.
        EXPECT_EQ(count(*demoDb.value(), QStringLiteral("GG_XTBL")), 1);
        EXPECT_GT(count(*demoDb.value(), QStringLiteral("GG_TB_MX")), 0);
        // After a complete start neither .part file is left, whether it was renamed into place or
        // was an old leftover.
        EXPECT_FALSE(QFileInfo::exists(list + QStringLiteral(".part")));
        EXPECT_FALSE(QFileInfo::exists(demo + QStringLiteral(".part")));
    }
}

// The counterpart to the case of a list with tables and no account set: there the list is built
// again, here it was finished once and its emptiness is the administrator's own doing.
TEST_F(CreationTest, AFinishedListWhoseSetsWereDeletedIsKept)
{
    m_list.reset();
    QFile::remove(m_folder.filePath(QStringLiteral("data/zt.db")));
    auto list = administration::openAccountSetList(m_prompter);
    ASSERT_TRUE(list) << list.message().toStdString();
    list.value()->exec(QStringLiteral("delete from GG_ZT"));
    // This row is the mark that tells the two outcomes apart. An empty GG_ZT alone would not show
    // whether the rest of the list had been replaced.
    list.value()->exec(QStringLiteral("insert into GG_DL (BM,MC) values ('kept','kept')"));
    list.value().reset();
    auto again = administration::openAccountSetList(m_prompter);
    ASSERT_TRUE(again);
    // No demonstration set is entered again, and the marked row is still there.
    EXPECT_EQ(count(*again.value(), QStringLiteral("GG_ZT")), 0);
    EXPECT_EQ(count(*again.value(), QStringLiteral("GG_DL")), 1);
}

/// The same catalogue on PostgreSQL gives the same tables and columns as on SQLite.
class PostgresCreationTest : public CreationTest
{
protected:
    // Without a test server the connection fields stay empty, so a test must look for the server
    // and skip before it creates anything from this row.
    AccountSetRow serverRow(const QString& database)
    {
        const auto server = testing_support::postgresServer();
        AccountSetRow row;
        row.mc = QStringLiteral("服务器帐套");
        row.dbType = DbKind::PostgreSQL;
        row.dbName2 = database;
        if (server) {
            // Host and port share one field with a comma between them, for example localhost,5432.
            row.serverName = server->host + QStringLiteral(",%1").arg(server->port);
            row.userId = server->user;
            row.userPass = server->password;
        }
        return row;
    }
    // Runs after the body, when the connections held in its local variables are already closed.
    // The name is unique to the test, so nothing but its own database and role can be dropped.
    void TearDown() override
    {
        if (auto server = testing_support::postgresServer())
            if (auto admin = Database::open(*server)) {
                // A busy server may not have ended the set's sessions in time for the first try.
                for (int attempt = 0; attempt < 3; ++attempt)
                    if (admin.value()->tryExec(
                            QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name)))
                        break;
                // The role goes after the database, since PostgreSQL refuses to drop a role that
                // still owns one. tryExec is used because a test that was skipped or refused left
                // neither behind.
                admin.value()->tryExec(
                    QStringLiteral("drop role if exists \"%1\"").arg(AccountSetSetup::ownerRoleOf(m_name)));
            }
    }
    // Twelve hexadecimal digits keep parallel runs on one server apart. The capital K makes the
    // name depend on quoting, so a place that forgets the quotes would look for another database.
    const QString m_name = QStringLiteral("Korrin_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
};

// Builds the same demonstration set on both engines and compares them table by table, with the
// list's catalogue as the guide.
TEST_F(PostgresCreationTest, SameTablesAndColumnsAsSqlite)
{
    // A machine without a server skips the test, but where a server is declared to be required,
    // its absence counts as a failure, so the test cannot drop out unnoticed.
    if (!testing_support::postgresServer()) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto lite = create(sqliteRow(), InitialData::Demonstration);
    ASSERT_TRUE(lite);

    // A server asks before it creates even a new database, unlike the file engine, which asked
    // nothing for the set above.
    m_prompter.expectQuestion(kCaption, QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto pg = create(serverRow(m_name), InitialData::Demonstration);
    ASSERT_TRUE(pg);
    ASSERT_EQ(pg->kind(), DbKind::PostgreSQL);

    QSqlQuery tables = m_list->exec(QStringLiteral("select TableName from TB_ZB order by ID"));
    int compared = 0;
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // Names and order must both agree; the row counts below then show that the same initial
        // data arrived on both.
        EXPECT_EQ(columnsOf(*pg, table), columnsOf(*lite, table)) << table.toStdString();
        EXPECT_EQ(count(*pg, table), count(*lite, table)) << table.toStdString();
        ++compared;
    }
    // Guards against a loop that had nothing to compare; the exact number is left to the
    // catalogue.
    EXPECT_GT(compared, 10);

    // An existing database is replaced only after the question.
    m_prompter.expectQuestion(kCaption, QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
    m_prompter.expectQuestion(
        kCaption, QStringLiteral("数据库") + m_name + QStringLiteral("已存在，您确信要重新创建吗?"), Answer::No);
    AccountSetSetup setup(*m_list, m_prompter, 0);
    // Two questions come this time, the general one and the one about the existing database. The
    // No to the second makes the call return false.
    EXPECT_FALSE(setup.CreateSQLServerDB(serverRow(m_name)));
    // Asked through the connection opened before, which would have failed if the database had been
    // dropped or replaced.
    EXPECT_EQ(count(*pg, QStringLiteral("GG_XTBL")), 1);
}

// First checks that the indexes exist on both engines, then asks the PostgreSQL planner whether
// the ones in code order are of use to the statements that need them.
TEST_F(PostgresCreationTest, IndexesServeTheLookUpsByProductAndTheCodeOrder)
{
    if (!testing_support::postgresServer()) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    m_prompter.expectMessage(kCaption, QStringLiteral("创建正式数据库成功！"));
    AccountSetSetup liteSetup(*m_list, m_prompter, 0);
    auto lite = liteSetup.createAccountSet(sqliteRow(), InitialData::Production, QStringLiteral("创建正式数据库"));
    ASSERT_TRUE(lite);
    m_prompter.expectQuestion(kCaption, QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
    m_prompter.expectMessage(kCaption, QStringLiteral("创建正式数据库成功！"));
    AccountSetSetup pgSetup(*m_list, m_prompter, 0);
    auto pg = pgSetup.createAccountSet(serverRow(m_name), InitialData::Production, QStringLiteral("创建正式数据库"));
    ASSERT_TRUE(pg);

    for (Database* db : {lite.get(), pg.get()})
        for (const char* index : {"INDEX_KC_KCDTB_SPBM", "INDEX_RKD_MX_SPBM", "INDEX_XSD_MX_SPBM", "INDEX_RKD_ZB_DWBM"})
            EXPECT_TRUE(hasIndex(*db, QString::fromLatin1(index))) << index;

    // Codes are ordered in byte order on PostgreSQL: an index in that order serves paging by code and
    // stepping through document numbers, where the key index cannot once the columns compare by
    // language rules, as on most servers. The planner is kept from the other ways it has on tables
    // this small.
    Database& server = *pg;
    // RKD_ZB is keyed by ID, the other two by BM. The comparison goes through std::string because
    // two char pointers would be compared by address. The ICU collation gives the columns a
    // language order whatever the server's default is.
    for (const char* table : {"BM_SP", "BM_WLDW", "RKD_ZB"})
        server.exec(QStringLiteral("alter table %1 alter column %2 type varchar(30) collate \"und-x-icu\"")
                        .arg(QLatin1String(table), QLatin1String(table == std::string("RKD_ZB") ? "ID" : "BM")));
    // These settings hold for one session only, so the explain statements must go through the same
    // connection. They make the other plans very costly instead of forbidding them, so a plan
    // without a fitting index would still appear and be caught below.
    server.exec(QStringLiteral("set enable_seqscan = off"));
    server.exec(QStringLiteral("set enable_bitmapscan = off"));
    server.exec(QStringLiteral("set enable_sort = off"));
    // Three ways of using the order: the page after a given code, the first page, and the step
    // back from a document number to the one before it.
    for (const char* statement :
         {"select BM from BM_SP where BM collate \"C\">'P1' order by BM collate \"C\" limit 50",
          "select BM from BM_WLDW order by BM collate \"C\" limit 50",
          "select ID from RKD_ZB where ID collate \"C\"<'2612' order by ID collate \"C\" desc limit 1"}) {
        QStringList plan;
        QSqlQuery explained = server.exec(QStringLiteral("explain ") + QString::fromLatin1(statement));
        while (explained.next())
            plan << explained.value(0).toString();
        const QString text = plan.join(u'\n');
        // The index names contain _CODE, which PostgreSQL has folded to lower case. A Sort in the
        // plan would mean that the rows did not come out of the index in the order asked for.
        EXPECT_TRUE(text.contains(QStringLiteral("_code")) && !text.contains(QStringLiteral("Sort")))
            << statement << "\n"
            << text.toStdString();
    }
    // SQLite compares text byte by byte unless told otherwise, so its key index already has this
    // order and a second one would only cost time on each write.
    EXPECT_FALSE(hasIndex(*lite, QStringLiteral("INDEX_BM_SP_BM_CODE"))) << "SQLite's key index serves";
}

/// A login of its own on the test server, with the given rights, dropped again at the end.
class AdministrativeLoginTest : public PostgresCreationTest
{
protected:
    // m_admin stays null when there is no server or it cannot be opened. The tests check it before
    // they call loginRow or databaseExists, which both use it without asking.
    void SetUp() override
    {
        PostgresCreationTest::SetUp();
        if (auto server = testing_support::postgresServer())
            if (auto admin = Database::open(*server))
                m_admin = std::move(admin).value();
    }
    // The base class must go first: it drops the database that a test login may own, and only then
    // can the login itself be dropped.
    void TearDown() override
    {
        PostgresCreationTest::TearDown();
        if (m_admin)
            for (const QString& role : m_roles)
                m_admin->tryExec(QStringLiteral("drop role if exists ") + role);
    }
    // Replaces the server's usual login in the row with a new one that has just the rights given.
    // Host, port and database name stay those of serverRow.
    AccountSetRow loginRow(const QString& rights)
    {
        const QString role = QStringLiteral("korrin_admin_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        // arg() fills both places marked %1, so the password is pw- followed by the role's name.
        // The name has only lower-case letters, digits and underscores and needs no quotes.
        m_admin->exec(QStringLiteral("create role %1 login password 'pw-%1' %2").arg(role, rights));
        // Noted before the grant, so that TearDown drops the role even if the grant fails.
        m_roles << role;
        // The test's own login is no superuser: as a member it may drop the database the role made.
        m_admin->exec(QStringLiteral("grant %1 to current_user").arg(role));
        AccountSetRow row = serverRow(m_name);
        row.userId = role;
        row.userPass = QStringLiteral("pw-") + role;
        return row;
    }
    // Asks over the administrator's own connection, because pg_database lists the databases of the
    // whole server and the set's own login may not have got far enough to connect.
    bool databaseExists() const
    {
        return m_admin->scalar(QStringLiteral("select count(*) from pg_database where datname=:n"), {{"n", m_name}})
                   .toInt() > 0;
    }

    std::unique_ptr<Database> m_admin;
    QStringList m_roles;
};

TEST_F(AdministrativeLoginTest, AnyLoginThatMayCreateDatabasesAndRolesCreatesTheSet)
{
    if (!m_admin) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    const AccountSetRow row = loginRow(QStringLiteral("createdb createrole"));
    // Makes sure the test really uses an ordinary name, since it is the rights and not the name of
    // the login that must decide.
    ASSERT_NE(row.userId.toLower(), QStringLiteral("sa"));
    m_prompter.expectQuestion(kCaption, QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
    m_prompter.expectMessage(kCaption, QStringLiteral("创建演示数据库成功！"));
    auto db = create(row, InitialData::Demonstration);
    ASSERT_TRUE(db);
    EXPECT_EQ(count(*db, QStringLiteral("GG_XTBL")), 1);
    EXPECT_GT(count(*db, QStringLiteral("GG_TB_MX")), 0);
    // The returned connection works under the login given in the row and not under some other role
    // made along the way.
    EXPECT_EQ(db->scalar(QStringLiteral("select current_user")).toString(), row.userId);
}

// The rights are checked before anything is made: there is no question to answer, only the
// refusal, and no database afterwards.
TEST_F(AdministrativeLoginTest, ALoginWithoutTheRightsIsRefusedAndNamed)
{
    if (!m_admin) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    // The text names just what is missing: a login that has createrole but not createdb is told
    // about databases only, and one without either is told about both.
    const struct
    {
        const char* rights;
        const char* missing;
    } cases[] = {
        {"nocreatedb nocreaterole", "创建数据库和角色"}, {"createrole", "创建数据库"}, {"createdb", "创建角色"}};
    for (const auto& c : cases) {
        // Every case gets a fresh login but the same database name. That works because no case may
        // leave a database behind.
        const AccountSetRow row = loginRow(QString::fromLatin1(c.rights));
        m_prompter.expectMessage(
            kCaption, QStringLiteral("[用户名]%1没有%2的权限！").arg(row.userId, QString::fromUtf8(c.missing)));
        EXPECT_FALSE(create(row, InitialData::Demonstration)) << c.rights;
        EXPECT_FALSE(databaseExists()) << c.rights;
    }
}

/// A catalogue row whose name or default is not in a safe form stops creation before anything is made.
class CatalogueRefusalTest : public PostgresCreationTest, public ::testing::WithParamInterface<DbKind>
{
};

TEST_P(CatalogueRefusalTest, RefusedNamesAndDefaultsStopCreationBeforeAnythingIsMade)
{
    const bool server = GetParam() == DbKind::PostgreSQL;
    // Needed only to look for the database afterwards. With SQLite it stays null, and that variant
    // runs without any server.
    std::unique_ptr<Database> admin;
    if (server) {
        if (auto params = testing_support::postgresServer())
            if (auto opened = Database::open(*params))
                admin = std::move(opened).value();
        if (!admin) {
            if (testing_support::postgresRequired())
                FAIL() << "KORRIN_PG is not set";
            GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
        }
    }
    // The second half of each message about a table or column name. The message about a default
    // has its own rule.
    const QString rule = QStringLiteral("只能由字母、数字和下划线组成，且不能以数字开头！");
    const struct
    {
        // Each case has one wrong value and is otherwise a valid row, so the expected message can
        // only come from that value. A table name is refused for its characters, a column name for
        // a line break, and a default because text follows a number that would be accepted alone.
        QString table;
        QString column;
        QString mr;
        QString message;
    } cases[] = {
        {QStringLiteral("x; create table y(i int)"),
         QStringLiteral("BM"),
         {},
         QStringLiteral("表名[x; create table y(i int)]不合法：") + rule},
        {QStringLiteral("../x"), QStringLiteral("BM"), {}, QStringLiteral("表名[../x]不合法：") + rule},
        {QStringLiteral("X_C"), QStringLiteral("BM\nX"), {}, QStringLiteral("表X_C的字段名[BM\nX]不合法：") + rule},
        {QStringLiteral("X_C"), QStringLiteral("SL"), QStringLiteral("default 0; create table y(i int)"),
         QStringLiteral("表X_C字段SL的默认值[default 0; create table y(i int)]不合法：只能是空白、@@datetime、default "
                        "数值或 default '文字'！")},
    };
    // A data file the "../x" row would reach from ShareDATA.
    const auto written = administration::writeRecordFile(
        m_folder.filePath(QStringLiteral("x.dat")),
        {QStringLiteral("x"), {{QStringLiteral("BM"), QStringLiteral("varchar")}}, {{QStringLiteral("1")}}});
    ASSERT_TRUE(written) << written.message().toStdString();
    for (const auto& c : cases) {
        // The id puts the row near the end of the catalogue. If it were checked only when its turn
        // came, the tables before it would exist by then, so finding nothing made shows that the
        // whole catalogue is checked first.
        m_list->exec(QStringLiteral("insert into TB_ZB (ID,TableName,IsType,IsUse,IsExecute,IsEnd) values "
                                    "('99990',:t,'1','T','F','F')"),
                     {{"t", c.table}});
        const QString mr = c.mr;
        // The first column is an ordinary key, so the table could be created but for its name or
        // its second column.
        m_list->exec(QStringLiteral("insert into TB_MX (TableName,XH,MC,LX,KD,XSW,AllowNull,MR) values "
                                    "(:t,10,'ID','varchar',10,0,'F',''),(:t,20,:mc,'numeric',18,0,'T',:mr)"),
                     {{"t", c.table}, {"mc", c.column}, {"mr", mr}});

        // Only the refusal is scripted. On the server even the question about making a new
        // database must not come, so the check runs before it.
        m_prompter.expectMessage(kCaption, c.message);
        EXPECT_FALSE(create(server ? serverRow(m_name) : sqliteRow(), InitialData::Demonstration))
            << c.table.toStdString();
        if (server)
            EXPECT_EQ(
                admin->scalar(QStringLiteral("select count(*) from pg_database where datname=:n"), {{"n", m_name}})
                    .toInt(),
                0);
        else
            EXPECT_FALSE(QFile::exists(foundation::ProgramFolder::filePath(QStringLiteral("data/shop.db"))));

        // On an existing account set the table steps refuse before they drop, create or read anything.
        testing_support::TestDatabase existing(GetParam());
        ASSERT_TRUE(existing.db());
        Database& db = *existing.db();
        // The name of a shipped table with one row in it. Creating the tables anew or loading data
        // would change that row count, so it shows whether a step touched the database.
        db.exec(QStringLiteral("create table GG_QX (BM varchar(10))"));
        db.exec(QStringLiteral("insert into GG_QX (BM) values ('A')"));
        AccountSetSetup setup(*m_list, m_prompter, 0);
        // CreateTable and InputData can be called without createAccountSet, so each has to check
        // the catalogue for itself and gives the same message.
        m_prompter.expectMessage(kCaption, c.message);
        EXPECT_FALSE(setup.CreateTable(db));
        m_prompter.expectMessage(kCaption, c.message);
        EXPECT_FALSE(setup.InputData(db, InitialData::Demonstration));
        EXPECT_EQ(count(db, QStringLiteral("GG_QX")), 1);
        // y is the table that the text after the semicolon would create, and GG_TB_ZB would show
        // that the catalogue had been copied.
        EXPECT_FALSE(db.hasTable(QStringLiteral("y")));
        EXPECT_FALSE(db.hasTable(QStringLiteral("x")));
        EXPECT_FALSE(db.hasTable(QStringLiteral("GG_TB_ZB")));

        // The rows are removed again, so that the next case meets only its own wrong value and can
        // use the same id.
        m_list->exec(QStringLiteral("delete from TB_ZB where ID='99990'"));
        m_list->exec(QStringLiteral("delete from TB_MX where TableName=:t"), {{"t", c.table}});
    }
    // Three refusals for each case, from create, CreateTable and InputData: four cases give 12
    // messages, and nothing else was shown.
    EXPECT_EQ(m_prompter.messages().size(), 3 * std::size(cases));
}

// Runs the test once for each engine, with the engine's name in the test name. A missing server
// skips only the PostgreSQL one.
INSTANTIATE_TEST_SUITE_P(Engines, CatalogueRefusalTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
