/*
 * Supplies the SQL of the chamber openings, their items and pH, the weighings and their reversal,
 * the labels and the check report, each as a list of lines. Nothing is run here: the caller takes
 * the lines and binds the named parameters. Fixed texts are built once and returned by reference,
 * while Itens, ItensAlterados and UltimaPesagem build theirs on each call. ItensAlterados is
 * derived from the lines of Itens, and Total and TotalChecagem wrap the same rows from
 * linhasTotal, so a change in the shared text reaches both users. Some PL/SQL blocks carry their
 * own commit and others leave the transaction open, which decides what may be pending when they
 * run.
 */
#include "InstrucoesPH.h"

namespace InstrucoesPH {

// Lists the active lines of process type M in the companies the user may access. CAMPO_ORDEM is 1
// for the session's own company and 2 for others, so its lines come first. Both parameter tables
// are inner joined: a company without a row in either of them shows no lines.
const QStringList &LinhasProducao()
{
    // The list is built on the first call and lives until the program ends, so the reference
    // handed out stays valid. The same holds for the other static texts below.
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG#8010*/ L.ID_LINHA_PRODUCAO,"),
        QStringLiteral("       L.CODIGO_EMPRESA,"),
        QStringLiteral("       L.DESCRICAO,"),
        QStringLiteral("       DECODE(L.CODIGO_EMPRESA, NORVA.PKG_NORVA.Get_Empresa, 1, 2) CAMPO_ORDEM,"),
        QStringLiteral("       PP.UTILIZA_LIBERACAO_CAMARA,"),
        QStringLiteral("       PCP.BLOQUEIA_QUARTEIO_PESAGEM_CONF"),
        QStringLiteral("  FROM NORVA_PCP.LINHA_PRODUCAO L,"),
        QStringLiteral("       NORVA_FIS.EMPRESA E,"),
        QStringLiteral("       NORVA_PEC.PARAMETROS PP,"),
        QStringLiteral("       NORVA_PCP.PARAMETROS PCP"),
        QStringLiteral(" WHERE E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral("   AND PP.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral("   AND PCP.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral("   AND L.ATIVA =1"),
        QStringLiteral("   AND L.TIPO_PROCESSO = 'M'"),
        QStringLiteral("   AND NORVA.PERMISSAO_EMPRESA( E.CODIGO_EMPRESA) = 1"),
        QStringLiteral(" ORDER BY CAMPO_ORDEM, L.DESCRICAO"),
    };
    return texto;
}

// Reads the openings of one line and slaughter date. The employee is outer joined, so an opening
// nobody is assigned to still appears, with empty entity columns. The two marker comments stand
// where an extra condition or sort may be put in; left alone, the database ignores them. H.*
// brings the columns that GravaAbertura writes back, and IMPRIMIR starts at 0 on each row.
const QStringList &Aberturas()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8010*/ H.*,"),
        QStringLiteral("       L.DESCRICAO DESCRICAO_LINHA,"),
        QStringLiteral("       C.CODIGO_CAMARA,"),
        QStringLiteral("       C.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("       E.CODIGO_ENTIDADE,"),
        QStringLiteral("       E.NOME NOME_ENTIDADE,"),
        QStringLiteral("       0 IMPRIMIR"),
        QStringLiteral("  FROM NORVA_PEC.HISTORICO_ABERTURA_CAMARA H,"),
        QStringLiteral("       NORVA_PCP.LINHA_PRODUCAO L,"),
        QStringLiteral("       NORVA_MAT.CAMARA C,"),
        QStringLiteral("       NORVA_VEN.ENTIDADE E"),
        QStringLiteral(" WHERE L.ID_LINHA_PRODUCAO = H.ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND C.ID_CAMARA = H.ID_CAMARA"),
        QStringLiteral("   AND E.ID_ENTIDADE(+) = H.ID_ENTIDADE_FUNCIONARIO"),
        QStringLiteral("   AND H.Id_Linha_Producao = :id_linha_producao"),
        QStringLiteral("   AND H.Data_Abate = :data_abate"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral(" ORDER BY C.CODIGO_CAMARA"),
    };
    return texto;
}

// Writes the whole opening, not just the changed columns: a parameter bound as null empties its
// column. The row is found by the key as it was read (the OLD_ parameter). There is no commit
// here, so the save belongs to the caller's transaction.
const QStringList &GravaAbertura()
{
    static const QStringList texto{
        QStringLiteral("UPDATE /*PRG# 8010*/ NORVA_PEC.HISTORICO_ABERTURA_CAMARA"),
        QStringLiteral("   SET ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO,"),
        QStringLiteral("       ID_CAMARA = :ID_CAMARA,"),
        QStringLiteral("       ID_ENTIDADE_FUNCIONARIO = :ID_ENTIDADE_FUNCIONARIO,"),
        QStringLiteral("       DATA_ABATE = :DATA_ABATE,"),
        QStringLiteral("       DATA_FECHAMENTO_CAMARA = :DATA_FECHAMENTO_CAMARA,"),
        QStringLiteral("       DATA_ABERTURA_CAMARA = :DATA_ABERTURA_CAMARA,"),
        QStringLiteral("       SEQUENCIA_FECHAMENTO = :SEQUENCIA_FECHAMENTO,"),
        QStringLiteral("       SEQUENCIA_ABERTURA = :SEQUENCIA_ABERTURA,"),
        QStringLiteral("       MATURACAO = :MATURACAO,"),
        QStringLiteral("       DATA_INICIO_COLETA = :DATA_INICIO_COLETA,"),
        QStringLiteral("       DATA_FIM_COLETA = :DATA_FIM_COLETA,"),
        QStringLiteral("       DATA_LIBERACAO = :DATA_LIBERACAO,"),
        QStringLiteral("       USUARIO_LIBERACAO = :USUARIO_LIBERACAO,"),
        QStringLiteral("       LIBERADA = :LIBERADA"),
        QStringLiteral(" WHERE ID_HISTORICO_ABERTURA_CAMARA = :OLD_ID_HISTORICO_ABERTURA_CAMARA"),
    };
    return texto;
}

// Finds the entry lots made from the opening's halves that were weighed in PESAGEM_DESOSSA under a
// production order tied to a sales order. It does not filter on the two flags but returns them,
// with null as 0, for the caller to judge. EXISTS keeps several sales items of one order from
// repeating a lot. An item id of 0 checks the whole opening; another value, say 57, narrows it to
// that item.
const QStringList &ValidaRegistroExpedidos()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8010*/ NVL(LE.EXPEDIDO, 0) EXPEDIDO,"),
        QStringLiteral("       NVL(LE.CANCELADO, 0) CANCELADO"),
        QStringLiteral("  FROM NORVA_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I,"),
        QStringLiteral("       NORVA_PCP.QUARTEIO Q,"),
        QStringLiteral("       NORVA_PCP.LOTE_ENTRADA LE,"),
        QStringLiteral("       NORVA_PEC.PESAGEM_DESOSSA PD,"),
        QStringLiteral("       NORVA_PCP.ORDEM_PRODUCAO MP_OP"),
        QStringLiteral(" WHERE Q.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE"),
        QStringLiteral("   AND Q.BANDA = I.BANDA"),
        QStringLiteral("   AND LE.ID_LOTE_ENTRADA = Q.ID_LOTE_ENTRADA"),
        QStringLiteral("   AND PD.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA"),
        QStringLiteral("   AND MP_OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO"),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM NORVA_PCP.ITEM_TABELA_PCP IT"),
        QStringLiteral("                WHERE IT.ID_TABELA_PCP = MP_OP.ID_TABELA_PCP"),
        QStringLiteral("                  AND IT.ID_ORDEM_VENDA IS NOT NULL)"),
        QStringLiteral("   AND I.ID_HISTORICO_ABERTURA_CAMARA = :ID_HISTORICO_ABERTURA_CAMARA"),
        QStringLiteral("   AND (:ID_HIST_ABERTURA_CAMARA_ITEM = 0 OR I.ID_HIST_ABERTURA_CAMARA_ITEM = :ID_HIST_ABERTURA_CAMARA_ITEM)"),
    };
    return texto;
}

