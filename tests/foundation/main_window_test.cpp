// The main window and its headless parts: menu tree and rights, session texts, birthday notice,
// tabs tied to their windows, the close questions and the end of the run.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/database.h"
#include "foundation/session/data_module.h"
#include "foundation/session/main_window_model.h"
#include "foundation/session/menu_tree.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/main_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcut>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using namespace foundation;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// Every rights case expects these names, because the top menus stay enabled whatever the operator
// may do.
QSet<QString> topLevelNames()
{
    QSet<QString> names;
    for (const MenuItem& menu : mainMenu())
        names.insert(menu.name);
    return names;
}

// Walks the tree depth first and adds to the caller's list and counter. Submenus contribute a name
// but no command. Separators are skipped, since their shared empty name would break the uniqueness
// check.
void collectNames(const QList<MenuItem>& items, QStringList& names, int& commands)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            EXPECT_TRUE(item.name.isEmpty());
            continue;
        }
        names.append(item.name);
        if (!item.isSubmenu())
            ++commands;
        collectNames(item.items, names, commands);
    }
}

// Menu names are the keys by which shortcuts, tool buttons, rights and registered windows find a
// command, so a duplicate or a dangling name would make a command ambiguous or dead.
TEST(MenuTree, NamesAreUniqueAndEveryShortcutAndButtonRunsAMenuCommand)
{
    QStringList names;
    int commands = 0;
    collectNames(mainMenu(), names, commands);
    // The count covers leaves alone and must be changed together with the menu when a command is
    // added or removed.
    EXPECT_EQ(commands, 125);
    // The set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());

    const MenuItem* receipt = findMenuItem(QStringLiteral("CG_RKD"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->caption, QStringLiteral("采购入库单(&R)"));
    // Separators have empty names too, yet a search for the empty name must not return one of
    // them.
    EXPECT_EQ(findMenuItem(QString()), nullptr);

    for (const ShortcutCommand& shortcut : shortcutCommands()) {
        const MenuItem* item = findMenuItem(shortcut.command);
        // ASSERT, because the next line dereferences the item.
        ASSERT_NE(item, nullptr) << shortcut.command.toStdString();
        EXPECT_FALSE(item->isSubmenu());
    }
    for (const ToolButtonCommand& button : toolBarCommands()) {
        // The exit button is exempt from the rule that a button's command is also a menu item.
        if (button.command == kExitCommand)
            continue;
        const MenuItem* item = findMenuItem(button.command);
        ASSERT_NE(item, nullptr) << button.command.toStdString();
        EXPECT_FALSE(item->isSubmenu());
    }
}

// Input and outcome of one rights check. expectedBelowTop leaves out the top menus, which the test
// adds itself.
struct RightsCase
{
    const char* title;
    QString loginName;
    QString menuRights;
    QStringList registered;
    QStringList expectedBelowTop;
};

// googletest finds this overload through the type's namespace. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const RightsCase& c, std::ostream* os)
{
    *os << c.title;
}

class MenuRights : public ::testing::TestWithParam<RightsCase>
{
};

// Uses a registry of its own, so the process-wide one stays untouched.
TEST_P(MenuRights, EnableHeldItemsWithARegisteredWindow)
{
    const RightsCase& c = GetParam();
    WindowRegistry registry;
    // What matters here is that the name is registered; the plain QObject stands for a window that
    // this test doesn't open.
    for (const QString& name : c.registered)
        registry.registerWindow(name, WindowKind::Mdi, [](QObject*) { return new QObject; });
    OperatorContext context;
    context.loginName = c.loginName;
    context.menuRights = c.menuRights;

    QSet<QString> expected = topLevelNames();
    for (const QString& name : c.expectedBelowTop)
        expected.insert(name);
    // Comparing whole sets catches an item that is enabled too many as well as one that is
    // missing.
    EXPECT_EQ(enabledMenuItems(mainMenu(), context, registry), expected);
}

// Submenu headers below the top level. An administrator gets them without any registered window.
const QStringList kSubmenus = {QStringLiteral("M_QC"), QStringLiteral("M_BB_CG"), QStringLiteral("M_BB_XS"),
                               QStringLiteral("M_BB_KC"), QStringLiteral("M_BB_JS")};
// The commands the main window runs itself need no window.
const QStringList kBuiltIn = {QStringLiteral("XT_PrinterSetup"), QStringLiteral("XT_Protect"), QStringLiteral("FZ_JSQ"),
                              QStringLiteral("Help_Help"), QStringLiteral("XT_UpdateSoft")};

// A right is the exact menu name in single quotes, so 'cg_rkd' and an unquoted CG_RKD grant
// nothing, whereas the administrator's login name matches in any letter case. In
// HeadersByRightItemsAlsoByRegistry the header M_BB_CG needs its right alone, CG_DD_HZB has both
// right and window, and XS_XSD stays off because no window is registered for it. The titles become
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRights,
    ::testing::Values(
        RightsCase{"OnlyTheReceipt",
                   QStringLiteral("zhang"),
                   QStringLiteral("'CG_RKD'"),
                   {QStringLiteral("CG_RKD"), QStringLiteral("XS_XSD")},
                   {QStringLiteral("CG_RKD")}},
        RightsCase{"AdministratorInAnyCase",
                   QStringLiteral("Admin"),
                   QString(),
                   {QStringLiteral("CG_RKD"), QStringLiteral("XS_XSD")},
                   kSubmenus + kBuiltIn + QStringList{QStringLiteral("CG_RKD"), QStringLiteral("XS_XSD")}},
        RightsCase{"BuiltInCommandsByTheirRight",
                   QStringLiteral("zhang"),
                   QStringLiteral("'XT_UpdateSoft','FZ_JSQ','CG_RKD'"),
                   {},
                   {QStringLiteral("XT_UpdateSoft"), QStringLiteral("FZ_JSQ")}},
        RightsCase{"LetterCaseOfTheRightCounts",
                   QStringLiteral("zhang"),
                   QStringLiteral("'cg_rkd'"),
                   {QStringLiteral("CG_RKD")},
                   {}},
        RightsCase{
            "UnquotedNameIsNoRight", QStringLiteral("zhang"), QStringLiteral("CG_RKD"), {QStringLiteral("CG_RKD")}, {}},
        RightsCase{"HeadersByRightItemsAlsoByRegistry",
                   QStringLiteral("zhang"),
                   QStringLiteral("'M_BB','M_BB_CG','CG_DD_HZB','XS_XSD','M_FA'"),
                   {QStringLiteral("CG_DD_HZB")},
                   {QStringLiteral("M_BB_CG"), QStringLiteral("CG_DD_HZB")}},
        RightsCase{"EmptyRightsKeepOnlyTheMenus", QStringLiteral("zhang"), QString(), {QStringLiteral("CG_RKD")}, {}}),
    [](const auto& p) { return std::string(p.param.title); });

