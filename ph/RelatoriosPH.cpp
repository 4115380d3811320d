/*
 * Lays out two A4 reports in code, placing texts, fields and lists in millimetres on bands, and
 * ties them to the queries of the list screen. Building a report only describes its layout and
 * installs handlers; when the pages are made, the handlers close, refill and reopen the item,
 * total and lot queries for the row being printed. The list's filter controls and its preenchido
 * value are read again at that moment, so they must still hold the values of this print. Both
 * reports share the page set-up, footer, chamber heading and signature helpers.
 */
#include "RelatoriosPH.h"

#include "ph/U_DigitacaoPH.h"
#include "platform/core/Exception.h"
#include "session/U_NORVA.h"

namespace {

using print::Band;
using print::ColumnList;
using print::Element;

// 210 − 12.7 leaves 197.3 mm; the widths and centres below are derived from it, so they follow a
// change of the margins. The same 6.35 stands in preparaPagina and must change with it.
constexpr qreal kLargura = 210 - 2 * 6.35;  // A4 less the margins, millimetres
const QString kFormatoPH = QStringLiteral("#,0.00;-#,0.00");

QFont fonte(qreal pontos, bool negrito = false)
{
    QFont f;
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// Returns the new element so that the caller can adjust it in the same statement, as the wrapped
// texts do with wordWrap.
Element &texto(Band &band, const QRectF &rect, const QString &text, qreal pontos = 8, bool negrito = false,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    Element &e = band.addText(rect, text, alinhamento);
    e.font = fonte(pontos, negrito);
    return e;
}

// Callers set source on the returned element where the value has to come from a particular query,
// as the page headers do with m_relatorio.
Element &campo(Band &band, const QRectF &rect, const QString &field, qreal pontos = 8, bool negrito = false,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter, const QString &formato = {})
{
    Element &e = band.addField(rect, field, alinhamento, formato);
    e.font = fonte(pontos, negrito);
    return e;
}

// A new report: no pages made yet, A4 with margins of 6.35 mm.
void preparaPagina(print::Report &r)
{
    // Starting from an empty report drops the bands, groups and handlers of an earlier build;
    // without it a second build would push a second chamber group. It therefore has to run before
    // Eventos and before any band is filled.
    r = print::Report();
    r.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                               QPageLayout::Millimeter);
}

// "QUINTARA Software", the print date and time, the page of pages and the database user.
void rodape(print::Report &r)
{
    Band &b = r.pageFooter;
    b.height = 8;
    b.addLine(QPointF(0, 0.5), QPointF(kLargura, 0.5));
    texto(b, QRectF(0, 2, 50, 5), QStringLiteral("QUINTARA Software"), 7);
    b.addSystem(Element::PrintDateTime, QRectF(55, 2, 35, 5)).font = fonte(7);
    // The call above ends in the font assignment and leaves no reference to the element, so the
    // format is set through back(). This must stay directly after it: once the next element is
    // added, back() is another one.
    b.elements.back().format = QStringLiteral("dd/mm/yyyy hh:nn");
    b.addSystem(Element::PageOfPages, QRectF(90, 2, 40, 5), QStringLiteral("Página %1 de %2"), Qt::AlignHCenter | Qt::AlignVCenter)
        .font = fonte(7);
    texto(b, QRectF(130, 2, kLargura - 130, 5), QStringLiteral("Usuário: ") + UsuarioBanco(), 7, false,
          Qt::AlignRight | Qt::AlignVCenter);
}

// What both reports head a chamber with: its description, the slaughter date and the opening time.
void cabecalhoCamara(Band &g)
{
    campo(g, QRectF(0, 1, kLargura, 6), QStringLiteral("DESCRICAO_CAMARA"), 11, true);
    texto(g, QRectF(0, 8, 20, 5), QStringLiteral("Data Abate:"), 8, true);
    campo(g, QRectF(20, 8, 25, 5), QStringLiteral("DATA_ABATE"), 8, false, Qt::AlignLeft | Qt::AlignVCenter,
          QStringLiteral("dd/mm/yyyy"));
    texto(g, QRectF(0, 13, 37, 5), QStringLiteral("Data/Hora/Abertura:"), 8, true);
    campo(g, QRectF(37, 13, 45, 5), QStringLiteral("DATA_ABERTURA_CAMARA"));
}

// A signature line with its caption below, centred on `x`.
void assinatura(Band &b, qreal x, qreal y, const QString &legenda)
{
    // The line is 56 mm and the caption 60 mm wide. With centres at 1/6, 1/2 and 5/6 of 197.3 the
    // captions span 2.9 to 62.9, 68.7 to 128.7 and 134.4 to 194.4 mm, so three signatures fit side
    // by side without touching.
    b.addLine(QPointF(x - 28, y), QPointF(x + 28, y));
    texto(b, QRectF(x - 30, y + 0.5, 60, 5), legenda, 8, false, Qt::AlignHCenter | Qt::AlignVCenter);
}

} // namespace

