// The rights of the application role and of the logins, object by object: what the system's statements
// need and nothing more, so that a station's credentials cannot rewrite what the enterprise system keeps
// nor what must only be appended.

#include "PgSession.h"

#include <QSet>

#include <gtest/gtest.h>

using servertest::Outcome;
using servertest::Param;
using servertest::PgSession;
using testsupport::ClusterSettings;
using testsupport::TestDatabase;

namespace {

// One object and the rights of a grantee on it. Rights are "SELECT", "DELETE", ... for the whole
// object, "INSERT(a, b)" for some of its columns; a right that must be absent is absent on every column.
struct Direito
{
    const char *objeto;  // a table or sequence, "schema x" or "function f(args)"
    const char *tem;     // exactly what the grantee holds
    const char *naoTem;  // what it must never hold, whatever the line above says
};

// The application role.
const Direito kPapel[] = {
    // Schemas: the system's, the packages', the compatibility helpers and Oracle's functions; none of
    // orafce's packages, nor the password check's.
    {"schema norva", "USAGE", "CREATE"},
    {"schema norva_pec", "USAGE", "CREATE"},
    {"schema pkg_quarteio", "USAGE", "CREATE"},
    {"schema compat", "USAGE", "CREATE"},
    {"schema oracle", "USAGE", "CREATE"},
    {"schema public", "USAGE", "CREATE"},
    {"schema norva_seguranca", "", "USAGE"},
    {"schema dbms_alert", "", "USAGE"},
    {"schema dbms_pipe", "", "USAGE"},
    {"schema utl_file", "", "USAGE"},
    {"function dbms_alert.signal(text, text)", "", "EXECUTE"},
    {"function utl_file.fopen(text, text, text)", "", "EXECUTE"},
    {"function norva.ficha_sessao()", "EXECUTE", ""},
    {"function pkg_layout_exp.setar_data_utilizacao(numeric)", "EXECUTE", ""},
    {"function pkg_parametro_balanca_item.setar_porta_serial_balanca(numeric, text)", "EXECUTE", ""},

    // The session's own rows.
    {"norva.norva_session", "SELECT, INSERT(name, c_value, n_value), DELETE", "UPDATE, INSERT(id_sessao)"},
    {"norva.clausula_in", "SELECT, INSERT(chave, numero, data, caracter), DELETE", "UPDATE, INSERT(id_sessao)"},
    {"norva_fis.inconsistencia_pendente",
     "SELECT, INSERT(codigo_empresa, data, chave, especie, documento, descricao_erro), DELETE", "UPDATE"},
    {"norva_fis.inconsistencia_contabilizacao",
     "SELECT, INSERT(codigo_empresa, data, chave, especie, documento, descricao_erro), DELETE", "UPDATE"},

    // Kept by the enterprise system's own screens: read only.
    {"norva.config_norva", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva.usuario_direito", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva.usuario_empresa", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_rh.funcionario", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_ven.layout_exp", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_ven.layout_exp_registro", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_ven.layout_exp_campo", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_pcp.parametro_balanca", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_pcp.parametro_balanca_item", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_pcp.balanca", "SELECT", "INSERT, UPDATE, DELETE, TRUNCATE"},
    {"norva_fis.empresa", "SELECT", "UPDATE"},
    {"norva_mat.almoxarifado", "SELECT", "UPDATE"},
    {"norva_mat.camara", "SELECT", "UPDATE"},
    {"norva_mat.endereco_almoxarifado", "SELECT", "UPDATE"},
    {"norva_mat.material", "SELECT", "UPDATE"},
    {"norva_mat.parametro_materiais", "SELECT", "UPDATE"},
    {"norva_pcp.familia", "SELECT", "UPDATE"},
    {"norva_pcp.familia_composicao_produto", "SELECT", "UPDATE"},
    {"norva_pcp.familia_materia_prima", "SELECT", "UPDATE"},
    {"norva_pcp.grupo", "SELECT", "UPDATE"},
    {"norva_pcp.grupo_materia_prima", "SELECT", "UPDATE"},
    {"norva_pcp.historico_horas_tabela_pcp", "SELECT", "UPDATE"},
    {"norva_pcp.item_tabela_pcp", "SELECT", "UPDATE"},
    {"norva_pcp.linha_producao", "SELECT", "UPDATE"},
    {"norva_pcp.ordem_producao", "SELECT", "UPDATE"},
    {"norva_pcp.parametro_lote", "SELECT", "UPDATE"},
    {"norva_pcp.parametro_numero_etiqueta", "SELECT", "UPDATE"},
    {"norva_pcp.parametros", "SELECT", "UPDATE"},
    {"norva_pcp.parametros_produto_retorno", "SELECT", "UPDATE"},
    {"norva_pcp.prateleira", "SELECT", "UPDATE"},
    {"norva_pcp.recepcao_item_rastreado", "SELECT", "UPDATE"},
    {"norva_pcp.tabela_pcp", "SELECT", "UPDATE"},
    {"norva_pcp.usuario_linha_producao", "SELECT", "INSERT, UPDATE, DELETE"},
    {"norva_pec.abate_sanitario", "SELECT", "UPDATE"},
    {"norva_pec.carcaca_pesagem", "SELECT", "UPDATE"},
    {"norva_pec.carcaca_pesagem_conferencia", "SELECT", "UPDATE"},
    {"norva_pec.destino_abate", "SELECT", "UPDATE"},
    {"norva_pec.dia", "SELECT", "UPDATE"},
    {"norva_pec.entrada_desossa_retorno", "SELECT", "UPDATE"},
    {"norva_pec.especie_gado", "SELECT", "UPDATE"},
    {"norva_pec.lote_abate", "SELECT", "UPDATE"},
    {"norva_pec.motivo_desclassificacao", "SELECT", "UPDATE"},
    {"norva_pec.ordem_compra_gado", "SELECT", "UPDATE"},
    {"norva_pec.parametros", "SELECT", "UPDATE"},
    {"norva_pec.pesagem_desossa", "SELECT", "UPDATE"},
    {"norva_pec.tara_grupo_especie", "SELECT", "UPDATE"},
    {"norva_ven.entidade", "SELECT", "UPDATE"},
    {"norva_ven.ordem_venda", "SELECT", "UPDATE"},
    {"norva_ven.produto", "SELECT", "UPDATE"},
    {"norva_ven.produto_pcp", "SELECT", "UPDATE"},
    {"norva_ven.recepcao_produto", "SELECT", "UPDATE"},
    // Never read by any statement of the system.
    {"norva_pec.grupo_especie", "", "SELECT"},
    {"norva_pcp.motivo_segunda_via", "", "SELECT"},
    {"norva_seguranca.senha_papel", "", "SELECT"},

    // What the screens, the label engine and the packages write.
    {"norva_pec.historico_abertura_camara",
     "SELECT, INSERT(id_linha_producao, id_camara, data_abate, maturacao),"
     " UPDATE(id_linha_producao, id_camara, id_entidade_funcionario, data_abate, data_fechamento_camara,"
     " data_abertura_camara, sequencia_fechamento, sequencia_abertura, maturacao, data_inicio_coleta,"
     " data_fim_coleta, data_liberacao, usuario_liberacao, liberada)",
     "DELETE, TRUNCATE"},
    {"norva_pec.historico_abertura_camara_item",
     "SELECT, INSERT(id_historico_abertura_camara, id_registro_abate, banda, resultado_classificacao,"
     " desclassificado_ph, id_destino_abate),"
     " UPDATE(valor_ph, resultado_classificacao, desclassificado_ph, id_destino_abate, peso_bruto, tara,"
     " peso_liquido, data_pesagem, id_tabela_pcp_tendal, usuario_pesagem, tipo_pesagem, nome_terminal,"
     " quebra_manual, usuario_baixa, data_baixa, justificativa, conferir_pesagem, versao)",
     "DELETE, TRUNCATE, UPDATE(id_registro_abate, banda, id_historico_abertura_camara)"},
    {"norva_pec.historico_anomalia",
     "SELECT, INSERT(id_historico_anomalia, id_registro_abate, motivo_desclassificacao, resultado_classificacao,"
     " ponto_controle, banda, manual), DELETE",
     "UPDATE, INSERT(usuario_criacao, data_criacao)"},
    {"norva_pec.evidencia_pesagem_carcaca",
     "SELECT, INSERT(id_evidencia_pesagem_carcaca, id_hist_abertura_camara_item, id_quarteio, id_registro_abate,"
     " banda, id_parametro_balanca_item, nome_terminal, peso_bruto, tara, peso_liquido, usuario_pesagem,"
     " data_pesagem, data_hora_terminal, leituras_balanca)",
     "UPDATE, DELETE, TRUNCATE, TRIGGER, REFERENCES"},
    {"norva_pec.registro_abate", "SELECT, UPDATE(imprimiu, segunda_via, usuario_segunda_via)",
     "INSERT, DELETE, UPDATE(resultado_classificacao, id_destino_abate, procedencia_final)"},
    {"norva_pcp.lote_entrada",
     "SELECT, INSERT(id_lote_entrada, codigo_empresa, numero_lote, numero_caixa, data_producao, sequencial_produto,"
     " peso, peso_bruto, peso_liquido, tara_total, quantidade, origem, id_registro_abate, banda, peca,"
     " tipo_movimento, especie_movimento, id_parametro_lote, data_validade, tipo_embalagem, reimpressao, producao,"
     " reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp, data_impressa,"
     " data_abate, id_lote_anterior, data_congelamento, sexo, codigo_sif, id_local_producao, id_linha_producao,"
     " id_ordem_venda, sequencial_pedido, id_pallet, nome_terminal, peso_padrao_real, id_processo,"
     " agruparprocesso, utiliza_processo_producao, qtde_vara, id_recipiente_industrial, tara_total_vara,"
     " peso_recipiente, id_recepcao_origem, id_rastreio_origem),"
     " UPDATE(cancelado, data_cancelamento, reprocessamento, segunda_via), DELETE",
     "TRUNCATE, UPDATE(expedido, peso_liquido, usuario_criacao)"},
    {"norva_pcp.quarteio",
     "SELECT, INSERT(id_registro_abate, banda, peca, origem, id_hist_abertura_camara_item, id_lote_entrada,"
     " sequencial_produto, id_tabela_pcp, peso_bruto, tara, peso_liquido), UPDATE(data_estorno, usuario_estorno)",
     "DELETE, TRUNCATE, UPDATE(peso_liquido)"},
    {"norva_pcp.conta_corrente_lote",
     "SELECT, INSERT(id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal, id_requisicao, id_item_requisicao,"
     " id_ordem_producao, sequencial_produto, codigo_almoxarifado, numero_caixa, data_movimento, peso,"
     " id_lote_entrada_origem, tipo_movimento, especie_movimento, observacao, entrada_saida, atualiza_estoque,"
     " saldo_peso), DELETE",
     "UPDATE, TRUNCATE"},
    {"norva_pcp.lote_entrada_lote_abate",
     "SELECT, INSERT(id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate, quantidade_peca),"
     " UPDATE(quantidade_peca)",
     "DELETE"},
    {"norva_pcp.item_prateleira", "SELECT, UPDATE(id_lote_entrada)", "INSERT, DELETE"},
    {"norva_pcp.etiqueta_interna", "SELECT, UPDATE(id_lote_entrada)", "INSERT, DELETE"},
    {"norva_pcp.lote_entrada_excluido",
     "INSERT(id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, peso, data_producao,"
     " id_linha_producao, nome_terminal, cancelamento_impressao, motivo)",
     "SELECT, UPDATE, DELETE, INSERT(usuario_exclusao, data_exclusao)"},
    {"norva_pcp.segunda_via", "INSERT(id_lote_entrada, id_motivo_segunda_via, estacao)",
     "SELECT, UPDATE, DELETE, INSERT(usuario, data)"},
    {"norva_pcp.producao_automatica",
     "INSERT(id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,"
     " data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica)",
     "SELECT, UPDATE, DELETE"},

    // Sequences drawn from by name or by a column's default; none is set.
    {"norva_pec.sq_historico_abertura_camara", "USAGE", "UPDATE"},
    {"norva_pec.sq_hist_abertura_camara_item", "USAGE", "UPDATE"},
    {"norva_pec.sq_historico_anomalia", "USAGE", "UPDATE"},
    {"norva_pec.sq_evidencia_pesagem_carcaca", "USAGE", "UPDATE"},
    {"norva_pcp.sq_lote_entrada", "USAGE", "UPDATE"},
    {"norva_pcp.sq_quarteio", "USAGE", "UPDATE"},
    {"norva_pcp.sq_numero_caixa", "USAGE", "UPDATE"},
    {"norva_pcp.sq_conta_corrente_lote", "USAGE", "UPDATE"},
    {"norva_pcp.sq_lote_entrada_lote_abate", "USAGE", "UPDATE"},
    {"norva_pcp.sq_lote_entrada_excluido", "USAGE", "UPDATE"},
    {"norva_pcp.sq_segunda_via", "USAGE", "UPDATE"},
    {"norva_pcp.sq_producao_automatica", "USAGE", "UPDATE"},
};

// The application login before it enables the role: the host's session rows and the error wording.
const Direito kLogin[] = {
    {"schema norva", "USAGE", "CREATE"},
    {"schema pkg_erro", "USAGE", "CREATE"},
    {"schema norva_pec", "", "USAGE"},
    {"schema dbms_alert", "", "USAGE"},
    {"norva.norva_session", "SELECT, INSERT(name, c_value, n_value), DELETE", "UPDATE, INSERT(id_sessao)"},
    {"function norva.ficha_sessao()", "", "EXECUTE"},
    {"function pkg_layout_exp.setar_data_utilizacao(numeric)", "", "EXECUTE"},
};

// "SELECT, INSERT(a, b)" as {"SELECT", "INSERT(a)", "INSERT(b)"}.
QSet<QString> direitos(const QString &texto)
{
    QSet<QString> out;
    QString resto = texto.simplified();
    while (!resto.isEmpty()) {
        const int virgula = resto.indexOf(u',');
        const int parentese = resto.indexOf(u'(');
        if (parentese >= 0 && (virgula < 0 || parentese < virgula)) {
            const int fim = resto.indexOf(u')', parentese);
            const QString direito = resto.left(parentese).trimmed();
            for (const QString &coluna : resto.mid(parentese + 1, fim - parentese - 1).split(u','))
                out << direito + u'(' + coluna.trimmed() + u')';
            resto = resto.mid(fim + 1).trimmed();
            if (resto.startsWith(u','))
                resto = resto.mid(1).trimmed();
        } else {
            out << (virgula < 0 ? resto : resto.left(virgula)).trimmed();
            resto = virgula < 0 ? QString() : resto.mid(virgula + 1).trimmed();
        }
    }
    out.remove(QString());
    return out;
}

// What the grantee holds on the object, in the form above, read from the server's own privilege checks.
QSet<QString> detidos(const PgSession &super, const QString &grantee, const QString &objeto)
{
    Outcome o;
    if (objeto.startsWith(QLatin1String("schema "))) {
        o = super.run(QStringLiteral("SELECT p FROM unnest(ARRAY['USAGE', 'CREATE']) p"
                                     " WHERE has_schema_privilege($1, $2, p)"),
                      {Param::text(grantee), Param::text(objeto.mid(7))});
    } else if (objeto.startsWith(QLatin1String("function "))) {
        o = super.run(QStringLiteral("SELECT 'EXECUTE' WHERE has_function_privilege($1, $2::regprocedure, 'EXECUTE')"),
                      {Param::text(grantee), Param::text(objeto.mid(9))});
    } else {
        o = super.run(QStringLiteral("WITH c AS (SELECT oid, relkind FROM pg_class WHERE oid = $2::regclass) "
                                     "SELECT p FROM c, unnest(CASE WHEN c.relkind = 'S' THEN ARRAY['USAGE', 'SELECT', 'UPDATE']"
                                     "  ELSE ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER'] END) p"
                                     " WHERE CASE WHEN c.relkind = 'S' THEN has_sequence_privilege($1, c.oid, p)"
                                     "            ELSE has_table_privilege($1, c.oid, p) END"
                                     " UNION ALL "
                                     "SELECT p || '(' || a.attname || ')'"
                                     "  FROM c, unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'REFERENCES']) p, pg_attribute a"
                                     " WHERE c.relkind <> 'S' AND a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
                                     "   AND NOT has_table_privilege($1, c.oid, p)"
                                     "   AND has_column_privilege($1, c.oid, a.attnum, p)"),
                      {Param::text(grantee), Param::text(objeto)});
    }
    if (!o.ok)
        throw std::runtime_error((objeto + QStringLiteral(": ") + o.error).toStdString());
    QSet<QString> out;
    for (size_t i = 0; i < o.rows.size(); ++i)
        out << o.value(int(i));
    return out;
}

QString lista(QSet<QString> s)
{
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(QStringLiteral(", "));
}

// Whether the rights held include the forbidden one: a right forbidden without columns is forbidden on
// every column too.
QSet<QString> proibidosDetidos(const QSet<QString> &detidos, const QSet<QString> &proibidos)
{
    QSet<QString> out;
    for (const QString &d : detidos)
        for (const QString &p : proibidos)
            if (d == p || (!p.contains(u'(') && d.startsWith(p + u'(')))
                out << d;
    return out;
}

void confere(const PgSession &super, const QString &grantee, const Direito *tabela, size_t linhas)
{
    QSet<QString> nomeados;
    for (size_t i = 0; i < linhas; ++i) {
        const Direito &d = tabela[i];
        SCOPED_TRACE(d.objeto);
        const QString objeto = QString::fromLatin1(d.objeto);
        nomeados << objeto;
        const QSet<QString> detido = detidos(super, grantee, objeto);
        const QSet<QString> esperado = direitos(QString::fromLatin1(d.tem));
        EXPECT_EQ(lista(esperado - detido), QString()) << "missing";
        EXPECT_EQ(lista(detido - esperado), QString()) << "more than the statements need";
        EXPECT_EQ(lista(proibidosDetidos(detido, direitos(QString::fromLatin1(d.naoTem)))), QString()) << "forbidden";
    }
    // Every other table and sequence of the system's schemas is out of the grantee's reach.
    const Outcome resto = super.run(QStringLiteral("SELECT n.nspname || '.' || c.relname FROM pg_class c"
                                                   "  JOIN pg_namespace n ON n.oid = c.relnamespace"
                                                   " WHERE c.relkind IN ('r', 'p', 'v', 'm', 'S')"
                                                   "   AND (n.nspname LIKE 'norva%' OR n.nspname LIKE 'pkg\\_%'"
                                                   "        OR n.nspname = 'compat')"
                                                   " ORDER BY 1"));
    ASSERT_TRUE(resto.ok) << resto.error.toStdString();
    for (size_t i = 0; i < resto.rows.size(); ++i) {
        const QString objeto = resto.value(int(i));
        if (!nomeados.contains(objeto)) {
            EXPECT_EQ(lista(detidos(super, grantee, objeto)), QString()) << objeto.toStdString();
        }
    }
}

} // namespace

TEST(ServerRights, TheRoleHoldsWhatTheSystemsStatementsNeedAndNoMore)
{
    TestDatabase db;
    confere(PgSession::super(db), QStringLiteral("norva_user"), kPapel, std::size(kPapel));
}

TEST(ServerRights, TheLoginsHoldTheHostsSessionRowsAlone)
{
    TestDatabase db;
    PgSession super = PgSession::super(db);
    {
        SCOPED_TRACE("application login");
        confere(super, ClusterSettings::get().appUser, kLogin, std::size(kLogin));
    }
    {
        SCOPED_TRACE("a database user");
        confere(super, QStringLiteral("INSPETOR"), nullptr, 0);
    }
}

// What anyone holding a station's credentials could send, and the server refuses.
TEST(ServerRights, AStationsCredentialsCannotRewriteWhatTheEnterpriseKeeps)
{
    TestDatabase db;
    PgSession s = PgSession::withRole(db);
    const char *const statements[] = {
        "UPDATE norva_rh.funcionario SET permite_baixa_carcaca_manual = 1, permite_impressao_2_via = 1",
        "INSERT INTO norva_rh.funcionario (id_entidade, username, permite_impressao_2_via) VALUES (1, 'X', 1)",
        "UPDATE norva_ven.layout_exp SET sql = 'SELECT 1 FROM dual'",
        "UPDATE norva_ven.layout_exp SET layout_etiqueta = '^XA^XZ'",
        "DELETE FROM norva_ven.layout_exp_campo",
        "UPDATE norva_pcp.parametro_balanca SET porta_leitor = '/dev/null'",
        "UPDATE norva_pcp.parametro_balanca_item SET porta = '/dev/null'",
        "UPDATE norva.config_norva SET guarda_evidencia_pesagem = 0",
        "INSERT INTO norva.usuario_direito (usuario) VALUES ('X')",
        "UPDATE norva_pec.evidencia_pesagem_carcaca SET peso_liquido = 0",
        "DELETE FROM norva_pec.evidencia_pesagem_carcaca",
        "TRUNCATE norva_pec.evidencia_pesagem_carcaca",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        const Outcome o = s.run(QString::fromLatin1(sql));
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.error.contains(QStringLiteral("permission denied"))) << o.error.toStdString();
    }
}

