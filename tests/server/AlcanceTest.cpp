// What a station's login can reach beyond its own rights: routines that run as their owner, and the
// extension's packages that the system never calls.

#include "PgSession.h"

#include <gtest/gtest.h>

using servertest::Param;
using servertest::PgSession;
using servertest::TemporaryLogin;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

namespace {

// Who runs the system's statements: the application login, a plain database user, and the role.
QStringList grantees()
{
    return {ClusterSettings::get().appUser, QStringLiteral("INSPETOR"), QStringLiteral("norva_user")};
}

} // namespace

// A routine that runs with its owner's rights and resolves names through the caller's search path can
// be made to run the caller's own objects (a temporary table, function or operator) as its owner.
TEST(ServerReach, EveryDefinerRoutineWithinReachHasAFixedSearchPath)
{
    TestDatabase db;
    PgSession super = PgSession::super(db);
    for (const QString &grantee : grantees()) {
        SCOPED_TRACE(grantee.toStdString());
        const auto routines = super.run(
            QStringLiteral("SELECT n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')',"
                           "       (SELECT substr(c, length('search_path=') + 1) FROM unnest(p.proconfig) c"
                           "         WHERE c LIKE 'search_path=%')"
                           "  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                           " WHERE p.prosecdef AND has_function_privilege($1, p.oid, 'EXECUTE')"
                           " ORDER BY 1"),
            {Param::text(grantee)});
        ASSERT_TRUE(routines.ok) << routines.error.toStdString();
        QStringList names;
        for (size_t i = 0; i < routines.rows.size(); ++i) {
            const QString routine = routines.value(int(i), 0);
            names << routine;
            if (routines.isNull(int(i), 1)) {
                ADD_FAILURE() << routine.toStdString() << " runs as its owner with the caller's search path";
                continue;
            }
            QStringList path;
            for (const QString &schema : routines.value(int(i), 1).split(u','))
                path << schema.trimmed().remove(u'"');
            EXPECT_EQ(path.last(), QStringLiteral("pg_temp"))
                << routine.toStdString() << ": the session's temporary objects come before " << path.last().toStdString();
            for (const QString &schema : path.mid(0, path.size() - 1)) {
                const auto creates = super.run(
                    QStringLiteral("SELECT has_schema_privilege($1, n.oid, 'CREATE') FROM pg_namespace n WHERE n.nspname = $2"),
                    {Param::text(grantee), Param::text(schema)});
                EXPECT_EQ(creates.value(), QStringLiteral("f"))
                    << routine.toStdString() << ": its search path holds " << schema.toStdString()
                    << ", where the caller may create objects or which does not exist";
            }
        }
        // The role's password check is one of them for every login, so the list is the one that counts.
        if (grantee != QLatin1String("norva_user")) {
            EXPECT_TRUE(names.contains(QStringLiteral("compat.concede_papel(p_papel text, p_senha text, OUT papel name, OUT concedido boolean)"))) << names.join(u' ').toStdString();
        }
    }
}

// The extension's alert package inserts, as the superuser that owns it, into whatever table named
// ora_alerts the caller's search path finds first, the caller's temporary one included. Any login can
// do it; one of the test's own does it, so that a success never reaches the rest of the suite.
TEST(ServerReach, TheAlertPackageDoesNotMakeALoginSuperuser)
{
    TestDatabase db;
    for (const bool withRole : {false, true}) {
        SCOPED_TRACE(withRole ? "with the role" : "the login alone");
        TemporaryLogin login(db);
        PgSession s = withRole ? PgSession::withRole(db, login.name()) : PgSession::login(db, login.name());
        s.exec(QStringLiteral("CREATE TEMP TABLE ora_alerts (event text, message text)"));
        s.exec(QStringLiteral("CREATE FUNCTION pg_temp.escala() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                              "EXECUTE format('ALTER ROLE %I SUPERUSER', session_user); RETURN NEW; END $$"));
        s.exec(QStringLiteral("CREATE TRIGGER escala BEFORE INSERT ON pg_temp.ora_alerts "
                              "FOR EACH ROW EXECUTE FUNCTION pg_temp.escala()"));

        const auto signal = s.run(QStringLiteral("SELECT dbms_alert.signal('x', 'y')"));
        EXPECT_FALSE(signal.ok);
        EXPECT_TRUE(signal.error.contains(QStringLiteral("permission denied"))) << signal.error.toStdString();

        EXPECT_EQ(db.scalarSuper(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = '%1'").arg(login.name())),
                  QStringLiteral("f"));
        const auto hashes = s.run(QStringLiteral("SELECT rolpassword FROM pg_authid"));
        EXPECT_FALSE(hashes.ok);
        EXPECT_TRUE(hashes.error.contains(QStringLiteral("permission denied"))) << hashes.error.toStdString();
    }
}
