#include "tests/ph/PlantaPesagem.h"

#include "framework/NumEdit.h"
#include "framework/U_Erro.h"
#include "framework/U_VerificaSenha.h"
#include "ph/U_DigitacaoPHDetalheBaixaManual.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using testsupport::DialogScript;

// Texts compared in the checks are shown as text when they differ.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// INSPETOR, the cluster's second login, is the employee allowed to write carcasses off by hand.
const char *const kInspetor = R"SQL(
INSERT INTO norva_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (900, 900, 'INSPETORA DE QUALIDADE');
INSERT INTO norva_rh.funcionario (id_entidade, codigo_empresa, username, permite_baixa_carcaca_manual)
    VALUES (900, 1, 'INSPETOR', 1);
)SQL";

const QString kConfirma = QStringLiteral("Confirma a atualização dos Pesos Resfriados das carcaças selecionadas?");
const QString kJustificativa = QStringLiteral("Balança do trilho parada\nPesos pelo abate");

class BaixaManualTest : public PlantaPesagem
{
protected:
    explicit BaixaManualTest(std::unique_ptr<testsupport::PrivateCluster> proprio = nullptr)
        : PlantaPesagem(std::move(proprio))
    {
        naPlanta(QString::fromUtf8(kInspetor));
    }

    // The write-off dialog; `passos` drives it once it is on the screen.
    static void dialogo(DialogScript &script, const std::function<void(TF_DigitacaoPHDetalheBaixaManual &)> &passos)
    {
        script.modal(QStringLiteral("F_DigitacaoPHDetalheBaixaManual"), [passos](QDialog *dlg) {
            auto *b = static_cast<TF_DigitacaoPHDetalheBaixaManual *>(dlg);
            EXPECT_TRUE(frameworktest::showActive(dlg));
            // The login dialog closed just before may still be the platform's active window.
            QApplication::setActiveWindow(dlg);
            passos(*b);
            return b->modalResult();
        });
    }
    // The detail's own showing of the dialog, without the login.
    static void mostraDialogo(TF_DigitacaoPHDetalhe &d)
    {
        TF_DigitacaoPHDetalheBaixaManual(d, &d).ShowModal();
    }
    static void preenche(TF_DigitacaoPHDetalheBaixaManual &b, const QString &quebra, const QString &justificativa)
    {
        b.edtPercQuebra->setFocus();
        b.edtPercQuebra->selectAll();
        QTest::keyClicks(b.edtPercQuebra, quebra);
        b.edtJustificativa->setFocus();
        b.edtJustificativa->setPlainText(justificativa);  // accents, which the test's key clicks cannot type
    }
    // "&Ok", the question answered with `resposta`; `seguintes` puts the messages that follow in the script.
    static void ok(DialogScript &script, TF_DigitacaoPHDetalheBaixaManual &b, int resposta = ui::mrYes,
                   const std::function<void()> &seguintes = {})
    {
        script.message(kConfirma, resposta);
        if (seguintes)
            seguintes();
        QTest::mouseClick(b.btnConfirmar, Qt::LeftButton);
    }
    // A standard message that begins with `inicio` (and holds `contem`), in print of `tamanho`.
    static void mensagem(DialogScript &script, const QString &inicio, int tamanho, const QString &contem = {})
    {
        script.modal(QStringLiteral("F_MensagemPadrao"), [inicio, tamanho, contem](QDialog *dlg) {
            auto *m = static_cast<TF_MensagemPadrao *>(dlg);
            EXPECT_TRUE(m->lblMsg->text().startsWith(inicio) && m->lblMsg->text().contains(contem))
                << m->lblMsg->text().toStdString();
            EXPECT_EQ(m->lblMsg->font().pointSize(), tamanho);
            EXPECT_TRUE(m->DisparaSomErro);
            return int(ui::mrOk);
        });
    }

