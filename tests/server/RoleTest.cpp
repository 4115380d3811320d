// The application role NORVA_USER: enabled only with its password, and the rights of the system's tables
// belong to it, not to the logins.

#include "PgSession.h"

#include <gtest/gtest.h>

using servertest::Param;
using servertest::PgSession;
using servertest::TemporaryLogin;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

namespace {

// Name and password stay parameters here so that the tests can vary both; PgSession::enableRole
// fixes the name and sends the configured password.
const QString kEnable = QStringLiteral("SELECT compat.set_role_identified($1, $2)");

// Whether a login is a direct member of the role, seen from the catalog (not from a session's cache).
bool isMember(const TestDatabase &db, const QString &login = ClusterSettings::get().appUser)
{
    // A superuser connection is opened for each call, so the answer shows only committed
    // memberships: a grant still pending in another session's transaction is not counted. The
    // login is compared with rolname exactly, including its case.
    PgSession super = PgSession::super(db);
    return super.scalar(QStringLiteral("SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member "
                                       " WHERE m.roleid = 'norva_user'::regrole AND r.rolname = $1"),
                        {Param::text(login)})
        != QStringLiteral("0");
}

} // namespace

// Neither login enables the role here, so both the read and the plain SET ROLE must fail. They go
// through run, since scalar would throw on the expected errors.
TEST(ServerRole, LoginWithoutTheRoleIsRefusedTablesAndBareSetRole)
{
    TestDatabase db;
    db.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')"));
    for (const QString &user : {ClusterSettings::get().appUser, QStringLiteral("INSPETOR")}) {
        SCOPED_TRACE(user.toStdString());
        PgSession s = PgSession::login(db, user);
        const auto read = s.run(QStringLiteral("SELECT razao_social FROM norva_fis.empresa"));
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.error.contains(QStringLiteral("permission denied"))) << read.error.toStdString();

        // PostgreSQL folds unquoted names to lower case, so both spellings address the same role
        // and must be refused alike.
        for (const QString &bare : {QStringLiteral("SET ROLE norva_user"), QStringLiteral("SET ROLE NORVA_USER")}) {
            const auto set = s.run(bare);
            EXPECT_FALSE(set.ok) << bare.toStdString();
            EXPECT_TRUE(set.error.contains(QStringLiteral("permission denied to set role"))) << set.error.toStdString();
        }
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT current_user")), user);
    }
}

TEST(ServerRole, WrongPasswordIsRefusedAndLeavesTheSessionAsItWas)
{
    TestDatabase db;
    const QString right = ClusterSettings::get().rolePassword;
    PgSession s = PgSession::app(db);
    // The near misses change one thing at a time: the letter case, one character too many, one too
    // few. The empty text and the null are separate cases because run sends them differently.
    const std::vector<Param> wrong = {Param::text(QStringLiteral("SENHAERRADA")), Param::text(right.toLower()),
                                      Param::text(right + u'X'), Param::text(right.left(right.size() - 1)),
                                      Param::text(QString()), Param::null()};
    for (const Param &password : wrong) {
        SCOPED_TRACE(password.value.value_or(QStringLiteral("<null>")).toStdString());
        const auto out = s.run(kEnable, {Param::text(QStringLiteral("NORVA_USER")), password});
        // Stops at the first password accepted, because the session would then hold the role and
        // the remaining rounds would prove nothing.
        ASSERT_FALSE(out.ok);
        EXPECT_TRUE(out.error.contains(QStringLiteral("ORA-01979: senha ausente ou inválida para a função NORVA_USER")))
            << out.error.toStdString();
        // The same session serves all the wrong passwords, so this also shows that one refusal
        // leaves nothing behind for the next attempt.
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT current_user")), ClusterSettings::get().appUser);
        EXPECT_FALSE(s.run(QStringLiteral("SELECT count(*) FROM norva_fis.empresa")).ok);
    }
    EXPECT_FALSE(isMember(db));

    // With the right password but another role name the error must speak of the role and not of
    // the password. Outcome fills error only on failure, so finding the text also proves the
    // refusal.
    const auto unknown = s.run(kEnable, {Param::text(QStringLiteral("OUTRA_FUNCAO")), Param::text(right)});
    EXPECT_TRUE(unknown.error.contains(QStringLiteral("ORA-01919: a função OUTRA_FUNCAO não existe")))
        << unknown.error.toStdString();
}

