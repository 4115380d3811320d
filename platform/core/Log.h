#pragma once

#include <QLoggingCategory>

namespace core {

// The log of errors that are let go on purpose (a cleanup in a destructor, a sound device, a port
// that is only probed): the user is not told, but whoever reads the log can see them.
Q_DECLARE_LOGGING_CATEGORY(lcIgnoredErrors)

// Writes the exception being handled to that log, with what was being done when it came. Call it
// only inside a catch block. A silent abort is no error and is not written.
void logIgnoredError(const char *doing) noexcept;

} // namespace core
