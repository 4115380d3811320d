#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A cluster of one test's own, made by scripts/lib/pg.sh in a folder of its own (its own socket; the
// suite's cluster is never touched), with one database "norva" holding the schema. It can be stopped
// and started again inside the test; it is stopped and removed when the object goes. The application
// login and the role password are the suite's (NORVA_PASSWORD, NORVA_ROLE_PASSWORD).
class PrivateCluster
{
public:
    PrivateCluster();  // fails the test (std::runtime_error) when the cluster cannot be made
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    void stop();   // every session ends at once, as when the server is shut down
    void start();  // with the settings it was made with

    // "host=... port=... dbname=norva", as NORVA_SERVER takes it.
    QString serverName() const;
    QString appConninfo() const;
    // Runs statements as the superuser; raises std::runtime_error on failure.
    void execSuper(const QString &sql) const;
    // The first column of the first row as text ("" for Null), as the superuser.
    QString scalarSuper(const QString &sql) const;

private:
    void script(const QString &commands) const;
    QString superConninfo() const;

    QTemporaryDir m_dir;
};

} // namespace testsupport
