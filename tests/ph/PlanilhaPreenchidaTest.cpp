/*
 * Runs the print dialog for a chamber's pH readings against a seeded test database and checks what
 * it prints, exports and leaves behind. The fixture seeds the database, then builds the data
 * module and the list form; each test opens the dialog on that form through abre(), sets its
 * controls and produces a report. Results are read back as PDF text, as rows of the list's item
 * query or as laid-out elements. The dialog works on queries that belong to the list, so the SQL
 * of Q_Total is state shared by successive reports, and several tests check that it returns to its
 * own text.
 */
#include "ph/U_DigitacaoPHPlanilhaPreenchida.h"

#include "ph/InstrucoesPH.h"
#include "ph/U_DigitacaoPH.h"
#include "platform/db/Query.h"
#include "platform/print/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_NORVA.h"
#include "tests/framework/PdfTexto.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QButtonGroup>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using testsupport::DialogScript;

namespace {

// Line 1 slaughtered six carcasses today. Chamber A (no maturation) holds carcasses 1 and 2 of lot 1,
// 3 of lot 2 and 4 of lot 3 (not sent to any list, "NE"), and two sanitary slaughters of lot 1;
// chamber B (maturation) holds carcasses 5 and 6 of lot 2. The pH standard is 5.4 to 5.9, up to 0.5
// more without maturation. Opening 10 of chamber A has the inspector; opening 20 of chamber B has none.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO norva_pcp.parametros (codigo_empresa, ph_minimo, ph_maximo, ph_maximo_nao_maturado) VALUES (1, 5.4, 5.9, 0.5);
INSERT INTO norva_pec.parametros (codigo_empresa, observacao_checagem_ph)
    VALUES (1, 'Medir o pH no contrafilé entre a 12ª e a 13ª costela.');
INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa) VALUES (1, 5001, 'MARIA INSPETORA', 'F');
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao) VALUES
    (1, 101, 'CAMARA A', 1, 10, 0), (2, 102, 'CAMARA B', 1, 10, 1);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco) VALUES
    (11, 1, 1, 'A-1'), (21, 1, 2, 'B-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (1, 1, 'ABATE', 'M');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia) VALUES
    (1, 1, 1, CURRENT_DATE, 1), (2, 1, 1, CURRENT_DATE, 2), (3, 1, 1, CURRENT_DATE, 3);
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia)
    SELECT n, 1, 1, '51200' || n FROM generate_series(1, 6) n;
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, resultado_classificacao, id_endereco_almoxarifado) VALUES
    (1, 1, 1, CURRENT_DATE, 1, 1, 1, 'EX', 11), (2, 1, 1, CURRENT_DATE, 1, 2, 2, 'EX', 11),
    (3, 1, 1, CURRENT_DATE, 2, 3, 3, 'NR', 11), (4, 1, 1, CURRENT_DATE, 3, 4, 4, 'NE', 11),
    (5, 1, 1, CURRENT_DATE, 2, 5, 5, 'EX', 21), (6, 1, 1, CURRENT_DATE, 2, 6, 6, 'NR', 21);
INSERT INTO norva_pec.abate_sanitario (codigo_empresa, id_lote_abate, data_abate, sequencia, numero_brinco, id_endereco_almoxarifado)
    VALUES (1, 1, CURRENT_DATE, 1, 'BR900', 11), (1, 1, CURRENT_DATE, 2, 'BR901', 11);
INSERT INTO norva_pec.historico_abertura_camara (id_historico_abertura_camara, id_linha_producao, id_camara,
    id_entidade_funcionario, data_abate, data_fechamento_camara, sequencia_fechamento, data_abertura_camara,
    sequencia_abertura, maturacao) VALUES
    (10, 1, 1, 1, CURRENT_DATE, CURRENT_DATE + time '06:00', 1, CURRENT_DATE + time '07:30', 2, 0),
    (20, 1, 2, NULL, CURRENT_DATE, CURRENT_DATE + time '06:10', 3, CURRENT_DATE + time '08:15', 4, 1);
