#pragma once

#include "labels/Etiqueta.h"
#include "labels/U_EtiquetaZPL.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class TExecucaoEtiquetas;

namespace db {
class Database;
class Query;
}

// The platform's critical section padded to 128 bytes, so that two of them never share a cache line.
class TFixCriticalSection
{
public:
    void Acquire() { m_secao.lock(); }
    void Release() { m_secao.unlock(); }

private:
    std::mutex m_secao;
    [[maybe_unused]] char FDummy[128 - sizeof(std::mutex)] = {};
};

// The one print lock: a run that does not use the spooler holds it from before its first label to
// after its last, so that labels sent straight to a port never interleave. Made when the library is
// loaded, before any entry point runs.
extern TFixCriticalSection SecaoImpressao;

// The parameters a request gives a new-style layout's query (`sqlLayout`, the layout's own text), as a
// run prints it: the station's and the request's values of the names the text holds, then the
// request's additional parameters. `dataBaseName` is the connection the text is read on.
TParametrosEtiquetaList ParametrosNovoLayout(const TEtiqueta &etiqueta, const QString &sqlLayout, const QString &dataBaseName,
                                             int quantidadeEtiquetasInternas);

// The label generation thread: `CriarEtq` starts it with a copy of the request; it generates
// `qtdEtiquetas` labels one after the other (box number, validation, production lot, slaughter-lot
// shares, shelf, second copies, printing), shows progress and problems on the caller's controls and
// in message boxes, and frees itself when it ends.
//
// The thread has a database connection of its own, opened with the data module's login, role and
// session settings, and it takes over the per-session rows (the IN lists) of the screen that started
// it: it sees what that screen committed before the run, and the screen's queries reopened by the
// user-interface steps see what the thread wrote. The system's routines that name "Data_Base" run on
// the thread's connection while the thread runs them.
class TGeraEtiquetaTesteira : public QThread
{
    Q_OBJECT
public:
    // Starts a run; call it on the user-interface thread. The returned object frees itself when the
    // run has ended: do not keep it. `etiquetaInterna`: an internal-label run (one label carrying the
    // count of internal labels asked for).
    static TGeraEtiquetaTesteira *CriarEtq(const TEtiqueta &etiqueta, bool etiquetaInterna);
    // The same, as one request of a screen's run, which is told of each label and of the end.
    static TGeraEtiquetaTesteira *CriarEtq(const TEtiqueta &etiqueta, bool etiquetaInterna, TExecucaoEtiquetas *execucao);
    // The run stops telling `execucao`'s run (it is going away).
    static void DesligaExecucao(TGeraEtiquetaTesteira *execucao);

    // Every label thread of the library, for its end (user-interface thread only): how many run, the
    // labels asked for, printed and not printed since the library was loaded, those still to come,
    // the labels ended (printed or not) so far, and a termination asked of every run.
    static int EmExecucao();
    // Of the threads that run now: the labels they were asked for and those they printed.
    static int EtiquetasPedidasEmExecucao();
    static int EtiquetasImpressasEmExecucao();
    static int EtiquetasImpressas();
    static int EtiquetasPendentes();
    static int EtiquetasTerminadas();
    static void TerminaTodas();
    // How long a wait for label threads goes on without any label ending (a printer that does not
    // answer) before it gives up; the tests set less.
    static std::atomic<int> EsperaSemAndamentoMs;

    // Asks the run to stop before its next label; the label under way is finished first.
    void Terminate() { requestInterruption(); }
    bool Terminated() const { return isInterruptionRequested(); }
    bool processoTerminado() const { return FprocessoTerminado; }

    // How long the confirmation panel shows after each label (800 ms, as the label stations expect);
    // the benchmarks set 0 to time the label work alone.
    static std::atomic<int> PausaConfirmacaoMs;

    // Told on the user-interface thread when a run has ended (also after a failure), with its request
    // as the thread left it; for screens and tests that wait for a run.
    static std::function<void(const TEtiqueta &etiqueta)> AoTerminar;

protected:
    void run() override { Execute(); }

private:
    TGeraEtiquetaTesteira(const TEtiqueta &etiqueta, bool etiquetaInterna);
    ~TGeraEtiquetaTesteira() override;

