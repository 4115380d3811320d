// Chamber openings, their items, the pH classification of a half, quarters and their reversal, and
// the statements of the pH entry screens as the client sends them.

#include "PgSession.h"
#include "ph/InstrucoesPH.h"

#include "session/U_Datamodule_Library.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using core::TDateTime;
using core::Variant;
using servertest::Param;
using servertest::PgSession;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

namespace {

// One company, a slaughter line (1) with a second one (2), three chambers: A (rails 11, 12),
// B (rail 21, maturation) and an empty one. Carcasses of line 1 on 14/05/2024:
//   1  both halves in A                    (European list)
//   2  half A in A, half B in B            (European list)
//   3  both halves in B                    (internal market)
// and, to be left out, carcass 4 of 13/05 in A and carcass 5 of line 2 in A.
const char *const kFixture = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
    (1, 101, 'MEIA CARCACA'), (2, 201, 'TRASEIRO'), (3, 202, 'PONTA DE AGULHA'), (4, 203, 'DIANTEIRO');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf, ph_minimo, ph_maximo,
    ph_maximo_nao_maturado, sequencial_produto_traseiro, sequencial_produto_ponta_agulha, sequencial_produto_dianteiro)
    VALUES (1, 2, 5.40, 5.90, 0.50, 2, 3, 4);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_liberacao_camara, utiliza_desclassificacao_banda,
    tara_pesagem_carcaca) VALUES (1, 1, 1, 2.5);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie, sequencial_produto)
    VALUES (1, 1, 'BOI', 1, 1);
INSERT INTO norva_pec.tara_grupo_especie (codigo_empresa, id_grupo_especie, tara) VALUES (1, 1, 2.35);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo,
    limite_ph, resultado_classificacao, id_destino_desclassificacao) VALUES
    (1, 1, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, 'NR', NULL),
    (2, 1, 'UE', 'UNIAO EUROPEIA', 1, 5.40, 5.99, 'EX', 1),
    (3, 1, 'SL', 'SEM MINIMO', 1, NULL, 6.20, 'EX', NULL);
INSERT INTO norva_pec.motivo_desclassificacao (sigla, descricao, visib_camara, visib_ph) VALUES
    ('HEM', 'HEMATOMA', 1, 0), ('PHA', 'PH ALTO', 0, 1), ('CONT', 'CONTAMINACAO', 1, 0);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao) VALUES
    (1, 101, 'CAMARA A', 1, 10, 0), (2, 102, 'CAMARA B', 1, 10, 1), (3, 103, 'CAMARA VAZIA', 1, 10, 0);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco) VALUES
    (11, 1, 1, 'A-1'), (12, 1, 1, 'A-2'), (21, 1, 2, 'B-1'), (31, 1, 3, 'C-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES
    (1, 1, 'ABATE', 'M'), (2, 1, 'OUTRO ABATE', 'M'), (3, 1, 'TENDAL', 'T'), (4, 1, 'DESOSSA', 'D');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia) VALUES
    (1, 1, 1, '2024-05-14', 1), (2, 1, 1, '2024-05-13', 1), (3, 1, 2, '2024-05-14', 1);
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia) VALUES
    (1, 1, 1, '512000013'), (2, 1, 1, '512000026'), (3, 1, 1, '512000039');
INSERT INTO norva_pec.carcaca_pesagem (id_carcaca_pesagem, codigo_empresa, peso1, peso2) VALUES
    (1, 1, 130.5, 128.25), (2, 1, 121.0, 122.0), (3, 1, 140.0, 139.0);
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, id_especie, id_carcaca_pesagem, cracha, resultado_classificacao, id_destino_abate,
    id_endereco_almoxarifado, id_endereco_almoxarifado_b) VALUES
    (1, 1, 1, '2024-05-14', 1, 1, 1, 1, 1, '0001', 'EX', 2, 11, NULL),
    (2, 1, 1, '2024-05-14', 1, 2, 2, 1, 2, '0002', 'EX', 2, 12, 21),
    (3, 1, 1, '2024-05-14', 1, 3, 3, 1, 3, '0003', 'NR', 1, 21, NULL),
    (4, 1, 1, '2024-05-13', 2, 1, NULL, 1, NULL, '0001', 'EX', 2, 11, NULL),
    (5, 1, 2, '2024-05-14', 3, 1, NULL, 1, NULL, '0001', 'EX', 2, 11, NULL);
)SQL";

// Rail and deboning production of the day: an active rail table (10), a deboning table made to a
// sales order (20) with its order (200), another without one (21, order 210).
const char *const kProducao = R"SQL(
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao) VALUES
    (10, 1, 3, 'T', '2024-05-15'), (20, 1, 4, 'D', '2024-05-15'), (21, 1, 4, 'D', '2024-05-15');
INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio) VALUES (10, 'A', '2024-05-15 05:00');
INSERT INTO norva_ven.ordem_venda (id_ordem_venda, codigo_empresa, numero) VALUES (1, 1, 88015);
INSERT INTO norva_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto, quantidade, id_ordem_venda) VALUES
    (20, 2, 1000, 1), (21, 2, 1000, NULL);
INSERT INTO norva_pcp.ordem_producao (id_ordem_producao, codigo_empresa, id_tabela_pcp, sequencial_produto) VALUES
    (200, 1, 20, 2), (210, 1, 21, 2);
)SQL";

// Login and role are two steps on the same connection, and package calls come after both. Tests
// run the client's statements through such a session and keep execSuper for fixtures and for
// changes made behind the client's back.
PgSession withRole(const TestDatabase &db)
{
    PgSession s = PgSession::login(db, ClusterSettings::get().appUser);
    s.enableRole();
    return s;
}

const QString kDia = QStringLiteral("2024-05-14 00:00:00");

// Makes the openings of one production line and day, but not their items. The date is bound as
// text and cast in the SQL, so a caller can pass a time of day along with it.
void geraAberturas(const PgSession &s, const QString &linha, const QString &data)
{
    s.exec(QStringLiteral("SELECT pkg_historico_abertura_camara.gera_historico_abertura_camara($1, $2::timestamp)"),
           {Param::numeric(linha), Param::text(data)});
}

// Calls the package once for each opening in the table, whatever its line or day. With no openings
// the SELECT has no rows and nothing is called, so geraAberturas must have run first.
void geraItens(const PgSession &s)
{
    s.exec(QStringLiteral("SELECT pkg_historico_abertura_camara.gera_hist_abertura_camara_item(h.id_historico_abertura_camara) "
                          "  FROM norva_pec.historico_abertura_camara h"));
}

// The halves of each opening as "chamber:record/band ..." in a fixed order.
QString aberturasEItens(const PgSession &s)
{
    // The LEFT JOIN keeps an opening without items, which shows as "CAMARA A:" with nothing after
    // the colon. Grouping by the opening's id as well as the chamber's name gives two openings of
    // one chamber an entry each, and sorting the finished texts keeps the result independent of
    // generated ids.
    return s.scalar(QStringLiteral(
        "SELECT string_agg(x, ' ' ORDER BY x) FROM ("
        "  SELECT c.descricao || ':' || COALESCE(string_agg(i.id_registro_abate || '/' || i.banda, ','"
        "             ORDER BY i.id_registro_abate, i.banda) FILTER (WHERE i.id_registro_abate IS NOT NULL), '') x"
        "    FROM norva_pec.historico_abertura_camara h"
        "    JOIN norva_mat.camara c ON c.id_camara = h.id_camara"
        "    LEFT JOIN norva_pec.historico_abertura_camara_item i"
        "      ON i.id_historico_abertura_camara = h.id_historico_abertura_camara"
        "   GROUP BY c.descricao, h.id_historico_abertura_camara) t"));
}

