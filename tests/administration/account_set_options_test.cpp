// The account-set options: user fields made as columns of the detail and stock tables and recorded
// in the catalogue copy (refused names change nothing), decimals, field types, default partners and
// the save of the tables and the settings file. Both engines.

#include "administration/account_set_list.h"
#include "administration/account_set_options.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

using administration::AccountSetOptions;
using administration::DefaultPartner;
using foundation::DbKind;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;

namespace {

// The captions differ by the full-width colon and are matched exactly. In these tests regenerating
// fields and saving report under this one, while refusing a single typed value, as for decimals or
// partners, uses the shorter one below.
const QString kCaption = QStringLiteral("提示：");
const QString kNotice = QStringLiteral("提示");

// Each test runs once per engine against a small set filled by hand. Row positions matter: the
// tests address the datasets by index, so row 0 of the fields is DEF1 and row 1 is DEF2.
class OptionsTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"GG_XTBL", "GG_TB_XS", "GG_ZD", "GG_SX", "GG_KM", "BM_JSFS", "GG_JGGZFS", "BM_WLDW", "RKD_MX",
                          "XDD_MX", "XSD_MX", "KC_KCDTB", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        // The copy is stored in the database itself because the tests read it back, through
        // catalogued(), to see whether regenerating the fields has updated it.
        administration::writeCatalogue(db(), m_catalogue, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        db().exec(QStringLiteral("insert into GG_XTBL (ID,DWMC,DEFAULT_GHS,DEFAULT_KH,QYBJ) values "
                                 "(1,'示例商贸','S01','C01','F')"));
        db().exec(QStringLiteral("insert into GG_TB_XS (XH,XM,XSW,FW) values (1,'数量',2,',SL,'),(2,'单价',2,',DJ,')"));
        // Both fields already exist as columns of RKD_MX (the line inserted below fills them), so
        // the tests change their type or width. A field that is really new has to be added by the
        // test.
        db().exec(QStringLiteral("insert into GG_ZD (XH,MC,SM,LX,KD) values (1,'DEF1','产地','字符型',50),"
                                 "(2,'DEF2','批号','字符型',50)"));
        db().exec(QStringLiteral("insert into GG_SX (ID,SX01) values (1,'规格')"));
        db().exec(QStringLiteral("insert into GG_KM (ID,KMMC,KMBM) values (1,'现金','1001'),(2,'应收账款','1131')"));
        db().exec(QStringLiteral("insert into GG_JGGZFS (ZD,SM,XH) values ('YJ','原价',1),('DJ','单价',2)"));
        // The initials of both customers begin with WFJ, so typing that leaves two candidates and
        // needs the list. The supplier carries another DWLX.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG) values "
                                 "('S01','华丰食品','HFSP',1,'T'),('C01','王府井百货','WFJBH',3,'T'),"
                                 "('C02','王府井超市','WFJCS',3,'T')"));
        // One value can become a number and the other cannot: '12.5' lets DEF1 turn numeric, '甲'
        // makes the same change of DEF2 fail.
        db().exec(QStringLiteral("insert into RKD_MX (ID,XH,SPBM,DEF1,DEF2) values ('R1',1,'P01','12.5','甲')"));
        m_module.context().loginName = QStringLiteral("admin");
    }

    void TearDown() override
    {
        m_prompter.verifyAllUsed();
        m_pickers.verifyAllUsed();
        CatalogueTablesTest::TearDown();
    }

    // Names are put in upper case because PostgreSQL folds unquoted identifiers to lower case
    // while SQLite keeps them as written; the comparisons then hold on both.
    QStringList columns(const QString& table)
    {
        QStringList names;
        for (const QString& c : db().columnNames(table))
            names.append(c.toUpper());
        return names;
    }

    /// The catalogue copy's row of a column: type, width, decimals; empty when none.
    QString catalogued(const QString& table, const QString& column)
    {
        // A null width or decimals reads as 0 through toInt(), so a text field without decimals
        // gives "varchar 50 0".
        QSqlQuery q = db().exec(QStringLiteral("select LX,KD,XSW from GG_TB_MX where TableName=:t and MC=:mc"),
                                {{"t", table}, {"mc", column}});
        return q.next() ? QStringLiteral("%1 %2 %3")
                              .arg(q.value(0).toString())
                              .arg(q.value(1).toInt())
                              .arg(q.value(2).toInt())
                        : QString();
    }

    int catalogueRows() { return db().scalar(QStringLiteral("select count(*) from GG_TB_MX")).toInt(); }

    // A failed ASSERT only leaves this helper, not the test that called it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop there too.
    void open(AccountSetOptions& options) { ASSERT_TRUE(options.FormCreate()); }

    ScriptedPrompter m_prompter;
    // Declared after the prompter it refers to, so it is destroyed first; the pickers below follow
    // the same order.
    ScopedPrompter m_scoped{m_prompter};
    ScriptedPickers m_pickers;
    ScopedPickers m_scopedPickers{m_pickers};
};

