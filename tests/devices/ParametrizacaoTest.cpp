/*
 * Checks how the database rows of a station, its scale items and their scale models are merged
 * into one TParametrizacaoPeriferico, and how a serial port is written back to an item. The
 * fixture fills a fresh database for each test; a test may then alter rows with execSuper, and it
 * loads the result through CarregarParametrizacaoPeriferico, with or without an item number.
 * Values are looked for in the item first, then in the station or the scale model, and last come
 * fixed fallbacks. Because the rows are read at loading time, every change to them has to come
 * before that call.
 */
#include "devices/Rotinas.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The library's data module on a database of its own, with one station of company 1, "BALANCA01",
// holding two scale items: 11 (not the default) and 12 (the default), each on its own scale model.
class Parametrizacao : public ::testing::Test
{
protected:
    // The test database is made the system server before the data module is created, and the rows
    // go in last, when both are in place.
    Parametrizacao()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
        // The two items complement each other. Item 12 has its own port, rate and string size but
        // no address or buffer size; item 11 has the address, buffer size and protocol but no port
        // or rate. Between them they show both the override and the fallback. Names and ports are
        // stored in lower or mixed case, so the upper-case values expected later can only come
        // from the loading.
        server.execSuper(QStringLiteral(
            "INSERT INTO norva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,"
            "       posicao_inicio_seq_pesagem, tamanho_seq_pesagem)"
            " VALUES (1, 'Trilho T1', 'f', 1, 2, 4), (2, 'Rodoviária R', NULL, 0, 0, 0);"
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,"
            "       porta, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, sleep,"
            "       caracter_estab, caracter_zerada, posicoes_peso, posicoes_estab, tamanho_string, numero_decimais,"
            "       inicio_string, fim_string, quantidade_verificacao_peso, utiliza_estabilizacao_balanca,"
            "       utiliza_estabilizacao_balancao, variacao_verificacao_peso, armazena_buffer,"
            "       porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,"
            "       paridade_leitor, utiliza_leitor_ph, tipo_leitor_ph, porta_leitor_ph, tamanho_medicao_ph,"
            "       posicao_inicio_medicao_ph, numero_decimais_medicao_ph, terminal_sem_porta_serial,"
            "       usa_spool_impressao_etiqueta, equip_clas_bits_parada, equip_clas_inicio_lombo,"
            "       porta_impressora_1, porta_leitor_2, ativa_leitor_2)"
            " VALUES (7, 1, 'BALANCA01', 'Modelo da estação', 'com9', 9600, 8, 1.5, 'ímpar', 'hardware', 150,"
            "       'ST', 'Z', 2, 1, 6, 3, 2, 3, 2, 1, 0, 2.7, 1,"
            "       'com4', 'S', '#', '!', 19200, 'PAR', 1, 'S', 'com5', 4, 3, 2, 0,"
            "       1, 1.5, 12, 'LPT1', 'com6', 1);"
            "INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca,"
            "       id_balanca, padrao, comunicacao, ip, ip_porta, detectar_porta_serial, porta, bits_segundos,"
            "       tamanho_buffer, protocolo_captura_peso, comando_leitura_balanca, tamanho_string,"
            "       forma_envio_peso)"
            " VALUES (11, 7, 2, 0, 'I', '10.0.0.8', 40000, 0, NULL, NULL, 30, 2, 5, NULL, NULL),"
            "        (12, 7, 1, 1, 'S', NULL, NULL, 1, 'com3', 4800, NULL, NULL, NULL, 7, NULL);"));
    }

    // Declared before the module, so the database is still there while the module is destroyed.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// Item 12 has to come out although 11 has the lower number, because 12 carries the default flag.
