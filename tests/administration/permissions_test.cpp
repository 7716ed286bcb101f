// The rights lists of employees and permission groups: their stored form, the menu page over the
// main menu, the pages filled from a row and saved back in one transaction, the refusal of codes the
// list form cannot hold, groups chosen and pushed to their members, the group definitions, and the
// signed-in operator's rights read again. Every data test runs on both engines.

#include "administration/account_set_list.h"
#include "administration/permission_groups.h"
#include "administration/permissions.h"
#include "foundation/db/data_set.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using administration::MenuRightNode;
using administration::PermissionGroups;
using administration::PermissionSettings;
using administration::RightsHolder;
using administration::RightsLists;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace administration {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// RightsLists. A failed comparison then shows the four lists, parted by bars, in the order menu,
// document, warehouse, other.
void PrintTo(const RightsLists& l, std::ostream* os)
{
    *os << "{" << l.menu.toStdString() << " | " << l.document.toStdString() << " | " << l.warehouse.toStdString()
        << " | " << l.other.toStdString() << "}";
}

} // namespace administration

namespace {

const QString kNotice = QStringLiteral("提示");

// Lists a node before its children and finishes one branch before the next, which is the order of
// the menu read from top to bottom. Comparing the result therefore checks the order as well as the
// keys.
QStringList keysOf(const QList<MenuRightNode>& nodes)
{
    QStringList keys;
    for (const MenuRightNode& node : nodes) {
        keys.append(node.key);
        keys += keysOf(node.children);
    }
    return keys;
}

// Searches depth first and gives the first match, or null when the key is nowhere in the tree. The
// pointer leads into the list passed in, so that list must outlive it and stay unchanged.
const MenuRightNode* nodeOf(const QList<MenuRightNode>& nodes, const QString& key)
{
    for (const MenuRightNode& node : nodes) {
        if (node.key == key)
            return &node;
        if (const MenuRightNode* found = nodeOf(node.children, key))
            return found;
    }
    return nullptr;
}

TEST(RightsListForm, CodesAreQuotedAndJoinedAndHeldOnlyWhole)
{
    EXPECT_EQ(administration::joinRightsList({QStringLiteral("RKD1"), QStringLiteral("RKD2")}),
              QStringLiteral("'RKD1','RKD2'"));
    // No codes give an empty text, not a pair of quotes.
    EXPECT_EQ(administration::joinRightsList({}), QString());
    EXPECT_TRUE(administration::listHolds(QStringLiteral("'RKD1','RKD6'"), QStringLiteral("RKD6")));
    // RKD is the beginning of both codes in the list but is not itself one of them. A plain search
    // for the text would wrongly find it.
    EXPECT_FALSE(administration::listHolds(QStringLiteral("'RKD1','RKD6'"), QStringLiteral("RKD")));
    EXPECT_FALSE(administration::listHolds(QStringLiteral("'rkd1'"), QStringLiteral("RKD1")));
    // In the stored form quotes bound a code and commas part the codes, so a code containing
    // either could not be read back as one whole code.
    for (const char* refused : {"0'1", "A,B", "'"})
        EXPECT_FALSE(administration::isListableCode(QString::fromUtf8(refused))) << refused;
    EXPECT_TRUE(administration::isListableCode(QStringLiteral("01")));
}

TEST(MenuRightTree, MirrorsTheShownMenuThenTheCounter)
{
    // The function passed in answers whether the main menu shows an item. Here it hides one single
    // item and one sub-menu.
    const QList<MenuRightNode> tree =
        administration::menuRightTree([](const QString& name) { return name != u"KC_DRQR" && name != u"M_QC"; });
    const QStringList keys = keysOf(tree);
    // Hidden items are not offered, nor anything below a hidden sub-menu; separators never are.
    for (const char* absent : {"KC_DRQR", "M_QC", "ZT_SPKC", ""})
        EXPECT_FALSE(keys.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_EQ(keys.first(), QStringLiteral("M_XT"));
    EXPECT_EQ(nodeOf(tree, QStringLiteral("CG_RKD"))->text, QStringLiteral("采购入库单"));
    EXPECT_EQ(nodeOf(tree, QStringLiteral("XT_QX"))->text, QStringLiteral("权限设置"));

    // The counter's rights have no place in the main menu, so they follow it as one last node with
    // children of its own.
    const MenuRightNode& counter = tree.last();
    EXPECT_EQ(counter.key, QStringLiteral("POS"));
    EXPECT_EQ(counter.text, QStringLiteral("前台"));
    EXPECT_EQ(keysOf(counter.children),
              (QStringList{"QT_XS", "QT_TH", "QT_JB", "QT_XSMX", "QT_HYGL", "QT_XGMM", "QT_SCXZ", "QT_CSPZ"}));
}

// One case for the text of the menu rights: what is ticked in the tree, what the row held before,
// and what must be written.
struct MenuTextCase
{
    const char* title;
    // A set has no order of its own, so the order in the expected text can come only from the
    // menu.
    QSet<QString> ticked;
    QString stored;
    QString expected;
};

// Prints the title in place of the raw bytes GoogleTest would show for a type it cannot print.
void PrintTo(const MenuTextCase& c, std::ostream* os)
{
    *os << c.title;
}

// Carries the parameter only. The text is worked out from values in memory, so these cases need no
// database.
class MenuRightsText : public ::testing::TestWithParam<MenuTextCase>
{
};

TEST_P(MenuRightsText, TickedOfferedItemsInMenuOrderAndHiddenItemsAsStored)
{
    const MenuTextCase& c = GetParam();
    // KC_DRQR is the one item left out, so the cases can tell an item that was unticked from an
    // item that was not offered.
    const QList<MenuRightNode> offered =
        administration::menuRightTree([](const QString& name) { return name != u"KC_DRQR"; });
    EXPECT_EQ(administration::menuRightsText(offered, c.ticked, c.stored), c.expected);
}

// In the third case M_YW and KC_DBD are ticked. KC_DRQR is kept because it was stored and not
// offered, while CG_RKD goes because it was offered and left unticked. The titles contain spaces
// and commas, which test names may not, so the index names each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRightsText,
    ::testing::Values(MenuTextCase{"nothing ticked, nothing stored", {}, {}, {}},
                      MenuTextCase{"menu order, not tick order",
                                   {"QT_XS", "CG_RKD", "M_YW", "POS", "M_XT", "XT_QX"},
                                   {},
                                   "'M_XT','XT_QX','M_YW','CG_RKD','POS','QT_XS'"},
                      MenuTextCase{"an item hidden at display keeps its stored right",
                                   {"M_YW", "KC_DBD"},
                                   "'M_YW','KC_DBD','KC_DRQR','CG_RKD'",
                                   "'M_YW','KC_DBD','KC_DRQR'"},
                      MenuTextCase{"a hidden item never stored stays without", {"M_YW"}, "'CG_RKD'", "'M_YW'"},
                      MenuTextCase{
                          "codes that are no menu item are dropped", {"M_FZ"}, "'NOT_AN_ITEM','M_FZ'", "'M_FZ'"}),
    [](const ::testing::TestParamInfo<MenuTextCase>& param) { return std::to_string(param.index); });

// ------------------------------------------------------------------------------------------------

class PermissionsTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // Without the tables there is nothing to fill, so the inserts below are skipped.
        if (!setUpTables({"BM_YG", "BM_QXZ", "GG_QX", "BM_CK", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        // The document page takes its rows and their names from these two tables, so they have to
        // be filled before a test opens the settings.
        administration::writeCatalogue(db(), m_catalogue, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        // The stored lists hold the value of ZJF, such as 'ZTQY', and not the number in BM.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('01','查看他人单据权','SEE_ALL_DJ'),"
                                 "('11','成本查看权','SEE_CB'),('24','帐套启用权','ZTQY')"));
        // Four warehouses that differ where the page does: 0101 is one level down and is shown
        // indented, and 03 is disabled and left out.
        db().exec(QStringLiteral("insert into BM_CK (BM,MC,CC,QY_FLAG) values ('01','总仓',0,'T'),"
                                 "('0101','一号库',1,'T'),('02','门店',0,'T'),('03','旧仓',0,'F')"));
        // Group 01 has something in each of the four lists, so a copy that missed one would show.
        // Group 02 is disabled and must not be offered to employees.
        db().exec(QStringLiteral("insert into BM_QXZ (BM,MC,QY_FLAG,QX_CD,QX_DJ,QX_CK,QX_QT) values "
                                 "('01','采购组','T','''M_YW'',''CG_RKD''','''RKD1'',''RKD2''','''01''','''SEE_CB'''),"
                                 "('02','停用组','F','','','','')"));
        // 0001 and 0002 belong to group 01 but hold other lists than it does, so a push is
        // visible. 0003 has no group and holds KC_DRQR, the item the tests hide.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,QXZ,QX_CD,QX_DJ,QX_CK,QX_QT,QY_FLAG) values "
                                 "('0001','李明','01','','','','','T'),('0002','王芳','01','''M_XS''','','','','T'),"
                                 "('0003','赵强',null,'''KC_DRQR''','''RKD1'',''RKD6''','''02''','''ZTQY''','T')"));
        m_module.context().loginName = QStringLiteral("admin");
    }

    void TearDown() override
    {
        m_prompter.verifyAllUsed();
        CatalogueTablesTest::TearDown();
    }

    // The order of the columns has to match the order of the members in RightsLists, because the
    // result is built by position. The table name is put into the text, as it cannot be bound.
    RightsLists stored(const QString& table, const QString& code)
    {
        QSqlQuery q =
            db().exec(QStringLiteral("select QX_CD,QX_DJ,QX_CK,QX_QT from %1 where BM=:bm").arg(table), {{"bm", code}});
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns one.
        EXPECT_TRUE(q.next());
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }

    // A null group reads as an empty text, so callers test for no group with isEmpty.
    QString groupOf(const QString& employee)
    {
        return db().scalar(QStringLiteral("select QXZ from BM_YG where BM=:bm"), {{"bm", employee}}).toString();
    }

    /// Opens the model in `mode` on `code` with the main menu offered but the transfer confirmation.
    void open(PermissionSettings& settings, RightsHolder mode, const QString& code)
    {
        // The steps build on each other: the holders are read, the kind of holder is set, one of
        // them is selected, and the menu is laid over that holder's rights. Callers wrap the call,
        // because a failed assertion ends only this helper.
        ASSERT_TRUE(settings.FormCreate());
        ASSERT_TRUE(settings.setMode(mode));
        ASSERT_TRUE(settings.select(code));
        settings.showMenu([](const QString& name) { return name != u"KC_DRQR"; });
    }

    static int rowOf(foundation::DataSet& page, const char* field, const QString& value)
    {
        return page.locate(QString::fromLatin1(field), value);
    }

    ScriptedPrompter m_prompter;
    // Declared after the prompter it refers to, so it is built later and destroyed earlier.
    ScopedPrompter m_scoped{m_prompter};
};

