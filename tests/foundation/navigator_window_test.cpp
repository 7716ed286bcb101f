// The navigator page in the main window (link dispatch under the menu rights, the panel written into
// the loaded page, placement, closing) and the operation guide.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/navigator_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace foundation;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// The anchors and images of a shown document.
struct PageContents
{
    // Holds distinct hrefs, since contentsOf drops repeats before returning. Tests can therefore
    // count links as separate targets.
    QStringList links;
    // Keeps repeats, unlike links: five fragments that show the same picture give five equal
    // names, which the support contact test counts.
    QStringList images;
};

// Walks the document block by block and, inside a block, fragment by fragment, because Qt keeps
// anchors and images as character formats on text fragments rather than as objects that could be
// asked for directly.
PageContents contentsOf(const QTextDocument* document)
{
    PageContents contents;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of text with one format, so an anchor whose text changes style
        // halfway shows up as two fragments with the same href.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // The two checks are independent, not an if and else, because an image placed inside
            // an anchor carries both properties and must land in both lists.
            if (format.isImageFormat())
                contents.images.append(format.toImageFormat().name());
            if (format.isAnchor())
                contents.links.append(format.anchorHref());
        }
    }
    // Collapses anchors that were split over several fragments or that occur twice on the page.
    // The images are left as they are.
    contents.links.removeDuplicates();
    return contents;
}

// Puts a known operator, brand and desktop into the process-wide hooks before each test and takes
// them out again afterwards. The windows are locals of the test bodies, so they are destroyed
// before TearDown withdraws the data module they were built with.
class NavigatorWindowTest : public ::testing::Test
{
protected:
    // Everything set here has to be in place before a test builds its main window. Rights, login
    // name and connection state are left for the single tests to choose.
    void SetUp() override
    {
        setDataModule(&m_module);
        OperatorContext& c = m_module.context();
        c.loginName = QStringLiteral("zhang");
        c.operatorName = QStringLiteral("张三");
        c.accountSetName = QStringLiteral("演示帐套");
        c.computerName = QStringLiteral("SHOP-01");
        c.companyName = QStringLiteral("东方商贸");
        Brand& brand = m_module.brand();
        brand.productTitle = QStringLiteral("Torvane商业管理系统");
        brand.editionWord = QStringLiteral("专业版");
        brand.web = QStringLiteral("www.example.com");
        // Two numbers in one string, parted by an ideographic comma. The page test expects the
        // first on the page and the second left out.
        brand.phone = QStringLiteral("0571-88886666、0571-88887777");
        // The %1 is the slot for a contact's number, so contact 1001 gives a link ending in
        // uin=1001.
        brand.chatAddress = QStringLiteral("https://chat.example.com/talk?uin=%1");
        // Seven contacts written as number|name and parted by commas, two more than the five that
        // the panel test expects, so that the upper limit is really exercised.
        brand.supportContacts =
            QStringLiteral("1001|王小明,1002|李丽,1003|赵强,1004|钱多多,1005|孙悦,1006|周平,1007|吴迪");
        // The registry outlives a single test, so it is emptied first; a kind left registered
        // would turn a command into a link where a test expects plain text.
        windowRegistry().clear();
        // Reads m_online when it is called, not now, so a test can still switch to online in its
        // own body, before it shows the page.
        desktopActions().online = [this] { return m_online; };
        // Records the address and reports success instead of starting a browser. An empty m_opened
        // is thus the evidence that nothing was sent outside.
        desktopActions().open = [this](const QString& address) {
            m_opened.append(QUrl(address));
            return true;
        };
    }

    // The hooks and the registered factories capture this fixture, and the data module is one of
    // its members. All three global references must be gone before the fixture is destroyed.
    void TearDown() override
    {
        resetDesktopActions();
        windowRegistry().clear();
        setDataModule(nullptr);
    }

    // Registers an MDI kind whose windows carry `caption`, counting the windows made.
    void registerMdi(const QString& name, const QString& caption)
    {
        // The factory runs when a command opens its window, not at registration, so m_made stays
        // at 0 until something is really opened.
        windowRegistry().registerWindow(name, WindowKind::Mdi, [this, caption](QObject*) {
            auto* window = new QWidget;
            window->setWindowTitle(caption);
            window->setMinimumSize(300, 200);
            ++m_made;
            return window;
        });
    }

