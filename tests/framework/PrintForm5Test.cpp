/*
 * Clicks the buttons of a screen derived from TF_Print_Form5 and checks how the form guards its
 * handlers. Relatorio replaces the handlers with counters and switches: a test sets a switch,
 * clicks, then reads the counters and BotaoClicado. What a handler throws comes back through the
 * application's OnException hook. The second test compares the buttons' texts, hints and positions
 * with a table and runs the printer set-up through a scripted dialog.
 */
#include "framework/C_Print_Form5.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "tests/support/DialogScript.h"
#include "WidgetTest.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A report screen whose "&Visualiza" takes a while: while it runs, the inspector clicks again.
class Relatorio : public TF_Print_Form5
{
public:
    Relatorio()
    {
        auto *layout = new QVBoxLayout(clientArea());
        Edit1 = new QLineEdit(clientArea());
        layout->addWidget(Edit1);
    }
    void B_VisualizaClick() override
    {
        ++visualizacoes;
        // Sampled inside the handler, because the focus at that moment is what counts. The field
        // starts as true, so a handler that never ran fails the check for false.
        focoNoClique = Edit1->hasFocus();
        // The switch is cleared before the nested click: if that click got through, the handler
        // would run once more and stop instead of recursing without end.
        if (reentrar) {
            reentrar = false;
            B_Visualiza->click();  // a second click while the report is being produced
        }
        if (falhar)
            throw core::Exception(QStringLiteral("relatório sem dados"));
    }
    void B_ImprimeClick() override { ++impressoes; }

    QLineEdit *Edit1;
    int visualizacoes = 0;
    int impressoes = 0;
    bool reentrar = false;
    bool falhar = false;
    bool focoNoClique = true;
};

TEST(PrintForm5, OSegundoCliqueDuranteORelatorioEIgnorado)
{
    QStringList erros;
    // The hook holds a reference to the local list, so it has to be cleared before this test
    // returns.
    ui::TApplication::instance().OnException = [&erros](QObject *, const std::exception &e) { erros << QString::fromUtf8(e.what()); };
    Relatorio r;
    ASSERT_TRUE(frameworktest::showActive(&r));
    // click() does not move the focus by itself, so the edit losing it must come from the form's
    // own click handling.
    r.Edit1->setFocus();

    r.reentrar = true;
    r.B_Visualiza->click();
    EXPECT_EQ(r.visualizacoes, 1);
    EXPECT_FALSE(r.focoNoClique) << "a pending edit is completed before the report";
    EXPECT_FALSE(r.BotaoClicado);

    // A report that fails frees the buttons again; its error goes to the error dialog.
    r.falhar = true;
    r.B_Visualiza->click();
    EXPECT_EQ(erros, QStringList{QStringLiteral("relatório sem dados")});
    EXPECT_FALSE(r.BotaoClicado);
    r.falhar = false;
    r.B_Visualiza->click();
    r.B_Imprime->click();
    // Three runs: the first one, the one that threw (counted before the throw) and the one after
    // it. The nested click added none.
    EXPECT_EQ(r.visualizacoes, 3);
    EXPECT_EQ(r.impressoes, 1);
    ui::TApplication::instance().OnException = nullptr;
}

TEST(PrintForm5, BotoesNaOrdemComTextosEDicas)
{
    Relatorio r;
    ASSERT_TRUE(frameworktest::showActive(&r));
    const struct
    {
        TToolButton *botao;
        const char *texto;
        const char *dica;
    } botoes[] = {
        {r.B_Visualiza, "&Visualiza", "Exibir o relatório em vídeo"},
        {r.B_Imprime, "&Imprime", "Imprimir o relatório"},
        {r.B_Exportar, "E&xportar", "Exportar"},
        {r.B_Envia, "&Envia", "Enviar E-mail"},
        {r.B_Sair, "&Sair", "Fechar a janela"},
    };
    // Starting at -1 lets the first button sit at x = 0; each later one must lie strictly to the
    // right of the one before.
    int x = -1;
    for (const auto &b : botoes) {
        SCOPED_TRACE(b.texto);
        EXPECT_EQ(b.botao->text(), QString::fromUtf8(b.texto));
        EXPECT_EQ(b.botao->toolTip(), QString::fromUtf8(b.dica));
        EXPECT_GT(b.botao->x(), x) << "left to right in this order";
        x = b.botao->x();
    }
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Relatorio"));

    // The printer set-up is the system's print dialog, shown modally.
    testsupport::DialogScript script;
    // Registered before the call, since the modal dialog blocks until something answers it.
    script.modal(QStringLiteral("PrintDialog1"), [](QDialog *) { return int(ui::mrCancel); });
    r.B_ConfiguraClick();
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
