/*
 * Turns the columns of a grid into the header and detail bands of a printed listing. CriaRelatorio
 * binds the grid's query to the report and lays the columns out from left to right, turning the
 * page when they outgrow it. MontaBandas then puts those bands into the report, so it depends on
 * CriaRelatorio having filled them and settled the orientation.
 */
#include "framework/C_Listagem5.h"

#include "platform/ui/DBGrid.h"

namespace {

constexpr qreal kAlturaLinha = 5;  // millimetres

bool alinhaDireita(db::FieldType tipo, TF_Listagem5::Vista vista)
{
    switch (tipo) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
        return true;
    case db::FieldType::String:
    case db::FieldType::DateTime:
        return vista != TF_Listagem5::Grade;
    default:
        return false;
    }
}

} // namespace

TF_Listagem5::TF_Listagem5(QObject *parent)
    : TF_Relatorio_Default5(parent)
{
    setObjectName(QStringLiteral("F_Listagem5"));
    QRShape2.Enabled = false;
    ShapeRodape.Enabled = false;
    ColumnHeaderBand1.height = kAlturaLinha + 1;
    DetailBand1.height = kAlturaLinha;
}

TF_Listagem5::~TF_Listagem5() = default;

void TF_Listagem5::CriaRelatorio(ui::DBGrid &Grid, Vista vista)
{
    db::Query *dados = Grid.gridModel()->query();
    if (!dados)
        return;
    // Held in a member because QuickRep1 receives only a raw pointer to it.
    m_dados = std::make_unique<print::QueryData>(*dados);
    QuickRep1.data = m_dados.get();

    const auto &colunas = Grid.gridModel()->columns();
    // The landscape page's extra width, 328 of the grid's pixels, moves the date and page number right.
    const qreal deslocamento = 328 * MilimetrosPorPixel;
    qreal esquerda = 0;
    for (int c = 0; c < int(colunas.size()); ++c) {
        const ui::GridColumn &coluna = colunas[size_t(c)];
        if (vista == TabelaBandas && (!coluna.visible || Grid.isColumnHidden(c)))
            continue;
        // A column hidden or without width on screen falls back to its defined width, so outside
        // TabelaBandas it still prints. For example, 96 pixels become 25.4 mm.
        const int pixels = Grid.isColumnHidden(c) || Grid.columnWidth(c) <= 0 ? coluna.width : Grid.columnWidth(c);
        const qreal largura = pixels * MilimetrosPorPixel;
        const db::Field *campo = Grid.fieldOf(c);
        const Qt::Alignment alinhamento = (campo && alinhaDireita(campo->dataType(), vista) ? Qt::AlignRight : Qt::AlignLeft)
                                          | Qt::AlignVCenter;
        const QRectF rect(esquerda, 0, largura, kAlturaLinha);
        const qreal bandaLargura = QuickRep1.pageLayout.paintRect(QPageLayout::Millimeter).width();
        // Happens at most once, as the page is no longer portrait afterwards. The four items move
        // 328 * 25.4 / 96, about 86.8 mm; columns already placed keep their positions, which count
        // from the left edge.
        if (rect.right() > bandaLargura && QuickRep1.pageLayout.orientation() == QPageLayout::Portrait) {
            QuickRep1.pageLayout.setOrientation(QPageLayout::Landscape);
            for (Componente *item : {&QRLabel5, &QRSysData1, &QRLabel6, &QRSysData2})
                item->element.rect.translate(deslocamento, 0);
        }
        // The width is read again because the page may just have turned. A column left out does
        // not advance `esquerda`, so a narrower one after it can still take the space.
        if (rect.right() > QuickRep1.pageLayout.paintRect(QPageLayout::Millimeter).width())
            continue;
        print::Element &titulo = ColumnHeaderBand1.addText(rect, coluna.caption, alinhamento);
        titulo.font.setBold(true);
        DetailBand1.addField(rect, coluna.fieldName, alinhamento, campo ? campo->displayFormat : QString());
        esquerda = rect.right();
    }
}

void TF_Listagem5::MontaBandas(print::Report &report)
{
    const qreal largura = report.pageLayout.paintRect(QPageLayout::Millimeter).width();
    // The footer's top line, drawn by the band rather than by the rule.
    report.pageFooter.addLine(QPointF(0, 0), QPointF(largura, 0));
    // The column header prints under the page header on every page.
    const qreal topo = report.pageHeader.height;
    report.pageHeader.height += ColumnHeaderBand1.height;
    for (print::Element e : ColumnHeaderBand1.elements) {
        e.rect.translate(0, topo);
        report.pageHeader.elements.push_back(e);
    }
    report.detail = DetailBand1;
}
