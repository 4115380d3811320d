// The label engine's work per label, without the confirmation panel's pause: new-style and
// old-style labels numbered, composed, written to a file port and their layout's use recorded, and
// the longest stall of the user-interface thread while a run of 500 labels goes on. Needs the private
// cluster of scripts/test (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   build/bench/bench_etiquetas --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "bench/Bancada.h"
#include "bench/Principal.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "session/U_NORVA.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One line with its factory code; a new-style layout of one row and an old-style one of two records.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica)
    VALUES (1, 1, 'DESOSSA', 'D', 7);
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, layout_etiqueta, ativo) VALUES
    (10, 'CAIXA ZPL', 'SELECT :NUMERO_CAIXA CAIXA, :PESO PESO FROM DUAL', 1,
     '^XA^FO20,20^A0N,40,40^FD<<CAIXA>>^FS^FO20,80^A0N,30,30^FDPESO <<PESO>> KG^FS^BY2^FO20,130^BCN,80,Y,N,N^FD<<CAIXA>>^FS^XZ', 1),
    (20, 'CAIXA TEXTO', 'SELECT :NUMERO_CAIXA CAIXA, :PESO PESO, ''PICANHA'' PRODUTO FROM DUAL', 0, NULL, 1);
INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (21, 20, 1, 0), (22, 20, 2, 1);
INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, nome, elimina_espaco_vazio)
VALUES (21, 1, 'C', NULL, NULL, 'CX:', 'ROTULO', 0), (21, 2, 'V', NULL, NULL, 'CAIXA', 'CAIXA', 1),
       (22, 1, 'V', NULL, 10, 'PRODUTO', 'PRODUTO', 0), (22, 2, 'V', '990D000', 10, 'PESO', 'PESO', 1);
)SQL";

struct Bancada : bancada::Ambiente
{
    Bancada()
        : Ambiente(QString::fromUtf8(kPlanta))
    {
        TGeraEtiquetaTesteira::PausaConfirmacaoMs = 0;
    }
    ~Bancada() { TGeraEtiquetaTesteira::AoTerminar = nullptr; }

    // A run of `quantidade` labels of the layout to a file port, waited for.
    void executa(double layout, int quantidade)
    {
        TEtiqueta e{};
        e.qtdEtiquetas = quantidade;
        e.imprimeTesteira = true;
        e.idLinhaProducao = 1;
        e.pesoLiquido = 12.345;
        e.idLayoutImpressao = layout;
        e.portaImpressora = pasta.filePath(QStringLiteral("porta.prn"));
        // A real event loop, as a screen's: the thread's screen steps run as soon as they are posted.
        QEventLoop laco;
        TGeraEtiquetaTesteira::AoTerminar = [&laco](const TEtiqueta &) { laco.quit(); };
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        laco.exec();
        TGeraEtiquetaTesteira::AoTerminar = nullptr;
    }

    QTemporaryDir pasta;
};

std::unique_ptr<Bancada> g_bancada;

// Labels per second of one run of 100: each numbered, composed, written to the port, its use recorded.
void Etiquetas(benchmark::State &state, double layout)
{
    constexpr int kEtiquetas = 100;
    for (auto _ : state)
        g_bancada->executa(layout, kEtiquetas);
    state.counters["etiquetas_por_s"] = benchmark::Counter(double(kEtiquetas) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (g_bancada->dialogos.mensagens)
        state.SkipWithError(qPrintable(QStringLiteral("a label run showed a message: ") + g_bancada->dialogos.ultima));
}
BENCHMARK_CAPTURE(Etiquetas, NovoLayout, 10.0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Etiquetas, LayoutAntigo, 20.0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The longest time the user-interface thread went without running its timer (every 5 ms) while a run
// of 500 new-style labels went on: what a screen's user would feel as a freeze.
void TravamentoDaTela(benchmark::State &state)
{
    double maior = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        qint64 ultimo = 0;
        QTimer batida;
        batida.setInterval(5);
        QObject::connect(&batida, &QTimer::timeout, [&] {
            const qint64 agora = relogio.elapsed();
            maior = std::max(maior, double(agora - ultimo));
            ultimo = agora;
        });
        batida.start();
        g_bancada->executa(10, 500);
        batida.stop();
    }
    state.counters["maior_parada_ms"] = maior;
}
BENCHMARK(TravamentoDaTela)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return bancada::principal(argc, argv, g_bancada);
}