// Returns SQL text, not an id: a subquery in parentheses that can follow SELECT or an equals sign.
// It yields null when the half has no item, and the server raises an error if the half has two, so
// a duplicated item can't pass unnoticed.
QString itemDe(int registro, int banda)
{
    return QStringLiteral("(SELECT id_hist_abertura_camara_item FROM norva_pec.historico_abertura_camara_item "
                          "WHERE id_registro_abate = %1 AND banda = %2)").arg(registro).arg(banda);
}

// Status, destination code and the pH flag of a half.
QString classificacao(const PgSession &s, int registro, int banda)
{
    // The LEFT JOIN and the "-" keep a half without a destination readable. The status has no such
    // default, so a null status makes the whole text null.
    return s.scalar(QStringLiteral(
        "SELECT i.resultado_classificacao || '|' || COALESCE(d.sigla, '-') || '|' || i.desclassificado_ph"
        "  FROM norva_pec.historico_abertura_camara_item i"
        "  LEFT JOIN norva_pec.destino_abate d ON d.id_destino_abate = i.id_destino_abate"
        " WHERE i.id_registro_abate = %1 AND i.banda = %2").arg(registro).arg(banda));
}

void gravaPh(const PgSession &s, int registro, int banda, const QString &ph)
{
    // A plain UPDATE with no classification call after it. Tests read the new status right away,
    // so the server has to classify as part of the write. An empty ph is sent as SQL NULL, meaning
    // no reading, which is not the same as a reading of 0.00. The half is filled in by arg() while
    // $1 stays a bound parameter.
    s.exec(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = $1 "
                          " WHERE id_registro_abate = %1 AND banda = %2").arg(registro).arg(banda),
           {ph.isEmpty() ? Param{std::nullopt, 1700} : Param::numeric(ph)});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Openings and items

TEST(PecAbertura, OneOpeningPerChamberOfTheLineAndDateAndOneItemPerHalf)
{
    // Openings and items are made in two stages, and each stage is run more than once because the
    // screens do so. Repeating a call must add nothing, and the chamber without carcasses must get
    // no opening.
    TestDatabase db;
    db.execSuper(QString::fromUtf8(kFixture));
    PgSession s = withRole(db);

    // The list asks again on every change of its filter, with or without a time of day.
    geraAberturas(s, QStringLiteral("1"), kDia);
    // The time of day must be cut off before the lookup; otherwise 15:42:10 would count as another
    // day and each chamber would get a second opening.
    geraAberturas(s, QStringLiteral("1"), QStringLiteral("2024-05-14 15:42:10"));
    EXPECT_EQ(aberturasEItens(s), QStringLiteral("CAMARA A: CAMARA B:"));
    // Both openings are stored at midnight, and maturacao is the chamber's own flag: 0 for A and 1
    // for B.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT string_agg(to_char(data_abate, 'DD/MM/YYYY HH24:MI') || ' ' || maturacao, ',' "
                                      "ORDER BY id_camara) FROM norva_pec.historico_abertura_camara")),
              QStringLiteral("14/05/2024 00:00 0,14/05/2024 00:00 1"));

    geraItens(s);
    geraItens(s);
    EXPECT_EQ(aberturasEItens(s), QStringLiteral("CAMARA A:1/1,1/2,2/1 CAMARA B:2/2,3/1,3/2"));

    // The other line's day has its own opening of chamber A, with its own carcass only.
    geraAberturas(s, QStringLiteral("2"), kDia);
    geraItens(s);
    EXPECT_EQ(aberturasEItens(s), QStringLiteral("CAMARA A:1/1,1/2,2/1 CAMARA A:5/1,5/2 CAMARA B:2/2,3/1,3/2"));

    // A day without carcasses, or no line, makes nothing.
    geraAberturas(s, QStringLiteral("1"), QStringLiteral("2024-05-16 00:00:00"));
    s.exec(QStringLiteral("SELECT pkg_historico_abertura_camara.gera_historico_abertura_camara(NULL, NULL)"));
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara")), QStringLiteral("3"));
}

// The item takes its starting values from the slaughter record. Carcass 1 points to destination 2
// and has EX, giving EX|UE; carcass 3 points to destination 1 and has NR, giving NR|MI. The pH
// flag starts at 0.
TEST(PecAbertura, ANewItemStartsWithTheHalfsDestinationAndStatus)
{
    TestDatabase db;
    db.execSuper(QString::fromUtf8(kFixture));
    PgSession s = withRole(db);
    geraAberturas(s, QStringLiteral("1"), kDia);
    geraItens(s);
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("EX|UE|0"));
    EXPECT_EQ(classificacao(s, 3, 2), QStringLiteral("NR|MI|0"));
    // count(valor_ph) skips nulls, so 0 means that no item starts with a reading, not that there
    // are no items.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT count(valor_ph) FROM norva_pec.historico_abertura_camara_item")), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// Classification after a pH

struct CasoPh
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char *name;
    const char *destino;         // destination of the carcass at slaughter
    const char *resultadoAbate;  // classification at slaughter
    const char *anomalia;        // band text of a manual anomaly, or nullptr
    // Halves are numbered 1 and 2 here, while an anomaly names them in letters: "B" hits half 2
    // and leaves half 1 alone, and "AB" covers both.
    int banda;
    // Kept as text so the decimals reach the server exactly as written; an empty text stands for
    // no reading.
    const char *ph;
    const char *esperado;        // status|destination|disqualified by pH
};

// GoogleTest finds this overload by the argument's type and prints the case's name on a failure,
// instead of the raw bytes of the struct.
void PrintTo(const CasoPh &c, std::ostream *os)
{
    *os << c.name;
}

// Empty on purpose: it ties the parameter type to the suite, and the body of the test does its own
// setup.
class PecClassificacao : public testing::TestWithParam<CasoPh>
{
};

// The steps build on each other. Carcass 100 must exist before the openings and items are made, or
// it gets no item; the anomaly must have an item to act on; and the pH comes last, so its
// classification has to weigh the slaughter result, the anomaly and the reading together.
TEST_P(PecClassificacao, StatusAndDestinationOfTheHalf)
{
    const CasoPh &c = GetParam();
    TestDatabase db;
    db.execSuper(QString::fromUtf8(kFixture));
    // The destination's id is looked up by its code, so the cases can name it. A code missing from
    // the fixture would insert no carcass, and the final comparison would fail. Address 11 puts
    // both halves in chamber A.
    db.execSuper(QStringLiteral(
        "INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, "
        "    id_lote_abate, sequencia_abate, id_especie, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado) "
        "SELECT 100, 1, 1, '2024-05-14', 1, 100, 1, '%1', id_destino_abate, 11 "
        "  FROM norva_pec.destino_abate WHERE sigla = '%2'").arg(QLatin1String(c.resultadoAbate), QLatin1String(c.destino)));
    PgSession s = withRole(db);
    geraAberturas(s, QStringLiteral("1"), kDia);
    geraItens(s);
    // The anomaly is entered as a manual one with status NE. The band is the part that varies, and
    // it decides which half is hit.
    if (c.anomalia)
        s.exec(QStringLiteral("INSERT INTO norva_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, "
                              "motivo_desclassificacao, resultado_classificacao, ponto_controle, banda, manual) "
                              "VALUES (nextval('norva_pec.sq_historico_anomalia'), 100, 'HEM', 'NE', 'CAM', $1, 1)"),
               {Param::untyped(QString::fromLatin1(c.anomalia))});
    gravaPh(s, 100, c.banda, QString::fromLatin1(c.ph));
    EXPECT_EQ(classificacao(s, 100, c.banda), QString::fromLatin1(c.esperado));
}

