/*
 * Checks how a typed server name is turned into an address by a SOAP look-up service, using a
 * small HTTP server on the local machine. A test starts the fake service, writes its host and port
 * to the settings, and then calls the resolver, which asks GetAccountName first and ReadIP after
 * that. The fake keeps the requests it received, so the tests can check the calls as well as the
 * resulting text, while a scripted prompter takes the messages meant for the user. Further tests
 * cover the building of the service address from the configured host and a proxy that takes its
 * address from the service description.
 */
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/server_address.h"
#include "tests/support/scripted_prompter.h"

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using foundation::ResolveServerAddress;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

// Written to the settings and also used to build and check the SOAP texts. It ends in a slash
// because an action is this text followed directly by the operation name.
const QString kNamespace = QStringLiteral("urn:test-lookup/");
const QString kCaption = QStringLiteral("提示：");
const QString kReadFailed = QStringLiteral("读取服务器IP失败！");

// One parsed request. The path keeps its query, so the request for the description can be told
// apart by its "?wsdl" ending.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// A local stand-in for the look-up service: answers every request completely read with the bytes the
// test's handler returns for it, then closes the connection.
class FakeService
{
public:
    using Handler = std::function<QByteArray(const HttpRequest&)>;

    // There is no thread behind this: requests are served only while the calling code runs an
    // event loop, as it must when it waits for the reply. Port 0 lets the system pick a free port,
    // so parallel test runs do not collide.
    explicit FakeService(Handler handler) : m_handler(std::move(handler))
    {
        // The slot captures this, so the object must stay where it was built; the connection ends
        // when m_server is destroyed.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
        m_listening = m_server.listen(QHostAddress::LocalHost, 0);
    }
    // A constructor cannot use the fatal gtest assertions, so it stores the result and the tests
    // assert on it.
    bool listening() const { return m_listening; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    const QList<HttpRequest>& requests() const { return m_requests; }

private:
    void accept()
    {
        // Takes the waiting connections until none is left and nextPendingConnection returns null.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A request can arrive in several pieces. The buffer belongs to the slot, so it lives
            // between reads and goes away with the connection.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (std::optional<HttpRequest> request = parse(*buffer)) {
                    // Recorded before the handler runs, so a request that gets a fault is counted
                    // too.
                    m_requests.append(*request);
                    socket->write(m_handler(*request));
                    // Closes only after the reply has been written out; an abort here could lose
                    // it.
                    socket->disconnectFromHost();
                }
            });
        }
    }

    // Works on all the bytes received so far. No result means that more have to come, and the
    // caller tries again with the longer buffer.
    static std::optional<HttpRequest> parse(const QByteArray& data)
    {
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        // Splitting at the line feed leaves a carriage return at the end of the lines; the
        // trimming below removes it.
        const QList<QByteArray> lines = data.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        HttpRequest request;
        // value() gives an empty text for a missing part, so a short request line does not index
        // out of range.
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A request without this header, such as a GET, counts as having no body and is complete
        // once its head is.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank-line separator. With headEnd at 200 and a length of 50, the request
        // is complete from 254 bytes on.
        if (data.size() < headEnd + 4 + length)
            return std::nullopt;
        request.body = data.mid(headEnd + 4, length);
        return request;
    }

    QTcpServer m_server;
    Handler m_handler;
    bool m_listening = false;
    QList<HttpRequest> m_requests;
};

QByteArray httpReply(int status, const QByteArray& body)
{
    // Any status but 200 gets the one other reason text; the tests here use 200 and 500.
    const QByteArray reason = status == 200 ? "OK" : "Internal Server Error";
    // The length is counted in bytes, so the body must already be encoded when it arrives here;
    // counting characters would be wrong for Chinese text.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Wraps a result as the service would: for ReadIP the text sits in ReadIPResult inside
// ReadIPResponse.
QByteArray soapReply(const QString& operation, const QString& result)
{
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<%1Response xmlns=\"%2\"><%1Result>%3</%1Result></%1Response>"
                       "</soap:Body></soap:Envelope>")
            .arg(operation, kNamespace, result.toHtmlEscaped());
    return httpReply(200, xml.toUtf8());
}

// A fault travels with status 500, as SOAP 1.1 over HTTP prescribes.
QByteArray soapFault()
{
    return httpReply(500, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault>"
                          "</soap:Body></soap:Envelope>");
}

