#pragma once

#include "OracleDialect.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace db {

// A statement as the server receives it: the translation of the text as written, and the translated
// text with its parameters numbered ($n) for libpq, beside the names they stand for.
struct StatementText
{
    Translation translation;
    QByteArray sql;
    QStringList names;
    quint64 catalogVersion = 0;  // the package catalogue it was translated under
};

// The statement for a text as written. The most recently used ones are cached (a bounded number of
// them, see statementCacheCapacity()); thread-safe. A text the translation took a value out of (a
// typed password) is never kept; one translated under an older package catalogue is made again.
std::shared_ptr<const StatementText> statementText(const QString &sqlText);
qsizetype statementCacheSize();
qsizetype statementCacheCapacity();

// Frees the cache of statements; the library calls it when it is released.
void releaseStatementCaches();

} // namespace db
