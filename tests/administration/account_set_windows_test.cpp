// The account-set windows opened from the main menu on the demonstration set: the enabling window,
// the options window, and what the main window shows after them.

#include "administration/windows/account_set_enabling_window.h"
#include "administration/windows/account_set_options_window.h"
#include "administration/windows/administration_windows.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "tests/support/demo_account_set.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using administration::TFormZT_Option;
using administration::TFormZT_QY;
using foundation::Answer;

namespace {

// Carries the full-width colon, unlike the constant of the same name in the options test.
const QString kNotice = QStringLiteral("提示：");

class AccountSetWindowsTest : public testing_support::DemoAccountSetTest
{
protected:
    // The base set-up comes first and is wrapped, because a fatal failure in it would otherwise
    // not stop this function. The windows are registered before a test builds the main window that
    // opens them.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoAccountSetTest::SetUp());
        administration::registerAdministrationWindows();
    }

    void TearDown() override
    {
        m_prompter.verifyAllUsed();
        DemoAccountSetTest::TearDown();
    }

    /// Runs the menu command of a modal window and works in the window once it shows; the window
    /// is closed afterwards in any case.
    template <typename Window>
    static void runModal(foundation::TFormMain& main, const QString& command, std::function<void(Window&)> work)
    {
        // Tells a window that was worked in from one that never came or was of another type;
        // without it the checks inside work could be left out unnoticed.
        bool reached = false;
        // Has to be queued before the command, which blocks in the modal loop. The captures by
        // reference stay valid because runCommand() returns only after that loop.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* window = qobject_cast<Window*>(modal)) {
                reached = true;
                work(*window);
            }
            // Closes whatever is modal, even a window of the wrong type, so that the test fails on
            // reached instead of hanging.
            if (modal)
                modal->close();
        });
        main.runCommand(command);
        EXPECT_TRUE(reached);
    }
};

// Goes from the state before enabling, through the window, to the main window, which must show the
// new period and the reversed command without being opened again.
TEST_F(AccountSetWindowsTest, EnablingSetsThePeriodTheStatusBarShows)
{
    foundation::TFormMain main;
    EXPECT_EQ(main.statusPanelText(3), QStringLiteral("会计期间：帐套未启用"));
    EXPECT_EQ(main.menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套启用"));

    // The question and the message come up during the click inside the modal window, so both are
    // queued before it opens.
    m_prompter.expectQuestion(kNotice, QStringLiteral("您确信要[帐套启用]吗?"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("帐套启用成功！"));
    runModal<TFormZT_QY>(main, QStringLiteral("XT_ZTQY"), [](TFormZT_QY& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("帐套启用状态设置"));
        // The first page belongs to a set not yet enabled and the second to an enabled one; the
        // click swaps them.
        EXPECT_TRUE(w.PageControl1->isTabVisible(0));
        EXPECT_FALSE(w.PageControl1->isTabVisible(1));
        EXPECT_EQ(w.lbMsg->text(), QStringLiteral("帐套未启用"));
        EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("帐套启用"));
        EXPECT_TRUE(w.DBEdit_DQYF->isReadOnly());
        w.DBEdit_QYND->setText(QStringLiteral("2024"));
        w.DBEdit_QYYF->setText(QStringLiteral("5"));
        w.BitBtn1->click();
        EXPECT_EQ(w.lbMsg->text(), QStringLiteral("帐套已启用"));
        EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("帐套取消启用"));
        // The current month is read-only and was not typed: enabling takes it from the starting
        // month, 5.
        EXPECT_EQ(w.DBEdit_DQYF->text(), QStringLiteral("5"));
        EXPECT_TRUE(w.DBEdit_QYND->isReadOnly());
        EXPECT_TRUE(w.PageControl1->isTabVisible(1));
        EXPECT_FALSE(w.PageControl1->isTabVisible(0));
    });
    EXPECT_EQ(main.statusPanelText(3), QStringLiteral("会计期间：2024年5月"));
    EXPECT_EQ(main.menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套取消启用"));
}

