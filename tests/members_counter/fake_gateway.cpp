/*
 * Serves HTTP on a loopback port from a queue of scripted replies and keeps the complete requests
 * for the test. Each connection's socket feeds read, which collects bytes in a property of that
 * socket until the request is whole, then records it and sends the reply at the front of the
 * queue. Signals drive all of it, so the thread's event loop must run for anything to be answered.
 */
#include "tests/members_counter/fake_gateway.h"

#include "foundation/print/receipt_format.h"
#include "members_counter/sms/sms_text.h"

#include <QTcpSocket>

namespace testing_support {

FakeGateway::FakeGateway()
{
    // Port 0 lets the system pick a free one; endpoint() reports it.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString FakeGateway::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeGateway::reply(const QString& body, int status)
{
    // Encoded here so that Content-Length counts GBK bytes: two Chinese characters make four.
    m_replies.push_back({foundation::toGbk(body), status});
}

void FakeGateway::read(QTcpSocket* socket)
{
    // The whole request is gathered first: the head, then as many body bytes as it announces.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    qsizetype length = 0;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "content-type")
            request.contentType = value;
    }
    // The 4 is the blank line's length. An incomplete body waits for the next readyRead.
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    socket->setProperty("buffer", QByteArray());
    m_requests << request;
    // The request is already recorded, but the connection stays open without an answer, so the
    // client has to end its own wait.
    if (m_quiet)
        return;
    Reply reply{QByteArray(), 200};
    if (!m_replies.empty()) {
        reply = m_replies.front();
        m_replies.pop_front();
    }
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Not Found") +
                  "\r\nContent-Type: text/plain; charset=gbk\r\nContent-Length: " +
                  QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
    socket->disconnectFromHost();
}

QByteArray FakeGateway::rawQueryValue(const QByteArray& target, const QByteArray& key)
{
    const qsizetype query = target.indexOf('?');
    for (const QByteArray& item : target.mid(query + 1).split('&')) {
        if (item.startsWith(key + '='))
            return item.mid(key.size() + 1);
    }
    return {};
}

QString FakeGateway::queryValue(const QByteArray& target, const QByteArray& key)
{
    QByteArray raw = rawQueryValue(target, key);
    // Must precede the percent decoding, or a real plus sent as %2B would turn into a space.
    raw.replace('+', ' ');
    return members_counter::fromGbk(QByteArray::fromPercentEncoding(raw));
}

} // namespace testing_support