// The display is computed from the context and the title alone, so the test needs neither a window
// nor a database. Each change of the context takes a new call to show.
TEST(SessionDisplay, CaptionStatusTextsAndMenuStateFollowTheContext)
{
    OperatorContext context;
    context.companyName = QStringLiteral("东方商贸");
    context.accountSetName = QStringLiteral("演示帐套");
    context.operatorName = QStringLiteral("张三");
    context.computerName = QStringLiteral("SHOP-01");
    context.accountSetEnabled = true;
    context.accountingYear = 2024;
    context.currentMonth = 3;
    context.transfersNeedConfirmation = true;

    SessionDisplay display = sessionDisplay(context, QStringLiteral("Kestrin进销存[标准版]"));
    EXPECT_EQ(display.caption, QStringLiteral("Kestrin进销存[标准版] Ver15.0306 － 东方商贸专用"));
    EXPECT_EQ(display.accountSetPanel, QStringLiteral("帐套名称：演示帐套"));
    EXPECT_EQ(display.operatorPanel, QStringLiteral("操作员：张三"));
    EXPECT_EQ(display.computerPanel, QStringLiteral("机器号：SHOP-01"));
    EXPECT_EQ(display.periodPanel, QStringLiteral("会计期间：2024年3月"));
    // The menu item offers the opposite of the present state: an enabled account set can be
    // disabled, and the other way round.
    EXPECT_EQ(display.enablingItemCaption, QStringLiteral("帐套取消启用"));
    EXPECT_TRUE(display.transferConfirmation);

    context.accountSetEnabled = false;
    context.transfersNeedConfirmation = false;
    display = sessionDisplay(context, QStringLiteral("Kestrin进销存[标准版]"));
    // Year and month are still 2024 and 3 in the context, but an account set that isn't enabled
    // must not show them as its period.
    EXPECT_EQ(display.periodPanel, QStringLiteral("会计期间：帐套未启用"));
    EXPECT_EQ(display.enablingItemCaption, QStringLiteral("帐套启用"));
    EXPECT_FALSE(display.transferConfirmation);
}

// The setting is free text from the ini file. Blanks around a number are ignored, while a fraction
// such as "2.5" counts as no number and gives 0 rather than 2.
TEST(BirthdayNotice, AlertDaysTextThatIsNoNumberCountsAsZero)
{
    EXPECT_EQ(birthdayAlertDays(QStringLiteral("3")), 3);
    EXPECT_EQ(birthdayAlertDays(QStringLiteral(" 7 ")), 7);
    EXPECT_EQ(birthdayAlertDays(QStringLiteral("abc")), 0);
    EXPECT_EQ(birthdayAlertDays(QStringLiteral("2.5")), 0);
    EXPECT_EQ(birthdayAlertDays(QString()), 0);
    // The first argument is the number of days ahead, the second the number of members. With zero
    // days the text speaks of today and drops the first number.
    EXPECT_EQ(birthdayNoticeText(3, 2), QStringLiteral("[3]天后将有[2]位会员过生日"));
    EXPECT_EQ(birthdayNoticeText(0, 5), QStringLiteral("今天共有[5]位过生日的会员"));
}

// The host matters for server databases; the SQLite rows leave it empty.
struct HostCase
{
    const char* title;
    DbKind kind;
    QString host;
    bool backupEnabled;
    CloseQuestion expected;
};

void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << c.title;
}

class CloseQuestions : public ::testing::TestWithParam<HostCase>
{
};

// Closing can lead to no question, to the question about a backup, or to a plain confirmation,
// depending on whether backups are enabled and where the database runs.
TEST_P(CloseQuestions, BackupQuestionOnlyForADatabaseOnThisComputer)
{
    const HostCase& c = GetParam();
    EXPECT_EQ(closeQuestion(c.backupEnabled, c.kind, c.host), c.expected);
}

// Disabled backups win over everything else, as the first and last rows show for a local and a
// remote database. With backups enabled a SQLite file counts as local, and so does a server
// reached through an empty host, a socket folder, a loopback address in either family or this
// computer's own name in any case. The remaining two hosts are reserved for examples and so belong
// to no real machine.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseQuestions,
    ::testing::Values(
        HostCase{"BackupDisabled", DbKind::SQLite, QString(), false, CloseQuestion::None},
        HostCase{"SqliteFile", DbKind::SQLite, QString(), true, CloseQuestion::Backup},
        HostCase{"ServerDefaultSocket", DbKind::PostgreSQL, QString(), true, CloseQuestion::Backup},
        HostCase{"ServerSocketFolder", DbKind::PostgreSQL, QStringLiteral("/var/run/postgresql"), true,
                 CloseQuestion::Backup},
        HostCase{"Localhost", DbKind::PostgreSQL, QStringLiteral("LocalHost"), true, CloseQuestion::Backup},
        HostCase{"Loopback4", DbKind::PostgreSQL, QStringLiteral("127.0.0.2"), true, CloseQuestion::Backup},
        HostCase{"Loopback6", DbKind::PostgreSQL, QStringLiteral("[::1]"), true, CloseQuestion::Backup},
        HostCase{"ThisHostName", DbKind::PostgreSQL, QSysInfo::machineHostName().toUpper(), true,
                 CloseQuestion::Backup},
        HostCase{"OtherAddress", DbKind::PostgreSQL, QStringLiteral("192.0.2.7"), true, CloseQuestion::Confirm},
        HostCase{"OtherName", DbKind::PostgreSQL, QStringLiteral("db.example.invalid"), true, CloseQuestion::Confirm},
        HostCase{"OtherServerBackupDisabled", DbKind::PostgreSQL, QStringLiteral("192.0.2.7"), false,
                 CloseQuestion::None}),
    [](const auto& p) { return std::string(p.param.title); });

// The machine name is left empty in most calls so that the address list alone decides. The same
// address must be recognised when written as IPv4 mapped into IPv6, in capitals, with a zero group
// spelled out, or with an interface suffix.
TEST(CloseQuestions, AnAddressOfThisComputerCountsInAnyWriting)
{
    const QStringList local = {QStringLiteral("10.1.2.3"), QStringLiteral("fe80::1")};
    EXPECT_TRUE(isThisComputer(QStringLiteral("10.1.2.3"), QString(), local));
    EXPECT_TRUE(isThisComputer(QStringLiteral("::ffff:10.1.2.3"), QString(), local));
    EXPECT_TRUE(isThisComputer(QStringLiteral("FE80:0::1%eth0"), QString(), local));
    EXPECT_FALSE(isThisComputer(QStringLiteral("10.1.2.4"), QString(), local));
    EXPECT_FALSE(isThisComputer(QStringLiteral("shop-server"), QStringLiteral("shop-pc"), local));
    // Runs against the real addresses of the machine the test runs on, in whatever form the system
    // reports them.
    for (const QString& address : localAddresses())
        EXPECT_TRUE(isThisComputer(address, QString(), localAddresses())) << address.toStdString();
}

// A placement mode and the rectangle it must give for the client area and window set up in the
// test.
struct PlaceCase
{
    const char* mode;
    QRect expected;
};

class PlaceChild : public ::testing::TestWithParam<PlaceCase>
{
};

