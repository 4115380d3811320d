// The live chamber view after a pH reading on an opening of 2,000 half carcasses: the figures alone
// (every row counted again, or the read row alone), and the view following the item rows as the screen
// changes them after a reading (the row posted, then the reload notice), labels and histogram included.
// Needs the private cluster of scripts/test (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   build/bench/bench_painel_camara --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "ph/PainelCamara.h"
#include "ph/PainelCamaraVisao.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "session/NomesSistema.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kMetades = 2000;

// Two thirds of the halves read, pH spread over 4.9 to 7.3, one in four weighed, three statuses.
std::vector<TItemPainel> Itens()
{
    std::vector<TItemPainel> itens(kMetades);
    const QString status[] = {QStringLiteral("EX"), QStringLiteral("NR"), QStringLiteral("NE")};
    for (int i = 0; i < kMetades; ++i) {
        if (i % 3 != 0)
            itens[size_t(i)].ph = 4.9 + (i % 49) * 0.05;
        itens[size_t(i)].pesado = i % 4 == 0;
        itens[size_t(i)].status = i % 3 != 0 ? status[i % 3] : QString();
        itens[size_t(i)].destino = 2;
    }
    return itens;
}

void CarregarTodas(benchmark::State &state)
{
    const std::vector<TItemPainel> itens = Itens();
    TPainelCamara painel;
    for (auto _ : state) {
        painel.Carregar(itens);
        benchmark::DoNotOptimize(painel.ComPH());
    }
}
BENCHMARK(CarregarTodas)->Unit(benchmark::kMicrosecond);

void AtualizarUmaLinha(benchmark::State &state)
{
    TPainelCamara painel;
    painel.Carregar(Itens());
    int linha = 0;
    double ph = 5.2;
    for (auto _ : state) {
        TItemPainel item = painel.Itens()[size_t(linha)];
        item.ph = ph;
        painel.AtualizarItem(linha, item);
        linha = (linha + 7) % kMetades;
        ph = ph > 6.9 ? 5.2 : ph + 0.05;
        benchmark::DoNotOptimize(painel.LeiturasPorMinuto());
    }
}
BENCHMARK(AtualizarUmaLinha)->Unit(benchmark::kMicrosecond);

testsupport::TestDatabase &server()
{
    static auto *db = new testsupport::TestDatabase;
    return *db;
}

// The view on a query with the item columns it reads: a pH posted into one row (cached, as the screen
// posts it) and then the notice the screen's reload of the items ends with.
void VisaoAposLeitura(benchmark::State &state)
{
    const std::unique_ptr<PGconn, testsupport::PgConnCloser> conn(server().connectAsSuperuser());
    db::Database database{QStringLiteral("Data_Base")};
    database.adoptHandle(conn.get());
    db::Query itens;
    itens.setSql(QStringLiteral(
        "SELECT g id_hist_abertura_camara_item, CASE WHEN g % 3 = 0 THEN NULL ELSE 4.9 + (g % 49) * 0.05 END valor_ph,"
        " CASE WHEN g % 4 = 0 THEN 250.5 END peso_liquido,"
        " CASE WHEN g % 3 = 1 THEN 'EX' WHEN g % 3 = 2 THEN 'NE' END resultado_classificacao, 2 id_destino_abate"
        " FROM generate_series(1, %1) g")
                     .arg(kMetades));
    itens.cachedUpdates = true;
    itens.open();
    TPainelCamaraVisao visao(nullptr);
    visao.DefinirDestinos({{2, {QStringLiteral("UE"), 5.40, 5.99}}});
    visao.resize(280, 600);
    visao.Acompanhar(&itens);
    db::Field &ph = itens.fieldByName(QStringLiteral("VALOR_PH"));
    int linha = 0;
    double valor = 5.2;
    for (auto _ : state) {
        itens.setRecNo(linha + 1);
        itens.edit();
        ph.setAsFloat(valor);
        itens.post();
        itens.disableControls();
        itens.enableControls();
        linha = (linha + 7) % kMetades;
        valor = valor > 6.9 ? 5.2 : valor + 0.05;
    }
    if (visao.Painel().Metades() != kMetades || visao.Painel().ComPH() < kMetades * 2 / 3)
        state.SkipWithError("the view does not follow the rows");
    visao.Acompanhar(nullptr);
}
BENCHMARK(VisaoAposLeitura)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegistraNomesSistema();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