// UE accepts 5.40 to 5.99, both ends included: 5.39 and 6.00 give NE, move the half to MI and set
// the flag. SL has no minimum, so 4.10 passes, and no destination to fall back to, so 6.21 gives
// NE but the half stays SL. MI has pH control off, and 6.80 changes nothing. An anomaly or an NE
// from slaughter also moves a UE half to MI, but the flag stays 0 unless the reading itself is out
// of range.
INSTANTIATE_TEST_SUITE_P(
    Casos, PecClassificacao,
    testing::Values(
        CasoPh{"WithinLimits", "UE", "EX", nullptr, 1, "5.70", "EX|UE|0"},
        CasoPh{"AtTheMinimum", "UE", "EX", nullptr, 1, "5.40", "EX|UE|0"},
        CasoPh{"AtTheLimit", "UE", "EX", nullptr, 2, "5.99", "EX|UE|0"},
        CasoPh{"BelowTheMinimum", "UE", "EX", nullptr, 1, "5.39", "NE|MI|1"},
        CasoPh{"AboveTheLimit", "UE", "EX", nullptr, 2, "6.00", "NE|MI|1"},
        CasoPh{"UnreadableReadingIsZero", "UE", "EX", nullptr, 1, "0.00", "NE|MI|1"},
        CasoPh{"NoPhYet", "UE", "EX", nullptr, 1, "", "EX|UE|0"},
        CasoPh{"ManualAnomalyOfTheCarcass", "UE", "EX", "AB", 2, "5.70", "NE|MI|0"},
        CasoPh{"ManualAnomalyOfThisHalf", "UE", "EX", "B", 2, "5.70", "NE|MI|0"},
        CasoPh{"ManualAnomalyOfTheOtherHalf", "UE", "EX", "B", 1, "5.70", "EX|UE|0"},
        CasoPh{"AnomalyAndPhOut", "UE", "EX", "AB", 1, "6.50", "NE|MI|1"},
        CasoPh{"DisqualifiedAtSlaughter", "UE", "NE", nullptr, 1, "5.70", "NE|MI|0"},
        CasoPh{"DestinationWithoutPhControl", "MI", "NR", nullptr, 1, "6.80", "NR|MI|0"},
        CasoPh{"NoMinimumDoesNotBound", "SL", "EX", nullptr, 1, "4.10", "EX|SL|0"},
        CasoPh{"NoDisqualificationDestinationKeepsTheHalf", "SL", "EX", nullptr, 1, "6.21", "NE|SL|1"}),
    [](const testing::TestParamInfo<CasoPh> &info) { return std::string(info.param.name); });

// Each classification has to be worked out afresh from the slaughter result, the anomalies and the
// pH. If it started from the item's present status, a half once set to NE could never return to EX
// and UE.
TEST(PecClassificacaoSequencia, ADisqualificationGoesAwayWithItsCause)
{
    TestDatabase db;
    db.execSuper(QString::fromUtf8(kFixture));
    PgSession s = withRole(db);
    geraAberturas(s, QStringLiteral("1"), kDia);
    geraItens(s);

    // 6.30 is above the UE limit of 5.99, so the half goes to MI with the flag set.
    gravaPh(s, 1, 1, QStringLiteral("6.30"));
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("NE|MI|1"));
    EXPECT_EQ(classificacao(s, 1, 2), QStringLiteral("EX|UE|0"));  // the other half is not touched
    // 5.60 is back within 5.40 to 5.99, and status, destination and flag must all be undone. The
    // reading stays on the item and matters again further down.
    gravaPh(s, 1, 1, QStringLiteral("5.60"));
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("EX|UE|0"));

    // An anomaly of the whole carcass, and its removal followed by the client's call.
    const QString id = s.scalar(QStringLiteral(
        "INSERT INTO norva_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, motivo_desclassificacao, "
        "resultado_classificacao, ponto_controle, banda, manual) "
        "VALUES (nextval('norva_pec.sq_historico_anomalia'), 1, 'HEM', 'NE', 'CAM', 'AB', 1) RETURNING id_historico_anomalia"));
    // The insert alone has reclassified both halves, with no call from the client. The flag
    // remains 0, because the cause is the anomaly and not the pH.
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("NE|MI|0"));
    EXPECT_EQ(classificacao(s, 1, 2), QStringLiteral("NE|MI|0"));
    s.exec(QStringLiteral("DELETE FROM norva_pec.historico_anomalia WHERE id_historico_anomalia = $1"), {Param::numeric(id)});
    // One call with 0 in the place of the half, after which both halves are expected back at EX
    // and UE.
    s.exec(QStringLiteral("SELECT pkg_registro_abate.classifica_ph($1, $2)"), {Param::bigint(1), Param::bigint(0)});
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("EX|UE|0"));
    EXPECT_EQ(classificacao(s, 1, 2), QStringLiteral("EX|UE|0"));

    // A destination whose limits change classifies again only when asked.
    db.execSuper(QStringLiteral("UPDATE norva_pec.destino_abate SET limite_ph = 5.50 WHERE sigla = 'UE'"));
    // Changing the destination touches no item, so the half keeps its old result although its 5.60
    // is now above the limit of 5.50.
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("EX|UE|0"));
    // Here the half is named, and the arguments go as numeric where the earlier call used bigint:
    // the package must accept both. Comparing 5.60 with 5.50 now gives NE, MI and the flag.
    s.exec(QStringLiteral("SELECT pkg_registro_abate.classifica_ph($1, $2)"), {Param::numeric(QStringLiteral("1")),
                                                                              Param::numeric(QStringLiteral("1"))});
    EXPECT_EQ(classificacao(s, 1, 1), QStringLiteral("NE|MI|1"));
}

// ---------------------------------------------------------------------------------------------
// Quarters of a chilled weighing, and their reversal

