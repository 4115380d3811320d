// One label of the thread's request printed with a layout: a new-style layout fills its printer
// template from the layout's query; an old-style layout composes the label's lines from its records
// and fields around the layout's query and sends them to a port or to the spooler.
#include "U_GeraEtiquetaProducao.h"

#include "labels/ComposicaoLayout.h"
#include "labels/EnvioImpressora.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

#include <QTextStream>

#include <cmath>
#include <optional>

namespace {

// The station's device-parameter id (Null when the station has none).
core::Variant maquinaEstacao()
{
    // The station name is upper-cased on both sides of the comparison, so the case in which either
    // was typed does not matter.
    return BuscaValor(QStringLiteral("NORVA_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
                      QStringLiteral("upper(ESTACAO)"), core::Variant(NomeEstacao().toUpper()), QString());
}

// The company of the request's line, or the request's own company when it names no line.
core::Variant empresaDaLinha(const TEtiqueta &e)
{
    if (e.idLinhaProducao != 0)
        return BuscaValor(QStringLiteral("NORVA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                          QStringLiteral("ID_LINHA_PRODUCAO"), core::Variant(double(e.idLinhaProducao)), QString());
    return e.codigoEmpresa;
}

// Turns a value into a double for a Float parameter, but passes an empty one through unchanged, so
// that a missing id stays missing and does not become 0.
core::Variant numero(const core::Variant &valor)
{
    return valor.isNullOrEmpty() ? valor : core::Variant(valor.toDouble());
}

// One row of the parameter table. The value is a function and not a stored result, so it is worked
// out only for a parameter that the layout names; this matters for MAQUINA and CODIGO_EMPRESA,
// whose values can cost a database lookup.
struct ParametroLayout
{
    const char *nome;
    db::FieldType tipo;
    std::function<core::Variant(const TEtiqueta &)> valor;
    // Limits a row to common labels or to internal ones, as told by etiquetaInterna. EMPRESA needs
    // this: common labels take the company number from the table, while internal labels get a text
    // of the same name from ParametrosNovoLayout.
    enum Quando { Sempre, SoComuns, SoInternas } quando = Sempre;
};

// The parameters a new-style layout's query may name, in the order they are offered.
const std::vector<ParametroLayout> &parametrosNovoLayout()
{
    using F = db::FieldType;
    // Built once, on the first call, and then shared by the callers. The functions capture nothing
    // and take the label as an argument, so the table holds no state of any one request. Some
    // names are synonyms: DATA and DATA_PRODUCAO give the same date, PESO and PESO_LIQUIDO the
    // same net weight.
    static const std::vector<ParametroLayout> tabela{
        {"ID_LOTE_ENTRADA", F::Float, [](const TEtiqueta &e) { return numero(e.idLoteEntrada); }},
        {"NUMERO_CAIXA", F::String, [](const TEtiqueta &e) { return core::Variant(e.numeroCaixa); }},
        {"ID_IDIOMA", F::Float, [](const TEtiqueta &e) { return numero(e.idIdioma); }},
        {"MAQUINA", F::String, [](const TEtiqueta &) { return maquinaEstacao(); }},
        {"DATA_IMPRESSA", F::DateTime, [](const TEtiqueta &e) { return core::Variant(e.dataImpressa); }},
        {"DATA_PRODUCAO", F::DateTime, [](const TEtiqueta &e) { return core::Variant(e.dataProducao); }},
        {"DATA", F::DateTime, [](const TEtiqueta &e) { return core::Variant(e.dataProducao); }},
        {"PESO", F::Float, [](const TEtiqueta &e) { return core::Variant(double(e.pesoLiquido)); }},
        {"NUMERO_LOTE", F::Float, [](const TEtiqueta &e) { return core::Variant(e.numeroLote); }},
        {"DATA_VALIDADE", F::DateTime, [](const TEtiqueta &e) { return core::Variant(e.dataValidade); }},
        {"QUANTIDADE", F::Float, [](const TEtiqueta &e) { return core::Variant(double(e.qtdPC)); }},
        {"CODIGO_PRODUTO", F::String, [](const TEtiqueta &e) { return core::Variant(e.codigoProduto); }},
        {"TARA_CAIXA", F::Float, [](const TEtiqueta &e) { return core::Variant(double(e.taraCaixa)); }},
        {"TARA_EMBALAGEM", F::Float, [](const TEtiqueta &e) { return core::Variant(double(e.taraEmbalagem)); }},
        {"PESO_BRUTO", F::Float, [](const TEtiqueta &e) { return core::Variant(double(e.pesoBruto)); }},
        {"PESO_LIQUIDO", F::Float, [](const TEtiqueta &e) { return core::Variant(double(e.pesoLiquido)); }},
        {"SEQUENCIAL_PRODUTO", F::Float, [](const TEtiqueta &e) { return core::Variant(e.sequencialProduto); }},
        {"CODIGO_EMPRESA", F::Float, [](const TEtiqueta &e) { return numero(empresaDaLinha(e)); }},
        {"EMPRESA", F::Float, [](const TEtiqueta &e) { return numero(empresaDaLinha(e)); }, ParametroLayout::SoComuns},
        {"CLIENTE", F::Float, [](const TEtiqueta &e) { return numero(e.codigoCliente); }},
        {"CODIGO_FABRICA", F::String, [](const TEtiqueta &e) { return core::Variant(e.codigoFabricaCodBar); }},
        {"PRODUTO_SIMILAR", F::String, [](const TEtiqueta &e) { return e.codigoProdutoSimilar; }},
        {"SEQUENCIAL_PRODUTO_SIMILAR", F::Float, [](const TEtiqueta &e) { return numero(e.sequencialProdutoSimilar); }},
        {"ID_CARCACA_PESAGEM", F::Float, [](const TEtiqueta &e) { return numero(e.idCarcacaPesagem); }},
        {"CRACHA", F::String, [](const TEtiqueta &e) { return core::Variant(e.cracha); }},
        {"DATA_ABATE", F::DateTime, [](const TEtiqueta &e) { return e.dataAbate; }},
        {"EMPRESA_CONECTADA", F::Float, [](const TEtiqueta &) { return numero(EmpresaAtual()); }},
        {"ID_PALLET", F::Float, [](const TEtiqueta &e) { return numero(e.idPallet); }},
        {"ID_GANCHEIRA", F::Float, [](const TEtiqueta &e) { return numero(e.idGancheira); }},
        {"BANDA", F::Integer, [](const TEtiqueta &e) { return core::Variant(e.banda); }},
        {"RASTREABILIDADE", F::String, [](const TEtiqueta &e) { return core::Variant(e.rastreabilidade); }},
        {"ID_TABELA_PCP", F::Float, [](const TEtiqueta &e) { return numero(e.idTabelaPcp); }},
        {"ID_ITEM_TABELA_PCP", F::Float, [](const TEtiqueta &e) { return numero(e.idItemTabelaPcp); }},
    };
    return tabela;
}

// Tells whether the query's SQL names the parameter. Both layout styles ask this first, so that a
// layout may leave out the parameters it does not need.
bool temParametro(db::Query &q, const QString &nome)
{
    return q.params().findParam(nome) != nullptr;
}

// Runs `passo` and ignores what it raises: a closing step that fails does not change the label's outcome.
void ignorandoErros(const char *oQue, const std::function<void()> &passo)
{
    // Catches whatever is thrown, whether or not it is a standard exception, so the steps that
    // follow in the caller still run.
    try {
        passo();
    } catch (...) {
        core::logIgnoredError(oQue);
    }
}

} // namespace

// Reads the layout's record and hands it to the method for its style. The record stays open during
// that call, because both methods still read fields such as SQL from it.
bool TGeraEtiquetaTesteira::ImprimeLayout(bool secundaria)
{
    // The id is a floating-point number, so only its whole part counts: 0.4 means no secondary
    // layout, 12 means layout 12.
    const bool temSecundaria = std::trunc(etiqueta.idLayoutImpressaoSecundaria) > 0;
    // A label without a secondary layout has nothing more to print, and that is a success. It
    // returns before any query and leaves etiquetaImpressa as the main layout set it.
    if (secundaria && !temSecundaria)
        return true;
    const double idLayout = secundaria ? etiqueta.idLayoutImpressaoSecundaria : etiqueta.idLayoutImpressao;

    db::Query layout(dataBaseNameThread);
    layout.setSql(QStringLiteral("SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP,        L.DESCRICAO,        L.PREFIXO,        L.EXTENSAO,"
                                 "        L.TIPO,        L.ID_IDIOMA,        L.SQL,        L.ATIVO,        NVL(L.NOVO_LAYOUT, 0) NOVO_LAYOUT"
                                 "  FROM NORVA_VEN.LAYOUT_EXP L  WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT "));
    layout.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
    layout.open();
    if (layout.isEmpty()) {
        Mensagem(QStringLiteral("Verifique a existência do Layout Informado(") + core::FloatToStr(idLayout) + QStringLiteral(")!"), 20);
        core::Abort();
    }
    // The query turns a null NOVO_LAYOUT into 0, so a layout that was never marked takes the
    // old-style path; only the value 1 selects the new one.
    if (layout.fieldByName(QStringLiteral("NOVO_LAYOUT")).asInteger() == 1)
        return ImprimeNovoLayout(layout, idLayout);
    return ImprimeLayoutAntigo(layout, idLayout);
}

// Builds the list from which ImprimeEtiquetaZPL later binds the layout's query. Three sources are
// added in a fixed order: the common table, the values of internal labels, and the request's
// additional parameters. The order matters because a search by name stops at the first match.
TParametrosEtiquetaList ParametrosNovoLayout(const TEtiqueta &etiqueta, const QString &sqlLayout, const QString &dataBaseName,
                                             int quantidadeEtiquetasInternas)
{
    TParametrosEtiquetaList lista;
    {
        // The layout's own text, only to learn which parameters it names.
        db::Query sql(dataBaseName);
        // This query is never opened. Setting its SQL is enough to fill its parameter collection,
        // which the tests below search.
        sql.setSql(sqlLayout);
        for (const ParametroLayout &p : parametrosNovoLayout()) {
            if ((p.quando == ParametroLayout::SoComuns && etiqueta.etiquetaInterna)
                || (p.quando == ParametroLayout::SoInternas && !etiqueta.etiquetaInterna))
                continue;
            const QString nome = QString::fromLatin1(p.nome);
            // The value function runs only after this test, so lookups for parameters the layout
            // does not name are skipped.
            if (temParametro(sql, nome))
                lista.Add(nome, p.tipo, p.valor(etiqueta));
        }
        // Internal labels add values of their own. The quantity goes under two names, and EMPRESA
        // carries the product code as text; the numeric EMPRESA of the table was skipped above for
        // these labels, so the two never meet in one list.
        if (etiqueta.etiquetaInterna) {
            const struct
            {
                const char *nome;
                db::FieldType tipo;
                core::Variant valor;
            } internas[] = {
                {"REPRESENTANTE", db::FieldType::Integer, core::Variant(quantidadeEtiquetasInternas)},
                {"QUANTIDADE_ETIQUETAS", db::FieldType::Integer, core::Variant(quantidadeEtiquetasInternas)},
                {"EMPRESA", db::FieldType::String, core::Variant(etiqueta.codigoProduto)},
                {"CODIGO_BARRA", db::FieldType::String, core::Variant(etiqueta.codigoBarrasEtiquetaInterna)},
            };
            for (const auto &p : internas)
                if (temParametro(sql, QString::fromLatin1(p.nome)))
                    lista.Add(QString::fromLatin1(p.nome), p.tipo, p.valor);
        }
    }
    // Additional parameters are optional, and a null pointer means there are none. Each row is
    // added as a string without checking that the layout names it, since ComporEtiquetasZPL
    // ignores entries its query does not use. A row cannot override an earlier entry: if PESO is
    // already listed, a row PESO is added but Params still finds the first. The loop leaves the
    // caller's query at its end.
    if (db::Query *adicionais = etiqueta.Q_ParametrosAdicionais) {
        for (adicionais->first(); !adicionais->eof(); adicionais->next())
            lista.Add(adicionais->fieldByName(QStringLiteral("parametro")).asString(), db::FieldType::String,
                      core::Variant(adicionais->fieldByName(QStringLiteral("valor")).asString()));
    }
    return lista;
}

bool TGeraEtiquetaTesteira::ImprimeNovoLayout(db::Query &layout, double idLayout)
{
    // The list follows the layout's own SQL even when sqlFixaImpressao will run in its place. A
    // fixed SQL can therefore use only parameters that the layout's SQL also names or that the
    // additional ones supply; another name makes the composition fail.
    const TParametrosEtiquetaList lista = ParametrosNovoLayout(etiqueta, layout.fieldByName(QStringLiteral("SQL")).asString(),
                                                               dataBaseNameThread, quantidadeEtiquetasInternas);
    bool resultado = false;
    try {
        const auto aviso = [this](const QString &texto, int tamanhoFonte) { Mensagem(texto, tamanhoFonte); };
        // The empty resolution lets ComporEtiquetasZPL use the one registered for this station.
        resultado = ImprimeEtiquetaZPL(lista, etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, QString(), idLayout,
                                       [this, &aviso](const QString &texto, const QString &porta) {
                                           EnviaImpressora(texto, porta, aviso);
                                           // Counted only after EnviaImpressora has returned, so a
                                           // send that throws does not count. The handler for a
                                           // lost connection relies on this to tell whether
                                           // anything of the label went out.
                                           ++m_enviadasNaEtiqueta;
                                       });
    } catch (const core::EAbort &) {
        // An abort goes on to the caller unchanged. This handler must stay ahead of the general
        // one, which would turn an abort into a message and a plain failure.
        throw;
    } catch (const db::EConnectionLost &e) {
        // Nothing of the label went out: the run decides whether it is printed again.
        if (m_enviadasNaEtiqueta == 0 || m_sessaoPerdida)
            throw;
        // Something was already sent, so the label must not be started again. If the connection
        // drops after the second of three rows, the counter is 2, the operator sees the message
        // and the result is false; with a counter of 0 the exception would have gone on to the
        // run.
        Mensagem(QString::fromUtf8(e.what()), 20);
        resultado = false;
    } catch (const std::exception &e) {
        // When the thread's session is marked as lost, any error is passed up, because it belongs
        // to the run and not to this one label.
        if (m_sessaoPerdida)
            throw;
        Mensagem(QString::fromUtf8(e.what()), 20);
        resultado = false;
    }
    // Reached only when no exception leaves the method; after a rethrow etiquetaImpressa keeps its
    // earlier value.
    etiquetaImpressa = resultado;
    return resultado;
}

// Composes the label in one of two modes chosen by Impressaodll. When it is true the rows are
// joined in memory and sent at once; when it is false they are written to a file, which goes to
// the spooler or the port after the queries are gone. Errors while composing do not leave the
// method: they become a message, a cancel reason and a false result, and the closing steps still
// run.
bool TGeraEtiquetaTesteira::ImprimeLayoutAntigo(db::Query &layout, double idLayout)
{
    const auto mostra = [this](const QString &texto, int tamanhoFonte) { Mensagem(texto, tamanhoFonte); };
    // Declared outside the block because the file is sent after the queries have been destroyed.
    // It is still empty there if creating the file threw.
    std::optional<TArquivoEtiqueta> arquivo;
    bool escrito = false;
    bool resultado = false;
    bool semDados = false;
    {
        // The three queries live only in this inner block, so they are released before the
        // layout's use is recorded and before the file is sent to the printer.
        db::Query dados(dataBaseNameThread);
        db::Query campos(dataBaseNameThread);
        db::Query consulta(dataBaseNameThread);
        try {
            arquivo.emplace(etiqueta.numeroCaixa);
            if (layout.fieldByName(QStringLiteral("ATIVO")).asInteger() == 0) {
                Mensagem(QStringLiteral("O Layout Informado(") + core::FloatToStr(idLayout)
                             + QStringLiteral(") encontra-se inativo! Por favor, verifique!"),
                         20);
                core::Abort();
            }
            // A fixed SQL of blanks only counts as none, and the layout's own SQL is then used.
            const QString sqlFixa = etiqueta.sqlFixaImpressao.trimmed();
            dados.setSql(sqlFixa.isEmpty() ? layout.fieldByName(QStringLiteral("SQL")).asString() : sqlFixa);
            BindParametrosAntigos(dados);
            dados.open();

            // The sort order is part of the result: the select list is built in the order of these
            // rows, first by record and then by field within the record.
            campos.setSql(QStringLiteral(
                "SELECT /*PRG #8214*/ r.ordem ordem_registro       , l.ID_LAYOUT_EXP_CAMPO       , l.ID_LAYOUT_EXP_REGISTRO"
                "       , l.ORDEM       , l.TIPO       , l.FORMATO       , l.TAMANHO       , l.CONTEUDO       , l.NOME"
                "       , l.ELIMINA_ESPACO_VAZIO       , r.FIXO    FROM NORVA_VEN.LAYOUT_EXP_CAMPO l,"
                "         norva_ven.layout_exp_registro r   WHERE l.id_layout_exp_registro = r.id_layout_exp_registro"
                "     AND r.id_layout_exp = :id_layout_exp   ORDER BY r.ordem, l.ordem"));
            campos.paramByName(QStringLiteral("id_layout_exp")).setAsFloat(layout.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asFloat());
            campos.open();
            QString listaSelecao;
            for (campos.first(); !campos.eof(); campos.next()) {
                TCampoLayout campo;
                campo.ordemRegistro = campos.fieldByName(QStringLiteral("ORDEM_REGISTRO")).asString();
                campo.tipo = campos.fieldByName(QStringLiteral("TIPO")).asString();
                campo.formato = campos.fieldByName(QStringLiteral("FORMATO")).asString();
                campo.tamanho = campos.fieldByName(QStringLiteral("TAMANHO")).asString();
                campo.conteudo = campos.fieldByName(QStringLiteral("CONTEUDO")).asString();
                campo.eliminaEspacoVazio = campos.fieldByName(QStringLiteral("ELIMINA_ESPACO_VAZIO")).asInteger();
                campo.fixo = campos.fieldByName(QStringLiteral("FIXO")).asInteger();
                // Each field adds its part to listaSelecao, so the select list is complete only
                // after the loop. PreparaConsultaLayout must therefore come after it.
                MontaColunaLayout(campo, dados, listaSelecao, Impressaodll);
            }
            PreparaConsultaLayout(consulta, listaSelecao, dados);
            consulta.open();

            if (consulta.isEmpty()) {
                QString texto = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + core::FloatToStr(idLayout)
                                + QStringLiteral(") ! Parametros: ");
                // Lists what was bound, one parameter to a line, such as "NUMERO_CAIXA = 123", so
                // the operator can see which value found no data.
                for (const db::Param &p : dados.params())
                    texto += p.name() + QStringLiteral(" = ") + p.value().toString() + QLatin1Char('\r');
                texto += QStringLiteral("Total parametros: ") + QString::number(dados.params().count());
                // These three fields are what MostraMensagem works with, so they must be set
                // before Synchronize calls it.
                mensagemSincronizada = texto;
                tamanhoFonteMsg = 20;
                disparaSomErro = true;
                CancelaImpressao(QStringLiteral("02-") + texto);
                Synchronize([this] { MostraMensagem(); });
                // Remembered in a flag instead of returning here, so that the closing steps after
                // the block also run for a label without data.
                semDados = true;
            } else {
                QTextStream linhas(&arquivo->saida());
                escrito = !Impressaodll;
                QString texto;
                for (consulta.first(); !consulta.eof(); consulta.next()) {
                    // Each row of the query gives a piece of the label: joined to one text in the
                    // direct mode, or written as lines ending in CR LF in the file mode.
                    if (Impressaodll) {
                        texto += TextoEtiquetaLayout(consulta);
                    } else {
                        for (const QString &linha : LinhasEtiquetaLayout(consulta))
                            linhas << linha << "\r\n";
                    }
                }
                resultado = true;
                // The stream keeps a buffer of its own, so it is flushed before the file under it
                // is closed. The sending steps below open the file by name and need it complete.
                linhas.flush();
                arquivo->saida().close();
                if (Impressaodll) {
                    // A failed send is caught here so that it does not reach the outer handler,
                    // which would report it as an error in the layout.
                    try {
                        EnviaImpressora(texto, etiqueta.portaImpressora, mostra);
                    } catch (const std::exception &) {
                        resultado = false;
                    }
                }
            }
        } catch (const std::exception &e) {
            // The layout's id and description are added to the message only if its record can
            // still be read; otherwise the message is the error's own text.
            const bool aberto = layout.active() && !layout.isEmpty();
            const QString texto = aberto ? QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !") + QLatin1Char('\r')
                                               + layout.fieldByName(QStringLiteral("ID_LAYOUT_EXP")).asString() + QStringLiteral(" - ")
                                               + layout.fieldByName(QStringLiteral("DESCRICAO")).asString() + QStringLiteral("!\r\r")
                                               + QString::fromUtf8(e.what())
                                         : QString::fromUtf8(e.what());
            Mensagem(texto, 9);
            CancelaImpressao(QStringLiteral("03-") + texto);
            resultado = false;
        }
    }
    // The closing steps run after any end.
    if (idLayout != 0)
        ignorandoErros("Recording a layout's use", [this, idLayout] { RegistraUsoLayout(dataBaseNameThread, idLayout); });
    // Done only when the request asks for it and the badge is not blank, whatever the result so
    // far, and before a file is sent.
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
        MarcaImpressaoRegistroAbate(etiqueta);
    // Leaves before the sending steps, so that no empty file is printed and the "02-" reason given
    // above is not followed by a "04-" one. Impressaodll is cleared here too, because this return
    // skips the reset at the end.
    if (semDados) {
        arquivo.reset();
        Impressaodll = false;
        return false;
    }
    // Only the file mode still has something to send; in the direct mode the result was settled
    // inside the block.
    if (!Impressaodll) {
        // A label that failed before its lines were written has no file to send.
        if (arquivo && !escrito)
            arquivo->Remove();
        const QString nome = arquivo ? arquivo->nome() : QString();
        bool enviado = false;
        // The two functions report success in opposite ways: ImprimeSpool with 0, ImprimePorta
        // with false. A spooler result of 5 gives enviado false, while a port result of false
        // gives enviado true.
        if (etiqueta.usaSpoolImpressora)
            enviado = ImprimeSpool(nome, QString(), mostra) == 0;
        else
            enviado = !ImprimePorta(nome, etiqueta.portaImpressora, mostra);
        // In the file mode the outcome of the send replaces the result of the composition.
        resultado = enviado;
        if (!enviado)
            CancelaImpressao(QStringLiteral("04-Falha na impressão"));
    }
    // The file is released only after it was sent, since the sending functions receive just its
    // name. Impressaodll is a member, so it is cleared to keep this label's mode from passing to
    // the next one.
    arquivo.reset();
    Impressaodll = false;
    etiquetaImpressa = resultado;
    return resultado;
}

// The old-style counterpart of parametrosNovoLayout: it sets values straight on the query, which
// must have its SQL and not yet be open. A parameter with no line here is left untouched and
// raises no error, so a name added to the new-style table needs a line here as well before old
// layouts can use it.
void TGeraEtiquetaTesteira::BindParametrosAntigos(db::Query &dados)
{
    // Calls the binding only when the SQL names the parameter, so the lookups for the station and
    // the company run only when needed. The function is called at once and never stored, which is
    // why the lambdas may capture by reference.
    const auto se = [&dados](const char *nome, const std::function<void(db::Param &)> &liga) {
        if (temParametro(dados, QString::fromLatin1(nome)))
            liga(dados.paramByName(QString::fromLatin1(nome)));
    };
    // Binds an empty value as null, so an absent pallet does not become pallet 0. Other values are
    // converted to the type asked for.
    const auto valor = [](db::Param &p, const core::Variant &v, db::FieldType tipo) {
        if (v.isNullOrEmpty())
            p.setValue(core::Variant::null());
        else if (tipo == db::FieldType::Float)
            p.setAsFloat(v.toDouble());
        else if (tipo == db::FieldType::String)
            p.setAsString(v.toString());
        else
            p.setValue(v);
    };
    using F = db::FieldType;
    se("ID_LOTE_ENTRADA", [&](db::Param &p) { valor(p, etiqueta.idLoteEntrada, F::Float); });
    se("NUMERO_CAIXA", [&](db::Param &p) { p.setAsString(etiqueta.numeroCaixa); });
    se("ID_IDIOMA", [&](db::Param &p) { valor(p, etiqueta.idIdioma, F::Float); });
    se("MAQUINA", [&](db::Param &p) { valor(p, maquinaEstacao(), F::String); });
    se("DATA_IMPRESSA", [&](db::Param &p) { p.setAsDateTime(etiqueta.dataImpressa); });
    se("DATA_PRODUCAO", [&](db::Param &p) { p.setAsDateTime(etiqueta.dataProducao); });
    se("PESO", [&](db::Param &p) { p.setAsFloat(double(etiqueta.pesoLiquido)); });
    se("NUMERO_LOTE", [&](db::Param &p) { p.setAsFloat(etiqueta.numeroLote); });
    // The expiry is bound as a date alone, unlike the other dates here, which are bound as date
    // and time.
    se("DATA_VALIDADE", [&](db::Param &p) { p.setAsDate(etiqueta.dataValidade); });
    se("QUANTIDADE", [&](db::Param &p) { p.setAsFloat(etiqueta.qtdPC); });
    se("CODIGO_PRODUTO", [&](db::Param &p) { p.setAsString(etiqueta.codigoProduto); });
    se("TARA_CAIXA", [&](db::Param &p) { p.setAsFloat(double(etiqueta.taraCaixa)); });
    se("TARA_EMBALAGEM", [&](db::Param &p) { p.setAsFloat(double(etiqueta.taraEmbalagem)); });
    se("PESO_BRUTO", [&](db::Param &p) { p.setAsFloat(double(etiqueta.pesoBruto)); });
    se("PESO_LIQUIDO", [&](db::Param &p) { p.setAsFloat(double(etiqueta.pesoLiquido)); });
    se("SEQUENCIAL_PRODUTO", [&](db::Param &p) { p.setAsFloat(etiqueta.sequencialProduto); });
    for (const char *empresa : {"CODIGO_EMPRESA", "EMPRESA"})
        se(empresa, [&](db::Param &p) {
            core::Variant v = etiqueta.idLinhaProducao != 0 ? empresaDaLinha(etiqueta) : core::Variant();
            if (v.isNullOrEmpty())
                v = etiqueta.codigoEmpresa;
            valor(p, v, F::Float);
        });
    se("CLIENTE", [&](db::Param &p) { valor(p, etiqueta.codigoCliente, F::Float); });
    se("CODIGO_FABRICA", [&](db::Param &p) { p.setAsString(etiqueta.codigoFabricaCodBar); });
    se("PRODUTO_SIMILAR", [&](db::Param &p) { p.setAsString(etiqueta.codigoProdutoSimilar.toString()); });
    se("SEQUENCIAL_PRODUTO_SIMILAR", [&](db::Param &p) { valor(p, etiqueta.sequencialProdutoSimilar, F::Float); });
    se("ID_CARCACA_PESAGEM", [&](db::Param &p) { valor(p, etiqueta.idCarcacaPesagem, F::Float); });
    se("CRACHA", [&](db::Param &p) { p.setAsString(etiqueta.cracha); });
    se("DATA_ABATE", [&](db::Param &p) {
        // The slaughter date is optional, so it is tested before the conversion and bound as null
        // when empty.
        if (etiqueta.dataAbate.isNullOrEmpty())
            p.setValue(core::Variant::null());
        else
            p.setAsDateTime(etiqueta.dataAbate.toDateTime());
    });
    se("EMPRESA_CONECTADA", [&](db::Param &p) { valor(p, EmpresaAtual(), F::Float); });
    se("ID_PALLET", [&](db::Param &p) { valor(p, etiqueta.idPallet, F::Float); });
    se("ID_GANCHEIRA", [&](db::Param &p) { valor(p, etiqueta.idGancheira, F::Float); });
    se("BANDA", [&](db::Param &p) { p.setAsInteger(etiqueta.banda); });
}