// Looks for slaughter records addressed to the chamber on the given date or later. Each record has
// two addresses, so one branch tests the first and the other the `_B` one. UNION ALL returns a
// record twice when both addresses lie in the chamber, so the result tells whether there are
// records, not how many.
const QStringList &ValidaRegistrosLiberados()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8010*/ R.ID_REGISTRO_ABATE"),
        QStringLiteral("  FROM NORVA_PEC.REGISTRO_ABATE R, NORVA_MAT.ENDERECO_ALMOXARIFADO EA"),
        QStringLiteral(" WHERE EA.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("   AND EA.ID_CAMARA = :ID_CAMARA"),
        QStringLiteral("   AND R.DATA_ABATE >= :DATA_ABATE"),
        QStringLiteral(" UNION ALL"),
        QStringLiteral("SELECT R.ID_REGISTRO_ABATE"),
        QStringLiteral("  FROM NORVA_PEC.REGISTRO_ABATE R, NORVA_MAT.ENDERECO_ALMOXARIFADO EA"),
        QStringLiteral(" WHERE EA.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B"),
        QStringLiteral("   AND EA.ID_CAMARA = :ID_CAMARA"),
        QStringLiteral("   AND R.DATA_ABATE >= :DATA_ABATE"),
    };
    return texto;
}

// Has the server create the openings of a line and date. The block commits, and the commit covers
// whatever else is pending in the same session, so unsaved work must be settled before it runs.
const QStringList &GeraAberturas()
{
    static const QStringList texto{
        QStringLiteral(" begin /*PRG# 8010*/ "),
        QStringLiteral(" norva_pec.PKG_HISTORICO_ABERTURA_CAMARA.gera_historico_abertura_camara(:id_linha_producao, :data_abate); "),
        QStringLiteral(" commit; "),
        QStringLiteral(" end; "),
    };
    return texto;
}

// The same pattern one level down: creates the items of a single opening and commits. The opening
// must already exist, as its id is the one input.
const QStringList &GeraItens()
{
    static const QStringList texto{
        QStringLiteral(" begin /*PRG# 8010*/ "),
        QStringLiteral(" norva_pec.PKG_HISTORICO_ABERTURA_CAMARA.gera_hist_abertura_camara_item(:id_historico_abertura_camara); "),
        QStringLiteral(" commit; "),
        QStringLiteral(" end; "),
    };
    return texto;
}

// Builds the item list as two SELECTs joined by UNION ALL, one per band, because the slaughter
// weight and the origin destination sit in different columns for each half. Values of the origin
// destination (dr) win over those of the item's destination (dt): with no limit in dr and 6 in dt,
// limite_ph is 6. The origin, weighing, day and destination joins are outer, so an item lacking
// them still shows.
QStringList Itens()
{
    // Both arrays are indexed by band minus 1. Band 1 reads peso1 and procedencia_final; band 2
    // reads peso2 and its own origin, falling back to that of band 1 when it is null.
    const QString selecao[2] = {QStringLiteral("cp.peso1"), QStringLiteral("cp.peso2")};
    const QString procedencia[2] = {QStringLiteral("r.procedencia_final"),
                                    QStringLiteral("nvl(r.procedencia_final_b, r.procedencia_final)")};
    QStringList sql;
    // Both passes write the same columns in the same order, which UNION ALL requires as it matches
    // them by position. A column added inside the loop therefore reaches both branches.
    for (int banda = 1; banda <= 2; ++banda) {
        sql << (banda == 1 ? QStringLiteral("SELECT /*PRG# 8011*/ h.ID_HIST_ABERTURA_CAMARA_ITEM, h.ID_HISTORICO_ABERTURA_CAMARA,")
                           : QStringLiteral("SELECT h.ID_HIST_ABERTURA_CAMARA_ITEM, h.ID_HISTORICO_ABERTURA_CAMARA,"))
            << QStringLiteral("       h.ID_REGISTRO_ABATE, h.BANDA, h.ID_DESTINO_ABATE, h.VALOR_PH, h.RESULTADO_CLASSIFICACAO,")
            << QStringLiteral("       h.DESCLASSIFICADO_PH, h.PESO_BRUTO, h.TARA, h.PESO_LIQUIDO, h.ID_TABELA_PCP_TENDAL,")
            << QStringLiteral("       h.USUARIO_PESAGEM, h.TIPO_PESAGEM, h.NOME_TERMINAL, h.QUEBRA_MANUAL, h.USUARIO_BAIXA,")
            << QStringLiteral("       h.DATA_BAIXA, SUBSTR(h.JUSTIFICATIVA, 1, 500) JUSTIFICATIVA,")
            << QStringLiteral("       to_char(l.sequencia,'00')||'-'||to_char(r.sequencia_abate,'0000')||'-'||h.banda lote_seq_banda,")
            << QStringLiteral("       d.numero_dia, dt.sigla status, r.resultado_classificacao resultado_classificacao_abate,")
            << QStringLiteral("       NVL(dr.desclassifica_ph, dt.desclassifica_ph) desclassifica_ph,")
            << QStringLiteral("       NVL(dr.limite_ph, dt.limite_ph) limite_ph, NVL(dr.sigla, dt.sigla) sigla_destino,")
            << QStringLiteral("       r.data_abate, r.codigo_empresa, r.cracha, r.id_carcaca_pesagem, 0 selecionado,")
            << QStringLiteral("       %1 peso_abate, NVL(h.CONFERIR_PESAGEM, 0) CONFERIR_PESAGEM").arg(selecao[banda - 1])
            << QStringLiteral("  FROM NORVA_PEC.Historico_Abertura_Camara_Item h, norva_pec.registro_abate r,")
            << QStringLiteral("       norva_pec.lote_abate l, norva_pec.dia d, norva_pec.destino_abate dt,")
            << QStringLiteral("       norva_pec.carcaca_pesagem cp, norva_pec.destino_abate dr")
            << QStringLiteral(" WHERE h.id_registro_abate = r.id_registro_abate")
            << QStringLiteral("   AND r.id_lote_abate = l.id_lote_abate")
            << QStringLiteral("   AND r.id_dia = d.id_dia(+)")
            << QStringLiteral("   AND h.id_destino_abate = dt.id_destino_abate(+)")
            << QStringLiteral("   AND r.id_carcaca_pesagem = cp.id_carcaca_pesagem(+)")
            << QStringLiteral("   AND %1 = dr.id_destino_abate(+)").arg(procedencia[banda - 1])
            << QStringLiteral("   AND h.banda = %1").arg(banda)
            << QStringLiteral("   AND h.id_historico_abertura_camara = :id_historico_abertura_camara");
        // The joining words go only between the branches; after band 2 comes the sort.
        if (banda == 1)
            sql << QStringLiteral("UNION ALL");
    }
    // One sort for the whole union, by result column names. The lot and sequence are zero padded,
    // so sorting them as text follows the numbers: lot 3, sequence 12, band 1 gives " 03- 0012-1",
    // where to_char leaves a blank for the sign.
    sql << QStringLiteral(" ORDER BY lote_seq_banda, status");
    return sql;
}

