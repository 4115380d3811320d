#pragma once

#include "Reconnect.h"

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;

namespace serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { None, Hardware, Software };

// The line settings of a port. portName is the name the caller gives ("COM1" or a path).
struct PortSettings
{
    QString portName;
    qint32 baudRate = 9600;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;

    friend bool operator==(const PortSettings &, const PortSettings &) = default;
};

// Raised by SerialPort::openOrThrow when the device cannot be opened.
class PortError : public core::Exception
{
public:
    using core::Exception::Exception;
};

// A serial port on QSerialPort. Received bytes are read as they arrive and handed out through
// dataReceived; nothing is buffered for a later read, except by waitForData.
//
// The port name is looked up with resolvePortName in the port-map folder when the port opens,
// so "COM1" reaches the device that PORTAS.INI names; a path is used as it is. While open, the
// device is held with an exclusive flock, so canOpenExclusively reports it busy.
//
// A device that goes away while open (an unplugged adapter, a pseudo-terminal whose other end
// closed) closes the port and emits connectionLost once; the port then tries to open the same name
// again every reconnectInterval until it succeeds (opened) or is closed or opened by its owner.
//
// Settings file (storeSettings/loadSettings; one section per port, "ComPort" unless told):
//
//   [ComPort]
//   Port=COM1
//   BaudRate=9600
//   DataBits=8
//   StopBits=1          ; 1, 1.5 or 2
//   Parity=None         ; None, Odd, Even, Mark, Space
//   FlowControl=None    ; None, Hardware, Software
class SerialPort : public QObject
{
    Q_OBJECT

public:
    static constexpr char DefaultSection[] = "ComPort";

    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // The classic list, in order: 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
    // 56000, 57600, 115200, 128000, 256000.
    static const QList<qint32> &classicBaudRates();
    // The other list (the line rates of the Unix terminal interface): 50, 75, 110, 134, 150, 200,
    // 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800,
    // 500000, 576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000,
    // 4000000.
    static const QList<qint32> &unixBaudRates();
    // A rate of either list.
    static bool isSupportedBaudRate(qint32 rate);
    // The rate at a 0-based index of the classic list, or 0 outside it.
    static qint32 classicBaudRateAt(int index);

    QString portName() const { return m_settings.portName; }
    void setPortName(const QString &name);
    // The folder whose PORTAS.INI maps names that are not paths.
    QString portMapFolder() const { return m_portMapFolder; }
    void setPortMapFolder(const QString &folder);
    // The device the name resolves to now (empty when it is not mapped).
    QString devicePath() const;

    qint32 baudRate() const { return m_settings.baudRate; }
    // A rate outside both lists is refused (false) and the current rate stays.
    bool setBaudRate(qint32 rate);
    int dataBits() const { return m_settings.dataBits; }
    // 5 to 8; anything else is refused and the current value stays.
    bool setDataBits(int bits);
    StopBits stopBits() const { return m_settings.stopBits; }
    void setStopBits(StopBits bits);
    Parity parity() const { return m_settings.parity; }
    void setParity(Parity parity);
    FlowControl flowControl() const { return m_settings.flowControl; }
    void setFlowControl(FlowControl flow);

    const PortSettings &settings() const { return m_settings; }
    // Applies every field; an unsupported rate or data-bit count keeps the current one.
    void setSettings(const PortSettings &settings);

    // Opens the device with the current settings; settings changed while open apply at once.
    // On failure emits errorOccurred and returns false.
    bool open();
    // open(), raising PortError with the reason instead of returning false.
    void openOrThrow();
    void close();
    bool isConnected() const;
    // Waiting for a lost device to come back.
    bool isReconnecting() const;
    // Milliseconds between attempts to reopen a lost device; 0 does not reopen it.
    int reconnectInterval() const { return m_reconnectInterval; }
    void setReconnectInterval(int msecs);

    qint64 write(const QByteArray &data);
    // Drops what the driver holds in both directions.
    void clearBuffers();
    // Waits up to msecs for bytes and returns at most maxSize of those that arrived (they are
    // also emitted through dataReceived). Used to probe a port for a talking device.
    QByteArray waitForData(int msecs, qint64 maxSize = 1024);

    QString errorString() const { return m_errorString; }

    // Writes the settings to the INI file at path, in the given section; false on a write error.
    bool storeSettings(const QString &path, const QString &section = DefaultSection) const;
    // Reads the settings from path; false when the file or section is missing (nothing changes).
    // Keys missing or unreadable keep their current values.
    bool loadSettings(const QString &path, const QString &section = DefaultSection);

signals:
    void opened();
    void closed();
    void dataReceived(const QByteArray &data);
    void errorOccurred(const QString &message);
    // The device went away while open; the port is closed already.
    void connectionLost(const QString &message);

private:
    void applySettings();
    void readAvailable();
    void fail(const QString &message);
    void releaseLock();
    bool openDevice();
    bool hungUp() const;
    void loseConnection(const QString &message);
    void reconnect();

    QSerialPort *m_port;
    PortSettings m_settings;
    QString m_portMapFolder;
    QString m_errorString;
    int m_lockFd = -1;
    QByteArray *m_capture = nullptr;
    QTimer *m_reconnectTimer;
    int m_reconnectInterval = DefaultReconnectInterval;
};

} // namespace serial
