#include "tests/ph/PlantaPesagem.h"

#include "framework/NumEdit.h"
#include "ph/U_DigitacaoPHDetalheBalanca.h"
#include "platform/core/Format.h"
#include "platform/serial/SerialPort.h"
#include "session/U_NORVA.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <thread>

using testsupport::DialogScript;

namespace {

using PesagemTest = PlantaPesagem;

// The weighing's buttons and captions, as the plant's inspectors know them.
TEST_F(PesagemTest, AbreComALinhaTendalAOrdemEABalancaPadrao)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        const struct
        {
            QPushButton *botao;
            const char *texto;
        } botoes[] = {
            {d.btnAbrirPesagem, "F1-&Abrir Pesagem"}, {d.btnEstorno, "F2-&E&storno"},
            {d.btnSegundaVia, "F3-2a &Via Etq. Garrão"}, {d.btnBaixarCarcaca, "F4-Baixar &Carcaça"},
            {d.btnBalanca, "F6-Balança"}, {d.btnConfirma, "<F5> - &Confirma"},
        };
        for (const auto &b : botoes) {
            EXPECT_EQ(b.botao->text(), QString::fromUtf8(b.texto));
            EXPECT_TRUE(b.botao->isVisible()) << b.texto;
        }
        EXPECT_TRUE(d.btnAbrirPesagem->isEnabled());
        EXPECT_TRUE(d.btnEstorno->isEnabled());
        EXPECT_FALSE(d.btnConfirma->isEnabled());
        EXPECT_EQ(d.cmbLinha->currentText(), QStringLiteral("TENDAL"));
        EXPECT_EQ(d.txtOrdemProducao->text(), QStringLiteral("10"));
        EXPECT_EQ(d.id_tabela_pcp, 10);
        EXPECT_EQ(d.balanca, QStringLiteral("1"));
        EXPECT_TRUE(d.ComPortBalanca->isConnected());
        // The default scale was written to the station's file for the next opening.
        QSettings ini(PastaTemporaria() + ArquivoBalancaEstacao, QSettings::IniFormat);
        EXPECT_EQ(ini.value(SecaoBalancaEstacao + QStringLiteral("/") + ChaveBalancaEstacao).toString(), QStringLiteral("1"));

        // F6 before F1 warns; F1 opens and closes the weighing.
        script.message(QStringLiteral("É Necessário Abrir a Pesagem!"));
        QTest::keyClick(&d, Qt::Key_F6);
        abrePesagem(d);
        EXPECT_FALSE(d.cxGrid1DBTableView1->isEnabled());
        EXPECT_EQ(d.txtPesoBruto->text(), QStringLiteral("0.000"));  // the Part's fixed text before any reading
        QTest::keyClick(&d, Qt::Key_F1);
        EXPECT_EQ(d.btnAbrirPesagem->text(), QStringLiteral("F1-&Abrir Pesagem"));
        EXPECT_EQ(d.lblPesagemDesativada->text(), QStringLiteral("Pesagem Desativada"));
        EXPECT_TRUE(d.cxGrid1DBTableView1->isEnabled());