// Takes the name out of the quoted header: "urn:test-lookup/ReadIP" in its quotes gives ReadIP. A
// missing quote or another namespace gives an empty text, which knownAccount answers with a fault.
QString operationOf(const HttpRequest& request)
{
    const QByteArray action = request.headers.value("soapaction");
    const QByteArray prefix = '"' + kNamespace.toUtf8();
    if (!action.startsWith(prefix) || !action.endsWith('"'))
        return QString();
    return QString::fromUtf8(action.mid(prefix.size(), action.size() - prefix.size() - 1));
}

// A service that knows one account and answers ReadIP with `address`.
QByteArray knownAccount(const HttpRequest& request, const QString& address)
{
    const QString operation = operationOf(request);
    // The part before the bar is the verdict and the part after it a text. Here the account is
    // accepted; the refusal test sends "error" in the same place.
    if (operation == u"GetAccountName")
        return soapReply(operation, QStringLiteral("ok|一号店"));
    if (operation == u"ReadIP")
        return soapReply(operation, address);
    return soapFault();
}

// The operation element of a request envelope with its one argument, or empty texts when the envelope
// is not the SOAP 1.1 document form.
std::pair<QString, QString> operationAndAccount(const QByteArray& envelope)
{
    // Goes down one level at a time and takes the first child element each time, so an envelope
    // with anything before its Body is rejected as well.
    QXmlStreamReader reader(envelope);
    const QString soapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    if (!reader.readNextStartElement() || reader.name() != u"Envelope" || reader.namespaceUri() != soapNs)
        return {};
    if (!reader.readNextStartElement() || reader.name() != u"Body" || reader.namespaceUri() != soapNs)
        return {};
    if (!reader.readNextStartElement() || reader.namespaceUri() != kNamespace)
        return {};
    const QString operation = reader.name().toString();
    if (!reader.readNextStartElement() || reader.name() != u"account" || reader.namespaceUri() != kNamespace)
        return {};
    // The reader resolves entities, so an account with "&" compares equal to the typed one only if
    // the sender escaped it.
    return {operation, reader.readElementText()};
}

// Gives a test its own program folder, the service namespace in its settings and a scripted
// prompter. A message that no test expects is therefore reported as a failure instead of opening a
// dialog.
class ResolveServerAddressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Set before the settings are touched, so that they belong to the temporary program
        // folder.
        foundation::ProgramFolder::setPath(m_folder.path());
        foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("IpWaiterNamespace"), kNamespace);
    }
    void TearDown() override { foundation::ProgramFolder::setPath({}); }

    // Called once the fake service is listening, since its port is not known earlier.
    static void configureHost(const QString& host)
    {
        foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("IpWaiterHost"), host);
    }

    QTemporaryDir m_folder;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter because it needs it built, and is therefore destroyed first: the
    // earlier prompter is back before the script goes away and reports unused entries.
    ScopedPrompter m_installed{m_prompter};
};

