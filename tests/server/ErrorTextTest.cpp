// PKG_ERRO.MENSAGEM_ERRO: the wording the user sees for the error texts the client receives.

#include "PgSession.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using servertest::Param;
using servertest::PgSession;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

namespace {

// The error text is bound as $1 and not pasted into the statement, so the quotes, line breaks and
// backslashes that server messages carry reach the function as they are.
const QString kTranslate = QStringLiteral("SELECT pkg_erro.mensagem_erro($1) mensagem FROM dual");
// One wording stands for every way a connection is lost, and it is compared whole: a change of a
// single character in the server's text has to be made here too.
const QString kLost = QStringLiteral(
    "A conexão com o servidor de banco de dados foi perdida. Feche o sistema e entre novamente.");

// The client's text, with and without the severity prefix, gives the same wording.
void expectTranslation(const PgSession &s, const QString &raw, const QString &expected)
{
    SCOPED_TRACE(raw.toStdString());
    EXPECT_EQ(s.scalar(kTranslate, {Param::text(raw)}), expected);
    QString bare = raw;
    // Only a prefix at the very start goes, with the two spaces that follow the colon: "ERROR:
    // duplicate key" becomes "duplicate key". A text that has no such prefix stays as it was, and
    // the second check then repeats the first.
    bare.remove(QRegularExpression(QStringLiteral("^(ERROR|FATAL):  ")));
    EXPECT_EQ(s.scalar(kTranslate, {Param::text(bare)}), expected);
}

} // namespace

TEST(ServerErrorText, FailuresOfRealStatements)
{
    TestDatabase db;
    // Both rows are needed for the failures below. Without the user's row the UPDATE would match
    // nothing and the DELETE would find no child, so both would succeed; without company 1 the
    // duplicate insert would go through.
    db.execSuper(QStringLiteral(
        "INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz');"
        "INSERT INTO norva.usuario_empresa (usuario, codigo_empresa) VALUES ('INSPETOR', 1)"));
    struct Case
    {
        const char *statement;
        QString expected;
    };
    // Each statement breaks one rule only: codes 2, 3 and 4 are free, so those inserts fail on the
    // missing name, the check and the three characters of 'SPX' in a field of two, not on the key.
    // A failed statement changes no row, so each case finds the two rows above as they were
    // inserted.
    const Case cases[] = {
        {"INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Outra')",
         QStringLiteral("Registro duplicado: já existe um registro com esta chave (empresa_pkey).")},
        {"INSERT INTO norva.usuario_empresa (usuario, codigo_empresa) VALUES ('NORVA', 42)",
         QStringLiteral("Registro pai não encontrado: o valor 42 de codigo_empresa não existe na tabela empresa "
                        "(usuario_empresa_codigo_empresa_fkey).")},
        {"UPDATE norva.usuario_empresa SET codigo_empresa = 43",
         QStringLiteral("Registro pai não encontrado: o valor 43 de codigo_empresa não existe na tabela empresa "
                        "(usuario_empresa_codigo_empresa_fkey).")},
        {"DELETE FROM norva_fis.empresa WHERE codigo_empresa = 1",
         QStringLiteral("Registro filho encontrado: este registro de empresa não pode ser excluído nem ter sua chave "
                        "alterada, pois é utilizado na tabela usuario_empresa (usuario_empresa_codigo_empresa_fkey).")},
        {"INSERT INTO norva_fis.empresa (codigo_empresa) VALUES (2)",
         QStringLiteral("O campo RAZAO_SOCIAL da tabela empresa deve ser preenchido.")},
        {"INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, ativa) VALUES (3, 'X', 5)",
         QStringLiteral("Valor não permitido na tabela empresa (empresa_ativa_check).")},
        {"INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, uf) VALUES (4, 'X', 'SPX')",
         QStringLiteral("Valor maior que o tamanho do campo (máximo de 2 caracteres).")},
        {"SELECT compat.raise_application_error(-20001, 'Câmara já liberada!')", QStringLiteral("Câmara já liberada!")},
        {"SELECT compat.raise_application_error(-20999, E'Carcaça não encontrada.\\nVerifique a etiqueta.')",
         QStringLiteral("Carcaça não encontrada.\nVerifique a etiqueta.")},
    };
    // The statements fail in one session and are translated in another, so the wording can depend
    // only on the text handed over, not on any state the failure left in its session.
    PgSession super = PgSession::super(db);
    PgSession app = PgSession::app(db);  // the wording is asked for also before the role is set
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const auto failed = super.run(QString::fromUtf8(c.statement));
        // A statement that succeeds leaves no error to translate, so the test ends here; a wrong
        // wording only marks its case and the loop goes on.
        ASSERT_FALSE(failed.ok);
        expectTranslation(app, failed.error, c.expected);
    }
}

