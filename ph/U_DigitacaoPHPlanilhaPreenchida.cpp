/*
 * Collects the options for a printed sheet or a pH check record and turns them into a report that
 * is previewed, printed or exported as PDF. The queries belong to the list screen and are shared
 * with it, so each action changes them only for its own duration. The path is the same for each
 * output: PreparaRelatorio fills in the query texts, opens them and builds the report, the action
 * uses it, and RestauraTotal then gives Q_Total its text back. FormShow must have run first, as it
 * takes the item query's text from the list.
 */
#include "U_DigitacaoPHPlanilhaPreenchida.h"

#include "framework/U_Preview.h"
#include "ph/RelatoriosPH.h"
#include "ph/U_DigitacaoPH.h"
#include "platform/print/Report.h"
#include "platform/ui/Application.h"
#include "session/U_NORVA.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

TF_DigitacaoPHPlanilhaPreenchida::TF_DigitacaoPHPlanilhaPreenchida(TF_DigitacaoPH &lista, QWidget *parent)
    : TF_Print_Form5(parent)
    , m_lista(lista)
{
    setObjectName(QStringLiteral("F_DigitacaoPHPlanilhaPreenchida"));
    resize(430, 250);

    CheckBox1 = new QCheckBox(clientArea());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label1 = new QLabel(clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(clientArea());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    chkFrequenciaPadrao = new QCheckBox(clientArea());
    chkFrequenciaPadrao->setObjectName(QStringLiteral("chkFrequenciaPadrao"));
    // Ticked from the start although disabled, so that choosing the check record includes the
    // block unless the user takes it out.
    chkFrequenciaPadrao->setChecked(true);
    rdgOrdenar = new QGroupBox(clientArea());
    rdgOrdenar->setObjectName(QStringLiteral("rdgOrdenar"));
    rdgOrdenarItens = new QButtonGroup(this);
    auto *ordem = new QVBoxLayout(rdgOrdenar);
    // The button ids 0 and 1 are what PreparaRelatorio reads to choose the order, and retranslate
    // uses them for the captions.
    for (int i = 0; i < 2; ++i) {
        auto *opcao = new QRadioButton(rdgOrdenar);
        opcao->setObjectName(QStringLiteral("rdgOrdenar%1").arg(i));
        rdgOrdenarItens->addButton(opcao, i);
        ordem->addWidget(opcao);
    }
    rdgOrdenarItens->button(0)->setChecked(true);

    auto *grade = new QGridLayout(clientArea());
    grade->setContentsMargins(10, 10, 10, 10);
    grade->addWidget(CheckBox1, 0, 0, 1, 2);
    grade->addWidget(Label1, 1, 0);
    grade->addWidget(Edit1, 1, 1);
    grade->addWidget(chkFrequenciaPadrao, 2, 0, 1, 2);
    grade->addWidget(rdgOrdenar, 3, 0, 1, 2);
    grade->setRowStretch(4, 1);

    // The destination is typed in upper case.
    ui::on(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Replacing the text moves the cursor to the end, so its position is put back; without
        // that, typing in the middle of a word would jump. Setting the text from code does not
        // emit textEdited, so this handler does not call itself.
        if (text != text.toUpper()) {
            const int cursor = Edit1->cursorPosition();
            Edit1->setText(text.toUpper());
            Edit1->setCursorPosition(cursor);
        }
    });
    ui::on(CheckBox1, &QCheckBox::clicked, this, [this](bool) { CheckBox1Click(); });
    ui::on(B_Exportar, &QToolButton::clicked, this, [this](bool) { B_ExportarClick(); });
    Label1->setVisible(false);
    Edit1->setVisible(false);
    chkFrequenciaPadrao->setEnabled(false);
    TF_DigitacaoPHPlanilhaPreenchida::retranslate();
}

TF_DigitacaoPHPlanilhaPreenchida::~TF_DigitacaoPHPlanilhaPreenchida() = default;

void TF_DigitacaoPHPlanilhaPreenchida::retranslate()
{
    TF_Print_Form5::retranslate();
    setWindowTitle(tr("Imprimir Planilha Coleta/Preenchida"));
    CheckBox1->setText(tr("Checagem do PH das Carcaças PSO/PHS"));
    Label1->setText(tr("Destino"));
    chkFrequenciaPadrao->setText(tr("Imprime Frequência e Padrão"));
    rdgOrdenar->setTitle(tr("Ordenar por "));
    rdgOrdenarItens->button(0)->setText(tr("Lote/Seq./Banda"));
    rdgOrdenarItens->button(1)->setText(tr("Status"));
}

void TF_DigitacaoPHPlanilhaPreenchida::FormShow()
{
    TF_Print_Form5::FormShow();
    // Taken again at each showing, so that the filters start from the list's present text.
    SQL = m_lista.bkpSQL;
    chkFrequenciaPadrao->setEnabled(CheckBox1->isChecked());
}

// The check record has a fixed order, so the order choice is switched off with it, while the
// destination and the frequency block apply to nothing else.
void TF_DigitacaoPHPlanilhaPreenchida::CheckBox1Click()
{
    const bool checagem = CheckBox1->isChecked();
    rdgOrdenar->setEnabled(!checagem);
    Label1->setVisible(checagem);
    Edit1->setVisible(checagem);
    chkFrequenciaPadrao->setEnabled(checagem);
}

void TF_DigitacaoPHPlanilhaPreenchida::B_VisualizaClick()
{
    Visualiza(B_Visualiza);
}

void TF_DigitacaoPHPlanilhaPreenchida::B_ImprimeClick()
{
    Visualiza(B_Imprime);
}

