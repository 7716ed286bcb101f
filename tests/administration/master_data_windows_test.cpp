// The products and partners windows through their handlers on SQLite: the product import that stops
// on a row that does not convert and the all-or-nothing save of what it kept, the product added under
// a leaf category, the partner kinds the rights allow, the balances only the administrator types, the
// totals row, the page size under ForcePage and the settings kept, the tree commands, the disabled
// products, and the registration under the menu items.

#include "administration/windows/administration_windows.h"
#include "administration/windows/master_data_windows.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/database.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/rules/codes.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/import_window.h"
#include "foundation/windows/paging_widgets.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/workbook.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

using administration::TFormZL_SP;
using administration::TFormZL_WLDW;
using foundation::Answer;
using foundation::DataGrid;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;

namespace {

// Caption with the full-width colon, used by the master data windows' own prompts. The import
// window's prompts are captioned 提示 without the colon, so the two are not interchangeable in an
// expectation.
const QString kTip = QStringLiteral("提示：");

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Writes through the grid's model with the edit role instead of into the data set, so the fields
// that follow an edit are filled as well. Returns false when the model refuses the value.
bool typeInto(DataGrid* grid, int row, const char* field, const QVariant& value)
{
    const QModelIndex cell = grid->model()->index(row, grid->columnOfField(QString::fromLatin1(field)));
    return grid->model()->setData(cell, value, Qt::EditRole);
}

// Reads the flags of row 0, so the grid must hold at least one row when this is called.
bool editable(DataGrid* grid, const char* field)
{
    const QModelIndex cell = grid->model()->index(0, grid->columnOfField(QString::fromLatin1(field)));
    return grid->model()->flags(cell) & Qt::ItemIsEditable;
}

// Each test gets its own tables, workbook folder and scripted dialogs. A test queues the dialogs
// it expects before the call that opens them, then drives the window through its handlers.
class MasterDataWindowsTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        const QStringList tables{"BM_SP",     "BM_SPLB", "BM_WLDW",  "BM_HYJB",  "BM_YG",
                                 "BM_JLDW",   "GG_QX",   "GG_SX",    "GG_TB_ZB", "GG_TB_MX",
                                 "GG_IMPORT", "GG_XTBL", "GG_TB_XS", "GG_TB_GS", "GG_TB_LS"};
        if (!setUpTables(QStringLiteral("data/master.db"), tables))
            return;
        // An ASSERT inside the helper only returns from the helper. This wrapper also ends SetUp
        // at the first table that fails.
        for (const QString& table : tables)
            ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, table));
        // FL holds the parent's code, and * marks a top-level category. So 01 has the child 0101
        // and is no leaf, while 0101 and 02 are leaves that can take products.
        db().exec(utf8("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values ('01','食品','*','T'),"
                       "('0101','饼干','01','T'),('02','日化','*','T')"));
        // The only product at the start. Its code serves as the duplicate in the import test, and
        // its unit 袋 is the one a new row inherits in the barcode test.
        db().exec(utf8("insert into BM_SP (BM,MC,LB,QY_FLAG,JLDW) values ('02000001','洗衣粉','02','T','袋')"));
        // Tests run as the administrator unless they change the context, which they must do before
        // building the window.
        m_module.context().loginName = QStringLiteral("admin");
        m_module.context().attributeCaptions = {utf8("规格"), utf8("颜色"), utf8("产地"), utf8("等级")};
    }

    void TearDown() override
    {
        // The registry outlives the fixture, so it is emptied here to keep one test's
        // registrations from being seen by the next.
        foundation::windowRegistry().clear();
        SqliteCatalogueTablesTest::TearDown();
    }

    /// A workbook "Sheet1" of the rows given.
    QString workbook(const QList<QVariantList>& rows)
    {
        // The name is fixed, so a second call within one test writes to the same path. Tests do
        // not collide, because each fixture has its own temporary folder.
        const QString path = m_files.filePath(QStringLiteral("products.xlsx"));
        testing_support::writeSheet1(path, rows);
        return path;
    }

    /// Maps the field's mapping row to the sheet column of that caption, as the mapping grid does.
    static void map(foundation::TFormImportData& form, const char* field, const QString& caption)
    {
        // Finds the mapping row by its ZD value, ignoring case. If there is none, the ASSERT
        // leaves only this helper and the test carries on, with the failure recorded under the
        // field's name.
        const int row = form.mapping().locate(QStringLiteral("ZD"), QString::fromLatin1(field), Qt::CaseInsensitive);
        ASSERT_GE(row, 0) << field;
        QAbstractItemModel* model = form.grid()->model();
        model->setData(model->index(row, foundation::TFormImportData::SourceColumn), caption, Qt::EditRole);
    }

    QTemporaryDir m_files;
    // The scripted objects are declared before the scoped ones that refer to them, so they are
    // built first and destroyed last.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed{m_prompter};
    ScriptedPickers m_pickers;
    ScopedPickers m_pickersInstalled{m_pickers};
};

