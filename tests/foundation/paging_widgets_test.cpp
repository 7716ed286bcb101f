// The widget side of the shared list unit: the pager bar across pages, the page-size box and its
// setting, the filter combo and text box, the filter combos, and category trees with their writes.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/paging_widgets.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/test_folder.h"
#include "tests/support/widget_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::DbKind;
using foundation::FilterBox;
using foundation::PagerBar;
using testing_support::TempProgramFolder;

namespace {

// Splits an expected list at its commas and drops empty parts, so an expected caption can hold no
// comma and an empty text gives an empty list.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

/// Caption and code of each child of a node, as "caption=code".
QStringList children(const QTreeWidgetItem* node)
{
    // Walks the direct children in display order, so a comparison checks order as well as content.
    // Grandchildren are not visited.
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0) + u'=' + foundation::categoryCode(node->child(i));
    return texts;
}

// Gives the top-level nodes in the same "caption=code" form as children(), so both can be compared
// with a split() list.
QStringList topLevel(const QTreeWidget& tree)
{
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts << tree.topLevelItem(i)->text(0) + u'=' + foundation::categoryCode(tree.topLevelItem(i));
    return texts;
}

// ---------------------------------------------------------------------------------------------
// Without a database

/// A program folder of its own and a data module whose account set caps pickers under ForcePage.
class PagerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module is installed by pointer and belongs to the fixture, so TearDown has to clear
        // the pointer before m_module is destroyed.
        foundation::setDataModule(&m_module);
        m_module.context().forcePage = true;
        // The entries that are not zero all differ, so the 30 expected for the product picker can
        // be traced to a single entry of this list.
        m_module.context().pageSizes = {10, 30, 0, 40, 0, 0, 0, 0, 0};
        // The first three captions are expected among the product filter items; the fourth is not.
        m_module.context().attributeCaptions = {QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("产地"),
                                                QStringLiteral("季节")};
    }
    void TearDown() override { foundation::setDataModule(nullptr); }

    // Declared before m_module, so the folder exists before the module is built and outlasts it.
    TempProgramFolder m_folder;
    foundation::DataModule m_module;
};

