// Second copies of the classification labels from the pH entry detail: ten ticked halves, a new-style
// layout, the current printer ("TSPRN"). Timed from the OK of the label dialog to the last label
// received by the printer sink, with the confirmation pause as shipped (what the inspector waits) and
// without it (the work itself), and the longest stall of the user-interface thread meanwhile. Needs
// the private cluster and print system of scripts/test (NORVA_PG* variables, CUPS_SERVER,
// NORVA_CUPS_FILA, NORVA_SINK_SAIDA):
//   source scripts/lib/pg.sh; source scripts/lib/cups.sh
//   pg_cluster_start /tmp/bench-pg; pg_load_template norva_template; cups_start /tmp/bench-cups build
//   build/bench/bench_segunda_via --benchmark_repetitions=3
#include "bench/BancadaPesagem.h"
#include "bench/Principal.h"
#include "framework/U_MensagemPadrao.h"
#include "framework/U_VerificaSenha.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "ph/U_MensagemEtiqueta.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// INSPETOR, the cluster's second login, may print second copies; the classification label is a
// new-style layout keyed by the carcass weighing, one row per band and piece of the carcass.
const char *const kEtiquetas = R"SQL(
INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (900, 900, 'INSPETORA DE QUALIDADE');
INSERT INTO norva_rh.funcionario (id_entidade, codigo_empresa, username, permite_impressao_2_via)
    VALUES (900, 1, 'INSPETOR', 1);
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, layout_etiqueta, ativo) VALUES
    (100, 'CLASSIFICACAO ZPL',
     'SELECT R.SEQUENCIA_ABATE, B.BANDA, O.ORIGEM FROM NORVA_PEC.REGISTRO_ABATE R,'
     ' (SELECT 1 BANDA FROM DUAL UNION ALL SELECT 2 FROM DUAL) B,'
     ' (SELECT 1 ORIGEM FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL) O'
     ' WHERE R.ID_CARCACA_PESAGEM = :ID_CARCACA_PESAGEM AND R.DATA_ABATE = :DATA_ABATE ORDER BY B.BANDA, O.ORIGEM',
     1, '^XA^FD<<SEQUENCIA_ABATE>>-<<BANDA>>-<<ORIGEM>>^FS^XZ', 1);
UPDATE norva_pec.parametros SET layout_etiqueta_classificacao = 100, quantidade_etiquetas = 1,
    local_imp_etq_rastreabilidade = 1;
)SQL";

constexpr int kMeias = 10;

// The ticked halves: carcasses spread over the chamber, bands alternating.
int registroDa(int i) { return 97 * (i + 1); }
int bandaDa(int i) { return 1 + i % 2; }

std::uintmax_t tamanhoSink()
{
    std::error_code erro;
    const auto n = std::filesystem::file_size(qEnvironmentVariable("NORVA_SINK_SAIDA").toStdString(), erro);
    return erro ? 0 : n;
}

struct Bancada : bancadapesagem::Bancada
{
    Bancada()
        : bancadapesagem::Bancada(QString::fromUtf8(kEtiquetas))
    {
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            falha = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        };
    }
    ~Bancada()
    {
        ui::TApplication::instance().OnException = nullptr;
        TGeraEtiquetaTesteira::AoTerminar = nullptr;
        TGeraEtiquetaTesteira::PausaConfirmacaoMs = 800;
    }

    // Only the benchmark's halves ticked, in the grid's "..." column.
    bool marcaMeias()
    {
        TF_DigitacaoPHDetalhe &d = *detalhe;
        d.btnDesmarcarTodosClick();
        ui::QueryModel *modelo = d.cxGrid1DBTableView1->gridModel();
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        for (int i = 0; i < kMeias; ++i) {
            if (!itens.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(registroDa(i)), core::Variant(bandaDa(i))}))
                return false;
            const QModelIndex celula = modelo->index(itens.recNo() - 1, modelo->columnOfField(QStringLiteral("SELECIONADO")));
            if (!modelo->setData(celula, Qt::Checked, Qt::CheckStateRole))
                return false;
        }
        return true;
    }

    // What the sink must receive: each ticked half's whole carcass, every band and piece (the dialog's
    // defaults), one line per label; the runs take the print lock in any order.
    static QByteArrayList esperado()
    {
        QByteArrayList linhas;
        for (int i = 0; i < kMeias; ++i)
            for (int banda = 1; banda <= 2; ++banda)
                for (int origem = 1; origem <= 3; ++origem)
                    linhas << QStringLiteral("^XA^FD%1-%2-%3^FS^XZ").arg(registroDa(i)).arg(banda).arg(origem).toLatin1();
        std::sort(linhas.begin(), linhas.end());
        return linhas;
    }

    // The dialogs of F3 answered as the inspector does: INSPETOR's login, "TSPRN" and "&OK" (the clock
    // starts here), then the success message; anything else is the run's failure.
    void respondeDialogos(qint64 &ok, qint64 &ultimaBatida, const QElapsedTimer &relogio)
    {
        dialogos.modal = [&, this](QDialog *d) {
            const QString nome = d->objectName();
            if (nome == QLatin1String("F_VerificaSenha")) {
                auto *v = static_cast<TF_VerificaSenha *>(d);
                v->show();
                v->Usuario->setText(QStringLiteral("INSPETOR"));
                QTest::keyClicks(v->Senha, testsupport::ClusterSettings::get().appPassword);
                QTest::keyClick(v->Senha, Qt::Key_Return);
                if (!v->Conectou)
                    falha = QStringLiteral("INSPETOR's login failed");
                return v->modalResult();
            }
            if (nome == QLatin1String("F_MensagemEtiqueta")) {
                auto *m = static_cast<TF_MensagemEtiqueta *>(d);
                m->show();
                m->ComboBox1->setCurrentIndex(m->ComboBox1->findText(QStringLiteral("TSPRN")));
                ok = relogio.nsecsElapsed();
                ultimaBatida = ok;
                QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
                return m->modalResult();
            }
            const QString texto = nome == QLatin1String("F_MensagemPadrao") ? static_cast<TF_MensagemPadrao *>(d)->lblMsg->text() : nome;
            if (texto != QLatin1String("Etiqueta Gerada com Sucesso!"))
                falha = QStringLiteral("a message was shown: ") + texto;
            return int(ui::mrOk);
        };
    }

    QString falha;
};

