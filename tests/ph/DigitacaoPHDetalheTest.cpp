#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"
#include "ph/PainelCamaraVisao.h"

#include "devices/Rotinas.h"
#include "framework/C_PesquisaMultiplaSelecao.h"
#include "framework/U_MensagemPadrao.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Application.h"
#include "session/U_Datamodule_Library.h"
#include "framework/U_Erro.h"
#include "session/U_NORVA.h"
#include "sim/DeviceSimulators.h"
#include "sim/PtyDevice.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/PrivateCluster.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using testsupport::DialogScript;

namespace {

// One company and line; chamber A holds carcasses 1, 2 and 3 (both halves) of today's slaughter, all
// for the European list (pH 5.40 to 5.99, else disqualified to the internal market). Carcass 2 has a
// quarter in a lot deboned for a sales order and shipped, carcass 3 one in a cancelled lot.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, 101, 'MEIA CARCACA');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf) VALUES (1, 2);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_desclassificacao_banda, digita_ph_coletor, tara_pesagem_carcaca)
    VALUES (1, 1, 0, 2.5);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie) VALUES (1, 1, 'BOI', 1);
INSERT INTO norva_pec.tara_grupo_especie (codigo_empresa, id_grupo_especie, tara) VALUES (1, 1, 2.35);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo,
    limite_ph, resultado_classificacao, id_destino_desclassificacao) VALUES
    (1, 1, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, 'NR', NULL),
    (2, 1, 'UE', 'UNIAO EUROPEIA', 1, 5.40, 5.99, 'EX', 1);
INSERT INTO norva_pec.motivo_desclassificacao (sigla, descricao, visib_camara, visib_ph) VALUES
    ('HEM', 'HEMATOMA', 1, 0), ('PHA', 'PH ALTO', 0, 1), ('CONT', 'CONTAMINACAO', 1, 0);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao)
    VALUES (1, 101, 'CAMARA A', 1, 10, 0);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco)
    VALUES (11, 1, 1, 'A-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
    VALUES (1, 1, 'ABATE', 'M'), (4, 1, 'DESOSSA', 'D');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    VALUES (1, 1, 1, CURRENT_DATE, 1);
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia) VALUES
    (1, 1, 1, '512000013'), (2, 1, 1, '512000026'), (3, 1, 1, '512000039');
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, id_especie, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado) VALUES
    (1, 1, 1, CURRENT_DATE, 1, 1, 1, 1, 'EX', 2, 11),
    (2, 1, 1, CURRENT_DATE, 1, 2, 2, 1, 'EX', 2, 11),
    (3, 1, 1, CURRENT_DATE, 1, 3, 3, 1, 'EX', 2, 11);
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao)
    VALUES (20, 1, 4, 'D', CURRENT_DATE);
INSERT INTO norva_ven.ordem_venda (id_ordem_venda, codigo_empresa, numero) VALUES (1, 1, 88015);
INSERT INTO norva_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto, quantidade, id_ordem_venda) VALUES (20, 1, 10, 1);
INSERT INTO norva_pcp.ordem_producao (id_ordem_producao, codigo_empresa, id_tabela_pcp) VALUES (200, 1, 20);
INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_registro_abate, banda, expedido, cancelado)
    VALUES (1, 1, 2, 1, 1, 0), (2, 1, 3, 1, 0, 1);
INSERT INTO norva_pcp.quarteio (id_registro_abate, banda, peca, id_lote_entrada) VALUES (2, 1, 1, 1), (3, 1, 1, 2);
INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada, id_ordem_producao) VALUES (1, 1, 200), (1, 2, 200);
)SQL";

const QString kEstacao = QStringLiteral("ESTACAOPH01");

// Station rows: the readers typed (no serial devices), or serial on COM1 (barcode) and COM2 (pH meter).
QString estacao(const QString &tipoLeitor, const QString &portaLeitor, int leitorPH, const QString &portaPH, int semSerial)
{
    return QStringLiteral(
               "INSERT INTO norva_pcp.parametro_balanca (codigo_empresa, estacao, porta_leitor, tipo_leitor,"
               " bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor,"
               " utiliza_leitor_ph, tipo_leitor_ph, porta_leitor_ph, bits_segundos_leitor_ph, bits_dados_leitor_ph,"
               " bits_parada_leitor_ph, paridade_leitor_ph, controle_fluxo_leitor_ph, posicao_inicio_medicao_ph,"
               " tamanho_medicao_ph, numero_decimais_medicao_ph, terminal_sem_porta_serial)"
               " VALUES (1, '%1', '%2', '%3', 9600, 8, 1, 'NENHUM', 'NENHUM', %4, 'S', '%5', 9600, 8, 1, 'NENHUM',"
               " 'NENHUM', 4, 4, 2, %6)")
        .arg(kEstacao, portaLeitor, tipoLeitor)
        .arg(leitorPH)
        .arg(portaPH)
        .arg(semSerial);
}

class DigitacaoPHDetalheTest : public ::testing::Test
{
protected:
    DigitacaoPHDetalheTest()
    {
        server.useAsSystemServer();
        qputenv("ClientName", kEstacao.toUtf8());
        m_tmpdirAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_raiz.path()));
        server.execSuper(QString::fromUtf8(kPlanta));
        module = std::make_unique<TDataModule_Library>();
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
    }
    ~DigitacaoPHDetalheTest() override
    {
        if (lista)
            lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();  // the message dialogs released after each message
        ui::TApplication::instance().OnException = nullptr;
        qputenv("TMPDIR", m_tmpdirAntes);
    }

    // Pseudo-terminals named COM1.. in the station's port map.
    void criarPortas(int n)
    {
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        for (int i = 0; i < n; ++i) {
            auto pty = std::make_unique<sim::PtyDevice>();
            ASSERT_TRUE(pty->open()) << pty->errorString().toStdString();
            mapa.setValue(QStringLiteral("Portas/COM%1").arg(i + 1), pty->slavePath());
            ptys.push_back(std::move(pty));
        }
        mapa.sync();
    }

    // Shows the list on today's openings and opens the detail of chamber A; `passos` runs while the
    // detail is shown.
    void abreDetalhe(DialogScript &script, const std::function<void(TF_DigitacaoPHDetalhe &)> &passos,
                     const std::function<void()> &aoMostrar = {})
    {
        lista = std::make_unique<TF_DigitacaoPH>();
        ASSERT_TRUE(frameworktest::showActive(lista.get()));
        ASSERT_FALSE(lista->MainTable.isEmpty());
        // The list's date edit refreshes the list when it loses the focus, also to the detail it opens:
        // kept quiet here, so that the detail works on the row it was opened on.
        const QSignalBlocker semAtualizar(lista->cxDateEdit1);
        script.modal(QStringLiteral("F_DigitacaoPHDetalhe"), [&passos](QDialog *d) {
            auto *detalhe = static_cast<TF_DigitacaoPHDetalhe *>(d);
            EXPECT_TRUE(frameworktest::showActive(d));
            passos(*detalhe);
            return int(ui::mrCancel);
        });
        if (aoMostrar)
            aoMostrar();
        lista->B_AlteraClick();
    }

    QString noServidor(const QString &sql) const { return server.scalarSuper(sql); }
    QString phNoServidor(int registro, int banda) const
    {
        return noServidor(QStringLiteral("SELECT COALESCE(valor_ph::text, '-') FROM norva_pec.historico_abertura_camara_item"
                                         " WHERE id_registro_abate = %1 AND banda = %2")
                              .arg(registro)
                              .arg(banda));
    }
    static QString atual(TF_DigitacaoPHDetalhe &d, const QString &campo)
    {
        return d.Q_Historico_Abertura_Camara_Item.fieldByName(campo).asString();
    }
    static void barcode(TF_DigitacaoPHDetalhe &d, const QString &codigo)
    {
        d.DataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
        d.DataPacketLeitor->feed(codigo.toLatin1() + "\r\n");
    }
    static void leituraPH(TF_DigitacaoPHDetalhe &d, const QString &texto)
    {
        d.DataPacketLeitorPH->setStopString(QByteArrayLiteral("\r\n"));
        d.DataPacketLeitorPH->feed(texto.toLatin1() + "\r\n");
    }
    // Reads the half's barcode, opens its pH cell and types the pH there ("," the decimal separator),
    // leaving the cell's editor open.
    static void digitaPHNaCelula(TF_DigitacaoPHDetalhe &d, const QString &codigo, const QString &ph)
    {
        ui::DBGrid *grade = d.cxGrid1DBTableView1;
        const int colunaPH = grade->gridModel()->columnOfField(QStringLiteral("VALOR_PH"));
        barcode(d, codigo);
        // The keys go to the active window's focused control: the list was the application's
        // active window until now, whatever the platform's focus says.
        QApplication::setActiveWindow(&d);
        grade->setFocus();
        grade->setCurrentIndex(grade->gridModel()->index(d.Q_Historico_Abertura_Camara_Item.recNo() - 1, colunaPH));
        ASSERT_EQ(grade->currentIndex().column(), colunaPH);
        grade->edit(grade->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != grade && grade->isAncestorOf(editor));
        QTest::keyClicks(editor, QString(ph).replace(u',', core::formatSettings().decimalSeparator));
    }
    static void mensagemPadrao(DialogScript &script, const QString &texto)
    {
        script.modal(QStringLiteral("F_MensagemPadrao"), [texto](QDialog *d) {
            EXPECT_EQ(static_cast<TF_MensagemPadrao *>(d)->lblMsg->text(), texto.trimmed());
            return int(ui::mrOk);
        });
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    std::unique_ptr<TF_DigitacaoPH> lista;
    QStringList erros;
    QTemporaryDir m_raiz;
    QByteArray m_tmpdirAntes;
    std::vector<std::unique_ptr<sim::PtyDevice>> ptys;
};