// Keeps a reference to the list screen, which must therefore outlive this object. The four data
// members are built over the screen's own queries, so reopening one of those queries is what
// changes the rows a report shows.
TRelatoriosPH::TRelatoriosPH(TF_DigitacaoPH &lista)
    : m_lista(lista)
    , m_relatorio(lista.Q_Relatorio)
    , m_item(lista.Q_RelatorioItem)
    , m_total(lista.Q_Total)
    , m_lotes(lista.Q_Lotes)
{
}

// The handlers capture this, so the report may only be paged while this object exists. `lotes` is
// copied into the group handler because that handler runs long after this call. The group number
// is ignored, as both reports have a single group.
void TRelatoriosPH::Eventos(print::Report &r, bool lotes)
{
    r.data = &m_relatorio;
    r.beforeDetail = [this](int linha) { ReabreItens(linha); };
    r.beforeGroup = [this, lotes](int, int linha) { ReabreTotal(linha, lotes); };
}

void TRelatoriosPH::Parametros(db::Query &query, int linha) const
{
    // With no master row, row 0 already fails this test (0 >= 0), and the user gets the message
    // about selecting openings instead of a report built on missing values.
    if (linha >= m_relatorio.rowCount())
        throw core::Exception(QObject::tr("É necessário selecionar o(s) histórico(s) que deseja Imprimir."));
    query.paramByName(QStringLiteral("Id_Historico_Abertura_Camara"))
        .setAsFloat(m_relatorio.value(linha, QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).toDouble());
    query.paramByName(QStringLiteral("id_camara")).setAsFloat(m_relatorio.value(linha, QStringLiteral("ID_CAMARA")).toDouble());
    query.paramByName(QStringLiteral("preenchido")).setAsInteger(m_lista.preenchido);
    const core::Variant linhaProducao = m_lista.DBLookupComboBox1->keyValue();
    // No production line chosen is passed as 0, the same value the list screen uses when it opens
    // its own rows.
    query.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(linhaProducao.isNullOrEmpty() ? 0 : linhaProducao.toDouble());
    // The date and the line come from the filter controls, not from the master row: changing them
    // between building and paging a report would change what the reopened queries return.
    query.paramByName(QStringLiteral("data_abate")).setAsDateTime(core::TDateTime::fromDate(m_lista.cxDateEdit1->date()));
}

void TRelatoriosPH::ReabreItens(int linha)
{
    // Parameters are set while the query is closed, and the open then runs with them. The detail
    // list reads the same query through m_item and so gets this opening's halves.
    m_lista.Q_RelatorioItem.close();
    Parametros(m_lista.Q_RelatorioItem, linha);
    m_lista.Q_RelatorioItem.open();
}

