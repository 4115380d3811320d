/*
 * Assembles a report from components kept as members. The constructor lays out the standard header
 * and footer once, in millimetres, and Relatorio() copies the enabled ones into fresh bands at
 * each call, so a change to a component must be made before that call. MontaBandas runs last and
 * finds the header and footer in place. ExportaPDF takes the same path and then writes the result.
 */
#include "framework/C_Relatorio_Default5.h"

#include "session/U_NORVA.h"

namespace {

TF_Relatorio_Default5::Componente texto(const QRectF &rect, const QString &text, Qt::Alignment alignment,
                                        int pontos = 8)
{
    TF_Relatorio_Default5::Componente c;
    c.element.kind = print::Element::Text;
    c.element.rect = rect;
    c.element.text = text;
    c.element.alignment = alignment;
    c.element.font = TF_Relatorio_Default5::Fonte(pontos);
    return c;
}

TF_Relatorio_Default5::Componente sistema(print::Element::Kind kind, const QRectF &rect)
{
    auto c = texto(rect, QString(), Qt::AlignLeft | Qt::AlignVCenter);
    c.element.kind = kind;
    return c;
}

TF_Relatorio_Default5::Componente regua(qreal y, qreal largura)
{
    TF_Relatorio_Default5::Componente c;
    c.element.kind = print::Element::Line;
    // Both corners share y, so the rectangle has no height and describes a horizontal line.
    c.element.rect = QRectF(QPointF(0, y), QPointF(largura, y));
    c.element.penWidth = 0.3;
    return c;
}

} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    Caption = tr("Visualização");
    // The width inside the margins: 210 mm less two margins of 10 leaves 190, which is also where
    // the page number ends (174 + 16).
    const qreal largura = QuickRep1.pageLayout.paintRect(QPageLayout::Millimeter).width();

    QRBand2Height = 20;
    QRLabel1 = texto(QRectF(0, 4, largura, 8), tr("Título do Relatório"), Qt::AlignCenter, 14);
    QRImage1.element.kind = print::Element::Image;
    QRImage1.element.rect = QRectF(0, 0, 40, 16);
    QRShape2 = regua(18, largura);

    QRBand4Height = 7;
    ShapeRodape = regua(0.5, largura);
    QRLabel4 = texto(QRectF(0, 1.5, 80, 5), QStringLiteral(" NORVA - Sistemas Corporativos"), Qt::AlignLeft | Qt::AlignVCenter);
    QRLabel5 = texto(QRectF(100, 1.5, 15, 5), tr("Emissão:"), Qt::AlignLeft | Qt::AlignVCenter);
    QRSysData1 = sistema(print::Element::PrintDateTime, QRectF(115, 1.5, 35, 5));
    QRLabel6 = texto(QRectF(160, 1.5, 14, 5), tr("Página:"), Qt::AlignLeft | Qt::AlignVCenter);
    QRSysData2 = sistema(print::Element::PageNumber, QRectF(174, 1.5, 16, 5));
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::QRBand2BeforePrint()
{
    // Tag is raised before the attempt, so a missing logo is not looked for again at each print.
    // While the image is disabled Tag stays 0, and enabling it later still loads the logo.
    if (!QRImage1.Enabled || QRImage1.Tag != 0)
        return;
    QRImage1.Tag = 1;
    if (const auto logo = LogotipoEmpresa())
        QRImage1.element.image = *logo;
}

void TF_Relatorio_Default5::Adiciona(print::Band &band, const Componente &componente, qreal topo)
{
    if (!componente.Enabled)
        return;
    // An image not loaded draws nothing, so it is left out of the band.
    if (componente.element.kind == print::Element::Image && componente.element.image.isNull())
        return;
    band.elements.push_back(componente.element);
    // Moves the band's copy and not the component, which can so be added again at another height:
    // a rect at y 4 with topo 10 lands at 14.
    band.elements.back().rect.translate(0, topo);
}

print::Report &TF_Relatorio_Default5::Relatorio()
{
    QRBand2BeforePrint();
    QuickRep1.pageHeader = print::Band{QRBand2Height, {}};
    for (const Componente *c : {&QRImage1, &QRLabel1, &QRShape2})
        Adiciona(QuickRep1.pageHeader, *c);
    QuickRep1.pageFooter = print::Band{QRBand4Height, {}};
    for (const Componente *c : {&ShapeRodape, &QRLabel4, &QRLabel5, &QRSysData1, &QRLabel6, &QRSysData2})
        Adiciona(QuickRep1.pageFooter, *c);
    // Only the header and footer were made anew above; whatever else QuickRep1 holds is still
    // there from the previous call when the descendant gets it.
    MontaBandas(QuickRep1);
    return QuickRep1;
}

QFont TF_Relatorio_Default5::Fonte(int pontos, bool negrito)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pontos);
    font.setBold(negrito);
    return font;
}

int TF_Relatorio_Default5::ExportaPDF(const QString &arquivo)
{
    return print::writePdf(Relatorio(), arquivo);
}

void TF_Relatorio_Default5::MontaBandas(print::Report &) {}
