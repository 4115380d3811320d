/*
 * Runs the simulated scale, pH meter, barcode reader and printer against the program's own serial
 * and socket classes, partly as objects inside the test and partly as separate programs. For the
 * measuring devices and the barcode reader, bytes leave a simulator, cross a pseudo-terminal or a
 * local TCP connection, reach a port or client socket, and are cut into packets that signal spies
 * collect. Printer tests go the other way: the test sends label jobs and inspects the recorded
 * bytes or drawn pictures. Spies are created before the action they watch, since a spy records
 * just the signals emitted during its life.
 */
#include "platform/serial/ClientSocket.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/SerialPort.h"
#include "sim/DeviceSimulators.h"
#include "sim/PtyDevice.h"
#include "sim/ScaleSimulator.h"
#include "sim/SimSupport.h"
#include "sim/TcpBroadcaster.h"
#include "tests/support/SignalWait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sim::ScaleFormat;
using sim::ScaleProtocol;
using sim::ScaleStep;

namespace {

using testsupport::kWaitMs;
using testsupport::waitForCount;

// Takes the first argument of each recorded signal, so the signal must have at least one. A byte
// array argument becomes text through QVariant, which lets transmit and textPacket be compared in
// the same way.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &signal : spy)
        out << signal.at(0).toString();
    return out;
}

// A port with its packet component, listening on a device path.
struct Receiver
{
    // Declared before the packet component, so it is destroyed after it: the packet never outlives
    // the port it is attached to.
    serial::SerialPort port;
    serial::DataPacket packet;
    // Leaves the port closed: each test opens it itself and can report the port's error text. With
    // include set, the start and stop strings stay in the delivered packet; the tests that pass
    // false get the bare text.
    Receiver(const QString &path, QByteArray start, QByteArray stop, bool include = true)
    {
        packet.setPort(&port);
        packet.setFormat({start, stop, include, 0, false});
        port.setPortName(path);
    }
};

// A simulator program run for one test; reads the lines it announces first.
class SimProgram
{
public:
    // The caller gives the number of lines the program prints at its start, such as a device path
    // or a TCP port. Reading them here means the endpoints exist before the test connects. If the
    // start or a line fails to come within kWaitMs, ok() is false and the list may be short.
    SimProgram(const QString &program, const QStringList &arguments, int announced = 1)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        m_ok = m_process.waitForStarted(kWaitMs);
        while (m_ok && m_lines.size() < announced) {
            // Buffered lines are tried first, because waitForReadyRead reports new data only: two
            // lines that arrive together would otherwise leave the loop waiting for a third piece
            // of output.
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(kWaitMs)) {
                m_ok = false;
                break;
            }
            while (m_process.canReadLine() && m_lines.size() < announced)
                m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
    }
    ~SimProgram()
    {
        // The simulators would go on running, so the process is killed and then waited for; a
        // QProcess must not be destroyed while its program runs.
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
    bool ok() const { return m_ok; }
    // An index past the announced lines gives an empty string instead of failing.
    QString line(int i) const { return m_lines.value(i); }
    QProcess &process() { return m_process; }
    // Reading drains the channel: each call returns just what arrived since the last one, so a
    // test that polls must add the pieces up.
    QString stderrText() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QStringList m_lines;
    bool m_ok = false;
};