// Gives the mark from which ItensAlterados asks for changes. pg_snapshot_xmin is the lowest
// transaction id still running: those below it have ended. It must be read no later than the items
// themselves, or a change committed between the two reads would be missed. The count is needed
// because a removed row cannot turn up among the changed ones; a differing number of items reveals
// it.
const QStringList &VersaoItens()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8011*/ pg_snapshot_xmin(pg_current_snapshot()) versao_itens, COUNT(*) itens"),
        QStringLiteral("  FROM norva_pec.historico_abertura_camara_item"),
        QStringLiteral(" WHERE id_historico_abertura_camara = :id_historico_abertura_camara"),
    };
    return texto;
}

// Returns the query of Itens restricted to rows whose versao is at or above the mark. With a mark
// of 500, a row at 500 or 501 comes back even if it was already seen, so the receiver must accept
// repeats and replace the item by its id.
QStringList ItensAlterados()
{
    QStringList alterados;
    for (const QString &linha : Itens()) {
        alterados << linha;
        // The line is recognised by its exact text apart from outer blanks. It occurs once in each
        // band's branch, so the condition enters both. If its wording changes in Itens, nothing
        // matches and the full list comes back without an error.
        if (linha.trimmed() == QLatin1String("AND h.id_historico_abertura_camara = :id_historico_abertura_camara"))
            alterados << QStringLiteral("   AND h.versao >= :versao_itens");
    }
    return alterados;
}

// Saves the columns the entry screen may change on one item. The weights are not among them;
// GravaPesagem passes those to the server's procedure. In the pH test null needs its own
// comparison, since = is not true for null in SQL: a pH read as empty and still empty is matched
// by the IS NULL pair. A stored 6.1 against an old 5.8 and a new 5.9 matches nothing, so no row is
// updated.
const QStringList &GravaItem()
{
    static const QStringList texto{
        QStringLiteral("update /*PRG# 8011*/ norva_pec.Historico_Abertura_Camara_Item set"),
        QStringLiteral("  VALOR_PH = :VALOR_PH,"),
        QStringLiteral("  ID_TABELA_PCP_TENDAL = :ID_TABELA_PCP_TENDAL,"),
        QStringLiteral("  USUARIO_PESAGEM = :USUARIO_PESAGEM,"),
        QStringLiteral("  TIPO_PESAGEM = :TIPO_PESAGEM,"),
        QStringLiteral("  QUEBRA_MANUAL = :QUEBRA_MANUAL,"),
        QStringLiteral("  USUARIO_BAIXA = :USUARIO_BAIXA,"),
        QStringLiteral("  DATA_BAIXA = :DATA_BAIXA,"),
        QStringLiteral("  NOME_TERMINAL = :NOME_TERMINAL,"),
        QStringLiteral("  CONFERIR_PESAGEM = :CONFERIR_PESAGEM"),
        QStringLiteral("where"),
        QStringLiteral("  ID_HIST_ABERTURA_CAMARA_ITEM = :OLD_ID_HIST_ABERTURA_CAMARA_ITEM"),
        // A pH is written only over the pH this station read: one saved meanwhile by another station is
        // not overwritten unseen (the post finds no row and says so).
        QStringLiteral("  and (VALOR_PH = :OLD_VALOR_PH or (VALOR_PH is null and :OLD_VALOR_PH is null)"),
        QStringLiteral("       or :VALOR_PH = :OLD_VALOR_PH or (:VALOR_PH is null and :OLD_VALOR_PH is null))"),
    };
    return texto;
}

// Reads a company's cattle parameters along with novo_layout of its classification label layout.
// The join is outer, so a company with no layout still gets its row, with novo_layout 0, the same
// value a null flag gives.
const QStringList &ParametroGado()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 7184*/ p.*, nvl(l.novo_layout,0) novo_layout"),
        QStringLiteral("  FROM norva_pec.parametros p, norva_ven.layout_exp l"),
        QStringLiteral(" WHERE p.layout_etiqueta_classificacao = l.id_layout_exp(+)"),
        QStringLiteral("   AND p.codigo_empresa = :codigo_empresa"),
    };
    return texto;
}

// A row coming back means the carcass already has a quartering that was not reversed, or a
// conference weighing. The band is not tested, so one half is enough. Both sources may answer, so
// what counts is whether there is a row, not how many.
const QStringList &ValidaCarcacaQuarteada()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8011*/ 1 possui_quarteio"),
        QStringLiteral("  FROM norva_pcp.quarteio q"),
        QStringLiteral(" WHERE q.id_registro_abate = :id_registro_abate"),
        QStringLiteral("   AND q.data_estorno is null"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 1 possui_quarteio"),
        QStringLiteral("  FROM norva_pec.carcaca_pesagem_conferencia c"),
        QStringLiteral(" WHERE c.id_registro_abate = :id_registro_abate"),
    };
    return texto;
}

// Reaches the tare through the record's species and that species' group, within the record's own
// company. The joins are inner: with no group, or no tare for that company, the result is empty
// rather than 0, and the caller must expect that.
const QStringList &TaraGrupoEspecie()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8011*/ t.tara"),
        QStringLiteral("  FROM norva_pec.registro_abate r, norva_pec.especie_gado e, norva_pec.tara_grupo_especie t"),
        QStringLiteral(" WHERE r.id_especie = e.id_especie_gado"),
        QStringLiteral("   AND t.id_grupo_especie = e.id_grupo_especie"),
        QStringLiteral("   AND t.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   AND r.id_registro_abate = :p_id_registro_abate"),
    };
    return texto;
}

// Lists the anomalies of a carcass that are marked manual. With :banda 'AB' the condition compares
// the column with itself, so rows of either half pass; with 'A' only those stored as 'A' do. A
// control point not in the DECODE list gets a null description.
const QStringList &HistoricoAnomalia()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8011*/ h.id_historico_anomalia, h.id_registro_abate, h.motivo_desclassificacao,"),
        QStringLiteral("       h.resultado_classificacao, h.ponto_controle,"),
        QStringLiteral("       DECODE(h.ponto_controle, 'CUR', 'CURRAL', 'CAL', 'CALHA SANGRIA', 'CRO', 'CRONOLOGIA',"),
        QStringLiteral("              'DIF', 'DIF', 'FIN', 'CLAS. FINAL', 'PH', 'pH', 'CAM', 'CÂMARA') descricao_ponto_controle,"),
        QStringLiteral("       h.banda, h.manual"),
        QStringLiteral("  FROM norva_pec.historico_anomalia h"),
        QStringLiteral(" WHERE h.manual = 1"),
        QStringLiteral("   AND h.id_registro_abate = :id_registro_abate"),
        QStringLiteral("   AND h.banda = DECODE(:banda,'AB',h.banda, :banda )"),
    };
    return texto;
}

