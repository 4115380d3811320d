#pragma once

#include "platform/db/Database.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace testsupport {

// The layer's database on a test database of its own, over a superuser connection, under the name the
// system gives its own. Made first (a base of the fixture), it is the default database of the queries
// the fixture makes after it.
class ServerSession
{
public:
    explicit ServerSession(const QString &name = QStringLiteral("Data_Base"));

    TestDatabase server;
    std::unique_ptr<PGconn, PgConnCloser> conn;
    db::Database database;
};

} // namespace testsupport
