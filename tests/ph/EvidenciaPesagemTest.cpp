#include "tests/ph/PlantaPesagem.h"

#include "ph/EvidenciaPesagem.h"
#include "ph/U_DigitacaoPHDetalheEstorno.h"
#include "platform/core/Format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <vector>

using testsupport::DialogScript;

namespace {

// The weighing plant keeping the scale's evidence, the detail's clock in the test's hand.
class EvidenciaPesagemTest : public PlantaPesagem
{
protected:
    EvidenciaPesagemTest() { server.execSuper(QStringLiteral("UPDATE norva.config_norva SET guarda_evidencia_pesagem = 1")); }

    void usaRelogio(TF_DigitacaoPHDetalhe &d)
    {
        d.RelogioBalanca = [this] { return agora; };
    }
    // A frame of the serial scale arriving `ms` after t0; the frame as the screen received it.
    QString chega(TF_DigitacaoPHDetalhe &d, qint64 ms, const QByteArray &frame)
    {
        agora = t0.addMSecs(ms);
        QSignalSpy recebidas(d.ComDataPacketBalanca, &serial::DataPacket::textPacket);
        balancaSerial.write(frame);
        EXPECT_TRUE(testsupport::waitForCount(recebidas, 1)) << "the serial scale's frame never arrived";
        return recebidas.isEmpty() ? QString() : recebidas.at(0).at(0).toString();
    }
    // F5 `ms` after t0.
    void confirma(TF_DigitacaoPHDetalhe &d, qint64 ms)
    {
        agora = t0.addMSecs(ms);
        QTest::keyClick(&d, Qt::Key_F5);
    }
    // Half 1/A read, the scale emptied `inicio` ms after t0 and the half's frames up to 1900 ms later;
    // the frames of the last second before a confirm at `inicio` + 2000 ms are returned as the
    // evidence must hold them.
    std::vector<TLeituraBalanca> pesaMeia11(TF_DigitacaoPHDetalhe &d, qint64 inicio = 0)
    {
        barcode(d, QStringLiteral("R0000000000001A1"));
        EXPECT_TRUE(d.regrasPesagem.leuEtiqueta());
        chega(d, inicio, leitura(0, true));
        chega(d, inicio + 300, leitura(60, false));
        const struct
        {
            qint64 ms;
            QByteArray frame;
            double peso;
            bool estavel, lida;
        } frames[] = {
            {1000, leitura(131.4, false), 131.4, false, true},
            // Damaged: the parser keeps the weight before it, and it counts as never stable.
            {1500, QByteArrayLiteral("\x02S12X4\x03"), 131.4, false, false},
            {1700, leitura(131.4, true), 131.4, true, true},
            {1900, leitura(131.4, true), 131.4, true, true},
        };
        std::vector<TLeituraBalanca> esperadas;
        for (const auto &f : frames)
            esperadas.push_back({t0.addMSecs(inicio + f.ms), chega(d, inicio + f.ms, f.frame), f.peso, f.estavel, f.lida});
        EXPECT_EQ(esperadas[1].Texto, QStringLiteral("\x02S12X4\x03")) << "the frame as received";
        EXPECT_TRUE(d.btnConfirma->isEnabled());
        return esperadas;
    }
    QString evidencias() const { return noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.evidencia_pesagem_carcaca")); }
    std::vector<TLeituraBalanca> leiturasNoServidor(const QString &condicao) const
    {
        return LeiturasBalancaDoTexto(
            noServidor(QStringLiteral("SELECT leituras_balanca FROM norva_pec.evidencia_pesagem_carcaca WHERE ") + condicao));
    }
    // F2 on the detail; `passos` drives the reversal dialog while it is shown.
    void estorno(DialogScript &script, TF_DigitacaoPHDetalhe &d, const std::function<void(TF_DigitacaoPHDetalheEstorno &)> &passos)
    {
        script.modal(QStringLiteral("F_DigitacaoPHDetalheEstorno"), [&](QDialog *dialogo) {
            auto *e = static_cast<TF_DigitacaoPHDetalheEstorno *>(dialogo);
            // Its short-cuts need it to be the active window itself, not the detail under it.
            dialogo->show();
            dialogo->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialogo] { return QApplication::activeWindow() == dialogo; }));
            passos(*e);
            return e->modalResult();
        });
        QTest::keyClick(&d, Qt::Key_F2);
        EXPECT_EQ(script.pending(), 0);
        frameworktest::processDeferredDeletes();
    }
    // The reversal's frames grid, one "arrival|frame|weight|stable" line per row.
    static QStringList linhasEvidencia(const TF_DigitacaoPHDetalheEstorno &e)
    {
        QStringList linhas;
        for (int r = 0; r < e.grdEvidencia->rowCount(); ++r) {
            QStringList celulas;
            for (int c = 0; c < e.grdEvidencia->columnCount(); ++c)
                celulas << e.grdEvidencia->item(r, c)->text();
            linhas << celulas.join(u'|');
        }
        return linhas;
    }

    const QDateTime t0{QDate::currentDate(), QTime(10, 0, 0)};
    QDateTime agora = t0;
};