TEST_P(PermissionsTest, PagesShowTheStoredListsOverTheCatalogueAndTheEnabledWarehouses)
{
    PermissionSettings settings(m_prompter);
    ASSERT_NO_FATAL_FAILURE(open(settings, RightsHolder::Employee, QStringLiteral("0003")));
    EXPECT_EQ(settings.holders().size(), 3);
    // The first choice has an empty code and stands for no group. Group 02 is missing because it
    // is disabled.
    EXPECT_EQ(settings.groupChoices(),
              (QList<std::pair<QString, QString>>{{QString(), QStringLiteral("未分配权限组")}, {"01", "采购组"}}));

    // The document masters with a name in the catalogue, in its order, then the four fixed rows.
    foundation::DataSet& documents = settings.documents();
    QStringList codes;
    for (int row = 0; row < documents.rowCount(); ++row)
        codes.append(documents.value(row, QStringLiteral("DJLX")).toString());
    EXPECT_EQ(codes.mid(0, 3), (QStringList{"DHD", "RKD", "THD"}));
    EXPECT_EQ(codes.mid(codes.size() - 4), (QStringList{"QCKCD", "QCWLD", "QCKMD", "JZPZ"}));
    EXPECT_TRUE(codes.contains(QStringLiteral("TJD")));
    // The list is searched for whole codes, so QCK must be absent although QCKCD and QCKMD are
    // present.
    EXPECT_FALSE(codes.contains(QStringLiteral("RKD_MX")) || codes.contains(QStringLiteral("QCK")));
    EXPECT_EQ(documents.value(rowOf(documents, "DJLX", "QCKCD"), QStringLiteral("DJMC")).toString(),
              QStringLiteral("期初库存单"));

    // 'RKD1','RKD6': see and approve on the purchase receipt row only.
    for (int row = 0; row < documents.rowCount(); ++row)
        for (int digit = 1; digit <= 7; ++digit) {
            // A cell is ticked when the row's code followed by the column's digit is in the list:
            // row RKD and column QX6 make 'RKD6'. The loop visits the whole page, so a tick on a
            // wrong row fails too.
            const bool receipt = documents.value(row, QStringLiteral("DJLX")) == QStringLiteral("RKD");
            EXPECT_EQ(documents.value(row, QStringLiteral("QX%1").arg(digit)).toString(),
                      receipt && (digit == 1 || digit == 6) ? QStringLiteral("T") : QStringLiteral("F"))
                << codes.at(row).toStdString() << digit;
        }

    foundation::DataSet& warehouses = settings.warehouses();
    // These are 01, 0101 and 02; the disabled 03 is not shown.
    ASSERT_EQ(warehouses.rowCount(), 3);
    // The four leading spaces come from the level 1 in CC. They belong to the shown name only, and
    // the code stays 0101.
    EXPECT_EQ(warehouses.value(1, QStringLiteral("MC")).toString(), QStringLiteral("    一号库"));
    EXPECT_EQ(warehouses.value(rowOf(warehouses, "BM", "02"), QStringLiteral("XZ")).toString(), QStringLiteral("T"));
    EXPECT_EQ(warehouses.value(rowOf(warehouses, "BM", "01"), QStringLiteral("XZ")).toString(), QStringLiteral("F"));
    foundation::DataSet& others = settings.others();
    EXPECT_EQ(others.value(rowOf(others, "ZJF", "ZTQY"), QStringLiteral("XZ")).toString(), QStringLiteral("T"));
    EXPECT_EQ(others.value(rowOf(others, "ZJF", "SEE_CB"), QStringLiteral("XZ")).toString(), QStringLiteral("F"));
    // KC_DRQR is stored but hidden: no node, no tick.
    EXPECT_TRUE(settings.menuTicks().isEmpty());
}