// For C the x is (1001 - 300) / 2 = 350, rounded down from 350.5, and the y of 189 is half the
// spare height, 250, less the 61 of T. L centres across and sits at the top. F fills the full
// width but takes its height from F, 611. LT moves to the corner, and the unknown mode X leaves
// the rectangle as it was.
TEST_P(PlaceChild, ModesPlaceInTheClientArea)
{
    // W 1001, H 701, T 61, F 611; the window 300 x 201 at (5, 6).
    const ClientGeometry client{1001, 701, 61, 611};
    EXPECT_EQ(placeChildRect(client, QRect(5, 6, 300, 201), QString::fromLatin1(GetParam().mode)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaceChild,
                         ::testing::Values(PlaceCase{"C", QRect(350, 189, 300, 201)},
                                           PlaceCase{"L", QRect(350, 0, 300, 201)},
                                           PlaceCase{"F", QRect(0, 0, 1001, 611)},
                                           PlaceCase{"LT", QRect(0, 0, 300, 201)},
                                           PlaceCase{"X", QRect(5, 6, 300, 201)}));

// C++ integer division truncates: (101 - 104) / 2 is -1, where rounding down would give -2.
// Vertically (51 - 60) / 2 is -4, and less the 20 of T that makes -24.
TEST(PlaceChild, CentringAWindowWiderThanTheClientRoundsTowardZero)
{
    const ClientGeometry client{101, 51, 20, 25};
    EXPECT_EQ(placeChildRect(client, QRect(0, 0, 104, 60), QStringLiteral("C")), QRect(-1, -24, 104, 60));
}

// A modal window of the registry that closes itself once its dialog loop runs.
class SelfClosingDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    // The accept is queued because exec() shows the dialog before it enters its event loop.
    // Queued, the call is delivered by that loop and ends it; a direct call would come before
    // there is a loop to end.
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
};

// Gives each test a fresh SQLite account set, an administrator's session and recorders in place of
// prompts and started programs. Tests adjust the context and the registry first and construct
// TFormMain afterwards, since the window takes over rights and session texts when it is built.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Later steps build on earlier ones, so each failure here ends the setup at once.
        ASSERT_TRUE(m_dir.isValid());
        m_dbPath = m_dir.filePath(QStringLiteral("account.db"));
        auto opened = Database::openSqlite(m_dbPath);
        ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
        Database& db = *opened.value();
        const Result<Catalogue> catalogue =
            Catalogue::fromTsvFolder(ProgramFolder::filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue.ok()) << catalogue.message().toStdString();
        // Creates the two tables these tests touch, members and log. An ASSERT inside the helper
        // leaves the helper alone; this wrapper carries the failure out to SetUp.
        ASSERT_NO_FATAL_FAILURE(testing_support::createCatalogueTables(
            db, *catalogue, {QStringLiteral("BM_WLDW"), QStringLiteral("GG_LOG")}));
        // Has to come before the connection is moved into the module on the next line.
        addMembers(db);
        m_module.setMainConnection(std::move(opened).value());
        // Publishes the fixture's module as the global one, which the window under test works
        // with. TearDown must take it back before m_module is destroyed.
        setDataModule(&m_module);

        OperatorContext& c = m_module.context();
        c.loginName = QStringLiteral("admin");
        c.operatorCode = QStringLiteral("000");
        c.operatorName = QStringLiteral("管理员");
        c.accountSetName = QStringLiteral("演示帐套");
        c.computerName = QStringLiteral("SHOP-01");
        c.companyName = QStringLiteral("东方商贸");
        // The expected birthday counts depend on this date: lunar 2023-12-28, three days before
        // the lunar new year.
        c.workingDate = QDate(2024, 2, 7);
        c.accountSetEnabled = true;
        c.accountingYear = 2024;
        c.currentMonth = 2;
        m_module.brand().productTitle = QStringLiteral("Kestrin进销存");
        m_module.brand().editionWord = QStringLiteral("标准版");
        // Records the program name and reports success, so no updater is really started.
        m_module.startProgram = [this](const QString& program) {
            m_started.append(program);
            return true;
        };
        // The registry is shared by the whole process. Starting empty also means that no backup
        // window exists unless a test registers one, and closing then asks nothing.
        windowRegistry().clear();
    }

    // The registered factories hold pointers and references to locals of the finished test, and
    // the global module pointer refers to this fixture. Both must be gone before the next test
    // runs.
    void TearDown() override
    {
        windowRegistry().clear();
        setDataModule(nullptr);
    }

    // Birthdays around 2024-02-07 (lunar 2023-12-28) and 2024-02-10 (lunar 2024-01-01).
    static void addMembers(Database& db)
    {
        const struct
        {
            const char* code;
            int kind;
            const char* birthday;
        } members[] = {
            {"A", 2, "1990-02-10"}, {"B", 2, "2001-02-10"}, {"C", 2, "19850101"},
            {"D", 2, "1990-02-07"}, {"E", 2, "19791228"},   {"F", 1, "1990-02-10"},
            {"G", 1, "19791228"},   {"H", 2, "1990-03-15"}, {"I", 2, nullptr},
        };
        // The missing birthday is bound as a null of string type, so the row holds a database null
        // and not an empty text.
        for (const auto& m : members)
            db.exec(QStringLiteral("insert into BM_WLDW (BM, MC, DWLX, SR) values (:bm, :mc, :lx, :sr)"),
                    {{"bm", QString::fromLatin1(m.code)},
                     {"mc", QString::fromLatin1(m.code)},
                     {"lx", m.kind},
                     {"sr", m.birthday ? QVariant(QString::fromLatin1(m.birthday))
                                       : QVariant(QMetaType::fromType<QString>())}});
    }

    // Reads through a connection of its own, because the module's connection is gone once the main
    // window has closed. Ordering by rowid returns the entries in the order they were written.
    QStringList logLines() const
    {
        auto db = Database::openSqlite(m_dbPath);
        QStringList lines;
        QSqlQuery q = db.value()->exec(QStringLiteral("select CONTENT from GG_LOG order by rowid"));
        while (q.next())
            lines.append(q.value(0).toString());
        return lines;
    }

    // Registers an MDI kind whose windows carry `caption`; `made` counts the windows made.
    void registerMdi(const QString& name, const QString& caption, int* made = nullptr)
    {
        // The caption is copied into the factory, but the counter is kept as a pointer and must
        // outlive the registration.
        windowRegistry().registerWindow(name, WindowKind::Mdi, [caption, made](QObject*) {
            auto* window = new QWidget;
            window->setWindowTitle(caption);
            if (made)
                ++*made;
            return window;
        });
    }

    // Relies on the command leaving its window active. If the command opens nothing, the result is
    // whichever window was active before, or null when there was none.
    QWidget* open(TFormMain& window, const QString& name)
    {
        window.runCommand(name);
        QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    // The child must sit directly in its QMdiSubWindow. Qt deletes closed windows through a posted
    // event, and with no event loop running that event has to be delivered by hand. The pointer
    // passed in must not be used afterwards.
    static void closeChild(QWidget* child)
    {
        qobject_cast<QMdiSubWindow*>(child->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempProgramFolder m_folder;
    // Declared before m_module so that it is destroyed after it: the connection is released before
    // the folder with the database file is removed.
    QTemporaryDir m_dir;
    QString m_dbPath;
    DataModule m_module;
    ScriptedPrompter m_prompter;
    // Must follow m_prompter, as members are destroyed in reverse order and the scope has to end
    // while the prompter still exists.
    ScopedPrompter m_scoped{m_prompter};
    QStringList m_started;
};

// Building the window fills the panels and writes the entry to the log. The second half changes
// the context and refreshes, which must update texts and menu and write one more log line.
TEST_F(MainWindowTest, ShowsTheSessionAndLogsTheEntry)
{
    m_module.context().transfersNeedConfirmation = false;
    TFormMain window;

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrin进销存[标准版] Ver15.0306 － 东方商贸专用"));
    EXPECT_EQ(window.statusPanelText(0), QStringLiteral("帐套名称：演示帐套"));
    EXPECT_EQ(window.statusPanelText(1), QStringLiteral("操作员：管理员"));
    EXPECT_EQ(window.statusPanelText(2), QStringLiteral("机器号：SHOP-01"));
    EXPECT_EQ(window.statusPanelText(3), QStringLiteral("会计期间：2024年2月"));
    EXPECT_EQ(window.menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套取消启用"));
    // QAction visibility is a property of the action itself, so it can be checked without showing
    // the window.
    EXPECT_FALSE(window.menuItem(QStringLiteral("KC_DRQR"))->isVisible());
    // The navigator's tab is there from the start, before any page or document window exists.
    EXPECT_EQ(window.tabStrip()->count(), 1);
    EXPECT_EQ(window.tabStrip()->tabText(0), QStringLiteral("导航窗口"));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("进入系统(后台)")});

    m_module.context().accountSetEnabled = false;
    m_module.context().transfersNeedConfirmation = true;
    window.RefreshSessionDisplay();
    EXPECT_EQ(window.statusPanelText(3), QStringLiteral("会计期间：帐套未启用"));
    EXPECT_EQ(window.menuItem(QStringLiteral("XT_ZTQY"))->text(), QStringLiteral("帐套启用"));
    EXPECT_TRUE(window.menuItem(QStringLiteral("KC_DRQR"))->isVisible());
    EXPECT_EQ(logLines().size(), 2);
}

// The ini text for the days ahead and the panel text it must lead to.
struct NoticeCase
{
    const char* alertDays;
    const char* expected;
};

void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.alertDays;
}

// MainWindowTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class BirthdayPanel : public MainWindowTest, public ::testing::WithParamInterface<NoticeCase>
{
};

// The setting is written before the window is built, because the notice is on the panel as soon as
// the constructor returns. With "3" the day looked at is 2024-02-10; "abc" falls back to 0 and so
// to the working date itself.
TEST_P(BirthdayPanel, CountsMembersBySolarOrLunarMonthAndDay)
{
    // The key must be spelled exactly like this to reach the program's setting.
    defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"),
                             QString::fromUtf8(GetParam().alertDays));
    TFormMain window;
    EXPECT_EQ(window.statusPanelText(4), QString::fromUtf8(GetParam().expected));
}

// 2024-02-10 is lunar 2024-01-01: A and B by the solar date, C by the lunar one. 2024-02-07 is lunar
// 2023-12-28: D and E. F and G are no members.
INSTANTIATE_TEST_SUITE_P(Cases, BirthdayPanel,
                         ::testing::Values(NoticeCase{"3", "[3]天后将有[3]位会员过生日"},
                                           NoticeCase{"0", "今天共有[2]位过生日的会员"},
                                           NoticeCase{"abc", "今天共有[2]位过生日的会员"}));

// The conversion returns empty text for dates beyond its tables. Such a text must not act as a
// wildcard: the count drops from 3 to 2 because C, who matches by the lunar date, falls out, and
// nobody else comes in.
TEST_F(MainWindowTest, ALunarDateOutsideTheCalendarMatchesNoOne)
{
    Database& db = *m_module.mainConnection();
    EXPECT_EQ(countMemberBirthdays(db, QDate(2024, 2, 10), QStringLiteral("20240101")), 3);
    EXPECT_EQ(countMemberBirthdays(db, QDate(2024, 2, 10), QString()), 2);
}

// Follows one command from the rights through the menu to the window. CG_RKD is held and
// registered, XS_XSD is registered but not held, and CG_THD is neither.
TEST_F(MainWindowTest, CommandsFollowRightsAndOpenOneInstancePerKind)
{
    int receipts = 0;
    int deliveries = 0;
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"), &receipts);
    registerMdi(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"), &deliveries);
    m_module.context().loginName = QStringLiteral("zhang");
    m_module.context().menuRights = QStringLiteral("'CG_RKD'");
    TFormMain window;
    window.show();

    for (const MenuItem& menu : mainMenu())
        EXPECT_TRUE(window.menuItem(menu.name)->isEnabled()) << menu.name.toStdString();
    EXPECT_TRUE(window.menuItem(QStringLiteral("CG_RKD"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("XS_XSD"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("CG_THD"))->isEnabled());

    // The tool-bar button of a disabled item opens nothing.
    for (QAction* button : window.findChild<QToolBar*>(QStringLiteral("ToolBar2"))->actions()) {
        // Tool buttons carry no menu name here, so they are found by their hint.
        if (button->toolTip() == u"销售出库单")
            button->trigger();
    }
    EXPECT_EQ(deliveries, 0);

    // The second run must bring the existing window forward: one window made, one subwindow, and
    // two tabs counting the navigator's.
    window.runCommand(QStringLiteral("CG_RKD"));
    window.runCommand(QStringLiteral("CG_RKD"));
    EXPECT_EQ(receipts, 1);
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.tabStrip()->count(), 2);

    m_module.context().loginName = QStringLiteral("Admin");
    // A changed context reaches the menu through this call; the window doesn't have to be rebuilt.
    window.ApplyMenuRights();
    EXPECT_TRUE(window.menuItem(QStringLiteral("XS_XSD"))->isEnabled());
    // An administrator holds every right, but without a registered window there is still nothing
    // to open.
    EXPECT_FALSE(window.menuItem(QStringLiteral("XT_Backup"))->isEnabled());
    window.runCommand(QStringLiteral("XS_XSD"));
    EXPECT_EQ(deliveries, 1);
}

// With two equal captions, a lookup by tab text would pick the wrong window. Tab 0 is the
// navigator's, so the children are at 1 and 2.
TEST_F(MainWindowTest, TabsBelongToTheirWindowsEvenWithOneCaption)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("同名窗口"));
    registerMdi(QStringLiteral("XS_XSD"), QStringLiteral("同名窗口"));
    TFormMain window;
    window.show();
    QWidget* first = open(window, QStringLiteral("CG_RKD"));
    QWidget* second = open(window, QStringLiteral("XS_XSD"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(window.tabStrip()->count(), 3);
    EXPECT_EQ(window.tabStrip()->currentIndex(), 2);

    // Activating by child must move both the tab and the MDI area. Selecting a tab, as done next,
    // must have the same effect from the other side.
    window.ActivateChildTab(first);
    EXPECT_EQ(window.tabStrip()->currentIndex(), 1);
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->widget(), first);

    window.tabStrip()->setCurrentIndex(2);
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->widget(), second);

    // Closing the first child shifts the second from tab 2 to tab 1; its link to the window and
    // the current mark have to move along.
    closeChild(first);
    ASSERT_EQ(window.tabStrip()->count(), 2);
    EXPECT_EQ(window.tabWindow(1), second);
    EXPECT_EQ(window.tabStrip()->currentIndex(), 1);
}