// The frames as stored: the text a JSON document would write for them, key for key, and read back as
// they were, whatever bytes the scale sent.
TEST(LeiturasBalancaTexto, EscritasComoUmDocumentoJsonELidasDeVolta)
{
    const QDateTime dia(QDate(2026, 3, 7), QTime(4, 5, 6, 7));
    const std::vector<TLeituraBalanca> leituras{
        {dia, QStringLiteral("\x02S0131400\x03"), 131.4, true, true},
        {dia.addMSecs(992), QStringLiteral("aspas \" e barra \\ e \t\r\n\x1f"), 0, false, true},
        {dia.addYears(-2020), QStringLiteral("a\u00e7\u00e3o \u00e9 \u00ff\u20ac"), -2.5, false, false},
        {dia.addSecs(3600 * 20), QString(), 1e-3, true, true},
        {dia, QStringLiteral("\x7f/\u2028"), 123456789.125, false, true},
        {QDateTime(), QStringLiteral("x"), 1, true, true},
    };
    QJsonArray documento;
    for (const TLeituraBalanca &l : leituras)
        documento.append(QJsonObject{{QStringLiteral("chegada"), l.Chegada.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                                     {QStringLiteral("texto"), l.Texto},
                                     {QStringLiteral("peso"), l.Peso},
                                     {QStringLiteral("estavel"), l.PesoEstavel ? 1 : 0},
                                     {QStringLiteral("processada"), l.StringProcessada ? 1 : 0}});
    const QString texto = LeiturasBalancaParaTexto(leituras);
    const QJsonDocument lido = QJsonDocument::fromJson(texto.toUtf8());
    EXPECT_EQ(lido.array(), documento) << qPrintable(texto);
    EXPECT_EQ(LeiturasBalancaDoTexto(texto), leituras);
    EXPECT_EQ(LeiturasBalancaParaTexto({}), QStringLiteral("[]"));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[{\"chegada\":\"2026-03-07T04:05:06.007\",\"estavel\":1,\"peso\":131.4,"
                                                "\"processada\":1,\"texto\":\"\\u0002S0131400\\u0003\"},")))
        << qPrintable(texto);
}

