/*
 * Opens a raw pseudo-terminal pair and passes bytes through its master end. open() makes the
 * master non-blocking and hands it to a socket notifier, which calls readMaster() from the event
 * loop; that method drains what has arrived and emits it as one block. write() goes straight to
 * the master, and close() undoes open().
 */
#include "PtyDevice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

PtyDevice::PtyDevice(QObject *parent)
    : QObject(parent)
{
}

PtyDevice::~PtyDevice()
{
    close();
}

bool PtyDevice::open()
{
    close();
    char name[256] = {};
    struct termios raw;
    ::memset(&raw, 0, sizeof raw);
    cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_errorString = QString::fromLocal8Bit(::strerror(errno));
        m_master = m_slave = -1;
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyDevice::readMaster);
    return true;
}

void PtyDevice::close()
{
    // The notifier goes before the descriptor it watches is closed, since the system may reuse the
    // number at once.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

qint64 PtyDevice::write(const QByteArray &data)
{
    if (m_master < 0)
        return -1;
    qint64 total = 0;
    while (total < data.size()) {
        const ssize_t n = ::write(m_master, data.constData() + total, size_t(data.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break; // full buffer: the rest is lost, as on a line nobody reads
        }
        total += n;
    }
    return total;
}

void PtyDevice::readMaster()
{
    char buffer[4096];
    QByteArray data;
    // Ends on EAGAIN once the master is drained, which relies on the O_NONBLOCK set in open(); a
    // blocking master would stall the event loop here.
    while (true) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!data.isEmpty())
        emit received(data);
}

} // namespace sim