    // A shown main window with its navigator page.
    TFormNavigator* showNavigator(TFormMain& main)
    {
        // The navigator is installed before it is asked for, and the pending events are processed
        // at the end so that the layout and geometry checks see a settled window. The result is
        // null if the page is of another type, which is why callers assert on it first.
        installNavigator(main);
        main.show();
        main.ShowNavigator();
        QApplication::processEvents();
        return qobject_cast<TFormNavigator*>(main.navigator());
    }

    TempProgramFolder m_folder;
    DataModule m_module;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter because members are built in order and destroyed in reverse: the
    // scope that refers to the prompter ends while the prompter still exists.
    ScopedPrompter m_scoped{m_prompter};
    bool m_online = false;
    QList<QUrl> m_opened;
    int m_made = 0;
};

// One row of the link test: a page link, the command it stands for, and the rights under which it
// is followed.
struct LinkCase
{
    const char* title;
    const char* link;
    const char* command;
    // Chinese text, so it is read as UTF-8, while the link, command and rights are plain Latin-1.
    const char* caption;
    // A comma-separated list of command names, each in single quotes, as in 'CG_RKD','CG_THD'. An
    // empty string means that no right is held.
    const char* menuRights;
    // Drives both halves of the test: whether the page shows the link at all, and whether
    // following it makes a window.
    bool opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the title in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.title;
}

class NavigatorLinks : public NavigatorWindowTest, public ::testing::WithParamInterface<LinkCase>
{
};

