/*
 * Loads a workstation's scale and reader settings from the database, opens and closes the serial
 * ports or TCP socket they describe, and judges the text a pH reader sends.
 * CarregarParametrizacaoPeriferico fills one TParametrizacaoPeriferico, which the opening
 * functions then read. When the station has no row there, they fall back on the settings in
 * PORT.INI, which FecharPorta writes whenever it closes a connected serial port. That file and the
 * port name map share one per-user folder made by PastaTemporaria, so storing, loading and opening
 * agree on the place. Serial opening failures are logged or shown as warnings, while a problem
 * with the folder itself mostly reaches the caller as an exception.
 */
#include "Rotinas.h"

#include "Texto.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/db/Query.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/DataPacket.h"
#include "platform/serial/PortNames.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");
// Appended straight to a folder path, so the folder must already end in a slash, as the result of
// PastaTemporaria does.
const QString kArquivoPorta = QStringLiteral("PORT.INI");

// The four warnings below go through here, so they share one title, one button and one icon.
void advertencia(const QString &texto)
{
    ui::MessageBox(texto, kTituloAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
}

// W1
void avisarPortaInexistente(const QString &porta)
{
    advertencia(QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(porta));
}

// W2
void avisarLeitorInexistente(const QString &porta)
{
    advertencia(QStringLiteral("Leitor Serial parametrizado \"%1\" não existe ou está indisponível.").arg(porta));
}

// W3
void avisarFalhaSocket(const QString &ip, int porta, const QString &erro)
{
    advertencia(QStringLiteral("Não foi possível abrir a porta de comunicação \"") + ip + u':'
                + QString::number(porta) + u'\r' + erro);
}

// W4
void avisarDispositivoDesconhecido()
{
    advertencia(QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
}

// Upper-casing first makes "Par" and "PAR" equal, but the accent counts: "ÍMPAR" gives ppImpar
// while "IMPAR" does not match. Text that matches none of the four words, empty text included,
// ends as ppEspaco.
TParidadePeriferico paridadeDe(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == u"NENHUM")
        return ppNenhum;
    if (t == u"PAR")
        return ppPar;
    if (t == u"ÍMPAR")
        return ppImpar;
    if (t == u"MARCA")
        return ppMarca;
    return ppEspaco;
}

// Works like paridadeDe, except that unknown or empty text means no flow control.
TControleFluxo controleFluxoDe(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == u"HARDWARE")
        return cfHardware;
    if (t == u"SOFTWARE")
        return cfSoftware;
    return cfNenhum;
}

// The serial settings of one device of the station.
struct ConfiguracaoSerial
{
    // configuracaoDe fills these fields by position, so their order here and in its return lists
    // must change together. bitsSegundos and bitsDados have the same type, and swapping them would
    // still compile.
    QString porta;
    std::int32_t bitsSegundos;
    std::int32_t bitsDados;
    double bitsParada;
    TParidadePeriferico paridade;
    TControleFluxo controleFluxo;
};

// Selects which group of fields configuracaoDe reads, which baud rates are accepted and which
// warning a missing port gives.
enum class Dispositivo { Balanca, Leitor, LeitorPH };

// Copies one device's group of fields out of the station's record, so that the code applying them
// need not know three sets of field names.
ConfiguracaoSerial configuracaoDe(const TParametrizacaoPeriferico &p, Dispositivo d)
{
    switch (d) {
    case Dispositivo::Balanca:
        return {p.PortaComunicacao, p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo};
    case Dispositivo::Leitor:
        return {p.PortaComunicacaoLeitor, p.BitsSegundosLeitor, p.BitsDadosLeitor, p.BitsParadaLeitor,
                p.ParidadeLeitor, p.ControleFluxoLeitor};
    // The pH reader is served by the return after the switch, which also gives the function a
    // result on every path.
    case Dispositivo::LeitorPH:
        break;
    }
    return {p.PortaComunicacaoLeitorPH, p.BitsSegundosLeitorPH, p.BitsDadosLeitorPH, p.BitsParadaLeitorPH,
            p.ParidadeLeitorPH, p.ControleFluxoLeitorPH};
}

