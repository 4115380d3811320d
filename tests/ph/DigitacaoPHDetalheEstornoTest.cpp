/*
 * Drives the reversal dialog that F2 opens over the weighing detail, using keys and scripted
 * answers, then checks the server's rows and the detail's own state. Halves are first weighed
 * either through the screen with pesaNaTela or straight on the server with pesaNoServidor; estorno
 * then opens the dialog and runs a test's steps inside it. Answers to dialogs must be queued in
 * the script before the key that raises them, because that key press returns only once they are
 * closed. Each test ends with script.pending() at zero, so an expected dialog that never came is a
 * failure as well.
 */
#include "tests/ph/PlantaPesagem.h"

#include "labels/U_ImpressaoEtiquetasMensagem.h"
#include "ph/U_DigitacaoPHDetalheEstorno.h"
#include "platform/serial/SerialPort.h"
#include "sim/DeviceSimulators.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using testsupport::DialogScript;

namespace {

// Shows a dialog over the detail and waits until it is the active window itself: a window counts as
// active while the detail under it is, before its own activation has come.
bool mostraAtivo(QWidget *janela)
{
    janela->show();
    janela->activateWindow();
    // Gives false when the wait runs out, so the caller decides with EXPECT or ASSERT how serious
    // a missing activation is.
    return QTest::qWaitFor([janela] { return QApplication::activeWindow() == janela; });
}

// Adds the reversal steps to the weighing fixture. The ASSERT macros in its void helpers leave
// only the helper, so a test goes on after a helper that stopped early and may report follow-on
// failures.
class DigitacaoPHDetalheEstornoTest : public PlantaPesagem
{
protected:
    // F2 on the detail; `passos` drives the reversal dialog while it is shown and closes it.
    void estorno(DialogScript &script, TF_DigitacaoPHDetalhe &d, const std::function<void(TF_DigitacaoPHDetalheEstorno &)> &passos)
    {
        // Starts false, so the check after F2 also fails when the dialog never appeared and the
        // handler never ran.
        bool fechou = false;
        // Queued before F2: the key press enters the dialog's modal loop, and the handler runs
        // inside it. Capturing by reference is fine because this function is still on the stack
        // then.
        script.modal(QStringLiteral("F_DigitacaoPHDetalheEstorno"), [&](QDialog *dialogo) {
            auto *e = static_cast<TF_DigitacaoPHDetalheEstorno *>(dialogo);
            EXPECT_TRUE(mostraAtivo(dialogo));
            EXPECT_TRUE(d.regrasPesagem.estorno()) << "a confirm is not refused while the reversal is open";
            passos(*e);
            // Read after the steps, which must close the dialog themselves, by F5 or F4 for
            // instance; nothing here closes it for them.
            fechou = !dialogo->isVisible();
            return e->modalResult();
        });
        QTest::keyClick(&d, Qt::Key_F2);
        // Covers the message boxes that the steps queued too, not just the reversal dialog itself.
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(fechou) << "the reversal dialog was left open";
        // Together with the check inside the handler this pins the flag to the dialog's lifetime:
        // set while it is shown, cleared once F2 returns, whichever way it was closed.
        EXPECT_FALSE(d.regrasPesagem.estorno());
        // Carries out pending deletions here, since one test may open the dialog several times
        // under the same detail and a round should not leave objects behind for the next.
        frameworktest::processDeferredDeletes();
    }

    // A half weighed through the screen: read, the scale emptied, its weight, F5.
    void pesaNaTela(TF_DigitacaoPHDetalhe &d, const QString &codigo, double peso)
    {
        barcode(d, codigo);
        // The label has to be accepted before any weight is sent, otherwise the weights below
        // would belong to no half.
        ASSERT_TRUE(d.regrasPesagem.leuEtiqueta());
        pesaSerial(d, 0, true);
        pesaSerial(d, peso, true);
        // Checked first because F5 on a disabled button would do nothing, and the failure would
        // show up only later in the database checks.
        ASSERT_TRUE(d.btnConfirma->isEnabled());
        QTest::keyClick(&d, Qt::Key_F5);
    }