// Checks a code on two levels: what the page offers, and what the handler does when it is handed
// the code directly, even though the page shows no such link.
TEST_P(NavigatorLinks, RunTheCommandOfTheCodeWhileItsItemIsEnabledAndThePageStays)
{
    const LinkCase& c = GetParam();
    // The window is registered in the refused rows too, so a command that stays shut there can be
    // put down to the missing right and not to a missing window.
    registerMdi(QString::fromLatin1(c.command), QString::fromUtf8(c.caption));
    m_module.context().menuRights = QString::fromLatin1(c.menuRights);
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    const QString link = QString::fromLatin1(c.link);
    // A command that would not run shows as plain text, as its menu item shows disabled; its code
    // reached otherwise still does nothing.
    EXPECT_EQ(contentsOf(page->WebBrowser1->document()).links.contains(link), c.opens);
    // Remembered so that the check further down can prove the page did not try to load the code as
    // if it were an address.
    const QUrl source = page->WebBrowser1->source();

    // Calls the handler itself instead of clicking, which is the one way to reach a code whose
    // link is not on the page.
    page->WebBrowser1BeforeNavigate2(QUrl(link));

    EXPECT_EQ(m_made, c.opens ? 1 : 0);
    // The navigator has a tab of its own, so one opened window makes two tabs and a refused
    // command leaves one.
    EXPECT_EQ(main.tabStrip()->count(), c.opens ? 2 : 1);
    if (c.opens) {
        ASSERT_NE(main.mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget()->windowTitle(), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(main.navigator(), page);
    EXPECT_EQ(page->WebBrowser1->source(), source);
    // A refused code is silent: nothing goes to the outside opener and no message is shown to the
    // operator.
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// Each command appears once with its own right and once without it. The last row holds a right for
// a different command, so having some right is not enough. The titles become test names and must
// therefore consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigatorLinks,
    ::testing::Values(LinkCase{"PurchaseReceipt", "ShowForm1102", "CG_RKD", "采购入库单", "'CG_RKD'", true},
                      LinkCase{"PurchaseReceiptWithoutRight", "ShowForm1102", "CG_RKD", "采购入库单", "", false},
                      LinkCase{"BulkSms", "ShowForm9999", "FZ_SendSMS", "短信群发", "'FZ_SendSMS'", true},
                      LinkCase{"BulkSmsWithoutRight", "ShowForm9999", "FZ_SendSMS", "短信群发", "'CG_RKD'", false}),
    [](const auto& p) { return std::string(p.param.title); });

// A link needs both a held right and a registered window. The seeds overlap in just one command:
// CG_RKD has both, CG_DHD has a window without a right, and CG_THD a right without a window.
TEST_F(NavigatorWindowTest, LinksFollowTheRightsAndTheBuiltWindowsAfterEveryChange)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    registerMdi(QStringLiteral("CG_DHD"), QStringLiteral("采购订货单"));
    m_module.context().menuRights = QStringLiteral("'CG_RKD','CG_THD'");
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    // Reads the document anew at each call, because the page content is rewritten when the rights
    // change and an earlier list would be stale.
    const auto links = [page] { return contentsOf(page->WebBrowser1->document()).links; };
    // 采购退货单 is held but has no window: no link either.
    EXPECT_TRUE(links().contains(QStringLiteral("ShowForm1102")));
    // ShowForm1101 has a window but no right at this point, while ShowForm9999 has neither. The
    // first of them turns into a link further down.
    for (const char* off : {"ShowForm1101", "ShowForm1201", "ShowForm9999"})
        EXPECT_FALSE(links().contains(QLatin1String(off))) << off;
    // Losing the link must not lose the entry: the captions stay readable on the page.
    const QString text = page->WebBrowser1->toPlainText();
    for (const char* caption : {"采购订货单", "采购退货单", "<<短信群发>>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(page->WebBrowser1->toHtml().contains(QStringLiteral("#9aa5b1")));

    // Another operator's rights reach the page when the main window applies them.
    m_module.context().menuRights = QStringLiteral("'CG_DHD'");
    // The same page object is queried before and after this call, so the links have to change in
    // place, without closing the navigator or opening it again.
    main.ApplyMenuRights();
    EXPECT_TRUE(links().contains(QStringLiteral("ShowForm1101")));
    EXPECT_FALSE(links().contains(QStringLiteral("ShowForm1102")));
}

// Covers a number with no command behind it, letters in place of the number, and the bare prefix
// with nothing after it.
TEST_F(NavigatorWindowTest, UnknownAndNonNumericCodesDoNothing)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    // With this login the closing test opens CG_RKD although no menu rights are set, so a missing
    // right cannot be the reason why nothing opens here.
    m_module.context().loginName = QStringLiteral("admin");
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    const QUrl source = page->WebBrowser1->source();
    for (const char* link : {"ShowForm1104", "ShowFormabcd", "ShowForm"})
        page->WebBrowser1BeforeNavigate2(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(m_made, 0);
    // A code that leads nowhere must not fall through to ordinary navigation either, which would
    // replace the page or send the code outside.
    EXPECT_EQ(page->WebBrowser1->source(), source);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(NavigatorWindowTest, LoadsThePageWithThePanelAndFillsTheClientArea)
{
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("导航窗口"));
    // The navigator takes the first tab, the place from which it is reopened after closing.
    EXPECT_EQ(main.tabWindow(0), page);
    EXPECT_EQ(page->WebBrowser1->source(),
              QUrl::fromLocalFile(ProgramFolder::filePath(QStringLiteral("Navigator/index.htm"))));

    const QString text = page->WebBrowser1->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("<<短信群发>>")));
    // The fixture starts offline, so the support section is left out while the other sections of
    // the panel remain.
    EXPECT_FALSE(text.contains(QStringLiteral("<<在线客服>>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<<公司网站>>")));
    EXPECT_TRUE(text.contains(QStringLiteral("www.example.com")));
    EXPECT_TRUE(text.contains(QStringLiteral("<<联系电话>>")));
    EXPECT_TRUE(text.contains(QStringLiteral("0571-88886666")));
    EXPECT_FALSE(text.contains(QStringLiteral("0571-88887777")));
    const PageContents contents = contentsOf(page->WebBrowser1->document());
    // The contact badges are the images that the online test finds, so offline the list must be
    // empty.
    EXPECT_TRUE(contents.images.isEmpty());
    EXPECT_TRUE(contents.links.contains(QStringLiteral("http://www.example.com")));

    // A widget in an MDI area is wrapped in a QMdiSubWindow, and the placement is applied to that
    // frame, not to the page itself.
    auto* frame = qobject_cast<QMdiSubWindow*>(page->parentWidget());
    ASSERT_NE(frame, nullptr);
    // The height left once menu and status bar are taken off, less 4 pixels. A window 600 high
    // with a menu of 22 and a status bar of 20 leaves 600 - 22 - 20 - 4 = 554.
    const int freeHeight = main.height() - main.menuWidget()->height() - main.statusBar()->height() - 4;
    EXPECT_EQ(frame->geometry(), QRect(0, 0, main.width(), freeHeight));
}

TEST_F(NavigatorWindowTest, OnlineThePanelShowsFiveSupportContactsWithTheirChatLinks)
{
    // Set before the page is built, because the panel is written while the page loads.
    m_online = true;
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);

    EXPECT_TRUE(page->WebBrowser1->toPlainText().contains(QStringLiteral("<<在线客服>>")));
    const PageContents contents = contentsOf(page->WebBrowser1->document());
    // Compares the whole list, so it fails on a sixth contact as well as on a different picture
    // name.
    EXPECT_EQ(contents.images, QStringList(5, QStringLiteral("images/kefu.gif")));
    QStringList chats;
    for (const QString& link : contents.links) {
        // The prefix matches all seven configured numbers, 1001 to 1007, so the count of five
        // below shows that the panel cut the list and not that the filter did.
        if (link.startsWith(QStringLiteral("https://chat.example.com/talk?uin=100")))
            chats.append(link);
    }
    EXPECT_EQ(chats.size(), 5);
    // Asks the browser for the picture by the same relative name the page uses and decodes the
    // bytes. QImage::fromData gives a null image for empty or unreadable data, so this catches a
    // name that resolves to nothing.
    const QImage badge = QImage::fromData(
        page->WebBrowser1->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/kefu.gif")))
            .toByteArray());
    EXPECT_FALSE(badge.isNull());

    // A chat link is no command code and no local page, so it must reach the opener unchanged.
    page->WebBrowser1BeforeNavigate2(QUrl(chats.first()));
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(chats.first())});
}

