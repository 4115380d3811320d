/*
 * Shows a message with an error sound and, for the pH entry, also asks for the printer port, the
 * pieces and the bands. The caller sets the text, shows or hides the port list and sets
 * p_DigitacaoPH and porta before showing the dialog, because FormShow arranges the panels from
 * them. On OK the choices are checked first, then the port goes to the caller's string and the
 * pieces and bands go to the IN lists 1 to 3. Those lists are shared outside the dialog, so each
 * accepted choice replaces the previous one.
 */
#include "U_MensagemEtiqueta.h"

#include "framework/MediaPlayer.h"
#include "framework/U_MensagemPadrao.h"
#include "platform/core/Exception.h"
#include "platform/core/Variant.h"
#include "session/U_NORVA.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTituloInformacao = QStringLiteral("..::Informação::..");

} // namespace

TF_MensagemEtiqueta::TF_MensagemEtiqueta(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_MensagemEtiqueta"));
    // The large print of the label stations, which every control takes from the form.
    QFont fonte(QStringLiteral("Times New Roman"));
    fonte.setPixelSize(18);
    fonte.setBold(false);
    setFont(fonte);
    auto *layout = new QVBoxLayout(this);
    // The form takes the size of what it shows, so it shrinks when the pieces and bands stay hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The port list is placed at fixed coordinates on the message panel, so the panel has a fixed size.
    Panel1->setFixedSize(640, 98);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setTextFormat(Qt::PlainText);
    QFont mensagem = fonte;
    mensagem.setPixelSize(24);
    mensagem.setBold(true);
    Panel1->setFont(mensagem);
    Panel1->setMargin(18);
    layout->addWidget(Panel1);

    // A child of the panel and not part of the layout. At 485 and 35 with a size of 120 by 30 it
    // ends at 605 and 65, inside the panel's 640 by 98.
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                         QStringLiteral("LPT3"), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
    // Set explicitly, as the list would otherwise take the large bold font of the panel it sits
    // on.
    ComboBox1->setFont(fonte);
    ComboBox1->setFixedSize(120, 30);
    ComboBox1->move(485, 35);
    ComboBox1->setVisible(false);

    pnlParametros = new QFrame(this);
    pnlParametros->setObjectName(QStringLiteral("pnlParametros"));
    pnlParametros->setFrameShape(QFrame::StyledPanel);
    auto *grade = new QGridLayout(pnlParametros);
    grade->setHorizontalSpacing(24);
    auto rotulo = [this, grade](const char *nome, int linha) {
        auto *l = new QLabel(pnlParametros);
        l->setObjectName(QString::fromLatin1(nome));
        QFont negrito = l->font();
        negrito.setBold(true);
        l->setFont(negrito);
        grade->addWidget(l, linha, 0);
        return l;
    };
    auto marca = [this, grade](const char *nome, int linha, int coluna) {
        auto *c = new QCheckBox(pnlParametros);
        c->setObjectName(QString::fromLatin1(nome));
        // All the boxes start ticked, so pressing OK at once passes both checks and asks for every
        // piece and band.
        c->setChecked(true);
        grade->addWidget(c, linha, coluna);
        return c;
    };
    lblPeca = rotulo("lblPeca", 0);
    chkTraserio = marca("chkTraserio", 0, 1);
    chkDianteiro = marca("chkDianteiro", 0, 2);
    chkPontaAgulha = marca("chkPontaAgulha", 0, 3);
    lblBanda = rotulo("lblBanda", 1);
    chkBandaA = marca("chkBandaA", 1, 1);
    chkBandaB = marca("chkBandaB", 1, 2);
    grade->setColumnStretch(4, 1);
    // Stays hidden until FormShow knows whether the pH entry is asking.
    pnlParametros->setVisible(false);
    layout->addWidget(pnlParametros);

    auto *botoes = new QHBoxLayout;
    PlayerErro = new TMediaPlayer(this);
    PlayerErro->setObjectName(QStringLiteral("PlayerErro"));
    PlayerErro->FileName = ArquivoSomErro();
    PlayerErro->setEnabled(false);
    PlayerErro->hide();
    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setMinimumSize(120, 36);
    // Enter anywhere on the dialog presses OK.
    SpeedButton1->setDefault(true);
    ui::on(SpeedButton1, &QPushButton::clicked, this, [this](bool) { SpeedButton1Click(); });
    botoes->addStretch(1);
    botoes->addWidget(SpeedButton1);
    botoes->addStretch(1);
    layout->addLayout(botoes);

    ui::setTabOrder({ComboBox1, chkTraserio, chkDianteiro, chkPontaAgulha, chkBandaA, chkBandaB, SpeedButton1});
    TF_MensagemEtiqueta::retranslate();
}

