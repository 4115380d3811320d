#pragma once

#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TMediaPlayer;

// The message box shown before a second copy of carcass labels: a large message, the error sound, the
// printer port and, for the pH entry, the pieces and bands to print. How the pH entry detail uses it:
//
//     TF_MensagemEtiqueta mensagem;
//     mensagem.Panel1->setText(QStringLiteral("Selecione a porta da Impressora          "));
//     mensagem.ComboBox1->setVisible(true);
//     mensagem.p_DigitacaoPH = true;
//     mensagem.porta = &porta;
//     if (mensagem.ShowModal() == ui::mrOk) ...   // porta and NORVA.CLAUSULA_IN keys 1 to 3 are filled
//
// The pieces go to key 1 (1 Traseiro, 2 Ponta De Agulha, 3 Dianteiro), the bands to key 2 as text
// ("A", "B") and to key 3 as numbers (1, 2).
class TF_MensagemEtiqueta : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_MensagemEtiqueta(QWidget *parent = nullptr);
    void retranslate() override;

    QLabel *Panel1;          // its text is the message
    QComboBox *ComboBox1;    // the printer port, hidden unless the caller shows it
    TMediaPlayer *PlayerErro;
    QFrame *pnlParametros;
    QLabel *lblPeca;
    QCheckBox *chkTraserio;
    QCheckBox *chkDianteiro;
    QCheckBox *chkPontaAgulha;
    QLabel *lblBanda;
    QCheckBox *chkBandaA;
    QCheckBox *chkBandaB;
    QPushButton *SpeedButton1;  // "&OK"

    // Set by the pH entry: shows the pieces and bands, checks them and hands them over on OK.
    bool p_DigitacaoPH = false;
    // The caller's port field, which OK fills with the chosen port.
    QString *porta = nullptr;

    void FormShow() override;
    void SpeedButton1Click();
};