TEST_F(PagerSettingsTest, PageSizeComesCappedFromTheSettingAndGoesBackAsTyped)
{
    // A stored 0 means no paging. With forcePage on, the product picker must not open unpaged, so
    // the load below turns the 0 into its cap of 30.
    foundation::defaultIni().writeInt(QStringLiteral("TFormXZ_SP"), QStringLiteral("PageSize"), 0);
    PagerBar bar;
    int reloads = 0;
    QObject::connect(&bar, &PagerBar::reloadRequested, [&] { ++reloads; });
    // Loading fills both the state and the edit box but asks for no reload, which the zero count
    // below checks. The first load is left to the owner of the bar.
    bar.loadPageSize({QStringLiteral("TFormXZ_SP"), foundation::kProductPickerCap});
    EXPECT_EQ(bar.state().pageSize, 30);
    EXPECT_EQ(bar.pageSizeEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(bar.pageSizeEdit()->objectName(), QStringLiteral("Edit_PageSize"));
    EXPECT_EQ(bar.pageSizeEdit()->toolTip(), QStringLiteral("值为[0]时不分页"));
    EXPECT_EQ(reloads, 0);

    // Negative numbers, letters and empty text all end as 0, that is unpaged, and the box is
    // rewritten to show the size in force. For example "-3" gives size 0 and the text "0".
    const struct
    {
        const char* typed;
        int size;
    } cases[] = {{"100", 100}, {"-3", 0}, {"abc", 0}, {"", 0}, {"25", 25}};
    for (const auto& c : cases) {
        // Moves off page one before each case, so the 1 expected below can only come from leaving
        // the box.
        bar.state().pageNumber = 3;
        bar.pageSizeEdit()->setText(QString::fromUtf8(c.typed));
        bar.Edit_PageSizeExit();
        EXPECT_EQ(bar.state().pageSize, c.size) << c.typed; // a typed size is not capped
        EXPECT_EQ(bar.state().pageNumber, 1) << c.typed;
        EXPECT_EQ(bar.pageSizeEdit()->text(), QString::number(c.size)) << c.typed;
    }
    // One reload for each of the five cases. "-3", "abc" and the empty text give 0 three times in
    // a row, so a reload is asked for even when the size stays the same.
    EXPECT_EQ(reloads, 5);

    // Saves the size of the last case, 25. The cap plays no part here; it applies when the setting
    // is loaded.
    bar.savePageSize();
    // Reads the file again through a separate object, so a value that only reached the memory of
    // defaultIni() would not pass. The default of -1 would reveal a missing key.
    foundation::IniFile saved;
    ASSERT_TRUE(saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini"))));
    EXPECT_EQ(saved.readInt(QStringLiteral("TFormXZ_SP"), QStringLiteral("PageSize"), -1), 25);
}

TEST_F(PagerSettingsTest, FilterCombosListTheirItemsAndSelectTheFirst)
{
    QComboBox combo;
    // An item from before the fill, which must be gone afterwards: filling replaces the list and
    // does not add to it.
    combo.addItem(QStringLiteral("旧项"));
    foundation::FillProductFilterItems(&combo);
    EXPECT_EQ(testing_support::comboTexts(combo), split("全部,编码,条码,名称,简拼,颜色,尺码,产地,货位编号"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // Fills the same combo again, so the nine product items have to make way for the ten partner
    // items, with the first one selected once more.
    foundation::FillPartnerFilterItems(&combo, 1);
    EXPECT_EQ(testing_support::comboTexts(combo), split("全部,编码,名称,地址,电话,手机,传真,简拼,卡号,状态"));
    EXPECT_EQ(combo.currentIndex(), 0);
}

/// A shown, active window with a filter combo and text box over a grid of three rows, a pager and
/// a box after the filter text.
class FilterBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&m_window);
        // Qt's default tab order follows the order of creation, so m_after comes next after
        // m_text. The Enter tests rely on this when they expect the focus to land there.
        m_items = new QComboBox(&m_window);
        m_text = new QLineEdit(&m_window);
        m_after = new QLineEdit(&m_window);
        m_grid = new QTableView(&m_window);
        m_pager = new PagerBar(&m_window);
        for (QWidget* w : std::initializer_list<QWidget*>{m_items, m_text, m_after, m_grid, m_pager})
            layout->addWidget(w);
        // Three rows with row 0 current leave room for exactly two steps down, which the arrow key
        // test uses.
        m_model.setRowCount(3);
        m_model.setColumnCount(1);
        m_grid->setModel(&m_model);
        m_grid->setCurrentIndex(m_model.index(0, 0));
        // The items go in before the FilterBox exists, because the first item added to an empty
        // combo becomes current and signals a change. The box would otherwise see that as a choice
        // by the user.
        m_items->addItems(split("全部,编码,名称"));
        m_box = new FilterBox(m_items, m_text, m_pager, m_grid, &m_window);
        // The handler only counts and never touches the model, so the grid keeps its rows and its
        // current row through every reload.
        QObject::connect(m_pager, &PagerBar::reloadRequested, [this] { ++m_reloads; });
        QObject::connect(m_box, &FilterBox::chooseRequested, [this] { ++m_chosen; });
        m_window.show();
        m_window.activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks need this wait. If it fails, the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_text->setFocus();
    }

    QWidget m_window;
    QStandardItemModel m_model;
    // The controls are children of m_window, which deletes them; these pointers only give the
    // tests access.
    QComboBox* m_items = nullptr;
    QLineEdit* m_text = nullptr;
    QLineEdit* m_after = nullptr;
    QTableView* m_grid = nullptr;
    PagerBar* m_pager = nullptr;
    FilterBox* m_box = nullptr;
    int m_reloads = 0;
    int m_chosen = 0;
};

TEST_F(FilterBoxTest, UnpagedListFiltersAsTheUserTypes)
{
    // Starts on page two to show that a keystroke also goes back to page one.
    m_pager->state().pageNumber = 2;
    QTest::keyClicks(m_text, QStringLiteral("ab"));
    // One reload for each of the two keys, as the list is unpaged and waits for no pause.
    EXPECT_EQ(m_reloads, 2);
    EXPECT_EQ(m_pager->state().pageNumber, 1);
    EXPECT_EQ(m_box->text(), QStringLiteral("ab"));

    m_items->setCurrentIndex(2); // a new item clears the text, which filters again
    EXPECT_EQ(m_box->item(), QStringLiteral("名称"));
    EXPECT_TRUE(m_text->text().isEmpty());
    // Choosing an item and clearing the text count as one reload together, from 2 to 3, not one
    // for each of the two changes.
    EXPECT_EQ(m_reloads, 3);

    // Enter moves on from an empty text; with a text it chooses the row when the window chooses.
    QTest::keyClick(m_text, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), m_after);
    // The Enter on the empty text left the focus in m_after, so it has to come back before more
    // keys are typed.
    m_text->setFocus();
    m_box->setChooseOnEnter(true);
    QTest::keyClicks(m_text, QStringLiteral("x"));
    QTest::keyClick(m_text, Qt::Key_Return);
    EXPECT_EQ(m_chosen, 1);
    EXPECT_EQ(QApplication::focusWidget(), m_text);
    // Typing "x" made the fourth reload. Enter added none, because the list already matched the
    // text when the row was chosen.
    EXPECT_EQ(m_reloads, 4);
}

