// The account-set upgrade on both engines: an older set brought to this build's catalogue with its
// rows kept, the script run line by line past a failing line, and the version stamp.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "administration/database_upgrade.h"
#include "administration/record_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/schema_statements.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <gtest/gtest.h>

using administration::AccountSetSetup;
using administration::DatabaseUpgrade;
using foundation::Database;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;
using testing_support::TestDatabase;

namespace {

// Caption expected with the success message and with the failure messages.
const QString kCaption = QStringLiteral("提示：");
// Shown at the end of a run that went through, even when single lines of the script failed.
const QString kDone = QStringLiteral("帐套升级成功！");

/// A demonstration set made by this build on one engine, beside the account-set list of the
/// program folder.
class UpgradeTest : public ::testing::TestWithParam<DbKind>
{
protected:
    // Builds two databases: the list, which is SQLite whichever engine is tested, and the set on
    // the engine under test. The list needs its tables before the catalogue is written into it,
    // and the set is created after both.
    void SetUp() override
    {
        // A missing server normally skips the test. Where PostgreSQL is required it fails instead,
        // so a run meant to cover that engine cannot pass by skipping it. Both macros return from
        // SetUp.
        if (!m_test.db()) {
            if (testing_support::postgresRequired())
                FAIL() << m_test.skipReason().toStdString();
            GTEST_SKIP() << m_test.skipReason().toStdString();
        }
        auto opened = Database::openSqlite(m_folder.filePath(QStringLiteral("data/zt.db")));
        ASSERT_TRUE(opened) << opened.message().toStdString();
        m_list = std::move(opened).value();
        administration::createAccountSetListTables(*m_list);
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        // Kept as the measure for the tests: the catalogue of an upgraded set is compared with
        // this one, not with fixed lists.
        m_build = catalogue.value();
        administration::writeCatalogue(*m_list, m_build);
        AccountSetSetup setup(*m_list, m_prompter, 0);
        ASSERT_TRUE(setup.CreateTable(set()));
        // The demonstration data gives the set rows to lose, such as the products in BM_SP that
        // one test empties on purpose.
        ASSERT_TRUE(setup.InputData(set(), administration::InitialData::Demonstration));
    }

    // May dereference without a check, because SetUp has already failed or skipped the test when
    // there is no database.
    Database& set() { return *m_test.db(); }

    // For runs that should succeed, since the success message is scripted beforehand; a test of a
    // failure has to build DatabaseUpgrade itself. Without withList the upgrade gets a null list,
    // as when it is started from the main menu.
    bool upgrade(const QString& script = DatabaseUpgrade::builtInScript(), bool withList = false)
    {
        m_prompter.expectMessage(kCaption, kDone);
        return DatabaseUpgrade(set(), withList ? m_list.get() : nullptr, m_prompter).run(script);
    }

    int count(const QString& sql, const foundation::Params& params = {}) { return set().scalar(sql, params).toInt(); }

    // SQLite keeps an index name as it was written, while PostgreSQL folds an unquoted name to
    // lower case. Hence the lower() in the second statement.
    bool hasIndex(const QString& name)
    {
        const QString sql = set().kind() == DbKind::SQLite
                                ? QStringLiteral("select count(*) from sqlite_master where type='index' and name=:n")
                                : QStringLiteral("select count(*) from pg_indexes where indexname=lower(:n)");
        return set().scalar(sql, {{"n", name}}).toInt() > 0;
    }

    // Compared without regard to case for the same reason: PostgreSQL reports the column MSG as
    // msg.
    bool hasColumn(const QString& table, const QString& column)
    {
        return set().columnNames(table).contains(column, Qt::CaseInsensitive);
    }