// Commas, semicolons and line ends separate steps, and # starts a remark. The state may be
// shortened to its first letter, and a missing repeat count means one: "131.4:s*2" is two stable
// readings, "-1.5:u" a single unstable one.
TEST(ScaleScript, ParsesStepsAndRefusesMalformedOnes)
{
    QString error;
    EXPECT_EQ(sim::parseScaleScript(
                  "0.0:stable x5, 60.2:unstable x3; 131.4:s*2\n-1.5:u # settling\n 0:stable", &error),
              (QList<ScaleStep>{{0.0, true, 5}, {60.2, false, 3}, {131.4, true, 2}, {-1.5, false, 1},
                                {0.0, true, 1}}));
    // Each text breaks one rule: no state, an unknown state, no number, a count of zero, a missing
    // count, and a script without steps. An empty result stands for refusal, so an empty script
    // has to be an error too.
    for (const char *bad : {"60.2", "60.2:wobbly", "abc:stable", "1:stable x0", "1:stable x", ""}) {
        // Cleared for each case, or the message of the previous one would satisfy the check below.
        error.clear();
        EXPECT_TRUE(sim::parseScaleScript(QString::fromLatin1(bad), &error).isEmpty()) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

struct ReadingCase
{
    const char *name;
    ScaleFormat format;
    double weight;
    bool stable;
    int sequence;
    QByteArray expected;
};

// Builds a format from the fields the tests vary; whatever else ScaleFormat holds keeps its
// default. A start or end character of 0 means that none is sent.
ScaleFormat shape(ScaleProtocol protocol, int start, int end, bool crlf, int length, int decimals,
                  bool point = false)
{
    ScaleFormat f;
    f.protocol = protocol;
    f.startChar = start;
    f.endChar = end;
    f.crlf = crlf;
    f.weightLength = length;
    f.decimals = decimals;
    f.decimalPoint = point;
    return f;
}

TEST(ScaleReading, StringsHaveTheirFieldsAtFixedPlaces)
{
    // Without a decimal point the weight is scaled and zero-padded: 131.4 with 3 decimals and
    // length 7 gives 0131400. A point or a minus sign uses up one of the places, as in 005.500 and
    // -001500, and -0.0001 rounds to zero and loses its sign. Protocol 2 brackets the weight
    // without padding and marks only the unstable state. The sequence literal is split after \x02
    // because the hex escape would otherwise swallow the digits 12.
    const ReadingCase cases[] = {
        {"stable", shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3), 131.4, true, 0, "\x02S0131400\x03"},
        {"unstable", shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3), 60.2, false, 0, "\x02U0060200\x03"},
        {"no framing, CR LF", shape(ScaleProtocol::Fixed, 0, 0, true, 6, 1), 20.0, true, 0, "S000200\r\n"},
        {"decimal point", shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3, true), 5.5, true, 0, "\x02S005.500\x03"},
        {"negative", shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3), -1.5, false, 0, "\x02U-001500\x03"},
        {"negative zero", shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3), -0.0001, true, 0, "\x02S0000000\x03"},
        {"sequence", shape(ScaleProtocol::Sequence, 2, 3, false, 6, 2), 98.76, true, 12, "\x02" "12 009876\x03"},
        {"protocol 2 stable", shape(ScaleProtocol::Protocol2, 2, 3, false, 7, 3), 131.4, true, 0, "[131.400]"},
        {"protocol 2 unstable", shape(ScaleProtocol::Protocol2, 0, 0, true, 7, 1), 60.2, false, 0, "[U60.2]\r\n"},
    };
    for (const ReadingCase &c : cases)
        EXPECT_EQ(sim::formatScaleReading(c.format, c.weight, c.stable, c.sequence), c.expected) << c.name;

    const ScaleFormat framed = shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3);
    // Positions count from 1 and include the start character: with one, the state is at 2 and the
    // weight at 3; without it, the weight moves to 2.
    EXPECT_EQ(framed.stabilityPosition(), 2);
    EXPECT_EQ(framed.weightPosition(), 3);
    EXPECT_EQ(shape(ScaleProtocol::Fixed, 0, 0, true, 7, 3).weightPosition(), 2);
    EXPECT_EQ(shape(ScaleProtocol::Sequence, 2, 3, false, 7, 3).sequencePosition(), 2);
}

// The number rises when a load first reads stable: the unstable 60.2 still carries 0, both
// readings of 131.4 carry 1, the return to zero keeps 1, and 98.0 gets 2.
TEST(ScaleSimulator, FollowsTheScriptAndNumbersEachNewLoad)
{
    sim::ScaleSimulator scale;
    scale.setFormat(shape(ScaleProtocol::Sequence, 0, 0, false, 4, 1));
    scale.setScript({{0.0, true, 1}, {60.2, false, 1}, {131.4, true, 2}, {0.0, true, 1}, {98.0, true, 1}});
    scale.setRepeat(false);
    QSignalSpy sent(&scale, &sim::ScaleSimulator::transmit);
    QSignalSpy finished(&scale, &sim::ScaleSimulator::finishedScript);
    QList<QByteArray> readings;
    // Two steps more than the script's six readings: these return empty, transmit nothing and do
    // not signal the end a second time.
    for (int i = 0; i < 8; ++i)
        readings << scale.step();
    EXPECT_EQ(readings, (QList<QByteArray>{"0 0000", "0 0602", "1 1314", "1 1314", "1 0000", "2 0980",
                                           "", ""}));
    EXPECT_EQ(sent.count(), 6);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(scale.finished());
}

