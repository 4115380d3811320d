// Pictures of the chamber-opening list and of the pH entry detail at the plant's 1280 × 1024, for a
// look by eye: ph_screenshots FOLDER (needs the private cluster of scripts/test).
#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"
#include "ph/U_DigitacaoPHPlanilhaPreenchida.h"
#include "ph/U_MensagemEtiqueta.h"
#include "ph/U_PreviaEtiqueta.h"
#include "tests/ph/PlantaPesagem.h"

#include "platform/ui/Application.h"
#include "platform/ui/Language.h"
#include "session/U_Datamodule_Library.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A plant as the inspectors see it: full names, two lines, chambers with accents.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Santa Luzia');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf) VALUES (1, 2);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_liberacao_camara, utiliza_desclassificacao_banda,
    digita_ph_coletor, tara_pesagem_carcaca) VALUES (1, 1, 1, 0, 2.35);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie) VALUES (1, 1, 'BOI', 1);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo,
    limite_ph, resultado_classificacao, id_destino_desclassificacao) VALUES
    (1, 1, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, 'NR', NULL),
    (2, 1, 'UE', 'UNIAO EUROPEIA', 1, 5.40, 5.99, 'EX', 1);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CÂMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao) VALUES
    (1, 101, 'CÂMARA 01 - RESFRIAMENTO', 1, 10, 0), (2, 102, 'CÂMARA 02 - RESFRIAMENTO', 1, 10, 1);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco)
    VALUES (11, 1, 1, 'A-1'), (21, 1, 2, 'B-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
    VALUES (1, 1, 'ABATE BOVINOS - LINHA 1', 'M'), (2, 1, 'ABATE BOVINOS - LINHA 2', 'M');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    VALUES (1, 1, 1, CURRENT_DATE, 1), (2, 1, 2, CURRENT_DATE, 1);
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia)
    SELECT g, 1, 1, (512000000 + g)::text FROM generate_series(1, 30) g;
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, id_especie, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado)
    SELECT g, 1, 1, CURRENT_DATE, 1, g, g, 1, 'EX', 2, CASE WHEN g <= 20 THEN 11 ELSE 21 END FROM generate_series(1, 30) g;
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_especie, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado)
    VALUES (31, 1, 2, CURRENT_DATE, 2, 1, 1, 'EX', 2, 21);
INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (900, 4711, 'MARIA APARECIDA DOS SANTOS OLIVEIRA');
INSERT INTO norva_rh.funcionario (id_entidade) VALUES (900);
INSERT INTO norva_pcp.parametro_balanca (codigo_empresa, estacao, tipo_leitor, utiliza_leitor_ph, terminal_sem_porta_serial)
    VALUES (1, 'ESTACAOPH01', 'D', 0, 1);
)SQL";

// Fixture holding one database seeded with kPlanta, a scratch folder and the data module. Members
// are destroyed in the reverse of their declaration, so the module goes before the server it works
// on, and the scratch folder goes last. Keep that order when adding fields.
class Telas : public ::testing::Test
{
protected:
    // The order counts: the server is made the system one, the environment is set and the rows are
    // inserted before the data module is built, so whatever the module reads on construction is
    // already there.
    Telas()
    {
        server.useAsSystemServer();
        // The same station name as the parametro_balanca row in kPlanta; change both together.
        qputenv("ClientName", "ESTACAOPH01");
        qputenv("TMPDIR", QFile::encodeName(raiz.path()));
        // kPlanta has accented names such as CÂMARA, so its bytes are decoded as UTF-8; a Latin-1
        // conversion would garble them in the pictures.
        server.execSuper(QString::fromUtf8(kPlanta));
        module = std::make_unique<TDataModule_Library>();
        // Portuguese, as DBSync sets it from the session.
        ui::LanguageDispatcher::instance().setLanguage(1);
        // An exception that reaches the application's handler becomes a test failure carrying its
        // text, and the test runs on to its later checks.
        ui::TApplication::instance().OnException = [](QObject *, const std::exception &e) {
            ADD_FAILURE() << e.what();
        };
    }
    // The application object is a singleton that outlives the fixture, so the handler is taken off
    // here and no later test inherits it.
    ~Telas() override { ui::TApplication::instance().OnException = nullptr; }