    /// The set as an older program made it: tables, a column and indexes of later builds missing,
    /// and its catalogue copy without them.
    void makeOlderSet()
    {
        // The table goes together with its rows in both catalogue tables, so neither the database
        // nor the catalogue copy knows it any more. GG_LOG further down is different: LOGIN_TIME
        // is dropped while its catalogue row stays, so an upgrade that trusted the copy would miss
        // that column.
        for (const char* table : {"GG_RJYL", "SP_KHSPBM", "GG_LOG_BF", "BM_PZMB"}) {
            set().exec(QStringLiteral("drop table ") + QString::fromLatin1(table));
            set().exec(QStringLiteral("delete from GG_TB_ZB where TableName=:t"), {{"t", QString::fromLatin1(table)}});
            set().exec(QStringLiteral("delete from GG_TB_MX where TableName=:t"), {{"t", QString::fromLatin1(table)}});
        }
        set().exec(QStringLiteral("alter table GG_XTBL drop column MSG"));
        set().exec(QStringLiteral("delete from GG_TB_MX where TableName='GG_XTBL' and MC='MSG'"));
        set().exec(QStringLiteral("alter table GG_LOG drop column LOGIN_TIME"));
        set().exec(QStringLiteral("alter table JZPZ_ZB drop column VER"));
        set().exec(QStringLiteral("delete from GG_TB_MX where TableName='JZPZ_ZB' and MC='VER'"));
        // One index is left standing, so the upgrade also meets one that exists already. The
        // others are dropped with tryExec, because some are not there: their table went above, or
        // their column does not exist in the set.
        for (const QString& index : fixedIndexNames())
            if (index != u"INDEX_GG_QX_ZJF")
                set().tryExec(QStringLiteral("drop index ") + index);
    }

    // The parts of one index statement, so that a test can work out whether the index is possible
    // in the set.
    struct FixedIndex
    {
        QString name;
        QString table;
        QString column;
    };
    /// Index, table and column of each fixed index statement.
    static QList<FixedIndex> fixedIndexes()
    {
        QList<FixedIndex> indexes;
        // Reads statements of the form "index NAME on TABLE(COLUMN)", with one column and no space
        // before the bracket. An index over two columns would not match and would need a wider
        // pattern.
        static const QRegularExpression form(QStringLiteral("index\\s+(\\w+)\\s+on\\s+(\\w+)\\((\\w+)\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const QString& statement : AccountSetSetup::fixedIndexes()) {
            const auto match = form.match(statement);
            // Reports a statement the pattern cannot read. The loop still goes on and appends an
            // entry with empty names, so later failures in the same test may stem from this one.
            EXPECT_TRUE(match.hasMatch()) << statement.toStdString();
            indexes.append({match.captured(1), match.captured(2), match.captured(3)});
        }
        return indexes;
    }
    static QStringList fixedIndexNames()
    {
        QStringList names;
        for (const FixedIndex& index : fixedIndexes())
            names << index.name;
        return names;
    }

    /// Every table of the set with its columns and rows as text, and its index names.
    QStringList snapshot()
    {
        // Two snapshots are equal when tables, columns, cell texts and the presence of the fixed
        // indexes agree. Null and empty text look alike in it, so a change between those two would
        // not show.
        QStringList lines;
        for (const foundation::CatalogueTable& t : m_build.tables()) {
            // A missing table adds no line, so one created between two snapshots shows up as a
            // difference.
            if (!set().hasTable(t.tableName))
                continue;
            lines << t.tableName + QStringLiteral(": ") + set().columnNames(t.tableName).join(u',').toLower();
            QStringList rows;
            QSqlQuery q = set().exec(QStringLiteral("select * from ") + t.tableName);
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << cells.join(u'|');
            }
            // The select has no order, and an engine may return the same rows in another sequence
            // after an update. Sorting keeps that from looking like a change.
            rows.sort();
            lines << rows;
        }
        for (const FixedIndex& index : fixedIndexes())
            lines << index.name + (hasIndex(index.name) ? QStringLiteral(" present") : QStringLiteral(" missing"));
        return lines;
    }

    /// The catalogue copy of the set as "table xh name", sorted.
    QStringList catalogueCopy()
    {
        // Uses the same "table xh name" form as buildCatalogue(), so the two lists can be compared
        // directly. Both are sorted as text, where 100 comes before 20; that does no harm as long
        // as both sides do it.
        QStringList rows;
        QSqlQuery q = set().exec(QStringLiteral("select TableName, XH, MC from GG_TB_MX"));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(q.value(0).toString())
                        .arg(q.value(1).toInt())
                        .arg(q.value(2).toString());
        rows.sort();
        return rows;
    }

    QStringList buildCatalogue() const
    {
        QStringList rows;
        for (const foundation::CatalogueTable& t : m_build.tables())
            for (const foundation::CatalogueColumn& c : t.columns)
                rows << QStringLiteral("%1 %2 %3").arg(t.tableName).arg(c.xh).arg(c.name);
        rows.sort();
        return rows;
    }

