// The key of the per-session tables: the server's own identity of the connection, which no client can
// set, and a one-time ticket through which a second connection of the same workstation shares it.

#include "PgSession.h"

#include <gtest/gtest.h>

using servertest::Param;
using servertest::PgSession;
using testsupport::TestDatabase;

namespace {

QString countOf(const PgSession &s, const QString &table)
{
    return s.scalar(QStringLiteral("SELECT count(*) FROM ") + table);
}

// How many rows a delete of the whole table removed, as the session saw it.
QString deleteAll(const PgSession &s, const QString &table)
{
    return s.scalar(QStringLiteral("WITH d AS (DELETE FROM %1 RETURNING 1) SELECT count(*) FROM d").arg(table));
}

} // namespace

TEST(ServerSessionKey, AnotherLoginThatSetsTheKeyNeitherSeesNorDeletesNorPlantsRows)
{
    struct Case
    {
        const char *table;
        bool withRole;      // the host's parameters are read before the role is enabled
        const char *write;  // one row of the session
    } cases[] = {
        {"norva.norva_session", false, "INSERT INTO norva.norva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"},
        {"norva.clausula_in", true, "INSERT INTO norva.clausula_in (chave, numero) VALUES (0, 42)"},
        {"norva_fis.inconsistencia_pendente", true,
         "SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp(0), 'NF 10', 'NF', '10', 'x')"},
        {"norva_fis.inconsistencia_contabilizacao", true,
         "INSERT INTO norva_fis.inconsistencia_contabilizacao (codigo_empresa, documento) VALUES (1, '10')"},
    };
    TestDatabase db;
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        PgSession victim = c.withRole ? PgSession::withRole(db) : PgSession::app(db);
        victim.exec(QString::fromLatin1(c.write));
        const QString key = victim.scalar(QStringLiteral("SELECT norva.id_sessao()"));
        ASSERT_EQ(db.scalarSuper(QStringLiteral("SELECT string_agg(DISTINCT id_sessao, ',') FROM ") + table), key);

        PgSession attacker = c.withRole ? PgSession::withRole(db) : PgSession::app(db);
        attacker.exec(QStringLiteral("SET norva.id_sessao = '%1'").arg(key));
        attacker.exec(QStringLiteral("SELECT set_config('norva.id_sessao', $1, false)"), {Param::text(key)});
        EXPECT_NE(attacker.scalar(QStringLiteral("SELECT norva.id_sessao()")), key);
        EXPECT_EQ(countOf(attacker, table), QStringLiteral("0"));
        EXPECT_EQ(deleteAll(attacker, table), QStringLiteral("0"));
        const auto forged = attacker.run(
            QStringLiteral("INSERT INTO %1 (id_sessao) VALUES ($1)").arg(table), {Param::text(key)});
        // The key is the server's to write: no login nor the role may name it.
        EXPECT_FALSE(forged.ok);
        EXPECT_TRUE(forged.error.contains(QStringLiteral("permission denied"))) << forged.error.toStdString();

        EXPECT_EQ(countOf(victim, table), QStringLiteral("1"));
        EXPECT_EQ(db.scalarSuper(QStringLiteral("SELECT count(*) FROM ") + table), QStringLiteral("1"));
        db.execSuper(QStringLiteral("DELETE FROM ") + table);
    }
}

TEST(ServerSessionKey, ATicketLetsOneOtherConnectionOfTheLoginShareTheInLists)
{
    TestDatabase db;
    PgSession screen = PgSession::withRole(db);
    screen.exec(QStringLiteral("INSERT INTO norva.clausula_in (chave, numero) VALUES (1, 7), (2, 8)"));
    const QString list = QStringLiteral("SELECT coalesce(string_agg(numero::text, ',' ORDER BY numero), '') FROM norva.clausula_in");

    // Without the ticket, or with a guessed one, a connection gets nothing and keeps its own key.
    PgSession foreign = PgSession::withRole(db);
    const QString foreignKey = foreign.scalar(QStringLiteral("SELECT norva.id_sessao()"));
    const QString ticket = screen.scalar(QStringLiteral("SELECT norva.ficha_sessao()"));
    EXPECT_GE(ticket.size(), 48);
    EXPECT_NE(screen.scalar(QStringLiteral("SELECT norva.ficha_sessao()")), ticket);
    for (const QString &wrong : {QString(), ticket.left(ticket.size() - 1), ticket + u'0', ticket.toUpper()}) {
        const auto out = foreign.run(QStringLiteral("SELECT norva.adota_sessao($1)"), {Param::text(wrong)});
        EXPECT_FALSE(out.ok) << wrong.toStdString();
        EXPECT_TRUE(out.error.contains(QStringLiteral("Ficha de sessão inválida."))) << out.error.toStdString();
    }
    EXPECT_EQ(foreign.scalar(QStringLiteral("SELECT norva.id_sessao()")), foreignKey);
    EXPECT_EQ(foreign.scalar(list), QString());

    // Another login with the right ticket is refused too, and the ticket stays for its owner.
    PgSession inspector = PgSession::withRole(db, QStringLiteral("INSPETOR"));
    EXPECT_FALSE(inspector.run(QStringLiteral("SELECT norva.adota_sessao($1)"), {Param::text(ticket)}).ok);
    EXPECT_EQ(inspector.scalar(list), QString());

    // The label thread's connection presents it: it now reads and writes the screen's lists.
    PgSession labels = PgSession::withRole(db);
    labels.exec(QStringLiteral("SELECT norva.adota_sessao($1)"), {Param::text(ticket)});
    EXPECT_EQ(labels.scalar(QStringLiteral("SELECT norva.id_sessao()")),
              screen.scalar(QStringLiteral("SELECT norva.id_sessao()")));
    EXPECT_EQ(labels.scalar(list), QStringLiteral("7,8"));
    labels.exec(QStringLiteral("INSERT INTO norva.clausula_in (chave, numero) VALUES (3, 9)"));
    EXPECT_EQ(screen.scalar(list), QStringLiteral("7,8,9"));

    // Used once: a second presentation is refused.
    PgSession late = PgSession::withRole(db);
    EXPECT_FALSE(late.run(QStringLiteral("SELECT norva.adota_sessao($1)"), {Param::text(ticket)}).ok);
    EXPECT_EQ(late.scalar(list), QString());
    // A ticket not presented in time is refused.
    const QString stale = screen.scalar(QStringLiteral("SELECT norva.ficha_sessao()"));
    db.execSuper(QStringLiteral("UPDATE norva_seguranca.ficha_sessao SET emitida_em = emitida_em - interval '6 minutes' "
                                "WHERE ficha = '%1'").arg(stale));
    EXPECT_FALSE(late.run(QStringLiteral("SELECT norva.adota_sessao($1)"), {Param::text(stale)}).ok);
    EXPECT_EQ(late.scalar(list), QString());

    // The bare login may neither ask for a ticket nor adopt one: only the role may.
    PgSession bare = PgSession::app(db);
    EXPECT_FALSE(bare.run(QStringLiteral("SELECT norva.ficha_sessao()")).ok);
    EXPECT_FALSE(bare.run(QStringLiteral("SELECT * FROM norva_seguranca.ficha_sessao")).ok);
    EXPECT_FALSE(foreign.run(QStringLiteral("SELECT * FROM norva_seguranca.sessao_adotada")).ok);
}