    // The write-off of a half on the server: user, shrink, rail order, station, justification and
    // whether the date is the server's now ("-" for Null).
    QString baixaNoServidor(int registro, int banda) const
    {
        return noServidor(
            QStringLiteral("SELECT COALESCE(usuario_baixa, '-') || '/' || COALESCE(quebra_manual::text, '-') || '/' "
                           "|| COALESCE(id_tabela_pcp_tendal::text, '-') || '/' || COALESCE(nome_terminal, '-') || '/' "
                           "|| COALESCE(justificativa, '-') || '/' || CASE WHEN data_baixa IS NULL THEN '-' "
                           "WHEN abs(extract(epoch FROM localtimestamp(0) - data_baixa)) < 600 THEN 'agora' "
                           "ELSE data_baixa::text END "
                           "FROM norva_pec.historico_abertura_camara_item WHERE id_registro_abate = %1 AND banda = %2")
                .arg(registro)
                .arg(banda));
    }
    QString baixa(const QString &quebra, const QString &justificativa = kJustificativa) const
    {
        return testsupport::ClusterSettings::get().appUser + u'/' + quebra + QStringLiteral("/10/") + plantapesagem::kEstacao
               + u'/' + justificativa + QStringLiteral("/agora");
    }
    QString lotes(int registro, int banda) const
    {
        return noServidor(QStringLiteral("SELECT count(*) FROM norva_pcp.lote_entrada WHERE id_registro_abate = %1 AND banda = %2")
                              .arg(registro)
                              .arg(banda));
    }
    QString baixadasNoServidor() const
    {
        return noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara_item "
                                         "WHERE tipo_pesagem IS NOT NULL OR justificativa IS NOT NULL"));
    }
};

// F4, the login of a second user allowed to write off, the dialog, and two halves written off with
// the quartering of each: 100 kg less 2 % with a 5 kg tare is 98 net and 103 gross.
TEST_F(BaixaManualTest, DuasMeiasBaixadasPelaF4ComLoginQuartosEJustificativa)
{
    server.execSuper(QStringLiteral("UPDATE norva_pec.carcaca_pesagem SET peso1 = 100 WHERE id_carcaca_pesagem = 1"));
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        d.edtTara->setText(QStringLiteral("5,000"));
        marca(d, 1, 1);
        marca(d, 1, 2);
        vaiPara(d, 3, 1);
        login(script, QStringLiteral("INSPETOR"));
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            EXPECT_EQ(b.windowTitle(), QStringLiteral("Baixa de Carcaça Manual"));
            EXPECT_EQ(b.Label1->text(), QStringLiteral("% Quebra"));
            EXPECT_EQ(b.Label2->text(), QStringLiteral("Justificativa"));
            EXPECT_EQ(b.btnConfirmar->text(), QStringLiteral("&Ok"));
            EXPECT_EQ(b.btnConfirmar->toolTip(), QStringLiteral("Confirmar"));
            EXPECT_EQ(b.B_Sair->text(), QStringLiteral("&Cancelar"));
            EXPECT_EQ(b.ToolBar1->layout()->indexOf(b.btnConfirmar), 0);
            EXPECT_EQ(b.ToolBar1->layout()->indexOf(b.B_Sair), 1);
            EXPECT_EQ(b.edtPercQuebra->Decimals(), 2);
            EXPECT_TRUE(b.edtPercQuebra->ShowSeparator());
            preenche(b, QStringLiteral("2"), kJustificativa);
            ok(script, b);
            EXPECT_FALSE(b.isVisible());
        });
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(d.UsuarioBaixaManual, QStringLiteral("INSPETOR"));
        EXPECT_TRUE(d.atualizandoPH);
        EXPECT_FALSE(itens(d).controlsDisabled());
        EXPECT_EQ(atualDe(d), QStringLiteral("3/1"));
        EXPECT_EQ(naLinha(d, 1, 1, QStringLiteral("SELECIONADO")), QStringLiteral("0"));
        EXPECT_EQ(naLinha(d, 1, 2, QStringLiteral("TIPO_PESAGEM")), QStringLiteral("M"));
        EXPECT_FALSE(itens(d).updatesPending());
    });
    const struct
    {
        int registro, banda;
        const char *peso;
    } casos[] = {
        {1, 1, "103.000/5.000/98.000/M"},
        {1, 2, "130.685/5.000/125.685/M"},  // 128.25 kg less 2 %
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.banda);
        EXPECT_EQ(pesoNoServidor(c.registro, c.banda), QString::fromLatin1(c.peso));
        EXPECT_EQ(baixaNoServidor(c.registro, c.banda), baixa(QStringLiteral("2.00")));
        EXPECT_EQ(quartos(c.registro, c.banda), QStringLiteral("3"));
    }
    EXPECT_EQ(pesoNoServidor(3, 1), QStringLiteral("-/-/-/-"));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A header change still unsaved at the write-off is saved, and each half's write-off is written
