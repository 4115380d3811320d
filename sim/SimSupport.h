#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

namespace sim {

class PtyDevice;
class TcpBroadcaster;

// C-style escapes of a command-line argument as bytes: \r \n \t \\ \0 \e \xHH; other characters
// are taken as Latin-1. "\r\n" typed in a shell thus means carriage return and line feed.
QByteArray unescape(const QString &text);

// Where a simulated device serves: a pseudo-terminal, a TCP port, or both. Bytes sent go to all of
// them; bytes received from any are reported together.
class DeviceEndpoints : public QObject
{
    Q_OBJECT

public:
    explicit DeviceEndpoints(QObject *parent = nullptr);

    bool openPty();
    // port 0 takes a free port; anyAddress listens beyond the local host.
    bool listenTcp(quint16 port, bool anyAddress = false);
    // Opens (creating it when missing) a named pipe that a program writes to as to a device file.
    bool openFifo(const QString &path);

    PtyDevice *pty() const { return m_pty; }
    TcpBroadcaster *tcp() const { return m_tcp; }
    QString errorString() const { return m_errorString; }

    // One line per endpoint, in the order pty path, TCP port, FIFO path: what the programs print
    // first on standard output.
    QStringList describe() const;

    void send(const QByteArray &data);

signals:
    void received(const QByteArray &data);
    // A TCP client closed its connection; job is all it sent.
    void connectionClosed(const QByteArray &job);

private:
    PtyDevice *m_pty = nullptr;
    TcpBroadcaster *m_tcp = nullptr;
    int m_fifo = -1;
    QString m_fifoPath;
    QSocketNotifier *m_fifoNotifier = nullptr;
    QString m_errorString;
};

// Lines typed on standard input, without their line end. Stops at the end of input.
class StdinLines : public QObject
{
    Q_OBJECT

public:
    explicit StdinLines(QObject *parent = nullptr);

signals:
    void line(const QString &text);
    void endOfInput();

private:
    void readAvailable();

    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};

// Prints the endpoint lines on standard output and flushes, so a reader of the pipe sees them
// at once.
void announce(const QStringList &lines);

} // namespace sim
