#pragma once

#include "labels/Etiqueta.h"

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TGeraEtiquetaTesteira;

// The labels that one action of a screen asked for, followed together while the user goes on
// working: labels printed of labels asked, a gauge, and a button that cancels the labels not yet
// begun (the label under way is finished). When the run ends with labels not printed, a message
// says how many of them were not.
class TExecucaoEtiquetas : public QFrame
{
    Q_OBJECT
public:
    explicit TExecucaoEtiquetas(QWidget *parent = nullptr);
    ~TExecucaoEtiquetas() override;

    // Starts one request of the run (a label thread of its own).
    void Inicia(const TEtiqueta &etiqueta);
    void Cancela();
    bool EmAndamento() const { return !m_execucoes.isEmpty(); }
    bool Cancelada() const { return m_cancelada; }
    int Pedidas() const { return m_pedidas; }
    int Impressas() const { return m_impressas; }
    int NaoImpressas() const { return m_naoImpressas; }
    // "Etiquetas impressas: i de N", and the labels not printed once there are any.
    QString Resumo() const;

    QLabel *lblEtiquetas;
    QProgressBar *pbEtiquetas;
    QPushButton *btnCancelarEtiquetas;

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class TGeraEtiquetaTesteira;
    // Told by the label threads of the run, on the user-interface thread.
    void EtiquetaTerminada(bool impressa);
    void ExecucaoTerminada(TGeraEtiquetaTesteira *execucao, int naoAlcancadas);
    void Atualiza();

    QList<TGeraEtiquetaTesteira *> m_execucoes;
    int m_pedidas = 0;
    int m_impressas = 0;
    int m_naoImpressas = 0;
    bool m_cancelada = false;
};

// What a screen or the program that closes while labels are being printed does with them.
enum class TFechamentoEtiquetas { Aguardar, Cancelar, Ficar };

// Asks it: "Sim" waits for the labels, "Não" cancels those not yet begun, "Cancelar" (only when
// `podeFicar`) keeps the screen open. `impressas` and `pedidas` are what the question shows.
TFechamentoEtiquetas PerguntaFechamentoEtiquetas(int impressas, int pedidas, bool podeFicar);

// Runs the user-interface steps of the label threads until `terminou`, or until no label has ended
// for TGeraEtiquetaTesteira::EsperaSemAndamentoMs; true when `terminou`.
bool AguardaEtiquetas(const std::function<bool()> &terminou);

// The program's end while label threads run: asks whether to wait or cancel, waits (bounded: while
// labels keep ending), cancels what is left and waits for the labels under way, and says what was not
// printed. True when no label thread runs any more.
bool EncerraEtiquetasAoSair();