TEST_P(PermissionsTest, SavingWritesTheTicksInTheirOrderAndKeepsHiddenMenuRights)
{
    PermissionSettings settings(m_prompter);
    ASSERT_NO_FATAL_FAILURE(open(settings, RightsHolder::Employee, QStringLiteral("0003")));
    foundation::DataSet& documents = settings.documents();
    // Unticking the see right clears the row; ticking it ticks the whole row.
    settings.setViewRight(rowOf(documents, "DJLX", "RKD"), false);
    // This must give seven codes, XSD1 to XSD7, from a single tick.
    settings.setViewRight(rowOf(documents, "DJLX", "XSD"), true);
    // Written to the data set directly, so the see right of this row stays clear. The save takes
    // the cells as they are and writes DHD5 without DHD1.
    documents.setValue(rowOf(documents, "DJLX", "DHD"), QStringLiteral("QX5"), QStringLiteral("T"));
    PermissionSettings::tickAll(settings.warehouses(), true);
    foundation::DataSet& others = settings.others();
    others.setValue(rowOf(others, "ZJF", "ZTQY"), QStringLiteral("XZ"), QStringLiteral("F"));
    others.setValue(rowOf(others, "ZJF", "SEE_CB"), QStringLiteral("XZ"), QStringLiteral("T"));

    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // The ticks are passed in an order unlike the menu's, and the hidden KC_DRQR is not among
    // them.
    ASSERT_TRUE(settings.save({QStringLiteral("QT_JB"), QStringLiteral("M_YW"), QStringLiteral("CG_RKD")}));
    // KC_DRQR returns at its place in the menu, after CG_RKD and before the counter's QT_JB. The
    // RKD codes are gone because that row was cleared, and DHD stands before XSD as on the page.
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0003")),
              (RightsLists{"'M_YW','CG_RKD','KC_DRQR','QT_JB'",
                           "'DHD5','XSD1','XSD2','XSD3','XSD4','XSD5','XSD6','XSD7'", "'01','0101','02'", "'SEE_CB'"}));
    EXPECT_TRUE(groupOf(QStringLiteral("0003")).isEmpty());

    // Nothing ticked gives four empty lists, and the employee stays in his group.
    ASSERT_TRUE(settings.select(QStringLiteral("0001")));
    // The menu is laid over the rights again, because another employee has been selected since the
    // first time.
    settings.showMenu([](const QString& name) { return name != u"KC_DRQR"; });
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(settings.save({}));
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0001")), RightsLists{});
    EXPECT_EQ(groupOf(QStringLiteral("0001")), QStringLiteral("01"));
}

