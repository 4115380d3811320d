/*
 * Previews and prints a report given as a callback that draws on whatever QPrinter it receives.
 * Execute stores the callback and the preview widget calls it back through paintRequested; Imprime
 * runs the same kind of callback on a real printer after the print dialog. The page buttons and
 * the page box go through irParaPagina, which keeps the number in range and refreshes the box and
 * the status line. The page box is also the keyboard's home: eventFilter turns its arrow and
 * paging keys into scrolling of the preview.
 */
#include "U_Preview.h"

#include "framework/NumEdit.h"
#include "platform/print/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <memory>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *Botao(const QString &nome, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setFixedSize(87, 50);
    // A click must not take the focus from NumEdit1: its loss would run NumEdit1Exit, and the
    // scrolling keys work only while the box has it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The zoom list's entries; a number is a percentage.
const char *const kZooms[] = {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"};

} // namespace

TF_Preview::TF_Preview(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    auto *principal = new QVBoxLayout(this);
    auto *barra = new QHBoxLayout;
    B_Sair = Botao(QStringLiteral("B_Sair"), this);
    B_Imprime = Botao(QStringLiteral("B_Imprime"), this);
    barra->addWidget(B_Sair);
    barra->addWidget(B_Imprime);
    auto *paginacao = new QGridLayout;
    auto *lblPaginacao = new QLabel(tr("Paginação"), this);
    paginacao->addWidget(lblPaginacao, 0, 0, 1, 4);
    SpeedButton3 = Botao(QStringLiteral("SpeedButton3"), this);
    SpeedButton4 = Botao(QStringLiteral("SpeedButton4"), this);
    SpeedButton5 = Botao(QStringLiteral("SpeedButton5"), this);
    SpeedButton6 = Botao(QStringLiteral("SpeedButton6"), this);
    int coluna = 0;
    for (QToolButton *b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6}) {
        // Replaces the larger size that Botao gave them.
        b->setFixedSize(40, 26);
        paginacao->addWidget(b, 1, coluna++);
    }
    barra->addLayout(paginacao);
    NumEdit1 = new TNumEdit(this);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    // Page numbers are whole, so the box takes no decimals.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(70);
    barra->addWidget(NumEdit1, 0, Qt::AlignBottom);
    auto *zoom = new QVBoxLayout;
    zoom->addWidget(new QLabel(tr("Zoom"), this));
    AdrockComboBox1 = new QComboBox(this);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    // The order of the entries matters: AdrockComboBox1Change knows the first three by position
    // and reads the rest as percentages.
    for (const char *z : kZooms)
        AdrockComboBox1->addItem(tr(z));
    zoom->addWidget(AdrockComboBox1);
    barra->addLayout(zoom);
    barra->addStretch();
    principal->addLayout(barra);

    ppViewer1 = new QPrintPreviewWidget(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setViewMode(QPrintPreviewWidget::SinglePageView);
    principal->addWidget(ppViewer1, 1);
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    principal->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *Imprime1 = addShortcut(QStringLiteral("Imprime1"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { B_ImprimeClick(); });
    QAction *Irparapgina1 = addShortcut(QStringLiteral("Irparapgina1"), QKeySequence(Qt::CTRL | Qt::Key_G), [this] { NumEdit1->setFocus(); });
    QAction *Zoom1 = addShortcut(QStringLiteral("Zoom1"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { AdrockComboBox1->setFocus(); });
    QAction *Sair1 = addShortcut(QStringLiteral("Sair1"), QKeySequence(Qt::Key_Escape), [this] { Close(); });
    Imprime1->setText(tr("Imprime"));
    Irparapgina1->setText(tr("Ir para página ..."));
    Zoom1->setText(tr("Zoom"));
    Sair1->setText(tr("Sair"));
    // eventFilter looks for short-cuts among this menu's actions, so one that must work while the
    // page box has the focus has to be added here too.
    PopupMenu1->addAction(Imprime1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Irparapgina1);
    PopupMenu1->addAction(Zoom1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        // Before the first Execute there is no callback, and a preview asked for then stays blank.
        if (m_relatorio)
            ui::guard(this, [&] { m_relatorio(*printer); });
    });
    // Scrolling can change the current page without passing through irParaPagina; this keeps the
    // box and the status line in step.
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, [this] { ppViewer1PageChange(); });
    ui::on(B_Sair, &QToolButton::clicked, this, [this](bool) { Close(); });
    ui::on(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
    ui::on(SpeedButton3, &QToolButton::clicked, this, [this](bool) { irParaPagina(1); });
    // On the first page this asks for page 0, and the next button can ask for one past the last;
    // irParaPagina brings both back into range.
    ui::on(SpeedButton4, &QToolButton::clicked, this, [this](bool) { irParaPagina(ppViewer1->currentPage() - 1); });
    ui::on(SpeedButton5, &QToolButton::clicked, this, [this](bool) { irParaPagina(ppViewer1->currentPage() + 1); });
    ui::on(SpeedButton6, &QToolButton::clicked, this, [this](bool) { irParaPagina(ppViewer1->pageCount()); });
    // activated comes only from the user's choice, not from setCurrentIndex, which is why FormShow
    // calls the handler itself.
    ui::on(AdrockComboBox1, &QComboBox::activated, this, [this](int) { AdrockComboBox1Change(); });
    // NumEdit1's focus and keys reach eventFilter through the form's filter of the whole application.
    resize(1000, 760);
    TF_Preview::retranslate();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::retranslate()
{
    ui::Form::retranslate();
    setWindowTitle(tr("Visualização"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    SpeedButton3->setText(QStringLiteral("|<"));
    SpeedButton3->setToolTip(tr("Primeira página"));
    SpeedButton4->setText(QStringLiteral("<"));
    SpeedButton4->setToolTip(tr("Página anterior"));
    SpeedButton5->setText(QStringLiteral(">"));
    SpeedButton5->setToolTip(tr("Próxima página"));
    SpeedButton6->setText(QStringLiteral(">|"));
    SpeedButton6->setToolTip(tr("Última página"));
    NumEdit1->setToolTip(tr("Ir para a página ..."));
}

int TF_Preview::Execute(const Relatorio &relatorio)
{
    // Must be set before updatePreview, which makes the widget request the pages and so runs the
    // callback.
    m_relatorio = relatorio;
    ppViewer1->updatePreview();
    return ShowModal();
}

int TF_Preview::Execute(print::Report &report)
{
    // The callback refers to the report without owning it, so the report must stay alive for as
    // long as the form may draw or print it.
    return Execute([&report](QPrinter &printer) { report.render(printer); });
}

void TF_Preview::FormShow()
{
    // Reset before the zoom is applied, because AdrockComboBox1Change gives NumEdit1 the focus and
    // the filter sets the flag again on that event.
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    AdrockComboBox1Change();
    // The report opens at the top of its first page, once the window has its size and the pages their zoom.
    QTimer::singleShot(0, this, [this] {
        irParaPagina(1);
        // The preview widget does not expose its scrolling view, so it is looked up among the
        // children and tested for null.
        if (auto *vista = ppViewer1->findChild<QGraphicsView *>())
            vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->minimum());
    });
}

void TF_Preview::NumEdit1Exit()
{
    // The cast drops any fraction. In a report of 12 pages, 99 leads to page 12 and the box then
    // shows 12.
    irParaPagina(int(NumEdit1->Value()));
}

void TF_Preview::irParaPagina(int pagina)
{
    // With no pages the upper limit would be 0, below the lower limit of 1, which std::clamp does
    // not allow.
    if (ppViewer1->pageCount() == 0)
        return;
    // With 5 pages, 0 becomes 1 and 6 becomes 5.
    ppViewer1->setCurrentPage(std::clamp(pagina, 1, ppViewer1->pageCount()));
    // Called directly because the page may not change at all: 99 typed on the last page must still
    // be corrected in the box.
    ppViewer1PageChange();
}

void TF_Preview::ppViewer1PageChange()
{
    // Overwrites whatever is in the box, including a number typed but not yet confirmed.
    NumEdit1->setValue(ppViewer1->currentPage());
    L_Status->setText(tr("Página %1 de %2").arg(ppViewer1->currentPage()).arg(ppViewer1->pageCount()));
}

void TF_Preview::AdrockComboBox1Change()
{
    // For a percentage the last character is cut off and the rest divided: "75%" gives 75, then a
    // factor of 0.75. A translated entry must therefore keep the number first and a single
    // character after it.
    const QString zoom = AdrockComboBox1->currentText();
    if (AdrockComboBox1->currentIndex() == 0)
        ppViewer1->fitToWidth();
    else if (AdrockComboBox1->currentIndex() == 1)
        ppViewer1->fitInView();
    else if (AdrockComboBox1->currentIndex() == 2)
        ppViewer1->setZoomFactor(1.0);
    else
        ppViewer1->setZoomFactor(QStringView(zoom).chopped(1).toDouble() / 100.0);
    // Hands the keyboard back to the page box, so the arrow keys scroll the preview again instead
    // of changing the zoom.
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick()
{
    if (m_relatorio)
        Imprime(this, m_relatorio, ppViewer1->pageCount());
}

// Lets the user set up the printer and returns the dialog's result. A page count of 0 or less
// means unknown, and the dialog then gets neither a preset range nor limits.
int TF_Preview::ExecutaDialogoImpressao(QPrinter &printer, QWidget *parent, int paginas)
{
    // Set before the dialog is built, so that it opens with the whole report as its range.
    if (paginas > 0)
        printer.setFromTo(1, paginas);
    return ui::ExecuteQtDialog([&]() -> std::unique_ptr<QDialog> {
        auto dialogo = std::make_unique<QPrintDialog>(&printer, parent);
        dialogo->setObjectName(QStringLiteral("PrintDialog1"));
        if (paginas > 0)
            dialogo->setMinMax(1, paginas);
        return dialogo;
    });
}

// Returns false when the dialog is not accepted, and then nothing is drawn. True says that the
// callback returned, not that paper came out; an exception from it goes to the caller.
bool TF_Preview::Imprime(QWidget *parent, const Relatorio &relatorio, int paginas)
{
    QPrinter printer(QPrinter::HighResolution);
    if (ExecutaDialogoImpressao(printer, parent, paginas) != ui::mrOk)
        return false;
    // The same callback serves screen and paper, so it must take its measures from the printer it
    // is given. The range chosen in the dialog is held by that printer; no page is skipped here.
    relatorio(printer);
    return true;
}

bool TF_Preview::Imprime(QWidget *parent, print::Report &report)
{
    // There is no preview to count the pages here, so the report is laid out first to give the
    // dialog its limits.
    const int paginas = report.layout();
    return Imprime(parent, [&report](QPrinter &printer) { report.render(printer); }, paginas);
}

// Moves the preview by single steps of its vertical bar, up when passos is negative. The bar
// limits the result: from 100 with a step of 20, rolar(-10) asks for -100 and stops at the
// minimum.
void TF_Preview::rolar(int passos)
{
    // The pages stand one below the other: past a page's bottom the next one's top comes, and the
    // viewer makes it the current page.
    if (auto *vista = ppViewer1->findChild<QGraphicsView *>())
        vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->value() + passos * vista->verticalScrollBar()->singleStep());
}

// Returning true ends the event here; what is not consumed goes on to the form's own filter. The
// open zoom list is checked first, whichever object the event is for.
bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && AdrockComboBox1->view()->isVisible()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        // Esc in the open zoom list closes the list only: the list closes itself without taking the key,
        // which then reached the window's "Sair" once the list had gone.
        AdrockComboBox1->hidePopup();
        // An accepted ShortcutOverride tells Qt to treat the key as ordinary input, so Esc does
        // not trigger Sair1.
        event->accept();
        return true;
    }
    if (watched == NumEdit1 && event->type() == QEvent::FocusIn && !Executed)
        Executed = true;  // the pages are laid out by the preview itself
    // Not consumed: the page is set first, then the box still receives the event and does its own
    // work on losing the focus.
    if (watched == NumEdit1 && event->type() == QEvent::FocusOut)
        ui::guard(this, [this] { NumEdit1Exit(); });
    if (watched == NumEdit1 && event->type() == QEvent::ShortcutOverride) {
        // The pop-up menu's short-cuts come before the box's own editing keys: Ctrl+Z is "Zoom", not undo.
        const QKeySequence tecla(static_cast<QKeyEvent *>(event)->keyCombination());
        // Separators are among the actions too, but their short-cut is empty and matches no key.
        for (const QAction *item : PopupMenu1->actions())
            if (item->isEnabled() && item->shortcut() == tecla)
                return true;  // left unaccepted, so the short-cut runs
    }
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        auto *vista = ppViewer1->findChild<QGraphicsView *>();
        const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
        switch (tecla->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Goes to the typed page as leaving the box would, but the focus stays for the next
            // number.
            ui::guard(this, [this] { NumEdit1Exit(); });
            return true;
        case Qt::Key_PageDown:
            // Ten scroll steps, not a whole page; the page buttons do that.
            rolar(10);
            return true;
        case Qt::Key_PageUp:
            rolar(-10);
            return true;
        case Qt::Key_Home:
            // Ctrl+Home goes to page 1 through irParaPagina, while Home alone only moves the
            // scroll bar. End does the same at the other end.
            if (ctrl)
                irParaPagina(1);
            else if (vista)
                vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->minimum());
            return true;
        case Qt::Key_End:
            if (ctrl)
                irParaPagina(ppViewer1->pageCount());
            else if (vista)
                vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->maximum());
            return true;
        case Qt::Key_Down:
            rolar(1);
            return true;
        case Qt::Key_Up:
            rolar(-1);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // These keys move the preview sideways and are consumed, so the caret in the box stays
            // where it is.
            if (vista) {
                QScrollBar *h = vista->horizontalScrollBar();
                h->setValue(h->value() + (tecla->key() == Qt::Key_Right ? 1 : -1) * h->singleStep());
            }
            return true;
        // Digits and other editing keys carry on to the box.
        default:
            break;
        }
    }
    return ui::Form::eventFilter(watched, event);
}