TEST(PecQuarteio, AWeighingMakesThreeQuartersAndItsReversalUndoesThem)
{
    // One half is followed through weighing, refusal, reversal and a second weighing. After that
    // come two stations racing for the same half, a repeated manual write-off, and an insert tried
    // directly on the table. The stages share one database, so each starts from the quarters and
    // lots the earlier ones left.
    TestDatabase db;
    db.execSuper(QString::fromUtf8(kFixture));
    db.execSuper(QString::fromUtf8(kProducao));
    PgSession s = withRole(db);
    geraAberturas(s, QStringLiteral("1"), kDia);
    geraItens(s);
    // The item gets its rail table before the weighing, because the package is not given one: the
    // 10 expected on the lots of the quarters can come from no argument of the call.
    s.exec(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET id_tabela_pcp_tendal = 10, "
                          "usuario_pesagem = USER, tipo_pesagem = 'B', nome_terminal = 'EST01' WHERE id_hist_abertura_camara_item = ") + itemDe(1, 1));
    const QString item = s.scalar(QStringLiteral("SELECT ") + itemDe(1, 1));
    // The arguments are, in order, item, gross, net, tare, slaughter record and half. Net comes
    // before tare, which is easy to swap: 252.351 gross less 2.35 tare is 250.001 net.
    const QString pesa = QStringLiteral("SELECT pkg_quarteio.gera_quarteio_aut_abert_camara($1, $2, $3, $4, $5, $6)");
    const std::vector<Param> pesagem{Param::numeric(item), Param::numeric(QStringLiteral("252.351")),
                                     Param::numeric(QStringLiteral("250.001")), Param::numeric(QStringLiteral("2.35")),
                                     Param::bigint(1), Param::bigint(1)};
    s.exec(pesa, pesagem);

    // Only standing quarters are listed: not reversed, and with a lot that isn't cancelled. For a
    // net of 250.001 the first piece is 120.000 and the second 30.000, both rounded to three
    // places, and the third takes the remaining 100.001, so the pieces add up to the net weight.
    // Their products 201, 202 and 203 come from the company's parameters.
    const QString quartos = QStringLiteral(
        "SELECT string_agg(q.peca || ':' || q.peso_liquido || ':' || p.codigo_produto || ':' || l.id_tabela_pcp, ' ' ORDER BY q.peca) "
        "  FROM norva_pcp.quarteio q JOIN norva_pcp.lote_entrada l ON l.id_lote_entrada = q.id_lote_entrada "
        "  JOIN norva_ven.produto p ON p.sequencial_produto = q.sequencial_produto "
        " WHERE q.id_registro_abate = 1 AND q.banda = 1 AND q.data_estorno IS NULL AND l.cancelado = 0");
    // 48 %, 12 % and what is left of the net weight.
    EXPECT_EQ(s.scalar(quartos), QStringLiteral("1:120.000:201:10 2:30.000:202:10 3:100.001:203:10"));
    // "-" needs all four columns to be null. If a reversal cleared just some of them, the
    // concatenation would give null and the comparison with "-" would fail.
    const QString pesoItem = QStringLiteral("SELECT CASE WHEN num_nulls(peso_bruto, tara, peso_liquido, tipo_pesagem) = 4 THEN '-' "
                                            "  ELSE peso_bruto || '/' || tara || '/' || peso_liquido || '/' || tipo_pesagem END "
                                            "  FROM norva_pec.historico_abertura_camara_item WHERE id_hist_abertura_camara_item = ") + item;
    EXPECT_EQ(s.scalar(pesoItem), QStringLiteral("252.351/2.350/250.001/B"));

    // Weighed once only; a weighing of another carcass's item is refused.
    EXPECT_TRUE(s.run(pesa, pesagem).error.contains(QStringLiteral("Carcaça já Pesada")));
    EXPECT_FALSE(s.run(pesa, {Param::numeric(item), Param::numeric(QStringLiteral("100")), Param::numeric(QStringLiteral("98")),
                              Param::numeric(QStringLiteral("2")), Param::bigint(2), Param::bigint(1)}).ok);

    // The reversal is given the slaughter record and the half, not the item's id.
    const QString estorna = QStringLiteral("SELECT pkg_quarteio.estorna_quart_aut_abert_camara($1, $2)");
    s.exec(estorna, {Param::bigint(1), Param::bigint(1)});
    EXPECT_EQ(s.scalar(quartos), QString());
    EXPECT_EQ(s.scalar(pesoItem), QStringLiteral("-"));
    // The lots stay in the table and are marked as cancelled, one for each of the three pieces.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT count(*) FROM norva_pcp.lote_entrada WHERE cancelado = 1")), QStringLiteral("3"));
    // With no standing quarters left, a second reversal is an error and not a silent success.
    EXPECT_FALSE(s.run(estorna, {Param::bigint(1), Param::bigint(1)}).ok);

    // Weighed again; once a quarter was read at the deboning the weighing stays.
    s.exec(pesa, pesagem);
    // The reversed quarters are still in the table with the same piece numbers, so the filter on
    // data_estorno is needed to pick the lot of the new set. One piece read at the deboning is
    // enough to block the reversal of the whole half.
    db.execSuper(QStringLiteral("INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada, id_ordem_producao) "
                                "SELECT 1, id_lote_entrada, 200 FROM norva_pcp.quarteio WHERE data_estorno IS NULL AND peca = 2"));
    EXPECT_TRUE(s.run(estorna, {Param::bigint(1), Param::bigint(1)}).error.contains(QStringLiteral("lida na Desossa")));
    // The refused reversal must leave the weights as they were, not half cleared.
    EXPECT_EQ(s.scalar(pesoItem), QStringLiteral("252.351/2.350/250.001/B"));

    // Two stations confirm the same half at the same moment: the second waits for the first and is
    // refused once it committed; the half has one set of quarters.
    const QString item21 = s.scalar(QStringLiteral("SELECT ") + itemDe(2, 1));
    const std::vector<Param> outra{Param::numeric(item21), Param::numeric(QStringLiteral("120")), Param::numeric(QStringLiteral("118")),
                                   Param::numeric(QStringLiteral("2")), Param::bigint(2), Param::bigint(1)};
    // The race needs a second connection, since the first one keeps its transaction open.
    PgSession s2 = withRole(db);
    // The explicit transaction keeps the row lock after the weighing returns; without it the lock
    // would be gone before the second station even started.
    s.exec(QStringLiteral("BEGIN"));
    s.exec(pesa, outra);
    const QByteArray sql = pesa.toUtf8();
    const char *valores[] = {"0", "120", "118", "2", "2", "1"};
    // A named QByteArray keeps the digits alive while valores[0] points into them; a temporary
    // would be destroyed at the end of the statement and leave the pointer dangling.
    const QByteArray id = item21.toUtf8();
    valores[0] = id.constData();
    // Sent without waiting for the answer. A blocking call would hang the test, because the COMMIT
    // that frees the lock comes from this same thread. The null arrays leave the parameter types
    // to the server and pass the values as text; a return of 1 means the query was dispatched.
    ASSERT_EQ(PQsendQueryParams(s2.conn(), sql.constData(), 6, nullptr, valores, nullptr, nullptr, 0), 1);
    // The second is held on the item's row lock until the first ends.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Waits until the server itself reports a session held on a lock, in place of a fixed
        // sleep, so the COMMIT can't come before the second call is really waiting. The polling
        // query contains the searched text too, but it isn't waiting on a lock and doesn't count
        // itself.
        return db.scalarSuper(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                             "AND query ILIKE '%gera_quarteio%'")) == QLatin1String("1");
    }));
    s.exec(QStringLiteral("COMMIT"));
    // Blocks until the second station's call has ended, which the COMMIT has just made possible.
    PGresult *segunda = PQgetResult(s2.conn());
    EXPECT_EQ(PQresultStatus(segunda), PGRES_FATAL_ERROR);
    EXPECT_TRUE(QString::fromUtf8(PQresultErrorMessage(segunda)).contains(QStringLiteral("Carcaça já Pesada")));
    PQclear(segunda);
    // libpq hands out results until it returns null, and the connection takes no new command
    // before that. Each result has to be cleared by the caller.
    while (PGresult *r = PQgetResult(s2.conn()))
        PQclear(r);
    // No filter on reversals here: three rows in total means that the refused call left nothing
    // behind, not even reversed quarters.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio WHERE id_registro_abate = 2 AND banda = 1")),
              QStringLiteral("3"));
    // A half written off by hand is written off again: the new quarters take the old ones' place.
    const QString item31 = s.scalar(QStringLiteral("SELECT ") + itemDe(3, 1));
    // An item marked M is exempt from the refusal that stopped the second weighing of the first
    // half. The mark has to survive the first pass of the loop, or the second would be refused.
    s.exec(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET tipo_pesagem = 'M' WHERE id_hist_abertura_camara_item = ") + item31);
    for (const char *liquido : {"130", "125"})
        s.exec(pesa, {Param::numeric(item31), Param::numeric(QString::fromLatin1(liquido)), Param::numeric(QString::fromLatin1(liquido)),
                      Param::numeric(QStringLiteral("0")), Param::bigint(3), Param::bigint(1)});
    // Net 130 splits into 62.400, 15.600 and 52.000, and net 125 into 60.000, 15.000 and 50.000.
    // The first set stays as reversed with cancelled lots (false:1) and the second stands
    // (true:0). Ordering by id shows them in the order they were written.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT string_agg((q.data_estorno IS NULL) || ':' || l.cancelado || ':' || q.peso_liquido, ' '"
                                      " ORDER BY q.id_quarteio) FROM norva_pcp.quarteio q JOIN norva_pcp.lote_entrada l USING (id_lote_entrada)"
                                      " WHERE q.id_registro_abate = 3 AND q.banda = 1")),
              QStringLiteral("false:1:62.400 false:1:15.600 false:1:52.000 true:0:60.000 true:0:15.000 true:0:50.000"));

    // Nor can a set of quarters be written beside the one standing, by any road.
    EXPECT_FALSE(PgSession::super(db).run(QStringLiteral("INSERT INTO norva_pcp.quarteio (id_registro_abate, banda, peca) "
                                                         "VALUES (2, 1, 2)")).ok);
}