// A modal dialog takes activation away from the frame and hands it back. When it returns, the
// window typed in last must not displace the one chosen since.
TEST_F(MainWindowTest, TabOfTheShownWindowStaysMarkedAfterAModalPrompt)
{
    const QStringList kinds = {QStringLiteral("CG_RKD"), QStringLiteral("XS_XSD"), QStringLiteral("KC_DBD")};
    for (const QString& kind : kinds)
        windowRegistry().registerWindow(kind, WindowKind::Mdi, [kind](QObject*) {
            auto* child = new QWidget;
            child->setWindowTitle(kind);
            // Each child needs a widget that accepts the keyboard focus, because the focus is what
            // could pull the old window back.
            auto* box = new QLineEdit(child);
            box->setObjectName(QStringLiteral("box"));
            return child;
        });
    TFormMain window;
    window.show();
    // Focus moves properly only inside an active window, and a test run can't rely on the desktop
    // to activate the frame.
    QApplication::setActiveWindow(&window);
    QList<QWidget*> children;
    for (const QString& kind : kinds)
        children.append(open(window, kind));
    // The clerk types in a window, then another is chosen by its tab or by the frame.
    const struct
    {
        // Both numbers are tab indexes. The first step types in tab 1 and picks tab 2, which must
        // still be current after the prompt. The last step picks the tab that is typed in.
        int typedIn;
        int tab;
        bool byTab;
    } steps[] = {{1, 2, true}, {2, 3, false}, {3, 1, true}, {1, 1, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tab);
        window.tabWindow(step.typedIn)->findChild<QLineEdit*>(QStringLiteral("box"))->setFocus();
        // Lets the focus change take effect before another window is chosen.
        QCoreApplication::processEvents();
        if (step.byTab)
            window.tabStrip()->setCurrentIndex(step.tab);
        else
            window.ActivateChildTab(window.tabWindow(step.tab));
        QCoreApplication::processEvents();
        SelfClosingDialog prompt(&window);
        prompt.exec();
        // Gives the frame its activation back explicitly, as closing the dialog would on a
        // desktop.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.tabStrip()->currentIndex(), step.tab);
        ASSERT_NE(window.mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(window.mdiArea()->activeSubWindow()->widget(), window.tabWindow(step.tab));
    }
}

// active and closed count the children from 0, while expectedTab counts tabs, so a child's tab is
// its index plus one as long as nothing before it has closed.
struct CloseChildCase
{
    const char* title;
    int active; ///< index of the child active before the close (0..2)
    int closed; ///< index of the child closed
    int expectedTab;
};

void PrintTo(const CloseChildCase& c, std::ostream* os)
{
    *os << c.title;
}

class ClosingChild : public MainWindowTest, public ::testing::WithParamInterface<CloseChildCase>
{
};

// Closing the active last child leaves children 0 and 1 on tabs 1 and 2, so tab 2 takes over.
// Closing the active middle one makes tab 1 current. Closing child 0 while child 2 is active moves
// child 2 from tab 3 to tab 2, where it must stay current.
TEST_P(ClosingChild, LeavesAValidTabActiveAndRestoresItsWindow)
{
    const QStringList kinds = {QStringLiteral("CG_RKD"), QStringLiteral("XS_XSD"), QStringLiteral("KC_DBD")};
    QList<QWidget*> children;
    for (const QString& kind : kinds)
        registerMdi(kind, kind);
    TFormMain window;
    window.show();
    for (const QString& kind : kinds)
        children.append(open(window, kind));
    children.at(1)->parentWidget()->showMinimized();
    // Comes after the minimising, which may itself change the active window. In the middle case it
    // also activates the minimised child.
    window.ActivateChildTab(children.at(GetParam().active));

    closeChild(children.at(GetParam().closed));
    ASSERT_EQ(window.tabStrip()->count(), 3);
    EXPECT_EQ(window.tabStrip()->currentIndex(), GetParam().expectedTab);
    QWidget* shown = window.tabWindow(GetParam().expectedTab);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(window.mdiArea()->activeSubWindow()->widget(), shown);
    // This bites in the first case: the child that takes over is the one minimised before, and it
    // must be restored to be seen.
    EXPECT_FALSE(shown->parentWidget()->isMinimized());
}

// Tabs: 0 navigator, 1..3 the children. The second child is minimised before the close.
INSTANTIATE_TEST_SUITE_P(Cases, ClosingChild,
                         ::testing::Values(CloseChildCase{"ActiveLastGivesWayToTheOneBefore", 2, 2, 2},
                                           CloseChildCase{"ActiveMiddleGivesWayToTheOneBefore", 1, 1, 1},
                                           CloseChildCase{"InactiveOneKeepsTheActiveTab", 2, 0, 2}),
                         [](const auto& p) { return std::string(p.param.title); });

// The page is built on demand: a click on the first tab creates it through the factory, and later
// clicks reuse it.
TEST_F(MainWindowTest, FirstTabShowsTheNavigatorPageWhenNoneExists)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    TFormMain window;
    int pages = 0;
    window.setNavigatorFactory([&pages](TFormMain& frame) {
        ++pages;
        auto* page = new QWidget(&frame);
        page->setWindowTitle(QStringLiteral("导航窗口"));
        return page;
    });
    window.show();
    QWidget* child = open(window, QStringLiteral("CG_RKD"));

    window.tabStrip()->setCurrentIndex(0);
    // Calls the handler directly in place of a simulated click on the selected tab.
    window.PcMouseUp(Qt::LeftButton);
    ASSERT_NE(window.navigator(), nullptr);
    EXPECT_EQ(window.tabWindow(0), window.navigator());
    // The navigator page takes the document windows out of sight. Selecting the child's tab
    // further down must bring its window back.
    EXPECT_FALSE(child->parentWidget()->isVisible());

    window.PcMouseUp(Qt::LeftButton);
    EXPECT_EQ(pages, 1);

    window.tabStrip()->setCurrentIndex(1);
    EXPECT_TRUE(child->parentWidget()->isVisible());
}

// With no XT_Backup registered there is nothing to offer, so closing goes straight through. The
// exit entry must be written while the connection is still open, since afterwards the module holds
// none.
TEST_F(MainWindowTest, WithoutTheBackupWindowClosingAsksNothingAndStartsTheRequestedUpdater)
{
    // Set directly, as if the update command had been confirmed before.
    m_module.updateRequested = true;
    TFormMain window;
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_module.mainConnection(), nullptr);
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("进入系统(后台)"), QStringLiteral("退出系统(后台)")}));
    EXPECT_EQ(m_started, QStringList{QStringLiteral("Upfetch")});
}

// An answer to the backup question, whether the window then closes, and how many backup windows it
// opens.
struct BackupCase
{
    const char* title;
    Answer answer;
    bool closes;
    int backups;
};

void PrintTo(const BackupCase& c, std::ostream* os)
{
    *os << c.title;
}

