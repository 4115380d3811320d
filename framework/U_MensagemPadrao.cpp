/*
 * Shows a message in large print with a single OK button and, when asked, an error sound.
 * MensagemPadrao creates a form for one message, sets its text, font and sound flag, and only then
 * shows it modally, because FormShow reads the flag as the window appears. The form is released
 * when the call ends, so nothing carries over to the next message.
 */
#include "U_MensagemPadrao.h"

#include "MediaPlayer.h"
#include "session/Configuracao.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

QString ArquivoSomErro()
{
    const QString ambiente = qEnvironmentVariable("NORVA_SOM_ERRO");
    // A variable that is set but empty counts as not set and falls through to the default file.
    if (!ambiente.isEmpty())
        return ambiente;
    return QDir(PastaExecutavel()).filePath(QStringLiteral("Erro.wav"));
}

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setMinimumWidth(720);

    auto *layout = new QVBoxLayout(this);

    pnlMsg = new QFrame(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setFrameShape(QFrame::Panel);
    pnlMsg->setFrameShadow(QFrame::Raised);
    pnlMsg->setLineWidth(3);
    auto *panelLayout = new QVBoxLayout(pnlMsg);
    panelLayout->setContentsMargins(16, 16, 16, 16);
    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignCenter);
    // Keeps the label from detecting rich text: a message containing "<b>" shows those characters.
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setMinimumHeight(120);
    panelLayout->addWidget(lblMsg);
    layout->addWidget(pnlMsg, 1);

    auto *buttons = new QHBoxLayout;
    PlayerErro = new TMediaPlayer(this);
    PlayerErro->setObjectName(QStringLiteral("PlayerErro"));
    PlayerErro->setEnabled(false);
    PlayerErro->FileName = ArquivoSomErro();
    buttons->addWidget(PlayerErro);
    buttons->addStretch(1);
    // The click handler outlives this lambda's call, so it holds its own copy of result, the value
    // the modal form returns.
    auto button = [this, buttons](const char *name, int result) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(100, 36);
        ui::on(b, &QPushButton::clicked, this, [this, result](bool) { setModalResult(result); });
        buttons->addWidget(b);
        return b;
    };
    btnOk = button("btnOk", ui::mrOk);
    btnSim = button("btnSim", ui::mrYes);
    btnNao = button("btnNao", ui::mrNo);
    btnOk->setDefault(true);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    TF_MensagemPadrao::retranslate();
}

void TF_MensagemPadrao::retranslate()
{
    setWindowTitle(tr("Mensagem"));
    btnOk->setText(tr("Ok"));
    btnSim->setText(tr("&Sim"));
    btnNao->setText(tr("&Não"));
}

void TF_MensagemPadrao::FormShow()
{
    if (DisparaSomErro)
        TocaSomErro();
    ui::TApplication::instance().ProcessMessages();
}

void TF_MensagemPadrao::TocaSomErro()
{
    PlayerErro->PlayOrBeep();
}

void MensagemPadrao(const QString &texto, int tamanhoFonte, bool somErro)
{
    auto *form = ui::TApplication::instance().CreateForm<TF_MensagemPadrao>();
    // Releases the form on leaving the function, also when ShowModal or a line before it throws.
    const auto liberacao = qScopeGuard([form] { ui::TApplication::Release(form); });

    QFont fonte = form->lblMsg->font();
    // Qt requires a point size above zero, so tamanhoFonte must be at least 1.
    fonte.setPointSize(tamanhoFonte);
    form->lblMsg->setFont(fonte);
    form->lblMsg->setText(texto.trimmed());
    form->DisparaSomErro = somErro;
    // The constructor builds three buttons; the two for a question are hidden before the form is
    // shown.
    form->btnSim->hide();
    form->btnNao->hide();
    form->btnOk->show();
    form->ShowModal();
}