    // A half weighed by the server's procedure under the rail order 10, its quarters and lots made by
    // `usuario` (the application login unless told).
    void pesaNoServidor(int registro, int banda, double liquido, const QString &usuario = {})
    {
        // The application login is the user the dialog looks up, so the default makes the half a
        // candidate for the proposed last weighing; another name makes it somebody else's.
        const QString quem = usuario.isEmpty() ? testsupport::ClusterSettings::get().appUser : usuario;
        // The weight passed is the net one and the gross is built from it with a fixed tare: 120
        // is sent as 122.35 gross, 120 net and 2.35 tare. The last two updates set the creator
        // explicitly, so ownership does not depend on the login that runs the script. The rail
        // order is set before the procedure is called.
        server.execSuper(QStringLiteral(
                             "UPDATE norva_pec.historico_abertura_camara_item SET id_tabela_pcp_tendal = 10"
                             " WHERE id_registro_abate = %1 AND banda = %2;"
                             "SELECT pkg_quarteio.gera_quarteio_aut_abert_camara(id_hist_abertura_camara_item, %3 + 2.35, %3, 2.35, %1, %2)"
                             "  FROM norva_pec.historico_abertura_camara_item WHERE id_registro_abate = %1 AND banda = %2;"
                             "UPDATE norva_pcp.quarteio SET usuario_criacao = '%4' WHERE id_registro_abate = %1 AND banda = %2;"
                             "UPDATE norva_pcp.lote_entrada SET usuario_criacao = '%4' WHERE id_registro_abate = %1 AND banda = %2;")
                             .arg(registro)
                             .arg(banda)
                             .arg(liquido)
                             .arg(quem));
    }

    // Manual entry, F3 and a typed code, left with Enter.
    static void digitaEtiqueta(TF_DigitacaoPHDetalheEstorno &e, const QString &codigo)
    {
        // A station with reader type "L" already starts in manual mode, so the click is needed
        // only on the others.
        if (!e.rdbEntradaManual->isChecked())
            QTest::mouseClick(e.rdbEntradaManual, Qt::LeftButton);
        QTest::keyClick(&e, Qt::Key_F3);
        // F3 is what moves the focus and lifts the read-only state; without both, the typed keys
        // would be lost and Enter would look up nothing.
        ASSERT_TRUE(e.edtEtiqueta->hasFocus());
        ASSERT_FALSE(e.edtEtiqueta->isReadOnly());
        QTest::keyClicks(e.edtEtiqueta, codigo);
        QTest::keyClick(e.edtEtiqueta, Qt::Key_Return);
    }

    // A count returned as text: "3" for a freshly weighed half and "0" once it is reversed.
    QString naoEstornados(int registro, int banda) const { return quartos(registro, banda); }
    QString lotesCancelados(int registro, int banda) const
    {
        // Also text, so it is compared with strings such as "3", one lot for each quarter of the
        // half.
        return noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.lote_entrada WHERE id_registro_abate = %1 AND banda = %2"
                                         " AND cancelado = 1")
                              .arg(registro)
                              .arg(banda));
    }
};

