#include "ph/U_MensagemEtiqueta.h"

#include "framework/MediaPlayer.h"
#include "platform/ui/Application.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_NORVA.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::DialogScript;

namespace {

// How a case presses OK.
enum class Ok { Clique, Enter, SemTela };

const QString kPecas = QStringLiteral("É necessário informar uma das peças para realizar a impressão!");
const QString kBandas = QStringLiteral("É necessário informar uma das bandas para realizar a impressão!");

// The dialog over a test database whose IN list holds rows of an earlier request (keys 1 to 3) and of
// other screens (keys 0 and 4); the error sound's file is missing unless a test writes it.
class MensagemEtiquetaTest : public ::testing::Test
{
protected:
    MensagemEtiquetaTest()
    {
        qputenv("NORVA_SOM_ERRO", somErro().toUtf8());
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
        linhasAntigas();
    }
    ~MensagemEtiquetaTest() override
    {
        ui::TApplication::instance().OnException = nullptr;
        qunsetenv("NORVA_SOM_ERRO");
    }

    QString somErro() const { return pasta.filePath(QStringLiteral("Erro.wav")); }

    static void linhasAntigas()
    {
        for (int chave = 0; chave <= 4; ++chave)
            LimpaClausulaIn(chave);
        InsereClausulaIn(0, core::Variant(77));
        InsereClausulaIn(1, core::Variant(9));
        InsereClausulaIn(2, core::Variant(QStringLiteral("Z")));
        InsereClausulaIn(3, core::Variant(9));
        InsereClausulaIn(4, core::Variant(QStringLiteral("X")));
    }

    // The values of one key in order, as the printing queries read them.
    QString lista(int chave) const
    {
        return server.scalarSuper(QStringLiteral("SELECT string_agg(coalesce(numero::text, caracter), ',' ORDER BY numero, caracter)"
                                                 " FROM norva.clausula_in WHERE chave = %1").arg(chave));
    }
    QString tudo() const
    {
        QStringList chaves;
        for (int chave = 0; chave <= 4; ++chave)
            chaves << lista(chave);
        return chaves.join(u'|');
    }
    static QString antigas() { return QStringLiteral("77|9|Z|9|X"); }

    // Set up as the pH entry's second copy does it.
    void prepara(TF_MensagemEtiqueta &d, bool digitacaoPH, bool portaVisivel)
    {
        d.Panel1->setText(QStringLiteral("Selecione a porta da Impressora                    "));
        d.ComboBox1->setVisible(portaVisivel);
        d.p_DigitacaoPH = digitacaoPH;
        d.porta = &porta;
    }

    // Shows the dialog modally; `responde` acts while it is shown, the validation messages in
    // `mensagens` are answered in order. A dialog still open after `responde` is hidden and noted.
    int mostra(TF_MensagemEtiqueta &d, const std::function<void()> &responde, const QStringList &mensagens = {},
               bool naTela = true)
    {
        DialogScript script;
        ficouAberto = false;
        script.modal(QStringLiteral("F_MensagemEtiqueta"), [&](QDialog *dlg) {
            if (naTela) {
                EXPECT_TRUE(frameworktest::showActive(dlg));
            }
            responde();
            if (d.modalResult() == ui::mrNone) {
                ficouAberto = dlg->isVisible() || !naTela;
                dlg->hide();
                return int(ui::mrCancel);
            }
            EXPECT_FALSE(dlg->isVisible());
            return d.modalResult();
        });
        for (const QString &m : mensagens)
            script.message(m, ui::mrOk, QStringLiteral("..::Informação::.."));
        return d.ShowModal();
    }

