/*
 * Tests how the station opens, configures, reads, searches and closes the ports of its scale,
 * barcode reader and pH reader. Pseudo-terminals stand for the serial ports and a local TCP server
 * for a network scale, with simulators sending at the far end. Estacao gives each test a temporary
 * folder and a map from COM names to terminals, so criarPortas() must run before a port is opened
 * by name. Deteccao adds a test database and a thread that keeps a scale talking. Expected
 * warnings are queued in a DialogScript before the call that raises them.
 */
#include "devices/Rotinas.h"
#include "devices/U_RotinaBalanca.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/SerialPort.h"
#include "session/U_Datamodule_Library.h"
#include "sim/PtyDevice.h"
#include "sim/ScaleSimulator.h"
#include "sim/TcpBroadcaster.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// The warning for the scale and the pH reader. For a network scale the quoted name is
// "address:port".
QString w1(const QString &porta)
{
    return QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(porta);
}

// The barcode reader has a wording of its own.
QString w2(const QString &porta)
{
    return QStringLiteral("Leitor Serial parametrizado \"%1\" não existe ou está indisponível.").arg(porta);
}

const QString kDeteccao = QStringLiteral(
    "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!");

// The station's working folder under a temporary folder of the test, with pseudo-terminals that
// the port map names COM1, COM2, ...
class Estacao : public ::testing::Test
{
protected:
    // Points the temporary folder into m_raiz before a test asks for PastaTemporaria(), so the
    // port map and the stored settings of one test never meet those of another. The destructor
    // puts the former value back.
    Estacao()
    {
        m_tmpdirAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_raiz.path()));
    }
    ~Estacao() override { qputenv("TMPDIR", m_tmpdirAntes); }

    // Creates n pseudo-terminals mapped to COM1..COMn.
    void criarPortas(int n)
    {
        // The map is an INI file with a group "Portas", where the key COM1 holds the path of the
        // first terminal's slave side, COM2 the second, and so on.
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        for (int i = 0; i < n; ++i) {
            auto pty = std::make_unique<sim::PtyDevice>();
            // A failed ASSERT returns from the function it stands in, which is why this helper
            // must return void.
            ASSERT_TRUE(pty->open()) << pty->errorString().toStdString();
            mapa.setValue(QStringLiteral("Portas/COM%1").arg(i + 1), pty->slavePath());
            // The terminals stay open as long as the fixture lives, so the mapped paths remain
            // valid for the whole test.
            m_ptys.push_back(std::move(pty));
        }
        mapa.sync();
    }
    // COM numbers start at 1 and the vector at 0: pty(3) is m_ptys[2]. The number must not exceed
    // what criarPortas() made.
    sim::PtyDevice &pty(int com) { return *m_ptys[size_t(com - 1)]; }

    // Common settings for all three devices: 9600 baud, 8 data bits, 1 stop bit. The port names
    // are left for each test to fill in. Parametrizado is set because a station without parameters
    // opens from the stored settings instead.
    static TParametrizacaoPeriferico parametrosSeriais()
    {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.BitsSegundos = p.BitsSegundosLeitor = p.BitsSegundosLeitorPH = 9600;
        p.BitsDados = p.BitsDadosLeitor = p.BitsDadosLeitorPH = 8;
        p.BitsParada = p.BitsParadaLeitor = p.BitsParadaLeitorPH = 1;
        return p;
    }

    // Must stay the first member: the constructor's body uses its path, and being destroyed last
    // it outlives the terminals.
    QTemporaryDir m_raiz;
    QByteArray m_tmpdirAntes;
    std::vector<std::unique_ptr<sim::PtyDevice>> m_ptys;
};

enum class Rotina { Balanca, Leitor, LeitorPH };

// Lets the table tests call the three opening routines in one way. The scale's routine takes no
// packet, so pacote is unused there. The pH case leaves the switch for the final return, which
// gives every path a value.
bool abrir(Rotina r, QObject *componente, serial::DataPacket *pacote, const TParametrizacaoPeriferico &p)
{
    switch (r) {
    case Rotina::Balanca:
        return AbrirPortaBalanca(componente, p);
    case Rotina::Leitor:
        return AbrirPortaLeitor(componente, pacote, p);
    case Rotina::LeitorPH:
        break;
    }
    return AbrirPortaLeitorPH(componente, pacote, p);
}

