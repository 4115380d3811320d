#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QString>
#include <QStringView>

#include <cstdint>

// The scale-string parser: turns one scale packet at a time into a weight and a stability flag,
// keeping the last good weight when a packet is damaged.
//
// Three ways of reading a scale: a fixed weight field with an optional stability character, a
// scale that numbers its weighings (FormaEnvioPeso = 1), and the bracketed protocol 2 that marks
// unstable readings with a leading "U" (ProtocoloCapturaPeso = 2). geraStringLeitura cuts
// fixed-length frames out of a raw character stream.
//
// Weights are held as doubles: they are only compared for equality between results of the same
// conversion, so the extra bits of an extended float would change nothing.
class TBalanca
{
public:
    TBalanca();

    std::int16_t PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(std::int16_t v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString &v) { FCaracterPesoEstavel = v; }
    std::int16_t PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(std::int16_t v) { FPosicaoInicioPeso = v; }
    std::int16_t TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(std::int16_t v) { FTamanhoPeso = v; }
    std::int16_t CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(std::int16_t v) { FCasasDecimaisPeso = v; }
    std::int16_t UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(std::int16_t v) { FUtilizaEstabilizacaoBalanca = v; }
    std::int16_t QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(std::int16_t v) { FQuantidadeVerificacoesPeso = v; }

    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    // The last packet's weight could not be read (damaged or cut): Peso is the last good weight kept,
    // and PesoEstavel says nothing about it.
    bool PacoteDanificado() const { return FPacoteDanificado; }

    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    std::int16_t ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(std::int16_t v) { FProtocoloCapturaPeso = v; }
    std::int32_t CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(std::int32_t v);
    core::TDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(core::TDateTime v) { FUltimaLeituraBalanca = v; }
    std::int16_t TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(std::int16_t v) { FTamanhoBuffer = v; }
    std::int16_t FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(std::int16_t v) { FFormaEnvioPeso = v; }
    std::int16_t PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(std::int16_t v) { FPosicaoInicioIndicadorPesagem = v; }
    std::int16_t TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(std::int16_t v) { FTamanhoIndicadorPesagem = v; }

    // One packet, whole as the packet component delivered it. Never raises for a bad packet: it
    // leaves the previous weight and stability in place.
    void processarString(const core::Variant &valor);
    // Appends text to the internal buffer; saida gets the next complete frame, or an empty string.
    void geraStringLeitura(const QString &texto, QString &saida);

    std::int32_t QuantidadeVezesPesoVerificado = 0;
    std::int32_t QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;

private:
    double lerPeso(QStringView pacote);
    double lerIndicadorPesagem(QStringView pacote);
    double lerPesoProtocolo2(QStringView pacote);
    QStringView lerCaracterEstabilizacao(QStringView pacote) const;
    double fatorDecimais() const;
    void restaurar();

    std::int16_t FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    std::int16_t FPosicaoInicioPeso = 0;
    std::int16_t FTamanhoPeso = 0;
    std::int16_t FCasasDecimaisPeso = 0;
    std::int16_t FUtilizaEstabilizacaoBalanca = 0;
    std::int16_t FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPacoteDanificado = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    std::int16_t FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    std::int32_t FCaracterInicioString = 0;
    core::TDateTime FUltimaLeituraBalanca;
    std::int16_t FTamanhoBuffer = 0;
    std::int16_t FFormaEnvioPeso = 0;
    std::int16_t FPosicaoInicioIndicadorPesagem = 0;
    std::int16_t FTamanhoIndicadorPesagem = 0;

    // How much of FStringSerial is known to hold no start character, so a long run of noise is
    // searched once and not again with every piece that arrives.
    qsizetype m_semInicioAte = 0;
};
