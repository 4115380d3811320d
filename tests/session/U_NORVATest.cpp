/*
 * Runs the library's session routines against a real PostgreSQL database and checks what they
 * return, raise or leave in the tables. For each database test the fixture makes a fresh database
 * and one TDataModule_Library; the free functions such as EmpresaAtual and BuscaValor take no
 * connection and work through that module. Expected rows are planted and read back by a superuser
 * connection, so the checks do not depend on the rights of the session under test. Several tests
 * close the connection, drop the module or change its parameters first, because opening is what
 * applies the settings. The last tests cover text and workstation routines, for which they set up
 * no database.
 */
#include "session/U_Datamodule_Library.h"
#include "session/U_NORVA.h"
#include "platform/core/Exception.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using core::Variant;
using core::VarType;

namespace {

// The library's data module connecting by itself, as the application login, to a database of its own.
class SessionTest : public ::testing::Test
{
protected:
    SessionTest()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    // A null pointer leaves the entry out altogether, while an empty string writes "DEFAULT
    // COMPANY=" with nothing after it; the two are separate cases for the library. The earlier
    // entry is removed first, so the list holds at most one.
    void setDefaultCompany(const QString *value)
    {
        QStringList &params = module->Database1.params;
        params.removeIf([](const QString &l) { return l.startsWith(QLatin1String("DEFAULT COMPANY=")); });
        if (value)
            params << QStringLiteral("DEFAULT COMPANY=") + *value;
    }

    QString scalar(const QString &sql) const { return server.scalarSuper(sql); }

    // Declared before the module, so it is destroyed after it: the module's connection is gone
    // before its database is.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

TEST_F(SessionTest, AfterConnectEnablesTheRoleAndMakesTheDefaultCompanyCurrent)
{
    // Named variables, because the cases below hold their addresses and need a null pointer for
    // the missing parameter.
    const QString seven = QStringLiteral("7"), empty, text = QStringLiteral("abc"), decimal = QStringLiteral("3,0");
    struct Case
    {
        const QString *value;
        // Text that is no number, an empty value and a missing entry all fall back to company 1.
        // "3,0" with a decimal comma is read as a number and gives 3.
        int expected;
    } cases[] = {{&seven, 7}, {&empty, 1}, {&text, 1}, {nullptr, 1}, {&decimal, 3}};
    for (const auto &c : cases) {
        // The company is made current when the connection opens, so it must be closed before the
        // parameter changes; EmpresaAtual then opens it again.
        module->Database1.close();
        setDefaultCompany(c.value);
        EXPECT_EQ(EmpresaAtual().toInt(), c.expected) << (c.value ? c.value->toStdString() : "missing");
        EXPECT_EQ(EmpresaAtual().type(), VarType::Integer);
    }
    // Tables of the system are readable only through the application role.
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("CASAS_DECIMAIS_PESO")).toInt(), 3);
}

TEST_F(SessionTest, AWrongRolePasswordReachesWhoeverOpensTheFirstQuery)
{
    // The variable is wrong only while this module is constructed. Opening comes later, when the
    // right password is back, and is still refused: the password is taken at construction.
    qputenv("NORVA_ROLE_PASSWORD", "NAOEAQUELASENHA");
    auto wrong = std::make_unique<TDataModule_Library>();
    qputenv("NORVA_ROLE_PASSWORD", testsupport::ClusterSettings::get().rolePassword.toUtf8());
    // With the fixture's module gone, the free function called further down has only the wrongly
    // configured one to work through.
    module.reset();
    try {
        wrong->Database1.open();
        FAIL() << "the role was enabled with a wrong password";
    } catch (const db::EDatabaseError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("NAOEAQUELASENHA"))) << e.message().toStdString();
    }
    // The connection stays, without the role: the system's tables stay closed to it.
    EXPECT_TRUE(wrong->Database1.connected());
    // The same query succeeds in the first test, where the role was enabled, so the exception here
    // comes from the missing role.
    EXPECT_THROW(ValorConfiguracao(QStringLiteral("CASAS_DECIMAIS_PESO")), db::EDatabaseError);

    // The server logged the refused statement, with the password bound and so not in its text.
    QFile log(testsupport::ClusterSettings::get().serverLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // Finding the refusal first proves that this log did record the statement; without it, the
    // absence of the password below would prove nothing.
    EXPECT_TRUE(logged.contains("ORA-01979"));
    EXPECT_FALSE(logged.contains("NAOEAQUELASENHA"));
}