TEST(ScaleSimulator, RepeatsFromTheStart)
{
    sim::ScaleSimulator scale;
    scale.setFormat(shape(ScaleProtocol::Fixed, 0, 0, false, 3, 0));
    scale.setScript({{1, true, 1}, {2, false, 1}});
    // Repeating is the default, as setRepeat is not called here. The fifth step is the first one
    // again, and a repeating script never counts as finished.
    QList<QByteArray> readings;
    for (int i = 0; i < 5; ++i)
        readings << scale.step();
    EXPECT_EQ(readings, (QList<QByteArray>{"S001", "U002", "S001", "U002", "S001"}));
    EXPECT_FALSE(scale.finished());
}

// With a command character set, step() still moves the reading on but transmits nothing. Each
// command byte received is answered once, wherever it stands among other bytes.
TEST(ScaleSimulator, InCommandModeAnswersOnlyTheReadCommandWithTheCurrentReading)
{
    sim::ScaleSimulator scale;
    scale.setFormat(shape(ScaleProtocol::Fixed, 0, 0, false, 3, 0));
    scale.setScript({{7, true, 1}, {8, false, 1}});
    scale.setCommandChar(0x05);
    QSignalSpy sent(&scale, &sim::ScaleSimulator::transmit);
    // Asked before any step, the scale answers with the script's first reading, S007.
    scale.receive("\x05");
    scale.step(); // time passes: the scale now reads 8, unstable
    EXPECT_EQ(sent.count(), 1);
    // Two command bytes among other characters give two answers, both U008, because no step lies
    // between them; the lone P gives none.
    scale.receive("xx\x05yy\x05");
    scale.receive("P");
    EXPECT_EQ(texts(sent), (QStringList{"S007", "U008", "U008"}));
}

