// Packages and common objects as the client calls them once the application role is set.

#include "PgSession.h"

#include <gtest/gtest.h>

using servertest::Param;
using servertest::PgSession;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

// Two sessions share one database, and each reads 1 until it sets a company of its own. First sets
// 7 and second sets 3, and each is then read after both writes, so a value kept for the whole
// server would show up as a wrong number in one of them.
TEST(ServerPackage, CurrentCompanyBelongsToEachSession)
{
    TestDatabase db;
    PgSession first = PgSession::withRole(db);
    PgSession second = PgSession::withRole(db);
    const QString get = QStringLiteral("SELECT pkg_norva.get_empresa() FROM dual");
    EXPECT_EQ(first.scalar(get), QStringLiteral("1"));

    // Numbers reach the server bound as numeric or as bigint.
    first.exec(QStringLiteral("SELECT pkg_norva.set_empresa($1)"), {Param::numeric(QStringLiteral("7"))});
    second.exec(QStringLiteral("SELECT pkg_norva.set_empresa($1)"), {Param::bigint(3)});
    EXPECT_EQ(first.scalar(get), QStringLiteral("7"));
    EXPECT_EQ(second.scalar(get), QStringLiteral("3"));
    // The getter's value is also readable as the session setting pkg_norva.v_empresa, so SQL that
    // reads the setting directly agrees with get_empresa().
    EXPECT_EQ(first.scalar(QStringLiteral("SELECT current_setting('pkg_norva.v_empresa')")), QStringLiteral("7"));
    // This session is opened after the other two have written 7 and 3; reading 1 shows that a new
    // session starts from the default and inherits nothing.
    EXPECT_EQ(PgSession::withRole(db).scalar(get), QStringLiteral("1"));
}