// Every barcode problem is told in the standard message and leaves the rows and the server as they
// were; "A" and "1" name the same half.
TEST_F(DigitacaoPHDetalheTest, CodigoDeBarrasComProblemaAvisaENaoGrava)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const struct
    {
        const char *codigo;
        const char *mensagem;  // empty: located
        const char *lote;
    } casos[] = {
        {"R0000000000002A1", "", " 01- 0002-1"},
        {"R000000000000321", "", " 01- 0003-2"},
        {"r0000000000001b3", "O Código de Barras deve ter 16 posições! ", ""},
        {"X0000000000001A1", "O Código de Barras deve ter 16 posições! ", ""},
        {"R00000000000011", "O Código de Barras deve ter 16 posições! ", ""},
        {"R0000000000001A4", "Código de Barras com Origem (4) Inválida!", ""},
        {"R000000000000131", "Código de Barras com Banda (3) Inválida!", ""},
        {"R0000000000001C1", "Código de Barras inválido! ", ""},
        {"R00000000000+1A1", "Código de Barras inválido! ", ""},
        {"R0000000000099A1", "Registro Abate não localizado para Câmara e Data Abate selecionado!!!", ""},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        frameworktest::SoundProbe som;
        for (const auto &c : casos) {
            SCOPED_TRACE(c.codigo);
            const QString antes = atual(d, QStringLiteral("LOTE_SEQ_BANDA"));
            const int beeps = som.beeps;
            if (*c.mensagem)
                mensagemPadrao(script, QString::fromUtf8(c.mensagem));
            barcode(d, QString::fromLatin1(c.codigo));
            EXPECT_EQ(script.pending(), 0);
            if (*c.mensagem) {
                EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), antes);
                EXPECT_FALSE(d.regrasPesagem.Pesando());
            } else {
                EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QString::fromLatin1(c.lote));
                EXPECT_EQ(som.beeps, beeps + 1);
                EXPECT_TRUE(d.regrasPesagem.leuEtiqueta());
                EXPECT_EQ(d.edtTara->text(), QStringLiteral("2,350"));  // the species group's tare
            }
            EXPECT_EQ(d.Q_Historico_Abertura_Camara_Item.state(), db::DataSetState::Browse);
        }
        EXPECT_EQ(d.edtTara->text(), QStringLiteral("2,500"));  // no carcass: the company's tare
    });
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(valor_ph) FROM norva_pec.historico_abertura_camara_item")),
              QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A pH of a shipped or deboned carcass is refused and the edit cancelled; a reading that does not
// convert is recorded as 0.00; a free half gets its reading.
TEST_F(DigitacaoPHDetalheTest, LeituraDePHRecusadaParaCarcacaExpedidaOuDesossada)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const struct
    {
        const char *codigo;
        const char *leitura;
        const char *aviso;  // empty: recorded
        const char *noServidor;
    } casos[] = {
        {"R0000000000002A1", "pH 5.62 23.1C", "Operação não permitida! Carcaça já foi Expedida!", "-"},
        {"R0000000000003A1", "pH 5.62 23.1C", "Operação não permitida! Carcaça já foi Desossada ou Cancelada no Sistema!", "-"},
        {"R0000000000001B1", "pH x.yz 23.1C", "", "0.00"},
        {"R0000000000001A1", "pH 5.62 23.1C", "", "5.62"},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        for (const auto &c : casos) {
            SCOPED_TRACE(c.codigo);
            barcode(d, QString::fromLatin1(c.codigo));
            const int registro = QString::fromLatin1(c.codigo).mid(1, 13).toInt();
            const int banda = QChar::fromLatin1(c.codigo[14]).toUpper() == u'A' ? 1 : 2;
            if (*c.aviso)
                script.message(QString::fromUtf8(c.aviso), ui::mrOk);
            leituraPH(d, QString::fromLatin1(c.leitura));
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(phNoServidor(registro, banda), QString::fromLatin1(c.noServidor));
            EXPECT_EQ(d.Q_Historico_Abertura_Camara_Item.state(), db::DataSetState::Browse);
            EXPECT_EQ(atual(d, QStringLiteral("ID_REGISTRO_ABATE")), QString::number(registro));
            if (*c.aviso) {
                EXPECT_TRUE(d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("VALOR_PH")).isNull());
            }
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// pH readings that cannot be real (outside 0 to 14, however the meter's field is scaled) are refused
// in the standard message with the error sound and store nothing; an unreadable one (a field that is
// not a number as the meter sends it, or a text that is not a meter's) never takes the place of a
// recorded pH. A reading that arrives while a message is open waits and is then recorded.
TEST_F(DigitacaoPHDetalheTest, LeituraDePHImpossivelOuIlegivelNaoGravaENaoSePerde)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const struct
    {
        const char *leitura;
        const char *mensagem;  // empty: recorded
        const char *noServidor;
    } casos[] = {
        {"pH 5.82 23.1C", "", "5.82"},
        {"pH x.yz 23.1C", "Leitura de pH ilegível (pH x.yz 23.1C)! O pH registrado foi mantido.", "5.82"},
        // A carcass barcode on the meter's line: its field is digits, but cut out of a longer number.
        {"R0000000012345A1", "Leitura de pH ilegível (R0000000012345A1)! O pH registrado foi mantido.", "5.82"},
        {"pH 10.52 23.1C", "Leitura de pH ilegível (pH 10.52 23.1C)! O pH registrado foi mantido.", "5.82"},
        // Letters inside the field, even where they would make a number, and a field of blanks.
        {"pH 5e-1 23.1C", "Leitura de pH ilegível (pH 5e-1 23.1C)! O pH registrado foi mantido.", "5.82"},
        {"pH 1e30 23.1C", "Leitura de pH ilegível (pH 1e30 23.1C)! O pH registrado foi mantido.", "5.82"},
        {"pH      23.1C", "Leitura de pH ilegível (pH      23.1C)! O pH registrado foi mantido.", "5.82"},
        {"pH 9999 23.1C", "Leitura de pH inválida (pH 9999 23.1C)! O pH deve estar entre 0 e 14. Nada foi gravado.", "5.82"},
        {"pH -1.5 23.1C", "Leitura de pH inválida (pH -1.5 23.1C)! O pH deve estar entre 0 e 14. Nada foi gravado.", "5.82"},
        {"pH 0.00 23.1C", "", "0.00"},  // a legible 0 is a reading
        {"pH 1400 23.1C", "", "14.00"},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        barcode(d, QStringLiteral("R0000000000001A1"));
        for (const auto &c : casos) {
            SCOPED_TRACE(c.leitura);
            if (*c.mensagem) {
                script.modal(QStringLiteral("F_MensagemPadrao"), [&c](QDialog *dlg) {
                    auto *m = static_cast<TF_MensagemPadrao *>(dlg);
                    EXPECT_EQ(m->lblMsg->text(), QString::fromUtf8(c.mensagem));
                    EXPECT_EQ(m->lblMsg->font().pointSize(), 27);
                    EXPECT_TRUE(m->DisparaSomErro);
                    return int(ui::mrOk);
                });
            }
            leituraPH(d, QString::fromLatin1(c.leitura));
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(phNoServidor(1, 1), QString::fromLatin1(c.noServidor));
            EXPECT_EQ(d.Q_Historico_Abertura_Camara_Item.state(), db::DataSetState::Browse);
        }

        // A reading sent while the refusal is on the screen is recorded once it is closed.
        script.modal(QStringLiteral("F_MensagemPadrao"), [&](QDialog *) {
            leituraPH(d, QStringLiteral("pH 6.10 23.1C"));
            EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("14.00"));
            return int(ui::mrOk);
        });
        leituraPH(d, QStringLiteral("pH 1e30 23.1C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("6.10"));
        EXPECT_EQ(atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")), QStringLiteral("NE"));

        // Typed by hand, an impossible pH is refused the same way.
        script.modal(QStringLiteral("F_MensagemPadrao"), [](QDialog *dlg) {
            EXPECT_EQ(static_cast<TF_MensagemPadrao *>(dlg)->lblMsg->text(),
                      QStringLiteral("Valor de pH inválido (15,00)! O pH deve estar entre 0 e 14. Nada foi gravado."));
            return int(ui::mrOk);
        });
        d.Q_Historico_Abertura_Camara_Item.edit();
        d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("VALOR_PH")).setAsFloat(15);
        EXPECT_THROW(d.Q_Historico_Abertura_Camara_Item.post(), core::EAbort);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("6.10"));
        EXPECT_DOUBLE_EQ(d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("VALOR_PH")).asFloat(), 6.10);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A pH typed in the grid is saved and classified on Enter, in both ways of working: down the list
// (the next row's pH cell follows) and one carcass at a time (after its barcode).
TEST_F(DigitacaoPHDetalheTest, PHDigitadoEEnterGravaEClassificaNaHora)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    for (int coletor : {0, 1}) {
        SCOPED_TRACE(coletor);
        server.execSuper(QStringLiteral("UPDATE norva_pec.parametros SET digita_ph_coletor = %1").arg(coletor));
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = NULL"));
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            ui::DBGrid *grade = d.cxGrid1DBTableView1;
            const int colunaPH = grade->gridModel()->columnOfField(QStringLiteral("VALOR_PH"));
            ASSERT_NO_FATAL_FAILURE(digitaPHNaCelula(d, QStringLiteral("R0000000000001B1"), QStringLiteral("6,31")));
            const int linha = d.Q_Historico_Abertura_Camara_Item.recNo() - 1;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(phNoServidor(1, 2), QStringLiteral("6.31"));
            EXPECT_EQ(noServidor(QStringLiteral("SELECT resultado_classificacao FROM norva_pec.historico_abertura_camara_item"
                                                " WHERE id_registro_abate = 1 AND banda = 2")),
                      QStringLiteral("NE"));
            db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
            EXPECT_EQ(itens.valueAt(linha, itens.fieldByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).index()).toString(),
                      QStringLiteral("NE"));
            EXPECT_EQ(itens.state(), db::DataSetState::Browse);
            if (coletor == 0) {
                EXPECT_EQ(grade->currentIndex().row(), linha + 1);
                EXPECT_EQ(grade->currentIndex().column(), colunaPH);
            }
        });
        lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

