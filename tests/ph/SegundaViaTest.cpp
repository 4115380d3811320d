#include "tests/ph/PlantaPesagem.h"

#include "labels/U_GeraEtiquetaProducao.h"
#include "framework/U_Erro.h"
#include "ph/U_MensagemEtiqueta.h"
#include "ph/U_PreviaEtiqueta.h"
#include "platform/db/Query.h"
#include "platform/print/ZplRenderer.h"
#include "tests/platform/print/SaidaImpressora.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>

using testsupport::DialogScript;

// Texts compared in the checks are shown as text when they differ.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// INSPETOR, the cluster's second login, may print second copies. The classification labels: a new
// layout keyed by the carcass weighing, its bands numbered; an old layout of three records keyed by
// badge, date and company, its bands lettered. Both give one row per band and piece of the carcass.
const char *const kEtiquetas = R"SQL(
INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (900, 900, 'INSPETORA DE QUALIDADE');
INSERT INTO norva_rh.funcionario (id_entidade, codigo_empresa, username, permite_impressao_2_via)
    VALUES (900, 1, 'INSPETOR', %1);
UPDATE norva_pec.registro_abate SET cracha = lpad(id_registro_abate::text, 4, '0');
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, layout_etiqueta, ativo) VALUES
    (100, 'CLASSIFICACAO ZPL',
     'SELECT R.SEQUENCIA_ABATE, B.BANDA, O.ORIGEM FROM NORVA_PEC.REGISTRO_ABATE R,'
     ' (SELECT 1 BANDA FROM DUAL UNION ALL SELECT 2 FROM DUAL) B,'
     ' (SELECT 1 ORIGEM FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL) O'
     ' WHERE R.ID_CARCACA_PESAGEM = :ID_CARCACA_PESAGEM AND R.DATA_ABATE = :DATA_ABATE ORDER BY B.BANDA, O.ORIGEM',
     1, '^XA^FD<<SEQUENCIA_ABATE>>-<<BANDA>>-<<ORIGEM>>^FS^XZ', 1),
    (200, 'CLASSIFICACAO TEXTO',
     'SELECT B.BANDA, O.ORIGEM, O.PECA, R.CRACHA, R.SEQUENCIA_ABATE, CAST(NULL AS varchar) NADA'
     '  FROM NORVA_PEC.REGISTRO_ABATE R,'
     ' (SELECT ''A'' BANDA FROM DUAL UNION ALL SELECT ''B'' FROM DUAL) B,'
     ' (SELECT 1 ORIGEM, ''TRASEIRO'' PECA FROM DUAL UNION ALL SELECT 2, ''PONTA'' FROM DUAL'
     '  UNION ALL SELECT 3, ''DIANTEIRO'' FROM DUAL) O'
     ' WHERE R.CRACHA = :CRACHA AND R.DATA_ABATE = :DATA_ABATE AND R.CODIGO_EMPRESA = :EMPRESA ORDER BY B.BANDA, O.ORIGEM',
     0, NULL, 1);
INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo)
    VALUES (201, 200, 1, 1), (202, 200, 2, 1), (203, 200, 3, 1);
INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, nome) VALUES
    (201, 1, 'C', NULL, 8, 'PECA:', 'ROTULO'), (201, 2, 'V', NULL, 10, 'peca', 'PECA'),
    (202, 1, 'V', NULL, 6, 'cracha', 'CRACHA'), (202, 2, 'V', NULL, 4, 'nada', 'NADA'), (202, 3, 'V', '0000', 5, 'sequencia_abate', 'SEQ'),
    (203, 1, 'C', NULL, 6, 'BANDA', 'ROTULO BANDA'), (203, 2, 'V', NULL, 1, 'banda', 'BANDA');
)SQL";