TEST(ServerPackage, ForbiddenActionsAreKeptPerUser)
{
    TestDatabase db;
    // The row goes in before either session opens, so the expected values don't depend on whether
    // the flags are read at login or at the call.
    db.execSuper(QStringLiteral("INSERT INTO norva.usuario_direito (usuario, no_insert, no_update, no_delete) "
                                "VALUES ('INSPETOR', 1, 0, 1)"));
    struct Case
    {
        QString user;
        QString expected;  // no_insert, no_update, no_delete
    };
    // INSPETOR gets back the 1, 0, 1 of the inserted row. The application user has no row in
    // usuario_direito here, which must mean that nothing is forbidden.
    const Case cases[] = {{QStringLiteral("INSPETOR"), QStringLiteral("1|0|1")},
                          {ClusterSettings::get().appUser, QStringLiteral("0|0|0")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        PgSession s = PgSession::withRole(db, c.user);
        // COALESCE lets a missing flag count as 0. Without it a single null would turn the whole
        // concatenated string null, because || yields null as soon as one operand is null.
        EXPECT_EQ(s.scalar(QStringLiteral(
                      "SELECT COALESCE(pkg_norva.get_no_insert(), 0) || '|' || COALESCE(pkg_norva.get_no_update(), 0) "
                      "       || '|' || COALESCE(pkg_norva.get_no_delete(), 0) FROM dual")),
                  c.expected);
    }
}

// A user with rows in usuario_empresa is held to those companies, so INSPETOR is refused company 1
// although it exists. A user without rows may see any number, even 99, which is not in the empresa
// table. A null company gives 0 for both kinds of user.
TEST(ServerPackage, CompaniesAUserMaySee)
{
    TestDatabase db;
    db.execSuper(QStringLiteral(
        "INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz'), (2, 'Filial'), (3, 'Outra');"
        "INSERT INTO norva.usuario_empresa (usuario, codigo_empresa) VALUES ('INSPETOR', 2), ('INSPETOR', 3)"));
    struct Case
    {
        QString user;
        // An empty optional is bound as SQL NULL, which is a different case from a company that
        // isn't in the list.
        std::optional<QString> company;
        QString expected;
    };
    const QString app = ClusterSettings::get().appUser;
    const Case cases[] = {
        {QStringLiteral("INSPETOR"), QStringLiteral("1"), QStringLiteral("0")},
        {QStringLiteral("INSPETOR"), QStringLiteral("2"), QStringLiteral("1")},
        {QStringLiteral("INSPETOR"), QStringLiteral("3"), QStringLiteral("1")},
        {QStringLiteral("INSPETOR"), std::nullopt, QStringLiteral("0")},
        {app, QStringLiteral("1"), QStringLiteral("1")},  // no list: every company
        {app, QStringLiteral("99"), QStringLiteral("1")},
        {app, std::nullopt, QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        // The label needs a text for the null company too; value_or supplies one, since an empty
        // optional has no value to read.
        SCOPED_TRACE((c.user + u' ' + c.company.value_or(QStringLiteral("<null>"))).toStdString());
        PgSession s = PgSession::withRole(db, c.user);
        // The Param is built in place from the optional itself, so the same line sends both the
        // numbers and the nulls.
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT norva.permissao_empresa($1)"), {{c.company, 1700}}), c.expected);
    }
}

// Two readings of the server's clock bracket the call, so the check needs no agreement between the
// client's clock and the server's. The limits are inclusive because they carry whole seconds, and
// a quick run may see the same second in all three values.
TEST(ServerPackage, UsingALayoutStampsItWithTheServerTime)
{
    TestDatabase db;
    db.execSuper(QStringLiteral("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, novo_layout) "
                                "VALUES (10, 'Garrão', 1), (11, 'Caixa', 0)"));
    PgSession s = PgSession::withRole(db);
    // localtimestamp stands still within a transaction. No BEGIN is issued here, so the reading
    // before, the stamping and the reading after each take their own time.
    const QString before = s.scalar(QStringLiteral("SELECT localtimestamp(0)"));
    s.exec(QStringLiteral("SELECT pkg_layout_exp.setar_data_utilizacao($1)"), {Param::bigint(10)});
    const QString after = s.scalar(QStringLiteral("SELECT localtimestamp(0)"));
    // Row 10 must lie between the two readings, while the subquery fetches the stamp of layout 11,
    // which must still be null: the call may touch just the layout it was given.
    const auto stamped = s.run(QStringLiteral("SELECT data_utilizacao >= $1::timestamp AND data_utilizacao <= $2::timestamp, "
                                              "       (SELECT data_utilizacao FROM norva_ven.layout_exp WHERE id_layout_exp = 11) "
                                              "  FROM norva_ven.layout_exp WHERE id_layout_exp = 10"),
                               {Param::text(before), Param::text(after)});
    // ASSERT stops here on a failed query, since the cells read below would not exist.
    ASSERT_TRUE(stamped.ok) << stamped.error.toStdString();
    EXPECT_EQ(stamped.value(0, 0), QStringLiteral("t"));
    EXPECT_TRUE(stamped.isNull(0, 1));

    // An unknown layout is no error.
    EXPECT_TRUE(s.run(QStringLiteral("SELECT pkg_layout_exp.setar_data_utilizacao($1)"),
                      {Param::numeric(QStringLiteral("404"))}).ok);
}

TEST(ServerPackage, SessionFormatsReadDatesDayFirst)
{
    TestDatabase db;
    PgSession s = PgSession::withRole(db);
    // The call changes how this session reads and prints dates, so it has to come before the
    // insert, whose date is plain text.
    s.exec(QStringLiteral("SELECT norva.set_nls_parameters()"));
    // The date is sent untyped, leaving the server to parse it by the session's settings.
    // 25/03/2024 has no month-first reading, so a wrong order would fail instead of quietly
    // swapping day and month.
    s.exec(QStringLiteral("INSERT INTO norva.clausula_in (chave, data) VALUES ($1, $2)"),
           {Param::numeric(QStringLiteral("0")), Param::untyped(QStringLiteral("25/03/2024"))});
    // Day-first holds for input; the value still comes back in ISO form, year first.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT data FROM norva.clausula_in WHERE chave = 0")),
              QStringLiteral("2024-03-25 00:00:00"));
    // to_date has an explicit mask, but to_char has none and falls back on the session's date
    // format. That format has no time, so 14:30:00 is dropped.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT to_char(to_date('05/11/2023 14:30:00', 'DD/MM/YYYY HH24:MI:SS'))")),
              QStringLiteral("05/11/2023"));
    // SYSDATE is the plant's clock, the same as the server's local time.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT abs(extract(epoch FROM sysdate() - localtimestamp(0))) < 2")),
              QStringLiteral("t"));
}

