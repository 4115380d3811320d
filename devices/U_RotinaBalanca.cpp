/*
 * Turns scale packets into a weight and a stability flag, and cuts such packets out of a serial
 * character stream. processarString checks the length, then the weighing number or the protocol 2
 * marks when those modes are on, and passes the packet to one of two weight readers. The previous
 * weight, the repetition counters and the weighing number carry over between packets, so packets
 * must arrive in order. geraStringLeitura works on a buffer of its own.
 */
#include "U_RotinaBalanca.h"

#include "Texto.h"

#include "platform/core/Format.h"

#include <cmath>
#include <limits>

using namespace devices::texto;

namespace {

// The text converted with the workstation's regional number format.
bool converter(QStringView texto, double &valor)
{
    // fromRawData wraps the characters without copying them, so this QString must not outlive the
    // buffer behind the view.
    return core::TryStrToFloat(QString::fromRawData(texto.constData(), texto.size()), valor);
}

// Counters wrap as the 32-bit integers of the scale routines always did, instead of overflowing.
std::int32_t maisUm(std::int32_t n)
{
    return std::int32_t(std::uint32_t(n) + 1u);
}

} // namespace

TBalanca::TBalanca()
{
    FProtocoloCapturaPeso = 0;
    FPesoAnterior = 0;
    FPesoAnteriorChecagem = 0;
    FTamanhoBuffer = 0;
    FStringProcessada = false;
    vSeqPesagemAnterior = 0;
}

void TBalanca::setCaracterInicioString(std::int32_t v)
{
    // The part of the buffer already searched was searched for the old character, so the scan has
    // to start again from the front.
    FCaracterInicioString = v;
    m_semInicioAte = 0;
}

double TBalanca::fatorDecimais() const
{
    static constexpr double potencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Powers of ten up to 1e22 are exact in a double. Other values go through pow, negative ones
    // included: -1 gives 0.1, which makes the weight ten times larger.
    if (FCasasDecimaisPeso >= 0 && FCasasDecimaisPeso < std::int16_t(std::size(potencias)))
        return potencias[FCasasDecimaisPeso];
    return std::pow(10.0, FCasasDecimaisPeso);
}

void TBalanca::restaurar()
{
    FPacoteDanificado = true;
    FPeso = FPesoAnterior;
    FPesoEstavel = FPesoEstavelAnterior;
}

QStringView TBalanca::lerCaracterEstabilizacao(QStringView pacote) const
{
    // The packet exactly as received: line breaks count here, unlike in the weight field.
    if (FPosicaoCaracterEstabilizacao < 1 || FPosicaoCaracterEstabilizacao > pacote.size())
        return {};
    return pacote.mid(FPosicaoCaracterEstabilizacao - 1, 1);
}

double TBalanca::lerPeso(QStringView pacote)
{
    Buffer semQuebras;
    const QStringView linha = semCRLF(pacote, semQuebras);
    const QStringView campo = Copy(linha, FPosicaoInicioPeso, FTamanhoPeso);
    Buffer limpo;
    double valor = 0;
    // The separator is dropped and the setting supplies the decimals: with two places "012.34"
    // becomes "01234" and then 12.34.
    if (limparCampoNumerico(campo, limpo) && converter(view(limpo), valor)) {
        // A division that overflows (absurd decimals) is a failed conversion, not an infinite weight.
        const double peso = valor / fatorDecimais();
        if (std::isfinite(peso))
            return peso;
    }
    FPacoteDanificado = true;
    return FPesoAnterior;
}

