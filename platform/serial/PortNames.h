#pragma once

#include <QString>

namespace serial {

// Port names such as "COM1" or "LPT1" name devices through the file PORTAS.INI in a folder the
// caller gives (the station's working folder):
//
//   [Portas]
//   COM1=/dev/ttyUSB0
//   COM2=/dev/pts/4
//   LPT1=/dev/usb/lp0
//
// Section and key names are matched without regard to case. A name that starts with "/" is a
// path already and is used as it is.
inline constexpr char PortMapFileName[] = "PORTAS.INI";
inline constexpr char PortMapSection[] = "Portas";

// The device path of a port name, or an empty string when the name is blank or not in the map
// (the caller reports such a port as missing; names are never guessed).
QString resolvePortName(const QString &name, const QString &folder);

// Whether the device can be opened for reading and writing by nobody else at the same time:
// opened without becoming the controlling terminal, locked with an exclusive non-blocking
// flock (which SerialPort holds while open) and closed again at once. A missing device, one
// without permission, one held by a SerialPort or one in exclusive tty mode gives false.
bool canOpenExclusively(const QString &devicePath);

// resolvePortName followed by canOpenExclusively.
bool portExists(const QString &name, const QString &folder);

} // namespace serial