void TF_MensagemEtiqueta::retranslate()
{
    setWindowTitle(QStringLiteral("Mensagem"));
    lblPeca->setText(QStringLiteral("Peça:"));
    chkTraserio->setText(QStringLiteral("Traseiro"));
    chkDianteiro->setText(QStringLiteral("Dianteiro"));
    chkPontaAgulha->setText(QStringLiteral("Ponta De Agulha"));
    lblBanda->setText(QStringLiteral("Banda:"));
    chkBandaA->setText(QStringLiteral("A"));
    chkBandaB->setText(QStringLiteral("B"));
    SpeedButton1->setText(QStringLiteral("&OK"));
}

void TF_MensagemEtiqueta::FormShow()
{
    PlayerErro->PlayOrBeep();
    // Each showing starts at the first port, PRN, whatever was chosen the time before.
    ComboBox1->setCurrentIndex(0);
    ComboBox1->move(485, 35);
    // Beside the port list the message keeps to the left, clear of it.
    Panel1->setAlignment(ComboBox1->isHidden() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    pnlParametros->setVisible(p_DigitacaoPH);
}

// For callers other than the pH entry, OK only closes the dialog: nothing is checked and nothing
// is written.
void TF_MensagemEtiqueta::SpeedButton1Click()
{
    if (p_DigitacaoPH) {
        // The abort leaves the handler before the modal result is set, so the dialog stays open
        // and the user can tick a piece. The band check below works the same way.
        if (!chkTraserio->isChecked() && !chkDianteiro->isChecked() && !chkPontaAgulha->isChecked()) {
            ui::MessageBox(QStringLiteral("É necessário informar uma das peças para realizar a impressão!"),
                           kTituloInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
            core::Abort();
        }
        if (!chkBandaA->isChecked() && !chkBandaB->isChecked()) {
            ui::MessageBox(QStringLiteral("É necessário informar uma das bandas para realizar a impressão!"),
                           kTituloInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
            core::Abort();
        }
    }

    // Set before the lists are written, so a failure while writing them does not take the OK back.
    // The caller therefore has to check the connection itself before printing.
    setModalResult(ui::mrOk);

    // isHidden, not isVisible: the modal result has already hidden the dialog, and one answered off screen never showed.
    if (!ComboBox1->isHidden() && p_DigitacaoPH) {
        if (porta)
            *porta = ComboBox1->currentText();
        // The lists are emptied first, or the pieces and bands of an earlier choice would be
        // printed as well. With Traseiro and band B ticked, list 1 ends with 1, list 2 with B and
        // list 3 with 2.
        LimpaClausulaIn(1);
        LimpaClausulaIn(2);
        LimpaClausulaIn(3);
        if (chkTraserio->isChecked())
            InsereClausulaIn(1, core::Variant(1));
        // The numbers do not follow the order on the screen: Ponta De Agulha is 2 and Dianteiro,
        // shown before it, is 3.
        if (chkPontaAgulha->isChecked())
            InsereClausulaIn(1, core::Variant(2));
        if (chkDianteiro->isChecked())
            InsereClausulaIn(1, core::Variant(3));
        // A band is written twice, as a letter in list 2 and as a number in list 3. The two lists
        // must always name the same bands, so a change to one needs the same change to the other.
        if (chkBandaA->isChecked()) {
            InsereClausulaIn(2, core::Variant(QStringLiteral("A")));
            InsereClausulaIn(3, core::Variant(1));
        }
        if (chkBandaB->isChecked()) {
            InsereClausulaIn(2, core::Variant(QStringLiteral("B")));
            InsereClausulaIn(3, core::Variant(2));
        }
    }
}