TEST(ScaleSimulator, StreamsOverAPseudoTerminalToThePacketComponent)
{
    sim::PtyDevice pty;
    ASSERT_TRUE(pty.open());
    sim::ScaleSimulator scale;
    const ScaleFormat format = shape(ScaleProtocol::Fixed, 2, 3, false, 7, 3);
    scale.setFormat(format);
    scale.setScript(sim::parseScaleScript("0.0:stable x1, 60.2:unstable x1, 131.4:stable x1"));
    scale.setInterval(20);
    QObject::connect(&scale, &sim::ScaleSimulator::transmit, &pty, &sim::PtyDevice::write);

    Receiver receiver(pty.slavePath(), "\x02", "\x03");
    ASSERT_TRUE(receiver.port.open()) << receiver.port.errorString().toStdString();
    receiver.port.clearBuffers();
    QSignalSpy packets(&receiver.packet, &serial::DataPacket::packet);
    scale.start();
    ASSERT_TRUE(waitForCount(packets, 6));
    // Readings arrive whole and in the script's order, whatever reading the port joined at.
    const QList<QByteArray> cycle{sim::formatScaleReading(format, 0.0, true, 0),
                                  sim::formatScaleReading(format, 60.2, false, 0),
                                  sim::formatScaleReading(format, 131.4, true, 0)};
    // A torn or unknown packet is not in the cycle and gives -1. The three readings differ, so the
    // first packet fixes the place in the script, and the six packets then cover two full rounds.
    const qsizetype first = cycle.indexOf(packets.at(0).at(0).toByteArray());
    ASSERT_GE(first, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(packets.at(i).at(0).toByteArray(), cycle.at((first + i) % 3)) << i;
}

TEST(ScaleSimulator, StreamsOverTcpToEveryClientAndSeesADroppedClient)
{
    sim::TcpBroadcaster server;
    ASSERT_TRUE(server.listen());
    serial::ClientSocket first, second;
    for (serial::ClientSocket *client : {&first, &second}) {
        client->setHost(QStringLiteral("127.0.0.1"));
        client->setPort(server.port());
        // Created before open(), so the connection cannot be signalled before the spy listens.
        QSignalSpy connected(client, &serial::ClientSocket::connected);
        client->open();
        ASSERT_TRUE(waitForCount(connected, 1));
    }
    QSignalSpy joined(&server, &sim::TcpBroadcaster::clientConnected);
    // A client can report its connection before the server has accepted it, and a reading sent in
    // between would miss that client. The count is therefore checked on the server's side before
    // anything is sent.
    while (server.clientCount() < 2)
        ASSERT_TRUE(joined.wait(kWaitMs));

    serial::DataPacket firstPackets, secondPackets;
    firstPackets.setSocket(&first);
    secondPackets.setSocket(&second);
    for (serial::DataPacket *p : {&firstPackets, &secondPackets})
        p->setFormat({"[", "]", true, 0, false});
    QSignalSpy a(&firstPackets, &serial::DataPacket::textPacket);
    QSignalSpy b(&secondPackets, &serial::DataPacket::textPacket);
    sim::ScaleSimulator scale;
    scale.setFormat(shape(ScaleProtocol::Protocol2, 0, 0, false, 7, 3));
    scale.setScript({{60.2, false, 1}, {131.4, true, 1}});
    QObject::connect(&scale, &sim::ScaleSimulator::transmit, &server, &sim::TcpBroadcaster::send);
    // Stepping by hand sends exactly two readings without the timer, so both clients must receive
    // the same two packets.
    scale.step();
    scale.step();
    ASSERT_TRUE(waitForCount(a, 2));
    ASSERT_TRUE(waitForCount(b, 2));
    EXPECT_EQ(texts(a), (QStringList{"[U60.200]", "[131.400]"}));
    EXPECT_EQ(texts(b), texts(a));

    QSignalSpy dropped(&first, &serial::ClientSocket::disconnected);
    server.disconnectClients();
    ASSERT_TRUE(waitForCount(dropped, 1));
    EXPECT_FALSE(first.isActive());
}

TEST(ScaleProgram, ServesAPseudoTerminalAndATcpPortAndAnswersCommands)
{
    // TCP port 0 lets the system choose a free port, so the program announces two lines: first the
    // terminal's path, then the chosen port. Command 5 is the byte \x05 written below.
    SimProgram program(QStringLiteral(SIM_SCALE), {"--pty", "--tcp", "0", "--interval", "30",
                                                  "--script", "131.4:stable x3, 0:stable x3",
                                                  "--crlf", "--command", "5"},
                       2);
    ASSERT_TRUE(program.ok()) << program.stderrText().toStdString();
    ASSERT_TRUE(program.line(0).startsWith(u'/')) << program.line(0).toStdString();
    const quint16 port = quint16(program.line(1).toUInt());
    ASSERT_GT(port, 0);

    // The stop string is the CR LF alone, so the end character \x03 arrives as part of the
    // packet's content.
    Receiver receiver(program.line(0), "\x02", "\r\n");
    ASSERT_TRUE(receiver.port.open()) << receiver.port.errorString().toStdString();
    QSignalSpy packets(&receiver.packet, &serial::DataPacket::textPacket);
    EXPECT_FALSE(packets.wait(300)); // command mode: nothing unasked
    receiver.port.write("\x05");
    ASSERT_TRUE(waitForCount(packets, 1));
    const QString reading = packets.at(0).at(0).toString();
    // The script moves on while the test waits, so either of its two weights may be the current
    // one when the command arrives.
    EXPECT_TRUE(reading == QStringLiteral("\x02S0131400\x03\r\n")
                || reading == QStringLiteral("\x02S0000000\x03\r\n"))
        << reading.toStdString();

    serial::ClientSocket client;
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    serial::DataPacket tcpPackets;
    tcpPackets.setSocket(&client);
    tcpPackets.setFormat({"\x02", "\r\n", true, 0, false});
    QSignalSpy connected(&client, &serial::ClientSocket::connected);
    QSignalSpy viaTcp(&tcpPackets, &serial::DataPacket::textPacket);
    client.open();
    ASSERT_TRUE(waitForCount(connected, 1));
    client.write("\x05");
    ASSERT_TRUE(waitForCount(viaTcp, 1));
    // Both weights of the script read as stable and begin with a zero, so this prefix fits
    // whichever is current.
    EXPECT_TRUE(viaTcp.at(0).at(0).toString().startsWith(QStringLiteral("\x02S0")));
}

TEST(PhMeter, ReadingsArriveFramedOverAPseudoTerminal)
{
    sim::PtyDevice pty;
    ASSERT_TRUE(pty.open());
    sim::PhMeterSimulator meter;
    meter.setStartString("");
    meter.setStopString("\r\n");
    meter.setValues({5.64, 6.1});
    QObject::connect(&meter, &sim::PhMeterSimulator::transmit, &pty, &sim::PtyDevice::write);

    Receiver receiver(pty.slavePath(), "", "\r\n", false);
    ASSERT_TRUE(receiver.port.open());
    QSignalSpy packets(&receiver.packet, &serial::DataPacket::textPacket);
    // An explicit reading does not use up the list: the next three sends give 5.64, 6.10 and then
    // 5.64 again from the start. Values are written with two decimals, and plain text such as ERR
    // goes out with the same framing.
    meter.sendReading(5.82);
    meter.sendNext();
    meter.sendNext();
    meter.sendNext();
    meter.sendText(QStringLiteral("ERR"));
    ASSERT_TRUE(waitForCount(packets, 5));
    EXPECT_EQ(texts(packets), (QStringList{"pH 5.82 23.1C", "pH 5.64 23.1C", "pH 6.10 23.1C",
                                           "pH 5.64 23.1C", "ERR"}));
}

TEST(PhMeterProgram, SendsAReadingForEachLineOnStandardInput)
{
    // The control characters are passed as visible backslash sequences, which the program itself
    // turns into bytes.
    SimProgram program(QStringLiteral(SIM_PH), {"--start", "\\x02", "--stop", "\\r\\n", "--temp", "4.5",
                                               "--values", "5.5"});
    ASSERT_TRUE(program.ok()) << program.stderrText().toStdString();
    Receiver receiver(program.line(0), "\x02", "\r\n", false);
    ASSERT_TRUE(receiver.port.open()) << receiver.port.errorString().toStdString();
    QSignalSpy packets(&receiver.packet, &serial::DataPacket::textPacket);
    // Three kinds of line: a number, where a decimal comma is accepted, is sent as that reading;
    // an empty line sends the next of the listed values; other text is sent unchanged.
    program.process().write("6,02\n\nNO PROBE\n");
    ASSERT_TRUE(waitForCount(packets, 3));
    EXPECT_EQ(texts(packets), (QStringList{"pH 6.02 4.5C", "pH 5.50 4.5C", "NO PROBE"}));
}

TEST(Barcode, CarcassCodesHaveSixteenCharacters)
{
    // One R, thirteen digits padded with zeros, one letter or digit and one final digit make 16.
    // The second case uses the largest signed 32-bit number, whose ten digits still leave three
    // zeros in front.
    EXPECT_EQ(sim::BarcodeSimulator::carcassCode(12345, u'A', 1), QStringLiteral("R0000000012345A1"));
    EXPECT_EQ(sim::BarcodeSimulator::carcassCode(2147483647, u'2', 3), QStringLiteral("R00021474836472" "3"));
}

TEST(BarcodeProgram, SendsListedCodesThenTypedOnes)
{
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("codes.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("R0000000000002B2\n\n");
    // Closing flushes the codes to disk before the program opens the list.
    list.close();
    // Codes given as arguments come before those of the file. The delay leaves time to open the
    // port before the first code is sent.
    SimProgram program(QStringLiteral(SIM_BARCODE), {"--stop", "\\r\\n", "--interval", "50", "--delay", "500",
                                                    "--file", list.fileName(), "R0000000000001A1"});
    ASSERT_TRUE(program.ok()) << program.stderrText().toStdString();
    Receiver receiver(program.line(0), "", "\r\n", false);
    ASSERT_TRUE(receiver.port.open());
    QSignalSpy packets(&receiver.packet, &serial::DataPacket::textPacket);
    // Waiting for both listed codes before typing one keeps the order of the three packets fixed.
    // The typed code loses its surrounding blanks, and the file's empty line yields no packet.
    ASSERT_TRUE(waitForCount(packets, 2));
    program.process().write("  R0000000000003A3 \n");
    ASSERT_TRUE(waitForCount(packets, 3));
    EXPECT_EQ(texts(packets), (QStringList{"R0000000000001A1", "R0000000000002B2", "R0000000000003A3"}));
}

// One print job: a TCP connection to the printer program that brings the bytes and closes.
void sendJob(SimProgram &program, const QByteArray &job)
{
    // A failed ASSERT leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(program.line(0).toUInt()));
    ASSERT_TRUE(socket.waitForConnected(kWaitMs));
    socket.write(job);
    ASSERT_TRUE(socket.waitForBytesWritten(kWaitMs));
    socket.disconnectFromHost();
}

TEST(PrinterProgram, RecordsEachTcpJobToItsFile)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("printed.prn"));
    SimProgram program(QStringLiteral(SIM_PRINTER), {"--tcp", "0", "--output", output});
    ASSERT_TRUE(program.ok()) << program.stderrText().toStdString();
    const QByteArray job = "^XA^FO50,50^FDR0000000012345A1^FS^XZ\r\n";
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_NO_FATAL_FAILURE(sendJob(program, job));
    QByteArray printed;
    // Polls for at most 100 rounds of 50 ms, about five seconds, reading the file afresh each
    // time. The comparison after the loop also catches a wrong or missing second job.
    for (int i = 0; i < 100 && printed.size() < 2 * job.size(); ++i) {
        QSignalSpy nothing(&program.process(), &QProcess::readyReadStandardError);
        nothing.wait(50); // lets the sink write; the loop ends on the file's content
        QFile file(output);
        if (file.open(QIODevice::ReadOnly))
            printed = file.readAll();
    }
    EXPECT_EQ(printed, job + job);
}

