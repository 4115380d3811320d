#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace sim {

// A TCP server that sends the same bytes to every connected client (a network scale) and reports
// what clients send (commands, print jobs).
class TcpBroadcaster : public QObject
{
    Q_OBJECT

public:
    explicit TcpBroadcaster(QObject *parent = nullptr);
    ~TcpBroadcaster() override;

    // Port 0 picks a free port; see port().
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;
    QString errorString() const;
    int clientCount() const { return int(m_clients.size()); }

    void send(const QByteArray &data);
    // Drops every client (the simulated device is unplugged).
    void disconnectClients();
    // Drops every client and stops listening (the device is switched off); listen() starts it again.
    void close();

signals:
    void clientConnected();
    // A client closed its connection; data holds everything it sent on that connection.
    void clientDisconnected(const QByteArray &data);
    void received(const QByteArray &data);

private:
    void accept();

    QTcpServer *m_server;
    QList<QTcpSocket *> m_clients;
    QHash<QTcpSocket *, QByteArray> m_jobs;
};

} // namespace sim