TEST_F(FilterBoxTest, UnpagedListOfManyRowsFiltersWhenTheTypingPauses)
{
    // From here a key only starts the pause timer; the reload comes when the timer fires, when the
    // item changes or when Enter needs the list.
    m_box->setFilterWhenTypingPauses(true);
    m_pager->state().pageNumber = 2;
    QTest::keyClicks(m_text, QStringLiteral("ab"));
    EXPECT_EQ(m_reloads, 0) << "not at every key";
    // The timer is found by its object name, so renaming it in FilterBox breaks this test.
    auto* pause = m_box->findChild<QTimer*>(QStringLiteral("typingPause"));
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isActive());
    // Emits the timer's signal by name, so the test neither waits for real time nor depends on the
    // length of the pause.
    QMetaObject::invokeMethod(pause, "timeout"); // the pause runs out
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(m_pager->state().pageNumber, 1);
    EXPECT_EQ(m_box->text(), QStringLiteral("ab"));

    m_items->setCurrentIndex(2); // a new item clears the text, which filters again at once
    EXPECT_EQ(m_box->item(), QStringLiteral("名称"));
    EXPECT_TRUE(m_text->text().isEmpty());
    EXPECT_EQ(m_reloads, 2);
    // No pause may be left running after the immediate reload, or the same text would be filtered
    // a second time.
    EXPECT_FALSE(pause->isActive());

    // Enter moves on from an empty text; with a text it chooses the row when the window chooses,
    // from the list of the text as typed.
    QTest::keyClick(m_text, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), m_after);
    m_text->setFocus();
    m_box->setChooseOnEnter(true);
    QTest::keyClicks(m_text, QStringLiteral("x"));
    // The "x" is still waiting for its pause, so the list belongs to the earlier, empty text at
    // this point.
    EXPECT_EQ(m_reloads, 2);
    QTest::keyClick(m_text, Qt::Key_Return);
    // Enter first runs the waiting filter and then chooses, so the choice is made from rows that
    // match "x". It also ends the pause, which would otherwise reload the list after the choice.
    EXPECT_EQ(m_reloads, 3);
    EXPECT_FALSE(pause->isActive());
    EXPECT_EQ(m_chosen, 1);
    EXPECT_EQ(QApplication::focusWidget(), m_text);
}

TEST_F(FilterBoxTest, PagedListFiltersOnEnterFromPageOne)
{
    // With a page size set, typing alone reloads nothing, and Enter is what starts the filter.
    m_pager->setPageSize(10);
    m_pager->state().pageNumber = 3;
    m_box->setChooseOnEnter(true);
    QTest::keyClicks(m_text, QStringLiteral("bjb"));
    EXPECT_EQ(m_reloads, 0);
    // This is the Enter key of the number pad, while the other tests press Return; the box has to
    // accept both.
    QTest::keyClick(m_text, Qt::Key_Enter);
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(m_pager->state().pageNumber, 1);
    // Enter was used up by the filter. Although choosing on Enter is switched on, no row is chosen
    // from a list the user has not yet seen.
    EXPECT_EQ(m_chosen, 0);
    EXPECT_EQ(QApplication::focusWidget(), m_text);
}