// The virtual label printer: each ZPL job drawn beside its .job file, a job's second label numbered apart.
TEST(PrinterProgram, DrawsEachZplJobAsAPicture)
{
    QTemporaryDir dir;
    const QString jobs = dir.filePath(QStringLiteral("jobs"));
    SimProgram program(QStringLiteral(SIM_PRINTER), {"--tcp", "0", "--jobs", jobs, "--png", jobs, "--dpmm", "12"});
    ASSERT_TRUE(program.ok()) << program.stderrText().toStdString();
    // One job with a single label, one with two labels of different length, and one that is not
    // ZPL: the last is recorded as 0003.job but gets no picture.
    const QByteArray sent[] = {"^XA^PW400^LL200^FO10,10^GB100,50,50^FS^XZ",
                               "^XA^PW300^LL100^FO0,0^ADN^FDA^FS^XZ^XA^PW300^LL120^FO0,0^ADN^FDB^FS^XZ",
                               "N\r\nA50,50,0,3,1,1,N,\"texto\"\r\nP1\r\n"};
    for (const QByteArray &job : sent)
        ASSERT_NO_FATAL_FAILURE(sendJob(program, job));
    const QDir folder(jobs);
    for (int i = 0; i < 200 && !folder.exists(QStringLiteral("0003.job")); ++i) {
        QSignalSpy nothing(&program.process(), &QProcess::readyReadStandardError);
        nothing.wait(50); // lets the sink write; the loop ends on the last job's file
    }
    ASSERT_TRUE(folder.exists(QStringLiteral("0003.job")));
    // The hyphen sorts before the full stop, so 0002-2.png precedes 0002.png.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
              (QStringList{"0001.png", "0002-2.png", "0002.png"}));
    const QImage box(folder.filePath(QStringLiteral("0001.png")));
    EXPECT_EQ(box.size(), QSize(400, 200));
    // The box starts at 10,10, is 100 by 50 dots and has a border of 50, which fills it: the point
    // 50,30 lies inside and is black, 200,150 lies outside and is white.
    EXPECT_EQ(qGray(box.pixel(50, 30)), 0);
    EXPECT_EQ(qGray(box.pixel(200, 150)), 255);
    // The length of 120 belongs to the job's second label; the first has 100, so the size tells
    // that the suffix went to the right one.
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("0002-2.png"))).size(), QSize(300, 120));
}