TEST_F(SessionTest, SetEmpresaChangesTheCurrentCompany)
{
    // The test creates no row for company 5: making a company current does not depend on one.
    module->SetEmpresa(5);
    EXPECT_EQ(EmpresaAtual().toInt(), 5);
}

TEST_F(SessionTest, ServerClockAndDatabaseUser)
{
    const core::TDateTime before = core::TDateTime::now();
    // This local hides the fixture's database of the same name for the rest of the test. The
    // values count days, so the tolerance of 5.0 / 86400 is five seconds.
    const core::TDateTime server = DataHoraServidor();
    // The same machine's clock in the plant's zone, whole seconds on the server's side.
    EXPECT_LT(std::abs(server.value - before.value), 5.0 / 86400);
    EXPECT_EQ(UsuarioBanco(), testsupport::ClusterSettings::get().appUser);
}

TEST_F(SessionTest, NomeEmpresa)
{
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Frigorífico Boa Vista Ltda')"));
    // The name comes back in capitals, accented letters included: "Frigorífico" turns into
    // "FRIGORÍFICO".
    EXPECT_EQ(NomeEmpresa(2), QStringLiteral("FRIGORÍFICO BOA VISTA LTDA"));
    // Codes of 0 or less never reach the server: not even a missing database is noticed.
    module.reset();
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
}

TEST_F(SessionTest, LogotipoEmpresa)
{
    EXPECT_EQ(LogotipoEmpresa(), nullptr);  // no company row
    // The unequal sides let the size check below tell that the picture returned is the stored one
    // and has not been turned or scaled.
    QImage logo(24, 12, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // The picture travels as hex text inside the statement. Company 2 gets three bytes that are no
    // image and company 3 a NULL; company 4 is left without a row.
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES"
                                    " (1, 'Um', decode('%1', 'hex')), (2, 'Dois', decode('00ff00', 'hex')), (3, 'Tres', NULL)")
                         .arg(QString::fromLatin1(png.toHex())));
    struct Case
    {
        double empresa;
        bool image;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto &c : cases) {
        module->SetEmpresa(c.empresa);
        const auto image = LogotipoEmpresa();
        EXPECT_EQ(image != nullptr, c.image) << c.empresa;
        if (image) {
            EXPECT_EQ(image->size(), QSize(24, 12));
        }
    }
    // The current company goes back to 1, which has a good picture, so a null result can only come
    // from the failed connection. Both entries are overwritten by position: a parameter added at
    // either end of the module's list would be lost here.
    module->Database1.close();
    module->Database1.params.last() = QStringLiteral("DEFAULT COMPANY=1");
    qputenv("NORVA_SERVER", "host=/nonexistent port=1");
    module->Database1.params.first() = QStringLiteral("SERVER NAME=host=/nonexistent port=1");
    EXPECT_EQ(LogotipoEmpresa(), nullptr);  // never raises
}

