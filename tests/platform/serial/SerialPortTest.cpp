/*
 * Runs SerialPort against a pseudo-terminal, which stands in for a real line, and tests its
 * settings without any device. The PtyPort fixture maps COM5 to the slave side, so opening goes
 * through the name lookup as well; the tests then write and read on the other side. Arriving data
 * and a lost device are noticed through the event loop, so those tests wait on signal spies, while
 * open and close emit before they return. The settings tests cover accepted values, the stored
 * file and what a faulty file leaves unchanged.
 */
#include "platform/serial/DataPacket.h"
#include "platform/serial/PortNames.h"
#include "platform/serial/SerialPort.h"
#include "sim/PtyDevice.h"
#include "tests/support/SignalWait.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using serial::FlowControl;
using serial::Parity;
using serial::PortSettings;
using serial::SerialPort;
using serial::StopBits;

namespace {

using testsupport::kWaitMs;
using testsupport::waitForCount;

// A SerialPort on the slave of a pseudo-terminal, the test talking on the master.
class PtyPort : public ::testing::Test
{
protected:
    // The pseudo-terminal has to be open first, as its slave path is known only then and goes into
    // the map.
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.open()) << m_pty.errorString().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        QFile map(m_dir.filePath(QString::fromLatin1(serial::PortMapFileName)));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        map.write("[Portas]\nCOM5=" + QFile::encodeName(m_pty.slavePath()) + "\n");
        // Closing flushes the map to disk, where the port looks it up when it opens.
        map.close();
        m_port.setPortMapFolder(m_dir.path());
        m_port.setPortName(QStringLiteral("COM5"));
    }

    // Members are destroyed in reverse order, so the port goes first, while its map folder and its
    // device still exist.
    sim::PtyDevice m_pty;
    QTemporaryDir m_dir;
    SerialPort m_port;
};

TEST_F(PtyPort, PacketsWrittenOnTheLineArriveThroughThePacketComponent)
{
    serial::DataPacket packet;
    packet.setPort(&m_port);
    packet.setStartString("\x02");
    packet.setStopString("\x03");
    packet.setIncludeStrings(true);
    // The spy must exist before open, which emits the signal during the call; the count is checked
    // without running the event loop.
    QSignalSpy opened(&m_port, &SerialPort::opened);
    ASSERT_TRUE(m_port.open()) << m_port.errorString().toStdString();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(m_port.isConnected());
    EXPECT_EQ(m_port.devicePath(), m_pty.slavePath());

    QSignalSpy packets(&packet, &serial::DataPacket::textPacket);
    // The stream holds garbage, a packet cut between two writes, and a whole packet right behind
    // it. Expected are exactly two packets, however the reads divide the bytes.
    m_pty.write("junk\x02S01314");
    m_pty.write("00\x03\x02U0060200\x03");
    ASSERT_TRUE(waitForCount(packets, 2));
    EXPECT_EQ(packets.at(0).at(0).toString(), QStringLiteral("\x02S0131400\x03"));
    EXPECT_EQ(packets.at(1).at(0).toString(), QStringLiteral("\x02U0060200\x03"));
}

TEST_F(PtyPort, BytesWrittenToThePortArriveOnTheLine)
{
    ASSERT_TRUE(m_port.open()) << m_port.errorString().toStdString();
    QSignalSpy received(&m_pty, &sim::PtyDevice::received);
    const QByteArray command = "\x05" "P\r\n";
    EXPECT_EQ(m_port.write(command), command.size());
    QByteArray all;
    // The line may deliver the command in pieces, so they are collected until the full length is
    // there. A wait that times out ends the test instead of looping on.
    while (all.size() < command.size()) {
        ASSERT_TRUE(received.wait(kWaitMs));
        for (const QList<QVariant> &signal : std::as_const(received))
            all += signal.at(0).toByteArray();
        // Signals already added must go, or the next round would append them a second time.
        received.clear();
    }
    EXPECT_EQ(all, command);
}

TEST_F(PtyPort, ClosingEmitsClosedAndWritingThenFails)
{
    ASSERT_TRUE(m_port.open());
    QSignalSpy closed(&m_port, &SerialPort::closed);
    m_port.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_port.isConnected());
    EXPECT_EQ(m_port.write("x"), -1);
    // The port is closed already, so the count of closed signals stays at 1.
    m_port.close(); // closing a closed port is quiet
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PtyPort, WaitForDataReturnsWhatATalkingDeviceSends)
{
    ASSERT_TRUE(m_port.open());
    EXPECT_TRUE(m_port.waitForData(20).isEmpty()); // a silent line
    m_pty.write("\x02S0000000\x03");
    QByteArray got;
    // A single call may come back empty before the bytes have crossed the line, hence the retries.
    // The second argument caps the result: four of the nine bytes sent are returned.
    for (int i = 0; i < 50 && got.isEmpty(); ++i)
        got = m_port.waitForData(100, 4);
    EXPECT_EQ(got, QByteArray("\x02S00"));
}

