/*
 * Drives PacketFramer and DataPacket with short byte streams and compares the packets that come
 * out. One table of cases feeds two parameterized suites: the first hands over the chunks as
 * listed, the second hands over single bytes, so that a packet cannot depend on where a read
 * happened to end. Both join what every feed call returns, then compare the unfinished rest with
 * the expected pending bytes. Separate tests cover the size limit, dropping a half packet, and the
 * signals and format setters of DataPacket.
 */
#include "platform/serial/DataPacket.h"
#include "platform/serial/PacketFramer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using serial::PacketFormat;
using serial::PacketFramer;

namespace {

struct FramingCase
{
    const char *name;
    PacketFormat format;
    // Each element is one feed call, so a packet or a delimiter can be spread over several
    // elements.
    QList<QByteArray> chunks;
    QList<QByteArray> packets;
    // What the framer still holds after the last chunk. With the strings excluded, a start string
    // already matched is not part of it: after "\x02" "C" only "C" is pending.
    QByteArray pending;
};

// A maxSize of 0 sets no size of its own; PacketFramer::HardLimit still applies then.
PacketFormat fmt(QByteArray start, QByteArray stop, bool include = false, int maxSize = 0,
                 bool discardNull = false)
{
    return PacketFormat{start, stop, include, maxSize, discardNull};
}

// The size is passed because a QByteArray made from a plain literal ends at its first null byte:
// "5.8\0" "2\r\n" would shrink from 7 bytes to 3.
QByteArray bytes(const char *data, qsizetype size) { return QByteArray(data, size); }

// GoogleTest finds this by argument lookup and prints the case name for a failing parameter, not a
// dump of its bytes.
void PrintTo(const FramingCase &c, std::ostream *os) { *os << c.name; }

class Framing : public ::testing::TestWithParam<FramingCase>
{
};

// The cases whose packets do not depend on how the stream is cut into chunks.
class FramingByteByByte : public Framing
{
};

TEST_P(Framing, CutsTheStreamIntoPackets)
{
    const FramingCase &c = GetParam();
    PacketFramer framer(c.format);
    QList<QByteArray> packets;
    for (const QByteArray &chunk : c.chunks)
        packets += framer.feed(chunk);
    EXPECT_EQ(packets, c.packets);
    EXPECT_EQ(framer.pending(), c.pending);
}

// The same stream fed byte by byte gives the same packets, except where every chunk is a packet.
TEST_P(FramingByteByByte, GivesTheSamePackets)
{
    const FramingCase &c = GetParam();
    PacketFramer framer(c.format);
    QList<QByteArray> packets;
    for (const QByteArray &chunk : c.chunks)
        for (char b : chunk)
            packets += framer.feed(QByteArrayView(&b, 1));
    EXPECT_EQ(packets, c.packets);
    EXPECT_EQ(framer.pending(), c.pending);
}

// Literals are split after a hex escape when a hex digit follows, since "\x02A" would be read as
// one escape. The size counts contents only: with a limit of 4, "ABCD\r\n" is one packet, its stop
// string taken along. After a packet cut by size, bytes before the next start are skipped, as the
// D in MaxSizeAfterStart. Nulls are discarded before the stop string is matched, so "\r\0\n" still
// ends a packet.
const std::vector<FramingCase> framingCases{
        FramingCase{"StopOnly", fmt("", "\r\n"), {"5.82\r\n"}, {"5.82"}, ""},
        FramingCase{"StopIncluded", fmt("", "\r\n", true), {"5.82\r\n"}, {"5.82\r\n"}, ""},
        FramingCase{"StartAndStopExcluded", fmt("\x02", "\x03"), {"\x02S0131400\x03"}, {"S0131400"}, ""},
        FramingCase{"StartAndStopIncluded", fmt("\x02", "\x03", true), {"\x02S0131400\x03"},
                    {"\x02S0131400\x03"}, ""},
        FramingCase{"SplitAcrossReads", fmt("\x02", "\x03"), {"\x02S01", "314", "00\x03"}, {"S0131400"}, ""},
        FramingCase{"StopStringSplitAcrossReads", fmt("", "\r\n"), {"R000000001234", "5A1\r", "\nR"},
                    {"R0000000012345A1"}, "R"},
        FramingCase{"StartStringSplitAcrossReads", fmt("<<", ">>"), {"xx<", "<abc>", ">"}, {"abc"}, ""},
        FramingCase{"SeveralPacketsInOneRead", fmt("\x02", "\x03"), {"\x02" "A\x03\x02" "B\x03\x02" "C"},
                    {"A", "B"}, "C"},
        FramingCase{"GarbageBeforeStartIsSkipped", fmt("\x02", "\x03"), {"noise\x03 more\x02" "A\x03"}, {"A"}, ""},
        FramingCase{"GarbageKeepsOnlyAPossibleStart", fmt("ST", "\n"), {"xxxxS"}, {}, "S"},
        FramingCase{"StartInsideContentsIsContents", fmt("\x02", "\x03"), {"\x02" "A\x02" "B\x03"}, {"A\x02" "B"}, ""},
        FramingCase{"NullsKept", fmt("", "\r\n"), {bytes("5.8\0" "2\r\n", 7)}, {bytes("5.8\0" "2", 5)}, ""},
        FramingCase{"NullsDiscarded", fmt("", "\r\n", false, 0, true), {bytes("\0" "5.8\0" "2\r\0\n", 9)},
                    {"5.82"}, ""},
        FramingCase{"MaxSizeWithoutStop", fmt("", "", false, 4), {"ABCDEFGHIJ"}, {"ABCD", "EFGH"}, "IJ"},
        FramingCase{"MaxSizeAfterStart", fmt("\x02", "", true, 3), {"zz\x02" "ABCD\x02" "EFG"},
                    {"\x02" "ABC", "\x02" "EFG"}, ""},
        FramingCase{"MaxSizeCutsALongPacketBeforeItsStop", fmt("", "\n", false, 4), {"ABCDEFG\nHI\n"},
                    {"ABCD", "EFG", "HI"}, ""},
        FramingCase{"StopRightAtMaxSizeEndsThePacket", fmt("", "\r\n", true, 4), {"ABCD\r\nEF\r\n"},
                    {"ABCD\r\n", "EF\r\n"}, ""},
        FramingCase{"NoStopNoSizeEveryChunkIsAPacket", fmt("", ""), {"12.3", "45"}, {"12.3", "45"}, ""},
        FramingCase{"StartOnlyEveryChunkAfterStart", fmt("#", "", true), {"xx#AB", "CD", "#CD"}, {"#AB", "#CD"}, ""},
        FramingCase{"EmptyPacketBetweenStrings", fmt("[", "]"), {"[][x]"}, {"", "x"}, ""}};

std::vector<FramingCase> casesIndependentOfChunks()
{
    std::vector<FramingCase> cases;
    for (const FramingCase &c : framingCases) {
        // With neither a stop string nor a size, a chunk is itself the packet: "12.3" fed by bytes
        // would give four packets, not one. Two cases of the table drop out here.
        if (!(c.format.stopString.isEmpty() && c.format.maxSize == 0))
            cases.push_back(c);
    }
    return cases;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique
// within a suite, so new cases must keep to that.
std::string caseName(const ::testing::TestParamInfo<FramingCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(PacketFramer, Framing, ::testing::ValuesIn(framingCases), caseName);
INSTANTIATE_TEST_SUITE_P(PacketFramer, FramingByteByByte, ::testing::ValuesIn(casesIndependentOfChunks()),
                         caseName);

TEST(PacketFramer, ADeviceThatNeverStopsCannotGrowTheBufferWithoutEnd)
{
    PacketFramer framer(fmt("", "\r\n"));
    // No stop string ever comes, so the framer cuts at HardLimit by itself: one packet of that
    // size, and the 10 bytes left over stay pending.
    const QByteArray flood(PacketFramer::HardLimit + 10, 'x');
    const QList<QByteArray> packets = framer.feed(flood);
    ASSERT_EQ(packets.size(), 1);
    EXPECT_EQ(packets.first().size(), PacketFramer::HardLimit);
    EXPECT_EQ(framer.pending().size(), 10);
}

TEST(PacketFramer, ChangingTheFormatOrResettingDropsThePacketInProgress)
{
    PacketFramer framer(fmt("\x02", "\x03"));
    framer.feed("\x02half");
    framer.reset();
    // Had the half packet survived the reset, the stop byte would complete it as "halfrest";
    // without a start these bytes are only garbage.
    EXPECT_TRUE(framer.feed("rest\x03").isEmpty());
    framer.feed("\x02half");
    framer.setFormat(fmt("\x02", "\x03", true));
    // A start string inside contents counts as contents, so a kept "half" would show up in front
    // of "new" here.
    EXPECT_EQ(framer.feed("\x02" "new\x03"), QList<QByteArray>{"\x02" "new\x03"});
}

TEST(DataPacket, EmitsEachPacketAsBytesAndAsLatin1Text)
{
    serial::DataPacket packet;
    packet.setStartString("\x02");
    packet.setStopString("\r\n");
    packet.setIncludeStrings(false);
    QSignalSpy bytesSpy(&packet, &serial::DataPacket::packet);
    QSignalSpy textSpy(&packet, &serial::DataPacket::textPacket);
    // The second packet is left open after "7." and finished by the next call. The byte B0 is the
    // degree sign in Latin-1 and is not valid UTF-8 alone, so the text shows which decoding was
    // used.
    packet.feed("\x02pH 5.82 \xB0" "C\r\n\x02" "7.");
    packet.feed("01\r\n");
    ASSERT_EQ(bytesSpy.count(), 2);
    EXPECT_EQ(bytesSpy.at(0).at(0).toByteArray(), QByteArray("pH 5.82 \xB0" "C"));
    EXPECT_EQ(textSpy.at(0).at(0).toString(), QString::fromUtf8("pH 5.82 °C"));
    EXPECT_EQ(textSpy.at(1).at(0).toString(), QStringLiteral("7.01"));
}

TEST(DataPacket, SettersKeepTheOtherFieldsOfTheFormat)
{
    serial::DataPacket packet;
    packet.setStartString("S");
    packet.setStopString("E");
    packet.setIncludeStrings(true);
    packet.setMaxSize(9);
    packet.setDiscardNull(true);
    // The stop string is set again after all the other fields, to show that a later setter does
    // not put them back to defaults.
    packet.setStopString("\r\n");
    EXPECT_EQ(packet.format(), (PacketFormat{"S", "\r\n", true, 9, true}));
    packet.setDiscardNull(false);
    EXPECT_EQ(packet.format(), (PacketFormat{"S", "\r\n", true, 9, false}));
}

} // namespace