class SegundaVia : public PlantaPesagem
{
protected:
    explicit SegundaVia(std::unique_ptr<testsupport::PrivateCluster> proprio = nullptr)
        : PlantaPesagem(std::move(proprio))
    {
        EXPECT_TRUE(impressora.open()) << impressora.errorString().toStdString();
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        mapa.setValue(QStringLiteral("Portas/LPT1"), impressora.slavePath());
        mapa.sync();
        QObject::connect(&impressora, &sim::PtyDevice::received, &impressora, [this](const QByteArray &b) { naPorta += b; });
        TGeraEtiquetaTesteira::PausaConfirmacaoMs = 0;
        TGeraEtiquetaTesteira::AoTerminar = [this](const TEtiqueta &) { ++execucoes; };
    }
    ~SegundaVia() override
    {
        TGeraEtiquetaTesteira::AoTerminar = nullptr;
        TGeraEtiquetaTesteira::PausaConfirmacaoMs = 800;
    }
    void planta(int permissao, double layout, int copias, int porPesagem)
    {
        naPlanta(QString::fromUtf8(kEtiquetas).arg(permissao));
        naPlanta(QStringLiteral("UPDATE norva_pec.parametros SET layout_etiqueta_classificacao = %1, quantidade_etiquetas = %2,"
                                        " local_imp_etq_rastreabilidade = %3")
                             .arg(layout)
                             .arg(copias)
                             .arg(porPesagem));
    }

    // The label dialog: the port chosen, the pieces and bands named in `desmarcar` unticked, then "&OK".
    static void dialogoEtiqueta(DialogScript &script, const QString &porta, const QStringList &desmarcar = {})
    {
        script.modal(QStringLiteral("F_MensagemEtiqueta"), [porta, desmarcar](QDialog *dlg) {
            auto *m = static_cast<TF_MensagemEtiqueta *>(dlg);
            EXPECT_TRUE(frameworktest::showActive(dlg));
            EXPECT_EQ(m->Panel1->text(), QStringLiteral("Selecione a porta da Impressora                 "));
            EXPECT_FALSE(m->ComboBox1->isHidden());
            EXPECT_FALSE(m->pnlParametros->isHidden());
            m->ComboBox1->setCurrentIndex(m->ComboBox1->findText(porta));
            EXPECT_EQ(m->ComboBox1->currentText(), porta);
            for (const QString &nome : desmarcar)
                m->findChild<QCheckBox *>(nome)->setChecked(false);
            QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
            return m->modalResult();
        });
    }
    // Waits until the label port has received `bytes` bytes.
    bool esperaPorta(qsizetype bytes)
    {
        return QTest::qWaitFor([&] { return naPorta.size() >= bytes; }, 20000);
    }

    sim::PtyDevice impressora;  // the label printer on LPT1
    QByteArray naPorta;
    int execucoes = 0;
};

