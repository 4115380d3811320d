#pragma once

#include <QString>

namespace db {

// Quotes a value for a libpq connection string.
QString conninfoValue(const QString &value);

} // namespace db