    // Declared first and so destroyed last: the list database, whose file lies in this folder, is
    // closed before the folder goes.
    TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
    ScriptedPrompter m_prompter;
    // Refers to m_prompter and therefore has to stay below it.
    ScopedPrompter m_scoped{m_prompter};
    std::unique_ptr<Database> m_list;
    // Filled in SetUp from the catalogue folder of the program.
    foundation::Catalogue m_build;
};

// Covers what a first run must add, what it must leave alone and what it must correct, and then
// that a second run finds nothing more to do.
TEST_P(UpgradeTest, AnOlderSetGetsWhatItLacksAndKeepsItsRows)
{
    makeOlderSet();
    // The set's own rows: a changed fixed row, a removed fixed row, a row of its own, a fixed row
    // the script corrects, and a user-defined field with its catalogue row.
    set().exec(QStringLiteral("update GG_XTBL set DWMC='东方商贸'"));
    set().exec(QStringLiteral("update GG_QX set MC='改过的权限' where BM=(select min(BM) from GG_QX)"));
    // Remembers which right was renamed, so that the check after the upgrade reads that very row.
    // The update changed MC and not BM, so the smallest code is still the same.
    const QString changedRight = set().scalar(QStringLiteral("select min(BM) from GG_QX")).toString();
    set().exec(QStringLiteral("delete from GG_PZ where ShortName='PDD'"));
    set().exec(QStringLiteral("insert into BM_CK (BM,MC) values ('99','自己的仓库')"));
    set().exec(QStringLiteral("update GG_KEY_HOT set RANGE='RKD,THD,' where XH=101"));
    // The field took the place after the set's last column, which this build has since given to
    // a column of its own.
    const int lastXh = m_build.table(QStringLiteral("XSD_MX"))->columns.last().xh;
    set().exec(QStringLiteral("delete from GG_TB_MX where TableName='XSD_MX' and XH=:xh"), {{"xh", lastXh}});
    set().exec(QStringLiteral("alter table XSD_MX add column ZD_CD varchar(20) null"));
    set().exec(QStringLiteral("insert into GG_ZD (XH,MC,SM,LX,KD,XSW) values (1,'ZD_CD','产地','字符型',20,0)"));
    set().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values "
                              "('XSD_MX',:xh,'ZD_CD','varchar',20,0,'T','','产地')"),
               {{"xh", lastXh}});
    // Makes sure the set really is older. Without this, the checks after the upgrade could pass on
    // things that had never been missing.
    ASSERT_FALSE(set().hasTable(QStringLiteral("GG_RJYL")));
    ASSERT_FALSE(hasColumn(QStringLiteral("GG_XTBL"), QStringLiteral("MSG")));

    ASSERT_TRUE(upgrade());

    // The four tables dropped by makeOlderSet() are back.
    for (const char* table : {"GG_RJYL", "SP_KHSPBM", "GG_LOG_BF", "BM_PZMB"})
        EXPECT_TRUE(set().hasTable(QString::fromLatin1(table))) << table;
    EXPECT_TRUE(hasColumn(QStringLiteral("GG_XTBL"), QStringLiteral("MSG")));
    EXPECT_TRUE(hasColumn(QStringLiteral("JZPZ_ZB"), QStringLiteral("VER")));
    // An added column with the server-time default stamps new rows as a created one does.
    set().exec(QStringLiteral("insert into GG_LOG (CONTENT) values ('升级后')"));
    // The server's clock and this machine's may differ in either direction, hence the absolute
    // value and the two minutes of allowance.
    EXPECT_LT(std::abs(foundation::toDateTime(set().scalar(QStringLiteral("select LOGIN_TIME from GG_LOG")))
                           .secsTo(QDateTime::currentDateTime())),
              120);
    // GG_RJYL was dropped, so it has to be filled again from the program's own file. The expected
    // number is read from that file, and a change to its rows needs no change here.
    const auto tips = administration::readRecordFile(m_folder.filePath(QStringLiteral("ShareDATA/GG_RJYL.dat")));
    ASSERT_TRUE(tips);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GG_RJYL")), tips->rows.size());
    // Every fixed index whose column the set has; the others fail as they do at creation.
    for (const FixedIndex& index : fixedIndexes())
        EXPECT_EQ(hasIndex(index.name), set().hasTable(index.table) && hasColumn(index.table, index.column))
            << index.name.toStdString();

    // The name and the renamed right were changed in the set, and the upgrade must not put the
    // delivered values back over them.
    EXPECT_EQ(set().scalar(QStringLiteral("select DWMC from GG_XTBL")).toString(), QStringLiteral("东方商贸"));
    EXPECT_EQ(set().scalar(QStringLiteral("select MC from GG_QX where BM=:bm"), {{"bm", changedRight}}).toString(),
              QStringLiteral("改过的权限"));
    // The removed fixed row returns, exactly once, and the set's own warehouse 99 is still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GG_PZ where ShortName='PDD'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_CK where BM='99'")), 1);
    // The exception to keeping changed rows: the script sets this one, so the shortened RKD,THD,
    // is replaced by the full list.
    EXPECT_EQ(set().scalar(QStringLiteral("select RANGE from GG_KEY_HOT where XH=101")).toString(),
              QStringLiteral("RKD,THD,PDD,JZPZ,HXD,ZZD,SRD,ZCD,FSD,TXD,"));
    // A sample table is not filled up in a set that emptied it.
    set().exec(QStringLiteral("delete from BM_SP"));
    // Reads the stamp of the first run. The products deleted just above matter for the second run,
    // after which their table must still be empty.
    EXPECT_EQ(set().scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(), QStringLiteral("Ver15.0306"));

    // The catalogue copy is the build's, and the user-defined field keeps its row, moved behind
    // the build's columns.
    QStringList expected = buildCatalogue();
    // The next full ten after the build's last number, by integer division: a last number of 250
    // or 255 gives 260. The field had been inserted under lastXh itself, which the build's own
    // column now takes back.
    expected << QStringLiteral("XSD_MX %1 ZD_CD").arg((lastXh / 10 + 1) * 10);
    expected.sort();
    EXPECT_EQ(catalogueCopy(), expected);
    // One head row per table of the build: those of the dropped tables are back and none is
    // doubled.
    EXPECT_EQ(count(QStringLiteral("select count(*) from GG_TB_ZB")), m_build.tables().size());

    // A second run changes nothing.
    const QStringList before = snapshot();
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SP")), 0);
}