void definirPorta(TParametrizacaoPeriferico &p, Rotina r, const QString &porta)
{
    (r == Rotina::Balanca ? p.PortaComunicacao : r == Rotina::Leitor ? p.PortaComunicacaoLeitor
                                                                     : p.PortaComunicacaoLeitorPH) = porta;
}

// A missing or busy port is reported with the device's warning and left closed; a free one opens
// without a word.
TEST_F(Estacao, AberturaAvisaPortaInexistenteOuOcupada)
{
    criarPortas(1);
    // Stands for another program that holds the port. It needs the same map folder, or COM1 would
    // not lead it to the test's terminal.
    serial::SerialPort ocupante;
    ocupante.setPortMapFolder(PastaTemporaria());
    ocupante.setPortName(QStringLiteral("COM1"));

    // Only COM1 is created, so COM7 is a name the map does not know, while a busy port is COM1
    // already held by ocupante.
    enum class Situacao { Livre, Inexistente, Ocupada };
    const struct
    {
        Rotina rotina;
        Situacao situacao;
        QString aviso;  // empty: none
    } casos[] = {
        {Rotina::Balanca, Situacao::Livre, {}},
        {Rotina::Leitor, Situacao::Livre, {}},
        {Rotina::LeitorPH, Situacao::Livre, {}},
        {Rotina::Balanca, Situacao::Inexistente, w1(QStringLiteral("COM7"))},
        {Rotina::Leitor, Situacao::Inexistente, w2(QStringLiteral("COM7"))},
        {Rotina::LeitorPH, Situacao::Inexistente, w1(QStringLiteral("COM7"))},
        {Rotina::Balanca, Situacao::Ocupada, w1(QStringLiteral("COM1"))},
        {Rotina::Leitor, Situacao::Ocupada, w2(QStringLiteral("COM1"))},
        {Rotina::LeitorPH, Situacao::Ocupada, w1(QStringLiteral("COM1"))},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(::testing::Message() << int(c.rotina) << "/" << int(c.situacao));
        TParametrizacaoPeriferico p = parametrosSeriais();
        definirPorta(p, c.rotina, c.situacao == Situacao::Inexistente ? QStringLiteral("COM7") : QStringLiteral("COM1"));
        // Taken only for the busy rows and released at the end of each round, so each row starts
        // with COM1 free.
        if (c.situacao == Situacao::Ocupada) {
            ASSERT_TRUE(ocupante.open()) << ocupante.errorString().toStdString();
        }
        serial::SerialPort porta;
        serial::DataPacket pacote;
        {
            testsupport::DialogScript script;
            if (!c.aviso.isEmpty())
                script.message(c.aviso, ui::mrOk, kAdvertencia);
            // The routine's result, the warning and the port's state must agree: true with no
            // message and an open port, or false with one message and a closed port.
            EXPECT_EQ(abrir(c.rotina, &porta, &pacote, p), c.aviso.isEmpty());
            if (!c.aviso.isEmpty()) {
                EXPECT_EQ(script.seen(), QStringList{kAdvertencia + QStringLiteral(" | ") + c.aviso});
            }
        }
        EXPECT_EQ(porta.isConnected(), c.aviso.isEmpty());
        // The port is closed in the failing rows as well, so closing one that never opened is
        // exercised too.
        FecharPorta(&porta);
        ocupante.close();
    }
}

TEST_F(Estacao, ComponenteDesconhecidoAvisa)
{
    // Nothing but a component of an unknown class is wrong here: the parameters are the usual
    // ones, and each of the three routines must refuse it with the same text.
    const QString w4 = QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
    for (Rotina r : {Rotina::Balanca, Rotina::Leitor, Rotina::LeitorPH}) {
        QObject outro;
        testsupport::DialogScript script;
        script.message(w4, ui::mrOk, kAdvertencia);
        // No packet is passed, since the call is expected to end at the component.
        EXPECT_FALSE(abrir(r, &outro, nullptr, parametrosSeriais()));
        EXPECT_EQ(script.seen(), QStringList{kAdvertencia + QStringLiteral(" | ") + w4});
    }
}

