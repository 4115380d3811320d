/*
 * Turns the item rows of a query into the figures, bars and pH histogram of the chamber panel. A
 * link on the query reports changes: recarregar() reads every row into m_painel, atualizarLinhas()
 * only the rows named, and both end in mostrar(), which fills the labels and hands classes and
 * limits to the graph. The graph keeps copies and paints them later. m_itens is shared by link and
 * view and not owned here; Acompanhar() swaps it, unhooking the old query first. A timer refreshes
 * the reading rate alone.
 */
#include "ph/PainelCamaraVisao.h"

#include "platform/core/Format.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kCorBarra(0x2F, 0x6E, 0xB5);
// Pale, because the bars are painted over this band.
const QColor kCorRisco(0xF6, 0xD5, 0xD5);
const QColor kCorMinimo(0x1E, 0x8C, 0x3A);
const QColor kCorLimite(0xD0, 0x60, 0x00);

// The graph's limit lines and the limits text both format through here, so one limit reads the
// same in both places.
QString PH(double valor)
{
    return core::FormatFloat(QStringLiteral("0.00"), valor);
}

} // namespace

TGraficoPH::TGraficoPH(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("grfPH"));
    setMinimumHeight(130);
}

void TGraficoPH::Mostrar(const std::array<int, TPainelCamara::kClasses> &classes, const TLimitesDestino &limites)
{
    // Copied, since update() only schedules the painting and the caller's data may have changed by
    // then.
    m_classes = classes;
    m_limites = limites;
    update();
}

void TGraficoPH::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = p.fontMetrics();
    // One text line is kept free above for the largest count and one below for the pH scale.
    const QRectF area(QPointF(4, fm.height() + 2), QPointF(width() - 4, height() - fm.height() - 4));
    const double inicio = TPainelCamara::InicioClasse(0);
    const double fim = TPainelCamara::kPHFinalCentesimos / 100.0;
    // Maps a pH linearly to a pixel column. With a width of 260 the area runs from 4 to 256, so pH
    // 6.00 falls at 4 + 0.8 / 1.8 * 252 = 116.
    const auto x = [&](double ph) { return area.left() + (ph - inicio) / (fim - inicio) * area.width(); };

    // Painted before the bars and lines, which would otherwise be covered by it.
    p.fillRect(QRectF(QPointF(x(TPainelCamara::kRiscoCentesimos / 100.0), area.top()), area.bottomRight()), kCorRisco);
    // At least 1, so that the heights below never divide by zero when every class is empty.
    const int maior = std::max(1, *std::max_element(m_classes.begin(), m_classes.end()));
    const double largura = area.width() / TPainelCamara::kClasses;
    for (int c = 0; c < TPainelCamara::kClasses; ++c) {
        if (m_classes[size_t(c)] == 0)
            continue;
        // Heights are relative to the fullest class: with 20 halves there, a class of 5 takes a
        // quarter of the area.
        const double altura = area.height() * m_classes[size_t(c)] / maior;
        // Half a pixel is left free on each side, so neighbouring bars stay apart.
        p.fillRect(QRectF(area.left() + c * largura + 0.5, area.bottom() - altura, largura - 1, altura), kCorBarra);
    }
    p.setPen(Qt::gray);
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.setPen(Qt::black);
    p.drawText(QPointF(area.left(), fm.ascent()), QString::number(maior));
    for (int centesimos : {520, 560, 600, 640, 680}) {
        const double px = x(centesimos / 100.0);
        p.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 3));
        const QString texto = core::FormatFloat(QStringLiteral("0.0"), centesimos / 100.0);
        const double w = fm.horizontalAdvance(texto);
        // Centred under its tick, but pushed inwards where it would cross an edge of the widget.
        p.drawText(QPointF(std::clamp(px - w / 2.0, 0.0, width() - w), height() - 2), texto);
    }
    // Each limit's text on a row of its own, right of its line unless it would leave the picture.
    const auto linha = [&](const std::optional<double> &ph, const QColor &cor, const QString &rotulo, int fila) {
        // A limit that is not set or lies outside 5.20 to 7.00 has no place on the scale and is
        // not drawn.
        if (!ph || *ph < inicio || *ph > fim)
            return;
        const double px = x(*ph);
        p.setPen(QPen(cor, 2, Qt::DashLine));
        p.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        const QString texto = rotulo + QLatin1Char(' ') + PH(*ph);
        const double w = fm.horizontalAdvance(texto);
        // At width 260, a 60-pixel text for a line at 250 would end at 312, so it goes to the
        // left, starting at 188.
        const double tx = px + 2 + w <= width() ? px + 2 : std::max(0.0, px - 2 - w);
        p.drawText(QPointF(tx, area.top() + fm.ascent() + fila * fm.height()), texto);
    };
    linha(m_limites.phMinimo, kCorMinimo, QStringLiteral("mín"), 0);
    linha(m_limites.limitePH, kCorLimite, QStringLiteral("lim"), 1);
}

