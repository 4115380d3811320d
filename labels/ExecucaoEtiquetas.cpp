/*
 * Follows label runs on screen and holds the program open while labels are still going out. The
 * panel keeps a list of running label threads and three counts (asked, printed, not printed);
 * starting, cancelling and each report of a label or run change these and then redraw the label,
 * bar and button from them. The functions after it use the generator's program-wide counters
 * instead of the panel's, so leaving the program covers runs whichever panel started them. They
 * pump events while waiting, because the threads' ends arrive as events.
 */
#include "ExecucaoEtiquetas.h"

#include "framework/U_MensagemPadrao.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TExecucaoEtiquetas::TExecucaoEtiquetas(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlExecucaoEtiquetas"));
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(2, 2, 2, 2);
    lblEtiquetas = new QLabel(this);
    lblEtiquetas->setObjectName(QStringLiteral("lblEtiquetas"));
    pbEtiquetas = new QProgressBar(this);
    pbEtiquetas->setObjectName(QStringLiteral("pbEtiquetas"));
    btnCancelarEtiquetas = new QPushButton(tr("Cancelar Etiquetas"), this);
    btnCancelarEtiquetas->setObjectName(QStringLiteral("btnCancelarEtiquetas"));
    // The operator's keys stay with the grid: the button is clicked, never focused by Tab.
    btnCancelarEtiquetas->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(lblEtiquetas, 1);
    linha->addWidget(pbEtiquetas, 1);
    linha->addWidget(btnCancelarEtiquetas);
    connect(btnCancelarEtiquetas, &QPushButton::clicked, this, &TExecucaoEtiquetas::Cancela);
    Atualiza();
}

TExecucaoEtiquetas::~TExecucaoEtiquetas()
{
    // Threads still running tell nobody from now on.
    for (TGeraEtiquetaTesteira *execucao : m_execucoes)
        TGeraEtiquetaTesteira::DesligaExecucao(execucao);
}

void TExecucaoEtiquetas::Inicia(const TEtiqueta &etiqueta)
{
    // A request for 0 or fewer labels still produces one, so it adds 1 here; requests for 3 and
    // then 0 make 4 asked.
    m_pedidas += std::max(etiqueta.qtdEtiquetas, 1);
    m_execucoes << TGeraEtiquetaTesteira::CriarEtq(etiqueta, false, this);
    Atualiza();
}

// Only asks the runs to stop: they stay listed, and the counts stand, until each one reports its
// end through ExecucaoTerminada.
void TExecucaoEtiquetas::Cancela()
{
    m_cancelada = true;
    for (TGeraEtiquetaTesteira *execucao : m_execucoes)
        execucao->Terminate();
    Atualiza();
}

QString TExecucaoEtiquetas::Resumo() const
{
    QString texto = tr("Etiquetas impressas: %1 de %2").arg(m_impressas).arg(m_pedidas);
    if (m_naoImpressas > 0)
        texto += tr(". Não impressas: %1").arg(m_naoImpressas);
    return texto + u'.';
}

void TExecucaoEtiquetas::EtiquetaTerminada(bool impressa)
{
    ++(impressa ? m_impressas : m_naoImpressas);
    Atualiza();
}

// Labels the run never reached count as not printed, which lets the bar fill up. With 10 asked, 4
// printed and 1 failed, naoAlcancadas is 5, so 6 are not printed and 4 + 6 gives 10. The message
// waits for the last run in the list, so several runs share one summary.
void TExecucaoEtiquetas::ExecucaoTerminada(TGeraEtiquetaTesteira *execucao, int naoAlcancadas)
{
    m_execucoes.removeOne(execucao);
    m_naoImpressas += naoAlcancadas;
    Atualiza();
    if (m_execucoes.isEmpty() && m_naoImpressas > 0)
        MensagemPadrao((m_cancelada ? tr("Impressão cancelada. ") : QString()) + Resumo(), 27, true);
}

void TExecucaoEtiquetas::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        btnCancelarEtiquetas->setText(tr("Cancelar Etiquetas"));
        // The summary is translated when it is built, so redrawing is enough to change its
        // language.
        Atualiza();
    }
    QFrame::changeEvent(event);
}

void TExecucaoEtiquetas::Atualiza()
{
    lblEtiquetas->setText(Resumo());
    // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. It is set before
    // the value because QProgressBar ignores a value beyond its current maximum.
    pbEtiquetas->setMaximum(std::max(m_pedidas, 1));
    pbEtiquetas->setValue(m_impressas + m_naoImpressas);
    btnCancelarEtiquetas->setEnabled(EmAndamento() && !m_cancelada);
}

