// Second copies of the carcass (hock) labels from the pH entry detail screen.
#include "U_DigitacaoPHDetalhe.h"

#include "framework/U_MensagemPadrao.h"
#include "framework/U_VerificaSenha.h"
#include "labels/ComposicaoLayout.h"
#include "labels/EnvioImpressora.h"
#include "labels/ExecucaoEtiquetas.h"
#include "labels/U_EtiquetaZPL.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "ph/EtiquetaClassificacao.h"
#include "ph/U_MensagemEtiqueta.h"
#include "ph/U_PreviaEtiqueta.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopeGuards.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Dialogs.h"
#include "session/U_NORVA.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// The empty list is ruled out before the reader is touched. From the guard below on, each way out
// reopens the reader and clears the weighing: a failed login, a refused permission, a cancelled
// port dialog, a declined preview or an exception.
void TF_DigitacaoPHDetalhe::btnSegundaViaClick()
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    if (!itens.active() || itens.isEmpty())
        return;
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        FecharPorta(ComPortLeitor);
    regrasPesagem.setPesando(false);
    // Declared before the dialogs, so that it runs after they are released.
    const auto fim = core::finally([this] {
        AbrirLeitorCodigoBarras();
        LimparPesagem();
    });
    // The box starts with the database user, but another name may be typed, so the permission is
    // looked up for the text left in the box after the login and not for the session's user.
    TF_VerificaSenha verificaSenha(this);
    verificaSenha.Usuario->setText(UsuarioBanco());
    verificaSenha.ShowModal();
    if (!verificaSenha.Conectou)
        return;
    if (!PermiteSegundaVia(verificaSenha.Usuario->text())) {
        MensagemPadrao(QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta! Verifique as permissões no cadastro "
                                      "de funcionário!"),
                       27, true);
        return;
    }
    // The dialog writes the chosen port straight into this object's porta, but only when the port
    // list is shown and p_DigitacaoPH is set, so the settings below belong together. With either
    // one missing it would still return OK, and the printing would go on with whatever port was
    // there before.
    TF_MensagemEtiqueta mensagem(this);
    mensagem.Panel1->setText(QStringLiteral("Selecione a porta da Impressora                 "));
    mensagem.ComboBox1->setVisible(true);
    mensagem.p_DigitacaoPH = true;
    mensagem.porta = &porta;
    if (mensagem.ShowModal() != ui::mrOk)
        return;
    // The server went away while the dialog wrote the pieces and bands, and the error dialog has told
    // it: nothing is printed without them, and the halves stay ticked for the second copies asked again.
    if (itens.database().connectionLost())
        return;

    // The preview and the printing move the query with locate, so the operator's row is remembered
    // here and looked up again when the try block is left, also after a failure.
    const core::Variant itemAtual = itens.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value();
    // The ticked rows in the order the grid shows them.
    std::vector<core::Variant> marcados;
    const int colSel = colunaItem(QStringLiteral("SELECIONADO"));
    const int colLote = colunaItem(QStringLiteral("LOTE_SEQ_BANDA"));
    itens.checkBrowseMode();
    cxGrid1DBTableView1->forEachRow([&](int row) {
        if (cxGrid1DBTableView1->gridModel()->cellValue(row, colSel).toString() == QLatin1String("1"))
            marcados.push_back(cxGrid1DBTableView1->gridModel()->cellValue(row, colLote));
    });
    int impressas = 0;
    // The new layouts of this F3 make one run, shown under the header until the next F3.
    execucaoEtiquetas = nullptr;
    // Only the pointer is dropped. The run itself belongs to pnlEtiquetas and goes on there;
    // ImprimirEtiquetaClassificacao deletes it when a later run is created and this one has ended.
    const auto fimExecucao = core::finally([this] { execucaoEtiquetas = nullptr; });
    try {
        // Being inside the try block, this guard puts the row back before the messages further
        // down appear.
        const auto volta = core::finally([&] { itens.locate(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"), itemAtual); });
        // The operator may look at the first ticked half's label before anything is sent.
        if (!marcados.empty() && ValorConfiguracao(QStringLiteral("MOSTRA_PREVIA_ETIQUETA")).toInt() == 1) {
            // The search is also wanted for its side effect: locate leaves the query on the first
            // ticked half that it still holds, and the preview reads its data from that row.
            const auto primeiro = std::find_if(marcados.begin(), marcados.end(), [&](const core::Variant &lote) {
                return itens.locate(QStringLiteral("LOTE_SEQ_BANDA"), lote);
            });
            if (primeiro != marcados.end() && !PreviaEtiquetaClassificacao())
                return;
        }
        for (const core::Variant &lote : marcados) {
            // The screen keeps painting, and the label runs already started show their progress, while
            // the halves are handed over; the operator's keys and clicks wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // A ticked half that the query no longer holds is passed over and not counted. With
            // three ticked and one gone, two are handed over and impressas ends at 2.
            if (!itens.locate(QStringLiteral("LOTE_SEQ_BANDA"), lote))
                continue;
            // With a new layout this returns once the request is given to the run, so impressas
            // counts the halves handed over and not the labels that came out of the printer.
            ImprimirEtiquetaClassificacao();
            ++impressas;
        }
    } catch (const core::EAbort &) {
        // An abort passes on in silence because its cause has already been told, as with the
        // missing layout in DadosEtiquetaClassificacao; the handler below would add a second
        // message.
        throw;
    } catch (const std::exception &) {
        MensagemPadrao(QStringLiteral("Erro na Impressão da Etiqueta!"), 27, true);
    }
    if (impressas > 0)
        MensagemPadrao(QStringLiteral("Etiqueta Gerada com Sucesso!"), 27, false);
    else
        MensagemPadrao(QStringLiteral("É Necessário Selecionar uma etiqueta para a Impressão da Segunda Via!"), 27, true);
}

// True lets the screen close, false keeps it open. The operator is asked only while a run is in
// progress, and may stay, cancel what is left or wait for it.
bool TF_DigitacaoPHDetalhe::EsperaEtiquetasAoFechar()
{
    // The panel is created by the first new layout printed, so without it no run was ever started
    // here.
    if (!pnlEtiquetas)
        return true;
    const QList<TExecucaoEtiquetas *> execucoes = pnlEtiquetas->findChildren<TExecucaoEtiquetas *>(Qt::FindDirectChildrenOnly);
    const auto emAndamento = [&execucoes] {
        return std::any_of(execucoes.begin(), execucoes.end(), [](TExecucaoEtiquetas *e) { return e->EmAndamento(); });
    };
    if (!emAndamento())
        return true;
    // The totals cover each run still in the panel, the ended ones included. One run that ended
    // with 4 of 4 and one standing at 1 of 6 are put to the operator as 5 of 10.
    int impressas = 0;
    int pedidas = 0;
    for (TExecucaoEtiquetas *e : execucoes) {
        impressas += e->Impressas();
        pedidas += e->Pedidas();
    }
    const auto cancela = [&execucoes] {
        for (TExecucaoEtiquetas *e : execucoes)
            if (e->EmAndamento())
                e->Cancela();
    };
    // Cancelling does not close at once: it leads to the same wait as Aguardar, which gives the
    // runs the time to come to their end.
    switch (PerguntaFechamentoEtiquetas(impressas, pedidas, true)) {
    case TFechamentoEtiquetas::Ficar:
        return false;
    case TFechamentoEtiquetas::Cancelar:
        cancela();
        break;
    case TFechamentoEtiquetas::Aguardar:
        break;
    }
    // A printer that stops answering ends the wait: what is left is cancelled, and each run says what
    // it did not print.
    const auto terminaram = [&emAndamento] { return !emAndamento(); };
    // The second wait follows the cancelling, and its result is not looked at: the answer to the
    // caller is true either way, so a silent printer cannot hold the screen open for good.
    if (!AguardaEtiquetas(terminaram)) {
        cancela();
        AguardaEtiquetas(terminaram);
    }
    return true;
}

// A user for whom the query returns no row is refused, and so is any value other than 1. The query
// is closed first so that it runs again for the name given now.
bool TF_DigitacaoPHDetalhe::PermiteSegundaVia(const QString &usuario)
{
    Q_PermiteSegundaVia.close();
    Q_PermiteSegundaVia.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    Q_PermiteSegundaVia.open();
    return !Q_PermiteSegundaVia.isEmpty() && Q_PermiteSegundaVia.fieldByName(QStringLiteral("PERMITE_IMPRESSAO_2_VIA")).asInteger() == 1;
}

// Reads the current row of the items, so the caller must have located the half first. It leaves
// Q_Sql open on the layout's own text, and MontarCampoEtiqueta depends on that to look up field
// types.
TF_DigitacaoPHDetalhe::TDadosEtiquetaClassificacao TF_DigitacaoPHDetalhe::DadosEtiquetaClassificacao()
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    if (!Q_ParametroGado.active()) {
        // The parameters are read once and kept while the query stays open. The company comes from
        // the line's query, or from the list's empresaLinha when that query has no row.
        Q_ParametroGado.paramByName(QStringLiteral("codigo_empresa"))
            .setValue(Q_Linha.isEmpty() ? *Lista.empresaLinha : Q_Linha.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
        Q_ParametroGado.open();
    }
    const auto parametro = [this](const char *nome) { return Q_ParametroGado.fieldByName(QString::fromLatin1(nome)); };
    // No parameter row, a null layout and a layout of 0 are treated alike: the user is warned and
    // the abort ends the whole series, since the following halves would meet the same parameters.
    if (Q_ParametroGado.isEmpty() || parametro("LAYOUT_ETIQUETA_CLASSIFICACAO").isNull()
        || parametro("LAYOUT_ETIQUETA_CLASSIFICACAO").asFloat() == 0) {
        ui::MessageDlg(QStringLiteral("É necessário informar o layout e quantidade de etiquetas a ser impressa no programa ")
                           + u'"' + QStringLiteral("Parâmetros Compra de Gado") + u'"' + QStringLiteral(" !"),
                       ui::MsgDlgType::Warning, ui::mbOK);
        core::Abort();
    }
    TDadosEtiquetaClassificacao dados;
    // A quantity of 0 still gives one copy, so a half that was asked for is not skipped silently.
    dados.copias = parametro("QUANTIDADE_ETIQUETAS").asInteger() == 0 ? 1 : parametro("QUANTIDADE_ETIQUETAS").asInteger();
    dados.layout = parametro("LAYOUT_ETIQUETA_CLASSIFICACAO").asFloat();
    dados.porPesagem = parametro("LOCAL_IMP_ETQ_RASTREABILIDADE").asFloat() != 0;
    // The time of day is cut off, because the label queries take the slaughter date as a plain
    // day.
    dados.dataAbate = core::Variant(itens.fieldByName(QStringLiteral("DATA_ABATE")).asDateTime().datePart());

    // Two texts are kept: sqlLayout as stored and sql with the filter added. The stored one has to
    // be opened first, as FiltraPecasBandas is given the open query along with the text.
    dados.sqlLayout = BuscaValor(QStringLiteral("NORVA_VEN.LAYOUT_EXP"), QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"),
                                 core::Variant(dados.layout), QString())
                          .toString();
    Q_Sql.close();
    Q_Sql.setSql(dados.sqlLayout);
    LigaParametrosEtiqueta(dados);
    Q_Sql.open();
    dados.sql = FiltraPecasBandas(dados.sqlLayout, Q_Sql);
    dados.novoLayout = parametro("NOVO_LAYOUT").asFloat() != 0;
    return dados;
}

// Has to follow each change of the text of Q_Sql and come before its opening. The layout's query
// must hold the parameters of the branch taken: the weighing and the date, or the CRACHA, the date
// and the company.
void TF_DigitacaoPHDetalhe::LigaParametrosEtiqueta(const TDadosEtiquetaClassificacao &dados)
{
    db::Query &itens = Q_Historico_Abertura_Camara_Item;
    if (dados.porPesagem) {
        Q_Sql.paramByName(QStringLiteral("ID_CARCACA_PESAGEM")).setValue(itens.fieldByName(QStringLiteral("ID_CARCACA_PESAGEM")).value());
        Q_Sql.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(dados.dataAbate.toDateTime());
    } else {
        Q_Sql.paramByName(QStringLiteral("CRACHA")).setAsString(itens.fieldByName(QStringLiteral("CRACHA")).asString());
        Q_Sql.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(dados.dataAbate.toDateTime());
        Q_Sql.paramByName(QStringLiteral("EMPRESA")).setValue(itens.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    }
}

namespace {

// The request a second copy of the current item hands to the label engine.
TEtiqueta EtiquetaNovoLayout(const TF_DigitacaoPHDetalhe::TDadosEtiquetaClassificacao &dados, const db::Query &itens,
                             const QString &porta)
{
    // Members not set below keep their initial values. In particular, only one way of finding the
    // half is filled in, by weighing or by CRACHA and company, matching the choice made in
    // LigaParametrosEtiqueta.
    TEtiqueta etiqueta{};
    etiqueta.imprimeTesteira = true;
    etiqueta.geraLoteEntrada = false;
    etiqueta.validaTesteira = false;
    etiqueta.qtdEtiquetas = dados.copias;
    etiqueta.sqlFixaImpressao = dados.sql;
    etiqueta.portaImpressora = porta;
    etiqueta.idLayoutImpressao = dados.layout;
    etiqueta.dataAbate = dados.dataAbate;
    if (dados.porPesagem) {
        etiqueta.idCarcacaPesagem = itens.fieldByName(QStringLiteral("ID_CARCACA_PESAGEM")).value();
    } else {
        etiqueta.cracha = itens.fieldByName(QStringLiteral("CRACHA")).asString();
        etiqueta.codigoEmpresa = itens.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    }
    return etiqueta;
}

} // namespace

// A new layout is handed to a run and this method returns; an old one is composed and written
// before it returns. Both work on the row the items query stands on.
void TF_DigitacaoPHDetalhe::ImprimirEtiquetaClassificacao()
{
    const TDadosEtiquetaClassificacao dados = DadosEtiquetaClassificacao();
    if (dados.novoLayout) {
        // btnSegundaViaClick clears the pointer before its loop, so the first half creates the run
        // and the following halves join it. Runs still in progress from earlier calls are left in
        // the panel beside it.
        if (!execucaoEtiquetas) {
            if (!pnlEtiquetas) {
                pnlEtiquetas = new QFrame(clientArea());
                pnlEtiquetas->setObjectName(QStringLiteral("pnlEtiquetas"));
                auto *linhas = new QVBoxLayout(pnlEtiquetas);
                linhas->setContentsMargins(0, 0, 0, 0);
                if (auto *principal = qobject_cast<QBoxLayout *>(clientArea()->layout()))
                    principal->insertWidget(1, pnlEtiquetas);
            }
            // The runs that have ended make room for this one.
            for (TExecucaoEtiquetas *antiga : pnlEtiquetas->findChildren<TExecucaoEtiquetas *>(Qt::FindDirectChildrenOnly))
                if (!antiga->EmAndamento())
                    delete antiga;
            execucaoEtiquetas = new TExecucaoEtiquetas(pnlEtiquetas);
            pnlEtiquetas->layout()->addWidget(execucaoEtiquetas);
            pnlEtiquetas->show();
        }
        execucaoEtiquetas->Inicia(EtiquetaNovoLayout(dados, Q_Historico_Abertura_Camara_Item, porta));
        return;
    }

    // An old layout is composed here and written to the port.
    std::unique_ptr<TSaidaTextoPorta> saida;
    // After a failure the output is closed quietly (what was written goes out) and the failure passes on.
    const auto fim = core::finally([&] {
        // MontarCampoEtiqueta appends to this text and takes an empty one as the sign of the first
        // field. Anything left here would run into the query of the next half.
        TempSQL.clear();
        saida.reset();
        RegistraUsoLayout(QStringLiteral("Data_Base"), dados.layout);
    });
    // The output is created after the guard, which holds the pointer by reference. If the port
    // cannot be opened, the pointer is still null and resetting it does nothing.
    saida = std::make_unique<TSaidaTextoPorta>(porta, [](const QString &aviso, int) { MensagemPadrao(aviso, 27, true); });
    ComporLayoutAntigo(dados, [&](const QString &linha) { saida->EscreveLinha(linha); });
    saida->Fecha();
}

// The lines go to a callback, so the preview shows what the same steps would write to the port.
// The caller clears TempSQL afterwards.
void TF_DigitacaoPHDetalhe::ComporLayoutAntigo(const TDadosEtiquetaClassificacao &dados,
                                               const std::function<void(const QString &linha)> &linha)
{
    Q_Campos.close();
    Q_Campos.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(dados.layout);
    Q_Campos.open();
    // This pass needs Q_Sql still open from DadosEtiquetaClassificacao, because the type of a
    // field is read from it. Closing Q_Sql must therefore stay after the loop.
    for (Q_Campos.first(); !Q_Campos.eof(); Q_Campos.next())
        MontarCampoEtiqueta();
    Q_Sql.close();
    Q_Sql.setSql(ConsultaLayout(TempSQL, dados.sql));
    LigaParametrosEtiqueta(dados);
    Q_Sql.open();
    // A copy is a full pass over the rows and not a repeated row: two copies of three rows come
    // out as 1, 2, 3, 1, 2, 3.
    for (int copia = 0; copia < dados.copias; ++copia) {
        for (Q_Sql.first(); !Q_Sql.eof(); Q_Sql.next()) {
            for (const QString &texto : LinhasEtiquetaClassificacao(Q_Sql))
                linha(texto);
        }
    }
}

// Nothing is sent to the printer here. True means that the preview was accepted with OK; any other
// way of closing it makes btnSegundaViaClick stop before the first label.
bool TF_DigitacaoPHDetalhe::PreviaEtiquetaClassificacao()
{
    const TDadosEtiquetaClassificacao dados = DadosEtiquetaClassificacao();
    TF_PreviaEtiqueta previa(this);
    if (dados.novoLayout) {
        const TEtiqueta etiqueta = EtiquetaNovoLayout(dados, Q_Historico_Abertura_Camara_Item, porta);
        const QString resolucao = ResolucaoEstacao();
        const TParametrosEtiquetaList lista = ParametrosNovoLayout(etiqueta, dados.sqlLayout, QStringLiteral("Data_Base"), 0);
        // Resolution code 3 gives 24, code 2 gives 12, and any other code, an empty one included,
        // gives 8.
        previa.MostraZPL(PrimeiraEtiquetaZPL(lista, etiqueta.sqlFixaImpressao, resolucao, dados.layout),
                         resolucao == u"3" ? 24 : resolucao == u"2" ? 12 : 8);
    } else {
        // The printing that follows an accepted preview composes the same fields again and must
        // find TempSQL empty.
        const auto limpa = core::finally([&] { TempSQL.clear(); });
        QStringList linhas;
        ComporLayoutAntigo(dados, [&](const QString &linha) { linhas.append(linha); });
        previa.MostraLinhas(linhas);
    }
    return previa.ShowModal() == ui::mrOk;
}

void TF_DigitacaoPHDetalhe::MontarCampoEtiqueta()
{
    const auto campo = [this](const char *nome) { return Q_Campos.fieldByName(QString::fromLatin1(nome)).asString(); };
    const TCampoEtiquetaClassificacao c{campo("ORDEM_REGISTRO"), campo("TIPO"), campo("FORMATO"), campo("TAMANHO"), campo("CONTEUDO")};
    // For type V the content is the name of a field of the layout's query, whose data type is
    // needed to write it out. For other types the content is not looked up and the type stays
    // Unknown.
    const db::FieldType tipo = c.tipo == u"V" ? Q_Sql.fieldByName(c.conteudo).dataType() : db::FieldType::Unknown;
    TempSQL += CampoEtiquetaClassificacao(c, tipo, TempSQL.isEmpty());
}
