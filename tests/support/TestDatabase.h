#pragma once

#include <QString>

#include <libpq-fe.h>

namespace testsupport {

// The private cluster that scripts/test started (NORVA_PG* variables of scripts/lib/pg.sh).
struct ClusterSettings
{
    QString host;       // socket folder
    QString port;
    QString superUser;
    QString superPassword;
    QString templateName;
    QString appUser;       // the application login, an upper-case quoted name
    QString appPassword;
    QString rolePassword;  // password of the application role NORVA_USER
    QString serverLog;     // the cluster's log file

    static const ClusterSettings &get();  // fails the test run with a clear message when unset
};

// A database of its own for one test, cloned from the template; dropped when the object goes.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &name() const { return m_name; }

    // libpq connection strings for this database.
    QString conninfo(const QString &user, const QString &password) const;
    QString appConninfo() const;    // the application login
    QString superConninfo() const;  // the cluster's superuser

    // Makes this database the system's server (NORVA_SERVER, as the host names it) for the data
    // modules made afterwards; the login comes from the session, as at a station.
    void useAsSystemServer() const;

    // New connections; the caller owns them (PQfinish). Fails the test when the connection fails.
    PGconn *connectAsApp() const;
    PGconn *connectAsSuperuser() const;

    // Runs statements as the superuser (fixture rows, users); raises std::runtime_error on failure.
    void execSuper(const QString &sql) const;
    // The first column of the first row as text ("" for Null), run as the superuser.
    QString scalarSuper(const QString &sql) const;

private:
    QString m_name;
};

// Owns a PGconn and finishes it.
struct PgConnCloser
{
    void operator()(PGconn *c) const { if (c) PQfinish(c); }
};

} // namespace testsupport
