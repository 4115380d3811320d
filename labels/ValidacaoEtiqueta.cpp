/*
 * Decides whether a label request may go on, by testing its fields and querying the production
 * database. ValidaEtiqueta runs its checks in a fixed order, and nearly all of them are skipped
 * once one has failed, so cheap field tests and earlier messages take precedence over later ones.
 * A failure clears the shared flag and hands a text and font size to the caller's callback. One
 * step also writes: it marks an order item as concluded when its target is passed.
 * BuscaRastreioOrigem supplies the received and produced weights that the traced-origin check
 * compares.
 */
#include "labels/ValidacaoEtiqueta.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

#include <QStringList>

namespace {

// A look-up that raises counts as Null.
core::Variant BuscaValorOuNulo(const QString &tabela, const QString &campo, const QString &campoChave,
                               const core::Variant &valorChave, const QString &condicao = {})
{
    // A database error thus reaches the caller as a blank value. In the lot check, for instance,
    // it ends in "Informe o Lote!" rather than in the error's own text. Exceptions outside
    // core::Exception still pass through.
    try {
        return BuscaValor(tabela, campo, campoChave, valorChave, condicao);
    } catch (const core::Exception &) {
        return core::Variant::null();
    }
}

const QString kCr = QStringLiteral("\r");

// Remaining pieces are the entering heads times this item's factor, less the pieces already made
// of the product, its group and its compositions: 10 heads at factor 2 give 20, and 6 + 4 + 3 made
// leave 7. Group pieces are converted through heads: 8 pieces at factor 4 are 2 heads, or 4 pieces
// at factor 2. A null or zero factor of another product divides by 1. Empty sums count as 0, but a
// null factor on this item makes the whole result null, which the caller takes as no limit.
const QStringList kSqlRestantePecas = {
    QStringLiteral("SELECT /*PRG# 8214*/        ROUND((QUANTIDADE_PC_ENTRADA_CONV - (QUANTIDADE_PC_SAIDA_PRODUTO+QUANTIDADE_PC_SAIDA_GRUPO+QUANTIDADE_PC_COMPOSICAO)),2) QUANTIDADE_PC_RESTANTE"),
    QStringLiteral("  FROM (SELECT I.ID_ITEM_TABELA_PCP,"),
    // Pieces already made of the product in the order.
    QStringLiteral("               NVL((SELECT SUM(L.QUANTIDADE)"),
    QStringLiteral("                      FROM NORVA_PCP.LOTE_ENTRADA L"),
    QStringLiteral("                     WHERE L.ID_TABELA_PCP      = I.ID_TABELA_PCP"),
    QStringLiteral("                       AND L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO),0) QUANTIDADE_PC_SAIDA_PRODUTO,"),
    // Pieces of the other products of the group, brought to this item's pieces per head.
    QStringLiteral("               NVL((SELECT ROUND(SUM(L.QUANTIDADE / DECODE(NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1),0,1,NVL(II.FATOR_RASTREABILIDADE_DESOSSA,1))) * I.FATOR_RASTREABILIDADE_DESOSSA,2)"),
    QStringLiteral("                      FROM NORVA_PCP.LOTE_ENTRADA L,"),
    QStringLiteral("                           NORVA_VEN.PRODUTO PG,"),
    QStringLiteral("                           NORVA_PCP.ITEM_TABELA_PCP II"),
    QStringLiteral("                     WHERE L.ID_TABELA_PCP       = I.ID_TABELA_PCP"),
    QStringLiteral("                       AND PG.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
    QStringLiteral("                       AND PG.ID_GRUPO           = P.ID_GRUPO"),
    QStringLiteral("                       AND PG.CODIGO_PRODUTO    <> P.CODIGO_PRODUTO"),
    QStringLiteral("                       AND II.ID_TABELA_PCP      = L.ID_TABELA_PCP"),
    QStringLiteral("                       AND II.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
    QStringLiteral("                       AND II.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP),0) QUANTIDADE_PC_SAIDA_GRUPO,"),
    // Compositions: the largest product of the product's composition groups, plus the products
    // listed under the product's own group.
    QStringLiteral("               NVL((SELECT MAX(C.QUANTIDADE)"),
    QStringLiteral("                      FROM (SELECT SUM(L.QUANTIDADE) QUANTIDADE"),
    QStringLiteral("                              FROM NORVA_PCP.LOTE_ENTRADA L,"),
    QStringLiteral("                                   NORVA_VEN.PRODUTO PC,"),
    QStringLiteral("                                   NORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC"),
    QStringLiteral("                             WHERE L.ID_TABELA_PCP       = I.ID_TABELA_PCP"),
    QStringLiteral("                               AND PC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
    QStringLiteral("                               AND FC.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
    QStringLiteral("                               AND PC.ID_GRUPO           = FC.ID_GRUPO"),
    QStringLiteral("                             GROUP BY L.SEQUENCIAL_PRODUTO) C),0)"),
    QStringLiteral("             + NVL((SELECT SUM(L.QUANTIDADE)"),
    QStringLiteral("                      FROM NORVA_PCP.LOTE_ENTRADA L,"),
    QStringLiteral("                           NORVA_PCP.FAMILIA_COMPOSICAO_PRODUTO FC"),
    QStringLiteral("                     WHERE L.ID_TABELA_PCP       = I.ID_TABELA_PCP"),
    QStringLiteral("                       AND FC.ID_GRUPO           = P.ID_GRUPO"),
    QStringLiteral("                       AND FC.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO),0) QUANTIDADE_PC_COMPOSICAO,"),
    // Entering heads: deboning weighings of the order (raw material of the group, then the rest) and
    // the carcasses slaughtered for it on its programmed day.
    QStringLiteral("               (NVL((SELECT COUNT(1)"),
    QStringLiteral("                       FROM NORVA_PEC.PESAGEM_DESOSSA PD, NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_PCP.LOTE_ENTRADA LD,"),
    QStringLiteral("                            NORVA_PCP.TABELA_PCP T, NORVA_PCP.LINHA_PRODUCAO LP"),
    QStringLiteral("                      WHERE OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO"),
    QStringLiteral("                        AND OP.ID_TABELA_PCP     = I.ID_TABELA_PCP"),
    QStringLiteral("                        AND T.ID_TABELA_PCP      = OP.ID_TABELA_PCP"),
    QStringLiteral("                        AND LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO"),
    QStringLiteral("                        AND LP.TIPO_PROCESSO     = 'D'"),
    QStringLiteral("                        AND LD.ID_LOTE_ENTRADA   = PD.ID_LOTE_ENTRADA"),
    QStringLiteral("                        AND EXISTS (SELECT 1 FROM NORVA_PCP.GRUPO_MATERIA_PRIMA GMP"),
    QStringLiteral("                                     WHERE GMP.ID_GRUPO = P.ID_GRUPO AND GMP.SEQUENCIAL_PRODUTO = LD.SEQUENCIAL_PRODUTO)),0)"),
    QStringLiteral("              + NVL((SELECT COUNT(1)"),
    QStringLiteral("                       FROM NORVA_PEC.PESAGEM_DESOSSA PD, NORVA_PCP.ORDEM_PRODUCAO OP, NORVA_PCP.LOTE_ENTRADA LD,"),
    QStringLiteral("                            NORVA_PCP.TABELA_PCP T, NORVA_PCP.LINHA_PRODUCAO LP"),
    QStringLiteral("                      WHERE OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO"),
    QStringLiteral("                        AND OP.ID_TABELA_PCP     = I.ID_TABELA_PCP"),
    QStringLiteral("                        AND T.ID_TABELA_PCP      = OP.ID_TABELA_PCP"),
    QStringLiteral("                        AND LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO"),
    QStringLiteral("                        AND LP.TIPO_PROCESSO     = 'D'"),
    QStringLiteral("                        AND LD.ID_LOTE_ENTRADA   = PD.ID_LOTE_ENTRADA"),
    QStringLiteral("                        AND NOT EXISTS (SELECT 1 FROM NORVA_PCP.GRUPO_MATERIA_PRIMA GMP"),
    QStringLiteral("                                         WHERE GMP.ID_GRUPO = P.ID_GRUPO AND GMP.SEQUENCIAL_PRODUTO = LD.SEQUENCIAL_PRODUTO)),0)"),
    QStringLiteral("              + NVL((SELECT COUNT(1)"),
    QStringLiteral("                       FROM NORVA_PEC.CARCACA_PESAGEM CP, NORVA_PEC.REGISTRO_ABATE RA, NORVA_PEC.LOTE_ABATE LA,"),
    QStringLiteral("                            NORVA_PEC.ORDEM_COMPRA_GADO OCG, NORVA_PCP.TABELA_PCP T, NORVA_PCP.LINHA_PRODUCAO LP,"),
    QStringLiteral("                            NORVA_VEN.ORDEM_VENDA OV, NORVA_PEC.DESTINO_ABATE DA"),
    QStringLiteral("                      WHERE T.ID_TABELA_PCP         = I.ID_TABELA_PCP"),
    QStringLiteral("                        AND LP.ID_LINHA_PRODUCAO    = T.ID_LINHA_PRODUCAO"),
    QStringLiteral("                        AND LP.TIPO_PROCESSO        = 'M'"),
    QStringLiteral("                        AND RA.ID_CARCACA_PESAGEM   = CP.ID_CARCACA_PESAGEM"),
    QStringLiteral("                        AND LA.ID_LOTE_ABATE        = RA.ID_LOTE_ABATE"),
    QStringLiteral("                        AND OCG.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO"),
    QStringLiteral("                        AND CP.CODIGO_EMPRESA       = T.CODIGO_EMPRESA"),
    QStringLiteral("                        AND TRUNC(RA.DATA_ABATE)    = TRUNC(T.DATA_PROGRAMACAO)"),
    QStringLiteral("                        AND OV.ID_ORDEM_VENDA       = I.ID_ORDEM_VENDA"),
    QStringLiteral("                        AND DA.ID_DESTINO_ABATE     = OV.ID_DESTINO_ABATE"),
    QStringLiteral("                        AND ((DA.MODELO_RASTREABILIDADE = 'N' AND RA.RESULTADO_CLASSIFICACAO IN ('EX','NR'))"),
    QStringLiteral("                          OR (DA.MODELO_RASTREABILIDADE IN ('S','B') AND RA.RESULTADO_CLASSIFICACAO = 'EX'))),0)"),
    QStringLiteral("              + NVL((SELECT COUNT(1)"),
    QStringLiteral("                       FROM NORVA_PEC.CARCACA_PESAGEM CP, NORVA_PEC.REGISTRO_ABATE RA, NORVA_PEC.LOTE_ABATE LA,"),
    QStringLiteral("                            NORVA_PEC.ORDEM_COMPRA_GADO OCG, NORVA_PCP.TABELA_PCP T, NORVA_PCP.LINHA_PRODUCAO LP,"),
    QStringLiteral("                            NORVA_PEC.DESTINO_ABATE DA"),
    QStringLiteral("                      WHERE T.ID_TABELA_PCP         = I.ID_TABELA_PCP"),
    QStringLiteral("                        AND I.ID_ORDEM_VENDA IS NULL"),
    QStringLiteral("                        AND LP.ID_LINHA_PRODUCAO    = T.ID_LINHA_PRODUCAO"),
    QStringLiteral("                        AND LP.TIPO_PROCESSO        = 'M'"),
    QStringLiteral("                        AND RA.ID_CARCACA_PESAGEM   = CP.ID_CARCACA_PESAGEM"),
    QStringLiteral("                        AND LA.ID_LOTE_ABATE        = RA.ID_LOTE_ABATE"),
    QStringLiteral("                        AND OCG.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO"),
    QStringLiteral("                        AND CP.CODIGO_EMPRESA       = T.CODIGO_EMPRESA"),
    QStringLiteral("                        AND TRUNC(RA.DATA_ABATE)    = TRUNC(T.DATA_PROGRAMACAO)"),
    QStringLiteral("                        AND DA.MERCADO_INTERNO      = 1"),
    QStringLiteral("                        AND DA.TIPO_DESTINO         = 'D'),0)) * I.FATOR_RASTREABILIDADE_DESOSSA QUANTIDADE_PC_ENTRADA_CONV"),
    QStringLiteral("          FROM NORVA_PCP.ITEM_TABELA_PCP I,"),
    QStringLiteral("               NORVA_VEN.PRODUTO P"),
    QStringLiteral("         WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
    QStringLiteral("           AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
    QStringLiteral("           AND P.CODIGO_PRODUTO     = :CODIGO_PRODUTO)"),
};

// The substr gives the column a width of 30; Oracle otherwise describes the text result of a
// PL/SQL function at its maximum length. The result is compared with the exact word "Iniciada", so
// that spelling and case matter.
const QString kSqlSituacaoTabelaPcp = QStringLiteral(
    "SELECT /*PRG #8214*/ substr(norva_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp),1,30) situacao FROM dual");

// The state of the production order as the production control sets it.
QString SituacaoTabelaPcp(const QString &dataBaseName, const core::Variant &idTabelaPcp)
{
    // A select from dual gives one row, so the field is read without an isEmpty test. Database
    // errors are left to the caller; both calls in ValidaEtiqueta sit in a try for that reason.
    db::Query q(dataBaseName);
    q.setSql(kSqlSituacaoTabelaPcp);
    q.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(idTabelaPcp.toDouble());
    q.open();
    return q.fieldByName(QStringLiteral("situacao")).asString();
}

// The narrowing to double keeps whole ids exact up to 2^53.
QString NumeroTexto(long double valor)
{
    return core::FloatToStr(double(valor));
}

} // namespace

// Fills the record with the receipt data and weight balance of one traced origin. A lot tied to a
// receipt item counts as received; a lot without one, but with a production order and no return
// item, counts as produced; other lots count as neither. With 500 kg received and lots of 120 and
// 80 kg produced, the balance is 300. The join to the lots is an inner one, so an origin that has
// no lot yet gives no row, as does one flagged to be ignored.
void BuscaRastreioOrigem(TRastreioOrigem &rastreioOrigem, double idRastreioOrigem)
{
    // The connection name is fixed here, unlike in ValidaEtiqueta's own queries, so the
    // dataBaseName given to that function has no influence on this read.
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #8214*/ i.id_recepcao_item_rastreado,"),
        QStringLiteral("       r.id_recepcao_produto id_ordemRecebimento,"),
        QStringLiteral("       r.data_recepcao,"),
        QStringLiteral("       pr.codigo_produto,"),
        QStringLiteral("       substr(pr.descricao,1,40) descricao_produto,"),
        QStringLiteral("       i.sif,"),
        QStringLiteral("       nvl(i.tipo_documento, r.tipo_certificado) tipo_documento,"),
        QStringLiteral("       nvl(i.numero_documento, r.certificado_sanitario) numero_documento,"),
        QStringLiteral("       i.data_producao,"),
        QStringLiteral("       i.data_validade,"),
        QStringLiteral("       i.lote,"),
        QStringLiteral("       pr.codigo_unidade_medida,"),
        QStringLiteral("       SUM(CASE WHEN l.id_item_recepcao_produto IS NOT NULL THEN nvl(l.peso,0) ELSE 0 END) Recepcionado,"),
        QStringLiteral("       SUM(CASE WHEN l.id_item_recepcao_produto IS NULL AND l.id_tabela_pcp IS NOT NULL"),
        QStringLiteral("                 AND l.id_item_lote_devolucao IS NULL THEN nvl(l.peso,0) ELSE 0 END) Produzido,"),
        QStringLiteral("       SUM(CASE WHEN l.id_item_recepcao_produto IS NOT NULL THEN nvl(l.peso,0) ELSE 0 END)"),
        QStringLiteral("     - SUM(CASE WHEN l.id_item_recepcao_produto IS NULL AND l.id_tabela_pcp IS NOT NULL"),
        QStringLiteral("                 AND l.id_item_lote_devolucao IS NULL THEN nvl(l.peso,0) ELSE 0 END) Saldo"),
        QStringLiteral("  FROM norva_pcp.recepcao_item_rastreado i,"),
        QStringLiteral("       norva_ven.recepcao_produto r,"),
        QStringLiteral("       norva_ven.produto pr,"),
        QStringLiteral("       norva_pcp.lote_entrada l"),
        QStringLiteral(" WHERE r.id_recepcao_produto = i.id_recepcao_produto"),
        QStringLiteral("   AND pr.sequencial_produto = i.sequencial_produto"),
        QStringLiteral("   AND l.id_rastreio_origem = i.id_recepcao_item_rastreado"),
        QStringLiteral("   AND nvl(i.ignorar_recepcao,0) = 0"),
        QStringLiteral("   AND i.id_recepcao_item_rastreado = :id_recepcao_item_rastreado"),
        QStringLiteral(" GROUP BY i.id_recepcao_item_rastreado, r.id_recepcao_produto, r.data_recepcao, pr.codigo_produto,"),
        QStringLiteral("          pr.descricao, i.sif, i.tipo_documento, r.tipo_certificado, i.numero_documento,"),
        QStringLiteral("          r.certificado_sanitario, i.data_producao, i.data_validade, i.lote, pr.codigo_unidade_medida"),
    });
    q.paramByName(QStringLiteral("id_recepcao_item_rastreado")).setAsFloat(idRastreioOrigem);
    q.open();
    // The reset comes after open and before the empty test: values of an earlier origin cannot
    // survive when no row is found, while an error in open leaves the caller's record as it was. A
    // caller recognises "not found" by the fields keeping their defaults.
    rastreioOrigem = TRastreioOrigem{};
    if (q.isEmpty())
        return;
    rastreioOrigem.idOrdemRecebimento = q.fieldByName(QStringLiteral("id_ordemRecebimento")).asFloat();
    rastreioOrigem.idRastreioOrigem = q.fieldByName(QStringLiteral("id_recepcao_item_rastreado")).asFloat();
    rastreioOrigem.dataRecebimento = q.fieldByName(QStringLiteral("data_recepcao")).asDateTime();
    rastreioOrigem.pesoRecepcionado = q.fieldByName(QStringLiteral("Recepcionado")).asFloat();
    rastreioOrigem.pesoProduzido = q.fieldByName(QStringLiteral("Produzido")).asFloat();
    rastreioOrigem.saldoProduzir = q.fieldByName(QStringLiteral("Saldo")).asFloat();
    rastreioOrigem.unidadeMedida = q.fieldByName(QStringLiteral("codigo_unidade_medida")).asString();
}

// Returns true when no check has failed. Nothing here assigns to the request. The queries built in
// this function run on dataBaseName, but the BuscaValor look-ups, DataHoraServidor and
// BuscaRastreioOrigem are not given that name. The steps test validouEtq before they act, so a new
// check must do the same to avoid a second message, and its place in the sequence decides which
// problem the operator sees first.
bool ValidaEtiqueta(TEtiqueta &etiqueta, const QString &dataBaseName, const TMostraMensagemValidacao &mostraMensagem)
{
    bool validouEtq = true;
    // The flag is cleared before the callback runs, so the result is already settled while the
    // message is on show. The size goes with the length of the text: short ones such as "Informe o
    // Lote!" use 35, long ones 18 to 25, and database errors 12.
    auto falha = [&](const QString &texto, int tamanhoFonte) {
        validouEtq = false;
        mostraMensagem(texto, tamanhoFonte);
    };

    // Read once, so the production-date and expiry checks measure against the same moment. The
    // first uses only its day part, the second its full date and time. The call stands outside the
    // try blocks, so an error here leaves the function as an exception instead of a false result.
    const core::TDateTime dataHoraServidor = DataHoraServidor();

    // 1. Pieces left in the traceability of the order.
    if (etiqueta.validaPcPrdRastreabilidade) {
        try {
            db::Query q(dataBaseName);
            q.setSql(kSqlRestantePecas);
            // Item and product code must both match. If the item belongs to another product the
            // query finds no row, and the step sets no limit.
            q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(etiqueta.idItemTabelaPcp.toDouble());
            q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(etiqueta.codigoProduto);
            q.open();
            // No row and a null quantity are brought to the same value, so that one test below
            // skips the comparison for both.
            const core::Variant restante = q.isEmpty() ? core::Variant::null()
                                                       : q.fieldByName(QStringLiteral("QUANTIDADE_PC_RESTANTE")).value();
            if (!restante.isNullOrEmpty()) {
                const double pecasRestantes = restante.toDouble();
                // The quantity is a parameter because the two branches below measure different
                // things, and the message has to quote the number that was really compared.
                auto mensagemRestante = [&](int quantidadeInformada) {
                    return QStringLiteral("Rastreabilidade Ativada para esta OP!") + kCr + kCr
                         + QStringLiteral("Quantidade de Peças informada (") + QString::number(quantidadeInformada)
                         + QStringLiteral(") ultrapassou a quantidade restante possível(") + core::FloatToStr(pecasRestantes)
                         + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
                };
                // A return label is measured by the labels asked for, not by the pieces of a box.
                if (etiqueta.etiquetaRetornoMateriaPrima) {
                    // The comparison is strict: with 5 pieces left, 5 labels pass and 6 fail. The
                    // same holds for the pieces of a box in the other branch.
                    if (pecasRestantes < etiqueta.qtdEtiquetas)
                        falha(mensagemRestante(etiqueta.qtdEtiquetas), 18);
                } else if (pecasRestantes < etiqueta.qtdPC) {
                    falha(mensagemRestante(etiqueta.qtdPC), 18);
                }
            }
        } catch (const core::Exception &) {
            // An error here refuses the label without any message, so the caller gets false and
            // the callback is never run for it. The later steps treat their errors differently:
            // step 11 shows the text, and the others with a catch let the label go on.
            validouEtq = false;
        }
    }

    // This choice decides how much is checked. Origin "T" gets the factory-code test alone, the
    // screen operations "RE" and "RP" get none of this block, and the rest go through steps 3 to
    // 14. From step 16 on, the checks apply to all three groups again, subject to their own
    // conditions.
    if (etiqueta.origemProcessoLinha == QLatin1String("T")) {
        // 2. A rail line's labels carry the line's factory code.
        if (validouEtq && etiqueta.imprimeCodigoFabricaCodBar && etiqueta.codigoFabricaCodBar.isEmpty())
            falha(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => ")
                      + NumeroTexto(etiqueta.idLinhaProducao),
                  20);
    } else if (etiqueta.operacaoProcessoTela != QLatin1String("RE") && etiqueta.operacaoProcessoTela != QLatin1String("RP")) {
        // 3 and 4. Order and lot.
        const core::Variant ordem = BuscaValorOuNulo(QStringLiteral("NORVA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"),
                                                     QStringLiteral("ID_TABELA_PCP"), etiqueta.idTabelaPcp);
        // Both look-ups ask for the key column itself, so a value back means that the row exists.
        // The messages below therefore also cover a number that was typed but is not in its table.
        // The look-ups run even after an earlier failure; only the messages depend on validouEtq.
        const core::Variant lote = BuscaValorOuNulo(QStringLiteral("NORVA_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"),
                                                    QStringLiteral("Numero_Lote"), etiqueta.numeroLote);
        if (validouEtq && ordem.isNullOrEmpty())
            falha(QStringLiteral("Ordem de Produção não informada!") + kCr + QStringLiteral("É necessário Informar!"), 24);
        // Tested after the order, so when both are absent the operator is told about the order
        // first and about the lot on the next attempt.
        if (validouEtq && lote.isNullOrEmpty())
            falha(QStringLiteral("Informe o Lote!"), 35);
        // 5 to 10. The box itself.
        if (validouEtq && etiqueta.codigoProduto.trimmed().isEmpty())
            falha(QStringLiteral("Informe o Produto!"), 35);
        if (validouEtq && etiqueta.qtdPC == 0)
            falha(QStringLiteral("Informe a Quantidade de Peças!"), 35);
        // Zero is accepted, since a box may have no tare; only a value below zero is refused, and
        // only when the request asks for the tare to be validated.
        if (validouEtq && etiqueta.validaTara && etiqueta.tara < 0)
            falha(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
        // An exact comparison with zero: a box of 0.001 kg passes here and is left to the weight
        // limits of step 14, if those are switched on.
        if (validouEtq && etiqueta.validaPeso && etiqueta.pesoLiquido == 0)
            falha(QStringLiteral("Peso inválido!") + kCr + QStringLiteral("Peso 0(zerado)!"), 30);
        // Both piece limits are inclusive, and each has its own switch. With a minimum of 10 and a
        // maximum of 12, boxes of 10, 11 and 12 pass, while 9 fails here and 13 in the next test.
        if (validouEtq && etiqueta.validaQtdMinima && etiqueta.qtdPC < etiqueta.qtdPcMinima)
            falha(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!") + kCr
                      + QStringLiteral("( Mínimo: ") + QString::number(etiqueta.qtdPcMinima) + QStringLiteral(" )"),
                  20);
        if (validouEtq && etiqueta.validaQtdMaxima && etiqueta.qtdPC > etiqueta.qtdPcMaxima)
            falha(QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ")
                      + QString::number(etiqueta.qtdPcMaxima) + QStringLiteral(" )"),
                  20);

        // 11. The order item's state.
        if (validouEtq) {
            try {
                db::Query q(dataBaseName);
                // The join to the product ties the item to the request's product code, so a state
                // is found only when the two belong together.
                q.setSql(QStringList{
                    QStringLiteral("SELECT /*PRG #8214*/ i.situacao, i.quantidade_produzida"),
                    QStringLiteral("  FROM norva_pcp.item_tabela_pcp i,"),
                    QStringLiteral("       norva_ven.produto p"),
                    QStringLiteral(" WHERE i.sequencial_produto = p.sequencial_produto"),
                    QStringLiteral("   AND i.id_item_tabela_pcp = :id_item_tabela_pcp"),
                    QStringLiteral("   AND p.codigo_produto = :codigo_produto"),
                });
                q.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(etiqueta.idItemTabelaPcp.toDouble());
                q.paramByName(QStringLiteral("codigo_produto")).setAsString(etiqueta.codigoProduto);
                q.open();
                // Without a row the state is empty and the produced quantity 0, so none of the
                // three tests below fires and the label passes this step.
                const QString situacao = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("situacao")).asString();
                const double produzida = q.isEmpty() ? 0.0 : q.fieldByName(QStringLiteral("quantidade_produzida")).asFloat();
                // The branches exclude one another, so one message at most is shown. A concluded
                // item that also has a manual production entry is reported as concluded; the entry
                // matters only for items in some other state.
                if (situacao == QLatin1String("P"))
                    falha(QStringLiteral("Item em Pausa!"), 35);
                else if (situacao == QLatin1String("C"))
                    falha(QStringLiteral("Item já concluído!"), 35);
                else if (produzida > 0)
                    falha(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto ")
                              + etiqueta.codigoProduto + QStringLiteral(" e OP ") + etiqueta.idTabelaPcp.toString()
                              + QStringLiteral(" !"),
                          18);
            } catch (const core::Exception &e) {
                // The database's own text is shown and the label refused, because the item's state
                // could not be established.
                falha(e.message(), 12);
            }
        }

        // 12. A generic order's item is concluded by the label that fills it up.
        if (validouEtq && etiqueta.OrdemProducaoGenerica) {
            // Compares what the order item has already produced, plus this label, with the
            // programmed quantity raised by its tolerance. A database error leaves the label
            // accepted by this step.
            try {
                db::Query q(dataBaseName);
                // Because of GROUP BY, an item without lots gives no row at all, where a plain
                // aggregate would give one. The first label of an item therefore cannot conclude
                // it, whatever its weight. The tolerance is a percentage: 1000 with 5 becomes
                // 1050, and a null tolerance adds nothing.
                q.setSql(QStringList{
                    QStringLiteral(" SELECT /*PRG #8214*/ COUNT(1) quantidade, "),
                    QStringLiteral("        SUM(l.peso) peso, "),
                    QStringLiteral("        i.situacao, "),
                    QStringLiteral("        i.quantidade_produzir + ((i.quantidade_produzir * nvl(i.tolerancia,0))/100) quantidade_produzir "),
                    QStringLiteral("   FROM norva_ven.produto p, "),
                    QStringLiteral("        norva_pcp.lote_entrada l, "),
                    QStringLiteral("        norva_pcp.item_tabela_pcp i "),
                    QStringLiteral("  WHERE l.id_tabela_pcp = i.id_tabela_pcp "),
                    QStringLiteral("    AND l.sequencial_produto = i.sequencial_produto "),
                    QStringLiteral("    AND p.sequencial_produto = i.sequencial_produto "),
                    QStringLiteral("    AND i.id_tabela_pcp = :id_tabela_pcp "),
                    QStringLiteral("    AND p.codigo_produto = :codigo_produto "),
                    QStringLiteral("    AND l.id_item_tabela_pcp = :id_item_tabela_pcp "),
                    QStringLiteral("    AND i.id_item_tabela_pcp = :id_item_tabela_pcp "),
                    QStringLiteral("  GROUP BY i.situacao, i.quantidade_produzir, i.tolerancia "),
                });
                q.paramByName(QStringLiteral("id_tabela_pcp")).setAsFloat(etiqueta.idTabelaPcp.toDouble());
                q.paramByName(QStringLiteral("codigo_produto")).setAsString(etiqueta.codigoProduto);
                q.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(etiqueta.idItemTabelaPcp.toDouble());
                q.open();
                // Items in states "P" and "C" were already refused in step 11. Here just state "A"
                // may move on to "C"; an item in any other state is left alone.
                if (!q.isEmpty() && q.fieldByName(QStringLiteral("situacao")).asString() == QLatin1String("A")) {
                    double total;
                    // Products with unit "U" are counted in labels, all others in weight. The
                    // label under way is not in the sums yet, so it is added by hand: 99 lots plus
                    // this one make 100. A return adds its own weight, or the number of labels
                    // asked for.
                    if (etiqueta.unidadeMedidaProduto != QLatin1String("U"))
                        total = q.fieldByName(QStringLiteral("peso")).asFloat()
                              + (etiqueta.etiquetaRetornoMateriaPrima ? etiqueta.pesoRetornoMateriaPrima : double(etiqueta.pesoLiquido));
                    else
                        total = q.fieldByName(QStringLiteral("quantidade")).asFloat()
                              + (etiqueta.etiquetaRetornoMateriaPrima ? etiqueta.qtdEtiquetas : 1);
                    // Passing the limit is what counts, not reaching it. With a limit of 1050 and
                    // 1030 already made, a box of 20 gives 1050 and the item stays open; a box of
                    // 25 gives 1055 and concludes it.
                    if (q.fieldByName(QStringLiteral("quantidade_produzir")).asFloat() < total) {
                        // The one update statement of these checks. No commit or rollback is
                        // issued here, so the fate of the change follows the transaction handling
                        // of the connection.
                        db::Query u(dataBaseName);
                        u.setSql(QStringList{
                            QStringLiteral(" update /*PRG #8214*/ norva_pcp.item_tabela_pcp "),
                            QStringLiteral("    set situacao = 'C' "),
                            QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp "),
                            QStringLiteral("    and sequencial_produto = :sequencial_produto "),
                        });
                        u.paramByName(QStringLiteral("id_item_tabela_pcp")).setAsFloat(etiqueta.idItemTabelaPcp.toDouble());
                        u.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etiqueta.sequencialProduto);
                        u.execSql();
                        // An ordinary label that goes over the limit is still accepted and is the
                        // last before the item counts as concluded. A return that goes over is
                        // refused.
                        if (etiqueta.etiquetaRetornoMateriaPrima)
                            falha(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
                    }
                }
            } catch (const core::Exception &) {
            }
        }

        // 13. The product's description in the label's language.
        if (validouEtq && etiqueta.validaIdiomaProduto
            && BuscaValorOuNulo(QStringLiteral("NORVA_VEN.PRODUTO_PCP"), QStringLiteral("DESCRICAO"),
                                QStringLiteral("SEQUENCIAL_PRODUTO"), etiqueta.sequencialProduto,
                                QStringLiteral("ID_IDIOMA = ") + etiqueta.idIdioma.toString())
                   .isNullOrEmpty())
            falha(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);

        // 14. Weight limits of the box.
        if (validouEtq && etiqueta.validaPesoMinimoMaximo
            && (etiqueta.pesoLiquido > etiqueta.pesoMaximo || etiqueta.pesoLiquido < etiqueta.pesoMinimo))
            falha(QStringLiteral("Peso inválido!") + kCr + QStringLiteral("Deve estar entre ")
                      + core::FormatFloat(QStringLiteral("0.000 Kg"), double(etiqueta.pesoMinimo)) + QStringLiteral(" e ")
                      + core::FormatFloat(QStringLiteral("0.000 Kg"), double(etiqueta.pesoMaximo)),
                  23);
    }

    // 16. The production date within the stock horizon of the materials parameters.
    if (validouEtq && etiqueta.validarDataValidade) {
        // The latest allowed production day is the server's day plus the configured number of
        // days: with 3, a date three days ahead passes and one four days ahead fails. Earlier
        // dates are not limited here. A database error skips the check.
        try {
            db::Query q(dataBaseName);
            // The days are found through the product's warehouse and that warehouse's company. If
            // this chain gives no row there is no limit, but a row with a null value counts as 0
            // and allows nothing later than today.
            q.setSql(QStringLiteral("SELECT /*PRG #8214*/ NVL(dias_futuros_estoque,0) dias_futuros_estoque   FROM norva_ven.produto pr,        norva_mat.almoxarifado a,        norva_mat.parametro_materiais p  WHERE p.codigo_empresa      = a.codigo_empresa    AND a.codigo_almoxarifado = pr.codigo_almoxarifado    AND pr.codigo_produto     = :codigo_produto"));
            q.paramByName(QStringLiteral("codigo_produto")).setAsString(etiqueta.codigoProduto);
            q.open();
            if (!q.isEmpty()) {
                // Day numbers are added as plain numbers. Both sides of the comparison drop the
                // time of day, so a production date late on the last allowed day still passes.
                const core::TDateTime maiorData(dataHoraServidor.datePart().value
                                                + q.fieldByName(QStringLiteral("dias_futuros_estoque")).asFloat());
                if (maiorData < etiqueta.dataProducao.datePart())
                    falha(QStringLiteral("Data de Produção(") + core::DateToStr(etiqueta.dataProducao)
                              + QStringLiteral(") inválida!!") + kCr
                              + QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias Futuro Estoque\") é ")
                              + core::DateToStr(maiorData) + QStringLiteral(".") + kCr
                              + QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem de Produção."),
                          20);
            }
        } catch (const core::Exception &) {
        }
    }

    // 17. Expiry date.
    if (validouEtq && etiqueta.dataValidade < dataHoraServidor)
        falha(QStringLiteral("Data de Validade(") + core::DateToStr(etiqueta.dataValidade) + QStringLiteral(") inválida!!"), 20);

    // Steps 18 and 19 share this condition: they concern only lines of origin "D" whose request
    // has yield control switched on.
    const bool desossaComRendimento = etiqueta.utilizaRendimento && etiqueta.origemProcessoLinha == QLatin1String("D");

    // 18. The order must have been started by the production control.
    if (validouEtq && desossaComRendimento && etiqueta.operacaoProcessoTela != QLatin1String("RE")) {
        // The state must be exactly "Iniciada"; any other text, an empty one included, refuses the
        // label. If the query itself fails, the label goes on.
        try {
            if (SituacaoTabelaPcp(dataBaseName, etiqueta.idTabelaPcp) != QLatin1String("Iniciada"))
                falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
        } catch (const core::Exception &) {
        }
    }

    // 19. The product's yield parameter.
    if (validouEtq && desossaComRendimento && etiqueta.producao == 1) {
        // A pure existence test: the row's content is never read, and an error in the query leaves
        // the step passed.
        try {
            db::Query q(dataBaseName);
            // Follows the product to its group and family, from there to a raw-material entry of
            // the family, and on to a product made of that material. These are inner joins, so a
            // single missing link empties the result and brings up the message below.
            q.setSql(QStringLiteral("SELECT /*PRG #8214*/ 1   FROM norva_ven.produto p,        norva_pcp.grupo g,        norva_pcp.familia f,        norva_pcp.familia_materia_prima mp,        norva_mat.material m,        norva_ven.produto pmp  WHERE p.sequencial_produto = :sequencial_produto    AND p.id_grupo           = g.id_grupo    AND g.id_familia         = f.id_familia    AND f.id_familia         = mp.id_familia    AND mp.codigo_material   = m.codigo_material    AND m.codigo_material    = pmp.codigo_material"));
            q.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(etiqueta.sequencialProduto);
            q.open();
            if (q.isEmpty())
                falha(QStringLiteral("Rendimento ativado!!!") + kCr + QStringLiteral("Produto ") + etiqueta.codigoProduto.trimmed()
                          + QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + kCr
                          + QStringLiteral("Processo abortado!"),
                      25);
        } catch (const core::Exception &) {
        }
    }

    // 20. Balance of the traced origin, for origins counted by weight.
    if (validouEtq && !etiqueta.idRastreioOrigem.isNullOrEmpty()) {
        // No try surrounds this call, so a database error leaves ValidaEtiqueta as an exception.
        // For an origin that is not found the unit stays at its default and does not match "KG",
        // so no balance is checked. The upper-casing lets "kg" and "Kg" count as well.
        TRastreioOrigem rastreio;
        BuscaRastreioOrigem(rastreio, etiqueta.idRastreioOrigem.toDouble());
        if (rastreio.unidadeMedida.toUpper() == QLatin1String("KG")) {
            // A return is measured by its return weight, a box by its net weight. Using up the
            // balance exactly is allowed: with 300 kg left, a box of 300 passes and one of 300.5
            // fails.
            const bool semSaldo = etiqueta.etiquetaRetornoMateriaPrima
                                      ? rastreio.saldoProduzir < etiqueta.pesoRetornoMateriaPrima
                                      : double(etiqueta.pesoLiquido) > rastreio.saldoProduzir;
            if (semSaldo)
                falha(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ")
                          + core::FormatFloat(QStringLiteral("#####0.00"), rastreio.pesoRecepcionado)
                          + QStringLiteral(" Kg, Quantidade Produzida ")
                          + core::FormatFloat(QStringLiteral("#####0.00"), rastreio.pesoProduzido)
                          + QStringLiteral(" Kg. Ordem de Recebimento ") + core::FloatToStr(rastreio.idOrdemRecebimento)
                          + QStringLiteral(" de ") + core::DateToStr(rastreio.dataRecebimento)
                          + QStringLiteral(" ID. Rastreio: ") + core::FloatToStr(rastreio.idRastreioOrigem),
                      18);
        }
    }

    // 21. A return to stock needs the order started too.
    if (validouEtq && etiqueta.etiquetaRetornoMateriaPrima) {
        // Step 18 leaves out the operation "RE" and lines without yield control, so returns are
        // tested here regardless of both. Where step 18 did apply, the state is simply read a
        // second time.
        try {
            if (SituacaoTabelaPcp(dataBaseName, etiqueta.idTabelaPcp) != QLatin1String("Iniciada"))
                falha(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
        } catch (const core::Exception &) {
        }
    }

    // 22. The return balance of the order, checked also after a failure.
    if (etiqueta.etiquetaRetornoMateriaPrima) {
        // This step does not look at validouEtq, so a return refused earlier can bring up a second
        // message here. It can only turn the result to false, never back to true. A database error
        // leaves the result as it stands.
        try {
            db::Query q(dataBaseName);
            // Each weighing contributes its weight less what was already returned from it:
            // weighings of 200 and 150 with 50 returned give 300. Only weighings whose piece type
            // is registered for the return product in the order's company are included. The sums
            // are kept per production order and sorted largest first, because just the first row
            // is read below.
            q.setSql(QStringList{
                QStringLiteral("SELECT /*PRG #8214*/ OP.ID_ORDEM_PRODUCAO,"),
                QStringLiteral("       SUM(NVL(PD.PESO,0) - NVL((SELECT SUM(R.PESO_RETORNO)"),
                QStringLiteral("                                   FROM NORVA_PEC.ENTRADA_DESOSSA_RETORNO R"),
                QStringLiteral("                                  WHERE R.ID_PESAGEM_DESOSSA = PD.ID_PESAGEM_DESOSSA),0)) SALDO_RETORNO"),
                QStringLiteral("  FROM NORVA_PEC.PESAGEM_DESOSSA PD,"),
                QStringLiteral("       NORVA_PCP.ORDEM_PRODUCAO OP,"),
                QStringLiteral("       NORVA_PCP.LOTE_ENTRADA L,"),
                QStringLiteral("       NORVA_VEN.PRODUTO PR,"),
                QStringLiteral("       NORVA_PCP.PARAMETROS PA,"),
                QStringLiteral("       NORVA_PCP.PARAMETROS_PRODUTO_RETORNO PPR"),
                QStringLiteral(" WHERE OP.ID_ORDEM_PRODUCAO  = PD.ID_ORDEM_PRODUCAO"),
                QStringLiteral("   AND OP.ID_TABELA_PCP      = :ID_TABELA_PCP"),
                QStringLiteral("   AND L.ID_LOTE_ENTRADA     = PD.ID_LOTE_ENTRADA"),
                QStringLiteral("   AND PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
                QStringLiteral("   AND PA.CODIGO_EMPRESA     = OP.CODIGO_EMPRESA"),
                QStringLiteral("   AND PPR.CODIGO_EMPRESA    = PA.CODIGO_EMPRESA"),
                QStringLiteral("   AND PPR.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"),
                QStringLiteral("   AND PPR.ID_TIPO_PECA      = PR.ID_TIPO_PECA"),
                QStringLiteral(" GROUP BY OP.ID_ORDEM_PRODUCAO"),
                QStringLiteral(" ORDER BY 2 DESC"),
            });
            q.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(etiqueta.idTabelaPcp.toDouble());
            q.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setAsFloat(etiqueta.sequencialProduto);
            q.open();
            // No matching weighing means no row, and the step then passes without a message.
            if (!q.isEmpty()) {
                // The balance left after this return; exactly zero is accepted. With 300 available
                // and 320 to return it is -20, and the sign is turned round so that the message
                // names the 20.000 kg still lacking.
                const double saldo = q.fieldByName(QStringLiteral("SALDO_RETORNO")).asFloat() - etiqueta.pesoRetornoMateriaPrima;
                if (saldo < 0)
                    falha(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos ")
                              + core::FormatFloat(QStringLiteral("#,##0.000"), -saldo)
                              + QStringLiteral("Kg lançados na Entrada da Produção !"),
                          25);
            }
        } catch (const core::Exception &) {
        }
    }

    // False after any reported failure, and also after the silent error of step 1, so a caller
    // cannot take the absence of a message for success.
    return validouEtq;
}
