#pragma once
// A local stand-in for the SMS gateway: an HTTP responder on the loopback address that records each
// request and answers it with the next scripted reply (an empty body when none is left), or never
// answers once told to stay quiet. It runs on the test's thread, inside the request's own wait.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <deque>

class QTcpSocket;

namespace testing_support {

class FakeGateway : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; ///< path and query as sent
        QByteArray contentType;
        QByteArray body;
    };

    FakeGateway();

    bool listening() const { return m_server.isListening(); }
    /// "http://127.0.0.1:<port>".
    QString endpoint() const;
    /// The next reply: the body in the Chinese code page, with its HTTP status.
    void reply(const QString& body, int status = 200);
    /// From now on requests get no answer.
    void stayQuiet() { m_quiet = true; }
    const QList<Request>& requests() const { return m_requests; }

    /// The value of a query item of a request target, its escapes undone and read as GBK.
    static QString queryValue(const QByteArray& target, const QByteArray& key);
    /// The raw (still encoded) value of a query item.
    static QByteArray rawQueryValue(const QByteArray& target, const QByteArray& key);

private:
    void read(QTcpSocket* socket);

    struct Reply
    {
        QByteArray body;
        int status;
    };
    QTcpServer m_server;
    std::deque<Reply> m_replies;
    QList<Request> m_requests;
    bool m_quiet = false;
};

} // namespace testing_support