// A device that goes away mid-packet (a closed pseudo-terminal behaves as an unplugged adapter): the
// port closes and says so once, no read loop is left behind, the half packet is dropped, and the port
// opens again by itself when the device is back.
TEST_F(PtyPort, ADeviceThatHangsUpClosesThePortOnceAndReopensWhenBack)
{
    serial::DataPacket packet;
    packet.setPort(&m_port);
    packet.setStopString("\r\n");
    // A short interval keeps the test quick; it is set before the device is lost.
    m_port.setReconnectInterval(20);
    ASSERT_TRUE(m_port.open()) << m_port.errorString().toStdString();
    QSignalSpy lost(&m_port, &SerialPort::connectionLost);
    QSignalSpy errors(&m_port, &SerialPort::errorOccurred);
    QSignalSpy closed(&m_port, &SerialPort::closed);
    // Created after the first open, so its first signal can only come from the automatic
    // reopening.
    QSignalSpy opened(&m_port, &SerialPort::opened);
    QSignalSpy packets(&packet, &serial::DataPacket::textPacket);

    m_pty.write("pH 5.");
    // Lets the port read the half packet before the line breaks. If it were kept, the first packet
    // after reopening would read "pH 5.pH 6.10".
    QCoreApplication::processEvents();
    m_pty.close();
    ASSERT_TRUE(waitForCount(lost, 1));
    EXPECT_FALSE(m_port.isConnected());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(m_port.isReconnecting());
    // A descriptor left polled would fail again on every turn of the event loop.
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_port.errorString().isEmpty());

    // The device is back (the adapter plugged in again) under the same name.
    ASSERT_TRUE(m_pty.open()) << m_pty.errorString().toStdString();
    // A pseudo-terminal opened again can get another slave path, so COM5 is pointed to the new
    // one. The waiting port finds it because reopening resolves the name again.
    QSettings map(m_dir.filePath(QString::fromLatin1(serial::PortMapFileName)), QSettings::IniFormat);
    map.setValue(QStringLiteral("Portas/COM5"), m_pty.slavePath());
    // QSettings would otherwise write at a later time of its own; the port needs the new path in
    // the file now.
    map.sync();
    ASSERT_TRUE(waitForCount(opened, 1));
    EXPECT_TRUE(m_port.isConnected());
    EXPECT_FALSE(m_port.isReconnecting());
    m_pty.write("pH 6.10\r\n");
    ASSERT_TRUE(waitForCount(packets, 1));
    EXPECT_EQ(packets.at(0).at(0).toString(), QStringLiteral("pH 6.10"));
}

// Closing the port by hand ends the waiting for a lost device.
TEST_F(PtyPort, ClosingByHandStopsReopeningALostDevice)
{
    m_port.setReconnectInterval(20);
    ASSERT_TRUE(m_port.open());
    QSignalSpy lost(&m_port, &SerialPort::connectionLost);
    m_pty.close();
    ASSERT_TRUE(waitForCount(lost, 1));
    // The port is closed already by the loss, yet this call still has work to do: it ends the
    // reopening attempts.
    m_port.close();
    EXPECT_FALSE(m_port.isReconnecting());
    EXPECT_FALSE(m_port.isConnected());
}

TEST(SerialPortOpen, AnUnmappedNameFailsWithAnError)
{
    SerialPort port;
    port.setPortName(QStringLiteral("COM9"));
    QSignalSpy errors(&port, &SerialPort::errorOccurred);
    // No map folder is set, so COM9 has no device. The failure is told in two ways: open returns
    // false and emits one error, openOrThrow throws.
    EXPECT_FALSE(port.open());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(port.isConnected());
    EXPECT_THROW(port.openOrThrow(), serial::PortError);
}

TEST(SerialPortSettings, BaudRatesOfEitherListAreAcceptedOthersKeepTheCurrentRate)
{
    SerialPort port;
    ASSERT_EQ(port.baudRate(), 9600);
    const struct { qint32 rate; bool accepted; } cases[] = {
        {110, true}, {14400, true}, {56000, true}, {128000, true}, {256000, true},
        {230400, true}, {460800, true}, {921600, true}, {50, true}, {4000000, true},
        {0, false}, {-9600, false}, {12345, false}, {250000, false},
    };
    for (const auto &c : cases) {
        // Set anew before each case, so a refused rate is seen to keep the current one: after
        // 12345 the port must still say 2400, not the rate of the case before.
        port.setBaudRate(2400);
        EXPECT_EQ(port.setBaudRate(c.rate), c.accepted) << c.rate;
        EXPECT_EQ(port.baudRate(), c.accepted ? c.rate : 2400) << c.rate;
    }
    EXPECT_EQ(SerialPort::classicBaudRates().size(), 15);
    EXPECT_EQ(SerialPort::classicBaudRateAt(0), 110);
    EXPECT_EQ(SerialPort::classicBaudRateAt(14), 256000);
    // The valid indexes are 0 to 14; one past the end gives 0, which setBaudRate refuses.
    EXPECT_EQ(SerialPort::classicBaudRateAt(15), 0);
}

