#pragma once

#include "framework/C_Form5.h"

class QLabel;
class QPlainTextEdit;
class TF_DigitacaoPHDetalhe;
class TNumEdit;

// The manual write-off of the half carcasses ticked in the pH entry detail: each gets as chilled
// weight its slaughter weight less a shrink percentage, with a justification, and the server makes
// its quarters. How the detail shows it, after the login of a user allowed to write off:
//
//     TF_DigitacaoPHDetalheBaixaManual(*this, this).ShowModal();
//
// It works on the detail's items (the ticked rows, SELECIONADO = 1) and reads the detail's tare,
// rail production order and station name; each half is written in a transaction of its own, so a
// failing half leaves nothing on the server and the others go on.
class TF_DigitacaoPHDetalheBaixaManual : public TF_Single_Form5
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TF_DigitacaoPHDetalheBaixaManual(TF_DigitacaoPHDetalhe &detalhe, QWidget *parent = nullptr);
    ~TF_DigitacaoPHDetalheBaixaManual() override;

    QLabel *Label1;
    TNumEdit *edtPercQuebra;
    QLabel *Label2;
    QPlainTextEdit *edtJustificativa;
    TToolButton *btnConfirmar;
    // Halves of the last run whose write-off failed (nothing of them written): the detail reads its
    // items again afterwards.
    int LinhasComFalha = 0;

    void FormShow() override;
    void btnConfirmarClick();
    void B_SairClick() override;

private:
    // Writes off the current item with the shrink percentage, in a transaction of its own.
    void BaixarItem(double percQuebra);
    // A failed write-off: the row shows the write-off undone, and nothing of it waits in the items'
    // cache to be written later.
    void DesfazerBaixaNaLinha();

    TF_DigitacaoPHDetalhe &detalhe;
};