// Hears the item rows: a posted or cancelled row is counted again alone, anything else reloads them all.
class TPainelCamaraVisao::Ligacao : public db::DataLink
{
public:
    explicit Ligacao(TPainelCamaraVisao &visao)
        : m_visao(visao)
    {
    }
    void activeChanged() override { m_visao.recarregar(); }
    void dataSetChanged() override { m_visao.recarregar(); }
    void rowsChanged(int first, int last) override { m_visao.atualizarLinhas(first, last); }
    // Forgets the query, so that a later Acompanhar() or the destructor does not call removeLink()
    // on a dead object.
    void dataSetDestroyed() override { m_visao.m_itens = nullptr; }

private:
    TPainelCamaraVisao &m_visao;
};

TPainelCamaraVisao::TPainelCamaraVisao(QWidget *parent, TPainelCamara::Relogio relogio)
    : QFrame(parent)
    , m_painel(std::move(relogio))
    , m_ligacao(std::make_unique<Ligacao>(*this))
{
    setObjectName(QStringLiteral("pnlPainelCamara"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    btnPainelCamara = new QToolButton(this);
    btnPainelCamara->setObjectName(QStringLiteral("btnPainelCamara"));
    btnPainelCamara->setText(QStringLiteral("Câmara ao Vivo (F11)"));
    btnPainelCamara->setToolTip(QStringLiteral("Mostrar ou ocultar o painel da câmara (F11)"));
    btnPainelCamara->setCheckable(true);
    btnPainelCamara->setChecked(true);
    btnPainelCamara->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnPainelCamara->setArrowType(Qt::DownArrow);
    btnPainelCamara->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(btnPainelCamara);

    // All figures are children of this one widget, so folding needs to hide nothing else.
    pnlConteudo = new QWidget(this);
    pnlConteudo->setObjectName(QStringLiteral("pnlConteudo"));
    auto *conteudo = new QVBoxLayout(pnlConteudo);
    conteudo->setContentsMargins(0, 0, 0, 0);
    const auto rotulo = [this](const char *nome) {
        auto *l = new QLabel(pnlConteudo);
        l->setObjectName(QLatin1String(nome));
        l->setWordWrap(true);
        return l;
    };
    const auto barra = [this](const char *nome) {
        auto *b = new QProgressBar(pnlConteudo);
        b->setObjectName(QLatin1String(nome));
        b->setRange(0, 1);
        b->setValue(0);
        b->setMaximumHeight(16);
        return b;
    };
    lblComPH = rotulo("lblComPH");
    barPH = barra("barPH");
    lblPesadas = rotulo("lblPesadas");
    barPesagem = barra("barPesagem");
    grfPH = new TGraficoPH(pnlConteudo);
    lblFaixa = rotulo("lblFaixa");
    lblStatus = rotulo("lblStatus");
    lblLeituras = rotulo("lblLeituras");
    for (QWidget *w : std::initializer_list<QWidget *>{lblComPH, barPH, lblPesadas, barPesagem, grfPH, lblFaixa, lblStatus, lblLeituras})
        conteudo->addWidget(w);
    conteudo->addStretch(1);
    layout->addWidget(pnlConteudo, 1);
    // Keeps the button at the top when the contents are folded away.
    layout->addStretch(0);
    setFixedWidth(280);

    // Connected after setChecked(true) above, so Recolher() does not run during construction.
    connect(btnPainelCamara, &QToolButton::toggled, this, [this](bool aberto) { Recolher(!aberto); });
    m_relogioTaxa = new QTimer(this);
    m_relogioTaxa->setInterval(15000);
    connect(m_relogioTaxa, &QTimer::timeout, this, [this] { AtualizarTaxa(); });
    mostrar();
}

TPainelCamaraVisao::~TPainelCamaraVisao()
{
    // Unhooks the link while it still exists. This also refreshes the labels, which are still
    // alive here because Qt deletes child widgets after this body.
    Acompanhar(nullptr);
}

void TPainelCamaraVisao::Acompanhar(db::Query *itens)
{
    if (m_itens)
        m_itens->removeLink(m_ligacao.get());
    m_itens = itens;
    if (m_itens) {
        m_itens->addLink(m_ligacao.get());
        m_relogioTaxa->start();
    } else {
        m_relogioTaxa->stop();
    }
    // Also needed for nullptr: the reload then finds no rows and sets the figures to zero.
    recarregar();
}

void TPainelCamaraVisao::DefinirDestinos(std::map<std::int64_t, TLimitesDestino> destinos)
{
    // The counts do not depend on the limits, so showing them again is enough and no row is read.
    m_destinos = std::move(destinos);
    mostrar();
}

void TPainelCamaraVisao::MostrarPesagem(bool mostrar)
{
    // The parameter hides the method mostrar() in this body.
    lblPesadas->setVisible(mostrar);
    barPesagem->setVisible(mostrar);
}

void TPainelCamaraVisao::Recolher(bool recolher)
{
    pnlConteudo->setVisible(!recolher);
    // When called from code this emits toggled, which enters Recolher() again with the same value;
    // the second setChecked() changes nothing, so it ends there.
    btnPainelCamara->setChecked(!recolher);
    btnPainelCamara->setArrowType(recolher ? Qt::RightArrow : Qt::DownArrow);
    // Folded, the view gives its width back to the items and is its button alone, at the top, with no
    // frame around the room it left.
    setFrameShape(recolher ? QFrame::NoFrame : QFrame::StyledPanel);
    if (recolher)
        setFixedWidth(btnPainelCamara->sizeHint().width() + 10);
    else
        setFixedWidth(280);
}

bool TPainelCamaraVisao::Recolhido() const
{
    // Read from the button, not from the contents' visibility, which is also false while the whole
    // screen is hidden.
    return !btnPainelCamara->isChecked();
}

TPainelCamaraVisao::Colunas TPainelCamaraVisao::colunas() const
{
    // Needs a non-null m_itens; both callers check that first.
    const auto indice = [this](const char *campo) {
        const db::Field *f = m_itens->findField(QLatin1String(campo));
        return f ? f->index() : -1;
    };
    // Must follow the member order of Colunas: all four are int, so a swap would compile
    // unnoticed.
    return {indice("VALOR_PH"), indice("PESO_LIQUIDO"), indice("RESULTADO_CLASSIFICACAO"), indice("ID_DESTINO_ABATE")};
}

TItemPainel TPainelCamaraVisao::itemDaLinha(const Colunas &colunas, int linha) const
{
    TItemPainel item;
    if (const core::Variant ph = m_itens->valueAt(linha, colunas.ph); !ph.isNullOrEmpty())
        item.ph = ph.toDouble();
    const core::Variant peso = m_itens->valueAt(linha, colunas.peso);
    // A net weight of 0 counts as not weighed, just like null.
    item.pesado = !peso.isNullOrEmpty() && peso.toDouble() != 0;
    item.status = m_itens->valueAt(linha, colunas.status).toString();
    const core::Variant destino = m_itens->valueAt(linha, colunas.destino);
    item.destino = destino.isNullOrEmpty() ? 0 : destino.toInt64();
    return item;
}

void TPainelCamaraVisao::recarregar()
{
    std::vector<TItemPainel> itens;
    // Without an open query the list stays empty, which clears the panel.
    if (m_itens && m_itens->active()) {
        const Colunas c = colunas();
        const int n = m_itens->recordCount();
        itens.reserve(size_t(n));
        for (int linha = 0; linha < n; ++linha)
            itens.push_back(itemDaLinha(c, linha));
    }
    m_painel.Carregar(std::move(itens));
    mostrar();
}

void TPainelCamaraVisao::atualizarLinhas(int primeira, int ultima)
{
    // A different row count means that rows came or went, so positions in m_painel no longer match
    // those of the query and single updates would hit the wrong halves.
    if (!m_itens || !m_itens->active() || m_itens->recordCount() != m_painel.Metades()) {
        recarregar();
        return;
    }
    const Colunas c = colunas();
    // Both ends are included, and the range is cut to the rows held: 3 to 9 with 8 halves updates
    // 3 to 7.
    for (int linha = std::max(primeira, 0); linha <= ultima && linha < m_painel.Metades(); ++linha)
        m_painel.AtualizarItem(linha, itemDaLinha(c, linha));
    mostrar();
}

void TPainelCamaraVisao::AtualizarTaxa()
{
    lblLeituras->setText(QStringLiteral("Leituras por minuto (últimos 10 min): %1")
                             .arg(core::FormatFloat(QStringLiteral("0.0"), m_painel.LeiturasPorMinuto())));
}

void TPainelCamaraVisao::mostrar()
{
    const TPainelCamara &p = m_painel;
    const int metades = p.Metades();
    lblComPH->setText(QStringLiteral("Com pH: %1 de %2 meias — sem pH: %3").arg(p.ComPH()).arg(metades).arg(p.SemPH()));
    // The range is set before the value because QProgressBar ignores a value outside its range.
    // The maximum is at least 1, since 0 to 0 would show a busy indicator.
    barPH->setRange(0, std::max(metades, 1));
    barPH->setValue(p.ComPH());
    lblPesadas->setText(QStringLiteral("Pesadas: %1 de %2 meias — não pesadas: %3").arg(p.Pesadas()).arg(metades).arg(p.NaoPesadas()));
    barPesagem->setRange(0, std::max(metades, 1));
    barPesagem->setValue(p.Pesadas());

    const auto destino = m_destinos.find(p.DestinoPredominante());
    // An unknown destination, or none, gives empty limits: no lines in the graph and no
    // destination text.
    const TLimitesDestino limites = destino == m_destinos.end() ? TLimitesDestino{} : destino->second;
    grfPH->Mostrar(p.Classes(), limites);
    QString faixa = QStringLiteral("pH ≥ 6,0 (risco DFD): %1").arg(p.EmRisco());
    // These halves have no bar in the histogram, so this text is where they appear. Those above
    // 7.0 are also part of the risk count.
    if (p.AbaixoDaFaixa() || p.AcimaDaFaixa())
        faixa += QStringLiteral("\nAbaixo de 5,2: %1 — acima de 7,0: %2").arg(p.AbaixoDaFaixa()).arg(p.AcimaDaFaixa());
    // Only the text depends on sigla; the graph has already received the limits.
    if (!limites.sigla.isEmpty())
        faixa += QStringLiteral("\nDestino %1: mín %2 — limite %3")
                     .arg(limites.sigla, limites.phMinimo ? PH(*limites.phMinimo) : QStringLiteral("-"),
                          limites.limitePH ? PH(*limites.limitePH) : QStringLiteral("-"));
    lblFaixa->setText(faixa);

    QStringList status;
    for (const auto &[sigla, quantidade] : p.PorStatus())
        status << QStringLiteral("%1: %2").arg(sigla.isEmpty() ? QStringLiteral("sem status") : sigla).arg(quantidade);
    lblStatus->setText(QStringLiteral("Status — ") + status.join(QStringLiteral(" · ")));
    AtualizarTaxa();
}
