/*
 * Checks the accounting inconsistency screen against a test database, from the recorded rows to
 * the printed PDF. A test stores its rows with record() and then grava(), sets the company in the
 * library module, and only then constructs the screen, which has its company, period and rows
 * ready once constructed. The grid and the report are compared with each other's treatment of long
 * texts: the grid cuts them, the report prints them whole.
 */
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "session/U_Datamodule_Library.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"
#include "PdfTexto.h"

#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The inconsistency screen over the rows its session recorded.
class InconsistencyScreenTest : public ::testing::Test
{
protected:
    // The server is made the system server before the library module is created, so the module
    // finds it in place.
    InconsistencyScreenTest()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    // Records one inconsistency with fixed company, key and document; only the description varies.
    // It is a bound parameter, so accents or quotes in it need no escaping.
    void record(const QString &descricao)
    {
        db::Query q;
        // The package function is called from a SELECT, which is why the query is opened and not
        // executed; opening it is what runs the call.
        q.setSql(QStringLiteral("SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp(0), 'C1', 'NF', '123', :d) X FROM DUAL"));
        q.paramByName(QStringLiteral("d")).setAsString(descricao);
        q.open();
    }
    // Called once after the last record() and before the screen is constructed.
    void grava()
    {
        db::Query q;
        // An anonymous block returns no rows, hence execSql where record() uses open.
        q.setSql(QStringLiteral("BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
        q.execSql();
    }

    // Declared before the module, so it is destroyed after it and outlives whatever the module
    // still holds.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// A company code of 0 or below stands for all companies and shows "<Todas>". Code 3 shows the
// registered name in capitals: "Frigorífico Três" becomes "FRIGORÍFICO TRÊS".
TEST_F(InconsistencyScreenTest, CompanyAndPeriodOfTheReport)
{
    struct Case
    {
        double empresa;
        QString expected;
    } cases[] = {{0, QStringLiteral("<Todas>")}, {-1, QStringLiteral("<Todas>")}, {3, QStringLiteral("FRIGORÍFICO TRÊS")}};
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'Frigorífico Três')"));
    for (const auto &c : cases) {
        // Set before the screen is constructed, since its texts are checked straight after
        // construction.
        module->SetEmpresa(c.empresa);
        TF_ProcessarContabilizacaoInconsistencia tela;
        EXPECT_EQ(tela.sEmpresaContabil, c.expected);
        // The period starts and ends on the current day, so the same date is expected on both
        // sides.
        const QString hoje = core::DateToStr(core::TDateTime::now());
        EXPECT_EQ(tela.sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
    }
}

TEST_F(InconsistencyScreenTest, TheGridCutsLongDescriptionsAndCountsTheRows)
{
    // 263 characters: the cut at 250 removes ten of the x's and the ending "fim", so a text left
    // whole cannot pass for a cut one.
    const QString longa = QString(260, u'x') + QStringLiteral("fim");
    record(longa);
    record(QStringLiteral("Conta contábil não encontrada"));
    grava();
    TF_ProcessarContabilizacaoInconsistencia tela;
    ASSERT_EQ(tela.Q_Inconsistencia->recordCount(), 2);
    // The grid column is looked up by DESCRICAO, the shortened text; the full text is in the
    // query's DESCRICAO_ERRO.
    const int coluna = tela.cxGrid1->gridModel()->columnOfField(QStringLiteral("DESCRICAO"));
    QStringList textos;
    // The texts are gathered first and searched afterwards, so the test does not depend on the
    // order of the rows.
    for (int row = 0; row < 2; ++row)
        textos << tela.cxGrid1->gridModel()->cellText(row, coluna);
    EXPECT_TRUE(textos.contains(longa.left(250)));
    EXPECT_TRUE(textos.contains(QStringLiteral("Conta contábil não encontrada")));
    // The whole text stays in the query for the printed report.
    EXPECT_TRUE(tela.Q_Inconsistencia->locate(QStringLiteral("DESCRICAO_ERRO"), core::Variant(longa)));
    EXPECT_EQ(tela.cxGrid1Footer->text(), QStringLiteral("Total:2"));
}

// "&Imprime" prints the report through the print dialog: the title, the company and period of the
// screen, the captions, every description whole (the detail grows to hold it) and the footer; a
// cancelled dialog prints nothing.
TEST_F(InconsistencyScreenTest, TheReportPrintsTheWholeDescriptions)
{
    // Numbered words, "conta001" to "conta030", so a piece lost or moved in print is noticed. The
    // spaces between them let the report wrap the text.
    QStringList palavras;
    for (int i = 1; i <= 30; ++i)
        palavras << QStringLiteral("conta%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString longa = palavras.join(u' ');  // 299 characters
    // Thirty words of 8 characters and 29 spaces make 269, more than the 250 the grid shows, so a
    // report printing the cut text would fail.
    ASSERT_GT(longa.size(), 250);
    record(longa);
    record(QStringLiteral("Histórico padrão inexistente"));
    grava();
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'Frigorífico Três')"));
    const QString hoje = core::DateToStr(core::TDateTime::now());

    const struct
    {
        double empresa;
        int resposta;  // of the print dialog
        // Empty for the cancelled case, which goes on to the next one before this is read.
        QString empresaImpressa;
    } casos[] = {
        {3, ui::mrOk, QStringLiteral("FRIGORÍFICO TRÊS")},
        {0, ui::mrOk, QStringLiteral("<Todas>")},
        {-2, ui::mrOk, QStringLiteral("<Todas>")},
        {3, ui::mrCancel, QString()},
    };
    // Removes the folder and the PDFs in it when the test ends.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Gives each case a file of its own. Otherwise the cancelled fourth case would find the PDF of
    // an earlier one and fail its check.
    int n = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(QStringLiteral("empresa %1, resposta %2").arg(caso.empresa).arg(caso.resposta).toStdString());
        module->SetEmpresa(caso.empresa);
        TF_ProcessarContabilizacaoInconsistencia tela;
        const QString arquivo = pasta.filePath(QStringLiteral("inconsistencias%1.pdf").arg(++n));
        {
            testsupport::DialogScript script;
            script.modal(QStringLiteral("PrintDialog1"), [&](QDialog *d) {
                // Sends the print to a file; with the ending .pdf QPrinter writes PDF. The name is
                // set in the cancelled case too, so a missing file there means that nothing was
                // printed.
                static_cast<QPrintDialog *>(d)->printer()->setOutputFileName(arquivo);
                return caso.resposta;
            });
            tela.B_Imprime->click();
        }
        if (caso.resposta != ui::mrOk) {
            EXPECT_FALSE(QFile::exists(arquivo));
            continue;
        }
        const QStringList paginas = frameworktest::paginasPdf(arquivo);
        ASSERT_EQ(paginas.size(), 1);
        // Turns line breaks and runs of blanks into single spaces, so the wrapped description can
        // be found as one string.
        const QString texto = paginas.first().simplified();
        for (const QString &esperado :
             {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa: ") + caso.empresaImpressa,
              QStringLiteral("Período: ") + hoje + QStringLiteral(" a ") + hoje,
              QStringLiteral("Empresa Data Chave Espécie Documento Descrição"), longa,
              QStringLiteral("Histórico padrão inexistente"), QStringLiteral("Norva - Sistemas Corporativos - RB"),
              QStringLiteral("Emissão: ") + hoje, QStringLiteral("Pag.: 1")})
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << paginas.first().toStdString();

        // The long description's detail is taller than a line, and the next detail starts below it.
        const auto &itens = tela.Relatorio.pages().front().items;
        // Finds the printed item by its field and its full text; the items carry the position and
        // size needed below.
        const auto descricao = std::find_if(itens.begin(), itens.end(), [&](const auto &item) {
            return item.element.field == QLatin1String("DESCRICAO_ERRO") && item.text == longa;
        });
        ASSERT_NE(descricao, itens.end());
        // An item's rectangle is relative to the origin of its detail, so the two are added: an
        // origin at 40 and a bottom at 15 would put the end at 55.
        const qreal topo = descricao->origin.y(), fim = topo + descricao->element.rect.bottom();
        EXPECT_GT(descricao->element.rect.height(), 10) << "three lines at least";
        int outras = 0;
        // Each detail prints one company code, so an item of that field with another origin
        // belongs to the other row. That row must start above the long one or at its end, not
        // inside it; the tiny tolerance absorbs floating-point rounding.
        for (const auto &item : itens)
            if (item.element.field == QLatin1String("CODIGO_EMPRESA") && item.origin.y() != topo) {
                ++outras;
                EXPECT_TRUE(item.origin.y() < topo || item.origin.y() >= fim - 1e-9) << item.origin.y();
            }
        // Two rows were recorded, so there is exactly one other. The count also keeps the loop
        // from passing without having compared anything.
        EXPECT_EQ(outras, 1);
    }
}

} // namespace