// Each of the seven values is bound, the key included: no sequence is used here, so the caller
// must obtain the id first. MANUAL has to be 1 for the row to show up in HistoricoAnomalia.
const QStringList &InsereAnomalia()
{
    static const QStringList texto{
        QStringLiteral("insert /*PRG# 8011*/ into norva_pec.historico_anomalia"),
        QStringLiteral("  (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO,"),
        QStringLiteral("   PONTO_CONTROLE, BANDA, MANUAL)"),
        QStringLiteral("values"),
        QStringLiteral("  (:ID_HISTORICO_ANOMALIA, :ID_REGISTRO_ABATE, :MOTIVO_DESCLASSIFICACAO, :RESULTADO_CLASSIFICACAO,"),
        QStringLiteral("   :PONTO_CONTROLE, :BANDA, :MANUAL)"),
    };
    return texto;
}

// Removes an anomaly and then has the server classify the half again. The order matters, since the
// classification must run with the row already gone. The delete uses only the anomaly's id, so the
// record and band bound next to it must be those of the same anomaly. The block itself holds no
// commit.
const QStringList &ExcluiAnomalia()
{
    static const QStringList texto{
        QStringLiteral(" begin /*PRG# 8011*/ "),
        QStringLiteral(" delete norva_pec.historico_anomalia where id_historico_anomalia = :id_historico_anomalia; "),
        QStringLiteral(" norva_pec.pkg_registro_abate.classifica_ph(:id_registro_abate , :banda ); "),
        QStringLiteral(" end; "),
    };
    return texto;
}

// Reads the pH now stored for one half, for comparison with a value held on the station. It
// searches by record and band, not by item id, and does not name an opening.
const QStringList &PHDoServidor()
{
    static const QStringList texto{
        QStringLiteral("SELECT valor_ph                                   "),
        QStringLiteral("  FROM norva_pec.historico_abertura_camara_item   "),
        QStringLiteral(" WHERE id_registro_abate = :id_registro_abate     "),
        QStringLiteral("   AND banda = :banda                             "),
    };
    return texto;
}

// Sets the check flag on the opposite half of the same carcass: with :banda 1 it is the row of
// band 2 that changes. The half being handled gets its own flag through GravaItem. A null band
// would update nothing, as <> is not true for null.
const QStringList &ConferirOutraBanda()
{
    static const QStringList texto{
        QStringLiteral("update  norva_pec.historico_abertura_camara_item set CONFERIR_PESAGEM = :CONFERIR_PESAGEM "),
        QStringLiteral(" WHERE id_registro_abate = :id_registro_abate                                          "),
        QStringLiteral("   AND banda <> :banda                                                                 "),
    };
    return texto;
}

// Loads the pH limits of a company's destinations in one read. It adds ph_minimo, which the item
// list lacks, as Itens brings just the upper limit and the abbreviation.
const QStringList &LimitesDestinos()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8011*/ id_destino_abate, sigla, ph_minimo, limite_ph"),
        QStringLiteral("  FROM norva_pec.destino_abate"),
        QStringLiteral(" WHERE codigo_empresa = :codigo_empresa"),
    };
    return texto;
}

