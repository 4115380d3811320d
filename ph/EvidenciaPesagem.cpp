/*
 * Keeps the scale frames of the last second in arrival order and turns them into JSON text and
 * back. Registrar trims the queue as each frame enters and UltimoSegundo copies out the frames
 * around a given moment, so trimming depends on frames being registered as they arrive.
 * LeiturasBalancaParaTexto writes the JSON by hand, and LeiturasBalancaDoTexto reads it with Qt's
 * parser, so key names, the 1/0 flags and the date format must stay equal on both sides.
 */
#include "EvidenciaPesagem.h"

#include "platform/core/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QString kFormatoChegada = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

} // namespace

void TLeiturasBalanca::Registrar(const TLeituraBalanca &leitura)
{
    // The limit comes from the new frame's own time, not from the clock. A frame exactly 1000 ms
    // older is kept, one 1001 ms older goes.
    const QDateTime limite = leitura.Chegada.addMSecs(-JanelaMs);
    while (!m_leituras.empty() && m_leituras.front().Chegada < limite)
        m_leituras.pop_front();
    m_leituras.push_back(leitura);
}

std::vector<TLeituraBalanca> TLeiturasBalanca::UltimoSegundo(const QDateTime &momento) const
{
    // The upper bound matters too: a frame registered after `momento` may already be in the queue.
    const QDateTime inicio = momento.addMSecs(-JanelaMs);
    std::vector<TLeituraBalanca> leituras;
    std::copy_if(m_leituras.begin(), m_leituras.end(), std::back_inserter(leituras),
                 [&](const TLeituraBalanca &l) { return l.Chegada >= inicio && l.Chegada <= momento; });
    return leituras;
}

namespace {

// Written by hand rather than through a JSON document: it runs in every confirm, and the document's
// objects and date formats cost more than the statement that stores it. Keys in the document's order.
void AcrescentaTextoJson(QString &json, const QString &texto)
{
    static const char16_t hexa[] = u"0123456789abcdef";
    json += u'"';
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            // With the backslash put before it, a quote inside a frame does not end the JSON
            // string.
            json += u'\\';
            json += c;
        } else if (u < 0x20) {
            const char16_t escape[] = {u'\\', u'u', u'0', u'0', hexa[u >> 4], hexa[u & 0xF]};
            json.append(reinterpret_cast<const QChar *>(escape), 6);
        } else {
            json += c;
        }
    }
    json += u'"';
}

// yyyy-MM-ddTHH:mm:ss.zzz, as kFormatoChegada; nothing for a time not known.
void AcrescentaChegada(QString &json, const QDateTime &chegada)
{
    if (!chegada.isValid())
        return;
    const QDate dia = chegada.date();
    const QTime hora = chegada.time();
    const struct
    {
        char16_t antes;
        int valor;
        int digitos;
    } partes[] = {{0, dia.year(), 4},     {u'-', dia.month(), 2},   {u'-', dia.day(), 2},    {u'T', hora.hour(), 2},
                  {u':', hora.minute(), 2}, {u':', hora.second(), 2}, {u'.', hora.msec(), 3}};
    for (const auto &p : partes) {
        if (p.antes)
            json += QChar(p.antes);
        // Zero padding keeps the width fixed, which the reader's format needs: month 7 becomes 07
        // and 5 ms becomes 005.
        json += QString::number(p.valor).rightJustified(p.digitos, u'0');
    }
}

} // namespace

QString LeiturasBalancaParaTexto(const std::vector<TLeituraBalanca> &leituras)
{
    QString json;
    json.reserve(qsizetype(leituras.size()) * 120 + 2);
    json += u'[';
    for (const TLeituraBalanca &l : leituras) {
        // A size of 1 means just the opening bracket is there, so the first frame gets no comma.
        // An empty vector gives [].
        if (json.size() > 1)
            json += u',';
        json += QStringLiteral("{\"chegada\":\"");
        AcrescentaChegada(json, l.Chegada);
        json += QStringLiteral("\",\"estavel\":");
        json += l.PesoEstavel ? u'1' : u'0';
        json += QStringLiteral(",\"peso\":");
        // JSON has no NaN or infinity, so such a weight is stored as null and read back as 0. The
        // shortest form still reads back as the same double.
        json += std::isfinite(l.Peso) ? QString::number(l.Peso, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null");
        json += QStringLiteral(",\"processada\":");
        json += l.StringProcessada ? u'1' : u'0';
        json += QStringLiteral(",\"texto\":");
        AcrescentaTextoJson(json, l.Texto);
        json += u'}';
    }
    json += u']';
    return json;
}

std::vector<TLeituraBalanca> LeiturasBalancaDoTexto(const QString &texto)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    // Valid JSON that is not an array is refused as well. An element that is not an object passes,
    // and yields a frame with default values.
    if (erro.error != QJsonParseError::NoError || !documento.isArray())
        throw core::Exception(QStringLiteral("Leituras da balança ilegíveis: ") + erro.errorString());
    std::vector<TLeituraBalanca> leituras;
    for (const QJsonValue &valor : documento.array()) {
        const QJsonObject o = valor.toObject();
        leituras.push_back({QDateTime::fromString(o.value(QStringLiteral("chegada")).toString(), kFormatoChegada),
                            o.value(QStringLiteral("texto")).toString(), o.value(QStringLiteral("peso")).toDouble(),
                            o.value(QStringLiteral("estavel")).toInt() == 1, o.value(QStringLiteral("processada")).toInt() == 1});
    }
    return leituras;
}

QString TextoLeituraVisivel(const QString &texto)
{
    QString visivel;
    for (const QChar c : texto) {
        // Two digits, zero padded: 0x1B shows as <1B> and the delete character as <7F>.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            visivel += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            visivel += c;
    }
    return visivel;
}
