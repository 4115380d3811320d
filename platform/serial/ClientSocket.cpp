#include "ClientSocket.h"

#include <QTcpSocket>
#include <QTimer>

namespace serial {

ClientSocket::ClientSocket(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_timer(new QTimer(this))
    , m_reconnectTimer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ClientSocket::onTimeout);
    // Each attempt is timed from the end of the last one, so a peer that refuses, never answers or
    // takes and drops every connection gets one attempt per interval, never a loop of them.
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ClientSocket::reconnect);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_timer->stop();
        m_reconnectTimer->stop();
        m_reconnecting = false;
        // A scale that loses power without closing the connection is found by keep-alive.
        m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_errorString.clear();
        emit connected();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        const QByteArray data = m_socket->readAll();
        if (!data.isEmpty())
            emit dataReceived(data);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ClientSocket::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, &ClientSocket::onDisconnected);
}

ClientSocket::~ClientSocket()
{
    // Stays raised, because abort() can signal a disconnection while the handlers are still
    // connected.
    m_closing = true;
    m_socket->abort();
}

void ClientSocket::open()
{
    // Also stops a timer left from an earlier attempt, which could otherwise abort this one.
    close();
    m_errorString.clear();
    if (m_connectTimeout > 0)
        m_timer->start(m_connectTimeout);
    m_socket->connectToHost(m_host, m_port);
}

void ClientSocket::close()
{
    m_timer->stop();
    m_reconnectTimer->stop();
    m_reconnecting = false;
    m_closing = true;
    m_socket->abort();
    m_closing = false;
}

bool ClientSocket::isActive() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool ClientSocket::isOpen() const
{
    const QAbstractSocket::SocketState state = m_socket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState
           || state == QAbstractSocket::ConnectedState;
}

void ClientSocket::setReconnectInterval(int msecs)
{
    m_reconnectInterval = msecs;
    if (msecs <= 0) {
        m_reconnectTimer->stop();
        m_reconnecting = false;
    }
}

qint64 ClientSocket::write(const QByteArray &data)
{
    // Data written while still connecting is refused with -1, not queued for later.
    if (!isActive()) {
        m_errorString = tr("Sem conexão com %1:%2").arg(m_host).arg(m_port);
        return -1;
    }
    return m_socket->write(data);
}

void ClientSocket::onError()
{
    if (m_closing)
        return;
    m_timer->stop();
    if (m_reconnecting) {
        attemptFailed();
        return;
    }
    m_errorString = m_socket->errorString();
    emit errorOccurred(m_errorString);
}

void ClientSocket::onDisconnected()
{
    m_timer->stop();
    if (m_closing)
        return;
    if (m_reconnectInterval > 0) {
        m_reconnecting = true;
        m_reconnectTimer->start(m_reconnectInterval);
    }
    emit disconnected();
}

void ClientSocket::onTimeout()
{
    if (isActive())
        return;
    m_closing = true;
    m_socket->abort();
    m_closing = false;
    if (m_reconnecting) {
        attemptFailed();
        return;
    }
    m_errorString = tr("Tempo esgotado na conexão com %1:%2").arg(m_host).arg(m_port);
    emit errorOccurred(m_errorString);
}

void ClientSocket::reconnect()
{
    if (!m_reconnecting)
        return;
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_closing = true;
        m_socket->abort();
        m_closing = false;
    }
    if (m_connectTimeout > 0)
        m_timer->start(m_connectTimeout);
    m_socket->connectToHost(m_host, m_port);
}

void ClientSocket::attemptFailed()
{
    // The owner heard of the loss once and hears of the return through connected(); the error
    // string keeps the loss.
    m_timer->stop();
    if (m_reconnecting)
        m_reconnectTimer->start(m_reconnectInterval);
}

} // namespace serial
