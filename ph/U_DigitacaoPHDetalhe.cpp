#include "U_DigitacaoPHDetalhe.h"

#include "devices/U_RotinaBalanca.h"

TF_DigitacaoPHDetalhe *F_DigitacaoPHDetalhe = nullptr;

TF_DigitacaoPHDetalhe::TF_DigitacaoPHDetalhe(QWidget *owner, const TListaAberturaCamara &lista)
    : TF_DetailGrid5(owner), Lista(lista)
{
    setObjectName(QStringLiteral("F_DigitacaoPHDetalhe"));
}

TF_DigitacaoPHDetalhe::~TF_DigitacaoPHDetalhe() = default;
void TF_DigitacaoPHDetalhe::retranslate() { TF_DetailGrid5::retranslate(); }
void TF_DigitacaoPHDetalhe::FormShow() { TF_DetailGrid5::FormShow(); }
void TF_DigitacaoPHDetalhe::FormClose(TCloseAction &Action) { TF_DetailGrid5::FormClose(Action); }
void TF_DigitacaoPHDetalhe::B_GravaClick() { TF_DetailGrid5::B_GravaClick(); }
void TF_DigitacaoPHDetalhe::keyPressEvent(QKeyEvent *event) { TF_DetailGrid5::keyPressEvent(event); }
bool TF_DigitacaoPHDetalhe::eventFilter(QObject *watched, QEvent *event) { return TF_DetailGrid5::eventFilter(watched, event); }