TEST_F(SessionTest, BuscaValorAndValorConfiguracao)
{
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, uf) VALUES"
                                    " (1, 'Matriz', 'SP'), (2, 'Filial', 'MT')"));
    const QString empresa = QStringLiteral("NORVA_FIS.EMPRESA");
    // Whole number, floating point and text keys all match the numeric column. The OR conditions
    // must hold together with the key. Placed after it without brackets, "UF = 'SP' OR UF = 'MT'"
    // would let company 2 in as well; placed before it, "UF = 'MT' OR 1 = 0" would find company 2
    // where Null is expected.
    struct Case
    {
        Variant key;
        QString condition;
        QString expected;  // "" for Null
    } cases[] = {
        {Variant(2), {}, QStringLiteral("Filial")},
        {Variant(2.0), {}, QStringLiteral("Filial")},
        {Variant(QStringLiteral("1")), {}, QStringLiteral("Matriz")},
        {Variant(9), {}, {}},
        {Variant(1), QStringLiteral("UF = 'SP' OR UF = 'MT'"), QStringLiteral("Matriz")},
        {Variant(1), QStringLiteral("UF = 'MT' OR 1 = 0"), {}},
    };
    for (const auto &c : cases) {
        const Variant v = BuscaValor(empresa, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), c.key, c.condition);
        EXPECT_EQ(v.isNull(), c.expected.isEmpty()) << c.key.toString().toStdString();
        EXPECT_EQ(v.toString(), c.expected);
    }

    // Lower case is accepted in the name. The stored 0 matters: it must stay distinct from the
    // Null that the last line gets once the configuration row is gone.
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("gerar_estoque_abate")).toInt(), 0);
    EXPECT_THROW(ValorConfiguracao(QStringLiteral("1 FROM norva.usuario_direito --")), core::Exception);
    server.execSuper(QStringLiteral("DELETE FROM norva.config_norva"));
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("GERAR_ESTOQUE_ABATE")).isNull());
}

TEST_F(SessionTest, ProximoSequencial)
{
    // The superuser owns the new sequence, so the application role needs the grant before it can
    // draw from it.
    server.execSuper(QStringLiteral("CREATE SEQUENCE norva.sq_teste START 41; GRANT USAGE, SELECT ON SEQUENCE norva.sq_teste TO norva_user"));
    EXPECT_EQ(ProximoSequencial(QStringLiteral("  NORVA.SQ_TESTE ")), 41.0);
    EXPECT_EQ(ProximoSequencial(QStringLiteral("norva.sq_teste")), 42.0);
    // A missing sequence and a malformed name end in the same message. It quotes the name trimmed
    // but in the caller's own case.
    for (const QString &name : {QStringLiteral(" NORVA.SQ_NADA "), QStringLiteral("norva.sq_teste; drop table x")}) {
        try {
            ProximoSequencial(name);
            FAIL() << name.toStdString();
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Sequence ") + name.trimmed() + QStringLiteral(" não existe!"));
        }
    }
    // The session gone from under it: said as a lost connection, not as a missing sequence, and the
    // next value comes from the session made again.
    server.execSuper(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity"
                                    " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    // The second argument makes the server wait up to ten seconds for each backend to end, so this
    // call meets a connection that is already dead.
    EXPECT_THROW(ProximoSequencial(QStringLiteral("norva.sq_teste")), db::EConnectionLost);
    // The last number drawn was 42 and the failed call took none, so 43 follows.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("norva.sq_teste")), 43.0);
}

TEST_F(SessionTest, ClausulaIn)
{
    // Clearing a key that has no rows is allowed.
    LimpaClausulaIn(3);
    const core::TDateTime day = core::TDateTime::fromParts(2026, 12, 14);
    for (const Variant &v : {Variant(5), Variant(2.5), Variant::ofType(VarType::SmallInt, std::int64_t(7)),
                             Variant::ofType(VarType::Currency, 9.75), Variant(day), Variant(QStringLiteral("A'B"))})
        InsereClausulaIn(3, v);
    // A row under another key, to show at the end that clearing key 3 leaves it alone.
    InsereClausulaIn(2, Variant(1));
    // Each value fills one of three columns by its type, and coalesce picks the one in use. The
    // sort is on text, which is why 14/12/2026 stands before 2.5.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(v, '|' ORDER BY v) FROM (SELECT coalesce(numero::text,"
                                    " to_char(data, 'DD/MM/YYYY HH24:MI'), caracter) v FROM norva.clausula_in WHERE chave = 3) s")),
              QStringLiteral("14/12/2026 00:00|2.5|5|7|9.75|A'B"));

    // The type decides, not the value: 5 was accepted above as an Integer and is refused here as a
    // 64-bit one.
    for (const Variant &v : {Variant(true), Variant(std::int64_t(5)), Variant::null(), Variant(),
                             Variant::ofType(VarType::Word, std::int64_t(1)), Variant::ofType(VarType::ShortInt, std::int64_t(1))}) {
        try {
            InsereClausulaIn(3, v);
            FAIL() << "accepted type " << int(v.type());
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    LimpaClausulaIn(3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM norva.clausula_in")), QStringLiteral("1"));
}

TEST_F(SessionTest, RegistroAlterado)
{
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz')"));
    EXPECT_FALSE(RegistroAlterado(nullptr));
    db::Query q;
    // It holds no statements, since nothing here is posted: edits are made and then cancelled or
    // left pending.
    db::UpdateSql upd;
    q.cachedUpdates = true;
    q.updateObject = &upd;
    q.setSql(QStringLiteral("SELECT codigo_empresa, razao_social, uf, logotipo FROM norva_fis.empresa WHERE codigo_empresa = :c"));
    q.paramByName(QStringLiteral("c")).setAsInteger(99);
    EXPECT_FALSE(RegistroAlterado(&q));  // closed
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q));  // empty
    q.close();
    q.paramByName(QStringLiteral("c")).setAsInteger(1);
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q));  // browsing
    q.edit();
    // Entering edit mode alone is no change; a field has to differ.
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Matriz"));
    EXPECT_FALSE(RegistroAlterado(&q));  // the same text
    q.fieldByName(QStringLiteral("UF")).setAsString(QStringLiteral("GO"));
    EXPECT_TRUE(RegistroAlterado(&q));
    // Cancelling drops the 'GO', so that the next edit starts from the stored row and the blob is
    // the only thing written.
    q.cancel();
    q.edit();
    q.fieldByName(QStringLiteral("LOGOTIPO")).setAsBytes(QByteArray());
    EXPECT_TRUE(RegistroAlterado(&q));  // a blob written counts, whatever its value
    q.cancel();
    q.insert();
    // A new row counts as unaltered until a field is given a value.
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("UF")).setAsString(QStringLiteral("PR"));
    EXPECT_TRUE(RegistroAlterado(&q));
}

