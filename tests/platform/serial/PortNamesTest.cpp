/*
 * Checks how a port name becomes a device path and whether that device can be had exclusively.
 * Names are looked up in a map file written to a temporary folder, while a name that is already a
 * path passes through. The exclusive-open tests take a device or file, expect it to be busy,
 * release it and expect it to be free again.
 */
#include "platform/serial/PortNames.h"
#include "platform/serial/SerialPort.h"
#include "sim/PtyDevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class PortMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile ini(m_dir.filePath(QString::fromLatin1(serial::PortMapFileName)));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The section and one key are in lower case and COM2 has blanks around its value, so the
        // lookup has to cope with all three. COM3 stands only in a foreign section placed first,
        // where a search by key alone would find it.
        ini.write("[Outros]\nCOM3=/dev/wrong\n"
                  "[portas]\nCOM1=/dev/ttyUSB0\ncom2 = /dev/pts/7 \nLPT1=/dev/usb/lp0\n");
    }
    QTemporaryDir m_dir;
};

struct MapCase
{
    const char *name;
    const char *expected;
};

TEST_F(PortMap, LooksNamesUpInThePortsSection)
{
    const MapCase cases[] = {
        {"COM1", "/dev/ttyUSB0"},
        {"com1", "/dev/ttyUSB0"},     // names match without regard to case
        {" COM2 ", "/dev/pts/7"},     // blanks around the name and the value are ignored
        {"LPT1", "/dev/usb/lp0"},
        {"COM3", ""},                 // only the ports section counts
        {"COM4", ""},                 // not mapped: no guess
        {"", ""},
        {"/dev/ttyS9", "/dev/ttyS9"}, // a path is used as it is
    };
    for (const MapCase &c : cases)
        EXPECT_EQ(serial::resolvePortName(QString::fromLatin1(c.name), m_dir.path()),
                  QString::fromLatin1(c.expected))
            << "name " << c.name;
}

TEST_F(PortMap, WithoutAFolderOrAFileOnlyPathsResolve)
{
    // An unmapped name resolves to an empty string, which the callers must take as no device.
    EXPECT_EQ(serial::resolvePortName(QStringLiteral("COM1"), QString()), QString());
    QTemporaryDir empty;
    EXPECT_EQ(serial::resolvePortName(QStringLiteral("COM1"), empty.path()), QString());
    EXPECT_EQ(serial::resolvePortName(QStringLiteral("/dev/ttyS0"), QString()), QStringLiteral("/dev/ttyS0"));
}

TEST(ExclusiveOpen, MissingDeviceOrBlankNameIsNotAvailable)
{
    EXPECT_FALSE(serial::canOpenExclusively(QStringLiteral("/dev/no-such-port")));
    EXPECT_FALSE(serial::canOpenExclusively(QString()));
    EXPECT_FALSE(serial::portExists(QStringLiteral("COM1"), QString()));
}

TEST(ExclusiveOpen, AFileLockedByAnotherHolderIsBusyUntilReleased)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lp0"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(serial::canOpenExclusively(path));

    const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(holder, 0);
    // flock belongs to the open file, not to the process, so this descriptor conflicts with
    // another open made by the same test. LOCK_NB makes the call fail at once, instead of hanging,
    // if the check above had left its own lock behind.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(serial::canOpenExclusively(path));
    ::close(holder);
    // Closing the only descriptor of that open file releases its lock; no explicit unlock is
    // needed.
    EXPECT_TRUE(serial::canOpenExclusively(path));
}

TEST(ExclusiveOpen, APortHeldOpenBySerialPortIsBusy)
{
    sim::PtyDevice pty;
    ASSERT_TRUE(pty.open()) << pty.errorString().toStdString();
    EXPECT_TRUE(serial::canOpenExclusively(pty.slavePath()));

    serial::SerialPort port;
    port.setPortName(pty.slavePath());
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    EXPECT_FALSE(serial::canOpenExclusively(pty.slavePath()));

    serial::SerialPort second;
    second.setPortName(pty.slavePath());
    // The refusal holds within one process too, and the failed attempt leaves the first port open.
    EXPECT_FALSE(second.open());
    EXPECT_FALSE(second.errorString().isEmpty());

    port.close();
    EXPECT_TRUE(serial::canOpenExclusively(pty.slavePath()));
}

} // namespace