TFechamentoEtiquetas PerguntaFechamentoEtiquetas(int impressas, int pedidas, bool podeFicar)
{
    const QString texto = QCoreApplication::translate("TExecucaoEtiquetas",
                                                      "Há etiquetas sendo impressas: %1 de %2 impressas.\rAguardar o término da "
                                                      "impressão?\r(Não: cancela as etiquetas que faltam.)")
                              .arg(impressas)
                              .arg(pedidas);
    switch (ui::MessageDlg(texto, ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo | (podeFicar ? ui::mbCancel : 0))) {
    case ui::mrYes:
        return TFechamentoEtiquetas::Aguardar;
    case ui::mrNo:
        return TFechamentoEtiquetas::Cancelar;
    // Closing the box without choosing Yes or No never cancels labels: the answer is to stay where
    // that is offered, else to wait.
    default:
        return podeFicar ? TFechamentoEtiquetas::Ficar : TFechamentoEtiquetas::Aguardar;
    }
}

// The limit is on time without progress, not on the whole wait: each label that ends starts it
// again, so a long run may take as long as it needs. False means the limit passed with terminou
// still false.
bool AguardaEtiquetas(const std::function<bool()> &terminou)
{
    int vistas = TGeraEtiquetaTesteira::EtiquetasTerminadas();
    QDeadlineTimer limite(TGeraEtiquetaTesteira::EsperaSemAndamentoMs.load());
    while (!terminou()) {
        // Tested after terminou, so work that finishes just as the time runs out still counts as
        // finished.
        if (limite.hasExpired())
            return false;
        // The threads' steps and their ends reach this thread as events: woken by each of them.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, std::min<qint64>(limite.remainingTime(), 100))));
        if (TGeraEtiquetaTesteira::EtiquetasTerminadas() != vistas) {
            vistas = TGeraEtiquetaTesteira::EtiquetasTerminadas();
            limite.setRemainingTime(TGeraEtiquetaTesteira::EsperaSemAndamentoMs.load());
        }
    }
    // The threads that ended are freed now: after the library's end no event loop may come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

bool EncerraEtiquetasAoSair()
{
    const auto nenhuma = [] { return TGeraEtiquetaTesteira::EmExecucao() == 0; };
    if (nenhuma())
        return true;
    // Both counts are taken before the question, so labels that end while its box is open are
    // included in the final figures. With 8 pending and 5 printed since, the message says 5 of 8,
    // 3 not printed.
    const int pendentes = TGeraEtiquetaTesteira::EtiquetasPendentes();
    const int impressasAntes = TGeraEtiquetaTesteira::EtiquetasImpressas();
    const TFechamentoEtiquetas resposta = PerguntaFechamentoEtiquetas(TGeraEtiquetaTesteira::EtiquetasImpressasEmExecucao(),
                                                                     TGeraEtiquetaTesteira::EtiquetasPedidasEmExecucao(), false);
    if (resposta == TFechamentoEtiquetas::Cancelar)
        TGeraEtiquetaTesteira::TerminaTodas();
    if (!AguardaEtiquetas(nenhuma)) {
        // No label ended for a while (a printer that does not answer): the rest is cancelled.
        TGeraEtiquetaTesteira::TerminaTodas();
        // The result is not needed: the count of runs still active, read below, decides both the
        // extra sentence and the return value.
        AguardaEtiquetas(nenhuma);
    }
    const int impressas = TGeraEtiquetaTesteira::EtiquetasImpressas() - impressasAntes;
    const int emExecucao = TGeraEtiquetaTesteira::EmExecucao();
    if (impressas < pendentes) {
        QString texto = QCoreApplication::translate("TExecucaoEtiquetas", "Etiquetas impressas ao sair: %1 de %2. Não impressas: %3.")
                            .arg(impressas)
                            .arg(pendentes)
                            .arg(pendentes - impressas);
        if (emExecucao > 0)
            texto += QCoreApplication::translate("TExecucaoEtiquetas", "\r%1 impressão(ões) de etiquetas ainda sem resposta da impressora.")
                         .arg(emExecucao);
        MensagemPadrao(texto, 16, true);
        // Its box is released by the event loop, which the host runs no more after the library's end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return emExecucao == 0;
}
