// The rules of the navigator page: link codes, the code table, the shuffled support contacts, the
// help panel and its injection into the page, and the delivered page itself.

#include "foundation/core/program_folder.h"
#include "foundation/session/menu_tree.h"
#include "foundation/session/navigator.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace foundation;

namespace {

// The expected code has two ways of saying no: std::nullopt marks an address that is not a form
// link at all, while 0 marks a form link whose ending gives no usable code.
struct LinkCase
{
    const char* address;
    std::optional<int> code;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as LinkCase; a failing case is then named by its address.
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.address;
}

class LinkCodes : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(LinkCodes, LastFourCharactersOfAShowFormAddress)
{
    EXPECT_EQ(linkCode(QString::fromUtf8(GetParam().address)), GetParam().code);
}

// The cases fix three rules. A path in front of ShowForm does not matter, so the file address
// ending in ShowForm2801 gives 2801. The name is case-sensitive, so showform1102 is no form link.
// Fewer than four characters after it, or letters, give 0 rather than std::nullopt.
INSTANTIATE_TEST_SUITE_P(Cases, LinkCodes,
                         ::testing::Values(LinkCase{"ShowForm1102", 1102}, LinkCase{"ShowForm9999", 9999},
                                           LinkCase{"file:///opt/korrin/Navigator/ShowForm2801", 2801},
                                           LinkCase{"ShowFormabcd", 0}, LinkCase{"ShowForm12", 0},
                                           LinkCase{"ShowForm", 0}, LinkCase{"index.htm", std::nullopt},
                                           LinkCase{"http://www.example.com/", std::nullopt},
                                           LinkCase{"showform1102", std::nullopt}));

TEST(NavigatorCodes, CodesRunTheirMenuCommandsAndOthersNothing)
{
    // Codes 1104 and 0 expect an empty command, which is how navigatorCommand reports a code it
    // has nothing to run for. 0 matters because linkCode returns it for malformed form links.
    const std::pair<int, const char*> cases[] = {
        {1102, "CG_RKD"},  {1203, "JS_FKD"},     {2102, "XS_XSD"}, {4101, "JS_SKD"}, {6101, "ZW_MakeJzpz"},
        {7203, "FA_List"}, {9999, "FZ_SendSMS"}, {1104, ""},       {0, ""},          {1803, "CG_KD_HZB"},
    };
    for (const auto& [code, command] : cases)
        EXPECT_EQ(navigatorCommand(code), QString::fromLatin1(command)) << code;
}

TEST(NavigatorCodes, TableIsOrderedAndEveryCommandIsAMenuItem)
{
    const QList<NavigatorCode>& codes = navigatorCodes();
    // The size is pinned, so adding or removing a table entry means changing this number as well.
    EXPECT_EQ(codes.size(), 86);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i > 0) {
            // Strictly less, so a duplicate code fails as well as a wrong order.
            EXPECT_LT(codes.at(i - 1).code, codes.at(i).code);
        }
        const MenuItem* item = findMenuItem(codes.at(i).command);
        // A fatal assertion, because the next line dereferences the item.
        ASSERT_NE(item, nullptr) << codes.at(i).command.toStdString();
        EXPECT_FALSE(item->isSubmenu()) << codes.at(i).command.toStdString();
    }
}

TEST(ShuffleList, EveryTrimmedItemOnce)
{
    // The order is random, so the result is compared as a set; the separate size check catches an
    // item returned twice, which the set would hide. The blanks around the items must be gone for
    // the sets to match.
    const QStringList shuffled = ShuffleList(QStringLiteral(" 1001|张三 ,1002|李四,  1003|王五"));
    EXPECT_EQ(shuffled.size(), 3);
    EXPECT_EQ(QSet<QString>(shuffled.cbegin(), shuffled.cend()),
              (QSet<QString>{QStringLiteral("1001|张三"), QStringLiteral("1002|李四"), QStringLiteral("1003|王五")}));

    EXPECT_TRUE(ShuffleList(QString()).isEmpty());
    // Splitting at the commas gives "a", a blank, "b" and an empty end; the two without text are
    // dropped, leaving 2.
    EXPECT_EQ(ShuffleList(QStringLiteral("a, ,b,")).size(), 2);
}

// Shared input for the panel tests. The chat address carries %1 where the contact's number goes
// and an ampersand that must come out escaped; the phone holds two numbers joined by 、, of which
// the panel shows just the first.
HelpPanelInput brandInput(bool online, const QString& contacts)
{
    HelpPanelInput input;
    input.online = online;
    input.supportContacts = contacts;
    input.chatAddress = QStringLiteral("https://chat.example.com/talk?uin=%1&site=shop");
    input.web = QStringLiteral("www.example.com");
    input.phone = QStringLiteral("0571-88886666、0571-88887777");
    return input;
}