TEST_P(PermissionsTest, ATickedCodeWithAQuoteOrACommaRefusesTheSaveAndNamesItsRow)
{
    // The doubled quote in the literal stores the code 0'4. The rows go in before the settings are
    // opened, so the warehouse page includes them.
    db().exec(QStringLiteral("insert into BM_CK (BM,MC,CC,QY_FLAG) values ('0''4','引号库',0,'T'),"
                             "('05,06','逗号库',0,'T')"));
    PermissionSettings settings(m_prompter);
    ASSERT_NO_FATAL_FAILURE(open(settings, RightsHolder::Employee, QStringLiteral("0003")));
    foundation::DataSet& warehouses = settings.warehouses();
    const RightsLists before = stored(QStringLiteral("BM_YG"), QStringLiteral("0003"));

    struct Case
    {
        QString code;
        QString message;
    } cases[] = {
        {QStringLiteral("0'4"), QStringLiteral("[仓库]中[引号库]的编码[0'4]含有引号或逗号，不能保存！")},
        {QStringLiteral("05,06"), QStringLiteral("[仓库]中[逗号库]的编码[05,06]含有引号或逗号，不能保存！")},
    };
    for (const Case& c : cases) {
        // Starts each round with nothing ticked, so the code of the case is the only bad one and
        // the message has to name its row.
        PermissionSettings::tickAll(warehouses, false);
        warehouses.setValue(rowOf(warehouses, "BM", c.code), QStringLiteral("XZ"), QStringLiteral("T"));
        m_prompter.expectMessage(kNotice, c.message);
        // M_YW is passed along and could be saved by itself. The unchanged row below shows that a
        // refusal leaves all four lists alone, not just the one with the bad code.
        EXPECT_FALSE(settings.save({QStringLiteral("M_YW")}));
        EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0003")), before);
    }
    // Left unticked, such a row is no obstacle.
    PermissionSettings::tickAll(warehouses, false);
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    EXPECT_TRUE(settings.save({}));
}