// A half weighed on the screen is proposed as the user's last weighing and reversed by the server:
// its quarters dated, its lots cancelled, the item's weighing cleared, and the items shown again
// without it. Afterwards the same half can be weighed again.
TEST_F(DigitacaoPHDetalheEstornoTest, EstornaAUltimaPesagemPeloServidor)
{
    // Lives outside the detail, because the detail's steps and the dialogs nested in them queue
    // their answers in this one script.
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        abrePesagem(d);
        pesaNaTela(d, QStringLiteral("R0000000000001A1"), 130.0);
        // Gross, tare and net come first in this string: 130.000 less 2.350 gives 127.650. Empty
        // columns show as "-", as after the reversal below.
        ASSERT_EQ(pesoNoServidor(1, 1), QStringLiteral("130.000/2.350/127.650/B"));
        // A reference to the detail's own query, so the check after the reversal sees what the
        // screen itself reloaded and not a fresh read made by the test.
        db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
        ASSERT_TRUE(itens.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(1), core::Variant(1)}));
        ASSERT_DOUBLE_EQ(itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(), 127.65);

        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Estorno Pesagem"));
            EXPECT_TRUE(e.rdbEntradaLeitor->isChecked());
            EXPECT_FALSE(e.rdbUltimaPesagem->isChecked());
            // In reader mode the option for the last weighing can be neither checked nor chosen,
            // yet the labels below are filled with that weighing.
            EXPECT_FALSE(e.rdbUltimaPesagem->isEnabled());
            EXPECT_EQ(e.txtNumeroSerie->text(), QStringLiteral("1"));
            EXPECT_EQ(e.txtProduto->text(), QStringLiteral("00101 - MEIA CARCACA"));
            EXPECT_EQ(e.txtUsuario->text(), testsupport::ClusterSettings::get().appUser);
            // F5 acts only while this button is enabled, so a disabled one would leave both queued
            // answers unused.
            ASSERT_TRUE(e.SpeedButton2->isEnabled());
            // Proposed without selecting "<F2> Última Pesagem": the confirmation names the label.
            script.message(QStringLiteral("Confirma o estorno da Etiqueta Informada?"), ui::mrYes);
            // Comes after the confirmation in the script, in the order the boxes appear.
            mensagemPadrao(script, QStringLiteral("Estorno de Etiqueta realizado com sucesso!"));
            QTest::keyClick(&e, Qt::Key_F5);
            EXPECT_EQ(e.modalResult(), ui::mrOk);
        });

        EXPECT_EQ(naoEstornados(1, 1), QStringLiteral("0"));
        // Has no filter on the half: three in the whole table shows that the reversal dated these
        // quarters and no others, and that it recorded a user with the date.
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio WHERE data_estorno IS NOT NULL"
                                            " AND usuario_estorno IS NOT NULL")),
                  QStringLiteral("3"));
        EXPECT_EQ(lotesCancelados(1, 1), QStringLiteral("3"));
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("-/-/-/-"));
        // Located again, because the reload may have left the query on another row.
        ASSERT_TRUE(itens.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(1), core::Variant(1)}));
        EXPECT_TRUE(itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).isNull());

        // Reversing is over: the half is read and weighed again.
        pesaNaTela(d, QStringLiteral("R0000000000001A1"), 131.0);
        // The three reversed quarters stay in the table with their date, so this count shows that
        // weighing again made three new ones.
        EXPECT_EQ(naoEstornados(1, 1), QStringLiteral("3"));
        // The new weight replaces the cleared one: 131.000 less 2.350 is 128.650.
        EXPECT_EQ(pesoNoServidor(1, 1), QStringLiteral("131.000/2.350/128.650/B"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Each refusal is told with its message after the confirmation, nothing is reversed and the dialog
// closes; the checks come in their order, so each case breaks only its own.
TEST_F(DigitacaoPHDetalheEstornoTest, RecusasNaOrdemNaoEstornamNada)
{
    // The assignments go into %1, so each case states only the columns it changes on the lots of
    // half 2, band 1.
    const QString lotes = QStringLiteral("UPDATE norva_pcp.lote_entrada SET %1 WHERE id_registro_abate = 2 AND banda = 1;");
    // The combined cases prove the order of the checks. The hook room lots are also cancelled and
    // read at deboning, yet the origin is told; next comes deboning before cancelled, then
    // cancelled before another order. A new check needs a case that breaks it together with the
    // one after it.
    const struct
    {
        const char *caso;
        // Run right after the reset below, so it starts from lots in their normal state.
        QString prepara;
        bool digitada;  // typed in manual mode, else the proposed last weighing
        QString mensagem;
    } casos[] = {
        {"shipping", lotes.arg(QStringLiteral("origem = 'E'")), true,
         QStringLiteral("Etiqueta gerada pela Expedição. Efetue o estorno pela Expedição!!")},
        {"reception", lotes.arg(QStringLiteral("origem = 'R'")), false,
         QStringLiteral("Etiqueta gerada pela Recepção Produto. Efetue o estorno pela Recepção!!")},
        {"hook room, also cancelled and read at deboning",
         lotes.arg(QStringLiteral("origem = 'G', cancelado = 1"))
             + QStringLiteral("INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada)"
                              " SELECT 1, id_lote_entrada FROM norva_pcp.lote_entrada WHERE id_registro_abate = 2 AND banda = 1;"),
         true, QStringLiteral("Etiqueta gerada na Gancheira. Efetue o estorno na Tela de Pesagem Gancheira!")},
        {"read at deboning, also cancelled",
         lotes.arg(QStringLiteral("cancelado = 1"))
             + QStringLiteral("INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada)"
                              " SELECT 1, id_lote_entrada FROM norva_pcp.lote_entrada WHERE id_registro_abate = 2 AND banda = 1;"),
         false, QStringLiteral("Não é possível fazer o estorno, pois a etiqueta já foi lida na Desossa!")},
        {"cancelled, also of another order", lotes.arg(QStringLiteral("cancelado = 1, id_tabela_pcp = 11")), true,
         QStringLiteral("Esta etiqueta está cancelada no sistema!")},
        {"another order", lotes.arg(QStringLiteral("id_tabela_pcp = 11, data_producao = '2024-03-05'")), true,
         QStringLiteral("Não é possível estornar! Etiqueta não foi produzida na OP 10, pertence a OP 11 do dia 05/03/2024")},
        {"no active rail order",
         QStringLiteral("UPDATE norva_pcp.historico_horas_tabela_pcp SET data_fim = localtimestamp(0) WHERE id_tabela_pcp = 10;"),
         false,
         QStringLiteral("Não é possível iniciar/estornar a pesagem! \rNão existe Ordem de Produção Tendal ativa  para a empresa 1 !")},
    };
    // Undoes the previous case before the next one. It restores neither data_producao nor the
    // data_fim that ends the rail order, so the case without an active order has to stay last: one
    // placed after it would still find no active order.
    const QString volta = lotes.arg(QStringLiteral("origem = 'H', cancelado = 0, id_tabela_pcp = 10"))
                          + QStringLiteral("DELETE FROM norva_pec.pesagem_desossa;");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        // Weighed once for the whole table, which works because no case may reverse it; the checks
        // at the end of each round confirm that.
        pesaNoServidor(2, 1, 120.0);
        for (const auto &c : casos) {
            SCOPED_TRACE(c.caso);
            server.execSuper(volta + c.prepara);
            estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
                // Both ways of choosing must lead to the same half: it is the user's only
                // weighing, so the dialog also proposes it when nothing is typed.
                if (c.digitada)
                    digitaEtiqueta(e, QStringLiteral("R000000000000211"));
                ASSERT_EQ(e.txtNumeroSerie->text(), QStringLiteral("2"));
                script.message(QStringLiteral("Confirma o estorno da Etiqueta Informada?"), ui::mrYes);
                mensagemPadrao(script, c.mensagem);
                QTest::keyClick(&e, Qt::Key_F5);
                // A refusal closes with mrOk just as a success does, so the result says nothing
                // about whether anything was reversed; the server checks below do.
                EXPECT_EQ(e.modalResult(), ui::mrOk);
            });
            EXPECT_EQ(naoEstornados(2, 1), QStringLiteral("3"));
            // Still the weighing made before the loop: 120 net plus 2.35 tare is 122.35 gross.
            EXPECT_EQ(pesoNoServidor(2, 1), QStringLiteral("122.350/2.350/120.000/B"));
        }
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The user's last weighing is proposed only while it belongs to the opening shown: another user's
// later weighing here does not hide it, the user's own later weighing elsewhere leaves nothing to
// propose, and then F5 does nothing.
TEST_F(DigitacaoPHDetalheEstornoTest, UltimaPesagemSoDaAberturaMostrada)
{
    // A single quarter, yesterday's opening 900 and item 9001 are enough to give the user a later
    // weighing outside the opening shown. The %1 is its creator.
    const QString outraAbertura = QStringLiteral(
        "INSERT INTO norva_pec.historico_abertura_camara (id_historico_abertura_camara, id_linha_producao, id_camara, data_abate)"
        "    VALUES (900, 1, 1, CURRENT_DATE - 1);"
        "INSERT INTO norva_pec.historico_abertura_camara_item (id_hist_abertura_camara_item, id_historico_abertura_camara,"
        "    id_registro_abate, banda) VALUES (9001, 900, 3, 2);"
        "INSERT INTO norva_pcp.quarteio (id_registro_abate, banda, peca, origem, id_hist_abertura_camara_item, usuario_criacao)"
        "    VALUES (3, 2, 1, 'H', 9001, '%1');");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        // The cases build on each other, as nothing is undone between them: the second adds to the
        // first one's half, the third to both. Their order is part of the test.
        const struct
        {
            const char *caso;
            // Run inside the loop, just before the dialog opens, so the proposal is looked up with
            // the new rows already there.
            std::function<void()> prepara;
            const char *proposta;  // the serial number shown; empty: nothing proposed
        } casos[] = {
            {"mine here", [&] { pesaNoServidor(1, 1, 127.0); }, "1"},
            {"another user's later here", [&] { pesaNoServidor(2, 1, 120.0, QStringLiteral("OUTRO")); }, "1"},
            {"mine later in another opening",
             [&] { server.execSuper(outraAbertura.arg(testsupport::ClusterSettings::get().appUser)); }, ""},
        };
        for (const auto &c : casos) {
            SCOPED_TRACE(c.caso);
            c.prepara();
            estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
                EXPECT_EQ(e.txtNumeroSerie->text(), QString::fromLatin1(c.proposta));
                // An empty string starts with its terminating zero, so the button is expected
                // enabled only where a serial number is proposed.
                EXPECT_EQ(e.SpeedButton2->isEnabled(), *c.proposta != 0);
                if (!*c.proposta) {
                    EXPECT_EQ(e.txtPesoLiquido->text(), QStringLiteral("0.0"));
                    QTest::keyClick(&e, Qt::Key_F5);  // the script fails on any dialog
                    EXPECT_TRUE(e.isVisible());
                    // A label typed, then F2 again: nothing of the typed label is left to reverse.
                    digitaEtiqueta(e, QStringLiteral("R000000000000111"));
                    // Proves the typed label was really loaded; otherwise the empty fields after
                    // F2 would show nothing.
                    ASSERT_EQ(e.txtNumeroSerie->text(), QStringLiteral("1"));
                    QTest::keyClick(&e, Qt::Key_F2);
                    EXPECT_TRUE(e.rdbUltimaPesagem->isChecked());
                    EXPECT_EQ(e.txtNumeroSerie->text(), QString());
                    // With no last weighing to fall back on, going back to that option must also
                    // disable OK, or F5 would reverse the label typed before.
                    EXPECT_FALSE(e.SpeedButton2->isEnabled());
                    QTest::keyClick(&e, Qt::Key_F5);
                }
                // Each case leaves by cancelling, so the halves remain for the following cases and
                // for the count after the loop.
                QTest::keyClick(&e, Qt::Key_F4);
                EXPECT_EQ(e.modalResult(), ui::mrCancel);
            });
        }
        EXPECT_EQ(naoEstornados(1, 1), QStringLiteral("3"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A station whose reader is "L" starts in manual mode with the last weighing selected; answering No
// for it, or for a typed label, closes the dialog and changes nothing.
TEST_F(DigitacaoPHDetalheEstornoTest, EstacaoLComecaManualENaoNadaMuda)
{
    // Set before the detail opens, so the reader type is in force from the start.
    server.execSuper(QStringLiteral("UPDATE norva_pcp.parametro_balanca SET tipo_leitor = 'L'"));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        pesaNoServidor(1, 1, 127.0);
        // Weighed after half 1, which makes it the one proposed: the dialog must show serial
        // number 2.
        pesaNoServidor(2, 2, 119.5);
        // Both weighings joined into one text, so a single comparison at the end notices a change
        // in either half.
        const QString antes = pesoNoServidor(1, 1) + pesoNoServidor(2, 2);
        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            EXPECT_FALSE(e.rdbEntradaLeitor->isEnabled());
            EXPECT_TRUE(e.rdbEntradaManual->isChecked());
            EXPECT_TRUE(e.rdbUltimaPesagem->isChecked());
            EXPECT_TRUE(e.rdbEtiqueta->isEnabled());
            // The last weighing is selected, so the label field stays closed and the search button
            // disabled until F3 selects the label option.
            EXPECT_TRUE(e.edtEtiqueta->isReadOnly());
            EXPECT_FALSE(e.btnPesquisar->isEnabled());
            EXPECT_EQ(e.txtNumeroSerie->text(), QStringLiteral("2"));
            // The question depends on the selected option: here it names the last weighing, while
            // a typed or scanned label gets the other wording.
            script.message(QStringLiteral("Confirma o estorno da Última Pesagem?"), ui::mrNo);
            QTest::keyClick(&e, Qt::Key_F5);
            // Answering No also ends with mrOk; only F4 gives mrCancel.
            EXPECT_EQ(e.modalResult(), ui::mrOk);
        });
        // Opened anew under the same detail, which also shows that the first No did not block a
        // second reversal.
        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            digitaEtiqueta(e, QStringLiteral("R000000000000111"));
            EXPECT_TRUE(e.btnPesquisar->isEnabled());
            EXPECT_EQ(e.txtNumeroSerie->text(), QStringLiteral("1"));
            script.message(QStringLiteral("Confirma o estorno da Etiqueta Informada?"), ui::mrNo);
            QTest::keyClick(&e, Qt::Key_F5);
        });
        EXPECT_EQ(pesoNoServidor(1, 1) + pesoNoServidor(2, 2), antes);
        EXPECT_EQ(naoEstornados(1, 1), QStringLiteral("3"));
        EXPECT_EQ(naoEstornados(2, 2), QStringLiteral("3"));
        EXPECT_EQ(lotesCancelados(1, 1), QStringLiteral("0"));
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A typed code of no weighed half is told in the label stations' box, once, and OK stays disabled;
// a code whose band is not a digit is an error for the error dialog.
TEST_F(DigitacaoPHDetalheEstornoTest, EtiquetaInexistenteOuIlegivel)
{
    // The second code is the one the detail accepts in the first test; typed here it raises a
    // conversion error instead of the "inexistente" box.
    const struct
    {
        const char *codigo;
        bool aviso;
        // Part of the expected error text; empty means that no error may reach the list.
        const char *erro;
    } casos[] = {
        {"R000000000009911", true, ""},
        {"R0000000000001A1", false, "'A' não é um valor de ponto flutuante válido"},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        pesaNoServidor(1, 1, 127.0);
        for (const auto &c : casos) {
            SCOPED_TRACE(c.codigo);
            // Errors pile up over the cases, so without this the one expected below could come
            // from an earlier code.
            erros.clear();
            estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
                if (c.aviso) {
                    // Queued before the code is typed, since Enter opens the box and waits in it.
                    // The reversal dialog stays open under it, so capturing it by reference holds.
                    script.modal(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&e](QDialog *caixa) {
                        auto *m = static_cast<TF_ImpressaoEtiquetasMensagem *>(caixa);
                        EXPECT_TRUE(mostraAtivo(caixa));
                        EXPECT_EQ(m->Panel1->text(), QStringLiteral("Número de Etiqueta inexistente!"));
                        EXPECT_TRUE(m->SpeedButton1->isVisible());
                        EXPECT_FALSE(m->SpeedButton2->isVisible());
                        EXPECT_FALSE(m->SpeedButton3->isVisible());
                        // The box belongs to the reversal dialog and not to the detail under it.
                        EXPECT_EQ(caixa->parent(), &e);
                        QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
                        return m->modalResult();
                    });
                }
                digitaEtiqueta(e, QString::fromLatin1(c.codigo));
                // The reversal dialog's own handler is still running but no longer counts as
                // pending, so zero means the box was shown.
                EXPECT_EQ(script.pending(), 0);
                EXPECT_EQ(e.txtNumeroSerie->text(), QString());
                EXPECT_FALSE(e.SpeedButton2->isEnabled());
                QTest::keyClick(&e, Qt::Key_F5);  // nothing: OK is disabled
                // The box may have taken the activation with it when it closed, so the dialog gets
                // it back before F4 is sent.
                ASSERT_TRUE(mostraAtivo(&e));
                QTest::keyClick(&e, Qt::Key_F4);
            });
            if (*c.erro) {
                ASSERT_EQ(erros.size(), 1);
                EXPECT_TRUE(erros.front().contains(QString::fromUtf8(c.erro))) << erros.front().toStdString();
            } else {
                EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
            }
        }
        EXPECT_EQ(naoEstornados(1, 1), QStringLiteral("3"));
    });
    EXPECT_EQ(script.pending(), 0);
}

