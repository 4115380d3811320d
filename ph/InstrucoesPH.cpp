#include "InstrucoesPH.h"

namespace InstrucoesPH {

const QStringList &LinhasProducao()
{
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

QStringList Itens()
{
    const QString selecao[2] = {QStringLiteral("cp.peso1"), QStringLiteral("cp.peso2")};
    const QString procedencia[2] = {QStringLiteral("r.procedencia_final"),
                                    QStringLiteral("nvl(r.procedencia_final_b, r.procedencia_final)")};
    QStringList sql;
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
        if (banda == 1)
            sql << QStringLiteral("UNION ALL");
    }
    sql << QStringLiteral(" ORDER BY lote_seq_banda, status");
    return sql;
}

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
    };
    return texto;
}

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

const QStringList &ConferirOutraBanda()
{
    static const QStringList texto{
        QStringLiteral("update  norva_pec.historico_abertura_camara_item set CONFERIR_PESAGEM = :CONFERIR_PESAGEM "),
        QStringLiteral(" WHERE id_registro_abate = :id_registro_abate                                          "),
        QStringLiteral("   AND banda <> :banda                                                                 "),
    };
    return texto;
}

} // namespace InstrucoesPH