// Covers both halves of an import: the conversion keeps the rows before the bad one, and the save
// then writes the whole batch or none of it.
TEST_F(MasterDataWindowsTest, AnImportStopsOnARowThatDoesNotConvertAndItsRowsAreSavedAllOrNothing)
{
    TFormZL_SP form;
    ASSERT_TRUE(form.opened());
    ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
    ASSERT_TRUE(form.selectCategory(QStringLiteral("0101")));
    ASSERT_EQ(form.products().products().rowCount(), 0);

    QList<QVariantList> sheet{{utf8("编码"), utf8("名称"), utf8("进价")}};
    // Codes are the category code plus four padded digits, so product 1 is 01010001 and product
    // 600 is 01010600. Prices are 1.5 + i, except product 600, whose price is a text. The caption
    // row is sheet[0], so product i sits at sheet[i].
    for (int i = 1; i <= 1000; ++i)
        sheet << QVariantList{QStringLiteral("0101%1").arg(i, 4, 10, QLatin1Char('0')), utf8("饼干%1").arg(i),
                              i == 600 ? QVariant(utf8("十二")) : QVariant(1.5 + i)};
    // The last row kept takes the code of a product of another category, which the save refuses.
    sheet[599][0] = QStringLiteral("02000001");

    const auto import = form.makeImport();
    ASSERT_TRUE(import->opened());
    // The dialog is scripted first because browsing opens it at once. The workbook is written
    // while this line's arguments are evaluated, so the file exists before it is picked.
    m_prompter.expectOpenFile(utf8("选择数据源"), QStringLiteral("Excel files (*.xlsx *.xls)"), workbook(sheet));
    import->browseSource();
    map(*import, "BM", utf8("编码"));
    map(*import, "MC", utf8("名称"));
    map(*import, "JJ", utf8("进价"));
    const QString importCaption = utf8("提示");
    m_prompter.expectQuestion(importCaption, utf8("您确信要导入数据吗?"), Answer::Yes);
    // The row number in the message counts the caption row: product 600 stands on sheet row 601.
    m_prompter.expectMessage(importCaption, utf8("导入失败！原因：第601行[进价]的值[十二]不是有效的数值"));
    import->importData();
    m_prompter.verifyAllUsed();

    const foundation::DataSet& rows = form.products().products();
    // Products 1 to 599 were converted before the bad row and stay in the window, at data rows 0
    // to 598. Product 601 and those after it are not read in.
    ASSERT_EQ(rows.rowCount(), 599);
    EXPECT_EQ(rows.value(0, QStringLiteral("BM")).toString(), QStringLiteral("01010001"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("JJ")).toDouble(), 2.5);
    EXPECT_EQ(rows.value(0, QStringLiteral("LB")).toString(), QStringLiteral("0101")) << "the node's category";
    EXPECT_EQ(rows.value(0, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));

    // Only the fixed beginning of the message is matched. The reason that follows it is left open.
    m_prompter.expectMessageMatching(kTip, QRegularExpression(QStringLiteral("^保存失败！原因：")));
    EXPECT_FALSE(form.tbSaveClick());
    // The one product counted is the washing powder from SetUp. The 598 rows with valid codes were
    // not stored either, although only the last row clashes.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 1) << "nothing of the batch";
    EXPECT_EQ(rows.rowCount(), 599) << "the rows stay pending";

    // Data row 598 is product 599, the one with the duplicate code. Giving it a free code lets the
    // same pending batch be saved, which shows that the refused save lost nothing.
    form.products().products().setValue(598, QStringLiteral("BM"), QStringLiteral("01010599"));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    EXPECT_TRUE(form.tbSaveClick());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SP where LB='0101'")).toInt(), 599);
}

