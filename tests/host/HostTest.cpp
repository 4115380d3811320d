#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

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
    exec(QStringLiteral("SELECT compat.set_role_identified('NORVA_USER', '%1')").arg(testsupport::ClusterSettings::get().rolePassword));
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
    // The host's connection is the host's: still open and usable.
    exec(QStringLiteral("SELECT 1"));
}

struct HostRun
{
    int exitCode;
    QString errors;
};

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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NORVA_SERVER"),
                       QStringLiteral("host=%1 port=%2 dbname=%3").arg(cluster.host, cluster.port, server.name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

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
        QProcessEnvironment env = environment;
        if (!c.serverPassword.isEmpty())
            env.insert(QStringLiteral("NORVA_PASSWORD"), c.serverPassword);
        const HostRun run = runHost(c.arguments, env);
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.expected)) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("senha-errada"))) << "a password is never shown";
    }
    // The host's session parameters were written and are left for no one else.
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva.norva_session WHERE name = '*BDE*PASSWORD'")),
              QStringLiteral("0"));
}

} // namespace
