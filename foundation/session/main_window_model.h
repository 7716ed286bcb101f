#pragma once
// What the main window shows and decides without widgets: its caption and status texts, the
// birthday notice, the question asked on closing and the placement of child windows.

#include "foundation/db/dialect.h"
#include "foundation/db/result.h"

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

namespace foundation {

class Database;
struct OperatorContext;

/// Application title + " " + version + " － " + company name + "专用".
QString mainWindowCaption(const QString& applicationTitle, const QString& companyName);

/// The caption, status panels and session-dependent menu state of `RefreshSessionDisplay`.
struct SessionDisplay
{
    QString caption;
    QString accountSetPanel;
    QString operatorPanel;
    QString computerPanel;
    QString periodPanel;
    QString enablingItemCaption;       ///< caption of `XT_ZTQY`
    bool transferConfirmation = false; ///< `KC_DRQR` visible
};
SessionDisplay sessionDisplay(const OperatorContext& context, const QString& applicationTitle);

/// `Birthdy_Alert_Days` as the notice reads it: a text that is not a whole number counts as 0.
int birthdayAlertDays(const QString& text);
/// Members (`DWLX` 2 of `BM_WLDW`) whose birthday text `SR` ends in the month and day of `lunarDate`
/// (its last four characters) or in the "MM-dd" of `target`. An empty lunar date (outside the
/// calendar's range) matches no one. Throws DbError.
int countMemberBirthdays(Database& db, const QDate& target, const QString& lunarDate);
/// "[n]天后将有[count]位会员过生日", or for n = 0 "今天共有[count]位过生日的会员".
QString birthdayNoticeText(int days, int count);
/// The birthday panel for the working date and the `Birthdy_Alert_Days` text; the failure carries
/// the database's message.
Result<QString> birthdayNotice(Database& db, const QDate& workingDate, const QString& alertDaysText);

/// The question that closing the main window asks.
enum class CloseQuestion { None, Backup, Confirm };
/// None while the backup command is disabled; Backup for a SQLite account set or a PostgreSQL one
/// on this computer; Confirm otherwise.
CloseQuestion closeQuestion(bool backupEnabled, DbKind kind, const QString& host);
/// Whether a connection host names this computer: empty or a Unix socket folder, "localhost", a
/// loopback address, `hostName` (letter case ignored) or one of `localAddresses`. Names are
/// compared as text, never looked up.
bool isThisComputer(const QString& host, const QString& hostName, const QStringList& localAddresses);
/// The addresses of this computer's network interfaces, as text.
QStringList localAddresses();

/// The main window's client area as `PlaceChildForm` measures it: width W, height H, top-panel
/// height T and the free height F below the top panel.
struct ClientGeometry
{
    int width = 0;
    int height = 0;
    int top = 0;
    int freeHeight = 0;
};
/// The place of a window for the modes "C" (centred), "L" (centred at the top), "F" (fill) and
/// "LT" (top left); any other mode leaves it where it is.
QRect placeChildRect(const ClientGeometry& client, const QRect& window, const QString& mode);

} // namespace foundation