// Lists the active lines of type T assigned to the logged-in user in one company. ORDEM depends on
// the open, active periods of the line's T orders: a count of 0 gives 2 and any other count gives
// 1, so lines with an order running come first. Ties are sorted by description.
const QStringList &Linha()
{
    static const QStringList texto{
        QStringLiteral("SELECT L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.CODIGO_FABRICA, L.CODIGO_ALMOXARIFADO_PRODUCAO,"),
        QStringLiteral("       L.ID_ENDERECO_ALMOXARIFADO,"),
        QStringLiteral("       DECODE((SELECT COUNT(*) FROM NORVA_PCP.TABELA_PCP T, NORVA_PCP.HISTORICO_HORAS_TABELA_PCP H"),
        QStringLiteral("                WHERE T.ID_TABELA_PCP = H.ID_TABELA_PCP AND T.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
        QStringLiteral("                  AND T.ORIGEM = 'T' AND H.SITUACAO = 'A' AND H.DATA_FIM IS NULL), 0, 2, 1) ORDEM"),
        QStringLiteral("  FROM NORVA_PCP.LINHA_PRODUCAO L, NORVA_PCP.USUARIO_LINHA_PRODUCAO U"),
        QStringLiteral(" WHERE L.ID_LINHA_PRODUCAO = U.ID_LINHA_PRODUCAO AND U.USUARIO = TRIM(USER)"),
        QStringLiteral("   AND L.TIPO_PROCESSO = 'T' AND L.ATIVA = 1 AND NORVA.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 1"),
        QStringLiteral("   AND L.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY ORDEM, DESCRICAO"),
    };
    return texto;
}

// Ranks lines as Linha does but without the user's assignment, so it can offer a line to a user
// who has none. The first row is the one to take. Ties have no further sort key, so among equally
// ranked lines the database decides.
const QStringList &LinhaPadrao()
{
    static const QStringList texto{
        QStringLiteral("SELECT L.ID_LINHA_PRODUCAO,"),
        QStringLiteral("       DECODE((SELECT COUNT(*) FROM NORVA_PCP.TABELA_PCP T, NORVA_PCP.HISTORICO_HORAS_TABELA_PCP H"),
        QStringLiteral("                WHERE T.ID_TABELA_PCP = H.ID_TABELA_PCP AND T.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
        QStringLiteral("                  AND T.ORIGEM = 'T' AND H.SITUACAO = 'A' AND H.DATA_FIM IS NULL), 0, 2, 1) ORDEM"),
        QStringLiteral("  FROM NORVA_PCP.LINHA_PRODUCAO L"),
        QStringLiteral(" WHERE L.TIPO_PROCESSO = 'T' AND L.ATIVA = 1 AND NORVA.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 1"),
        QStringLiteral("   AND L.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY ORDEM"),
    };
    return texto;
}

// Finds the orders now running on a line, by the same conditions ORDEM counts in Linha and
// LinhaPadrao; the three should change together. DISTINCT folds several open periods of one order
// into one row. The result may be empty, or hold more than one order.
const QStringList &OPTendalAtiva()
{
    static const QStringList texto{
        QStringLiteral("select distinct h.id_tabela_pcp"),
        QStringLiteral("  from norva_pcp.tabela_pcp t, norva_pcp.historico_horas_tabela_pcp h"),
        QStringLiteral(" where t.id_tabela_pcp = h.id_tabela_pcp and t.origem = 'T' and h.situacao = 'A'"),
        QStringLiteral("   and h.data_fim is null and t.id_linha_producao = :id_linha_producao"),
    };
    return texto;
}

// Reads the station's scale settings, one row per scale configured, with PADRAO 1 ahead of 0 so
// that the default comes first. Scales are outer joined: a station with none still gets one row,
// with item id 0 and ROTINA 'F'. An empty result means the station itself has no settings in that
// company.
const QStringList &ParametroBalanca()
{
    static const QStringList texto{
        QStringLiteral("SELECT P.*, B.NOME_MODELO_BALANCA, NVL(B.ROTINA, 'F') ROTINA,"),
        QStringLiteral("       NVL(PBI.ID_PARAMETRO_BALANCA_ITEM ,0) ID_PARAMETRO_BALANCA_ITEM"),
        QStringLiteral("  FROM NORVA_PCP.PARAMETRO_BALANCA P, NORVA_PCP.PARAMETRO_BALANCA_ITEM PBI, NORVA_PCP.BALANCA B"),
        QStringLiteral(" WHERE P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+)"),
        QStringLiteral("   AND PBI.ID_BALANCA = B.ID_BALANCA(+)"),
        QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ESTACAO = :ESTACAO"),
        QStringLiteral(" ORDER BY PBI.PADRAO DESC"),
    };
    return texto;
}

// Hands the weights of a confirmed half to the server's quartering procedure. The block has no
// commit of its own, so the caller can store the evidence after it within the same transaction.
const QStringList &GravaPesagem()
{
    static const QStringList texto{
        QStringLiteral("begin"),
        QStringLiteral("  norva_pcp.pkg_quarteio.gera_quarteio_aut_abert_camara(:id_hist_abertura_camara_item, :peso_bruto, "
                       ":peso_liquido, :tara, :id_registro_abate, :banda);"),
        QStringLiteral("end;"),
    };
    return texto;
}

// Stores what backs a weighing: the weights, the scale item, the terminal and the frames written
// by LeiturasBalancaParaTexto. The quartering is looked up as the highest id not reversed for the
// item, so this must run after that quartering exists; otherwise ID_QUARTEIO is stored as null and
// the insert still succeeds. DATA_PESAGEM is the server's time, while DATA_HORA_TERMINAL is
// supplied by the caller.
const QStringList &GravaEvidenciaPesagem()
{
    static const QStringList texto{
        QStringLiteral("insert /*PRG# 8011*/ into norva_pec.evidencia_pesagem_carcaca"),
        QStringLiteral("  (ID_EVIDENCIA_PESAGEM_CARCACA, ID_HIST_ABERTURA_CAMARA_ITEM, ID_QUARTEIO, ID_REGISTRO_ABATE, BANDA,"),
        QStringLiteral("   ID_PARAMETRO_BALANCA_ITEM, NOME_TERMINAL, PESO_BRUTO, TARA, PESO_LIQUIDO, USUARIO_PESAGEM,"),
        QStringLiteral("   DATA_PESAGEM, DATA_HORA_TERMINAL, LEITURAS_BALANCA)"),
        QStringLiteral("select norva_pec.sq_evidencia_pesagem_carcaca.nextval, :ID_HIST_ABERTURA_CAMARA_ITEM,"),
        QStringLiteral("       (select max(q.ID_QUARTEIO) from norva_pcp.quarteio q"),
        QStringLiteral("         where q.ID_HIST_ABERTURA_CAMARA_ITEM = :ID_HIST_ABERTURA_CAMARA_ITEM and q.DATA_ESTORNO is null),"),
        QStringLiteral("       :ID_REGISTRO_ABATE, :BANDA, :ID_PARAMETRO_BALANCA_ITEM, :NOME_TERMINAL, :PESO_BRUTO, :TARA,"),
        QStringLiteral("       :PESO_LIQUIDO, USER, SYSDATE, :DATA_HORA_TERMINAL, :LEITURAS_BALANCA"),
        QStringLiteral("  from dual"),
    };
    return texto;
}

// Returns the slaughter weight of one half. The band must be the number: 1 picks peso1, 2 picks
// peso2, anything else gives null. A record with no carcass weighing returns no row here, whereas
// Itens shows the same case as a null weight.
const QStringList &PesoAbate()
{
    static const QStringList texto{
        QStringLiteral("select decode(:banda, 1, c.peso1, 2, c.peso2) peso_abate"),
        QStringLiteral("  from norva_pec.carcaca_pesagem c, norva_pec.registro_abate r"),
        QStringLiteral(" where r.id_carcaca_pesagem = c.id_carcaca_pesagem and r.id_registro_abate = :id_registro_abate"),
    };
    return texto;
}

// Reads the employee's permission to write off a carcass by hand. The name is compared as bound,
// so its case must match USERNAME. No row means no employee has that user name, which is different
// from a permission of 0.
const QStringList &PermiteBaixaManual()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG #7843*/ PERMITE_BAIXA_CARCACA_MANUAL"),
        QStringLiteral("  FROM NORVA_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE USERNAME = :USUARIO"),
    };
    return texto;
}

// The same lookup for the permission to print a second copy, with the same difference between an
// empty result and a stored 0.
const QStringList &PermiteSegundaVia()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG #6312*/ PERMITE_IMPRESSAO_2_VIA"),
        QStringLiteral("  FROM NORVA_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE USERNAME = :USUARIO"),
    };
    return texto;
}

// Reads the fields of a label layout in printing order: by record, then by position inside it.
// ORDEM_REGISTRO becomes part of the column alias, so fields of record 2 get X2. The sort must
// keep a record's fields together, because LinhasEtiquetaClassificacao starts a new text line
// whenever the group differs from the one before.
const QStringList &CamposEtiqueta()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 7570*/ R.ORDEM ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO, L.ORDEM,"),
        QStringLiteral("       L.TIPO, L.FORMATO, L.TAMANHO, L.CONTEUDO, L.NOME"),
        QStringLiteral("  FROM NORVA_VEN.LAYOUT_EXP_CAMPO L, NORVA_VEN.LAYOUT_EXP_REGISTRO R"),
        QStringLiteral(" WHERE L.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO"),
        QStringLiteral("   AND R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP"),
        QStringLiteral(" ORDER BY R.ORDEM, L.ORDEM"),
    };
    return texto;
}

// Stores the reason for a write-off and commits at once, along with anything pending in the
// session. The first parameter must be bound under the exact spelling used in the text. GravaItem
// leaves this column out, so the version cut to 500 characters that Itens reads is not written
// back over the full text.
const QStringList &JustificativaBaixa()
{
    static const QStringList texto{
        QStringLiteral("begin"),
        QStringLiteral("  update norva_pec.historico_abertura_camara_item"),
        QStringLiteral("     set JUSTIFICATIVA = :JUSTIFIACATIVA"),
        QStringLiteral("   where ID_HIST_ABERTURA_CAMARA_ITEM = :ID_HIST_ABERTURA_CAMARA_ITEM;"),
        QStringLiteral("  commit;"),
        QStringLiteral("end;"),
    };
    return texto;
}