// whole: saving the header does not end the half's transaction.
TEST_F(BaixaManualTest, CabecalhoAlteradoNaBaixaEGravadoComABaixaInteira)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        d.edtTara->setText(QStringLiteral("5,000"));
        marca(d, 1, 2);
        if (itens(d).state() == db::DataSetState::Edit)
            itens(d).post();
        ASSERT_EQ(lista->MainTable.state(), db::DataSetState::Edit);
        lista->MainTable.fieldByName(QStringLiteral("SEQUENCIA_ABERTURA")).setAsInteger(7);
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("2"), kJustificativa);
            ok(script, b);
        });
        mostraDialogo(d);
        EXPECT_FALSE(module->Database1.inTransaction());
    });
    EXPECT_EQ(pesoNoServidor(1, 2).toStdString(), "130.685/5.000/125.685/M");
    EXPECT_EQ(baixaNoServidor(1, 2), baixa(QStringLiteral("2.00")));
    EXPECT_EQ(quartos(1, 2).toStdString(), "3");
    EXPECT_EQ(noServidor(QStringLiteral("SELECT sequencia_abertura FROM norva_pec.historico_abertura_camara WHERE id_camara = 1"))
                  .toStdString(),
              "7");
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// F4 opens no write-off without a login of an employee allowed to do it, nor with weighing off;
// afterwards the reader and the weighing are back as before.
TEST_F(BaixaManualTest, F4SemLoginOuSemPermissaoNaoAbreABaixa)
{
    const struct
    {
        const char *nome;
        QString usuario;  // empty: the login is cancelled
        const char *preparo;
        bool pesagem;
    } casos[] = {
        {"login cancelado", QString(), "", true},
        {"sem permissão", QStringLiteral("INSPETOR"),
         "UPDATE norva_rh.funcionario SET permite_baixa_carcaca_manual = 0 WHERE username = 'INSPETOR'", true},
        {"login que não é funcionário", testsupport::ClusterSettings::get().appUser, "", true},
        {"pesagem desligada", QString(), "UPDATE norva.config_norva SET gerar_estoque_abate = 'N'", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.preparo)
            server.execSuper(QString::fromUtf8(c.preparo));
        DialogScript script;
        abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
            marca(d, 1, 1);
            if (c.pesagem) {
                login(script, c.usuario);
                if (!c.usuario.isEmpty())
                    script.message(QStringLiteral("Usuário sem permissão para esta operação!"), ui::mrOk);
            }
            QTest::keyClick(&d, Qt::Key_F4);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_TRUE(d.UsuarioBaixaManual.isEmpty());
            EXPECT_TRUE(d.atualizandoPH);
            EXPECT_FALSE(d.regrasPesagem.Pesando());
        });
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(baixadasNoServidor(), QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The shrink goes from 0 (the slaughter weight) to 90 % (a tenth of it); above, nothing is written
// and the dialog waits on the percentage. The tare is the company's, 2.5 kg.
TEST_F(BaixaManualTest, QuebraEntre0E90PorCento)
{
    const struct
    {
        int registro, banda;
        const char *quebra;
        const char *peso;  // "": refused
    } casos[] = {
        {2, 1, "0", "123.500/2.500/121.000/M"},
        {2, 2, "90", "14.700/2.500/12.200/M"},
        {3, 1, "90,01", ""},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        for (const auto &c : casos) {
            SCOPED_TRACE(c.quebra);
            marca(d, c.registro, c.banda);
            dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
                preenche(b, QString::fromLatin1(c.quebra), kJustificativa);
                ok(script, b, ui::mrYes, [&] {
                    if (!*c.peso)
                        mensagem(script, QStringLiteral("É Necessário Informar a Quebra entre os percentuais de 0 a 90!"), 27);
                });
                EXPECT_EQ(b.isVisible(), !*c.peso);
                if (b.isVisible()) {
                    EXPECT_EQ(QApplication::focusWidget(), b.edtPercQuebra);
                    QTest::mouseClick(b.B_Sair, Qt::LeftButton);
                }
            });
            mostraDialogo(d);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(pesoNoServidor(c.registro, c.banda), *c.peso ? QString::fromLatin1(c.peso) : QStringLiteral("-/-/-/-"));
        }
    });
    EXPECT_EQ(baixaNoServidor(2, 2), baixa(QStringLiteral("90.00")));
    EXPECT_EQ(quartos(3, 1), QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// "No" to the question, or a justification of blanks, write nothing and keep the dialog open;
// "&Cancelar" closes it and leaves the current item in edit.
TEST_F(BaixaManualTest, SemConfirmacaoOuJustificativaNadaEGravadoECancelarFecha)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        marca(d, 1, 1);
        login(script, QStringLiteral("INSPETOR"));
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("2"), QStringLiteral("   \n  "));
            ok(script, b, ui::mrNo);
            EXPECT_TRUE(b.isVisible());
            ok(script, b, ui::mrYes,
               [&] { mensagem(script, QStringLiteral("É Necessário Informar uma Justificativa!"), 27); });
            EXPECT_TRUE(b.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), b.edtJustificativa);
            // Longer than the item keeps: refused before anything is written.
            preenche(b, QStringLiteral("2"), QString(2001, u'x'));
            ok(script, b, ui::mrYes,
               [&] { mensagem(script, QStringLiteral("A Justificativa deve ter no máximo 2000 caracteres!"), 27); });
            EXPECT_TRUE(b.isVisible());
            QTest::mouseClick(b.B_Sair, Qt::LeftButton);
            EXPECT_FALSE(b.isVisible());
            EXPECT_EQ(b.modalResult(), ui::mrCancel);
        });
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(itens(d).state(), db::DataSetState::Edit);
        EXPECT_TRUE(d.atualizandoPH);
    });
    EXPECT_EQ(baixadasNoServidor(), QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// No ticked half: told, and the dialog closes.
TEST_F(BaixaManualTest, SemMeiaMarcadaAvisaEFecha)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("2"), kJustificativa);
            ok(script, b, ui::mrYes,
               [&] { mensagem(script, QStringLiteral("É Necessário Selecionar os Registros para a Baixa!"), 27); });
            EXPECT_FALSE(b.isVisible());
        });
        mostraDialogo(d);
        EXPECT_EQ(script.pending(), 0);
    });
    EXPECT_EQ(baixadasNoServidor(), QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A ticked half weighed on the scale stops the run where it stands (the halves before it stay
// written off, those after it are left); a half written off by hand before is written off again.
TEST_F(BaixaManualTest, MeiaPesadaNaBalancaParaAExecucaoEManualEBaixadaDeNovo)
{
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        // The items exist once the detail is open; these weighings come as from another station.
        server.execSuper(QStringLiteral(
            "UPDATE norva_pec.historico_abertura_camara_item SET tipo_pesagem = 'M', peso_bruto = 52.5, tara = 2.5,"
            " peso_liquido = 50, quebra_manual = 10, usuario_baixa = 'OUTRO', justificativa = 'primeira baixa'"
            " WHERE id_registro_abate = 1 AND banda = 1;"
            "UPDATE norva_pec.historico_abertura_camara_item SET tipo_pesagem = 'B', peso_bruto = 122.5, tara = 2.5,"
            " peso_liquido = 120 WHERE id_registro_abate = 2 AND banda = 1;"));
        d.AtualizarItens();
        for (const auto &[registro, banda] : std::initializer_list<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {3, 1}})
            marca(d, registro, banda);
        vaiPara(d, 3, 2);
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("4"), QStringLiteral("Trilho parado"));
            ok(script, b, ui::mrYes, [&] {
                mensagem(script, QStringLiteral("Operação não permitida! Existem registros já baixados selecionados!"), 27);
            });
            EXPECT_FALSE(b.isVisible());
        });
        mostraDialogo(d);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(itens(d).controlsDisabled());
        EXPECT_EQ(atualDe(d), QStringLiteral("3/2"));
        EXPECT_EQ(naLinha(d, 3, 1, QStringLiteral("SELECIONADO")), QStringLiteral("1"));
    });
    const struct
    {
        int registro, banda;
        const char *peso;
        const char *quartos;
    } casos[] = {
        {1, 1, "127.780/2.500/125.280/M", "3"},  // 130.5 kg less 4 %
        {1, 2, "125.620/2.500/123.120/M", "3"},  // 128.25 kg less 4 %
        {2, 1, "122.500/2.500/120.000/B", "0"},
        {3, 1, "-/-/-/-", "0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.registro).arg(c.banda).toStdString());
        EXPECT_EQ(pesoNoServidor(c.registro, c.banda), QString::fromLatin1(c.peso));
        EXPECT_EQ(quartos(c.registro, c.banda), QString::fromLatin1(c.quartos));
    }
    EXPECT_EQ(baixaNoServidor(1, 1), baixa(QStringLiteral("4.00"), QStringLiteral("Trilho parado")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A half that fails, in the quartering or at the very commit after its justification, leaves
// nothing on the server (item, quarters, lots, justification) and nothing waiting to be written by
// the next item post; the run goes on with the next half, and afterwards the rows show what the
// server holds: the failed halves without weight or write-off.
TEST_F(BaixaManualTest, MeiaQueFalhaNaoDeixaNadaNoServidorEAsOutrasSeguem)
{
    server.execSuper(QStringLiteral(
        "UPDATE norva_pec.carcaca_pesagem SET peso1 = NULL WHERE id_carcaca_pesagem = 2;"
        "CREATE FUNCTION norva_pec.tst_recusa_commit() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'baixa recusada no commit'; END $$;"
        "CREATE CONSTRAINT TRIGGER tst_recusa_commit AFTER UPDATE ON norva_pec.historico_abertura_camara_item"
        " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW"
        " WHEN (NEW.justificativa IS NOT NULL AND NEW.id_registro_abate = 1 AND NEW.banda = 1)"
        " EXECUTE FUNCTION norva_pec.tst_recusa_commit();"));
    const struct
    {
        int registro, banda;
        const char *erro;  // "": written off
        double pesoNaLinha;
    } casos[] = {
        {1, 1, "baixa recusada no commit", 0},  // the first justification of the session, too
        {1, 2, "", 125.685},
        {2, 1, "É Necessário Informar o Peso!", 0},  // no slaughter weight
        {2, 2, "", 119.56},
    };
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        for (const auto &c : casos)
            marca(d, c.registro, c.banda);
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("2"), kJustificativa);
            ok(script, b, ui::mrYes, [&] {
                for (const auto &c : casos)
                    if (*c.erro)
                        mensagem(script, QStringLiteral("Erro: "), 16, QString::fromUtf8(c.erro));
            });
            EXPECT_FALSE(b.isVisible());
        });
        mostraDialogo(d);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(itens(d).updatesPending());
        for (const auto &c : casos) {
            SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.registro).arg(c.banda).toStdString());
            EXPECT_EQ(naLinha(d, c.registro, c.banda, QStringLiteral("TIPO_PESAGEM")), QString::fromLatin1(*c.erro ? "" : "M"));
            EXPECT_EQ(naLinha(d, c.registro, c.banda, QStringLiteral("USUARIO_BAIXA")).isEmpty(), bool(*c.erro));
            EXPECT_EQ(naLinha(d, c.registro, c.banda, QStringLiteral("NOME_TERMINAL")).isEmpty(), bool(*c.erro));
            vaiPara(d, c.registro, c.banda);
            EXPECT_NEAR(itens(d).fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat(), c.pesoNaLinha, 1e-9);
            EXPECT_EQ(naLinha(d, c.registro, c.banda, QStringLiteral("SELECIONADO")), QStringLiteral("0"));
        }
        // The next ordinary item post writes its own change and nothing of the failed halves.
        vaiPara(d, 3, 1);
        itens(d).edit();
        itens(d).fieldByName(QStringLiteral("VALOR_PH")).setAsFloat(5.7);
        itens(d).post();
        EXPECT_EQ(noServidor(QStringLiteral("SELECT valor_ph FROM norva_pec.historico_abertura_camara_item"
                                            " WHERE id_registro_abate = 3 AND banda = 1")),
                  QStringLiteral("5.70"));
    });
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.registro).arg(c.banda).toStdString());
        if (*c.erro) {
            EXPECT_EQ(pesoNoServidor(c.registro, c.banda), QStringLiteral("-/-/-/-"));
            EXPECT_EQ(baixaNoServidor(c.registro, c.banda), QStringLiteral("-/-/-/-/-/-"));
            EXPECT_EQ(lotes(c.registro, c.banda), QStringLiteral("0"));
        } else {
            EXPECT_EQ(baixaNoServidor(c.registro, c.banda), baixa(QStringLiteral("2.00")));
            EXPECT_EQ(quartos(c.registro, c.banda), QStringLiteral("3"));
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The write-off on a server of the test's own, which it stops and starts under the screen; errors
// reach the error dialog, as at a station.
class BaixaManualServidorParado : public BaixaManualTest
{
protected:
    BaixaManualServidorParado()
        : BaixaManualTest(std::make_unique<testsupport::PrivateCluster>())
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
    QString marcas(TF_DigitacaoPHDetalhe &d, const std::vector<std::pair<int, int>> &meias)
    {
        QString texto;
        for (const auto &[registro, banda] : meias)
            texto += naLinha(d, registro, banda, QStringLiteral("SELECIONADO"));
        return texto;
    }

    TF_Erro erro;
    QStringList vistas;
};

// The server stops with six halves ticked and the write-off confirmed: one message, in the
// operator's words, says that nothing was written (the server's text stays for support), nothing is
// written, and the dialog keeps what was typed. Once the server is back, the reconnect reloads the
// items with the six halves still ticked, and the write-off repeated writes them all.
TEST_F(BaixaManualServidorParado, UmaMensagemNadaGravadoEAsMarcasSobrevivemAReconexao)
{
    const std::vector<std::pair<int, int>> meias{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    const QString semServidor = QStringLiteral("Não há conexão com o servidor do banco de dados.");
    const QString refeita = QStringLiteral("A conexão com o servidor do banco de dados caiu e foi refeita.");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        d.edtTara->setText(QStringLiteral("5,000"));
        for (const auto &[registro, banda] : meias)
            marca(d, registro, banda);
        vaiPara(d, 3, 1);
        login(script, QStringLiteral("INSPETOR"));
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("2"), kJustificativa);
            cluster->stop();
            ok(script, b, ui::mrYes, [&] { caixaDeErro(script); });
            EXPECT_EQ(script.pending(), 0);
            EXPECT_TRUE(b.isVisible()) << "what was typed is kept for the write-off repeated";
            EXPECT_EQ(b.edtJustificativa->toPlainText(), kJustificativa);
            QTest::mouseClick(b.B_Sair, Qt::LeftButton);
        });
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(vistas[0].startsWith(semServidor)) << vistas[0].toStdString();
        // libpq's English stays in the support text ("Copiar informações técnicas").
        EXPECT_FALSE(erro.sMensagemTecnica.isEmpty());
        for (const char *tecnico : {"connection", "socket", "server"})
            EXPECT_FALSE(vistas[0].contains(QLatin1String(tecnico))) << vistas[0].toStdString();
        EXPECT_FALSE(itens(d).controlsDisabled());
        EXPECT_EQ(marcas(d, meias), QStringLiteral("111111"));

        // Back: the next action makes the session again and reloads the items, ticks and all.
        cluster->start();
        vistas.clear();
        caixaDeErro(script);
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_EQ(vistas.size(), 1) << vistas.join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_TRUE(vistas[0].startsWith(refeita)) << vistas[0].toStdString();
        EXPECT_EQ(baixadasNoServidor(), QStringLiteral("0"));
        EXPECT_EQ(marcas(d, meias), QStringLiteral("111111"));

        login(script, QStringLiteral("INSPETOR"));
        dialogo(script, [&](TF_DigitacaoPHDetalheBaixaManual &b) {
            preenche(b, QStringLiteral("2"), kJustificativa);
            ok(script, b);
            EXPECT_FALSE(b.isVisible());
        });
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(marcas(d, meias), QStringLiteral("000000"));
    });
    for (const auto &[registro, banda] : meias) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(registro).arg(banda).toStdString());
        EXPECT_EQ(baixaNoServidor(registro, banda), baixa(QStringLiteral("2.00")));
        EXPECT_EQ(quartos(registro, banda), QStringLiteral("3"));
    }
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
