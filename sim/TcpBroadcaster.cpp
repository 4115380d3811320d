/*
 * Sends the same bytes to all connected TCP clients and gathers what each one sends back. An
 * accepted socket is listed in m_clients and gets its own buffer in m_jobs; each chunk is reported
 * at once and also added to that buffer. When the client leaves, the buffer is taken out and
 * reported whole.
 */
#include "TcpBroadcaster.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

TcpBroadcaster::TcpBroadcaster(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpBroadcaster::accept);
}

TcpBroadcaster::~TcpBroadcaster()
{
    // The sockets are children of the server and are deleted after this object's own members, so
    // their handlers must no longer reach m_clients and m_jobs.
    for (QTcpSocket *client : std::as_const(m_clients))
        client->disconnect(this);
}

bool TcpBroadcaster::listen(quint16 port, const QHostAddress &address)
{
    return m_server->listen(address, port);
}

quint16 TcpBroadcaster::port() const
{
    return m_server->serverPort();
}

QString TcpBroadcaster::errorString() const
{
    return m_server->errorString();
}

void TcpBroadcaster::accept()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        m_clients.append(client);
        m_jobs.insert(client, {});
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            const QByteArray data = client->readAll();
            m_jobs[client].append(data);
            if (!data.isEmpty())
                emit received(data);
        });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            const QByteArray all = m_jobs.take(client) + client->readAll();
            m_clients.removeOne(client);
            client->deleteLater();
            emit clientDisconnected(all);
        });
        emit clientConnected();
    }
}

void TcpBroadcaster::send(const QByteArray &data)
{
    for (QTcpSocket *client : std::as_const(m_clients)) {
        if (client->state() == QAbstractSocket::ConnectedState)
            client->write(data);
    }
}

void TcpBroadcaster::disconnectClients()
{
    // abort() emits disconnected at once, and its handler removes the socket from m_clients, so
    // the loop walks a copy.
    const QList<QTcpSocket *> clients = m_clients;
    for (QTcpSocket *client : clients)
        client->abort();
}

void TcpBroadcaster::close()
{
    m_server->close();
    disconnectClients();
}

} // namespace sim