// A label past the printer's size is drawn cut to it, and standard error says which picture was cut.
TEST(PrinterProgram, DrawsALabelPastThePrintersSizeCutToItWithANote)
{
    QTemporaryDir dir;
    const QString pictures = dir.filePath(QStringLiteral("png"));
    SimProgram program(QStringLiteral(SIM_PRINTER), {"--tcp", "0", "--png", pictures, "--dpmm", "8"});
    ASSERT_TRUE(program.ok()) << program.stderrText().toStdString();
    ASSERT_NO_FATAL_FAILURE(sendJob(program, "^XA^PW32000^LL32000^FO10,10^GB100,50,50^FS^XZ"));
    ASSERT_NO_FATAL_FAILURE(sendJob(program, "^XA^PW400^LL200^FO10,10^GB100,50,50^FS^XZ"));
    const QDir folder(pictures);
    QString errors;
    // The picture and the note reach the test by different ways, a file and standard error, so
    // neither proves that the other has arrived.
    const auto done = [&] {
        return folder.exists(QStringLiteral("0002.png")) && errors.contains(QStringLiteral("0001.png"));
    };
    for (int i = 0; i < 200 && !done(); ++i) {
        QSignalSpy nothing(&program.process(), &QProcess::readyReadStandardError);
        nothing.wait(50); // lets the sink draw; the loop ends on the second picture and the note
        // Collected over the rounds, since each call empties the channel and the note may come in
        // pieces.
        errors += program.stderrText();
    }
    ASSERT_TRUE(folder.exists(QStringLiteral("0002.png")));
    const QImage cut(folder.filePath(QStringLiteral("0001.png")));
    // At 8 dots a millimetre the limit of 1728 by 8000 dots is 216 by 1000 mm; both sides of the
    // 32000-dot label are cut, while the box near its corner stays.
    EXPECT_EQ(cut.size(), QSize(1728, 8000));
    EXPECT_EQ(qGray(cut.pixel(50, 30)), 0);
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("0002.png"))).size(), QSize(400, 200));
    EXPECT_TRUE(errors.contains(
        QStringLiteral("0001.png: label cut to the printer's size (1728 x 8000 dots at 8 dots a millimetre)")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("0002.png"))) << errors.toStdString();
}