// On a keyboard station the numeric keypad's decimal key types the workstation's separator into the
// pH cell, whether the cell was opened before or by the first key typed on the grid.
TEST_F(DigitacaoPHDetalheTest, TeclaDecimalDoTecladoNumericoDigitaOSeparadorNoPH)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    server.execSuper(QStringLiteral("UPDATE norva_pec.parametros SET digita_ph_coletor = 1"));
    const struct
    {
        bool abertaAntes;
        const char *codigo;
        int registro, banda;
    } casos[] = {{true, "R0000000000001A1", 1, 1}, {false, "R0000000000002B1", 2, 2}};
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ui::DBGrid *grade = d.cxGrid1DBTableView1;
        const int colunaPH = grade->gridModel()->columnOfField(QStringLiteral("VALOR_PH"));
        for (const auto &c : casos) {
            SCOPED_TRACE(c.codigo);
            barcode(d, QString::fromLatin1(c.codigo));
            QApplication::setActiveWindow(&d);
            grade->setFocus();
            grade->setCurrentIndex(grade->gridModel()->index(d.Q_Historico_Abertura_Camara_Item.recNo() - 1, colunaPH));
            if (c.abertaAntes)
                grade->edit(grade->currentIndex());
            QWidget *alvo = QApplication::focusWidget();
            QTest::keyClick(alvo, Qt::Key_5, Qt::KeypadModifier);
            alvo = QApplication::focusWidget();
            ASSERT_TRUE(alvo && alvo != grade && grade->isAncestorOf(alvo)) << "no editor on the pH cell";
            QTest::sendKeyEvent(QTest::KeyAction::Click, alvo, Qt::Key_Period, QStringLiteral("."), Qt::KeypadModifier);
            QTest::keyClick(alvo, Qt::Key_8, Qt::KeypadModifier);
            QTest::keyClick(alvo, Qt::Key_1, Qt::KeypadModifier);
            EXPECT_EQ(qobject_cast<QLineEdit *>(alvo)->text().toStdString(), "5,81");
            QTest::keyClick(alvo, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(phNoServidor(c.registro, c.banda).toStdString(), "5.81");
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A pH typed that cannot be one is refused in one message, with the value in the workstation's
// format and never longer than a pH can be, or with what the cell takes when it is no number at all;
// nothing is written and the half keeps its pH.
TEST_F(DigitacaoPHDetalheTest, PHDigitadoInvalidoRecusadoNumaMensagemLegivel)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    server.execSuper(QStringLiteral("UPDATE norva_pec.parametros SET digita_ph_coletor = 1"));
    const QString aceito = QStringLiteral(
        "Valor de pH inválido (%1)! Digite o pH como número entre 0 e 14, com vírgula nos decimais (exemplo: 5,80). Nada foi gravado.");
    const QString foraDaFaixa = QStringLiteral("Valor de pH inválido (%1)! O pH deve estar entre 0 e 14. Nada foi gravado.");
    const struct
    {
        const char *digitado;
        QString mensagem;
    } casos[] = {
        {"14,01", foraDaFaixa.arg(QStringLiteral("14,01"))},
        {"-1", foraDaFaixa.arg(QStringLiteral("-1,00"))},
        {"1e30", foraDaFaixa.arg(QStringLiteral("1,00E+30"))},
        {"abc", aceito.arg(QStringLiteral("abc"))},
        {"5,8x", aceito.arg(QStringLiteral("5,8x"))},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        for (const auto &c : casos) {
            SCOPED_TRACE(c.digitado);
            ASSERT_NO_FATAL_FAILURE(digitaPHNaCelula(d, QStringLiteral("R0000000000001A1"), QString::fromLatin1(c.digitado)));
            mensagemPadrao(script, c.mensagem);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
            erros.clear();
            EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("-"));
            EXPECT_TRUE(d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("VALOR_PH")).isNull());
            EXPECT_EQ(d.Q_Historico_Abertura_Camara_Item.state(), db::DataSetState::Browse);
        }
    });
}

// A pH typed into its cell and then saved (B_Grava) or left (B_Sair) with the cell still open is
// written and classified like one ended with Enter: the buttons never take the focus from the cell.
// The first pH of the opening stamps its collection times, written with it, so leaving asks nothing.
TEST_F(DigitacaoPHDetalheTest, PHAindaNaCelulaEGravadoAoGravarOuSair)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    for (const char *botao : {"B_Grava", "B_Sair"}) {
        SCOPED_TRACE(botao);
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = NULL;"
                                        "UPDATE norva_pec.historico_abertura_camara SET data_inicio_coleta = NULL, data_fim_coleta = NULL"));
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            ASSERT_NO_FATAL_FAILURE(digitaPHNaCelula(d, QStringLiteral("R0000000000002B1"), QStringLiteral("6,12")));
            QTest::mouseClick(d.findChild<QToolButton *>(QLatin1String(botao)), Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phNoServidor(2, 2), QStringLiteral("6.12"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT resultado_classificacao FROM norva_pec.historico_abertura_camara_item"
                                            " WHERE id_registro_abate = 2 AND banda = 2")),
                  QStringLiteral("NE"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara"
                                            " WHERE data_inicio_coleta IS NOT NULL AND data_fim_coleta IS NOT NULL")),
                  QStringLiteral("1"));
        lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

// With a serial pH meter the pH column takes neither typing nor the cursor, and painting the grid
// (ticking and unticking the row) does not undo that; the status column stays locked until B_Edit.
// On a station that types its pH, the tick alone locks the row's pH.
TEST_F(DigitacaoPHDetalheTest, ColunasPHEStatusTravadasMesmoDepoisDePintar)
{
    criarPortas(2);
    server.execSuper(estacao(QStringLiteral("S"), QStringLiteral("COM1"), 1, QStringLiteral("COM2"), 0));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ui::DBGrid *grade = d.cxGrid1DBTableView1;
        ui::QueryModel *modelo = grade->gridModel();
        const int colunaPH = modelo->columnOfField(QStringLiteral("VALOR_PH"));
        const int colunaStatus = modelo->columnOfField(QStringLiteral("RESULTADO_CLASSIFICACAO"));
        const int colunaTick = modelo->columnOfField(QStringLiteral("SELECIONADO"));
        const auto editavel = [&](int coluna) { return bool(modelo->flags(modelo->index(0, coluna)) & Qt::ItemIsEditable); };
        const auto focavel = [&](int coluna) {
            grade->setCurrentIndex(modelo->index(0, colunaTick));
            grade->setCurrentIndex(modelo->index(0, coluna));
            return grade->currentIndex().column() == coluna;
        };
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        for (int tick : {0, 1, 0}) {
            SCOPED_TRACE(tick);
            itens.first();
            itens.edit();
            itens.fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(tick);
            itens.post();
            d.grab();  // paints every visible cell, the current row's rule included
            EXPECT_FALSE(editavel(colunaPH));
            EXPECT_FALSE(focavel(colunaPH));
            EXPECT_FALSE(editavel(colunaStatus));
            EXPECT_FALSE(focavel(colunaStatus));
        }
        d.B_Edit->click();
        EXPECT_TRUE(editavel(colunaStatus));
        EXPECT_TRUE(focavel(colunaStatus));
        d.B_Edit->click();
        EXPECT_FALSE(focavel(colunaStatus));

        // The same screen with the pH typed: the tick locks the row's pH, unticking frees it again.
        d.PermitirDigitarPH(true);
        for (int tick : {1, 0}) {
            itens.edit();
            itens.fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(tick);
            itens.post();
            d.grab();
            EXPECT_EQ(editavel(colunaPH), tick == 0) << tick;
            EXPECT_TRUE(focavel(colunaPH));
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Space on a half's tick box ticks it as a click does, and the tick locks the half's typed pH; on
// "Conferir" it is written at once to both halves, and refused for a carcass already quartered.
TEST_F(DigitacaoPHDetalheTest, EspacoMarcaAMeiaComAsRegrasDoClique)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const QString conferir = QStringLiteral(
        "SELECT string_agg(COALESCE(conferir_pesagem::text, '-'), '' ORDER BY id_registro_abate, banda)"
        "  FROM norva_pec.historico_abertura_camara_item");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ui::DBGrid *grade = d.cxGrid1DBTableView1;
        ui::QueryModel *modelo = grade->gridModel();
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        ASSERT_EQ(itens.recordCount(), 6);
        ASSERT_FALSE(grade->isColumnHidden(modelo->columnOfField(QStringLiteral("CONFERIR_PESAGEM"))));
        const auto ticks = [&] {
            QString t;
            for (int linha = 0; linha < itens.recordCount(); ++linha)
                t += itens.valueAt(linha, itens.fieldByName(QStringLiteral("SELECIONADO")).index()).toString();
            return t;
        };
        const int colunaPH = modelo->columnOfField(QStringLiteral("VALOR_PH"));
        QApplication::setActiveWindow(&d);
        grade->setFocus();
        grade->setCurrentIndex(modelo->index(0, modelo->columnOfField(QStringLiteral("SELECIONADO"))));
        const struct
        {
            const char *passo;
            std::vector<Qt::Key> teclas;  // Space last
            int linha;                    // the current row afterwards
            const char *ticks;
            const char *conferir;         // on the server
            const char *aviso;            // the warning shown, or none
        } casos[] = {
            {"marca a meia", {Qt::Key_Space}, 0, "100000", "------", nullptr},
            {"marca a outra banda", {Qt::Key_Down, Qt::Key_Space}, 1, "110000", "------", nullptr},
            {"desmarca", {Qt::Key_Space}, 1, "100000", "------", nullptr},
            {"conferir de carcaça quarteada", {Qt::Key_Down, Qt::Key_End, Qt::Key_Space}, 2, "100000", "------",
             "Operação não permitida! Carcaça já foi quarteada ou conferida a pesagem!"},
            {"conferir", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Space}, 0, "100000", "11----", nullptr},
        };
        for (const auto &c : casos) {
            SCOPED_TRACE(c.passo);
            if (c.aviso)
                script.message(QString::fromUtf8(c.aviso));
            for (Qt::Key tecla : c.teclas)
                QTest::keyClick(grade, tecla);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(grade->currentIndex().row(), c.linha);
            EXPECT_EQ(itens.recNo() - 1, c.linha);
            EXPECT_EQ(ticks(), QString::fromLatin1(c.ticks));
            EXPECT_EQ(noServidor(conferir), QString::fromLatin1(c.conferir));
            // The tick locks the pH of its half once the row is painted.
            d.grab();
            EXPECT_EQ(bool(modelo->flags(modelo->index(c.linha, colunaPH)) & Qt::ItemIsEditable), c.ticks[c.linha] == '0');
        }
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// On a station that types its pH, keys typed on a half's pH cell, after the half is ticked with the
// mouse and its cell clicked, reach that half only: a ticked half's cell takes no text (and the grid
// does not jump to another half whose pH begins with the key typed), an unticked one takes the pH.
TEST_F(DigitacaoPHDetalheTest, TeclasNaCelulaDoPHNuncaVaoParaOutraMeia)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const struct
    {
        bool marcada;
        const char *noServidor;  // the pH of half 1/2 afterwards
    } casos[] = {{true, "6.20"}, {false, "5.90"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.marcada);
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            // The opening's items are made when the detail opens.
            server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = CASE"
                                            " WHEN id_registro_abate = 1 AND banda = 2 THEN 6.20"
                                            " WHEN id_registro_abate = 2 AND banda = 2 THEN 5.54 END"));
            d.RelerItensDoServidor();
            ui::DBGrid *grade = d.cxGrid1DBTableView1;
            ui::QueryModel *modelo = grade->gridModel();
            db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
            ASSERT_TRUE(itens.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(1), core::Variant(2)}));
            const int linha = itens.recNo() - 1;
            QApplication::setActiveWindow(&d);
            grade->setFocus();
            // Each action as the inspector makes it, the screen painted before the next.
            const auto pinta = [&d] {
                d.grab();
                QCoreApplication::processEvents();
            };
            if (c.marcada) {
                const QRect tick = grade->visualRect(modelo->index(linha, modelo->columnOfField(QStringLiteral("SELECIONADO"))));
                const int margem = grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1;
                const int indicador = grade->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grade);
                QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, QPoint(tick.left() + margem + indicador / 2, tick.center().y()));
                ASSERT_EQ(atual(d, QStringLiteral("SELECIONADO")), QStringLiteral("1"));
                pinta();
            }
            const QModelIndex celula = modelo->index(linha, modelo->columnOfField(QStringLiteral("VALOR_PH")));
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
            pinta();
            ASSERT_EQ(grade->currentIndex(), celula);
            for (QChar tecla : QStringLiteral("5,9")) {
                QTest::keyClick(QApplication::focusWidget(), tecla.toLatin1());
                pinta();
                EXPECT_EQ(itens.recNo() - 1, linha) << "after " << tecla.toLatin1();
                EXPECT_EQ(grade->currentIndex().row(), linha) << "after " << tecla.toLatin1();
                // An editor, when there is one, is the cell's own.
                QWidget *foco = QApplication::focusWidget();
                const bool editor = foco && foco != grade && grade->isAncestorOf(foco);
                EXPECT_EQ(editor, !c.marcada) << "after " << tecla.toLatin1();
                if (editor) {
                    EXPECT_TRUE(grade->visualRect(celula).contains(foco->geometry().center())) << "after " << tecla.toLatin1();
                }
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(phNoServidor(1, 2), QString::fromLatin1(c.noServidor));
            EXPECT_EQ(phNoServidor(2, 2), QStringLiteral("5.54"));
            EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara_item WHERE valor_ph IS NOT NULL")),
                      QStringLiteral("2"));
        });
        EXPECT_EQ(script.pending(), 0);
        lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    }
}