TEST_F(SessionTest, RegistraUsoLayoutStampsTheLayout)
{
    server.execSuper(QStringLiteral("INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao) VALUES (12, 'Carcaça')"));
    // The insert above gives data_utilizacao no value. The check asks only that there is one
    // afterwards, not which.
    RegistraUsoLayout(QStringLiteral("DATA_BASE"), 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT data_utilizacao IS NOT NULL FROM norva_ven.layout_exp WHERE id_layout_exp = 12")),
              QStringLiteral("t"));
}

TEST_F(SessionTest, ParametrosSessaoBDEReadsInOrderAndDeletesOnlyItsRows)
{
    // The host writes the rows in the session that the library then uses.
    db::Query host;
    // Inserted out of order on purpose: n_value sets the order of the result. Only names that
    // begin with *BDE* are taken, and the marker is removed wherever it stands, so *BDE*X*BDE*Y
    // becomes XY, while x*BDE* is left in the table.
    host.setSql(QStringLiteral("INSERT INTO norva.norva_session (name, c_value, n_value) VALUES"
                               " ('*BDE*LANGUAGE', '3', 2), ('*BDE*DEFAULT COMPANY', '7', 1), ('*BDE*X*BDE*Y', 'dois', 3),"
                               " ('OUTRA', 'fica', 0), ('x*BDE*', 'fica', 4)"));
    host.execSql();
    // Another workstation's rows stay where they are.
    testsupport::TestDatabase *db = &server;
    std::unique_ptr<PGconn, testsupport::PgConnCloser> other(db->connectAsApp());
    PQclear(PQexec(other.get(), "INSERT INTO norva.norva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"));

    EXPECT_EQ(ParametrosSessaoBDE(), QStringLiteral("DEFAULT COMPANY=7\nLANGUAGE=3\nXY=dois\n"));
    // The superuser sees the rows of every session, so LANGUAGE=2 is the other connection's, and
    // the reader's own LANGUAGE=3 is gone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(name || '=' || c_value, ',' ORDER BY name) FROM norva.norva_session")),
              QStringLiteral("*BDE*LANGUAGE=2,OUTRA=fica,x*BDE*=fica"));
    // Reading consumed the rows, so a second call finds none.
    EXPECT_EQ(ParametrosSessaoBDE(), QString());
}

