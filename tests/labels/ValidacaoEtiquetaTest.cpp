/*
 * Runs ValidaEtiqueta against a seeded database and checks its verdict, the messages it shows and
 * the order item status it leaves behind. Both tests are tables of cases: each case takes a label
 * that passes, changes the fields under test and compares the messages in full. The callback
 * handed to the validation collects each text with its font size, so nothing has to be displayed.
 * Seeded rows and label figures are matched to each other, so changing a quantity, id or date in
 * one place shifts expected results in several cases. The second test puts item 100 back to 'A'
 * before each case, because the validation itself may conclude it.
 */
#include "labels/ValidacaoEtiqueta.h"

#include "platform/core/Format.h"
#include "session/NomesSistema.h"
#include "tests/support/ServerSession.h"

#include <gtest/gtest.h>

#include <QDate>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Messages read as text when a case fails.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

using Mensagem = std::pair<QString, int>;  // text and font size

// A deboning line (1) and a rail line (2) of company 1. Order 10 is started and its item 100 makes
// product 5001 (kg, group 1, whose family has raw material 900: product 5003); item 101 is paused,
// item 102 had production entered by hand. Order 11 was never started. Order 12 (started) has three
// deboning weighings of raw material 5003, 25 kg of them already returned, and 4 pieces of 5001
// made: with 2 pieces per head its item 120 has 2 pieces left. Traced receipt item 1 (5001, kg) and 2
// (5002, units) each received 100 kg of which 90 kg were produced. Order 13 of the slaughter line
// (3) counts today's carcasses (one 'EX', one 'NR', one 'XX'): item 130, made to a sales order for a
// destination traced by model 'N', counts the 'EX' and 'NR' ones; item 131, made to stock, counts all
// three once per domestic destination ('MI' and 'MI2').
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_pcp.parametros (codigo_empresa) VALUES (1);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 1, 'PRODUCAO');
INSERT INTO norva_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 2);
INSERT INTO norva_mat.material (descricao, codigo_material) VALUES ('CARNE INDUSTRIAL', 900);
INSERT INTO norva_pcp.familia (id_familia, descricao) VALUES (1, 'CORTES'), (2, 'MIUDOS');
INSERT INTO norva_pcp.grupo (id_grupo, id_familia, descricao) VALUES (1, 1, 'TRASEIRO'), (2, 2, 'VISCERAS');
INSERT INTO norva_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 900);
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao, unidade, id_grupo, codigo_almoxarifado,
                               codigo_material, id_tipo_peca) VALUES
    (1, 5001, 'PICANHA', 'KG', 1, 1, NULL, NULL),
    (2, 5002, 'BANDEJA', 'UN', 1, 1, NULL, NULL),
    (3, 5003, 'CARNE INDUSTRIAL', 'KG', NULL, 1, 900, 5),
    (4, 5004, 'FIGADO', 'KG', 2, 1, NULL, NULL);
INSERT INTO norva_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (1, 3);
INSERT INTO norva_ven.produto_pcp (sequencial_produto, id_idioma, descricao) VALUES (1, 1, 'PICANHA');
INSERT INTO norva_pcp.parametros_produto_retorno (codigo_empresa, sequencial_produto, id_tipo_peca) VALUES (1, 1, 5);
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES
    (1, 1, 'DESOSSA', 'D'), (2, 1, 'TENDAL', 'T');
INSERT INTO norva_pcp.parametro_lote (codigo_empresa, descricao, numero_lote) VALUES (1, 'LOTE PADRAO', 77);
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao) VALUES
    (10, 1, 1, 'D', localtimestamp(0)), (11, 1, 1, 'D', localtimestamp(0)), (12, 1, 1, 'D', localtimestamp(0));
INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao) VALUES (10, 'A'), (12, 'A');
INSERT INTO norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, quantidade_produzida, fator_rastreabilidade_desossa) VALUES
    (100, 10, 1, 'A', 1000, 0, NULL), (101, 10, 1, 'P', 1000, 0, NULL), (102, 10, 1, 'A', 1000, 3, NULL),
    (110, 11, 1, 'A', 1000, 0, NULL), (120, 12, 1, 'A', 1000, 0, 2), (104, 10, 4, 'A', 1000, 0, NULL);