// The scale's settings are applied before the port is looked for, the readers' only once it is
// found; the readers accept fewer rates than the scale.
TEST_F(Estacao, ConfiguracaoSerialAplicada)
{
    criarPortas(1);
    // Each setting is paired with the value the port must end up with. Values that are not
    // accepted fall back: 1234 baud leaves the 2400 set beforehand, 1.4 stop bits become two and 9
    // data bits become 8. The scale takes 115200 where the reader stays at 2400, and the pH reader
    // takes 38400 but not 57600.
    const struct
    {
        Rotina rotina;
        int taxa;
        int taxaEsperada;
        double parada;
        serial::StopBits paradaEsperada;
        int dados;
        int dadosEsperados;
        TParidadePeriferico paridade;
        serial::Parity paridadeEsperada;
        TControleFluxo fluxo;
        serial::FlowControl fluxoEsperado;
    } casos[] = {
        {Rotina::Balanca, 115200, 115200, 1.5, serial::StopBits::OneAndHalf, 7, 7, ppPar, serial::Parity::Even,
         cfHardware, serial::FlowControl::Hardware},
        {Rotina::Balanca, 1234, 2400, 1.4, serial::StopBits::Two, 9, 8, ppImpar, serial::Parity::Odd, cfSoftware,
         serial::FlowControl::Software},
        {Rotina::Balanca, 256000, 256000, 2, serial::StopBits::Two, 5, 5, ppMarca, serial::Parity::Mark, cfNenhum,
         serial::FlowControl::None},
        {Rotina::Leitor, 115200, 2400, 1, serial::StopBits::One, 8, 8, ppEspaco, serial::Parity::Space, cfNenhum,
         serial::FlowControl::None},
        {Rotina::Leitor, 19200, 19200, 1, serial::StopBits::One, 6, 6, ppNenhum, serial::Parity::None, cfNenhum,
         serial::FlowControl::None},
        {Rotina::LeitorPH, 38400, 38400, 2, serial::StopBits::Two, 8, 8, ppPar, serial::Parity::Even, cfNenhum,
         serial::FlowControl::None},
        {Rotina::LeitorPH, 57600, 2400, 1, serial::StopBits::One, 8, 8, ppNenhum, serial::Parity::None, cfNenhum,
         serial::FlowControl::None},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(::testing::Message() << int(c.rotina) << " rate " << c.taxa);
        TParametrizacaoPeriferico p = parametrosSeriais();
        switch (c.rotina) {
        case Rotina::Balanca:
            // A missing port: the settings show what was applied before the search.
            p.PortaComunicacao = QStringLiteral("COM9");
            p.BitsSegundos = c.taxa, p.BitsParada = c.parada, p.BitsDados = c.dados;
            p.Paridade = c.paridade, p.ControleFluxo = c.fluxo;
            break;
        case Rotina::Leitor:
            // The readers get a port that exists, because their settings are applied only after it
            // is found.
            p.PortaComunicacaoLeitor = QStringLiteral("COM1");
            p.BitsSegundosLeitor = c.taxa, p.BitsParadaLeitor = c.parada, p.BitsDadosLeitor = c.dados;
            p.ParidadeLeitor = c.paridade, p.ControleFluxoLeitor = c.fluxo;
            break;
        case Rotina::LeitorPH:
            p.PortaComunicacaoLeitorPH = QStringLiteral("COM1");
            p.BitsSegundosLeitorPH = c.taxa, p.BitsParadaLeitorPH = c.parada, p.BitsDadosLeitorPH = c.dados;
            p.ParidadeLeitorPH = c.paridade, p.ControleFluxoLeitorPH = c.fluxo;
            break;
        }
        serial::SerialPort porta;
        // A known starting rate: a refused rate shows up as 2400 still being there. None of the
        // rows asks for 2400 itself.
        porta.setBaudRate(2400);
        serial::DataPacket pacote;
        testsupport::DialogScript script;
        // Only the scale's rows name a missing port, so only they lead to a warning.
        if (c.rotina == Rotina::Balanca)
            script.message(w1(QStringLiteral("COM9")), ui::mrOk, kAdvertencia);
        // The result is not checked, because it differs between the scale's rows and the readers';
        // this test looks at the settings alone.
        abrir(c.rotina, &porta, &pacote, p);
        EXPECT_EQ(porta.baudRate(), c.taxaEsperada);
        EXPECT_EQ(porta.stopBits(), c.paradaEsperada);
        EXPECT_EQ(porta.dataBits(), c.dadosEsperados);
        EXPECT_EQ(porta.parity(), c.paridadeEsperada);
        EXPECT_EQ(porta.flowControl(), c.fluxoEsperado);
        FecharPorta(&porta);
    }
}

