/*
 * Lists accounting inconsistencies in a grid and prints them as a banded report, both fed by the
 * single query Q_Inconsistencia. The constructor builds the grid, the footer and the report
 * layout, and opens the query last, when the handler that fills the footer is in place. Company
 * and period are worked out once in FormCreate and copied into the report header just before each
 * printing.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/C_Relatorio_Default5.h"
#include "framework/U_Preview.h"
#include "platform/core/Format.h"
#include "session/U_NORVA.h"

#include <QLabel>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

// The columns of the report, in millimetres from the left margin: company, date, key, kind,
// document and description.
struct Coluna
{
    const char *campo;
    const char *titulo;
    // Each column starts 1 mm after the one before it ends: Data runs from 16 to 46 and Chave
    // starts at 47. The last one ends at 108 + 82 = 190 mm, so a wider column means moving those
    // to its right.
    qreal esquerda;
    qreal largura;
};
constexpr Coluna kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 0, 15},  {"DATA", "Data", 16, 30},          {"CHAVE", "Chave", 47, 20},
    {"ESPECIE", "Espécie", 68, 16},        {"DOCUMENTO", "Documento", 85, 22}, {"DESCRICAO_ERRO", "Descrição", 108, 82},
};

} // namespace

// Q_Relatorio is built on the query that Q_Inconsistencia owns, so Q_Inconsistencia has to be
// declared, and thereby initialised, before it.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
    , Q_Inconsistencia(std::make_unique<db::Query>(QStringLiteral("Data_Base")))
    , Q_Relatorio(*Q_Inconsistencia)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    resize(820, 460);
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QString());

    // I.* brings the whole DESCRICAO_ERRO, which the report prints; DESCRICAO holds its first 250
    // characters and feeds the grid.
    Q_Inconsistencia->setSql(QStringList{
        QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
        QStringLiteral("  FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I"),
        QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"),
    });

    cxGrid1 = new ui::DBGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuery(Q_Inconsistencia.get());
    auto column = [](const char *field, const char *caption, int width) {
        ui::GridColumn c;
        c.name = c.fieldName = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.readOnly = true;
        c.width = width;
        return c;
    };
    cxGrid1->setColumns({column("CODIGO_EMPRESA", "Empresa", 70), column("DATA", "Data", 90),
                         column("CHAVE", "Chave", 90), column("ESPECIE", "Espécie", 80),
                         column("DOCUMENTO", "Documento", 90), column("DESCRICAO", "Descrição", 380)});
    cxGrid1Footer = new QLabel(clientArea());
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(cxGrid1Footer);

    ui::on(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
    // Set before the open() at the end of the constructor, so the first load already fills the
    // footer. Later reopenings refresh it as well.
    Q_Inconsistencia->afterOpen = [this](db::Query &) { atualizaRodape(); };
    montaRelatorio();
    retranslate();
    FormCreate();
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The handler captures this and writes to the footer label, so it is detached before the
    // members and child widgets are destroyed.
    Q_Inconsistencia->afterOpen = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::retranslate()
{
    TF_Single_Form5::retranslate();
    setWindowTitle(tr("Inconsistências da Contabilização"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString hoje = core::DateToStr(DataHoraServidor());
    // Both ends of the period are the same day, taken when the form is created and not renewed at
    // printing.
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    Relatorio.data = &Q_Relatorio;
    const qreal largura = Relatorio.pageLayout.paintRect(QPageLayout::Millimeter).width();
    // Sets the font and returns the same element, so it can wrap an add call and the result can
    // still be adjusted, as is done for campo below.
    const auto fonte = [](print::Element &e, int pontos, bool negrito = false) -> print::Element & {
        e.font = TF_Relatorio_Default5::Fonte(pontos, negrito);
        return e;
    };

    print::Band &cabecalho = Relatorio.pageHeader;
    cabecalho.height = 26;
    fonte(cabecalho.addText(QRectF(0, 1, largura, 8), tr("Relação Inconsistências Contabilização"), Qt::AlignCenter), 14, true);
    fonte(cabecalho.addText(QRectF(0, 11, 17, 5), tr("Empresa:")), 9, true);
    // The size before an addition is the index of the element added next. The title is 0 and
    // "Empresa:" is 1, so the empty company text becomes 2; by the same count the period text
    // becomes 4. Nothing may be added between this line and the next. An index also stays valid
    // when the list grows, which a reference might not.
    m_pplbEmpresa = cabecalho.elements.size();
    fonte(cabecalho.addText(QRectF(20, 11, 97, 5), QString()), 9);
    fonte(cabecalho.addText(QRectF(120, 11, 17, 5), tr("Período:")), 9, true);
    m_pplbPeriodo = cabecalho.elements.size();
    fonte(cabecalho.addText(QRectF(140, 11, largura - 140, 5), QString()), 9);
    cabecalho.addLine(QPointF(0, 18), QPointF(largura, 18), 0.3);

    print::Band &detalhe = Relatorio.detail;
    detalhe.height = 5;
    // Title and field take their left edge and width from the same entry, so they stay aligned:
    // the title sits 20 mm down the page header, the field at the top of the detail band.
    for (const Coluna &c : kColunas) {
        fonte(cabecalho.addText(QRectF(c.esquerda, 20, c.largura, 5), QString::fromUtf8(c.titulo)), 8, true);
        print::Element &campo = fonte(detalhe.addField(QRectF(c.esquerda, 0, c.largura, 5), QString::fromLatin1(c.campo),
                                                        Qt::AlignLeft | Qt::AlignTop),
                                      8);
        // The whole description, however long: the detail grows with it.
        campo.wordWrap = campo.field == QLatin1String("DESCRICAO_ERRO");
    }

    print::Band &rodape = Relatorio.pageFooter;
    rodape.height = 7;
    rodape.addLine(QPointF(0, 0.5), QPointF(largura, 0.5), 0.3);
    fonte(rodape.addText(QRectF(0, 1.5, 90, 5), QStringLiteral("Norva - Sistemas Corporativos - RB")), 8);
    fonte(rodape.addText(QRectF(110, 1.5, 15, 5), tr("Emissão:")), 8);
    fonte(rodape.addSystem(print::Element::PrintDateTime, QRectF(125, 1.5, 35, 5)), 8);
    fonte(rodape.addText(QRectF(165, 1.5, 10, 5), tr("Pag.:")), 8);
    // The page number takes what is left of the width: 15 mm when the printable area is 190 mm
    // wide.
    fonte(rodape.addSystem(print::Element::PageNumber, QRectF(175, 1.5, largura - 175, 5)), 8);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // The routine runs only once the print dialog is accepted. The header texts are filled in
    // before layout() and render(), so the pages produced carry them.
    TF_Preview::Imprime(this, [this](QPrinter &printer) {
        RelatorioBeforePrint();
        Relatorio.layout();
        Relatorio.render(printer);
    });
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa().text = sEmpresaContabil;
    pplbPeriodo().text = sPeriodoContabil;
}

// Called through afterOpen, so the total follows each opening of the query, including the one
// TF_Erro makes before showing this form.
void TF_ProcessarContabilizacaoInconsistencia::atualizaRodape()
{
    // The footer summary: the count of CODIGO_EMPRESA with the format "Total:,0".
    cxGrid1Footer->setText(core::FormatFloat(QStringLiteral("Total:,0"), Q_Inconsistencia->recordCount()));
}
