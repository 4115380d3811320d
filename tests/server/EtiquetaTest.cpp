// The server side of the production labels: the lot's stock account, the record of a lot deleted when
// its label could not be printed, numbers written with chosen numeric characters, and the demo plant's
// classification layouts run as the label engine and the pH screen run them.

#include "PgSession.h"

#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_NORVA.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using core::TDateTime;
using core::Variant;
using servertest::Outcome;
using servertest::Param;
using servertest::PgSession;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

namespace {

// A company, a product and two lots of one line: 1 (box 00000001) and 2 (box 00000002).
const char *const kLotes = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, 201, 'TRASEIRO');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
    VALUES (4, 1, 'DESOSSA', 'D');
INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, id_linha_producao,
    nome_terminal, data_producao) VALUES
    (1, '00000001', 1, 20.5, 4, 'EST01', '2024-05-15'), (2, '00000002', 1, 18.25, 4, 'EST01', '2024-05-15');
)SQL";

// GoogleTest builds a fresh fixture for each test, so each one starts from a newly made
// TestDatabase holding just the rows of kLotes, and balances or deletions left by one test do not
// reach the next. ExclusaoLote derives from it to get the same two lots.
class EtiquetaServidor : public ::testing::Test
{
protected:
    // The member server is already constructed when this body runs. fromUtf8 is needed because the
    // script holds accented text.
    EtiquetaServidor() { server.execSuper(QString::fromUtf8(kLotes)); }

    // The application's login with its role enabled, as the stations work.
    PgSession app() const { return PgSession::withRole(server); }

    // As a base member it outlives whatever a derived fixture declares, so ExclusaoLote's data
    // module is destroyed while the database still exists.
    TestDatabase server;
};

// ---------------------------------------------------------------------------------------------
// PKG_CONTA_CORRENTE_LOTE.INCLUIR

struct Movimento
{
    // nullptr sends SQL NULL as the direction.
    const char *entradaSaida;
    // nullptr sends SQL NULL as the weight.
    const char *peso;
    const char *saldo;  // the lot's balance after it; nullptr: refused
    const char *erro;   // the start of the refusal
};