// The reader's packet is bound to its port with the station's start and end strings.
TEST_F(Estacao, LeitorEntregaPacotesEmolduradosPelaEstacao)
{
    criarPortas(2);
    // Each reader gets its own port and its own pair of framing characters, so a mix-up between
    // the two sets of fields would show in the packets.
    TParametrizacaoPeriferico p = parametrosSeriais();
    p.PortaComunicacaoLeitor = QStringLiteral("COM1");
    p.StringInicioLeitor = QStringLiteral("#");
    p.StringFimLeitor = QStringLiteral("!");
    p.PortaComunicacaoLeitorPH = QStringLiteral("COM2");
    p.StringInicioLeitorPH = QStringLiteral("<");
    p.StringFimLeitorPH = QStringLiteral(">");

    // A script with no message queued, as these openings should raise none.
    testsupport::DialogScript semAvisos;
    serial::SerialPort leitor, leitorPH;
    serial::DataPacket pacote, pacotePH;
    QStringList lidos, lidosPH;
    // Connected before the ports open, so that no packet can be missed.
    QObject::connect(&pacote, &serial::DataPacket::textPacket, [&](const QString &t) { lidos << t; });
    QObject::connect(&pacotePH, &serial::DataPacket::textPacket, [&](const QString &t) { lidosPH << t; });
    ASSERT_TRUE(AbrirPortaLeitor(&leitor, &pacote, p));
    ASSERT_TRUE(AbrirPortaLeitorPH(&leitorPH, &pacotePH, p));

    // The "lixo" ahead of the start character must be dropped, and neither "#" nor "!" may appear
    // in the delivered text.
    pty(1).write("lixo#R0000000001234A1!");
    pty(2).write("<pH 5.62>");
    // Waiting runs the event loop, through which the bytes reach the packets. Five seconds is the
    // upper limit, not the usual time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lidos.isEmpty() && !lidosPH.isEmpty(); }, 5000));
    EXPECT_EQ(lidos, QStringList{QStringLiteral("R0000000001234A1")});
    EXPECT_EQ(lidosPH, QStringList{QStringLiteral("pH 5.62")});
    // Positions count from 1: in "pH 5.62" the fourth character is the 5, and four characters from
    // there give "5.62".
    p.PosicaoInicioMedicaoPH = 4, p.TamanhoMedicaoPH = 4, p.NumeroDecimaisMedicaoPH = 2;
    EXPECT_DOUBLE_EQ(ValorMedicaoPH(p, lidosPH.first()), 5.62);

    FecharPorta(&leitor);
    FecharPorta(&leitorPH);
    EXPECT_FALSE(leitor.isConnected());
}

// Closing stores the port's settings; a station without parameters opens from them again.
TEST_F(Estacao, SemParametrosAbreComOQueOFechamentoGuardou)
{
    criarPortas(1);
    TParametrizacaoPeriferico p = parametrosSeriais();
    p.PortaComunicacaoLeitorPH = QStringLiteral("COM1");
    // Rate and parity differ from the common settings, so finding them again later shows that they
    // came from the stored file.
    p.BitsSegundosLeitorPH = 4800;
    p.ParidadeLeitorPH = ppImpar;
    {
        serial::SerialPort porta;
        // The stored settings belong to the component's name. The second port below is a new
        // object with the same name and therefore finds them.
        porta.setObjectName(QStringLiteral("ComPortLeitorPH"));
        serial::DataPacket pacote;
        ASSERT_TRUE(AbrirPortaLeitorPH(&porta, &pacote, p));
        // This close writes the settings, so it has to come before the file is looked for.
        FecharPorta(&porta);
    }
    ASSERT_TRUE(QFile::exists(PastaTemporaria() + QStringLiteral("PORT.INI")));

    testsupport::DialogScript semAvisos;
    serial::SerialPort porta;
    porta.setObjectName(QStringLiteral("ComPortLeitorPH"));
    serial::DataPacket pacote;
    // Default parameters carry no port name or rate from this test; whatever the port opens with
    // must come from PORT.INI.
    EXPECT_TRUE(AbrirPortaLeitorPH(&porta, &pacote, TParametrizacaoPeriferico{}));
    EXPECT_EQ(porta.portName(), QStringLiteral("COM1"));
    EXPECT_EQ(porta.baudRate(), 4800);
    EXPECT_EQ(porta.parity(), serial::Parity::Odd);
    FecharPorta(&porta);

    // Another component keeps settings of its own: nothing stored for it, no port, no opening.
    serial::SerialPort outra;
    // PORT.INI exists by now, but it holds an entry for the pH reader's name only.
    outra.setObjectName(QStringLiteral("ComPortBalanca"));
    EXPECT_FALSE(AbrirPortaBalanca(&outra, TParametrizacaoPeriferico{}));
}