void TRelatoriosPH::ReabreTotal(int linha, bool lotes)
{
    m_lista.Q_Total.close();
    Parametros(m_lista.Q_Total, linha);
    m_lista.Q_Total.open();
    // Only the check record lists the lots, so the other report is spared this query for each
    // chamber.
    if (lotes) {
        m_lista.Q_Lotes.close();
        Parametros(m_lista.Q_Lotes, linha);
        m_lista.Q_Lotes.open();
    }
}

const QImage &TRelatoriosPH::Logotipo(bool &carregado, QImage &logo)
{
    if (!carregado) {
        // The flag is set before the attempt, so a logo that cannot be loaded is not asked for
        // again on later prints. Each report brings its own flag and image, which means one
        // report's failed attempt does not stop the other's.
        carregado = true;
        if (const auto imagem = LogotipoEmpresa())
            logo = *imagem;
    }
    return logo;
}

// Builds the report in the member ppReport1 and returns a reference to it, so the next call
// replaces what an earlier caller still refers to. The list's preenchido must be set beforehand:
// it picks the totals here and goes into the queries later.
print::Report &TRelatoriosPH::MontaPpReport1()
{
    print::Report &r = ppReport1;
    preparaPagina(r);
    Eventos(r, false);
    const bool preenchida = m_lista.preenchido != 0;

    Band &cabecalho = r.pageHeader;
    cabecalho.height = 30;
    cabecalho.addImage(QRectF(0, 0, 36, 22), Logotipo(m_logo1Carregado, m_logo1));
    texto(cabecalho, QRectF(40, 0, kLargura - 80, 8), QStringLiteral("Mapa de Registro de pH em Meia Carcaça"), 14, true,
          Qt::AlignCenter);
    texto(cabecalho, QRectF(40, 11, 30, 5), QStringLiteral("Empresa:"), 9, true);
    // The page header stands outside the chamber group, so its fields name the master rows as
    // their source.
    campo(cabecalho, QRectF(71, 11, kLargura - 71, 5), QStringLiteral("EMPRESA"), 9).source = &m_relatorio;
    texto(cabecalho, QRectF(40, 16, 30, 5), QStringLiteral("Linha Produção:"), 9, true);
    campo(cabecalho, QRectF(71, 16, kLargura - 71, 5), QStringLiteral("DESCRICAO_LINHA"), 9).source = &m_relatorio;
    campo(cabecalho, QRectF(40, 21, kLargura - 40, 5), QStringLiteral("SIF"), 9).source = &m_relatorio;
    cabecalho.addLine(QPointF(0, 28), QPointF(kLargura, 28), 0.4);

    print::Group camara;
    camara.field = QStringLiteral("ID_CAMARA");
    camara.startsNewPage = true;
    camara.reprintHeader = true;
    Band &g = camara.header;
    g.height = 20;
    cabecalhoCamara(g);
    texto(g, QRectF(50, 8, 15, 5), QStringLiteral("Câmara:"), 8, true);
    campo(g, QRectF(65, 8, 20, 5), QStringLiteral("CODIGO_CAMARA"));
    texto(g, QRectF(90, 8, 37, 5), QStringLiteral("Sequência Abertura:"), 8, true);
    campo(g, QRectF(127, 8, 20, 5), QStringLiteral("SEQUENCIA_ABERTURA"));
    g.addLine(QPointF(0, 19), QPointF(kLargura, 19));

    // The totals: per status and the chamber's sum on the filled sheet, only the sum on the blank one.
    if (preenchida) {
        // The blank sheet skips this block and its group goes straight to footerEnd. On the filled
        // sheet the list prints one line for each row of the totals query, such as a status, a
        // colon and its quantity.
        camara.footer.height = 8;
        texto(camara.footer, QRectF(0, 2, 60, 5), QStringLiteral("TOTAL DE CARCAÇAS:"), 9, true);
        camara.footerList = ColumnList{};
        camara.footerList->data = &m_total;
        camara.footerList->row.height = 5;
        campo(camara.footerList->row, QRectF(5, 0, 45, 5), QStringLiteral("STATUS"));
        texto(camara.footerList->row, QRectF(50, 0, 3, 5), QStringLiteral(":"));
        campo(camara.footerList->row, QRectF(53, 0, 15, 5), QStringLiteral("QUANTIDADE"), 8, false,
              Qt::AlignRight | Qt::AlignVCenter);
    }
    Band &fim = camara.footerEnd;
    fim.height = 56;
    // The filled sheet has already used "TOTAL DE CARCAÇAS:" above its list of statuses, so there
    // the sum takes the chamber's caption; on the blank sheet the sum is the only total and takes
    // that caption itself.
    texto(fim, QRectF(0, 2, 50, 5), preenchida ? QStringLiteral("TOTAL NA CÂMARA:") : QStringLiteral("TOTAL DE CARCAÇAS:"), 9, true);
    campo(fim, QRectF(50, 2, 18, 5), QStringLiteral("QTDE_TOTAL"), 9, true, Qt::AlignRight | Qt::AlignVCenter).source = &m_total;
    fim.addBox(QRectF(0, 10, kLargura, 14));
    texto(fim, QRectF(2, 11, 80, 5), QStringLiteral("PROCEDIMENTO/FREQUÊNCIA:"), 8, true);
    // Centred on the third signature: 164.4 − 32 starts it at 132.4 and it ends at 196.4, inside
    // the 197.3 mm. It ends at 35 mm from the top, 1 mm above the signature line at 36.
    campo(fim, QRectF(kLargura * 5 / 6 - 32, 30, 64, 5), QStringLiteral("NOME_ENTIDADE"), 7.5, false, Qt::AlignCenter);
    assinatura(fim, kLargura / 6, 36, QStringLiteral("Garantia de Qualidade"));
    assinatura(fim, kLargura / 2, 36, QStringLiteral("Supervisor de Qualidade"));
    assinatura(fim, kLargura * 5 / 6, 36, QStringLiteral("Inspetor de Qualidade"));
    campo(fim, QRectF(0, 44, kLargura, 5), QStringLiteral("OBSERVACAO_CHECAGEM_PH"), 8).wordWrap = true;
    // The group is moved into the report here. `g` and `fim` refer to bands of the local object,
    // so whatever belongs in them has to be added before this line.
    r.groups.push_back(std::move(camara));

    // The opening's halves in three columns.
    ColumnList &itens = r.detailList.emplace();
    itens.data = &m_item;
    itens.columns = 3;
    itens.columnGap = 4;
    itens.header.height = 9;
    // Each of the three columns is 63 mm wide.
    texto(itens.header, QRectF(0, 0, 23, 4), QStringLiteral("Lote/Seq./"), 7, true);
    texto(itens.header, QRectF(0, 4, 23, 4), QStringLiteral("Banda/"), 7, true);
    texto(itens.header, QRectF(23, 4, 17, 4), QStringLiteral("Nrº. D.I.A."), 7, true);
    texto(itens.header, QRectF(40, 4, 10, 4), QStringLiteral("pH"), 7, true, Qt::AlignRight | Qt::AlignVCenter);
    texto(itens.header, QRectF(51, 4, 11, 4), QStringLiteral("Status"), 7, true, Qt::AlignHCenter | Qt::AlignVCenter);
    itens.header.addLine(QPointF(0, 8.5), QPointF(62, 8.5));
    // The texts take 4.2 mm and the writing line lies at 4.4 mm, so the row needs slightly more
    // than both.
    itens.row.height = 4.6;
    campo(itens.row, QRectF(0, 0, 23, 4.2), QStringLiteral("LOTE_SEQ_BANDA"), 7.5);
    campo(itens.row, QRectF(23, 0, 17, 4.2), QStringLiteral("NUMERO_DIA"), 7.5);
    campo(itens.row, QRectF(40, 0, 10, 4.2), QStringLiteral("VALOR_PH"), 7.5, false, Qt::AlignRight | Qt::AlignVCenter, kFormatoPH);
    campo(itens.row, QRectF(51, 0, 11, 4.2), QStringLiteral("STATUS"), 7.5, false, Qt::AlignHCenter | Qt::AlignVCenter);
    // Where the inspector writes the pH and the status by hand.
    itens.row.addLine(QPointF(40, 4.4), QPointF(62, 4.4), 0.1);

    rodape(r);
    return r;
}

