#pragma once
// The rules of the navigator page: its links name the program's windows by four-digit codes, and
// the program writes a panel of help and contact links into the page before it is shown. The page
// is shown by a text browser without scripting, so the panel goes into the page's HTML text.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace foundation {

/// The id of the page element that receives the help panel.
inline const QString kHelpPanelElementId = QStringLiteral("onlineWaitor");

/// The code of a link address that contains "ShowForm": its last four characters read as an
/// integer, 0 when they are not a number. Nullopt for any other address (it navigates normally).
std::optional<int> linkCode(const QString& address);

/// One entry of the code table: a link code and the main-menu command it runs.
struct NavigatorCode
{
    int code = 0;
    QString command;
};
/// The code table in ascending code order.
const QList<NavigatorCode>& navigatorCodes();
/// The main-menu command of a code; empty for a code that does nothing.
QString navigatorCommand(int code);

/// The trimmed items of a comma list in random order, every item once. Empty items are dropped.
QStringList ShuffleList(const QString& commaList);

/// What the help panel shows besides its fixed rows.
struct HelpPanelInput
{
    bool online = false;     ///< the computer is connected to the internet: the support contacts show
    QString supportContacts; ///< comma list of number + "|" + name
    QString chatAddress;     ///< the chat address of a contact, "%1" standing for the contact's number
    QString web;             ///< web address without "http://"
    QString phone;           ///< phone text; the panel shows it up to its first "、"
};

/// The most support contacts the panel shows.
inline constexpr int kMaxSupportContacts = 5;

/// The panel's HTML: a full-width table with the bulk-SMS link, the support contacts (online only,
/// at most five, in random order), the web site and the phone. Its double quotes are replaced by
/// single quotes, as the panel is always written that way.
QString helpPanelHtml(const HelpPanelInput& input);

/// The page's HTML with every link to a code whose command does not run (`runs` false, or no command
/// for the code) turned into plain text of the class "Disabled", as a disabled menu item shows.
QString disableCommandLinks(const QString& pageHtml, const std::function<bool(const QString& command)>& runs);

/// The page's HTML with the contents of the element whose id is "onlineWaitor" replaced by
/// `panelHtml`. Unchanged when the page has no such element (or it is never closed).
QString injectHelpPanel(const QString& pageHtml, const QString& panelHtml);

} // namespace foundation
