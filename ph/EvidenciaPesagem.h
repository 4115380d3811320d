#pragma once

#include <QDateTime>
#include <QString>

#include <deque>
#include <vector>

// One scale frame as it reached the pH entry detail, with what the parser read from it.
struct TLeituraBalanca
{
    QDateTime Chegada;  // the station's clock, to the millisecond
    QString Texto;      // the frame as received, start and end characters included
    double Peso = 0;
    bool PesoEstavel = false;
    // False when the parser could not read the frame: Peso is the last weight it read, never stable.
    bool StringProcessada = false;

    bool operator==(const TLeituraBalanca &) const = default;
};

// The scale frames of the last second, kept as they arrive so that a confirmed weight can be stored
// with the frames it was read from.
class TLeiturasBalanca
{
public:
    static constexpr qint64 JanelaMs = 1000;

    // Keeps the frame and forgets those that arrived more than a second before it.
    void Registrar(const TLeituraBalanca &leitura);
    // The frames that arrived in the second up to `momento` (both ends included), oldest first.
    std::vector<TLeituraBalanca> UltimoSegundo(const QDateTime &momento) const;
    void Limpar() { m_leituras.clear(); }

private:
    std::deque<TLeituraBalanca> m_leituras;
};

// The frames as the server keeps them in LEITURAS_BALANCA (a JSON array), and back.
QString LeiturasBalancaParaTexto(const std::vector<TLeituraBalanca> &leituras);
// Raises when the text is not such an array.
std::vector<TLeituraBalanca> LeiturasBalancaDoTexto(const QString &texto);
// A frame for the eye: control characters as <hex>, e.g. "<02>S0131400<03>".
QString TextoLeituraVisivel(const QString &texto);
