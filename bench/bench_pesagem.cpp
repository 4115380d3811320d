// Weighing at chamber opening on a chamber of 2,000 half carcasses: a scale packet to the panel
// updated, and a confirm (the item posted, the quarters made by the server, the commit and the items
// reloaded), without and with the scale's evidence, beside the same statements through bare libpq.
// Needs the private cluster of scripts/test (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   build/bench/bench_pesagem --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/BancadaPesagem.h"
#include "bench/Principal.h"

#include "ph/InstrucoesPH.h"
#include "platform/db/Database.h"
#include "platform/db/OracleDialect.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <vector>

namespace {

using bancadapesagem::Bancada;
using bancadapesagem::kCarcacas;

std::unique_ptr<Bancada> g_bancada;

// A reading of the rail scale on the half being weighed: parsed, the net weight, the panel's texts
// and the confirm rules. Two stable weights alternate, so every reading changes the panel.
void LeituraBalancaNoPainel(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    TF_DigitacaoPHDetalhe &d = *b.detalhe;
    b.prepara(1, 1, 1);
    if (d.btnAbrirPesagem->text() != QLatin1String("F1-E&ncerrar Pesagem"))
        state.SkipWithError("the weighing is not open");
    // The hook seen empty since the last confirm: the half's readings may enable the confirm.
    d.ProcessarLeituraBalanca(QStringLiteral("\x02S0000000\x03"));
    const QString leituras[] = {QStringLiteral("\x02S0131400\x03"), QStringLiteral("\x02S0131500\x03")};
    int i = 0;
    for (auto _ : state)
        d.ProcessarLeituraBalanca(leituras[i++ & 1]);
    if (!d.btnConfirma->isEnabled() || d.txtPesoLiquido->text().isEmpty() || b.dialogos.mensagens) {
        std::fprintf(stderr, "panel %s/%s/%s, confirm %d, %d messages (%s)\n", qPrintable(d.txtPesoBruto->text()),
                     qPrintable(d.txtTara->text()), qPrintable(d.txtPesoLiquido->text()), d.btnConfirma->isEnabled(),
                     b.dialogos.mensagens, qPrintable(b.dialogos.ultima));
        state.SkipWithError("the readings did not reach the panel");
    }
    d.LimparPesagem();
}
BENCHMARK(LeituraBalancaNoPainel)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The confirm of a half as F5 runs it; every round weighs another half of band 1. With the evidence
// on, the confirm also stores the scale's evidence: the twenty frames (one every 50 ms) of its last second.
class ConfirmacaoBanda1
{
public:
    explicit ConfirmacaoBanda1(Bancada &b) : m_b(b), m_agora(QDateTime::currentDateTime())
    {
        b.detalhe->RelogioBalanca = [this] { return m_agora; };
    }
    ~ConfirmacaoBanda1()
    {
        m_b.detalhe->v_guarda_evidencia_pesagem = false;
        m_b.detalhe->leiturasBalanca.Limpar();
    }

    // The next half weighed and its frames received; not part of what is timed.
    void prepara(bool evidencia)
    {
        TF_DigitacaoPHDetalhe &d = *m_b.detalhe;
        d.v_guarda_evidencia_pesagem = evidencia;
        d.leiturasBalanca.Limpar();
        m_registro = m_registro % kCarcacas + 1;
        if (m_registro == 1) {
            m_b.esvaziaBanda(1);
            d.AtualizarItens();
        }
        m_ok = m_ok && m_b.prepara(m_registro, 1, 120.0 + m_registro % 30);
        m_agora = m_agora.addSecs(2);
        static const QString leituras[] = {QStringLiteral("\x02U0131400\x03"), QStringLiteral("\x02S0131400\x03")};
        for (int i = 19; evidencia && i >= 0; --i)
            d.leiturasBalanca.Registrar({m_agora.addMSecs(-50 * i), leituras[i < 10], 131.4, i < 10, true});
    }

