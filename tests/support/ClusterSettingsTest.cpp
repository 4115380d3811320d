// Database test programs against the private cluster, and without it.
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(ClusterSettings, ADatabaseOfItsOwnIsClonedFromTheTemplate)
{
    testsupport::TestDatabase db;
    EXPECT_EQ(db.scalarSuper(QStringLiteral("SELECT current_database()")), db.name());
    EXPECT_EQ(db.scalarSuper(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'norva'")),
              QStringLiteral("1"));
}

// Started by hand, without scripts/test, a database test says what it needs and ends; the application
// object of widget tests is still alive at that moment.
TEST(ClusterSettings, WithoutTheClusterATestProgramExitsWithAMessage)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys())
        if (name.startsWith(QLatin1String("NORVA_")))
            environment.remove(name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ClusterSettings.ADatabaseOfItsOwnIsClonedFromTheTemplate")});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("The database tests need the private cluster: run them through scripts/test.")))
        << errors.toStdString();
}