// The evidence of a confirmed weighing: the station adds it and the reversal reads it; nobody changes
// or removes it, not even the table's owner, in a replica session either.
TEST(ServerRights, TheScaleEvidenceIsAddedAndReadAndNeverChangedEvenByItsOwner)
{
    TestDatabase db;
    db.execSuper(QStringLiteral(R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (1, 1, 'ABATE', 'M');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa) VALUES (1, 101, 'CAMARA A', 1);
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    VALUES (1, 1, 1, '2024-05-14', 1);
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate) VALUES (1, 1, 1, '2024-05-14', 1, 1);
INSERT INTO norva_pec.historico_abertura_camara (id_historico_abertura_camara, id_linha_producao, id_camara, data_abate)
    VALUES (1, 1, 1, '2024-05-14');
INSERT INTO norva_pec.historico_abertura_camara_item (id_hist_abertura_camara_item, id_historico_abertura_camara,
    id_registro_abate, banda) VALUES (1, 1, 1, 1);
)SQL"));
    PgSession station = PgSession::withRole(db);
    station.exec(QStringLiteral(
        "INSERT INTO norva_pec.evidencia_pesagem_carcaca (id_evidencia_pesagem_carcaca, id_hist_abertura_camara_item,"
        " id_quarteio, id_registro_abate, banda, id_parametro_balanca_item, nome_terminal, peso_bruto, tara, peso_liquido,"
        " usuario_pesagem, data_pesagem, data_hora_terminal, leituras_balanca)"
        " SELECT nextval('norva_pec.sq_evidencia_pesagem_carcaca'), 1, NULL, 1, 1, NULL, 'BALANCA01', 130.5, 2.35, 128.15,"
        " trim(session_user), localtimestamp(0), localtimestamp(3), '[]'"));
    EXPECT_EQ(station.scalar(QStringLiteral("SELECT peso_liquido FROM norva_pec.evidencia_pesagem_carcaca")),
              QStringLiteral("128.150"));

    PgSession owner = PgSession::super(db);
    for (const char *replica : {"origin", "replica"}) {
        owner.exec(QStringLiteral("SET session_replication_role = %1").arg(QLatin1String(replica)));
        for (const char *sql : {"UPDATE norva_pec.evidencia_pesagem_carcaca SET peso_liquido = 0",
                                "DELETE FROM norva_pec.evidencia_pesagem_carcaca WHERE id_registro_abate = 1",
                                "DELETE FROM norva_pec.evidencia_pesagem_carcaca WHERE false",
                                "TRUNCATE norva_pec.evidencia_pesagem_carcaca"}) {
            SCOPED_TRACE(std::string(replica) + ": " + sql);
            const Outcome o = owner.run(QString::fromLatin1(sql));
            EXPECT_FALSE(o.ok);
            EXPECT_TRUE(o.error.contains(QStringLiteral("A evidência da pesagem não pode ser alterada nem excluída.")))
                << o.error.toStdString();
        }
    }
    EXPECT_EQ(db.scalarSuper(QStringLiteral("SELECT count(*) || ' ' || min(peso_liquido) FROM norva_pec.evidencia_pesagem_carcaca")),
              QStringLiteral("1 128.150"));
}
