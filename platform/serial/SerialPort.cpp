/*
 * Runs one serial device through QSerialPort while holding a flock on a second descriptor of the
 * same device. m_settings is the master copy of the line settings; whatever changes one stores it
 * there and pushes it to the port through applySettings. The owner's open and the reconnect timer
 * both end in openDevice, which resolves the name, takes the lock and then opens the port. Bytes
 * go from readyRead through readAvailable to dataReceived. Errors go to fail, or to loseConnection
 * when the device is gone, which closes the port and starts the timer.
 */
#include "SerialPort.h"

#include "PortNames.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSettings>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace serial {

namespace {

QString stopBitsText(StopBits bits)
{
    switch (bits) {
    case StopBits::One: return QStringLiteral("1");
    case StopBits::OneAndHalf: return QStringLiteral("1.5");
    case StopBits::Two: return QStringLiteral("2");
    }
    return QStringLiteral("1");
}

// Leaves bits untouched when the text is none of the three, which is how loadSettings keeps the
// earlier value for a missing key.
bool stopBitsFromText(const QString &text, StopBits &bits)
{
    const QString t = text.trimmed();
    if (t == u"1") bits = StopBits::One;
    else if (t == u"1.5") bits = StopBits::OneAndHalf;
    else if (t == u"2") bits = StopBits::Two;
    else return false;
    return true;
}

// Both tables are indexed by the enum value when storing and searched when loading, so their order
// must match the enums: Parity::Even is 2 and parityNames[2] is "Even".
const char *const parityNames[] = {"None", "Odd", "Even", "Mark", "Space"};
const char *const flowNames[] = {"None", "Hardware", "Software"};

// The position of the matching name becomes the enum value: " even " is trimmed, matches index 2
// regardless of case and gives Parity::Even. Without a match, value stays as it was.
template <typename Enum, std::size_t N>
bool enumFromText(const QString &text, const char *const (&names)[N], Enum &value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text.trimmed().compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            value = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

QSerialPort::Parity toQt(Parity parity)
{
    switch (parity) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    }
    // Reached only by a value that is none of the enumerators.
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(StopBits bits)
{
    switch (bits) {
    case StopBits::One: return QSerialPort::OneStop;
    case StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case StopBits::Two: return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl toQt(FlowControl flow)
{
    switch (flow) {
    case FlowControl::None: return QSerialPort::NoFlowControl;
    case FlowControl::Hardware: return QSerialPort::HardwareControl;
    case FlowControl::Software: return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

} // namespace

const QList<qint32> &SerialPort::classicBaudRates()
{
    static const QList<qint32> rates{110,   300,   600,   1200,   2400,   4800,   9600,  14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return rates;
}

const QList<qint32> &SerialPort::unixBaudRates()
{
    static const QList<qint32> rates{50,      75,      110,     134,     150,     200,
                                     300,     600,     1200,    1800,    2400,    4800,
                                     9600,    19200,   38400,   57600,   115200,  230400,
                                     460800,  500000,  576000,  921600,  1000000, 1152000,
                                     1500000, 2000000, 2500000, 3000000, 3500000, 4000000};
    return rates;
}

bool SerialPort::isSupportedBaudRate(qint32 rate)
{
    // One list is enough: 14400 is only in the classic one, 50 only in the other, and 12345 is in
    // neither and is refused.
    return classicBaudRates().contains(rate) || unixBaudRates().contains(rate);
}

qint32 SerialPort::classicBaudRateAt(int index)
{
    const QList<qint32> &rates = classicBaudRates();
    // The range is tested first because QList::at requires a valid index. Index 6 gives 9600;
    // index 15, one past the end, gives 0.
    return index >= 0 && index < rates.size() ? rates.at(index) : 0;
}

SerialPort::SerialPort(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
    , m_reconnectTimer(new QTimer(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::readAvailable);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A timeout only means that waitForData heard nothing in time, so it is not reported as an
        // error.
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
            return;
        // Copied now because closing the port resets its error string, and loseConnection still
        // needs the text afterwards.
        const QString message = m_port->errorString();
        // A device that vanishes (unplugged adapter, closed pseudo-terminal) ends the connection: a
        // hung-up terminal reads as end of file for ever, so leaving it open would poll it in a loop.
        if (m_port->isOpen() && (error == QSerialPort::ResourceError || hungUp())) {
            loseConnection(message);
            return;
        }
        // With the port closed nothing is reported here: openDevice reports a failed open itself,
        // with the device path.
        if (m_port->isOpen())
            fail(message);
    });
    m_reconnectTimer->setInterval(m_reconnectInterval);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SerialPort::reconnect);
}

// Closes the port directly instead of through close(), so closed() is not emitted during
// destruction. The lock goes last, once the device is no longer in use.
SerialPort::~SerialPort()
{
    if (m_port->isOpen())
        m_port->close();
    releaseLock();
}

void SerialPort::setPortName(const QString &name)
{
    // Only stored: an open port stays on its device, and the name counts at the next open or
    // reconnect attempt.
    m_settings.portName = name;
}

void SerialPort::setPortMapFolder(const QString &folder)
{
    m_portMapFolder = folder;
}

QString SerialPort::devicePath() const
{
    return resolvePortName(m_settings.portName, m_portMapFolder);
}

bool SerialPort::setBaudRate(qint32 rate)
{
    if (!isSupportedBaudRate(rate))
        return false;
    m_settings.baudRate = rate;
    applySettings();
    return true;
}

bool SerialPort::setDataBits(int bits)
{
    if (bits < 5 || bits > 8)
        return false;
    m_settings.dataBits = bits;
    applySettings();
    return true;
}

void SerialPort::setStopBits(StopBits bits)
{
    m_settings.stopBits = bits;
    applySettings();
}

void SerialPort::setParity(Parity parity)
{
    m_settings.parity = parity;
    applySettings();
}

void SerialPort::setFlowControl(FlowControl flow)
{
    m_settings.flowControl = flow;
    applySettings();
}

// Fields are judged one by one, so a rate of 12345 with 7 data bits keeps the current rate and
// still takes the 7. A new name does not move an open port.
void SerialPort::setSettings(const PortSettings &settings)
{
    m_settings.portName = settings.portName;
    if (isSupportedBaudRate(settings.baudRate))
        m_settings.baudRate = settings.baudRate;
    if (settings.dataBits >= 5 && settings.dataBits <= 8)
        m_settings.dataBits = settings.dataBits;
    m_settings.stopBits = settings.stopBits;
    m_settings.parity = settings.parity;
    m_settings.flowControl = settings.flowControl;
    applySettings();
}

void SerialPort::applySettings()
{
    m_port->setBaudRate(m_settings.baudRate);
    // The cast holds because Qt's enumerators equal the bit counts 5 to 8, and the callers that
    // change dataBits keep it in that range.
    m_port->setDataBits(static_cast<QSerialPort::DataBits>(m_settings.dataBits));
    m_port->setStopBits(toQt(m_settings.stopBits));
    m_port->setParity(toQt(m_settings.parity));
    m_port->setFlowControl(toQt(m_settings.flowControl));
}

void SerialPort::fail(const QString &message)
{
    // Stored before the signal, so a slot that calls errorString() reads this message.
    m_errorString = message;
    emit errorOccurred(message);
}

// Closing the descriptor drops the flock. The value -1 means no lock is held, which makes a
// repeated call do nothing.
void SerialPort::releaseLock()
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool SerialPort::open()
{
    // An open port is closed first, so its owner sees closed() before opened(). Stopping the timer
    // as well covers a port that is closed but waiting to reconnect.
    if (m_port->isOpen())
        close();
    m_reconnectTimer->stop();
    return openDevice();
}

// Expects a closed port and no lock held. Each failure after the descriptor is opened releases it
// again, so the next attempt does not meet a lock left by this one.
bool SerialPort::openDevice()
{
    const QString device = devicePath();
    if (device.isEmpty()) {
        fail(tr("A porta %1 não está associada a um dispositivo").arg(m_settings.portName));
        return false;
    }
    // Our own lock, on a descriptor of our own: other processes see the port busy through the
    // same flock, which (unlike the tty's exclusive mode) also binds a privileged user.
    const QByteArray encoded = QFile::encodeName(device);
    // O_NONBLOCK avoids waiting for a carrier, O_NOCTTY keeps the device from becoming the
    // controlling terminal, and O_CLOEXEC keeps programs started from here from inheriting the
    // lock.
    m_lockFd = ::open(encoded.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_lockFd < 0) {
        fail(tr("Não foi possível abrir %1: %2").arg(device, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    // LOCK_NB returns at once when the lock is taken. The lock belongs to the open descriptor, so
    // a second SerialPort in this same process is refused too.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        releaseLock();
        fail(tr("A porta %1 (%2) está em uso").arg(m_settings.portName, device));
        return false;
    }

    m_port->setPortName(device);
    applySettings();
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString reason = m_port->errorString();
        releaseLock();
        fail(tr("Não foi possível abrir %1: %2").arg(device, reason));
        return false;
    }
    applySettings();
    // Cleared before opened() so that its slots find no old error. When reconnect() is the caller,
    // this signal is blocked and it emits its own.
    m_errorString.clear();
    emit opened();
    return true;
}

void SerialPort::openOrThrow()
{
    if (!open())
        throw PortError(m_errorString);
}

void SerialPort::close()
{
    // Also ends a pending reconnect. closed() is emitted only if the port was open, and after the
    // lock is gone, so a slot may open the port again.
    m_reconnectTimer->stop();
    const bool wasOpen = m_port->isOpen();
    if (wasOpen)
        m_port->close();
    releaseLock();
    if (wasOpen)
        emit closed();
}

bool SerialPort::isConnected() const
{
    return m_port->isOpen();
}

bool SerialPort::isReconnecting() const
{
    return m_reconnectTimer->isActive();
}

void SerialPort::setReconnectInterval(int msecs)
{
    m_reconnectInterval = msecs;
    // A positive value changes the pace of a running timer but does not start an idle one; zero or
    // less cancels pending attempts.
    if (msecs > 0)
        m_reconnectTimer->setInterval(msecs);
    else
        m_reconnectTimer->stop();
}

// Asks the kernel without waiting. POLLHUP, POLLERR and POLLNVAL are reported even though only
// POLLIN is requested; a port with mere bytes waiting gives POLLIN alone and counts as alive.
bool SerialPort::hungUp() const
{
    pollfd descriptor{int(m_port->handle()), POLLIN, 0};
    return descriptor.fd >= 0 && ::poll(&descriptor, 1, 0) > 0
           && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The timer must start after close(), which would stop it. Slots therefore hear errorOccurred,
// closed and then connectionLost, and by the last one the retries are already running and can be
// ended with close().
void SerialPort::loseConnection(const QString &message)
{
    m_errorString = message;
    emit errorOccurred(message);
    close();
    if (m_reconnectInterval > 0)
        m_reconnectTimer->start();
    emit connectionLost(message);
}

void SerialPort::reconnect()
{
    // Each failed attempt stays quiet: the owner heard of the loss once and hears of the return
    // through opened().
    const QString lost = m_errorString;
    // Silences both the error and the opened() of openDevice. The previous state is put back, so
    // an owner that had blocked the signals itself keeps them blocked.
    const bool wasBlocked = blockSignals(true);
    const bool back = openDevice();
    blockSignals(wasBlocked);
    if (!back) {
        // The failed attempt replaced the text, so the reason for the loss is restored. The timer
        // keeps running for the next try.
        m_errorString = lost;
        return;
    }
    m_reconnectTimer->stop();
    emit opened();
}

qint64 SerialPort::write(const QByteArray &data)
{
    if (!m_port->isOpen()) {
        // Sets the error text without emitting errorOccurred; the caller learns of it from the -1.
        m_errorString = tr("A porta %1 não está aberta").arg(m_settings.portName);
        return -1;
    }
    return m_port->write(data);
}

void SerialPort::clearBuffers()
{
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::AllDirections);
        // These bytes are thrown away without passing through dataReceived.
        m_port->readAll();
    }
}

void SerialPort::readAvailable()
{
    const QByteArray data = m_port->readAll();
    if (data.isEmpty())
        return;
    if (m_capture)
        m_capture->append(data);
    emit dataReceived(data);
}

// m_capture makes readAvailable copy its bytes into a local array, so it must be null again before
// returning. If 6 bytes arrive and maxSize is 4, dataReceived carries all 6, the first 4 are
// returned and the other 2 are not kept. waitForReadyRead normally fires readyRead itself, so the
// bytes may already be captured when it returns; bytesAvailable() is then 0 and no second read
// follows.
QByteArray SerialPort::waitForData(int msecs, qint64 maxSize)
{
    if (!m_port->isOpen())
        return {};
    QByteArray captured;
    m_capture = &captured;
    if (m_port->bytesAvailable() > 0)
        readAvailable();
    else if (m_port->waitForReadyRead(msecs) && m_port->bytesAvailable() > 0)
        readAvailable();
    m_capture = nullptr;
    return captured.left(maxSize);
}

bool SerialPort::storeSettings(const QString &path, const QString &section) const
{
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(section);
    ini.setValue(QStringLiteral("Port"), m_settings.portName);
    ini.setValue(QStringLiteral("BaudRate"), m_settings.baudRate);
    ini.setValue(QStringLiteral("DataBits"), m_settings.dataBits);
    ini.setValue(QStringLiteral("StopBits"), stopBitsText(m_settings.stopBits));
    ini.setValue(QStringLiteral("Parity"),
                 QLatin1String(parityNames[static_cast<int>(m_settings.parity)]));
    ini.setValue(QStringLiteral("FlowControl"),
                 QLatin1String(flowNames[static_cast<int>(m_settings.flowControl)]));
    ini.endGroup();
    // Forces the write now, so that status() tells whether it succeeded.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool SerialPort::loadSettings(const QString &path, const QString &section)
{
    if (!QFileInfo(path).isFile())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError || !ini.childGroups().contains(section))
        return false;
    ini.beginGroup(section);
    // Starts from the current settings, so each key that is absent or refused keeps its value;
    // m_settings is replaced only at the end.
    PortSettings loaded = m_settings;
    if (ini.contains(QStringLiteral("Port")))
        loaded.portName = ini.value(QStringLiteral("Port")).toString();
    bool ok = false;
    const qint32 rate = ini.value(QStringLiteral("BaudRate")).toInt(&ok);
    if (ok && isSupportedBaudRate(rate))
        loaded.baudRate = rate;
    const int bits = ini.value(QStringLiteral("DataBits")).toInt(&ok);
    if (ok && bits >= 5 && bits <= 8)
        loaded.dataBits = bits;
    stopBitsFromText(ini.value(QStringLiteral("StopBits")).toString(), loaded.stopBits);
    enumFromText(ini.value(QStringLiteral("Parity")).toString(), parityNames, loaded.parity);
    enumFromText(ini.value(QStringLiteral("FlowControl")).toString(), flowNames,
                 loaded.flowControl);
    ini.endGroup();
    m_settings = loaded;
    applySettings();
    return true;
}

} // namespace serial