// Separates the two kinds of link that are no command: a full web address leaves the page alone
// and goes outside, while a relative name loads in the browser.
TEST_F(NavigatorWindowTest, OtherLinksNavigateLocallyOrOpenOutside)
{
    QFile help(m_folder.filePath(QStringLiteral("Navigator/help.htm")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    // The div with this id is the spot where the panel is written, so the test can tell whether a
    // page other than the index gets the panel too.
    help.write("<html><body><p>帮助</p><div id=\"onlineWaitor\">x</div></body></html>");
    // Closing flushes the buffered bytes to disk; the browser opens the file by name later and
    // would otherwise find it empty.
    help.close();
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    const QUrl index = page->WebBrowser1->source();

    page->WebBrowser1BeforeNavigate2(QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com"))});
    EXPECT_EQ(page->WebBrowser1->source(), index);

    page->WebBrowser1BeforeNavigate2(QUrl(QStringLiteral("help.htm")));
    // The relative name is resolved against the index page, so help.htm is looked up in the same
    // Navigator folder.
    EXPECT_EQ(page->WebBrowser1->source(), index.resolved(QUrl(QStringLiteral("help.htm"))));
    EXPECT_TRUE(page->WebBrowser1->toPlainText().contains(QStringLiteral("<<短信群发>>")));
    // Still the one web address from before: the local page was not passed to the opener as well.
    EXPECT_EQ(m_opened.size(), 1);
}

TEST_F(NavigatorWindowTest, ClosingFreesThePageAndTheFirstTabMakesANewOne)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    m_module.context().loginName = QStringLiteral("admin");
    TFormMain main;
    // A QPointer turns null when its object is destroyed, so it can prove the deletion where a
    // plain pointer would be left dangling.
    QPointer<TFormNavigator> page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    // Opens a second window so that closing the page leaves something in the MDI area and in the
    // tab strip.
    main.runCommand(QStringLiteral("CG_RKD"));
    QWidget* child = main.mdiArea()->activeSubWindow()->widget();

    qobject_cast<QMdiSubWindow*>(page->parentWidget())->close();
    // Deferred deletions wait for an event loop, which the test does not run. This delivers them
    // at once; without it the page would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(main.navigator(), nullptr);
    // The page is gone but its tab is not: the tab stays as the way to get the page back.
    ASSERT_EQ(main.tabStrip()->count(), 2);
    EXPECT_EQ(main.tabStrip()->tabText(0), QStringLiteral("导航窗口"));

    main.tabStrip()->setCurrentIndex(0);
    // Selecting the tab is followed by the mouse release handler, just as in a real click, and
    // after that the new page must be there.
    main.PcMouseUp(Qt::LeftButton);
    auto* again = qobject_cast<TFormNavigator*>(main.navigator());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, page.data());
    // The new page covers the area, so the frame of the other window has to be hidden.
    EXPECT_FALSE(child->parentWidget()->isVisible());
}

TEST_F(NavigatorWindowTest, TheCaptionBarDoesNotDragThePage)
{
    registerMdi(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单"));
    m_module.context().loginName = QStringLiteral("admin");
    TFormMain main;
    TFormNavigator* page = showNavigator(main);
    ASSERT_NE(page, nullptr);
    main.runCommand(QStringLiteral("CG_RKD"));
    auto* childFrame = main.mdiArea()->activeSubWindow();
    // Gives the ordinary window a known position, so that any movement can be measured against it.
    childFrame->move(200, 150);

    // Imitates a drag by the caption with four mouse events sent straight to the frame.
    const auto drag = [](QMdiSubWindow* frame) {
        // The inner widget starts where the caption ends, so half of that offset lies inside the
        // caption. An offset of 30 gives y = 30 / 2 + 2 = 17.
        const QPoint start(frame->width() / 2, frame->widget()->mapTo(frame, QPoint(0, 0)).y() / 2 + 2);
        const QPoint end = start + QPoint(40, 30);
        const auto send = [frame](QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                                  Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), QPointF(frame->mapToGlobal(at)), button, buttons, Qt::NoModifier);
            // sendEvent delivers synchronously, so the frame has finished handling one step before
            // the next is sent.
            QApplication::sendEvent(frame, &event);
        };
        send(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton); // the pointer comes over the caption first
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    };
    // An ordinary child follows the drag; the page does not.
    drag(childFrame);
    // The control for the check below: if the imitated drag moved nothing at all, the page
    // standing still would prove nothing.
    EXPECT_NE(childFrame->pos(), QPoint(200, 150));

    auto* frame = qobject_cast<QMdiSubWindow*>(page->parentWidget());
    const QPoint before = frame->pos();
    drag(frame);
    EXPECT_EQ(frame->pos(), before);
}