INSERT INTO norva_pcp.ordem_producao (id_ordem_producao, codigo_empresa, id_tabela_pcp) VALUES (1, 1, 12);
INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, quantidade, peso) VALUES
    (1, 1, 3, 1, 10), (2, 1, 3, 1, 10), (3, 1, 3, 1, 10);
INSERT INTO norva_pec.pesagem_desossa (id_pesagem_desossa, codigo_empresa, id_lote_entrada, id_ordem_producao, peso) VALUES
    (1, 1, 1, 1, 10), (2, 1, 2, 1, 10), (3, 1, 3, 1, 10);
INSERT INTO norva_pec.entrada_desossa_retorno (id_pesagem_desossa, peso_retorno) VALUES (1, 10), (2, 10), (3, 5);
INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, id_tabela_pcp,
                                    id_item_tabela_pcp, quantidade, peso) VALUES (4, 1, 1, 12, 120, 4, 40);
INSERT INTO norva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao) VALUES
    (1, 1, timestamp '2026-11-03 08:00:00');
INSERT INTO norva_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto) VALUES
    (1, 1, 1), (2, 1, 2);
INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, id_tabela_pcp, quantidade,
                                    peso, id_rastreio_origem, id_item_recepcao_produto) VALUES
    (11, 1, 1, NULL, 1, 100, 1, 1), (12, 1, 1, 11, 1, 90, 1, NULL),
    (21, 1, 2, NULL, 1, 100, 2, 2), (22, 1, 2, 11, 1, 90, 2, NULL);
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (3, 1, 'ABATE', 'M');
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, modelo_rastreabilidade,
                                     mercado_interno, tipo_destino) VALUES
    (1, 1, 'EXP', 'EXPORTACAO', 'N', 0, 'E'), (2, 1, 'MI', 'MERCADO INTERNO', 'S', 1, 'D'),
    (3, 1, 'MI2', 'MERCADO INTERNO 2', 'B', 1, 'D'), (4, 1, 'MIX', 'MERCADO INTERNO X', 'S', 1, 'X');
INSERT INTO norva_ven.ordem_venda (id_ordem_venda, codigo_empresa, numero, id_destino_abate) VALUES (1, 1, 1, 1);
INSERT INTO norva_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa) VALUES (1, 1);
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia,
                                  id_ordem_compra_gado) VALUES (1, 1, 3, current_date, 1, 1);
INSERT INTO norva_pec.carcaca_pesagem (id_carcaca_pesagem, codigo_empresa) VALUES (1, 1), (2, 1), (3, 1);
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
                                      sequencia_abate, id_carcaca_pesagem, resultado_classificacao) VALUES
    (1, 1, 3, current_date, 1, 1, 1, 'EX'), (2, 1, 3, current_date, 1, 2, 2, 'NR'), (3, 1, 3, current_date, 1, 3, 3, 'XX');
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao, data_programacao)
    VALUES (13, 1, 3, 'D', localtimestamp(0), current_date);
INSERT INTO norva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, quantidade_produzida, fator_rastreabilidade_desossa,
                                       id_ordem_venda) VALUES
    (130, 13, 1, 'A', 1000, 0, 1, 1), (131, 13, 1, 'A', 1000, 0, 1, NULL);
)SQL";

// The fixture combines the server session with the seeded plant. Base classes are constructed
// before the constructor body runs, so the session is already there when the rows are inserted,
// and googletest builds a new fixture for each TEST_F, not for each case in a table.
class ValidacaoEtiquetaTest : public ::testing::Test, protected testsupport::ServerSession
{
protected:
    ValidacaoEtiquetaTest()
    {
        RegistraNomesSistema();
        server.execSuper(QString::fromUtf8(kPlanta));
    }