INSERT INTO norva_pec.historico_abertura_camara_item (id_historico_abertura_camara, id_registro_abate, banda, valor_ph,
    resultado_classificacao) VALUES
    (10, 1, 1, 6.40, 'EX'), (10, 1, 2, 5.60, 'EX'), (10, 2, 1, 6.50, 'EX'), (10, 2, 2, 5.30, 'EX'),
    (10, 3, 1, 5.30, 'NR'), (10, 3, 2, NULL, 'NR'), (10, 4, 1, NULL, 'NE'), (10, 4, 2, NULL, 'NE'),
    (20, 5, 1, 6.50, 'EX'), (20, 5, 2, 6.50, 'EX'), (20, 6, 1, 5.50, 'NR'), (20, 6, 2, 5.50, 'NR');
)SQL";

// The texts of a report's pages that are wider than their boxes (the painter cuts them, though the PDF's
// text still holds them whole), as "page: text".
QStringList textosCortados(print::Report &relatorio)
{
    // Text is measured at a fixed 600 dpi, on a one-pixel image that only lends its resolution to
    // the font metrics, so the result does not depend on the screen. The image takes dots per
    // metre: 600 / 0.0254 rounds to 23622.
    constexpr int dpi = 600;
    QImage impressora(1, 1, QImage::Format_Mono);
    impressora.setDotsPerMeterX(qRound(dpi / 0.0254));
    impressora.setDotsPerMeterY(qRound(dpi / 0.0254));
    QStringList cortados;
    // The pages and their placed items are read from the layout, so it has to run before the loop
    // asks for the page count.
    relatorio.layout();
    for (int pagina = 0; pagina < relatorio.pageCount(); ++pagina) {
        for (const print::Report::Placed &item : relatorio.pages()[size_t(pagina)].items) {
            const print::Element &e = item.element;
            // Lines, boxes and images are not judged by a text width, and a wrapped text may be
            // longer than its box because it goes on to the next line.
            if (e.kind == print::Element::Line || e.kind == print::Element::Box || e.kind == print::Element::Image || e.wordWrap)
                continue;
            const QString texto = relatorio.textOf(item, pagina);
            // The advance comes back in dots and is turned into millimetres to be compared with
            // the box: 1200 dots at 600 dpi are 1200 * 25.4 / 600 = 50.8 mm.
            const qreal largura = QFontMetricsF(e.font, &impressora).horizontalAdvance(texto) * 25.4 / dpi;
            if (largura > e.rect.width())
                cortados << QStringLiteral("%1: %2").arg(pagina + 1).arg(texto);
        }
    }
    return cortados;
}

// Holds the database, the data module, the list and the dialog for one test. GoogleTest builds a
// new fixture for each test, so rows added or queries changed by one test do not reach the next
// through these members.
class PlanilhaPreenchida : public ::testing::Test
{
protected:
    PlanilhaPreenchida()
    {
        // The server must be in place and seeded before the data module and the list are created,
        // since both come up against it.
        server.useAsSystemServer();
        server.execSuper(QString::fromUtf8(kPlanta));
        module = std::make_unique<TDataModule_Library>();
        // Exceptions that reach the application's handler are collected instead of shown. They
        // would not fail a test by themselves, which is why tests end by expecting erros to be
        // empty.
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
        lista = std::make_unique<TF_DigitacaoPH>();
        frameworktest::showActive(lista.get());
    }
    ~PlanilhaPreenchida() override
    {
        // The dialog holds a reference to the list, so it is destroyed first.
        dialogo.reset();
        // Signals of the date edit are blocked so that no handler of its changes runs while the
        // list is being torn down.
        if (lista)
            lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        // Objects left for deferred deletion are destroyed here, while the data module, the
        // database and the exception handler still exist.
        frameworktest::processDeferredDeletes();
        // The handler captures this fixture, while the application object outlives it; a handler
        // left in place would write to a destroyed erros.
        ui::TApplication::instance().OnException = nullptr;
    }