// Sets the port name and line settings without opening the port. A baud rate or data bit count
// that is not accepted is skipped, so the port keeps the value it had before, whereas stop bits
// are set whatever the input.
void aplicarConfiguracao(serial::SerialPort &porta, const ConfiguracaoSerial &c, Dispositivo d)
{
    static const QList<std::int32_t> taxasBalanca{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // Readers take a shorter list than scales: 115200 is applied to a scale, but for a reader it
    // is passed over and the port's present rate stays.
    static const QList<std::int32_t> taxasLeitor{2400, 4800, 9600, 14400, 19200, 38400};

    porta.setPortName(c.porta);
    if ((d == Dispositivo::Balanca ? taxasBalanca : taxasLeitor).contains(c.bitsSegundos))
        porta.setBaudRate(c.bitsSegundos);
    if (c.bitsDados >= 5 && c.bitsDados <= 8)
        porta.setDataBits(c.bitsDados);
    // Exact comparison of doubles works here because 1 and 1.5 have exact binary forms. Any other
    // value, 0 included, selects two stop bits.
    if (c.bitsParada == 1)
        porta.setStopBits(serial::StopBits::One);
    else if (c.bitsParada == 1.5)
        porta.setStopBits(serial::StopBits::OneAndHalf);
    else
        porta.setStopBits(serial::StopBits::Two);
    // There is no default branch, so a new parity value needs its own case; without one the port
    // would silently keep its earlier parity. The flow control switch below behaves the same way.
    switch (c.paridade) {
    case ppNenhum: porta.setParity(serial::Parity::None); break;
    case ppPar: porta.setParity(serial::Parity::Even); break;
    case ppImpar: porta.setParity(serial::Parity::Odd); break;
    case ppMarca: porta.setParity(serial::Parity::Mark); break;
    case ppEspaco: porta.setParity(serial::Parity::Space); break;
    }
    switch (c.controleFluxo) {
    case cfNenhum: porta.setFlowControl(serial::FlowControl::None); break;
    case cfHardware: porta.setFlowControl(serial::FlowControl::Hardware); break;
    case cfSoftware: porta.setFlowControl(serial::FlowControl::Software); break;
    }
}

// Each port component keeps its settings in a section of its own, named after the component.
QString secaoDe(const serial::SerialPort &porta)
{
    // Storing and loading both take the section from here, so a port finds its own settings again
    // as long as its object name stays the same. Ports without an object name share the default
    // section and overwrite one another's settings.
    return porta.objectName().isEmpty() ? QString::fromLatin1(serial::SerialPort::DefaultSection) : porta.objectName();
}

// Port names such as COM1 reach their devices through the station's map in its working folder.
void usarMapaDaEstacao(serial::SerialPort &porta, const QString &pasta)
{
    porta.setPortMapFolder(pasta);
}

// Shared by both readers. It closes whatever the component had open, settles the port name from
// the station's parameters or from PORT.INI, checks that the port exists, and only then configures
// and opens it. The result is true only when the port opened and its buffers were cleared.
bool abrirLeitor(QObject *componente, serial::DataPacket *pacote, const TParametrizacaoPeriferico &p, Dispositivo d)
{
    bool resultado = false;
    const QString pasta = PastaTemporaria();
    // Closing comes before loading: a connected port writes its settings to PORT.INI here, and a
    // station without parameters reads that same file a few steps below.
    FecharPorta(componente);
    // qobject_cast gives null both for a null component and for one of another class, so either
    // ends in the unknown device warning.
    auto *porta = qobject_cast<serial::SerialPort *>(componente);
    if (!porta) {
        avisarDispositivoDesconhecido();
        return resultado;
    }
    // The map folder has to be set before opening, since a name such as COM1 is resolved through
    // it.
    usarMapaDaEstacao(*porta, pasta);
    const ConfiguracaoSerial configuracao = configuracaoDe(p, d);
    QString nomePorta = configuracao.porta;
    // Without a database row the configured name means nothing, so the name checked below is the
    // one that loadSettings put on the port.
    if (!p.Parametrizado) {
        porta->loadSettings(pasta + kArquivoPorta, secaoDe(*porta));
        nomePorta = porta->portName();
    }
    if (PortaSerialExiste(nomePorta)) {
        // Settings loaded from PORT.INI are already on the port; applying the record here would
        // replace them with values that were never read from the database.
        if (p.Parametrizado)
            aplicarConfiguracao(*porta, configuracao, d);
        try {
            // The packet is optional. When given, it is tied to the port and receives its start
            // and stop strings before the port opens, so they are in place when the first data
            // arrives.
            if (pacote) {
                pacote->setPort(porta);
                const bool ph = d == Dispositivo::LeitorPH;
                pacote->setStartString((ph ? p.StringInicioLeitorPH : p.StringInicioLeitor).toLatin1());
                pacote->setStopString((ph ? p.StringFimLeitorPH : p.StringFimLeitor).toLatin1());
            }
            porta->openOrThrow();
            // Clearing right after opening keeps bytes already waiting from being taken as the
            // first reading. If this step throws, the result stays false although the port had
            // opened.
            porta->clearBuffers();
            resultado = true;
        } catch (...) {
            // A port that exists but fails to open leaves the screen without that device, silently.
            core::logIgnoredError("Opening a device's port");
        }
    } else if (d == Dispositivo::Leitor) {
        // The wording differs by device: the ordinary reader is named as a reader, while the pH
        // reader gets the general port message. AvisarLeitorDesconectado makes the same choice.
        avisarLeitorInexistente(nomePorta);
    } else {
        avisarPortaInexistente(nomePorta);
    }
    return resultado;
}

// Lets the screen's queued messages run while the caller waits.
void esperarProcessando(int ms)
{
    // The sleep blocks this thread, so queued events run only after it, in one burst. Handlers can
    // therefore run inside the caller's wait and may change the objects it is using.
    QThread::msleep(ms);
    QCoreApplication::processEvents();
}

QString texto(const db::Query &q, const char *campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asString();
}

std::int32_t inteiro(const db::Query &q, const char *campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asInteger();
}

// The column has to fit in 16 bits, from -32768 to 32767. The cast keeps only the low 16 bits, so
// 40000 would come out as -25536.
std::int16_t inteiro16(const db::Query &q, const char *campo)
{
    return std::int16_t(inteiro(q, campo));
}

// Used where a fraction matters, such as 1.5 stop bits, and for the record ids.
double real(const db::Query &q, const char *campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asFloat();
}

// Port names such as "com1" are kept in capitals; a device path keeps its own letters.
QString portaDaEstacao(const QString &porta)
{
    // "com3" becomes "COM3", the form DetectarPortaSerialBalanca builds, so its comparison with
    // the stored name is not misled by case. "/dev/ttyS0" stays as it is because device paths are
    // case-sensitive.
    return porta.startsWith(u'/') ? porta : porta.toUpper();
}

} // namespace

