// The permission window and the group definition window on the demonstration set: rights ticked and
// saved are held at the next log-in and refused once removed, the signed-in operator's own rights and
// the main menu follow when the window closes, and groups are defined, chosen and pushed to their
// employees.

#include "administration/windows/administration_windows.h"
#include "administration/windows/base_data_windows.h"
#include "administration/windows/permission_windows.h"
#include "foundation/db/data_set.h"
#include "foundation/rules/rights.h"
#include "foundation/session/login.h"
#include "foundation/windows/check_tree.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "tests/support/demo_account_set.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using administration::TFormSetupQX;
using administration::TFormZL_QXZ;
using foundation::DataGrid;

namespace {

// Caption of the permission window's own messages and of the question asked on leaving. The rights
// checks and the saving of groups use a caption with a full-width colon, so their expectations
// spell it out.
const QString kNotice = QStringLiteral("提示");

// Fixture over the demonstration account set. Messages and questions go to a scripted prompter, so
// a test queues the expected one before the call that raises it.
class PermissionWindowsTest : public testing_support::DemoAccountSetTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns from that function alone. The macro passes it
        // on, so the insert below does not run without an account set.
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        // A second enabled warehouse beside '01', so that ticking all of them gives a list of more
        // than one code.
        db().exec(QStringLiteral("insert into BM_CK (BM,MC,FL,CC,QY_FLAG) values ('02','门店','*',0,'T')"));
    }

    void TearDown() override
    {
        // A scripted message that did not appear fails the test here, before the base class takes
        // its set-up down.
        m_prompter.verifyAllUsed();
        DemoAccountSetTest::TearDown();
    }

    /// Ticks or clears a cell of a page as a click on its box does.
    static void tick(DataGrid* grid, const QString& keyField, const QString& key, const QString& field, bool on)
    {
        // The row number found in the data set is used as the row of the grid's model, which holds
        // as long as both list the rows in the same order.
        foundation::DataSet* rows = grid->dataSet();
        const int row = rows->locate(keyField, key);
        ASSERT_GE(row, 0) << key.toStdString();
        const QModelIndex cell = grid->model()->index(row, grid->columnOfField(field));
        // A model's setData need not look at the item flags, so the test first makes sure that a
        // user could tick this cell at all.
        ASSERT_TRUE(grid->model()->flags(cell) & Qt::ItemIsUserCheckable);
        ASSERT_TRUE(grid->model()->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }

    // Reads the data set behind the grid rather than the drawn cell, so a tick comes back as 'T'
    // or 'F'. A key that is not on the page is not reported here, unlike in tick.
    static QString cell(DataGrid* grid, const QString& keyField, const QString& key, const QString& field)
    {
        foundation::DataSet* rows = grid->dataSet();
        return rows->value(rows->locate(keyField, key), field).toString();
    }

    // Making the node current loads the holder into the pages. The assertion leaves only this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with the
    // pages of another holder.
    static void choose(TFormSetupQX& w, const QString& code)
    {
        QTreeWidgetItem* node = w.holderNode(code);
        ASSERT_NE(node, nullptr) << code.toStdString();
        w.tv->setCurrentItem(node);
    }

    static void tickMenu(TFormSetupQX& w, const QString& key, bool on)
    {
        QTreeWidgetItem* node = w.menuNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        w.MyTreeView1->SetChecked(node, on);
    }

    // Fits only saves that must succeed. The message is queued before the click because it appears
    // while the click is being handled.
    void save(TFormSetupQX& w)
    {
        m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        w.tbSave->click();
    }

    /// Logs the operator in as the log-in window does; false when refused.
    bool logIn(const QString& loginName)
    {
        const foundation::OperatorLogIn found = foundation::checkOperatorLogIn(
            db(), m_prompter, loginName, QStringLiteral("123"), foundation::OperatorNames::LoginNameOnly);
        if (found.outcome != foundation::OperatorLogIn::Outcome::Accepted)
            return false;
        // The rights checks read the session's context, so rights changed in the row count only
        // after this step. A refused log-in has returned above and leaves the context as it was.
        found.applyTo(m_dm.context(), loginName, QStringLiteral("123"));
        return true;
    }

    // A column name cannot be a bound parameter, so it goes into the statement's text, while the
    // employee's code is bound.
    QString stored(const char* column, const QString& employee)
    {
        return db()
            .scalar(QStringLiteral("select %1 from BM_YG where BM=:bm").arg(QLatin1String(column)), {{"bm", employee}})
            .toString();
    }
};

