#pragma once

// A plant that weighs at chamber opening, for the tests of the weighing, the reversal and the
// write-off: chamber A holds carcasses 1 to 3 of today's slaughter (both halves), the rail line 3
// has the active rail order 10 and the test login is assigned to it; the station has two scales,
// a serial one (item 1, the default, on the pseudo-terminal mapped to COM3) and one on TCP (item 2).
// The scale sends STX, "S" or "U", seven digits with three implied decimals, ETX.

#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"

#include "devices/Rotinas.h"
#include "framework/U_MensagemPadrao.h"
#include "framework/U_VerificaSenha.h"
#include "platform/ui/DBGrid.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/DataPacket.h"
#include "platform/ui/Application.h"
#include "session/U_Datamodule_Library.h"
#include "sim/PtyDevice.h"
#include "sim/ScaleSimulator.h"
#include "sim/TcpBroadcaster.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/PrivateCluster.h"
#include "tests/support/SignalWait.h"
#include "tests/support/TestDatabase.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace plantapesagem {

// %1: the application login; %2: the station; %3: the TCP scale's port.
inline const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
    (1, 101, 'MEIA CARCACA'), (2, 10201, 'TRASEIRO'), (3, 10202, 'PONTA DE AGULHA'), (4, 10203, 'DIANTEIRO');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf, sequencial_produto_traseiro,
    sequencial_produto_ponta_agulha, sequencial_produto_dianteiro) VALUES (1, 0, 2, 3, 4);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_desclassificacao_banda, digita_ph_coletor, tara_pesagem_carcaca)
    VALUES (1, 1, 0, 2.5);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie, sequencial_produto)
    VALUES (1, 1, 'BOI', 1, 1);
INSERT INTO norva_pec.tara_grupo_especie (codigo_empresa, id_grupo_especie, tara) VALUES (1, 1, 2.35);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo,
    limite_ph, resultado_classificacao, id_destino_desclassificacao) VALUES
    (1, 1, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, 'NR', NULL),
    (2, 1, 'UE', 'UNIAO EUROPEIA', 1, 5.40, 5.99, 'EX', 1);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao)
    VALUES (1, 101, 'CAMARA A', 1, 10, 0);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco)
    VALUES (11, 1, 1, 'A-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
    VALUES (1, 1, 'ABATE', 'M'), (3, 1, 'TENDAL', 'T'), (5, 1, 'TENDAL PARADO', 'T');
INSERT INTO norva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES ('%1', 3), ('%1', 5);
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao)
    VALUES (10, 1, 3, 'T', CURRENT_DATE), (11, 1, 5, 'T', CURRENT_DATE);
INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim) VALUES
    (10, 'A', CURRENT_DATE, NULL), (11, 'A', CURRENT_DATE, CURRENT_DATE);
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    VALUES (1, 1, 1, CURRENT_DATE, 1);
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia) VALUES
    (1, 1, 1, '512000013'), (2, 1, 1, '512000026'), (3, 1, 1, '512000039');
INSERT INTO norva_pec.carcaca_pesagem (id_carcaca_pesagem, codigo_empresa, peso1, peso2) VALUES
    (1, 1, 130.5, 128.25), (2, 1, 121.0, 122.0), (3, 1, 140.0, 139.0);
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, id_especie, id_carcaca_pesagem, resultado_classificacao, id_destino_abate,
    id_endereco_almoxarifado) VALUES
    (1, 1, 1, CURRENT_DATE, 1, 1, 1, 1, 1, 'EX', 2, 11),
    (2, 1, 1, CURRENT_DATE, 1, 2, 2, 1, 2, 'EX', 2, 11),
    (3, 1, 1, CURRENT_DATE, 1, 3, 3, 1, 3, 'EX', 2, 11);
UPDATE norva.config_norva SET gerar_estoque_abate = 'A', utiliza_peso_abate_quarteio = 0;
INSERT INTO norva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso) VALUES
    (1, 'TRILHO SERIAL', 'G', 0), (2, 'TRILHO REDE', 'G', 0);
INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, bits_dados, bits_parada,
    bits_segundos, caracter_estab, controle_fluxo, inicio_string, fim_string, numero_decimais, paridade, posicoes_estab,
    posicoes_peso, quantidade_verificacao_peso, sleep, tamanho_string, utiliza_estabilizacao_balanca,
    tipo_leitor, utiliza_leitor_ph, terminal_sem_porta_serial)
    VALUES (1, 1, '%2', 'TRILHO', 8, 1, 9600, 'S', 'NENHUM', 2, 3, 3, 'NENHUM', 2, 3, 3, 0, 7, 1, 'D', 0, 0);
INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
    comunicacao, porta, ip, ip_porta, detectar_porta_serial, tamanho_buffer) VALUES
    (1, 1, 1, 1, 'S', 'COM3', NULL, NULL, 0, 0),
    (2, 1, 2, 0, 'I', NULL, '127.0.0.1', %3, 0, 0);
)SQL";

// The constructor uses this one value twice, for the ClientName variable and as %2 in the
// parametro_balanca row, so the station's name and its scale settings stay equal.
inline const QString kEstacao = QStringLiteral("ESTACAOPESO01");

// The quarters written for a half and not reversed.
inline const char *const kQuartos = "SELECT count(*) FROM norva_pcp.quarteio WHERE id_registro_abate = %1 AND banda = %2 "
                                    "AND data_estorno IS NULL";

} // namespace plantapesagem