// One refusal: the field as the user would enter it and the exact message. The texts are narrow
// literals and have to go through QString::fromUtf8.
struct RefusedField
{
    const char* name;
    const char* type;
    int width;
    int decimals;
    const char* message;
};

// Each case puts one bad row into GG_ZD, opens the options on it and expects a single message,
// with columns and catalogue rows as they were before the first case.
TEST_P(OptionsTest, AUserFieldThatCannotBeAColumnIsRefusedAndNoTableChanges)
{
    // The first four names fail as names: a space, a statement after a semicolon, a leading digit,
    // and zd_temp, which is well formed but still refused. SPBM and KCSL clash with a table's own
    // column, and KCSL is reported for the stock table, so the check covers more than the detail
    // table. The last three have a good name with a wrong type, width or decimals; 13 decimals
    // exceed the 0 to 12 allowed at width 12.
    const RefusedField cases[] = {
        {"DEF 6", "字符型", 20, 0, "[字段名]的值[DEF 6]不是合法的字段名！"},
        {"DEF6;drop table X", "字符型", 20, 0, "[字段名]的值[DEF6;drop table X]不是合法的字段名！"},
        {"6DEF", "字符型", 20, 0, "[字段名]的值[6DEF]不是合法的字段名！"},
        {"zd_temp", "字符型", 20, 0, "[字段名]的值[zd_temp]不是合法的字段名！"},
        {"SPBM", "字符型", 20, 0, "[字段名]的值[SPBM]是表[RKD_MX]自有的字段，不能作为自定义字段！"},
        {"KCSL", "数值型", 12, 2, "[字段名]的值[KCSL]是表[KC_KCDTB]自有的字段，不能作为自定义字段！"},
        {"DEF6", "日期型", 20, 0, "字段[DEF6]的[类型]的值[日期型]不正确！"},
        {"DEF6", "字符型", 0, 0, "字段[DEF6]的[宽度]的值[0]超出允许范围[1 - 250]！"},
        {"DEF6", "数值型", 12, 13, "字段[DEF6]的[小数]的值[13]超出允许范围[0 - 12]！"},
    };
    // Taken once, before the loop, so a change left behind by one case also shows in all the later
    // ones.
    const QStringList before = columns(QStringLiteral("RKD_MX"));
    const int catalogueBefore = catalogueRows();
    for (const RefusedField& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's row, so that the only bad field present is the one under
        // test and the message can be for no other.
        db().exec(QStringLiteral("delete from GG_ZD where XH=9"));
        db().exec(QStringLiteral("insert into GG_ZD (XH,MC,SM,LX,KD,XSW) values (9,:mc,'新字段',:lx,:kd,:xsw)"),
                  {{"mc", QString::fromUtf8(c.name)},
                   {"lx", QString::fromUtf8(c.type)},
                   {"kd", c.width},
                   {"xsw", c.decimals}});
        // A new object for each case, because the fields are read when the options open and the
        // row has just been replaced.
        AccountSetOptions options(m_prompter, m_pickers);
        ASSERT_NO_FATAL_FAILURE(open(options));
        m_prompter.expectMessage(kCaption, QString::fromUtf8(c.message));
        EXPECT_FALSE(options.regenerateFields());
        // All four tables are looked at, since a refusal found late must not leave the column in
        // the tables handled earlier.
        for (const char* table : {"RKD_MX", "XDD_MX", "XSD_MX", "KC_KCDTB"})
            EXPECT_FALSE(columns(QString::fromLatin1(table)).contains(QStringLiteral("DEF6"))) << table;
        EXPECT_EQ(columns(QStringLiteral("RKD_MX")), before);
        EXPECT_EQ(catalogueRows(), catalogueBefore);
    }
    EXPECT_TRUE(db().hasTable(QStringLiteral("RKD_MX")));
}