// ---------------------------------------------------------------------------------------------
// The statements of the list and detail screens, through the client's database layer

namespace {

// Pairs a parameter's name in the screen's SQL with its value; a default Variant is how the tests
// send null.
struct ParamValue
{
    QString name;
    Variant value;
};

// Sets up the server, its data and the client's library module for each test, so nothing written
// by one test reaches the next. Statements go through run(), as the screens send them, and results
// are cross-checked with scalar(), which asks the server directly.
class PecTelas : public ::testing::Test
{
protected:
    PecTelas()
    {
        // Has to come before the module is built and before the first query, because both work on
        // the server chosen here.
        server.useAsSystemServer();
        server.execSuper(QString::fromUtf8(kFixture));
        server.execSuper(QString::fromUtf8(kProducao));
        server.execSuper(QStringLiteral(
            "INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (1, 5001, 'MARIA INSPETORA');"
            "INSERT INTO norva_rh.funcionario (id_entidade, codigo_empresa, username, permite_baixa_carcaca_manual, "
            "    permite_impressao_2_via) VALUES (1, 1, 'INSPETOR', 1, 0);"
            "INSERT INTO norva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES ('%1', 3);"
            "INSERT INTO norva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'TRILHO', 'G');"
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, tipo_leitor) "
            "    VALUES (1, 1, 'EST01', 'S');"
            "INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca, id_balanca, padrao, comunicacao, ip, ip_porta) "
            "    VALUES (1, 1, 1, 'I', '127.0.0.1', 9100);"
            "INSERT INTO norva_pec.carcaca_pesagem_conferencia (id_registro_abate, banda, peso) VALUES (2, 1, 120.0);")
                             .arg(ClusterSettings::get().appUser));
        module = std::make_unique<TDataModule_Library>();
    }

    // Runs one statement of the screens: opens it when it returns rows, else executes it.
    std::unique_ptr<db::Query> run(const QStringList &sql, const std::vector<ParamValue> &params, bool select = true)
    {
        // Each statement gets a new query object, so parameters and cursor state never carry over.
        // The caller owns it and must keep it while reading its fields. Errors are not caught here
        // and reach the test as exceptions.
        auto q = std::make_unique<db::Query>(QStringLiteral("data_base"));
        q->setSql(sql);
        for (const ParamValue &p : params)
            q->params().paramByName(p.name).setValue(p.value);
        // The generation blocks and the writes return no rows to open, so their callers pass
        // false.
        if (select)
            q->open();
        else
            q->execSql();
        return q;
    }

    // Goes round the client's database layer, so a value written through that layer isn't checked
    // by means of the same layer.
    QString scalar(const QString &sql) const { return server.scalarSuper(sql); }

    // Members are destroyed in reverse order, so the module is gone before the database it works
    // with. Swapping the two declarations would break that.
    TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

const TDateTime kDataAbate = TDateTime::fromParts(2024, 5, 14);

// Gives the names in the order of the result, upper-cased, so a comparison catches a moved column
// as well as a missing one.
QString colunas(const db::Query &q)
{
    QStringList names;
    for (const db::Field *f : q.fields())
        names << f->fieldName().toUpper();
    return names.join(u',');
}

// Every row as "a|b|c" lines, in order.
QString linhas(db::Query &q)
{
    // Starts from the first row whatever the cursor's position and leaves the query at its end.
    // Rows are joined with a single space, and null is written as "-", so it can't be mistaken for
    // an empty text.
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        for (const db::Field *f : q.fields())
            row << (f->isNull() ? QStringLiteral("-") : f->asString());
        out << row.join(u'|');
    }
    return out.join(u' ');
}

} // namespace

TEST_F(PecTelas, ListGeneratesAndShowsTheOpenings)
{
    // Refresh: the generation block, then the list.
    for (int i = 0; i < 2; ++i)
        run(InstrucoesPH::GeraAberturas(), {{QStringLiteral("id_linha_producao"), Variant(1.0)}, {QStringLiteral("data_abate"), Variant(kDataAbate)}}, false);

    auto linhasProducao = run(InstrucoesPH::LinhasProducao(), {});
    EXPECT_EQ(linhas(*linhasProducao), QStringLiteral("1|1|ABATE|1|1|2 2|1|OUTRO ABATE|1|1|2"));

    const std::vector<ParamValue> filtro{{QStringLiteral("id_linha_producao"), Variant(1.0)},
                                         {QStringLiteral("data_abate"), Variant(kDataAbate)}};
    auto aberturas = run(InstrucoesPH::Aberturas(), filtro);
    // ASSERT, because the checks below read the current row. Refreshing twice must still leave one
    // opening each for chambers A and B.
    ASSERT_EQ(aberturas->recordCount(), 2);
    // Checks that the columns are present, not their order. Streaming the name tells which one is
    // missing.
    for (const char *col : {"ID_HISTORICO_ABERTURA_CAMARA", "ID_LINHA_PRODUCAO", "ID_CAMARA", "ID_ENTIDADE_FUNCIONARIO",
                            "DATA_ABATE", "DATA_FECHAMENTO_CAMARA", "SEQUENCIA_FECHAMENTO", "DATA_ABERTURA_CAMARA",
                            "SEQUENCIA_ABERTURA", "MATURACAO", "DATA_INICIO_COLETA", "DATA_FIM_COLETA", "LIBERADA",
                            "DATA_LIBERACAO", "USUARIO_LIBERACAO", "DESCRICAO_LINHA", "CODIGO_CAMARA", "DESCRICAO_CAMARA",
                            "CODIGO_ENTIDADE", "NOME_ENTIDADE", "IMPRIMIR"})
        EXPECT_NE(aberturas->findField(QString::fromLatin1(col)), nullptr) << col;
    EXPECT_EQ(aberturas->fieldByName(QStringLiteral("DESCRICAO_CAMARA")).asString(), QStringLiteral("CAMARA A"));

    // The edited row written back: the inspector, the times, the release.
    const double id = aberturas->fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat();
    const TDateTime abertura = TDateTime::fromParts(2024, 5, 15, 6, 30);
    // The whole row is sent, not only the changed columns. The OLD_ parameter carries the key of
    // the row as it was loaded and picks the record to update.
    run(InstrucoesPH::GravaAbertura(),
        {{QStringLiteral("ID_LINHA_PRODUCAO"), Variant(1.0)}, {QStringLiteral("ID_CAMARA"), Variant(1.0)},
         {QStringLiteral("ID_ENTIDADE_FUNCIONARIO"), Variant(1.0)}, {QStringLiteral("DATA_ABATE"), Variant(kDataAbate)},
         {QStringLiteral("DATA_FECHAMENTO_CAMARA"), Variant(TDateTime::fromParts(2024, 5, 14, 18, 5))},
         {QStringLiteral("DATA_ABERTURA_CAMARA"), Variant(abertura)}, {QStringLiteral("SEQUENCIA_FECHAMENTO"), Variant(3.0)},
         {QStringLiteral("SEQUENCIA_ABERTURA"), Variant(1.0)}, {QStringLiteral("MATURACAO"), Variant(0.0)},
         {QStringLiteral("DATA_INICIO_COLETA"), Variant(abertura)}, {QStringLiteral("DATA_FIM_COLETA"), Variant(abertura)},
         {QStringLiteral("DATA_LIBERACAO"), Variant(abertura)}, {QStringLiteral("USUARIO_LIBERACAO"), Variant(QStringLiteral("NORVA"))},
         {QStringLiteral("LIBERADA"), Variant(1.0)}, {QStringLiteral("OLD_ID_HISTORICO_ABERTURA_CAMARA"), Variant(id)}},
        false);
    // Loaded again because the inspector's name is not part of what was written: it has to come
    // from the entity table through the stored id 1.
    aberturas = run(InstrucoesPH::Aberturas(), filtro);
    EXPECT_EQ(aberturas->fieldByName(QStringLiteral("NOME_ENTIDADE")).asString(), QStringLiteral("MARIA INSPETORA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT to_char(data_abertura_camara, 'DD/MM/YYYY HH24:MI') || ' ' || liberada "
                                    "FROM norva_pec.historico_abertura_camara WHERE id_camara = 1")),
              QStringLiteral("15/05/2024 06:30 1"));

    // Undoing a release looks for carcasses of the chamber from a date on, by either half's address.
    struct Caso
    {
        // A double, since the screens pass their ids as floating-point numbers.
        double camara;
        TDateTime desde;
        // From 14/05, chamber 1 gives 1, 2 and 5: carcass 5 is of the other production line, so
        // the line plays no part. Starting on 13/05 adds carcass 4. Chamber 2 finds carcass 2
        // through its second half's address alone. From 15/05 nothing is left, and chamber 3 holds
        // no carcass.
        QString registros;
    } casos[] = {{1, kDataAbate, QStringLiteral("1 2 5")},
                 {2, kDataAbate, QStringLiteral("2 3")},
                 {1, TDateTime::fromParts(2024, 5, 13), QStringLiteral("1 2 4 5")},
                 {1, TDateTime::fromParts(2024, 5, 15), QString()},
                 {3, kDataAbate, QString()}};
    for (const Caso &c : casos) {
        auto q = run(InstrucoesPH::ValidaRegistrosLiberados(), {{QStringLiteral("ID_CAMARA"), Variant(c.camara)}, {QStringLiteral("DATA_ABATE"), Variant(c.desde)}});
        QStringList ids;
        for (q->first(); !q->eof(); q->next())
            ids << q->field(0).asString();
        // Sorted here so the check doesn't rest on the order in which the statement returns its
        // rows.
        ids.sort();
        EXPECT_EQ(ids.join(u' '), c.registros) << c.camara << " " << c.desde.value;
    }
}