// The rows run in order against lot 1 and the balance carries from one to the next: 0 + 20.5 =
// 20.500, less 5.25 = 15.250, less 15.25 = 0.000. Reordering the accepted rows changes the
// expected balances.
TEST_F(EtiquetaServidor, ContaCorrenteLoteKeepsTheBalanceOfEachLotAndRefusesBadMovements)
{
    const PgSession s = app();
    // The four parameters are lot, box, weight and direction. $1 stands twice, as the lot and,
    // further on, as the lot of origin, so these movements name the lot itself as their origin.
    const QString incluir = QStringLiteral(
        "SELECT pkg_conta_corrente_lote.incluir($1, NULL, NULL, NULL, NULL, NULL, 1, 20, $2, "
        "'2024-05-15'::timestamp, $3, $1, 7, 'PRO', NULL, $4, 0)");
    const Movimento movimentos[] = {
        {"E", "20.5", "20.500", nullptr},
        {"S", "5.25", "15.250", nullptr},
        {"s", "15.25", "0.000", nullptr},  // lower case is taken as upper
        {"X", "1", nullptr, "ORA-20001: Tipo de movimento da conta corrente do lote inválido (X)"},
        {nullptr, "1", nullptr, "ORA-20001: Tipo de movimento da conta corrente do lote inválido (nulo)"},
        {"E", nullptr, nullptr, "ORA-20002: Peso do movimento da conta corrente do lote não informado."},
    };
    for (const Movimento &m : movimentos) {
        SCOPED_TRACE(m.entradaSaida ? m.entradaSaida : "null");
        // run is used instead of exec because a refusal is an expected result here: the outcome
        // carries either ok or the server's message.
        const Outcome o = s.run(incluir, {Param::numeric(QStringLiteral("1")), Param::text(QStringLiteral("00000001")),
                                          m.peso ? Param::numeric(QString::fromLatin1(m.peso)) : Param{std::nullopt, 1700},
                                          m.entradaSaida ? Param::text(QString::fromLatin1(m.entradaSaida)) : Param::null()});
        // A row without a balance is one the package must refuse. The message is searched for
        // inside the error text, so whatever the server puts before or after it does not matter.
        // The continue skips the balance query, which has nothing to compare.
        if (!m.saldo) {
            ASSERT_FALSE(o.ok);
            EXPECT_TRUE(o.error.contains(QString::fromUtf8(m.erro))) << o.error.toStdString();
            continue;
        }
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        // The running balance is stored on the movement itself, so the row with the highest id
        // holds the current one. The comparison is on text, which is why the expected values carry
        // three decimals.
        EXPECT_EQ(s.scalar(QStringLiteral("SELECT saldo_peso FROM norva_pcp.conta_corrente_lote "
                                          "WHERE id_lote_entrada = 1 ORDER BY id_conta_corrente_lote DESC LIMIT 1")),
                  QString::fromLatin1(m.saldo));
    }

    // The other lot's account starts at its own zero; an unknown lot is refused.
    s.exec(incluir, {Param::numeric(QStringLiteral("2")), Param::text(QStringLiteral("00000002")),
                     Param::numeric(QStringLiteral("18.25")), Param::text(QStringLiteral("E"))});
    // No ordering is needed because lot 2 has had a single movement.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT saldo_peso FROM norva_pcp.conta_corrente_lote WHERE id_lote_entrada = 2")),
              QStringLiteral("18.250"));
    // Lot 99 is not among the seeded lots. The other arguments are valid, so the refusal comes
    // from the lot alone.
    const Outcome desconhecido = s.run(incluir, {Param::numeric(QStringLiteral("99")), Param::text(QStringLiteral("x")),
                                                 Param::numeric(QStringLiteral("1")), Param::text(QStringLiteral("E"))});
    EXPECT_TRUE(desconhecido.error.contains(QStringLiteral("ORA-20003: Lote de entrada (99) não localizado.")))
        << desconhecido.error.toStdString();

    // Every argument lands in its own column, in the order the callers pass them.
    s.exec(QStringLiteral("SELECT pkg_conta_corrente_lote.incluir(1, 11, 12, 13, 14, 15, 1, 20, '00000001', "
                          "'2024-05-16 10:30'::timestamp, 2.5, 2, 7, 'REP', 'obs', 'E', 1)"));
    // The ids 11 to 15 differ so that two swapped arguments show up in the joined text. concat_ws
    // skips nulls, so a column left empty shortens the text and fails the comparison too. The
    // balance of 2.500 also shows that the refused movements above left lot 1 at zero: 0.000 +
    // 2.5.
    EXPECT_EQ(s.scalar(QStringLiteral(
                  "SELECT concat_ws('|', id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal, id_requisicao, "
                  "id_item_requisicao, id_ordem_producao, sequencial_produto, codigo_almoxarifado, numero_caixa, "
                  "data_movimento, peso, id_lote_entrada_origem, tipo_movimento, especie_movimento, observacao, "
                  "entrada_saida, atualiza_estoque, saldo_peso, usuario_criacao = session_user) "
                  "  FROM norva_pcp.conta_corrente_lote ORDER BY id_conta_corrente_lote DESC LIMIT 1")),
              QStringLiteral("1|11|12|13|14|15|1|20|00000001|2024-05-16 10:30:00|2.500|2|7|REP|obs|E|1|2.500|t"));
}

// ---------------------------------------------------------------------------------------------
// The delete of a lot, with PKG_LOTE_ENTRADA's variables set as the label engine sets them

// The undo of a label, as the label engine sends it.
const QStringList kCancelaImpressao = {
    QStringLiteral("begin"),
    QStringLiteral("  norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 1;"),
    QStringLiteral("  norva_pcp.pkg_lote_entrada.v_motivo_nao_impressao ::= :motivo;"),
    QStringLiteral("  delete norva_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada;"),
    QStringLiteral("  norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0;"),
    QStringLiteral("exception"),
    QStringLiteral("  when others then"),
    QStringLiteral("    norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0;"),
    QStringLiteral("    raise;"),
    QStringLiteral("end;"),
};