// Adds DEF6 and turns DEF1 from text into a number in one run, then checks the columns, the
// catalogue copy and the line that was already stored.
TEST_P(OptionsTest, ANewFieldIsAddedToEveryTableAndToTheCatalogueCopy)
{
    AccountSetOptions options(m_prompter, m_pickers);
    ASSERT_NO_FATAL_FAILURE(open(options));
    const int added = options.fields().append();
    options.fields().setValue(added, QStringLiteral("XH"), 3);
    options.fields().setValue(added, QStringLiteral("MC"), QStringLiteral("DEF6"));
    options.fields().setValue(added, QStringLiteral("SM"), QStringLiteral("重量"));
    options.setFieldType(added, QStringLiteral("数值型"));
    // Choosing the numeric type fills in width 12 and 2 decimals by itself. It does so for an
    // existing field too: DEF1 had width 50 and is catalogued below as "numeric 12 2".
    EXPECT_EQ(options.fields().value(added, QStringLiteral("KD")).toInt(), 12);
    EXPECT_EQ(options.fields().value(added, QStringLiteral("XSW")).toInt(), 2);
    // The first field becomes a number; what it held comes back as one.
    options.setFieldType(0, QStringLiteral("数值型"));

    m_prompter.expectMessage(kCaption, QStringLiteral("重新生成字段成功！"));
    ASSERT_TRUE(options.regenerateFields());
    for (const char* name : {"RKD_MX", "XDD_MX", "XSD_MX", "KC_KCDTB"}) {
        SCOPED_TRACE(name);
        const QString table = QString::fromLatin1(name);
        EXPECT_TRUE(columns(table).contains(QStringLiteral("DEF6")));
        EXPECT_EQ(catalogued(table, QStringLiteral("DEF6")), QStringLiteral("numeric 12 2"));
        EXPECT_EQ(catalogued(table, QStringLiteral("DEF1")), QStringLiteral("numeric 12 2"));
        EXPECT_EQ(catalogued(table, QStringLiteral("DEF2")), QStringLiteral("varchar 50 0"));
        // The name refused to users in the test above must not remain as a column once the work is
        // done.
        EXPECT_FALSE(columns(table).contains(QStringLiteral("ZD_TEMP")));
    }
    // The stored line survives the change: the text '12.5' reads as the number 12.5, DEF2 and the
    // table's own SPBM keep their text, and the new DEF6 is null rather than 0.
    QSqlQuery line = db().exec(QStringLiteral("select DEF1,DEF2,DEF6,SPBM from RKD_MX where ID='R1'"));
    ASSERT_TRUE(line.next());
    EXPECT_DOUBLE_EQ(line.value(0).toDouble(), 12.5);
    EXPECT_EQ(line.value(1).toString(), QStringLiteral("甲"));
    EXPECT_TRUE(line.value(2).isNull());
    EXPECT_EQ(line.value(3).toString(), QStringLiteral("P01"));
    // The width check of the data layer now knows the new column.
    const foundation::Catalogue copy =
        foundation::Catalogue::fromDatabase(db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    // Width 12 with 2 decimals leaves ten digits before the point, so the largest value is
    // 9999999999.99. 1e11 has twelve digits and must be refused.
    EXPECT_FALSE(copy.checkValue(QStringLiteral("RKD_MX"), QStringLiteral("DEF6"), 1e11).ok());
    // Making the columns saves nothing of the fields themselves.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_ZD")).toInt(), 2);
}

// The change is all or nothing: one stored value that does not fit leaves columns, values and
// catalogue copy as they were, in each table looked at here.
TEST_P(OptionsTest, AHeldValueTheNewTypeCannotTakeStopsTheWholeChange)
{
    db().exec(QStringLiteral("insert into XSD_MX (ID,XH,SPBM,DEF2) values ('X1',1,'P01','第一批')"));
    AccountSetOptions options(m_prompter, m_pickers);
    ASSERT_NO_FATAL_FAILURE(open(options));
    // Neither '甲' in RKD_MX nor '第一批' in XSD_MX is a number. The message names RKD_MX, and it
    // calls the field by its description 批号, not by its column name DEF2.
    options.setFieldType(1, QStringLiteral("数值型"));
    m_prompter.expectMessageMatching(
        kCaption,
        QRegularExpression(QStringLiteral("^重新生成字段失败！原因：\\[RKD_MX\\]中\\[批号\\]的值\\[甲\\]不是数值！$")));
    EXPECT_FALSE(options.regenerateFields());
    QSqlQuery line = db().exec(QStringLiteral("select DEF1,DEF2 from RKD_MX where ID='R1'"));
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.value(1).toString(), QStringLiteral("甲"));
    EXPECT_EQ(catalogued(QStringLiteral("RKD_MX"), QStringLiteral("DEF2")), QStringLiteral("varchar 50 0"));
    EXPECT_EQ(db().scalar(QStringLiteral("select DEF2 from XSD_MX where ID='X1'")).toString(),
              QStringLiteral("第一批"));

    // A text narrower than what a line holds is refused the same way.
    options.setFieldType(1, QStringLiteral("字符型"));
    // The width is set after the type because choosing a type can fill the width itself. At width
    // 2 the one character '甲' fits and the three of '第一批' do not, so this time XSD_MX is named;
    // the width counts characters, as '甲' alone takes three bytes in UTF-8.
    options.fields().setValue(1, QStringLiteral("KD"), 2);
    m_prompter.expectMessageMatching(
        kCaption, QRegularExpression(QStringLiteral("^重新生成字段失败！原因：\\[XSD_MX\\]中\\[批号\\]"
                                                    "的值\\[第一批\\]超出允许范围！$")));
    EXPECT_FALSE(options.regenerateFields());
    EXPECT_EQ(db().scalar(QStringLiteral("select DEF2 from XSD_MX where ID='X1'")).toString(),
              QStringLiteral("第一批"));
}

