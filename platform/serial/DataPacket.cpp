/*
 * Connects one byte source, a serial port or a client socket, to a PacketFramer and turns the
 * packets it cuts into signals. Attaching a source first detaches the previous one, so the framer
 * never mixes bytes of two attached sources. Opening and closing the source both reset the framer,
 * while format changes go through it and drop what it has buffered.
 */
#include "DataPacket.h"

#include "ClientSocket.h"
#include "SerialPort.h"

namespace serial {

DataPacket::DataPacket(QObject *parent)
    : QObject(parent)
{
}

void DataPacket::detach()
{
    // The stored handles cut just the links made here; connections others made to the same source
    // remain.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_port = nullptr;
    m_socket = nullptr;
    m_framer.reset();
}

void DataPacket::setPort(SerialPort *port)
{
    // Runs even for the same port, since a second set of connections would feed every byte twice.
    detach();
    m_port = port;
    if (!port)
        return;
    m_connections << connect(port, &SerialPort::dataReceived, this, &DataPacket::feed)
                  << connect(port, &SerialPort::closed, this, &DataPacket::reset)
                  << connect(port, &SerialPort::opened, this, &DataPacket::reset);
}

SerialPort *DataPacket::port() const
{
    return m_port;
}

void DataPacket::setSocket(ClientSocket *socket)
{
    detach();
    m_socket = socket;
    if (!socket)
        return;
    m_connections << connect(socket, &ClientSocket::dataReceived, this, &DataPacket::feed)
                  << connect(socket, &ClientSocket::disconnected, this, &DataPacket::reset)
                  << connect(socket, &ClientSocket::connected, this, &DataPacket::reset);
}

void DataPacket::setStartString(const QByteArray &start)
{
    // The format is copied, changed and set whole, so even setting an equal value drops the packet
    // in progress.
    PacketFormat format = m_framer.format();
    format.startString = start;
    m_framer.setFormat(format);
}

void DataPacket::setStopString(const QByteArray &stop)
{
    PacketFormat format = m_framer.format();
    format.stopString = stop;
    m_framer.setFormat(format);
}

void DataPacket::setIncludeStrings(bool include)
{
    PacketFormat format = m_framer.format();
    format.includeStrings = include;
    m_framer.setFormat(format);
}

void DataPacket::setMaxSize(int size)
{
    PacketFormat format = m_framer.format();
    format.maxSize = size;
    m_framer.setFormat(format);
}

void DataPacket::setDiscardNull(bool discard)
{
    PacketFormat format = m_framer.format();
    format.discardNull = discard;
    m_framer.setFormat(format);
}

void DataPacket::setFormat(const PacketFormat &format)
{
    m_framer.setFormat(format);
}

void DataPacket::feed(const QByteArray &data)
{
    // The list is complete before the first signal, so a slot that changes the format affects
    // later bytes, not packets already cut.
    const QList<QByteArray> packets = m_framer.feed(data);
    for (const QByteArray &bytes : packets) {
        emit packet(bytes);
        emit textPacket(QString::fromLatin1(bytes));
    }
}

void DataPacket::reset()
{
    m_framer.reset();
}

} // namespace serial
