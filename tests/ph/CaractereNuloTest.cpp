#include "tests/ph/PlantaPesagem.h"

#include "framework/NumEdit.h"
#include "ph/U_DigitacaoPHDetalheBaixaManual.h"

#include <QPlainTextEdit>
#include <QToolButton>

using testsupport::DialogScript;

namespace {

class CaractereNuloTest : public PlantaPesagem
{
};

// A justification that holds a null character (pasted from another program) is refused with a
// message that says what is wrong, and nothing of the write-off reaches the server: the half keeps
// no weight, no justification and no quarters, where before the server kept "abc" of it.
TEST_F(CaractereNuloTest, JustificativaComCaractereNuloNaoGravaNada)
{
    const QString justificativa = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        marca(d, 1, 1);
        script.modal(QStringLiteral("F_DigitacaoPHDetalheBaixaManual"), [&](QDialog *dlg) {
            auto *b = static_cast<TF_DigitacaoPHDetalheBaixaManual *>(dlg);
            b->edtPercQuebra->setFocus();
            b->edtPercQuebra->selectAll();
            QTest::keyClicks(b->edtPercQuebra, QStringLiteral("2"));
            b->edtJustificativa->setPlainText(justificativa);
            EXPECT_EQ(b->edtJustificativa->toPlainText(), justificativa);
            script.message(QStringLiteral("Confirma a atualização dos Pesos Resfriados das carcaças selecionadas?"), ui::mrYes);
            mensagemPadrao(script, QStringLiteral("Erro: O texto informado (JUSTIFIACATIVA) contém um caractere nulo, que não "
                                                  "pode ser gravado. Digite o texto novamente."));
            QTest::mouseClick(b->btnConfirmar, Qt::LeftButton);
            return b->modalResult();
        });
        TF_DigitacaoPHDetalheBaixaManual(d, &d).ShowModal();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(itens(d).updatesPending());
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(pesoNoServidor(1, 1).toStdString(), "-/-/-/-");
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara_item "
                                        "WHERE justificativa IS NOT NULL OR usuario_baixa IS NOT NULL"))
                  .toStdString(),
              "0");
    EXPECT_EQ(quartos(1, 1).toStdString(), "0");
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