TEST_F(MasterDataWindowsTest, AProductAddedUnderALeafGetsTheNextCodeAndTheLastRowsUnit)
{
    // The two units differ on purpose: a new row with 盒 took it from the last product, one with 包
    // would have taken it from the first.
    db().exec(utf8("insert into BM_SP (BM,MC,LB,QY_FLAG,JLDW) values ('01010001','苏打饼干','0101','T','包'),"
                   "('01010002','夹心饼干','0101','T','盒')"));
    TFormZL_SP form;
    ASSERT_TRUE(form.opened());
    ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
    // Category 01 has a child, so the insert is refused with a message naming its code and name,
    // and -1 is returned in place of a row index.
    m_prompter.expectMessage(kTip, utf8("请先在左侧窗口中选择[01.食品]的最下一级类别！"));
    EXPECT_EQ(form.insertProduct(), -1);

    ASSERT_TRUE(form.selectCategory(QStringLiteral("0101")));
    const int row = form.insertProduct();
    // The new row comes after the two existing ones. Its code is the highest of the category plus
    // one: 01010002 gives 01010003.
    ASSERT_EQ(row, 2);
    const foundation::DataSet& rows = form.products().products();
    EXPECT_EQ(rows.value(row, QStringLiteral("BM")).toString(), QStringLiteral("01010003"));
    EXPECT_EQ(rows.value(row, QStringLiteral("JLDW")).toString(), utf8("盒"));
    ASSERT_TRUE(typeInto(form.grid(), row, "MC", utf8("奶油饼干")));
    // Typing the name also fills JP with the initials of its pinyin: nai you bing gan gives NYBG.
    EXPECT_EQ(rows.value(row, QStringLiteral("JP")).toString(), QStringLiteral("NYBG"));
    ASSERT_TRUE(typeInto(form.grid(), row, "JJ", QStringLiteral("3.5")));
    EXPECT_DOUBLE_EQ(rows.value(row, QStringLiteral("GZJ")).toDouble(), 3.5) << "the tracking price follows";
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    EXPECT_TRUE(form.tbSaveClick());
    EXPECT_EQ(db().scalar(QStringLiteral("select JLDW from BM_SP where BM='01010003'")).toString(), utf8("盒"));
}