    static void clica(QCheckBox *marca, bool deixaMarcada)
    {
        if (marca->isChecked() != deixaMarcada)
            QTest::mouseClick(marca, Qt::LeftButton, {}, QPoint(8, marca->height() / 2));
        ASSERT_EQ(marca->isChecked(), deixaMarcada);
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    QTemporaryDir pasta;
    frameworktest::SoundProbe som;
    QStringList erros;
    QString porta = QStringLiteral("LPT9");
    bool ficouAberto = false;
};

// The port and the ticked pieces and bands replace keys 1 to 3 of the IN list; other keys stay.
TEST_F(MensagemEtiquetaTest, EntregaPortaPecasEBandas)
{
    const struct
    {
        const char *caso;
        bool traseiro, dianteiro, ponta, bandaA, bandaB;
        int abaixo;  // the port list moved down with the arrow key
        Ok ok;
        const char *pecas, *bandas, *bandasNumero, *porta;
    } casos[] = {
        {"Dianteiro, band B", false, true, false, false, true, 0, Ok::Clique, "3", "B", "2", "PRN"},
        {"all ticked, Enter on a check box", true, true, true, true, true, 3, Ok::Enter, "1,2,3", "A,B", "1,2", "LPT2"},
        {"Traseiro and Ponta De Agulha, band A", true, false, true, true, false, 7, Ok::Clique, "1,2", "A", "1", "COM3"},
        // The detail's own tests answer the dialog without putting it on screen.
        {"answered off screen", false, false, true, true, true, 0, Ok::SemTela, "2", "A,B", "1,2", "PRN"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        linhasAntigas();
        porta = QStringLiteral("LPT9");
        TF_MensagemEtiqueta d;
        prepara(d, true, true);
        const int resultado = mostra(d, [&] {
            clica(d.chkTraserio, c.traseiro);
            clica(d.chkDianteiro, c.dianteiro);
            clica(d.chkPontaAgulha, c.ponta);
            clica(d.chkBandaA, c.bandaA);
            clica(d.chkBandaB, c.bandaB);
            for (int i = 0; i < c.abaixo; ++i)
                QTest::keyClick(d.ComboBox1, Qt::Key_Down);
            if (c.ok == Ok::Enter) {
                d.chkPontaAgulha->setFocus();
                QTest::keyClick(d.chkPontaAgulha, Qt::Key_Return);
            } else if (c.ok == Ok::Clique) {
                QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            } else {
                d.SpeedButton1->click();
            }
        }, {}, c.ok != Ok::SemTela);
        EXPECT_EQ(resultado, ui::mrOk);
        EXPECT_EQ(porta, QString::fromLatin1(c.porta));
        EXPECT_EQ(tudo(), QStringLiteral("77|%1|%2|%3|X").arg(QString::fromLatin1(c.pecas), QString::fromLatin1(c.bandas),
                                                              QString::fromLatin1(c.bandasNumero)));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Without a piece or a band the message says which, the dialog stays open and nothing is written;
// once ticked, the same showing goes on to OK.
TEST_F(MensagemEtiquetaTest, SemPecaOuBandaFicaAberto)
{
    const struct
    {
        const char *caso;
        bool pecas, bandas;
        QString mensagem;
    } casos[] = {
        {"no piece", false, true, kPecas},
        {"no band", true, false, kBandas},
        {"nothing ticked: the pieces first", false, false, kPecas},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        linhasAntigas();
        porta = QStringLiteral("LPT9");
        TF_MensagemEtiqueta d;
        prepara(d, true, true);
        mostra(d, [&] {
            for (QCheckBox *peca : {d.chkTraserio, d.chkDianteiro, d.chkPontaAgulha})
                clica(peca, c.pecas);
            for (QCheckBox *banda : {d.chkBandaA, d.chkBandaB})
                clica(banda, c.bandas);
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        }, {c.mensagem});
        EXPECT_TRUE(ficouAberto);
        EXPECT_EQ(tudo(), antigas());
        EXPECT_EQ(porta, QStringLiteral("LPT9"));

        const int resultado = mostra(d, [&] {
            clica(d.chkTraserio, true);
            clica(d.chkBandaB, true);
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        EXPECT_EQ(resultado, ui::mrOk);
        EXPECT_EQ(porta, QStringLiteral("PRN"));
        EXPECT_EQ(lista(1), c.pecas ? QStringLiteral("1,2,3") : QStringLiteral("1"));
        EXPECT_EQ(lista(2), c.bandas ? QStringLiteral("A,B") : QStringLiteral("B"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A caller that is not the pH entry gets a plain message, and without the port list nothing is handed
// over either: no panel or no writes, the caller's port untouched.
TEST_F(MensagemEtiquetaTest, SemEntregaParaOutrosChamadores)
{
    const struct
    {
        const char *caso;
        bool digitacaoPH, portaVisivel;
    } casos[] = {
        {"plain message with the port list", false, true},
        {"plain message", false, false},
        {"pH entry without the port list", true, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TF_MensagemEtiqueta d;
        prepara(d, c.digitacaoPH, c.portaVisivel);
        const int resultado = mostra(d, [&] {
            EXPECT_EQ(d.pnlParametros->isVisible(), c.digitacaoPH);
            if (!c.digitacaoPH) {
                // Nothing ticked would stop the pH entry; a plain message does not look.
                for (QCheckBox *m : {d.chkTraserio, d.chkDianteiro, d.chkPontaAgulha, d.chkBandaA, d.chkBandaB})
                    m->setChecked(false);
            }
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        EXPECT_EQ(resultado, ui::mrOk);
        EXPECT_EQ(tudo(), antigas());
        EXPECT_EQ(porta, QStringLiteral("LPT9"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Each showing sounds (one beep without the sound file, never an error), starts on the first port
// and puts the port list at its place on the message panel.
TEST_F(MensagemEtiquetaTest, AoMostrar)
{
    TF_MensagemEtiqueta d;
    prepara(d, true, true);
    d.ComboBox1->setCurrentIndex(5);
    d.ComboBox1->move(0, 0);
    mostra(d, [&] {
        EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("PRN"));
        EXPECT_EQ(d.ComboBox1->parentWidget(), d.Panel1);
        EXPECT_EQ(d.ComboBox1->pos(), QPoint(485, 35));
        EXPECT_TRUE(d.Panel1->rect().contains(d.ComboBox1->geometry())) << "the port list is cut off";
        EXPECT_TRUE(d.ComboBox1->isVisible());
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    });
    EXPECT_EQ(som.beeps, 1);
    EXPECT_TRUE(som.played.isEmpty());
    EXPECT_FALSE(d.PlayerErro->isEnabled());

    QFile arquivo(somErro());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("RIFF");
    arquivo.close();
    TF_MensagemEtiqueta comSom;
    prepara(comSom, true, true);
    mostra(comSom, [&] { QTest::mouseClick(comSom.SpeedButton1, Qt::LeftButton); });
    EXPECT_EQ(som.beeps, 1);
    EXPECT_EQ(som.played, QStringList{somErro()});
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Tab walks the port list, the pieces, the bands and OK in that order.
TEST_F(MensagemEtiquetaTest, TabPercorreOsControles)
{
    TF_MensagemEtiqueta d;
    prepara(d, true, true);
    mostra(d, [&] {
        d.ComboBox1->setFocus();
        QStringList caminho{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            caminho << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(caminho, (QStringList{"ComboBox1", "chkTraserio", "chkDianteiro", "chkPontaAgulha", "chkBandaA",
                                        "chkBandaB", "SpeedButton1"}));
        d.hide();
    });
}

// A failed write of the IN list reaches the error dialog after the dialog has already answered OK.
TEST_F(MensagemEtiquetaTest, ErroDoBancoDepoisDoOk)
{
    server.execSuper(QStringLiteral("ALTER TABLE norva.clausula_in RENAME TO clausula_in_fora"));
    TF_MensagemEtiqueta d;
    prepara(d, true, true);
    const int resultado = mostra(d, [&] { QTest::mouseClick(d.SpeedButton1, Qt::LeftButton); });
    EXPECT_EQ(resultado, ui::mrOk);
    EXPECT_EQ(porta, QStringLiteral("PRN"));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().contains(QStringLiteral("clausula_in"), Qt::CaseInsensitive)) << erros.first().toStdString();
}

} // namespace