// The confirm stores, with the weight and in its transaction, exactly the frames of its last second
// as received (a damaged one too), with the scale item, the station, the tare, the user, the station's
// time of the confirm and the weighing's quarters.
TEST_F(EvidenciaPesagemTest, ConfirmacaoGuardaAsLeiturasDoUltimoSegundo)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_TRUE(d.v_guarda_evidencia_pesagem);
        usaRelogio(d);
        abrePesagem(d);
        const std::vector<TLeituraBalanca> esperadas = pesaMeia11(d);
        confirma(d, 2000);
        ASSERT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.350/129.050/B"));
        ASSERT_EQ(evidencias(), QStringLiteral("1"));
        EXPECT_EQ(leiturasNoServidor(QStringLiteral("id_registro_abate = 1 AND banda = 1")), esperadas);
        EXPECT_EQ(noServidor(QStringLiteral(
                      "SELECT e.id_parametro_balanca_item || '/' || e.nome_terminal || '/' || e.peso_bruto || '/' || e.tara || '/'"
                      " || e.peso_liquido || '/' || e.usuario_pesagem || '/' || to_char(e.data_hora_terminal, 'HH24:MI:SS.MS')"
                      " || '/' || (e.id_hist_abertura_camara_item = i.id_hist_abertura_camara_item)"
                      " || '/' || (q.id_registro_abate || '-' || q.banda)"
                      "  FROM norva_pec.evidencia_pesagem_carcaca e"
                      "  JOIN norva_pec.historico_abertura_camara_item i ON i.id_registro_abate = 1 AND i.banda = 1"
                      "  JOIN norva_pcp.quarteio q ON q.id_quarteio = e.id_quarteio")),
                  QStringLiteral("1/%1/131.400/2.350/129.050/%2/10:00:02.000/true/1-1")
                      .arg(plantapesagem::kEstacao, testsupport::ClusterSettings::get().appUser));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A confirm with no frame of the scale in its last second has nothing to show for its weight: it is
// refused and writes neither the weight nor an empty evidence; the scale's next frames allow it again.
TEST_F(EvidenciaPesagemTest, ConfirmacaoSemLeiturasNoUltimoSegundoERecusada)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        usaRelogio(d);
        abrePesagem(d);
        pesaMeia11(d);
        mensagemPadrao(script, QStringLiteral("Nenhuma leitura da balança no último segundo! Leia a etiqueta da carcaça"
                                              " e pese novamente."));
        confirma(d, 3500);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("-/-/-/-"));
        EXPECT_EQ(quartos(1, 1), QStringLiteral("0"));
        EXPECT_EQ(evidencias(), QStringLiteral("0"));

        const std::vector<TLeituraBalanca> esperadas = pesaMeia11(d, 10000);
        confirma(d, 12000);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.350/129.050/B"));
        EXPECT_EQ(leiturasNoServidor(QStringLiteral("true")), esperadas);
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A confirm that fails stores no evidence, and evidence that cannot be written fails the confirm:
// neither the weight nor the quarters stay. Afterwards the half is weighed once, with its evidence.
TEST_F(EvidenciaPesagemTest, ConfirmacaoQueFalhaNaoGuardaNada)
{
    server.execSuper(QStringLiteral("CREATE FUNCTION public.falha_teste() RETURNS trigger LANGUAGE plpgsql"
                                    " AS $$BEGIN RAISE EXCEPTION 'falha de teste'; END$$"));
    const char *const tabelas[] = {"norva_pcp.quarteio", "norva_pec.evidencia_pesagem_carcaca"};
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        usaRelogio(d);
        abrePesagem(d);
        qint64 inicio = 0;
        for (const char *tabela : tabelas) {
            SCOPED_TRACE(tabela);
            server.execSuper(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION public.falha_teste()")
                                 .arg(QLatin1String(tabela)));
            pesaMeia11(d, inicio);
            script.message(QStringLiteral("Erro ao Executar a pesagem : "));
            confirma(d, inicio + 2000);
            inicio += 10000;
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("-/-/-/-"));
            EXPECT_EQ(quartos(1, 1), QStringLiteral("0"));
            EXPECT_EQ(evidencias(), QStringLiteral("0"));
            server.execSuper(QStringLiteral("DROP TRIGGER falha ON %1").arg(QLatin1String(tabela)));
        }
        const std::vector<TLeituraBalanca> esperadas = pesaMeia11(d, inicio);
        confirma(d, inicio + 2000);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.350/129.050/B"));
        EXPECT_EQ(evidencias(), QStringLiteral("1"));
        EXPECT_EQ(leiturasNoServidor(QStringLiteral("true")), esperadas);
    });
    EXPECT_EQ(script.pending(), 0);
}