double TBalanca::lerIndicadorPesagem(QStringView pacote)
{
    Buffer semQuebras;
    const QStringView linha = semCRLF(pacote, semQuebras);
    const QStringView resto = Copy(linha, FPosicaoInicioIndicadorPesagem, std::numeric_limits<qsizetype>::max());
    // The length includes the closing space: with the indicator at position 1, "12 00350" gives
    // length 3 and weight position 4. With no space the length is 0. The line below overwrites the
    // configured PosicaoInicioPeso, so this method has to run before lerPeso.
    FTamanhoIndicadorPesagem = std::int16_t(resto.indexOf(u' ') + 1);
    FPosicaoInicioPeso = std::int16_t(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    const QStringView campo = Copy(linha, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem);
    Buffer limpo;
    double valor = 0;
    if (limparCampoNumerico(campo, limpo) && converter(view(limpo), valor))
        return valor;
    // An unreadable number counts as the same weighing, so processarString goes on to read the
    // weight.
    return vSeqPesagemAnterior;
}

double TBalanca::lerPesoProtocolo2(QStringView pacote)
{
    Buffer semQuebras;
    const QStringView linha = semCRLF(pacote, semQuebras);
    Buffer texto;
    texto.append(linha.constData(), linha.size());
    semPrimeiro(texto, u'[');
    semPrimeiro(texto, u']');
    const QChar separador = core::formatSettings().decimalSeparator;
    for (QChar &c : texto) {
        if (c == u'.')
            c = separador;
    }

    // Decided before the "U" is removed, because afterwards an unstable reading would also begin
    // with a digit.
    FPesoEstavel = !texto.isEmpty() && (texto[0] == u'-' || (texto[0] >= u'0' && texto[0] <= u'9'));
    if (!texto.isEmpty() && texto[0] == u'U')
        texto.remove(0);

    double novo = 0;
    if (!converter(view(texto), novo)) {
        FPacoteDanificado = true;
        return FPesoAnterior;
    }

    if (novo == FPesoAnterior)
        QuantidadeVezesPesoVerificado = maisUm(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;
    // With the option at 0 the leading character is not enough: the weight must also have repeated
    // often enough.
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    // FPeso still holds the weight from before this packet, since the caller assigns the result
    // after the return. processarString falls back on it until the new reading is confirmed.
    FPesoAnterior = FPeso;
    return novo;
}

void TBalanca::processarString(const core::Variant &valor)
{
    FStringProcessada = false;
    FPacoteDanificado = false;
    const QString texto = valor.toString();
    QStringView pacote = texto;

    // Extra characters at the end are cut off, but a short packet is refused. A length of 0 turns
    // the check off.
    if (FTamanhoBuffer > 0) {
        if (pacote.size() > FTamanhoBuffer) {
            pacote = pacote.left(FTamanhoBuffer);
        } else if (pacote.size() < FTamanhoBuffer) {
            restaurar();
            return;
        }
    }

    if (FFormaEnvioPeso == 1) {
        const double sequencia = lerIndicadorPesagem(pacote);
        if (sequencia != vSeqPesagemAnterior) {
            // The first packet of a new weighing reports a stable zero, so the owner can arm the
            // next weighing.
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            // This packet's own weight is not read; a later packet with the same number supplies
            // it.
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = sequencia;
            return;
        }
    }

    if (FProtocoloCapturaPeso == 2) {
        // The marks are stripped from a copy because lerPesoProtocolo2 reads the packet itself.
        // Each mark may occur once: "[12.5][12." still holds a "[" after the first is removed, so
        // it is refused.
        Buffer copia;
        copia.append(pacote.constData(), pacote.size());
        semPrimeiro(copia, u'[');
        semPrimeiro(copia, u']');
        if (view(copia).contains(u'[') || view(copia).contains(u']')) {
            restaurar();
            return;
        }
        semPrimeiro(copia, u'.');
        if (view(copia).contains(u'.')) {
            restaurar();
            return;
        }
        // The "U" must come first once the brackets and the point are out. Line breaks are still
        // in this copy, so one before the "U" also refuses the packet.
        if (view(copia).indexOf(u'U') > 0) {
            restaurar();
            return;
        }
        semPrimeiro(copia, u'U');
        if (view(copia).contains(u'U')) {
            restaurar();
            return;
        }
        FStringProcessada = true;
    }

    try {
        if (FProtocoloCapturaPeso == 2) {
            FPeso = lerPesoProtocolo2(pacote);
        } else {
            FPeso = lerPeso(pacote);
            if (FPeso == FPesoAnterior)
                QuantidadeVezesPesoVerificado = maisUm(QuantidadeVezesPesoVerificado);
            else
                QuantidadeVezesPesoVerificado = 0;
            // With the option at 0 and two verifications, weights 10, 10, 10 after a different one
            // count 0, 1, 2, and the third is stable.
            FPesoEstavel = FFormaEnvioPeso == 1
                           || (FUtilizaEstabilizacaoBalanca == 1
                               && lerCaracterEstabilizacao(pacote) == QStringView(FCaracterPesoEstavel))
                           || (FUtilizaEstabilizacaoBalanca == 0
                               && QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso);
            // A requirement of zero would pass the comparison above at once. This also overrides
            // FormaEnvioPeso 1, and the Prt1 setting below overrides this.
            if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
                FPesoEstavel = false;
            if (FUtilizaProtocoloPrt1)
                FPesoEstavel = true;
            FPesoAnterior = FPeso;
            FPesoEstavelAnterior = FPesoEstavel;
        }

        if (FProtocoloCapturaPeso == 2) {
            // A protocol-2 reading becomes current only when three packets in a row agree.
            if (FPeso == FPesoAnteriorChecagem)
                QuantidadeChecagemPeso = maisUm(QuantidadeChecagemPeso);
            else
                QuantidadeChecagemPeso = 0;
            FPesoAnteriorChecagem = FPeso;
            // From a held weight of 0, packets 5, 5, 5 count 0, 1, 2: the first two leave Peso at
            // 0 and the third makes it 5.
            if (QuantidadeChecagemPeso >= 2) {
                FStringProcessada = true;
            } else {
                FPeso = FPesoAnterior;
                FPesoEstavelAnterior = FPesoEstavel;
                FStringProcessada = false;
            }
        } else {
            FStringProcessada = true;
        }
    } catch (...) {
        restaurar();
    }
}

void TBalanca::geraStringLeitura(const QString &texto, QString &saida)
{
    saida.clear();
    try {
        const qsizetype n = FTamanhoBuffer != 0 ? FTamanhoBuffer : 25;
        FStringSerial += texto;
        if (FStringSerial.size() < n)
            return;

        qsizetype inicio = -1;  // 0-based position of the start character
        if (FCaracterInicioString >= 0 && FCaracterInicioString <= 0xFFFF)
            inicio = FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString)), m_semInicioAte);
        if (inicio < 0) {
            m_semInicioAte = FStringSerial.size();
        } else if (FStringSerial.size() - (inicio + 1) < n) {
            // The frame is not complete yet: keep it from its start character on.
            FStringSerial.remove(0, inicio);
            m_semInicioAte = 0;
        } else {
            // With n = 5 and "*" as the start character, "ab*12345*6" yields "12345" and leaves
            // "*6". One call gives at most one frame; a second complete one waits for the next
            // call.
            if (n > 0)
                saida = FStringSerial.mid(inicio + 1, n);
            const qsizetype remover = inicio + 1 + n;
            if (remover > 0)
                FStringSerial.remove(0, remover);
            m_semInicioAte = 0;
        }

        // Keeps the newest 200 characters. The searched mark counts from the front, so it moves
        // back by the number removed.
        if (FStringSerial.size() > 200) {
            const qsizetype excesso = FStringSerial.size() - 200;
            FStringSerial.remove(0, excesso);
            m_semInicioAte = std::max<qsizetype>(0, m_semInicioAte - excesso);
        }
    } catch (...) {
        FStringSerial.clear();
        m_semInicioAte = 0;
        saida.clear();
    }
}