TEST_P(PermissionsTest, AChosenGroupFillsTheUnsavedRowAndSavingNamesIt)
{
    PermissionSettings settings(m_prompter);
    ASSERT_NO_FATAL_FAILURE(open(settings, RightsHolder::Employee, QStringLiteral("0003")));
    // Fills the lists held in memory only; the row in the database changes with the save.
    ASSERT_TRUE(settings.chooseGroup(QStringLiteral("01")));
    EXPECT_EQ(settings.lists(), (RightsLists{"'M_YW','CG_RKD'", "'RKD1','RKD2'", "'01'", "'SEE_CB'"}));
    EXPECT_EQ(settings.menuTicks(), (QSet<QString>{"M_YW", "CG_RKD"}));
    // Nothing is written before the save.
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0003")).document, QStringLiteral("'RKD1','RKD6'"));
    EXPECT_TRUE(groupOf(QStringLiteral("0003")).isEmpty());

    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // The menu ticks now come from the group, so they are passed back as they stand.
    ASSERT_TRUE(settings.save(settings.menuTicks()));
    // KC_DRQR, which 0003 held before, does not survive here. The group's lists replaced the ones
    // that hidden rights are kept from.
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0003")),
              (RightsLists{"'M_YW','CG_RKD'", "'RKD1','RKD2'", "'01'", "'SEE_CB'"}));
    EXPECT_EQ(groupOf(QStringLiteral("0003")), QStringLiteral("01"));

    // "未分配权限组" keeps the lists and empties the group.
    ASSERT_TRUE(settings.chooseGroup(QString()));
    EXPECT_EQ(settings.lists().document, QStringLiteral("'RKD1','RKD2'"));
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(settings.save(settings.menuTicks()));
    EXPECT_TRUE(groupOf(QStringLiteral("0003")).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0003")).document, QStringLiteral("'RKD1','RKD2'"));
}