    // A box of 10 pieces and 20 kg of order 10's item 100, made today, valid for thirty days.
    static TEtiqueta etiquetaValida()
    {
        // Value-initialised, so a check whose fields are not set below stays at its default until
        // a case turns it on.
        TEtiqueta e{};
        e.validaTesteira = true;
        e.origemProcessoLinha = QStringLiteral("D");
        e.idLinhaProducao = 1;
        // Order and item go together: a case that moves to another order normally sets an item of
        // that order too. An id that exists nowhere, such as 999, is expected to give the same
        // message as an order that was not informed.
        e.idTabelaPcp = 10.0;
        e.idItemTabelaPcp = 100.0;
        // The only lot number seeded in parametro_lote. The case that uses 78 is therefore told to
        // inform the lot, although the field is not empty.
        e.numeroLote = 77;
        e.codigoProduto = QStringLiteral("5001");
        // The product is identified twice, by its printed code and by its internal sequence: 5001
        // is sequence 1. A case that changes the product must change both, as the one with 5004
        // and sequence 4 does.
        e.sequencialProduto = 1;
        e.unidadeMedidaProduto = QStringLiteral("KG");
        e.qtdPC = 10;
        e.qtdEtiquetas = 1;
        // Several cases lean on these 20 kg: they equal the highest weight allowed in one case,
        // exceed 19,995 in the next, and are more than the 10 kg left on traced receipt item 1.
        e.pesoLiquido = 20;
        e.dataProducao = core::TDateTime::fromDate(QDate::currentDate());
        e.dataValidade = core::TDateTime::fromDate(QDate::currentDate().addDays(30));
        return e;
    }

    // Runs the validation and returns the messages in the order they were shown. The verdict comes
    // back through validou, so callers must read it in a statement after the call.
    std::vector<Mensagem> valida(TEtiqueta &etiqueta, bool &validou)
    {
        std::vector<Mensagem> mostradas;
        // The lambda captures by reference and appends to the local list, which is complete once
        // ValidaEtiqueta returns.
        validou = ValidaEtiqueta(etiqueta, QStringLiteral("Data_Base"),
                                 [&](const QString &texto, int fonte) { mostradas.emplace_back(texto, fonte); });
        return mostradas;
    }

    // Reads the status from the database and not from the label, since the conclusion of an item
    // is a row update.
    QString situacaoItem(int id) const
    {
        return server.scalarSuper(QStringLiteral("SELECT situacao FROM norva_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = %1").arg(id));
    }
};

// Date relative to today in the day/month/year form the messages print; a negative number gives a
// past day, so dia(-1) is yesterday.
QString dia(int diasAPartirDeHoje)
{
    return QDate::currentDate().addDays(diasAPartirDeHoje).toString(QStringLiteral("dd/MM/yyyy"));
}