// The scale's layout as the weighing screen copies it into the parser.
void configurarLeituraPeso(TBalanca &b, const TParametrizacaoPeriferico &p)
{
    // The layout numbers are narrowed to the 16-bit type that the parser's setters are given; the
    // positions and lengths used here are one-digit numbers.
    b.setPosicaoCaracterEstabilizacao(std::int16_t(p.PosicoesInicioEstab));
    b.setCaracterPesoEstavel(p.CaracterEstab);
    b.setPosicaoInicioPeso(std::int16_t(p.PosicoesInicioPeso));
    b.setTamanhoPeso(std::int16_t(p.TamanhoString));
    b.setCasasDecimaisPeso(std::int16_t(p.NumeroDecimais));
    b.setUtilizaEstabilizacaoBalanca(std::int16_t(p.UtilizaEstabilizacaoBalanca));
    b.setQuantidadeVerificacoesPeso(std::int16_t(p.QuantidadeVerificacaoPeso));
}

// The rail scale's format: start character, stability letter, seven digits with three implied
// decimals, end character. A stable 131.4 is sent as 0x02, "S", "0131400", 0x03, ten bytes in all.
// Detection and reading tests share it, so a change here also changes the text they look for.
sim::ScaleFormat formatoTrilho()
{
    sim::ScaleFormat f;
    f.protocol = sim::ScaleProtocol::Fixed;
    f.startChar = 0x02;
    f.endChar = 0x03;
    f.weightLength = 7;
    f.decimals = 3;
    return f;
}

// Derives the station's parameters from the simulator's format, so that the sending and the
// parsing side cannot drift apart. How the scale is reached, by serial port or by address, is left
// for the test to add.
TParametrizacaoPeriferico parametrosDaBalanca(const sim::ScaleFormat &f)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.BitsSegundos = 9600, p.BitsDados = 8, p.BitsParada = 1;
    // Counted from 1 with the start character included: the stability letter is at 2 and the
    // weight begins at 3.
    p.PosicoesInicioEstab = f.stabilityPosition();
    p.CaracterEstab = QString(QLatin1Char(f.stableChar));
    p.PosicoesInicioPeso = f.weightPosition();
    p.TamanhoString = f.weightLength;
    p.NumeroDecimais = f.decimals;
    p.UtilizaEstabilizacaoBalanca = 1;
    p.CaracterInicio = f.startChar;
    p.CaracterFim = f.endChar;
    return p;
}

// The packet component frames the scale's packets with its start and end characters included, as
// the weighing screen sets it up.
void emoldurarBalanca(serial::DataPacket &pacote, const TParametrizacaoPeriferico &p, TBalanca &b)
{
    // Built as an array of one byte from the character code; 0x02 is not printable and has no text
    // form in the parameters.
    pacote.setStartString(QByteArray(1, char(p.CaracterInicio)));
    pacote.setStopString(QByteArray(1, char(p.CaracterFim)));
    // The layout positions count the start character. Without it in the packet the stability
    // letter would sit at 1 instead of 2 and each field would be read one place off.
    pacote.setIncludeStrings(true);
    // The parser is captured by reference, so it must be alive whenever a packet arrives. The
    // tests close the port or socket before their parser goes out of scope.
    QObject::connect(&pacote, &serial::DataPacket::textPacket,
                     [&b](const QString &t) { b.processarString(core::Variant(t)); });
}

