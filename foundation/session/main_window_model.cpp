/*
 * Turns plain inputs, such as an operator context, a database handle, a host name or rectangles,
 * into display texts and decisions, and keeps no changing state between calls. The birthday path
 * goes from the settings text to a day offset, a target date, its lunar form and one count query,
 * and a database error leaves it as a failed Result. The closing path reads the machine's host
 * name and interface addresses afresh and compares addresses as bytes, so that different spellings
 * of one address agree.
 */
#include "foundation/session/main_window_model.h"

#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/lunar_calendar.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QByteArray>
#include <QSysInfo>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <optional>

namespace foundation {

QString mainWindowCaption(const QString& applicationTitle, const QString& companyName)
{
    return applicationTitle + QStringLiteral(" ") + kVersionText + QStringLiteral(" － ") + companyName +
           QStringLiteral("专用");
}

SessionDisplay sessionDisplay(const OperatorContext& context, const QString& applicationTitle)
{
    SessionDisplay display;
    display.caption = mainWindowCaption(applicationTitle, context.companyName);
    display.accountSetPanel = QStringLiteral("帐套名称：") + context.accountSetName;
    display.operatorPanel = QStringLiteral("操作员：") + context.operatorName;
    display.computerPanel = QStringLiteral("机器号：") + context.computerName;
    // The menu caption names the action open to the operator next, so an enabled account set
    // offers the cancelling one. Only then is a period shown: year 2024 and month 3 give
    // 会计期间：2024年3月.
    if (context.accountSetEnabled) {
        display.enablingItemCaption = QStringLiteral("帐套取消启用");
        display.periodPanel =
            QStringLiteral("会计期间：%1年%2月").arg(context.accountingYear).arg(context.currentMonth);
    } else {
        display.enablingItemCaption = QStringLiteral("帐套启用");
        display.periodPanel = QStringLiteral("会计期间：帐套未启用");
    }
    display.transferConfirmation = context.transfersNeedConfirmation;
    return display;
}

int birthdayAlertDays(const QString& text)
{
    bool ok = false;
    // Empty, fractional or overflowing text clears ok, so "2.5" gives 0, while " 3 " gives 3.
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 0;
}

int countMemberBirthdays(Database& db, const QDate& target, const QString& lunarDate)
{
    // A NULL pattern matches nothing, so a date outside the lunar tables counts solar birthdays only.
    const QVariant lunarPattern = lunarDate.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                      : QVariant(QStringLiteral("%") + lunarDate.right(4));
    // For 2024-03-05 this is %03-05, which leaves the birth year out of the comparison.
    const QString solarPattern = QStringLiteral("%") + target.toString(QStringLiteral("yyyy-MM-dd")).right(5);
    // Both patterns stand in one condition, so a member matching both is counted once.
    return db
        .scalar(QStringLiteral("select count(*) from BM_WLDW where DWLX=2\n"
                               "and (SR like :lunar or SR like :solar)"),
                {{"lunar", lunarPattern}, {"solar", solarPattern}})
        .toInt();
}

QString birthdayNoticeText(int days, int count)
{
    if (days != 0)
        return QStringLiteral("[%1]天后将有[%2]位会员过生日").arg(days).arg(count);
    return QStringLiteral("今天共有[%1]位过生日的会员").arg(count);
}

Result<QString> birthdayNotice(Database& db, const QDate& workingDate, const QString& alertDaysText)
{
    // One offset moves the date and words the text: 2024-02-27 with "3" looks up 2024-03-01 and
    // announces 3 days.
    const int days = birthdayAlertDays(alertDaysText);
    const QDate target = workingDate.addDays(days);
    try {
        return birthdayNoticeText(days, countMemberBirthdays(db, target, SolarToLunar(target)));
    } catch (const DbError& error) {
        return Result<QString>::fail(error.message());
    }
}

namespace {

// The bytes of a numeric address (IPv4-mapped IPv6 addresses as IPv4), or nullopt for a name.
std::optional<QByteArray> addressBytes(QString text)
{
    text = text.trimmed();
    // inet_pton accepts neither brackets nor a scope suffix, so "[fe80::1%eth0]" is cut down to
    // "fe80::1".
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    if (const qsizetype scope = text.indexOf(u'%'); scope >= 0)
        text.truncate(scope);
    const QByteArray latin = text.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, latin.constData(), &v4) == 1)
        return QByteArray(reinterpret_cast<const char*>(&v4), sizeof v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, latin.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            return QByteArray(reinterpret_cast<const char*>(&v6) + 12, 4);
        return QByteArray(reinterpret_cast<const char*>(&v6), sizeof v6);
    }
    return std::nullopt;
}

bool isLoopback(const QByteArray& bytes)
{
    if (bytes.size() == 4)
        return static_cast<unsigned char>(bytes.at(0)) == 127;
    static const QByteArray v6Loopback = QByteArray(15, '\0') + '\x01';
    return bytes == v6Loopback;
}

} // namespace

bool isThisComputer(const QString& host, const QString& hostName, const QStringList& localAddresses)
{
    const QString name = host.trimmed();
    if (name.isEmpty() || name.startsWith(u'/'))
        return true;
    if (name.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    if (!hostName.isEmpty() && name.compare(hostName, Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<QByteArray> bytes = addressBytes(name);
    if (!bytes)
        return false;
    if (isLoopback(*bytes))
        return true;
    // Both sides pass through addressBytes; an entry it cannot parse gives nullopt, which never
    // equals the bytes held here.
    for (const QString& local : localAddresses) {
        if (addressBytes(local) == bytes)
            return true;
    }
    return false;
}

QStringList localAddresses()
{
    QStringList result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address, and reading its family through the null pointer would
        // crash.
        if (!entry->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const int family = entry->ifa_addr->sa_family;
        const void* address = nullptr;
        if (family == AF_INET)
            address = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        else if (family == AF_INET6)
            address = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
        if (address && inet_ntop(family, address, text, sizeof text))
            result.append(QString::fromLatin1(text));
    }
    // The entries belong to getifaddrs's list, so it is freed only after their texts have been
    // copied.
    freeifaddrs(list);
    return result;
}

CloseQuestion closeQuestion(bool backupEnabled, DbKind kind, const QString& host)
{
    if (!backupEnabled)
        return CloseQuestion::None;
    // For SQLite the host is not examined and no interfaces are listed.
    if (kind == DbKind::SQLite || isThisComputer(host, QSysInfo::machineHostName(), localAddresses()))
        return CloseQuestion::Backup;
    return CloseQuestion::Confirm;
}

// Mode "C" centres in the full client height, then subtracts the top panel: height 800, top 50 and
// a window 400 high give y = 150.
QRect placeChildRect(const ClientGeometry& client, const QRect& window, const QString& mode)
{
    // Integer division truncates toward zero, as the placement rule asks.
    if (mode == u"C")
        return QRect((client.width - window.width()) / 2, (client.height - window.height()) / 2 - client.top,
                     window.width(), window.height());
    // A window wider than the client area gets a negative x: widths 600 and 801 give -100.
    if (mode == u"L")
        return QRect((client.width - window.width()) / 2, 0, window.width(), window.height());
    if (mode == u"F")
        return QRect(0, 0, client.width, client.freeHeight);
    if (mode == u"LT")
        return QRect(0, 0, window.width(), window.height());
    return window;
}

} // namespace foundation