// Both sessions write under the same chave, 0, so the key can't be what keeps the lists apart.
// Each must see its own numbers.
TEST(ServerPackage, InListsBelongToTheirSession)
{
    TestDatabase db;
    PgSession first = PgSession::withRole(db);
    PgSession second = PgSession::withRole(db);
    const QString insert = QStringLiteral("INSERT INTO norva.clausula_in (chave, numero) VALUES ($1, $2)");
    // A rolled back first use does not change which rows are the session's.
    first.exec(QStringLiteral("BEGIN"));
    first.exec(insert, {Param::numeric(QStringLiteral("0")), Param::numeric(QStringLiteral("99"))});
    first.exec(QStringLiteral("ROLLBACK"));
    first.exec(insert, {Param::numeric(QStringLiteral("0")), Param::numeric(QStringLiteral("1"))});
    first.exec(insert, {Param::numeric(QStringLiteral("0")), Param::numeric(QStringLiteral("2"))});
    second.exec(insert, {Param::numeric(QStringLiteral("0")), Param::numeric(QStringLiteral("5"))});

    // string_agg over no rows gives null, which the checks below compare with an empty QString.
    // The ORDER BY fixes the sequence so the text can be compared.
    const QString list = QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM norva.clausula_in "
                                        " WHERE chave = 0");
    EXPECT_EQ(first.scalar(list), QStringLiteral("1,2"));
    EXPECT_EQ(second.scalar(list), QStringLiteral("5"));
    // The DELETE names only the key, not the session, and still must leave the other session's 5
    // in place.
    first.exec(QStringLiteral("DELETE FROM norva.clausula_in WHERE chave = 0"));
    EXPECT_EQ(first.scalar(list), QString());
    EXPECT_EQ(second.scalar(list), QStringLiteral("5"));
}

// registra_inconsistencia takes the notes and grava_inconsistencia makes them appear in the table.
// The later date is registered first, so the order of the listing comes from its ORDER BY and not
// from the order of the calls.
TEST(ServerPackage, AccountingInconsistenciesAreRecordedThenCleared)
{
    TestDatabase db;
    PgSession s = PgSession::withRole(db);
    PgSession other = PgSession::withRole(db);
    const QString note = QStringLiteral("SELECT pkg_inconsistencia_contabil.registra_inconsistencia($1, $2, $3, $4, $5, $6)");
    s.exec(note, {Param::numeric(QStringLiteral("1")), Param::untyped(QStringLiteral("25/03/2024 10:00:00")),
                  Param::text(QStringLiteral("NF 10")), Param::text(QStringLiteral("NF")), Param::text(QStringLiteral("10")),
                  Param::text(QStringLiteral("Conta contábil não parametrizada"))});
    s.exec(note, {Param::numeric(QStringLiteral("1")), Param::untyped(QStringLiteral("24/03/2024 09:00:00")),
                  Param::text(QStringLiteral("NF 11")), Param::text(QStringLiteral("NF")), Param::text(QStringLiteral("11")),
                  Param::text(QStringLiteral("Centro de custo inativo"))});

    // As the error dialog runs it: record, list, then clear.
    s.exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    const QString listing = QStringLiteral("SELECT string_agg(documento || ':' || substr(descricao_erro, 1, 250), ';' "
                                           "ORDER BY data, especie) FROM norva_fis.inconsistencia_contabilizacao");
    EXPECT_EQ(s.scalar(listing), QStringLiteral("11:Centro de custo inativo;10:Conta contábil não parametrizada"));
    // The other session reads the same table and finds nothing, so recorded rows are visible to
    // the session that wrote them.
    EXPECT_EQ(other.scalar(listing), QString());

    // Both steps are needed: zera_inconsistencia drops the notes held for the session, and the
    // DELETE empties the table. With the DELETE alone, the grava_inconsistencia that follows could
    // write the old notes again.
    s.exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"));
    s.exec(QStringLiteral("DELETE FROM norva_fis.inconsistencia_contabilizacao"));
    EXPECT_EQ(s.scalar(listing), QString());
    s.exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"));
    EXPECT_EQ(s.scalar(listing), QString());
}

TEST(ServerPackage, SettingsAndSequences)
{
    TestDatabase db;
    PgSession s = PgSession::withRole(db);
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT count(*) FROM norva.config_norva")), QStringLiteral("1"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT gerar_estoque_abate FROM norva.config_norva")), QStringLiteral("0"));
    // The settings table holds one row by rule, so a second key must be refused by the server.
    EXPECT_FALSE(s.run(QStringLiteral("INSERT INTO norva.config_norva (chave_config) VALUES (2)")).ok);

    const qint64 first = s.scalar(QStringLiteral("SELECT nextval('norva_pcp.sq_numero_caixa') SEQUENCIAL FROM dual")).toLongLong();
    const qint64 second = s.scalar(QStringLiteral("SELECT nextval('norva_pcp.sq_numero_caixa') FROM dual")).toLongLong();
    // Greater, not one more, because a sequence may skip numbers. A failed read converts to 0
    // twice, and 0 is not greater than 0, so it fails here as well.
    EXPECT_GT(second, first);
}