TEST_F(Estacao, BalancaSerialDePontaAPonta)
{
    criarPortas(1);
    const sim::ScaleFormat f = formatoTrilho();
    TParametrizacaoPeriferico p = parametrosDaBalanca(f);
    p.PortaComunicacao = QStringLiteral("COM1");
    sim::ScaleSimulator simulador;
    simulador.setFormat(f);
    // Three readings of an empty scale, three of a load still swinging and five of it settled. The
    // simulator repeats its script by default, so a state missed in one round comes by again.
    simulador.setScript(sim::parseScaleScript(QStringLiteral("0.0:s x3, 60.2:u x3, 131.4:s x5")));
    // At 10 ms a reading, the eleven readings take about 110 ms a round, well inside the
    // ten-second limit below.
    simulador.setInterval(10);
    QObject::connect(&simulador, &sim::ScaleSimulator::transmit, [this](const QByteArray &d) { pty(1).write(d); });

    testsupport::DialogScript semAvisos;
    serial::SerialPort porta;
    serial::DataPacket pacote;
    TBalanca balanca;
    configurarLeituraPeso(balanca, p);
    emoldurarBalanca(pacote, p, balanca);
    ASSERT_TRUE(AbrirPortaBalanca(&porta, p));
    // The test binds the packet itself, because the scale's opening routine takes none, unlike
    // those of the readers.
    pacote.setPort(&porta);
    simulador.start();
    // The swinging weight lasts only three readings, so having seen it is remembered. The wait
    // ends once it has been seen and the parser then holds the settled weight.
    bool viuInstavel = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        viuInstavel = viuInstavel || (balanca.Peso() == 60.2 && !balanca.PesoEstavel());
        return viuInstavel && balanca.Peso() == 131.4 && balanca.PesoEstavel();
    }, 10000));
    simulador.stop();
    FecharPorta(&porta);
}

// A network scale: connected, weighed, then unplugged; the dropped connection is reported.
TEST_F(Estacao, BalancaTcpDePontaAPontaEQuedaAvisada)
{
    sim::TcpBroadcaster servidor;
    // Port 0 takes any free port, so the test does not clash with other programs; the number
    // chosen goes into the parameters below.
    ASSERT_TRUE(servidor.listen(0));
    const sim::ScaleFormat f = formatoTrilho();
    TParametrizacaoPeriferico p = parametrosDaBalanca(f);
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = servidor.port();
    sim::ScaleSimulator simulador;
    simulador.setFormat(f);
    simulador.setScript(sim::parseScaleScript(QStringLiteral("0.0:s x2, 95.75:s x4")));
    simulador.setInterval(10);
    // No command character is set, so the simulator streams and each reading goes straight to the
    // connected clients.
    QObject::connect(&simulador, &sim::ScaleSimulator::transmit, &servidor, &sim::TcpBroadcaster::send);

    serial::ClientSocket socket;
    // The connection dropped below is not made again while this test looks at it.
    socket.setReconnectInterval(60000);
    serial::DataPacket pacote;
    // Bound before the socket connects, so the first readings already pass through the packet.
    pacote.setSocket(&socket);
    TBalanca balanca;
    configurarLeituraPeso(balanca, p);
    emoldurarBalanca(pacote, p, balanca);
    {
        testsupport::DialogScript semAvisos;
        // For a socket the routine returns false even though the connection comes up. Whether the
        // scale is reached is told by ConexaoBalancaAtiva() on the next line.
        EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
        ASSERT_TRUE(ConexaoBalancaAtiva(&socket));
    }
    simulador.start();
    // The zero readings come first, so this also shows that the parser moves on from them to the
    // new weight.
    EXPECT_TRUE(QTest::qWaitFor([&] { return balanca.Peso() == 95.75 && balanca.PesoEstavel(); }, 10000));

    servidor.disconnectClients();
    // The client learns of the drop only through its own event loop, so it has to be waited for
    // before the state is asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !socket.isActive(); }, 5000));
    const QString aviso = w1(QStringLiteral("127.0.0.1:%1").arg(servidor.port()));
    testsupport::DialogScript script;
    script.message(aviso, ui::mrOk, kAdvertencia);
    // Besides returning false, the check itself shows the warning, with address and port in the
    // place of a port name.
    EXPECT_FALSE(ConexaoBalancaAtiva(&socket));
    EXPECT_EQ(script.seen(), QStringList{kAdvertencia + QStringLiteral(" | ") + aviso});
    simulador.stop();
    // Closed while it waits to reach the scale again: it stops waiting.
    EXPECT_TRUE(socket.isReconnecting());
    FecharPorta(&socket);
    EXPECT_FALSE(socket.isReconnecting());
    EXPECT_FALSE(socket.isOpen());
}