// The text as typed, the account name that must reach the service, and the text expected
// afterwards.
struct LookUpCase
{
    QString typed;
    QString account;
    QString resolved;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be shown as raw
// bytes.
void PrintTo(const LookUpCase& c, std::ostream* os)
{
    *os << '"' << c.typed.toStdString() << '"';
}

class ResolveServerAddressLookUp : public ResolveServerAddressTest, public testing::WithParamInterface<LookUpCase>
{
};

TEST_P(ResolveServerAddressLookUp, ReplacesTheAccountByItsAddressKeepingThePort)
{
    FakeService service([](const HttpRequest& r) { return knownAccount(r, QStringLiteral("10.8.0.7")); });
    ASSERT_TRUE(service.listening());
    configureHost(service.host());

    QString server = GetParam().typed;
    // False tells the caller to carry on with the changed text; the refusal and failure tests
    // below get true, which means stop.
    EXPECT_FALSE(ResolveServerAddress(server));
    EXPECT_EQ(server, GetParam().resolved);
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // One call checks the account and one reads its address. The count is fatal because the loop
    // below indexes both.
    ASSERT_EQ(service.requests().size(), 2);
    const QStringList operations{QStringLiteral("GetAccountName"), QStringLiteral("ReadIP")};
    for (qsizetype i = 0; i < 2; ++i) {
        const HttpRequest& request = service.requests()[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/WebService/IpWaiterWebService.asmx");
        EXPECT_EQ(request.headers.value("content-type"), "text/xml; charset=utf-8");
        EXPECT_EQ(operationOf(request), operations[i]);
        EXPECT_EQ(operationAndAccount(request.body), std::make_pair(operations[i], GetParam().account));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, ResolveServerAddressLookUp,
    testing::Values(LookUpCase{QStringLiteral("  shop1.vantrel.cn,1433 "), QStringLiteral("shop1.vantrel.cn"),
                               QStringLiteral("10.8.0.7,1433")},
                    LookUpCase{QStringLiteral("东区&1.pinowelta.com"), QStringLiteral("东区&1.pinowelta.com"),
                               QStringLiteral("10.8.0.7")},
                    LookUpCase{QStringLiteral("a.dremvok.net,1433,x"), QStringLiteral("a.dremvok.net"),
                               QStringLiteral("10.8.0.7,1433,x")}));

TEST_F(ResolveServerAddressTest, AnAccountTheServiceRefusesShowsItsTextAndStops)
{
    FakeService service([](const HttpRequest& r) {
        return soapReply(operationOf(r), QStringLiteral("error|该账号已停用，请联系服务商"));
    });
    ASSERT_TRUE(service.listening());
    configureHost(service.host());
    // The user sees the part after the bar, with an exclamation mark that the reply itself does
    // not contain.
    m_prompter.expectMessage(kCaption, QStringLiteral("该账号已停用，请联系服务商!"));

    QString server = QStringLiteral(" shop1.vantrel.cn,1433");
    EXPECT_TRUE(ResolveServerAddress(server));
    // The blank in front is gone even though the look-up was refused, but the account name is not
    // replaced.
    EXPECT_EQ(server, QStringLiteral("shop1.vantrel.cn,1433"));
    EXPECT_EQ(service.requests().size(), 1); // no ReadIP after a refusal
}

// The order matters: PrintTo uses the value as an index into its table of names, so a new entry
// has to go into both at the same place.
enum class Breakdown { FaultOnFirstCall, EmptyReply, NotSoap, FaultOnReadIP, Unreachable };

void PrintTo(Breakdown b, std::ostream* os)
{
    const char* names[] = {"FaultOnFirstCall", "EmptyReply", "NotSoap", "FaultOnReadIP", "Unreachable"};
    *os << names[static_cast<int>(b)];
}

class ResolveServerAddressFailure : public ResolveServerAddressTest, public testing::WithParamInterface<Breakdown>
{
};

TEST_P(ResolveServerAddressFailure, ReportsThatTheAddressCouldNotBeReadAndStops)
{
    const Breakdown breakdown = GetParam();
    FakeService service([breakdown](const HttpRequest& r) -> QByteArray {
        switch (breakdown) {
        case Breakdown::EmptyReply:
            return httpReply(200, QByteArray());
        case Breakdown::NotSoap:
            return httpReply(200, "<html><body>maintenance</body></html>");
        case Breakdown::FaultOnReadIP:
            // The first call is answered normally so that the second one is reached. The empty
            // address is never sent, because ReadIP gets the fault.
            return operationOf(r) == u"ReadIP" ? soapFault() : knownAccount(r, QString());
        // Covers FaultOnFirstCall. Unreachable lands here as well, but its requests go to another
        // port and do not arrive.
        default:
            return soapFault();
        }
    });
    ASSERT_TRUE(service.listening());
    QString host = service.host();
    if (breakdown == Breakdown::Unreachable) {
        // A port nobody listens on any more.
        QTcpServer closed;
        // Listening briefly yields a port number that was free. The server closes at the end of
        // this block, so a connection to that port is then refused.
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    }
    configureHost(host);
    // The five breakdowns share one message, and the typed text must survive unchanged, without a
    // half-finished replacement.
    m_prompter.expectMessage(kCaption, kReadFailed);

    QString server = QStringLiteral("shop1.vantrel.cn,1433");
    EXPECT_TRUE(ResolveServerAddress(server));
    EXPECT_EQ(server, QStringLiteral("shop1.vantrel.cn,1433"));
}

INSTANTIATE_TEST_SUITE_P(Breakdowns, ResolveServerAddressFailure,
                         testing::Values(Breakdown::FaultOnFirstCall, Breakdown::EmptyReply, Breakdown::NotSoap,
                                         Breakdown::FaultOnReadIP, Breakdown::Unreachable));

TEST_F(ResolveServerAddressTest, TextsOutsideTheServiceDomainsOrWithoutServiceAreOnlyTrimmed)
{
    // A working service is kept ready on purpose: a look-up made by mistake would succeed and show
    // up in its requests.
    FakeService service([](const HttpRequest& r) { return knownAccount(r, QStringLiteral("10.8.0.7")); });
    ASSERT_TRUE(service.listening());
    configureHost(service.host());

    struct Case
    {
        QString typed;
        QString expected;
    };
    // An address, a plain machine name and a name whose domain differs only in letter case: none
    // of them may be looked up.
    const Case outside[] = {
        {QStringLiteral(" 192.168.1.20,1433 "), QStringLiteral("192.168.1.20,1433")},
        {QStringLiteral("SHOPSERVER"), QStringLiteral("SHOPSERVER")},
        {QStringLiteral("shop1.VANTREL.cn"), QStringLiteral("shop1.VANTREL.cn")}, // letter case counts
    };
    for (const Case& c : outside) {
        QString server = c.typed;
        EXPECT_FALSE(ResolveServerAddress(server)) << c.typed.toStdString();
        EXPECT_EQ(server, c.expected);
    }

    // An empty host switches the look-up off: the account name is used as it is.
    configureHost(QString());
    QString server = QStringLiteral(" shop1.vantrel.cn,1433");
    EXPECT_FALSE(ResolveServerAddress(server));
    EXPECT_EQ(server, QStringLiteral("shop1.vantrel.cn,1433"));

    // Checked at the end, so it covers the texts above as well as the account used with an empty
    // host.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// The host as configured and the full service address expected from it.
struct AddressCase
{
    QString host;
    QString address;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << '"' << c.host.toStdString() << '"';
}

class ServiceAddressTest : public ResolveServerAddressTest, public testing::WithParamInterface<AddressCase>
{
};

TEST_P(ServiceAddressTest, FollowsTheConfiguredHost)
{
    configureHost(GetParam().host);
    // Only the address is built here; no request is sent and no service runs.
    EXPECT_EQ(foundation::ipWaiterServiceAddress().toString(), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ServiceAddressTest,
    testing::Values(AddressCase{QString(), QString()},
                    AddressCase{QStringLiteral(" www.shop-host.cn "),
                                QStringLiteral("http://www.shop-host.cn/WebService/IpWaiterWebService.asmx")},
                    AddressCase{QStringLiteral("https://www.shop-host.cn/"),
                                QStringLiteral("https://www.shop-host.cn/WebService/IpWaiterWebService.asmx")},
                    AddressCase{QStringLiteral("http://127.0.0.1:8080"),
                                QStringLiteral("http://127.0.0.1:8080/WebService/IpWaiterWebService.asmx")}));

TEST_F(ResolveServerAddressTest, AProxyBoundToTheDescriptionPostsToItsPortAddress)
{
    // Captured by reference because the address contains the port, which is known only after the
    // service has started. It is filled in below, before the first request can arrive.
    QString portUrl;
    FakeService service([&portUrl](const HttpRequest& r) -> QByteArray {
        if (r.method == "GET" && r.path == "/WebService/IpWaiterWebService.asmx?wsdl") {
            // Two wrong addresses stand before the right one: a port with the right name in
            // another service, and a port with another name in the right service. Both names have
            // to match, so taking the first address found would fail.
            const QString wsdl =
                QStringLiteral("<?xml version=\"1.0\"?>"
                               "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
                               " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                               "<wsdl:service name=\"Other\"><wsdl:port name=\"IpWaiterWebServiceSoap\">"
                               "<soap:address location=\"http://127.0.0.1:1/wrong.asmx\"/></wsdl:port></wsdl:service>"
                               "<wsdl:service name=\"IpWaiterWebService\">"
                               "<wsdl:port name=\"IpWaiterWebServiceSoap12\">"
                               "<soap:address location=\"http://127.0.0.1:1/wrong.asmx\"/></wsdl:port>"
                               "<wsdl:port name=\"IpWaiterWebServiceSoap\">"
                               "<soap:address location=\"%1\"/></wsdl:port></wsdl:service>"
                               "</wsdl:definitions>")
                    .arg(portUrl);
            return httpReply(200, wsdl.toUtf8());
        }
        // Operations work only at the port address from the description. A proxy that posted to
        // the configured service path would get a fault.
        return r.path == "/port.asmx" ? knownAccount(r, QStringLiteral("10.8.0.9")) : soapFault();
    });
    ASSERT_TRUE(service.listening());
    // Must come before the proxy is created, since the description is built from this text.
    portUrl = QStringLiteral("http://%1/port.asmx").arg(service.host());
    configureHost(service.host());

    const std::unique_ptr<foundation::IpWaiterWebServiceSoap> proxy = foundation::GetIpWaiterService(true);
    EXPECT_EQ(proxy->ReadIP(QStringLiteral("shop1.vantrel.cn")), QStringLiteral("10.8.0.9"));
    EXPECT_EQ(proxy->GetAccountName(QStringLiteral("shop1.vantrel.cn")), QStringLiteral("ok|一号店"));
    // One GET for the description and two POSTs for the operations make three; reading the
    // description for each call would make four.
    ASSERT_EQ(service.requests().size(), 3); // the description is read once
    EXPECT_EQ(service.requests()[1].path, "/port.asmx");
}

} // namespace