TEST(SerialPortSettings, DataBitsOutsideFiveToEightAreRefused)
{
    SerialPort port;
    for (int bits : {5, 6, 7, 8}) {
        EXPECT_TRUE(port.setDataBits(bits));
        EXPECT_EQ(port.dataBits(), bits);
    }
    for (int bits : {0, 4, 9, 16}) {
        EXPECT_FALSE(port.setDataBits(bits));
        // The loop above ended with 8, so that is the value a refused setting must leave in place.
        EXPECT_EQ(port.dataBits(), 8);
    }
}

class StoredSettings : public ::testing::TestWithParam<PortSettings>
{
};

// The same settings go into one file twice, under the default section and under a named one, so
// the second store must not damage the first. Fresh ports do the loading, so no value can be left
// over from the port that stored them.
TEST_P(StoredSettings, LoadGivesBackWhatWasStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PORT.INI"));
    SerialPort stored;
    stored.setSettings(GetParam());
    ASSERT_TRUE(stored.storeSettings(path));
    ASSERT_TRUE(stored.storeSettings(path, QStringLiteral("Leitor")));

    SerialPort loaded;
    ASSERT_TRUE(loaded.loadSettings(path));
    EXPECT_EQ(loaded.settings(), GetParam());
    SerialPort other;
    ASSERT_TRUE(other.loadSettings(path, QStringLiteral("Leitor")));
    EXPECT_EQ(other.settings(), GetParam());
}

// Together the rows use three stop bit settings, five parities and three kinds of flow control,
// plus port names that are a path or empty. An enum value whose text is not read back as itself
// fails here.
INSTANTIATE_TEST_SUITE_P(
    SerialPort, StoredSettings,
    ::testing::Values(PortSettings{"COM1", 9600, 8, StopBits::One, Parity::None, FlowControl::None},
                      PortSettings{"COM12", 2400, 7, StopBits::OneAndHalf, Parity::Even, FlowControl::Hardware},
                      PortSettings{"/dev/pts/3", 921600, 5, StopBits::Two, Parity::Mark, FlowControl::Software},
                      PortSettings{"LPT1", 110, 6, StopBits::One, Parity::Space, FlowControl::None},
                      PortSettings{"", 256000, 8, StopBits::Two, Parity::Odd, FlowControl::Hardware}));

TEST(SerialPortSettings, FileLayoutIsReadableText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PORT.INI"));
    SerialPort port;
    port.setSettings({"COM2", 19200, 7, StopBits::OneAndHalf, Parity::Odd, FlowControl::Software});
    ASSERT_TRUE(port.storeSettings(path));
    // Read through plain QSettings, not loadSettings, so that a changed key or spelling is noticed
    // even if storing and loading still agree with each other.
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.value("ComPort/Port").toString(), QStringLiteral("COM2"));
    EXPECT_EQ(ini.value("ComPort/BaudRate").toInt(), 19200);
    EXPECT_EQ(ini.value("ComPort/DataBits").toInt(), 7);
    EXPECT_EQ(ini.value("ComPort/StopBits").toString(), QStringLiteral("1.5"));
    EXPECT_EQ(ini.value("ComPort/Parity").toString(), QStringLiteral("Odd"));
    EXPECT_EQ(ini.value("ComPort/FlowControl").toString(), QStringLiteral("Software"));
}

TEST(SerialPortSettings, MissingFileOrSectionChangesNothingAndBadValuesKeepTheirKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PORT.INI"));
    const PortSettings before{"COM3", 4800, 7, StopBits::Two, Parity::Even, FlowControl::None};
    SerialPort port;
    port.setSettings(before);
    EXPECT_FALSE(port.loadSettings(path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each bad value falls back alone: 12345, 9, 3 and Weird leave 4800, 7, Two and Even,
        // while COM4 is taken over and "hardware" matches without regard to case.
        file.write("[Other]\nPort=COM8\n[ComPort]\nPort=COM4\nBaudRate=12345\nDataBits=9\n"
                   "StopBits=3\nParity=Weird\nFlowControl=hardware\n");
    }
    // This has to come before the successful load, as it compares with the settings from the start
    // of the test.
    EXPECT_FALSE(port.loadSettings(path, QStringLiteral("Missing")));
    EXPECT_EQ(port.settings(), before);
    ASSERT_TRUE(port.loadSettings(path));
    EXPECT_EQ(port.settings(),
              (PortSettings{"COM4", 4800, 7, StopBits::Two, Parity::Even, FlowControl::Hardware}));
}

} // namespace