TEST_F(Estacao, BalancaTcpSemServidorOuPortaInvalida)
{
    // Borrows a port number from a server that is destroyed at the end of the block, so the number
    // is a valid one with nobody listening on it.
    quint16 livre = 0;
    {
        sim::TcpBroadcaster fechado;
        ASSERT_TRUE(fechado.listen(0));
        livre = fechado.port();
    }
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = livre;
    serial::ClientSocket socket;
    {
        const QString aviso = w1(QStringLiteral("127.0.0.1:%1").arg(livre));
        testsupport::DialogScript script;
        script.message(aviso, ui::mrOk, kAdvertencia);
        // One warning is queued for both calls, and the list compared below holds just that one:
        // opening and then asking for the state must not warn twice.
        EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
        EXPECT_FALSE(ConexaoBalancaAtiva(&socket));
        EXPECT_EQ(script.seen(), QStringList{kAdvertencia + QStringLiteral(" | ") + aviso});
    }
    // A stored port that no TCP port can be: the opening itself fails and says so.
    p.balancaIpPorta = 70000;
    // TCP port numbers are 16 bits wide and end at 65535, so 70000 fails before a connection is
    // tried and gets a message different from that of an unreachable scale.
    testsupport::DialogScript script;
    script.message(QStringLiteral("Não foi possível abrir a porta de comunicação \"127.0.0.1:70000\r"), ui::mrOk,
                   kAdvertencia);
    EXPECT_FALSE(AbrirPortaBalanca(&socket, p));
}

// ---------------------------------------------------------------------------------------------
// Finding the scale's port

