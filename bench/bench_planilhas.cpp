// The sheets of four ticked chamber openings of 2,000 half carcasses each: the filled sheet and the
// pH check record written to PDF, and the filled sheet's preview opened until its first page shows.
// Needs the private cluster of scripts/test (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   QT_QPA_PLATFORM=offscreen build/bench/bench_planilhas --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Bancada.h"
#include "bench/Principal.h"
#include "framework/U_Preview.h"
#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHPlanilhaPreenchida.h"
#include "platform/print/Report.h"
#include "session/U_NORVA.h"

#include <QApplication>
#include <QCheckBox>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kCamaras = 4;

// Four chambers of 1,000 carcasses of today's slaughter in lots of 50, the fourth maturing; each
// chamber's opening has the pH of every half recorded and two sanitary slaughters.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO norva_pcp.parametros (codigo_empresa, ph_minimo, ph_maximo, ph_maximo_nao_maturado) VALUES (1, 5.4, 5.9, 0.5);
INSERT INTO norva_pec.parametros (codigo_empresa, observacao_checagem_ph) VALUES (1, 'Medir o pH no contrafilé.');
INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa) VALUES (1, 5001, 'MARIA INSPETORA', 'F');
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao)
    SELECT c, 100 + c, 'CAMARA ' || c, 1, 10, CASE c WHEN 4 THEN 1 ELSE 0 END FROM generate_series(1, 4) c;
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco)
    SELECT 10 * c + 1, 1, c, 'C' || c FROM generate_series(1, 4) c;
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (1, 1, 'ABATE', 'M');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    SELECT g, 1, 1, CURRENT_DATE, g FROM generate_series(1, 80) g;
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia)
    SELECT g, 1, (g - 1) / 50 + 1, (512000000 + g)::text FROM generate_series(1, 4000) g;
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, resultado_classificacao, id_endereco_almoxarifado)
    SELECT g, 1, 1, CURRENT_DATE, (g - 1) / 50 + 1, g, g, CASE WHEN g % 9 = 0 THEN 'NR' ELSE 'EX' END,
           10 * ((g - 1) / 1000 + 1) + 1
      FROM generate_series(1, 4000) g;
INSERT INTO norva_pec.abate_sanitario (codigo_empresa, id_lote_abate, data_abate, sequencia, numero_brinco, id_endereco_almoxarifado)
    SELECT 1, 20 * (c - 1) + 1, CURRENT_DATE, s, 'BR' || c || s, 10 * c + 1 FROM generate_series(1, 4) c, generate_series(1, 2) s;
INSERT INTO norva_pec.historico_abertura_camara (id_historico_abertura_camara, id_linha_producao, id_camara,
    id_entidade_funcionario, data_abate, data_fechamento_camara, sequencia_fechamento, data_abertura_camara,
    sequencia_abertura, maturacao)
    SELECT c, 1, c, 1, CURRENT_DATE, CURRENT_DATE + time '06:00', c, CURRENT_DATE + time '14:00', c,
           CASE c WHEN 4 THEN 1 ELSE 0 END
      FROM generate_series(1, 4) c;
INSERT INTO norva_pec.historico_abertura_camara_item (id_historico_abertura_camara, id_registro_abate, banda, valor_ph,
    resultado_classificacao)
    SELECT (g - 1) / 1000 + 1, g, b, 5.45 + ((g * 37 + b * 11) % 110) / 100.0, CASE WHEN g % 9 = 0 THEN 'NR' ELSE 'EX' END
      FROM generate_series(1, 4000) g, generate_series(1, 2) b;
ANALYZE;
)SQL";

struct Bancada : bancada::Ambiente
{
    Bancada()
        : Ambiente(QString::fromUtf8(kPlanta))
    {
        lista = bancada::listaMostrada();
        marca(kCamaras);
        lista->preenchido = 1;
        dialogo = std::make_unique<TF_DigitacaoPHPlanilhaPreenchida>(*lista, lista.get());
        dialogo->show();
        dialogo->FormShow();
    }
    // The first `aberturas` openings ticked on the list.
    static void marca(int aberturas)
    {
        LimpaClausulaIn(0);
        for (int id = 1; id <= aberturas; ++id)
            InsereClausulaIn(0, core::Variant(id));
    }
    ~Bancada()
    {
        dialogo.reset();
        lista.reset();
    }

    std::unique_ptr<TF_DigitacaoPH> lista;
    std::unique_ptr<TF_DigitacaoPHPlanilhaPreenchida> dialogo;
    QTemporaryDir pasta;
};

std::unique_ptr<Bancada> g_bancada;

// The report of the ticked openings written to a PDF file: queries, layout and painting.
void GravaPDF(benchmark::State &state, bool checagem)
{
    Bancada &b = *g_bancada;
    b.dialogo->CheckBox1->setChecked(checagem);
    b.dialogo->CheckBox1Click();
    const QString arquivo = b.pasta.filePath(QStringLiteral("relatorio.pdf"));
    int paginas = 0;
    for (auto _ : state)
        paginas = b.dialogo->GravaPDF(arquivo);
    state.counters["paginas"] = paginas;
    if (paginas < kCamaras || b.dialogos.mensagens)
        state.SkipWithError("the report did not print a page per chamber");
}
BENCHMARK_CAPTURE(GravaPDF, PlanilhaPreenchida, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(GravaPDF, ChecagemPH, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filled sheet's queries opened and its pages laid out, without painting them.
void PaginacaoPlanilha(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    b.dialogo->CheckBox1->setChecked(false);
    b.dialogo->CheckBox1Click();
    int paginas = 0;
    for (auto _ : state) {
        print::Report &relatorio = b.dialogo->PreparaRelatorio();
        paginas = relatorio.layout();
        b.dialogo->RestauraTotal();
    }
    state.counters["paginas"] = paginas;
    if (paginas < kCamaras)
        state.SkipWithError("the sheet did not lay out a page per chamber");
}
BENCHMARK(PaginacaoPlanilha)->Unit(benchmark::kMillisecond)->UseRealTime();

// "&Visualiza" on the filled sheet of one or four openings until the preview shows its first page,
// then closed.
void PreviewPlanilha(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    Bancada::marca(int(state.range(0)));
    b.dialogo->CheckBox1->setChecked(false);
    b.dialogo->CheckBox1Click();
    int paginas = 0;
    b.dialogos.modal = [&paginas](QDialog *d) {
        d->show();
        if (QTest::qWaitForWindowExposed(d)) {
            QApplication::processEvents();
            paginas = static_cast<TF_Preview *>(d)->ppViewer1->pageCount();
        }
        return int(ui::mrCancel);
    };
    for (auto _ : state) {
        paginas = 0;
        b.dialogo->B_Visualiza->click();
    }
    b.dialogos.modal = nullptr;
    Bancada::marca(kCamaras);
    state.counters["paginas"] = paginas;
    if (paginas < state.range(0) || b.dialogos.mensagens)
        state.SkipWithError("the preview did not show the sheet's pages");
}
BENCHMARK(PreviewPlanilha)->Arg(1)->Arg(kCamaras)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bancada::principal(argc, argv, g_bancada);
}