print::Report &TF_DigitacaoPHPlanilhaPreenchida::PreparaRelatorio()
{
    TRelatoriosPH &relatorios = *m_lista.Relatorios;
    // Must be saved before the check record's text replaces it further down, or there would be
    // nothing to go back to.
    m_textoTotal = m_lista.Q_Total.sql();
    // A failure from here on gives the sheet's totals their own text back.
    auto restaura = qScopeGuard([this] { RestauraTotal(); });

    m_lista.Q_Relatorio.close();
    m_lista.Q_Relatorio.open();

    db::Query &item = m_lista.Q_RelatorioItem;
    // The text is set afresh each time because the substitutions below use up the marks. Without
    // this, a second report from the same dialog would keep the order of the first.
    item.setSql(SQL.split(u'\n'));
    item.close();
    if (CheckBox1->isChecked()) {
        // The check record puts its order in the FILTRO mark and leaves FILTRO2 alone. The sheets
        // blank FILTRO2 and sort by chamber first: option 1 puts the status, descending, before
        // the half, and option 0 puts the half before the status.
        SubstituiTextoSQL(&item, QStringLiteral("/*FILTRO*/"), QStringLiteral("ORDER BY lote, sequencia_abate"));
    } else {
        SubstituiTextoSQL(&item, QStringLiteral("/*FILTRO2*/"), QStringLiteral(" "));
        SubstituiTextoSQL(&item, QStringLiteral("/*FILTRO*/"),
                          rdgOrdenarItens->checkedId() == 1
                              ? QStringLiteral("ORDER BY descricao_camara, status desc, lote_seq_banda")
                              : QStringLiteral("ORDER BY descricao_camara, lote_seq_banda, status"));
    }
    relatorios.Parametros(item, 0);
    item.open();

    // The counts of the check record come from another query's text, run through Q_Total so that
    // the report finds them in the same place. The parameters are filled in after the text is
    // changed and before the opening.
    if (CheckBox1->isChecked())
        m_lista.Q_Total.setSql(m_lista.Q_TotalChecagem.sql());
    m_lista.Q_Total.close();
    relatorios.Parametros(m_lista.Q_Total, 0);
    m_lista.Q_Total.open();

    print::Report &report = CheckBox1->isChecked()
                                ? relatorios.MontaPpReportChecagem(Edit1->text(), chkFrequenciaPadrao->isChecked())
                                : relatorios.MontaPpReport1();
    // From here the caller has to restore the total, because the report still needs Q_Total as it
    // is now.
    restaura.dismiss();
    return report;
}

// An empty saved text means there is nothing to restore, so calling this twice does no harm.
void TF_DigitacaoPHPlanilhaPreenchida::RestauraTotal()
{
    if (!m_textoTotal.isEmpty())
        m_lista.Q_Total.setSql(m_textoTotal);
    m_textoTotal.clear();
}

// The guard lives until the preview or the printing returns, so Q_Total keeps the report's text
// while the report is in use.
void TF_DigitacaoPHPlanilhaPreenchida::Visualiza(QObject *Sender)
{
    TF_Print_Form5::B_VisualizaClick();
    print::Report &report = PreparaRelatorio();
    const auto restaura = qScopeGuard([this] { RestauraTotal(); });
    if (Sender == B_Imprime)
        TF_Preview::Imprime(this, report);
    else
        Preview(Sender, report);
}

void TF_DigitacaoPHPlanilhaPreenchida::B_ExportarClick()
{
    // The report is prepared before the name is asked for, since NomeExportacao reads the openings
    // from the query opened here.
    print::Report &report = PreparaRelatorio();
    const auto restaura = qScopeGuard([this] { RestauraTotal(); });
    ExportaPDF(report, NomeExportacao());
}

QString TF_DigitacaoPHPlanilhaPreenchida::NomeExportacao() const
{
    // The check record takes precedence; the list's preenchido only tells the filled sheet from
    // the collection sheet.
    QString nome = CheckBox1->isChecked() ? QStringLiteral("Checagem do PH das Carcaças")
                   : m_lista.preenchido != 0 ? QStringLiteral("Mapa de Registro de pH em Meia Carcaça")
                                             : QStringLiteral("Mapa de Registro de pH em Meia Carcaça (Coleta)");
    const print::QueryData aberturas(m_lista.Q_Relatorio);
    // Without an opening there is no chamber or date to add, and the bare report name is used.
    // Otherwise the slashes of the date become hyphens, as a slash would be read as a folder
    // separator in a file name.
    if (aberturas.rowCount() == 0)
        return nome;
    // The opening's time is a text "DD/MM/YYYY HH24:MI:SS"; its date names the file.
    nome += QStringLiteral(" - %1 - Abertura %2 de %3")
                .arg(aberturas.value(0, QStringLiteral("DESCRICAO_CAMARA")).toString(),
                     aberturas.value(0, QStringLiteral("SEQUENCIA_ABERTURA")).toString(),
                     aberturas.value(0, QStringLiteral("DATA_ABERTURA_CAMARA")).toString().left(10).replace(u'/', u'-'));
    // The first opening is already named, so three openings end in "e mais 2".
    if (aberturas.rowCount() > 1)
        nome += QStringLiteral(" e mais %1").arg(aberturas.rowCount() - 1);
    return nome;
}

int TF_DigitacaoPHPlanilhaPreenchida::GravaPDF(const QString &arquivo)
{
    print::Report &report = PreparaRelatorio();
    const auto restaura = qScopeGuard([this] { RestauraTotal(); });
    return print::writePdf(report, arquivo);
}
