// The printed listing of a list screen's grid of 2,000 rows, made as the list form makes it and
// written to a PDF file; the laying out alone beside it. Needs the private cluster of scripts/test
// (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   QT_QPA_PLATFORM=offscreen build/bench/bench_listagem --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Bancada.h"
#include "bench/Principal.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_Listagem5.h"
#include "tests/framework/Vendas.h"
#include "tests/support/TestDatabase.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLinhas = 2000;

struct Bancada : bancada::Ambiente
{
    Bancada()
        : Ambiente([](testsupport::TestDatabase &s) { frameworktest::criaVendas(s, kLinhas); })
    {
        tela = std::make_unique<frameworktest::Vendas>();
        // Five columns that fill a portrait page.
        tela->colunas({80, 260, 120, 180, 78});
        tela->MainTable.fieldByName(QStringLiteral("PRECO")).displayFormat = QStringLiteral("#,0.00");
        arquivo = pasta.filePath(QStringLiteral("listagem.pdf"));
    }
    ~Bancada() { tela.reset(); }

    std::unique_ptr<TF_Listagem5> listagem() const
    {
        return TF_EntryGrid5::CriaListagem(*tela, *tela->Grade, QStringLiteral("Listagem ") + tela->windowTitle());
    }

    std::unique_ptr<frameworktest::Vendas> tela;
    QTemporaryDir pasta;
    QString arquivo;
};

std::unique_ptr<Bancada> g_bancada;

// The listing made from the grid and written to a PDF file, as "E&xportar" of a report does.
void ListagemPDF(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    if (b.tela->MainTable.recordCount() != kLinhas) {
        state.SkipWithError("the grid does not hold the sales");
        return;
    }
    int paginas = 0;
    for (auto _ : state) {
        const auto l = b.listagem();
        paginas = l->ExportaPDF(b.arquivo);
    }
    state.counters["paginas"] = paginas;
    state.counters["bytes"] = double(QFileInfo(b.arquivo).size());
    if (paginas < kLinhas / 60 || b.dialogos.mensagens)
        state.SkipWithError("the listing did not hold the grid's rows");
}
BENCHMARK(ListagemPDF)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the listing made from the grid and laid out into pages: what the PDF costs is the rest.
void ListagemPaginacao(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    int paginas = 0;
    for (auto _ : state) {
        const auto l = b.listagem();
        paginas = l->Relatorio().layout();
    }
    state.counters["paginas"] = paginas;
}
BENCHMARK(ListagemPaginacao)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bancada::principal(argc, argv, g_bancada);
}