// These tests go through the client's own db::Query on data_base instead of a PgSession, so the
// Oracle-style block and its package variables take the same path as in the application.
class ExclusaoLote : public EtiquetaServidor
{
protected:
    ExclusaoLote()
    {
        // The order matters: the test's server is made the system's before the data module is
        // built, and the queries on data_base come after both.
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    // Runs the undo block as one statement. When the delete fails, the block's exception branch
    // lowers the flag and raises again, so the failure leaves this method as a C++ exception. The
    // block lowers the flag on both ways out but leaves the reason set, which is what the plain
    // deletes in the tests rely on to show that an old reason is not reused.
    void cancela(double lote, const QString &motivo)
    {
        db::Query q(QStringLiteral("data_base"));
        q.setSql(kCancelaImpressao);
        // The values are set by name, so the SQL text has to be in place first.
        q.params().paramByName(QStringLiteral("motivo")).setValue(Variant(motivo));
        q.params().paramByName(QStringLiteral("id_lote_entrada")).setValue(Variant(lote));
        q.execSql();
    }

    // Gives the deletion records in id order, one group per lot, or a null string when there are
    // none, because string_agg over no rows is NULL. A missing reason is written as a dash:
    // concat_ws would otherwise drop it and the row would just look shorter.
    QString excluidos() const
    {
        return server.scalarSuper(QStringLiteral(
            "SELECT string_agg(concat_ws('|', id_lote_entrada, numero_caixa, peso, nome_terminal, cancelamento_impressao, "
            "coalesce(motivo, '-')), ' ' ORDER BY id_lote_entrada_excluido) FROM norva_pcp.lote_entrada_excluido"));
    }

    std::unique_ptr<TDataModule_Library> module;
};

// The two deletes share one session on purpose. Lot 1 goes through the undo and is recorded with
// flag 1 and its reason; lot 2 is then deleted directly and must get flag 0 and no reason.
TEST_F(ExclusaoLote, CancelledPrintIsRecordedWithItsReasonAndAPlainDeleteWithout)
{
    cancela(1, QStringLiteral("04-Falha na impressão"));
    EXPECT_EQ(excluidos(), QStringLiteral("1|00000001|20.500|EST01|1|04-Falha na impressão"));

    // The same session deletes another lot without the undo: the reason set before does not stick to it.
    db::Query q(QStringLiteral("data_base"));
    // DELETE without FROM is Oracle's form, which PostgreSQL's own grammar does not accept; the
    // statement is given to db::Query in that form.
    q.setSql({QStringLiteral("DELETE norva_pcp.lote_entrada WHERE id_lote_entrada = 2")});
    q.execSql();
    EXPECT_EQ(excluidos(), QStringLiteral("1|00000001|20.500|EST01|1|04-Falha na impressão "
                                          "2|00000002|18.250|EST01|0|-"));
    // The record accompanies a real deletion: both seeded lots are gone from the table.
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva_pcp.lote_entrada")), QStringLiteral("0"));
}

// Covers the exception branch of the undo block. The flag belongs to the session, so if it stayed
// up after a failure, the next ordinary delete would be taken for a cancelled print.
TEST_F(ExclusaoLote, FailedUndoLeavesTheLotUnrecordedAndTheFlagDown)
{
    // A lot with a stock movement cannot be deleted.
    server.execSuper(QStringLiteral("SELECT pkg_conta_corrente_lote.incluir(1, NULL, NULL, NULL, NULL, NULL, 1, 20, "
                                    "'00000001', NULL, 20.5, 1, 7, 'PRO', NULL, 'E', 0)"));
    // The block raises again after lowering the flag, so the caller has to see the failure.
    EXPECT_ANY_THROW(cancela(1, QStringLiteral("05-Problemas ao gerar Etiqueta Testeira!")));
    // The failed delete leaves no record behind; the null string means the table is empty.
    EXPECT_EQ(excluidos(), QString());

    db::Query q(QStringLiteral("data_base"));
    q.setSql({QStringLiteral("DELETE norva_pcp.lote_entrada WHERE id_lote_entrada = 2")});
    q.execSql();
    // Flag 0 and the dash are the evidence that the flag came down: with it still up, this row
    // would carry the mark of the undo that failed before it.
    EXPECT_EQ(excluidos(), QStringLiteral("2|00000002|18.250|EST01|0|-"));
    // The lot whose deletion failed is still in stock.
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva_pcp.lote_entrada WHERE id_lote_entrada = 1")),
              QStringLiteral("1"));
}

// ---------------------------------------------------------------------------------------------
// COMPAT.TO_CHAR_NLS

struct Numero
{
    // The value travels as text and is cast to numeric on the server, so it is written with a
    // period whatever characters are asked for.
    const char *valor;   // nullptr: Null
    const char *formato;
    // Between the quotes, the first character is the decimal one and the second separates the
    // groups.
    const char *nls;
    const char *texto;   // nullptr: Null
};

const Numero kNumeros[] = {
    {"1.5", "990D00", "NLS_NUMERIC_CHARACTERS=',.'", "   1,50"},
    {"-1.5", "990D00", "NLS_NUMERIC_CHARACTERS=',.'", "  -1,50"},
    {"1234.5", "9G999D999", "NLS_NUMERIC_CHARACTERS=',.'", " 1.234,500"},
    {"-1234.5", "9G999D999", "NLS_NUMERIC_CHARACTERS=',.'", "-1.234,500"},
    {"1234.5", "9G999D999", "NLS_NUMERIC_CHARACTERS='.,'", " 1,234.500"},
    {"130.456", "FM990D00", "NLS_NUMERIC_CHARACTERS=',.'", "130,46"},
    {"-0.5", "FM990D00", "nls_numeric_characters = ',.'", "-0,50"},
    {"1234567", "FM9G999G999", "NLS_NUMERIC_CHARACTERS=', '", "1 234 567"},
    {"42", "0000", "NLS_NUMERIC_CHARACTERS=',.'", " 0042"},
    {"2.5", "990.00", "NLS_NUMERIC_CHARACTERS=',.'", "   2.50"},  // a period of the format stays a period
    {nullptr, "990D00", "NLS_NUMERIC_CHARACTERS=',.'", nullptr},
};

