// Feeds the packet framer a format and a byte stream, cut into chunks in a way the input chooses,
// and checks what any framing must keep: every packet has the format's shape, the cut of the
// stream into chunks changes nothing (except where every chunk is a packet by definition), and
// no more bytes come out than went in.
#include "platform/serial/PacketFramer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using serial::PacketFormat;
using serial::PacketFramer;

namespace {

[[noreturn]] void fail() { std::abort(); }

void checkPacket(const PacketFormat &format, QByteArrayView packet)
{
    const qsizetype limit = format.maxSize > 0 ? format.maxSize : PacketFramer::HardLimit;
    QByteArrayView contents = packet;
    if (format.includeStrings) {
        if (!contents.startsWith(format.startString))
            fail();
        contents = contents.sliced(format.startString.size());
        // A packet cut by the size limit holds no whole stop string, so a stop string at the end
        // is the one that ended the packet.
        if (!format.stopString.isEmpty() && contents.endsWith(format.stopString))
            contents.chop(format.stopString.size());
    }
    if (!format.stopString.isEmpty() && contents.indexOf(format.stopString) >= 0)
        fail();
    if (format.discardNull && contents.contains('\0'))
        fail();
    if (contents.size() > limit)
        fail();
    if (format.stopString.isEmpty() && format.maxSize > 0 && contents.size() != format.maxSize)
        fail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Header: start length, stop length, flags, maximum size; then the strings, then the stream.
    if (size < 4)
        return 0;
    const size_t startLength = data[0] % 4;
    const size_t stopLength = data[1] % 4;
    const uint8_t flags = data[2];
    size_t at = 4;
    if (size < at + startLength + stopLength)
        return 0;

    PacketFormat format;
    format.maxSize = data[3] % 40;
    format.startString = QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(startLength));
    at += startLength;
    format.stopString = QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(stopLength));
    at += stopLength;
    format.includeStrings = flags & 1;
    format.discardNull = flags & 2;
    const QByteArrayView stream(data + at, qsizetype(size - at));

    PacketFramer chunked(format);
    QList<QByteArray> chunkedPackets;
    const int chunkModulus = (flags >> 2) + 1;
    qsizetype fed = 0;
    while (fed < stream.size()) {
        const qsizetype chunk = qMin<qsizetype>(stream.size() - fed,
                                                (uint8_t(stream[fed]) % chunkModulus) + 1);
        chunkedPackets += chunked.feed(stream.sliced(fed, chunk));
        fed += chunk;
    }

    qsizetype out = 0;
    for (const QByteArray &packet : std::as_const(chunkedPackets)) {
        checkPacket(format, packet);
        out += packet.size() - (format.includeStrings ? format.startString.size() + format.stopString.size() : 0);
    }
    if (out > stream.size())
        fail();

    const bool everyChunkIsAPacket = format.stopString.isEmpty() && format.maxSize == 0;
    if (!everyChunkIsAPacket) {
        PacketFramer whole(format);
        if (whole.feed(stream) != chunkedPackets)
            fail();
        if (whole.pending() != chunked.pending() || whole.started() != chunked.started())
            fail();
    }
    return 0;
}
