#pragma once

#include "Reconnect.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace serial {

// A non-blocking TCP client. open() starts connecting and returns at once; the outcome arrives as
// connected() or errorOccurred() (refused, unknown host, or no answer within connectTimeout).
// An established connection that the peer closes or resets, or that keep-alive finds dead, ends
// in errorOccurred() followed by disconnected(), once; the client then connects to the same host
// and port again by itself, one attempt every reconnectInterval after the last one ended, quietly,
// until it is back (connected()) or is closed or opened by its owner. Nothing here waits.
class ClientSocket : public QObject
{
    Q_OBJECT

public:
    explicit ClientSocket(QObject *parent = nullptr);
    ~ClientSocket() override;

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    // How long a connection attempt may take before it is given up; 0 waits for the system's
    // own timeout. Default 5000 ms.
    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int msecs) { m_connectTimeout = msecs; }

    // Starts connecting to host:port, dropping any previous connection first.
    void open();
    // Drops the connection (no signal is emitted for a close asked by the caller).
    void close();
    // Connected now.
    bool isActive() const;
    // Connecting or connected.
    bool isOpen() const;
    // Waiting for a lost connection to come back.
    bool isReconnecting() const { return m_reconnecting; }
    // Milliseconds between attempts to reach a lost peer again; 0 does not try again.
    int reconnectInterval() const { return m_reconnectInterval; }
    void setReconnectInterval(int msecs);

    qint64 write(const QByteArray &data);

    QString errorString() const { return m_errorString; }

signals:
    void connected();
    void disconnected();
    void dataReceived(const QByteArray &data);
    void errorOccurred(const QString &message);

private:
    void onError();
    void onDisconnected();
    void onTimeout();
    void reconnect();
    void attemptFailed();

    QTcpSocket *m_socket;
    QTimer *m_timer;
    QTimer *m_reconnectTimer;
    QString m_host;
    quint16 m_port = 0;
    int m_connectTimeout = 5000;
    QString m_errorString;
    bool m_closing = false;
    bool m_reconnecting = false;
    int m_reconnectInterval = DefaultReconnectInterval;
};

} // namespace serial
