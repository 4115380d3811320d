// The box number of a label and the production data it writes: the lot, its companion rows, the
// slaughter-lot shares, the shelf, the undo when the label cannot be completed, and the mark of the
// carcass's slaughter records.
#include "U_GeraEtiquetaProducao.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

namespace {

// Turns a zero into a database null, so that an optional id or weight that was never filled in is
// stored as absent and not as the number 0.
core::Variant nuloSeZero(double valor)
{
    return valor == 0 ? core::Variant::null() : core::Variant(valor);
}

// The null test comes first, so the conversion to a number is tried only on a value that holds
// something. A non-zero value is returned unchanged, in its own type.
core::Variant nuloSeZeroOuNulo(const core::Variant &valor)
{
    return valor.isNullOrEmpty() || valor.toDouble() == 0 ? core::Variant::null() : valor;
}

} // namespace

// Common end for a failed write: it shows the message, undoes the label through CancelaImpressao
// and then aborts, so control does not return to the code after the call. The code put before the
// text, such as "05-", reaches only the cancellation reason and not the message on screen.
void TGeraEtiquetaTesteira::DesisteDaEtiqueta(const std::exception &erro, const QString &codigo)
{
    const QString texto = QStringLiteral("Problemas ao gerar Etiqueta Testeira! ") + QLatin1Char('\r') + QString::fromUtf8(erro.what());
    Mensagem(texto, 12);
    CancelaImpressao(codigo + texto);
    core::Abort();
}

