/*
 * Stages a weighing session ready to be timed: a seeded database, the opening list shown over it,
 * and the detail of its current opening with the weighing button already clicked. The constructor
 * works in a fixed order, because each screen reads what the step before it left on the server.
 * After that a half is put on the scale with one call and a whole band is cleared with another.
 * Two connections are at work: the screens use their own, while set-up, resets and checks go
 * through superuser access, so a reset changes the server without reloading the rows the detail
 * already holds.
 */
#pragma once

// A chamber of 2,000 half carcasses that weighs at chamber opening, with the pH entry detail open on
// it, for the confirm and second-copy benchmarks and the stress program. Needs the private cluster of
// scripts/test (NORVA_PG* variables). The station has a scale item that opens no port: the weights
// are handed to the confirm rules directly.
#include "bench/Bancada.h"
#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Sound.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace bancadapesagem {

// The plant's SQL spells this number out again in its series and in the quarters' modulo, so a
// change here has to be made there too, along with the 20 lots of 50 carcasses each.
constexpr int kCarcacas = 1000;  // two halves each, all in chamber A

// Rows are inserted parents first, since later ones refer to earlier ids. Carcass figures derive
// from g: for g = 51 the lot is (51 - 1) / 50 + 1 = 2 in integer division, the weights are 120 +
// 21 = 141 and 142, and the badge is 0051. The closing ANALYZE gives the planner statistics that
// include the 150,000 old quarters.
inline const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
    (1, 101, 'MEIA CARCACA'), (2, 10201, 'TRASEIRO'), (3, 10202, 'PONTA DE AGULHA'), (4, 10203, 'DIANTEIRO');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf, sequencial_produto_traseiro,
    sequencial_produto_ponta_agulha, sequencial_produto_dianteiro) VALUES (1, 0, 2, 3, 4);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_desclassificacao_banda, digita_ph_coletor, tara_pesagem_carcaca)
    VALUES (1, 1, 0, 2.5);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie, sequencial_produto)
    VALUES (1, 1, 'BOI', 1, 1);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo,
    limite_ph, resultado_classificacao, id_destino_desclassificacao) VALUES
    (1, 1, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, 'NR', NULL),
    (2, 1, 'UE', 'UNIAO EUROPEIA', 1, 5.40, 5.99, 'EX', 1);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao)
    VALUES (1, 101, 'CAMARA A', 1, 10, 0);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco)
    VALUES (11, 1, 1, 'A-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)
    VALUES (1, 1, 'ABATE', 'M'), (3, 1, 'TENDAL', 'T');
INSERT INTO norva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES ('%1', 3);
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao)
    VALUES (10, 1, 3, 'T', CURRENT_DATE);
INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio) VALUES (10, 'A', CURRENT_DATE);
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    SELECT g, 1, 1, CURRENT_DATE, g FROM generate_series(1, 20) g;
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia)
    SELECT g, 1, (g - 1) / 50 + 1, (512000000 + g)::text FROM generate_series(1, 1000) g;
INSERT INTO norva_pec.carcaca_pesagem (id_carcaca_pesagem, codigo_empresa, data_abate, peso1, peso2)
    SELECT g, 1, CURRENT_DATE, 120 + g % 30, 121 + g % 30 FROM generate_series(1, 1000) g;
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, id_especie, id_carcaca_pesagem, cracha, resultado_classificacao, id_destino_abate,
    id_endereco_almoxarifado)
    SELECT g, 1, 1, CURRENT_DATE, (g - 1) / 50 + 1, g, g, 1, g, lpad(g::text, 4, '0'), 'EX', 2, 11
      FROM generate_series(1, 1000) g;
UPDATE norva.config_norva SET gerar_estoque_abate = 'A', utiliza_peso_abate_quarteio = 0;
INSERT INTO norva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso) VALUES (1, 'TRILHO', 'G', 0);
INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta_leitor, tipo_leitor,
    utiliza_leitor_ph, terminal_sem_porta_serial, caracter_estab, inicio_string, fim_string, numero_decimais,
    posicoes_estab, posicoes_peso, quantidade_verificacao_peso, sleep, tamanho_string, utiliza_estabilizacao_balanca)
    VALUES (1, 1, 'ESTACAOPESO01', '', 'D', 0, 1, 'S', 2, 3, 3, 2, 3, 3, 0, 7, 1);
INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
    comunicacao) VALUES (1, 1, 1, 1, 'N');
-- A server that has run for a while: a month of earlier chambers' quarters, reversed and kept.
INSERT INTO norva_pcp.quarteio (id_registro_abate, banda, peca, peso_liquido, data_criacao, data_estorno, usuario_estorno)
    SELECT g % 1000 + 1, g % 2 + 1, g % 3 + 1, 40, CURRENT_DATE - 30, CURRENT_DATE - 30, 'HISTORICO'
      FROM generate_series(1, 150000) g;