TEST_P(PermissionsTest, AGroupIsPushedAsSavedToEveryEmployeeOfIt)
{
    PermissionSettings settings(m_prompter);
    ASSERT_NO_FATAL_FAILURE(open(settings, RightsHolder::Group, QStringLiteral("01")));
    // Both groups can be edited here, the disabled one included, although only enabled groups are
    // offered to an employee.
    EXPECT_EQ(settings.holders().size(), 2);
    // A tick not saved yet is not pushed.
    settings.setViewRight(rowOf(settings.documents(), "DJLX", "XSD"), true);
    m_prompter.expectMessage(kNotice, QStringLiteral("更新成功！"));
    ASSERT_TRUE(settings.pushGroupToMembers());

    const RightsLists group{"'M_YW','CG_RKD'", "'RKD1','RKD2'", "'01'", "'SEE_CB'"};
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0001")), group);
    // 0002 held 'M_XS' before. It is gone, so a push replaces the lists and does not add to them.
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0002")), group);
    EXPECT_EQ(stored(QStringLiteral("BM_YG"), QStringLiteral("0003")).document, QStringLiteral("'RKD1','RKD6'"));

    // In employee mode the button does nothing.
    ASSERT_TRUE(settings.setMode(RightsHolder::Employee));
    ASSERT_TRUE(settings.select(QStringLiteral("0001")));
    // No message is scripted for this call, so it has to return false silently.
    EXPECT_FALSE(settings.pushGroupToMembers());
}