// Builds the box number from a database sequence, a format set per company and, when the company
// asks for it, the factory code of the production line. An empty result means that no number could
// be made: errors are logged here and do not reach the caller, who has to test for it.
QString TGeraEtiquetaTesteira::GeraNumeroCaixa()
{
    const double linha = double(etiqueta.idLinhaProducao);
    // The factory code is read in its own try block, so a failure here does not stop the
    // numbering. The code is kept in etiqueta because the suffix below needs it.
    try {
        db::Query q(dataBaseNameThread);
        q.setSql(QStringLiteral(" select /*PRG #8214*/         lp.codigo_fabrica    from norva_pcp.linha_producao lp"
                                "   where lp.id_linha_producao = :id_linha_producao "));
        q.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(linha);
        q.open();
        etiqueta.codigoFabricaCodBar = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("codigo_fabrica")).asString();
    } catch (...) {
        core::logIgnoredError("Reading the factory code of a box number");
    }
    try {
        // The line leads to its company, and the company to its numbering parameters.
        const core::Variant empresa = BuscaValor(QStringLiteral("NORVA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                                                 QStringLiteral("ID_LINHA_PRODUCAO"), core::Variant(linha), QString());
        db::Query q(dataBaseNameThread);
        q.setSql(QStringLiteral(" select /*PRG #8214*/ p.*,         e.sif,         p.imprime_empresa"
                                "    from norva_pcp.parametro_numero_etiqueta p,         norva_fis.empresa e"
                                "   where p.codigo_empresa = e.codigo_empresa      and e.codigo_empresa = :codigo_empresa "));
        q.paramByName(QStringLiteral("codigo_empresa")).setValue(empresa);
        q.open();
        QString formato;
        double imprimeEmpresa = 0;
        // Without a parameter row the format stays empty and the company flag stays 0, which leads
        // to the default format and no suffix.
        if (!q.isEmpty()) {
            formato = q.fieldByName(QStringLiteral("formato_numero_caixa")).asString();
            imprimeEmpresa = q.fieldByName(QStringLiteral("imprime_empresa")).asFloat();
        }
        // The sequence number is used up from this point on, so a later failure leaves a gap in
        // the box numbers.
        const double sequencia = ProximoSequencial(QStringLiteral("NORVA_PCP.SQ_NUMERO_CAIXA"));
        // With the default format, sequence 123 becomes 00000123.
        QString numero = core::FormatFloat(formato.isEmpty() ? QStringLiteral("00000000") : formato, sequencia);
        // The factory code is appended with at least three digits: 00000123 and code 7 give
        // 00000123007. A code that is not a number gives up the whole box number instead of
        // returning one without its suffix.
        if (imprimeEmpresa == 1) {
            double fabrica = 0;
            if (!core::TryStrToFloat(etiqueta.codigoFabricaCodBar, fabrica))
                return {};
            numero += core::FormatFloat(QStringLiteral("000"), fabrica);
        }
        return numero;
    } catch (...) {
        core::logIgnoredError("Numbering a box");
        return {};
    }
}

// Inserts the lot of the label and then the rows that depend on it: the reprocessed earlier lot,
// the internal labels and the automatic production record. The order matters, since those steps
// use the id drawn here. A standard exception from any of them ends in DesisteDaEtiqueta, which
// undoes the label and aborts. When validouEtq is false nothing is written and no id is drawn.
void TGeraEtiquetaTesteira::GravaLoteEntrada()
{
    if (!validouEtq)
        return;
    try {
        // The id is kept in etiqueta before the insert, because GravaLoteAbate,
        // GravaProducaoAutomatica and the undo in CancelaImpressao all find the lot through it.
        etiqueta.idLoteEntradaGerado = core::Variant(ProximoSequencial(QStringLiteral("norva_pcp.sq_lote_entrada")));
        db::Query lote(dataBaseNameThread);
        lote.setSql(QStringList{
            QStringLiteral(" INSERT INTO /*PRG #8214*/ norva_pcp.lote_entrada "),
            QStringLiteral("   (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,"),
            QStringLiteral("    especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,"),
            QStringLiteral("    reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,"),
            QStringLiteral("    id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo,"),
            QStringLiteral("    codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, sequencial_pedido, id_pallet,"),
            QStringLiteral("    nome_terminal, peso_padrao_real, ID_PROCESSO, AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA,"),
            QStringLiteral("    ID_RECIPIENTE_INDUSTRIAL, TARA_TOTAL_VARA, PESO_RECIPIENTE, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM)"),
            QStringLiteral(" VALUES"),
            QStringLiteral("   (:id_lote_entrada, :numero_caixa, TRUNC(:data_producao), :sequencial_produto, :peso, :tipo_movimento,"),
            QStringLiteral("    :especie_movimento, :id_parametro_lote, TRUNC(:data_validade), :quantidade, :tipo_embalagem, :tara_total,"),
            QStringLiteral("    :reimpressao, :producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp, :id_idioma,"),
            QStringLiteral("    :id_item_tabela_pcp, TRUNC(:data_impressa), :data_abate, :id_lote_anterior, :data_congelamento, :sexo,"),
            QStringLiteral("    :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :sequencial_pedido, :id_pallet,"),
            QStringLiteral("    :nome_terminal, :peso_padrao_real, :ID_PROCESSO, :AGRUPARPROCESSO, :UTILIZA_PROCESSO_PRODUCAO, :QTDE_VARA,"),
            QStringLiteral("    :ID_RECIPIENTE_INDUSTRIAL, :TARA_TOTAL_VARA, :PESO_RECIPIENTE, :ID_RECEPCAO_ORIGEM, :ID_RASTREIO_ORIGEM)"),
        });
        // The explicit reference return matters: without it the lambda would return a copy, and
        // the values would be set on that copy instead of on the query's parameter.
        const auto p = [&lote](const char *nome) -> db::Param & { return lote.paramByName(QString::fromLatin1(nome)); };
        // Drops the time of day and keeps an absent date as null. The slaughter and freezing dates
        // may be missing and go through here, while the production, expiry and print dates are cut
        // by TRUNC in the statement itself.
        const auto data = [](const core::Variant &valor) {
            return valor.isNullOrEmpty() ? core::Variant::null() : core::Variant(valor.toDateTime().datePart());
        };
        p("id_lote_entrada").setAsFloat(etiqueta.idLoteEntradaGerado.toDouble());
        p("numero_caixa").setAsString(etiqueta.numeroCaixa);
        p("data_producao").setAsDateTime(etiqueta.dataProducao);
        p("sequencial_produto").setAsFloat(etiqueta.sequencialProduto);
        p("peso").setAsFloat(double(etiqueta.pesoLiquido));
        p("tipo_movimento").setAsFloat(etiqueta.tipoMovimento);
        p("especie_movimento").setAsString(etiqueta.especieMovimento);
        p("id_parametro_lote").setAsFloat(etiqueta.idParametroLote);
        p("data_validade").setAsDateTime(etiqueta.dataValidade);
        p("quantidade").setAsInteger(etiqueta.qtdPC);
        // An empty packaging type is stored as null; otherwise its value is bound as a number.
        p("tipo_embalagem").setValue(etiqueta.tipoEmbalagem.isNullOrEmpty() ? core::Variant::null()
                                                                           : core::Variant(etiqueta.tipoEmbalagem.toDouble()));
        p("tara_total").setAsFloat(double(etiqueta.tara));
        p("reimpressao").setAsInteger(etiqueta.reimpressao);
        p("producao").setAsInteger(etiqueta.producao);
        p("reprocessamento").setAsInteger(etiqueta.reprocessamento);
        p("tara_embalagem").setAsFloat(double(etiqueta.taraEmbalagem));
        p("tara_caixa").setAsFloat(double(etiqueta.taraCaixa));
        p("id_tabela_pcp").setValue(etiqueta.idTabelaPcp);
        p("id_idioma").setValue(etiqueta.idIdioma);
        p("id_item_tabela_pcp").setValue(etiqueta.idItemTabelaPcp);
        p("data_impressa").setAsDateTime(etiqueta.dataImpressa);
        p("data_abate").setValue(data(etiqueta.dataAbate));
        p("id_lote_anterior").setValue(etiqueta.idLoteAnteriorRep);
        p("data_congelamento").setValue(data(etiqueta.dataCongelamento));
        p("sexo").setValue(etiqueta.sexo.isNullOrEmpty() ? core::Variant::null() : core::Variant(etiqueta.sexo.toString()));
        p("codigo_sif").setAsString(etiqueta.codigoSif);
        p("id_local_producao").setValue(etiqueta.idLocalProducao);
        p("id_linha_producao").setAsFloat(double(etiqueta.idLinhaProducao));
        p("id_ordem_venda").setValue(etiqueta.idOrdemVenda);
        p("sequencial_pedido").setValue(etiqueta.sequencialPedido);
        p("id_pallet").setValue(etiqueta.idPallet);
        p("nome_terminal").setAsString(etiqueta.nomeTerminal);
        // For this weight and the ids that go through the same helper, 0 in etiqueta means that
        // there is none. Plain quantities and weights, such as QTDE_VARA below, keep their zero.
        p("peso_padrao_real").setValue(nuloSeZero(etiqueta.pesoPadraoReal));
        p("ID_PROCESSO").setValue(nuloSeZero(etiqueta.idProcesso));
        p("AGRUPARPROCESSO").setAsString(etiqueta.agruparProcesso);
        p("UTILIZA_PROCESSO_PRODUCAO").setAsInteger(etiqueta.utilizaProcessoProducao ? 1 : 0);
        p("QTDE_VARA").setAsFloat(etiqueta.qtdeVara);
        p("ID_RECIPIENTE_INDUSTRIAL").setValue(nuloSeZero(etiqueta.idRecipienteIndustrial));
        p("TARA_TOTAL_VARA").setAsFloat(etiqueta.taraTotalVara);
        p("PESO_RECIPIENTE").setAsFloat(etiqueta.pesoRecipiente);
        p("ID_RECEPCAO_ORIGEM").setValue(nuloSeZeroOuNulo(etiqueta.idRecepcaoOrigem));
        p("ID_RASTREIO_ORIGEM").setValue(nuloSeZeroOuNulo(etiqueta.idRastreioOrigem));
        lote.execSql();

        // Runs after the insert, so the earlier lot is cancelled only once the new one has been
        // accepted by the database.
        if (etiqueta.reprocessamento == 1)
            ReprocessaLoteAnterior();

        // The internal labels of the box point at its lot.
        if (db::Query *internas = etiqueta.Q_EtiquetaInterna; internas && internas->active()) {
            // One prepared query serves all the rows; only its two parameters change from one
            // internal label to the next.
            db::Query liga(dataBaseNameThread);
            liga.setSql(QStringList{
                QStringLiteral(" begin "),
                QStringLiteral("   UPDATE NORVA_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :id_lote_entrada "),
                QStringLiteral("    WHERE ID_ETIQUETA_INTERNA = :ID_ETIQUETA_INTERNA; "),
                QStringLiteral(" end; "),
            });
            for (internas->first(); !internas->eof(); internas->next()) {
                liga.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(etiqueta.idLoteEntradaGerado.toDouble());
                liga.paramByName(QStringLiteral("ID_ETIQUETA_INTERNA")).setAsFloat(internas->fieldByName(QStringLiteral("ID")).asFloat());
                liga.execSql();
            }
            // Closing and reopening makes the query read its rows again after the updates, and it
            // also undoes the move of the cursor to the end.
            internas->close();
            internas->open();
        }

        if (etiqueta.geraProducaoAutomatica)
            GravaProducaoAutomatica();
    } catch (const core::EAbort &) {
        throw;
    } catch (const std::exception &e) {
        DesisteDaEtiqueta(e, QStringLiteral("05-"));
    }
}

// The earlier lot that this label reprocesses is cancelled, and its stock account gets the entry of
// the cancellation.
void TGeraEtiquetaTesteira::ReprocessaLoteAnterior()
{
    // The outer join to the material keeps the lot in the result when its product has no material.
    // The warehouse is the lot's own, and the material's only when the lot has none.
    db::Query anterior(dataBaseNameThread);
    anterior.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ l.id_lote_entrada, l.sequencial_produto,"),
        QStringLiteral("       nvl(l.codigo_almoxarifado, m.codigo_almoxarifado) codigo_almoxarifado,"),
        QStringLiteral("       l.numero_caixa, l.data_producao, l.peso, l.tipo_movimento, l.especie_movimento"),
        QStringLiteral("  FROM norva_pcp.lote_entrada l, norva_ven.produto p, norva_mat.material m"),
        QStringLiteral(" WHERE l.id_lote_entrada = :id_lote_anterior"),
        QStringLiteral("   AND p.sequencial_produto = l.sequencial_produto"),
        QStringLiteral("   AND m.id_material(+) = p.id_material"),
    });
    anterior.paramByName(QStringLiteral("id_lote_anterior")).setValue(etiqueta.idLoteAnteriorRep);
    anterior.open();
    // When the earlier lot is not found, nothing is cancelled and no account entry is made; the
    // new lot stays as it was inserted.
    if (anterior.isEmpty())
        return;
    // Reads from the current row of the query above, which therefore has to stay open until the
    // last parameter is filled.
    const auto campo = [&anterior](const char *nome) { return anterior.fieldByName(QString::fromLatin1(nome)).value(); };
    db::Query cancela(dataBaseNameThread);
    // CancelaImpressao sets these same two flags back to 0 when the new label fails, so a change
    // to what is marked here has to be matched there.
    cancela.setSql(QStringList{
        QStringLiteral(" UPDATE /*PRG #8214*/ norva_pcp.lote_entrada "),
        QStringLiteral("    SET REPROCESSAMENTO = 1, CANCELADO = 1 "),
        QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada "),
    });
    cancela.paramByName(QStringLiteral("id_lote_entrada")).setValue(campo("ID_LOTE_ENTRADA"));
    cancela.execSql();
    db::Query conta(dataBaseNameThread);
    // The entry repeats the product, box, production date, weight and movement of the earlier lot,
    // not those of the new one. CancelaImpressao removes it again by taking the lot's newest entry
    // of the day, so this step should remain the last one to add an entry for that lot.
    conta.setSql(QStringList{
        QStringLiteral(" begin "),
        QStringLiteral("   norva_pcp.pkg_conta_corrente_lote.incluir(:lote, NULL, NULL, NULL, NULL, NULL, :produto, :almoxarifado,"),
        QStringLiteral("       :caixa, :data_producao, :peso, :lote, :tipo_movimento, :especie_movimento, NULL, 'S', 0); "),
        QStringLiteral(" end; "),
    });
    conta.paramByName(QStringLiteral("lote")).setValue(campo("ID_LOTE_ENTRADA"));
    conta.paramByName(QStringLiteral("produto")).setValue(campo("SEQUENCIAL_PRODUTO"));
    conta.paramByName(QStringLiteral("almoxarifado")).setValue(campo("CODIGO_ALMOXARIFADO"));
    conta.paramByName(QStringLiteral("caixa")).setValue(campo("NUMERO_CAIXA"));
    conta.paramByName(QStringLiteral("data_producao")).setValue(campo("DATA_PRODUCAO"));
    conta.paramByName(QStringLiteral("peso")).setValue(campo("PESO"));
    conta.paramByName(QStringLiteral("tipo_movimento")).setValue(campo("TIPO_MOVIMENTO"));
    conta.paramByName(QStringLiteral("especie_movimento")).setValue(campo("ESPECIE_MOVIMENTO"));
    conta.execSql();
}