// Who may print: the login must be an employee allowed to; the others are refused after logging in.
TEST_F(SegundaVia, OnlyAnEmployeeAllowedToPrintSecondCopies)
{
    planta(0, 200, 1, 0);
    struct Caso
    {
        QString usuario;
        const char *nome;
    } casos[] = {
        {QStringLiteral("INSPETOR"), "sem permissão"},
        {testsupport::ClusterSettings::get().appUser, "sem cadastro de funcionário"},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_NO_FATAL_FAILURE(marca(d, 1, 1));
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.nome);
            login(script, c.usuario);
            mensagemPadrao(script, QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as "
                                                  "permissões no cadastro de funcionário!"));
            QTest::keyClick(&d, Qt::Key_F3);
            EXPECT_EQ(script.pending(), 0);
        }
        // A cancelled login prints nothing and says nothing.
        login(script, QString());
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_TRUE(naPorta.isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A cancelled label dialog ends the action quietly. Without a ticked row the dialog still asks for
// the port, then says a label must be chosen; the current item stays where it was.
TEST_F(SegundaVia, NoTickedRowAsksForTheLabel)
{
    planta(1, 200, 1, 0);
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_NO_FATAL_FAILURE(vaiPara(d, 2, 2));
        // The label dialog closed with Esc: nothing is printed and nothing said.
        login(script, QStringLiteral("INSPETOR"));
        script.modal(QStringLiteral("F_MensagemEtiqueta"), [](QDialog *dlg) {
            EXPECT_TRUE(frameworktest::showActive(dlg));
            QTest::keyClick(dlg, Qt::Key_Escape);
            return static_cast<TF_MensagemEtiqueta *>(dlg)->modalResult();
        });
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(d.porta.isEmpty());

        login(script, QStringLiteral("INSPETOR"));
        dialogoEtiqueta(script, QStringLiteral("LPT1"));
        mensagemPadrao(script, QStringLiteral("É Necessário Selecionar uma etiqueta para a Impressão da Segunda Via!"));
        QTest::mouseClick(d.btnSegundaVia, Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(atualDe(d), QStringLiteral("2/2"));
        EXPECT_EQ(d.porta, QStringLiteral("LPT1"));
    });
    EXPECT_TRUE(naPorta.isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// An old layout of three records, two copies, lettered bands: each ticked half (in the grid's order)
// gives the rows of the chosen piece and band, three padded lines each, twice; a null column adds
// nothing. The layout's use is recorded and the current item comes back.
TEST_F(SegundaVia, OldLayoutWritesTheChosenPiecesAndBandsToThePort)
{
    planta(1, 200, 2, 0);
    const QByteArray etiqueta1 = "PECA:   DIANTEIRO\r\n0001  0001\r\nBANDA B\r\n";
    const QByteArray etiqueta2 = "PECA:   DIANTEIRO\r\n0002  0002\r\nBANDA B\r\n";
    const QByteArray esperado = etiqueta1 + etiqueta1 + etiqueta2 + etiqueta2;
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_NO_FATAL_FAILURE(marca(d, 2, 1));
        ASSERT_NO_FATAL_FAILURE(marca(d, 1, 2));
        ASSERT_NO_FATAL_FAILURE(vaiPara(d, 3, 1));
        login(script, QStringLiteral("INSPETOR"));
        dialogoEtiqueta(script, QStringLiteral("LPT1"),
                        {QStringLiteral("chkTraserio"), QStringLiteral("chkPontaAgulha"), QStringLiteral("chkBandaA")});
        mensagemPadrao(script, QStringLiteral("Etiqueta Gerada com Sucesso!"));
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(atualDe(d), QStringLiteral("3/1"));
        EXPECT_TRUE(d.TempSQL.isEmpty());
        ASSERT_TRUE(esperaPorta(esperado.size()));
    });
    EXPECT_EQ(naPorta, esperado);
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_ven.layout_exp WHERE id_layout_exp = 200 AND data_utilizacao IS NOT NULL")),
              QStringLiteral("1"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A port the station cannot open stops the loop with the error; nothing is written, and the layout's
// use is recorded all the same.
TEST_F(SegundaVia, APortThatCannotBeOpenedStopsWithTheError)
{
    planta(1, 200, 1, 0);
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_NO_FATAL_FAILURE(marca(d, 1, 1));
        login(script, QStringLiteral("INSPETOR"));
        dialogoEtiqueta(script, QStringLiteral("COM2"));
        mensagemPadrao(script, QStringLiteral("Erro na Impressão da Etiqueta!"));
        mensagemPadrao(script, QStringLiteral("É Necessário Selecionar uma etiqueta para a Impressão da Segunda Via!"));
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(d.TempSQL.isEmpty());
    });
    EXPECT_TRUE(naPorta.isEmpty());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_ven.layout_exp WHERE id_layout_exp = 200 AND data_utilizacao IS NOT NULL")),
              QStringLiteral("1"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A new layout goes to the label engine, one run per ticked half, printing one after the other on the
// current printer ("TSPRN"): the numbered bands are matched with key 3 and the pieces with key 1.
// An old layout on "TSPRN" is written to the same printer as one job per label.
TEST_F(SegundaVia, TSPRNReachesTheCurrentPrinterForBothLayouts)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    QFile::remove(QStringLiteral("PRN"));  // left in the current folder by an earlier build
    struct Caso
    {
        const char *nome;
        double layout;
        int porPesagem;
        QByteArray impresso;
        QByteArray ouAssim;  // the runs of the new layout take the print lock in either order, never interleaved
        QString porta = QStringLiteral("TSPRN");
    } casos[] = {
        {"novo layout", 100, 1, "^XA^FD1-2-1^FS^XZ\r\n^XA^FD1-2-3^FS^XZ\r\n^XA^FD3-2-1^FS^XZ\r\n^XA^FD3-2-3^FS^XZ\r\n",
         "^XA^FD3-2-1^FS^XZ\r\n^XA^FD3-2-3^FS^XZ\r\n^XA^FD1-2-1^FS^XZ\r\n^XA^FD1-2-3^FS^XZ\r\n"},
        // The dialog's first port, "PRN", is the current printer too.
        {"novo layout na PRN", 100, 1, "^XA^FD1-2-1^FS^XZ\r\n^XA^FD1-2-3^FS^XZ\r\n^XA^FD3-2-1^FS^XZ\r\n^XA^FD3-2-3^FS^XZ\r\n",
         "^XA^FD3-2-1^FS^XZ\r\n^XA^FD3-2-3^FS^XZ\r\n^XA^FD1-2-1^FS^XZ\r\n^XA^FD1-2-3^FS^XZ\r\n", QStringLiteral("PRN")},
        {"layout antigo", 200, 0,
         "PECA:   TRASEIRO\r\n0001  0001\r\nBANDA B\r\nPECA:   DIANTEIRO\r\n0001  0001\r\nBANDA B\r\n"
         "PECA:   TRASEIRO\r\n0003  0003\r\nBANDA B\r\nPECA:   DIANTEIRO\r\n0003  0003\r\nBANDA B\r\n", {}},
    };
    bool primeira = true;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (primeira)
            planta(1, c.layout, 1, c.porPesagem);
        else
            server.execSuper(QStringLiteral("UPDATE norva_pec.parametros SET layout_etiqueta_classificacao = %1,"
                                            " local_imp_etq_rastreabilidade = %2")
                                 .arg(c.layout)
                                 .arg(c.porPesagem));
        primeira = false;
        execucoes = 0;
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            ASSERT_NO_FATAL_FAILURE(marca(d, 3, 2));
            ASSERT_NO_FATAL_FAILURE(marca(d, 1, 1));
            const QByteArray impresso = testsupport::recebidoPelaImpressora([&] {
                login(script, QStringLiteral("INSPETOR"));
                dialogoEtiqueta(script, c.porta, {QStringLiteral("chkPontaAgulha"), QStringLiteral("chkBandaA")});
                mensagemPadrao(script, QStringLiteral("Etiqueta Gerada com Sucesso!"));
                QTest::keyClick(&d, Qt::Key_F3);
                EXPECT_EQ(script.pending(), 0);
                if (c.layout == 100) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return execucoes == 2; }, 30000)) << execucoes;
                }
            });
            EXPECT_TRUE(impresso == c.impresso || (!c.ouAssim.isEmpty() && impresso == c.ouAssim)) << impresso.toStdString();
        });
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("PRN")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// An old layout written to a current printer whose queue is stopped: after each label the screen says
// that the printer is stopped and how many labels wait in it, before it tells the labels were sent.
TEST_F(SegundaVia, AStoppedQueueIsToldAfterEachLabel)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    testsupport::FilaDeTeste fila;
    fila.para();
    const QByteArray lpdestAntes = qgetenv("LPDEST");
    qputenv("LPDEST", fila.nome().toUtf8());
    const auto volta = qScopeGuard([&] {
        if (lpdestAntes.isNull())
            qunsetenv("LPDEST");
        else
            qputenv("LPDEST", lpdestAntes);
    });
    planta(1, 200, 1, 0);
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_NO_FATAL_FAILURE(marca(d, 3, 2));
        ASSERT_NO_FATAL_FAILURE(marca(d, 1, 1));
        login(script, QStringLiteral("INSPETOR"));
        dialogoEtiqueta(script, QStringLiteral("TSPRN"));
        for (int aguardando : {1, 2})
            mensagemPadrao(script, QStringLiteral("Impressora ") + fila.nome()
                                       + QStringLiteral(" parada! Etiquetas aguardando na fila de impressão: ")
                                       + QString::number(aguardando));
        mensagemPadrao(script, QStringLiteral("Etiqueta Gerada com Sucesso!"));
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// With the preview switched on, the first ticked half's label is shown before anything is sent: a new
// layout drawn from the very text the engine then prints (a placeholder no column fills in red, a
// command the drawing does not know listed), an old layout as the lines the port then gets. Printing
// goes on as without it; cancelling prints nothing, says nothing and records no use of the layout.
TEST_F(SegundaVia, PreviewShowsTheFirstTickedHalfsLabelBeforePrinting)
{
    planta(1, 100, 1, 1);
    server.execSuper(QStringLiteral("UPDATE norva.config_norva SET mostra_previa_etiqueta = 1;"
                                    "UPDATE norva_ven.layout_exp SET layout_etiqueta ="
                                    " '^XA^MMT^FO20,20^A0N,30,30^FD<<SEQUENCIA_ABATE>>-<<BANDA>>-<<ORIGEM>> <<SEM_COLUNA>>^FS^XZ'"
                                    " WHERE id_layout_exp = 100"));
    const QByteArray zpl1 = "^XA^MMT^FO20,20^A0N,30,30^FD1-1-1 <<SEM_COLUNA>>^FS^XZ\r\n";
    const QByteArray zpl3 = "^XA^MMT^FO20,20^A0N,30,30^FD3-1-1 <<SEM_COLUNA>>^FS^XZ\r\n";
    const QByteArray texto1 = "PECA:   TRASEIRO\r\n0001  0001\r\nBANDA A\r\n";
    const QByteArray texto3 = "PECA:   TRASEIRO\r\n0003  0003\r\nBANDA A\r\n";
    struct Caso
    {
        const char *nome;
        double layout;
        int porPesagem;
        bool imprime;
        QByteArray previa;  // the first ticked half (in the grid's order) only
        QByteArray impresso;
        QByteArray ouAssim;  // the new layout's runs take the print lock in either order
    } casos[] = {
        {"novo layout, cancelado", 100, 1, false, zpl1, {}, {}},
        {"novo layout, impresso", 100, 1, true, zpl1, zpl1 + zpl3, zpl3 + zpl1},
        {"layout antigo, cancelado", 200, 0, false, texto1, {}, {}},
        {"layout antigo, impresso", 200, 0, true, texto1, texto1 + texto3, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        server.execSuper(QStringLiteral("UPDATE norva_pec.parametros SET layout_etiqueta_classificacao = %1,"
                                        " local_imp_etq_rastreabilidade = %2; UPDATE norva_ven.layout_exp SET data_utilizacao = NULL")
                             .arg(c.layout)
                             .arg(c.porPesagem));
        naPorta.clear();
        execucoes = 0;
        QString previa;
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            ASSERT_NO_FATAL_FAILURE(marca(d, 3, 1));
            ASSERT_NO_FATAL_FAILURE(marca(d, 1, 1));
            login(script, QStringLiteral("INSPETOR"));
            dialogoEtiqueta(script, QStringLiteral("LPT1"),
                            {QStringLiteral("chkPontaAgulha"), QStringLiteral("chkDianteiro"), QStringLiteral("chkBandaB")});
            script.modal(QStringLiteral("F_PreviaEtiqueta"), [&](QDialog *dlg) {
                auto *p = static_cast<TF_PreviaEtiqueta *>(dlg);
                EXPECT_TRUE(frameworktest::showActive(dlg));
                if (c.layout == 100) {
                    EXPECT_FALSE(p->imgEtiqueta->isHidden());
                    EXPECT_TRUE(p->memLinhas->isHidden());
                    previa = p->textoZPL + QStringLiteral("\r\n");
                    EXPECT_EQ(p->comandosDesconhecidos, QStringList{QStringLiteral("^MMT")});
                    EXPECT_FALSE(p->lblComandos->isHidden());
                    EXPECT_TRUE(p->lblCortada->isHidden()) << "the layout's label fits the printer";
                    const QImage imagem = p->imgEtiqueta->pixmap().toImage();
                    int vermelhos = 0, pretos = 0;
                    for (int y = 0; y < imagem.height(); ++y)
                        for (int x = 0; x < imagem.width(); ++x) {
                            const QRgb cor = imagem.pixel(x, y);
                            vermelhos += qRed(cor) > 200 && qGreen(cor) < 80 ? 1 : 0;
                            pretos += qGray(cor) < 64 ? 1 : 0;
                        }
                    EXPECT_GT(vermelhos, 0) << "the unfilled placeholder";
                    EXPECT_GT(pretos, 0) << "the filled text";
                } else {
                    EXPECT_TRUE(p->sbxEtiqueta->isHidden());
                    EXPECT_FALSE(p->memLinhas->isHidden());
                    previa = p->memLinhas->toPlainText().replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n");
                }
                QTest::mouseClick(c.imprime ? p->btnImprimir : p->btnCancelar, Qt::LeftButton);
                return p->modalResult();
            });
            if (c.imprime)
                mensagemPadrao(script, QStringLiteral("Etiqueta Gerada com Sucesso!"));
            QTest::keyClick(&d, Qt::Key_F3);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(atualDe(d), QStringLiteral("1/1"));
            EXPECT_TRUE(d.TempSQL.isEmpty());
            if (c.imprime) {
                ASSERT_TRUE(esperaPorta(c.impresso.size()));
            }
            if (c.imprime && c.layout == 100) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return execucoes == 2; }, 30000)) << execucoes;
            }
            if (!c.imprime) {
                EXPECT_EQ(execucoes, 0);
            }
        });
        EXPECT_EQ(previa.toUtf8(), c.previa);
        EXPECT_TRUE(naPorta == c.impresso || (!c.ouAssim.isEmpty() && naPorta == c.ouAssim)) << naPorta.toStdString();
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_ven.layout_exp WHERE data_utilizacao IS NOT NULL")),
                  c.imprime ? QStringLiteral("1") : QStringLiteral("0"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A run of new-layout labels shows its progress under the header while the screen goes on taking
// keys; the run's "Cancelar Etiquetas" between two labels leaves the label under way printed and
// begins no other, and the end says what was not printed.
TEST_F(SegundaVia, ARunShowsItsProgressAndIsCancelledBetweenLabels)
{
    planta(1, 100, 1, 1);
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        for (int registro : {1, 2, 3})
            ASSERT_NO_FATAL_FAILURE(marca(d, registro, 1));
        ASSERT_NO_FATAL_FAILURE(vaiPara(d, 1, 1));
        login(script, QStringLiteral("INSPETOR"));
        dialogoEtiqueta(script, QStringLiteral("LPT1"),
                        {QStringLiteral("chkPontaAgulha"), QStringLiteral("chkDianteiro"), QStringLiteral("chkBandaB")});
        mensagemPadrao(script, QStringLiteral("Etiqueta Gerada com Sucesso!"));
        SecaoImpressao.Acquire();  // as a run of another screen that prints
        bool preso = true;
        auto solta = qScopeGuard([&preso] {
            if (preso)
                SecaoImpressao.Release();
        });
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
        auto *andamento = d.findChild<QLabel *>(QStringLiteral("lblEtiquetas"));
        auto *barra = d.findChild<QProgressBar *>(QStringLiteral("pbEtiquetas"));
        auto *cancelar = d.findChild<QPushButton *>(QStringLiteral("btnCancelarEtiquetas"));
        ASSERT_TRUE(andamento && barra && cancelar);
        EXPECT_TRUE(andamento->isVisible());
        EXPECT_EQ(andamento->text(), QStringLiteral("Etiquetas impressas: 0 de 3."));
        // The screen is not held while the labels wait.
        QTest::keyClick(d.cxGrid1DBTableView1, Qt::Key_Down);
        EXPECT_NE(atualDe(d), QStringLiteral("1/1"));
        // Cancelled when the first label has ended, while its run waits for the screen.
        QObject::connect(barra, &QProgressBar::valueChanged, cancelar, [cancelar](int valor) {
            if (valor == 1)
                QTest::mouseClick(cancelar, Qt::LeftButton);
        });
        mensagemPadrao(script, QStringLiteral("Impressão cancelada. Etiquetas impressas: 1 de 3. Não impressas: 2."));
        preso = false;
        SecaoImpressao.Release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return execucoes == 3; }, 30000)) << execucoes;
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(andamento->text(), QStringLiteral("Etiquetas impressas: 1 de 3. Não impressas: 2."));
        EXPECT_EQ(barra->value(), 3);
        EXPECT_FALSE(cancelar->isEnabled());
        ASSERT_TRUE(esperaPorta(1));
    });
    EXPECT_EQ(naPorta.count("^XA"), 1) << naPorta.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Closing the screen while a run goes on asks: "Sim" waits for every label, "Não" cancels those not
