/*
 * Cuts a byte stream into packets with a small state machine that keeps its place between calls.
 * Until m_started is set, m_buffer holds a possible beginning of the start string; afterwards it
 * holds the contents so far. Each pass of feed() either finishes one packet and hands the leftover
 * bytes to the next pass, or keeps what it has and waits for more.
 */
#include "PacketFramer.h"

#include <algorithm>

namespace serial {

PacketFramer::PacketFramer(PacketFormat format)
    : m_format(std::move(format))
{
}

void PacketFramer::setFormat(const PacketFormat &format)
{
    m_format = format;
    // Buffered bytes were matched against the old strings and cannot be carried over.
    reset();
}

void PacketFramer::reset()
{
    m_buffer.clear();
    m_started = false;
}

// Copies the contents, because callers pass a view of m_buffer and clear it afterwards. With
// strings "<" and ">" included, contents 12 give "<12>" when stopped but "<12" when cut by the
// limit.
void PacketFramer::emitPacket(QList<QByteArray> &out, QByteArrayView contents, bool stopped)
{
    if (!m_format.includeStrings) {
        out.append(contents.toByteArray());
        return;
    }
    QByteArray packet;
    packet.reserve(m_format.startString.size() + contents.size() + m_format.stopString.size());
    packet.append(m_format.startString);
    packet.append(contents);
    if (stopped)
        packet.append(m_format.stopString);
    out.append(packet);
}

// The length of the longest tail of data that is a proper beginning of pattern.
static qsizetype partialPrefixLength(const QByteArray &data, const QByteArray &pattern)
{
    // Starts one byte short of the pattern, as the caller has already ruled out a full match. For
    // pattern "ABC" and data "xxAB", n = 2 matches and "AB" is kept.
    for (qsizetype n = std::min(data.size(), pattern.size() - 1); n > 0; --n) {
        if (QByteArrayView(data).last(n) == QByteArrayView(pattern).first(n))
            return n;
    }
    return 0;
}

QList<QByteArray> PacketFramer::feed(QByteArrayView data)
{
    QList<QByteArray> packets;
    if (data.isEmpty())
        return packets;
    QByteArray input;
    // Nulls go before any matching, so they don't count towards maxSize, and a start or stop
    // string containing one can't match.
    if (m_format.discardNull) {
        input.reserve(data.size());
        for (char c : data) {
            if (c != '\0')
                input.append(c);
        }
    } else {
        input = data.toByteArray();
    }
    if (input.isEmpty())
        return packets;

    const QByteArray &start = m_format.startString;
    const QByteArray &stop = m_format.stopString;
    const qsizetype limit = m_format.maxSize > 0 ? std::min<qsizetype>(m_format.maxSize, HardLimit)
                                                 : HardLimit;

    while (true) {
        if (!m_started) {
            if (start.isEmpty()) {
                m_started = true;
                m_buffer.clear();
            } else {
                // Search the kept tail and the new bytes together: the start string may be split.
                m_buffer.append(input);
                input.clear();
                const qsizetype at = m_buffer.indexOf(start);
                if (at < 0) {
                    m_buffer = m_buffer.right(partialPrefixLength(m_buffer, start));
                    break;
                }
                input = m_buffer.mid(at + start.size());
                m_buffer.clear();
                m_started = true;
            }
        }

        // A start string that ended the chunk leaves m_started set, so the next chunk becomes the
        // contents.
        if (input.isEmpty() && (stop.isEmpty() && m_format.maxSize <= 0))
            break; // a chunk packet needs bytes

        if (!stop.isEmpty()) {
            // The stop string may straddle the old contents and the new bytes.
            const qsizetype from = std::max<qsizetype>(0, m_buffer.size() - stop.size() + 1);
            m_buffer.append(input);
            input.clear();
            const qsizetype at = m_buffer.indexOf(stop, from);
            // Contents of exactly limit bytes still count as stopped. Two stop strings in a row,
            // with no start string set, give an empty packet.
            if (at >= 0 && at <= limit) {
                emitPacket(packets, QByteArrayView(m_buffer).first(at), true);
                // With limit 4 and stop "##", "ABCD#" waits because the stop may still complete,
                // while "ABCDEF" is cut to "ABCD" and "EF" goes round again.
                input = m_buffer.mid(at + stop.size());
            } else if (m_buffer.size() >= limit + stop.size()) {
                emitPacket(packets, QByteArrayView(m_buffer).first(limit), false);
                input = m_buffer.mid(limit);
            } else {
                break;
            }
        } else if (m_format.maxSize > 0) {
            m_buffer.append(input);
            input.clear();
            // With maxSize 4 and no start string, "ABCDEFGHIJ" gives "ABCD" and "EFGH", and "IJ"
            // waits here.
            if (m_buffer.size() < limit)
                break;
            emitPacket(packets, QByteArrayView(m_buffer).first(limit), false);
            input = m_buffer.mid(limit);
        } else {
            m_buffer.append(input);
            input.clear();
            emitPacket(packets, m_buffer, false);
        }
        m_buffer.clear();
        m_started = false;
        if (input.isEmpty())
            break;
    }
    return packets;
}

} // namespace serial
