#include "ph/EvidenciaPesagem.h"
#include "ph/RegrasPesagem.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the panel must show after a scale reading.
enum class Confirma { Ignorada, Desligado, Ligado, Dispara };

// One step of a weighing session: an operator or screen event, or a scale reading with what the
// confirm must look like after it.
struct Passo
{
    enum Tipo { Leitura, Abrir, Encerrar, Etiqueta, Confirmar, FalhaLeitura, Estorno, FimEstorno } tipo;
    double bruto = 0;
    bool estavel = false;
    Confirma esperado = Confirma::Desligado;
};

Passo S(double bruto, Confirma esperado) { return {Passo::Leitura, bruto, true, esperado}; }
Passo U(double bruto, Confirma esperado) { return {Passo::Leitura, bruto, false, esperado}; }
const Passo abrir{Passo::Abrir};
const Passo encerrar{Passo::Encerrar};
const Passo etiqueta{Passo::Etiqueta};
const Passo confirmar{Passo::Confirmar};
const Passo falhaLeitura{Passo::FalhaLeitura};
const Passo estorno{Passo::Estorno};
const Passo fimEstorno{Passo::FimEstorno};

constexpr auto X = Confirma::Ignorada;
constexpr auto D = Confirma::Desligado;
constexpr auto L = Confirma::Ligado;
constexpr auto A = Confirma::Dispara;

struct Sessao
{
    std::string nome;
    bool automatica;
    std::vector<Passo> passos;
};

void PrintTo(const Sessao &s, std::ostream *os) { *os << s.nome; }

// What the screen does to the rules on each event: the read and the confirm as the detail runs them.
void aplicar(TRegrasPesagem &regras, const Passo &p)
{
    switch (p.tipo) {
    case Passo::Abrir:
        regras.AbrirPesagem();
        break;
    case Passo::Encerrar:
        regras.EncerrarPesagem();
        break;
    case Passo::Etiqueta:
        regras.setV_erro(false);
        regras.EtiquetaLocalizada(QStringLiteral("1"));
        break;
    case Passo::Confirmar:
        if (!regras.ConfirmacaoBloqueada())
            regras.LimparPesagem();
        break;
    case Passo::FalhaLeitura:
        regras.setPesando(false);
        regras.setV_erro(true);
        regras.LimparPesagem();
        break;
    case Passo::Estorno:
        regras.setEstorno(true);
        break;
    case Passo::FimEstorno:
        regras.setEstorno(false);
        break;
    case Passo::Leitura:
        break;
    }
}

class SessaoDePesagem : public ::testing::TestWithParam<Sessao>
{};

