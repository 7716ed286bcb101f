/*
 * Sends text messages through a web gateway that is addressed in one of two styles, and manages
 * the account held there. The settings are read from the settings file into one state that is kept
 * for the run and shared by the functions here; they build an address from it and hand it to
 * PostGatewayRequest, which waits for the reply and shows a failure itself. Notices of top-ups and
 * spending go through sendNotice, which decides whether to send, fills the template and calls
 * SendSMS. A changed account takes effect once LoadSMSSettings has run again.
 */
#include "members_counter/sms/sms_gateway.h"

#include "foundation/core/clock.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/security/md5.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "members_counter/sms/sms_text.h"
#include "purchasing_sales/member_service.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

// The requests are logged only when asked for; failures always.
Q_LOGGING_CATEGORY(lcSms, "korrin.sms", QtInfoMsg)

namespace members_counter {
namespace {

using foundation::MessageIcon;
using foundation::prompter;

const QString kSection = QStringLiteral("SMS");
const QString kNotice = QStringLiteral("提示：");
const QString kAuthenticationFailed = QStringLiteral("不好意思，验证失败!可能帐号或密码填写错误。");
const QString kMask = QStringLiteral("******");
constexpr int kDefaultTimeoutSeconds = 30;
// The most numbers put into one request: 250 recipients take three requests in style A and two in
// style B.
constexpr qsizetype kStyleAGroup = 100;
constexpr qsizetype kStyleBGroup = 200;

/// What the gateway holds for the run: the account as the requests send it, and the notices'
/// templates and send ways once a notice has loaded them.
struct GatewayState
{
    // Also true when the settings hold no account, so callers test userId as well.
    bool accountLoaded = false;
    QString userId;
    QString userName;
    // Needed only by masked, to find the password in a text; the requests send the field below.
    QString plainPassword;
    QString password; ///< as sent: the plain password (style A) or its MD5 digest (style B)
    int style = 0;
    QString endpoint;