// Gathers the label data of a half whose weighing is to be reversed. Only a quartering still in
// force counts, and its lot must be undispatched and have neither a gancheira nor an order item.
// The lot is outer joined and those tests accept null, so a quartering without a lot also passes,
// with empty weights. Product code 123 prints as 00123. etq_lida_desossa is 0 when the lot has no
// PESAGEM_DESOSSA row, else that row's id.
const QStringList &EtiquetaEstorno()
{
    static const QStringList texto{
        QStringLiteral("select distinct q.id_registro_abate numero_caixa, lpad(p.codigo_produto, 5, '0') codigo_produto, p.descricao,"),
        QStringLiteral("       l.numero_lote, l.data_producao, 1 quantidade, l.peso_bruto, l.peso_liquido, l.tara_total,"),
        QStringLiteral("       l.usuario_criacao, q.banda, l.origem, l.cancelado, l.id_tabela_pcp, q.id_registro_abate,"),
        QStringLiteral("       nvl(pd.id_pesagem_desossa, 0) etq_lida_desossa"),
        QStringLiteral("  from norva_ven.produto p, norva_pcp.lote_entrada l, norva_pcp.parametro_lote pl, norva_pcp.quarteio q,"),
        QStringLiteral("       norva_pec.historico_abertura_camara_item hi, norva_pec.registro_abate r, norva_pec.especie_gado e,"),
        QStringLiteral("       norva_pec.pesagem_desossa pd"),
        QStringLiteral(" where e.sequencial_produto = p.sequencial_produto"),
        QStringLiteral("   and q.id_registro_abate = r.id_registro_abate"),
        QStringLiteral("   and e.id_especie_gado = r.id_especie"),
        QStringLiteral("   and l.id_parametro_lote = pl.id_parametro_lote(+)"),
        QStringLiteral("   and q.id_hist_abertura_camara_item = hi.id_hist_abertura_camara_item"),
        QStringLiteral("   and q.id_lote_entrada = l.id_lote_entrada(+)"),
        QStringLiteral("   and l.id_lote_entrada = pd.id_lote_entrada(+)"),
        QStringLiteral("   and q.data_estorno is null"),
        QStringLiteral("   and q.id_registro_abate = :id_registro_abate and q.banda = :banda"),
        QStringLiteral("   and hi.id_historico_abertura_camara = :id_historico_abertura_camara"),
        QStringLiteral("   and NVL(l.expedido,0) = 0 and l.id_gancheira is null and l.id_item_pedido_lote is null"),
    };
    return texto;
}

// Finds the half the logged-in user weighed last. Q inside the subquery is the outer row, so MAX
// runs over the user's unreversed quarterings of origin H in any opening, and a row comes back
// only if the latest of them belongs to this opening. The id is joined into the text, so the list
// is built on each call and the argument must be a number; an empty one leaves an incomplete
// comparison.
QStringList UltimaPesagem(const QString &idHistoricoAberturaCamara)
{
    return {
        QStringLiteral("SELECT Q.ID_REGISTRO_ABATE, Q.BANDA FROM NORVA_PCP.QUARTEIO Q, NORVA_PCP.LOTE_ENTRADA LE"),
        QStringLiteral(" WHERE Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA(+)"),
        QStringLiteral("   AND Q.ID_QUARTEIO = (SELECT MAX(ID_QUARTEIO) FROM NORVA_PCP.QUARTEIO,"),
        QStringLiteral("         NORVA_PEC.HISTORICO_ABERTURA_CAMARA_ITEM H"),
        QStringLiteral("        WHERE USUARIO_CRIACAO = USER AND DATA_ESTORNO IS NULL AND ORIGEM IN ('H')"),
        QStringLiteral("          AND Q.ID_HIST_ABERTURA_CAMARA_ITEM = H.ID_HIST_ABERTURA_CAMARA_ITEM"),
        QStringLiteral("          AND H.ID_HISTORICO_ABERTURA_CAMARA = ") + idHistoricoAberturaCamara + u')',
    };
}

// Reads back the evidence of a half's weighing, newest first, so the first row is the current one.
// The inner join drops evidence stored without a quartering, and reversed quarterings are filtered
// out, so it must be read while DATA_ESTORNO is still null. LEITURAS_BALANCA is the text
// LeiturasBalancaDoTexto takes.
const QStringList &EvidenciaPesagemEstorno()
{
    static const QStringList texto{
        QStringLiteral("select /*PRG# 8011*/ e.ID_PARAMETRO_BALANCA_ITEM, e.NOME_TERMINAL, e.USUARIO_PESAGEM, e.DATA_PESAGEM,"),
        QStringLiteral("       e.DATA_HORA_TERMINAL, e.LEITURAS_BALANCA"),
        QStringLiteral("  from norva_pec.evidencia_pesagem_carcaca e"),
        QStringLiteral("  join norva_pcp.quarteio q on q.ID_QUARTEIO = e.ID_QUARTEIO"),
        QStringLiteral("  join norva_pec.historico_abertura_camara_item hi on hi.ID_HIST_ABERTURA_CAMARA_ITEM = e.ID_HIST_ABERTURA_CAMARA_ITEM"),
        QStringLiteral(" where q.DATA_ESTORNO is null"),
        QStringLiteral("   and e.ID_REGISTRO_ABATE = :id_registro_abate"),
        QStringLiteral("   and e.BANDA = :banda"),
        QStringLiteral("   and hi.ID_HISTORICO_ABERTURA_CAMARA = :id_historico_abertura_camara"),
        QStringLiteral(" order by e.ID_EVIDENCIA_PESAGEM_CARCACA desc"),
    };
    return texto;
}

// Reverses the weighing of one half and commits in the same block. What the caller needs from the
// quartering in force, such as EtiquetaEstorno and EvidenciaPesagemEstorno, has to be fetched
// beforehand.
const QStringList &EstornaPesagem()
{
    static const QStringList texto{
        QStringLiteral("begin"),
        QStringLiteral("  norva_pcp.pkg_quarteio.estorna_quart_aut_abert_camara(:id_registro_abate, :banda);"),
        QStringLiteral("  commit;"),
        QStringLiteral("end;"),
    };
    return texto;
}

// Heads the check report, one row per chosen opening. The ids come from norva.clausula_in under
// key 0, so they must be put there before the query is opened; with none, the report is empty.
// DATA keeps the opening time as a date, while DATA_ABERTURA_CAMARA holds the same value as text.
// Missing employees and missing cattle parameters do not drop the opening.
const QStringList &Relatorio()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8010*/ H.ID_HISTORICO_ABERTURA_CAMARA, H.ID_LINHA_PRODUCAO, H.ID_CAMARA,"),
        QStringLiteral("       H.ID_ENTIDADE_FUNCIONARIO, H.DATA_ABATE, H.DATA_ABERTURA_CAMARA DATA,"),
        QStringLiteral("       TO_CHAR(H.DATA_FECHAMENTO_CAMARA, 'DD/MM/YYYY HH24:MI:SS') DATA_FECHAMENTO_CAMARA,"),
        QStringLiteral("       TO_CHAR(H.DATA_ABERTURA_CAMARA, 'DD/MM/YYYY HH24:MI:SS') DATA_ABERTURA_CAMARA,"),
        QStringLiteral("       H.SEQUENCIA_FECHAMENTO, H.SEQUENCIA_ABERTURA, H.MATURACAO,"),
        QStringLiteral("       L.DESCRICAO DESCRICAO_LINHA, C.CODIGO_CAMARA, C.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("       EN.CODIGO_ENTIDADE, NVL(EN.NOME, ' ') NOME_ENTIDADE,"),
        QStringLiteral("       E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA,"),
        QStringLiteral("       'Serviço de Inspeção Federal - SIF ' || E.SIF SIF,"),
        QStringLiteral("       PP.OBSERVACAO_CHECAGEM_PH"),
        QStringLiteral("  FROM NORVA_PEC.HISTORICO_ABERTURA_CAMARA H, NORVA_PCP.LINHA_PRODUCAO L, NORVA_MAT.CAMARA C,"),
        QStringLiteral("       NORVA_VEN.ENTIDADE EN, NORVA_FIS.EMPRESA E, NORVA_PEC.PARAMETROS PP"),
        QStringLiteral(" WHERE h.Id_Historico_Abertura_Camara IN (SELECT numero FROM norva.clausula_in WHERE chave = 0)"),
        QStringLiteral("   AND L.ID_LINHA_PRODUCAO = H.ID_LINHA_PRODUCAO"),
        QStringLiteral("   AND C.ID_CAMARA = H.ID_CAMARA"),
        QStringLiteral("   AND EN.ID_ENTIDADE(+) = H.ID_ENTIDADE_FUNCIONARIO"),
        QStringLiteral("   AND E.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral("   AND PP.CODIGO_EMPRESA(+) = L.CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY DESCRICAO_CAMARA"),
    };
    return texto;
}

