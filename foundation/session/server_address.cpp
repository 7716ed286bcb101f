/*
 * A typed server name that belongs to the look-up service is turned into a real address by asking
 * a SOAP web service. `ResolveServerAddress` drives it: it builds a client, asks for the account
 * name, then for the address, and puts the answer into the caller's text. Each question passes
 * through `call`, which settles the endpoint, posts an envelope and parses the reply, blocking
 * until the reply is there. Failures below that level are logged and returned as nullopt; only
 * `ResolveServerAddress` speaks to the user.
 */
#include "foundation/session/server_address.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace foundation {

namespace {

Q_LOGGING_CATEGORY(lookUpLog, "foundation.serveraddress")

const QString kSoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString kWsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

// A look-up that stalls this long without a byte moving is given up; the window waits meanwhile.
constexpr int kTransferTimeoutMs = 30000;

// Holds copies of what callers need, because the network reply itself is deleted when `runRequest`
// returns.
struct HttpReply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body;
};

// Blocks until the reply is complete. User input is held back so that the waiting window cannot be used
// meanwhile, as if the call ran without an event loop.
HttpReply runRequest(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray* postBody)
{
    // A timeout aborts the request, which still emits `finished` and so ends the loop below.
    // Without it a silent server would block the program for good.
    request.setTransferTimeout(kTransferTimeoutMs);
    // A null `postBody` means GET. The caller of the network manager has to delete the reply,
    // hence the `unique_ptr`.
    std::unique_ptr<QNetworkReply> reply(postBody ? network.post(request, *postBody) : network.get(request));
    // A reply that is already finished will not emit `finished` again, and the loop would never
    // quit.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The body is read even after an error, since a SOAP fault arrives that way.
    return HttpReply{reply->error(), reply->errorString(), reply->readAll()};
}

QByteArray soapEnvelope(const QString& ns, const QString& operation, const QString& account)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    // Declared ahead of the first element so that Envelope and Body both use the `soap` prefix.
    writer.writeNamespace(kSoapEnvelopeNs, QStringLiteral("soap"));
    writer.writeStartElement(kSoapEnvelopeNs, QStringLiteral("Envelope"));
    writer.writeStartElement(kSoapEnvelopeNs, QStringLiteral("Body"));
    // The operation element carries the service namespace as its default, as document-style services expect.
    writer.writeStartElement(operation);
    // Has to follow the start of the operation element directly, before any child. The `account`
    // element then falls under this default namespace and needs no prefix.
    writer.writeDefaultNamespace(ns);
    writer.writeTextElement(ns, QStringLiteral("account"), account);
    // Closes the operation, Body and Envelope elements, which are all still open.
    writer.writeEndDocument();
    return xml;
}

// Without a value the call failed and `problem` says why. A value that is present may still be a
// null string, which counts as success.
struct SoapResult
{
    std::optional<QString> value;
    QString problem;
};

QString faultText(QXmlStreamReader& reader)
{
    // Expects the reader on the Fault element. This word is returned when the fault carries no
    // `faultstring`.
    QString text = QStringLiteral("fault");
    while (reader.readNextStartElement()) {
        if (reader.name() == u"faultstring")
            text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            reader.skipCurrentElement();
    }
    return text;
}

// Reads the text of <operation>Result inside <operation>Response of a SOAP 1.1 reply. A response without
// the result element stands for a null text, which the service sends for an empty one.
SoapResult readSoapResult(const QByteArray& xml, const QString& operation)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != u"Envelope" || reader.namespaceUri() != kSoapEnvelopeNs)
        return {std::nullopt, QStringLiteral("no SOAP envelope")};
    bool inBody = false;
    // Skips whatever precedes the Body, such as a Header. The loop also ends when the envelope
    // closes without one.
    while (!inBody && reader.readNextStartElement()) {
        if (reader.name() == u"Body" && reader.namespaceUri() == kSoapEnvelopeNs)
            inBody = true;
        else
            reader.skipCurrentElement();
    }
    if (!inBody || !reader.readNextStartElement())
        return {std::nullopt, QStringLiteral("empty SOAP body")};
    if (reader.name() == u"Fault" && reader.namespaceUri() == kSoapEnvelopeNs)
        return {std::nullopt, faultText(reader)};
    // Only the local name is compared, so a reply in another namespace than the configured one is
    // still accepted.
    if (reader.name() != QString(operation + QStringLiteral("Response")))
        return {std::nullopt, QStringLiteral("unexpected element ") + reader.name().toString()};
    const QString resultName = operation + QStringLiteral("Result");
    // Starts as a present but null text, the answer for a response without a result element. A
    // parse error found below overrides it.
    std::optional<QString> value = QString();
    while (reader.readNextStartElement()) {
        if (reader.name() == resultName) {
            // Child elements inside the result raise a reader error here, which the check after
            // the loop turns into a failure.
            value = reader.readElementText();
            break;
        }
        reader.skipCurrentElement();
    }
    if (reader.hasError())
        return {std::nullopt, reader.errorString()};
    return {value, QString()};
}