// begun and says so, "Cancelar" keeps the screen open and the run going.
TEST_F(SegundaVia, ClosingDuringARunAsksWhetherToWaitOrCancel)
{
    planta(1, 100, 1, 1);
    const QString pergunta = QStringLiteral("Há etiquetas sendo impressas: 0 de 2 impressas.\rAguardar o término da impressão?\r"
                                            "(Não: cancela as etiquetas que faltam.)");
    struct Caso
    {
        const char *nome;
        int resposta;
        int impressas;
        bool fechada;
        const char *mensagem;  // the run's own at its end
    } casos[] = {
        {"aguardar", ui::mrYes, 2, true, nullptr},
        {"cancelar", ui::mrNo, 0, true, "Impressão cancelada. Etiquetas impressas: 0 de 2. Não impressas: 2."},
        {"ficar", ui::mrCancel, 2, false, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        naPorta.clear();
        execucoes = 0;
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            for (int registro : {1, 3})
                ASSERT_NO_FATAL_FAILURE(marca(d, registro, 1));
            login(script, QStringLiteral("INSPETOR"));
            dialogoEtiqueta(script, QStringLiteral("LPT1"),
                            {QStringLiteral("chkPontaAgulha"), QStringLiteral("chkDianteiro"), QStringLiteral("chkBandaB")});
            mensagemPadrao(script, QStringLiteral("Etiqueta Gerada com Sucesso!"));
            SecaoImpressao.Acquire();
            QTest::keyClick(&d, Qt::Key_F3);
            EXPECT_EQ(script.pending(), 0);
            script.message(pergunta, c.resposta);
            if (c.mensagem)
                mensagemPadrao(script, QString::fromUtf8(c.mensagem));
            // The other screen's labels end once the question is answered.
            QTimer::singleShot(0, [] { SecaoImpressao.Release(); });
            d.B_Sair->click();
            EXPECT_EQ(d.isVisible(), !c.fechada);
            if (c.fechada) {
                // Closed only once the runs ended, a cancelled one having said what it did not print.
                EXPECT_EQ(execucoes, 2);
                EXPECT_EQ(naPorta.count("^XA"), c.impressas) << naPorta.toStdString();
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return execucoes == 2; }, 30000)) << execucoes;
            EXPECT_EQ(script.pending(), 0);
        });
        EXPECT_EQ(naPorta.count("^XA"), c.impressas) << naPorta.toStdString();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A label past the printer's size is shown cut to it, with a line that says so; one that fits, and an
