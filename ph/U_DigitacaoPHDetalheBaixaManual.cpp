#include "U_DigitacaoPHDetalheBaixaManual.h"

#include "framework/NumEdit.h"
#include "framework/U_MensagemPadrao.h"
#include "ph/InstrucoesPH.h"
#include "ph/RegrasPesagem.h"
#include "ph/U_DigitacaoPHDetalhe.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopeGuards.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "session/U_NORVA.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The width of the item's JUSTIFICATIVA column.
constexpr int kTamanhoJustificativa = 2000;

} // namespace

// The detail is kept by reference, so it must outlive the dialog. The controls belong to the
// client area, and Qt deletes them with it.
TF_DigitacaoPHDetalheBaixaManual::TF_DigitacaoPHDetalheBaixaManual(TF_DigitacaoPHDetalhe &detalhe, QWidget *parent)
    : TF_Single_Form5(parent)
    , detalhe(detalhe)
{
    setObjectName(QStringLiteral("F_DigitacaoPHDetalheBaixaManual"));

    btnConfirmar = addToolButton(QStringLiteral("btnConfirmar"), QString());

    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(8, 8, 8, 8);
    auto *linhaQuebra = new QHBoxLayout();
    Label1 = new QLabel(clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    edtPercQuebra = new TNumEdit(clientArea());
    edtPercQuebra->setObjectName(QStringLiteral("edtPercQuebra"));
    edtPercQuebra->setDecimals(2);
    edtPercQuebra->setShowSeparator(true);
    edtPercQuebra->setFixedWidth(90);
    Label1->setBuddy(edtPercQuebra);
    linhaQuebra->addWidget(Label1);
    linhaQuebra->addWidget(edtPercQuebra);
    linhaQuebra->addStretch();
    layout->addLayout(linhaQuebra);
    Label2 = new QLabel(clientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    edtJustificativa = new QPlainTextEdit(clientArea());
    edtJustificativa->setObjectName(QStringLiteral("edtJustificativa"));
    // Without this, QPlainTextEdit would put a tab character into the justification instead of
    // moving on.
    edtJustificativa->setTabChangesFocus(true);
    Label2->setBuddy(edtJustificativa);
    layout->addWidget(Label2);
    layout->addWidget(edtJustificativa, 1);
    resize(420, 260);

    ui::on(btnConfirmar, &QToolButton::clicked, this, [this](bool) { btnConfirmarClick(); });

    // The class is named because virtual dispatch does not go below this class while it is being
    // constructed. The call needs the labels and the button made above.
    TF_DigitacaoPHDetalheBaixaManual::retranslate();
}

TF_DigitacaoPHDetalheBaixaManual::~TF_DigitacaoPHDetalheBaixaManual() = default;

void TF_DigitacaoPHDetalheBaixaManual::retranslate()
{
    TF_Single_Form5::retranslate();
    setWindowTitle(QStringLiteral("Baixa de Carcaça Manual"));
    Label1->setText(QStringLiteral("% Quebra"));
    Label2->setText(QStringLiteral("Justificativa"));
    btnConfirmar->setText(QStringLiteral("&Ok"));
    btnConfirmar->setToolTip(QStringLiteral("Confirmar"));
    B_Sair->setText(QStringLiteral("&Cancelar"));
}

void TF_DigitacaoPHDetalheBaixaManual::FormShow()
{
    TF_Single_Form5::FormShow();
    auto *barra = static_cast<QBoxLayout *>(ToolBar1->layout());
    // Both buttons are taken out before either is put back, so places 0 and 1 are counted without
    // them and Ok stands before Cancel however the base arranged them. Showing the dialog again
    // gives the same order.
    barra->removeWidget(btnConfirmar);
    barra->removeWidget(B_Sair);
    barra->insertWidget(0, btnConfirmar);
    barra->insertWidget(1, B_Sair);
}

void TF_DigitacaoPHDetalheBaixaManual::btnConfirmarClick()
{
    if (ui::MessageDlg(QStringLiteral("Confirma a atualização dos Pesos Resfriados das carcaças selecionadas?"),
                       ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo)
        != ui::mrYes)
        return;
    if (edtJustificativa->toPlainText().trimmed().isEmpty()) {
        MensagemPadrao(QStringLiteral("É Necessário Informar uma Justificativa!"), 27, true);
        edtJustificativa->setFocus();
        return;
    }
    // The item keeps at most this much of it: a longer text would fail every half on the server.
    if (edtJustificativa->toPlainText().size() > kTamanhoJustificativa) {
        MensagemPadrao(QStringLiteral("A Justificativa deve ter no máximo %1 caracteres!").arg(kTamanhoJustificativa), 27, true);
        edtJustificativa->setFocus();
        return;
    }
    const double percQuebra = edtPercQuebra->Value();
    if (percQuebra < 0 || percQuebra > 90) {
        MensagemPadrao(QStringLiteral("É Necessário Informar a Quebra entre os percentuais de 0 a 90!"), 27, true);
        edtPercQuebra->setFocus();
        return;
    }

    db::Query &itens = detalhe.Q_Historico_Abertura_Camara_Item;
    const QString chave = QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM");
    const core::Variant itemAtual = itens.isEmpty() ? core::Variant::null() : itens.fieldByName(chave).value();
    bool selecionou = false;
    {
        // Suspended before the first row is made current: the grid does not follow the run, so no
        // half's disqualifications are read on the way, and a server gone is told once, by the half
        // that found it gone.
        itens.disableControls();
        // The grid is drawn again, once, on the row the inspector was on, however the run ends.
        const auto volta = core::finally([&] {
            if (!itemAtual.isNull())
                itens.locate(chave, itemAtual);
            itens.enableControls();
        });
        itens.first();
        for (; !itens.eof(); itens.next()) {
            if (itens.fieldByName(QStringLiteral("SELECIONADO")).asInteger() != 1)
                continue;
            selecionou = true;
            if (itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat() > 0
                && itens.fieldByName(QStringLiteral("TIPO_PESAGEM")).asString() == QLatin1String("B")) {
                MensagemPadrao(QStringLiteral("Operação não permitida! Existem registros já baixados selecionados!"), 27, true);
                break;
            }
            BaixarItem(percQuebra);
        }
    }
    // A half whose write-off failed shows what the server holds, not the weights of the attempt.
    if (LinhasComFalha > 0)
        detalhe.RelerItensDoServidor();
    if (!selecionou)
        MensagemPadrao(QStringLiteral("É Necessário Selecionar os Registros para a Baixa!"), 27, true);
    Close();
}

void TF_DigitacaoPHDetalheBaixaManual::BaixarItem(double percQuebra)
{
    db::Query &itens = detalhe.Q_Historico_Abertura_Camara_Item;
    // A header change is saved before the half's transaction, which the detail's save would end.
    if (detalhe.MainTable->state() == db::DataSetState::Edit && RegistroAlterado(detalhe.MainTable)) {
        detalhe.Grava();
        detalhe.Altera();
    }
    // The item, its quarters and the justification are written together or not at all.
    db::Transaction transacao(itens.database());
    try {
        const double pesoAbate = itens.fieldByName(QStringLiteral("PESO_ABATE")).asFloat();
        const double quebra = percQuebra * pesoAbate / 100;
        const double pesoLiquido = pesoAbate - quebra;
        const double tara = TRegrasPesagem::LerTara(detalhe.edtTara->text()).value_or(0);

        if (itens.state() != db::DataSetState::Edit && itens.state() != db::DataSetState::Insert)
            itens.edit();
        itens.fieldByName(QStringLiteral("USUARIO_BAIXA")).setAsString(UsuarioBanco());
        itens.fieldByName(QStringLiteral("TIPO_PESAGEM")).setAsString(QStringLiteral("M"));
        itens.fieldByName(QStringLiteral("DATA_BAIXA")).setAsDateTime(DataHoraServidor());
        itens.fieldByName(QStringLiteral("PESO_LIQUIDO")).setAsFloat(pesoLiquido);
        itens.fieldByName(QStringLiteral("QUEBRA_MANUAL")).setAsFloat(percQuebra);
        itens.fieldByName(QStringLiteral("PESO_BRUTO")).setAsFloat(tara + pesoLiquido);
        itens.fieldByName(QStringLiteral("TARA")).setAsFloat(tara);
        itens.fieldByName(QStringLiteral("ID_TABELA_PCP_TENDAL")).setAsFloat(detalhe.id_tabela_pcp);
        itens.fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(0);
        itens.fieldByName(QStringLiteral("NOME_TERMINAL")).setAsString(detalhe.nomeTerminal);
        itens.post();

        const core::Variant idItem = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value();
        detalhe.ExecutarGravaPesagem(tara, pesoLiquido);

        db::Query justificativa(QStringLiteral("Data_Base"));
        justificativa.setSql(InstrucoesPH::JustificativaBaixa());
        justificativa.paramByName(QStringLiteral("JUSTIFIACATIVA")).setAsString(edtJustificativa->toPlainText());
        justificativa.paramByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).setValue(idItem);
        justificativa.execSql();

        transacao.commit();
    } catch (const db::EConnectionLost &) {
        // The run stops here: told once by the error dialog, in the operator's words; the detail has
        // dropped what was not written (and read its items again when the connection is back), so
        // there is no row left to mark, and the dialog stays open for the write-off to be repeated.
        transacao.rollback();
        throw;
    } catch (const core::Exception &e) {
        transacao.rollback();
        // A refused post (a shipped carcass) was told already.
        if (!dynamic_cast<const core::EAbort *>(&e))
            MensagemPadrao(QStringLiteral("Erro: ") + e.message(), 16, true);
        DesfazerBaixaNaLinha();
        ++LinhasComFalha;
    }
}

void TF_DigitacaoPHDetalheBaixaManual::DesfazerBaixaNaLinha()
{
    db::Query &itens = detalhe.Q_Historico_Abertura_Camara_Item;
    // Kept to find this row's entry among the cached changes after the post.
    const db::Bookmark linha = itens.bookmark();
    if (itens.state() != db::DataSetState::Edit && itens.state() != db::DataSetState::Insert)
        itens.edit();
    // The weights and the tare of the attempt are left in the row; the reread at the end of the
    // run replaces them.
    for (const char *campo : {"USUARIO_BAIXA", "DATA_BAIXA", "QUEBRA_MANUAL", "ID_TABELA_PCP_TENDAL", "NOME_TERMINAL"})
        itens.fieldByName(QString::fromLatin1(campo)).clear();
    itens.fieldByName(QStringLiteral("TIPO_PESAGEM")).setAsString(QStringLiteral("B"));
    {
        // The server holds the row as it was before the attempt (rolled back): this post only shows it
        // undone, without the detail's checks and write.
        const QScopedValueRollback semGravar(detalhe.v_selecionando_registros, true);
        itens.post();
    }
    // Left in the cache, the row's change would write "B" and the cleared fields with the next item
    // post, over what the server holds; the other rows keep theirs.
    db::Query::CachedChanges pendentes = itens.cachedChanges();
    std::erase_if(pendentes.rows, [linha](const db::Query::CachedChanges::Changed &c) { return c.id == linha; });
    // Empties the whole cache, which is why the changes are copied before it and put back after
    // it, without this row.
    itens.commitUpdates();
    itens.restoreCachedChanges(pendentes);
}

void TF_DigitacaoPHDetalheBaixaManual::B_SairClick()
{
    TF_Single_Form5::B_SairClick();
    db::Query &itens = detalhe.Q_Historico_Abertura_Camara_Item;
    if (itens.state() == db::DataSetState::Edit || itens.state() == db::DataSetState::Insert)
        itens.cancel();
    // The items are left in edit, as the reversal dialog leaves them too; an empty list has no row
    // to edit.
    if (!itens.isEmpty())
        itens.edit();
}