// Several pseudo-terminals, of which COM3 carries a scale that talks on its own (from a thread of
// its own, since probing blocks the caller's), and a station on the server whose scale item asks
// for the search.
class Deteccao : public Estacao
{
protected:
    // The test server takes its role before the data module is created, since the module's
    // database is what the routines under test query. The inserted rows describe item 5 of scale
    // 1, for company 1 and station TRILHO02; the tests load their parameters by these same keys.
    Deteccao()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
        server.execSuper(QStringLiteral(
            "INSERT INTO norva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, bits_segundos,"
            "       bits_dados, bits_parada, paridade) VALUES (1, 1, 'TRILHO02', 9600, 8, 1, 'Nenhum');"
            "INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao,"
            "       comunicacao, detectar_porta_serial) VALUES (5, 1, 1, 'S', 1)"));
    }
    // Also stops the thread when a failed ASSERT leaves the test early. Destroying a thread that
    // still runs would end the whole program, and this one writes to terminals that the base class
    // is about to free.
    ~Deteccao() override { calar(); }

    // Starts the talking scale on COM3, sending a stable 131.4 every 5 ms. criarPortas() must have
    // made at least three terminals, and calar() must come before a second call.
    void falar()
    {
        // Set before the thread starts, or its loop could find false and end at once.
        m_falando = true;
        const QByteArray leitura = sim::formatScaleReading(formatoTrilho(), 131.4, true, 0);
        m_voz = std::thread([this, leitura] {
            while (m_falando) {
                pty(3).write(leitura);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // Returns only after the thread has ended, so nothing is written to COM3 afterwards. Calling
    // it with no scale talking does no harm, as there is then no thread to join.
    void calar()
    {
        m_falando = false;
        if (m_voz.joinable())
            m_voz.join();
    }

    // Reads the port straight from the test server, not through the data module, so that it shows
    // what was really stored.
    QString portaNoServidor() const
    {
        return server.scalarSuper(QStringLiteral(
            "SELECT porta FROM norva_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 5"));
    }

    // Declared ahead of the module, so the server is still there when the module is destroyed.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    // Atomic because the test's thread clears it while the talking thread reads it.
    std::atomic<bool> m_falando{false};
    std::thread m_voz;
};

TEST_F(Deteccao, ProcuraAPortaOndeABalancaFalaEGuardaNoServidor)
{
    criarPortas(4);
    // Four terminals exist and only COM3 talks. COM1 and COM2 open but stay silent, so the search
    // moves on without a warning; COM8 does not exist, so opening warns first and the search then
    // still finds COM3. When nothing talks, the stored COM2 is kept and the component is left on
    // COM20.
    const struct
    {
        const char *configurada;  // nullptr: none stored
        bool falando;
        int detectar;
        bool avisoDePortaConfigurada;
        bool avisoDeDeteccao;
        QString guardada;         // the item's port on the server afterwards
        QString portaFinal;       // where the component is left
    } casos[] = {
        // A scale that does not talk anywhere is reported; nothing is stored. First, while no
        // terminal holds bytes that a talking scale left unread.
        {"COM2", false, 1, false, true, QStringLiteral("COM2"), QStringLiteral("COM20")},
        // Already on the talking port: nothing changes on the server.
        {"COM3", true, 1, false, false, QStringLiteral("COM3"), QStringLiteral("COM3")},
        {"com1", true, 1, false, false, QStringLiteral("COM3"), QStringLiteral("COM3")},
        {"COM8", true, 1, true, false, QStringLiteral("COM3"), QStringLiteral("COM3")},
        {nullptr, true, 1, false, false, QStringLiteral("COM3"), QStringLiteral("COM3")},
        // Without the station's request nothing is probed.
        {"COM2", true, 0, false, false, QStringLiteral("COM2"), QStringLiteral("COM2")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(::testing::Message() << (c.configurada ? c.configurada : "(none)") << " talking " << c.falando
                                          << " detect " << c.detectar);
        // Puts the single item in the row's starting state, undoing what the search stored in the
        // row before. A missing port is written as NULL without quotes, not as an empty text.
        server.execSuper(QStringLiteral("UPDATE norva_pcp.parametro_balanca_item SET porta = %1, detectar_porta_serial = %2")
                             .arg(c.configurada ? QStringLiteral("'%1'").arg(QLatin1String(c.configurada)) : QStringLiteral("NULL"))
                             .arg(c.detectar));
        // Talking begins before the port is opened, because the probing below blocks this thread
        // and could not be fed from it.
        if (c.falando)
            falar();
        TParametrizacaoPeriferico p;
        // Loaded again for each row, after the update, so the parameters carry the port and the
        // search request just stored.
        CarregarParametrizacaoPeriferico(1, QStringLiteral("TRILHO02"), 5, p);
        ASSERT_TRUE(p.Parametrizado);
        serial::SerialPort porta;
        {
            testsupport::DialogScript script;
            // Queued in the order in which they can appear: the opening warns about the configured
            // port, then the search about the scale. No row expects both.
            if (c.avisoDePortaConfigurada)
                script.message(w1(p.PortaComunicacao), ui::mrOk, kAdvertencia);
            if (c.avisoDeDeteccao)
                script.message(kDeteccao, ui::mrOk);
            // Its result is not checked, since a port that opens may still be the wrong one; the
            // stored port and the component's final name decide.
            AbrirPortaBalanca(&porta, p);
            DetectarPortaSerialBalanca(p, &porta);
        }
        // Silenced before the checks, so the next row again chooses for itself whether the scale
        // talks.
        calar();
        // Compared in capitals, so the letter case in which a port was stored does not matter.
        EXPECT_EQ(portaNoServidor().toUpper(), c.guardada);
        EXPECT_EQ(porta.portName(), c.portaFinal);
        FecharPorta(&porta);
    }
}

TEST_F(Deteccao, LerPortaSerialDevolveOQueChegaOuNada)
{
    criarPortas(3);
    falar();
    serial::SerialPort porta;
    // Starts with some text, so that the calls must be seen to replace it and not to add to it.
    QString texto = QStringLiteral("antes");
    LerPortaSerial(&porta, QStringLiteral("COM3"), texto);
    // The read can begin in the middle of one reading and take in several, so the text is
    // searched, not compared whole. "S0131400" is the stable 131.4 without its framing characters.
    EXPECT_TRUE(texto.contains(QStringLiteral("S0131400"))) << texto.toStdString();
    EXPECT_TRUE(porta.isConnected());
    // The same component moves from the open COM3 to the silent COM1. The text of the first read
    // must be gone, not left over.
    LerPortaSerial(&porta, QStringLiteral("COM1"), texto);
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(porta.portName(), QStringLiteral("COM1"));
    LerPortaSerial(&porta, QStringLiteral("COM9"), texto);  // no such port: the component's own error
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_FALSE(porta.isConnected());
    porta.close();
}

} // namespace