// PostgreSQL has extra indexes for the order of codes. The test drops two of them and expects the
// upgrade to make them again.
TEST_P(UpgradeTest, AnOlderSetGetsTheIndexesOfTheCodeOrder)
{
    const QStringList statements = AccountSetSetup::codeOrderIndexes(set().dialect());
    // For SQLite the list of statements has to be empty, and there is nothing further to test.
    if (GetParam() == DbKind::SQLite) {
        EXPECT_TRUE(statements.isEmpty()) << "the key indexes give SQLite's code order";
        return;
    }
    ASSERT_FALSE(statements.isEmpty());
    const QStringList indexes = {QStringLiteral("INDEX_BM_SP_BM_CODE"), QStringLiteral("INDEX_RKD_ZB_ID_CODE")};
    for (const QString& index : indexes)
        set().tryExec(QStringLiteral("drop index ") + index);
    // tryExec reports no failure to the test, so this makes sure the indexes are gone. Otherwise
    // the check after the upgrade would prove nothing.
    for (const QString& index : indexes)
        ASSERT_FALSE(hasIndex(index)) << index.toStdString();
    ASSERT_TRUE(upgrade());
    for (const QString& index : indexes)
        EXPECT_TRUE(hasIndex(index)) << index.toStdString();
}

// The two flags are filled when their columns are added, and not again on a later run.
TEST_P(UpgradeTest, AnOlderSetGetsTheTypesVoucherGenerationLists)
{
    // Column and catalogue row go together, as in a set made before the flags existed.
    for (const char* column : {"IsVoucher", "IsMake"}) {
        set().exec(QStringLiteral("alter table GG_PZ drop column ") + QString::fromLatin1(column));
        set().exec(QStringLiteral("delete from GG_TB_MX where TableName='GG_PZ' and MC=:mc"),
                   {{"mc", QString::fromLatin1(column)}});
    }
    ASSERT_TRUE(upgrade());
    // Joins the two flags, IsVoucher first, so TT means both are set. A type without a row gives
    // an empty text, which matches neither expectation and so fails the check.
    const auto flags = [&](const char* type) {
        QSqlQuery q = set().exec(QStringLiteral("select IsVoucher,IsMake from GG_PZ where ShortName=:t"),
                                 {{"t", QString::fromLatin1(type)}});
        return q.next() ? q.value(0).toString() + q.value(1).toString() : QString();
    };
    // Samples of the types voucher generation lists, followed by samples of those it does not.
    for (const char* type : {"DHD", "RKD", "XSD", "DBD", "ASS", "SKD", "TXD", "CZD"})
        EXPECT_EQ(flags(type), QStringLiteral("TT")) << type;
    for (const char* type : {"BJD", "CLD", "ORD", "JZPZ", "HYK", "DFD"})
        EXPECT_EQ(flags(type), QStringLiteral("FF")) << type;
    // A type the set's own operator took off the list stays off.
    set().exec(QStringLiteral("update GG_PZ set IsMake='F' where ShortName='RKD'"));
    // The columns exist this time. If the upgrade filled the flags again, RKD would go back to TT
    // and the operator's choice would be lost.
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(flags("RKD"), QStringLiteral("TF"));
}