class ClosingWithBackup : public MainWindowTest, public ::testing::WithParamInterface<BackupCase>
{
};

// Registering XT_Backup is what makes the question appear, because the account set is a local
// SQLite file. Cancel must leave the window open and the log without an exit entry.
TEST_P(ClosingWithBackup, AsksTheBackupQuestionForAFileAccountSet)
{
    int backups = 0;
    windowRegistry().registerWindow(QStringLiteral("XT_Backup"), WindowKind::Modal, [&backups](QObject*) {
        ++backups;
        return new SelfClosingDialog;
    });
    TFormMain window;
    window.show();
    // The expected question has to be scripted before close(), which asks it synchronously.
    m_prompter.expectQuestion(QStringLiteral("提示"),
                              QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"), GetParam().answer);

    EXPECT_EQ(window.close(), GetParam().closes);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.messages().first().buttons, Buttons::YesNoCancel);
    // The preselected answer is the one that closes without a backup.
    EXPECT_EQ(m_prompter.messages().first().preselected, Answer::No);
    EXPECT_EQ(window.isVisible(), !GetParam().closes);
    EXPECT_EQ(backups, GetParam().backups);
    const QStringList expectedLog =
        GetParam().closes ? QStringList{QStringLiteral("进入系统(后台)"), QStringLiteral("退出系统(后台)")}
                          : QStringList{QStringLiteral("进入系统(后台)")};
    EXPECT_EQ(logLines(), expectedLog);
    // No update was requested, so leaving starts no program whichever answer is given.
    EXPECT_TRUE(m_started.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingWithBackup,
                         ::testing::Values(BackupCase{"CancelKeepsTheWindowOpen", Answer::Cancel, false, 0},
                                           BackupCase{"YesBacksUpThenCloses", Answer::Yes, true, 1},
                                           BackupCase{"NoClosesWithoutBackup", Answer::No, true, 0}),
                         [](const auto& p) { return std::string(p.param.title); });

// An MDI child holding unsaved work: it asks its question when the program is left, and its close
// asks again unless that question was answered Yes, as a document window does.
class UnsavedChild : public QWidget, public UnsavedWorkWindow
{
public:
    // Remembers the answer so that the close that follows a Yes doesn't put the same question
    // twice.
    bool agreeToClose() override
    {
        m_agreed = ask();
        return m_agreed;
    }
    // Withdraws a Yes given earlier when the leaving is called off after all, for instance by
    // Cancel at the backup question.
    void closeCancelled() override { m_agreed = false; }

protected:
    // The exchange reads the consent and clears it in one step, so a Yes is good for a single
    // close. With consent the event passes straight on; without it the child asks, and No ignores
    // the event, which keeps the window open.
    void closeEvent(QCloseEvent* event) override
    {
        if (!std::exchange(m_agreed, false) && !ask()) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
    }

private:
    // No is preselected, so a careless Enter keeps the unsaved data.
    static bool ask()
    {
        return prompter().ask(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                              Buttons::YesNo, Answer::No) == Answer::Yes;
    }

    bool m_agreed = false;
};

// An empty backup means that the backup question must not come at all, as after a No from the
// child.
struct LeavingCase
{
    const char* title;
    Answer child;                 ///< to the child's question about its unsaved work
    std::optional<Answer> backup; ///< to the frame's backup question, when it comes
};

void PrintTo(const LeavingCase& c, std::ostream* os)
{
    *os << c.title;
}

class LeavingWithUnsavedWork : public MainWindowTest, public ::testing::WithParamInterface<LeavingCase>
{
};

// Leaving takes two rounds: first everyone is asked, and windows are closed once all have agreed.
// That is why a refusal at either question must leave both documents, their tabs and the log as
// they were.
TEST_P(LeavingWithUnsavedWork, AsksTheChildFirstAndAnyNoClosesNothing)
{
    const LeavingCase& c = GetParam();
    int backups = 0;
    windowRegistry().registerWindow(QStringLiteral("XT_Backup"), WindowKind::Modal, [&backups](QObject*) {
        ++backups;
        return new SelfClosingDialog;
    });
    windowRegistry().registerWindow(QStringLiteral("CG_RKD"), WindowKind::Mdi, [](QObject*) {
        auto* child = new UnsavedChild;
        child->setWindowTitle(QStringLiteral("采购入库单"));
        return child;
    });
    registerMdi(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"));
    TFormMain window;
    // With a navigator page present, the test also covers a frame whose first tab has a window of
    // its own.
    window.setNavigatorFactory([](TFormMain& frame) { return new QWidget(&frame); });
    window.show();
    window.ShowNavigator();
    // The window without work comes first: a later "No" must not have closed it.
    const QPointer<QWidget> quiet = open(window, QStringLiteral("XS_XSD"));
    // QPointer turns null when its window is deleted, so the checks can tell a deleted window from
    // a surviving one. This one is opened last and is therefore active, which a cancelled leaving
    // must not change.
    const QPointer<QWidget> unsaved = open(window, QStringLiteral("CG_RKD"));
    ASSERT_FALSE(quiet.isNull());
    ASSERT_FALSE(unsaved.isNull());
    const QString question = QStringLiteral("数据还没有保存，您确信要退出吗？");
    const QString backupQuestion = QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?");

    // The script fixes the order: the child's question first, the frame's after it.
    m_prompter.expectQuestion(QStringLiteral("提示"), question, c.child);
    if (c.backup)
        m_prompter.expectQuestion(QStringLiteral("提示"), backupQuestion, *c.backup);
    // An empty optional never equals Answer::No, so the case without a backup question counts as
    // staying open.
    const bool closes = c.child == Answer::Yes && c.backup == Answer::No;
    EXPECT_EQ(window.close(), closes);
    // Delivers pending deletions in both outcomes: after a real close the pointers become null,
    // and after a refusal this would expose a window that had been scheduled for deletion anyway.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Fails if a scripted question was never asked, which the answers alone wouldn't show.
    m_prompter.verifyAllUsed();
    EXPECT_EQ(backups, 0);
    if (closes) {
        EXPECT_TRUE(quiet.isNull());
        EXPECT_TRUE(unsaved.isNull());
        EXPECT_EQ(logLines(), (QStringList{QStringLiteral("进入系统(后台)"), QStringLiteral("退出系统(后台)")}));
        return;
    }
    EXPECT_TRUE(window.isVisible());
    ASSERT_FALSE(quiet.isNull());
    ASSERT_FALSE(unsaved.isNull());
    EXPECT_TRUE(unsaved->isVisible());
    EXPECT_EQ(window.tabStrip()->count(), 3);
    EXPECT_EQ(window.tabWindow(1), quiet.data());
    EXPECT_EQ(window.tabWindow(2), unsaved.data());
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), unsaved->parentWidget());
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("进入系统(后台)")});

    // The child's own close asks again: the Yes of a cancelled leaving is not kept.
    m_prompter.expectQuestion(QStringLiteral("提示"), question, Answer::No);
    EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(unsaved->parentWidget())->close());
}