TEST_F(FilterBoxTest, UpAndDownMoveThroughTheGridWhileTyping)
{
    QTest::keyClicks(m_text, QStringLiteral("a"));
    QTest::keyClick(m_text, Qt::Key_Down);
    QTest::keyClick(m_text, Qt::Key_Down);
    // Two steps down from row 0 reach row 2, the last one; the step up below goes back to row 1.
    EXPECT_EQ(m_grid->currentIndex().row(), 2);
    QTest::keyClick(m_text, Qt::Key_Up);
    EXPECT_EQ(m_grid->currentIndex().row(), 1);
    // The arrow keys act on the grid while the text and the focus stay put, so the user can go on
    // typing.
    EXPECT_EQ(m_text->text(), QStringLiteral("a"));
    EXPECT_EQ(QApplication::focusWidget(), m_text);
}

// ---------------------------------------------------------------------------------------------
// On the account set

/// An account set on one engine with a product table and a category table of its own, installed as
/// the data module's current account set.
class PagingWidgetsDbTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // No shared tables are asked for, since this fixture creates its own two below. A false
        // result ends the setup before any SQL is run.
        if (!setUpTables({}))
            return;
        db().exec(QStringLiteral("create table BM_SP (BM varchar(20) not null primary key, MC varchar(50), "
                                 "LB varchar(10))"));
        // FL holds the code of the parent category, with * for the top level, and QY_FLAG is T for
        // an enabled category.
        db().exec(QStringLiteral("create table BM_SPLB (BM varchar(10) not null primary key, MC varchar(50), "
                                 "FL varchar(10), QY_FLAG varchar(1))"));
    }
    // Takes "code|name|parent|enabled". All four parts must be there, because they are read by
    // position without a check.
    void addCategory(const char* row)
    {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values (:bm,:mc,:fl,:qy)"),
                  {{"bm", c.at(0)}, {"mc", c.at(1)}, {"fl", c.at(2)}, {"qy", c.at(3)}});
    }

    // The category is a QVariant so that a test can store a null, which is a different case from
    // an empty text.
    void addProduct(const QString& code, const QVariant& category)
    {
        db().exec(QStringLiteral("insert into BM_SP (BM,MC,LB) values (:bm,:mc,:lb)"),
                  {{"bm", code}, {"mc", QStringLiteral("商品")}, {"lb", category}});
    }
};