TEST_F(MasterDataWindowsTest, PartnerKindsBalancesAndTotalsFollowTheOperator)
{
    // One partner of each kind, plus a disabled one of kind 3. The 10 on the supplier must not
    // reach the totals of kind 3, so it would show up if the sum ran over all partners.
    db().exec(utf8("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE) values "
                   "('10001','华丰食品',1,'T',10,0),('20001','王会员',2,'T',0,0),('30001','张三',3,'T',4.5,1),"
                   "('30002','李四',3,'F',2,0)"));
    struct Case
    {
        const char* login;
        const char* rights;
        int kind;
        bool suppliers;
        bool members;
        bool balances;
    };
    // The window opens on the first kind the operator may see: 1 for the administrator, 2 with the
    // HY_SEE right, and 3 with no right at all. The administrator needs no entry in the rights.
    const Case cases[] = {
        {"admin", "", 1, true, true, true},
        {"zhang", "'HY_SEE'", 2, false, true, false},
        {"li", "", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        m_module.context().loginName = QString::fromLatin1(c.login);
        m_module.context().otherRights = QString::fromLatin1(c.rights);
        // A new window is built for each case, after the login and rights are set, because the
        // opening kind and the enabled buttons are checked without any click.
        TFormZL_WLDW form;
        ASSERT_TRUE(form.opened());
        EXPECT_EQ(form.partners().kind(), QString::number(c.kind));
        EXPECT_TRUE(form.kindButton(c.kind)->isChecked());
        EXPECT_EQ(form.kindButton(1)->isEnabled(), c.suppliers);
        EXPECT_EQ(form.kindButton(2)->isEnabled(), c.members);
        EXPECT_EQ(editable(form.grid(), "YINSYE"), c.balances);
        EXPECT_TRUE(editable(form.grid(), "MC"));
    }

    // The loop left the login of its last case in the shared context, so the administrator is put
    // back before the next window is built.
    m_module.context().loginName = QStringLiteral("admin");
    TFormZL_WLDW form;
    form.RB1Click(foundation::kCustomerKind);
    EXPECT_EQ(testing_support::columnTexts(form.partners().partners(), QStringLiteral("BM")),
              (QStringList{"30001", "30002"}))
        << "disabled partners are listed too";
    DataGrid* grid = form.grid();
    EXPECT_FALSE(grid->hasFooter());
    form.showSum()->click();
    ASSERT_TRUE(grid->hasFooter());
    // The name column shows the number of rows, the money columns their sums with two decimals.
    // YINSYE is 4.5 + 2 = 6.50 and YUSYE is 1 + 0 = 1.00. Columns the insert did not fill show
    // 0.00.
    const std::pair<const char*, const char*> footer[] = {
        {"MC", "2"}, {"YUSYE", "1.00"}, {"YUFYE", "0.00"}, {"YINSYE", "6.50"}, {"WLYE", "0.00"}};
    for (const auto& [field, text] : footer)
        EXPECT_EQ(grid->footerText(grid->columnOfField(QLatin1String(field))), QLatin1String(text)) << field;
}

TEST_F(MasterDataWindowsTest, ThePageSizeIsCappedUnderForcePageAndTheSettingsAreWrittenOnClosing)
{
    for (int i = 1; i <= 3; ++i)
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values (:bm,'x',1,'T')"),
                  {{"bm", QStringLiteral("1000%1").arg(i)}});
    struct Case
    {
        const char* section;
        int stored;
        bool forcePage;
        int expected;
    };
    // The products window is capped by `PageSize1`, the partners window by `PageSize3`.
    const Case cases[] = {
        {"FormZL_SP", 0, true, 30},     {"FormZL_SP", 100, true, 30}, {"FormZL_SP", 0, false, 0},
        {"FormZL_SP", 2, true, 2},      {"FormZL_WLDW", 0, true, 20}, {"FormZL_WLDW", 50, true, 20},
        {"FormZL_WLDW", 50, false, 50}, {"FormZL_WLDW", 2, true, 2},
    };
    // The array counts from 0 and the setting names from 1, so index 0 is `PageSize1` and index 2
    // is `PageSize3`.
    m_module.context().pageSizes[0] = 30;
    m_module.context().pageSizes[2] = 20;
    foundation::IniFile& ini = foundation::defaultIni();
    for (const Case& c : cases) {
        const QString section = QLatin1String(c.section);
        SCOPED_TRACE(c.section + std::to_string(c.stored) + (c.forcePage ? " forced" : ""));
        m_module.context().forcePage = c.forcePage;
        // Written before the window is built, which starts from the stored size. It has to be
        // repeated for each case, because closing the previous window left 1 under the same key.
        ini.writeInt(section, QStringLiteral("PageSize"), c.stored);
        std::unique_ptr<administration::PagedMasterWindow> form;
        if (section == u"FormZL_SP")
            form = std::make_unique<TFormZL_SP>();
        else
            form = std::make_unique<TFormZL_WLDW>();
        ASSERT_TRUE(form->opened());
        EXPECT_EQ(form->pager()->state().pageSize, c.expected);
        // A size typed into the window is used unchanged and kept.
        form->pager()->pageSizeEdit()->setText(QStringLiteral("1"));
        // Setting the text from code does not move the focus, so the handler for leaving the field
        // is called directly.
        form->pager()->Edit_PageSizeExit();
        EXPECT_EQ(form->pager()->state().pageSize, 1);
        // Closing is what writes the settings. The default of -1 in the read below would expose a
        // missing key, since it differs from the expected 1.
        form->reject();
        EXPECT_EQ(ini.readInt(section, QStringLiteral("PageSize"), -1), 1);
    }
    // These settings are only checked for being present after closing. Their values are not
    // compared.
    const std::pair<const char*, const char*> kept[] = {
        {"FormZL_SP", "MoreProperty"}, {"FormZL_WLDW", "MoreProperty"}, {"FormZL_WLDW", "ShowSum"}};
    for (const auto& [section, key] : kept)
        EXPECT_TRUE(ini.hasKey(QLatin1String(section), QLatin1String(key))) << section << " " << key;
}