// old-style label, show no such line.
TEST(PreviaEtiqueta, SaysWhenTheLabelWasCutToThePrinter)
{
    const struct
    {
        const char *nome;
        const char *zpl;
        int pontosPorMm;
        bool cortada;
    } casos[] = {
        {"etiqueta do tamanho da impressora", "^XA^PW800^LL600^FO24,20^A0N,30,30^FDSIF 1234^FS^XZ", 8, false},
        {"largura e comprimento de 32000 pontos", "^XA^PW32000^LL32000^FO24,20^A0N,30,30^FDSIF 1234^FS^XZ", 8, true},
        {"um dígito a mais na posição", "^XA^FO24,690670^A0N,30,30^FDSIF 1234^FS^XZ", 12, true},
        {"fonte de 60000 pontos", "^XA^FO0,0^A0N,60000,60000^FDW^FS^XZ", 24, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TF_PreviaEtiqueta previa;
        previa.MostraZPL(QString::fromUtf8(c.zpl), c.pontosPorMm);
        EXPECT_EQ(previa.lblCortada->isHidden(), !c.cortada);
        EXPECT_EQ(previa.lblCortada->text(), QStringLiteral("A etiqueta foi cortada ao tamanho da impressora."));
        const print::ZplLimits limite = print::zplLimits(c.pontosPorMm);
        const QSize tamanho = previa.imgEtiqueta->pixmap().size();
        EXPECT_GT(tamanho.width(), 0);
        EXPECT_LE(tamanho.width(), limite.width);
        EXPECT_LE(tamanho.height(), limite.length);
        EXPECT_LE(qint64(tamanho.width()) * tamanho.height(), limite.pixels);
        previa.MostraLinhas({QStringLiteral("PECA:   TRASEIRO")});
        EXPECT_TRUE(previa.lblCortada->isHidden());
    }
}

// The whole label stands in the preview window, in its proportions: an 800 x 600 label in the window
// as it opens, and again when the window is made smaller; a larger window shows it at its own size.
TEST(PreviaEtiqueta, TheWholeLabelStandsInTheWindow)
{
    TF_PreviaEtiqueta previa;
    previa.MostraZPL(QStringLiteral("^XA^PW800^LL600^FO0,0^GB800,600,4^FS^FO24,20^A0N,30,30^FDSIF 1234^FS^XZ"), 8);
    ASSERT_TRUE(frameworktest::showActive(&previa));
    const struct
    {
        const char *nome;
        QSize janela;  // empty: as it opens
    } casos[] = {{"ao abrir", QSize()}, {"janela maior", QSize(1100, 900)}, {"janela de volta", previa.size()}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.janela.isValid())
            previa.resize(c.janela);
        QCoreApplication::processEvents();
        const QSize vista = previa.sbxEtiqueta->viewport()->size();
        const QSize etiqueta = previa.imgEtiqueta->size();
        const QSize desenho = previa.imgEtiqueta->pixmap().size();
        EXPECT_LE(etiqueta.width(), vista.width());
        EXPECT_LE(etiqueta.height(), vista.height());
        EXPECT_NEAR(desenho.width() * 3.0, desenho.height() * 4.0, 4.0) << desenho.width() << " x " << desenho.height();
        if (vista.width() >= 802 && vista.height() >= 602)
            EXPECT_EQ(desenho, QSize(800, 600));
        else
            EXPECT_TRUE(desenho.width() + 2 >= vista.width() - 2 || desenho.height() + 2 >= vista.height() - 2)
                << "drawn " << desenho.width() << " x " << desenho.height() << " in " << vista.width() << " x " << vista.height();
    }
}