// Lines go to the set until [ZT] sends them to the list and [DB] sends them back. A failing line
// is passed over, and the run still ends with the success message.
TEST_P(UpgradeTest, ScriptLinesRunInOrderPastAFailingLine)
{
    // The faults are placed on purpose. The plain text and the second S1 fail, yet S2 and S3 after
    // them must arrive. The lower-case [zt] is no marker, so Z2 still goes to the list that [ZT]
    // chose. On PostgreSQL an error blocks the rest of its transaction unless it is rolled back,
    // which makes S2 the telling row there.
    const QString script = QStringLiteral("insert into BM_CK (BM,MC) values ('S1','默认是帐套')\n"
                                          "this line is no statement\n"
                                          "insert into BM_CK (BM,MC) values ('S2','失败行之后')\n"
                                          "\n"
                                          "[ZT]\n"
                                          "insert into GG_DL (BM,MC) values ('Z1','帐套列表')\n"
                                          "[zt]\n"
                                          "insert into GG_DL (BM,MC) values ('Z2','小写标记不是标记')\n"
                                          "[DB]\n"
                                          "insert into BM_CK (BM,MC) values ('S1','重复的键')\n"
                                          "insert into BM_CK (BM,MC) values ('S3','回到帐套')");
    const struct
    {
        const char* name;
        bool withList;
        // What the list holds afterwards; empty when the upgrade is given no list.
        QStringList listRows;
    } cases[] = {
        {"from the account-set window", true, {QStringLiteral("Z1"), QStringLiteral("Z2")}},
        {"from the main menu the list lines are passed over", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same two databases. Rows left by the first would make the second look
        // right without its script having run.
        m_list->exec(QStringLiteral("delete from GG_DL"));
        set().exec(QStringLiteral("delete from BM_CK where BM like 'S%'"));
        // Returns true in spite of the failing lines: they do not make the upgrade a failure.
        ASSERT_TRUE(upgrade(script, c.withList));
        QStringList setRows;
        QSqlQuery s = set().exec(QStringLiteral("select BM, MC from BM_CK where BM like 'S%' order by BM"));
        while (s.next())
            setRows << s.value(0).toString() + QLatin1Char(' ') + s.value(1).toString();
        // S1 keeps its first text, since the later line with the same key was refused and replaced
        // nothing.
        EXPECT_EQ(setRows, (QStringList{QStringLiteral("S1 默认是帐套"), QStringLiteral("S2 失败行之后"),
                                        QStringLiteral("S3 回到帐套")}));
        QStringList listRows;
        QSqlQuery l = m_list->exec(QStringLiteral("select BM from GG_DL order by BM"));
        while (l.next())
            listRows << l.value(0).toString();
        // Without a list, Z1 and Z2 are passed over and not written to the set's part of the run
        // either; the lines after [DB] still run, as S3 shows.
        EXPECT_EQ(listRows, c.listRows);
    }
}

// The list has a catalogue of its own in TB_ZB and TB_MX. The build's tables and columns are
// corrected there, while the installation's ticks and its own tables survive.
TEST_P(UpgradeTest, FromTheAccountSetWindowTheListsCatalogueIsBroughtToTheBuild)
{
    // Three kinds of departure from the build: a table missing, a width that is wrong, and things
    // that belong to the installation, namely the tick on BM_CK and the table X_OWN.
    m_list->exec(QStringLiteral("delete from TB_ZB where TableName='GG_LOG_BF'"));
    m_list->exec(QStringLiteral("delete from TB_MX where TableName='GG_LOG_BF'"));
    m_list->exec(QStringLiteral("update TB_MX set KD=1 where TableName='BM_CK' and MC='MC'"));
    m_list->exec(QStringLiteral("update TB_ZB set IsExecute='T' where TableName='BM_CK'"));
    m_list->exec(QStringLiteral("insert into TB_ZB (ID,TableName,IsType,IsUse,IsExecute,IsEnd) values "
                                "('77777','X_OWN','1','F','F','F')"));
    m_list->exec(QStringLiteral("insert into TB_MX (TableName,XH,MC,LX) values ('X_OWN',10,'BM','varchar')"));

    // The list must be handed over here; with a null list its catalogue would stay as it is.
    ASSERT_TRUE(upgrade(DatabaseUpgrade::builtInScript(), true));

    // The columns of the missing table are back, as many as the build has.
    EXPECT_EQ(m_list->scalar(QStringLiteral("select count(*) from TB_MX where TableName='GG_LOG_BF'")).toInt(),
              m_build.table(QStringLiteral("GG_LOG_BF"))->columns.size());
    // The build's width of 50 replaces the 1 written above.
    EXPECT_EQ(m_list->scalar(QStringLiteral("select KD from TB_MX where TableName='BM_CK' and MC='MC'")).toInt(), 50);
    // The tick of a table and a table of the installation's own stay.
    EXPECT_EQ(m_list->scalar(QStringLiteral("select IsExecute from TB_ZB where TableName='BM_CK'")).toString(),
              QStringLiteral("T"));
    EXPECT_EQ(m_list->scalar(QStringLiteral("select count(*) from TB_MX where TableName='X_OWN'")).toInt(), 1);
    // The build's tables plus X_OWN.
    EXPECT_EQ(m_list->scalar(QStringLiteral("select count(*) from TB_ZB")).toInt(), m_build.tables().size() + 1);
}

// A missing or older version is raised to this build's; a later one stays. Text that is not of the
// form Ver15.0306 is left alone, since it cannot be placed before or after.
TEST_P(UpgradeTest, TheVersionStampNeverLowersALaterVersion)
{
    // Recorded is what the set holds before the run, stamped what it must hold afterwards.
    // Ver15.0101 becomes Ver15.0306, while Ver16.0101 stays. Null and empty text differ: null
    // counts as no version and is stamped, empty text is kept.
    const struct
    {
        const char* name;
        QVariant recorded;
        QVariant stamped;
    } cases[] = {
        {"none recorded", QVariant(QMetaType::fromType<QString>()), QStringLiteral("Ver15.0306")},
        {"an older version", QStringLiteral("Ver15.0101"), QStringLiteral("Ver15.0306")},
        {"this version", QStringLiteral("Ver15.0306"), QStringLiteral("Ver15.0306")},
        {"a later version", QStringLiteral("Ver16.0101"), QStringLiteral("Ver16.0101")},
        {"an empty text", QStringLiteral(""), QStringLiteral("")},
        {"a text of another form", QStringLiteral("5.0"), QStringLiteral("5.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set().exec(QStringLiteral("update GG_XTBL set SoftVersion=:v"), {{"v", c.recorded}});
        // An empty script, so the stamp is shown to come from the upgrade itself and not from a
        // script line.
        ASSERT_TRUE(upgrade(QString()));
        EXPECT_EQ(set().scalar(QStringLiteral("select SoftVersion from GG_XTBL")), c.stamped);
    }
}

// A comma is added to FW where the last character is not one: ",SL" becomes ",SL," and ",DJ,"
// stays as it is.
TEST_P(UpgradeTest, NumberFormatsEndWithAComma)
{
    // Empty text and null both end as a single comma. Null needs care of its own, because in SQL
    // appending to null gives null again.
    const struct
    {
        int xh;
        QVariant before;
        QString after;
    } cases[] = {
        {1, QStringLiteral(",SL"), QStringLiteral(",SL,")},
        {2, QStringLiteral(",DJ,"), QStringLiteral(",DJ,")},
        {3, QStringLiteral(""), QStringLiteral(",")},
        {4, QVariant(QMetaType::fromType<QString>()), QStringLiteral(",")},
    };
    set().exec(QStringLiteral("delete from GG_TB_XS"));
    // Replaces the rows deleted just above, so the four cases are the whole table.
    for (const auto& c : cases)
        set().exec(QStringLiteral("insert into GG_TB_XS (XH,XM,XSW,FW) values (:xh,'项目',2,:fw)"),
                   {{"xh", c.xh}, {"fw", c.before}});
    // Run with an empty script: the commas are a fixed step of the upgrade.
    ASSERT_TRUE(upgrade(QString()));
    for (const auto& c : cases)
        EXPECT_EQ(set().scalar(QStringLiteral("select FW from GG_TB_XS where XH=:xh"), {{"xh", c.xh}}).toString(),
                  c.after)
            << c.xh;
}

// The upgrade is all or nothing over both databases. The two cases fail at different points,
// before the first write and after tables were made; the second relies on both engines being able
// to roll back a created table.
TEST_P(UpgradeTest, AFailureWritesNothingAndIsShown)
{
    makeOlderSet();
    // A mark in the list: a run that got as far as correcting the list's catalogue and kept it
    // would turn this 1 into 50.
    m_list->exec(QStringLiteral("update TB_MX set KD=1 where TableName='BM_CK' and MC='MC'"));
    // The script of the failing runs deletes all warehouses, so this number shows whether it took
    // effect.
    const int stores = count(QStringLiteral("select count(*) from BM_CK"));
    const struct
    {
        const char* name;
        // Spoils one file of the program folder before the upgrade reads it.
        std::function<void(const TempProgramFolder&)> damage;
        QString shown;
    } cases[] = {
        {"a catalogue file missing, before anything is written",
         [](const TempProgramFolder& f) { QFile::remove(f.filePath(QStringLiteral("catalogue/columns/GG_RJYL.tsv"))); },
         QStringLiteral("GG_RJYL\\.tsv")},
        {"a fixed row the set refuses, after the tables were made",
         [](const TempProgramFolder& f) {
             // Writes a well-formed file whose single row has a null ID. Reading it succeeds, and
             // the failure comes when the set refuses the row.
             const auto written = administration::writeRecordFile(
                 f.filePath(QStringLiteral("ShareDATA/GG_RJYL.dat")),
                 {QStringLiteral("GG_RJYL"),
                  {{QStringLiteral("ID"), QStringLiteral("varchar")},
                   {QStringLiteral("QUESTION"), QStringLiteral("varchar")}},
                  {{QVariant(QMetaType::fromType<QString>()), QStringLiteral("没有键的行")}}});
             // Were the file not written, the upgrade would meet the undamaged one and the case
             // would test nothing.
             ASSERT_TRUE(written) << written.message().toStdString();
         },
         QStringLiteral(".+")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a program folder of its own.
        TempProgramFolder folder;
        ASSERT_NO_FATAL_FAILURE(c.damage(folder));
        // The first case must name the missing file. In the second the text comes from the engine
        // and differs between the two, so any text that is not empty will do.
        m_prompter.expectMessageMatching(kCaption, QRegularExpression(c.shown));
        // Called directly, because upgrade() would script the success message. The list is passed
        // so that it, too, can be shown to be untouched.
        EXPECT_FALSE(DatabaseUpgrade(set(), m_list.get(), m_prompter).run(QStringLiteral("delete from BM_CK")));
        // In the second case the table had been made before the failure, so its absence shows the
        // rollback.
        EXPECT_FALSE(set().hasTable(QStringLiteral("GG_RJYL")));
        EXPECT_FALSE(hasColumn(QStringLiteral("GG_XTBL"), QStringLiteral("MSG")));
        EXPECT_EQ(count(QStringLiteral("select count(*) from BM_CK")), stores);
        EXPECT_EQ(m_list->scalar(QStringLiteral("select KD from TB_MX where TableName='BM_CK' and MC='MC'")).toInt(),
                  1);
    }
}

// Runs each test above once per engine; the account-set list is SQLite in both runs.
INSTANTIATE_TEST_SUITE_P(Engines, UpgradeTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