// Shared by the default-locale test and the locale test. lcNumeric just labels failures; the
// caller must already have set the locale on this same session. The ASSERT inside returns from
// this helper alone, so after a failure the calling test goes on.
void confereNumeros(const PgSession &s, const char *lcNumeric)
{
    for (const Numero &n : kNumeros) {
        SCOPED_TRACE(std::string(lcNumeric) + " " + (n.valor ? n.valor : "null") + " " + n.formato);
        const Outcome o = s.run(QStringLiteral("SELECT compat.to_char_nls($1::numeric, $2, $3)"),
                                {n.valor ? Param::text(QString::fromLatin1(n.valor)) : Param::null(),
                                 Param::text(QString::fromLatin1(n.formato)), Param::text(QString::fromLatin1(n.nls))});
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        // A null value must come back as SQL NULL, which is checked apart from an empty text.
        if (n.texto)
            EXPECT_EQ(o.value(), QString::fromLatin1(n.texto));
        else
            EXPECT_TRUE(o.isNull());
    }
}

TEST_F(EtiquetaServidor, ToCharNlsWritesTheChosenNumericCharacters)
{
    const PgSession s = app();
    confereNumeros(s, "default");

    // Double precision, as a float parameter reaches it, goes the same way.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT compat.to_char_nls(2.25::float8, 'FM0D00', 'NLS_NUMERIC_CHARACTERS='',.''')")),
              QStringLiteral("2,25"));

    // A format and NLS text that must be refused, with the error code expected in the message.
    struct Recusa
    {
        const char *formato, *nls, *erro;
    };
    // The first three fail on the NLS text: one character instead of two, the same character
    // twice, and a different setting. The last two fail on the format, which mixes a literal comma
    // or period with D or G. A literal period by itself is accepted, as 990.00 in kNumeros shows.
    const Recusa recusas[] = {
        {"990D00", "NLS_NUMERIC_CHARACTERS=','", "ORA-12702"},
        {"990D00", "NLS_NUMERIC_CHARACTERS=',,'", "ORA-12702"},
        {"990D00", "NLS_DATE_LANGUAGE=PORTUGUESE", "ORA-12702"},
        {"9,990D00", "NLS_NUMERIC_CHARACTERS=',.'", "ORA-01481"},
        {"9G990.00", "NLS_NUMERIC_CHARACTERS=',.'", "ORA-01481"},
    };
    for (const Recusa &r : recusas) {
        SCOPED_TRACE(std::string(r.formato) + " " + r.nls);
        // The number is fixed at a plain 1.5, so a refusal can come just from the format or the
        // NLS text.
        const Outcome o = s.run(QStringLiteral("SELECT compat.to_char_nls(1.5, $1, $2)"),
                                {Param::text(QString::fromLatin1(r.formato)), Param::text(QString::fromLatin1(r.nls))});
        ASSERT_FALSE(o.ok);
        EXPECT_TRUE(o.error.contains(QString::fromLatin1(r.erro))) << o.error.toStdString();
    }
}

