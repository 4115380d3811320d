/*
 * Calls MensagemPadrao and examines its dialog from inside the modal run, through a DialogScript
 * handler that is registered first and returns the modal result. The fixture points NORVA_SOM_ERRO
 * at a file in a temporary folder, which a test creates or leaves out, while SoundProbe records
 * plays and beeps. The dialog outlives the call until deferred deletes are processed. The last
 * test needs no fixture and checks which path ArquivoSomErro picks.
 */
#include "framework/MediaPlayer.h"
#include "framework/U_MensagemPadrao.h"
#include "tests/support/DialogScript.h"
#include "WidgetTest.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using frameworktest::SoundProbe;

namespace {

// The error sound's file for one test, present or not.
class MensagemPadraoTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the folder's path already exists when the
    // variable is set.
    MensagemPadraoTest() { qputenv("NORVA_SOM_ERRO", somErro().toUtf8()); }
    ~MensagemPadraoTest() override { qunsetenv("NORVA_SOM_ERRO"); }

    QString somErro() const { return folder.filePath(QStringLiteral("Erro.wav")); }
    // Returns void because ASSERT_TRUE requires it; a failed assertion leaves only this helper,
    // not the test that called it.
    void criaSomErro() const
    {
        QFile f(somErro());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four bytes will do, since the probe notes the file's name and plays nothing.
        f.write("RIFF");
    }

    QTemporaryDir folder;
    SoundProbe sound;
};

TEST_F(MensagemPadraoTest, ShowsTheTrimmedTextInLargePrintWithOkOnlyAndIsReleasedAfterwards)
{
    // Becomes null when the dialog is destroyed, which tells a deleted dialog from one that is
    // merely hidden.
    QPointer<TF_MensagemPadrao> shown;
    testsupport::DialogScript script;
    script.modal(QStringLiteral("F_MensagemPadrao"), [&](QDialog *d) {
        shown = static_cast<TF_MensagemPadrao *>(d);
        // Child widgets report themselves visible only once their window is shown, and the key
        // press below needs a focused widget.
        EXPECT_TRUE(frameworktest::showActive(d));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Mensagem"));
        EXPECT_EQ(shown->lblMsg->text(), QStringLiteral("Carcaça sem pH.\nVerifique o leitor."));
        EXPECT_EQ(shown->lblMsg->font().pointSize(), 27);
        EXPECT_TRUE(shown->lblMsg->wordWrap());
        EXPECT_TRUE(shown->btnOk->isVisible());
        EXPECT_TRUE(shown->btnOk->isDefault());
        EXPECT_FALSE(shown->btnSim->isVisible());
        EXPECT_FALSE(shown->btnNao->isVisible());
        // Enter on the dialog presses Ok.
        QWidget *focused = QApplication::focusWidget();
        EXPECT_NE(focused, nullptr);
        // Falls back to the dialog, so that a missing focus is reported as a failed expectation
        // instead of a null pointer crashing the test.
        QTest::keyClick(focused ? focused : d, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        return static_cast<ui::Form *>(d)->modalResult();
    });
    // The blanks, tab and line break at the ends are trimmed, while the line break between the two
    // sentences stays.
    MensagemPadrao(QStringLiteral("  \t Carcaça sem pH.\nVerifique o leitor.  \n "), 27, false);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(sound.beeps, 0);
    // Released once the pending messages are handled, not at once.
    ASSERT_FALSE(shown.isNull());
    frameworktest::processDeferredDeletes();
    EXPECT_TRUE(shown.isNull());
}

TEST_F(MensagemPadraoTest, ErrorSoundIsTheFileOrElseOneBeep)
{
    const struct
    {
        const char *name;
        bool fileThere;
        bool flag;
        int beeps;
        int plays;
    } cases[] = {
        {"file missing", false, true, 1, 0},
        {"file there", true, true, 0, 1},
        {"no sound asked", true, false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without the file; removing one that is not there just returns false.
        QFile::remove(somErro());
        if (c.fileThere)
            criaSomErro();
        // The probe lives as long as the fixture, so the counts of the round before must be
        // cleared.
        sound.beeps = 0;
        sound.played.clear();
        // Copied out by the handler, so that it can be checked after the dialog has closed.
        bool enabled = false;
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_MensagemPadrao"), [&](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            enabled = d->findChild<TMediaPlayer *>(QStringLiteral("PlayerErro"))->isEnabled();
            // Still waiting for Ok after the sound.
            EXPECT_TRUE(d->isVisible());
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
            return static_cast<ui::Form *>(d)->modalResult();
        });
        MensagemPadrao(QStringLiteral("Balança sem peso"), 16, c.flag);
        EXPECT_EQ(sound.beeps, c.beeps);
        EXPECT_EQ(sound.played.size(), c.plays);
        if (c.plays) {
            EXPECT_EQ(sound.played.value(0), somErro());
        }
        // The player is enabled only if sound was asked for and the file exists: true and false
        // give a beep and a disabled player, false and true give silence and a disabled player.
        EXPECT_EQ(enabled, c.flag && c.fileThere);
        frameworktest::processDeferredDeletes();
    }
}

TEST(ArquivoSomErro, SettingOrElseBesideTheProgram)
{
    qputenv("NORVA_SOM_ERRO", "/srv/sons/alerta.wav");
    EXPECT_EQ(ArquivoSomErro(), QStringLiteral("/srv/sons/alerta.wav"));
    // Unsetting it exposes the fallback path and keeps the setting from later tests.
    qunsetenv("NORVA_SOM_ERRO");
    EXPECT_EQ(QFileInfo(ArquivoSomErro()).fileName(), QStringLiteral("Erro.wav"));
    EXPECT_EQ(QFileInfo(ArquivoSomErro()).absolutePath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

} // namespace
