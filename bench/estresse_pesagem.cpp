// The connection killed inside the confirm of a weighing, again and again, and what the server holds
// afterwards: a half is weighed whole (its weights and three quarters) or not at all, and what the
// screen told the inspector matches. Half the rounds hold the quarters' table so that the server
// backend is terminated while the quartering waits on it; the others terminate it at a random moment
// of the confirm. Needs the private cluster of scripts/test (NORVA_PG* variables):
//   build/bench/estresse_pesagem [ROUNDS]      (100 when not given)
// Prints the counts and exits non-zero when any half is half-written or reported wrongly.
#include "bench/BancadaPesagem.h"

#include <QApplication>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Terminates the screen's backend: when `espera` is set, once it waits on a lock inside the
// quartering; otherwise after `atraso` microseconds, whatever it is doing then.
void carrasco(const testsupport::TestDatabase &server, bool espera, int atraso, std::atomic<bool> &pronto,
              std::atomic<bool> &feito)
{
    std::unique_ptr<PGconn, testsupport::PgConnCloser> su(server.connectAsSuperuser());
    pronto = true;
    const char *alvo = espera ? "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                " AND query ILIKE '%gera_quarteio%'"
                              : "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name <> 'norva-estresse'"
                                " AND usename <> current_user AND backend_type = 'client backend' AND datname = current_database()";
    if (!espera)
        std::this_thread::sleep_for(std::chrono::microseconds(atraso));
    for (int i = 0; i < 500 && !feito; ++i) {
        PGresult *r = PQexec(su.get(), alvo);
        feito = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) >= 1;
        PQclear(r);
        if (!feito)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = argc > 1 ? std::atoi(argv[1]) : 100;
    bancadapesagem::Bancada b;
    b.dialogos.esperadas = true;
    TF_DigitacaoPHDetalhe &d = *b.detalhe;
    QRandomGenerator sorteio(20261215);

    int pelaMetade = 0, ditoErrado = 0, falhas = 0, gravadas = 0, naoPreparadas = 0, foraDaTransacao = 0;
    for (int i = 0; i < rodadas; ++i) {
        const int registro = 1 + i % bancadapesagem::kCarcacas;
        const int banda = 1 + (i / bancadapesagem::kCarcacas) % 2;
        // After a kill the screen's connection is made again at its next statement.
        try {
            d.AtualizarItens();
        } catch (...) {
        }
        if (!b.prepara(registro, banda, 100.0 + i % 50)) {
            ++naoPreparadas;
            continue;
        }
        const bool espera = i % 2 == 0;
        std::unique_ptr<PGconn, testsupport::PgConnCloser> bloqueio;
        if (espera) {
            bloqueio.reset(b.server.connectAsSuperuser());
            PQclear(PQexec(bloqueio.get(), "BEGIN; LOCK TABLE norva_pcp.quarteio IN ACCESS EXCLUSIVE MODE"));
        }
        std::atomic<bool> pronto{false}, feito{false};
        const int mensagensAntes = b.dialogos.mensagens;
        std::thread t(carrasco, std::cref(b.server), espera, int(sorteio.bounded(4000)), std::ref(pronto), std::ref(feito));
        // The confirm starts once the killer holds its connection, so that its delay counts from here.
        while (!pronto)
            std::this_thread::yield();
        // What leaves the confirm goes to the application's error dialog: the inspector sees it too.
        QString erroDaAplicacao;
        try {
            d.btnConfirmaClick();
        } catch (const std::exception &e) {
            erroDaAplicacao = QString::fromUtf8(e.what());
        }
        if (bloqueio)
            PQclear(PQexec(bloqueio.get(), "ROLLBACK"));
        t.join();
        const bool erroNaTela = !erroDaAplicacao.isEmpty()
                                || (b.dialogos.mensagens > mensagensAntes
                                    && b.dialogos.ultima.startsWith(QStringLiteral("Erro ao Executar a pesagem : ")));
        foraDaTransacao += erroDaAplicacao.isEmpty() ? 0 : 1;
        const QString estado = b.scalar(QStringLiteral(
            "SELECT (i.peso_liquido IS NOT NULL) || '/' || (SELECT count(*) FROM norva_pcp.quarteio q"
            " WHERE q.id_registro_abate = i.id_registro_abate AND q.banda = i.banda AND q.data_estorno IS NULL)"
            " || '/' || (SELECT count(*) FROM norva_pcp.lote_entrada l WHERE l.id_registro_abate = i.id_registro_abate"
            " AND l.banda = i.banda AND l.cancelado = 0)"
            "  FROM norva_pec.historico_abertura_camara_item i WHERE i.id_registro_abate = %1 AND i.banda = %2")
                                                   .arg(registro)
                                                   .arg(banda));
        const bool inteira = estado == QLatin1String("true/3/3");
        const bool nada = estado == QLatin1String("false/0/0");
        if (!inteira && !nada) {
            ++pelaMetade;
            std::fprintf(stderr, "round %d, half %d/%d: %s on the server\n", i, registro, banda, qPrintable(estado));
        }
        // The screen says the weighing failed exactly when nothing of it is on the server.
        if (erroNaTela != nada) {
            ++ditoErrado;
            std::fprintf(stderr, "round %d, half %d/%d: %s on the server, the screen said \"%s\"\n", i, registro, banda,
                         qPrintable(estado), !erroDaAplicacao.isEmpty() ? qPrintable(erroDaAplicacao)
                         : erroNaTela              ? qPrintable(b.dialogos.ultima)
                                                   : "nothing");
        }
        falhas += nada ? 1 : 0;
        gravadas += inteira ? 1 : 0;
    }
    std::printf("%d rounds: %d weighings killed and left out whole (%d of them before the transaction, told by the error "
                "dialog), %d written whole (the kill came after the commit), %d half-written, %d told wrongly on the screen, "
                "%d halves not found\n",
                rodadas, falhas, foraDaTransacao, gravadas, pelaMetade, ditoErrado, naoPreparadas);
    return pelaMetade == 0 && ditoErrado == 0 && naoPreparadas == 0 ? 0 : 1;
}