// Runs the same table again under locales that write a comma, so a result that leaned on
// lc_numeric would differ from the default run.
TEST_F(EtiquetaServidor, ToCharNlsIgnoresTheServersNumericLocale)
{
    const PgSession s = app();
    // Locales whose decimal character is a comma, those the server's system has.
    const char *const locais[] = {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    int usados = 0;
    for (const char *local : locais) {
        // The false makes the setting last for the session instead of the transaction, so the
        // queries that follow still run under it. A locale the system lacks makes the call fail
        // and is passed over; the list has two spellings of some because systems name them
        // differently.
        if (!s.run(QStringLiteral("SELECT set_config('lc_numeric', $1, false)"), {Param::text(QString::fromLatin1(local))}).ok)
            continue;
        // The locale is in force: PostgreSQL's own D follows it.
        ASSERT_EQ(s.scalar(QStringLiteral("SELECT to_char(1.5, 'FM0D0')")), QStringLiteral("1,5"));
        confereNumeros(s, local);
        ++usados;
    }
    // With no locale tried, the test reports itself as skipped instead of passing without having
    // checked anything.
    if (usados == 0)
        GTEST_SKIP() << "the server's system has none of the comma-decimal locales";
}

// ---------------------------------------------------------------------------------------------
// The demo plant's classification layouts

class LayoutsDemonstracao : public ::testing::Test
{
protected:
    // Loads the demo plant once for the whole suite, since the load may take minutes; the tests
    // share the database and just read from it. A failed load is kept in carga, and SetUp turns it
    // into a failure of each test with the script's output.
    static void SetUpTestSuite()
    {
        server = new TestDatabase;
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The slaughter date has to agree with the one abre binds and with the 14/05/2024 expected
        // on the old-style label.
        env.insert(QStringLiteral("NORVA_DEMO_DATA_ABATE"), QStringLiteral("14/05/2024"));
        env.insert(QStringLiteral("NORVA_PGHOST"), ClusterSettings::get().host);
        env.insert(QStringLiteral("NORVA_PGPORT"), ClusterSettings::get().port);
        // Without it the load leaves the cluster-wide login SUPERVISOR alone, which other loads may be changing.
        env.remove(QStringLiteral("NORVA_PASSWORD"));
        bash.setProcessEnvironment(env);
        // Error output is merged into standard output, so the readAll below also gets the messages
        // of a failing script.
        bash.setProcessChannelMode(QProcess::MergedChannels);
        // set -e ends the shell at the first failing step, so a missing directory or script gives
        // a non-zero exit code instead of going on to demo_load.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("set -e; cd '%1'; source scripts/lib/pg.sh; source scripts/lib/demo.sh; "
                                                         "demo_load '%2'")
                                              .arg(QStringLiteral(NORVA_SOURCE_DIR), server->name())});
        // Three things must hold: the script ends within 300000 ms, that is five minutes, it was
        // not killed by a signal, and it returned zero.
        const bool ok = bash.waitForFinished(300000) && bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0;
        // The fixed prefix keeps carga from being empty when the script failed without printing,
        // since empty means success.
        carga = ok ? QString() : QStringLiteral("demo_load: ") + QString::fromLocal8Bit(bash.readAll());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // Unlike the database, the data module is rebuilt for each test, after the shared server has
    // been made the system's.
    LayoutsDemonstracao()
    {
        server->useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    // A fatal failure in SetUp keeps the test body from running, so no test queries a half-loaded
    // plant. It cannot sit in the constructor, where the ASSERT macros are not allowed.
    void SetUp() override { ASSERT_TRUE(carga.isEmpty()) << carga.toStdString(); }

    QString sqlScalar(const QString &sql) const { return server->scalarSuper(sql); }

    // The layout's SQL run with the parameters the pH screen and the label engine bind for a carcass
    // printed by its weighing.
    std::unique_ptr<db::Query> abre(const QString &sql) const
    {
        auto q = std::make_unique<db::Query>(QStringLiteral("data_base"));
        q->setSql({sql});
        // The layout's SQL must name both parameters, because they are looked up by name. Each
        // gets its type before its value, and the query is opened once both are bound, so callers
        // receive it ready to read.
        q->params().paramByName(QStringLiteral("ID_CARCACA_PESAGEM")).setDataType(db::FieldType::Float);
        q->params().paramByName(QStringLiteral("ID_CARCACA_PESAGEM")).setValue(Variant(idCarcaca().toDouble()));
        q->params().paramByName(QStringLiteral("DATA_ABATE")).setDataType(db::FieldType::DateTime);
        q->params().paramByName(QStringLiteral("DATA_ABATE")).setValue(Variant(TDateTime::fromParts(2024, 5, 14)));
        q->open();
        return q;
    }

    // Carcass 200: in the first chamber, no pH recorded yet.
    QString idCarcaca() const
    {
        // The id is looked up by slaughter sequence, so the tests do not depend on the numbers the
        // load hands out.
        return sqlScalar(QStringLiteral("SELECT id_carcaca_pesagem FROM norva_pec.registro_abate WHERE sequencia_abate = 200"));
    }
    // This is the id printed in the label codes, not to be confused with the weighing id that the
    // layout's query is run with.
    QString idRegistro() const
    {
        return sqlScalar(QStringLiteral("SELECT id_registro_abate FROM norva_pec.registro_abate WHERE sequencia_abate = 200"));
    }
    // banda picks the column: 1 reads peso1 and 2 reads peso2. The weight is rewritten as the
    // label prints it, with one decimal and a comma: 131.200 becomes 131.2 and then 131,2.
    QString peso(int banda) const
    {
        return QString::number(sqlScalar(QStringLiteral("SELECT peso%1 FROM norva_pec.carcaca_pesagem WHERE id_carcaca_pesagem = %2")
                                             .arg(banda)
                                             .arg(idCarcaca()))
                                   .toDouble(),
                               'f', 1)
            .replace(u'.', u',');
    }

    static TestDatabase *server;
    // Empty when the demo load succeeded, otherwise the reason it failed.
    static QString carga;
    std::unique_ptr<TDataModule_Library> module;
};

