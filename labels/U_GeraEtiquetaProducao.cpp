#include "U_GeraEtiquetaProducao.h"

#include "framework/U_MensagemPadrao.h"
#include "labels/ExecucaoEtiquetas.h"
#include "labels/ValidacaoEtiqueta.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

#include <exception>

// Shared by every run in the process; Execute holds it when printing goes straight to a port, so
// that two requests cannot mix their output there.
TFixCriticalSection SecaoImpressao;

std::function<void(const TEtiqueta &)> TGeraEtiquetaTesteira::AoTerminar;
std::atomic<int> TGeraEtiquetaTesteira::PausaConfirmacaoMs{800};
std::atomic<int> TGeraEtiquetaTesteira::EsperaSemAndamentoMs{30000};

namespace {

// The label threads of the library and their labels; touched on the user-interface thread only.
struct Execucoes
{
    QList<TGeraEtiquetaTesteira *> threads;
    int pedidas = 0;
    int impressas = 0;
    int naoImpressas = 0;
    int terminadas = 0;
};
Execucoes &execucoes()
{
    static Execucoes e;
    return e;
}

const QString kDataBase = QStringLiteral("Data_Base");

QString SessaoPerdida()
{
    return QStringLiteral("A sessão da tela que pediu as etiquetas não pôde ser retomada depois que a conexão caiu.");
}

// Label numbers as runs: "1 a 3, 5".
QString Faixas(const QList<int> &numeros)
{
    QStringList partes;
    for (qsizetype i = 0; i < numeros.size();) {
        qsizetype j = i;
        while (j + 1 < numeros.size() && numeros[j + 1] == numeros[j] + 1)
            ++j;
        partes << (j == i ? QString::number(numeros[i]) : QStringLiteral("%1 a %2").arg(numeros[i]).arg(numeros[j]));
        i = j + 1;
    }
    return partes.join(QStringLiteral(", "));
}

// Runs `passo` and ignores what it raises: a refresh of the caller's controls that fails does not
// stop the labels.
void ignorandoErros(const char *oQue, const std::function<void()> &passo)
{
    try {
        passo();
    } catch (...) {
        core::logIgnoredError(oQue);
    }
}

} // namespace

TGeraEtiquetaTesteira *TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &etiqueta, bool etiquetaInterna)
{
    return CriarEtq(etiqueta, etiquetaInterna, nullptr);
}

TGeraEtiquetaTesteira *TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &etiqueta, bool etiquetaInterna, TExecucaoEtiquetas *execucao)
{
    auto *thread = new TGeraEtiquetaTesteira(etiqueta, etiquetaInterna);
    thread->m_execucao = execucao;
    thread->m_pedidas = std::max(thread->etiqueta.qtdEtiquetas, 1);
    execucoes().threads << thread;
    execucoes().pedidas += thread->m_pedidas;
    // The thread frees itself when it ends; whoever waits for the run is told first.
    connect(thread, &QThread::finished, thread, [thread] {
        // Everything the thread wrote is seen from here: it released this lock last (the end of the
        // run reaches this thread through Qt's queue, which race checkers do not see).
        { const std::lock_guard<std::mutex> trava(thread->m_passosTrava); }
        // The labels the run did not get to (cancelled, or stopped by a failure) are not printed.
        const int naoAlcancadas = std::max(thread->m_pedidas - thread->m_contadas, 0);
        execucoes().threads.removeOne(thread);
        execucoes().naoImpressas += naoAlcancadas;
        ++execucoes().terminadas;
        if (AoTerminar)
            AoTerminar(thread->etiqueta);
        thread->deleteLater();
        if (TExecucaoEtiquetas *execucao = std::exchange(thread->m_execucao, nullptr))
            execucao->ExecucaoTerminada(thread, naoAlcancadas);
    });
    thread->start();
    return thread;
}

void TGeraEtiquetaTesteira::DesligaExecucao(TGeraEtiquetaTesteira *execucao)
{
    execucao->m_execucao = nullptr;
}

int TGeraEtiquetaTesteira::EmExecucao()
{
    return int(execucoes().threads.size());
}