TEST(HelpPanel, OfflineHasTheBulkSmsLinkTheWebSiteAndThePhoneOnly)
{
    // A contact is passed although the panel is offline, to prove that the online flag alone is
    // enough to suppress the support rows.
    const QString html = helpPanelHtml(brandInput(false, QStringLiteral("1001|张三")));
    EXPECT_EQ(html, QStringLiteral("<table width='100%' border='0' cellspacing='0' cellpadding='3'>"
                                   "<tr><td class='TD_Help_List'><a href='ShowForm9999'>&lt;&lt;短信群发&gt;&gt;</a>"
                                   "</td></tr>"
                                   "<tr><td class='TD_Help_Title'>&lt;&lt;公司网站&gt;&gt;</td></tr>"
                                   "<tr><td class='TD_Help_List'><a href='http://www.example.com' target='_blank'>"
                                   "www.example.com</a></td></tr>"
                                   "<tr><td class='TD_Help_Title'>&lt;&lt;联系电话&gt;&gt;</td></tr>"
                                   "<tr><td class='TD_Help_List'>0571-88886666</td></tr>"
                                   "</table>"));
}

TEST(HelpPanel, OnlineShowsAtMostFiveContactsInTheirOwnRow)
{
    // Seven contacts, two more than the panel shows, so the limit of five takes effect.
    const QStringList numbers = {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003"),
                                 QStringLiteral("1004"), QStringLiteral("1005"), QStringLiteral("1006"),
                                 QStringLiteral("1007")};
    QStringList items;
    for (const QString& number : numbers)
        items.append(number + QStringLiteral("|客服") + number);
    const QString html = helpPanelHtml(brandInput(true, items.join(QLatin1Char(','))));

    // The panel's markup uses single-quoted attributes and must contain no double quote at all.
    EXPECT_FALSE(html.contains(QLatin1Char('"')));
    EXPECT_EQ(html.count(QStringLiteral("<img src='images/kefu.gif'")), 5);
    // Captures the number from the chat link and again from the alt text, so that the loop can
    // check both belong to the same contact. The label 客服1001 is expected as 客服, its first two
    // characters.
    static const QRegularExpression contact(
        QStringLiteral("<a href='https://chat\\.example\\.com/talk\\?uin=(\\d+)&amp;site=shop'><img "
                       "src='images/kefu\\.gif' alt='(\\d+)' border='0'></a><span style='line-height:22px;'>"
                       "\\(客服\\)</span>"));
    QSet<QString> shown;
    for (auto it = contact.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_EQ(m.captured(1), m.captured(2));
        EXPECT_TRUE(numbers.contains(m.captured(1)));
        shown.insert(m.captured(1));
    }
    // Five distinct numbers, so no contact was drawn twice.
    EXPECT_EQ(shown.size(), 5);

    const qsizetype sms = html.indexOf(QStringLiteral("ShowForm9999"));
    const qsizetype support = html.indexOf(QStringLiteral("&lt;&lt;在线客服&gt;&gt;"));
    const qsizetype firstContact = html.indexOf(QStringLiteral("images/kefu.gif"));
    const qsizetype web = html.indexOf(QStringLiteral("&lt;&lt;公司网站&gt;&gt;"));
    const qsizetype phone = html.indexOf(QStringLiteral("&lt;&lt;联系电话&gt;&gt;"));
    EXPECT_TRUE(sms < support && support < firstContact && firstContact < web && web < phone);
    EXPECT_TRUE(html.endsWith(QStringLiteral("<tr><td class='TD_Help_List'>0571-88886666</td></tr></table>")));
}