// Records that the lot came from an automatic reading, tying the pre-label, the production line
// and the lot together. It relies on the lot id drawn in GravaLoteEntrada and has no error
// handling of its own: an exception rises to that method, which cancels the label.
void TGeraEtiquetaTesteira::GravaProducaoAutomatica()
{
    db::Query id(dataBaseNameThread);
    id.setSql(QStringLiteral(" select norva_pcp.sq_producao_automatica.nextval id_producao_automatica from dual"));
    id.open();
    const double idProducao = id.fieldByName(QStringLiteral("id_producao_automatica")).asFloat();
    // Joins the reading, the piece count with at least two digits and the net weight times 1000,
    // separated by percent signs. The reading ABC with 3 pieces and a weight of 12.5 gives
    // ABC%03%12500g.
    const QString stringPlc = etiqueta.PreEtiquetasLeitura + QLatin1Char('%')
                              + core::FormatFloat(QStringLiteral("00"), etiqueta.PreEtiquetaQtdePecas) + QLatin1Char('%')
                              + core::FloatToStr(double(etiqueta.pesoLiquido) * 1000) + QLatin1Char('g');
    db::Query q(dataBaseNameThread);
    q.setSql(QStringList{
        QStringLiteral(" insert into norva_pcp.producao_automatica "),
        QStringLiteral("   (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao, data_criacao,"),
        QStringLiteral("    usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica) "),
        QStringLiteral(" values (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao,"),
        QStringLiteral("    sysdate, user, :string_plc, 'Gerado Lote Entrada (Saída de Produção)', :id_tabela_pcp, 0) "),
    });
    q.paramByName(QStringLiteral("id_producao_automatica")).setAsFloat(idProducao);
    q.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(double(etiqueta.idLinhaProducao));
    q.paramByName(QStringLiteral("id_pre_etiqueta")).setAsFloat(etiqueta.PreEtiquetaID);
    q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(etiqueta.idLoteEntradaGerado.toDouble());
    q.paramByName(QStringLiteral("data_producao")).setAsDateTime(etiqueta.dataProducao);
    q.paramByName(QStringLiteral("string_plc")).setAsString(stringPlc);
    q.paramByName(QStringLiteral("id_tabela_pcp")).setValue(etiqueta.idTabelaPcp);
    q.execSql();
}