ANALYZE;
)SQL";

struct Bancada : bancada::Ambiente
{
    // `acrescimo`: statements of a bench of its own, run on the plant before the screens open.
    explicit Bancada(const QString &acrescimo = QString())
        : Ambiente([&acrescimo](testsupport::TestDatabase &s) {
              // Must equal the plant's parametro_balanca.estacao, and is set here because this
              // function runs before the data module is made.
              qputenv("ClientName", "ESTACAOPESO01");
              s.execSuper(QString::fromUtf8(kPlanta).arg(testsupport::ClusterSettings::get().appUser));
              // Coming after the plant, these statements can refer to its ids or change its
              // parameters; they are sent as written, with no %1 filled in.
              if (!acrescimo.isEmpty())
                  s.execSuper(acrescimo);
          })
    {
        super.reset(server.connectAsSuperuser());
        lista = bancada::listaMostrada();
        // The plant assigns no such id itself, so it is taken from the row the list stands on.
        abertura = lista->MainTable.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asInteger();
        // The items have to exist before the detail is opened on them.
        execSuper(qPrintable(QStringLiteral("SELECT pkg_historico_abertura_camara.gera_hist_abertura_camara_item(%1)").arg(abertura)));
        // This also leaves the list's MainTable in edit, which the destructor has to end.
        detalhe = bancada::detalheAberto(*lista, dialogos);
        detalhe->btnAbrirPesagem->click();
    }
    ~Bancada()
    {
        // The detail goes first because it was built with the addresses of the list's queries.
        // Default member destruction would keep that order, but would leave no place for the two
        // steps between.
        detalhe.reset();
        // detalheAberto stored a raw pointer here, which would otherwise outlive the form.
        F_DigitacaoPHDetalhe = nullptr;
        lista->MainTable.cancel();
        lista.reset();
    }
    // Several statements in one string run as a single implicit transaction, committed together or
    // not at all. The result is freed unread, so the effect has to be checked with scalar.
    void execSuper(const char *sql) { PQclear(PQexec(super.get(), sql)); }
    QString scalar(const QString &sql) const { return server.scalarSuper(sql); }

    // Every half of a band unweighed again on the server, its quarters, lots and evidence gone.
    void esvaziaBanda(int banda)
    {
        // Sent as one string, so a failure halfway also rolls back the disabling of the trigger.
        // The IS NOT NULL condition spares the plant's old quarters, inserted without an item id,
        // and the table keeps its bulk from one reset to the next.
        execSuper(qPrintable(QStringLiteral(
            "UPDATE norva_pec.historico_abertura_camara_item SET peso_liquido = NULL, peso_bruto = NULL, tara = NULL"
            " WHERE banda = %1;"
            // The evidence refuses every change; the bench's owner lifts that for its own reset alone.
            " ALTER TABLE norva_pec.evidencia_pesagem_carcaca DISABLE TRIGGER tg_evidencia_pesagem_permanente;"
            " DELETE FROM norva_pec.evidencia_pesagem_carcaca WHERE banda = %1;"
            " ALTER TABLE norva_pec.evidencia_pesagem_carcaca ENABLE ALWAYS TRIGGER tg_evidencia_pesagem_permanente;"
            " DELETE FROM norva_pcp.quarteio WHERE banda = %1 AND id_hist_abertura_camara_item IS NOT NULL;"
            " DELETE FROM norva_pcp.lote_entrada WHERE banda = %1").arg(banda)));
    }

    // The half on its row, read and hanging on the scale with `peso` net, ready for the confirm.
    bool prepara(int registro, int banda, double peso)
    {
        TF_DigitacaoPHDetalhe &d = *detalhe;
        // A half missing from the detail's rows returns false before the weighing rules are
        // touched.
        if (!d.Q_Historico_Abertura_Camara_Item.locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"),
                                                        {core::Variant(registro), core::Variant(banda)}))
            return false;
        // Clears the error flag so that an earlier confirm does not carry over into this one.
        d.regrasPesagem.setV_erro(false);
        // The label handed over is the item's own id, not the carcass and band used to find the
        // row.
        d.regrasPesagem.EtiquetaLocalizada(d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).asString());
        d.regrasPesagem.setPeso_Gravar(peso);
        return true;
    }

    std::unique_ptr<PGconn, testsupport::PgConnCloser> super;
    std::unique_ptr<TF_DigitacaoPH> lista;
    std::unique_ptr<TF_DigitacaoPHDetalhe> detalhe;
    int abertura = 0;
};

} // namespace bancadapesagem