TEST(ServerRole, RightPasswordActsAsTheRoleInThisSessionOnly)
{
    TestDatabase db;
    db.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico')"));
    const QString password = ClusterSettings::get().rolePassword;

    // The name may come as Oracle writes it or as PostgreSQL folds it.
    for (const QString &roleName : {QStringLiteral("NORVA_USER"), QStringLiteral("norva_user")}) {
        SCOPED_TRACE(roleName.toStdString());
        // Each round opens its own session; reusing one would let the second spelling pass on the
        // role the first had already enabled.
        PgSession s = PgSession::app(db);
        s.exec(kEnable, {Param::text(roleName), Param::text(password)});
        // SET ROLE changes current_user and leaves session_user, so one row shows both the role in
        // force and the login behind it.
        const auto who = s.run(QStringLiteral("SELECT current_user, session_user, trim(session_user)"));
        EXPECT_EQ(who.value(0, 0), QStringLiteral("norva_user"));
        EXPECT_EQ(who.value(0, 1), ClusterSettings::get().appUser);
        EXPECT_EQ(who.value(0, 2), ClusterSettings::get().appUser);

        // The role's rights now apply, and only the role's: the rights of users stay read-only.
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT razao_social FROM norva_fis.empresa WHERE codigo_empresa = 1")),
                  QStringLiteral("Frigorífico"));
        // Both rounds insert key 9 into the same database. The read still returns this round's
        // spelling, because clausula_in shows a session only its own rows.
        s.exec(QStringLiteral("INSERT INTO norva.clausula_in (chave, caracter) VALUES (9, $1)"), {Param::text(roleName)});
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT caracter FROM norva.clausula_in WHERE chave = 9")), roleName);
        const auto adminWrite =
            s.run(QStringLiteral("INSERT INTO norva.usuario_direito (usuario, no_insert) VALUES ('X', 1)"));
        EXPECT_FALSE(adminWrite.ok);
        EXPECT_TRUE(adminWrite.error.contains(QStringLiteral("permission denied"))) << adminWrite.error.toStdString();
        // The role's rights stop short of this table: the read must fail even while the role is
        // enabled.
        EXPECT_FALSE(s.run(QStringLiteral("SELECT * FROM norva_seguranca.senha_papel")).ok);

        // The login was a member only while the role was being set.
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT pg_has_role(session_user, 'norva_user', 'MEMBER')")),
                  QStringLiteral("f"));
        EXPECT_FALSE(isMember(db));
        // Opened while s still holds the role, so it shows that the role belongs to the session
        // and not to the login: the same login elsewhere can neither set it nor read the table.
        PgSession other = PgSession::app(db);
        EXPECT_FALSE(other.run(QStringLiteral("SET ROLE norva_user")).ok);
        EXPECT_FALSE(other.run(QStringLiteral("SELECT count(*) FROM norva_fis.empresa")).ok);
    }
}

TEST(ServerRole, RoleSetInsideARolledBackTransactionIsUndone)
{
    TestDatabase db;
    PgSession s = PgSession::app(db);
    // Outside an explicit transaction each statement commits by itself, and there would be nothing
    // for the ROLLBACK to undo.
    s.exec(QStringLiteral("BEGIN"));
    s.enableRole();
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT current_user")), QStringLiteral("norva_user"));
    s.exec(QStringLiteral("ROLLBACK"));
    // The role in force and the membership are both transactional, so the rollback must return the
    // login's own name, close the table again and leave no row in the catalog.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT current_user")), ClusterSettings::get().appUser);
    EXPECT_FALSE(s.run(QStringLiteral("SELECT count(*) FROM norva_fis.empresa")).ok);
    EXPECT_FALSE(isMember(db));
}

TEST(ServerRole, MembershipGrantedByThePasswordCheckNeverOutlivesItsTransaction)
{
    TestDatabase db;
    const QString password = ClusterSettings::get().rolePassword;
    // Calling the password check alone, without setting the role, still leaves no membership behind.
    PgSession s = PgSession::app(db);
    // The statement is a transaction of its own, over by the time scalar returns. The check
    // answers "t", the text form of true, yet the next two lines must find no membership and a
    // refused SET ROLE.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT concedido FROM compat.concede_papel('NORVA_USER', $1)"),
                       {Param::text(password)}),
              QStringLiteral("t"));
    EXPECT_FALSE(isMember(db));
    EXPECT_FALSE(s.run(QStringLiteral("SET ROLE norva_user")).ok);

    // Revoking alone does not take away what an administrator granted.
    TemporaryLogin member(db);
    // The login's name is in upper case, so it needs the quotes; unquoted it would fold to lower
    // case and name another role. This grant stands for the administrator's, made outside the
    // password check.
    db.execSuper(QStringLiteral("GRANT norva_user TO \"%1\"").arg(member.name()));
    // Declared after member, so this connection closes before the destructor of member drops the
    // role.
    PgSession m = PgSession::login(db, member.name());
    m.exec(QStringLiteral("SELECT compat.revoga_papel('norva_user')"));
    m.exec(kEnable, {Param::text(QStringLiteral("NORVA_USER")), Param::text(password)});
    EXPECT_EQ(m.scalar(QStringLiteral("SELECT current_user")), QStringLiteral("norva_user"));
    // The membership must survive both the explicit revoke and the full enabling, which for an
    // ordinary login ends with no membership left.
    EXPECT_TRUE(isMember(db, member.name()));
}