TEST_P(PermissionsTest, TheSignedInOperatorsRightsAreReadAgain)
{
    foundation::OperatorContext& c = m_module.context();
    c.loginName = QStringLiteral("zhaoqiang");
    c.operatorCode = QStringLiteral("0003");
    // Set against what the stored rights will say, so the check below proves that the flag is
    // worked out again and not just left alone.
    c.costHidden = true;
    db().exec(QStringLiteral("update BM_YG set QX_QT='''SEE_CB''' where BM='0003'"));
    ASSERT_TRUE(administration::refreshOperatorRights(m_module));
    EXPECT_EQ(c.menuRights, QStringLiteral("'KC_DRQR'"));
    EXPECT_EQ(c.documentRights, QStringLiteral("'RKD1','RKD6'"));
    EXPECT_EQ(c.warehouseScope, QStringLiteral("'02'"));
    EXPECT_EQ(c.otherRights, QStringLiteral("'SEE_CB'"));
    // The cost is shown because 'SEE_CB' is now among the other rights; the flag follows that
    // list.
    EXPECT_FALSE(c.costHidden);

    db().exec(QStringLiteral("delete from BM_YG where BM='0003'"));
    // A missing row still counts as a successful read. The operator ends up with empty lists and
    // hidden cost and does not keep the rights from before.
    ASSERT_TRUE(administration::refreshOperatorRights(m_module));
    EXPECT_TRUE(c.documentRights.isEmpty());
    EXPECT_TRUE(c.costHidden);
}

TEST_P(PermissionsTest, GroupsTakeTheNextFreeCodeRefuseDuplicatesAndEmptyCodes)
{
    PermissionGroups groups(m_prompter);
    ASSERT_TRUE(groups.open());
    // Codes 01 and 02 are taken, so the next one is 03.
    const int added = groups.appendGroup();
    EXPECT_EQ(groups.groups().value(added, QStringLiteral("BM")).toString(), QStringLiteral("03"));
    EXPECT_EQ(groups.groups().value(added, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));
    // The row with 03 is not saved yet but counts as taken, so this one gets 04 and the two new
    // rows do not clash.
    const int next = groups.appendGroup();
    EXPECT_EQ(groups.groups().value(next, QStringLiteral("BM")).toString(), QStringLiteral("04"));

    // One message serves two refusals: the duplicate is reported, while the empty code is refused
    // without a word. In both cases the row keeps 04.
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("该编码已存在!"));
    EXPECT_FALSE(groups.setCode(next, QStringLiteral("01")));
    EXPECT_FALSE(groups.setCode(next, QString()));
    EXPECT_EQ(groups.groups().value(next, QStringLiteral("BM")).toString(), QStringLiteral("04"));
    // Goes round setCode, which would refuse an empty code, to reach the check that the save makes
    // itself.
    groups.groups().setValue(next, QStringLiteral("BM"), QString());
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("当前行[编码]还没有填呢！"));
    EXPECT_FALSE(groups.save());
    // The row with 03 was complete, yet it was not written either: one row without a code stops
    // the whole save.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_QXZ")).toInt(), 2);

    // Any free code may be set by hand, even one that leaves a gap after 03.
    ASSERT_TRUE(groups.setCode(next, QStringLiteral("09")));
    groups.groups().setValue(added, QStringLiteral("MC"), QStringLiteral("销售组"));
    // Deleting a group leaves its members as they are.
    groups.deleteGroup(groups.groups().locate(QStringLiteral("BM"), QStringLiteral("01")));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
    ASSERT_TRUE(groups.save());
    QStringList codes;
    QSqlQuery q = db().exec(QStringLiteral("select BM,QX_CD from BM_QXZ order by BM"));
    while (q.next()) {
        codes.append(q.value(0).toString());
        EXPECT_TRUE(q.value(1).toString().isEmpty()) << "groups begin with empty lists";
    }
    // One save wrote the deletion of 01, the new 03 and the row changed from 04 to 09.
    EXPECT_EQ(codes, (QStringList{"02", "03", "09"}));
    // The employee still names group 01 although that group no longer exists.
    EXPECT_EQ(groupOf(QStringLiteral("0001")), QStringLiteral("01"));
}

// Runs each TEST_P of the fixture once on SQLite and once on PostgreSQL, so the expected lists
// must come out the same on both.
INSTANTIATE_TEST_SUITE_P(Engines, PermissionsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