TEST_F(ValidacaoEtiquetaTest, EachCheckPassesOrShowsItsMessage)
{
    // The first marker takes the quantity asked for and the second the quantity left. QString::arg
    // fills the lowest numbered marker first, so the calls must be chained in that order.
    const QString restante = QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (%1) "
                                            "ultrapassou a quantidade restante possível(%2) em Relação a Matéria Prima que "
                                            "Entrou na Produção!");
    const Mensagem naoIniciada{QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25};
    // The 3,000Kg is the shortfall, not the balance: a return of 8 kg against 30 kg weighed less
    // 25 kg already returned lacks 8 - 5 = 3 kg.
    const Mensagem semSaldoRetorno{QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação "
                                                  "é necessário que exista ao menos 3,000Kg lançados na Entrada da Produção !"),
                                   25};
    struct Caso
    {
        const char *nome;
        // Receives a fresh valid label, so a case lists just the fields in which it departs from
        // that label.
        std::function<void(TEtiqueta &)> ajusta;
        std::vector<Mensagem> esperadas;  // none: the label is valid
    };
    // Limits are tested in pairs where possible, one case exactly on the limit and one just past
    // it, so that an inclusive comparison cannot turn into a strict one unnoticed.
    const std::vector<Caso> casos = {
        {"valida", [](TEtiqueta &) {}, {}},
        {"sem data de validade", [](TEtiqueta &e) { e.dataValidade = core::TDateTime(); },
         {{QStringLiteral("Data de Validade(30/12/1899) inválida!!"), 20}}},
        {"tendal com codigo de fabrica dispensa ordem, lote e produto",
         [](TEtiqueta &e) {
             // Each field set after the factory code would break a later check: a null order, lot
             // 0, no pieces, and a minimum of 10. The empty message list shows that this path
             // skips them all.
             e.origemProcessoLinha = QStringLiteral("T");
             e.imprimeCodigoFabricaCodBar = true;
             e.codigoFabricaCodBar = QStringLiteral("012");
             e.idTabelaPcp = core::Variant::null();
             e.numeroLote = 0;
             e.qtdPC = 0;
             e.validaQtdMinima = true;
             e.qtdPcMinima = 10;
         },
         {}},
        {"tendal com codigo de fabrica ainda confere a validade",
         [](TEtiqueta &e) {
             e.origemProcessoLinha = QStringLiteral("T");
             e.imprimeCodigoFabricaCodBar = true;
             e.codigoFabricaCodBar = QStringLiteral("012");
             // The shortcut for the factory code does not cover the expiry date: yesterday is
             // refused even here.
             e.dataValidade = core::TDateTime::fromDate(QDate::currentDate().addDays(-1));
         },
         {{QStringLiteral("Data de Validade(") + dia(-1) + QStringLiteral(") inválida!!"), 20}}},
        {"tendal sem codigo de fabrica",
         [](TEtiqueta &e) {
             e.origemProcessoLinha = QStringLiteral("T");
             e.imprimeCodigoFabricaCodBar = true;
             e.idLinhaProducao = 2;
         },
         {{QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 2"), 20}}},
        {"reprocesso dispensa ordem, lote e ordem iniciada",
         [](TEtiqueta &e) {
             // Order 11 was never started and lot 0 does not exist, yet the label passes. Without
             // this operation code the same order is refused in the next case.
             e.operacaoProcessoTela = QStringLiteral("RE");
             e.utilizaRendimento = true;
             e.idTabelaPcp = 11.0;
             e.numeroLote = 0;
         },
         {}},
        {"ordem nao iniciada",
         [](TEtiqueta &e) {
             e.utilizaRendimento = true;
             e.idTabelaPcp = 11.0;
             // Item 110 belongs to order 11, so the order not being started is the one thing wrong
             // with this label.
             e.idItemTabelaPcp = 110.0;
         },
         {naoIniciada}},
        {"reprocesso ainda confere o parametro de rendimento",
         [](TEtiqueta &e) {
             e.operacaoProcessoTela = QStringLiteral("RE");
             e.utilizaRendimento = true;
             e.producao = 1;
             // The blanks around the code are deliberate: the message must print the code trimmed,
             // as 5004.
             e.codigoProduto = QStringLiteral(" 5004 ");
             // Sequence 4 is in group 2, which has no raw material seeded for the group or its
             // family. Product 5001 in the next case has both, and passes with the same two yield
             // settings.
             e.sequencialProduto = 4;
         },
         {{QStringLiteral("Rendimento ativado!!!\rProduto 5004 não possui \"parâmetro de rendimento\" cadastrado.\rProcesso abortado!"), 25}}},
        {"produto com parametro de rendimento",
         [](TEtiqueta &e) {
             e.utilizaRendimento = true;
             e.producao = 1;
         },
         {}},
        {"ordem nao informada", [](TEtiqueta &e) { e.idTabelaPcp = 999.0; },
         {{QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24}}},
        {"lote nao informado", [](TEtiqueta &e) { e.numeroLote = 78; }, {{QStringLiteral("Informe o Lote!"), 35}}},
        {"minimo atingido",
         [](TEtiqueta &e) {
             e.validaQtdMinima = true;
             // Ten pieces against a minimum of 10: the minimum itself is accepted, and 9 in the
             // next case is not.
             e.qtdPcMinima = 10;
         },
         {}},
        {"abaixo do minimo",
         [](TEtiqueta &e) {
             e.validaQtdMinima = true;
             e.qtdPcMinima = 10;
             e.qtdPC = 9;
         },
         {{QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 10 )"), 20}}},
        {"acima do maximo",
         [](TEtiqueta &e) {
             e.validaQtdMaxima = true;
             // One below the label's 10 pieces, the smallest excess that must be refused.
             e.qtdPcMaxima = 9;
         },
         {{QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 9 )"), 20}}},
        {"peso no maximo",
         [](TEtiqueta &e) {
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 10;
             // The label weighs exactly 20 kg, so the upper limit is inclusive.
             e.pesoMaximo = 20;
         },
         {}},
        {"peso acima do maximo",
         [](TEtiqueta &e) {
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 10;
             // Only 5 g below the label's weight, which shows that the comparison keeps three
             // decimals, as does the message. The L suffix keeps the literal from being rounded to
             // double first.
             e.pesoMaximo = 19.995L;
         },
         {{QStringLiteral("Peso inválido!\rDeve estar entre 10,000 Kg e 19,995 Kg"), 23}}},
        {"item em pausa", [](TEtiqueta &e) { e.idItemTabelaPcp = 101.0; }, {{QStringLiteral("Item em Pausa!"), 35}}},
        {"item com producao manual", [](TEtiqueta &e) { e.idItemTabelaPcp = 102.0; },
         {{QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto 5001 e OP 10 !"), 18}}},
        {"idioma sem descricao",
         [](TEtiqueta &e) {
             e.validaIdiomaProduto = true;
             // Product 5001 has a description seeded for language 1 only.
             e.idIdioma = 3;
         },
         {{QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20}}},
        {"producao alem dos dias futuros do estoque",
         [](TEtiqueta &e) {
             // Despite its name, this flag goes with the check of the production date; the cases
             // with a bad expiry date fail without it. The limit is today plus
             // dias_futuros_estoque, seeded as 2, so day 3 is refused and the message names day 2.
             e.validarDataValidade = true;
             e.dataProducao = core::TDateTime::fromDate(QDate::currentDate().addDays(3));
         },
         {{QStringLiteral("Data de Produção(") + dia(3) + QStringLiteral(") inválida!!\rA maior data possível setada nos "
                                                                      "parâmetros de Materiais (parâmetro \"Dias Futuro Estoque\") é ")
               + dia(2) + QStringLiteral(".\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção."),
           20}}},
        {"producao no ultimo dia futuro do estoque",
         [](TEtiqueta &e) {
             e.validarDataValidade = true;
             // The last day allowed: today plus 2 is still accepted.
             e.dataProducao = core::TDateTime::fromDate(QDate::currentDate().addDays(2));
         },
         {}},
        {"origem rastreada em unidades nao confere saldo", [](TEtiqueta &e) { e.idRastreioOrigem = 2.0; }, {}},
        {"origem rastreada em kg com saldo", [](TEtiqueta &e) {
             // The origin has 100 kg received less 90 kg produced, so 10 kg fit exactly and the 20
             // kg of the next case do not. In the case before, the label is also 20 kg, but its
             // origin is product 5002 in units, and the balance is not checked.
             e.idRastreioOrigem = 1.0;
             e.pesoLiquido = 10;
         }, {}},
        {"origem rastreada em kg sem saldo", [](TEtiqueta &e) { e.idRastreioOrigem = 1.0; },
         {{QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 100,00 Kg, Quantidade Produzida "
                          "90,00 Kg. Ordem de Recebimento 1 de 03/11/2026 ID. Rastreio: 1"),
           18}}},
        {"pecas restantes da rastreabilidade",
         [](TEtiqueta &e) {
             e.validaPcPrdRastreabilidade = true;
             e.idTabelaPcp = 12.0;
             e.idItemTabelaPcp = 120.0;
             // Three weighings at 2 pieces per head allow 6 pieces; 4 are already made, so the 2
             // asked for here use up what is left.
             e.qtdPC = 2;
         },
         {}},
        {"pecas alem das restantes da rastreabilidade",
         [](TEtiqueta &e) {
             e.validaPcPrdRastreabilidade = true;
             e.idTabelaPcp = 12.0;
             e.idItemTabelaPcp = 120.0;
             e.qtdPC = 3;
         },
         {{restante.arg(3).arg(2), 18}}},
        {"retorno conta etiquetas contra as pecas restantes",
         [](TEtiqueta &e) {
             e.validaPcPrdRastreabilidade = true;
             e.etiquetaRetornoMateriaPrima = true;
             e.idTabelaPcp = 12.0;
             e.idItemTabelaPcp = 120.0;
             e.qtdPC = 1;
             // One piece would fit in the 2 left, but a return label is measured by its number of
             // labels, and 3 is also the quantity the message prints.
             e.qtdEtiquetas = 3;
             // Exactly the 5 kg still available for return, so the balance check adds no second
             // message.
             e.pesoRetornoMateriaPrima = 5;
         },
         {{restante.arg(3).arg(2), 18}}},
        {"pecas restantes dos abates para a ordem de venda",
         [](TEtiqueta &e) {
             e.validaPcPrdRastreabilidade = true;
             e.idTabelaPcp = 13.0;
             e.idItemTabelaPcp = 130.0;
             // Two of the three carcasses count for this destination, at factor 1 and with nothing
             // made yet, which leaves 2 pieces.
             e.qtdPC = 3;
         },
         {{restante.arg(3).arg(2), 18}}},
        {"pecas restantes dos abates para estoque",
         [](TEtiqueta &e) {
             e.validaPcPrdRastreabilidade = true;
             e.idTabelaPcp = 13.0;
             e.idItemTabelaPcp = 131.0;
             // Three carcasses times two domestic destinations gives 6. Destination 'MIX' is also
             // marked as domestic but has type 'X' and must not count; with it the limit would be
             // 9, and the case with 7 pieces would wrongly pass.
             e.qtdPC = 6;
         },
         {}},
        {"pecas alem das restantes dos abates para estoque",
         [](TEtiqueta &e) {
             e.validaPcPrdRastreabilidade = true;
             e.idTabelaPcp = 13.0;
             e.idItemTabelaPcp = 131.0;
             e.qtdPC = 7;
         },
         {{restante.arg(7).arg(6), 18}}},
        {"retorno dentro do saldo",
         [](TEtiqueta &e) {
             e.etiquetaRetornoMateriaPrima = true;
             e.idTabelaPcp = 12.0;
             e.idItemTabelaPcp = 120.0;
             // 30 kg weighed less 25 kg returned leaves 5 kg, and returning all of it is allowed.
             e.pesoRetornoMateriaPrima = 5;
         },
         {}},
        {"retorno sem saldo mostra tambem a falta de saldo depois de outra falha",
         [](TEtiqueta &e) {
             e.etiquetaRetornoMateriaPrima = true;
             e.idTabelaPcp = 12.0;
             e.idItemTabelaPcp = 120.0;
             e.pesoRetornoMateriaPrima = 8;
             // Fails the piece check on purpose. The return balance is still examined afterwards,
             // so both messages are expected, in this order.
             e.qtdPC = 0;
         },
         {{QStringLiteral("Informe a Quantidade de Peças!"), 35}, semSaldoRetorno}},
        {"retorno em ordem nao iniciada",
         [](TEtiqueta &e) {
             // Here utilizaRendimento stays off: a return label alone is enough to require a
             // started order.
             e.etiquetaRetornoMateriaPrima = true;
             e.idTabelaPcp = 11.0;
             e.idItemTabelaPcp = 110.0;
         },
         {naoIniciada}},
    };
    // All cases share the rows inserted once by the fixture, so none may change them for the next.
    // The check after the loop reads the eight items in id order, 100 to 131, and only the second,
    // 101, is paused.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TEtiqueta etiqueta = etiquetaValida();
        caso.ajusta(etiqueta);
        bool validou = false;
        // Compares the whole list, so a missing, extra or reordered message fails the case, as
        // does a different font size.
        EXPECT_EQ(valida(etiqueta, validou), caso.esperadas);
        // A label is valid exactly when no message is expected.
        EXPECT_EQ(validou, caso.esperadas.empty());
    }
    // Only the completion of an order item is ever written.
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT string_agg(situacao, '' ORDER BY id_item_tabela_pcp) FROM norva_pcp.item_tabela_pcp")),
              QStringLiteral("APAAAAAA"));
}

// Order 10's item 100 is to make 100 kg with 10 % tolerance and has made 100 kg: a label that takes it
// past 110 kg (or 110 pieces) concludes it; an ordinary label still goes out, a return label does not.
TEST_F(ValidacaoEtiquetaTest, LabelThatFillsTheOrderItemConcludesIt)
{
    // What has been made is taken from the 100 lots of 1 kg and 1 piece, with ids 1001 to 1100,
    // clear of the seeded ones. The item's own quantidade_produzida stays 0, because a value
    // there, as in item 102, has the label refused for manual production.
    server.execSuper(QStringLiteral(
        "UPDATE norva_pcp.item_tabela_pcp SET quantidade_produzir = 100, tolerancia = 10 WHERE id_item_tabela_pcp = 100;"
        "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, sequencial_produto, id_tabela_pcp,"
        "                                   id_item_tabela_pcp, quantidade, peso)"
        "  SELECT 1000 + n, 1, 1, 10, 100, 1, 1 FROM generate_series(1, 100) n;"));
    struct Caso
    {
        const char *nome;
        std::function<void(TEtiqueta &)> ajusta;
        std::vector<Mensagem> esperadas;
        // Status of item 100 after the validation: 'A' while it is open, 'C' once concluded.
        const char *situacao;
    };
    const std::vector<Caso> casos = {
        {"dentro da tolerancia", [](TEtiqueta &e) { e.pesoLiquido = 10; }, {}, "A"},
        {"unidades dentro da tolerancia", [](TEtiqueta &e) {
             e.unidadeMedidaProduto = QStringLiteral("U");
             // With unit 'U' the weight must be ignored: 500 kg would pass the limit of 110 at
             // once, while the 10 pieces reach exactly 110 and leave the item open.
             e.pesoLiquido = 500;
         }, {}, "A"},
        {"etiqueta comum que completa o item", [](TEtiqueta &e) { e.pesoLiquido = 10.5L; }, {}, "C"},
        {"retorno que ultrapassa o item",
         [](TEtiqueta &e) {
             e.etiquetaRetornoMateriaPrima = true;
             e.pesoLiquido = 1;
             // The return weight decides, not the net weight: 100 + 10.5 passes 110, whereas the
             // net 1 kg would only reach 101. The label is refused, and the item is concluded all
             // the same.
             e.pesoRetornoMateriaPrima = 10.5;
         },
         {{QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35}},
         "C"},
        {"retorno em unidades que ultrapassa o item",
         [](TEtiqueta &e) {
             e.etiquetaRetornoMateriaPrima = true;
             e.unidadeMedidaProduto = QStringLiteral("U");
             // Eleven labels take the 100 pieces past 110; the 10 pieces of the base label on
             // their own would stop at the limit.
             e.qtdEtiquetas = 11;
         },
         {{QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35}},
         "C"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // An earlier case may have left the item at 'C', which would hide whether this one
        // concludes it.
        server.execSuper(QStringLiteral("UPDATE norva_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 100"));
        TEtiqueta etiqueta = etiquetaValida();
        // Set for every case of this test and for none of the first test.
        etiqueta.OrdemProducaoGenerica = true;
        etiqueta.idTabelaPcp = 10.0;
        caso.ajusta(etiqueta);
        bool validou = false;
        EXPECT_EQ(valida(etiqueta, validou), caso.esperadas);
        EXPECT_EQ(validou, caso.esperadas.empty());
        // Checked for refused labels too, since the refusal of a return does not undo the
        // conclusion of the item.
        EXPECT_EQ(situacaoItem(100), QLatin1String(caso.situacao));
    }
}

} // namespace