// An opening whose chamber holds no half (its carcasses were moved to another chamber after the
// opening was made) opens empty, with and without the live chamber view: nothing is raised, and a
// scan there is told it is not in this chamber.
TEST_F(DigitacaoPHDetalheTest, AberturaSemMeiasAbreVazia)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    for (int painel : {0, 1}) {
        SCOPED_TRACE(painel);
        server.execSuper(QStringLiteral("UPDATE norva.config_norva SET mostra_painel_camara = %1").arg(painel));
        DialogScript script;
        abreDetalhe(
            script,
            [&](TF_DigitacaoPHDetalhe &d) {
                EXPECT_TRUE(d.Q_Historico_Abertura_Camara_Item.active());
                EXPECT_TRUE(d.Q_Historico_Abertura_Camara_Item.isEmpty());
                EXPECT_EQ(d.cxGrid1DBTableView1->model()->rowCount(), 0);
                EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
                mensagemPadrao(script, QStringLiteral("Registro Abate não localizado para Câmara e Data Abate selecionado!!!"));
                barcode(d, QStringLiteral("R0000000000001A1"));
                EXPECT_EQ(script.pending(), 0);
            },
            [&] {
                server.execSuper(QStringLiteral("UPDATE norva_pec.registro_abate SET id_endereco_almoxarifado = NULL"));
                server.execSuper(QStringLiteral("DELETE FROM norva_pec.historico_abertura_camara_item"));
            });
        EXPECT_EQ(script.pending(), 0);
        lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
        erros.clear();
        server.execSuper(QStringLiteral("UPDATE norva_pec.registro_abate SET id_endereco_almoxarifado = 11"));
    }
}

// The tick-all buttons change every row and leave the cursor on the inspector's row.
TEST_F(DigitacaoPHDetalheTest, MarcarTodosMantemALinhaAtual)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        const auto ticks = [&] {
            QString t;
            for (int linha = 0; linha < itens.recordCount(); ++linha)
                t += itens.valueAt(linha, itens.fieldByName(QStringLiteral("SELECIONADO")).index()).toString();
            return t;
        };
        barcode(d, QStringLiteral("R0000000000002A1"));
        itens.edit();
        itens.fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
        itens.post();
        const struct
        {
            QPushButton *botao;
            const char *ticks;
        } passos[] = {{d.btnInverterTodos, "110111"}, {d.btnMarcarTodos, "111111"}, {d.btnDesmarcarTodos, "000000"}};
        for (const auto &p : passos) {
            SCOPED_TRACE(p.botao->objectName().toStdString());
            p.botao->click();
            EXPECT_EQ(ticks(), QString::fromLatin1(p.ticks));
            EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QStringLiteral(" 01- 0002-1"));
            EXPECT_EQ(d.cxGrid1DBTableView1->currentIndex().row(), itens.recNo() - 1);
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// "Sair" with "Cancelar" on the closing question keeps the screen open with its readers working:
// what the close closed is open again, lights green, and the next scan and reading are recorded.
TEST_F(DigitacaoPHDetalheTest, CancelarAoFecharReabreOsLeitores)
{
    criarPortas(2);
    server.execSuper(estacao(QStringLiteral("S"), QStringLiteral("COM1"), 1, QStringLiteral("COM2"), 0));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_TRUE(d.ComPortLeitor->isConnected());
        ASSERT_TRUE(d.ComPortLeitorPH->isConnected());
        lista->MainTable.fieldByName(QStringLiteral("SEQUENCIA_ABERTURA")).setAsInteger(7);
        script.message(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrCancel);
        d.B_Sair->click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.ComPortLeitor->isConnected());
        EXPECT_TRUE(d.ComPortLeitorPH->isConnected());
        EXPECT_EQ(d.ComLed3->toolTip(), QStringLiteral("Ativo"));
        EXPECT_EQ(d.ComLedPH->toolTip(), QStringLiteral("Ativo"));

        sim::BarcodeSimulator leitor;
        sim::PhMeterSimulator medidor;
        QObject::connect(&leitor, &sim::BarcodeSimulator::transmit, ptys[0].get(), &sim::PtyDevice::write);
        QObject::connect(&medidor, &sim::PhMeterSimulator::transmit, ptys[1].get(), &sim::PtyDevice::write);
        leitor.sendCode(sim::BarcodeSimulator::carcassCode(3, u'B', 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return atual(d, QStringLiteral("LOTE_SEQ_BANDA")) == QLatin1String(" 01- 0003-2"); }));
        medidor.sendReading(5.71);
        EXPECT_TRUE(QTest::qWaitFor([&] { return phNoServidor(3, 2) == QLatin1String("5.71"); }));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A pH meter pulled out mid-packet: the light turns red, the inspector is warned once, nothing is
// left polling the dead line, and when the meter is plugged in again its readings are recorded.
TEST_F(DigitacaoPHDetalheTest, MedidorDesconectadoApagaALuzAvisaUmaVezEVolta)
{
    criarPortas(2);
    server.execSuper(estacao(QStringLiteral("S"), QStringLiteral("COM1"), 1, QStringLiteral("COM2"), 0));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_TRUE(d.ComPortLeitorPH->isConnected());
        d.ComPortLeitorPH->setReconnectInterval(20);
        barcode(d, QStringLiteral("R0000000000001A1"));
        QSignalSpy falhas(d.ComPortLeitorPH, &serial::SerialPort::errorOccurred);
        script.message(QStringLiteral("Porta de Comunicação parametrizada \"COM2\" não existe ou está indisponível."), ui::IDOK,
                       QStringLiteral(".:: Advertência ::."));
        ptys[1]->write("pH 5.");
        ptys[1]->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.pending() == 0; }));
        EXPECT_EQ(d.ComLedPH->toolTip(), QStringLiteral("Inativo"));
        EXPECT_FALSE(d.ComPortLeitorPH->isConnected());
        EXPECT_EQ(d.ComLed3->toolTip(), QStringLiteral("Ativo"));
        // A line still polled would fail on every turn of the event loop (and warn again).
        for (int volta = 0; volta < 200; ++volta)
            QCoreApplication::processEvents();
        EXPECT_EQ(falhas.count(), 1);

        ASSERT_TRUE(ptys[1]->open());
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        mapa.setValue(QStringLiteral("Portas/COM2"), ptys[1]->slavePath());
        mapa.sync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.ComPortLeitorPH->isConnected(); }));
        EXPECT_EQ(d.ComLedPH->toolTip(), QStringLiteral("Ativo"));
        sim::PhMeterSimulator medidor;
        QObject::connect(&medidor, &sim::PhMeterSimulator::transmit, ptys[1].get(), &sim::PtyDevice::write);
        medidor.sendReading(5.64);
        EXPECT_TRUE(QTest::qWaitFor([&] { return phNoServidor(1, 1) == QLatin1String("5.64"); }));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A server error while an item is written reaches the error handler, and the cached item keeps
