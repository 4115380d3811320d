#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace serial {

// How a byte stream is cut into packets. An empty start string means a packet starts at the first
// byte; an empty stop string together with a maximum size of 0 makes every chunk of received bytes
// one packet, as it arrived.
struct PacketFormat
{
    QByteArray startString;
    QByteArray stopString;
    // Packets carry the start and stop strings around their contents.
    bool includeStrings = false;
    // Without a stop string: the packet length. With one: the longest contents before the packet is
    // cut anyway. 0: no limit (bounded by PacketFramer::HardLimit).
    int maxSize = 0;
    // Null characters are removed from the stream before framing.
    bool discardNull = false;

    friend bool operator==(const PacketFormat &, const PacketFormat &) = default;
};

// Turns a byte stream into packets. Pure and synchronous: no event loop, no signals, so it can be
// fed from a port, a socket, a test table or a fuzzer alike.
//
// While no start string has been seen, bytes are skipped (only a tail that may begin the start
// string is kept). Once started, the contents grow until the stop string, or until maxSize
// bytes when there is no stop string; a start string that appears again inside the contents is
// part of them.
class PacketFramer
{
public:
    // Contents that grow past this without a stop string are cut into a packet, so a device that
    // never sends its stop string cannot make the buffer grow without end.
    static constexpr int HardLimit = 64 * 1024;

    PacketFramer() = default;
    explicit PacketFramer(PacketFormat format);

    const PacketFormat &format() const { return m_format; }
    // Changing the format drops what is buffered.
    void setFormat(const PacketFormat &format);

    // Feeds received bytes; returns the packets they completed, oldest first.
    QList<QByteArray> feed(QByteArrayView data);

    // Drops buffered bytes: the next packet starts afresh.
    void reset();

    // The contents of the packet in progress (without the start string), or, while waiting for a
    // start string, the received tail that may begin one.
    const QByteArray &pending() const { return m_buffer; }
    bool started() const { return m_started; }

private:
    void emitPacket(QList<QByteArray> &out, QByteArrayView contents, bool stopped);

    PacketFormat m_format;
    QByteArray m_buffer;
    bool m_started = false;
};

} // namespace serial