TEST_F(Parametrizacao, ItemPadraoPrimeiroComValoresDaEstacaoOndeOItemNaoTem)
{
    TParametrizacaoPeriferico p;
    CarregarParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"), p);
    ASSERT_TRUE(p.Parametrizado);
    // The type tells a loaded number from an untouched one: a structure that found no row still
    // holds an Integer here.
    EXPECT_EQ(p.id_parametro_balanca_item.type(), core::VarType::Double);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 12);
    EXPECT_EQ(p.id_parametro_balanca.toDouble(), 7);
    // The item's own values ...
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM3"));
    // The item's 4800 and 7 win over the station's 9600 and 6.
    EXPECT_EQ(p.BitsSegundos, 4800);
    EXPECT_EQ(p.TamanhoString, 7);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(p.detectar_porta_serial, 1);
    // ... the station's where the item has none ...
    EXPECT_EQ(p.BitsDados, 8);
    // The fraction survives here, unlike in EquipClasBitsParada below, which starts from the same
    // 1.5.
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, ppImpar);
    EXPECT_EQ(p.ControleFluxo, cfHardware);
    EXPECT_EQ(p.TempoEspera, 150);
    // The column holds 'ST', of which one character is kept.
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("S"));
    EXPECT_EQ(p.CaracterOsc, QStringLiteral("Z"));
    EXPECT_EQ(p.PosicoesInicioPeso, 2);
    EXPECT_EQ(p.PosicoesInicioEstab, 1);
    EXPECT_EQ(p.NumeroDecimais, 3);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.CaracterFim, 3);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 2);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
    // 2.7 becomes 3, so the conversion rounds; cutting off the fraction would give 2.
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 3);  // through the integer value
    EXPECT_TRUE(p.ArmazenaBuffer);
    // ... and the scale model's: name, routine, sequence layout.
    EXPECT_EQ(p.Balanca, QStringLiteral("TRILHO T1"));
    // The model's 'f' in upper case. The name above also comes from the model and replaces the
    // station's own 'Modelo da estação'.
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("F"));
    // The item's column is null, so the model's 1 is used.
    EXPECT_EQ(p.FormaEnvioPeso, 1);
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 2);
    EXPECT_EQ(p.TamanhoIndicadorPesagem, 4);
    // Null in item 12, which loads as 0; item 11 has a 30 here.
    EXPECT_EQ(p.TamanhoBuffer, 0);
    // Readers, pH meter and the rest of the station.
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("COM4"));
    EXPECT_EQ(p.TipoLeitor, QStringLiteral("S"));
    EXPECT_EQ(p.StringInicioLeitor, QStringLiteral("#"));
    EXPECT_EQ(p.StringFimLeitor, QStringLiteral("!"));
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.ParidadeLeitor, ppPar);
    // The fixture's insert does not name this column. A missing parity loads as ppEspaco and not
    // as ppNenhum, which is easy to take for a mistake when reading the loaded values.
    EXPECT_EQ(p.ParidadeLeitorPH, ppEspaco);  // null
    EXPECT_EQ(p.TerminalPossuiLeitorPH, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitorPH, QStringLiteral("COM5"));
    EXPECT_EQ(p.TamanhoMedicaoPH, 4);
    EXPECT_EQ(p.PosicaoInicioMedicaoPH, 3);
    EXPECT_EQ(p.NumeroDecimaisMedicaoPH, 2);
    EXPECT_EQ(p.TerminalSemPortaSerial, 0);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.EquipClasBitsParada, 2);  // through the integer value: 1.5 is not kept
    EXPECT_EQ(p.PosicaoInicialLombo, 12);
    EXPECT_EQ(p.portaImpressora1, QStringLiteral("LPT1"));
    EXPECT_EQ(p.PortaComunicacaoLeitor2, QStringLiteral("COM6"));
    EXPECT_EQ(p.AtivaLeitor2, 1);
}

// Naming an item bypasses the default flag: 11 is loaded although 12 is the default.
TEST_F(Parametrizacao, ItemEscolhido)
{
    TParametrizacaoPeriferico p;
    CarregarParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"), 11, p);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 11);
    // The item's port and rate are null, so the station's 'com9' and 9600 fill in, the port in
    // upper case.
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM9"));  // the station's
    EXPECT_EQ(p.BitsSegundos, 9600);
    EXPECT_EQ(p.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(p.balancaIP, QStringLiteral("10.0.0.8"));
    EXPECT_EQ(p.balancaIpPorta, 40000);
    EXPECT_EQ(p.TamanhoBuffer, 30);
    EXPECT_EQ(p.protocoloCapturaPeso, 2);
    // Both protocol fields are fed from the one column protocolo_captura_peso, so a change to its
    // loading shows up in two places.
    EXPECT_EQ(p.protocoloBalancaPrix, 2);
    EXPECT_EQ(p.ComandoLeituraPrix, 5);
    // 'G' is the fallback routine whenever neither an item nor a model supplies one.
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));  // the model has no routine
    EXPECT_EQ(p.Balanca, QStringLiteral("RODOVIÁRIA R"));
    EXPECT_EQ(p.FormaEnvioPeso, 0);
}

// A load that finds nothing must hand back a structure in its initial state and not one with
// leftovers from an earlier load.
TEST_F(Parametrizacao, SemLinhaFicamOsValoresIniciais)
{
    // The rows miss in turn on the company, on the station, on the letter case of the station, and
    // on the item. The third shows that station names are compared with case: "balanca01" is not
    // "BALANCA01".
    const struct
    {
        int empresa;
        const char *estacao;
        int item;
    } casos[] = {{2, "BALANCA01", 0}, {1, "OUTRA", 0}, {1, "balanca01", 0}, {1, "BALANCA01", 99}};
    for (const auto &c : casos) {
        TParametrizacaoPeriferico p;
        // Planted before the call, so that the empty port expected below proves the structure was
        // reset.
        p.PortaComunicacao = QStringLiteral("COM1");
        CarregarParametrizacaoPeriferico(c.empresa, QString::fromLatin1(c.estacao), c.item, p);
        EXPECT_FALSE(p.Parametrizado) << c.estacao << " " << c.item;
        EXPECT_TRUE(p.PortaComunicacao.isEmpty());
        // The initial value is 1, not 0: stabilisation is in use unless a row says otherwise.
        EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(p.id_parametro_balanca_item.type(), core::VarType::Integer);
    }
}

