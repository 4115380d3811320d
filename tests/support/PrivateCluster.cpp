#include "PrivateCluster.h"

#include "TestDatabase.h"

#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

QString quoted(const QString &v)
{
    QString out = v;
    out.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' + out + u'\'';
}

} // namespace

PrivateCluster::PrivateCluster()
    // Beside the suite's cluster, in a folder its owner can reach (a test's own temporary folder may not be).
    : m_dir(QFileInfo(ClusterSettings::get().host).absolutePath() + QStringLiteral("/norva-cluster-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("no folder for a private cluster");
    script(QStringLiteral("pg_cluster_start \"$DIR\" && pg_load_template norva"));
}

PrivateCluster::~PrivateCluster()
{
    try {
        script(QStringLiteral("pg_cluster_stop \"$DIR\""));
    } catch (...) {
    }
}

void PrivateCluster::script(const QString &commands) const
{
    // The steps of scripts/lib/pg.sh themselves, in the environment of the suite (port, passwords).
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DIR"), m_dir.path());
    bash.setProcessEnvironment(env);
    bash.setProcessChannelMode(QProcess::MergedChannels);
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -e; source '%1/scripts/lib/pg.sh'; %2")
                                                                  .arg(QStringLiteral(NORVA_SOURCE_DIR), commands)});
    if (!bash.waitForFinished(300000) || bash.exitStatus() != QProcess::NormalExit || bash.exitCode() != 0)
        throw std::runtime_error(("private cluster: " + commands + "\n" + QString::fromLocal8Bit(bash.readAll())).toStdString());
}

void PrivateCluster::stop()
{
    // Fast, not immediate: the cluster runs without synchronous commit, so a crash would also lose the
    // last transactions, which is not what the tests look at.
    script(QStringLiteral("pg_as_owner \"$PG_BIN/pg_ctl\" -D \"$DIR/data\" -m fast -w stop >/dev/null"));
}

void PrivateCluster::start()
{
    // A restart of a stopped cluster starts it with the options it last ran with.
    script(QStringLiteral("pg_as_owner \"$PG_BIN/pg_ctl\" -D \"$DIR/data\" -l \"$DIR/server.log\" -w restart >/dev/null"));
}

QString PrivateCluster::serverName() const
{
    return QStringLiteral("host=%1 port=%2 dbname=norva").arg(quoted(m_dir.path()), quoted(ClusterSettings::get().port));
}

QString PrivateCluster::appConninfo() const
{
    const auto &s = ClusterSettings::get();
    return serverName() + QStringLiteral(" user=%1 password=%2").arg(quoted(s.appUser), quoted(s.appPassword));
}

QString PrivateCluster::superConninfo() const
{
    const auto &s = ClusterSettings::get();
    return serverName() + QStringLiteral(" user=%1 password=%2").arg(quoted(s.superUser), quoted(s.superPassword));
}

void PrivateCluster::execSuper(const QString &sql) const
{
    scalarSuper(sql);
}

QString PrivateCluster::scalarSuper(const QString &sql) const
{
    std::unique_ptr<PGconn, PgConnCloser> c(PQconnectdb(superConninfo().toUtf8().constData()));
    PGresult *r = PQexec(c.get(), sql.toUtf8().constData());
    const auto status = PQresultStatus(r);
    const QString value = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    const QString error = QString::fromUtf8(PQerrorMessage(c.get()));
    PQclear(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(("query failed: " + error).toStdString());
    return value;
}

} // namespace testsupport