TEST(HelpPanel, FewerContactsShowAllAndTextIsEscaped)
{
    // Names are cut to two characters before they are escaped: <李'四> becomes <李 and then &lt;李.
    // Escaping first would let the cut fall inside the entity.
    HelpPanelInput input = brandInput(true, QStringLiteral("2001|张三丰,2002|<李'四>"));
    input.web = QStringLiteral("a\"b.com");
    input.phone = QStringLiteral("电话 & 传真");
    const QString html = helpPanelHtml(input);
    EXPECT_EQ(html.count(QStringLiteral("images/kefu.gif")), 2);
    EXPECT_TRUE(
        html.contains(QStringLiteral("alt='2001' border='0'></a><span style='line-height:22px;'>(张三)</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span style='line-height:22px;'>(&lt;李)</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href='http://a&quot;b.com' target='_blank'>a&quot;b.com</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">电话 &amp; 传真<")));
    EXPECT_FALSE(html.contains(QLatin1Char('"')));
}

TEST(HelpPanel, RowsWithoutAValueOfTheInstallationAreLeftOut)
{
    // Each value is empty in a different way: no contacts although online, a web site of one
    // blank, and a phone whose part before 、 is empty. The number after 、 does not step in, and a
    // title row disappears together with its value.
    HelpPanelInput input = brandInput(true, QString());
    input.web = QStringLiteral(" ");
    input.phone = QStringLiteral("、0571-1");
    EXPECT_EQ(helpPanelHtml(input), QStringLiteral("<table width='100%' border='0' cellspacing='0' cellpadding='3'>"
                                                   "<tr><td class='TD_Help_List'><a href='ShowForm9999'>"
                                                   "&lt;&lt;短信群发&gt;&gt;</a></td></tr></table>"));
}

TEST(NavigatorPage, LinksOfCommandsThatDoNotRunBecomePlainText)
{
    // Covers double-quoted, single-quoted and unquoted addresses, upper-case tags and markup
    // inside a link, which must survive the change to a span. 1104 has no command and abcd gives
    // code 0, so both become plain text, while the web site link is no form link and stays.
    const QString page = QStringLiteral(
        "<p><a href=\"ShowForm1102\">采购入库单</a> <A class='x' HREF='ShowForm1101'>采购<b>订货</b>单</A> "
        "<a href=ShowForm1104>无</a> <a href=\"http://www.example.com\">网站</a> <a href='ShowFormabcd'>坏</a></p>");
    const auto runs = [](const QString& command) { return command == u"CG_RKD"; };
    EXPECT_EQ(
        disableCommandLinks(page, runs),
        QStringLiteral("<p><a href=\"ShowForm1102\">采购入库单</a> <span class=\"Disabled\">采购<b>订货</b>单</span> "
                       "<span class=\"Disabled\">无</span> <a href=\"http://www.example.com\">网站</a> "
                       "<span class=\"Disabled\">坏</span></p>"));
    EXPECT_EQ(disableCommandLinks(QStringLiteral("<p>无链接</p>"), runs), QStringLiteral("<p>无链接</p>"));
}

// The title serves both as the printed value and as the test name suffix, so it must be unique and
// made of letters and digits.
struct InjectionCase
{
    const char* title;
    const char* page;
    const char* expected;
};

void PrintTo(const InjectionCase& c, std::ostream* os)
{
    *os << c.title;
}

class PanelInjection : public ::testing::TestWithParam<InjectionCase>
{
};

TEST_P(PanelInjection, ReplacesTheContentsOfTheElement)
{
    EXPECT_EQ(injectHelpPanel(QString::fromUtf8(GetParam().page), QStringLiteral("PANEL")),
              QString::fromUtf8(GetParam().expected));
}

// NestedSameTag requires counting inner tags: the first </div> closes the inner div, and the
// element ends at </DIV>, whatever the case. LongerId shows that the id must match as a whole.
// With the element missing or never closed, the page comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelInjection,
    ::testing::Values(InjectionCase{"TableCell", "<table><tr><td id=\"onlineWaitor\">等待</td><td>x</td></tr></table>",
                                    "<table><tr><td id=\"onlineWaitor\">PANEL</td><td>x</td></tr></table>"},
                      InjectionCase{"NestedSameTag", "<DIV class='a' ID='onlineWaitor'><div>x</div>y</DIV><div>z</div>",
                                    "<DIV class='a' ID='onlineWaitor'>PANEL</DIV><div>z</div>"},
                      InjectionCase{"Unquoted", "<span id=onlineWaitor></span>", "<span id=onlineWaitor>PANEL</span>"},
                      InjectionCase{"Missing", "<div id=\"other\">x</div>", "<div id=\"other\">x</div>"},
                      InjectionCase{"LongerId", "<div id=\"onlineWaitorX\">x</div>",
                                    "<div id=\"onlineWaitorX\">x</div>"},
                      InjectionCase{"NeverClosed", "<div id=\"onlineWaitor\">x", "<div id=\"onlineWaitor\">x"}),
    [](const auto& p) { return std::string(p.param.title); });

TEST(NavigatorPage, LinksEveryCodeOfTheTableAndHoldsThePanelElement)
{
    testing_support::TempProgramFolder folder;
    QFile file(ProgramFolder::filePath(QStringLiteral("Navigator/index.htm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(QFile::exists(ProgramFolder::filePath(QStringLiteral("Navigator/images/kefu.gif"))));

    const QString completed = injectHelpPanel(page, helpPanelHtml(HelpPanelInput{}));
    // An unchanged page would mean the panel element is missing or not closed, since even a
    // default HelpPanelInput yields the bulk SMS row.
    ASSERT_NE(completed, page);
    static const QRegularExpression link(QStringLiteral("href=[\"']ShowForm(\\d{4})[\"']"));
    // Links are collected after the injection, so ShowForm9999 from the panel counts too. A set is
    // used because a page may link one code several times.
    QSet<int> linked;
    for (auto it = link.globalMatch(completed); it.hasNext();)
        linked.insert(it.next().captured(1).toInt());
    QSet<int> table;
    for (const NavigatorCode& entry : navigatorCodes())
        table.insert(entry.code);
    // Equality works both ways: a table code without a link fails, and so does a link whose code
    // is not in the table.
    EXPECT_EQ(linked, table);
}

} // namespace