    bool templatesLoaded = false;
    QString topUpTemplate;
    QString spendTemplate;
    int topUpWay = 0;
    int spendWay = 0;
};

// There is one state object, and LoadSMSSettings writes into it in place, so a reference taken
// before a reload shows the new values afterwards.
GatewayState& gateway()
{
    static GatewayState state;
    return state;
}

/// Secrets of a request under way besides the account's password (a new password being set).
QStringList& pendingSecrets()
{
    static QStringList secrets;
    return secrets;
}

void ensureAccount()
{
    if (!gateway().accountLoaded)
        LoadSMSSettings(false);
}

/// Every form in which a secret can stand in an address or an error text, masked.
QString masked(QString text)
{
    const GatewayState& g = gateway();
    QStringList secrets = pendingSecrets();
    secrets << g.plainPassword << g.password;
    QStringList forms;
    for (const QString& secret : std::as_const(secrets)) {
        // An empty secret must be left out: replacing an empty string would put the mask between
        // all characters of the text.
        if (secret.isEmpty())
            continue;
        forms << secret << QString::fromLatin1(EncodeGatewayValue(secret))
              << QString::fromLatin1(QUrl::toPercentEncoding(secret));
    }
    // Longer forms first, so that a form containing another is masked whole.
    std::sort(forms.begin(), forms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Letter case is ignored because the hex digits of a percent-encoded form can be written
    // either way.
    for (const QString& form : std::as_const(forms))
        text.replace(form, kMask, Qt::CaseInsensitive);
    return text;
}

int timeoutSeconds()
{
    // Zero or a negative number in the file falls back to the default, since the timer would
    // otherwise end the request at once.
    const int seconds = foundation::defaultIni().readInt(kSection, QStringLiteral("TimeOut"), kDefaultTimeoutSeconds);
    return seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

QByteArray encoded(const QString& value)
{
    return EncodeGatewayValue(value);
}

QByteArray joinedNumbers(const QStringList& numbers)
{
    // Each number is encoded by itself and the commas are added afterwards, so they stay plain
    // separators.
    QByteArrayList parts;
    for (const QString& number : numbers)
        parts << encoded(number);
    return parts.join(',');
}

void tell(const QString& text)
{
    prompter().message(kNotice, text);
}

void reportAccepted(int request, qsizetype numbers)
{
    // For 250 numbers in style A the clerk sees three messages, with 100, 100 and 50 numbers.
    tell(QStringLiteral("恭喜你第") + QString::number(request) + QStringLiteral("次成功发送") +
         QString::number(numbers) + QStringLiteral("条短信！"));
}

QString styleBCodeText(int code)
{
    static const char* const texts[] = {"验证失败",         "短信不足",
                                        "操作失败",         "非法字符",
                                        "内容过多",         "号码过多",
                                        "频率过快",         "号码内容空",
                                        "账号冻结",         "禁止频繁单条发送",
                                        "系统暂定发送",     "号码错误",
                                        "定时时间格式不对", "账号被锁，10分钟后登录"};
    // The table starts at code 101, so 103 reads the third text. The upper limit belongs to its 14
    // entries and must grow with them. Other codes give an empty text, as does a reply that is not
    // a number, which toInt turns into 0.
    if (code < 101 || code > 114)
        return {};
    return QString::fromUtf8(texts[code - 101]);
}

bool sendStyleA(const QStringList& numbers, const QString& text, const QString& sendTime)
{
    const GatewayState& g = gateway();
    QByteArray base = g.endpoint.toUtf8() + "/?CORPID=" + encoded(g.userId) + "&USERNAME=" + encoded(g.userName) +
                      "&PASSWORD=" + encoded(g.password) + "&CONTENT=" + encoded(text);
    // The time is added only when given; the reply decides acceptance in the same way with or
    // without it.
    if (!sendTime.isEmpty())
        base += "&sendtime=" + encoded(sendTime);
    int accepted = 0;
    // The groups go out one after another and the first refusal ends the loop. The groups before
    // it have been accepted by then, so false does not mean that nobody was sent the message, and
    // a repeat would reach those numbers twice.
    for (qsizetype start = 0; start < numbers.size(); start += kStyleAGroup) {
        const QStringList group = numbers.mid(start, kStyleAGroup);
        const QStringList fields =
            SplitGatewayReply(PostGatewayRequest(base + "&MOBILE=" + joinedNumbers(group), false), QLatin1Char(':'));
        // A failed request has already been reported by PostGatewayRequest, so nothing more is
        // said.
        if (fields.isEmpty())
            return false;
        // The first field is the verdict and the second the gateway's own wording; value(1) gives
        // an empty text when the reply has only one field.
        if (fields[0] != u"1") {
            tell(QStringLiteral("不好意思，") + fields.value(1));
            return false;
        }
        reportAccepted(++accepted, group.size());
    }
    return true;
}

bool sendStyleB(const QStringList& numbers, const QString& text, const QString& sendTime)
{
    const GatewayState& g = gateway();
    QByteArray base = g.endpoint.toUtf8() + "/tx/?uid=" + encoded(g.userId) + "&pwd=" + encoded(g.password) +
                      "&content=" + encoded(text);
    if (!sendTime.isEmpty())
        base += "&sendtime=" + encoded(sendTime);
    int accepted = 0;
    // Works as in style A, including the groups already accepted before a refusal, but with larger
    // groups.
    for (qsizetype start = 0; start < numbers.size(); start += kStyleBGroup) {
        const QStringList group = numbers.mid(start, kStyleBGroup);
        const QStringList fields =
            SplitGatewayReply(PostGatewayRequest(base + "&mobile=" + joinedNumbers(group), true), QLatin1Char('|'));
        if (fields.isEmpty())
            return false;
        // This style answers with a code, 100 for accepted, and the wording for a refusal comes
        // from the local table.
        if (fields[0] != u"100") {
            tell(QStringLiteral("不好意思，") + styleBCodeText(fields[0].toInt()));
            return false;
        }
        reportAccepted(++accepted, group.size());
    }
    return true;
}

/// The account id the account functions need; the settings window is offered when there is none.
bool haveAccountId()
{
    ensureAccount();
    if (gateway().userId.isEmpty())
        ShowSMSOptions();
    // ShowSMSOptions loads the settings again, so this sees an account that was entered a moment
    // ago.
    return !gateway().userId.isEmpty();
}

/// Style B's account query (`command` empty for the balance): the message of code 100 with the reply's
/// third field, or the authentication message; nothing for a reply of fewer than three fields.
void showStyleBCount(const QByteArray& command, const QString& before)
{
    const GatewayState& g = gateway();
    // The command is appended as it stands, so it has to bring its own leading "&".
    const QStringList fields = SplitGatewayReply(
        PostGatewayRequest(
            g.endpoint.toUtf8() + "/mm/?uid=" + encoded(g.userId) + "&pwd=" + encoded(g.password) + command, true),
        QLatin1Char('|'));
    if (fields.size() < 3)
        return;
    if (fields[0] == u"100")
        tell(before + fields[2] + QStringLiteral("条。"));
    else if (fields[0] == u"101")
        tell(kAuthenticationFailed);
}

bool validMobile(const QString& number)
{
    // Only length and prefix are tested, not whether the rest are digits. A number with a country
    // code in front fails on its length.
    return number.size() == 11 && (number.startsWith(u"13") || number.startsWith(u"15") || number.startsWith(u"18"));
}

/// The member's row as the account set holds it now (after the posting that triggered the notice);
/// the caller's row when it cannot be read again.
void readMember(const foundation::DataSet& given, foundation::DataSet& member)
{
    foundation::Database* db = foundation::dm().mainConnection();
    const QString code = given.value(0, QStringLiteral("BM")).toString();
    // Without a connection or a code the set stays empty, which tells the two helpers below to use
    // the caller's row.
    if (db && !code.isEmpty())
        member.open(*db, QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
}

QString memberText(const foundation::DataSet& given, const foundation::DataSet& member, const QString& field)
{
    // The choice is made for the whole row: a field that is empty in the fresh row stays empty and
    // is not filled from the caller's.
    return (member.rowCount() > 0 ? member : given).value(0, field).toString();
}

double memberNumber(const foundation::DataSet& given, const foundation::DataSet& member, const QString& field)
{
    return (member.rowCount() > 0 ? member : given).value(0, field).toDouble();
}

void sendNotice(NoticeKind kind, const foundation::DataSet& given, const QString& cardNumber, double amount,
                double points)
{
    GatewayState& g = gateway();
    // Only the first notice of a run reads the templates; later ones use the state.
    if (!g.templatesLoaded)
        LoadSMSSettings(true);
    const bool topUp = kind == NoticeKind::TopUp;
    const int way = topUp ? g.topUpWay : g.spendWay;
    // The row test guards the reads of row 0 that follow.
    if (way == static_cast<int>(SendWay::Never) || given.rowCount() == 0)
        return;
    const QString mobile = given.value(0, QStringLiteral("SJ")).toString();
    // Stands before the question, so the clerk is not asked about a message that could not be
    // sent. The notice is dropped without a word.
    if (!validMobile(mobile))
        return;
    if (way == static_cast<int>(SendWay::Ask) &&
        prompter().ask(kNotice, QStringLiteral("需要短信提示吗?"), foundation::Buttons::YesNo,
                       foundation::Answer::No) != foundation::Answer::Yes)
        return;
    const QString memberCode = given.value(0, QStringLiteral("BM")).toString();
    // A database error while the values are gathered is shown and leaves no text, so no
    // half-filled message goes out.
    const foundation::Result<QString> text = foundation::reportFailure(kNotice, [&] {
        foundation::DataSet member;
        readMember(given, member);
        NoticeValues values;
        values.memberName = memberText(given, member, QStringLiteral("MC"));
        values.memberSex = memberText(given, member, QStringLiteral("XB"));
        values.cardNumber = cardNumber;
        // A top-up comes without a card number, so the member's first card is looked up. If the
        // number is still empty after that, for either kind of notice, the member code takes its
        // place.
        if (topUp && foundation::dm().mainConnection())
            values.cardNumber = purchasing_sales::FirstCardOfMember(*foundation::dm().mainConnection(), memberCode);
        if (values.cardNumber.isEmpty())
            values.cardNumber = memberCode;
        values.businessTime = foundation::clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        values.cardBalance = memberNumber(given, member, QStringLiteral("CARD_YE"));
        values.companyShortName = foundation::dm().context().companyShortName;
        // Callers pass one amount for both fields; the kind handed to FillNoticeTemplate tells
        // which notice it belongs to.
        values.topUpAmount = amount;
        values.spendAmount = amount;
        values.points = points;
        values.totalPoints = memberNumber(given, member, QStringLiteral("LJJF"));
        values.remainingPoints = memberNumber(given, member, QStringLiteral("SYJF"));
        return FillNoticeTemplate(topUp ? g.topUpTemplate : g.spendTemplate, kind, values);
    });
    if (text)
        SendSMS({mobile}, *text);
}

// Lets the sales side send spend notices through its own interface, without depending on this
// module.
class GatewaySpendNotifier : public purchasing_sales::SpendNotifier
{
public:
    void SendSpendSMS(const foundation::DataSet& partner, const QString& cardNumber, double amount,
                      double points) override
    {
        // The namespace is needed: the bare name would find this method itself and recurse without
        // end.
        members_counter::SendSpendSMS(partner, cardNumber, amount, points);
    }
};

} // namespace

SmsSettings SmsSettings::read(const foundation::IniFile& ini)
{
    SmsSettings s;
    s.userId = ini.readString(kSection, QStringLiteral("UserId"));
    s.userName = ini.readString(kSection, QStringLiteral("UserName"));
    const QString stored = ini.readString(kSection, QStringLiteral("Pwd"));
    // Reading also accepts the older scrambled form, whereas write stores the protected one, so an
    // old entry is converted when the settings are next written.
    const std::optional<QString> password = foundation::unprotectSecret(stored, foundation::LegacyForm::Scrambled);
    if (!password)
        qCWarning(lcSms) << "the stored gateway password cannot be read; it counts as empty";
    // An unreadable password does not stop the other settings from loading.
    s.password = password.value_or(QString());
    s.providerType = ini.readInt(kSection, QStringLiteral("ProviderType"), 0);
    s.topUpTemplate = ini.readString(kSection, QStringLiteral("Content1"));
    s.spendTemplate = ini.readString(kSection, QStringLiteral("Content2"));
    s.topUpWay = ini.readInt(kSection, QStringLiteral("SendWay1"), 0);
    s.spendWay = ini.readInt(kSection, QStringLiteral("SendWay2"), 0);
    return s;
}

// Fills the ini object but does not call save, which is left to the caller.
void SmsSettings::write(foundation::IniFile& ini) const
{
    ini.writeString(kSection, QStringLiteral("UserId"), userId);
    ini.writeString(kSection, QStringLiteral("UserName"), userName);
    // The settings file serves every user of the program folder, so the folder's key protects it.
    ini.writeString(kSection, QStringLiteral("Pwd"),
                    foundation::protectSecret(password, foundation::SecretKey::ProgramFolder));
    ini.writeInt(kSection, QStringLiteral("ProviderType"), providerType);
    // A template of blanks becomes empty by trimming, and LoadSMSSettings treats an empty one as
    // no template.
    ini.writeString(kSection, QStringLiteral("Content1"), topUpTemplate.trimmed());
    ini.writeString(kSection, QStringLiteral("Content2"), spendTemplate.trimmed());
    ini.writeInt(kSection, QStringLiteral("SendWay1"), topUpWay);
    ini.writeInt(kSection, QStringLiteral("SendWay2"), spendWay);
}

QString gatewayEndpoint(int providerType)
{
    // Type 1 has an address of its own; the other values share AddressA.
    return foundation::defaultIni().readString(kSection, providerType == 1 ? QStringLiteral("AddressB")
                                                                           : QStringLiteral("AddressA"));
}

void ShowSMSOptions()
{
    // The dialog is looked up in the registry, so this code does not depend on the window. If none
    // is registered, only the reload below takes place.
    if (const SmsOptionsDialog* dialog = foundation::windowRegistry().service<SmsOptionsDialog>())
        (*dialog)();
    // Callers test the user id right after this returns, so the state must already hold what the
    // dialog saved.
    LoadSMSSettings(false);
}

void LoadSMSSettings(bool withTemplates)
{
    const SmsSettings s = SmsSettings::read(foundation::defaultIni());
    GatewayState& g = gateway();
    g.userId = s.userId;
    g.userName = s.userName;
    g.plainPassword = s.password;
    g.style = s.providerType;
    // Style B sends a digest in place of the password. It is made here once, so the request
    // builders need not tell the styles apart.
    g.password = s.providerType == 1 ? foundation::Md5Hex(s.password) : s.password;
    g.endpoint = gatewayEndpoint(s.providerType);
    g.accountLoaded = true;
    // An account reload ends here and leaves the loaded templates and send ways as they are.
    if (!withTemplates)
        return;
    g.topUpTemplate = s.topUpTemplate;
    g.spendTemplate = s.spendTemplate;
    // Without a template the stored way is ignored and 0 is used, as there would be no text to
    // send.
    g.topUpWay = s.topUpTemplate.isEmpty() ? 0 : s.topUpWay;
    g.spendWay = s.spendTemplate.isEmpty() ? 0 : s.spendWay;
    g.templatesLoaded = true;
}

void SendTopUpSMS(const foundation::DataSet& member, double total)
{
    // No card number and no points are passed; sendNotice finds the card itself.
    sendNotice(NoticeKind::TopUp, member, QString(), total, 0);
}

void SendSpendSMS(const foundation::DataSet& member, const QString& cardNumber, double amount, double points)
{
    sendNotice(NoticeKind::Spend, member, cardNumber, amount, points);
}

bool SendSMS(const QStringList& numbers, const QString& text, const QString& sendTime)
{
    ensureAccount();
    if (gateway().userId.isEmpty()) {
        ShowSMSOptions();
        // The window may have been closed without an account, so the id is tested a second time.
        if (gateway().userId.isEmpty())
            return false;
    }
    // An unknown style sends nothing and returns false without a message. With a known style an
    // empty list of numbers returns true, since the loops make no request.
    switch (gateway().style) {
    case 0:
        return sendStyleA(numbers, text, sendTime);
    case 1:
        return sendStyleB(numbers, text, sendTime);
    default:
        return false;
    }
}

void ShowSMSSentCount()
{
    if (!haveAccountId())
        return;
    // Style A has no query for this count, so the clerk is told so and no request is made.
    if (gateway().style == 0) {
        tell(QStringLiteral("不好意思，暂不支持该功能!"));
        return;
    }
    showStyleBCount("&cmd=send", QStringLiteral("到目前为止,您已发短信"));
}

void ShowSMSBalance()
{
    if (!haveAccountId())
        return;
    const GatewayState& g = gateway();
    if (g.style == 1) {
        showStyleBCount(QByteArray(), QStringLiteral("到目前为止,您还剩余短信"));
        return;
    }
    // Style A replies with the bare number, or "-5" when the authentication failed; trimming makes
    // the comparison reliable when line ends follow it.
    const QString reply =
        PostGatewayRequest(g.endpoint.toUtf8() + "/Balance.asp?CORPID=" + encoded(g.userId) +
                               "&USERNAME=" + encoded(g.userName) + "&PASSWORD=" + encoded(g.password),
                           false)
            .trimmed();
    // An empty reply is a failed request, already reported.
    if (reply.isEmpty())
        return;
    tell(reply == u"-5" ? kAuthenticationFailed
                        : QStringLiteral("到目前为止,您还剩余短信") + reply + QStringLiteral("条。"));
}

void ChangeSMSPassword()
{
    ensureAccount();
    if (gateway().userId.isEmpty())
        return;
    const std::optional<QString> typed =
        prompter().input(QStringLiteral("修改密码"), QStringLiteral("新密码："), QString(), true);
    // A cancelled dialog gives no value and ends here, which is different from an empty password
    // that was confirmed.
    if (!typed)
        return;
    const GatewayState& g = gateway();
    // Set before the request, so that the new password is masked in the log and in an error text
    // as well as the old one. It must stay until the reply has been handled.
    pendingSecrets() = {*typed};
    // Becomes true only on the gateway's confirmation; after a failed or refused request the
    // stored password stays in use.
    bool changed = false;
    if (g.style == 1) {
        const QStringList fields =
            SplitGatewayReply(PostGatewayRequest(g.endpoint.toUtf8() + "/pw/?uid=" + encoded(g.userId) +
                                                     "&pwd=" + encoded(g.password) + "&newpwd=" + encoded(*typed),
                                                 true),
                              QLatin1Char('|'));
        if (!fields.isEmpty()) {
            changed = fields[0] == u"100";
            if (changed)
                tell(QStringLiteral("修改密码成功!"));
            else if (fields[0] == u"101")
                tell(kAuthenticationFailed);
            else if (fields[0] == u"103")
                tell(QStringLiteral("请填写新密码!"));
        }
    } else {
        const QString reply =
            PostGatewayRequest(g.endpoint.toUtf8() + "/Upassword.asp?CORPID=" + encoded(g.userId) +
                                   "&USERNAME=" + encoded(g.userName) + "&PASSWORD=" + encoded(g.password) +
                                   "&NEWPASSWORD=" + encoded(*typed),
                               false)
                .trimmed();
        if (!reply.isEmpty()) {
            changed = reply == u"1";
            tell(changed          ? QStringLiteral("修改密码成功!")
                 : reply == u"-5" ? kAuthenticationFailed
                                  : QStringLiteral("请填写新密码!"));
        }
    }
    pendingSecrets().clear();
    if (changed) {
        // The gateway now knows only the new password: it replaces the stored one, or every later
        // request would fail its authentication.
        SmsSettings s = SmsSettings::read(foundation::defaultIni());
        s.password = *typed;
        foundation::IniFile& ini = foundation::defaultIni();
        // Writes this one key, so the other settings in the section are not touched.
        ini.writeString(kSection, QStringLiteral("Pwd"),
                        foundation::protectSecret(s.password, foundation::SecretKey::ProgramFolder));
        ini.save();
        // Puts the new password into the state, for style B as its digest, so the next request
        // already uses it.
        LoadSMSSettings(false);
    }
}

void CheckSMSLength(const QString& text)
{
    const QString report = SMSLengthReport(text);
    // An empty report means there is nothing to tell, and no window appears.
    if (!report.isEmpty())
        prompter().message(QStringLiteral("提示"), report);
}

QString PostGatewayRequest(const QByteArray& url, bool post)
{
    qCDebug(lcSms) << "gateway request" << masked(QString::fromLatin1(url));
    QNetworkAccessManager network;
    // The callers have percent-encoded the values already; fromEncoded takes them as they are, so
    // they are not encoded twice.
    QNetworkRequest request(QUrl::fromEncoded(url));
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // A post carries its values in the address too, and its body is empty. The reply is declared
    // after the manager, so it is destroyed first.
    std::unique_ptr<QNetworkReply> reply(post ? network.post(request, QByteArray()) : network.get(request));
    const int seconds = timeoutSeconds();
    bool timedOut = false;
    // For a reply that has already finished the signal would not come again, and the loop would
    // wait for the full timeout.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            // Set before the abort, because abort itself emits finished and leaves a cancel error.
            // The flag is what lets the message below name the timeout.
            timedOut = true;
            reply->abort();
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(seconds * 1000);
        // Keeps clicks and keys back while waiting, so the clerk cannot start a second send in the
        // middle of this one.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (timedOut || reply->error() != QNetworkReply::NoError) {
        const QString reason =
            masked(timedOut ? QStringLiteral("网关在%1秒内没有应答").arg(seconds) : reply->errorString());
        qCWarning(lcSms) << "gateway request failed:" << reason;
        prompter().message(kNotice, QStringLiteral("提交数据失败！原因：") + reason, MessageIcon::Warning);
        // The empty text is the sign of failure that callers test for; they add no message of
        // their own.
        return {};
    }
    return fromGbk(reply->readAll());
}

void resetSMSState()
{
    // Clears both loaded flags as well, so the next use reads the account and the templates from
    // the settings again.
    gateway() = GatewayState{};
    pendingSecrets().clear();
}

void registerSpendNotices()
{
    // The registry shares ownership of the notifier, so it lives on after this function returns.
    foundation::windowRegistry().registerService<purchasing_sales::SpendNotifier>(
        std::make_shared<GatewaySpendNotifier>());
}

} // namespace members_counter