// The text is passed over once and a replacement is not searched again: each a of "banana" becomes
// aa and the result is "baanaanaa", without looping. Case matters, and an empty search text
// changes nothing.
TEST(TextRoutines, SubstituiTexto)
{
    struct Case
    {
        const char *text, *searched, *replacement, *expected;
    } cases[] = {
        {"banana", "a", "aa", "baanaanaa"},
        {"aXa", "a", "aa", "aaXaa"},
        {"abc", "", "z", "abc"},
        {"abc", "B", "z", "abc"},
        {"a--b--c", "--", "-", "a-b-c"},
        {":P1 e :P1", ":P1", "42", "42 e 42"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.text), QString::fromUtf8(c.searched), QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.text;

    db::Query q;
    q.setSql(QStringList{QStringLiteral("SELECT #CAMPO#"), QStringLiteral("FROM t WHERE a = #CAMPO#")});
    SubstituiTextoSQL(&q, QStringLiteral("#CAMPO#"), QStringLiteral("x"));
    // The replacement works within the lines; the statement keeps its two lines.
    EXPECT_EQ(q.sql(), (QStringList{"SELECT x", "FROM t WHERE a = x"}));
}

TEST(TextRoutines, HexParaTextoAndIif)
{
    // Four hex digits make one character, low byte first: 4100 is U+0041, "A", and e700 is U+00E7,
    // "ç". An incomplete group at the end is dropped, so seven digits give one character and nine
    // give two.
    EXPECT_EQ(HexParaTexto(QStringLiteral("41004200")), QStringLiteral("AB"));
    EXPECT_EQ(HexParaTexto(QStringLiteral("410042009")), QStringLiteral("AB"));
    EXPECT_EQ(HexParaTexto(QStringLiteral("4100420")), QStringLiteral("A"));
    EXPECT_EQ(HexParaTexto(QStringLiteral("e700e300")), QStringLiteral("çã"));
    EXPECT_EQ(HexParaTexto(QString()), QString());
    EXPECT_EQ(Iif(Variant(true), Variant(1), Variant(QStringLiteral("b"))).toInt(), 1);
    EXPECT_EQ(Iif(Variant(0), Variant(1), Variant(QStringLiteral("b"))).toString(), QStringLiteral("b"));
}

// Length is judged without the outer spaces: " sala " has four letters and is kept, spaces
// included, whereas " abc  " has three and gives way to the computer's name. A refused name is
// never an error.
TEST(Workstation, NomeEstacao)
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The computer's name is cut to 15 characters and put in capitals, as the routine is expected
    // to do.
    const QString computer = QString::fromLocal8Bit(host).left(15).toUpper();
    struct Case
    {
        const char *clientName;  // nullptr: unset
        QString expected;
    } cases[] = {
        {"estacao01", QStringLiteral("ESTACAO01")},
        {" sala ", QStringLiteral(" SALA ")},
        {"abc", computer},
        {" abc  ", computer},
        {"Console", computer},
        {"MS Sans Serif", computer},
        {"", computer},
        {"est?cao", computer},
        {"estaÿao", computer},
        {nullptr, computer},
    };
    for (const auto &c : cases) {
        if (c.clientName)
            qputenv("ClientName", QByteArray(c.clientName));
        else
            qunsetenv("ClientName");
        EXPECT_EQ(NomeEstacao(), c.expected) << (c.clientName ? c.clientName : "(unset)");
    }
    // The variable belongs to the whole process and would otherwise reach later tests.
    qunsetenv("ClientName");
}

} // namespace