// Spreads the pieces of the label's lot over the slaughter lots they came from. It has to run
// after GravaLoteEntrada, whose generated id goes into every row. With no validated label or no
// list it does nothing, and a list without shares runs no statement.
void TGeraEtiquetaTesteira::GravaLoteAbate()
{
    if (!validouEtq || !etiqueta.listaLoteAbate)
        return;
    // The shares are the thread's from here on, whatever happens.
    const std::shared_ptr<TListaLoteAbate> lista = std::exchange(etiqueta.listaLoteAbate, nullptr);
    try {
        db::Query q(dataBaseNameThread);
        // Adds to the existing row of the pair of lots, or inserts one when the update touched
        // none. Two shares of 4 and 3 pieces for the same slaughter lot therefore end as one row
        // with 7.
        q.setSql(QStringList{
            QStringLiteral(" begin "),
            QStringLiteral("   update norva_pcp.lote_entrada_lote_abate "),
            QStringLiteral("      set quantidade_peca = quantidade_peca + :quantidade_peca "),
            QStringLiteral("    where id_lote_entrada = :id_lote_entrada "),
            QStringLiteral("      and id_lote_abate = :id_lote_abate; "),
            QStringLiteral("   if sql%notfound then "),
            QStringLiteral("     insert into norva_pcp.lote_entrada_lote_abate "),
            QStringLiteral("       (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate) "),
            QStringLiteral("     values (:quantidade_peca, :id_lote_entrada_lote_abate, :id_lote_entrada, :id_lote_abate); "),
            QStringLiteral("   end if; "),
            QStringLiteral(" end; "),
        });
        for (const TLoteAbate &parte : *lista) {
            q.paramByName(QStringLiteral("QUANTIDADE_PECA")).setValue(parte.quantidadePeca);
            // A new row id is drawn for each share before it is known whether a row will be
            // inserted, so the ids have gaps whenever the update finds its row.
            q.paramByName(QStringLiteral("ID_LOTE_ENTRADA_LOTE_ABATE"))
                .setAsFloat(ProximoSequencial(QStringLiteral("NORVA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE")));
            q.paramByName(QStringLiteral("ID_LOTE_ENTRADA")).setValue(etiqueta.idLoteEntradaGerado);
            q.paramByName(QStringLiteral("ID_LOTE_ABATE")).setValue(parte.idLoteAbate);
            q.execSql();
        }
    } catch (const core::EAbort &) {
        throw;
    } catch (const std::exception &e) {
        DesisteDaEtiqueta(e, QStringLiteral("06-"));
    }
}