TEST(ServerRole, TwoSessionsOfOneLoginEnableTheRoleAtOnce)
{
    TestDatabase db;
    const QString password = ClusterSettings::get().rolePassword;
    PgSession first = PgSession::app(db);
    PgSession second = PgSession::app(db);
    // Keeps the grant made by the password check uncommitted, so that the second session's request
    // meets a transaction still open.
    first.exec(QStringLiteral("BEGIN"));
    first.exec(QStringLiteral("SELECT compat.concede_papel('NORVA_USER', $1)"), {Param::text(password)});

    // The second session waits for the first's transaction, then gets the role on its own check.
    const QByteArray sql = QStringLiteral("SELECT compat.set_role_identified('NORVA_USER', $1)").toUtf8();
    const QByteArray value = password.toUtf8();
    const char *values[] = {value.constData()};
    // Sent without waiting for the reply. The COMMIT that releases the second session comes from
    // this same thread, so a blocking run here would never return.
    ASSERT_EQ(PQsendQueryParams(second.conn(), sql.constData(), 1, nullptr, values, nullptr, nullptr, 0), 1);
    first.exec(QStringLiteral("COMMIT"));
    PGresult *r = PQgetResult(second.conn());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    PQclear(r);
    // libpq accepts no new command on a connection until PQgetResult has returned null, so the
    // scalar below depends on this loop.
    while ((r = PQgetResult(second.conn())) != nullptr)
        PQclear(r);

    EXPECT_EQ(second.scalar(QStringLiteral("SELECT current_user")), QStringLiteral("norva_user"));
    // The first session only passed the password check and never set the role, so it is still the
    // plain login.
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT current_user")), ClusterSettings::get().appUser);
    EXPECT_FALSE(isMember(db));
}

TEST(ServerRole, SessionTableIsTheLoginsBeforeTheRole)
{
    TestDatabase db;
    PgSession s = PgSession::app(db);
    // n_value gives the order of the later read: USER NAME is row 0 and LANGUAGE row 1. The other
    // session's LANGUAGE is '3', so a leak would show in the row count.
    s.exec(QStringLiteral("INSERT INTO norva.norva_session (name, c_value, n_value) "
                          "VALUES ('*BDE*USER NAME', 'NORVA', 1), ('*BDE*LANGUAGE', '2', 2)"));
    // Rows of another session are neither seen nor deleted.
    PgSession other = PgSession::app(db);
    other.exec(QStringLiteral("INSERT INTO norva.norva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
    const auto rows = s.run(QStringLiteral("SELECT name, c_value FROM norva.norva_session "
                                           "WHERE name LIKE '*BDE*%' ORDER BY n_value"));
    ASSERT_TRUE(rows.ok) << rows.error.toStdString();
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.value(1, 0), QStringLiteral("*BDE*LANGUAGE"));
    EXPECT_EQ(rows.value(1, 1), QStringLiteral("2"));
    s.exec(QStringLiteral("INSERT INTO norva.norva_session (name, c_value) VALUES ($1, $2)"),
           {Param::text(QStringLiteral("ESTACAO")), Param::text(QStringLiteral("BALANCA01"))});
    s.exec(QStringLiteral("DELETE FROM norva.norva_session WHERE name LIKE '*BDE*%'"));
    // The superuser sees the rows of both sessions. The delete took this session's two *BDE* rows
    // and left its ESTACAO, which the pattern does not match, and the other session's LANGUAGE=3.
    EXPECT_EQ(db.scalarSuper(QStringLiteral("SELECT string_agg(name || '=' || c_value, ',' ORDER BY name) FROM norva.norva_session")),
              QStringLiteral("*BDE*LANGUAGE=3,ESTACAO=BALANCA01"));

    // The rest of what the host needs before the role: DUAL and the user's name as Oracle gives it.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT trim(session_user) FROM dual")), ClusterSettings::get().appUser);
    // The order matters: names are looked up from left to right, so compat and oracle come before
    // the built-in functions of pg_catalog.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT current_setting('search_path')")),
              QStringLiteral("compat, oracle, pg_catalog, \"$user\", public"));
}