// Second copies on a server of the test's own, which it stops and starts under the screen; errors
// reach the error dialog, as at a station.
class SegundaViaServidorParado : public SegundaVia
{
protected:
    SegundaViaServidorParado()
        : SegundaVia(std::make_unique<testsupport::PrivateCluster>())
    {
        ui::TApplication::instance().OnException = [this](QObject *s, const std::exception &e) { erro.Translate(s, e); };
    }
    // The error dialog, its text kept in `vistas`.
    void caixaDeErro(DialogScript &script)
    {
        script.modal(QStringLiteral("F_Erro"), [this](QDialog *dlg) {
            vistas << static_cast<TF_Erro *>(dlg)->Memo1->toPlainText();
            return int(ui::mrOk);
        });
    }

    TF_Erro erro;
    QStringList vistas;
};

// The server stops while the port is chosen for six ticked halves: one message, in the operator's
// words, and neither "Erro na Impressão da Etiqueta!" nor the false "no label ticked"; nothing is
// printed, and the six are still ticked once the reconnect has read the items again.
TEST_F(SegundaViaServidorParado, UmaMensagemEAsMarcasSobrevivemAReconexao)
{
    planta(1, 200, 1, 0);
    const std::pair<int, int> meias[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    auto marcas = [&](TF_DigitacaoPHDetalhe &d) {
        QString texto;
        for (const auto &[registro, banda] : meias)
            texto += naLinha(d, registro, banda, QStringLiteral("SELECIONADO"));
        return texto;
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        for (const auto &[registro, banda] : meias)
            ASSERT_NO_FATAL_FAILURE(marca(d, registro, banda));
        ASSERT_NO_FATAL_FAILURE(vaiPara(d, 3, 1));
        login(script, QStringLiteral("INSPETOR"));
        script.modal(QStringLiteral("F_MensagemEtiqueta"), [&](QDialog *dlg) {
            auto *m = static_cast<TF_MensagemEtiqueta *>(dlg);
            m->ComboBox1->setCurrentIndex(m->ComboBox1->findText(QStringLiteral("LPT1")));
            cluster->stop();
            QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
            return m->modalResult();
        });
        caixaDeErro(script);
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("Não há conexão com o servidor do banco de dados."))) << vistas[0].toStdString();
        EXPECT_FALSE(itens(d).controlsDisabled());
        EXPECT_EQ(atualDe(d), QStringLiteral("3/1"));
        EXPECT_EQ(marcas(d), QStringLiteral("111111"));

        cluster->start();
        vistas.clear();
        caixaDeErro(script);
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("A conexão com o servidor do banco de dados caiu e foi refeita.")))
            << vistas[0].toStdString();
        EXPECT_EQ(marcas(d), QStringLiteral("111111"));
    });
    EXPECT_TRUE(naPorta.isEmpty());
}

} // namespace
