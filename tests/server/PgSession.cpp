/*
 * Opens libpq connections for the server tests and runs parameterised statements over them.
 * Statements go through run, which reports a failure in the Outcome; scalar builds on it and
 * throws instead, and so do exec, enableRole and withRole. TemporaryLogin uses short superuser
 * sessions to create a cluster role and to drop it when the object goes.
 */
#include "PgSession.h"

#include <stdexcept>

namespace servertest {

QString Outcome::value(int row, int col) const
{
    // The tests short-circuit from left to right, so a row is indexed only once it is known to
    // exist: with no rows, value() stops at 0 >= 0. Indexes must be zero or more.
    if (row >= int(rows.size()) || col >= int(rows[row].size()) || !rows[row][col])
        return {};
    return *rows[row][col];
}

bool Outcome::isNull(int row, int col) const
{
    return row >= int(rows.size()) || col >= int(rows[row].size()) || !rows[row][col];
}

PgSession PgSession::login(const testsupport::TestDatabase &db, const QString &user)
{
    const QString conninfo = db.conninfo(user, testsupport::ClusterSettings::get().appPassword);
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        const std::string error = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("login failed: " + error);
    }
    return PgSession(c);
}

Outcome PgSession::run(const QString &sql, const std::vector<Param> &params) const
{
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    std::vector<Oid> types;
    values.reserve(params.size());
    for (const auto &p : params) {
        values.push_back(p.value ? p.value->toUtf8() : QByteArray());
        types.push_back(p.type);
    }
    // A null parameter travels as a null pointer and an empty text as a pointer to "", so the
    // server can tell them apart. The pointers are taken once values has stopped growing.
    for (size_t i = 0; i < params.size(); ++i)
        pointers.push_back(params[i].value ? values[i].constData() : nullptr);

    PGresult *r = PQexecParams(m_conn.get(), sql.toUtf8().constData(), int(params.size()), types.data(),
                               pointers.data(), nullptr, nullptr, 0);
    Outcome out;
    const auto status = PQresultStatus(r);
    out.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // Without a result object PQresultStatus reports a fatal error, and the message has to come
    // from the connection.
    if (!out.ok)
        out.error = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn.get()));
    for (int i = 0; out.ok && i < PQntuples(r); ++i) {
        std::vector<std::optional<QString>> row;
        for (int j = 0; j < PQnfields(r); ++j)
            row.push_back(PQgetisnull(r, i, j) ? std::nullopt
                                               : std::optional<QString>(QString::fromUtf8(PQgetvalue(r, i, j))));
        out.rows.push_back(std::move(row));
    }
    PQclear(r);
    return out;
}

QString PgSession::scalar(const QString &sql, const std::vector<Param> &params) const
{
    const Outcome out = run(sql, params);
    if (!out.ok)
        throw std::runtime_error(("statement failed: " + out.error + "\n" + sql).toStdString());
    return out.value();
}

PgSession PgSession::withRole(const testsupport::TestDatabase &db, const QString &user)
{
    // If enabling the role throws, s closes the connection on the way out.
    PgSession s = login(db, user.isEmpty() ? testsupport::ClusterSettings::get().appUser : user);
    s.enableRole();
    return s;
}

void PgSession::enableRole() const
{
    exec(QStringLiteral("SELECT compat.set_role_identified('NORVA_USER', $1)"),
         {Param::text(testsupport::ClusterSettings::get().rolePassword)});
}

TemporaryLogin::TemporaryLogin(const testsupport::TestDatabase &db)
    : m_db(db)
    , m_name(QStringLiteral("TESTE_") + db.name().toUpper())
{
    PgSession super = PgSession::super(db);
    super.exec(QStringLiteral("SELECT 1 FROM (SELECT set_config('teste.login', $1, false), "
                              "set_config('teste.senha', $2, false)) s"),
               {Param::text(m_name), Param::text(testsupport::ClusterSettings::get().appPassword)});
    super.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', "
                              "current_setting('teste.login'), current_setting('teste.senha')); END $$"));
}

TemporaryLogin::~TemporaryLogin()
{
    // An exception leaving a destructor would end the test program, so a failed drop is swallowed.
    // The database is held by reference and must outlive this object.
    try {
        PgSession super = PgSession::super(m_db);
        super.exec(QStringLiteral("SELECT set_config('teste.login', $1, false)"), {Param::text(m_name)});
        super.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('DROP ROLE %I', current_setting('teste.login')); END $$"));
    } catch (...) {
    }
}

} // namespace servertest
