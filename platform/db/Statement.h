#pragma once

#include <QtGlobal>

namespace db {

// The statements most recently sent, as translated and with their parameters numbered, are cached
// (a bounded number of them, see statementCacheCapacity()).
qsizetype statementCacheSize();
qsizetype statementCacheCapacity();

// Frees the caches of translated and numbered statements; the library calls it when it is released.
void releaseStatementCaches();

} // namespace db