// Lists the report's halves, with :preenchido choosing the branch. At 1 the opening's items come
// with their pH and status; at 0 each slaughter record of the line, date and chamber comes twice,
// as A and B, with an empty pH and a dash, giving a form to fill in. Parameters of both branches
// must be bound either way.
const QStringList &RelatorioItem()
{
    // FILTRO2 sits inside the WHERE of each branch, so its replacement starts with AND and may use
    // only aliases present in both. FILTRO stands after the closed subquery, so what goes there
    // brings its own keyword and can name just the columns of x. TO_NUMBER(NULL) gives the blank
    // branch a numeric pH column, as UNION needs matching types.
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8010*/ x.* FROM ("),
        QStringLiteral("SELECT DISTINCT c.id_camara, c.codigo_camara, c.descricao descricao_camara,"),
        QStringLiteral("       to_char(l.sequencia,'00')||'-'||to_char(r.sequencia_abate,'0000')||'-'||DECODE(i.banda, 1, 'A', 'B') lote_seq_banda,"),
        QStringLiteral("       d.numero_dia, i.valor_ph, i.resultado_classificacao status,"),
        QStringLiteral("       to_char(l.sequencia,'00') lote,"),
        QStringLiteral("       to_char(r.sequencia_abate,'0000')||DECODE(i.banda, 1, 'A', 'B') sequencia_abate"),
        QStringLiteral("  FROM norva_pec.historico_abertura_camara_item i, norva_pec.historico_abertura_camara h,"),
        QStringLiteral("       norva_mat.camara c, norva_pec.registro_abate r, norva_pec.lote_abate l, norva_pec.dia d"),
        QStringLiteral(" WHERE :preenchido = 1"),
        QStringLiteral("   AND i.id_historico_abertura_camara = :Id_Historico_Abertura_Camara"),
        QStringLiteral("   AND h.id_historico_abertura_camara = i.id_historico_abertura_camara"),
        QStringLiteral("   AND c.id_camara = h.id_camara"),
        QStringLiteral("   AND r.id_registro_abate = i.id_registro_abate"),
        QStringLiteral("   AND l.id_lote_abate = r.id_lote_abate"),
        QStringLiteral("   AND d.id_dia(+) = r.id_dia"),
        QStringLiteral("   /*FILTRO2*/"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT DISTINCT c.id_camara, c.codigo_camara, c.descricao descricao_camara,"),
        QStringLiteral("       to_char(l.sequencia,'00')||'-'||to_char(r.sequencia_abate,'0000')||'-'||b.banda lote_seq_banda,"),
        QStringLiteral("       d.numero_dia, TO_NUMBER(NULL) valor_ph, '-' status,"),
        QStringLiteral("       to_char(l.sequencia,'00') lote,"),
        QStringLiteral("       to_char(r.sequencia_abate,'0000')||b.banda sequencia_abate"),
        QStringLiteral("  FROM norva_pec.registro_abate r, norva_pec.lote_abate l, norva_pec.dia d,"),
        QStringLiteral("       norva_mat.endereco_almoxarifado e, norva_mat.camara c,"),
        QStringLiteral("       (SELECT 'A' banda FROM dual UNION ALL SELECT 'B' banda FROM dual) b"),
        QStringLiteral(" WHERE :preenchido = 0"),
        QStringLiteral("   AND r.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND r.data_abate = :data_abate"),
        QStringLiteral("   AND e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"),
        QStringLiteral("   AND e.id_camara = :id_camara"),
        QStringLiteral("   AND c.id_camara = e.id_camara"),
        QStringLiteral("   AND l.id_lote_abate = r.id_lote_abate"),
        QStringLiteral("   AND d.id_dia(+) = r.id_dia"),
        QStringLiteral("   /*FILTRO2*/"),
        QStringLiteral(") x"),
        QStringLiteral("/*FILTRO*/"),
    };
    return texto;
}

namespace {

// The rows counted by the totals of one opening's chamber: its items (:preenchido 1) or both halves of
// every slaughter record addressed to it (0), and its sanitary slaughters (band 1, order 2). MATURACAO
// is the opening's for the items and 0 otherwise; STATUS_PH is the status with the pH standard of an
// opening without maturation applied ("PH" for a pH outside it).
QStringList linhasTotal()
{
    // With ph_maximo 5.8 and an extra 0.2 for no maturation, the limit is 6.0: a pH of 6.1 counts
    // as PH and 5.9 keeps its status. A null pH, or a company without parameters, makes the
    // comparison unknown and also keeps the status. The sanitary branch does not test :preenchido,
    // so it is counted in both modes and needs line, date and chamber bound even at 1.
    return {
        QStringLiteral("SELECT i.resultado_classificacao status, i.banda, h.maturacao, 1 ordem, d.numero_dia,"),
        QStringLiteral("       CASE WHEN h.maturacao = 0"),
        QStringLiteral("             AND (i.valor_ph < pcp.ph_minimo OR i.valor_ph > pcp.ph_maximo + NVL(pcp.ph_maximo_nao_maturado, 0))"),
        QStringLiteral("            THEN 'PH' ELSE i.resultado_classificacao END status_ph"),
        QStringLiteral("  FROM norva_pec.historico_abertura_camara_item i, norva_pec.historico_abertura_camara h,"),
        QStringLiteral("       norva_pcp.linha_producao lp, norva_pcp.parametros pcp, norva_pec.registro_abate r, norva_pec.dia d"),
        QStringLiteral(" WHERE :preenchido = 1"),
        QStringLiteral("   AND i.id_historico_abertura_camara = :Id_Historico_Abertura_Camara"),
        QStringLiteral("   AND h.id_historico_abertura_camara = i.id_historico_abertura_camara"),
        QStringLiteral("   AND lp.id_linha_producao = h.id_linha_producao"),
        QStringLiteral("   AND pcp.codigo_empresa(+) = lp.codigo_empresa"),
        QStringLiteral("   AND r.id_registro_abate = i.id_registro_abate"),
        QStringLiteral("   AND d.id_dia(+) = r.id_dia"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT r.resultado_classificacao status, b.banda, 0 maturacao, 1 ordem, d.numero_dia,"),
        QStringLiteral("       r.resultado_classificacao status_ph"),
        QStringLiteral("  FROM norva_pec.registro_abate r, norva_mat.endereco_almoxarifado e, norva_pec.dia d,"),
        QStringLiteral("       (SELECT 1 banda FROM dual UNION ALL SELECT 2 banda FROM dual) b"),
        QStringLiteral(" WHERE :preenchido = 0"),
        QStringLiteral("   AND r.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND r.data_abate = :data_abate"),
        QStringLiteral("   AND e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"),
        QStringLiteral("   AND e.id_camara = :id_camara"),
        QStringLiteral("   AND d.id_dia(+) = r.id_dia"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'AS' status, 1 banda, 0 maturacao, 2 ordem, s.numero_brinco numero_dia, 'AS' status_ph"),
        QStringLiteral("  FROM norva_pec.abate_sanitario s, norva_pec.lote_abate la, norva_mat.endereco_almoxarifado e"),
        QStringLiteral(" WHERE la.id_lote_abate = s.id_lote_abate"),
        QStringLiteral("   AND la.id_linha_producao = :id_linha_producao"),
        QStringLiteral("   AND la.data_abate = :data_abate"),
        QStringLiteral("   AND e.id_endereco_almoxarifado = s.id_endereco_almoxarifado"),
        QStringLiteral("   AND e.id_camara = :id_camara"),
    };
}

} // namespace

// Counts carcasses by classification result. Only band 1 rows are added up, so the two halves
// count as one carcass. The outer SUM with OVER () runs across the groups: 40 EX, 3 of another
// status and 1 AS give qtde_total 44 on each row. A status other than EX or AS, null included,
// falls under the rejected caption.
const QStringList &Total()
{
    // The shared rows are placed between a head that opens a parenthesis and a tail that closes
    // it. They supply the x.status, x.banda and x.ordem used outside.
    static const QStringList texto = QStringList{
        QStringLiteral("SELECT /*PRG# 8010*/ DECODE(x.status, 'AS', 'Abate Sanitário', x.status) status,"),
        QStringLiteral("       DECODE(x.status, 'EX', 'Número de Carcaças Aprovadas:', 'AS', 'Número de Carcaças Abate Sanitário:',"),
        QStringLiteral("              'Número de Carcaças Reprovadas:') situacao,"),
        QStringLiteral("       SUM(DECODE(x.banda, 1, 1, 0)) quantidade,"),
        QStringLiteral("       SUM(SUM(DECODE(x.banda, 1, 1, 0))) OVER () qtde_total,"),
        QStringLiteral("       TO_NUMBER(:preenchido) Preenchido, x.ordem"),
        QStringLiteral("  FROM ("),
    } + linhasTotal() + QStringList{
        QStringLiteral("       ) x"),
        QStringLiteral(" GROUP BY x.status, x.ordem"),
        QStringLiteral(" ORDER BY x.ordem, x.status"),
    };
    return texto;
}

// Counts by approved, rejected and sanitary instead of by status. With maturation, only EX is
// approved; without it, only PH is rejected, so an item classified otherwise but within the pH
// limits counts as approved. A group can mix statuses and shows the lowest in text order, for
// example EX over NE.
const QStringList &TotalChecagem()
{
    // The extra NE row keeps an approved line in the result even when no carcass qualifies. Its
    // band is null or 2, never 1, so it adds 0 to the quantity and to the total. The sort puts
    // approved before rejected by caption, and the sanitary line last through its order of 2.
    static const QStringList texto = QStringList{
        QStringLiteral("SELECT /*PRG# 8010*/ MIN(y.status) status, y.situacao,"),
        QStringLiteral("       SUM(DECODE(y.banda, 1, 1, 0)) quantidade,"),
        QStringLiteral("       SUM(SUM(DECODE(y.banda, 1, 1, 0))) OVER () qtde_total,"),
        QStringLiteral("       TO_NUMBER(:preenchido) Preenchido, y.ordem"),
        QStringLiteral("  FROM (SELECT x.status_ph status, x.banda, x.ordem,"),
        QStringLiteral("               CASE WHEN x.maturacao = 1"),
        QStringLiteral("                    THEN DECODE(x.status_ph, 'EX', 'Número de Carcaças Aprovadas:',"),
        QStringLiteral("                                'AS', 'Número de Carcaças Abate Sanitário:', 'Número de Carcaças Reprovadas:')"),
        QStringLiteral("                    ELSE DECODE(x.status_ph, 'PH', 'Número de Carcaças Reprovadas:',"),
        QStringLiteral("                                'AS', 'Número de Carcaças Abate Sanitário:', 'Número de Carcaças Aprovadas:')"),
        QStringLiteral("               END situacao"),
        QStringLiteral("          FROM ("),
    } + linhasTotal() + QStringList{
        QStringLiteral("               ) x"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT 'NE' status, DECODE(:preenchido, 1, TO_NUMBER(NULL), 2) banda, 1 ordem,"),
        QStringLiteral("               'Número de Carcaças Aprovadas:' situacao"),
        QStringLiteral("          FROM dual) y"),
        QStringLiteral(" GROUP BY y.situacao, y.ordem"),
        QStringLiteral(" ORDER BY y.ordem, y.situacao"),
    };
    return texto;
}

// Lists the lot numbers of the report, choosing records by :preenchido as RelatorioItem does.
// Records classified NE are left out, while NVL lets a null result through, which a plain <> would
// drop. The number is trimmed, so lot 3 is "03" here but " 03" in RelatorioItem's lote; comparing
// the two needs a trim. DISTINCT merges lots sharing a sequence.
const QStringList &Lotes()
{
    static const QStringList texto{
        QStringLiteral("SELECT /*PRG# 8010*/ DISTINCT trim(to_char(x.sequencia,'00')) lote"),
        QStringLiteral("  FROM norva_pec.lote_abate x, norva_pec.registro_abate r"),
        QStringLiteral(" WHERE x.id_lote_abate = r.id_lote_abate"),
        QStringLiteral("   AND NVL(r.resultado_classificacao, ' ') <> 'NE'"),
        QStringLiteral("   AND ((:preenchido = 1"),
        QStringLiteral("         AND r.id_registro_abate IN (SELECT i.id_registro_abate"),
        QStringLiteral("                                       FROM norva_pec.historico_abertura_camara_item i"),
        QStringLiteral("                                      WHERE i.id_historico_abertura_camara = :Id_Historico_Abertura_Camara))"),
        QStringLiteral("     OR (:preenchido = 0"),
        QStringLiteral("         AND r.id_linha_producao = :id_linha_producao"),
        QStringLiteral("         AND r.data_abate = :data_abate"),
        QStringLiteral("         AND r.id_endereco_almoxarifado IN (SELECT e.id_endereco_almoxarifado"),
        QStringLiteral("                                              FROM norva_mat.endereco_almoxarifado e"),
        QStringLiteral("                                             WHERE e.id_camara = :id_camara)))"),
        QStringLiteral(" ORDER BY lote"),
    };
    return texto;
}

} // namespace InstrucoesPH