    // The dialog as the list opens it, for the openings ticked (their ids) and the sheet chosen.
    TF_DigitacaoPHPlanilhaPreenchida &abre(std::initializer_list<int> aberturas, int preenchido)
    {
        // The ids go into list 0, which is kept outside the dialog. It is emptied first so that a
        // second call in the same test does not add its openings to those of the call before.
        LimpaClausulaIn(0);
        for (int id : aberturas)
            InsereClausulaIn(0, core::Variant(id));
        lista->preenchido = preenchido;
        // The assignment builds the new dialog before it destroys an old one. Tests that open
        // several in a loop therefore call dialogo.reset() at the end of each pass, so that two
        // dialogs never share the list's queries. The returned reference is valid only until that
        // reset.
        dialogo = std::make_unique<TF_DigitacaoPHPlanilhaPreenchida>(*lista, lista.get());
        frameworktest::showActive(dialogo.get());
        return *dialogo;
    }

    // The values of one column of the open Q_RelatorioItem, in its order.
    QStringList itens(const char *campo) const
    {
        // The query must already be open, which PreparaRelatorio() sees to. The walk moves the
        // list's own cursor and leaves it at the end.
        QStringList valores;
        db::Query &q = lista->Q_RelatorioItem;
        for (q.first(); !q.eof(); q.next())
            valores << q.fieldByName(QString::fromLatin1(campo)).asString();
        return valores;
    }

    // Members are destroyed in reverse order of declaration, so the server, declared first,
    // outlives the data module and the forms that use it.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    std::unique_ptr<TF_DigitacaoPH> lista;
    std::unique_ptr<TF_DigitacaoPHPlanilhaPreenchida> dialogo;
    QStringList erros;
    QTemporaryDir pasta;
};