TEST_P(SessaoDePesagem, ConfirmaSegueAsLeituras)
{
    const Sessao &sessao = GetParam();
    TRegrasPesagem regras;
    regras.LimparPesagem();
    for (size_t i = 0; i < sessao.passos.size(); ++i) {
        const Passo &p = sessao.passos[i];
        if (p.tipo != Passo::Leitura) {
            aplicar(regras, p);
            continue;
        }
        SCOPED_TRACE("passo " + std::to_string(i) + ": " + std::to_string(p.bruto) + (p.estavel ? " estável" : " instável"));
        const std::optional<TPainelPesagem> painel =
            regras.ProcessarLeituraBalanca(p.bruto, p.estavel, QStringLiteral("0,000"), sessao.automatica);
        if (p.esperado == Confirma::Ignorada) {
            EXPECT_FALSE(painel.has_value());
            continue;
        }
        ASSERT_TRUE(painel.has_value());
        const bool ligado = p.esperado == Confirma::Ligado || p.esperado == Confirma::Dispara;
        EXPECT_EQ(painel->btnConfirmaHabilitado, ligado);
        EXPECT_EQ(painel->LedConfirmaLigado, ligado);
        EXPECT_EQ(painel->ConfirmarAgora, p.esperado == Confirma::Dispara);
        EXPECT_EQ(regras.btnConfirmaHabilitado(), ligado);
        // A reading that fires the confirm is followed by the confirm, as the screen runs it at once.
        if (painel->ConfirmarAgora)
            aplicar(regras, confirmar);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regras, SessaoDePesagem,
    ::testing::Values(
        Sessao{"PesoEstavelAposAbrirHabilita", false, {abrir, etiqueta, S(105.5, L), S(106, L)}},
        Sessao{"MesmaMeiaAposConfirmarSoComBalancaVazia",
               false,
               {abrir, etiqueta, S(100, L), confirmar, S(100, D), etiqueta, S(100, D), S(100, D), S(15, D), S(98, L)}},
        Sessao{"BalancaVaziaSemEtiquetaContaParaAProxima",
               false,
               {abrir, etiqueta, S(100, L), confirmar, S(100, D), S(3, D), etiqueta, S(101, L)}},
        Sessao{"InstavelNuncaHabilita",
               false,
               {abrir, etiqueta, U(100, D), U(150, D), S(100, L), U(100, D), S(100, L)}},
        Sessao{"InstavelBaixoContaComoBalancaVazia",
               false,
               {abrir, etiqueta, S(100, L), confirmar, etiqueta, U(19.9, D), S(100, L)}},
        Sessao{"AbaixoDoMinimoNuncaHabilita", false, {abrir, etiqueta, S(19.999, D), S(5, D), S(0, D), S(-3, D)}},
        Sessao{"VinteExatoAposAbrirHabilita", false, {abrir, etiqueta, S(20.0, L)}},
        // With a label read a stable 20.0 both counts as empty and reaches the minimum.
        Sessao{"VinteExatoComEtiquetaAposConfirmarHabilita", false,
               {abrir, etiqueta, S(100, L), confirmar, etiqueta, S(20.0, L)}},
        // Without a label, or unstable, only a weight below 20.0 counts as empty.
        Sessao{"VinteExatoSemEtiquetaNaoEsvazia", false,
               {abrir, etiqueta, S(100, L), confirmar, S(20.0, D), etiqueta, S(100, D)}},
        Sessao{"VinteExatoInstavelNaoEsvazia", false,
               {abrir, etiqueta, S(100, L), confirmar, etiqueta, U(20.0, D), S(100, D), S(20.0, L)}},
        // At zero or less the confirm keeps its state; the empty scale is noted all the same.
        Sessao{"ZeroMantemOEstado", false, {abrir, etiqueta, S(100, L), S(0, L), S(-1, L), U(0, D), S(0, D)}},
        Sessao{"ZeroAposConfirmarEsvazia", false, {abrir, etiqueta, S(100, L), confirmar, etiqueta, S(0, D), S(100, L)}},
        Sessao{"SemEtiquetaMostraMasNaoHabilita", false,
               {abrir, etiqueta, S(100, L), confirmar, S(3, D), S(100, D), S(150, D)}},
        Sessao{"SemPesandoIgnora", false, {S(100, X), abrir, S(10, X), S(100, X), etiqueta, encerrar, S(100, X)}},
        Sessao{"LeituraIgnoradaNaoEsvazia", false,
               {abrir, etiqueta, S(100, L), confirmar, falhaLeitura, S(5, X), etiqueta, S(100, D), S(5, D), S(100, L)}},
        Sessao{"EncerrarEsqueceBalancaVazia", false,
               {abrir, etiqueta, S(5, D), encerrar, etiqueta, S(100, D), abrir, etiqueta, S(100, L)}},
        Sessao{"AutomaticaDisparaUmaVezPorMeia",
               true,
               {abrir, etiqueta, S(10, D), U(100, D), S(100, A), S(100, D), etiqueta, S(100, D), S(100, D), S(8, D),
                S(99, A), S(99, D)}},
        // While a reversal is open the confirm does nothing, so the rules are left as they were.
        Sessao{"EstornoBloqueiaConfirmacao",
               false,
               {abrir, etiqueta, S(100, L), estorno, confirmar, S(100, L), fimEstorno, confirmar, S(100, D)}},
        Sessao{"AutomaticaComEstornoNaoLimpa",
               true,
               {abrir, etiqueta, estorno, S(100, A), S(100, A), fimEstorno, S(100, A), etiqueta, S(100, D)}}),
    [](const ::testing::TestParamInfo<Sessao> &info) { return info.param.nome; });

TEST(RegrasPesagem, ErroDeLeituraBloqueiaConfirmacaoAteLimpar)
{
    TRegrasPesagem regras;
    regras.AbrirPesagem();
    regras.EtiquetaLocalizada(QStringLiteral("1"));
    ASSERT_TRUE(regras.ProcessarLeituraBalanca(100, true, QStringLiteral("0,000"), false)->btnConfirmaHabilitado);
    regras.setV_erro(true);
    EXPECT_TRUE(regras.ConfirmacaoBloqueada());
    regras.LimparPesagem();
    EXPECT_FALSE(regras.ConfirmacaoBloqueada());
    EXPECT_FALSE(regras.btnConfirmaHabilitado());
    EXPECT_FALSE(regras.LedConfirmaLigado());
    EXPECT_FALSE(regras.leuEtiqueta());
    EXPECT_FALSE(regras.Nova_Pesagem());
}

struct Painel
{
    QChar decimal;
    double bruto;
    QString tara;
    QString txtPesoBruto;
    QString txtTara;
    QString txtPesoLiquido;
    double pesoGravar;
};

void PrintTo(const Painel &p, std::ostream *os)
{
    *os << p.bruto << " tara \"" << p.tara.toStdString() << "\" (" << QString(p.decimal).toStdString() << ")";
}

class TextosDoPainel : public ::testing::TestWithParam<Painel>
{};

TEST_P(TextosDoPainel, BrutoTaraLiquido)
{
    const Painel &c = GetParam();
    core::FormatSettings s;
    s.decimalSeparator = c.decimal;
    s.thousandSeparator = c.decimal == u',' ? u'.' : u',';
    core::ScopedFormatSettings escopo(s);

    TRegrasPesagem regras;
    regras.AbrirPesagem();
    regras.EtiquetaLocalizada(QStringLiteral("1"));
    const std::optional<TPainelPesagem> painel = regras.ProcessarLeituraBalanca(c.bruto, false, c.tara, false);
    ASSERT_TRUE(painel.has_value());
    EXPECT_EQ(painel->txtPesoBruto, c.txtPesoBruto);
    EXPECT_EQ(painel->txtTara, c.txtTara);
    EXPECT_EQ(painel->txtPesoLiquido, c.txtPesoLiquido);
    EXPECT_DOUBLE_EQ(regras.Peso_Gravar(), c.pesoGravar);
}

INSTANTIATE_TEST_SUITE_P(
    Regras, TextosDoPainel,
    ::testing::Values(
        Painel{u',', 105.25, QStringLiteral("1,500"), "105,250", "-1,500", "103,750", 103.75},
        Painel{u'.', 105.25, QStringLiteral("1.500"), "105.250", "-1.500", "103.750", 103.75},
        // The tare edit shows thousands separators; its value has none.
        Painel{u',', 2500, QStringLiteral("1.200,000"), "2500,000", "-1200,000", "1300,000", 1300},
        Painel{u'.', 2500, QStringLiteral("1,200.000"), "2500.000", "-1200.000", "1300.000", 1300},
        // A tare that cannot be read leaves the net equal to the gross.
        Painel{u',', 80, QStringLiteral("abc"), "80,000", "-0,000", "80,000", 80},
        Painel{u',', 80, QString(), "80,000", "-0,000", "80,000", 80},
        // An empty scale under the tare: a negative net, recorded as it is (the confirm refuses it).
        Painel{u',', 0, QStringLiteral("2,000"), "0,000", "-2,000", "-2,000", -2}));

// The evidence of a confirm holds the frames that arrived in the second up to it, both ends
// included; the ring forgets what is older than a second before its newest frame.
TEST(LeiturasBalancaTest, UltimoSegundoAteAConfirmacao)
{
    const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
    auto frame = [&](qint64 ms) { return TLeituraBalanca{t0.addMSecs(ms), QString::number(ms), 100.0 + ms / 1000.0, true, true}; };
    TLeiturasBalanca anel;
    for (qint64 ms : {0, 400, 999, 1000, 1600, 2000})
        anel.Registrar(frame(ms));
    const struct
    {
        qint64 confirmacao;
        std::vector<qint64> esperadas;
    } casos[] = {
        {2000, {1000, 1600, 2000}},  // exactly one second old is still in
        {1999, {1000, 1600}},        // a frame after the confirm is not its evidence
        {2600, {1600, 2000}},
        {3001, {}},                  // the scale fell silent: nothing of the last second
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.confirmacao);
        std::vector<TLeituraBalanca> esperadas;
        for (qint64 ms : c.esperadas)
            esperadas.push_back(frame(ms));
        EXPECT_EQ(anel.UltimoSegundo(t0.addMSecs(c.confirmacao)), esperadas);
    }
    // What the ring forgot is not given back: 0 and 400 went when 1600 arrived.
    EXPECT_TRUE(anel.UltimoSegundo(t0.addMSecs(400)).empty());
}

// The frames go to the server's text and back unchanged: control characters, a frame the parser
// could not read, milliseconds of the arrival.
TEST(LeiturasBalancaTest, TextoDoServidorIdaEVolta)
{
    const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 987));
    const std::vector<TLeituraBalanca> leituras{
        {t0, QStringLiteral("\x02S0131400\x03"), 131.4, true, true},
        {t0.addMSecs(13), QStringLiteral("\x02U01\"3\\1\x03\r\n"), 131.4, false, false},
        {t0.addMSecs(26), QString::fromLatin1("\xff\x80lixo"), 0, false, true},
    };
    const QString texto = LeiturasBalancaParaTexto(leituras);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[{\"chegada\":\"2026-03-02T23:59:59.987\""))) << texto.toStdString();
    EXPECT_EQ(LeiturasBalancaDoTexto(texto), leituras);
    EXPECT_EQ(LeiturasBalancaParaTexto({}), QStringLiteral("[]"));
    EXPECT_THROW(LeiturasBalancaDoTexto(QStringLiteral("{\"chegada\":1}")), core::Exception);
    EXPECT_EQ(TextoLeituraVisivel(leituras[1].Texto), QStringLiteral("<02>U01\"3\\1<03><0D><0A>"));
}

} // namespace