// No from the child ends the matter before the frame asks. Yes followed by Cancel must also keep
// everything, including a child that had already agreed. Yes followed by No closes all windows and
// ends the run without a backup.
INSTANTIATE_TEST_SUITE_P(Answers, LeavingWithUnsavedWork,
                         ::testing::Values(LeavingCase{"ChildNoKeepsEverything", Answer::No, std::nullopt},
                                           LeavingCase{"FrameCancelKeepsEverything", Answer::Yes, Answer::Cancel},
                                           LeavingCase{"BothLetGoEndsTheRun", Answer::Yes, Answer::No}),
                         [](const auto& p) { return std::string(p.param.title); });

// A modal window that ends with a given result as soon as it shows, after `whileOpen` ran.
class ResultDialog : public QDialog
{
public:
    // The result may be any number, not just accepted or rejected, because the account set switch
    // tells three outcomes apart.
    ResultDialog(int result, std::function<void()> whileOpen = {}) : m_result(result), m_whileOpen(std::move(whileOpen))
    {
    }

protected:
    // The callback runs while the dialog is showing and before its end is queued, so whatever it
    // changes is in place when exec() returns to the frame.
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (m_whileOpen)
            m_whileOpen();
        QMetaObject::invokeMethod(
            this, [this] { done(m_result); }, Qt::QueuedConnection);
    }

private:
    int m_result;
    std::function<void()> m_whileOpen;
};

// Extends the fixture by replacing the desktop calls with recorders, so that no printer dialog,
// screen saver or outside program is started by a test.
class MainWindowCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup returns from that function alone; without the wrapper
        // this one would go on with a half-built session.
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        DesktopActions& desktop = desktopActions();
        desktop.printerSetup = [this](QWidget*) { m_desktop.append(QStringLiteral("printer")); };
        desktop.startScreenSaver = [this] { m_desktop.append(QStringLiteral("screen saver")); };
        // The arguments are dropped; the recorded line holds the program name alone.
        desktop.startProgram = [this](const QString& program, const QStringList&) {
            m_desktop.append(QStringLiteral("start ") + program);
            return true;
        };
        desktop.open = [this](const QString& target) {
            m_desktop.append(QStringLiteral("open ") + target);
            return true;
        };
    }

    void TearDown() override
    {
        // The recorders hold a pointer to this fixture, so they must be removed while it still
        // exists.
        resetDesktopActions();
        MainWindowTest::TearDown();
    }

    // Registers a modal window that counts its showings and ends with `result`.
    void registerModal(const QString& name, int result, int* shown, std::function<void()> whileOpen = {})
    {
        // Captures by value, so the result is fixed at registration. The counter is shared through
        // its pointer and must outlive the registry entry.
        windowRegistry().registerWindow(name, WindowKind::Modal, [=](QObject*) {
            ++*shown;
            return new ResultDialog(result, whileOpen);
        });
    }

    QStringList m_desktop;
};

// Both windows are registered, so the missing right is all that stands in the way. Each route to a
// command has to respect it: the menu item, the tool button, the shortcut and the direct call.
TEST_F(MainWindowCommands, DisabledCommandsDoNothingThroughMenuButtonAndShortcut)
{
    int receipts = 0;
    int locks = 0;
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"), &receipts);
    registerModal(QStringLiteral("XT_LockScreen"), QDialog::Accepted, &locks);
    m_module.context().loginName = QStringLiteral("zhang");
    m_module.context().menuRights = QStringLiteral("'XS_XSD'");
    TFormMain window;
    window.show();

    window.menuItem(QStringLiteral("CG_RKD"))->trigger();
    for (QAction* button : window.findChild<QToolBar*>(QStringLiteral("ToolBar2"))->actions()) {
        if (button->toolTip() == u"采购入库单" || button->toolTip() == u"帮助")
            button->trigger();
    }
    for (QShortcut* key : window.findChildren<QShortcut*>()) {
        // Emitting the signal replaces a real key press, which would need a focused window on the
        // desktop.
        if (key->key() == QKeySequence(QStringLiteral("Ctrl+Alt+R")) ||
            key->key() == QKeySequence(QStringLiteral("Ctrl+Alt+L")))
            Q_EMIT key->activated();
    }
    // Update request without its right: no question either.
    window.runCommand(QStringLiteral("XT_UpdateSoft"));

    // The factories were not even called, so nothing was created and thrown away again.
    EXPECT_EQ(receipts, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 0);
    // A question here would mean that the update command ran without its right.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // The manual is no guarded command: the help button opens it for anybody.
    EXPECT_EQ(m_desktop, QStringList{QStringLiteral("open ") +
                                     ProgramFolder::filePath(QStringLiteral("Kestrin进销存操作手册-标准版.doc"))});
}

// A button must look the way its command behaves. The clerk holds CG_RKD and KC_DBD, but only the
// first has a window, so holding a right is not enough to enable a button.
TEST_F(MainWindowCommands, ToolButtonsOfCommandsThatDoNotRunAreDisabled)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    registerMdi(QStringLiteral("XS_XSD"), QStringLiteral("销售出库单"));
    m_module.context().loginName = QStringLiteral("zhang");
    m_module.context().menuRights = QStringLiteral("'CG_RKD','KC_DBD'");
    TFormMain window;
    QHash<QString, QAction*> buttons;
    for (QAction* button : window.findChild<QToolBar*>(QStringLiteral("ToolBar2"))->actions())
        buttons.insert(button->toolTip(), button);
    // A hint without a button counts as disabled, so a missing button fails the rows that expect
    // true.
    const auto enabled = [&buttons](const char* hint) {
        QAction* button = buttons.value(QString::fromUtf8(hint));
        return button && button->isEnabled();
    };
    const struct
    {
        const char* hint;
        bool clerk;
        bool administrator;
    } cases[] = {
        {"采购入库单", true, true},  // held, window built
        {"销售出库单", false, true}, // not held
        {"调拨单", false, false},    // held, but its window is not built
        {"数据备份", false, false},  // not held, and not built
        {"计算器", true, true},      // unguarded and run by the frame: for anybody, as through its item
        {"打印机设置", true, true},  {"帮助", true, true}, {"退出", true, true},
    };
    // Runs before the context changes; the second pass over the same table then checks the
    // administrator's column.
    for (const auto& c : cases)
        EXPECT_EQ(enabled(c.hint), c.clerk) << c.hint;

    // A disabled button runs nothing, even when triggered.
    buttons.value(QStringLiteral("销售出库单"))->trigger();
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());

    // Another operator's rights reach the buttons with the menu's.
    m_module.context().loginName = QStringLiteral("admin");
    // One call has to update the menu and the tool bar together, or the two would disagree after a
    // change of operator.
    window.ApplyMenuRights();
    for (const auto& c : cases)
        EXPECT_EQ(enabled(c.hint), c.administrator) << c.hint;
}

// These commands are run by the frame itself, so they work with an empty registry. The recorded
// list also proves that each one ran once and in order.
TEST_F(MainWindowCommands, DesktopCommandsReachTheDesktop)
{
    // The calculator is a program named in the ini file; the recorded start must show this name.
    defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("Calculator"), QStringLiteral("my-calc"));
    TFormMain window;
    for (const char* command : {"XT_PrinterSetup", "XT_Protect", "FZ_JSQ"})
        window.runCommand(QString::fromLatin1(command));
    EXPECT_EQ(m_desktop, (QStringList{QStringLiteral("printer"), QStringLiteral("screen saver"),
                                      QStringLiteral("start my-calc")}));
    // The update command is enabled too, although no window is registered for it.
    EXPECT_TRUE(window.menuItem(QStringLiteral("XT_UpdateSoft"))->isEnabled());
}