std::unique_ptr<Bancada> g_bancada;

// One second copy of the ten halves: F3 on the detail, answered, on a real event loop (as the
// screen's) with a timer every 5 ms; returns whether every label reached the sink.
bool segundaVia(Bancada &b, double &segundos, double &maiorParadaMs)
{
    const QByteArrayList esperado = Bancada::esperado();
    qsizetype bytes = 0;
    for (const QByteArray &l : esperado)
        bytes += l.size() + 2;
    const std::uintmax_t inicio = tamanhoSink();
    b.falha.clear();

    QEventLoop laco;
    QElapsedTimer relogio;
    relogio.start();
    qint64 ok = -1, ultimaBatida = 0, chegou = -1, maiorParada = 0;
    int execucoes = 0;
    TGeraEtiquetaTesteira::AoTerminar = [&](const TEtiqueta &) { ++execucoes; };
    b.respondeDialogos(ok, ultimaBatida, relogio);

    QTimer batida;
    batida.setTimerType(Qt::PreciseTimer);
    batida.setInterval(5);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        const qint64 agora = relogio.nsecsElapsed();
        if (ok >= 0) {
            maiorParada = std::max(maiorParada, agora - ultimaBatida);
            ultimaBatida = agora;
        }
    });
    // The sink is watched more often than the beat, so that the figure is not rounded up to 5 ms; the
    // loop ends once the labels are in and every run has ended.
    QTimer sonda;
    sonda.setTimerType(Qt::PreciseTimer);
    sonda.setInterval(1);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (ok >= 0 && chegou < 0 && tamanhoSink() >= inicio + std::uintmax_t(bytes))
            chegou = relogio.nsecsElapsed();
        if ((chegou >= 0 && execucoes == kMeias) || !b.falha.isEmpty())
            laco.quit();
    });
    QTimer::singleShot(120000, &laco, [&] {
        if (b.falha.isEmpty())
            b.falha = QStringLiteral("the labels did not all arrive in two minutes");
        laco.quit();
    });
    QTimer::singleShot(0, b.detalhe.get(), [&] {
        QTest::keyClick(b.detalhe.get(), Qt::Key_F3);
        if (ok < 0 && b.falha.isEmpty())
            b.falha = QStringLiteral("the label dialog was not answered");
    });
    batida.start();
    sonda.start();
    laco.exec();
    batida.stop();
    sonda.stop();
    b.dialogos.modal = nullptr;
    TGeraEtiquetaTesteira::AoTerminar = nullptr;
    if (!b.falha.isEmpty() || b.dialogos.mensagens)
        return false;

    QFile sink(qEnvironmentVariable("NORVA_SINK_SAIDA"));
    if (!sink.open(QIODevice::ReadOnly) || !sink.seek(qint64(inicio)))
        return false;
    QByteArrayList recebido = sink.readAll().split('\n');
    if (!recebido.isEmpty() && recebido.last().isEmpty())
        recebido.removeLast();
    for (QByteArray &l : recebido)
        l = l.trimmed();
    std::sort(recebido.begin(), recebido.end());
    if (recebido != esperado) {
        b.falha = QStringLiteral("the sink received other labels than the ten halves'");
        return false;
    }
    segundos = double(chegou - ok) / 1e9;
    maiorParadaMs = std::max(maiorParadaMs, double(maiorParada) / 1e6);
    return true;
}

// From the OK of the label dialog to the last label at the printer, the confirmation pause being
// `pausaMs` after each half's label.
void SegundaVia(benchmark::State &state, int pausaMs)
{
    Bancada &b = *g_bancada;
    TGeraEtiquetaTesteira::PausaConfirmacaoMs = pausaMs;
    double maiorParadaMs = 0;
    for (auto _ : state) {
        const bool marcou = b.marcaMeias();
        double segundos = 0;
        if (!marcou || !segundaVia(b, segundos, maiorParadaMs)) {
            if (!marcou)
                b.falha = QStringLiteral("the halves could not be ticked");
            state.SkipWithError(qPrintable(b.dialogos.mensagens ? QStringLiteral("a message was shown: ") + b.dialogos.ultima : b.falha));
            break;
        }
        state.SetIterationTime(segundos);
    }
    TGeraEtiquetaTesteira::PausaConfirmacaoMs = 800;
    state.counters["maior_parada_ms"] = maiorParadaMs;
}
BENCHMARK_CAPTURE(SegundaVia, PausaDeConfirmacao, 800)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(SegundaVia, SemPausa, 0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("NORVA_SINK_SAIDA")) {
        std::fprintf(stderr, "No private print system: source scripts/lib/cups.sh and cups_start first.\n");
        return 1;
    }
    return bancada::principal(argc, argv, g_bancada);
}
