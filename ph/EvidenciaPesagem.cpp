#include "EvidenciaPesagem.h"

#include "platform/core/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kFormatoChegada = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

} // namespace

void TLeiturasBalanca::Registrar(const TLeituraBalanca &leitura)
{
    const QDateTime limite = leitura.Chegada.addMSecs(-JanelaMs);
    while (!m_leituras.empty() && m_leituras.front().Chegada < limite)
        m_leituras.pop_front();
    m_leituras.push_back(leitura);
}

std::vector<TLeituraBalanca> TLeiturasBalanca::UltimoSegundo(const QDateTime &momento) const
{
    const QDateTime inicio = momento.addMSecs(-JanelaMs);
    std::vector<TLeituraBalanca> leituras;
    std::copy_if(m_leituras.begin(), m_leituras.end(), std::back_inserter(leituras),
                 [&](const TLeituraBalanca &l) { return l.Chegada >= inicio && l.Chegada <= momento; });
    return leituras;
}

QString LeiturasBalancaParaTexto(const std::vector<TLeituraBalanca> &leituras)
{
    QJsonArray lista;
    for (const TLeituraBalanca &l : leituras) {
        lista.append(QJsonObject{
            {QStringLiteral("chegada"), l.Chegada.toString(kFormatoChegada)},
            {QStringLiteral("texto"), l.Texto},
            {QStringLiteral("peso"), l.Peso},
            {QStringLiteral("estavel"), l.PesoEstavel ? 1 : 0},
            {QStringLiteral("processada"), l.StringProcessada ? 1 : 0},
        });
    }
    return QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact));
}

std::vector<TLeituraBalanca> LeiturasBalancaDoTexto(const QString &texto)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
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
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            visivel += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            visivel += c;
    }
    return visivel;
}