TestDatabase *LayoutsDemonstracao::server = nullptr;
QString LayoutsDemonstracao::carga;

// Fills the label templates of the three resolutions from one query, as text, and checks that no
// placeholder is left and that known rows land where expected.
TEST_F(LayoutsDemonstracao, NewStyleLayoutFillsEveryPlaceholderOfEachResolution)
{
    // The company of the slaughter prints by weighing with the new-style layout; the station at 203 dpi.
    EXPECT_EQ(sqlScalar(QStringLiteral(
                  "SELECT concat_ws('|', p.local_imp_etq_rastreabilidade, p.quantidade_etiquetas, l.novo_layout, l.ativo) "
                  "  FROM norva_pec.parametros p JOIN norva_ven.layout_exp l ON l.id_layout_exp = p.layout_etiqueta_classificacao "
                  " WHERE p.codigo_empresa = 1")),
              QStringLiteral("1|1|1|1"));
    // A single value from DISTINCT means that the rows with a resolution agree on it.
    EXPECT_EQ(sqlScalar(QStringLiteral("SELECT string_agg(DISTINCT resolucao_impressora_zebra, ',') FROM norva_pcp.parametro_balanca")),
              QStringLiteral("1"));

    // Kept as a subquery so that the SQL and the three templates are read from the very layout the
    // company is set to use.
    const QString layout = QStringLiteral("(SELECT layout_etiqueta_classificacao FROM norva_pec.parametros WHERE codigo_empresa = 1)");
    auto q = abre(sqlScalar(QStringLiteral("SELECT sql FROM norva_ven.layout_exp WHERE id_layout_exp = ") + layout));
    // procedencia_final takes precedence when it is set; otherwise the destination of the
    // slaughter record counts.
    const QString destino = sqlScalar(QStringLiteral(
        "SELECT d.descricao FROM norva_pec.registro_abate r JOIN norva_pec.destino_abate d "
        "  ON d.id_destino_abate = coalesce(r.procedencia_final, r.id_destino_abate) WHERE r.sequencia_abate = 200"));
    ASSERT_TRUE(destino.contains(u'Ã')) << destino.toStdString();  // the accents the Unicode column must carry

    const QStringList colunas = {QStringLiteral("layout_etiqueta"), QStringLiteral("layout_etiqueta_300dpi"),
                                 QStringLiteral("layout_etiqueta_600dpi")};
    // The pattern admits no angle bracket between the marks, so it matches one placeholder and
    // does not stretch across several.
    const QRegularExpression marcador(QStringLiteral("<<[^<>]*>>"));
    for (const QString &coluna : colunas) {
        SCOPED_TRACE(coluna.toStdString());
        // A column name cannot be a bound parameter, so it is put into the SQL text; the names
        // come from the fixed list above.
        const QString modelo = sqlScalar(QStringLiteral("SELECT %1 FROM norva_ven.layout_exp WHERE id_layout_exp = ").arg(coluna) + layout);
        // ^XA and ^XZ open and close a label in ZPL, so this shows that the template was stored
        // whole.
        ASSERT_TRUE(modelo.startsWith(QLatin1String("^XA")) && modelo.endsWith(QLatin1String("^XZ"))) << modelo.toStdString();
        // The accent check further down depends on this placeholder: without it the destination
        // would not go through the hex conversion.
        ASSERT_TRUE(modelo.contains(QLatin1String("<<UNICODE DESCRICAO_DESTINO>>")));
        ASSERT_TRUE(modelo.contains(QLatin1String("^BCN,")));

        // One label per half and piece, each filled the way the label engine fills it.
        QStringList etiquetas;
        // The query is opened once and rewound for each resolution.
        for (q->first(); !q->eof(); q->next()) {
            QString etiqueta = modelo;
            for (const db::Field *f : q->fields()) {
                // Case is ignored because field names and placeholders may be written differently.
                // This form does not touch the UNICODE one, which has that word between the
                // brackets and the name; the next replace handles it and turns the column's hex
                // into text.
                etiqueta.replace(QStringLiteral("<<") + f->fieldName() + QStringLiteral(">>"), f->asString(), Qt::CaseInsensitive);
                etiqueta.replace(QStringLiteral("<<UNICODE ") + f->fieldName() + QStringLiteral(">>"), HexParaTexto(f->asString()), Qt::CaseInsensitive);
            }
            EXPECT_FALSE(marcador.match(etiqueta).hasMatch()) << etiqueta.toStdString();
            etiquetas << etiqueta;
        }
        // Fatal, because positions up to 5 are read below.
        ASSERT_EQ(etiquetas.size(), 6);
        // The code is R, the record id padded to 13 digits and two more digits: id 57 gives
        // R000000000005711 on the first label. The fifth label ends in 22 and takes the second
        // weight, which also fixes the order of the rows.
        const QString registro = idRegistro().rightJustified(13, u'0');
        // With ^FD and ^FS around it, the destination must be the whole field and not a part of a
        // longer text.
        EXPECT_TRUE(etiquetas[0].contains(QStringLiteral("^FD") + destino + QStringLiteral("^FS"))) << etiquetas[0].toStdString();
        EXPECT_TRUE(etiquetas[0].contains(QStringLiteral("PESO ") + peso(1) + QStringLiteral(" KG"))) << etiquetas[0].toStdString();
        EXPECT_TRUE(etiquetas[0].contains(QStringLiteral("^FDR") + registro + QStringLiteral("11^FS")));
        EXPECT_TRUE(etiquetas[4].contains(QStringLiteral("PESO ") + peso(2) + QStringLiteral(" KG"))) << etiquetas[4].toStdString();
        EXPECT_TRUE(etiquetas[4].contains(QStringLiteral("^FDR") + registro + QStringLiteral("22^FS")));
        EXPECT_TRUE(etiquetas[5].contains(QLatin1String("DIANTEIRO")));
    }
}

