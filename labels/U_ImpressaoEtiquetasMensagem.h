#pragma once

#include "platform/ui/Form.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class TMediaPlayer;

// The large borderless message box of the label stations: one or two lines of bold red text across
// the screen, the error sound each time it is shown, and the buttons "&Sim", "&OK" and "&Não", of
// which the caller shows the ones it needs. How a caller uses it:
//
//     F_Mensagem->Panel1->setText(QStringLiteral("Número de Etiqueta inexistente!"));
//     F_Mensagem->SpeedButton1->setVisible(true);   // OK only
//     F_Mensagem->SpeedButton2->setVisible(false);
//     F_Mensagem->SpeedButton3->setVisible(false);
//     F_Mensagem->ShowModal();                      // then modalResult() or resultado
//
// Esc answers "&Não" (resultado 7), also when that button is hidden.
class TF_ImpressaoEtiquetasMensagem : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget *parent = nullptr);
    void retranslate() override;

    QLabel *Panel1;        // its text is the message
    QLabel *Label1;        // a line above the message, empty unless a caller fills it
    QToolButton *SpeedButton2;  // "&Sim"
    QToolButton *SpeedButton1;  // "&OK"
    QToolButton *SpeedButton3;  // "&Não"
    QMenu *PopupMenu1;
    QAction *No2;          // Esc
    TMediaPlayer *PlayerErro;

    // The box is used by a pallet-assembly screen; no screen of this library sets it.
    bool montagem_pallet = false;
    // The button that closed the box: 6 Sim, 7 Não, 1 OK.
    int resultado = 0;

    void FormCreate();
    void FormShow() override;
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();
    void SomErro();
};
