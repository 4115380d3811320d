/*
 * Builds a fixed-size borderless message box, centres it and plays the error sound at each
 * showing, and turns a button or Esc into an answer. The constructor makes the widgets first and
 * calls retranslate afterwards, because the captions need the buttons and the Esc action to exist.
 * Each click handler stores its number in resultado and then sets the modal result.
 */
#include "U_ImpressaoEtiquetasMensagem.h"

#include "framework/MediaPlayer.h"
#include "framework/U_MensagemPadrao.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace {

// Bold red print of the label stations: red 191, green 0, blue 0.
const QColor kVermelho(191, 0, 0);

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel geometry on
// screens of differing DPI.
QFont TimesNewRoman(int pixels, bool negrito)
{
    QFont fonte(QStringLiteral("Times New Roman"));
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

} // namespace

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasMensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The form is laid out at fixed places, as the station's screen shows it.
    setFixedSize(896, 130);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(rect());
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(4);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setFont(TimesNewRoman(21, true));
    Panel1->setMargin(6);
    // One palette serves both labels: red text over the menus' window colour. A QLabel does not
    // fill its background by default, hence setAutoFillBackground below.
    QPalette cores = Panel1->palette();
    cores.setColor(QPalette::WindowText, kVermelho);
    cores.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
    Panel1->setPalette(cores);
    Panel1->setAutoFillBackground(true);

    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, width() - 16, 28);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(TimesNewRoman(24, true));
    Label1->setPalette(cores);

    auto botao = [this](const char *nome, int x) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(x, 92, 110, 30);
        b->setFont(TimesNewRoman(19, false));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // With a width of 896 this gives 393, so the buttons start at 273, 393 and 513, 10 pixels
    // apart. Hiding one does not move the others.
    const int centro = (width() - 110) / 2;
    SpeedButton2 = botao("SpeedButton2", centro - 120);
    SpeedButton1 = botao("SpeedButton1", centro);
    SpeedButton3 = botao("SpeedButton3", centro + 120);
    ui::on(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });
    ui::on(SpeedButton1, &QToolButton::clicked, this, [this](bool) { BitBtn1Click(); });
    ui::on(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Kept out of the menu's list, where it would show: a hidden item still answers Esc.
    No2 = addShortcut(QStringLiteral("No2"), QKeySequence(Qt::Key_Escape), [this] { SpeedButton3Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!PopupMenu1->isEmpty())
            PopupMenu1->popup(mapToGlobal(pos));
    });

    PlayerErro = new TMediaPlayer(this);
    PlayerErro->setObjectName(QStringLiteral("PlayerErro"));
    PlayerErro->FileName = ArquivoSomErro();
    PlayerErro->setEnabled(false);
    PlayerErro->hide();

    // During construction a derived class's override would not be reached; the qualified call says
    // so openly.
    TF_ImpressaoEtiquetasMensagem::retranslate();
    ui::guard(this, [this] { FormCreate(); });
}

void TF_ImpressaoEtiquetasMensagem::retranslate()
{
    SpeedButton2->setText(QStringLiteral("&Sim"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton3->setText(QStringLiteral("&Não"));
    No2->setText(QStringLiteral("&Não"));
}

void TF_ImpressaoEtiquetasMensagem::FormCreate()
{
    montagem_pallet = false;
}

void TF_ImpressaoEtiquetasMensagem::FormShow()
{
    // move() places the top-left corner, so the box's own centre, (447, 64) for 896 by 130, is
    // taken off the centre of the usable screen area.
    if (QScreen *tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    SomErro();
}

void TF_ImpressaoEtiquetasMensagem::SomErro()
{
    PlayerErro->PlayOrBeep();
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click()
{
    // The buttons refuse focus, so a click alone would leave it on whichever child holds it; it is
    // cleared before the answer is set.
    if (QWidget *ativo = focusWidget())
        ativo->clearFocus();
    resultado = 6;
    setModalResult(ui::mrOk);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click()
{
    if (QWidget *ativo = focusWidget())
        ativo->clearFocus();
    resultado = 7;
    setModalResult(ui::mrCancel);
}

// Shares mrOk with "&Sim", so a caller that shows both buttons must read resultado to tell 1 from
// 6.
void TF_ImpressaoEtiquetasMensagem::BitBtn1Click()
{
    resultado = 1;
    setModalResult(ui::mrOk);
}