// The request is set once the operator confirms, and the updater starts when the program really
// ends. A close cancelled in between delays the start but doesn't drop the request.
TEST_F(MainWindowCommands, UpdateRequestSurvivesACancelledClose)
{
    int backups = 0;
    // Gives the close a backup question, and with it a way to be cancelled.
    registerModal(QStringLiteral("XT_Backup"), QDialog::Accepted, &backups);
    TFormMain window;
    window.show();

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？"),
                              Answer::No);
    window.runCommand(QStringLiteral("XT_UpdateSoft"));
    EXPECT_FALSE(m_module.updateRequested);
    EXPECT_TRUE(window.isVisible());

    const QString backupQuestion = QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?");
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？"),
                              Answer::Yes);
    // Confirming the update closes the window by the normal route, so the backup question follows
    // and can still stop it.
    m_prompter.expectQuestion(QStringLiteral("提示"), backupQuestion, Answer::Cancel);
    window.runCommand(QStringLiteral("XT_UpdateSoft"));
    // Messages pile up over the whole test: index 0 is the update question answered No, index 1
    // the same question answered Yes.
    EXPECT_EQ(m_prompter.messages().at(1).preselected, Answer::No);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(m_module.updateRequested);
    EXPECT_TRUE(m_started.isEmpty());

    // The update question isn't repeated: this close asks about the backup alone and then starts
    // the updater.
    m_prompter.expectQuestion(QStringLiteral("提示"), backupQuestion, Answer::No);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(m_started, QStringList{QStringLiteral("Upfetch")});
    EXPECT_EQ(backups, 0);
}

// A command that switches user or account set, and the message that refuses it.
struct SwitchCase
{
    const char* command;
    const char* refusal;
};

class SwitchCommands : public MainWindowCommands, public ::testing::WithParamInterface<SwitchCase>
{
};

// Switching needs all document windows closed, while the navigator page may stay open. The test
// goes through navigator plus document, navigator alone, and document alone.
TEST_P(SwitchCommands, RefusedWhileAWindowBesidesTheNavigatorIsOpen)
{
    const QString command = QString::fromLatin1(GetParam().command);
    int shown = 0;
    // Rejected leaves the session as it is, so the command can be run repeatedly and its showings
    // counted.
    registerModal(command, QDialog::Rejected, &shown);
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    TFormMain window;
    window.setNavigatorFactory([](TFormMain& frame) { return new QWidget(&frame); });
    window.show();
    window.ShowNavigator();
    QWidget* receipt = open(window, QStringLiteral("CG_RKD"));

    m_prompter.expectMessage(QStringLiteral("提示"), QString::fromUtf8(GetParam().refusal));
    window.runCommand(command);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(m_prompter.messages().first().icon, MessageIcon::Warning);

    // Now the navigator is the only window left, and the command must go through.
    closeChild(receipt);
    window.runCommand(command);
    EXPECT_EQ(shown, 1);

    // With the navigator page closed, one document window is reason enough to refuse.
    closeChild(window.navigator());
    ASSERT_EQ(window.navigator(), nullptr);
    // There is again exactly one subwindow, just as when the command was allowed, but this time it
    // is a document. Counting the windows alone wouldn't tell the two situations apart.
    open(window, QStringLiteral("CG_RKD"));
    m_prompter.expectMessage(QStringLiteral("提示"), QString::fromUtf8(GetParam().refusal));
    window.runCommand(command);
    EXPECT_EQ(shown, 1);
}

// Both commands follow the same rule and differ in the wording of the refusal. The command name
// doubles as the test name.
INSTANTIATE_TEST_SUITE_P(Commands, SwitchCommands,
                         ::testing::Values(SwitchCase{"XT_ReLogin", "[切换用户]前，请先关闭所有已打开的窗口!"},
                                           SwitchCase{"XT_ChangeZT", "[切换帐套]前，请先关闭所有已打开的窗口!"}),
                         [](const auto& p) { return std::string(p.param.command); });

// The callback plays the part of the log-in: it writes the new operator into the context while the
// dialog is open. Once the dialog is accepted, the frame must take over name and rights without a
// further call.
TEST_F(MainWindowCommands, UserSwitchShowsTheNewOperatorAndAppliesHisRights)
{
    int shown = 0;
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    registerModal(QStringLiteral("XT_ReLogin"), QDialog::Accepted, &shown, [this] {
        OperatorContext& c = m_module.context();
        c.loginName = QStringLiteral("li");
        c.operatorName = QStringLiteral("李四");
        c.menuRights = QStringLiteral("'XT_ReLogin'");
    });
    TFormMain window;
    EXPECT_TRUE(window.menuItem(QStringLiteral("CG_RKD"))->isEnabled());
    window.runCommand(QStringLiteral("XT_ReLogin"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window.statusPanelText(1), QStringLiteral("操作员:李四"));
    // The window is still registered, so it is the new operator's missing right that turns the
    // item off.
    EXPECT_FALSE(window.menuItem(QStringLiteral("CG_RKD"))->isEnabled());
}

// The dialog's result decides: 0 changes nothing, 2 refreshes the display, and 1 ends the run.
TEST_F(MainWindowCommands, AccountSetSwitchActsOnItsResult)
{
    int shown = 0;
    int result = 0;
    // Captures by reference, unlike registerModal, so that the test can set another result before
    // each run.
    windowRegistry().registerWindow(QStringLiteral("XT_ChangeZT"), WindowKind::Modal, [&](QObject*) {
        ++shown;
        return new ResultDialog(result);
    });
    // Registered so that an ordinary close would ask about a backup; the empty message list at the
    // end then shows that the question was really skipped.
    windowRegistry().registerWindow(QStringLiteral("XT_Backup"), WindowKind::Modal,
                                    [](QObject*) { return new SelfClosingDialog; });
    TFormMain window;
    window.show();

    // Nothing happened: nothing changes.
    window.runCommand(QStringLiteral("XT_ChangeZT"));
    EXPECT_TRUE(window.isVisible());

    // Switched and logged in: the session is shown afresh.
    m_module.context().accountSetName = QStringLiteral("分店帐套");
    result = 2;
    window.runCommand(QStringLiteral("XT_ChangeZT"));
    EXPECT_EQ(window.statusPanelText(0), QStringLiteral("帐套名称：分店帐套"));
    EXPECT_TRUE(window.isVisible());

    // An attempt without a completed log-in ends the run without the backup question.
    result = 1;
    window.runCommand(QStringLiteral("XT_ChangeZT"));
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(window.isVisible());
    // The backup item is disabled although its window is registered, in line with a run that ends
    // without offering a backup.
    EXPECT_FALSE(window.menuItem(QStringLiteral("XT_Backup"))->isEnabled());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(m_module.mainConnection(), nullptr);
}

} // namespace