// The select list the label engine builds from an old-style layout's fields.
QString colunaLayout(const db::Query &dados, const db::Query &campo)
{
    const auto texto = [&](const char *nome) { return campo.fieldByName(QString::fromLatin1(nome)).asString(); };
    // Quotes inside the text are doubled to keep the SQL literal closed where it should be: D'AGUA
    // becomes 'D''AGUA'.
    const auto literal = [](QString s) { return u'\'' + s.replace(u'\'', QLatin1String("''")) + u'\''; };
    // The two flags give three results: trimming wins whenever it is asked for, a fixed record
    // without trimming is padded to TAMANHO, and otherwise the value stays as it is.
    const bool fixo = texto("FIXO") == QLatin1String("1");
    const bool apara = texto("ELIMINA_ESPACO_VAZIO") == QLatin1String("1");
    const QString tamanho = texto("TAMANHO");
    QString valor;
    // Types other than V hold constant text, so no column of the data is looked up. In a fixed
    // record of order 2, the content PESO with size 5 becomes RPAD('PESO', 5) AS X2.
    if (texto("TIPO") != QLatin1String("V")) {
        valor = literal(texto("CONTEUDO"));
        return (fixo && !apara ? QStringLiteral("RPAD(") + valor + QStringLiteral(", ") + tamanho + u')' : apara ? QStringLiteral("TRIM(") + valor + u')' : valor)
               + QStringLiteral(" AS X") + texto("ORDEM_REGISTRO");
    }
    // For type V the content is a column name. dados must be open and contain it, because its data
    // type decides the conversion.
    const db::Field &coluna = dados.fieldByName(texto("CONTEUDO"));
    const QString nome = u'"' + texto("CONTEUDO") + u'"';
    switch (coluna.dataType()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::LargeInt:
        // The NLS text fixes a decimal comma and a period between groups, whatever the server's
        // locale.
        valor = QStringLiteral("TO_CHAR(") + nome + QStringLiteral(", ") + literal(texto("FORMATO")) + QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')");
        // TO_CHAR leaves a blank where the sign would go. Trimming before padding removes it, so
        // the width counts from the first digit: ' 0042' at size 6 becomes '0042' and two blanks.
        valor = fixo && !apara ? QStringLiteral("RPAD(TRIM(") + valor + QStringLiteral("), ") + tamanho + u')' : apara ? QStringLiteral("TRIM(") + valor + u')' : valor;
        break;
    case db::FieldType::DateTime:
        // A date has no place for a sign, so it can be padded without trimming first.
        valor = QStringLiteral("TO_CHAR(") + nome + QStringLiteral(", ") + literal(texto("FORMATO")) + u')';
        valor = fixo && !apara ? QStringLiteral("RPAD(") + valor + QStringLiteral(", ") + tamanho + u')' : apara ? QStringLiteral("TRIM(") + valor + u')' : valor;
        break;
    default:
        valor = fixo && !apara ? QStringLiteral("RPAD(") + nome + QStringLiteral(", ") + tamanho + u')' : apara ? QStringLiteral("TRIM(") + nome + u')' : nome;
    }
    // Fields of one record share an alias, since it is made from the record's order alone. The
    // test below uses this to put a printed line back together.
    return valor + QStringLiteral(" AS X") + texto("ORDEM_REGISTRO");
}