// The reversal shows the frames and times of the weighing it loaded; the reversal keeps them on the
// server. A second weighing of the half has its own evidence, which is the one shown then.
TEST_F(EvidenciaPesagemTest, EstornoMostraAsLeiturasEAsMantem)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        usaRelogio(d);
        abrePesagem(d);
        pesaMeia11(d);
        confirma(d, 2000);
        ASSERT_EQ(evidencias(), QStringLiteral("1"));
        const QString guardadas = noServidor(QStringLiteral("SELECT leituras_balanca FROM norva_pec.evidencia_pesagem_carcaca"));
        const QString dia = t0.toString(QStringLiteral("dd/MM/yyyy"));
        auto peso = [](double p) { return core::FormatFloat(QStringLiteral("###0.000"), p); };

        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            ASSERT_TRUE(e.SpeedButton2->isEnabled());
            EXPECT_TRUE(e.grbEvidencia->isVisible());
            EXPECT_EQ(e.grbEvidencia->title(), QStringLiteral("Evidência da Pesagem"));
            EXPECT_TRUE(e.txtEvidencia->text().startsWith(QStringLiteral("Balança 1 - Terminal %1 - Usuário %2 - ")
                                                               .arg(plantapesagem::kEstacao, testsupport::ClusterSettings::get().appUser)))
                << e.txtEvidencia->text().toStdString();
            EXPECT_EQ(linhasEvidencia(e), (QStringList{
                                              dia + QStringLiteral(" 10:00:01.000|<02>U0131400<03>|%1|Não").arg(peso(131.4)),
                                              dia + QStringLiteral(" 10:00:01.500|<02>S12X4<03>|-|-"),
                                              dia + QStringLiteral(" 10:00:01.700|<02>S0131400<03>|%1|Sim").arg(peso(131.4)),
                                              dia + QStringLiteral(" 10:00:01.900|<02>S0131400<03>|%1|Sim").arg(peso(131.4)),
                                          }));
            script.message(QStringLiteral("Confirma o estorno da Etiqueta Informada?"), ui::mrYes);
            mensagemPadrao(script, QStringLiteral("Estorno de Etiqueta realizado com sucesso!"));
            QTest::keyClick(&e, Qt::Key_F5);
        });
        ASSERT_EQ(quartos(1, 1), QStringLiteral("0"));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) || '/' || max(leituras_balanca) FROM norva_pec.evidencia_pesagem_carcaca")),
                  QStringLiteral("1/") + guardadas);

        // Weighed again, a minute later: the reversal shows only the new weighing's frames.
        barcode(d, QStringLiteral("R0000000000001A1"));
        chega(d, 60000, leitura(0, true));
        chega(d, 60500, leitura(128.0, true));
        confirma(d, 60600);
        EXPECT_EQ(evidencias(), QStringLiteral("2"));
        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            EXPECT_EQ(linhasEvidencia(e), (QStringList{dia + QStringLiteral(" 10:01:00.000|<02>S0000000<03>|%1|Sim").arg(peso(0)),
                                                       dia + QStringLiteral(" 10:01:00.500|<02>S0128000<03>|%1|Sim").arg(peso(128))}));
            QTest::keyClick(&e, Qt::Key_F4);
        });
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Switched off, the confirm keeps no frames and stores nothing, and the reversal shows no evidence.
TEST_F(EvidenciaPesagemTest, DesligadaNadaEGuardadoNemMostrado)
{
    server.execSuper(QStringLiteral("UPDATE norva.config_norva SET guarda_evidencia_pesagem = 0"));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        ASSERT_FALSE(d.v_guarda_evidencia_pesagem);
        usaRelogio(d);
        abrePesagem(d);
        pesaMeia11(d);
        EXPECT_TRUE(d.leiturasBalanca.UltimoSegundo(agora).empty());
        confirma(d, 2000);
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.400/2.350/129.050/B"));
        EXPECT_EQ(evidencias(), QStringLiteral("0"));
        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            EXPECT_TRUE(e.SpeedButton2->isEnabled());
            EXPECT_FALSE(e.grbEvidencia->isVisible());
            EXPECT_EQ(e.grdEvidencia->rowCount(), 0);
            QTest::keyClick(&e, Qt::Key_F4);
        });
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
