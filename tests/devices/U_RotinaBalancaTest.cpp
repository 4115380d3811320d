/*
 * Feeds packets of text to TBalanca and checks the weight, stability and processed flag it shows
 * after them, then feeds it raw character streams and checks the frames it cuts out. A
 * Configuracao reaches a parser through configurar, a Sequencia adds the packets and the expected
 * results, and Leituras replays them on one parser, so the order of the packets matters. The
 * decimal separator is set with ScopedFormatSettings before packets are read, because some fields
 * convert under one separator and not the other. Two plain reimplementations, pesoDeReferencia and
 * CortadorDeReferencia, are compared with the parser on random input from fixed seeds, so a
 * failure can be repeated.
 */
#include "devices/Rotinas.h"
#include "devices/U_RotinaBalanca.h"
#include "platform/core/Format.h"

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// STX and ETX enclose the sequential packets. STX takes position 1 there, which puts the sequence
// number at position 2; in the stream tests STX is the start character that the noise must not
// contain.
const QChar STX = QChar(0x02);
const QChar ETX = QChar(0x03);

// The thousand separator is chosen to differ from the decimal one, since the same character in
// both roles would make a number ambiguous: "," pairs with "." and "." with ",".
core::FormatSettings separador(QChar decimal)
{
    core::FormatSettings s;
    s.decimalSeparator = decimal;
    s.thousandSeparator = decimal == u',' ? u'.' : u',';
    return s;
}

// How a case sets the parser up: the seven properties the weighing screen copies from the station,
// and the others where the case needs them.
struct Configuracao
{
    // Positions count from 1. The defaults describe "S012345": the stability character at 1, then
    // six characters from 2, "012345", divided by 10^3 to give 12.345.
    std::int16_t posicaoEstab = 1;
    QString caracterEstavel = QStringLiteral("S");
    std::int16_t posicaoPeso = 2;
    std::int16_t tamanhoPeso = 6;
    std::int16_t casas = 3;
    // With 1 the stability character decides; with 0 repeated weights decide, using verificacoes
    // below. The case with 2 expects a packet that is not stable even though it carries the "S".
    std::int16_t utilizaEstabilizacao = 1;
    std::int16_t verificacoes = 2;
    // With 0 packets of different lengths are accepted as they come. Another value is the length a
    // packet must reach, and a longer packet is cut to it.
    std::int16_t tamanhoBuffer = 0;
    std::int16_t formaEnvio = 0;
    std::int16_t posicaoSequencia = 0;
    std::int16_t protocolo = 0;
    bool prt1 = false;
};

// Copies each field of Configuracao. A field added there needs its setter call here too, or the
// cases that set it would run with the parser's own default and could still pass.
void configurar(TBalanca &b, const Configuracao &c)
{
    b.setPosicaoCaracterEstabilizacao(c.posicaoEstab);
    b.setCaracterPesoEstavel(c.caracterEstavel);
    b.setPosicaoInicioPeso(c.posicaoPeso);
    b.setTamanhoPeso(c.tamanhoPeso);
    b.setCasasDecimaisPeso(c.casas);
    b.setUtilizaEstabilizacaoBalanca(c.utilizaEstabilizacao);
    b.setQuantidadeVerificacoesPeso(c.verificacoes);
    b.setTamanhoBuffer(c.tamanhoBuffer);
    b.setFormaEnvioPeso(c.formaEnvio);
    b.setPosicaoInicioIndicadorPesagem(c.posicaoSequencia);
    b.setProtocoloCapturaPeso(c.protocolo);
    b.setUtilizaProtocoloPrt1(c.prt1);
}

// One packet and what the parser shows after it.
struct Passo
{
    QString pacote;
    double peso;
    bool estavel;
    // False when the packet gave no current reading: it was too short, was ignored, or is a
    // protocol 2 reading still waiting for confirmation. The weight expected beside it is then the
    // one kept or restored, not the one in the packet.
    bool processada;
};

