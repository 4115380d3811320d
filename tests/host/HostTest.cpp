#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

namespace {

using DBSyncFn = void (*)(void *, void *, void *);
using LibExitFn = void (*)();

// The real library, loaded as the host loads it.
TEST(LoadedLibrary, DBSyncReadsTheSessionAndLibExitReleases)
{
    testsupport::TestDatabase server;
    std::unique_ptr<PGconn, testsupport::PgConnCloser> host(server.connectAsApp());
    auto exec = [&](const QString &sql) {
        PGresult *r = PQexec(host.get(), sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const QString error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        ASSERT_TRUE(ok) << error.toStdString();
    };
    const QByteArray rolePassword = testsupport::ClusterSettings::get().rolePassword.toUtf8();
    const char *values[] = {rolePassword.constData()};
    PGresult *role = PQexecParams(host.get(), "SELECT compat.set_role_identified('NORVA_USER', $1)", 1, nullptr, values,
                                  nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(role), PGRES_TUPLES_OK) << PQresultErrorMessage(role);
    PQclear(role);
    exec(QStringLiteral("INSERT INTO norva.norva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));

    void *library = dlopen(NORVA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
    ASSERT_NE(dbSync, nullptr);
    ASSERT_NE(libExit, nullptr);
    // Nothing but the entry points leaves the library.
    EXPECT_EQ(dlsym(library, "_Z18CriaObjetosGlobaisv"), nullptr);

    dbSync(nullptr, host.get(), nullptr);
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva.norva_session")), QStringLiteral("0"));
    // The library's forms now speak English.
    EXPECT_EQ(QCoreApplication::translate("TF_Erro", "Mensagem"), QStringLiteral("Message"));
    libExit();
    dlclose(library);
    // Nothing of the unloaded library stays in the host's application: its translations went with it.
    EXPECT_EQ(QCoreApplication::translate("TF_Erro", "Mensagem"), QStringLiteral("Mensagem"));
    // The host's connection is the host's: still open and usable.
    exec(QStringLiteral("SELECT 1"));
}

struct HostRun
{
    int exitCode;
    QString errors;
};

// The host's settings file, readable by its owner only, as scripts/run writes it.
struct HostConfig
{
    HostConfig(const testsupport::TestDatabase &server, const QString &password, const QString &rolePassword)
    {
        const auto &cluster = testsupport::ClusterSettings::get();
        path = folder.filePath(QStringLiteral("norva.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QStringLiteral("[Banco]\nServidor=host=%1 port=%2 dbname=%3\nUsuario=%4\nSenha=%5\nPapel=NORVA_USER\nSenhaPapel=%6\n")
                       .arg(cluster.host, cluster.port, server.name(), cluster.appUser, password, rolePassword)
                       .toUtf8());
    }
    QTemporaryDir folder;
    QString path;
};

// The host started as a station starts it: the settings file names the server and holds the passwords;
// the environment holds no secret of the cluster, the login or the role.
QProcessEnvironment hostEnvironment(const HostConfig &config)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"NORVA_PGSUPERPASS", "NORVA_PASSWORD", "NORVA_ROLE_PASSWORD", "PGPASSWORD", "NORVA_SERVER",
                             "NORVA_USER_NAME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("NORVA_CONFIG"), config.path);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

HostRun runHost(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(NORVA_HOST_PATH), arguments);
    if (!host.waitForFinished(60000))
        return {-1, QStringLiteral("the host did not finish")};
    return {host.exitCode(), QString::fromLocal8Bit(host.readAllStandardError())};
}

TEST(HostProgram, ReportsAFailedLoadAMissingExportAndABadServerClearly)
{
    testsupport::TestDatabase server;
    const auto &cluster = testsupport::ClusterSettings::get();
    struct Case
    {
        QStringList arguments;
        QString serverPassword;  // empty: the right one
        QString expected;
    } cases[] = {
        {{QStringLiteral("--library"), QStringLiteral("/nonexistent/libnada.so")}, {}, QStringLiteral("cannot load /nonexistent/libnada.so")},
        {{QStringLiteral("--library"), QStringLiteral(NORVA_INCOMPLETE_LIBRARY_PATH)}, {}, QStringLiteral("does not export Ex_F_DigitacaoPH")},
        {{}, QStringLiteral("senha-errada"), QStringLiteral("cannot connect to the server")},
    };
    for (const auto &c : cases) {
        const HostConfig config(server, c.serverPassword.isEmpty() ? cluster.appPassword : c.serverPassword,
                                cluster.rolePassword);
        const HostRun run = runHost(c.arguments, hostEnvironment(config));
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.expected)) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("senha-errada"))) << "a password is never shown";
    }
    // The host's session parameters were written and are left for no one else.
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva.norva_session WHERE name = '*BDE*PASSWORD'")),
              QStringLiteral("0"));
}