    void Execute();
    void InicializaProcesso();
    void ExecutaEtiquetas();
    void GravaSegundaVia(int segundaVia);
    void AtualizaTela(bool impressa);

    // Box numbering and production data.
    QString GeraNumeroCaixa();
    void GravaLoteEntrada();
    void ReprocessaLoteAnterior();
    void GravaProducaoAutomatica();
    void GravaLoteAbate();
    bool GravaPrateleira();
    void CancelaImpressao(const QString &motivo);
    // A lot or slaughter-lot failure: "Problemas ao gerar Etiqueta Testeira! " and the error shown, the
    // label undone with the reason's code and that text, and the run ended.
    [[noreturn]] void DesisteDaEtiqueta(const std::exception &erro, const QString &codigo);
    void MarcaImpressaoRegistroAbate(const TEtiqueta &etiqueta);

    // Validation of the request against the production data.
    void ValidaEtiqueta();

    // Layouts: one label of the primary or the secondary layout.
    bool ImprimeLayout(bool secundaria);
    bool ImprimeNovoLayout(db::Query &layout, double idLayout);
    bool ImprimeLayoutAntigo(db::Query &layout, double idLayout);
    void BindParametrosAntigos(db::Query &dados);

    // The user-interface steps: run on the user-interface thread (where this object lives) while this
    // thread waits; `ExecutaPassos` runs the waiting steps there.
    void Synchronize(const std::function<void()> &passo);
    Q_INVOKABLE void ExecutaPassos();
    void IniciaStatus();
    void IniciaBarraProgressao();
    void AvancaBarraProgressao();
    void AtualizaStatusImpressas();
    void AtualizaRastreabilidade();
    void AtualizaResumo();
    void AtualizaPallet();
    void AtualizaSaldoProducao();
    void MostraConfirmaPesagem();
    void OcultaConfirmaPesagem();
    void MostraMensagem();
    // A message of a step: its text, font size and the error sound, shown and waited for.
    void Mensagem(const QString &texto, int tamanhoFonte);

    // Opens the thread's own connection and takes over its screen's session.
    void ConectaBanco();
    // Takes the screen's session with the ticket held, or with one the screen gives when that one is
    // refused; each time the connection is made, the first time and after a loss. Raises when the
    // session cannot be taken, and from then on.
    void AdotaSessao();
    bool ApresentaFicha(const QString &ficha);
    // One layout of the current label; a label that nothing of went out before the connection was lost
    // and made again is printed once more, on the session taken back.
    bool ImprimeLayoutRetomando(bool secundaria);
    // What was printed and what was not, for a run that stops.
    QString ResumoEtiquetas() const;

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;

protected:
    TEtiqueta etiqueta;
    QString dataBaseNameThread;
    bool FprocessoTerminado = false;

private:
    // Taken from the data module on the user-interface thread when the run is created.
    QStringList m_parametrosBanco;
    QString m_conexao;  // the screen connection's libpq string, its password included: memory only
    std::function<void(db::Database &)> m_aoConectar;
    QString m_fichaSessao;
    QString m_sessaoTela;       // the key of the screen's session when the run was asked for
    bool m_sessaoPerdida = false;  // that session could not be taken again
    int m_enviadasNaEtiqueta = 0;  // label texts of the current layout sent to the printer
    QList<int> m_impressas;        // the numbers of the labels printed
    // User-interface thread only: the screen's run this request belongs to, and the labels told.
    TExecucaoEtiquetas *m_execucao = nullptr;
    int m_pedidas = 0;
    int m_contadas = 0;
    int m_impressasTela = 0;
    std::unique_ptr<db::Database> m_banco;

    // The steps waiting for the user-interface thread, and the word that one has been run.
    struct Passo
    {
        const std::function<void()> *passo;
        std::exception_ptr erro;
        bool feito;
    };
    std::mutex m_passosTrava;
    std::condition_variable m_passoFeito;
    std::deque<Passo *> m_passos;
};