// the value it was given.
TEST_F(DigitacaoPHDetalheTest, ErroDoServidorAoGravarItemChegaAoTratadorEItemGuardaValores)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    server.execSuper(QStringLiteral(
        "CREATE FUNCTION norva_pec.tst_recusa() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'item bloqueado para teste'; END $$;"
        "CREATE TRIGGER tst_recusa BEFORE UPDATE ON norva_pec.historico_abertura_camara_item"
        " FOR EACH ROW EXECUTE FUNCTION norva_pec.tst_recusa();"));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        barcode(d, QStringLiteral("R0000000000001A1"));
        leituraPH(d, QStringLiteral("pH 5.71 22.0C"));
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.first().contains(QStringLiteral("item bloqueado para teste"))) << erros.first().toStdString();
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QStringLiteral(" 01- 0001-1"));
        EXPECT_DOUBLE_EQ(itens.fieldByName(QStringLiteral("VALOR_PH")).asFloat(), 5.71);
        EXPECT_TRUE(itens.updatesPending());
    });
    EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("-"));
}

// A reader port that cannot be opened is reported and the screen goes on, typing pH in the grid.
TEST_F(DigitacaoPHDetalheTest, PortaQueNaoAbreEAvisadaETelaSegue)
{
    server.execSuper(estacao(QStringLiteral("S"), QStringLiteral("COM7"), 1, QStringLiteral("COM8"), 0));
    DialogScript script;
    const auto avisos = [&] {
        script.message(QStringLiteral("Leitor Serial parametrizado \"COM7\" não existe ou está indisponível."), ui::IDOK,
                       QStringLiteral(".:: Advertência ::."));
        script.message(QStringLiteral("Porta de Comunicação parametrizada \"COM8\" não existe ou está indisponível."),
                       ui::IDOK, QStringLiteral(".:: Advertência ::."));
    };
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        EXPECT_FALSE(d.ComPortLeitor->isConnected());
        EXPECT_FALSE(d.ComPortLeitorPH->isConnected());
        EXPECT_EQ(d.Q_Historico_Abertura_Camara_Item.recordCount(), 6);
        EXPECT_FALSE(d.pnlCodigoBarra->isVisible());
        EXPECT_EQ(d.ComLed3->toolTip(), QStringLiteral("Inativo"));
    }, avisos);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Barcode and pH through pseudo-terminals: the pH is stored, the collection times stamped, and the
