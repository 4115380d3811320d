/*
 * Turns a port name into a device path through an INI map, and probes whether that device can be
 * had exclusively. An empty path stands for an unresolved name and makes the probe answer false,
 * so the two steps chain without a check between them.
 */
#include "PortNames.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace serial {

QString resolvePortName(const QString &name, const QString &folder)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(u'/'))
        return trimmed;
    if (folder.trimmed().isEmpty())
        return {};

    const QString path = QDir(folder).filePath(QString::fromLatin1(PortMapFileName));
    if (!QFile::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    const QStringList groups = ini.childGroups();
    // Walks the names because QSettings matches INI keys by exact case on Unix.
    for (const QString &group : groups) {
        if (group.compare(QLatin1String(PortMapSection), Qt::CaseInsensitive) != 0)
            continue;
        ini.beginGroup(group);
        const QStringList keys = ini.childKeys();
        for (const QString &key : keys) {
            if (key.compare(trimmed, Qt::CaseInsensitive) == 0)
                return ini.value(key).toString().trimmed();
        }
        ini.endGroup();
    }
    return {};
}

bool canOpenExclusively(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(devicePath);
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting for a carrier signal on a serial line.
        fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // flock locks belong to the open file, so a lock held elsewhere in this same process also
    // conflicts.
    const bool exclusive = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // closing releases the lock
    return exclusive;
}

bool portExists(const QString &name, const QString &folder)
{
    return canOpenExclusively(resolvePortName(name, folder));
}

} // namespace serial