// A station row alone is enough for Parametrizado; items are optional.
TEST_F(Parametrizacao, EstacaoSemItensUsaOsValoresDaEstacao)
{
    server.execSuper(QStringLiteral("DELETE FROM norva_pcp.parametro_balanca_item"));
    TParametrizacaoPeriferico p;
    CarregarParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"), p);
    ASSERT_TRUE(p.Parametrizado);
    // With no item the number is 0, but it is still a loaded value, unlike the failed load above.
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 0);
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM9"));
    // Without an item there is no link to a scale model, so the station's own text names the scale
    // and the routine falls back to 'G'.
    EXPECT_EQ(p.Balanca, QStringLiteral("MODELO DA ESTAÇÃO"));
    EXPECT_EQ(p.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_TRUE(p.balancaComunicacao.isEmpty());
}

// An item whose default flag is empty counts as a default one.
TEST_F(Parametrizacao, PadraoNuloContaComoPadrao)
{
    // Item 12 gets an explicit 0 and item 11 a null, so 11 can win only if null is treated as the
    // default flag.
    server.execSuper(QStringLiteral("UPDATE norva_pcp.parametro_balanca_item SET padrao = NULL WHERE id_parametro_balanca_item = 11;"
                                    "UPDATE norva_pcp.parametro_balanca_item SET padrao = 0 WHERE id_parametro_balanca_item = 12"));
    TParametrizacaoPeriferico p;
    CarregarParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"), p);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toDouble(), 11);
}

TEST_F(Parametrizacao, ParidadeEControleDeFluxoPeloTextoEmMaiusculas)
{
    // The texts match whatever their case, but accents count: "ímpar" is odd parity while "IMPAR"
    // is unknown. An unknown or null parity ends as ppEspaco, so the "Espaço" row has the same
    // result as no match at all. An unknown, empty or null flow control ends as cfNenhum; "soft"
    // shows that a partial word does not match.
    const struct
    {
        const char *paridade;  // nullptr: column null
        TParidadePeriferico esperada;
        const char *fluxo;
        TControleFluxo fluxoEsperado;
    } casos[] = {
        {"Nenhum", ppNenhum, "nenhum", cfNenhum},
        {"par", ppPar, "Hardware", cfHardware},
        {"ímpar", ppImpar, "SOFTWARE", cfSoftware},
        {"IMPAR", ppEspaco, "XONXOFF", cfNenhum},
        {"Marca", ppMarca, "", cfNenhum},
        {"Espaço", ppEspaco, nullptr, cfNenhum},
        {nullptr, ppEspaco, "soft", cfNenhum},
    };
    for (const auto &c : casos) {
        // Builds the SQL literal for a cell: NULL without quotes for a null pointer, otherwise the
        // quoted text, decoded as UTF-8 because of the accents. It does not escape quotes, so the
        // table's texts must not hold any.
        auto literal = [](const char *v) {
            return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("NULL");
        };
        // Each placeholder appears twice, so the scale's columns and those of the pH reader get
        // the same text and one row checks both conversions.
        server.execSuper(QStringLiteral("UPDATE norva_pcp.parametro_balanca SET paridade = %1, controle_fluxo = %2,"
                                        " paridade_leitor_ph = %1, controle_fluxo_leitor_ph = %2")
                             .arg(literal(c.paridade), literal(c.fluxo)));
        TParametrizacaoPeriferico p;
        CarregarParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"), p);
        const char *nome = c.paridade ? c.paridade : "(null)";
        EXPECT_EQ(p.Paridade, c.esperada) << nome;
        EXPECT_EQ(p.ParidadeLeitorPH, c.esperada) << nome;
        EXPECT_EQ(p.ControleFluxo, c.fluxoEsperado) << (c.fluxo ? c.fluxo : "(null)");
        EXPECT_EQ(p.ControleFluxoLeitorPH, c.fluxoEsperado) << (c.fluxo ? c.fluxo : "(null)");
    }
}

// The item to update is taken from the loaded structure, so p has to be loaded with the right item
// first. Item 11 starts with a null port.
TEST_F(Parametrizacao, SetarPortaSerialBalancaGravaNoItem)
{
    TParametrizacaoPeriferico p;
    CarregarParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"), 11, p);
    const QString porta = QStringLiteral("SELECT porta FROM norva_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = %1");

    // The quote and the SQL behind it must come back character for character, which requires the
    // port to travel as a value and not as part of the statement's text.
    SetarPortaSerialBalanca(p, QStringLiteral("COM2'; DROP TABLE norva_pcp.balanca; --"));
    EXPECT_EQ(server.scalarSuper(porta.arg(11)), QStringLiteral("COM2'; DROP TABLE norva_pcp.balanca; --"));
    SetarPortaSerialBalanca(p, QStringLiteral("COM7"));
    EXPECT_EQ(server.scalarSuper(porta.arg(11)), QStringLiteral("COM7"));
    // A blank port is ignored, and the stored COM7 is not overwritten by spaces.
    SetarPortaSerialBalanca(p, QStringLiteral("   "));
    EXPECT_EQ(server.scalarSuper(porta.arg(11)), QStringLiteral("COM7"));
    EXPECT_EQ(server.scalarSuper(porta.arg(12)), QStringLiteral("com3"));  // the other item stays
}

} // namespace