// What each report prints, chamber by chamber: one page per chamber, each with its own halves and
// counts, the blank or the filled totals, and the check record's approvals with the pH standard
// applied only where the chamber does not mature.
TEST_F(PlanilhaPreenchida, CadaRelatorioImprimeUmaPaginaPorCamaraComSuasMeiasEContagens)
{
    struct Caso
    {
        const char *nome;
        int preenchido;
        bool checagem;
        // The outer index is the page, counted from 0, and the inner list holds regular
        // expressions. Both tables need an entry for each of the two pages, because the loop below
        // indexes them without checking their size.
        std::vector<std::vector<const char *>> presentes;  // per page, patterns that must match
        std::vector<std::vector<const char *>> ausentes;   // per page, patterns that must not
        // Cases that leave this out keep the frequency box ticked, as the dialog opens it.
        bool frequenciaPadrao = true;
    };
    // Chamber A's total of 6 is its four carcasses plus two sanitary slaughters: 2 EX + 1 NR + 1
    // NE + 2. The filled check record splits the same 6 into 2 approved, 2 rejected and 2
    // sanitary; the blank one counts all four carcasses as approved and has no rejected line.
    // Bands 1 and 2 print as A and B. A half with a NULL pH, such as 0003-B, has its status
    // straight after the D.I.A. number. Lot 3, whose only carcass is NE, is missing from the check
    // record's lots, and the PSO 008 text stands on the last page only.
    const Caso casos[] = {
        {"planilha preenchida", 1, false,
         {{"Mapa de Registro de pH em Meia Carcaça", "Empresa:\\s+1 - Frigorífico Teste", "Linha Produção:\\s+ABATE",
           "Serviço de Inspeção Federal - SIF 1234", "CAMARA A", "Data/Hora/Abertura:\\s+\\d\\d/\\d\\d/\\d{4} 07:30:00",
           "Sequência Abertura:\\s+2", "Lote/Seq./", "Nrº. D.I.A.", "01- 0001-A\\s+512001\\s+6,40\\s+EX",
           "02- 0003-B\\s+512003\\s+NR", "TOTAL DE CARCAÇAS:", "\\bEX\\s*:\\s*2\\b", "\\bNR\\s*:\\s*1\\b",
           "\\bNE\\s*:\\s*1\\b", "Abate Sanitário\\s*:\\s*2\\b", "TOTAL NA CÂMARA:\\s+6\\b", "PROCEDIMENTO/FREQUÊNCIA:",
           "Garantia de Qualidade", "Supervisor de Qualidade", "Inspetor de Qualidade", "MARIA INSPETORA",
           "Medir o pH no contrafilé", "QUINTARA Software", "Página 1 de 2", "Usuário: "},
          {"CAMARA B", "Sequência Abertura:\\s+4", "\\bEX\\s*:\\s*1\\b", "\\bNR\\s*:\\s*1\\b", "TOTAL NA CÂMARA:\\s+2\\b",
           "02- 0005-A\\s+512005\\s+6,50\\s+EX", "Página 2 de 2"}},
         {{"CAMARA B", "\\b-\\s*$"}, {"CAMARA A", "Abate Sanitário", "MARIA INSPETORA"}}},
        {"planilha de coleta", 0, false,
         {{"Mapa de Registro de pH em Meia Carcaça", "CAMARA A", "01- 0001-A\\s+512001\\s+-", "01- 0001-B\\s+512001\\s+-",
           "03- 0004-B\\s+512004\\s+-", "TOTAL DE CARCAÇAS:\\s+6\\b"},
          {"CAMARA B", "02- 0006-B\\s+512006\\s+-", "TOTAL DE CARCAÇAS:\\s+2\\b"}},
         {{"TOTAL NA CÂMARA", "\\d,\\d\\d", "\\bEX\\s*:"}, {"TOTAL NA CÂMARA", "\\d,\\d\\d"}}},
        {"checagem preenchida", 1, true,
         {{"Checagem do PH das Carcaças", "PSO/PHS", "Setor: Quarteio", "Data:\\s+\\d\\d/\\d\\d/\\d{4}",
           "Número de Carcaças na Câmara:\\s+6\\b", "Data/Hora/Fechamento:\\s+\\d\\d/\\d\\d/\\d{4} 06:00:00",
           "Identificação dos Lotes:", "\\b01\\s+02\\b", "Nro da", "0001A\\s+6,40\\s+01",
           "Número de Carcaças Aprovadas:\\s+2\\s+Destino: UE", "Número de Carcaças Reprovadas:\\s+2\\s+Destino: Outras Listas e MI",
           "Número de Carcaças Abate Sanitário:\\s+2\\s+Destino: Outras Listas e MI"},
          {"CAMARA B", "Número de Carcaças na Câmara:\\s+2\\b", "Número de Carcaças Aprovadas:\\s+1\\s+Destino: UE",
           "Número de Carcaças Reprovadas:\\s+1\\s+Destino", "SIF\\s+Garantia da Qualidade\\s+Inspetor de Qualidade",
           "PSO 008", "Frequência: Avaliar 100% das peças", "Padrão: 5,4 - 5,9", "Página 2 de 2"}},
         {{"Identificação dos Lotes:\\s*\\n\\s*01\\s+02\\s+03", "PSO 008"}, {"Abate Sanitário"}}},
        {"checagem em branco", 0, true,
         {{"Número de Carcaças na Câmara:\\s+6\\b", "Número de Carcaças Aprovadas:\\s+4\\s+Destino: UE",
           "Número de Carcaças Abate Sanitário:\\s+2"},
          {"Número de Carcaças Aprovadas:\\s+2\\s+Destino: UE"}},
         {{"Reprovadas"}, {"Abate Sanitário", "Reprovadas"}}},
        {"checagem sem frequência", 1, true,
         {{"Número de Carcaças Aprovadas:\\s+2\\s+Destino: UE"}, {"SIF\\s+Garantia da Qualidade\\s+Inspetor de Qualidade"}},
         {{"PSO 008"}, {"PSO 008", "Frequência:", "Padrão:"}},
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The openings are ticked as 20, 10, yet page 1 is expected to be chamber A, which is
        // opening 10: the report's order does not follow the order of ticking.
        auto &d = abre({20, 10}, c.preenchido);
        if (c.checagem) {
            // A check box reacts only over its indicator and label, so the click is aimed near the
            // left edge; the centre of a wide widget could miss both.
            QTest::mouseClick(d.CheckBox1, Qt::LeftButton, {}, QPoint(5, d.CheckBox1->height() / 2));
            ASSERT_TRUE(d.CheckBox1->isChecked());
            EXPECT_TRUE(d.Edit1->isVisible());
            EXPECT_FALSE(d.rdgOrdenar->isEnabled());
            // Real key events are sent because the test is about typing: lower-case letters must
            // show up as capitals.
            QTest::keyClicks(d.Edit1, QStringLiteral("ue"));
            EXPECT_EQ(d.Edit1->text(), QStringLiteral("UE"));
            if (!c.frequenciaPadrao)
                d.chkFrequenciaPadrao->click();
        }
        const QString arquivo = pasta.filePath(QString::fromLatin1(c.nome) + QStringLiteral(".pdf"));
        // GravaPDF() returns the number of pages written. The assertions on it and on the pages
        // read back stop the test before the loop below could index a missing page.
        ASSERT_EQ(d.GravaPDF(arquivo), 2);
        const QStringList paginas = frameworktest::paginasPdf(arquivo);
        ASSERT_EQ(paginas.size(), 2);
        for (size_t p = 0; p < 2; ++p) {
            // With MultilineOption, ^ and $ match at each line of the page's text, not only at its
            // start and end.
            for (const char *padrao : c.presentes[p])
                EXPECT_TRUE(paginas[int(p)].contains(QRegularExpression(QString::fromUtf8(padrao), QRegularExpression::MultilineOption)))
                    << "page " << p + 1 << " lacks " << padrao << "\n" << paginas[int(p)].toStdString();
            for (const char *padrao : c.ausentes[p])
                EXPECT_FALSE(paginas[int(p)].contains(QRegularExpression(QString::fromUtf8(padrao), QRegularExpression::MultilineOption)))
                    << "page " << p + 1 << " has " << padrao << "\n" << paginas[int(p)].toStdString();
        }
        // The sheet's totals have their own text back for the next report.
        EXPECT_EQ(lista->Q_Total.sql(), InstrucoesPH::Total());
        dialogo.reset();
    }
    // Catches errors that the application's handler took in during any of the cases.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The filled sheet lists a chamber's halves by lot, sequence and band, or by status (descending)
// first; the check record by lot and sequence.
TEST_F(PlanilhaPreenchida, AsMeiasSaemNaOrdemEscolhida)
{
    struct Caso
    {
        bool checagem;
        // Index of the button in rdgOrdenarItens: 0 is lot, sequence and band, 1 puts the status
        // first.
        int ordem;
        const char *esperado;
    };
    // Descending status gives NR, NE, EX, so carcass 3 comes first, then 4, then 1 and 2, each
    // still in lot, sequence and band order. The third case also picks button 1, but the check
    // record must ignore it. The leading space belongs to the field's value.
    const Caso casos[] = {
        {false, 0, " 01- 0001-A| 01- 0001-B| 01- 0002-A| 01- 0002-B| 02- 0003-A| 02- 0003-B| 03- 0004-A| 03- 0004-B"},
        {false, 1, " 02- 0003-A| 02- 0003-B| 03- 0004-A| 03- 0004-B| 01- 0001-A| 01- 0001-B| 01- 0002-A| 01- 0002-B"},
        {true, 1, " 01- 0001-A| 01- 0001-B| 01- 0002-A| 01- 0002-B| 02- 0003-A| 02- 0003-B| 03- 0004-A| 03- 0004-B"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.ordem) + (c.checagem ? " checagem" : ""));
        auto &d = abre({10}, 1);
        // The order is chosen before the check record is ticked, because the tick disables
        // rdgOrdenar and a disabled button ignores click().
        d.rdgOrdenarItens->button(c.ordem)->click();
        if (c.checagem)
            d.CheckBox1->click();
        // Only the queries are prepared here, without any output. Unlike GravaPDF(), which puts
        // Q_Total back by itself, this call has to be paired with RestauraTotal(), or the next
        // pass would start with the totals of this one.
        d.PreparaRelatorio();
        EXPECT_EQ(itens("LOTE_SEQ_BANDA").join(u'|'), QString::fromLatin1(c.esperado));
        d.RestauraTotal();
        dialogo.reset();
    }
}

// The dialog's controls follow the check record's tick; "&Imprime" prints through the print dialog,
// and a cancelled print dialog prints nothing.
TEST_F(PlanilhaPreenchida, ImprimeSegueAMarcaEPassaPeloDialogoDeImpressao)
{
    auto &d = abre({10, 20}, 1);
    EXPECT_FALSE(d.CheckBox1->isChecked());
    EXPECT_FALSE(d.Edit1->isVisible());
    EXPECT_TRUE(d.chkFrequenciaPadrao->isChecked());
    // The box starts ticked but locked; it can be changed only while the check record is chosen.
    EXPECT_FALSE(d.chkFrequenciaPadrao->isEnabled());
    EXPECT_TRUE(d.rdgOrdenar->isEnabled());
    EXPECT_TRUE(d.rdgOrdenarItens->button(0)->isChecked());
    d.CheckBox1->click();
    EXPECT_TRUE(d.chkFrequenciaPadrao->isEnabled());
    // The second click takes the tick off again and must undo what the first one did to the other
    // controls.
    d.CheckBox1->click();
    EXPECT_FALSE(d.Edit1->isVisible());
    EXPECT_TRUE(d.rdgOrdenar->isEnabled());

    const QString arquivo = pasta.filePath(QStringLiteral("impressora.pdf"));
    // Builds the answer to the print dialog: an empty path cancels, any other sends the job to
    // that file. The path is captured by value because the answer is called later, after this
    // function has returned. Both returns are cast to int, since a lambda without a declared
    // return type needs them to agree.
    const auto imprimeEm = [&](const QString &saida) {
        return [saida](QDialog *dialogoImpressao) {
            if (saida.isEmpty())
                return int(ui::mrCancel);
            // The dialog's own printer is switched to PDF before it is accepted, so the job that
            // follows writes a file and needs no real printer.
            QPrinter *impressora = static_cast<QPrintDialog *>(dialogoImpressao)->printer();
            impressora->setOutputFormat(QPrinter::PdfFormat);
            impressora->setOutputFileName(saida);
            return int(ui::mrOk);
        };
    };
    {
        DialogScript script;
        script.modal(QStringLiteral("PrintDialog1"), imprimeEm(QString()));
        QTest::mouseClick(d.B_Imprime, Qt::LeftButton);
        // Nothing pending means that the click did open the dialog the script was waiting for.
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(QFile::exists(arquivo));
    }
    {
        DialogScript script;
        script.modal(QStringLiteral("PrintDialog1"), imprimeEm(arquivo));
        QTest::mouseClick(d.B_Imprime, Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
    }
    const QStringList paginas = frameworktest::paginasPdf(arquivo);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("CAMARA A")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("CAMARA B")));
    EXPECT_EQ(lista->Q_Total.sql(), InstrucoesPH::Total());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}