    // Without NORVA_FOTOS the picture goes to the current folder, so "lista.png" becomes
    // ./lista.png. The folder is not created here; if it is missing, save() returns false and the
    // caller's EXPECT_TRUE fails. Being static, it can be called from dialog handlers that capture
    // nothing.
    static QString arquivo(const char *nome)
    {
        return QDir(qEnvironmentVariable("NORVA_FOTOS", QStringLiteral("."))).filePath(QString::fromLatin1(nome));
    }

    QTemporaryDir raiz;
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// Walks from the list to the detail and then to the print dialog and its preview, taking a picture
// at each stop. The list stays open throughout, and each dialog is cancelled by its own handler so
// that the call that opened it can return.
TEST_F(Telas, ListaEDetalhe)
{
    server.execSuper(QStringLiteral("UPDATE norva_pec.registro_abate SET id_destino_abate = 2"));
    TF_DigitacaoPH lista;
    lista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lista));
    // An UPDATE touches only rows that already exist, and kPlanta inserts none in this table, so
    // keep this after the list is shown and before the B_Localiza click that precedes the picture.
    // Employee 900 is the long name from kPlanta, and the closing time works out as yesterday at
    // 18:00.
    server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara SET id_entidade_funcionario = 900,"
                                    " sequencia_fechamento = 12, data_fechamento_camara = CURRENT_DATE - 1 + interval '18 hours'"));
    lista.B_Localiza->click();
    EXPECT_TRUE(lista.grab().save(arquivo("lista.png")));

    auto *calendario = lista.cxDateEdit1->calendarWidget();
    // The calendar is grabbed without its popup having been opened, so it is given its preferred
    // size by hand first.
    calendario->resize(calendario->sizeHint());
    EXPECT_TRUE(calendario->grab().save(arquivo("calendario.png")));

    testsupport::DialogScript script;
    // Queued before the click that opens the dialog, because a modal dialog holds its caller until
    // it closes. The pending() check afterwards proves that the dialog did open and its handler
    // was used.
    script.modal(QStringLiteral("F_DigitacaoPHDetalhe"), [](QDialog *d) {
        EXPECT_TRUE(frameworktest::showActive(d));
        // The texts set while showing are laid out before the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(d->grab().save(arquivo("detalhe.png")));
        return int(ui::mrCancel);
    });
    lista.B_AlteraClick();
    EXPECT_EQ(script.pending(), 0);

    // The print dialog of both openings with the check record ticked, and the filled sheet's preview
    // at the plant's screen size.
    server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = 5.5 + (id_registro_abate % 9) / 10.0"));
    ui::QueryModel *modelo = lista.cxGrid1->gridModel();
    const int imprimir = modelo->columnOfField(QStringLiteral("IMPRIMIR"));
    // Ticks the IMPRIMIR cell of each row through the model's check state, so the print dialog
    // covers all the listed openings and not just the current one.
    for (int linha = 0; linha < lista.cxGrid1->model()->rowCount(); ++linha)
        lista.cxGrid1->model()->setData(lista.cxGrid1->model()->index(linha, imprimir), Qt::Checked, Qt::CheckStateRole);
    // Captures the script by reference because this handler queues another one for the preview
    // while it is itself running.
    script.modal(QStringLiteral("F_DigitacaoPHPlanilhaPreenchida"), [&script](QDialog *d) {
        EXPECT_TRUE(frameworktest::showActive(d));
        auto *planilha = static_cast<TF_DigitacaoPHPlanilhaPreenchida *>(d);
        planilha->CheckBox1->click();
        planilha->Edit1->setText(QStringLiteral("UE"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(d->grab().save(arquivo("planilha.png")));
        // The second click undoes the first: the tick is wanted in the picture of the dialog, and
        // the preview is opened with the box back in its earlier state.
        planilha->CheckBox1->click();
        // Queued just before B_Visualiza is clicked, since the preview opens inside that click.
        // The preview closes first, then control comes back here and the sheet dialog is cancelled
        // in turn.
        script.modal(QStringLiteral("F_Preview"), [](QDialog *p) {
            // Sized before it is shown, so that the first layout is already made for the 1280 ×
            // 1024 screen.
            p->resize(1280, 1024);
            EXPECT_TRUE(frameworktest::showActive(p));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            EXPECT_TRUE(p->grab().save(arquivo("preview.png")));
            return int(ui::mrCancel);
        });
        planilha->B_Visualiza->click();
        return int(ui::mrCancel);
    });
    lista.B_Print->click();
    // On failure the message lists what the script saw, which helps tell a dialog that never
    // opened from one that came under another name.
    EXPECT_EQ(script.pending(), 0) << script.seen().join(u'\n').toStdString();
}

// The label message of a second copy as the pH entry shows it: the port list beside the message, the
// pieces and bands below.
TEST(TelasMensagem, MensagemEtiqueta)
{
    TF_MensagemEtiqueta mensagem;
    mensagem.Panel1->setText(QStringLiteral("Selecione a porta da Impressora                    "));
    mensagem.ComboBox1->setVisible(true);
    mensagem.p_DigitacaoPH = true;
    ASSERT_TRUE(frameworktest::showActive(&mensagem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // This test has no fixture, hence no database, and arquivo() of Telas is out of reach; the
    // same folder rule is therefore written out here.
    EXPECT_TRUE(mensagem.grab().save(QDir(qEnvironmentVariable("NORVA_FOTOS", QStringLiteral("."))).filePath(QStringLiteral("mensagem-etiqueta.png"))));
    mensagem.hide();
}

// A second copy's 800 x 600 label in its preview window as it opens: the whole label, in its proportions.
TEST(TelasMensagem, PreviaEtiqueta)
{
    TF_PreviaEtiqueta previa;
    // The box starts at 0,0 and measures 800 by 600, the full label, so a cut edge shows as a
    // missing side. CANTO at 560,520 sits near the lower right corner, where a label that is
    // cropped or wrongly scaled would lose it first.
    previa.MostraZPL(QStringLiteral("^XA^PW800^LL600^FO0,0^GB800,600,4^FS^FO30,30^A0N,50,50^FDFRIGORIFICO SANTA LUZIA^FS"
                                    "^FO30,110^A0N,40,40^FDSIF 1234   TRASEIRO   BANDA A^FS"
                                    "^FO30,180^BCN,120,Y,N,N^FD0000000000001A1^FS"
                                    "^FO30,400^A0N,40,40^FDPESO: 131,40 KG^FS^FO560,520^A0N,40,40^FDCANTO^FS^XZ"),
                     8);
    ASSERT_TRUE(frameworktest::showActive(&previa));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_TRUE(previa.grab().save(QDir(qEnvironmentVariable("NORVA_FOTOS", QStringLiteral("."))).filePath(QStringLiteral("previa-etiqueta.png"))));
    previa.hide();
}

// The weighing's dialogs over the weighing plant: the reversal (with its label found), the manual
// write-off and the scale choice.
class TelasPesagem : public PlantaPesagem
{
};

// The steps build on each other: the weighing is opened, a piece is scanned and weighed, and only
// then are the dialogs called by their keys, each with its handler queued just before the key
// press.
TEST_F(TelasPesagem, DialogosDaPesagem)
{
    // Makes a handler that takes one picture and cancels. The name is captured by value because
    // the handler runs after this outer call has returned; the pointer stays valid since string
    // literals are passed.
    auto foto = [](const char *nome) {
        return [nome](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            EXPECT_TRUE(d->grab().save(QDir(qEnvironmentVariable("NORVA_FOTOS", QStringLiteral("."))).filePath(QString::fromLatin1(nome))));
            return int(ui::mrCancel);
        };
    };
    testsupport::DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        // No handler is queued for this key, as no scripted dialog is expected from it.
        QTest::keyClick(&d, Qt::Key_F5);
        script.modal(QStringLiteral("F_DigitacaoPHDetalheEstorno"), foto("estorno.png"));
        QTest::keyClick(&d, Qt::Key_F2);
        script.modal(QStringLiteral("F_DigitacaoPHDetalheBalanca"), foto("balanca.png"));
        QTest::keyClick(&d, Qt::Key_F6);
        // Manual write-off stops at the password dialog, which is cancelled without a picture.
        script.modal(QStringLiteral("F_VerificaSenha"), [](QDialog *) { return int(ui::mrCancel); });
        // Checked before F4 so that a disabled or hidden button is reported as such. ASSERT leaves
        // only this lambda, so the password handler would then stay queued and the pending() check
        // below would fail too.
        ASSERT_TRUE(d.btnBaixarCarcaca->isEnabled() && d.btnBaixarCarcaca->isVisible());
        // Qt matches shortcuts against the active window, and the dialogs before this were
        // activated in their turn, so the detail is made active again before the key.
        QApplication::setActiveWindow(&d);
        QTest::keyClick(&d, Qt::Key_F4);
    });
    EXPECT_EQ(script.pending(), 0) << script.seen().join(u'\n').toStdString();
}

} // namespace
