#include "ph/U_DigitacaoPHDetalheBalanca.h"

#include "devices/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "session/U_Datamodule_Library.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/SignalWait.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <memory>

using testsupport::DialogScript;

namespace {

// Station A has three scales, the FILIZOLA its default; station B one.
const char *const kBalancas = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_pcp.balanca (id_balanca, nome_modelo_balanca) VALUES
    (1, 'TOLEDO 9091'), (2, 'FILIZOLA ID-U'), (3, 'ALFA 3104C');
INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) VALUES
    (1, 1, 'ESTACAO-A'), (2, 1, 'ESTACAO-B');
INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao) VALUES
    (11, 1, 1, 0), (12, 1, 2, 1), (13, 1, 3, 0), (21, 2, 1, 1);
)SQL";

class DigitacaoPHDetalheBalancaTest : public ::testing::Test
{
protected:
    DigitacaoPHDetalheBalancaTest()
    {
        server.useAsSystemServer();
        m_tmpdirAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_raiz.path()));
        server.execSuper(QString::fromUtf8(kBalancas));
        module = std::make_unique<TDataModule_Library>();
        Q_Parametro_Balanca = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
        Q_Parametro_Balanca->setSql(QStringList{
            QStringLiteral("SELECT NVL(PBI.ID_PARAMETRO_BALANCA_ITEM, 0) ID_PARAMETRO_BALANCA_ITEM, B.NOME_MODELO_BALANCA"),
            QStringLiteral("  FROM NORVA_PCP.PARAMETRO_BALANCA P"),
            QStringLiteral("  LEFT JOIN NORVA_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"),
            QStringLiteral("  LEFT JOIN NORVA_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA"),
            QStringLiteral(" WHERE P.ESTACAO = :ESTACAO"),
            QStringLiteral(" ORDER BY PBI.PADRAO DESC, PBI.ID_PARAMETRO_BALANCA_ITEM")});
        ds_ParametroBalanca = std::make_unique<ui::DataSource>(Q_Parametro_Balanca.get());
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
    }
    ~DigitacaoPHDetalheBalancaTest() override
    {
        ui::TApplication::instance().OnException = nullptr;
        ds_ParametroBalanca.reset();
        Q_Parametro_Balanca.reset();
        qputenv("TMPDIR", m_tmpdirAntes);
    }

    void abreEstacao(const QString &estacao)
    {
        Q_Parametro_Balanca->close();
        Q_Parametro_Balanca->paramByName(QStringLiteral("ESTACAO")).setValue(core::Variant(estacao));
        Q_Parametro_Balanca->open();
    }

    static QString arquivo() { return PastaTemporaria() + QStringLiteral("NORVA_BALANCA_ANTENA.INI"); }

    // The station's file as another program left it: the scale in use and keys of others.
    static void gravaArquivo(const QString &balancaGravada)
    {
        QSettings ini(arquivo(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("F_DigitacaoPHDetalhe/BALANCA"), balancaGravada);
        ini.setValue(QStringLiteral("F_DigitacaoPHDetalhe/ANTENA"), QStringLiteral("COM7"));
        ini.setValue(QStringLiteral("F_Outra/BALANCA"), QStringLiteral("99"));
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
    }

    static QString lido(const QString &chave)
    {
        QSettings ini(arquivo(), QSettings::IniFormat);
        return ini.value(chave, QStringLiteral("<nenhum>")).toString();
    }

    // Shows the dialog modally as the detail does; `passos` runs while it is shown, then Esc closes it.
    void mostra(const std::function<void(TF_DigitacaoPHDetalheBalanca &)> &passos)
    {
        DialogScript script;
        bool mostrado = false;
        script.modal(QStringLiteral("F_DigitacaoPHDetalheBalanca"), [&](QDialog *d) {
            auto *dialogo = static_cast<TF_DigitacaoPHDetalheBalanca *>(d);
            EXPECT_TRUE(frameworktest::showActive(d));
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Configuração Balança"));
            EXPECT_EQ(dialogo->GroupBox1->title(), QStringLiteral("Balança"));
            passos(*dialogo);
            QTest::keyClick(d, Qt::Key_Escape);
            mostrado = !d->isVisible();
            return dialogo->modalResult();
        });
        TF_DigitacaoPHDetalheBalanca(ds_ParametroBalanca.get(), balanca).ShowModal();
        // Anything the dialog left queued runs before the test looks at the result.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(mostrado) << "Esc did not close the dialog";
    }

    // Opens the combo's list with the keyboard, moves `abaixo` entries down and takes the entry with
    // Enter, or leaves the list with Esc when `tecla` says so; waits until the list has closed up.
    static void escolhe(TF_DigitacaoPHDetalheBalanca &d, int abaixo, Qt::Key tecla = Qt::Key_Return)
    {
        QSignalSpy fechou(d.cmbBalancas, &ui::DBLookupComboBox::closeUp);
        d.cmbBalancas->setFocus();
        QTest::keyClick(d.cmbBalancas, Qt::Key_F4);
        QAbstractItemView *lista = d.cmbBalancas->view();
        ASSERT_TRUE(lista->isVisible()) << "the list did not drop down";
        for (int i = 0; i < abaixo; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, tecla);
        ASSERT_TRUE(testsupport::waitForCount(fechou, 1));
        EXPECT_FALSE(lista->isVisible());
        ASSERT_TRUE(d.isVisible()) << "the key that closed the list closed the dialog too";
        // The offscreen platform hands the activation back to no window when a popup closes.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&d] { return QGuiApplication::focusWindow() == d.windowHandle(); }));
    }

    static QStringList entradas(const TF_DigitacaoPHDetalheBalanca &d)
    {
        QStringList nomes;
        for (int i = 0; i < d.cmbBalancas->count(); ++i)
            nomes << d.cmbBalancas->itemText(i);
        return nomes;
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    std::unique_ptr<db::Query> Q_Parametro_Balanca;
    std::unique_ptr<ui::DataSource> ds_ParametroBalanca;
    QString balanca;
    QStringList erros;
    QTemporaryDir m_raiz;
    QByteArray m_tmpdirAntes;
};

// The scale in use is shown; the one chosen (or kept) is what the screen uses and what the station
// file remembers, and the file's other keys stay; an item that is gone leaves the list where it was.
TEST_F(DigitacaoPHDetalheBalancaTest, MostraEscolheEGravaABalanca)
{
    const QStringList tres{QStringLiteral("FILIZOLA ID-U"), QStringLiteral("TOLEDO 9091"), QStringLiteral("ALFA 3104C")};
    const struct
    {
        const char *caso;
        const char *estacao;
        const char *emUso;   // balanca before the dialog
        int linhaAntes;      // the list's current row before the dialog (1-based)
        int abaixo;          // -1: the list is not opened
        Qt::Key tecla;       // how the list is left
        QStringList esperadas;
        const char *mostrada;
        const char *escolhida;  // balanca afterwards, also in the file
        int linhaDepois;
    } casos[] = {
        {"closed untouched", "ESTACAO-A", "11", 1, -1, Qt::Key_Return, tres, "TOLEDO 9091", "11", 2},
        {"list opened and left with Esc", "ESTACAO-A", "11", 1, 1, Qt::Key_Escape, tres, "TOLEDO 9091", "11", 2},
        {"same entry taken again", "ESTACAO-A", "13", 1, 0, Qt::Key_Return, tres, "ALFA 3104C", "13", 3},
        {"second entry chosen", "ESTACAO-A", "12", 1, 1, Qt::Key_Return, tres, "FILIZOLA ID-U", "11", 2},
        {"last entry chosen", "ESTACAO-A", "12", 1, 2, Qt::Key_Return, tres, "FILIZOLA ID-U", "13", 3},
        {"stored item gone, untouched", "ESTACAO-A", "77", 2, -1, Qt::Key_Return, tres, "TOLEDO 9091", "77", 2},
        {"stored item gone, list reopened", "ESTACAO-A", "77", 3, 0, Qt::Key_Return, tres, "ALFA 3104C", "13", 3},
        {"single scale", "ESTACAO-B", "21", 1, 0, Qt::Key_Return, {QStringLiteral("TOLEDO 9091")}, "TOLEDO 9091", "21", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        erros.clear();
        abreEstacao(QString::fromLatin1(c.estacao));
        Q_Parametro_Balanca->setRecNo(c.linhaAntes);
        balanca = QString::fromLatin1(c.emUso);
        gravaArquivo(balanca);

        mostra([&](TF_DigitacaoPHDetalheBalanca &d) {
            EXPECT_EQ(entradas(d), c.esperadas);
            EXPECT_EQ(d.cmbBalancas->currentText(), QString::fromUtf8(c.mostrada));
            EXPECT_EQ(balanca, QString::fromLatin1(c.emUso)) << "showing changes nothing";
            if (c.abaixo >= 0)
                escolhe(d, c.abaixo, c.tecla);
        });

        EXPECT_EQ(balanca, QString::fromLatin1(c.escolhida));
        EXPECT_EQ(Q_Parametro_Balanca->recNo(), c.linhaDepois);
        EXPECT_EQ(lido(QStringLiteral("F_DigitacaoPHDetalhe/BALANCA")), QString::fromLatin1(c.escolhida));
        EXPECT_EQ(lido(QStringLiteral("F_DigitacaoPHDetalhe/ANTENA")), QStringLiteral("COM7"));
        EXPECT_EQ(lido(QStringLiteral("F_Outra/BALANCA")), QStringLiteral("99"));
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

// A station that has never chosen gets its file on the first close.
TEST_F(DigitacaoPHDetalheBalancaTest, PrimeiraEscolhaCriaOArquivo)
{
    abreEstacao(QStringLiteral("ESTACAO-A"));
    balanca = QStringLiteral("12");
    ASSERT_FALSE(QFile::exists(arquivo()));
    mostra([&](TF_DigitacaoPHDetalheBalanca &d) { escolhe(d, 2); });
    EXPECT_EQ(balanca, QStringLiteral("13"));
    EXPECT_EQ(lido(QStringLiteral("F_DigitacaoPHDetalhe/BALANCA")), QStringLiteral("13"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A file that cannot be written is an error for the application's error dialog; the dialog still
// closes and the screen keeps the scale chosen.
TEST_F(DigitacaoPHDetalheBalancaTest, ErroAoGravarVaiParaODialogoDeErro)
{
    const struct
    {
        const char *caso;
        bool precisaSemRoot;  // root writes into a read-only folder anyway
        std::function<void()> estraga;
        std::function<void()> conserta;
    } casos[] = {
        {"read-only folder", true,
         [] { ASSERT_EQ(::chmod(QFile::encodeName(PastaTemporaria()).constData(), 0500), 0); },
         [] { ASSERT_EQ(::chmod(QFile::encodeName(PastaTemporaria()).constData(), 0700), 0); }},
        {"a folder in the file's place", false,
         [] { ASSERT_TRUE(QDir().mkpath(arquivo())); },
         [] { ASSERT_TRUE(QDir(arquivo()).removeRecursively()); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.precisaSemRoot && ::geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.caso << ": root writes into a read-only folder\n";
            continue;
        }
        erros.clear();
        abreEstacao(QStringLiteral("ESTACAO-A"));
        balanca = QStringLiteral("12");
        c.estraga();
        mostra([&](TF_DigitacaoPHDetalheBalanca &d) { escolhe(d, 1); });
        c.conserta();
        EXPECT_EQ(balanca, QStringLiteral("11"));
        ASSERT_EQ(erros.size(), 1) << erros.join(u'\n').toStdString();
        EXPECT_TRUE(erros.front().contains(QStringLiteral("NORVA_BALANCA_ANTENA.INI"))) << erros.front().toStdString();
        EXPECT_NE(lido(QStringLiteral("F_DigitacaoPHDetalhe/BALANCA")), QStringLiteral("11"));
    }
}

} // namespace
