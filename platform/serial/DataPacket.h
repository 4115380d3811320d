#pragma once

#include "PacketFramer.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace serial {

class SerialPort;
class ClientSocket;

// The packet component: frames the bytes of an attached port (or bytes fed to it) with a
// PacketFramer and emits one signal per packet.
class DataPacket : public QObject
{
    Q_OBJECT

public:
    explicit DataPacket(QObject *parent = nullptr);

    // Follows the port's received bytes; a port replaces the previous one, nullptr detaches.
    // Closing the port drops a packet in progress.
    void setPort(SerialPort *port);
    SerialPort *port() const;
    // Follows a client socket's received bytes instead of a serial port.
    void setSocket(ClientSocket *socket);

    QByteArray startString() const { return m_framer.format().startString; }
    void setStartString(const QByteArray &start);
    QByteArray stopString() const { return m_framer.format().stopString; }
    void setStopString(const QByteArray &stop);
    bool includeStrings() const { return m_framer.format().includeStrings; }
    void setIncludeStrings(bool include);
    int maxSize() const { return m_framer.format().maxSize; }
    void setMaxSize(int size);
    bool discardNull() const { return m_framer.format().discardNull; }
    void setDiscardNull(bool discard);

    PacketFormat format() const { return m_framer.format(); }
    void setFormat(const PacketFormat &format);

    // Frames bytes as if the port had received them.
    void feed(const QByteArray &data);
    // Drops the packet in progress.
    void reset();

signals:
    // One complete packet, as bytes and as Latin-1 text (devices speak single-byte text).
    void packet(const QByteArray &data);
    void textPacket(const QString &text);

private:
    void detach();

    PacketFramer m_framer;
    QPointer<SerialPort> m_port;
    QPointer<ClientSocket> m_socket;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace serial
