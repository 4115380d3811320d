#pragma once

#include "tests/support/TestDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <libpq-fe.h>

// Failed comparisons of texts print the texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace servertest {

// One typed parameter of a statement; the type decides how the server receives the number.
struct Param
{
    std::optional<QString> value;
    Oid type = 0;  // 0: let the server infer

    static Param text(const QString &v) { return {v, 25}; }
    static Param numeric(const QString &v) { return {v, 1700}; }
    static Param bigint(qint64 v) { return {QString::number(v), 20}; }
    static Param null() { return {std::nullopt, 25}; }
    // A text the server converts to the type the statement needs, as the client binds strings.
    static Param untyped(const QString &v) { return {v, 0}; }
};

// What a statement gave back: the rows as text (nullopt for Null), or the client's error message.
struct Outcome
{
    bool ok = false;
    QString error;  // PQresultErrorMessage: "ERROR:  ...\nDETAIL:  ..."
    std::vector<std::vector<std::optional<QString>>> rows;

    QString value(int row = 0, int col = 0) const;  // "" for Null or no row
    bool isNull(int row = 0, int col = 0) const;
};

// A libpq connection of one login, with helpers that keep the tests short.
class PgSession
{
public:
    explicit PgSession(PGconn *conn) : m_conn(conn) {}

    static PgSession app(const testsupport::TestDatabase &db) { return PgSession(db.connectAsApp()); }
    static PgSession super(const testsupport::TestDatabase &db) { return PgSession(db.connectAsSuperuser()); }
    static PgSession login(const testsupport::TestDatabase &db, const QString &user);  // app password
    // A login (the application's by default) with the application role enabled, as the client runs.
    static PgSession withRole(const testsupport::TestDatabase &db, const QString &user = {});

    PGconn *conn() const { return m_conn.get(); }

    Outcome run(const QString &sql, const std::vector<Param> &params = {}) const;
    // Runs and fails the test (by exception) when the statement fails; returns the first value.
    QString scalar(const QString &sql, const std::vector<Param> &params = {}) const;
    void exec(const QString &sql, const std::vector<Param> &params = {}) const { (void)scalar(sql, params); }

    // SET ROLE NORVA_USER IDENTIFIED BY the deployment's password.
    void enableRole() const;

private:
    std::unique_ptr<PGconn, testsupport::PgConnCloser> m_conn;
};

// A login of its own (the application's password, member of nothing) for a test that changes what a
// login is, since roles are shared by the whole cluster; dropped when the object goes.
class TemporaryLogin
{
public:
    explicit TemporaryLogin(const testsupport::TestDatabase &db);
    ~TemporaryLogin();
    TemporaryLogin(const TemporaryLogin &) = delete;
    TemporaryLogin &operator=(const TemporaryLogin &) = delete;

    const QString &name() const { return m_name; }

private:
    const testsupport::TestDatabase &m_db;
    QString m_name;
};

} // namespace servertest