    // The last half has its three quarters, no message was shown, and its evidence is there exactly
    // when it was switched on.
    bool confere(benchmark::State &state) const
    {
        const QString quartos = m_b.scalar(
            QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio WHERE id_registro_abate = %1 AND banda = 1 AND data_estorno IS NULL").arg(m_registro));
        if (!m_ok || quartos != QLatin1String("3") || m_b.dialogos.mensagens) {
            std::fprintf(stderr, "half %d: %s quarters, %d messages (%s)\n", m_registro, qPrintable(quartos), m_b.dialogos.mensagens,
                         qPrintable(m_b.dialogos.ultima));
            state.SkipWithError("the confirm did not write the half");
            return false;
        }
        const QString evidencias = m_b.scalar(QStringLiteral("SELECT count(*) FROM norva_pec.evidencia_pesagem_carcaca"
                                                             " WHERE id_registro_abate = %1 AND banda = 1 AND leituras_balanca LIKE '[{%'")
                                                  .arg(m_registro));
        if (evidencias != (m_b.detalhe->v_guarda_evidencia_pesagem ? QLatin1String("1") : QLatin1String("0"))) {
            state.SkipWithError("the confirm's evidence is not what the switch says");
            return false;
        }
        return true;
    }

private:
    Bancada &m_b;
    QDateTime m_agora;
    int m_registro = 0;
    bool m_ok = true;
};

void ConfirmaPesagem(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    ConfirmacaoBanda1 confirmacao(b);
    for (auto _ : state) {
        state.PauseTiming();
        confirmacao.prepara(state.range(0) == 1);
        state.ResumeTiming();
        b.detalhe->btnConfirmaClick();
    }
    confirmacao.confere(state);
}
BENCHMARK(ConfirmaPesagem)->ArgName("evidencia")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// What the evidence costs a confirm, measured in pairs: confirms with and without it alternate on the
// same chamber, so the table's growth and the machine's other work weigh on both alike. The counters
// are the medians of each kind and the increase of the one over the other.
void ConfirmaPesagemEvidenciaPareada(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    ConfirmacaoBanda1 confirmacao(b);
    std::vector<double> sem, com;
    long rodada = 0;
    for (auto _ : state) {
        // without, with, with, without, without, with, ...: neither kind always comes first
        const bool evidencia = (rodada++ + 1) / 2 % 2 == 1;
        confirmacao.prepara(evidencia);
        const auto inicio = std::chrono::steady_clock::now();
        b.detalhe->btnConfirmaClick();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(ms / 1000);
        (evidencia ? com : sem).push_back(ms);
    }
    if (!confirmacao.confere(state))
        return;
    const double semMs = mediana(sem), comMs = mediana(com);
    state.counters["sem_evidencia_ms"] = semMs;
    state.counters["com_evidencia_ms"] = comMs;
    state.counters["acrescimo_pct"] = semMs > 0 ? 100 * (comMs - semMs) / semMs : 0;
}
BENCHMARK(ConfirmaPesagemEvidenciaPareada)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);

// The screen's statements, prepared once: the baseline is the best bare libpq does.
bancada::Comando comando(const QStringList &oracle)
{
    return bancada::Comando(oracle.join(u'\n'), true);
}

bool confere(PGresult *r, ExecStatusType esperado)
{
    const bool ok = PQresultStatus(r) == esperado;
    if (!ok)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The same confirm through bare libpq on the screen's connection, its statements prepared: the active rail order, in one
// transaction the pH the server holds, the item's update and the quartering, then the version and
// the items written since, read into one variant per cell. Band 2 halves.
void ConfirmaPesagemLibpqPuro(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    PGconn *c = db::Database::byName(QStringLiteral("Data_Base")).handle();
    const bancada::Comando ordem = comando(InstrucoesPH::OPTendalAtiva());
    const bancada::Comando ph = comando(InstrucoesPH::PHDoServidor());
    const bancada::Comando grava = comando(InstrucoesPH::GravaItem());
    const bancada::Comando quarteio = comando(InstrucoesPH::GravaPesagem());
    const bancada::Comando versao = comando(InstrucoesPH::VersaoItens());
    const bancada::Comando alterados = comando(InstrucoesPH::ItensAlterados());
    const QByteArray abertura = QByteArray::number(b.abertura);
    static int registro = 0;
    QByteArray versaoItens = "0";
    bool ok = true;
    std::vector<std::vector<core::Variant>> linhas;
    for (auto _ : state) {
        state.PauseTiming();
        registro = registro % kCarcacas + 1;
        if (registro == 1)
            b.esvaziaBanda(2);
        const QByteArray reg = QByteArray::number(registro);
        const QByteArray item = b.scalar(QStringLiteral("SELECT id_hist_abertura_camara_item FROM norva_pec.historico_abertura_camara_item"
                                                        " WHERE id_registro_abate = %1 AND banda = 2").arg(registro)).toLatin1();
        const QByteArray liquido = QByteArray::number(120.0 + registro % 30, 'f', 3);
        state.ResumeTiming();
        auto valor = [&](const QString &nome) -> QByteArray {
            const QString n = nome.toLower();
            if (n == QLatin1String("id_linha_producao"))
                return "3";
            if (n == QLatin1String("id_registro_abate"))
                return reg;
            if (n == QLatin1String("banda"))
                return "2";
            if (n == QLatin1String("id_hist_abertura_camara_item") || n == QLatin1String("old_id_hist_abertura_camara_item"))
                return item;
            if (n == QLatin1String("peso_liquido"))
                return liquido;
            if (n == QLatin1String("peso_bruto"))
                return QByteArray::number(liquido.toDouble() + 2.5, 'f', 3);
            if (n == QLatin1String("tara"))
                return "2.500";
            if (n == QLatin1String("id_tabela_pcp_tendal"))
                return "10";
            if (n == QLatin1String("tipo_pesagem"))
                return "B";
            if (n == QLatin1String("nome_terminal"))
                return "ESTACAOPESO01";
            if (n == QLatin1String("usuario_pesagem"))
                return "NORVA";
            if (n == QLatin1String("id_historico_abertura_camara"))
                return abertura;
            if (n == QLatin1String("versao_itens"))
                return versaoItens;
            return QByteArray();
        };
        ok = ok && confere(ordem.exec(c, valor), PGRES_TUPLES_OK);
        ok = ok && confere(PQexec(c, "BEGIN"), PGRES_COMMAND_OK);
        ok = ok && confere(ph.exec(c, valor), PGRES_TUPLES_OK);
        ok = ok && confere(grava.exec(c, valor), PGRES_COMMAND_OK);
        ok = ok && confere(quarteio.exec(c, valor), PGRES_TUPLES_OK);
        ok = ok && confere(PQexec(c, "COMMIT"), PGRES_COMMAND_OK);
        PGresult *r = versao.exec(c, valor);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            versaoItens = PQgetvalue(r, 0, 0);
        PQclear(r);
        r = alterados.exec(c, valor);
        ok = ok && PQresultStatus(r) == PGRES_TUPLES_OK;
        bancada::lerLinhas(r, linhas);
        PQclear(r);
        benchmark::DoNotOptimize(linhas.data());
    }
    if (!ok || b.scalar(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio WHERE id_registro_abate = %1 AND banda = 2 AND data_estorno IS NULL")
                            .arg(registro)) != QLatin1String("3"))
        state.SkipWithError("the bare statements failed");
}
BENCHMARK(ConfirmaPesagemLibpqPuro)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bancada::principal(argc, argv, g_bancada);
}