// reloaded row shows the server's classification (6.31 is above the European limit).
TEST_F(DigitacaoPHDetalheTest, CodigoEPHPorPseudoTerminaisGravamEClassificam)
{
    criarPortas(2);
    server.execSuper(estacao(QStringLiteral("S"), QStringLiteral("COM1"), 1, QStringLiteral("COM2"), 0));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_TRUE(d.ComPortLeitor->isConnected());
        ASSERT_TRUE(d.ComPortLeitorPH->isConnected());
        EXPECT_EQ(d.ComLed3->toolTip(), QStringLiteral("Ativo"));
        sim::BarcodeSimulator leitor;
        sim::PhMeterSimulator medidor;
        QObject::connect(&leitor, &sim::BarcodeSimulator::transmit, ptys[0].get(), &sim::PtyDevice::write);
        QObject::connect(&medidor, &sim::PhMeterSimulator::transmit, ptys[1].get(), &sim::PtyDevice::write);
        db::Query &abertura = lista->MainTable;

        leitor.sendCode(sim::BarcodeSimulator::carcassCode(2, u'B', 3));
        EXPECT_TRUE(QTest::qWaitFor([&] { return atual(d, QStringLiteral("LOTE_SEQ_BANDA")) == QLatin1String(" 01- 0002-2"); }));
        medidor.sendReading(6.31);
        EXPECT_TRUE(QTest::qWaitFor([&] { return phNoServidor(2, 2) == QLatin1String("6.31"); }));
        EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QStringLiteral(" 01- 0002-2"));
        EXPECT_EQ(atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")), QStringLiteral("NE"));
        EXPECT_EQ(atual(d, QStringLiteral("SIGLA_DESTINO")), QStringLiteral("MI"));
        const auto inicio = abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).value();
        ASSERT_FALSE(inicio.isNullOrEmpty());
        EXPECT_DOUBLE_EQ(abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).asFloat(), inicio.toDouble());

        // A second half moves only the end, on the server too (saved with its pH).
        const QString agora = noServidor(QStringLiteral("SELECT localtimestamp(0)::text"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return noServidor(QStringLiteral("SELECT (localtimestamp(0) > '%1')::text").arg(agora)) == QLatin1String("true"); },
            3000));
        leitor.sendCode(sim::BarcodeSimulator::carcassCode(1, u'1', 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return atual(d, QStringLiteral("LOTE_SEQ_BANDA")) == QLatin1String(" 01- 0001-1"); }));
        medidor.sendReading(5.55);
        EXPECT_TRUE(QTest::qWaitFor([&] { return phNoServidor(1, 1) == QLatin1String("5.55"); }));
        EXPECT_EQ(atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")), QStringLiteral("EX"));
        EXPECT_DOUBLE_EQ(abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).asFloat(), inicio.toDouble());
        EXPECT_GT(abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).asFloat(), inicio.toDouble());
        EXPECT_EQ(noServidor(QStringLiteral("SELECT (data_inicio_coleta < data_fim_coleta)::text FROM norva_pec.historico_abertura_camara")),
                  QStringLiteral("true"));
        // A picture of the screen for a look by eye, when asked for.
        if (qEnvironmentVariableIsSet("NORVA_FOTO_PH"))
            d.grab().save(qEnvironmentVariable("NORVA_FOTO_PH"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// After a reading the screen reads again only the items written since its last load; what it shows
// is what a reopen shows, with changes of another station to items and to the rows read with them. A
// change that moves rows, or an item removed, makes it reopen (its rows are then new records).
TEST_F(DigitacaoPHDetalheTest, ItensRelidosAposLeituraSaoOsDeUmaReabertura)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const struct
    {
        const char *outraEstacao;  // run on another connection before the reading
        const char *codigo;
        const char *leitura;
        bool soAlterados;  // the rows kept their records: only the written ones were read
    } casos[] = {
        {"", "R0000000000001A1", "pH 5.62 23.1C", false},
        {"UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = 6.40 WHERE id_registro_abate = 3 AND banda = 2;"
         "UPDATE norva_pec.registro_abate SET procedencia_final = 1 WHERE id_registro_abate = 2;"
         "UPDATE norva_pec.dia SET numero_dia = '512000099' WHERE id_dia = 1",
         "R0000000000001B1", "pH 6.31 23.1C", true},
        {"UPDATE norva_pec.destino_abate SET sigla = 'EU' WHERE id_destino_abate = 2", "R0000000000002B1", "pH 5.70 23.1C",
         true},
        {"UPDATE norva_pec.registro_abate SET sequencia_abate = 9 WHERE id_registro_abate = 1", "R0000000000003B1",
         "pH 5.80 23.1C", false},
        {"DELETE FROM norva_pec.historico_abertura_camara_item WHERE id_registro_abate = 2 AND banda = 2",
         "R0000000000001A1", "pH 5.90 23.1C", false},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        for (const auto &c : casos) {
            SCOPED_TRACE(c.codigo);
            if (*c.outraEstacao)
                server.execSuper(QString::fromLatin1(c.outraEstacao));
            barcode(d, QString::fromLatin1(c.codigo));
            const db::Bookmark lida = itens.bookmark();
            leituraPH(d, QString::fromLatin1(c.leitura));
            EXPECT_EQ(itens.bookmarkValid(lida), c.soAlterados);
            EXPECT_EQ(atual(d, QStringLiteral("ID_REGISTRO_ABATE")).toInt(), QString::fromLatin1(c.codigo).mid(1, 13).toInt());

            db::Query reaberta;
            reaberta.setSql(itens.sql());
            reaberta.paramByName(QStringLiteral("id_historico_abertura_camara"))
                .setValue(itens.paramByName(QStringLiteral("id_historico_abertura_camara")).value());
            reaberta.open();
            ASSERT_EQ(itens.recordCount(), reaberta.recordCount());
            for (int row = 0; row < itens.recordCount(); ++row)
                for (db::Field *f : itens.fields()) {
                    const core::Variant mostrado = itens.valueAt(row, f->index());
                    const core::Variant relido = reaberta.valueAt(row, reaberta.fieldByName(f->fieldName()).index());
                    EXPECT_TRUE(mostrado == relido) << "row " << row << " " << f->fieldName().toStdString() << ": "
                                                    << mostrado.toString().toStdString() << " shown, "
                                                    << relido.toString().toStdString() << " on the server";
                }
        }
    });
    EXPECT_EQ(phNoServidor(3, 2), QStringLiteral("5.80"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Disqualifications: a motive added to the current half disqualifies it; removed, the server gives
// the half its status back. With two halves ticked the motive goes to each of them.
TEST_F(DigitacaoPHDetalheTest, DesclassificacoesIncluidasEExcluidas)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    auto escolhe = [](const QString &motivo) {
        return [motivo](QDialog *d) {
            auto *p = static_cast<TF_PesquisaMultiplaSelecao *>(d);
            EXPECT_FALSE(p->QueryConsulta.locate(QStringLiteral("Motivo"), core::Variant(QStringLiteral("PHA"))));
            EXPECT_TRUE(p->QueryConsulta.locate(QStringLiteral("Motivo"), core::Variant(motivo)));
            p->QueryConsulta.edit();
            p->QueryConsulta.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            p->QueryConsulta.post();
            return int(ui::mrOk);
        };
    };
    const QString anomalias = QStringLiteral(
        "SELECT COALESCE(string_agg(id_registro_abate || banda || motivo_desclassificacao || ponto_controle,"
        " ',' ORDER BY id_registro_abate, banda, motivo_desclassificacao), '-') FROM norva_pec.historico_anomalia");
    const QString status = QStringLiteral(
        "SELECT string_agg(resultado_classificacao, '' ORDER BY id_registro_abate, banda)"
        "  FROM norva_pec.historico_abertura_camara_item");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        barcode(d, QStringLiteral("R0000000000001B1"));
        script.modal(QStringLiteral("F_PesquisaMultiplaSelecao"), escolhe(QStringLiteral("HEM")));
        d.btnAdicionaAnomaliaClick();
        EXPECT_EQ(noServidor(anomalias), QStringLiteral("1BHEMCAM"));
        EXPECT_EQ(noServidor(status), QStringLiteral("EXNEEXEXEXEX"));
        EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QStringLiteral(" 01- 0001-2"));
        EXPECT_EQ(atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")), QStringLiteral("NE"));
        ASSERT_EQ(d.Q_HistoricoAnomalia.recordCount(), 1);
        EXPECT_EQ(d.grdAnomalias->gridModel()->cellText(0, 0), QStringLiteral("CÂMARA"));

        // The same motive is not offered again for that half.
        script.modal(QStringLiteral("F_PesquisaMultiplaSelecao"), [](QDialog *dlg) {
            auto *p = static_cast<TF_PesquisaMultiplaSelecao *>(dlg);
            EXPECT_FALSE(p->QueryConsulta.locate(QStringLiteral("Motivo"), core::Variant(QStringLiteral("HEM"))));
            return int(ui::mrCancel);
        });
        d.btnAdicionaAnomaliaClick();

        // Another station adds the reason chosen here at the same moment (after this one read the half's
        // reasons, before it writes): it is written once, and this station says so and shows the one
        // the server holds.
        const auto antesDeGravar = d.Q_HistoricoAnomalia.beforePost;
        d.Q_HistoricoAnomalia.beforePost = [&](db::Query &q) {
            server.execSuper(QStringLiteral("INSERT INTO norva_pec.historico_anomalia (id_registro_abate, motivo_desclassificacao,"
                                            " resultado_classificacao, ponto_controle, banda, manual) VALUES (1, 'CONT', 'NE', 'PH', 'B', 1)"));
            antesDeGravar(q);
        };
        script.modal(QStringLiteral("F_PesquisaMultiplaSelecao"), escolhe(QStringLiteral("CONT")));
        script.message(QStringLiteral("historico_anomalia_manual_motivo"));
        d.btnAdicionaAnomaliaClick();
        d.Q_HistoricoAnomalia.beforePost = antesDeGravar;
        EXPECT_EQ(noServidor(anomalias), QStringLiteral("1BCONTPH,1BHEMCAM"));
        ASSERT_EQ(d.Q_HistoricoAnomalia.recordCount(), 2);
        EXPECT_FALSE(d.Q_HistoricoAnomalia.updatesPending());
        server.execSuper(QStringLiteral("DELETE FROM norva_pec.historico_anomalia WHERE motivo_desclassificacao = 'CONT'"));
        d.ReabrirAnomalias(core::Variant(1), QStringLiteral("B"));

        d.btnExcluiAnomaliaClick();
        EXPECT_EQ(noServidor(anomalias), QStringLiteral("-"));
        EXPECT_EQ(noServidor(status), QStringLiteral("EXEXEXEXEXEX"));
        EXPECT_EQ(atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")), QStringLiteral("EX"));
        EXPECT_TRUE(d.Q_HistoricoAnomalia.isEmpty());

        // Two halves ticked: after the question each of them gets the motive.
        d.btnDesmarcarTodosClick();
        for (const char *codigo : {"R0000000000001A1", "R0000000000002B1"}) {
            barcode(d, QString::fromLatin1(codigo));
            d.Q_Historico_Abertura_Camara_Item.edit();
            d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
            d.Q_Historico_Abertura_Camara_Item.post();
        }
        script.modal(QStringLiteral("F_PesquisaMultiplaSelecao"), escolhe(QStringLiteral("CONT")));
        script.message(QStringLiteral("Deseja inserir esta Anomalia para todos os resgistros selecionados ?"), ui::mrYes);
        d.btnAdicionaAnomaliaClick();
        EXPECT_EQ(noServidor(anomalias), QStringLiteral("1ACONTCAM,2BCONTCAM"));
        EXPECT_EQ(noServidor(status), QStringLiteral("NEEXEXNEEXEX"));
        EXPECT_FALSE(d.Gauge1->isVisible());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// "Conferir" ticked on half A reaches half B on the server at once; B's next pH post writes its pH
// and leaves that flag alone. After "Selecionar Todos", the next post writes only its own half: the
// flags and the pH that another station recorded meanwhile on other carcasses stay.
TEST_F(DigitacaoPHDetalheTest, GravacaoDeItemEscreveSoOQueMudou)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const QString conferir = QStringLiteral(
        "SELECT string_agg(COALESCE(conferir_pesagem::text, '-'), '' ORDER BY id_registro_abate, banda)"
        "  FROM norva_pec.historico_abertura_camara_item");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        barcode(d, QStringLiteral("R0000000000001A1"));
        itens.edit();
        itens.fieldByName(QStringLiteral("CONFERIR_PESAGEM")).setAsInteger(1);
        itens.checkBrowseMode();
        EXPECT_EQ(noServidor(conferir), QStringLiteral("11----"));

        barcode(d, QStringLiteral("R0000000000001B1"));
        EXPECT_EQ(atual(d, QStringLiteral("CONFERIR_PESAGEM")), QStringLiteral("0"));  // as read before the tick
        leituraPH(d, QStringLiteral("pH 5.60 22.0C"));
        EXPECT_EQ(phNoServidor(1, 2), QStringLiteral("5.60"));
        EXPECT_EQ(noServidor(conferir), QStringLiteral("11----"));
        EXPECT_EQ(atual(d, QStringLiteral("CONFERIR_PESAGEM")), QStringLiteral("1"));  // reloaded with the pH

        d.btnMarcarTodosClick();
        server.execSuper(QStringLiteral(
            "UPDATE norva_pec.historico_abertura_camara_item SET conferir_pesagem = 1 WHERE id_registro_abate = 2;"
            "UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = 5.82 WHERE id_registro_abate = 3 AND banda = 1"));
        barcode(d, QStringLiteral("R0000000000001A1"));
        leituraPH(d, QStringLiteral("pH 5.70 22.0C"));
        EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("5.70"));
        EXPECT_EQ(noServidor(conferir), QStringLiteral("1111--"));
        EXPECT_EQ(phNoServidor(3, 1), QStringLiteral("5.82"));
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Two stations on one half: a pH saved by another station since this one read the half is not
// overwritten by this one's reading, which is refused visibly; what this station changes besides the
// pH is still written, and the station goes on with the next half.
TEST_F(DigitacaoPHDetalheTest, PHDeOutraEstacaoNaoESobrescritoSemSerVisto)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        barcode(d, QStringLiteral("R0000000000001A1"));
        leituraPH(d, QStringLiteral("pH 5.60 22.0C"));
        EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("5.60"));
        ASSERT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();

        // Another station: a new pH for 1/A, and 1/B's first.
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = 5.95"
                                        " WHERE id_registro_abate = 1"));
        barcode(d, QStringLiteral("R0000000000001A1"));
        // Told in the plant's words, with the other station's pH and what to do.
        mensagemPadrao(script, QStringLiteral("O pH desta meia carcaça acabou de ser registrado por outra estação: 5,95.\r"
                                              "Esta leitura (5,70) não foi gravada. Leia o pH novamente para substituí-lo."));
        leituraPH(d, QStringLiteral("pH 5.70 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
        EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("5.95"));
        EXPECT_EQ(atual(d, QStringLiteral("VALOR_PH")), QStringLiteral("5,95")) << "what the server holds";
        EXPECT_FALSE(itens.updatesPending());

        // Read again, the half's pH is written over the one now shown.
        barcode(d, QStringLiteral("R0000000000001A1"));
        leituraPH(d, QStringLiteral("pH 5.80 22.0C"));
        EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("5.80"));
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();

        // A tick of "Conferir" on a half whose pH another station changed is written: it leaves the pH alone.
        barcode(d, QStringLiteral("R0000000000001B1"));
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = 6.05"
                                        " WHERE id_registro_abate = 1 AND banda = 2"));
        itens.edit();
        itens.fieldByName(QStringLiteral("CONFERIR_PESAGEM")).setAsInteger(1);
        itens.checkBrowseMode();
        EXPECT_EQ(noServidor(QStringLiteral("SELECT conferir_pesagem || '/' || valor_ph FROM norva_pec.historico_abertura_camara_item"
                                            " WHERE id_registro_abate = 1 AND banda = 2")),
                  QStringLiteral("1/6.05"));
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The collection times on the server as the header shows them ("-" for none).
template<typename Servidor>
std::string coletaNoServidor(const Servidor &server)
{
    return server
        .scalarSuper(QStringLiteral(
            "SELECT COALESCE(to_char(data_inicio_coleta, 'DD/MM/YYYY HH24:MI:SS'), '-') || ' ' ||"
            " COALESCE(to_char(data_fim_coleta, 'DD/MM/YYYY HH24:MI:SS'), '-') FROM norva_pec.historico_abertura_camara"))
        .toStdString();
}
std::string coletaNaTela(db::Query &abertura)
{
    auto texto = [&abertura](const QString &campo) {
        const db::Field &f = abertura.fieldByName(campo);
        return f.isNull() ? QStringLiteral("-") : core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), f.asDateTime());
    };
    return (texto(QStringLiteral("DATA_INICIO_COLETA")) + u' ' + texto(QStringLiteral("DATA_FIM_COLETA"))).toStdString();
}

