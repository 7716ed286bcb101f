#pragma once
// The SMS gateway: the one place where gateway requests are built and replies read, for both gateway
// styles ("A类" GET requests, "B类" POST requests with an MD5 password). It sends the member notices
// after the approvals that trigger them, the bulk messages, and runs the account functions. The
// account and the notice templates are settings of section `SMS` of Default.ini; the password is kept
// there protected (never in the clear), and never logged or shown: addresses in the log and in failure
// messages carry it masked. Requests block the window for at most the time-out (`TimeOut`, seconds,
// default 30).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace foundation {
class DataSet;
class IniFile;
} // namespace foundation

namespace members_counter {

/// The send way of a notice (`SendWay1`, `SendWay2`).
enum class SendWay { Never = 0, Direct = 1, Ask = 2 };

/// The keys of section `SMS`, as the settings window edits them.
struct SmsSettings
{
    QString userId;        ///< `UserId` ("企业ID号：")
    QString userName;      ///< `UserName` ("账号："), style A only
    QString password;      ///< `Pwd` in the clear; stored protected
    int providerType = 0;  ///< `ProviderType`: 0 style A, 1 style B
    QString topUpTemplate; ///< `Content1`
    QString spendTemplate; ///< `Content2`
    int topUpWay = 0;      ///< `SendWay1`
    int spendWay = 0;      ///< `SendWay2`

    /// Reads the keys; a password that cannot be unprotected reads as empty (with a warning in the log).
    static SmsSettings read(const foundation::IniFile& ini);
    /// Writes every key back, the templates trimmed and the password protected (the file is not saved).
    void write(foundation::IniFile& ini) const;
};

/// The gateway address of a style: `AddressA` or `AddressB` of section `SMS` (style A's includes its
/// port 8099); empty until set.
QString gatewayEndpoint(int providerType);

/// Shows the settings window through the registered `SmsOptionsDialog`, then reloads the account
/// settings (not the templates). Without a registered window it only reloads.
void ShowSMSOptions();
/// The settings window as the windows library registers it in the window registry.
using SmsOptionsDialog = std::function<void()>;

/// Reads the account (and with `withTemplates` the templates and send ways, a send way with an empty
/// template counting as off) into the gateway state of the run.
void LoadSMSSettings(bool withTemplates);

/// The top-up notice of an approved top-up: `member` holds the member's `BM_WLDW` row (row 0), `total`
/// the top-up total `HJ`. The member's balances are read again from the account set, so the notice
/// shows them after the top-up. Nothing is thrown; failures are shown.
void SendTopUpSMS(const foundation::DataSet& member, double total);

/// The consumption notice of an approved sale to a member: the card entered for the sale or empty,
/// the document's amount `ZJE` and points `BCJF`. As SendTopUpSMS.
void SendSpendSMS(const foundation::DataSet& member, const QString& cardNumber, double amount, double points);

/// Sends `text` to the numbers (at `sendTime`, "yyyy-MM-dd hh:mm:ss", when given); true when every
/// request was accepted. Without an account id the settings window is offered first.
bool SendSMS(const QStringList& numbers, const QString& text, const QString& sendTime = {});

/// The account functions of the bulk SMS window.
void ShowSMSSentCount();
void ShowSMSBalance();
void ChangeSMSPassword();
/// Shows the length report of a message (see SMSLengthReport); nothing for an empty text.
void CheckSMSLength(const QString& text);

/// One gateway request to an address already encoded: a GET, or a POST with an empty form. The
/// reply body as text; empty after a transport error or a time-out, which is shown ("提交数据失败！原因："
/// and the reason, the password masked).
QString PostGatewayRequest(const QByteArray& url, bool post);

/// Forgets the gateway state, so that the next use reads the settings again (a new run, tests).
void resetSMSState();

/// Installs the consumption notice as the sales documents' spend notifier (a service of the window
/// registry).
void registerSpendNotices();

} // namespace members_counter