TEST_F(MasterDataWindowsTest, TheTreeCommandsAskFirstAndDisabledProductsFollowTheTick)
{
    db().exec(utf8("insert into BM_SP (BM,MC,LB,QY_FLAG) values ('02000002','旧肥皂','02','F')"));
    TFormZL_SP form;
    ASSERT_TRUE(form.opened());
    QTreeWidgetItem* root = form.tree()->topLevelItem(0);
    QStringList commands;
    // The commands are top-level items of the same tree as the categories, so they are recognised
    // by their text.
    for (int i = 0; i < form.tree()->topLevelItemCount(); ++i)
        commands << form.tree()->topLevelItem(i)->text(0);
    EXPECT_TRUE(commands.contains(utf8("新增类别")) && commands.contains(utf8("刷新列表")))
        << commands.join(u',').toStdString();
    ASSERT_TRUE(root);

    // Answering No covers the question alone: each click must ask with the command's own name in
    // the text. The refresh is carried out further down, with Yes.
    for (const char* command : {"新增类别", "刷新列表"}) {
        QTreeWidgetItem* node = form.tree()->findItems(utf8(command), Qt::MatchExactly).value(0);
        ASSERT_NE(node, nullptr) << command;
        m_prompter.expectQuestion(kTip, utf8("您确信要%1吗?").arg(utf8(command)), Answer::No);
        form.tv_lbClick(node);
        m_prompter.verifyAllUsed();
    }
    QTreeWidgetItem* refresh = form.tree()->findItems(utf8("刷新列表"), Qt::MatchExactly).value(0);
    m_prompter.expectQuestion(kTip, utf8("您确信要刷新列表吗?"), Answer::Yes);
    form.tv_lbClick(refresh);
    // The current item is read from the tree again after the refresh, which puts the selection
    // back on the root category.
    EXPECT_EQ(foundation::categoryCode(form.tree()->currentItem()), foundation::kRootCategory);

    ASSERT_TRUE(form.selectCategory(QStringLiteral("02")));
    EXPECT_EQ(testing_support::columnTexts(form.products().products(), QStringLiteral("BM")), QStringList{"02000001"});
    // The tick is set when the window opens, so the first list lacks 02000002. This click clears
    // it, and the disabled product appears without the category being chosen again.
    form.hideDisabled()->click();
    EXPECT_EQ(testing_support::columnTexts(form.products().products(), QStringLiteral("BM")),
              (QStringList{"02000001", "02000002"}));
    // Row 1 is the disabled product 02000002, second in the list compared above.
    const QModelIndex disabled = form.grid()->model()->index(1, form.grid()->columnOfField(QStringLiteral("MC")));
    EXPECT_EQ(disabled.data(Qt::ForegroundRole).value<QColor>(), QGuiApplication::palette().color(QPalette::Dark))
        << "drawn in grey";
}

TEST_F(MasterDataWindowsTest, ATypedBarcodeTakesTheCataloguesFieldsWhenTheCatalogueIsThere)
{
    struct Case
    {
        const char* name;
        bool catalogue;
        const char* productName;
        const char* unit;
    };
    // Without the catalogue the new row keeps the unit of the last row visited (the root's 洗衣粉).
    const Case cases[] = {{"catalogue", true, "苏打饼干", "盒"}, {"no catalogue", false, "", "袋"}};
    // The catalogue lies in the program's data folder, not in the fixture's temporary one, so it
    // survives from one case to the next.
    const QString path = QDir(foundation::ProgramFolder::dataFolder()).filePath(QStringLiteral("DB_Codebar.db"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case needs the file of the first gone. On the first pass there may be nothing
        // to remove, and the result is ignored.
        QFile::remove(path);
        if (c.catalogue) {
            // The handle lives only inside this block, so the test has finished with the file
            // before the window is built and looks the barcode up.
            auto opened = foundation::Database::openSqlite(path);
            ASSERT_TRUE(opened) << opened.message().toStdString();
            foundation::Database& file = *opened.value();
            file.exec(foundation::barcodeCatalogueTableSql());
            file.exec(utf8("insert into CodeBar (TM,MC,JLDW,JJ) values ('6920000000017','苏打饼干','盒',6)"));
        }
        TFormZL_SP form;
        ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
        ASSERT_TRUE(form.selectCategory(QStringLiteral("0101")));
        const int row = form.insertProduct();
        ASSERT_GE(row, 0);
        // The barcode edit triggers the lookup. With the catalogue, name and unit are taken from
        // its row, and 盒 replaces the inherited 袋. Without it the edit is still accepted, the name
        // stays empty and the unit stays 袋.
        ASSERT_TRUE(typeInto(form.grid(), row, "TM", QStringLiteral("6920000000017")));
        const foundation::DataSet& rows = form.products().products();
        EXPECT_EQ(rows.value(row, QStringLiteral("TM")).toString(), QStringLiteral("6920000000017"));
        EXPECT_EQ(rows.value(row, QStringLiteral("MC")).toString(), utf8(c.productName));
        EXPECT_EQ(rows.value(row, QStringLiteral("JLDW")).toString(), utf8(c.unit));
        EXPECT_EQ(rows.value(row, QStringLiteral("BM")).toString(), QStringLiteral("01010001")) << "the code stays";
        // Drops the unsaved row, so nothing is pending when the window is destroyed at the end of
        // the case.
        form.products().products().cancelUpdates();
    }
}

TEST_F(MasterDataWindowsTest, CommissionRatesAreReadOnlyWithoutTheirRight)
{
    // Holding TCTZ unlocks the rates; an empty list of rights leaves them read-only. The login is
    // an ordinary one, so that the right alone decides.
    const std::pair<const char*, bool> cases[] = {{"'TCTZ'", false}, {"", true}};
    m_module.context().loginName = QStringLiteral("zhang");
    for (const auto& [rights, readOnly] : cases) {
        SCOPED_TRACE(rights);
        m_module.context().otherRights = QLatin1String(rights);
        TFormZL_SP form;
        ASSERT_TRUE(form.opened());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form.commissionEdit(i)->isReadOnly(), readOnly) << i;
    }
}