// Builds the select list from the layout's field definitions, wraps the layout's own SQL in it and
// joins the columns of the first row into printed lines.
TEST_F(LayoutsDemonstracao, OldStyleLayoutWritesItsThreeLinesWithADecimalComma)
{
    const QString layout = sqlScalar(QStringLiteral(
        "SELECT id_layout_exp FROM norva_ven.layout_exp WHERE novo_layout = 0 AND descricao LIKE 'ETIQUETA CLASSIFICA%'"));
    ASSERT_FALSE(layout.isEmpty());
    const QString sql = sqlScalar(QStringLiteral("SELECT sql FROM norva_ven.layout_exp WHERE id_layout_exp = ") + layout);
    // Opened for its column types, which colunaLayout needs, and for its row count; the label's
    // values come from the second query below.
    auto dados = abre(sql);
    ASSERT_EQ(dados->recordCount(), 6);

    db::Query campos(QStringLiteral("data_base"));
    campos.setSql({QStringLiteral(
        "SELECT r.ordem ordem_registro, l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.ELIMINA_ESPACO_VAZIO, r.FIXO "
        "  FROM NORVA_VEN.LAYOUT_EXP_CAMPO l, norva_ven.layout_exp_registro r "
        " WHERE l.id_layout_exp_registro = r.id_layout_exp_registro AND r.id_layout_exp = :id_layout_exp "
        " ORDER BY r.ordem, l.ordem")});
    campos.params().paramByName(QStringLiteral("id_layout_exp")).setValue(Variant(layout.toDouble()));
    campos.open();
    QStringList lista;
    // The ordering by record and then by field matters: it keeps the columns of a line side by
    // side, as the grouping below expects.
    for (campos.first(); !campos.eof(); campos.next())
        lista << colunaLayout(*dados, campos);
    ASSERT_FALSE(lista.isEmpty());

    // The layout's SQL becomes a subquery and keeps its two parameters, so abre can bind them
    // again.
    auto etiqueta = abre(QStringLiteral("SELECT ") + lista.join(QLatin1String(", \r")) + QStringLiteral("   FROM (") + sql + u')');
    // The first label (band A, hindquarter) as its lines: each record's fields joined, trimmed.
    QStringList linhas;
    QString chave, linha;
    for (const db::Field *f : etiqueta->fields()) {
        // The part before the underscore names the record, so columns called X1 and X1_1 fall on
        // the same line.
        const QString k = f->fieldName().section(u'_', 0, 0);
        // A change of key closes the line so far. The key is empty at the first column, which
        // keeps an empty line from being added at the start.
        if (!chave.isEmpty() && k != chave) {
            linhas << linha.trimmed();
            linha.clear();
        }
        chave = k;
        linha += f->asString();
    }
    // No key change follows the last record, so its line is added here.
    linhas << linha.trimmed();
    const QString cracha = sqlScalar(QStringLiteral("SELECT cracha FROM norva_pec.registro_abate WHERE sequencia_abate = 200"));
    const QString sigla = sqlScalar(QStringLiteral(
        "SELECT d.sigla FROM norva_pec.registro_abate r JOIN norva_pec.destino_abate d "
        "  ON d.id_destino_abate = coalesce(r.procedencia_final, r.id_destino_abate) WHERE r.sequencia_abate = 200"));
    // Fatal, since the three lines are read by position below.
    ASSERT_EQ(linhas.size(), 3) << linhas.join(u'\n').toStdString();
    // The abbreviation is padded to its four-character width.
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("CLASSIF.: ") + sigla.leftJustified(4, u' '))) << linhas[0].toStdString();
    // The slaughter sequence 200 is printed with four digits, as 0200.
    EXPECT_EQ(linhas[1], QStringLiteral("PESO ") + peso(1) + QStringLiteral(" KG - TRASEIRO BANDA A SEQ. 0200"));
    // The badge takes six characters, and the code at the end is built like the one on the
    // new-style label: R, the 13-digit record id and 11.
    EXPECT_EQ(linhas[2], cracha.leftJustified(6, u' ') + QStringLiteral("14/05/2024 R") + idRegistro().rightJustified(13, u'0') + QStringLiteral("11"));
}

} // namespace