// In step order, so index 0 is step 1. Buttons and pages are addressed by the same index in the
// tests below.
const QStringList kStepCaptions = {QStringLiteral("1.打开软件(开始)"), QStringLiteral("2.录入基础资料"),
                                   QStringLiteral("3.设置帐套选项"),   QStringLiteral("4.录入期初数据"),
                                   QStringLiteral("5.启用帐套"),       QStringLiteral("6.录入业务单据"),
                                   QStringLiteral("7.进销存业务查询"), QStringLiteral("8.编制记帐凭证"),
                                   QStringLiteral("9.月末结转损益"),   QStringLiteral("10.年终结转(结束)")};

// Gives each guide test a program folder of its own, so a switch stored by one test is not seen by
// another.
class OperationGuideTest : public ::testing::Test
{
protected:
    TempProgramFolder m_folder;
};

TEST_F(OperationGuideTest, StepButtonShowsOnlyItsPageCaptionedAfterIt)
{
    TFormOperationGuide guide;
    EXPECT_EQ(guide.windowTitle(), QStringLiteral("操作向导(操作流程)"));
    EXPECT_EQ(guide.Label1->text(), QStringLiteral(" 请新用户按照以下步骤启用软件。"));
    EXPECT_EQ(guide.CheckBox1->text(), QStringLiteral("下次进入软件时不再显示<<操作向导>>窗口"));
    EXPECT_EQ(guide.btClose->text(), QStringLiteral("关闭<<操作向导>>窗口"));
    QStringList captions;
    // Collected in list order, so the comparison checks the sequence of the buttons as well as
    // their wording.
    for (const QPushButton* button : guide.stepButtons)
        captions.append(button->text());
    EXPECT_EQ(captions, kStepCaptions);
    // Indexes 7 and 8 are steps 8 and 9, the two accounting steps. They must share one group box,
    // while step 7 sits directly on the window.
    auto* accounting = qobject_cast<QGroupBox*>(guide.stepButtons.at(7)->parentWidget());
    ASSERT_NE(accounting, nullptr);
    EXPECT_EQ(accounting->title(), QStringLiteral("若不使用会计功能,这两步可以不做"));
    EXPECT_EQ(guide.stepButtons.at(8)->parentWidget(), accounting);
    EXPECT_EQ(guide.stepButtons.at(6)->parentWidget(), &guide);

    // Asks for tab visibility, because the current index alone would not reveal other tabs that
    // were left showing.
    const auto shownTabs = [&guide] {
        QList<int> shown;
        for (int i = 0; i < guide.PageControl1->count(); ++i) {
            if (guide.PageControl1->isTabVisible(i))
                shown.append(i);
        }
        return shown;
    };
    EXPECT_EQ(shownTabs(), QList<int>{0});
    EXPECT_EQ(guide.PageControl1->tabText(0), QStringLiteral("【1.打开软件(开始)】操作说明"));

    guide.stepButtons.at(7)->click();
    EXPECT_EQ(guide.PageControl1->currentIndex(), 7);
    EXPECT_EQ(shownTabs(), QList<int>{7});
    EXPECT_EQ(guide.PageControl1->tabText(7), QStringLiteral("【8.编制记帐凭证】操作说明"));
    // Jumps from one later step to another, which shows that the page shown before is hidden again
    // and not just the first one.
    guide.stepButtons.at(9)->click();
    EXPECT_EQ(shownTabs(), QList<int>{9});
    EXPECT_EQ(guide.PageControl1->tabText(9), QStringLiteral("【10.年终结转(结束)】操作说明"));
}

