/*
 * Connects the simulators to the outside: escaped text from the command line, device endpoints and
 * standard input. DeviceEndpoints creates each endpoint on request and forwards what arrives there
 * to its own received() signal, while send() writes to the pseudo-terminal and the TCP clients.
 * StdinLines collects input until a line is complete and then emits it. Everything is driven by
 * notifiers, so signals arrive only while the event loop runs.
 */
#include "SimSupport.h"

#include "PtyDevice.h"
#include "TcpBroadcaster.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

QByteArray unescape(const QString &text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const char e = in.at(++i);
        switch (e) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'e': out += '\x1b'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // Exactly two hex digits are needed: \x41 gives the byte A. Otherwise the backslash
            // and the x are put out literally and the characters after them are read as ordinary
            // text.
            const QByteArray hex = in.mid(i + 1, 2);
            bool ok = false;
            const int value = hex.size() == 2 ? hex.toInt(&ok, 16) : 0;
            if (ok) {
                out += char(value);
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        }
        default:
            out += '\\';
            out += e;
        }
    }
    return out;
}

DeviceEndpoints::DeviceEndpoints(QObject *parent)
    : QObject(parent)
{
}

bool DeviceEndpoints::openPty()
{
    m_pty = new PtyDevice(this);
    if (!m_pty->open()) {
        m_errorString = m_pty->errorString();
        return false;
    }
    // The signal is forwarded only after a successful open; on failure the caller finds the reason
    // in errorString().
    connect(m_pty, &PtyDevice::received, this, &DeviceEndpoints::received);
    return true;
}

bool DeviceEndpoints::listenTcp(quint16 port, bool anyAddress)
{
    m_tcp = new TcpBroadcaster(this);
    if (!m_tcp->listen(port, anyAddress ? QHostAddress(QHostAddress::Any)
                                        : QHostAddress(QHostAddress::LocalHost))) {
        m_errorString = m_tcp->errorString();
        return false;
    }
    connect(m_tcp, &TcpBroadcaster::received, this, &DeviceEndpoints::received);
    connect(m_tcp, &TcpBroadcaster::clientDisconnected, this, &DeviceEndpoints::connectionClosed);
    return true;
}

bool DeviceEndpoints::openFifo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A path that already exists is accepted, so a pipe left from an earlier run is used again.
    if (::mkfifo(name.constData(), 0666) != 0 && errno != EEXIST) {
        m_errorString = QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    // Read and write: with a writer of our own the pipe never reports an end, so a program may
    // open and close it for every job.
    m_fifo = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fifo < 0) {
        m_errorString = QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    m_fifoPath = path;
    m_fifoNotifier = new QSocketNotifier(m_fifo, QSocketNotifier::Read, this);
    connect(m_fifoNotifier, &QSocketNotifier::activated, this, [this] {
        char buffer[4096];
        QByteArray data;
        ssize_t n;
        // O_NONBLOCK ends this loop: once the pipe is empty read() returns -1. Since our own
        // writer prevents an end of file, a blocking descriptor would hang here.
        while ((n = ::read(m_fifo, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        if (!data.isEmpty())
            emit received(data);
    });
    return true;
}

QStringList DeviceEndpoints::describe() const
{
    QStringList lines;
    if (m_pty)
        lines << m_pty->slavePath();
    if (m_tcp)
        lines << QString::number(m_tcp->port());
    if (m_fifo >= 0)
        lines << m_fifoPath;
    return lines;
}

void DeviceEndpoints::send(const QByteArray &data)
{
    // The FIFO is input only, so nothing is written to it.
    if (m_pty)
        m_pty->write(data);
    if (m_tcp)
        m_tcp->send(data);
}

StdinLines::StdinLines(QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &StdinLines::readAvailable);
}

void StdinLines::readAvailable()
{
    char buffer[4096];
    // One read per activation, because standard input may be blocking and a second read could wait
    // for more typing. If data is left over, the notifier fires again.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0) {
        // An ended input stays readable, so the notifier would fire without pause if left enabled.
        // A read error other than EINTR is treated as the end too, and a last line without a line
        // break is still delivered.
        m_notifier->setEnabled(false);
        if (!m_pending.isEmpty())
            emit line(QString::fromLocal8Bit(m_pending));
        m_pending.clear();
        emit endOfInput();
        return;
    }
    m_pending.append(buffer, n);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        QByteArray text = m_pending.left(end);
        // The line leaves the buffer before it is emitted. After ab, CR, LF, cd the slot gets ab,
        // and cd waits for its line break.
        m_pending.remove(0, end + 1);
        if (text.endsWith('\r'))
            text.chop(1);
        emit line(QString::fromLocal8Bit(text));
    }
}

void announce(const QStringList &lines)
{
    for (const QString &line : lines)
        std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace sim
