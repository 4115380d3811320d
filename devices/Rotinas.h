#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

class QObject;

namespace serial {
class ClientSocket;
class DataPacket;
class SerialPort;
}

// Parity of a device line, as the station parameters name it.
enum TParidadePeriferico : std::uint8_t { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
// Flow control of a device line.
enum TControleFluxo : std::uint8_t { cfNenhum, cfHardware, cfSoftware };

// One station's device configuration: its scale, barcode readers, pH meter, classification
// equipment and label printers, as norva_pcp.PARAMETRO_BALANCA and its items hold them.
struct TParametrizacaoPeriferico
{
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca;
    QString PortaComunicacao;
    std::int32_t TempoEspera = 0;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    std::int32_t UtilizaEstabilizacaoBalanca = 1;
    std::int32_t UtilizaEstabilizacaoBalancao = 1;
    std::int32_t TamanhoBuffer = 0;
    std::int32_t TamanhoString = 0;
    std::int32_t NumeroDecimais = 0;
    std::int32_t CaracterInicio = 0;
    std::int32_t CaracterFim = 0;
    std::int32_t PosicoesInicioPeso = 0;
    std::int32_t PosicoesInicioEstab = 0;
    std::int32_t QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    std::int32_t BitsSegundos = 0;
    std::int32_t BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    std::int32_t IntervaloPeso = 0;
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    std::int32_t BitsSegundosLeitor = 0;
    std::int32_t BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    std::int32_t EnviarFeedBackLeitorSerial = 0;
    std::int32_t FormaEnvioPeso = 0;
    std::int32_t PosicaoInicioIndicadorPesagem = 0;
    std::int32_t TamanhoIndicadorPesagem = 0;
    std::int32_t AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    std::int32_t BitsSegundosLeitor2 = 0;
    std::int32_t BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    std::int32_t EnviarFeedBackLeitorSerial2 = 0;
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    std::int32_t BitsSegundosLeitorPH = 0;
    std::int32_t BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    std::int32_t TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    std::int32_t TamanhoMedicaoPH = 0;
    std::int32_t PosicaoInicioMedicaoPH = 0;
    std::int32_t NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    std::int32_t TerminalSemPortaSerial = 0;
    std::int32_t utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    std::int32_t EquipClasBitsSegundos = 0;
    std::int32_t EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = ppNenhum;
    TControleFluxo EquipClasControleFluxo = cfNenhum;
    std::int16_t PosicaoInicialToucinho = 0;
    std::int16_t TamanhoToucinho = 0;
    std::int16_t PosicaoInicialLombo = 0;
    std::int16_t TamanhoLombo = 0;
    std::int16_t PosicaoCarneMagra = 0;
    std::int16_t TamanhoCarneMagra = 0;
    std::int16_t ComandoLeituraPrix = 0;
    std::int16_t protocoloBalancaPrix = 0;
    std::int16_t trocarProdBalancaZerada = 0;
    std::int16_t protocoloCapturaPeso = 0;
    QString portaImpressora1;
    QString portaImpressora2;
    QString balancaComunicacao;
    QString balancaIP;
    // The network scale's TCP port. Held in 32 bits so that ports above 32767 reach the socket
    // as they are stored.
    std::int32_t balancaIpPorta = 0;
    std::int16_t terminalDIF = 0;
    std::int16_t detectar_porta_serial = 0;
    core::Variant id_parametro_balanca_item = core::Variant(0);
    core::Variant id_parametro_balanca = core::Variant(0);
};

// Loads the station's configuration for a company: the default scale item when itemBalanca is 0,
// else that scale item. Without a configuration row the record keeps its defaults.
void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString &nomeEstacao, int itemBalanca,
                                      TParametrizacaoPeriferico &parametros);
void CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString &nomeEstacao,
                                      TParametrizacaoPeriferico &parametros);

// The scale connection: a serial::SerialPort or a serial::ClientSocket. True when a serial port
// was opened; a socket is only started (see ConexaoBalancaAtiva).
bool AbrirPortaBalanca(QObject *componente, const TParametrizacaoPeriferico &parametros);
// The barcode (or RFID) reader and the pH meter: the port opened and the packet bound to it.
bool AbrirPortaLeitor(QObject *porta, serial::DataPacket *pacote, const TParametrizacaoPeriferico &parametros);
bool AbrirPortaLeitorPH(QObject *porta, serial::DataPacket *pacote, const TParametrizacaoPeriferico &parametros);
// Closes a serial port (storing its settings) or an active client socket; anything else is left.
// A client socket waiting for its lost peer to come back stops waiting.
void FecharPorta(QObject *componente);
// Stores the port's settings in pasta + arquivo; a blank folder means PastaTemporaria.
void GravarConfiguracaoPorta(serial::SerialPort *porta, const QString &pasta, const QString &arquivo);
// Whether the port can be opened by us alone now.
bool PortaSerialExiste(const QString &porta);
// Waits briefly for the scale socket to connect; warns and returns false when it did not.
bool ConexaoBalancaAtiva(serial::ClientSocket *socket);
// When the station asks for it, finds the port where the scale talks and stores it on the server.
void DetectarPortaSerialBalanca(const TParametrizacaoPeriferico &parametros, serial::SerialPort *porta);
// Opens the component on one port and returns the first text that arrives there, or nothing.
void LerPortaSerial(serial::SerialPort *porta, const QString &nomePorta, QString &texto);
// Records the scale item's serial port on the server.
void SetarPortaSerialBalanca(const TParametrizacaoPeriferico &parametros, const QString &porta);
// The pH value in a pH-meter packet; 0 when it is not a number.
double ValorMedicaoPH(const TParametrizacaoPeriferico &parametros, const QString &texto);
// The same value, or nothing when the packet's field is not a number, so that a caller can tell an
// unreadable packet from a reading of 0.
std::optional<double> MedicaoPH(const TParametrizacaoPeriferico &parametros, const QString &texto);
// Whether the packet reads as a pH meter's: its pH field holds a number as the meter sends it
// (digits with at most one decimal separator, an optional sign, blanks around), and that number is
// the whole of it, not cut out of a longer one that runs on past either end of the field (as the
// digits of a carcass barcode do).
bool LeituraPHLegivel(const TParametrizacaoPeriferico &parametros, const QString &texto);
// Whether a pH can be real: 0 to 14.
bool PHPossivel(double ph);
// Warns that a reader's port went away while it was open (a cable or adapter pulled out): the
// barcode reader with W2, the pH meter with W1, as when it cannot be opened.
void AvisarLeitorDesconectado(const serial::SerialPort &porta, bool leitorPH);
// The folder `nome` under `base`, this user's own (0700), created if missing and refused when another
// user's; it ends with a separator. `descricao` names it in the messages ("pasta de trabalho").
QString PastaDoUsuario(const QString &base, const QString &nome, const QString &descricao);
// The station's working folder, created if missing; it ends with a separator.
QString PastaTemporaria();
// The characters 0 to 9 of the text, in order.
QString SomenteDigitos(const QString &texto);