TEST_F(AccountSetWindowsTest, OptionsSavedInTheWindowAreTheOnesTheMainWindowLoads)
{
    foundation::TFormMain main;
    // Hidden until the confirmation ticked in the window below has been saved and loaded; its
    // appearance is checked at the end.
    EXPECT_FALSE(main.menuItem(QStringLiteral("KC_DRQR"))->isVisible());
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    runModal<TFormZT_Option>(main, QStringLiteral("XT_Option"), [](TFormZT_Option& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("帐套选项"));
        // Not enabled: no accounts page.
        EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheetKM)));
        EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("示例商贸公司"));
        w.DBEdit_DWMC->setText(QStringLiteral("东方商贸"));
        w.CheckBox_QR_DBD->setChecked(true);
        // The box shows a description but stores a column name, so the entry is found by its data.
        // DJ_HS appears as 含税单价, and DJ_HS is what the session context holds after the save.
        w.ComboBox_JJ_GZFS->setCurrentIndex(w.ComboBox_JJ_GZFS->findData(QStringLiteral("DJ_HS")));
        EXPECT_EQ(w.ComboBox_JJ_GZFS->currentText(), QStringLiteral("含税单价"));
        QAbstractItemModel* decimals = w.DBGridEh_XS->model();
        // The column is looked up by field name, so the test does not depend on the grid's layout.
        // Row 0 holds the decimals of quantities, checked below as quantityDecimals.
        decimals->setData(decimals->index(0, w.DBGridEh_XS->columnOfField(QStringLiteral("XSW"))), QStringLiteral("3"));
        w.tbSave->click();
    });
    // By now the window is closed, so these checks show that the main window and the session took
    // over the saved values without a new log-in.
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("东方商贸专用")));
    EXPECT_TRUE(main.menuItem(QStringLiteral("KC_DRQR"))->isVisible());
    EXPECT_EQ(m_dm.context().purchasePriceColumn, QStringLiteral("DJ_HS"));
    EXPECT_EQ(m_dm.context().quantityDecimals, 3);
}

TEST_F(AccountSetWindowsTest, UserFieldColumnsAreMadeFromTheFieldsTheWindowShows)
{
    // Written straight to the tables before the window is built, since it reads the fields and the
    // enabled flag on opening. The flag is also what makes the accounts page visible here.
    db().exec(QStringLiteral("insert into GG_ZD (XH,MC,SM,LX,KD) values (6,'DEF6','颜色','字符型',10)"));
    db().exec(QStringLiteral("update GG_XTBL set QYBJ='T'"));
    TFormZT_Option w;
    ASSERT_TRUE(w.opened());
    EXPECT_TRUE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheetKM)));
    EXPECT_EQ(w.DBGridEh_KM->model()->rowCount(), 30);
    QAbstractItemModel* fields = w.DBGridEh_ZD->model();
    // The new field has the highest XH and is expected last; the check that follows stops the test
    // if another row is there.
    const int row = fields->rowCount() - 1;
    ASSERT_EQ(fields->data(fields->index(row, w.DBGridEh_ZD->columnOfField(QStringLiteral("MC")))).toString(),
              QStringLiteral("DEF6"));
    EXPECT_FALSE(fields->flags(fields->index(row, w.DBGridEh_ZD->columnOfField(QStringLiteral("MC")))) &
                 Qt::ItemIsEditable);
    // A change made in the grid follows the same rule as setFieldType(): the width goes from 10 to
    // 12 by itself.
    fields->setData(fields->index(row, w.DBGridEh_ZD->columnOfField(QStringLiteral("LX"))), QStringLiteral("数值型"));
    EXPECT_EQ(fields->data(fields->index(row, w.DBGridEh_ZD->columnOfField(QStringLiteral("KD")))).toInt(), 12);

    m_prompter.expectMessage(kNotice, QStringLiteral("重新生成字段成功！"));
    w.BitBtn51->click();
    for (const char* table : {"RKD_MX", "XDD_MX", "XSD_MX", "KC_KCDTB"}) {
        SCOPED_TRACE(table);
        QSqlQuery q = db().exec(QStringLiteral("select LX,KD,XSW,SM from GG_TB_MX where TableName=:t and MC='DEF6'"),
                                {{"t", QString::fromLatin1(table)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("numeric"));
        EXPECT_EQ(q.value(1).toInt(), 12);
        // The row was inserted without decimals; the 2 comes from choosing the numeric type.
        EXPECT_EQ(q.value(2).toInt(), 2);
        // The description is copied too, not just the type and size.
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("颜色"));
        EXPECT_TRUE(db().columnNames(QString::fromLatin1(table)).contains(QStringLiteral("DEF6"), Qt::CaseInsensitive));
    }
}

} // namespace