// Reads the station's row joined with one scale item. The item's value wins and the station's own
// value fills in where the item has null, through NVL. Only the first row returned is read and the
// query sets no order, so the filters should leave a single item per station.
void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString &nomeEstacao, int itemBalanca,
                                      TParametrizacaoPeriferico &p)
{
    // Clearing the record first means a station without a row does not keep the values of an
    // earlier load.
    p = TParametrizacaoPeriferico{};

    db::Query q(QStringLiteral("Data_Base"));
    QStringList sql{
        QStringLiteral("SELECT /*ROTINASBALANCA*/"),
        QStringLiteral("       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,"),
        QStringLiteral("       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,"),
        QStringLiteral("       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,"),
        QStringLiteral("       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,"),
        QStringLiteral("       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,"),
        QStringLiteral("       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,"),
        QStringLiteral("       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) CASAS_DECIMAIS_ARREDONDA_PESO,"),
        QStringLiteral("       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,"),
        QStringLiteral("       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,"),
        QStringLiteral("       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,"),
        QStringLiteral("       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,"),
        QStringLiteral("       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,"),
        QStringLiteral("       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,"),
        QStringLiteral("       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,"),
        QStringLiteral("       NVL(PBI.PORTA, P.PORTA) PORTA,"),
        QStringLiteral("       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,"),
        QStringLiteral("       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,"),
        QStringLiteral("       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,"),
        QStringLiteral("       NVL(PBI.SLEEP, P.SLEEP) SLEEP,"),
        QStringLiteral("       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,"),
        QStringLiteral("       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,"),
        QStringLiteral("       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,"),
        QStringLiteral("       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,"),
        QStringLiteral("       NVL(B.ROTINA, 'G') ROTINA,"),
        QStringLiteral("       P.UTILIZA_ESTABILIZACAO_BALANCAO, P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR,"),
        QStringLiteral("       P.STRING_FIM_LEITOR, P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR,"),
        QStringLiteral("       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.PARIDADE_LEITOR,"),
        QStringLiteral("       P.CONTROLE_FLUXO_LEITOR, P.TAMANHO_STRING_LEITOR_PH, P.NUMERO_DECIMAIS_MEDICAO_PH,"),
        QStringLiteral("       P.POSICAO_INICIO_MEDICAO_PH, P.TAMANHO_MEDICAO_PH, P.STRING_FIM_LEITOR_PH,"),
        QStringLiteral("       P.STRING_INICIO_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH, P.BITS_PARADA_LEITOR_PH,"),
        QStringLiteral("       P.PARIDADE_LEITOR_PH, P.BITS_DADOS_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH, P.PORTA_LEITOR_PH,"),
        QStringLiteral("       P.TIPO_LEITOR_PH, P.UTILIZA_RFID, P.UTILIZA_LEITOR_PH, P.EQUIP_CLAS_CONFIRMACAO_AUTO,"),
        QStringLiteral("       P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR, P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_PORTA,"),
        QStringLiteral("       P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_PARIDADE,"),
        QStringLiteral("       P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_CONTROLE_FLUXO, P.EQUIP_CLAS_INICIO_TOUCINHO,"),
        QStringLiteral("       P.EQUIP_CLAS_TAMANHO_TOUCINHO, P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO,"),
        QStringLiteral("       P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM, P.TROCAR_PROD_BALANCA_ZERADA,"),
        QStringLiteral("       P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2, P.TERMINAL_DIF, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,"),
        QStringLiteral("       P.TIPO_LEITOR_2, P.PORTA_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,"),
        QStringLiteral("       P.PARIDADE_LEITOR_2, P.BITS_PARADA_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,"),
        QStringLiteral("       P.TAMANHO_STRING_LEITOR_2, P.STRING_INICIO_LEITOR_2, P.STRING_FIM_LEITOR_2,"),
        QStringLiteral("       P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.ATIVA_LEITOR_2, P.ID_PARAMETRO_BALANCA,"),
        QStringLiteral("       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, PBI.COMUNICACAO,"),
        QStringLiteral("       PBI.id_parametro_balanca_item, PBI.detectar_porta_serial, PBI.IP, PBI.IP_PORTA,"),
        QStringLiteral("       PBI.ID_PARAMETRO_BALANCA_ITEM, NVL(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER,"),
        QStringLiteral("       NVL(PBI.FORMA_ENVIO_PESO,B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,"),
        QStringLiteral("       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM,B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,"),
        QStringLiteral("       NVL(PBI.TAMANHO_SEQ_PESAGEM,B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM"),
        QStringLiteral("  FROM norva_pcp.PARAMETRO_BALANCA P,"),
        QStringLiteral("       norva_pcp.PARAMETRO_BALANCA_ITEM PBI,"),
        QStringLiteral("       norva_pcp.BALANCA B"),
        QStringLiteral(" WHERE P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+)"),
        QStringLiteral("   AND PBI.ID_BALANCA = B.ID_BALANCA(+)"),
        QStringLiteral("   AND P.ESTACAO = :NOME_ESTACAO"),
        QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    };
    // The (+) joins let a station without any scale item still return its row. Asking for a
    // specific item cancels that, because a null item id equals no number, so an unknown item
    // gives no row at all.
    if (itemBalanca != 0) {
        sql << QStringLiteral("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    } else {
        // With no item asked for, the default one is taken. NVL turns a null PADRAO into 1, so
        // both an unmarked item and a station with no item pass this filter.
        sql << QStringLiteral("   AND NVL(PBI.PADRAO,1) = 1");
        // Always true, so the parameter stays bound in both forms.
        sql << QStringLiteral("   AND :ITEM_BALANCA = :ITEM_BALANCA");
    }
    q.setSql(sql);
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    q.paramByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(itemBalanca);
    q.open();
    // Returning here leaves Parametrizado at its reset value, and that is what sends the opening
    // functions to PORT.INI.
    if (q.isEmpty())
        return;

    p.Parametrizado = true;
    // Only 1 counts as true for the flags held as bool; the other flags stay as numbers for their
    // users to interpret.
    p.ArmazenaBuffer = inteiro(q, "ARMAZENA_BUFFER") == 1;
    p.Balanca = texto(q, "NOME_MODELO_BALANCA").toUpper();
    // The query replaces a missing ROTINA with 'G', so a station whose scale model is not
    // registered still gets a routine letter.
    p.TipoRotinaBalanca = texto(q, "ROTINA").toUpper();
    p.PortaComunicacao = portaDaEstacao(texto(q, "PORTA"));
    p.TempoEspera = inteiro(q, "SLEEP");
    // Only the first character is kept; an empty column gives an empty string rather than a blank.
    p.CaracterEstab = texto(q, "CARACTER_ESTAB").left(1);
    p.CaracterOsc = texto(q, "CARACTER_ZERADA").left(1);
    p.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = inteiro(q, "TAMANHO_BUFFER");
    p.TamanhoString = inteiro(q, "TAMANHO_STRING");
    p.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
    p.CaracterInicio = inteiro(q, "INICIO_STRING");
    p.CaracterFim = inteiro(q, "FIM_STRING");
    p.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
    p.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = inteiro(q, "VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
    p.BitsDados = inteiro(q, "BITS_DADOS");
    p.BitsParada = real(q, "BITS_PARADA");
    p.Paridade = paridadeDe(texto(q, "PARIDADE"));
    p.ControleFluxo = controleFluxoDe(texto(q, "CONTROLE_FLUXO"));
    p.IntervaloPeso = inteiro(q, "INTERVALO_PESO");
    p.PortaComunicacaoLeitor = portaDaEstacao(texto(q, "PORTA_LEITOR"));
    p.TipoLeitor = texto(q, "TIPO_LEITOR");
    p.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
    p.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = real(q, "BITS_PARADA_LEITOR");
    p.ParidadeLeitor = paridadeDe(texto(q, "PARIDADE_LEITOR"));
    p.ControleFluxoLeitor = controleFluxoDe(texto(q, "CONTROLE_FLUXO_LEITOR"));
    p.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = inteiro(q, "FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = inteiro(q, "POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = inteiro(q, "TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = portaDaEstacao(texto(q, "PORTA_LEITOR_2"));
    p.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
    p.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = real(q, "BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = paridadeDe(texto(q, "PARIDADE_LEITOR_2"));
    p.ControleFluxoLeitor2 = controleFluxoDe(texto(q, "CONTROLE_FLUXO_LEITOR_2"));
    p.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");
    p.PortaComunicacaoLeitorPH = portaDaEstacao(texto(q, "PORTA_LEITOR_PH"));
    p.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = real(q, "BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = paridadeDe(texto(q, "PARIDADE_LEITOR_PH"));
    p.ControleFluxoLeitorPH = controleFluxoDe(texto(q, "CONTROLE_FLUXO_LEITOR_PH"));
    p.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = inteiro(q, "USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    p.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = inteiro(q, "UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = inteiro(q, "EQUIP_CLAS_CONFIRMACAO_AUTO") == 1;
    p.EquipClasCarcIniStr = texto(q, "EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = texto(q, "EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = portaDaEstacao(texto(q, "EQUIP_CLAS_PORTA"));
    p.EquipClasBitsSegundos = inteiro(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = inteiro(q, "EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = inteiro(q, "EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = paridadeDe(texto(q, "EQUIP_CLAS_PARIDADE"));
    p.EquipClasControleFluxo = controleFluxoDe(texto(q, "EQUIP_CLAS_CONTROLE_FLUXO"));
    p.PosicaoInicialToucinho = inteiro16(q, "EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = inteiro16(q, "EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = inteiro16(q, "EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = inteiro16(q, "EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = inteiro16(q, "EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = inteiro16(q, "EQUIP_CLAS_TAMANHO_PCM");
    p.ComandoLeituraPrix = inteiro16(q, "COMANDO_LEITURA_BALANCA");
    // The same column also feeds protocoloCapturaPeso two lines below, so both fields hold the
    // same number after a load.
    p.protocoloBalancaPrix = inteiro16(q, "PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = inteiro16(q, "TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = inteiro16(q, "PROTOCOLO_CAPTURA_PESO");
    // Printer ports are taken exactly as stored, without the capitals that portaDaEstacao gives to
    // the scale and reader ports.
    p.portaImpressora1 = texto(q, "PORTA_IMPRESSORA_1");
    p.portaImpressora2 = texto(q, "PORTA_IMPRESSORA_2");
    p.balancaComunicacao = texto(q, "COMUNICACAO");
    p.balancaIP = texto(q, "IP");
    p.balancaIpPorta = inteiro(q, "IP_PORTA");
    p.terminalDIF = inteiro16(q, "TERMINAL_DIF");
    p.detectar_porta_serial = inteiro16(q, "detectar_porta_serial");
    // SetarPortaSerialBalanca uses this id to tell the database which item receives a newly found
    // port.
    p.id_parametro_balanca_item = core::Variant(real(q, "id_parametro_balanca_item"));
    p.id_parametro_balanca = core::Variant(real(q, "id_parametro_balanca"));
}

void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString &nomeEstacao, TParametrizacaoPeriferico &p)
{
    // Item 0 means that no particular item is wanted, so the station's default one is loaded.
    CarregarParametrizacaoPeriferico(codigoEmpresa, nomeEstacao, 0, p);
}

// Accepts a serial port or a client socket and closes it before opening it anew. The result
// becomes true only for a serial port that opened; on the socket path it stays false even when
// open raises nothing, and ConexaoBalancaAtiva is the function that tests that connection.
bool AbrirPortaBalanca(QObject *componente, const TParametrizacaoPeriferico &p)
{
    bool resultado = false;
    const QString pasta = PastaTemporaria();
    FecharPorta(componente);

    if (auto *porta = qobject_cast<serial::SerialPort *>(componente)) {
        usarMapaDaEstacao(*porta, pasta);
        if (p.Parametrizado)
            aplicarConfiguracao(*porta, configuracaoDe(p, Dispositivo::Balanca), Dispositivo::Balanca);
        else
            porta->loadSettings(pasta + kArquivoPorta, secaoDe(*porta));
        // Read back from the port because the name may have come from the record or from PORT.INI.
        // An empty name, as on a station where nothing was ever stored, ends with false and no
        // warning.
        const QString nomePorta = porta->portName();
        if (!nomePorta.isEmpty()) {
            try {
                // This check sits inside the try, so an exception from it is logged like a failed
                // opening, while a plain "does not exist" is shown to the user.
                if (PortaSerialExiste(nomePorta)) {
                    porta->openOrThrow();
                    porta->clearBuffers();
                    resultado = true;
                } else {
                    avisarPortaInexistente(nomePorta);
                }
            } catch (...) {
                // A port that exists but fails to open leaves the screen without the scale, silently.
                core::logIgnoredError("Opening the scale's port");
            }
        }
    } else if (auto *socket = qobject_cast<serial::ClientSocket *>(componente)) {
        try {
            socket->close();
            // Leaves a quarter of a second between closing and reconnecting. The thread is blocked
            // meanwhile and no events are processed.
            QThread::msleep(250);
            // A stored port outside the range of TCP ports cannot be reached: it is reported as the
            // failure to open it rather than wrapped into some other port.
            if (p.balancaIpPorta < 0 || p.balancaIpPorta > 65535)
                throw core::Exception(QStringLiteral("Porta TCP inválida: %1").arg(p.balancaIpPorta));
            socket->setHost(p.balancaIP);
            // The cast cannot change the number, because the range was checked above; 70000 would
            // otherwise turn into port 4464.
            socket->setPort(quint16(p.balancaIpPorta));
            socket->open();
        } catch (const std::exception &e) {
            // A core::Exception brings its own QString message, accents intact; for other
            // exceptions the text of what() is decoded with the system's 8-bit encoding. Socket
            // failures are shown to the user, unlike a serial port that exists but fails to open.
            const auto *erro = dynamic_cast<const core::Exception *>(&e);
            avisarFalhaSocket(p.balancaIP, p.balancaIpPorta, erro ? erro->message() : QString::fromLocal8Bit(e.what()));
        }
    } else {
        avisarDispositivoDesconhecido();
    }
    return resultado;
}

bool AbrirPortaLeitor(QObject *porta, serial::DataPacket *pacote, const TParametrizacaoPeriferico &p)
{
    return abrirLeitor(porta, pacote, p, Dispositivo::Leitor);
}

bool AbrirPortaLeitorPH(QObject *porta, serial::DataPacket *pacote, const TParametrizacaoPeriferico &p)
{
    return abrirLeitor(porta, pacote, p, Dispositivo::LeitorPH);
}

// Safe to repeat: a null component, one of another class or a port already closed is simply left
// alone. Both opening paths call it first, so reopening also stores the settings of the connection
// being replaced.
void FecharPorta(QObject *componente)
{
    if (auto *porta = qobject_cast<serial::SerialPort *>(componente)) {
        if (porta->isConnected()) {
            // The settings are stored while the port is still open and configured, and the blank
            // folder argument selects the user's working folder.
            GravarConfiguracaoPorta(porta, QString(), kArquivoPorta);
            porta->clearBuffers();
            porta->close();
        }
    } else if (auto *socket = qobject_cast<serial::ClientSocket *>(componente)) {
        // A scale waiting to come back is let go too, or it would talk to a screen that chose another.
        if (socket->isActive() || socket->isReconnecting()) {
            try {
                socket->close();
            } catch (...) {
                core::logIgnoredError("Closing the scale's connection");
            }
        }
    }
}

// A blank folder stands for PastaTemporaria; any other must end in a slash, since the file name is
// joined on directly. The folder is worked out inside the try, so failing to create it is logged
// too and does not stop FecharPorta from closing the port.
void GravarConfiguracaoPorta(serial::SerialPort *porta, const QString &pasta, const QString &arquivo)
{
    try {
        const QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
        porta->storeSettings(destino + arquivo, secaoDe(*porta));
    } catch (...) {
        // The stored settings only help a station without parameters; losing them is no error.
        core::logIgnoredError("Storing a port's settings");
    }
}

bool PortaSerialExiste(const QString &porta)
{
    // Looks in the same map folder that usarMapaDaEstacao gives the ports, so the check and the
    // later opening resolve a name alike.
    return serial::portExists(porta, PastaTemporaria());
}

// Gives the connection two rounds of 300 ms, running queued events after each, before looking at
// its state; without them the socket's pending notifications would not be handled in time. The
// caller is held for at least 600 ms, and the socket must not be null.
bool ConexaoBalancaAtiva(serial::ClientSocket *socket)
{
    esperarProcessando(300);
    esperarProcessando(300);
    if (socket->isActive())
        return true;
    avisarPortaInexistente(socket->host() + u':' + QString::number(socket->port()));
    return false;
}

// Tries one port and returns in texto the first bytes that arrive, or empty text when nothing came
// or the port did not open. The port keeps the tried name and, after a successful opening, stays
// open when this returns.
void LerPortaSerial(serial::SerialPort *porta, const QString &nomePorta, QString &texto)
{
    texto.clear();
    // Closed directly rather than through FecharPorta, so the ports tried during a search do not
    // overwrite the settings in PORT.INI.
    porta->close();
    usarMapaDaEstacao(*porta, PastaTemporaria());
    porta->setPortName(nomePorta);
    try {
        porta->openOrThrow();
        // Up to 31 waits; the first one that brings data ends the loop, so texto may hold just
        // part of a reading. That is enough to show that something is sending.
        for (int tentativa = 0; tentativa < 31; ++tentativa) {
            const QByteArray lido = porta->waitForData(4, 1024);
            if (!lido.isEmpty()) {
                // Latin-1 maps each byte to exactly one character, so no byte is lost or merged.
                texto = QString::fromLatin1(lido);
                break;
            }
        }
    } catch (const serial::PortError &) {
        // A port that does not open sends nothing: the search goes on to the next one.
        core::logIgnoredError("Looking for the scale on a port");
        texto.clear();
    }
}

// Runs only when the station asks for detection. It listens on the port's present name first and,
// if that is silent, on COM1 to COM20, taking the first that sends anything. The content is not
// examined, so another talking device would be accepted as well.
void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico &p, serial::SerialPort *porta)
{
    if (p.detectar_porta_serial != 1)
        return;
    QString lido;
    LerPortaSerial(porta, porta->portName(), lido);
    QString encontrada;
    // When the present port answers, encontrada stays empty and nothing is written to the
    // database.
    if (lido.isEmpty()) {
        for (int numero = 1; numero <= 20; ++numero) {
            const QString nome = QStringLiteral("COM%1").arg(numero);
            LerPortaSerial(porta, nome, lido);
            if (!lido.isEmpty()) {
                encontrada = nome;
                break;
            }
        }
        if (encontrada.isEmpty()) {
            ui::MessageDlg(QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                          "conectada na Estação de Trabalho!!"),
                           ui::MsgDlgType::Warning, ui::mbOK);
            return;
        }
    }
    // The database is updated only when the port found differs from the loaded one. The record p
    // is constant and keeps the old name until it is loaded again.
    if (!encontrada.isEmpty() && encontrada != p.PortaComunicacao)
        SetarPortaSerialBalanca(p, encontrada);
}

void SetarPortaSerialBalanca(const TParametrizacaoPeriferico &p, const QString &porta)
{
    // A blank name is ignored, so it cannot erase the port stored for the item.
    if (porta.trimmed().isEmpty())
        return;
    db::Query q(QStringLiteral("data_base"));
    q.setSql(QStringList{
        QStringLiteral("begin"),
        QStringLiteral("  norva_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, :p_porta);"),
        QStringLiteral("end;"),
    });
    q.paramByName(QStringLiteral("p_id_parametro_balanca_item")).setAsFloat(p.id_parametro_balanca_item.toDouble());
    q.paramByName(QStringLiteral("p_porta")).setAsString(porta);
    q.execSql();
}

double ValorMedicaoPH(const TParametrizacaoPeriferico &p, const QString &texto)
{
    // An unreadable text gives 0, which PHPossivel accepts as a pH. Callers that must tell a
    // failed reading from a real zero need MedicaoPH.
    return MedicaoPH(p, texto).value_or(0);
}

// Cuts the configured field out of the text, strips separators, converts the rest and scales it.
// No value comes back when the conversion fails.
std::optional<double> MedicaoPH(const TParametrizacaoPeriferico &p, const QString &texto)
{
    using namespace devices::texto;
    const QStringView campo = Copy(texto, p.PosicaoInicioMedicaoPH, p.TamanhoMedicaoPH);
    Buffer limpo;
    limpo.append(campo.constData(), campo.size());
    semPrimeiro(limpo, u',');
    semPrimeiro(limpo, u'.');
    double valor = 0;
    if (!core::TryStrToFloat(QString(limpo.constData(), limpo.size()), valor))
        return std::nullopt;
    // The number of decimals comes from the parameters: a converted 702 with
    // NumeroDecimaisMedicaoPH at 2 becomes 7.02, and with 0 it remains 702, which PHPossivel
    // refuses.
    const double ph = valor / std::pow(10.0, p.NumeroDecimaisMedicaoPH);
    // A strongly negative decimal count can make the power reach zero and the quotient infinite or
    // undefined, so such results are dropped.
    if (!std::isfinite(ph))
        return std::nullopt;
    return ph;
}

namespace {

// Only 0 to 9 count; QChar::isDigit would also accept digits of other scripts.
bool digito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool separadorDecimal(QChar c)
{
    return c == u'.' || c == u',';
}

// Whether a number goes on from position i of the text, read in the direction passo (+1 or -1):
// a digit there, or a decimal separator with a digit beyond it.
bool numeroContinua(QStringView texto, qsizetype i, int passo)
{
    if (i < 0 || i >= texto.size())
        return false;
    if (digito(texto[i]))
        return true;
    // A separator alone does not continue a number. After "7.02", a final "." with nothing behind
    // it is punctuation, while ".5" would be more of the number.
    const qsizetype alem = i + passo;
    return separadorDecimal(texto[i]) && alem >= 0 && alem < texto.size() && digito(texto[alem]);
}

} // namespace

// Tells whether the configured field holds one whole number: an optional sign, digits and at most
// one separator, with blanks allowed around it. It also looks at the characters just outside the
// field, since a misplaced field can cut a longer number into something that still looks valid.
bool LeituraPHLegivel(const TParametrizacaoPeriferico &p, const QString &texto)
{
    using namespace devices::texto;
    // The field has to be a view into texto itself, because its position is found below by
    // subtracting the two data pointers.
    const QStringView campo = Copy(texto, p.PosicaoInicioMedicaoPH, p.TamanhoMedicaoPH);
    const QStringView numero = campo.trimmed();
    qsizetype i = 0;
    if (i < numero.size() && (numero[i] == u'+' || numero[i] == u'-'))
        ++i;
    bool algumDigito = false;
    int separadores = 0;
    for (; i < numero.size(); ++i) {
        if (digito(numero[i]))
            algumDigito = true;
        else if (separadorDecimal(numero[i]))
            ++separadores;
        else
            return false;
    }
    // An empty or blank field stops here, so the front and back calls below have at least one
    // character to read.
    if (!algumDigito || separadores > 1)
        return false;
    // The number touches an end of the field only where the field cuts it there.
    const qsizetype inicio = campo.constData() - texto.constData();
    const qsizetype fim = inicio + campo.size();
    const auto deNumero = [](QChar c) { return digito(c) || separadorDecimal(c); };
    // With the text "12.345" and a field covering "2.34", the "1" before it shows a cut and the
    // reading is refused. In "pH7.02 " with the field on "7.02", the "H" and the blank are no part
    // of a number, so it passes. A blank at the field's edge also means no cut on that side.
    const bool cortadoNoInicio = deNumero(campo.front()) && numeroContinua(texto, inicio - 1, -1);
    const bool cortadoNoFim = deNumero(campo.back()) && numeroContinua(texto, fim, +1);
    return !cortadoNoInicio && !cortadoNoFim;
}

bool PHPossivel(double ph)
{
    // Both ends are included, and NaN fails both comparisons, so it is refused.
    return ph >= 0 && ph <= 14;
}

void AvisarLeitorDesconectado(const serial::SerialPort &porta, bool leitorPH)
{
    if (leitorPH)
        avisarPortaInexistente(porta.portName());
    else
        avisarLeitorInexistente(porta.portName());
}

// Returns the path with a trailing slash, ready for a file name to be appended, or throws
// core::Exception when the folder cannot be made, is not this user's or cannot be closed to
// others. descricao only serves the wording of those messages.
QString PastaDoUsuario(const QString &base, const QString &nome, const QString &descricao)
{
    // On a shared machine another user must not be able to make the folder first and plant names,
    // links or contents in it: it is made 0700 and refused when it is not this user's own.
    const QString pasta = QDir(base).filePath(nome) + u'/';
    QDir().mkpath(base);
    const QByteArray caminho = QFile::encodeName(QDir(base).filePath(nome));
    // An existing entry is not an error yet; what it is and who owns it are examined next.
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw core::Exception(QStringLiteral("Não foi possível criar a %1 %2: %3").arg(descricao, pasta, qt_error_string(errno)));
    struct stat info;
    // lstat does not follow links, so a symbolic link under this name is not seen as a directory
    // and is refused, even when it points to one.
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw core::Exception(QStringLiteral("A %1 %2 não pertence a este usuário. Remova-a ou peça ao "
                                             "administrador que a remova, e tente de novo.").arg(descricao, pasta));
    // The mask covers the group and other permissions. A folder left at 0755 gives 055 here and is
    // reduced to 0700; one already at 0700 gives 0 and is not touched.
    if ((info.st_mode & 077) != 0 && ::chmod(caminho.constData(), 0700) != 0)
        throw core::Exception(QStringLiteral("Não foi possível proteger a %1 %2: %3").arg(descricao, pasta, qt_error_string(errno)));
    return pasta;
}

QString PastaTemporaria()
{
    // One folder per user, as the workstation's temporary folder is.
    const QString temporaria = QDir::tempPath();
    const QString base = temporaria.isEmpty() ? QStringLiteral("/tmp") : temporaria;
    // The effective user id ends the name, so two users of one machine get different folders, and
    // it is the same id that PastaDoUsuario compares with the owner.
    const QString nome = (temporaria.isEmpty() ? QStringLiteral("NORVA-") : QStringLiteral("QUINTARA-")) + QString::number(::geteuid());
    return PastaDoUsuario(base, nome, QStringLiteral("pasta de trabalho"));
}

// Keeps the digits 0 to 9 in their order and drops the rest: "012.345-6" becomes "0123456",
// leading zero included. Text without digits gives an empty string.
QString SomenteDigitos(const QString &texto)
{
    QString digitos;
    digitos.reserve(texto.size());
    for (QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            digitos += c;
    }
    return digitos;
}