TEST(PrinterSink, RecordsWhatAPortWritesOnAPseudoTerminal)
{
    sim::DeviceEndpoints endpoints;
    ASSERT_TRUE(endpoints.openPty());
    sim::PrinterSink sink;
    QObject::connect(&endpoints, &sim::DeviceEndpoints::received, &sink, &sim::PrinterSink::receive);
    QSignalSpy received(&sink, &sim::PrinterSink::received);
    // One description for each open endpoint; for a pseudo-terminal it is the path that the port
    // opens below.
    ASSERT_EQ(endpoints.describe().size(), 1);

    serial::SerialPort port;
    port.setPortName(endpoints.describe().first());
    ASSERT_TRUE(port.open());
    const QByteArray label = "N\r\nA50,50,0,3,1,1,N,\"R0000000012345A1\"\r\nP1\r\n";
    port.write(label);
    // The bytes may arrive in several pieces, so the loop goes by the total length and not by the
    // number of signals.
    while (sink.data().size() < label.size())
        ASSERT_TRUE(received.wait(kWaitMs));
    EXPECT_EQ(sink.data(), label);
}

TEST(SimSupport, UnescapesCommandLineStrings)
{
    // Unknown or incomplete sequences stay as typed: \xZZ, \q and a final backslash come back
    // unchanged. The zero byte is built with an explicit length because a C string would end at it
    // and compare as empty.
    const struct { const char *in; QByteArray out; } cases[] = {
        {"\\r\\n", "\r\n"}, {"\\x02", "\x02"}, {"a\\tb", "a\tb"}, {"\\\\", "\\"},
        {"\\0", QByteArray(1, '\0')}, {"\\xZZ", "\\xZZ"}, {"\\q", "\\q"}, {"end\\", "end\\"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sim::unescape(QString::fromLatin1(c.in)), c.out) << c.in;
}

} // namespace