// A check record that fails half-way leaves the sheet's totals with their own text: the next sheet
// counts statuses, not approvals.
TEST_F(PlanilhaPreenchida, UmaChecagemQueFalhaNaoDeixaSuasContagensNaPlanilha)
{
    auto &d = abre({10}, 1);
    d.CheckBox1->click();
    // The check record needs Q_Lotes for its lots, so a query on a table that does not exist makes
    // it fail after the preparation has begun.
    lista->Q_Lotes.setSql(QStringLiteral("SELECT lote FROM tabela_que_nao_existe"));
    // The exception comes straight out of GravaPDF() to the caller, and Q_Total must be back to
    // its own text even on that way out.
    EXPECT_THROW(d.GravaPDF(pasta.filePath(QStringLiteral("falha.pdf"))), std::exception);
    EXPECT_EQ(lista->Q_Total.sql(), InstrucoesPH::Total());
    d.CheckBox1->click();
    const QString arquivo = pasta.filePath(QStringLiteral("planilha.pdf"));
    // Q_Lotes still holds the broken query here, so this also shows that the sheet prints without
    // it.
    ASSERT_EQ(d.GravaPDF(arquivo), 1);
    const QStringList paginas = frameworktest::paginasPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1);
    // Carcasses 1 and 2 are the chamber's EX ones; a count of approvals left over in Q_Total would
    // not give this line.
    EXPECT_TRUE(paginas[0].contains(QRegularExpression(QStringLiteral("\\bEX\\s*:\\s*2\\b")))) << paginas[0].toStdString();
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("Aprovadas")));
}