TEST_F(PermissionWindowsTest, RightsTickedAreHeldAfterTheLogInAndRefusedOnceRemoved)
{
    const QString liming = QStringLiteral("0001");
    {
        // Each window lives in a block of its own and is gone before the log-in, so the checks
        // afterwards rest on the stored row and not on the state of the window.
        TFormSetupQX w;
        ASSERT_TRUE(w.opened());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("操作权限设置"));
        // The window is not shown here, so isVisible would be false for its children. isVisibleTo
        // tells whether the button would appear together with the window.
        EXPECT_FALSE(w.btUpdate->isVisibleTo(&w));
        ASSERT_NO_FATAL_FAILURE(choose(w, liming));
        EXPECT_TRUE(w.DBLookupComboboxEh_QXZ->isEnabled());
        EXPECT_EQ(w.DBLookupComboboxEh_QXZ->currentText(), QStringLiteral("未分配权限组"));
        EXPECT_TRUE(w.MyTreeView1->GetChecked(w.menuNode(QStringLiteral("CG_RKD"))));
        EXPECT_EQ(cell(w.DBGridEh1, "DJLX", "RKD", "QX1"), QStringLiteral("T"));

        tickMenu(w, QStringLiteral("XS_XSD"), true);
        // The see right ticks the whole row.
        tick(w.DBGridEh1, "DJLX", "XSD", "QX1", true);
        EXPECT_EQ(cell(w.DBGridEh1, "DJLX", "XSD", "QX7"), QStringLiteral("T"));
        w.PageControl1->setCurrentIndex(2);
        EXPECT_TRUE(w.CheckBox_ALL->isVisibleTo(&w));
        w.CheckBox_ALL->click();
        EXPECT_EQ(cell(w.DBGridEh2, "BM", "02", "XZ"), QStringLiteral("T"));
        tick(w.DBGridEh3, "ZJF", "ZTQY", "XZ", true);
        save(w);
    }
    // The list follows the menu and not the order of ticking, so the codes of these two items
    // stand side by side.
    EXPECT_TRUE(stored("QX_CD", liming).contains(QStringLiteral("'CG_RKD','CG_THD'")));
    EXPECT_TRUE(stored("QX_CD", liming).contains(QStringLiteral("'XS_XSD'")));
    EXPECT_EQ(stored("QX_CK", liming), QStringLiteral("'01','02'"));

    ASSERT_TRUE(logIn(QStringLiteral("liming")));
    EXPECT_FALSE(foundation::LacksMenuRight(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    EXPECT_FALSE(foundation::LacksDocumentRight(QStringLiteral("XSD"), QStringLiteral("Not OK")));
    EXPECT_FALSE(foundation::LacksOtherRight(this, QStringLiteral("ZTQY")));
    // Each warehouse in the scope becomes a bound parameter, so '01','02' gives two.
    EXPECT_EQ(foundation::WarehouseScopeClause(QStringLiteral("CKBM"), QStringLiteral("and")).params.size(), 2);

    {
        TFormSetupQX w;
        ASSERT_NO_FATAL_FAILURE(choose(w, liming));
        tickMenu(w, QStringLiteral("XS_XSD"), false);
        tick(w.DBGridEh1, "DJLX", "XSD", "QX1", false);
        // Clearing the see right clears the other rights of the row too; QX6 is looked at as one
        // of them.
        EXPECT_EQ(cell(w.DBGridEh1, "DJLX", "XSD", "QX6"), QStringLiteral("F"));
        tick(w.DBGridEh3, "ZJF", "ZTQY", "XZ", false);
        save(w);
    }
    ASSERT_TRUE(logIn(QStringLiteral("liming")));
    m_prompter.expectMessage(
        QStringLiteral("提示："),
        QStringLiteral("对不起，您没有[销售出库单]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"));
    EXPECT_TRUE(foundation::LacksMenuRight(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单")));
    m_prompter.expectMessage(
        QStringLiteral("提示："),
        QStringLiteral("对不起，您没有该单据的[反审权(取消审核权)]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    EXPECT_TRUE(foundation::LacksDocumentRight(QStringLiteral("XSD"), QStringLiteral("Not OK")));
    m_prompter.expectMessage(QStringLiteral("提示："),
                             QStringLiteral("对不起，您没有[帐套启用权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    EXPECT_TRUE(foundation::LacksOtherRight(this, QStringLiteral("ZTQY")));
    // What was not touched stays granted.
    EXPECT_FALSE(foundation::LacksDocumentRight(QStringLiteral("RKD"), QStringLiteral("Add")));
}

TEST_F(PermissionWindowsTest, ClosingAppliesTheOperatorsOwnRightsAndKeepsHiddenItems)
{
    const QString liming = QStringLiteral("0001");
    // Quotes are doubled inside the SQL literal, so the stored text is
    // 'M_XT','XT_QX','M_YW','KC_DRQR'. The update comes before the log-in, which takes the rights
    // into the context.
    db().exec(QStringLiteral("update BM_YG set QX_CD='''M_XT'',''XT_QX'',''M_YW'',''KC_DRQR''' where BM='0001'"));
    ASSERT_TRUE(logIn(QStringLiteral("liming")));
    // With this off the menu hides KC_DRQR although the operator holds the right, which is the
    // case the test needs. It is set before the main window is built.
    m_dm.context().transfersNeedConfirmation = false;
    administration::registerAdministrationWindows();
    foundation::TFormMain main;
    ASSERT_TRUE(main.menuItem(QStringLiteral("XT_QX"))->isEnabled());
    ASSERT_FALSE(main.menuItem(QStringLiteral("KC_DRQR"))->isVisible());

    main.runCommand(QStringLiteral("XT_QX"));
    auto* w = qobject_cast<TFormSetupQX*>(main.showMdiWindow(QStringLiteral("XT_QX")));
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(choose(*w, liming));
    // The confirmation of transfers is hidden in the menu, so it is not offered.
    EXPECT_EQ(w->menuNode(QStringLiteral("KC_DRQR")), nullptr);
    EXPECT_NE(w->menuNode(QStringLiteral("KC_DBD")), nullptr);
    tickMenu(*w, QStringLiteral("XT_QX"), false);
    save(*w);
    // XT_QX was offered and unticked, so it goes. KC_DRQR was not offered, so its stored right is
    // kept. The heading M_XT stays although an item below it was cleared.
    EXPECT_EQ(stored("QX_CD", liming), QStringLiteral("'M_XT','M_YW','KC_DRQR'"));

    // There is no new log-in after this. Closing the window is enough to renew the context and to
    // disable the menu item.
    w->tbExitClick();
    EXPECT_EQ(m_dm.context().menuRights, QStringLiteral("'M_XT','M_YW','KC_DRQR'"));
    EXPECT_FALSE(main.menuItem(QStringLiteral("XT_QX"))->isEnabled());
}

TEST_F(PermissionWindowsTest, TheEmployeesWindowOpensThePermissionWindow)
{
    administration::registerAdministrationWindows();
    foundation::TFormMain main;
    ASSERT_TRUE(main.menuItem(QStringLiteral("XT_QX"))->isEnabled());
    administration::TFormZL_YG employees;
    // The main window has to exist by now, because the permission window opens inside its MDI
    // area.
    employees.tbQXClick();
    QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    auto* w = qobject_cast<TFormSetupQX*>(active->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->holderNode(QStringLiteral("0001")), nullptr);
}

TEST_F(PermissionWindowsTest, AGroupIsDefinedChosenForTwoEmployeesAndPushedToThem)
{
    {
        TFormZL_QXZ groups;
        ASSERT_TRUE(groups.opened());
        EXPECT_EQ(groups.windowTitle(), QStringLiteral("权限组定义"));
        // No group has the code 01 yet, so the new row, which is the first one, gets it and starts
        // out enabled.
        groups.nbInsert->click();
        QAbstractItemModel* model = groups.DBGridEh1->model();
        const int name = groups.DBGridEh1->columnOfField(QStringLiteral("MC"));
        EXPECT_EQ(model->data(model->index(0, groups.DBGridEh1->columnOfField(QStringLiteral("BM")))).toString(),
                  QStringLiteral("01"));
        EXPECT_EQ(model->data(model->index(0, groups.DBGridEh1->columnOfField(QStringLiteral("QY_FLAG"))),
                              Qt::CheckStateRole),
                  Qt::Checked);
        model->setData(model->index(0, name), QStringLiteral("收银组"));
        // Leaving with the new row unsaved asks first; No stays.
        m_prompter.expectQuestion(kNotice, QStringLiteral("数据还没有保存，您确信要退出吗？"), foundation::Answer::No);
        groups.tbExitClick();
        m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
        groups.tbSave->click();
    }
    ASSERT_EQ(db().scalar(QStringLiteral("select MC from BM_QXZ where BM='01'")).toString(), QStringLiteral("收银组"));

    TFormSetupQX w;
    // Switching to groups fills the tree with groups and shows the push button. The choice of a
    // group makes sense for an employee only, so it is hidden.
    w.rbQXZ->click();
    EXPECT_TRUE(w.btUpdate->isVisibleTo(&w));
    EXPECT_FALSE(w.DBLookupComboboxEh_QXZ->isVisibleTo(&w));
    ASSERT_NO_FATAL_FAILURE(choose(w, QStringLiteral("01")));
    tickMenu(w, QStringLiteral("POS"), true);
    tickMenu(w, QStringLiteral("QT_XS"), true);
    tick(w.DBGridEh3, "ZJF", "POS_DeleteSP", "XZ", true);
    save(w);

    w.rbYG->click();
    for (const char* employee : {"0001", "0002"}) {
        ASSERT_NO_FATAL_FAILURE(choose(w, QString::fromLatin1(employee)));
        // The entry is found by the group's code and not by its name. Changing the index is what
        // makes the window fill the pages.
        w.DBLookupComboboxEh_QXZ->setCurrentIndex(w.DBLookupComboboxEh_QXZ->findData(QStringLiteral("01")));
        // The pages show the group's rights at once.
        EXPECT_TRUE(w.MyTreeView1->GetChecked(w.menuNode(QStringLiteral("QT_XS"))));
        EXPECT_FALSE(w.MyTreeView1->GetChecked(w.menuNode(QStringLiteral("M_YW"))));
        save(w);
        EXPECT_EQ(stored("QXZ", QString::fromLatin1(employee)), QStringLiteral("01"));
    }

    // The group gains a right; pushing it reaches both employees, the third keeps his own.
    const QString before = stored("QX_QT", QStringLiteral("0003"));
    w.rbQXZ->click();
    ASSERT_NO_FATAL_FAILURE(choose(w, QStringLiteral("01")));
    tick(w.DBGridEh3, "ZJF", "SEE_CB", "XZ", true);
    // The push sends the group as stored, so the new right has to be saved first.
    save(w);
    m_prompter.expectMessage(kNotice, QStringLiteral("更新成功！"));
    w.btUpdate->click();
    for (const char* employee : {"0001", "0002"}) {
        EXPECT_EQ(stored("QX_CD", QString::fromLatin1(employee)), QStringLiteral("'POS','QT_XS'"));
        // SEE_CB was ticked last but comes first: the list follows the order of the page's rows.
        EXPECT_EQ(stored("QX_QT", QString::fromLatin1(employee)), QStringLiteral("'SEE_CB','POS_DeleteSP'"));
    }
    EXPECT_EQ(stored("QX_QT", QStringLiteral("0003")), before);
}

} // namespace