// The address of the port `IpWaiterWebServiceSoap` of the service `IpWaiterWebService` in a description.
std::optional<QUrl> portAddress(const QByteArray& xml)
{
    // The two flags record whether the reader is inside the wanted service and the wanted port, as
    // a description may list several ports with an address each.
    QXmlStreamReader reader(xml);
    bool inService = false;
    bool inPort = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Clearing the flags at the closing tags keeps an address in a later port or service from
        // matching.
        if (reader.isEndElement() && reader.namespaceUri() == kWsdlNs) {
            if (reader.name() == u"port")
                inPort = false;
            else if (reader.name() == u"service")
                inService = false;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.attributes().value(QStringLiteral("name"));
        if (reader.namespaceUri() == kWsdlNs && reader.name() == u"service")
            inService = name == u"IpWaiterWebService";
        else if (inService && reader.namespaceUri() == kWsdlNs && reader.name() == u"port")
            inPort = name == u"IpWaiterWebServiceSoap";
        else if (inPort && reader.namespaceUri() == kWsdlSoapNs && reader.name() == u"address")
            return QUrl(reader.attributes().value(QStringLiteral("location")).toString(), QUrl::StrictMode);
    }
    return std::nullopt;
}

bool isHttp(const QUrl& url)
{
    // `QUrl` stores the scheme in lower case, so the plain comparison also covers an address typed
    // in capitals.
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace

// Nothing is sent yet; an unusable address only shows as nullopt from the first call.
IpWaiterWebServiceSoap::IpWaiterWebServiceSoap(const QUrl& address, const QString& serviceNamespace,
                                               bool bindToDescription)
    : m_network(std::make_unique<QNetworkAccessManager>()), m_address(address), m_namespace(serviceNamespace),
      m_bindToDescription(bindToDescription)
{
}

IpWaiterWebServiceSoap::~IpWaiterWebServiceSoap() = default;

std::optional<QString> IpWaiterWebServiceSoap::GetAccountName(const QString& account)
{
    return call(QStringLiteral("GetAccountName"), account);
}

std::optional<QString> IpWaiterWebServiceSoap::ReadIP(const QString& account)
{
    return call(QStringLiteral("ReadIP"), account);
}

std::optional<QUrl> IpWaiterWebServiceSoap::endpoint()
{
    // Only a success is remembered. After a failure the next call tries again, including the fetch
    // of the description.
    if (m_endpoint)
        return m_endpoint;
    if (!isHttp(m_address)) {
        qCWarning(lookUpLog) << "no usable service address:" << m_address.toString();
        return std::nullopt;
    }
    if (!m_bindToDescription)
        return m_endpoint = m_address;

    QUrl descriptionUrl = m_address;
    // Replaces any query the address had, so a path ending in `.asmx` is requested as
    // `.asmx?wsdl`.
    descriptionUrl.setQuery(QStringLiteral("wsdl"));
    const HttpReply reply = runRequest(*m_network, QNetworkRequest(descriptionUrl), nullptr);
    if (reply.error != QNetworkReply::NoError) {
        qCWarning(lookUpLog) << "service description:" << reply.errorText;
        return std::nullopt;
    }
    const std::optional<QUrl> port = portAddress(reply.body);
    // A description fetched over HTTPS must not send the calls over plain HTTP.
    if (!port || !isHttp(*port) || (m_address.scheme() == u"https" && port->scheme() != u"https")) {
        qCWarning(lookUpLog) << "service description names no usable port address";
        return std::nullopt;
    }
    return m_endpoint = *port;
}

std::optional<QString> IpWaiterWebServiceSoap::call(const QString& operation, const QString& account)
{
    const std::optional<QUrl> url = endpoint();
    if (!url)
        return std::nullopt;
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // The header value is quoted, and namespace and operation are joined with nothing between
    // them. A configured namespace therefore has to bring its own trailing slash.
    request.setRawHeader(QByteArrayLiteral("SOAPAction"), '"' + QString(m_namespace + operation).toUtf8() + '"');
    const QByteArray body = soapEnvelope(m_namespace, operation, account);
    const HttpReply reply = runRequest(*m_network, request, &body);

    // A SOAP fault comes with an HTTP error status; its fault text says more than the status.
    const SoapResult result = readSoapResult(reply.body, operation);
    if (reply.error != QNetworkReply::NoError) {
        // With an empty body the parser could only report a missing envelope, which would add
        // nothing to the network error.
        qCWarning(lookUpLog) << operation << reply.errorText << (reply.body.isEmpty() ? QString() : result.problem);
        return std::nullopt;
    }
    // A null text is a present value and passes without a warning.
    if (!result.value)
        qCWarning(lookUpLog) << operation << result.problem;
    return result.value;
}

QString ipWaiterHost()
{
    // An empty host switches the look-up off: `ResolveServerAddress` then leaves the server text
    // alone apart from trimming it.
    return defaultIni().readString(QStringLiteral("Public"), QStringLiteral("IpWaiterHost")).trimmed();
}

QString ipWaiterNamespace()
{
    const QString ns = defaultIni().readString(QStringLiteral("Public"), QStringLiteral("IpWaiterNamespace"));
    return ns.isEmpty() ? QStringLiteral("http://tempuri.org/") : ns;
}

QUrl ipWaiterServiceAddress()
{
    QString host = ipWaiterHost();
    if (host.isEmpty())
        return {};
    QString scheme = QStringLiteral("http://");
    for (const QString& prefix : {QStringLiteral("https://"), QStringLiteral("http://")}) {
        if (host.startsWith(prefix, Qt::CaseInsensitive)) {
            scheme = prefix;
            host = host.mid(prefix.size());
            break;
        }
    }
    // The path appended below begins with a slash, so trailing ones would double it.
    while (host.endsWith(u'/'))
        host.chop(1);
    return QUrl(scheme + host + QStringLiteral("/WebService/IpWaiterWebService.asmx"), QUrl::StrictMode);
}

std::unique_ptr<IpWaiterWebServiceSoap> GetIpWaiterService(bool bindToDescription, const QString& address)
{
    // An address passed in takes precedence over the settings. With neither, the URL is empty and
    // the client refuses its calls.
    const QUrl url = address.isEmpty() ? ipWaiterServiceAddress() : QUrl(address, QUrl::StrictMode);
    return std::make_unique<IpWaiterWebServiceSoap>(url, ipWaiterNamespace(), bindToDescription);
}

// True means the look-up failed and the user has already been told, so the caller should stop.
// False means go on with `serverText`, whether it was replaced or needed no look-up.
bool ResolveServerAddress(QString& serverText)
{
    serverText = serverText.trimmed();
    // The match is case-sensitive and may lie anywhere in the text.
    const bool underServiceDomain = serverText.contains(QStringLiteral("vantrel")) ||
                                    serverText.contains(QStringLiteral("pinowelta")) ||
                                    serverText.contains(QStringLiteral("dremvok"));
    if (!underServiceDomain || ipWaiterHost().isEmpty())
        return false;

    // The comma stays with the port part: `name,1433` splits into `name` and `,1433`, and the port
    // can later be appended to the address as it is. Without a comma the port part is empty.
    const qsizetype comma = serverText.indexOf(u',');
    const QString account = comma < 0 ? serverText : serverText.left(comma);
    const QString portPart = comma < 0 ? QString() : serverText.mid(comma);

    const QString caption = QStringLiteral("提示：");
    // Calls go straight to the configured address, which saves fetching the service description
    // first.
    const std::unique_ptr<IpWaiterWebServiceSoap> service = GetIpWaiterService(false);
    const std::optional<QString> accountName = service->GetAccountName(account);
    if (!accountName) {
        prompter().message(caption, QStringLiteral("读取服务器IP失败！"));
        return true;
    }
    // The reply has the form code, bar, text. `error|expired` shows "expired!" and stops, while
    // any other code lets the look-up continue.
    const qsizetype bar = accountName->indexOf(u'|');
    const QString code = bar < 0 ? *accountName : accountName->left(bar);
    if (code == u"error") {
        const QString text = bar < 0 ? QString() : accountName->mid(bar + 1);
        prompter().message(caption, text + u'!');
        return true;
    }
    // The address is requested only after the service has not refused the account.
    const std::optional<QString> address = service->ReadIP(account);
    if (!address) {
        prompter().message(caption, QStringLiteral("读取服务器IP失败！"));
        return true;
    }
    // The only place where the server name is replaced; after any failure above the user's own
    // entry is still there to correct.
    serverText = *address + portPart;
    return false;
}

} // namespace foundation