// Every text of every report stands whole in its box; a chamber that runs onto a further page of the
// check record heads it again with its lots.
TEST_F(PlanilhaPreenchida, OsTextosCabemEAContinuacaoDaCamaraRepeteSeusLotes)
{
    const struct
    {
        const char *nome;
        int preenchido;
        bool checagem;
    } casos[] = {{"planilha preenchida", 1, false}, {"planilha de coleta", 0, false},
                 {"checagem preenchida", 1, true}, {"checagem em branco", 0, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        auto &d = abre({20, 10}, c.preenchido);
        if (c.checagem)
            d.CheckBox1->click();
        // A destination much longer than the usual "UE" puts the width of its box to the test. It
        // is set directly, since the edit is hidden while the check record is not ticked.
        d.Edit1->setText(QStringLiteral("UNIÃO EUROPEIA"));
        print::Report &relatorio = d.PreparaRelatorio();
        // The layout runs inside textosCortados(), so RestauraTotal() has to wait until the texts
        // have been measured.
        const QStringList cortados = textosCortados(relatorio);
        EXPECT_TRUE(cortados.isEmpty()) << cortados.join(u'\n').toStdString();
        d.RestauraTotal();
        dialogo.reset();
    }

    // Two hundred more carcasses of lots 1 and 2 in chamber A, all measured: its halves take two pages.
    server.execSuper(QStringLiteral(R"SQL(
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, resultado_classificacao, id_endereco_almoxarifado)
    SELECT n, 1, 1, CURRENT_DATE, 1 + n % 2, n, 'EX', 11 FROM generate_series(101, 300) n;
INSERT INTO norva_pec.historico_abertura_camara_item (id_historico_abertura_camara, id_registro_abate, banda, valor_ph,
    resultado_classificacao)
    SELECT 10, n, b, 5.60, 'EX' FROM generate_series(101, 300) n, generate_series(1, 2) b;
)SQL"));
    // The new carcasses, 101 to 300, alternate between the lots: 1 + n % 2 gives lot 1 for even
    // numbers and lot 2 for odd ones, a hundred each. With two halves apiece they add 400 to the 8
    // of the seed. The dialog is opened afresh after the insert.
    auto &d = abre({10}, 1);
    d.CheckBox1->click();
    const QString arquivo = pasta.filePath(QStringLiteral("continuacao.pdf"));
    ASSERT_EQ(d.GravaPDF(arquivo), 2);
    const QStringList paginas = frameworktest::paginasPdf(arquivo);
    ASSERT_EQ(paginas.size(), 2);
    for (const QString &pagina : paginas) {
        EXPECT_TRUE(pagina.contains(QStringLiteral("CAMARA A")));
        // The pattern ends with the line break after 02, so lot 3 must stay out of the heading on
        // both pages.
        EXPECT_TRUE(pagina.contains(QRegularExpression(QStringLiteral("Identificação dos Lotes:\\s*\\n\\s*01\\s+02\\s*\\n"))))
            << pagina.toStdString();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// "E&xportar" opens the save dialog in the user's documents folder, with a name made of the report and
// the first opening printed.
TEST_F(PlanilhaPreenchida, AExportacaoAbreNosDocumentosComONomeDoRelatorioEDaAbertura)
{
    const QByteArray home = qgetenv("HOME");
    // The guard puts HOME back on every way out of the test, including a failed ASSERT, which
    // returns at once. The variable belongs to the whole process, so later tests would otherwise
    // look for their files in a deleted temporary folder.
    const auto restaura = qScopeGuard([&] { qputenv("HOME", home); });
    const QString casa = pasta.filePath(QStringLiteral("casa"));
    // The folder has to exist, or the save dialog could not open in it.
    ASSERT_TRUE(QDir().mkpath(casa + QStringLiteral("/Documents")));
    qputenv("HOME", QFile::encodeName(casa));
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Stops the test if the platform does not take the documents folder from HOME, since the
    // comparisons below would then mean nothing.
    ASSERT_EQ(documentos, casa + QStringLiteral("/Documents"));
    // The date is written with dashes because a slash would split the file name into folders.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    const struct
    {
        std::initializer_list<int> aberturas;
        int preenchido;
        bool checagem;
        // The number after "Abertura" is the opening's sequence, not its id: opening 10 has
        // sequence 2 and opening 20 has sequence 4. With 20 and 10 ticked, the name comes from
        // chamber A, which is printed first, and "e mais 1" counts the one opening left.
        QString nome;
    } casos[] = {
        {{10}, 1, false, QStringLiteral("Mapa de Registro de pH em Meia Carcaça - CAMARA A - Abertura 2 de ") + hoje},
        {{10}, 0, false, QStringLiteral("Mapa de Registro de pH em Meia Carcaça (Coleta) - CAMARA A - Abertura 2 de ") + hoje},
        {{20, 10}, 1, true, QStringLiteral("Checagem do PH das Carcaças - CAMARA A - Abertura 2 de ") + hoje + QStringLiteral(" e mais 1")},
        {{20}, 1, true, QStringLiteral("Checagem do PH das Carcaças - CAMARA B - Abertura 4 de ") + hoje},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        auto &d = abre(c.aberturas, c.preenchido);
        if (c.checagem)
            d.CheckBox1->click();
        QString pastaAberta, arquivo;
        DialogScript script;
        // The answer notes the folder and name the dialog proposes, then cancels, so no file is
        // written. value(0) gives an empty string if nothing is selected, which fails the
        // comparison instead of reading past the list.
        script.modal(QStringLiteral("SaveDialog1"), [&](QDialog *dlg) {
            auto *salvar = static_cast<QFileDialog *>(dlg);
            pastaAberta = salvar->directory().absolutePath();
            arquivo = salvar->selectedFiles().value(0);
            return int(ui::mrCancel);
        });
        // The click returns only after the modal dialog has closed, so both captured strings are
        // filled in by the next line.
        d.B_Exportar->click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(pastaAberta.toStdString(), documentos.toStdString());
        EXPECT_EQ(arquivo.toStdString(), (documentos + u'/' + c.nome + QStringLiteral(".pdf")).toStdString());
        dialogo.reset();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