// Builds the check record on the same skeleton as the other report, but with the lots and the
// closing time in the chamber heading, a destination beside each total and the signatures at the
// end of the report. It rebuilds ppReportChecagem, so an earlier reference shows the new layout.
print::Report &TRelatoriosPH::MontaPpReportChecagem(const QString &destino, bool frequenciaPadrao)
{
    print::Report &r = ppReportChecagem;
    preparaPagina(r);
    Eventos(r, true);

    Band &cabecalho = r.pageHeader;
    cabecalho.height = 30;
    cabecalho.addImage(QRectF(0, 0, 36, 22), Logotipo(m_logoChecagemCarregado, m_logoChecagem));
    texto(cabecalho, QRectF(40, 0, kLargura - 80, 8), QStringLiteral("Checagem do PH das Carcaças"), 14, true, Qt::AlignCenter);
    texto(cabecalho, QRectF(kLargura - 38, 0, 38, 8), QStringLiteral("PSO/PHS"), 12, true, Qt::AlignRight | Qt::AlignVCenter);
    campo(cabecalho, QRectF(40, 11, kLargura - 40, 5), QStringLiteral("SIF"), 9).source = &m_relatorio;
    texto(cabecalho, QRectF(40, 16, 60, 5), QStringLiteral("Setor: Quarteio"), 9, true);
    texto(cabecalho, QRectF(110, 16, 12, 5), QStringLiteral("Data:"), 9, true);
    campo(cabecalho, QRectF(122, 16, 30, 5), QStringLiteral("DATA"), 9, false, Qt::AlignLeft | Qt::AlignVCenter,
          QStringLiteral("dd/mm/yyyy"))
        .source = &m_relatorio;
    cabecalho.addLine(QPointF(0, 28), QPointF(kLargura, 28), 0.4);

    print::Group camara;
    camara.field = QStringLiteral("ID_CAMARA");
    camara.startsNewPage = true;
    camara.reprintHeader = true;
    Band &g = camara.header;
    g.height = 25;
    cabecalhoCamara(g);
    texto(g, QRectF(85, 8, 56, 5), QStringLiteral("Número de Carcaças na Câmara:"), 8, true);
    // The chamber's count is printed in its heading, which works because the group handler reopens
    // the totals query for each chamber.
    campo(g, QRectF(141, 8, 20, 5), QStringLiteral("QTDE_TOTAL"), 8, true).source = &m_total;
    texto(g, QRectF(85, 13, 41, 5), QStringLiteral("Data/Hora/Fechamento:"), 8, true);
    campo(g, QRectF(126, 13, 45, 5), QStringLiteral("DATA_FECHAMENTO_CAMARA"));
    texto(g, QRectF(0, 19, 45, 5), QStringLiteral("Identificação dos Lotes:"), 8, true);
    // The lots in ten columns, left to right.
    camara.headerList = ColumnList{};
    camara.headerList->data = &m_lotes;
    camara.headerList->columns = 10;
    // Lots read along the line: with 23 of them the first line holds lots 1 to 10, the second 11
    // to 20 and the third the last three.
    camara.headerList->order = ColumnList::AcrossThenDown;
    camara.headerList->row.height = 4.5;
    campo(camara.headerList->row, QRectF(0, 0, 15, 4.5), QStringLiteral("LOTE"));

    // One line per approval with its destination.
    camara.footer.height = 3;
    camara.footer.addLine(QPointF(0, 1.5), QPointF(kLargura, 1.5));
    camara.footerList = ColumnList{};
    camara.footerList->data = &m_total;
    camara.footerList->row.height = 6;
    // The longest caption, "Número de Carcaças Abate Sanitário:", stands whole.
    campo(camara.footerList->row, QRectF(0, 0, 72, 6), QStringLiteral("SITUACAO"), 9, true);
    campo(camara.footerList->row, QRectF(72, 0, 15, 6), QStringLiteral("QUANTIDADE"), 9, false, Qt::AlignRight | Qt::AlignVCenter);
    Element &destinoLinha = camara.footerList->row.add(Element::Computed, QRectF(95, 0, kLargura - 95, 6));
    destinoLinha.font = fonte(9);
    // Copies `destino`, since the function runs when the pages are made and the caller's string
    // may be gone by then. The approved row is recognised by its exact caption, colon included: if
    // the query's text changes, that row falls to the fixed destination too.
    destinoLinha.compute = [destino](const print::ReportData *linhas, int linha) {
        return linhas->value(linha, QStringLiteral("SITUACAO")).toString() == QStringLiteral("Número de Carcaças Aprovadas:")
                   ? QStringLiteral("Destino: ") + destino
                   : QStringLiteral("Destino: Outras Listas e MI");
    };
    r.groups.push_back(std::move(camara));

    // The opening's halves in six columns.
    ColumnList &itens = r.detailList.emplace();
    itens.data = &m_item;
    itens.columns = 6;
    // Five gaps of 2 mm leave (197.3 − 10) / 6 = 31.2 mm a column, and the fields below end at 31.
    itens.columnGap = 2;
    itens.header.height = 9;
    texto(itens.header, QRectF(0, 0, 14, 4), QStringLiteral("Nro da"), 7, true);
    texto(itens.header, QRectF(0, 4, 14, 4), QStringLiteral("Carcaça"), 7, true);
    texto(itens.header, QRectF(14, 4, 9, 4), QStringLiteral("pH"), 7, true, Qt::AlignRight | Qt::AlignVCenter);
    texto(itens.header, QRectF(24, 4, 7, 4), QStringLiteral("Lote"), 7, true, Qt::AlignHCenter | Qt::AlignVCenter);
    itens.header.addLine(QPointF(0, 8.5), QPointF(31, 8.5));
    itens.row.height = 4.4;
    campo(itens.row, QRectF(0, 0, 14, 4.2), QStringLiteral("SEQUENCIA_ABATE"), 7.5);
    campo(itens.row, QRectF(14, 0, 9, 4.2), QStringLiteral("VALOR_PH"), 7.5, false, Qt::AlignRight | Qt::AlignVCenter, kFormatoPH);
    campo(itens.row, QRectF(24, 0, 7, 4.2), QStringLiteral("LOTE"), 7.5, false, Qt::AlignHCenter | Qt::AlignVCenter);

    Band &resumo = r.summary;
    // The signature captions end at 21.5 mm, so 22 is enough without the block. With it the last
    // text starts at 35 and has 11 mm to wrap into.
    resumo.height = frequenciaPadrao ? 46 : 22;
    assinatura(resumo, kLargura / 6, 16, QStringLiteral("SIF"));
    assinatura(resumo, kLargura / 2, 16, QStringLiteral("Garantia da Qualidade"));
    assinatura(resumo, kLargura * 5 / 6, 16, QStringLiteral("Inspetor de Qualidade"));
    if (frequenciaPadrao) {
        texto(resumo, QRectF(0, 25, 30, 5), QStringLiteral("PSO 008"), 9, true);
        texto(resumo, QRectF(0, 30, kLargura, 5),
              QStringLiteral("Frequência: Avaliar 100% das peças após abertura da câmara e antes do corte."), 8);
        texto(resumo, QRectF(0, 35, kLargura, 5),
              QStringLiteral("Padrão: 5,4 - 5,9 (exportação com maturação sanitária). Até 6,4 (exportação para países sem "
                             "exigência específica para faixa de PH e Mercado Interno)"),
              8)
            .wordWrap = true;
    }

    rodape(r);
    return r;
}