TEST_F(OperationGuideTest, PagesAreReadOnlyAndNameTheMenuPaths)
{
    TFormOperationGuide guide;
    ASSERT_EQ(guide.PageControl1->count(), 10);
    // Requires each page to be a read-only text box with at least one menu path, recognised by its
    // arrow.
    for (int i = 0; i < guide.PageControl1->count(); ++i) {
        auto* memo = qobject_cast<QPlainTextEdit*>(guide.PageControl1->widget(i));
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("->"))) << i;
    }
    const QString first = qobject_cast<QPlainTextEdit*>(guide.PageControl1->widget(0))->toPlainText();
    for (const char* part : {"admin", "拼音首字母", "系统维护->权限设置", "系统维护->密码修改", "“帐套”按钮"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(part))) << part;
}

// One row for the switch: the stored value, the state of the box when the guide is built, and the
// state it is closed with.
struct GuideSwitchCase
{
    const char* title;
    const char* stored; ///< ShowOperationGuide before, or null when missing
    // The box says that the guide is no longer to be shown, so true means switched off. The stored
    // value follows the box and not the sense of its key name: "1" is a ticked box.
    bool checkedAtStart;
    bool checkedAtClose;
};

void PrintTo(const GuideSwitchCase& c, std::ostream* os)
{
    *os << c.title;
}

// Adds the row parameter to the guide fixture, so these cases also start from a fresh program
// folder.
class GuideSwitch : public OperationGuideTest, public ::testing::WithParamInterface<GuideSwitchCase>
{
};

TEST_P(GuideSwitch, CheckBoxIsReadAtCreationAndWrittenOnClose)
{
    const GuideSwitchCase& c = GetParam();
    // The null row writes nothing at all, which is how the default for a missing key gets tested.
    if (c.stored) {
        defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"),
                                 QString::fromLatin1(c.stored));
        // Stored before the guide is built, because the box takes its state at creation.
        defaultIni().save();
    }
    TFormOperationGuide guide;
    EXPECT_EQ(guide.CheckBox1->isChecked(), c.checkedAtStart);
    // The free function is asked as well, since it must agree with the box about the same stored
    // value.
    EXPECT_EQ(operationGuideSwitchedOff(), c.checkedAtStart);

    guide.show();
    // Changing the box is kept apart from the click on the close button, which is the step that
    // has to store it.
    guide.CheckBox1->setChecked(c.checkedAtClose);
    guide.btClose->click();
    EXPECT_FALSE(guide.isVisible());
    // Reads the file again instead of the values in memory. The fallback is the opposite of what
    // is expected, so a key that was never written fails the test: with an expected false, a
    // missing key would read as true.
    EXPECT_EQ(
        reloadDefaultIni().readBool(QStringLiteral("Public"), QStringLiteral("ShowOperationGuide"), !c.checkedAtClose),
        c.checkedAtClose);
    EXPECT_EQ(operationGuideSwitchedOff(), c.checkedAtClose);
}

// The rows cover a change in each direction and one value that stays. With no stored value the box
// starts out ticked.
INSTANTIATE_TEST_SUITE_P(Cases, GuideSwitch,
                         ::testing::Values(GuideSwitchCase{"MissingIsTickedUntickedShowsItAgain", nullptr, true, false},
                                           GuideSwitchCase{"StoredOffTickedHidesIt", "0", false, true},
                                           GuideSwitchCase{"StoredOnKeptOn", "1", true, true}),
                         [](const auto& p) { return std::string(p.param.title); });

} // namespace