// The collection times a pH stamps reach the server with the post that writes it, so that nothing is
// left for the close to ask about (a "Não" there loses nothing) and another station sees them at
// once; a reading that is not written (another station's pH came first) stamps nothing.
TEST_F(DigitacaoPHDetalheTest, CarimbosDaColetaGravadosComOPHESoDeLeituraGravada)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        db::Query &abertura = lista->MainTable;
        barcode(d, QStringLiteral("R0000000000001A1"));
        leituraPH(d, QStringLiteral("pH 5.60 22.0C"));
        ASSERT_EQ(phNoServidor(1, 1), QStringLiteral("5.60"));
        const std::string carimbos = coletaNaTela(abertura);
        EXPECT_EQ(carimbos.find('-'), std::string::npos) << carimbos;
        EXPECT_EQ(coletaNoServidor(server), carimbos);
        EXPECT_FALSE(RegistroAlterado(&abertura)) << "the close would ask about times already saved";

        // Another station records 1/B's pH after this one read it: the reading is refused and
        // leaves the header's times as they were, on the screen and on the server.
        QTest::qWait(1100);  // a stamp now would show another second
        barcode(d, QStringLiteral("R0000000000001B1"));
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = 5.95"
                                        " WHERE id_registro_abate = 1 AND banda = 2"));
        mensagemPadrao(script, QStringLiteral("O pH desta meia carcaça acabou de ser registrado por outra estação: 5,95.\r"
                                              "Esta leitura (5,70) não foi gravada. Leia o pH novamente para substituí-lo."));
        leituraPH(d, QStringLiteral("pH 5.70 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phNoServidor(1, 2), QStringLiteral("5.95"));
        EXPECT_EQ(coletaNaTela(abertura), carimbos);
        EXPECT_EQ(coletaNoServidor(server), carimbos);
        EXPECT_FALSE(RegistroAlterado(&abertura));

        // The next first pH moves only the end, saved with it.
        barcode(d, QStringLiteral("R0000000000002B1"));
        leituraPH(d, QStringLiteral("pH 5.80 22.0C"));
        ASSERT_EQ(phNoServidor(2, 2), QStringLiteral("5.80"));
        const std::string depois = coletaNaTela(abertura);
        EXPECT_EQ(depois.substr(0, 19), carimbos.substr(0, 19));
        EXPECT_NE(depois, carimbos);
        EXPECT_EQ(coletaNoServidor(server), depois);
        EXPECT_FALSE(RegistroAlterado(&abertura));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The server stops while a pH is being saved, on the host's own connection lent to the library.
// The error dialog says so in Portuguese with what to do, and the screen drops the unsaved pH and
// collection times; every action fails the same way while the server is away. Once it is back, the
// next action makes the session again on the host's handle (role, company), reloads the screen and
// asks for the operation again; then the readings are saved and classified as before.
TEST_F(DigitacaoPHDetalheTest, ServidorParadoAoGravarPHAvisaRecarregaERetoma)
{
    testsupport::PrivateCluster cluster;
    cluster.execSuper(QString::fromUtf8(kPlanta));
    cluster.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));

    // The host's session as the host program prepares it, then adopted as DBSync does; the host
    // takes it back before closing it.
    db::Database &base = module->Database1;
    struct SessaoDoHost
    {
        db::Database &base;
        PGconn *conn;
        PGconn *get() const { return conn; }
        ~SessaoDoHost()
        {
            base.adoptHandle(nullptr);
            PQfinish(conn);
        }
    } host{base, PQconnectdb((cluster.appConninfo() + QStringLiteral(" options='-c DateStyle=ISO,DMY'")).toUtf8().constData())};
    ASSERT_EQ(PQstatus(host.get()), CONNECTION_OK);
    const QByteArray senhaPapel = testsupport::ClusterSettings::get().rolePassword.toUtf8();
    for (const char *preparo : {"SELECT compat.set_role_identified('NORVA_USER', $1)", "SELECT norva.set_nls_parameters()",
                                "SELECT pkg_norva.set_empresa(1)"}) {
        const char *valores[] = {senhaPapel.constData()};
        PGresult *r = PQexecParams(host.get(), preparo, std::strchr(preparo, '$') ? 1 : 0, nullptr, valores, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    base.close();
    base.params = QStringList{QStringLiteral("DEFAULT COMPANY=1"), QStringLiteral("LANGUAGE=1")};
    base.adoptHandle(host.get());

    struct DialogoDeErro
    {
        TF_Erro dialogo;
        DialogoDeErro()
        {
            ui::TApplication::instance().OnException = [this](QObject *s, const std::exception &e) { dialogo.Translate(s, e); };
        }
        ~DialogoDeErro() { ui::TApplication::instance().OnException = nullptr; }
    } erro;
    auto avisa = [&](DialogScript &script, const QString &inicio) {
        script.modal(QStringLiteral("F_Erro"), [inicio](QDialog *dlg) {
            const QString texto = static_cast<TF_Erro *>(dlg)->Memo1->toPlainText();
            EXPECT_TRUE(texto.startsWith(inicio)) << texto.toStdString();
            return int(ui::mrOk);
        });
    };
    const QString semServidor = QStringLiteral("Não há conexão com o servidor do banco de dados.");
    const QString refeita = QStringLiteral("A conexão com o servidor do banco de dados caiu e foi refeita.");
    auto phServidor = [&] {
        return cluster.scalarSuper(QStringLiteral("SELECT COALESCE(valor_ph::text, '-') FROM norva_pec.historico_abertura_camara_item"
                                                  " WHERE id_registro_abate = 1 AND banda = 1"));
    };

    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        db::Query &abertura = lista->MainTable;
        barcode(d, QStringLiteral("R0000000000001A1"));
        ASSERT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QStringLiteral(" 01- 0001-1"));

        // Stopped once the post's checks have run and stamped the collection times: the write fails.
        const auto antes = itens.beforePost;
        bool parar = true;
        itens.beforePost = [&](db::Query &q) {
            antes(q);
            if (std::exchange(parar, false))
                cluster.stop();
        };
        avisa(script, semServidor);
        leituraPH(d, QStringLiteral("pH 5.90 22.0C"));
        itens.beforePost = antes;
        EXPECT_FALSE(parar);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(itens.fieldByName(QStringLiteral("VALOR_PH")).isNull());
        EXPECT_FALSE(itens.updatesPending());
        EXPECT_TRUE(abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).isNull());
        EXPECT_TRUE(abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).isNull());
        EXPECT_EQ(abertura.state(), db::DataSetState::Edit);
        EXPECT_TRUE(erro.dialogo.sMensagemTecnica.size() > 0);

        avisa(script, semServidor);
        leituraPH(d, QStringLiteral("pH 5.91 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(itens.state(), db::DataSetState::Browse);
        EXPECT_TRUE(itens.fieldByName(QStringLiteral("VALOR_PH")).isNull());

        cluster.start();
        avisa(script, refeita);
        leituraPH(d, QStringLiteral("pH 5.92 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(atual(d, QStringLiteral("LOTE_SEQ_BANDA")), QStringLiteral(" 01- 0001-1"));
        EXPECT_TRUE(itens.fieldByName(QStringLiteral("VALOR_PH")).isNull());
        EXPECT_EQ(phServidor(), QStringLiteral("-"));
        EXPECT_EQ(base.handle(), host.get());

        leituraPH(d, QStringLiteral("pH 5.93 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phServidor(), QStringLiteral("5.93"));
        EXPECT_EQ(atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")), QStringLiteral("EX"));
        EXPECT_FALSE(abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).isNull());
        EXPECT_EQ(EmpresaAtual().toInt(), 1);
        db::Query papel;
        papel.setSql(QStringLiteral("SELECT current_user AS papel"));
        papel.open();
        EXPECT_EQ(papel.fieldByName(QStringLiteral("PAPEL")).asString().toUpper(), QStringLiteral("NORVA_USER"));

        // That first pH of the opening stamped the collection times, saved with it; then another
        // station saves older times and the server stops. The stamps of a pH that was written come
        // back with the reloaded header (the start only where the server has none, the end where the
        // server's is older) and are saved by the next post.
        const core::TDateTime fim = abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).asDateTime();
        ASSERT_GT(fim.value, 0);
        cluster.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara SET"
                                         " data_inicio_coleta = LOCALTIMESTAMP(0) - interval '1 day',"
                                         " data_fim_coleta = LOCALTIMESTAMP(0) - interval '1 day'"));
        cluster.stop();
        avisa(script, semServidor);
        leituraPH(d, QStringLiteral("pH 5.94 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        cluster.start();
        avisa(script, refeita);
        leituraPH(d, QStringLiteral("pH 5.95 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).asDateTime().value, fim.value);
        EXPECT_LT(abertura.fieldByName(QStringLiteral("DATA_INICIO_COLETA")).asDateTime().value, fim.value - 0.5);
        leituraPH(d, QStringLiteral("pH 5.96 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phServidor(), QStringLiteral("5.96"));
        EXPECT_EQ(cluster.scalarSuper(QStringLiteral("SELECT (data_fim_coleta > LOCALTIMESTAMP(0) - interval '1 hour')::text || '/'"
                                                     " || (data_inicio_coleta < LOCALTIMESTAMP(0) - interval '1 hour')::text"
                                                     " FROM norva_pec.historico_abertura_camara")),
                  QStringLiteral("true/true"));
        EXPECT_EQ(abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).asDateTime().value, fim.value);

        // After the restart, the first pH of another half moves the end time, and the server has it
        // with that pH: nothing is left for the close's question to lose.
        QTest::qWait(1100);
        barcode(d, QStringLiteral("R0000000000001B1"));
        leituraPH(d, QStringLiteral("pH 5.73 22.0C"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_GT(abertura.fieldByName(QStringLiteral("DATA_FIM_COLETA")).asDateTime().value, fim.value);
        EXPECT_EQ(coletaNoServidor(cluster), coletaNaTela(abertura));
        EXPECT_FALSE(RegistroAlterado(&abertura));
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    });
}

// The opening as a keyboard user meets it: the closing time empty, the opening time filled, and the
// plant's long names for the inspector, the chamber and the line.
void preparaCabecalho(testsupport::TestDatabase &server, TF_DigitacaoPH &lista)
{
    server.execSuper(QStringLiteral(
        "INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (900, 4711, 'MARIA APARECIDA DOS SANTOS OLIVEIRA');"
        "UPDATE norva_mat.camara SET descricao = 'CÂMARA 01 - RESFRIAMENTO' WHERE id_camara = 1;"
        "UPDATE norva_pcp.linha_producao SET descricao = 'ABATE BOVINOS - LINHA 1' WHERE id_linha_producao = 1;"
        "UPDATE norva_pec.historico_abertura_camara SET id_entidade_funcionario = 900,"
        " data_abertura_camara = CURRENT_DATE + interval '6 hours 30 minutes'"));
    lista.B_Localiza->click();
}

// Tab and Enter walk the header, the items, their buttons and the disqualifications in the order
// shown, out of empty and filled date-time edits alike, and around again; the screen opens on the
// items. Shift+Tab walks back through the header.
TEST_F(DigitacaoPHDetalheTest, TabPercorreODetalheNaOrdemVisual)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const QStringList ordem = {
        QStringLiteral("cxDBDateEditFechamento"), QStringLiteral("DBEditSequenciaFechamento"), QStringLiteral("DBEdit2"),
        QStringLiteral("cxDBDateEditAbertura"), QStringLiteral("DBEditSequenciaAbertura"), QStringLiteral("DBCheckMaturacao"),
        QStringLiteral("cxDBDateEditInicioColeta"), QStringLiteral("cxDBDateEditFimColeta"), QStringLiteral("cxGrid1DBTableView1"),
        QStringLiteral("btnMarcarTodos"), QStringLiteral("btnDesmarcarTodos"), QStringLiteral("btnInverterTodos"),
        // The weighing group is shown without weighing too (its confirm stays disabled). The two radio
        // buttons are one stop, the checked one; the arrows choose between them.
        QStringLiteral("cmbLinha"), QStringLiteral("edtTara"), QStringLiteral("chkPesagemAuto"), QStringLiteral("grdAnomalias"), QStringLiteral("RBCamara"),
        QStringLiteral("btnAdicionaAnomalia"), QStringLiteral("btnExcluiAnomalia")};
    DialogScript script;
    abreDetalhe(
        script,
        [&](TF_DigitacaoPHDetalhe &d) {
            // Shown by the test's script, not modally, the detail shares its activation with the list:
            // it is made the active window itself, as its modal loop would.
            EXPECT_EQ(d.focusWidget(), d.cxGrid1DBTableView1);
            QApplication::setActiveWindow(&d);
            EXPECT_EQ(QApplication::focusWidget(), d.cxGrid1DBTableView1);
            EXPECT_TRUE(d.cxDBDateEditFechamento->isNullValue());
            EXPECT_FALSE(d.cxDBDateEditAbertura->isNullValue());
            for (int tecla : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
                SCOPED_TRACE(tecla == Qt::Key_Tab ? "Tab" : "Enter");
                d.cxDBDateEditFechamento->setFocus();
                QStringList visitados;
                for (int i = 0; i < ordem.size() + 1; ++i) {
                    QWidget *foco = QApplication::focusWidget();
                    ASSERT_TRUE(foco) << visitados.join(u' ').toStdString();
                    visitados << foco->objectName();
                    // Enter in the items moves between their cells: that walk leaves them with Tab.
                    const bool grade = dataGridOf(foco) != nullptr;
                    QTest::keyClick(foco, grade ? Qt::Key_Tab : Qt::Key(tecla));
                }
                EXPECT_EQ(visitados.join(u' ').toStdString(), (ordem + QStringList{ordem.first()}).join(u' ').toStdString());
            }
            d.cxGrid1DBTableView1->setFocus();
            for (int i = 8; i > 0; --i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), ordem[i - 1].toStdString());
            }
        },
        [&] { preparaCabecalho(server, *lista); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The status is a combo of the server's codes once B_Edit allows it, B_Edit shows a glyph, the
// weighing keys do nothing without weighing, and nothing is cut at the plant's screen size.
TEST_F(DigitacaoPHDetalheTest, TextosStatusETeclasSemPesagem)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    DialogScript script;
    abreDetalhe(
        script,
        [&](TF_DigitacaoPHDetalhe &d) {
            ui::DBGrid *grade = d.cxGrid1DBTableView1;
            const int status = grade->gridModel()->columnOfField(QStringLiteral("RESULTADO_CLASSIFICACAO"));
            const QModelIndex celula = grade->model()->index(0, status);
            const auto glifo = [&d](QLabel *imagem) {
                return d.B_Edit->icon().pixmap(16, 16).toImage() == imagem->pixmap().toImage();
            };
            EXPECT_TRUE(d.B_Edit->text().isEmpty());
            EXPECT_TRUE(glifo(d.Image1));
            EXPECT_FALSE(glifo(d.Image2));
            EXPECT_FALSE(grade->model()->flags(celula) & Qt::ItemIsEditable);
            QTest::mouseClick(d.B_Edit, Qt::LeftButton);
            EXPECT_TRUE(glifo(d.Image2));
            EXPECT_EQ(d.B_Edit->toolTip(), QStringLiteral("Desativar Edição da coluna Status"));
            ASSERT_TRUE(grade->model()->flags(celula) & Qt::ItemIsEditable);
            grade->setCurrentIndex(celula);
            grade->edit(celula);
            auto *combo = grade->viewport()->findChild<QComboBox *>();
            ASSERT_TRUE(combo);
            QStringList itens;
            for (int i = 0; i < combo->count(); ++i)
                itens << combo->itemText(i);
            EXPECT_EQ(itens, (QStringList{QStringLiteral("EX"), QStringLiteral("NR"), QStringLiteral("NE")}));
            EXPECT_EQ(combo->currentText(), atual(d, QStringLiteral("RESULTADO_CLASSIFICACAO")));
            QTest::keyClick(combo, Qt::Key_Escape);
            QTest::mouseClick(d.B_Edit, Qt::LeftButton);
            EXPECT_TRUE(glifo(d.Image1));
            EXPECT_EQ(d.B_Edit->toolTip(), QStringLiteral("Ativar Edição da coluna Status"));

            // Weighing off: F3 and F6 show nothing (the script fails on any dialog) and raise nothing.
            for (int tecla : {int(Qt::Key_F3), int(Qt::Key_F6)})
                QTest::keyClick(d.cxGrid1DBTableView1, Qt::Key(tecla));
            EXPECT_EQ(script.pending(), 0);

            // Laid out with the texts of the opening, the screen still fits the plant's 1280 × 1024.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            EXPECT_LE(d.width(), 1280);
            EXPECT_LE(d.height(), 1024);
            for (QLabel *texto : {d.DBTextInspetor, d.DBTextCamara, d.DBTextLinha, d.DBTextDataAbate}) {
                SCOPED_TRACE(texto->objectName().toStdString());
                EXPECT_FALSE(texto->text().isEmpty());
                EXPECT_GE(texto->width(), texto->sizeHint().width());
            }
            EXPECT_EQ(d.DBTextInspetor->text(), QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA"));
            EXPECT_EQ(d.DBTextCamara->text(), QStringLiteral("CÂMARA 01 - RESFRIAMENTO"));
            EXPECT_EQ(d.DBTextLinha->text(), QStringLiteral("ABATE BOVINOS - LINHA 1"));
            for (ui::DBGrid *g : {d.cxGrid1DBTableView1, d.grdAnomalias}) {
                for (int c : g->visibleColumns()) {
                    SCOPED_TRACE(g->model()->headerData(c, Qt::Horizontal).toString().toStdString());
                    EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c));
                }
                EXPECT_LE(g->horizontalHeader()->length(), g->viewport()->width());
            }
        },
        [&] { preparaCabecalho(server, *lista); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// With MOSTRA_PAINEL_CAMARA on, the live chamber view beside the items follows each pH reading and
// the server's classification of it from the rows the screen holds, shows the limits of the chamber's
// destination, and folds and opens on F11; with it off the view is hidden and follows nothing.
TEST_F(DigitacaoPHDetalheTest, PainelDaCamaraSegueAsLeituras)
{
    server.execSuper(estacao(QStringLiteral("D"), QString(), 0, QString(), 1));
    const auto statusNoServidor = [this](const char *status) {
        return noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara_item"
                                         " WHERE resultado_classificacao = '%1'")
                              .arg(QLatin1String(status)))
            .toInt();
    };
    const auto noPainel = [](const TPainelCamara &p, const char *status) {
        const auto it = p.PorStatus().find(QLatin1String(status));
        return it == p.PorStatus().end() ? 0 : it->second;
    };
    for (int ligado : {0, 1}) {
        SCOPED_TRACE(ligado);
        server.execSuper(QStringLiteral("UPDATE norva.config_norva SET mostra_painel_camara = %1").arg(ligado));
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            TPainelCamaraVisao &v = *d.pnlPainelCamara;
            const TPainelCamara &p = v.Painel();
            if (!ligado) {
                EXPECT_FALSE(v.isVisible());
                barcode(d, QStringLiteral("R0000000000001A1"));
                leituraPH(d, QStringLiteral("pH 6.10 23.1C"));
                EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("6.10"));
                EXPECT_EQ(p.Metades(), 0);
                return;
            }
            ASSERT_TRUE(v.isVisible());
            EXPECT_EQ(p.Metades(), 6);
            EXPECT_EQ(p.ComPH(), 0);
            EXPECT_TRUE(v.lblFaixa->text().contains(QStringLiteral("Destino UE: mín %1 — limite %2")
                                                        .arg(core::FormatFloat(QStringLiteral("0.00"), 5.40),
                                                             core::FormatFloat(QStringLiteral("0.00"), 5.99))))
                << v.lblFaixa->text().toStdString();

            barcode(d, QStringLiteral("R0000000000001A1"));
            leituraPH(d, QStringLiteral("pH 6.10 23.1C"));
            EXPECT_EQ(phNoServidor(1, 1), QStringLiteral("6.10"));
            EXPECT_EQ(p.ComPH(), 1);
            EXPECT_EQ(p.Classes()[18], 1);
            EXPECT_EQ(p.EmRisco(), 1);
            EXPECT_EQ(noPainel(p, "NE"), statusNoServidor("NE"));
            EXPECT_GE(noPainel(p, "NE"), 1);
            EXPECT_NEAR(p.LeiturasPorMinuto(), 0.1, 1e-9);
            EXPECT_EQ(v.barPH->value(), 1);
            EXPECT_EQ(v.barPH->maximum(), 6);
            EXPECT_EQ(v.lblComPH->text(), QStringLiteral("Com pH: 1 de 6 meias — sem pH: 5"));

            // The same half read again: it moves to its new class and status, and is a second reading.
            leituraPH(d, QStringLiteral("pH 5.60 23.1C"));
            EXPECT_EQ(p.ComPH(), 1);
            EXPECT_EQ(p.Classes()[18], 0);
            EXPECT_EQ(p.Classes()[8], 1);
            EXPECT_EQ(p.EmRisco(), 0);
            EXPECT_EQ(noPainel(p, "NE"), statusNoServidor("NE"));
            EXPECT_EQ(noPainel(p, "EX"), statusNoServidor("EX"));
            EXPECT_NEAR(p.LeiturasPorMinuto(), 0.2, 1e-9);

            QApplication::setActiveWindow(&d);
            QTest::keyClick(d.cxGrid1DBTableView1, Qt::Key_F11);
            EXPECT_TRUE(v.Recolhido());
            EXPECT_FALSE(v.pnlConteudo->isVisible());
            QTest::keyClick(d.cxGrid1DBTableView1, Qt::Key_F11);
            EXPECT_FALSE(v.Recolhido());
            EXPECT_TRUE(v.pnlConteudo->isVisible());
        });
        lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = NULL"));
    }
}

} // namespace
