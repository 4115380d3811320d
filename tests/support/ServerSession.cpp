/*
 * Binds a superuser connection to a fresh test database to the layer's database.
 */
#include "ServerSession.h"

namespace testsupport {

ServerSession::ServerSession(const QString &name)
    : conn(server.connectAsSuperuser())
    , database(name)
{
    db::Database::setDefaultName(name);
    database.adoptHandle(conn.get());
}

} // namespace testsupport
