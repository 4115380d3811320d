#pragma once

#include "platform/ui/Form.h"

class QFrame;
class QLabel;
class QPushButton;
class TMediaPlayer;

// The sound file of error messages: the environment variable NORVA_SOM_ERRO when set, else
// "Erro.wav" in the folder of the host program.
QString ArquivoSomErro();

// The large-print message dialog of the operator's screens.
class TF_MensagemPadrao : public ui::Form
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TF_MensagemPadrao(QWidget *parent = nullptr);

    TMediaPlayer *PlayerErro;
    QFrame *pnlMsg;
    QLabel *lblMsg;
    QPushButton *btnOk;
    QPushButton *btnSim;
    QPushButton *btnNao;

    bool DisparaSomErro = false;

    void FormShow() override;
    void TocaSomErro();
};

// Shows a message in print of the given size, with the error sound when asked, and waits for OK.
void MensagemPadrao(const QString &texto, int tamanhoFonte, bool somErro);
