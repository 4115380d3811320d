// The scale-string parser on what a rail scale sends: ordinary packets one by one (the weighing
// screen's path, alone and with the panel's confirm rules), and a raw noisy stream cut into frames.
//   build/bench/bench_devices --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "devices/Rotinas.h"
#include "devices/U_RotinaBalanca.h"
#include "ph/RegrasPesagem.h"

#include <QRandomGenerator>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// STX, stability character, seven digits with three implied decimals, ETX: as the screen's packet
// component hands them over, start and end characters included.
std::vector<core::Variant> pacotesOrdinarios(int quantos)
{
    std::vector<core::Variant> pacotes;
    QRandomGenerator g(42);
    for (int i = 0; i < quantos; ++i) {
        const int gramas = 20000 + g.bounded(200000);
        const QChar estab = g.bounded(4) ? u'S' : u'U';
        pacotes.emplace_back(QString(QChar(0x02)) + estab + QStringLiteral("%1").arg(gramas, 7, 10, QLatin1Char('0'))
                             + QChar(0x03));
    }
    return pacotes;
}

TBalanca balancaDoTrilho()
{
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(2);
    b.setCaracterPesoEstavel(QStringLiteral("S"));
    b.setPosicaoInicioPeso(3);
    b.setTamanhoPeso(7);
    b.setCasasDecimaisPeso(3);
    b.setUtilizaEstabilizacaoBalanca(1);
    b.setQuantidadeVerificacoesPeso(2);
    return b;
}

void BM_ProcessarStringOrdinario(benchmark::State &state)
{
    const std::vector<core::Variant> pacotes = pacotesOrdinarios(1024);
    TBalanca b = balancaDoTrilho();
    size_t i = 0;
    for (auto _ : state) {
        b.processarString(pacotes[i++ & 1023]);
        benchmark::DoNotOptimize(b.Peso());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessarStringOrdinario);

// One packet as the weighing screen handles it: parsed, then the panel's texts and the confirm's
// rules for the half on the scale, with a half confirmed and the scale emptied now and then.
void BM_LeituraBalancaComRegrasPesagem(benchmark::State &state)
{
    std::vector<core::Variant> pacotes = pacotesOrdinarios(1024);
    for (size_t k = 0; k < pacotes.size(); k += 50)
        pacotes[k] = core::Variant(QString(QChar(0x02)) + QStringLiteral("S0000000") + QChar(0x03));
    TBalanca b = balancaDoTrilho();
    TRegrasPesagem regras;
    regras.AbrirPesagem();
    regras.EtiquetaLocalizada(QStringLiteral("1"));
    const QString tara = QStringLiteral("1,500");
    size_t i = 0;
    for (auto _ : state) {
        b.processarString(pacotes[i++ & 1023]);
        const std::optional<TPainelPesagem> painel = regras.ProcessarLeituraBalanca(b.Peso(), b.PesoEstavel(), tara, true);
        if (painel->ConfirmarAgora) {
            regras.LimparPesagem();
            regras.EtiquetaLocalizada(QStringLiteral("1"));
        }
        benchmark::DoNotOptimize(painel);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeituraBalancaComRegrasPesagem);

// The same packets with stability from repeated readings and a line break at the end.
void BM_ProcessarStringRepeticaoComQuebra(benchmark::State &state)
{
    std::vector<core::Variant> pacotes = pacotesOrdinarios(1024);
    for (auto &p : pacotes)
        p = core::Variant(p.toString() + QStringLiteral("\r\n"));
    TBalanca b = balancaDoTrilho();
    b.setUtilizaEstabilizacaoBalanca(0);
    size_t i = 0;
    for (auto _ : state) {
        b.processarString(pacotes[i++ & 1023]);
        benchmark::DoNotOptimize(b.Peso());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessarStringRepeticaoComQuebra);

// A noisy line: frames of 25 characters after STX among random noise, arriving in pieces of the
// given size. Bytes processed count the characters of the stream.
void BM_GeraStringLeituraRuidoso(benchmark::State &state)
{
    const int pedaco = int(state.range(0));
    QRandomGenerator g(7);
    QString fluxo;
    while (fluxo.size() < (1 << 20)) {
        const int ruido = g.bounded(0, 120);
        for (int k = 0; k < ruido; ++k)
            fluxo += QChar(char16_t(g.bounded(32, 127)));
        fluxo += QChar(0x02);
        for (int k = 0; k < 25; ++k)
            fluxo += QChar(char16_t(g.bounded(48, 58)));
    }
    std::vector<QString> pedacos;
    for (qsizetype i = 0; i < fluxo.size(); i += pedaco)
        pedacos.push_back(fluxo.mid(i, pedaco));

    TBalanca b;
    b.setCaracterInicioString(2);
    QString frame;
    size_t i = 0;
    std::int64_t caracteres = 0;
    for (auto _ : state) {
        const QString &p = pedacos[i];
        b.geraStringLeitura(p, frame);
        benchmark::DoNotOptimize(frame);
        caracteres += p.size();
        if (++i == pedacos.size())
            i = 0;
    }
    state.SetBytesProcessed(caracteres);
}
BENCHMARK(BM_GeraStringLeituraRuidoso)->Arg(8)->Arg(64)->Arg(512);

void BM_ValorMedicaoPH(benchmark::State &state)
{
    TParametrizacaoPeriferico p;
    p.PosicaoInicioMedicaoPH = 4;
    p.TamanhoMedicaoPH = 4;
    p.NumeroDecimaisMedicaoPH = 2;
    const QString leitura = QStringLiteral("pH 5.62 23.1C");
    for (auto _ : state)
        benchmark::DoNotOptimize(ValorMedicaoPH(p, leitura));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValorMedicaoPH);

} // namespace

BENCHMARK_MAIN();