// The separator comes last and has a default, so a case names it only when it needs the decimal
// point.
struct Sequencia
{
    const char *nome;
    Configuracao config;
    std::vector<Passo> passos;
    QChar decimal = u',';
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Sequencia. Without it a failing case would be listed as a dump of the object's bytes instead of
// its name.
void PrintTo(const Sequencia &s, std::ostream *os)
{
    *os << s.nome;
}

// Empty because the state lives in the test body. The fixture gives the suites below one test body
// to share, and their prefixes keep the case names apart.
class Leituras : public ::testing::TestWithParam<Sequencia>
{
};

TEST_P(Leituras, CadaPacoteDeixaPesoEstabilidadeEProcessamento)
{
    const Sequencia &s = GetParam();
    core::ScopedFormatSettings regional(separador(s.decimal));
    // One parser takes the whole sequence, because the last weight, the repetition count and the
    // restore point carry over from packet to packet.
    TBalanca b;
    configurar(b, s.config);
    for (size_t i = 0; i < s.passos.size(); ++i) {
        const Passo &p = s.passos[i];
        // An exception ends the case here, since the later steps rely on the state this packet
        // should have left.
        ASSERT_NO_THROW(b.processarString(core::Variant(p.pacote)));
        EXPECT_DOUBLE_EQ(b.Peso(), p.peso) << "packet " << i << ": " << p.pacote.toStdString();
        EXPECT_EQ(b.PesoEstavel(), p.estavel) << "packet " << i << ": " << p.pacote.toStdString();
        EXPECT_EQ(b.StringProcessada(), p.processada) << "packet " << i << ": " << p.pacote.toStdString();
    }
}

const Configuracao ordinaria{};  // stability from the character "S" at position 1

// The first packet with a weight starts the count and does not itself count as a repetition, so
// verificacoes = 2 gives a stable weight on the third equal packet. With 0 the weight stays
// unstable however often it repeats.
Configuracao porRepeticao(std::int16_t verificacoes)
{
    Configuracao c;
    c.utilizaEstabilizacao = 0;
    c.verificacoes = verificacoes;
    return c;
}

// The field is cut after line breaks are taken out, loses its first "," and its first ".", and is
// divided by 10^casas: "12,345" becomes 12345 and then 12.345. In the case with -400 decimals,
// 10^-400 is 0 in a double, so 12345 would divide to infinity and 000000 to NaN; its two packets
// cover both results.
INSTANTIATE_TEST_SUITE_P(
    CampoDePeso, Leituras,
    ::testing::Values(
        Sequencia{"ZerosAEsquerda", ordinaria, {{"S012345", 12.345, true, true}}},
        Sequencia{"EspacoAEsquerda", ordinaria, {{"S 12345", 12.345, true, true}}},
        Sequencia{"EspacoADireita", ordinaria, {{"S12345 ", 12.345, true, true}}},
        Sequencia{"CampoCortadoNoFimDoPacote", ordinaria, {{"S123", 0.123, true, true}}},
        Sequencia{"VirgulaRemovida", ordinaria, {{"S12,345", 12.345, true, true}}},
        Sequencia{"PontoRemovido", ordinaria, {{"S12.345", 12.345, true, true}}},
        Sequencia{"QuebrasDeLinhaForaDoCampo", ordinaria, {{"S01\r\n2345", 12.345, true, true}}},
        // The first "." goes; a second one is the decimal point, which only the point setting reads.
        Sequencia{"SegundoPontoComVirgulaDecimal", ordinaria,
                  {{"S012345", 12.345, true, true}, {"S1.23.4", 12.345, true, true}}},
        Sequencia{"SegundoPontoComPontoDecimal", ordinaria, {{"S1.23.4", 0.1234, true, true}}, u'.'},
        // Damaged fields keep the last weight; the packet still counts as read.
        Sequencia{"SinalMantemPesoAnterior", ordinaria,
                  {{"S012345", 12.345, true, true}, {"S-12345", 12.345, true, true}}},
        Sequencia{"LetraMantemPesoAnterior", ordinaria,
                  {{"S012345", 12.345, true, true}, {"U01A345", 12.345, false, true}}},
        Sequencia{"EspacoEntreDigitosMantemPesoAnterior", ordinaria,
                  {{"S012345", 12.345, true, true}, {"S01 345", 12.345, true, true}}},
        Sequencia{"CampoVazioMantemPesoAnterior", ordinaria,
                  {{"S012345", 12.345, true, true}, {"S", 12.345, true, true}}},
        Sequencia{"DuasVirgulasMantemPesoAnterior", ordinaria,
                  {{"S012345", 12.345, true, true}, {"S1,2,34", 12.345, true, true}}},
        // Decimals no weight can have: the division gives no number, the last weight stays.
        Sequencia{"CasasDecimaisAbsurdasMantemPesoAnterior",
                  [] { Configuracao c; c.casas = -400; return c; }(),
                  {{"S012345", 0, true, true}, {"S000000", 0, true, true}}},
        Sequencia{"CasasDecimaisZero",
                  [] { Configuracao c; c.casas = 0; return c; }(),
                  {{"S000250", 250, true, true}}}));

// Two rules meet in these cases. In "\nS012345" the line break holds position 1, so the "S" is
// missed while the weight is still read. A damaged packet leaves 12.345 in place, which equals the
// weight before it, so it counts as a repetition and with one verification makes the weight
// stable.
INSTANTIATE_TEST_SUITE_P(
    Estabilidade, Leituras,
    ::testing::Values(
        Sequencia{"CaracterEstavel", ordinaria,
                  {{"S012345", 12.345, true, true}, {"M012345", 12.345, false, true}}},
        // Positions count in the packet as received, line breaks included; the weight does not.
        Sequencia{"QuebraDeLinhaDeslocaSoOCaracter", ordinaria,
                  {{"\nS012345", 12.345, false, true}, {"S012345\n", 12.345, true, true}}},
        Sequencia{"PosicaoForaDoPacote",
                  [] { Configuracao c; c.posicaoEstab = 9; return c; }(),
                  {{"S012345", 12.345, false, true}}},
        Sequencia{"TresIguaisComDuasVerificacoes", porRepeticao(2),
                  {{"S012345", 12.345, false, true},
                   {"S012345", 12.345, false, true},
                   {"S012345", 12.345, true, true},
                   {"S012345", 12.345, true, true}}},
        Sequencia{"PesoDiferenteReiniciaAContagem", porRepeticao(2),
                  {{"S012345", 12.345, false, true},
                   {"S012345", 12.345, false, true},
                   {"S012346", 12.346, false, true},
                   {"S012345", 12.345, false, true},
                   {"S012345", 12.345, false, true},
                   {"S012345", 12.345, true, true}}},
        Sequencia{"PacoteDanificadoContaComoRepeticao", porRepeticao(1),
                  {{"S012345", 12.345, false, true}, {"S01x345", 12.345, true, true}}},
        Sequencia{"NenhumaVerificacaoNuncaEstavel", porRepeticao(0),
                  {{"S012345", 12.345, false, true}, {"S012345", 12.345, false, true}}},
        Sequencia{"Prt1SempreEstavel",
                  [] { Configuracao c = porRepeticao(0); c.prt1 = true; return c; }(),
                  {{"M012345", 12.345, true, true}}},
        Sequencia{"OutroModoDeEstabilizacaoNuncaEstavel",
                  [] { Configuracao c; c.utilizaEstabilizacao = 2; return c; }(),
                  {{"S012345", 12.345, false, true}, {"S012345", 12.345, false, true}}}));

// A size other than 0 turns on the length check; the rest keeps the defaults, so stability still
// comes from the character at position 1.
Configuracao comBuffer(std::int16_t tamanho)
{
    Configuracao c;
    c.tamanhoBuffer = tamanho;
    return c;
}

// In the short case 9 characters arrive where 10 are required. The weight and the stability both
// come from the packet before, so the "M" at position 1 does not make the result unstable, and the
// processed flag alone shows that nothing was read.
INSTANTIATE_TEST_SUITE_P(
    TamanhoDoPacote, Leituras,
    ::testing::Values(
        Sequencia{"CurtoRestaura", comBuffer(10),
                  {{"S012345ABC", 12.345, true, true}, {"M01234567", 12.345, true, false}}},
        Sequencia{"ExatoSegue", comBuffer(7), {{"S012345", 12.345, true, true}}},
        // Cut to its first 5 characters, the field from 2 for 6 holds only 0123.
        Sequencia{"LongoCortado",
                  [] { Configuracao c = comBuffer(5); c.tamanhoPeso = 6; return c; }(),
                  {{"S0123459", 0.123, true, true}}}));

// The packet is STX, a sequence number, a space, seven weight digits and ETX. Numbers of one and
// of two digits both give the right weight although posicaoPeso stays at 2, so the weight is found
// from the end of the number and not from that fixed position.
Configuracao sequencial(std::int16_t utiliza, std::int16_t verificacoes)
{
    Configuracao c;
    c.formaEnvio = 1;
    c.posicaoSequencia = 2;
    c.tamanhoPeso = 7;
    c.utilizaEstabilizacao = utiliza;
    c.verificacoes = verificacoes;
    return c;
}

QString pacoteSequencia(const char *corpo)
{
    return STX + QString::fromLatin1(corpo) + ETX;
}

// A sequence number that differs from the last one starts a new weighing: that packet shows 0 and
// stable, and the weight appears with the next packet of the same number. Thus 17, 17, 18, 18
// gives 0, 60.25, 0, 131.4. The zero is stable even in the case where the weight after it is not.
// In the short case a full packet has 11 characters and the last one has 9.
INSTANTIATE_TEST_SUITE_P(
    Sequencial, Leituras,
    ::testing::Values(
        Sequencia{"NovaPesagemZeroEstavelDepoisPeso", sequencial(1, 2),
                  {{pacoteSequencia("17 0060200"), 0, true, true},
                   {pacoteSequencia("17 0060250"), 60.25, true, true},
                   {pacoteSequencia("18 0131400"), 0, true, true},
                   {pacoteSequencia("18 0131400"), 131.4, true, true}}},
        Sequencia{"SemVerificacaoNemEstabilizacaoInstavel", sequencial(0, 0),
                  {{pacoteSequencia("5 0060200"), 0, true, true},
                   {pacoteSequencia("5 0060200"), 60.2, false, true}}},
        Sequencia{"SequenciaDanificadaMantemAAnterior", sequencial(1, 2),
                  {{pacoteSequencia("7 0060200"), 0, true, true},
                   {pacoteSequencia("7x 0060300"), 60.3, true, true}}},
        // Restoring after a short packet brings back the weight before the new weighing began.
        Sequencia{"CurtoDepoisDaNovaPesagemRestaura",
                  [] { Configuracao c = sequencial(1, 2); c.tamanhoBuffer = 11; return c; }(),
                  {{pacoteSequencia("3 0060200"), 0, true, true},
                   {pacoteSequencia("3 0060200"), 60.2, true, true},
                   {pacoteSequencia("4 0001000"), 0, true, true},
                   {pacoteSequencia("4 00010"), 60.2, true, false}}}));

// These readings carry their own decimal point. casas stays at 3 and yet "[131.4]" must give
// 131.4, so no division by a power of ten applies, and the point is read under either separator
// setting.
Configuracao protocolo2(std::int16_t utiliza, std::int16_t verificacoes)
{
    Configuracao c;
    c.protocolo = 2;
    c.utilizaEstabilizacao = utiliza;
    c.verificacoes = verificacoes;
    return c;
}

// Valid only at the start of a sequence: the 0 expected from the first two packets is the weight
// of a new parser. Stability follows each packet at once, while the weight waits for the third.
std::vector<Passo> tresIguais(const char *pacote, double peso, bool estavel)
{
    return {{pacote, 0, estavel, false}, {pacote, 0, estavel, false}, {pacote, peso, estavel, true}};
}

// Three agreeing packets and a fourth, so the restore point is the current weight; then the packet.
std::vector<Passo> comQuartoIgual(const char *pacote, Passo depois)
{
    auto v = tresIguais("[5.0]", 5, true);
    v.push_back({"[5.0]", 5, true, true});
    // Fills in the packet that callers leave as {} in depois, so they spell out only the expected
    // weight, stability and processed flag.
    depois.pacote = QString::fromLatin1(pacote);
    v.push_back(depois);
    return v;
}

// Confirmation and stability are counted apart. With two verifications "[20.0]" becomes the weight
// on the third packet and is stable on the sixth, because repetitions count from when it became
// current. A different reading in between restarts the confirmation: 10, 10, 11, 10, 10, 10 gives
// 10 on the last packet.
INSTANTIATE_TEST_SUITE_P(
    Protocolo2, Leituras,
    ::testing::Values(
        Sequencia{"TerceiroIgualViraCorrente", protocolo2(1, 0), tresIguais("[131.4]\r\n", 131.4, true)},
        Sequencia{"TerceiroIgualComPontoDecimal", protocolo2(1, 0), tresIguais("[131.4]", 131.4, true), u'.'},
        Sequencia{"UInicialInstavel", protocolo2(1, 0), tresIguais("[U60.2]", 60.2, false)},
        Sequencia{"NegativoEstavel", protocolo2(1, 0), tresIguais("[-1.5]", -1.5, true)},
        Sequencia{"RepeticoesPorVerificacao", protocolo2(0, 2),
                  {{"[20.0]", 0, false, false},
                   {"[20.0]", 0, false, false},
                   {"[20.0]", 20, false, true},
                   {"[20.0]", 20, false, true},
                   {"[20.0]", 20, false, true},
                   {"[20.0]", 20, true, true}}},
        Sequencia{"OutroPesoNoMeioRecomeca", protocolo2(1, 0),
                  {{"[10.0]", 0, true, false},
                   {"[10.0]", 0, true, false},
                   {"[11.0]", 0, true, false},
                   {"[10.0]", 0, true, false},
                   {"[10.0]", 0, true, false},
                   {"[10.0]", 10, true, true}}},
        Sequencia{"DoisUIgnorado", protocolo2(1, 0), comQuartoIgual("[UU5.0]", {{}, 5, true, false})},
        Sequencia{"DoisPontosIgnorado", protocolo2(1, 0), comQuartoIgual("[U5.0.1]", {{}, 5, true, false})},
        Sequencia{"UForaDoInicioIgnorado", protocolo2(1, 0), comQuartoIgual("[5.0U]", {{}, 5, true, false})},
        Sequencia{"ColcheteRepetidoIgnorado", protocolo2(1, 0), comQuartoIgual("[[5.0]]", {{}, 5, true, false})},
        // Restoring goes back to the weight before the last packet: right after a reading became
        // current, that is the weight it replaced.
        Sequencia{"IgnoradoLogoAposConfirmarVoltaAoPesoAnterior", protocolo2(1, 0),
                  [] { auto v = tresIguais("[5.0]", 5, true); v.push_back({"[UU5.0]", 0, true, false}); return v; }()},
        // A reading that does not convert repeats the weight before it and counts towards the
        // confirmation like any other; its own first character still decides stability.
        Sequencia{"NaoConvertidoRepeteOAnterior", protocolo2(1, 0), comQuartoIgual("[x5,0]", {{}, 5, false, true})}));

// Restoring needs a restore point: the stability of the last good packet comes back with its
// weight after a short packet, whatever the packets in between showed.
TEST(TBalancaRestauracao, PacoteCurtoDevolvePesoEEstabilidadeDoUltimoBom)
{
    TBalanca b;
    Configuracao c = comBuffer(7);
    configurar(b, c);
    b.processarString(core::Variant(QStringLiteral("S012345")));
    // Three characters against the seven required, so the weight field is not read at all.
    b.processarString(core::Variant(QStringLiteral("S01")));
    EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
    EXPECT_TRUE(b.PesoEstavel());
    EXPECT_FALSE(b.StringProcessada());
}

// A packet whose weight cannot be read keeps the last good weight, and says so: its stability
// character (garbage can hold an "S" there) must not make that old weight a stable one.
TEST(TBalancaRestauracao, PacoteDanificadoSeDeclara)
{
    // The packets in bom begin with "U" or "[" and those in pacote mostly with "S", the pairing in
    // which an old unstable weight could be passed off as stable. danificado is expected after the
    // second packet.
    const struct
    {
        const char *caso;
        Configuracao configuracao;
        QString bom;
        QString pacote;
        bool danificado;
    } casos[] = {
        {"good packet", Configuracao{}, QStringLiteral("U012345"), QStringLiteral("S054321"), false},
        {"letters in the weight field", Configuracao{}, QStringLiteral("U012345"), QStringLiteral("S01X345"), true},
        {"short packet", comBuffer(7), QStringLiteral("U012345"), QStringLiteral("S01"), true},
        {"protocol 2 not a number", protocolo2(1, 0), QStringLiteral("[12.5]"), QStringLiteral("[1x.5]"), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TBalanca b;
        configurar(b, c.configuracao);
        b.processarString(core::Variant(c.bom));
        // Holds for the protocol 2 case as well: a first reading that still waits for confirmation
        // is not a damaged one.
        EXPECT_FALSE(b.PacoteDanificado());
        b.processarString(core::Variant(c.pacote));
        EXPECT_EQ(b.PacoteDanificado(), c.danificado);
    }
}

// The previous sequence number starts at 0, so a first sequential packet numbered 17 already
// counts as a new weighing.
TEST(TBalancaCriacao, ComecaZeradoESemHistorico)
{
    TBalanca b;
    EXPECT_EQ(b.ProtocoloCapturaPeso(), 0);
    EXPECT_EQ(b.TamanhoBuffer(), 0);
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_EQ(b.Peso(), 0);
    EXPECT_FALSE(b.PesoEstavel());
    EXPECT_EQ(b.vSeqPesagemAnterior, 0);
    EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 0);
    EXPECT_EQ(b.QuantidadeChecagemPeso, 0);
}

// The packet component hands over whatever arrived; no value of any kind may escape as an error.
TEST(TBalancaRobustez, NenhumPacoteLevantaErro)
{
    // Covers an unset value, a null, a number in place of text, empty text, a run of digits too
    // large for a double, and text that is empty once its line breaks are removed.
    const std::vector<core::Variant> valores{core::Variant(), core::Variant::null(), core::Variant(3.5),
                                             core::Variant(QString()), core::Variant(QString(500, u'9')),
                                             core::Variant(QStringLiteral("\r\n\r\n"))};
    for (std::int16_t protocolo : {0, 2}) {
        for (std::int16_t forma : {0, 1}) {
            TBalanca b;
            Configuracao c;
            c.protocolo = protocolo;
            c.formaEnvio = forma;
            // Positions before the start of the packet, a length far past its end, and decimals
            // for which 10^400 overflows a double to infinity.
            c.posicaoSequencia = -3;
            c.posicaoPeso = -1;
            c.tamanhoPeso = 32000;
            c.casas = 400;
            configurar(b, c);
            // The same parser takes the values in turn, so each one also meets whatever state the
            // previous one left.
            for (const auto &v : valores)
                EXPECT_NO_THROW(b.processarString(v)) << protocolo << "/" << forma;
        }
    }
}

// The weight field as the description reads it, step by step with plain text operations: the
// parser's own reading must give the same weight for any field.
std::optional<double> pesoDeReferencia(QString campo, int casas)
{
    // Just the first comma and the first point go. "1.23.4" becomes "123.4", and the point that
    // remains is left for the conversion to judge.
    QString limpo = campo;
    if (const auto i = limpo.indexOf(u','); i >= 0)
        limpo.remove(i, 1);
    if (const auto i = limpo.indexOf(u'.'); i >= 0)
        limpo.remove(i, 1);
    // A second copy without the next point and without spaces is compared with the digits alone. A
    // sign, a letter, a tab, a second comma or a third point makes the two differ, and the field
    // is rejected.
    QString teste = limpo;
    if (const auto i = teste.indexOf(u'.'); i >= 0)
        teste.remove(i, 1);
    teste.remove(u' ');
    if (SomenteDigitos(limpo) != teste)
        return std::nullopt;
    // The conversion catches what the comparison lets through: an empty field, a space between
    // digits, and a remaining point while the comma is the decimal separator. With the point as
    // separator and two decimals, "1.23.4" ends as 123.4 / 100 = 1.234.
    double v = 0;
    if (!core::TryStrToFloat(limpo, v))
        return std::nullopt;
    return v / std::pow(10.0, casas);
}

TEST(TBalancaReferencia, CampoAleatorioLidoComoADescricao)
{
    const QString alfabeto = QStringLiteral("0123456789 .,-Ab\t");
    QRandomGenerator gerador(20240611);
    for (QChar decimal : {u',', u'.'}) {
        // Must cover both the parser and pesoDeReferencia, since the two have to convert under the
        // same separator to be comparable.
        core::ScopedFormatSettings regional(separador(decimal));
        for (int n = 0; n < 20000; ++n) {
            QString campo;
            // The upper bound is excluded, so fields have 0 to 8 characters and fit whole in the
            // tamanhoPeso of 8 set below.
            const int tamanho = gerador.bounded(0, 9);
            for (int i = 0; i < tamanho; ++i)
                campo += alfabeto[gerador.bounded(int(alfabeto.size()))];
            // Packets that the test gives in the same start: a known weight, then the field.
            TBalanca b;
            Configuracao c;
            c.tamanhoPeso = 8;
            c.casas = 2;
            configurar(b, c);
            // 4200 with two decimals is 42.0, the weight that must remain when the field after it
            // is rejected; the fallback in the comparison below relies on it.
            b.processarString(core::Variant(QStringLiteral("S00004200")));
            b.processarString(core::Variant(QStringLiteral("S") + campo));
            const std::optional<double> esperado = pesoDeReferencia(campo, 2);
            EXPECT_DOUBLE_EQ(b.Peso(), esperado.value_or(42.0)) << "field '" << campo.toStdString() << "'";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frames cut out of a raw stream

// The frame cutter as the description reads it, searching the whole buffer every time.
struct CortadorDeReferencia
{
    // 0 stands for a frame of 25 characters, as the choice of n in cortar shows. The length does
    // not include the start character.
    int tamanhoBuffer = 0;
    int inicio = 2;
    QString buffer;

    QString cortar(const QString &texto)
    {
        const int n = tamanhoBuffer != 0 ? tamanhoBuffer : 25;
        buffer += texto;
        // Too little text for a frame, so the buffer is left as it is, noise included, until more
        // arrives.
        if (buffer.size() < n)
            return {};
        QString frame;
        const auto i = buffer.indexOf(QChar(char16_t(inicio)));
        if (i >= 0) {
            // The start character is there but its frame is not complete. Just the noise before it
            // is dropped, so the next piece continues the same frame.
            if (buffer.size() - (i + 1) < n) {
                buffer.remove(0, i);
            } else {
                frame = buffer.mid(i + 1, n);
                buffer.remove(0, i + 1 + n);
            }
        }
        // Trimming comes after the search, so a long piece is searched whole before its beginning
        // is lost. A buffer shorter than n has already returned above, which lets it grow past 200
        // and makes a 230-character frame possible.
        if (buffer.size() > 200)
            buffer.remove(0, buffer.size() - 200);
        return frame;
    }
};

// Gives exactly n printable ASCII characters, codes 32 to 126. A rejected character is drawn again
// rather than skipped, so the length does not depend on evitar.
QString ruido(int n, QChar evitar, QRandomGenerator &g)
{
    QString s;
    while (s.size() < n) {
        const QChar c(char16_t(g.bounded(32, 127)));
        if (c != evitar)
            s += c;
    }
    return s;
}

TEST(GeraStringLeitura, InicioSeguidoDe25CaracteresDaOFrame)
{
    QRandomGenerator g(7);
    const QString corpo = ruido(25, STX, g);
    TBalanca b;
    b.setCaracterInicioString(2);
    QString frame;
    // 5 + 1 + 10 = 16 characters, fewer than the 25 of the default size. The second piece brings
    // the buffer to 34, with 28 after the start character: the frame and the three characters of
    // noise that follow it.
    b.geraStringLeitura(ruido(5, STX, g) + STX + corpo.left(10), frame);
    EXPECT_TRUE(frame.isEmpty());
    b.geraStringLeitura(corpo.mid(10) + ruido(3, STX, g), frame);
    EXPECT_EQ(frame, corpo);
}

TEST(GeraStringLeitura, RuidoSemInicioNaoDaFrame)
{
    QRandomGenerator g(8);
    TBalanca b;
    b.setCaracterInicioString(2);
    // A value left over from before, which shows that the call clears the output when there is no
    // frame. The 30 characters of noise exceed the frame size, so the start character really is
    // searched for.
    QString frame = QStringLiteral("x");
    b.geraStringLeitura(ruido(30, STX, g), frame);
    EXPECT_TRUE(frame.isEmpty());
}

TEST(GeraStringLeitura, DoisFramesNumPedacoSaemUmPorChamada)
{
    TBalanca b;
    b.setCaracterInicioString('#');
    b.setTamanhoBuffer(4);
    QString frame;
    b.geraStringLeitura(QStringLiteral("..#abcd#efgh"), frame);
    EXPECT_EQ(frame, QStringLiteral("abcd"));
    // An empty piece asks for what is already buffered. After "abcd" the buffer holds "#efgh",
    // exactly one more frame, and the third call finds it empty.
    b.geraStringLeitura(QString(), frame);
    EXPECT_EQ(frame, QStringLiteral("efgh"));
    b.geraStringLeitura(QString(), frame);
    EXPECT_TRUE(frame.isEmpty());
}

// Past 200 characters only the last 200 stay: a start character is found again only when it is
// among them. The noise holds no start character while it arrives; the character searched for is
// changed afterwards.
TEST(GeraStringLeitura, BufferGuardaOsUltimos200)
{
    struct Caso
    {
        int posicaoDoA;
        // Of 250 characters, indexes 50 to 249 survive. An "A" at 49 is the last one lost and one
        // at 50 the first one kept.
        bool achado;
    } casos[] = {{49, false}, {50, true}, {120, true}};
    for (const Caso &c : casos) {
        QRandomGenerator g(9);
        QString fluxo = ruido(250, u'A', g);
        // The noise was made without "A", so this is the only one in the stream and a frame can
        // start nowhere else.
        fluxo[c.posicaoDoA] = u'A';
        TBalanca b;
        b.setCaracterInicioString(2);
        QString frame;
        b.geraStringLeitura(fluxo, frame);
        ASSERT_TRUE(frame.isEmpty());
        b.setCaracterInicioString('A');
        b.geraStringLeitura(QString(), frame);
        EXPECT_EQ(!frame.isEmpty(), c.achado) << c.posicaoDoA;
        if (c.achado) {
            EXPECT_EQ(frame, fluxo.mid(c.posicaoDoA + 1, 25));
        }
    }
}

// Random streams in random pieces: the parser's frames are the reference's, piece by piece.
TEST(GeraStringLeitura, FluxoAleatorioIgualAReferencia)
{
    // 0 selects the default of 25. With 199 a frame and its start character fill the 200 kept
    // characters exactly, and 230 is longer than what trimming leaves.
    for (int tamanho : {0, 1, 10, 25, 199, 230}) {
        QRandomGenerator g(quint32(1000 + tamanho));
        TBalanca b;
        b.setCaracterInicioString(2);
        b.setTamanhoBuffer(std::int16_t(tamanho));
        // Size and start character must match the two setters above, or the frames would differ
        // for reasons unrelated to the cutting.
        CortadorDeReferencia referencia{tamanho, 2, {}};
        int frames = 0;
        for (int n = 0; n < 3000; ++n) {
            QString pedaco;
            // Zero to three parts, so some pieces are empty and just draw a frame already waiting,
            // while others can hold several start characters.
            const int partes = g.bounded(0, 4);
            for (int p = 0; p < partes; ++p) {
                pedaco += ruido(g.bounded(0, 40), STX, g);
                if (g.bounded(3) == 0)
                    pedaco += STX;
            }
            QString frame;
            b.geraStringLeitura(pedaco, frame);
            const QString esperado = referencia.cortar(pedaco);
            // Stops at the first difference: once the two buffers diverge, later pieces would fail
            // too and hide where it began.
            ASSERT_EQ(frame, esperado) << "size " << tamanho << " piece " << n;
            frames += !esperado.isEmpty();
        }
        // Makes sure the comparison was not between empty frames alone.
        EXPECT_GT(frames, 0) << "size " << tamanho;
    }
}

} // namespace