TEST_F(MasterDataWindowsTest, TheExportIsTitledWithTheWindowAndTheKind)
{
    db().exec(utf8("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values ('30001','张三',3,'T')"));
    TFormZL_WLDW form;
    form.RB1Click(foundation::kCustomerKind);
    const QString path = m_files.filePath(QStringLiteral("partners.xlsx"));
    m_prompter.expectSaveFile(utf8("另存为"), QStringLiteral("Excel files (*.xlsx)"), path);
    form.tbExportClick();
    m_prompter.verifyAllUsed();
    const auto sheet = foundation::readExcelSheet(path);
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    // The reader takes the first sheet row as captions, and in an export that row is the title.
    // The column names therefore arrive as data row 0 and the partner as row 1, which makes two
    // rows for one partner.
    EXPECT_EQ(sheet->captions.value(0), utf8("往来单位-普通客户"));
    ASSERT_EQ(sheet->rows.size(), 2);
    // Only the first two columns are compared; the columns after them are left open.
    EXPECT_EQ(sheet->rows.at(0).mid(0, 2), (QVariantList{utf8("编码"), utf8("名称")}));
    EXPECT_EQ(sheet->rows.at(1).mid(0, 2), (QVariantList{QStringLiteral("30001"), utf8("张三")}));
}

TEST_F(MasterDataWindowsTest, ImportedPartnersJoinTheKindShown)
{
    TFormZL_WLDW form;
    form.RB1Click(foundation::kCustomerKind);
    const auto import = form.makeImport();
    ASSERT_TRUE(import->opened());
    m_prompter.expectOpenFile(utf8("选择数据源"), QStringLiteral("Excel files (*.xlsx *.xls)"),
                              workbook({{utf8("编码"), utf8("名称")},
                                        {QStringLiteral("30011"), utf8("赵六")},
                                        {QStringLiteral("30012"), utf8("钱七")}}));
    import->browseSource();
    map(*import, "BM", utf8("编码"));
    map(*import, "MC", utf8("名称"));
    m_prompter.expectQuestion(utf8("提示"), utf8("您确信要导入数据吗?"), Answer::Yes);
    m_prompter.expectMessage(utf8("提示"), utf8("导入成功！"));
    import->importData();
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    EXPECT_TRUE(form.tbSaveClick());
    // Each stored row is read back as its fields joined by a bar, so 30011|3|T is the code, the
    // kind of the window and the enabled flag.
    EXPECT_EQ(testing_support::storedRows(db(), QStringLiteral("select BM,DWLX,QY_FLAG from BM_WLDW order by BM")),
              (QStringList{"30011|3|T", "30012|3|T"}));
}

TEST_F(MasterDataWindowsTest, BothWindowsAreRegisteredUnderTheirMenuItems)
{
    administration::registerAdministrationWindows();
    // The windows are looked up by their menu item's name, which need not match the class: ZL_SPZL
    // yields the products window.
    const std::pair<const char*, const char*> windows[] = {{"ZL_SPZL", "商品资料"}, {"ZL_WLDW", "往来单位"}};
    for (const auto& [name, caption] : windows) {
        SCOPED_TRACE(name);
        const foundation::WindowRegistration* registration = foundation::windowRegistry().find(QLatin1String(name));
        ASSERT_NE(registration, nullptr);
        EXPECT_EQ(registration->kind, foundation::WindowKind::Mdi);
        // The factory is given no parent, so the pointer here is the owner and destroys the window
        // at the end of each pass.
        std::unique_ptr<QObject> window(registration->factory(nullptr));
        ASSERT_NE(qobject_cast<QWidget*>(window.get()), nullptr);
        EXPECT_EQ(qobject_cast<QWidget*>(window.get())->windowTitle(), utf8(caption));
    }
}

} // namespace