// A settings file that others may read is refused before anything is done with it: the host names the
// file and the fix, shows no password, and neither writes its session nor loads the library.
TEST(HostProgram, RefusesASettingsFileOthersMayRead)
{
    testsupport::TestDatabase server;
    const auto &cluster = testsupport::ClusterSettings::get();
    const HostConfig config(server, cluster.appPassword, cluster.rolePassword);
    ASSERT_TRUE(QFile::setPermissions(config.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                       | QFileDevice::ReadOther));
    const HostRun run = runHost({QStringLiteral("--library"), QStringLiteral("/nonexistent/libnada.so")}, hostEnvironment(config));
    EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("norva-host: the settings file %1 holds passwords").arg(config.path)))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("chmod 600 ") + config.path)) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("cannot load"))) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(cluster.appPassword) || run.errors.contains(cluster.rolePassword));
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva.norva_session")), QStringLiteral("0"));
}

// After a refused and an accepted login, no secret is in the host's environment or in the server's log.
TEST(HostProgram, SecretsStayOutOfTheHostsEnvironmentAndTheServersLog)
{
    testsupport::TestDatabase server;
    const auto &cluster = testsupport::ClusterSettings::get();
    const QString wrongRolePassword = QStringLiteral("ERRADA%1X").arg(QCoreApplication::applicationPid());
    const QStringList secrets{cluster.superPassword, cluster.appPassword, cluster.rolePassword, wrongRolePassword};
    auto holdsASecret = [&](const QByteArray &text) {
        for (const QString &secret : secrets)
            if (text.contains(secret.toUtf8()))
                return true;
        return false;
    };

    const HostConfig refused(server, cluster.appPassword, wrongRolePassword);
    const HostRun failed = runHost({}, hostEnvironment(refused));
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_TRUE(failed.errors.contains(QStringLiteral("cannot prepare the session"))) << failed.errors.toStdString();
    EXPECT_FALSE(holdsASecret(failed.errors.toUtf8()));

    const HostConfig accepted(server, cluster.appPassword, cluster.rolePassword);
    QProcess host;
    host.setProcessEnvironment(hostEnvironment(accepted));
    host.start(QStringLiteral(NORVA_HOST_PATH), {QStringLiteral("--modeless")});
    ASSERT_TRUE(host.waitForStarted());
    // Read until the host's own environment is there: just after the start, the process may still be
    // between its fork and its exec.
    QByteArray environment;
    for (int attempt = 0; attempt < 100 && !environment.contains("NORVA_CONFIG="); ++attempt) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(host.processId()));
        if (environ.open(QIODevice::ReadOnly))
            environment = environ.readAll();
        if (!environment.contains("NORVA_CONFIG="))
            host.waitForFinished(20);
    }
    EXPECT_TRUE(environment.contains("NORVA_CONFIG=")) << "the environment of the host itself was read";
    EXPECT_FALSE(holdsASecret(environment));

    // The library is at work on the host's session once the host's own set-up statements are behind it.
    const QString libraryAtWork = QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND application_name = 'norva-host'"
        "   AND query <> '' AND query NOT LIKE 'SELECT compat.set_role_identified%'"
        "   AND query NOT LIKE 'SELECT norva.set_nls_parameters%' AND query NOT LIKE 'SELECT pkg_norva.set_empresa%'"
        "   AND query NOT LIKE 'INSERT INTO norva.norva_session%'").arg(server.name());
    bool atWork = false;
    for (int attempt = 0; attempt < 600 && !atWork && host.state() == QProcess::Running; ++attempt) {
        atWork = server.scalarSuper(libraryAtWork) != QStringLiteral("0");
        if (!atWork)
            host.waitForFinished(100);
    }
    EXPECT_TRUE(atWork) << host.readAllStandardError().toStdString();
    host.kill();
    host.waitForFinished();

    QFile log(cluster.serverLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << cluster.serverLog.toStdString();
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("ORA-01979")) << "the refused login was logged in this file";
    EXPECT_FALSE(holdsASecret(logged));
}

} // namespace