TEST(ServerErrorText, ApplicationErrorCarriesTheOracleCode)
{
    TestDatabase db;
    PgSession s = PgSession::app(db);
    struct Case
    {
        Param code;
        QString message;
    };
    // The codes stand on both sides of the limit: -20000 is still accepted and keeps its number,
    // while -19999, one step above, and the positive 20001 are answered with ORA-21000. For these
    // two the expected text stops after the code, so what follows it is left unchecked. The code
    // is sent as numeric and as bigint, since callers may pass either type.
    const Case cases[] = {
        {Param::numeric(QStringLiteral("-20001")), QStringLiteral("ERROR:  ORA-20001: Câmara já liberada!")},
        {Param::bigint(-20000), QStringLiteral("ERROR:  ORA-20000: Câmara já liberada!")},
        {Param::numeric(QStringLiteral("-19999")), QStringLiteral("ERROR:  ORA-21000: ")},
        {Param::numeric(QStringLiteral("20001")), QStringLiteral("ERROR:  ORA-21000: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.value->toStdString());
        const auto out = s.run(QStringLiteral("SELECT compat.raise_application_error($1, $2)"),
                               {c.code, Param::text(QStringLiteral("Câmara já liberada!"))});
        ASSERT_FALSE(out.ok);
        // Only the start is compared, because the server may add further lines, such as the
        // context, after the message.
        EXPECT_TRUE(out.error.startsWith(c.message)) << out.error.toStdString();
    }
}

TEST(ServerErrorText, LostConnection)
{
    TestDatabase db;
    PgSession s = PgSession::app(db);

    // A session ended by the server, as the client sees it.
    PgSession victim = PgSession::app(db);
    // The process id has to be asked for while the session still lives.
    const QString pid = victim.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    db.execSuper(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toInt()));
    // The client learns of the end of its session only when it next uses the connection, so this
    // statement is what yields the text. The translation is then asked of the other session, which
    // is still alive.
    const auto dead = victim.run(QStringLiteral("SELECT 1"));
    ASSERT_FALSE(dead.ok);
    EXPECT_EQ(s.scalar(kTranslate, {Param::text(dead.error)}), kLost) << dead.error.toStdString();

    // These are texts the client library makes itself, plus one sent by the server with its FATAL
    // prefix. They come with and without a final line break, and the failed connection appears in
    // two wordings, one with a socket path that differs between installations.
    const QString texts[] = {
        QStringLiteral("server closed the connection unexpectedly\n\tThis probably means the server terminated "
                       "abnormally\n\tbefore or while processing the request.\n"),
        QStringLiteral("no connection to the server\n"),
        QStringLiteral("FATAL:  terminating connection due to administrator command\n"),
        QStringLiteral("could not connect to server: No such file or directory"),
        QStringLiteral("connection to server on socket \"/tmp/.s.PGSQL.5433\" failed: No such file or directory"),
    };
    for (const QString &raw : texts)
        EXPECT_EQ(s.scalar(kTranslate, {Param::text(raw)}), kLost) << raw.toStdString();
}

TEST(ServerErrorText, OtherTextsAreReturnedUnchanged)
{
    TestDatabase db;
    PgSession s = PgSession::app(db);
    const QString texts[] = {
        QStringLiteral("ERROR:  relation \"norva.nao_existe\" does not exist\nLINE 1: SELECT * FROM norva.nao_existe\n"),
        QStringLiteral("Tipo de dado inválido!"),
        QStringLiteral("Sequence NORVA.SQ_X não existe!"),
        QString(),
    };
    for (const QString &raw : texts)
        EXPECT_EQ(s.scalar(kTranslate, {Param::text(raw)}), raw) << raw.toStdString();
    // NULL is checked on the result itself, because a null QString equals an empty one and the
    // comparison above could not tell them apart.
    EXPECT_TRUE(s.run(kTranslate, {Param::null()}).isNull());
}