TEST_P(OptionsTest, DecimalsAreWholeNumbersFromZeroToFour)
{
    AccountSetOptions options(m_prompter, m_pickers);
    ASSERT_NO_FATAL_FAILURE(open(options));
    const struct
    {
        const char* typed;
        const char* refusal; ///< empty when taken
        // Read only for accepted input, where a null QVariant means the column must become null.
        // In the refused rows it has no effect.
        QVariant stored;
    } cases[] = {
        {"4", "", 4},
        {"0", "", 0},
        {"", "", QVariant()},
        {"2.5", "[保留小数位位数]的值[2.5]不是合法的整数！", QVariant()},
        {"5", "[保留小数位位数]的值[5]超出允许范围[0 - 4]！", QVariant()},
        {"-1", "[保留小数位位数]的值[-1]超出允许范围[0 - 4]！", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts every case from 3, which none of the accepted inputs stores, so a refused value
        // that left the field alone can be told from one that was written.
        options.decimals().setValue(0, QStringLiteral("XSW"), 3);
        const bool refused = *c.refusal != '\0';
        if (refused)
            m_prompter.expectMessage(kNotice, QString::fromUtf8(c.refusal));
        // The return value says whether the text was taken. An empty text counts as taken and
        // clears the field, without a message.
        EXPECT_EQ(options.setDecimals(0, QString::fromUtf8(c.typed)), !refused);
        const QVariant value = options.decimals().value(0, QStringLiteral("XSW"));
        // The refused case has to be tested first, because those rows also carry a null expected
        // value and would otherwise be checked as cleared.
        if (refused)
            EXPECT_EQ(value.toInt(), 3);
        else if (c.stored.isNull())
            EXPECT_TRUE(value.isNull());
        else
            EXPECT_EQ(value.toInt(), c.stored.toInt());
    }
}

TEST_P(OptionsTest, DefaultPartnersAreFoundByCodeOrInitialsAndClearedWhenEmpty)
{
    // Differs on purpose from the C01 stored in GG_XTBL; with equal codes the test could not tell
    // which of the two was shown.
    m_module.context().defaultCustomer = QStringLiteral("C02");
    AccountSetOptions options(m_prompter, m_pickers);
    ASSERT_NO_FATAL_FAILURE(open(options));
    // Opening shows the set's own defaults, not the operator's default customer.
    EXPECT_EQ(options.settings().value(0, QStringLiteral("DEFAULT_KH")).toString(), QStringLiteral("C01"));
    EXPECT_EQ(options.partnerName(DefaultPartner::Customer), QStringLiteral("王府井百货"));
    EXPECT_EQ(options.partnerName(DefaultPartner::Supplier), QStringLiteral("华丰食品"));
    // Looking up the partner names on opening must not mark the settings as changed.
    EXPECT_FALSE(options.settings().hasPendingChanges());

    // Two codes match, so the list is asked for, and the answer is a position counted from 0: 1
    // picks C02. The codes must come in this order.
    m_pickers.expectPartnerFromList({QStringLiteral("C01"), QStringLiteral("C02")}, 1);
    options.setDefaultPartner(DefaultPartner::Customer, QStringLiteral("WFJ"), true);
    EXPECT_EQ(options.settings().value(0, QStringLiteral("DEFAULT_KH")).toString(), QStringLiteral("C02"));
    EXPECT_EQ(options.partnerName(DefaultPartner::Customer), QStringLiteral("王府井超市"));

    // A wildcard typed is matched as itself.
    m_prompter.expectMessage(kNotice, QStringLiteral("无符合条件的客户！"));
    // In an unescaped LIKE pattern this would match every customer. Taken literally it matches
    // none, which gives the notice and also clears the C02 chosen before.
    options.setDefaultPartner(DefaultPartner::Customer, QStringLiteral("%"), true);
    EXPECT_TRUE(options.settings().value(0, QStringLiteral("DEFAULT_KH")).toString().isEmpty());

    // An empty text clears both the code and the name shown, and no message is expected for it.
    options.setDefaultPartner(DefaultPartner::Supplier, QString(), true);
    EXPECT_TRUE(options.settings().value(0, QStringLiteral("DEFAULT_GHS")).toString().isEmpty());
    EXPECT_TRUE(options.partnerName(DefaultPartner::Supplier).isEmpty());

    // Choosing through the picker gives a code and a name directly, with no typed text to look up;
    // the code ends up in the same settings column.
    m_pickers.expectPartner(QStringLiteral("GHS"),
                            foundation::PickedCode{QStringLiteral("S01"), QStringLiteral("华丰食品")});
    options.pickDefaultPartner(DefaultPartner::Supplier);
    EXPECT_EQ(options.settings().value(0, QStringLiteral("DEFAULT_GHS")).toString(), QStringLiteral("S01"));
}

// Two saves in a row: the first succeeds and is read back from the database and the settings file,
// the second is refused and shows which of the two parts is undone.
TEST_P(OptionsTest, SaveWritesTheTablesInOneTransactionAndTheSettingsFile)
{
    AccountSetOptions options(m_prompter, m_pickers);
    ASSERT_NO_FATAL_FAILURE(open(options));
    EXPECT_FALSE(options.enabled());
    EXPECT_EQ(options.file.barcodeFile, QStringLiteral("DB_Codebar.mdb"));
    EXPECT_TRUE(options.file.autoNumber);
    EXPECT_EQ(options.priceRules().rowCount(), 2);

    options.settings().setValue(0, QStringLiteral("DWMC"), QStringLiteral("东方商贸"));
    options.settings().setValue(0, QStringLiteral("JJ_GZFS"), QStringLiteral("YJ"));
    options.attributes().setValue(0, QStringLiteral("SX02"), QStringLiteral("型号"));
    // The picker returns the whole path of codes, "1002,100201". Only the last one, the account
    // itself, is stored: KMBM is 100201 below.
    m_pickers.expectAccount(
        QStringLiteral("1"),
        foundation::ChosenAccount{QStringLiteral("1002,100201"), QStringLiteral("银行存款-工商银行"), {}});
    ASSERT_TRUE(options.pickRoleAccount(0));
    // Index 1 is the second row, XH=2, whose decimals go from 2 to 4.
    ASSERT_TRUE(options.setDecimals(1, QStringLiteral("4")));
    // The members of file go to the settings file and not to a table, so they lie outside the
    // transaction.
    options.file.amountPrecision = 1;
    options.file.autoDrawer = true;
    options.file.drawerPort = QStringLiteral("COM1");

    m_prompter.expectMessage(kCaption, QStringLiteral("保存成功！"));
    ASSERT_TRUE(options.save());
    // Read by new queries rather than from the datasets, which would show the edited values even
    // if nothing had been written.
    EXPECT_EQ(db().scalar(QStringLiteral("select DWMC from GG_XTBL")).toString(), QStringLiteral("东方商贸"));
    EXPECT_EQ(db().scalar(QStringLiteral("select JJ_GZFS from GG_XTBL")).toString(), QStringLiteral("YJ"));
    EXPECT_EQ(db().scalar(QStringLiteral("select SX02 from GG_SX")).toString(), QStringLiteral("型号"));
    EXPECT_EQ(db().scalar(QStringLiteral("select KMBM from GG_KM where ID=1")).toString(), QStringLiteral("100201"));
    EXPECT_EQ(db().scalar(QStringLiteral("select XSW from GG_TB_XS where XH=2")).toInt(), 4);
    const foundation::IniFile& ini = foundation::defaultIni();
    // The keys do not resemble the member names: amountPrecision is stored as JD, drawerPort as
    // QXFS, and autoDrawer as QX in the POS section instead of Public.
    EXPECT_EQ(ini.readInt(QStringLiteral("Public"), QStringLiteral("JD")), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("QXFS")), QStringLiteral("COM1"));
    EXPECT_TRUE(ini.readBool(QStringLiteral("POS"), QStringLiteral("QX")));

    // A value too wide for its column refuses the whole save; the file keys stay written.
    options.settings().setValue(0, QStringLiteral("DWJC"), QStringLiteral("简称").repeated(20));
    // This value is good in itself and belongs to another table. Only the forty characters put
    // into DWJC are too many, so a missing SX03 afterwards shows that the refusal covers all the
    // tables.
    options.attributes().setValue(0, QStringLiteral("SX03"), QStringLiteral("产地"));
    options.file.cardPort = QStringLiteral("COM3");
    m_prompter.expectMessageMatching(kCaption, QRegularExpression(QStringLiteral("^保存失败！原因：\\[简称\\]的值")));
    EXPECT_FALSE(options.save());
    EXPECT_TRUE(db().scalar(QStringLiteral("select SX03 from GG_SX")).toString().isEmpty());
    // Shows that the settings file is not rolled back with the tables: the port is there although
    // the save returned false.
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("CardPort")), QStringLiteral("COM3"));
}

INSTANTIATE_TEST_SUITE_P(Engines, OptionsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