// The weighing plant on a test database, the list shown, the detail opened on chamber A with the two
// scales live: the serial one written through a pseudo-terminal, the network one through a TCP server.
//
// Given a cluster of the test's own (`proprio`), the plant is on that cluster instead, so that the
// test can stop and start the server under the screen.
class PlantaPesagem : public ::testing::Test
{
protected:
    explicit PlantaPesagem(std::unique_ptr<testsupport::PrivateCluster> proprio = nullptr)
        : cluster(std::move(proprio))
    {
        if (cluster)
            qputenv("NORVA_SERVER", cluster->serverName().toUtf8());
        else
            server.useAsSystemServer();
        qputenv("ClientName", plantapesagem::kEstacao.toUtf8());
        m_tmpdirAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_raiz.path()));
        EXPECT_TRUE(balancaRede.listen()) << balancaRede.errorString().toStdString();
        EXPECT_TRUE(balancaSerial.open()) << balancaSerial.errorString().toStdString();
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        mapa.setValue(QStringLiteral("Portas/COM3"), balancaSerial.slavePath());
        mapa.sync();
        naPlanta(QString::fromUtf8(plantapesagem::kPlanta)
                     .arg(testsupport::ClusterSettings::get().appUser, plantapesagem::kEstacao)
                     .arg(balancaRede.port()));
        module = std::make_unique<TDataModule_Library>();
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
    }
    ~PlantaPesagem() override
    {
        if (lista)
            lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        ui::TApplication::instance().OnException = nullptr;
        qputenv("TMPDIR", m_tmpdirAntes);
    }

    // Shows the list on today's openings and opens the detail of chamber A; `passos` runs while the
    // detail is shown.
    void abreDetalhe(testsupport::DialogScript &script, const std::function<void(TF_DigitacaoPHDetalhe &)> &passos)
    {
        // A test may call this several times, as a loop over cases does. The new list is built
        // before the assignment destroys the former one, so both exist for a moment.
        lista = std::make_unique<TF_DigitacaoPH>();
        ASSERT_TRUE(frameworktest::showActive(lista.get()));
        ASSERT_FALSE(lista->MainTable.isEmpty());
        // Keeps the date edit's signals off until this function returns, which covers the whole
        // time the detail is open.
        const QSignalBlocker semAtualizar(lista->cxDateEdit1);
        // Queued before the click that opens the detail. A fatal assertion inside passos leaves
        // just passos, so the detail still closes with mrCancel and the test does not hang on it.
        // Capturing passos by reference relies on the dialog running within this call.
        script.modal(QStringLiteral("F_DigitacaoPHDetalhe"), [&passos](QDialog *d) {
            auto *detalhe = static_cast<TF_DigitacaoPHDetalhe *>(d);
            EXPECT_TRUE(frameworktest::showActive(d));
            passos(*detalhe);
            return int(ui::mrCancel);
        });
        lista->B_AlteraClick();
    }

    // F1 on the detail: the weighing opened.
    static void abrePesagem(TF_DigitacaoPHDetalhe &d)
    {
        QTest::keyClick(&d, Qt::Key_F1);
        // The caption is the proof that F1 took effect: it must now offer to close the weighing.
        ASSERT_EQ(d.btnAbrirPesagem->text(), QStringLiteral("F1-E&ncerrar Pesagem"));
    }
    // Puts the label straight into the reader's packet, with no port involved. The stop string set
    // here matches the line end added to the code, so one call completes one packet.
    static void barcode(TF_DigitacaoPHDetalhe &d, const QString &codigo)
    {
        d.DataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
        d.DataPacketLeitor->feed(codigo.toLatin1() + "\r\n");
    }
    // For example, 131.4 kg stable becomes STX, "S0131400", ETX: 131.4 times 1000, padded to seven
    // digits. Unstable, the letter is "U" and the digits are the same.
    static QByteArray leitura(double peso, bool estavel)
    {
        return sim::formatScaleReading(sim::ScaleFormat{}, peso, estavel, 0);
    }
    // One reading of the serial scale, waited for until the screen has taken it.
    void pesaSerial(TF_DigitacaoPHDetalhe &d, double peso, bool estavel)
    {
        // The spy counts from its construction on, so it has to exist before the write. Being new
        // in each call, it is satisfied by one packet whatever came earlier.
        QSignalSpy recebidas(d.ComDataPacketBalanca, &serial::DataPacket::textPacket);
        balancaSerial.write(leitura(peso, estavel));
        // A fatal failure returns from this helper alone; a caller that must stop too wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(testsupport::waitForCount(recebidas, 1)) << "the serial scale's reading never arrived";
    }
    // One reading of the network scale, waited for likewise (the screen must be connected to it).
    void pesaRede(TF_DigitacaoPHDetalhe &d, double peso, bool estavel)
    {
        // Waits for data on the socket, where pesaSerial waits for a complete text packet.
        QSignalSpy recebidas(d.ClientSocketBalanca, &serial::ClientSocket::dataReceived);
        balancaRede.send(leitura(peso, estavel));
        ASSERT_TRUE(testsupport::waitForCount(recebidas, 1)) << "the network scale's reading never arrived";
    }
    // Queues the check and the OK for one message box. The text is captured by value because the
    // handler runs after this function has returned. Outer spaces are trimmed from the expected
    // text alone, so the label itself must have none.
    static void mensagemPadrao(testsupport::DialogScript &script, const QString &texto)
    {
        script.modal(QStringLiteral("F_MensagemPadrao"), [texto](QDialog *d) {
            EXPECT_EQ(static_cast<TF_MensagemPadrao *>(d)->lblMsg->text(), texto.trimmed());
            return int(ui::mrOk);
        });
    }
    // This is the screen's own query, not a copy: moving in it changes the detail's current item.
    static db::Query &itens(TF_DigitacaoPHDetalhe &d) { return d.Q_Historico_Abertura_Camara_Item; }
    static void vaiPara(TF_DigitacaoPHDetalhe &d, int registro, int banda)
    {
        // The key fields and the values are paired by position, so {2, 1} means carcass record 2,
        // half 1.
        ASSERT_TRUE(itens(d).locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(registro), core::Variant(banda)}))
            << registro << "/" << banda;
    }
    // Ticks a half in the grid's "..." column.
    static void marca(TF_DigitacaoPHDetalhe &d, int registro, int banda)
    {
        // The row to tick is taken from the current record, so a failed search must stop here or
        // another half would be ticked. The ticked half stays current afterwards; a test that
        // needs another one calls vaiPara again.
        ASSERT_NO_FATAL_FAILURE(vaiPara(d, registro, banda));
        ui::QueryModel *modelo = d.cxGrid1DBTableView1->gridModel();
        // Records count from 1 and model rows from 0: record 3 is row 2.
        const QModelIndex celula = modelo->index(itens(d).recNo() - 1, modelo->columnOfField(QStringLiteral("SELECIONADO")));
        ASSERT_TRUE(modelo->setData(celula, Qt::Checked, Qt::CheckStateRole));
    }
    // "registro/banda" of the current item.
    static QString atualDe(TF_DigitacaoPHDetalhe &d)
    {
        return itens(d).fieldByName(QStringLiteral("ID_REGISTRO_ABATE")).asString() + u'/'
               + itens(d).fieldByName(QStringLiteral("BANDA")).asString();
    }
    // Moves the current item to that half and leaves it there. As it returns a value it cannot
    // stop on a failed search; vaiPara has then recorded the failure.
    static QString naLinha(TF_DigitacaoPHDetalhe &d, int registro, int banda, const QString &campo)
    {
        vaiPara(d, registro, banda);
        return itens(d).fieldByName(campo).asString();
    }

    // The login dialog of F3 or F4, answered by `usuario` with the cluster's password, or cancelled.
    static void login(testsupport::DialogScript &script, const QString &usuario)
    {
        script.modal(QStringLiteral("F_VerificaSenha"), [usuario](QDialog *dlg) {
            auto *v = static_cast<TF_VerificaSenha *>(dlg);
            EXPECT_TRUE(frameworktest::showActive(dlg));
            EXPECT_EQ(v->Usuario->text(), testsupport::ClusterSettings::get().appUser);
            if (usuario.isEmpty()) {
                QTest::mouseClick(v->SpeedButton1, Qt::LeftButton);
                return v->modalResult();
            }
            v->Usuario->setText(usuario);
            QTest::keyClicks(v->Senha, testsupport::ClusterSettings::get().appPassword);
            QTest::keyClick(v->Senha, Qt::Key_Return);
            EXPECT_TRUE(v->Conectou);
            return v->modalResult();
        });
    }
    // Statements and queries as the superuser, on the plant's server.
    void naPlanta(const QString &sql) const { cluster ? cluster->execSuper(sql) : server.execSuper(sql); }
    QString noServidor(const QString &sql) const { return cluster ? cluster->scalarSuper(sql) : server.scalarSuper(sql); }
    QString quartos(int registro, int banda) const
    {
        return noServidor(QString::fromLatin1(plantapesagem::kQuartos).arg(registro).arg(banda));
    }
    // PESO_BRUTO/TARA/PESO_LIQUIDO/TIPO_PESAGEM of a half on the server, "-" for Null.
    QString pesoNoServidor(int registro, int banda) const
    {
        return noServidor(QStringLiteral("SELECT COALESCE(peso_bruto::text, '-') || '/' || COALESCE(tara::text, '-') || '/' "
                                         "|| COALESCE(peso_liquido::text, '-') || '/' || COALESCE(tipo_pesagem, '-') "
                                         "FROM norva_pec.historico_abertura_camara_item WHERE id_registro_abate = %1 AND banda = %2")
                              .arg(registro)
                              .arg(banda));
    }

    testsupport::TestDatabase server;
    std::unique_ptr<testsupport::PrivateCluster> cluster;  // the plant's server when the test has its own
    QTemporaryDir m_raiz;
    QByteArray m_tmpdirAntes;
    sim::PtyDevice balancaSerial;
    sim::TcpBroadcaster balancaRede;
    std::unique_ptr<TDataModule_Library> module;
    std::unique_ptr<TF_DigitacaoPH> lista;
    QStringList erros;
};