TEST_F(PecTelas, DetailShowsTheItemsAndTheServersClassification)
{
    run(InstrucoesPH::GeraAberturas(),
        {{QStringLiteral("id_linha_producao"), Variant(1.0)}, {QStringLiteral("data_abate"), Variant(kDataAbate)}}, false);
    const double abertura = scalar(QStringLiteral("SELECT id_historico_abertura_camara FROM norva_pec.historico_abertura_camara "
                                                  "WHERE id_camara = 1")).toDouble();
    run(InstrucoesPH::GeraItens(), {{QStringLiteral("id_historico_abertura_camara"), Variant(abertura)}}, false);
    run(InstrucoesPH::GeraItens(), {{QStringLiteral("id_historico_abertura_camara"), Variant(abertura)}}, false);

    const std::vector<ParamValue> daAbertura{{QStringLiteral("id_historico_abertura_camara"), Variant(abertura)}};
    auto itens = run(InstrucoesPH::Itens(), daAbertura);
    // The exact list and order of the columns is fixed here; adding one to the statement or moving
    // one means changing this text too.
    EXPECT_EQ(colunas(*itens),
              QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM,ID_HISTORICO_ABERTURA_CAMARA,ID_REGISTRO_ABATE,BANDA,ID_DESTINO_ABATE,"
                             "VALOR_PH,RESULTADO_CLASSIFICACAO,DESCLASSIFICADO_PH,PESO_BRUTO,TARA,PESO_LIQUIDO,ID_TABELA_PCP_TENDAL,"
                             "USUARIO_PESAGEM,TIPO_PESAGEM,NOME_TERMINAL,QUEBRA_MANUAL,USUARIO_BAIXA,DATA_BAIXA,JUSTIFICATIVA,"
                             "LOTE_SEQ_BANDA,NUMERO_DIA,STATUS,RESULTADO_CLASSIFICACAO_ABATE,DESCLASSIFICA_PH,LIMITE_PH,"
                             "SIGLA_DESTINO,DATA_ABATE,CODIGO_EMPRESA,CRACHA,ID_CARCACA_PESAGEM,SELECIONADO,PESO_ABATE,"
                             "CONFERIR_PESAGEM"));
    // Runs the query again on each call, so it shows what the server holds at that moment and not
    // the rows loaded earlier.
    const auto resumo = [&]() {
        QStringList out;
        auto q = run(InstrucoesPH::Itens(), daAbertura);
        for (q->first(); !q->eof(); q->next())
            out << QStringList{q->fieldByName(QStringLiteral("LOTE_SEQ_BANDA")).asString(),
                               q->fieldByName(QStringLiteral("NUMERO_DIA")).asString(),
                               q->fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).asString(),
                               q->fieldByName(QStringLiteral("SIGLA_DESTINO")).asString(),
                               q->fieldByName(QStringLiteral("PESO_ABATE")).asString()}
                       .join(u'|');
        return out.join(u' ');
    };
    // The label begins with a space of its own, and rows are joined with another, hence the double
    // spaces. The weights are the two of the slaughter weighing, 130.5 and 128.25, printed with a
    // decimal comma. Half 2 of carcass 2 is missing because it hangs in chamber B.
    EXPECT_EQ(resumo(), QStringLiteral(" 01- 0001-1|512000013|EX|UE|130,5  01- 0001-2|512000013|EX|UE|128,25"
                                       "  01- 0002-1|512000026|EX|UE|121"));

    // A pH posted as the screen writes it; the reload shows the server's result.
    const double item12 = scalar(QStringLiteral("SELECT ") + itemDe(1, 2)).toDouble();
    // The pH as the server holds it now, to be sent back as the old value. The half has no reading
    // yet, so the text is empty and becomes a null Variant below.
    const QString ph12 = scalar(QStringLiteral("SELECT valor_ph FROM norva_pec.historico_abertura_camara_item"
                                               " WHERE id_hist_abertura_camara_item = %1").arg(item12));
    // Posts the whole set of editable columns, with nulls and empty texts where nothing was
    // entered. The 6.31 is above the UE limit of 5.99, but the client sends no status: the new one
    // must come from the server.
    run(InstrucoesPH::GravaItem(), {{QStringLiteral("VALOR_PH"), Variant(6.31)},
                  {QStringLiteral("OLD_VALOR_PH"), ph12.isEmpty() ? Variant() : Variant(ph12.toDouble())}, {QStringLiteral("ID_TABELA_PCP_TENDAL"), Variant()},
                  {QStringLiteral("USUARIO_PESAGEM"), Variant(QString())}, {QStringLiteral("TIPO_PESAGEM"), Variant(QString())},
                  {QStringLiteral("QUEBRA_MANUAL"), Variant()}, {QStringLiteral("USUARIO_BAIXA"), Variant(QString())},
                  {QStringLiteral("DATA_BAIXA"), Variant()}, {QStringLiteral("NOME_TERMINAL"), Variant(QString())},
                  {QStringLiteral("CONFERIR_PESAGEM"), Variant(1.0)}, {QStringLiteral("OLD_ID_HIST_ABERTURA_CAMARA_ITEM"), Variant(item12)}},
        false);
    // Half 2 has gone to NE and MI, while half 1 and carcass 2 are as before.
    EXPECT_EQ(resumo(), QStringLiteral(" 01- 0001-1|512000013|EX|UE|130,5  01- 0001-2|512000013|NE|MI|128,25"
                                       "  01- 0002-1|512000026|EX|UE|121"));

    // The pH read again before a weighing, and "Conferir" copied to the other half.
    auto ph = run(InstrucoesPH::PHDoServidor(),
                  {{QStringLiteral("id_registro_abate"), Variant(1.0)}, {QStringLiteral("banda"), Variant(2.0)}});
    EXPECT_DOUBLE_EQ(ph->field(0).asFloat(), 6.31);
    // The parameter names half 2, the one already marked by the earlier write, and the flag must
    // land on half 1. That is why both halves show 1 afterwards.
    run(InstrucoesPH::ConferirOutraBanda(),
        {{QStringLiteral("CONFERIR_PESAGEM"), Variant(1.0)}, {QStringLiteral("id_registro_abate"), Variant(1.0)},
         {QStringLiteral("banda"), Variant(2.0)}},
        false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(banda || ':' || conferir_pesagem, ',' ORDER BY banda) "
                                    "FROM norva_pec.historico_abertura_camara_item WHERE id_registro_abate = 1")),
              QStringLiteral("1:1,2:1"));

    // A manual anomaly added as the screen adds it, and removed with its block.
    auto anomalias = [&](const QString &banda) {
        // Takes the band as the screen's text, so the same query can be asked for one half or for
        // both.
        return run(InstrucoesPH::HistoricoAnomalia(),
                   {{QStringLiteral("id_registro_abate"), Variant(1.0)}, {QStringLiteral("banda"), Variant(banda)}});
    };
    // Written in the Oracle form, with NEXTVAL after the sequence's name, where the direct
    // sessions above call nextval('...'). The client's database layer must get this form through
    // to the server as well.
    auto seq = run({QStringLiteral("SELECT NORVA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL SEQUENCIAL FROM DUAL")}, {});
    const double idAnomalia = seq->field(0).asFloat();
    // The id is drawn beforehand and passed in, so the same number can be used later to find and
    // delete the anomaly.
    run(InstrucoesPH::InsereAnomalia(),
        {{QStringLiteral("ID_HISTORICO_ANOMALIA"), Variant(idAnomalia)}, {QStringLiteral("ID_REGISTRO_ABATE"), Variant(1.0)},
         {QStringLiteral("MOTIVO_DESCLASSIFICACAO"), Variant(QStringLiteral("HEM"))},
         {QStringLiteral("RESULTADO_CLASSIFICACAO"), Variant(QStringLiteral("NE"))},
         {QStringLiteral("PONTO_CONTROLE"), Variant(QStringLiteral("CAM"))}, {QStringLiteral("BANDA"), Variant(QStringLiteral("A"))},
         {QStringLiteral("MANUAL"), Variant(1.0)}},
        false);
    auto a = anomalias(QStringLiteral("A"));
    EXPECT_EQ(linhas(*a), QString::number(idAnomalia) + QStringLiteral("|1|HEM|NE|CAM|CÂMARA|A|1"));
    // An anomaly of band A is not listed for B but is listed for AB, so AB finds those of a single
    // half too.
    EXPECT_EQ(anomalias(QStringLiteral("B"))->recordCount(), 0);
    EXPECT_EQ(anomalias(QStringLiteral("AB"))->recordCount(), 1);
    // Half 1 is now NE because of the anomaly; half 2 already was because of its pH.
    EXPECT_EQ(resumo(), QStringLiteral(" 01- 0001-1|512000013|NE|MI|130,5  01- 0001-2|512000013|NE|MI|128,25"
                                       "  01- 0002-1|512000026|EX|UE|121"));

    // Motives still offered for the half at the chamber point.
    auto motivos = run({QStringLiteral("select m.sigla \"Motivo\", m.descricao \"Descrição\""),
                        QStringLiteral("  from norva_pec.motivo_desclassificacao m"),
                        QStringLiteral(" where nvl(m.ativo,1) = 1"),
                        QStringLiteral("   and not exists (select 1 from norva_pec.historico_anomalia h"),
                        QStringLiteral("                    where h.motivo_desclassificacao = m.sigla"),
                        QStringLiteral("                      and h.id_registro_abate = 1"),
                        QStringLiteral("                      and h.banda = 'A')"),
                        QStringLiteral("and m.visib_camara = 1")},
                       {});
    // HEM is left out because the half already has it, and PHA because it isn't visible at the
    // chamber. CONT is what remains.
    EXPECT_EQ(linhas(*motivos), QStringLiteral("CONT|CONTAMINACAO"));

    // The block has to classify again after deleting, since the client makes no separate call
    // here.
    run(InstrucoesPH::ExcluiAnomalia(),
        {{QStringLiteral("id_historico_anomalia"), Variant(idAnomalia)}, {QStringLiteral("id_registro_abate"), Variant(1.0)},
         {QStringLiteral("banda"), Variant(1.0)}},
        false);
    EXPECT_EQ(anomalias(QStringLiteral("AB"))->recordCount(), 0);
    // Half 1 returns to EX and UE. Half 2 stays NE, because its reading of 6.31 is still there:
    // removing one cause must not clear another.
    EXPECT_EQ(resumo(), QStringLiteral(" 01- 0001-1|512000013|EX|UE|130,5  01- 0001-2|512000013|NE|MI|128,25"
                                       "  01- 0002-1|512000026|EX|UE|121"));
}

