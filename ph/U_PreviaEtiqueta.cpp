/*
 * Shows a label before it is printed, either as a picture drawn from its ZPL text or as plain text
 * lines, and leaves the caller with mrOk or mrCancel. The constructor builds both views in one
 * layout, and MostraZPL and MostraLinhas each show one and hide the other, so a caller picks one
 * of them before opening the form. MostraZPL keeps the drawing at full size in m_etiqueta.
 * ajustaEtiqueta works from that copy, at first and again on each resize of the view, so repeated
 * resizing does not blur it.
 */
#include "U_PreviaEtiqueta.h"

#include "platform/print/ZplRenderer.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TF_PreviaEtiqueta::TF_PreviaEtiqueta(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PreviaEtiqueta"));
    auto *layout = new QVBoxLayout(this);

    sbxEtiqueta = new QScrollArea(this);
    sbxEtiqueta->setObjectName(QStringLiteral("sbxEtiqueta"));
    sbxEtiqueta->setMinimumSize(640, 420);
    sbxEtiqueta->setAlignment(Qt::AlignCenter);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // and deletes it.
    imgEtiqueta = new QLabel;
    imgEtiqueta->setObjectName(QStringLiteral("imgEtiqueta"));
    // A thin frame shows where the label ends on the dialog's background.
    imgEtiqueta->setFrameStyle(QFrame::Box | QFrame::Plain);
    sbxEtiqueta->setWidget(imgEtiqueta);
    layout->addWidget(sbxEtiqueta, 1);

    memLinhas = new QPlainTextEdit(this);
    memLinhas->setObjectName(QStringLiteral("memLinhas"));
    memLinhas->setReadOnly(true);
    memLinhas->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLinhas->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memLinhas->setMinimumSize(640, 240);
    // Hidden until MostraLinhas is called. It has the same stretch as the scroll area, so
    // whichever of the two is visible takes the free height.
    memLinhas->setVisible(false);
    layout->addWidget(memLinhas, 1);

    lblComandos = new QLabel(this);
    lblComandos->setObjectName(QStringLiteral("lblComandos"));
    // Plain text keeps a "<" in a command from being taken for rich text.
    lblComandos->setTextFormat(Qt::PlainText);
    lblComandos->setWordWrap(true);
    lblComandos->setVisible(false);
    layout->addWidget(lblComandos);

    lblCortada = new QLabel(this);
    lblCortada->setObjectName(QStringLiteral("lblCortada"));
    lblCortada->setTextFormat(Qt::PlainText);
    lblCortada->setWordWrap(true);
    lblCortada->setVisible(false);
    layout->addWidget(lblCortada);

    auto *botoes = new QHBoxLayout;
    btnImprimir = new QPushButton(this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setDefault(true);
    btnCancelar = new QPushButton(this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    ui::on(btnImprimir, &QPushButton::clicked, this, [this](bool) { setModalResult(ui::mrOk); });
    ui::on(btnCancelar, &QPushButton::clicked, this, [this](bool) { setModalResult(ui::mrCancel); });
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    // Runs last because it writes to the buttons and labels made above. The class name is spelled
    // out since a virtual call in a constructor would not reach a derived class anyway.
    TF_PreviaEtiqueta::retranslate();
}

void TF_PreviaEtiqueta::retranslate()
{
    setWindowTitle(QStringLiteral("Prévia da Etiqueta"));
    btnImprimir->setText(QStringLiteral("&Imprimir"));
    btnCancelar->setText(QStringLiteral("&Cancelar"));
    lblCortada->setText(QStringLiteral("A etiqueta foi cortada ao tamanho da impressora."));
    // The line is rebuilt from the stored list, so MostraZPL must fill comandosDesconhecidos
    // before it calls this method.
    if (!comandosDesconhecidos.isEmpty())
        lblComandos->setText(QStringLiteral("Comandos não desenhados: ") + comandosDesconhecidos.join(QLatin1Char(' ')));
}

void TF_PreviaEtiqueta::MostraZPL(const QString &texto, int pontosPorMm)
{
    textoZPL = texto;
    // The printer gets the text as UTF-8, so the drawing reads the same bytes.
    const print::ZplLabel etiqueta = print::renderZpl(texto.toUtf8(), pontosPorMm);
    m_etiqueta = etiqueta.image;
    ajustaEtiqueta();
    comandosDesconhecidos = etiqueta.unknownCommands;
    lblComandos->setVisible(!comandosDesconhecidos.isEmpty());
    lblCortada->setVisible(etiqueta.cut);
    sbxEtiqueta->setVisible(true);
    memLinhas->setVisible(false);
    retranslate();
}

void TF_PreviaEtiqueta::ajustaEtiqueta()
{
    // The view can be resized before a label has been drawn, and then there is nothing to fit.
    if (m_etiqueta.isNull())
        return;
    // The frame takes room on both sides: with a frame width of 1, a view of 640 by 420 leaves 638
    // by 418 for the drawing.
    const int moldura = 2 * imgEtiqueta->frameWidth();
    const QSize cabe = sbxEtiqueta->viewport()->size() - QSize(moldura, moldura);
    // An 800 by 600 label in a space of 638 by 418 becomes 557 by 418. The lower bound of 1 by 1
    // covers a view smaller than the frame, where the size would be zero or negative and scaling
    // would give a null image.
    const QImage desenho = m_etiqueta.width() > cabe.width() || m_etiqueta.height() > cabe.height()
                               ? m_etiqueta.scaled(cabe.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : m_etiqueta;
    if (!imgEtiqueta->pixmap().isNull() && imgEtiqueta->pixmap().size() == desenho.size())
        return;
    imgEtiqueta->setPixmap(QPixmap::fromImage(desenho));
    imgEtiqueta->adjustSize();
}

bool TF_PreviaEtiqueta::eventFilter(QObject *watched, QEvent *event)
{
    // The window's size decides the label's: it is fitted again whenever the view changes size.
    if (sbxEtiqueta && event->type() == QEvent::Resize && watched == sbxEtiqueta->viewport())
        ajustaEtiqueta();
    return ui::Form::eventFilter(watched, event);
}

void TF_PreviaEtiqueta::MostraLinhas(const QStringList &linhas)
{
    memLinhas->setPlainText(linhas.join(QLatin1Char('\n')));
    // Emptied so that a later retranslate does not bring back the commands of a label drawn
    // earlier.
    comandosDesconhecidos.clear();
    lblComandos->setVisible(false);
    lblCortada->setVisible(false);
    sbxEtiqueta->setVisible(false);
    memLinhas->setVisible(true);
}