// On a station with a serial reader, the detail hands its port to the dialog; a label read there
// selects that label instead of the proposed last weighing and is the one reversed; afterwards the
// detail reads again.
TEST_F(DigitacaoPHDetalheEstornoTest, CodigoDoLeitorSerialEscolheAEtiqueta)
{
    // Declared before the detail opens and destroyed after it has closed, so the port has a live
    // other end throughout.
    sim::PtyDevice leitorPty;
    ASSERT_TRUE(leitorPty.open()) << leitorPty.errorString().toStdString();
    {
        // The inner block matters: QSettings writes its file at the latest when destroyed, so the
        // port map is on disk before the detail tries to open COM1.
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        mapa.setValue(QStringLiteral("Portas/COM1"), leitorPty.slavePath());
    }
    // The port name must match the key in the map above, which leads COM1 to the simulated device.
    server.execSuper(QStringLiteral(
        "UPDATE norva_pcp.parametro_balanca SET tipo_leitor = 'S', porta_leitor = 'COM1', bits_segundos_leitor = 9600,"
        " bits_dados_leitor = 8, bits_parada_leitor = 1, paridade_leitor = 'NENHUM', controle_fluxo_leitor = 'NENHUM'"));
    sim::BarcodeSimulator leitor;
    // What the simulator transmits is written to the pty and arrives at whichever side has the
    // port open.
    QObject::connect(&leitor, &sim::BarcodeSimulator::transmit, &leitorPty, &sim::PtyDevice::write);
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        // Without an open port here, the closed one inside the dialog would not prove a handover.
        ASSERT_TRUE(d.ComPortLeitor->isConnected());
        pesaNoServidor(2, 1, 120.0);
        // Weighed last so that half 1 is the proposal; reading half 2 then visibly changes the
        // choice, which reading the proposed half would not.
        pesaNoServidor(1, 1, 127.0);
        estorno(script, d, [&](TF_DigitacaoPHDetalheEstorno &e) {
            EXPECT_FALSE(d.ComPortLeitor->isConnected());
            ASSERT_TRUE(e.ComPortLeitor->isConnected());
            EXPECT_EQ(e.txtNumeroSerie->text(), QStringLiteral("1"));
            const QString codigo = sim::BarcodeSimulator::carcassCode(2, u'1', 1);
            leitor.sendCode(codigo);
            // The bytes arrive through the event loop, so the serial number is waited for; the
            // checks after it rely on the label having been taken in.
            ASSERT_TRUE(QTest::qWaitFor([&] { return e.txtNumeroSerie->text() == QLatin1String("2"); }));
            EXPECT_EQ(e.edtEtiqueta->text(), codigo);
            EXPECT_EQ(e.CodBarra, codigo);
            EXPECT_TRUE(e.rdbEtiqueta->isChecked());
            EXPECT_TRUE(e.SpeedButton2->isEnabled());
            script.message(QStringLiteral("Confirma o estorno da Etiqueta Informada?"), ui::mrYes);
            mensagemPadrao(script, QStringLiteral("Estorno de Etiqueta realizado com sucesso!"));
            QTest::keyClick(&e, Qt::Key_F5);
            // The dialog must let go of the port as it finishes, because the detail opens it
            // again, as checked after the dialog.
            EXPECT_FALSE(e.ComPortLeitor->isConnected());
        });
        EXPECT_EQ(naoEstornados(2, 1), QStringLiteral("0"));
        // The half proposed at first keeps its three quarters, so the label that was read decided
        // the reversal and not the proposal.
        EXPECT_EQ(naoEstornados(1, 1), QStringLiteral("3"));
        EXPECT_TRUE(d.ComPortLeitor->isConnected());
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