TEST_F(PecTelas, ParametersPermissionsTareAndScaleOfTheDetail)
{
    struct Caso
    {
        // Shown with a failure through SCOPED_TRACE, which is how to tell the cases of this loop
        // apart.
        const char *name;
        QStringList sql;
        std::vector<ParamValue> params;
        // The whole result in the form linhas() gives, so an extra row or column fails the case
        // too.
        QString rows;
    };
    const Caso casos[] = {
        {"ParametroGado",
         InstrucoesPH::ParametroGado(),
         {{QStringLiteral("codigo_empresa"), Variant(1)}},
         QStringLiteral("1|1|1|0|2,5|-|-|0|-|0")},
        {"PermiteBaixaManual",
         InstrucoesPH::PermiteBaixaManual(),
         {{QStringLiteral("USUARIO"), Variant(QStringLiteral("INSPETOR"))}},
         QStringLiteral("1")},
        {"PermiteSegundaVia",
         {QStringLiteral("SELECT /*PRG #6312*/ PERMITE_IMPRESSAO_2_VIA"), QStringLiteral("  FROM NORVA_RH.FUNCIONARIO"),
          QStringLiteral(" WHERE USERNAME = :USUARIO")},
         {{QStringLiteral("USUARIO"), Variant(QStringLiteral("INSPETOR"))}},
         QStringLiteral("0")},
        {"InspectorSearch",
         {QStringLiteral("select /*PRG# 8011*/ c.codigo_entidade \"Código\", c.nome \"Funcionario\""),
          QStringLiteral("  from norva_ven.entidade c, norva_rh.funcionario f"), QStringLiteral(" where c.id_entidade = f.Id_Entidade")},
         {},
         QStringLiteral("5001|MARIA INSPETORA")},
        {"TareOfTheSpeciesGroup",
         InstrucoesPH::TaraGrupoEspecie(),
         {{QStringLiteral("p_id_registro_abate"), Variant(2.0)}},
         QStringLiteral("2,35")},
        {"CarcassAlreadyQuarteredOrChecked",
         InstrucoesPH::ValidaCarcacaQuarteada(),
         {{QStringLiteral("id_registro_abate"), Variant(2.0)}},
         QStringLiteral("1")},
        {"SlaughterWeightOfAHalf",
         InstrucoesPH::PesoAbate(),
         {{QStringLiteral("banda"), Variant(2.0)}, {QStringLiteral("id_registro_abate"), Variant(1.0)}},
         QStringLiteral("128,25")},
        {"RailLinesOfTheUser",
         InstrucoesPH::Linha(),
         {{QStringLiteral("CODIGO_EMPRESA"), Variant(1)}},
         QStringLiteral("3|1|TENDAL|-|-|-|1")},
        {"ActiveRailOrder",
         InstrucoesPH::OPTendalAtiva(),
         {{QStringLiteral("id_linha_producao"), Variant(3.0)}},
         QStringLiteral("10")},

    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.name);
        // An exception would end the test at the first bad statement. Caught here, it is recorded
        // as a failure and the remaining cases still run.
        try {
            auto q = run(c.sql, c.params);
            EXPECT_EQ(linhas(*q), c.rows);
        } catch (const core::Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }

    // The station's scale items, with the station's own columns beside them.
    auto balancas = run(InstrucoesPH::ParametroBalanca(),
                        {{QStringLiteral("CODIGO_EMPRESA"), Variant(1)}, {QStringLiteral("ESTACAO"), Variant(QStringLiteral("EST01"))}});
    // ASSERT, because the fields below are read from this row.
    ASSERT_EQ(balancas->recordCount(), 1);
    QStringList item;
    // The fixture gives the scale item no id, so the 1 expected last is a number assigned by the
    // server.
    for (const char *campo : {"ESTACAO", "TIPO_LEITOR", "NOME_MODELO_BALANCA", "ROTINA", "ID_PARAMETRO_BALANCA_ITEM"})
        item << balancas->fieldByName(QLatin1String(campo)).asString();
    EXPECT_EQ(item.join(u'|'), QStringLiteral("EST01|S|TRILHO|G|1"));
}

