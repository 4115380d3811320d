/*
 * Shows the label message box modally with scripted answers and checks the modal result, the
 * `resultado` left behind and the sound made. The tests go through mostra(), which sets up the
 * buttons, queues the answer and then blocks in ShowModal() until the box closes. The fixture
 * points NORVA_SOM_ERRO into its own temporary directory, so a test picks sound or beep by writing
 * that file or leaving it out.
 */
#include "labels/U_ImpressaoEtiquetasMensagem.h"

#include "framework/MediaPlayer.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using testsupport::DialogScript;

namespace {

// The error sound's file for one test, there or not.
class ImpressaoEtiquetasMensagemTest : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so `pasta` already has its path although it
    // is declared further down.
    ImpressaoEtiquetasMensagemTest() { qputenv("NORVA_SOM_ERRO", somErro().toUtf8()); }
    // The environment belongs to the whole process; left set, it would name a deleted directory
    // for later tests.
    ~ImpressaoEtiquetasMensagemTest() override { qunsetenv("NORVA_SOM_ERRO"); }

    QString somErro() const { return pasta.filePath(QStringLiteral("Erro.wav")); }

    // Shows the box modally as a caller does, with only the buttons asked for; `responde` answers it.
    int mostra(TF_ImpressaoEtiquetasMensagem &caixa, bool sim, bool ok, bool nao,
               const std::function<void(TF_ImpressaoEtiquetasMensagem &)> &responde)
    {
        caixa.Panel1->setText(QStringLiteral("Número de Etiqueta inexistente!"));
        caixa.SpeedButton2->setVisible(sim);
        caixa.SpeedButton1->setVisible(ok);
        caixa.SpeedButton3->setVisible(nao);
        DialogScript script;
        bool fechou = false;
        // Must be queued before ShowModal(), which blocks; the captured locals outlive that call.
        script.modal(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            responde(caixa);
            // Stays false if the script never runs, so the check after ShowModal() catches that
            // too.
            fechou = !d->isVisible();
            return caixa.modalResult();
        });
        const int resultado = caixa.ShowModal();
        EXPECT_TRUE(fechou) << "the answer did not close the box";
        return resultado;
    }

    QTemporaryDir pasta;
    frameworktest::SoundProbe som;
};

// Each button answers its result; Esc answers "Não" also when that button is hidden.
TEST_F(ImpressaoEtiquetasMensagemTest, BotoesEEscDizemQualFechou)
{
    const auto clica = [](QToolButton *TF_ImpressaoEtiquetasMensagem::*botao) {
        // A pointer to member lets the table name a button before the box exists.
        return [botao](TF_ImpressaoEtiquetasMensagem &c) { QTest::mouseClick(c.*botao, Qt::LeftButton); };
    };
    const auto esc = [](TF_ImpressaoEtiquetasMensagem &c) { QTest::keyClick(&c, Qt::Key_Escape); };
    const struct
    {
        const char *caso;
        bool sim, ok, nao;
        std::function<void(TF_ImpressaoEtiquetasMensagem &)> responde;
        int modal;
        // Tells apart what `modal` cannot: OK and Sim both give mrOk, but 1 and 6 here.
        int resultado;
    } casos[] = {
        {"OK", false, true, false, clica(&TF_ImpressaoEtiquetasMensagem::SpeedButton1), ui::mrOk, 1},
        {"Sim", true, false, true, clica(&TF_ImpressaoEtiquetasMensagem::SpeedButton2), ui::mrOk, 6},
        {"Não", true, false, true, clica(&TF_ImpressaoEtiquetasMensagem::SpeedButton3), ui::mrCancel, 7},
        {"Esc with Não shown", true, false, true, esc, ui::mrCancel, 7},
        {"Esc on an OK-only box", false, true, false, esc, ui::mrCancel, 7},
    };
    TF_ImpressaoEtiquetasMensagem caixa;
    EXPECT_FALSE(caixa.montagem_pallet);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // One box serves all rows, so without this the 7 left by "Não" would satisfy the Esc rows.
        caixa.resultado = 0;
        EXPECT_EQ(mostra(caixa, c.sim, c.ok, c.nao, c.responde), c.modal);
        EXPECT_EQ(caixa.resultado, c.resultado);
    }
}

// Every showing sounds again: the sound file when it is there, else one beep.
TEST_F(ImpressaoEtiquetasMensagemTest, SomDeErroACadaVezOuBip)
{
    TF_ImpressaoEtiquetasMensagem caixa;
    const auto ok = [](TF_ImpressaoEtiquetasMensagem &c) { QTest::mouseClick(c.SpeedButton1, Qt::LeftButton); };

    mostra(caixa, false, true, false, ok);
    EXPECT_EQ(som.beeps, 1);
    EXPECT_TRUE(som.played.isEmpty());
    EXPECT_FALSE(caixa.PlayerErro->isEnabled());

    QFile arquivo(somErro());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("RIFF");
    arquivo.close();
    TF_ImpressaoEtiquetasMensagem comSom;
    mostra(comSom, false, true, false, ok);
    mostra(comSom, false, true, false, ok);
    // Still the beep of the first box: the two showings with the file added none.
    EXPECT_EQ(som.beeps, 1);
    EXPECT_EQ(som.played, (QStringList{somErro(), somErro()}));
    EXPECT_TRUE(comSom.PlayerErro->isEnabled());
}

} // namespace
