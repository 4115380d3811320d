/*
 * Gives a test a database of its own, cloned from the cluster's template and dropped when the
 * object goes. The settings are read from the environment once, and the process ends there when
 * host or template is missing. The constructor fixes the name first, since connection strings are
 * built from it; creating and dropping go through the postgres database, while tests connect to
 * the clone itself.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Backslashes are doubled first, so that the ones then put before quotes are not doubled again:
// it's becomes 'it\'s'.
QString quoteValue(const QString &v)
{
    QString out = v;
    out.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' + out + u'\'';
}

PGconn *connectOrDie(const QString &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // A failed connection object still has to be released; its message lives in it and is
        // copied first.
        const QString error = QString::fromUtf8(PQerrorMessage(c));
        PQfinish(c);
        throw std::runtime_error(("test connection failed: " + error).toStdString());
    }
    return c;
}

void execOn(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    const QString error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(("statement failed: " + error + "\n" + sql).toStdString());
}

} // namespace

const ClusterSettings &ClusterSettings::get()
{
    // Filled on the first call and kept, so later changes to these variables go unseen.
    static const ClusterSettings settings = [] {
        ClusterSettings s;
        s.host = env("NORVA_PGHOST");
        s.port = env("NORVA_PGPORT");
        s.superUser = env("NORVA_PGSUPERUSER");
        s.superPassword = env("NORVA_PGSUPERPASS");
        s.templateName = env("NORVA_PGTEMPLATE");
        s.appUser = env("NORVA_USER_NAME");
        s.appPassword = env("NORVA_PASSWORD");
        s.rolePassword = env("NORVA_ROLE_PASSWORD");
        s.serverLog = env("NORVA_PGLOG");
        if (s.serverLog.isEmpty() && !s.host.isEmpty())
            s.serverLog = s.host + QStringLiteral("/server.log");
        if (s.host.isEmpty() || s.templateName.isEmpty()) {
            std::fprintf(stderr, "The database tests need the private cluster: run them through scripts/test.\n");
            std::fflush(stderr);
            // Called from inside a test, with the application object and the test objects still on the
            // stack: exit() would run the destructors of Qt's globals under them.
            std::_Exit(1);
        }
        return s;
    }();
    return settings;
}

TestDatabase::TestDatabase()
{
    static QAtomicInt counter;
    const auto &s = ClusterSettings::get();
    // Process id and counter keep names apart between parallel processes and within one: process
    // 4711 makes t_4711_0, then t_4711_1.
    m_name = QStringLiteral("t_%1_%2").arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
    // The clone does not exist yet, so this connects to postgres. The replacement must match what
    // quoteValue wrote; the name holds only letters, digits and underscores, so it stands there
    // unescaped, as dbname='t_4711_0'.
    std::unique_ptr<PGconn, PgConnCloser> c(connectOrDie(conninfo(s.superUser, s.superPassword).replace(
        QStringLiteral("dbname='") + m_name + u'\'', QStringLiteral("dbname='postgres'"))));
    // Several test processes clone at once; the template is busy only for an instant.
    for (int attempt = 0;; ++attempt) {
        try {
            execOn(c.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, s.templateName));
            break;
        } catch (const std::runtime_error &) {
            // Any failed statement is retried, not just a busy template: 51 tries with 50 pauses
            // of 0.1 s, so a lasting error is raised after about 5 seconds of pauses.
            if (attempt >= 50)
                throw;
            ::usleep(100000);
        }
    }
}

TestDatabase::~TestDatabase()
{
    const auto &s = ClusterSettings::get();
    PGconn *c = PQconnectdb(conninfo(s.superUser, s.superPassword)
                                .replace(QStringLiteral("dbname='") + m_name + u'\'', QStringLiteral("dbname='postgres'"))
                                .toUtf8()
                                .constData());
    if (PQstatus(c) == CONNECTION_OK) {
        // FORCE ends sessions still open on the clone, which would otherwise block the drop. The
        // connection is on postgres because a database cannot be dropped from within.
        PGresult *r = PQexec(c, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name).toUtf8().constData());
        PQclear(r);
    }
    PQfinish(c);
}

QString TestDatabase::conninfo(const QString &user, const QString &password) const
{
    const auto &s = ClusterSettings::get();
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5 connect_timeout=10")
        .arg(quoteValue(s.host), quoteValue(s.port), quoteValue(m_name), quoteValue(user), quoteValue(password));
}

QString TestDatabase::appConninfo() const
{
    const auto &s = ClusterSettings::get();
    return conninfo(s.appUser, s.appPassword);
}

QString TestDatabase::superConninfo() const
{
    const auto &s = ClusterSettings::get();
    return conninfo(s.superUser, s.superPassword);
}

PGconn *TestDatabase::connectAsApp() const
{
    return connectOrDie(appConninfo());
}

PGconn *TestDatabase::connectAsSuperuser() const
{
    return connectOrDie(superConninfo());
}

void TestDatabase::execSuper(const QString &sql) const
{
    std::unique_ptr<PGconn, PgConnCloser> c(connectAsSuperuser());
    execOn(c.get(), sql);
}

QString TestDatabase::scalarSuper(const QString &sql) const
{
    std::unique_ptr<PGconn, PgConnCloser> c(connectAsSuperuser());
    PGresult *r = PQexec(c.get(), sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    QString value;
    // No rows, a Null and a statement without a result set all give an empty string.
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0)
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    const QString error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(("query failed: " + error).toStdString());
    return value;
}

// Sets the variable for the whole process; it outlives this object.
void TestDatabase::useAsSystemServer() const
{
    const ClusterSettings &cluster = ClusterSettings::get();
    qputenv("NORVA_SERVER", QStringLiteral("host=%1 port=%2 dbname=%3").arg(cluster.host, cluster.port, m_name).toUtf8());
}

} // namespace testsupport