// Finds a free shelf position for the box and stores its lot there. True also covers the cases
// with nothing to do: another kind of shelf, or no free position. False means that an exception
// occurred and the label was already cancelled; unlike the other writes, this one shows no message
// and does not raise an abort, so the caller has to test the result.
bool TGeraEtiquetaTesteira::GravaPrateleira()
{
    try {
        const QString tipo = etiqueta.tipoPrateleira;
        if (tipo != QLatin1String("P") && tipo != QLatin1String("A"))
            return true;
        // The shelves of the kind: the product's own, or the loose ones.
        const QString prateleiras = tipo == QLatin1String("P") ? QStringLiteral("p.sequencial_produto = :sequencial_produto")
                                                               : QStringLiteral("p.sequencial_produto IS NULL");
        db::Query alvo(dataBaseNameThread);
        // Two cases share this query. Once a shelf of the kind is full, each shelf offers its free
        // position with the lowest order. While none is full, the candidates are the free
        // positions one order above the highest occupied on all these shelves: if that is 3, those
        // with order 4, and with nothing stored, those with order 1. In both cases the aisle and
        // then the shelf number decide which comes first.
        alvo.setSql(QStringList{
            QStringLiteral("WITH posicoes AS ("),
            QStringLiteral("  SELECT i.id_item_prateleira, i.ordem, i.id_lote_entrada, p.numero_prateleira, p.corredor"),
            QStringLiteral("    FROM norva_pcp.prateleira p, norva_pcp.item_prateleira i"),
            QStringLiteral("   WHERE i.id_prateleira = p.id_prateleira AND ") + prateleiras + QStringLiteral("),"),
            // A shelf is full when its position with the highest id holds a box.
            QStringLiteral("cheias AS ("),
            QStringLiteral("  SELECT x.numero_prateleira FROM posicoes x"),
            QStringLiteral("   WHERE x.id_item_prateleira = (SELECT MAX(y.id_item_prateleira) FROM posicoes y"),
            QStringLiteral("                                  WHERE y.numero_prateleira = x.numero_prateleira)"),
            QStringLiteral("     AND x.id_lote_entrada IS NOT NULL)"),
            QStringLiteral("SELECT id_item_prateleira FROM ("),
            QStringLiteral("  SELECT l.id_item_prateleira, l.corredor, l.numero_prateleira FROM posicoes l"),
            QStringLiteral("   WHERE l.id_lote_entrada IS NULL AND EXISTS (SELECT 1 FROM cheias)"),
            QStringLiteral("     AND l.ordem = (SELECT MIN(z.ordem) FROM posicoes z"),
            QStringLiteral("                     WHERE z.numero_prateleira = l.numero_prateleira AND z.id_lote_entrada IS NULL)"),
            QStringLiteral("  UNION ALL"),
            QStringLiteral("  SELECT l.id_item_prateleira, l.corredor, l.numero_prateleira FROM posicoes l"),
            QStringLiteral("   WHERE l.id_lote_entrada IS NULL AND NOT EXISTS (SELECT 1 FROM cheias)"),
            QStringLiteral("     AND l.ordem = (SELECT NVL(MAX(z.ordem), 0) + 1 FROM posicoes z WHERE z.id_lote_entrada IS NOT NULL)"),
            QStringLiteral(") t ORDER BY corredor, numero_prateleira"),
        });
        // Only the text for the product's own shelves contains this parameter, so it is bound for
        // that kind alone.
        if (tipo == QLatin1String("P"))
            alvo.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etiqueta.sequencialProduto);
        alvo.open();
        // No candidate is not an error: the box stays without a position and the label goes on.
        if (alvo.isEmpty())
            return true;
        db::Query guarda(dataBaseNameThread);
        // The lot is looked up by box number, and the highest id is taken when several lots carry
        // that number. The lot therefore has to be inserted first; without one the subquery gives
        // null and the position stays free.
        guarda.setSql(QStringList{
            QStringLiteral(" UPDATE /*PRG #8214*/ norva_pcp.item_prateleira "),
            QStringLiteral("    SET id_lote_entrada = (SELECT MAX(l.id_lote_entrada) FROM norva_pcp.lote_entrada l"),
            QStringLiteral("                            WHERE l.numero_caixa = :numero_caixa) "),
            QStringLiteral("  WHERE id_item_prateleira = :id_item_prateleira "),
        });
        guarda.paramByName(QStringLiteral("numero_caixa")).setAsString(etiqueta.numeroCaixa);
        guarda.paramByName(QStringLiteral("id_item_prateleira")).setAsFloat(alvo.fieldByName(QStringLiteral("id_item_prateleira")).asFloat());
        guarda.execSql();
        return true;
    } catch (const std::exception &e) {
        CancelaImpressao(QStringLiteral("01-") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Undoes what the label wrote, in up to three independent steps chosen by the flags in etiqueta,
// and then commits. It handles no exception itself: if a step fails, the later steps and the
// commit are not reached, and the error goes to the caller.
void TGeraEtiquetaTesteira::CancelaImpressao(const QString &motivo)
{
    bool executou = false;
    // An absent lot id is bound as 0, so the steps below can run even when no lot was generated.
    const double lote = etiqueta.idLoteEntradaGerado.isNullOrEmpty() ? 0 : etiqueta.idLoteEntradaGerado.toDouble();
    // The position is released while the lot still exists, so that it does not go on pointing at a
    // deleted row.
    if (etiqueta.atualizaPrateleira) {
        db::Query q(dataBaseNameThread);
        q.setSql(QStringList{QStringLiteral(" UPDATE /*PRG #8214*/ norva_pcp.item_prateleira "),
                             QStringLiteral("    SET id_lote_entrada = null "),
                             QStringLiteral("  WHERE id_lote_entrada = :id_lote_entrada ")});
        q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(lote);
        q.execSql();
        executou = true;
    }
    if (etiqueta.geraLoteEntrada) {
        db::Query q(dataBaseNameThread);
        // The flag and the reason are set before the delete, so they are in force while it runs.
        // Package variables live as long as the database session, which is why the flag is cleared
        // on success and also in the exception handler; otherwise later work in the session would
        // still run as a cancellation. The doubled colon sets the assignments apart from the
        // parameters, which begin with a single one.
        q.setSql(QStringList{
            QStringLiteral(" begin "),
            QStringLiteral("   norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 1; "),
            QStringLiteral("   norva_pcp.pkg_lote_entrada.v_motivo_nao_impressao ::= :motivo; "),
            QStringLiteral("   delete from norva_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada; "),
            QStringLiteral("   norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0; "),
            QStringLiteral(" exception "),
            QStringLiteral("   when others then "),
            QStringLiteral("     norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0; "),
            QStringLiteral("     raise; "),
            QStringLiteral(" end; "),
        });
        q.paramByName(QStringLiteral("motivo")).setAsString(motivo);
        q.paramByName(QStringLiteral("id_lote_entrada")).setAsFloat(lote);
        q.execSql();
        executou = true;
    }
    if (etiqueta.reprocessamento == 1) {
        db::Query q(dataBaseNameThread);
        // Reverses ReprocessaLoteAnterior: the earlier lot becomes valid again and its account
        // loses the cancellation entry. That entry is found as the one with the highest id among
        // those created on the current database day, since 0.99999 of a day after midnight is
        // 23:59:59. If there is none, MAX gives null and nothing is deleted.
        q.setSql(QStringList{
            QStringLiteral(" begin "),
            QStringLiteral("   UPDATE NORVA_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0 "),
            QStringLiteral("    WHERE ID_LOTE_ENTRADA = :id_lote_anterior; "),
            QStringLiteral("   DELETE FROM norva_pcp.conta_corrente_lote "),
            QStringLiteral("    WHERE id_conta_corrente_lote = (SELECT MAX(c.id_conta_corrente_lote) "),
            QStringLiteral("                                      FROM norva_pcp.conta_corrente_lote c "),
            QStringLiteral("                                     WHERE c.id_lote_entrada = :id_lote_anterior "),
            QStringLiteral("                                       AND c.data_criacao BETWEEN TRUNC(SYSDATE) AND TRUNC(SYSDATE) + 0.99999); "),
            QStringLiteral(" end; "),
        });
        q.paramByName(QStringLiteral("id_lote_anterior")).setValue(etiqueta.idLoteAnteriorRep);
        q.execSql();
        executou = true;
    }
    // A single commit after all the steps makes the undo permanent before a caller such as
    // DesisteDaEtiqueta aborts. It covers whatever is still pending in the same session, not only
    // the statements above, and it is skipped when no step ran.
    if (executou) {
        db::Query q(dataBaseNameThread);
        q.setSql(QStringList{QStringLiteral("Begin     "), QStringLiteral("  commit; "), QStringLiteral("End;      ")});
        q.execSql();
    }
}

// Marks the slaughter records of a carcass as printed, using the label copy it receives instead of
// the shared etiqueta. Records match on the first four characters of the badge, the slaughter date
// and the company, so badges 12345 and 12349 of the same day and company are marked together.
// Exceptions go to the caller.
void TGeraEtiquetaTesteira::MarcaImpressaoRegistroAbate(const TEtiqueta &copia)
{
    db::Query q(dataBaseNameThread);
    if (copia.seta2ViaImpressa) {
        // A second copy is recorded, with the database user, only on records already marked as
        // printed. When the first update touches no row, the print counts as the first one and
        // just sets IMPRIMIU.
        q.setSql(QStringList{
            QStringLiteral(" begin "),
            QStringLiteral("   UPDATE NORVA_PEC.REGISTRO_ABATE "),
            QStringLiteral("      SET SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = TRIM(USER) "),
            QStringLiteral("    WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "),
            QStringLiteral("      AND DATA_ABATE = :DATA_ABATE "),
            QStringLiteral("      AND CODIGO_EMPRESA = :CODIGO_EMPRESA "),
            QStringLiteral("      AND NVL(IMPRIMIU,0) = 1; "),
            QStringLiteral("   if sql%notfound then "),
            QStringLiteral("     UPDATE NORVA_PEC.REGISTRO_ABATE "),
            QStringLiteral("        SET IMPRIMIU = 1 "),
            QStringLiteral("      WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "),
            QStringLiteral("        AND DATA_ABATE = :DATA_ABATE "),
            QStringLiteral("        AND CODIGO_EMPRESA = :CODIGO_EMPRESA; "),
            QStringLiteral("   end if; "),
            QStringLiteral(" end; "),
        });
    } else {
        q.setSql(QStringList{
            QStringLiteral("UPDATE NORVA_PEC.REGISTRO_ABATE  "),
            QStringLiteral("   SET IMPRIMIU = 1  "),
            QStringLiteral(" WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) "),
            QStringLiteral("   AND DATA_ABATE = :DATA_ABATE "),
            QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA "),
        });
    }
    // Both statements use the same three parameter names, so one set of bindings serves either
    // branch.
    q.paramByName(QStringLiteral("CRACHA")).setAsString(copia.cracha);
    q.paramByName(QStringLiteral("DATA_ABATE"))
        .setValue(copia.dataAbate.isNullOrEmpty() ? core::Variant::null() : core::Variant(copia.dataAbate.toDateTime().datePart()));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(copia.codigoEmpresa);
    q.execSql();
}
