#pragma once
// A SQL Server account set may name its server by an account under one of the brand's service domains
// rather than by a network address; a SOAP look-up service on the brand's web host knows the account's
// current address. The service is configured in Default.ini and switched off while its host is empty.

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace foundation {

/// Proxy of the look-up service's SOAP 1.1 port `IpWaiterWebServiceSoap` (document style, UTF-8). Each
/// call blocks its caller: it waits in a local event loop, with user input held back, until the reply
/// arrives or the transfer stalls. A call yields nullopt on any failure (network, HTTP, fault, unreadable
/// reply); the reason goes to the warning log.
class IpWaiterWebServiceSoap
{
public:
    /// `address` is the service address; with `bindToDescription` the address of the port is taken from
    /// the service description (`address` + "?wsdl") at the first call instead.
    IpWaiterWebServiceSoap(const QUrl& address, const QString& serviceNamespace, bool bindToDescription);
    ~IpWaiterWebServiceSoap();
    IpWaiterWebServiceSoap(const IpWaiterWebServiceSoap&) = delete;
    IpWaiterWebServiceSoap& operator=(const IpWaiterWebServiceSoap&) = delete;

    /// code + "|" + text for the account.
    std::optional<QString> GetAccountName(const QString& account);
    /// The account's current address.
    std::optional<QString> ReadIP(const QString& account);

private:
    std::optional<QString> call(const QString& operation, const QString& account);
    std::optional<QUrl> endpoint();

    std::unique_ptr<QNetworkAccessManager> m_network;
    QUrl m_address;
    QString m_namespace;
    bool m_bindToDescription;
    std::optional<QUrl> m_endpoint;
};

/// The brand's web host of the look-up service as configured (`IpWaiterHost` of section `Public`),
/// trimmed; empty when no service is configured. It may start with "https://" (or "http://").
QString ipWaiterHost();
/// The service namespace URI (`IpWaiterNamespace` of section `Public`, default "http://tempuri.org/").
QString ipWaiterNamespace();
/// The service address: the web host (plain HTTP unless it starts with "https://") followed by
/// "/WebService/IpWaiterWebService.asmx". Empty when no service is configured; invalid when the setting
/// is not a usable host.
QUrl ipWaiterServiceAddress();

/// A proxy of the look-up service at `address`, or at the configured service address when `address` is
/// empty. The proxy lives as long as the caller holds it.
std::unique_ptr<IpWaiterWebServiceSoap> GetIpWaiterService(bool bindToDescription = false,
                                                           const QString& address = QString());

/// Trims the server text (writing it back) and, when it names an account under one of the service
/// domains, replaces the account by its current address, keeping a ",port" suffix. Returns true when the
/// caller must not connect: the service refused the account or could not be asked (the reason has been
/// shown). Returns false, leaving the trimmed text, when no look-up is needed or no service is configured.
bool ResolveServerAddress(QString& serverText);

} // namespace foundation