        // A rail line whose order was stopped: weighing can be neither opened nor reversed.
        mensagemPadrao(script, QStringLiteral("Não é possível iniciar/estornar a pesagem! \rNão existe Ordem de Produção "
                                              "Tendal ativa  para a empresa 1 !"));
        d.Q_Linha.locate(QStringLiteral("ID_LINHA_PRODUCAO"), core::Variant(5));
        d.cmbLinhaClick();
        EXPECT_FALSE(d.btnAbrirPesagem->isEnabled());
        EXPECT_FALSE(d.btnEstorno->isEnabled());
        EXPECT_EQ(d.id_tabela_pcp, 0);
        EXPECT_EQ(d.txtOrdemProducao->text(), QString());
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The scale simulator puts a half on the rail: rising unstable readings, a stable weight, then
// nothing on the hook. Automatic weighing confirms once, and the server holds the weight, the
// three quarters and the opening's time.
TEST_F(PesagemTest, PesagemAutomaticaPelaBalancaSerialConfirmaUmaVez)
{
    sim::ScaleSimulator simulador;
    QObject::connect(&simulador, &sim::ScaleSimulator::transmit, &balancaSerial,
                     [this](const QByteArray &dados) { balancaSerial.write(dados); });
    simulador.setScript(sim::parseScaleScript(QStringLiteral("60.2:u x2, 120.5:u x2, 131.4:s x6, 0:s x2, 131.4:s x4")));
    simulador.setRepeat(false);
    simulador.setInterval(15);
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        d.chkPesagemAuto->setChecked(true);
        barcode(d, QStringLiteral("R0000000000001A1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        EXPECT_EQ(d.edtTara->text(), core::FormatFloat(QStringLiteral(",0.000"), 2.35));
        QSignalSpy fim(&simulador, &sim::ScaleSimulator::finishedScript);
        simulador.start();
        ASSERT_TRUE(fim.wait(testsupport::kWaitMs));
        // The last readings went through the screen before the script's end was told.
        QTest::qWait(50);
        EXPECT_EQ(quartos(1, 1), QStringLiteral("3"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio")), QStringLiteral("3"));
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.350/129.050/B"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT sum(peso_liquido) FROM norva_pcp.quarteio")), QStringLiteral("129.050"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT nome_terminal || '/' || id_tabela_pcp_tendal || '/' || (usuario_pesagem IS NOT NULL) "
                                            "FROM norva_pec.historico_abertura_camara_item WHERE id_registro_abate = 1 AND banda = 1")),
                  plantapesagem::kEstacao + QStringLiteral("/10/true"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(data_abertura_camara) FROM norva_pec.historico_abertura_camara")),
                  QStringLiteral("1"));
        // The row shows what the server wrote; the panel waits for the next half.
        ASSERT_TRUE(d.Q_Historico_Abertura_Camara_Item.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"),
                                                              {core::Variant(1), core::Variant(1)}));
        EXPECT_DOUBLE_EQ(d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(), 129.05);
        EXPECT_EQ(d.lblMensagem->text(), QStringLiteral("Aguardando Leitura da Carcaça..."));
        EXPECT_FALSE(d.btnConfirma->isEnabled());
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// F6 switches to the network scale while weighing; the choice is kept in the station's file. The
// confirm needs a stable weight of at least 20 after an empty scale: unstable readings and garbage
// never enable it, and F5 writes the half once.
TEST_F(PesagemTest, TrocaParaABalancaDeRedeEConfirmaComF5)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        script.modal(QStringLiteral("F_DigitacaoPHDetalheBalanca"), [](QDialog *dlg) {
            // Keyboard only: F4 drops the list (the default scale first), Down, Enter, then Esc.
            auto *escolha = static_cast<TF_DigitacaoPHDetalheBalanca *>(dlg);
            EXPECT_TRUE(frameworktest::showActive(dlg));
            QSignalSpy fechou(escolha->cmbBalancas, &ui::DBLookupComboBox::closeUp);
            escolha->cmbBalancas->setFocus();
            QTest::keyClick(escolha->cmbBalancas, Qt::Key_F4);
            QTest::keyClick(escolha->cmbBalancas->view(), Qt::Key_Down);
            QTest::keyClick(escolha->cmbBalancas->view(), Qt::Key_Return);
            EXPECT_TRUE(testsupport::waitForCount(fechou, 1));
            escolha->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dlg] { return QGuiApplication::focusWindow() == dlg->windowHandle(); }));
            QTest::keyClick(dlg, Qt::Key_Escape);
            return escolha->modalResult();
        });
        QTest::keyClick(&d, Qt::Key_F6);
        ASSERT_EQ(script.pending(), 0);
        EXPECT_EQ(d.balanca, QStringLiteral("2"));
        EXPECT_FALSE(d.ComPortBalanca->isConnected());
        ASSERT_TRUE(QTest::qWaitFor([&] { return balancaRede.clientCount() == 1; }, testsupport::kWaitMs));
        QSettings ini(PastaTemporaria() + ArquivoBalancaEstacao, QSettings::IniFormat);
        EXPECT_EQ(ini.value(SecaoBalancaEstacao + QStringLiteral("/") + ChaveBalancaEstacao).toString(), QStringLiteral("2"));

        barcode(d, QStringLiteral("R0000000000002B1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        const struct
        {
            QByteArray texto;
            bool habilitado;
        } leituras[] = {
            {leitura(119.8, false), false},
            {QByteArrayLiteral("\x02S12X4\x03"), false},
            {QByteArrayLiteral("lixo"), false},
            {leitura(19.0, false), false},
            {leitura(121.6, true), true},
        };
        for (const auto &l : leituras) {
            SCOPED_TRACE(l.texto.toStdString());
            QSignalSpy recebidas(d.ClientSocketBalanca, &serial::ClientSocket::dataReceived);
            balancaRede.send(l.texto);
            ASSERT_TRUE(testsupport::waitForCount(recebidas, 1));
            EXPECT_EQ(d.btnConfirma->isEnabled(), l.habilitado);
        }
        EXPECT_EQ(d.txtPesoBruto->text(), core::FormatFloat(QStringLiteral("###0.000"), 121.6));
        EXPECT_EQ(d.txtTara->text(), QStringLiteral("-") + core::FormatFloat(QStringLiteral("0.000"), 2.35));
        EXPECT_EQ(d.txtPesoLiquido->text(), core::FormatFloat(QStringLiteral("###0.000"), 119.25));
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(2, 2), QStringLiteral("121.600/2.350/119.250/B"));
        EXPECT_EQ(quartos(2, 2), QStringLiteral("3"));
        // The same half still on the hook: no second confirm, also not with F5.
        pesaRede(d, 121.6, true);
        EXPECT_FALSE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(quartos(2, 2), QStringLiteral("3"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// An inspector's run, keys only: F1, ten halves in a row on automatic weighing, each read, hung,
// settled and confirmed by itself; then the scale's cable is pulled with a half on the hook: the
// confirm goes off and F5 writes nothing until the cable is back.
TEST_F(PesagemTest, DezMeiasCarcacasSeguidasEOCaboDaBalancaPuxado)
{
    server.execSuper(QStringLiteral(
        "INSERT INTO norva_pec.carcaca_pesagem (id_carcaca_pesagem, codigo_empresa, peso1, peso2)"
        "  SELECT g, 1, 120 + g, 121 + g FROM generate_series(4, 6) g;"
        "INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,"
        "  sequencia_abate, id_especie, id_carcaca_pesagem, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado)"
        "  SELECT g, 1, 1, CURRENT_DATE, 1, g, 1, g, 'EX', 2, 11 FROM generate_series(4, 6) g"));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        d.chkPesagemAuto->setFocus();
        QTest::keyClick(d.chkPesagemAuto, Qt::Key_Space);
        ASSERT_TRUE(d.chkPesagemAuto->isChecked());
        for (int k = 0; k < 10; ++k) {
            const int registro = 1 + k / 2, banda = 1 + k % 2;
            SCOPED_TRACE(QStringLiteral("half %1/%2").arg(registro).arg(banda).toStdString());
            barcode(d, QStringLiteral("R%1%2%3").arg(registro, 13, 10, QLatin1Char('0')).arg(banda).arg(1));
            ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
            pesaSerial(d, 0, true);
            pesaSerial(d, 90 + k, false);
            EXPECT_EQ(quartos(registro, banda), QStringLiteral("0"));
            pesaSerial(d, 120 + k, true);
            EXPECT_EQ(quartos(registro, banda), QStringLiteral("3"));
            // The half still on the hook is not weighed a second time.
            pesaSerial(d, 120 + k, true);
        }
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) || '/' || sum(peso_liquido) FROM norva_pec.historico_abertura_camara_item "
                                            "WHERE peso_liquido IS NOT NULL")),
                  QStringLiteral("10/1221.500"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio")), QStringLiteral("30"));

        QTest::keyClick(d.chkPesagemAuto, Qt::Key_Space);
        ASSERT_FALSE(d.chkPesagemAuto->isChecked());
        barcode(d, QStringLiteral("R0000000000006B1"));
        QSignalSpy perdida(d.ComPortBalanca, &serial::SerialPort::connectionLost);
        pesaSerial(d, 0, true);
        pesaSerial(d, 125, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        balancaSerial.close();
        ASSERT_TRUE(testsupport::waitForCount(perdida, 1));
        EXPECT_FALSE(d.btnConfirma->isEnabled());
        EXPECT_TRUE(d.lblMensagem->text().startsWith(QStringLiteral("Balança desconectada!")));
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(quartos(6, 2), QStringLiteral("0"));

        // The cable plugged in again: the port opens by itself, the warning gives way to the prompt it
        // covered, and the half on the hook is weighed.
        ASSERT_TRUE(balancaSerial.open()) << balancaSerial.errorString().toStdString();
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        mapa.setValue(QStringLiteral("Portas/COM3"), balancaSerial.slavePath());
        mapa.sync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.ComPortBalanca->isConnected(); }, 3 * testsupport::kWaitMs));
        EXPECT_EQ(d.lblMensagem->text(), QStringLiteral("Aguardando Pesagem Carcaça..."));
        pesaSerial(d, 125, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(quartos(6, 2), QStringLiteral("3"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The network scale switched off and on again on its port with a half on the hook: the warning
// shows and the confirm goes off; the screen reaches the scale again by itself (no F1, no F6),
// the warning gives way to the prompt it covered, and the half is weighed.
TEST_F(PesagemTest, BalancaDeRedeReiniciadaVoltaSozinha)
{
    {
        QSettings ini(PastaTemporaria() + ArquivoBalancaEstacao, QSettings::IniFormat);
        ini.setValue(SecaoBalancaEstacao + QStringLiteral("/") + ChaveBalancaEstacao, QStringLiteral("2"));
    }
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_EQ(d.balanca, QStringLiteral("2"));
        abrePesagem(d);
        ASSERT_TRUE(QTest::qWaitFor([&] { return balancaRede.clientCount() == 1; }, testsupport::kWaitMs));
        barcode(d, QStringLiteral("R0000000000002B1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        pesaRede(d, 0, true);
        pesaRede(d, 125, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        const QString aguardando = d.lblMensagem->text();
        EXPECT_EQ(aguardando, QStringLiteral("Aguardando Pesagem Carcaça..."));

        const quint16 porta = balancaRede.port();
        QSignalSpy perdida(d.ClientSocketBalanca, &serial::ClientSocket::disconnected);
        balancaRede.close();
        ASSERT_TRUE(testsupport::waitForCount(perdida, 1));
        EXPECT_FALSE(d.btnConfirma->isEnabled());
        EXPECT_TRUE(d.lblMensagem->text().startsWith(QStringLiteral("Balança desconectada!")));
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(quartos(2, 2), QStringLiteral("0"));

        ASSERT_TRUE(balancaRede.listen(porta)) << balancaRede.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.ClientSocketBalanca->isActive() && balancaRede.clientCount() == 1; },
                                    3 * testsupport::kWaitMs))
            << "the network scale was not reached again";
        EXPECT_EQ(d.lblMensagem->text(), aguardando);
        pesaRede(d, 125, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(2, 2), QStringLiteral("125.000/2.350/122.650/B"));
        EXPECT_EQ(quartos(2, 2), QStringLiteral("3"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A half already weighed is refused at the read, and a weighing whose connection dies inside the
// quartering leaves nothing behind; once the server answers again the same half is weighed once.
TEST_F(PesagemTest, ConexaoPerdidaDentroDaConfirmacaoNaoDeixaPesagemPelaMetade)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000003A1"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 140.35, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());

        // The quarters' table held by another session: the quartering waits inside the confirm
        // until that backend is terminated.
        std::unique_ptr<PGconn, testsupport::PgConnCloser> bloqueio(server.connectAsSuperuser());
        PQclear(PQexec(bloqueio.get(), "BEGIN; LOCK TABLE norva_pcp.quarteio IN ACCESS EXCLUSIVE MODE"));
        std::atomic<bool> terminado{false};
        std::thread carrasco([&] {
            std::unique_ptr<PGconn, testsupport::PgConnCloser> su(server.connectAsSuperuser());
            for (int i = 0; i < 500 && !terminado; ++i) {
                PGresult *r = PQexec(su.get(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                               "WHERE wait_event_type = 'Lock' AND query ILIKE '%gera_quarteio%'");
                terminado = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
                PQclear(r);
                if (!terminado)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        script.message(QStringLiteral("Erro ao Executar a pesagem : "));
        QTest::keyClick(&d, Qt::Key_F5);
        carrasco.join();
        PQclear(PQexec(bloqueio.get(), "ROLLBACK"));
        ASSERT_TRUE(terminado);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(pesoNoServidor(3, 1), QStringLiteral("-/-/-/-"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio")), QStringLiteral("0"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.lote_entrada")), QStringLiteral("0"));
        EXPECT_FALSE(d.btnConfirma->isEnabled());

        // Read again, emptied scale, weight again: written once.
        barcode(d, QStringLiteral("R0000000000003A1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        pesaSerial(d, 0, true);
        pesaSerial(d, 140.35, true);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(3, 1), QStringLiteral("140.350/2.350/138.000/B"));
        EXPECT_EQ(quartos(3, 1), QStringLiteral("3"));

        // The weighed half read again is refused at once.
        mensagemPadrao(script, QStringLiteral("Carcaça já Pesada!"));
        barcode(d, QStringLiteral("R0000000000003A1"));
        EXPECT_FALSE(d.regrasPesagem.leuEtiqueta());
    });
    EXPECT_EQ(script.pending(), 0);
}

// A weight belongs to the half read in this weighing: F1 closing the weighing with a settled half
// takes the confirm away, and F1 opening it again starts with no half read (the first row current),
// so that no key or reading writes a weight onto a half nobody read.
TEST_F(PesagemTest, ConfirmacaoNaoSobreviveAPesagem)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000002B1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());

        QTest::keyClick(&d, Qt::Key_F1);
        ASSERT_EQ(d.lblPesagemDesativada->text(), QStringLiteral("Pesagem Desativada"));
        EXPECT_FALSE(d.btnConfirma->isEnabled()) << "closed with the half still settled";
        EXPECT_FALSE(d.regrasPesagem.leuEtiqueta());
        script.message(QStringLiteral("É Necessário Abrir a Pesagem!"));
        QTest::keyClick(&d, Qt::Key_F6);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
        QTest::keyClick(&d, Qt::Key_F5);
        pesaSerial(d, 131.4, true);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(2, 2), QStringLiteral("-/-/-/-"));

        // Opened again: the first row is current and no half is read; the scale's readings are ignored.
        abrePesagem(d);
        EXPECT_EQ(atualDe(d), QStringLiteral("1/1"));
        EXPECT_FALSE(d.btnConfirma->isEnabled()) << "opened again with the old half's weight";
        QTest::keyClick(&d, Qt::Key_F5);
        pesaSerial(d, 131.4, true);
        EXPECT_FALSE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("-/-/-/-"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio")), QStringLiteral("0"));

        // A half read and settled whose row is no longer the current one is not weighed on another row.
        barcode(d, QStringLiteral("R0000000000002B1"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        vaiPara(d, 3, 1);
        mensagemPadrao(script, QStringLiteral("Leia a etiqueta da carcaça antes de confirmar a pesagem!"));
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(3, 1), QStringLiteral("-/-/-/-"));
        EXPECT_EQ(pesoNoServidor(2, 2), QStringLiteral("-/-/-/-"));

        // And the sound sequence still weighs the half that was read.
        barcode(d, QStringLiteral("R0000000000002B1"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(2, 2), QStringLiteral("131.400/2.350/129.050/B"));
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// F6 with a half read and settled: the weight on the other scale is no longer that half's weighing
// with its tare. The half is forgotten (the confirm off, the tare the company's again) and read again
// on the chosen scale, where it is weighed with its own tare.
TEST_F(PesagemTest, TrocaDeBalancaComMeiaLidaEsqueceAMeia)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        ASSERT_EQ(d.edtTara->text(), QStringLiteral("2,350"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());

        script.modal(QStringLiteral("F_DigitacaoPHDetalheBalanca"), [](QDialog *dlg) {
            auto *escolha = static_cast<TF_DigitacaoPHDetalheBalanca *>(dlg);
            EXPECT_TRUE(frameworktest::showActive(dlg));
            QSignalSpy fechou(escolha->cmbBalancas, &ui::DBLookupComboBox::closeUp);
            escolha->cmbBalancas->setFocus();
            QTest::keyClick(escolha->cmbBalancas, Qt::Key_F4);
            QTest::keyClick(escolha->cmbBalancas->view(), Qt::Key_Down);
            QTest::keyClick(escolha->cmbBalancas->view(), Qt::Key_Return);
            EXPECT_TRUE(testsupport::waitForCount(fechou, 1));
            escolha->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dlg] { return QGuiApplication::focusWindow() == dlg->windowHandle(); }));
            QTest::keyClick(dlg, Qt::Key_Escape);
            return escolha->modalResult();
        });
        QTest::keyClick(&d, Qt::Key_F6);
        ASSERT_EQ(script.pending(), 0);
        ASSERT_EQ(d.balanca, QStringLiteral("2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return balancaRede.clientCount() == 1; }, testsupport::kWaitMs));
        EXPECT_FALSE(d.btnConfirma->isEnabled()) << "the half read on the other scale still confirms";
        EXPECT_FALSE(d.regrasPesagem.leuEtiqueta());
        EXPECT_EQ(d.txtPesoBruto->text().toStdString(), "0.000");
        QTest::keyClick(&d, Qt::Key_F5);
        pesaRede(d, 131.4, true);
        EXPECT_FALSE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(1, 1).toStdString(), "-/-/-/-");

        // Read again on the chosen scale: its tare, and the weight it has on the hook.
        barcode(d, QStringLiteral("R0000000000001A1"));
        EXPECT_EQ(d.edtTara->text(), QStringLiteral("2,350"));
        pesaRede(d, 131.4, true);
        EXPECT_EQ(d.txtTara->text().toStdString(), "-2,350");
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(1, 1).toStdString(), "131.400/2.350/129.050/B");
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// F8 selects the tare, so that a tare typed replaces it; the edit shows what is typed, edits as any
// edit does (BackSpace, Delete, Ctrl+A), and shows three decimals once left.
TEST_F(PesagemTest, TaraDigitadaDepoisDeF8SubstituiOValor)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        QApplication::setActiveWindow(&d);
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        ASSERT_EQ(d.edtTara->text(), QStringLiteral("2,350"));
        auto *tara = qobject_cast<TNumEdit *>(d.edtTara);
        ASSERT_NE(tara, nullptr);
        auto digita = [&](const QString &teclas) {
            for (const QChar c : teclas) {
                switch (c.unicode()) {
                case u'\b':
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                    break;
                case 0x7F:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
                    break;
                case 0x01:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                    break;
                case u'<':
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
                    break;
                default:
                    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                }
            }
        };
        const struct
        {
            const char *teclas;
            const char *digitado;
            const char *mostrado;
        } casos[] = {
            {"2,552", "2,552", "2,552"},
            {"17", "17", "17,000"},
            {"\b\b\b\b\b\b\b3,1", "3,1", "3,100"},
            {"9\x01\x7F", "", "0,000"},
            {"4\x01" "2,5", "2,5", "2,500"},
            {"<\x7F\x7F\x7F\x7F\x7F" "8", "8", "8,000"},
        };
        for (const auto &caso : casos) {
            SCOPED_TRACE(caso.teclas);
            QTest::keyClick(&d, Qt::Key_F8);
            ASSERT_EQ(QApplication::focusWidget(), d.edtTara);
            EXPECT_EQ(d.edtTara->selectedText(), d.edtTara->text()) << "F8 leaves the tare unselected";
            digita(QString::fromLatin1(caso.teclas));
            EXPECT_EQ(d.edtTara->text().toStdString(), caso.digitado);
            QTest::keyClick(d.edtTara, Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), d.edtTara);
            EXPECT_EQ(tara->displayLayout().text.toStdString(), caso.mostrado);
        }
        // F8 again while typing in it, the caret inside the number: the tare is selected again.
        QTest::keyClick(&d, Qt::Key_F8);
        digita(QStringLiteral("2,55"));
        QTest::keyClick(d.edtTara, Qt::Key_Left);
        QTest::keyClick(d.edtTara, Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        ASSERT_EQ(QApplication::focusWidget(), d.edtTara);
        EXPECT_EQ(d.edtTara->selectedText().toStdString(), "2,55");
        digita(QStringLiteral("3"));
        EXPECT_EQ(d.edtTara->text().toStdString(), "3");
        QTest::keyClick(d.edtTara, Qt::Key_Tab);

        // The tare typed last weighs the half.
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        EXPECT_EQ(d.txtTara->text().toStdString(), "-3,000");
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(1, 1).toStdString(), "131.400/3.000/128.400/B");
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The tare takes only a number in the workstation's format: letters are refused as they are typed,
// the point types the decimal separator, and the value shows with three decimals. A tare that cannot
// be read refuses the confirm with a message instead of weighing the hook.
TEST_F(PesagemTest, TaraSoAceitaNumeroEConfirmacaoSemTaraLegivelERecusada)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        QApplication::setActiveWindow(&d);
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        EXPECT_EQ(d.edtTara->text(), QStringLiteral("2,350"));
        const struct
        {
            QList<QPair<Qt::Key, QString>> teclas;
            const char *texto;
        } digitados[] = {
            {{{Qt::Key_A, QStringLiteral("a")}, {Qt::Key_B, QStringLiteral("b")}, {Qt::Key_C, QStringLiteral("c")}}, ""},
            {{{Qt::Key_2, QStringLiteral("2")}, {Qt::Key_Period, QStringLiteral(".")}, {Qt::Key_5, QStringLiteral("5")}}, "2,5"},
            {{{Qt::Key_3, QStringLiteral("3")}, {Qt::Key_Comma, QStringLiteral(",")}, {Qt::Key_1, QStringLiteral("1")}}, "3,1"},
        };
        for (const auto &caso : digitados) {
            SCOPED_TRACE(caso.texto);
            QTest::keyClick(&d, Qt::Key_F8);
            ASSERT_EQ(QApplication::focusWidget(), d.edtTara);
            d.edtTara->selectAll();
            QTest::keyClick(d.edtTara, Qt::Key_Backspace);
            for (const auto &[tecla, texto] : caso.teclas)
                QTest::sendKeyEvent(QTest::KeyAction::Click, d.edtTara, tecla, texto, Qt::NoModifier);
            EXPECT_EQ(d.edtTara->text(), QString::fromUtf8(caso.texto));
        }
        // The numeric keypad's point.
        d.edtTara->selectAll();
        QTest::keyClick(d.edtTara, Qt::Key_Backspace);
        QTest::keyClick(d.edtTara, Qt::Key_2, Qt::KeypadModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Click, d.edtTara, Qt::Key_Period, QStringLiteral("."), Qt::KeypadModifier);
        QTest::keyClick(d.edtTara, Qt::Key_5, Qt::KeypadModifier);
        EXPECT_EQ(d.edtTara->text(), QStringLiteral("2,5"));
        // Left, it reads 2,5 and shows three decimals.
        QTest::keyClick(d.edtTara, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), d.edtTara);
        auto *tara = qobject_cast<TNumEdit *>(d.edtTara);
        ASSERT_NE(tara, nullptr) << "the tare is a numeric edit";
        EXPECT_EQ(tara->displayLayout().text, QStringLiteral("2,500"));

        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        EXPECT_EQ(d.txtTara->text(), QStringLiteral("-2,500"));
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.500/128.900/B"));

        // A tare emptied: the confirm is refused and the hook is not weighed.
        barcode(d, QStringLiteral("R0000000000001B1"));
        QTest::keyClick(&d, Qt::Key_F8);
        d.edtTara->selectAll();
        QTest::keyClick(d.edtTara, Qt::Key_Backspace);
        ASSERT_EQ(d.edtTara->text(), QString());
        pesaSerial(d, 0, true);
        pesaSerial(d, 128.6, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        mensagemPadrao(script, QStringLiteral("Tara inválida! Informe a tara da carcaça <F8> e leia a etiqueta novamente."));
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(pesoNoServidor(1, 2), QStringLiteral("-/-/-/-"));
        EXPECT_EQ(quartos(1, 2), QStringLiteral("0"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Two stations on one half: station 2 types the pH of the half station 1 has read and is weighing.
// Station 1's confirm writes the weight over the pH it read again from the server and keeps station
// 2's pH; a later reading of station 1's meter over a pH it never saw is refused in the plant's words,
// and the row shows the server's value.
TEST_F(PesagemTest, PHDeOutraEstacaoDuranteAPesagemSobreviveAConfirmacao)
{
    server.execSuper(QStringLiteral("UPDATE norva_pcp.parametro_balanca SET posicao_inicio_medicao_ph = 4,"
                                    " tamanho_medicao_ph = 4, numero_decimais_medicao_ph = 2"));
    auto outraEstacao = [this](const char *ph) {
        server.execSuper(QStringLiteral("UPDATE norva_pec.historico_abertura_camara_item SET valor_ph = %1"
                                        " WHERE id_registro_abate = 1 AND banda = 1")
                             .arg(QLatin1String(ph)));
    };
    auto phNoServidor = [this] {
        return noServidor(QStringLiteral("SELECT valor_ph FROM norva_pec.historico_abertura_camara_item"
                                         " WHERE id_registro_abate = 1 AND banda = 1"));
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        outraEstacao("5.95");
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.350/129.050/B"));
        EXPECT_EQ(quartos(1, 1), QStringLiteral("3"));
        EXPECT_EQ(phNoServidor(), QStringLiteral("5.95"));
        ASSERT_EQ(atualDe(d), QStringLiteral("1/1"));
        EXPECT_EQ(itens(d).fieldByName(QStringLiteral("VALOR_PH")).asString(), QStringLiteral("5,95"));

        // The pH this station saw is replaced by its meter.
        d.DataPacketLeitorPH->setStopString(QByteArrayLiteral("\r\n"));
        d.DataPacketLeitorPH->feed("pH 5.71 22.0C\r\n");
        EXPECT_EQ(phNoServidor(), QStringLiteral("5.71"));

        // One it never saw is not.
        outraEstacao("6.1");
        mensagemPadrao(script, QStringLiteral("O pH desta meia carcaça acabou de ser registrado por outra estação: 6,10.\r"
                                              "Esta leitura (5,72) não foi gravada. Leia o pH novamente para substituí-lo."));
        d.DataPacketLeitorPH->feed("pH 5.72 22.0C\r\n");
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(phNoServidor(), QStringLiteral("6.10"));
        EXPECT_EQ(atualDe(d), QStringLiteral("1/1"));
        EXPECT_EQ(itens(d).fieldByName(QStringLiteral("VALOR_PH")).asFloat(), 6.1);
        EXPECT_FALSE(itens(d).updatesPending());
        d.DataPacketLeitorPH->feed("pH 5.73 22.0C\r\n");
        EXPECT_EQ(phNoServidor(), QStringLiteral("5.73"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Codes typed with the weighing open, each ended by Enter: the focus stays in the barcode edit, so
// that a second code typed before the confirm is read (and weighed), not typed onto a button.
TEST_F(PesagemTest, CodigoDigitadoComPesagemAbertaDeixaOFocoNoCodigo)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        QApplication::setActiveWindow(&d);
        abrePesagem(d);
        ASSERT_TRUE(d.edtCodBar->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), d.edtCodBar);
        for (const char *codigo : {"R0000000000001A1", "R0000000000002A1"}) {
            SCOPED_TRACE(codigo);
            QWidget *foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            QTest::keyClicks(foco, QString::fromLatin1(codigo));
            QTest::keyClick(foco, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d.edtCodBar; }, 2000))
                << "the focus is on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
            EXPECT_EQ(d.edtCodBar->text(), QString());
        }
        EXPECT_EQ(atualDe(d), QStringLiteral("2/1"));
        pesaSerial(d, 0, true);
        pesaSerial(d, 122.35, true);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(2, 1), QStringLiteral("122.350/2.350/120.000/B"));
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("-/-/-/-"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A header change still unsaved when a half is confirmed is saved, and the weighing with its
// quarters is written whole: saving the header does not end the weighing's transaction.
TEST_F(PesagemTest, CabecalhoAlteradoNaConfirmacaoEGravadoComAPesagemInteira)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        // The opening's time typed in the header with its sequence, not saved yet.
        db::Query &abertura = lista->MainTable;
        ASSERT_EQ(abertura.state(), db::DataSetState::Edit);
        abertura.fieldByName(QStringLiteral("DATA_ABERTURA_CAMARA")).setAsDateTime(DataHoraServidor());
        abertura.fieldByName(QStringLiteral("SEQUENCIA_ABERTURA")).setAsInteger(7);
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(pesoNoServidor(1, 1).toStdString(), "131.400/2.350/129.050/B");
        EXPECT_EQ(quartos(1, 1).toStdString(), "3");
        EXPECT_EQ(noServidor(QStringLiteral("SELECT sequencia_abertura || '/' || (data_abertura_camara IS NOT NULL)"
                                            "  FROM norva_pec.historico_abertura_camara WHERE id_camara = 1")).toStdString(),
                  "7/true");
        EXPECT_FALSE(module->Database1.inTransaction());
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A half quartered by another station after it was read here: the server refuses the confirm and
// the inspector reads the server's own words, nothing of the weighing is written.
TEST_F(PesagemTest, RecusaDoServidorNaConfirmacaoMostraAMensagemDoServidor)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001A1"));
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        pesaSerial(d, 0, true);
        pesaSerial(d, 131.4, true);
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        server.execSuper(QStringLiteral("INSERT INTO norva_pcp.quarteio (id_registro_abate, banda, peca) VALUES (1, 1, 1)"));
        script.message(QStringLiteral("Erro ao Executar a pesagem : "));
        QTest::keyClick(&d, Qt::Key_F5);
        ASSERT_FALSE(script.seen().isEmpty());
        EXPECT_EQ(script.seen().back().section(QStringLiteral(" | "), 1).toStdString(),
                  "Erro ao Executar a pesagem : Carcaça já Pesada, É necessário Fazer o estorno da Mesma!");
        EXPECT_EQ(pesoNoServidor(1, 1).toStdString(), "-/-/-/-");
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// With UTILIZA_PESO_ABATE_QUARTEIO 1 the weighing group is hidden and each read half is confirmed at
// once with its slaughter weight.
TEST_F(PesagemTest, PesoDeAbateConfirmaNaLeitura)
{
    server.execSuper(QStringLiteral("UPDATE norva.config_norva SET utiliza_peso_abate_quarteio = 1"));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        EXPECT_FALSE(d.grbPesagem->isVisible());
        abrePesagem(d);
        barcode(d, QStringLiteral("R0000000000001B1"));
        EXPECT_EQ(pesoNoServidor(1, 2), QStringLiteral("130.600/2.350/128.250/B"));
        EXPECT_EQ(quartos(1, 2), QStringLiteral("3"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