// The validation looks at the lots made by quartering, so the halves have to be weighed first. The
// states of the lots are then changed step by step directly on the server, and each answer builds
// on the rows added before it.
TEST_F(PecTelas, ShippedAndDebonedHalvesAreFoundByTheValidation)
{
    run(InstrucoesPH::GeraAberturas(),
        {{QStringLiteral("id_linha_producao"), Variant(1.0)}, {QStringLiteral("data_abate"), Variant(kDataAbate)}}, false);
    const double abertura = scalar(QStringLiteral("SELECT id_historico_abertura_camara FROM norva_pec.historico_abertura_camara "
                                                  "WHERE id_camara = 1")).toDouble();
    run(InstrucoesPH::GeraItens(), {{QStringLiteral("id_historico_abertura_camara"), Variant(abertura)}}, false);
    // Looked up after the items are generated; before that the subquery would give null and the id
    // would turn into 0.
    const double item11 = scalar(QStringLiteral("SELECT ") + itemDe(1, 1)).toDouble();
    const double item21 = scalar(QStringLiteral("SELECT ") + itemDe(2, 1)).toDouble();

    // Both halves of carcass 1 and half A of carcass 2 weighed, through the screen's block.
    for (auto [item, registro, banda] : {std::tuple{item11, 1.0, 1.0}, std::tuple{scalar(QStringLiteral("SELECT ") + itemDe(1, 2)).toDouble(), 1.0, 2.0},
                                         std::tuple{item21, 2.0, 1.0}})
        run(InstrucoesPH::GravaPesagem(),
            {{QStringLiteral("id_hist_abertura_camara_item"), Variant(item)}, {QStringLiteral("peso_bruto"), Variant(122.35)},
             {QStringLiteral("peso_liquido"), Variant(120.0)}, {QStringLiteral("tara"), Variant(2.35)},
             {QStringLiteral("id_registro_abate"), Variant(registro)}, {QStringLiteral("banda"), Variant(banda)}},
            false);

    // An item of 0 asks about the whole opening, any other value about that item alone.
    const auto valida = [&](double item) {
        auto q = run(InstrucoesPH::ValidaRegistroExpedidos(), {{QStringLiteral("id_historico_abertura_camara"), Variant(abertura)},
                                        {QStringLiteral("id_hist_abertura_camara_item"), Variant(item)}});
        return linhas(*q);
    };
    // Finds the lot of one quarter by carcass, half and piece. Its three placeholders must be
    // filled before the text is put into another statement, or the outer arg() would meet them as
    // well.
    const QString lote = QStringLiteral("(SELECT id_lote_entrada FROM norva_pcp.quarteio WHERE id_registro_abate = %1 "
                                        "AND banda = %2 AND peca = %3)");
    // Weighing and quartering alone are not enough to be reported.
    EXPECT_EQ(valida(0), QString());

    // Deboned under an order without a sales order: not found; under a sales order: found, by item
    // and for the whole opening.
    server.execSuper(QStringLiteral("INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada, id_ordem_producao) "
                                    "VALUES (1, %1, 210)").arg(lote.arg(1).arg(1).arg(1)));
    // Order 210 belongs to table 21, whose item has no sales order, so this deboning doesn't
    // count.
    EXPECT_EQ(valida(0), QString());
    // Another piece of the same half, this time with its lot cancelled and read under order 200,
    // whose table 20 has a sales order. arg() replaces both uses of %1, so the update and the
    // insert concern the same lot.
    server.execSuper(QStringLiteral("UPDATE norva_pcp.lote_entrada SET cancelado = 1 WHERE id_lote_entrada = %1;"
                                    "INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada, id_ordem_producao) "
                                    "VALUES (1, %1, 200)").arg(lote.arg(1).arg(1).arg(3)));
    EXPECT_EQ(valida(0), QStringLiteral("0|1"));
    // The same answer when asked for the half itself, while the item of carcass 2 below still
    // gives nothing: the filter by item works both ways.
    EXPECT_EQ(valida(item11), QStringLiteral("0|1"));
    EXPECT_EQ(valida(item21), QString());

    // Piece 2 of carcass 2 is marked as shipped and also gets a deboning row, but its lot isn't
    // cancelled. The answer expected for it is 1|0, shipped alone.
    server.execSuper(QStringLiteral("UPDATE norva_pcp.lote_entrada SET expedido = 1 WHERE id_lote_entrada = %1;"
                                    "INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada, id_ordem_producao) "
                                    "VALUES (1, %1, 200)").arg(lote.arg(2).arg(1).arg(2)));
    EXPECT_EQ(valida(item21), QStringLiteral("1|0"));
    // Both findings must appear for the whole opening; contains() is used because their order
    // isn't part of the check.
    const QString todos = valida(0);
    EXPECT_TRUE(todos.contains(QStringLiteral("1|0")) && todos.contains(QStringLiteral("0|1"))) << todos.toStdString();

    // The reversal dialog's label and the user's last weighing in this opening.
    auto etiqueta = run(InstrucoesPH::EtiquetaEstorno(),
        {{QStringLiteral("id_registro_abate"), Variant(1.0)}, {QStringLiteral("banda"), Variant(2.0)},
         {QStringLiteral("id_historico_abertura_camara"), Variant(abertura)}});
    // One label row for each quarter of the half.
    EXPECT_EQ(etiqueta->recordCount(), 3);
    // Code 101 padded to five digits. That is the half carcass, the product of the species, and
    // not one of the quarter products 201 to 203.
    EXPECT_EQ(etiqueta->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString(), QStringLiteral("00101"));

    // The opening's id is an argument used to build the statement's text, so there are no
    // parameters to bind.
    auto ultima = run(InstrucoesPH::UltimaPesagem(QString::number(abertura)),
                      {});
    // Carcass 2, half 1, was the last one the weighing loop went through, so the order of that
    // loop decides this result.
    EXPECT_EQ(linhas(*ultima), QStringLiteral("2|1"));
}