int TGeraEtiquetaTesteira::EtiquetasPedidasEmExecucao()
{
    int n = 0;
    for (const TGeraEtiquetaTesteira *thread : execucoes().threads)
        n += thread->m_pedidas;
    return n;
}

int TGeraEtiquetaTesteira::EtiquetasImpressasEmExecucao()
{
    int n = 0;
    for (const TGeraEtiquetaTesteira *thread : execucoes().threads)
        n += thread->m_impressasTela;
    return n;
}

int TGeraEtiquetaTesteira::EtiquetasImpressas()
{
    return execucoes().impressas;
}

int TGeraEtiquetaTesteira::EtiquetasPendentes()
{
    const Execucoes &e = execucoes();
    return e.pedidas - e.impressas - e.naoImpressas;
}

int TGeraEtiquetaTesteira::EtiquetasTerminadas()
{
    return execucoes().terminadas;
}

void TGeraEtiquetaTesteira::TerminaTodas()
{
    for (TGeraEtiquetaTesteira *thread : execucoes().threads)
        thread->Terminate();
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta &request, bool etiquetaInterna)
    : etiqueta(request)
{
    if (etiquetaInterna) {
        etiqueta.etiquetaInterna = true;
        quantidadeEtiquetasInternas = etiqueta.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
    dataBaseNameThread = etiqueta.dataBaseName.trimmed().isEmpty() ? QStringLiteral("data_base") : etiqueta.dataBaseName.trimmed();

    // What the thread's own connection needs from the screen's, taken here on the user-interface
    // thread: the login and its session settings, and a ticket to the screen's per-session rows.
    db::Database &tela = db::Database::byName(dataBaseNameThread);
    m_parametrosBanco = tela.params;
    // The screen's own login: a host that lent its connection gave the library no password.
    m_conexao = tela.connectionString();
    m_aoConectar = tela.afterConnect;
    db::Query ficha(dataBaseNameThread);
    ficha.setSql(QStringLiteral("SELECT NORVA.FICHA_SESSAO() FICHA, NORVA.ID_SESSAO() SESSAO FROM DUAL"));
    ficha.open();
    m_fichaSessao = ficha.fieldByName(QStringLiteral("FICHA")).asString();
    m_sessaoTela = ficha.fieldByName(QStringLiteral("SESSAO")).asString();
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira()
{
    // The thread works on this object's members, so they must not be destroyed until it has ended.
    wait();
}

void TGeraEtiquetaTesteira::ConectaBanco()
{
    m_banco->params = m_parametrosBanco;
    m_banco->setConnectionString(m_conexao);
    // A connection made again after a loss has forgotten the session it took: it takes it again
    // before the statement that found the loss fails.
    m_banco->afterConnect = [this](db::Database &banco) {
        if (m_aoConectar)
            m_aoConectar(banco);
        AdotaSessao();
    };
    m_banco->open();
}

void TGeraEtiquetaTesteira::AdotaSessao()
{
    if (m_sessaoPerdida)
        throw core::Exception(SessaoPerdida());
    if (!ApresentaFicha(m_fichaSessao)) {
        // The ticket held is refused (too old): the screen gives another, while its session is still
        // the one the run was asked in (its IN lists are that session's).
        QString ficha;
        QString sessao;
        Synchronize([&] {
            ignorandoErros("Asking the screen for a ticket to its session", [&] {
                db::Query q(dataBaseNameThread);
                q.setSql(QStringLiteral("SELECT NORVA.FICHA_SESSAO() FICHA, NORVA.ID_SESSAO() SESSAO FROM DUAL"));
                q.open();
                ficha = q.fieldByName(QStringLiteral("FICHA")).asString();
                sessao = q.fieldByName(QStringLiteral("SESSAO")).asString();
            });
        });
        if (ficha.isEmpty() || sessao != m_sessaoTela || !ApresentaFicha(ficha)) {
            m_sessaoPerdida = true;
            throw core::Exception(SessaoPerdida());
        }
    }
    // A ticket of the session taken, for the next time the connection is made again.
    db::Query q(dataBaseNameThread);
    q.setSql(QStringLiteral("SELECT NORVA.FICHA_SESSAO() FICHA FROM DUAL"));
    q.open();
    m_fichaSessao = q.fieldByName(QStringLiteral("FICHA")).asString();
}

bool TGeraEtiquetaTesteira::ApresentaFicha(const QString &ficha)
{
    try {
        db::Query adota(dataBaseNameThread);
        adota.setSql(QStringLiteral("SELECT NORVA.ADOTA_SESSAO(:FICHA) FROM DUAL"));
        adota.paramByName(QStringLiteral("FICHA")).setAsString(ficha);
        adota.open();
        return true;
    } catch (const db::EDatabaseError &e) {
        if (e.connectionLost())
            throw;
        return false;
    }
}

bool TGeraEtiquetaTesteira::ImprimeLayoutRetomando(bool secundaria)
{
    for (int tentativa = 0;; ++tentativa) {
        if (m_sessaoPerdida)
            throw core::Exception(SessaoPerdida());
        m_enviadasNaEtiqueta = 0;
        try {
            return ImprimeLayout(secundaria);
        } catch (const db::EConnectionLost &e) {
            // Made again and the session taken back before this was raised, with nothing of the label
            // sent: it is printed now. Otherwise the run stops and says what was printed.
            if (!e.restored() || m_sessaoPerdida || m_enviadasNaEtiqueta > 0 || tentativa > 0)
                throw;
        }
    }
}

QString TGeraEtiquetaTesteira::ResumoEtiquetas() const
{
    const int total = std::max(etiqueta.qtdEtiquetas, 1);
    QList<int> naoImpressas;
    for (int i = 1; i <= total; ++i)
        if (!m_impressas.contains(i))
            naoImpressas << i;
    QString texto = QStringLiteral("Etiquetas impressas: ") + (m_impressas.isEmpty() ? QStringLiteral("nenhuma") : Faixas(m_impressas))
                    + QStringLiteral(" de ") + QString::number(total) + u'.';
    if (!naoImpressas.isEmpty())
        texto += QStringLiteral(" Não impressas: ") + Faixas(naoImpressas) + u'.';
    return texto;
}

void TGeraEtiquetaTesteira::Execute()
{
    const bool trava = !etiqueta.usaSpoolImpressora;
    if (trava)
        SecaoImpressao.Acquire();
    {
        // The thread's connection answers to the names its queries and the shared routines use.
        m_banco = std::make_unique<db::Database>();
        const db::ThreadAlias comoBanco(kDataBase, *m_banco);
        const db::ThreadAlias comoBancoThread(dataBaseNameThread, *m_banco);
        try {
            // A run cancelled while it waited for the print lock ends before its first label.
            if (!Terminated()) {
                ConectaBanco();
                InicializaProcesso();
                ExecutaEtiquetas();
            }
        } catch (const core::EAbort &) {
            // A step that showed its own message ends the run.
        } catch (const std::exception &e) {
            // Any other failure (the connection, a query) ends the run too, and says so: its labels were
            // not printed.
            const QString texto = QStringLiteral("Problemas ao gerar Etiqueta Testeira! ") + QLatin1Char('\r') + QString::fromUtf8(e.what())
                                  + QLatin1Char('\r') + ResumoEtiquetas();
            ignorandoErros("Showing a failed label run", [&] { Mensagem(texto, 12); });
        } catch (...) {
            core::logIgnoredError("A label run that failed");
        }
        ignorandoErros("Closing the label thread's connection", [this] { m_banco.reset(); });
    }
    FprocessoTerminado = true;
    if (trava)
        SecaoImpressao.Release();
    const std::lock_guard<std::mutex> fim(m_passosTrava);
}

void TGeraEtiquetaTesteira::InicializaProcesso()
{
    FprocessoTerminado = false;
    etiqueta.iteracaoEtiquetas = 0;
    Synchronize([this] { IniciaStatus(); });
    // A quantity of zero or less counts as one, so the loop runs at least once. This comes before
    // the progress bar is set up, because the bar takes its maximum from the quantity.
    if (etiqueta.qtdEtiquetas <= 0)
        etiqueta.qtdEtiquetas = 1;
    Synchronize([this] { IniciaBarraProgressao(); });
}

void TGeraEtiquetaTesteira::ExecutaEtiquetas()
{
    const int quantidade = etiqueta.qtdEtiquetas;
    for (int i = 0; i < quantidade; ++i) {
        if (Terminated()) {
            FprocessoTerminado = true;
            return;
        }
        etiqueta.iteracaoEtiquetas++;
        if (etiqueta.numeroCaixa.toUpper() != QLatin1String("ISENTO")
            && (etiqueta.numeroCaixa.isEmpty() || etiqueta.iteracaoEtiquetas > 1))
            etiqueta.numeroCaixa = GeraNumeroCaixa();

        validouEtq = true;
        etiqueta.retornoValidacaoTesteira = true;
        if (etiqueta.validaTesteira) {
            ValidaEtiqueta();
            if (etiqueta.etiquetaRetornoMateriaPrima) {
                etiqueta.pesoRetornoMateriaPrima -= double(etiqueta.pesoLiquido);
                etiqueta.qtdeEtiquetaRetorno -= 1;
                if (!validouEtq)
                    return;
            }
        }

        if (validouEtq && etiqueta.geraLoteEntrada) {
            etiqueta.producao = 1;
            GravaLoteEntrada();
        }
        if (etiqueta.atualizaLoteAbate == 1)
            GravaLoteAbate();
        if (validouEtq && etiqueta.atualizaPrateleira)
            GravaPrateleira();

        if (validouEtq && etiqueta.imprimeTesteira) {
            if (etiqueta.seta2ViaImpressa)
                GravaSegundaVia(1);
            bool impresso = ImprimeLayoutRetomando(false);
            if (impresso)
                impresso = ImprimeLayoutRetomando(true);
            if (!impresso && etiqueta.seta2ViaImpressa)
                GravaSegundaVia(0);
        }

        etiqueta.retornoValidacaoTesteira = validouEtq;
        const bool impressa = validouEtq && (etiquetaImpressa || !etiqueta.imprimeTesteira);
        if (impressa)
            m_impressas << etiqueta.iteracaoEtiquetas;
        AtualizaTela(impressa);
        if (validouEtq && (etiquetaImpressa || !etiqueta.imprimeTesteira)) {
            Synchronize([this] { MostraConfirmaPesagem(); });
            QThread::msleep(static_cast<unsigned long>(PausaConfirmacaoMs.load()));
            Synchronize([this] { OcultaConfirmaPesagem(); });
        } else {
            etiqueta.retornoValidacaoTesteira = etiquetaImpressa;
        }
    }
}

// Marks the box as a second copy (1) before printing, or back (0) when the print failed; the record
// of the second copy is written once, before printing, and stays.
void TGeraEtiquetaTesteira::GravaSegundaVia(int segundaVia)
{
    db::Query q(dataBaseNameThread);
    q.setSql(QStringList{QStringLiteral(" update /*PRG #8214*/ norva_pcp.lote_entrada "),
                         segundaVia == 1 ? QStringLiteral("    set segunda_via = 1 ") : QStringLiteral("    set segunda_via = 0 "),
                         QStringLiteral("  where numero_caixa = :numero_caixa ")});
    q.paramByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
    q.execSql();
    // Taking the mark back ends here, so only the call that sets it adds a second-copy record.
    if (segundaVia != 1)
        return;
    q.setSql(QStringList{
        QStringLiteral(" INSERT INTO NORVA_PCP.SEGUNDA_VIA ( "),
        QStringLiteral("        ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO) "),
        QStringLiteral(" VALUES (:ID_LOTE_ENTRADA, :ID_MOTIVO_SEGUNDA_VIA, :ESTACAO) "),
    });
    // An absent id is stored as Null and not as 0.
    q.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setValue(etiqueta.idLoteEntrada.isNullOrEmpty() ? core::Variant::null()
                                                                                                    : core::Variant(etiqueta.idLoteEntrada.toDouble()));
    q.paramByName(QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"))
        .setValue(etiqueta.idMotivoSegundaVia.isNullOrEmpty() ? core::Variant::null() : core::Variant(etiqueta.idMotivoSegundaVia.toDouble()));
    q.paramByName(QStringLiteral("ESTACAO")).setAsString(etiqueta.nomeTerminal);
    q.execSql();
}

// The leading :: is needed: inside the class the bare name would find this method and not the free
// function. Messages from the validation go through Mensagem and so appear on the screen's thread.
void TGeraEtiquetaTesteira::ValidaEtiqueta()
{
    validouEtq = ::ValidaEtiqueta(etiqueta, dataBaseNameThread, [this](const QString &texto, int tamanhoFonte) {
        Mensagem(texto, tamanhoFonte);
    });
}

void TGeraEtiquetaTesteira::AtualizaTela(bool impressa)
{
    Synchronize([this, impressa] {
        ++m_contadas;
        m_impressasTela += impressa ? 1 : 0;
        ++execucoes().terminadas;
        ++(impressa ? execucoes().impressas : execucoes().naoImpressas);
        if (m_execucao)
            m_execucao->EtiquetaTerminada(impressa);
        AvancaBarraProgressao();
        AtualizaStatusImpressas();
        AtualizaRastreabilidade();
        AtualizaResumo();
        AtualizaPallet();
        AtualizaSaldoProducao();
    });
}

// Runs the step on the thread this object belongs to and returns when it has finished. That thread
// must keep its event loop running: if it blocks while a step is queued, both sides wait forever.
void TGeraEtiquetaTesteira::Synchronize(const std::function<void()> &passo)
{
    // On the object's own thread, or without an application, the step runs directly. Queuing it
    // there would wait for a queue that the waiting thread itself has to empty.
    if (!qApp || QThread::currentThread() == thread()) {
        passo();
        return;
    }
    // The step waits in this object's queue, under its lock, and the user-interface thread is only
    // woken up to run the queue: what the two threads hand each other goes through that lock.
    Passo pendente{&passo, nullptr, false};
    {
        const std::lock_guard<std::mutex> trava(m_passosTrava);
        m_passos.push_back(&pendente);
    }
    QMetaObject::invokeMethod(this, "ExecutaPassos", Qt::QueuedConnection);
    std::unique_lock<std::mutex> trava(m_passosTrava);
    // The condition is checked again at each wake-up, since a wait may end by itself or be woken
    // for another step.
    m_passoFeito.wait(trava, [&pendente] { return pendente.feito; });
    // What the step raised there is raised here, on the thread that waited for it.
    if (pendente.erro)
        std::rethrow_exception(pendente.erro);
}

void TGeraEtiquetaTesteira::ExecutaPassos()
{
    // Empties the queue in one go, so a later wake-up may find nothing left and simply returns.
    for (;;) {
        Passo *passo = nullptr;
        {
            const std::lock_guard<std::mutex> trava(m_passosTrava);
            if (m_passos.empty())
                return;
            passo = m_passos.front();
            m_passos.pop_front();
        }
        std::exception_ptr erro;
        // The step runs without the lock, so others can queue meanwhile. Its exception is caught
        // because it must not pass through Qt's event loop, and it is carried back to the waiting
        // thread.
        try {
            (*passo->passo)();
        } catch (...) {
            erro = std::current_exception();
        }
        // Result, flag and notification are set under one lock. Once it is released the waiting
        // thread may return and its record disappears, so `passo` must not be touched after this
        // block.
        const std::lock_guard<std::mutex> trava(m_passosTrava);
        passo->erro = erro;
        passo->feito = true;
        m_passoFeito.notify_all();
    }
}

void TGeraEtiquetaTesteira::IniciaStatus()
{
    if (!etiqueta.BarraStatus)
        return;
    etiqueta.BarraStatus->clearMessage();
    etiqueta.BarraStatus->showMessage(QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas));
}

void TGeraEtiquetaTesteira::IniciaBarraProgressao()
{
    if (!etiqueta.BarraProgressao)
        return;
    etiqueta.BarraProgressao->setMaximum(etiqueta.qtdEtiquetas);
    etiqueta.BarraProgressao->setValue(0);
}

void TGeraEtiquetaTesteira::AvancaBarraProgressao()
{
    // One step per label, counted from 0, so the bar is full after the last one.
    if (etiqueta.BarraProgressao)
        etiqueta.BarraProgressao->setValue(etiqueta.BarraProgressao->value() + 1);
}

void TGeraEtiquetaTesteira::AtualizaStatusImpressas()
{
    if (etiqueta.BarraStatus)
        etiqueta.BarraStatus->showMessage(QStringLiteral("Etiquetas Impressas: %1 de %2")
                                              .arg(etiqueta.iteracaoEtiquetas)
                                              .arg(etiqueta.qtdEtiquetas));
}

void TGeraEtiquetaTesteira::AtualizaRastreabilidade()
{
    if (db::Query *q = etiqueta.Q_Rastreabilidade)
        ignorandoErros("Reopening the traceability of a label run", [q] {
            q->close();
            q->open();
        });
}

void TGeraEtiquetaTesteira::AtualizaResumo()
{
    if (db::Query *q = etiqueta.Q_Resumo)
        ignorandoErros("Reopening the summary of a label run", [q] {
            q->close();
            q->open();
        });
}

// Closing and reopening are handled apart: a failed close is only logged, but a failed reopening
// is shown to the operator. It already runs inside a synchronized step, so the label thread is
// waiting and the message fields are free to be written here.
void TGeraEtiquetaTesteira::AtualizaPallet()
{
    db::Query *q = etiqueta.Q_BuscaPallet;
    if (!q)
        return;
    ignorandoErros("Closing the pallet of a label run", [q] { q->close(); });
    try {
        q->open();
    } catch (...) {
        mensagemSincronizada = QStringLiteral("Problemas com a impressão da Etiqueta Pallet!");
        tamanhoFonteMsg = 20;
        disparaSomErro = true;
        ignorandoErros("The pallet message of a label run", [this] { MostraMensagem(); });
    }
}

void TGeraEtiquetaTesteira::AtualizaSaldoProducao()
{
    db::Query *q = etiqueta.Q_SaldoProducao;
    if (!q)
        return;
    ignorandoErros("Reopening the production balance of a label run", [q] {
        const QString campo = QStringLiteral("CODIGO_PRODUTO");
        // The current product is read before closing, since the position is lost with the rows. If
        // the query was closed or empty there is nothing to return to, and the locate below is
        // skipped.
        const core::Variant produto = q->active() && !q->isEmpty() ? q->fieldByName(campo).value() : core::Variant();
        q->close();
        q->open();
        if (!produto.isNullOrEmpty())
            q->locate(campo, produto);
        // An empty balance is left closed; the next refresh sees the inactive query and does not
        // try to read a product from it.
        if (q->isEmpty())
            q->close();
    });
}

void TGeraEtiquetaTesteira::MostraConfirmaPesagem()
{
    if (QWidget *painel = etiqueta.pnlConfirmaPesagem)
        ignorandoErros("Showing the confirmation panel", [painel] {
            painel->setVisible(true);
            // Paints at once and does not wait for the event loop, so the panel is seen from the
            // start of the pause.
            painel->repaint();
        });
}

void TGeraEtiquetaTesteira::OcultaConfirmaPesagem()
{
    if (QWidget *painel = etiqueta.pnlConfirmaPesagem)
        ignorandoErros("Hiding the confirmation panel", [painel] { painel->setVisible(false); });
}

// Must run on the user-interface thread. It takes its text, size and sound from the three message
// fields, which have to be filled beforehand.
void TGeraEtiquetaTesteira::MostraMensagem()
{
    MensagemPadrao(mensagemSincronizada, tamanhoFonteMsg, disparaSomErro);
}

// May be called from either thread. It returns only after the message has been handled, so the
// next call cannot overwrite the fields while they are being read.
void TGeraEtiquetaTesteira::Mensagem(const QString &texto, int tamanhoFonte)
{
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = true;
    Synchronize([this] { MostraMensagem(); });
}