TEST_P(PagingWidgetsDbTest, PagerLabelAndButtonsAcrossPages)
{
    for (int i = 0; i < 25; ++i) {
        // 7 and 25 share no factor, so this gives each number from 1 to 25 once but out of order:
        // 1, 8, 15, 22, 4 and so on. Sorted pages therefore cannot come from the order of
        // insertion.
        const int n = (i * 7) % 25 + 1;
        // The number is padded to two digits so that text order equals number order; P2 would
        // otherwise sort after P11.
        addProduct(QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("A"));
    }
    PagerBar bar;
    DataSet list;
    // The bar only asks for a reload. This handler has to open the page, and openPage is also what
    // brings the label and buttons up to date.
    QObject::connect(&bar, &PagerBar::reloadRequested, [&] { bar.openPage(list, {QStringLiteral("BM_SP")}, {}); });
    EXPECT_EQ(bar.pageLabel()->objectName(), QStringLiteral("lbPageTotal"));
    bar.setPageSize(10);
    bar.reloadFromFirstPage();

    // 25 rows at 10 a page make three pages of 10, 10 and 5. The steps form one walk, each
    // starting from the page the step before left, so their order matters.
    const struct
    {
        QToolButton* button; // null: the state after the first load
        const char* label;
        bool first, prior, next, last;
        const char* firstCode;
        int rows;
    } steps[] = {
        {nullptr, "第1页 共3页 记录总数：25", false, false, true, true, "P01", 10},
        {bar.nextButton(), "第2页 共3页 记录总数：25", true, true, true, true, "P11", 10},
        {bar.lastButton(), "第3页 共3页 记录总数：25", true, true, false, false, "P21", 5},
        {bar.priorButton(), "第2页 共3页 记录总数：25", true, true, true, true, "P11", 10},
        {bar.firstButton(), "第1页 共3页 记录总数：25", false, false, true, true, "P01", 10},
    };
    for (const auto& s : steps) {
        if (s.button)
            s.button->click();
        const std::string at = s.label;
        // The bar is never shown in this test, so isVisible() would be false throughout;
        // isHidden() tells whether the label itself was hidden.
        EXPECT_FALSE(bar.pageLabel()->isHidden()) << at;
        EXPECT_EQ(bar.pageLabel()->text(), QString::fromUtf8(s.label));
        EXPECT_EQ(bar.firstButton()->isEnabled(), s.first) << at;
        EXPECT_EQ(bar.priorButton()->isEnabled(), s.prior) << at;
        EXPECT_EQ(bar.nextButton()->isEnabled(), s.next) << at;
        EXPECT_EQ(bar.lastButton()->isEnabled(), s.last) << at;
        EXPECT_EQ(list.rowCount(), s.rows) << at;
        EXPECT_EQ(list.value(0, QStringLiteral("BM")).toString(), QString::fromUtf8(s.firstCode)) << at;
    }

    // One page: the label stays, every button is off. Unpaged: the label goes, the whole list loads.
    bar.pageSizeEdit()->setText(QStringLiteral("30"));
    // Stands for leaving the box after typing. 30 is more than the 25 rows, so all of them fit on
    // one page.
    bar.Edit_PageSizeExit();
    EXPECT_EQ(bar.pageLabel()->text(), QStringLiteral("第1页 共1页 记录总数：25"));
    EXPECT_FALSE(bar.pageLabel()->isHidden());
    for (const QToolButton* b : {bar.firstButton(), bar.priorButton(), bar.nextButton(), bar.lastButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    bar.pageSizeEdit()->setText(QStringLiteral("0"));
    bar.Edit_PageSizeExit();
    EXPECT_TRUE(bar.pageLabel()->isHidden());
    EXPECT_EQ(list.rowCount(), 25);
    for (const QToolButton* b : {bar.firstButton(), bar.priorButton(), bar.nextButton(), bar.lastButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_P(PagingWidgetsDbTest, EmptyCategoryTableGetsItsFirstCategory)
{
    QTreeWidget tree;
    // Building the tree on an empty table also writes to it: a first category is stored, so that
    // the tree has a node to start from.
    foundation::BuildCategoryTree(&tree, QStringLiteral("商品类别"), 0, QStringLiteral("BM_SPLB"));

    QSqlQuery q = db().exec(QStringLiteral("select BM,MC,FL,QY_FLAG from BM_SPLB"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("01"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("第一类"));
    // The new row has * as its parent, the same code as the root in mode 0, which is how it comes
    // to hang under the root.
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("*"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("T"));
    EXPECT_FALSE(q.next());

    EXPECT_EQ(topLevel(tree), split("商品类别=*"));
    EXPECT_EQ(children(tree.topLevelItem(0)), split("01.第一类=01"));
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree.property("tag").toInt(), 0);
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(tree.rootIsDecorated());
    EXPECT_EQ(tree.indentation(), 19);

    // A table the row cannot go into is left as it is, and the tree shows only its root.
    db().exec(QStringLiteral("create table BM_LOCKED (BM varchar(10) not null primary key, MC varchar(50) not null "
                             "check (MC <> '第一类'), FL varchar(10), QY_FLAG varchar(1))"));
    // The check constraint refuses the name of the first category, so the insert fails and the
    // build carries on. The tree is used again, so its former root must be gone.
    foundation::BuildCategoryTree(&tree, QStringLiteral("仓库资料"), 2, QStringLiteral("BM_LOCKED"));
    EXPECT_EQ(topLevel(tree), split("仓库资料=%"));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_LOCKED")).toInt(), 0);
}

TEST_P(PagingWidgetsDbTest, TreeModesListTheirNodes)
{
    // 02 is disabled, which separates mode 0 from the others. 0101 lies under 01, so it must not
    // appear directly below the root.
    for (const char* row : {"01|食品|*|T", "02|日用|*|F", "03|文具|*|T", "0101|饼干|01|T"})
        addCategory(row);
    // S1 names a stored category and adds no node. S2 and S6 share the unknown code 09 and must
    // give one node between them, not two.
    addProduct(QStringLiteral("S1"), QStringLiteral("0101"));
    addProduct(QStringLiteral("S2"), QStringLiteral("09"));
    addProduct(QStringLiteral("S3"), QStringLiteral(""));
    addProduct(QStringLiteral("S4"), QVariant());
    addProduct(QStringLiteral("S5"), QStringLiteral("%"));
    addProduct(QStringLiteral("S6"), QStringLiteral("09"));

    // Mode 0 lists disabled categories too, mode 2 only the enabled ones. Mode 1 adds two action
    // nodes beside the root and, below it, nodes for products without a known category.
    const struct
    {
        int mode;
        const char* topLevel;
        const char* children;
    } cases[] = {
        {0, "商品类别=*", "01.食品=01,02.日用=02,03.文具=03"},
        {2, "商品类别=%", "01.食品=01,03.文具=03"},
        {1, "商品类别=%,新增类别=AddNewCode,刷新列表=RefreshTreeView",
         "01.食品=01,03.文具=03,??.请归类=??,@@.请归类=@@,09.请归类=09"},
    };
    // One tree serves all three modes, so each build has to clear the nodes of the one before.
    QTreeWidget tree;
    for (const auto& c : cases) {
        foundation::BuildCategoryTree(&tree, QStringLiteral("商品类别"), c.mode, QStringLiteral("BM_SPLB"));
        EXPECT_EQ(topLevel(tree), split(c.topLevel)) << c.mode;
        EXPECT_EQ(children(tree.topLevelItem(0)), split(c.children)) << c.mode;
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0)) << c.mode;
    }
    // The four rows added above are unchanged: the first category is written only into an empty
    // table.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_SPLB")).toInt(), 4);
}

TEST_P(PagingWidgetsDbTest, NodeChildrenLoadOnceUntilReloadedWithoutSender)
{
    for (const char* row : {"01|食品|*|T", "0101|饼干|01|T", "0102|糖果|01|F"})
        addCategory(row);
    QTreeWidget tree;
    foundation::BuildCategoryTree(&tree, QStringLiteral("商品类别"), 2, QStringLiteral("BM_SPLB"));
    QTreeWidgetItem* food = tree.topLevelItem(0)->child(0);
    // The calls below pass the code 01 but no node, so the node to be filled is made current
    // first.
    tree.setCurrentItem(food);

    // The last argument of 1 keeps disabled categories out, so 0102 is missing here; the call with
    // 0 at the end brings it in.
    foundation::ExpandCategoryNode(&tree, &tree, QStringLiteral("01"), QStringLiteral("BM_SPLB"), 1);
    EXPECT_EQ(children(food), split("0101.饼干=0101"));
    EXPECT_TRUE(food->isExpanded());

    addCategory("0103|糕点|01|T");
    // With a sender, children that are already loaded are kept as they are, so the new 0103 does
    // not show up yet.
    foundation::ExpandCategoryNode(&tree, &tree, QStringLiteral("01"), QStringLiteral("BM_SPLB"), 1);
    EXPECT_EQ(children(food), split("0101.饼干=0101"));
    // A null sender forces a fresh read. The old children are replaced and not added to, so 0101
    // appears once.
    foundation::ExpandCategoryNode(nullptr, &tree, QStringLiteral("01"), QStringLiteral("BM_SPLB"), 1);
    EXPECT_EQ(children(food), split("0101.饼干=0101,0103.糕点=0103"));
    foundation::ExpandCategoryNode(nullptr, &tree, QStringLiteral("01"), QStringLiteral("BM_SPLB"), 0);
    EXPECT_EQ(children(food), split("0101.饼干=0101,0102.糖果=0102,0103.糕点=0103"));
}

// Runs each test of the suite once on each engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, PagingWidgetsDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
