/*
 * Rewrites SQL statements held as lists of lines, cutting and inserting at marker comments.
 * ContemMarcador and UltimaLinha locate the markers, and TrocaOrdem, SeparaWhereOrdem and
 * TrocaWhere work on whole lines around them, so text sharing a line with a marker goes or stays
 * with it. MontaWhereFiltro is separate from this: it builds a WHERE block from criteria and
 * returns the values beside it as parameters.
 */
#include "MarcadoresSQL.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/db/SqlScanner.h"

#include <QHash>

namespace MarcadoresSQL {

bool ContemMarcador(const QString &linha, const QString &marcador)
{
    // Blank out what single quotes enclose, keeping the line's length and its quotes: a line is only
    // part of a statement, so comments and quoted names are not looked into.
    QString fora = linha;
    for (qsizetype aspa = fora.indexOf(u'\''); aspa >= 0;) {
        const qsizetype fim = db::quotedEnd(linha, aspa);
        for (qsizetype i = aspa + 1; i < fim; ++i)
            if (fora[i] != u'\'')
                fora[i] = u' ';
        aspa = fora.indexOf(u'\'', fim);
    }
    return fora.contains(marcador);
}

int UltimaLinha(const QStringList &sql, const QString &marcador, PrimeiraLinha primeira)
{
    for (int i = int(sql.size()) - 1; i >= 0; --i) {
        if (ContemMarcador(sql.at(i), marcador))
            return (i == 0 && primeira == PrimeiraLinha::Ignora) ? -1 : i;
    }
    return -1;
}

QString NomeCampo(const QString &campo)
{
    QString nome = campo;
    // Done before the outer quotes are added, or those would be doubled as well: A"B becomes
    // "A""B".
    nome.replace(u'"', QLatin1String("\"\""));
    return u'"' + nome + u'"';
}

QString LiteralTexto(const QString &valor)
{
    QString texto = valor;
    texto.replace(u'\'', QLatin1String("''"));
    return u'\'' + texto + u'\'';
}

QString LinhaOrderBy(const QString &campo, const QString &direcao)
{
    QString linha = QStringLiteral("ORDER BY ") + NomeCampo(campo);
    // Unlike the field, the direction goes in as it is, so callers pass an SQL keyword such as
    // DESC.
    if (!direcao.isEmpty())
        linha += u' ' + direcao;
    return linha;
}

void TrocaOrdem(QStringList &sql, const QString &linhaOrdem, AdicionaWhere adiciona, PrimeiraLinha primeira)
{
    // Looked up before the cut and with the first line counted, whatever primeira says, so a
    // marker in the part about to be dropped still counts as present.
    const bool temWhere = UltimaLinha(sql, Where) >= 0;
    const int ordem = UltimaLinha(sql, OrderBy, primeira);
    if (ordem >= 0)
        sql.erase(sql.begin() + ordem, sql.end());

    if ((adiciona == AdicionaWhere::SemMarcadorWhere && !temWhere)
        || (adiciona == AdicionaWhere::SemOrderBy && ordem < 0))
        sql.append(Where);
    // The marker is written back for the next call to find. Sorting again therefore replaces the
    // old ordering: a SELECT line, the marker and an ORDER BY line lose the last two and get two
    // new ones.
    sql.append(OrderBy);
    sql.append(linhaOrdem);
}

Partes SeparaWhereOrdem(const QStringList &sql, PrimeiraLinha primeira)
{
    Partes partes;
    partes.corpo = sql;
    // Both positions refer to the uncut sql. The tail goes first, so a WHERE position before it is
    // still right in corpo.
    const int where = UltimaLinha(sql, Where, primeira);
    const int ordem = UltimaLinha(sql, OrderBy, primeira);
    if (ordem >= 0) {
        partes.ordem = sql.mid(ordem);
        partes.corpo.erase(partes.corpo.begin() + ordem, partes.corpo.end());
    }
    // A WHERE marker inside the ordering part has already gone with it.
    if (where >= 0 && where < partes.corpo.size())
        partes.corpo.erase(partes.corpo.begin() + where, partes.corpo.end());
    return partes;
}

void TrocaWhere(QStringList &sql, const QStringList &linhasWhere, PrimeiraLinha primeira)
{
    const int where = UltimaLinha(sql, Where, primeira);
    if (where < 0)
        throw core::Exception(QStringLiteral("A instrução SQL não contém a linha \"%1\"").arg(Where));
    const int ordem = UltimaLinha(sql, OrderBy, primeira);
    // The WHERE marker itself goes too, so linhasWhere has to bring it back if a later call is to
    // find it.
    if (ordem > where)
        sql.erase(sql.begin() + where, sql.begin() + ordem);
    // Adding i keeps the lines in the order given.
    for (int i = 0; i < linhasWhere.size(); ++i)
        sql.insert(where + i, linhasWhere.at(i));
}

namespace {

// A value as it is bound: a date field's value written again as a date, so that TO_DATE reads it.
QString textoDoValor(const QString &valor, bool data)
{
    if (!data)
        return valor;
    core::TDateTime dia;
    // The date is read by the program's own rules and written back as day, month and four-digit
    // year, the order the TO_DATE mask expects. One unreadable date ends the building of the whole
    // filter.
    if (!core::TryStrToDate(valor, dia))
        throw DataInvalida{};
    return core::FormatDateTime(QStringLiteral("dd/mm/yyyy"), dia);
}

} // namespace

WhereFiltro MontaWhereFiltro(const std::vector<CriterioFiltro> &criterios)
{
    WhereFiltro filtro;
    // A value of a criterion as the statement reads it: a parameter, through TO_DATE for a date field.
    auto valor = [&filtro](const QString &texto, bool data) {
        // Numbered from the parameters made so far, so the count runs on across criteria: ENTRE
        // followed by IGUAL uses FILTRO_1 and FILTRO_2, then FILTRO_3.
        const QString nome = QStringLiteral("FILTRO_%1").arg(filtro.parametros.size() + 1);
        filtro.parametros.emplace_back(nome, texto);
        if (data)
            return QStringLiteral("TO_DATE(:") + nome + QStringLiteral(", 'DD-MM-YYYY')");
        return u':' + nome;
    };
    static const QHash<QString, QString> sinais{
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN")}, {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")}, {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},
        {QStringLiteral("IGUAL"), QStringLiteral("=")},         {QStringLiteral("MAIOR"), QStringLiteral(">")},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")},  {QStringLiteral("MENOR"), QStringLiteral("<")},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")},  {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL")},    {QStringLiteral("DENTRO"), QStringLiteral("IN")}};

    for (size_t i = 0; i < criterios.size(); ++i) {
        const CriterioFiltro &criterio = criterios[i];
        const QString operador = criterio.operador.trimmed();
        const QString conectorDigitado = criterio.conector.trimmed();
        QString conector;
        if (i > 0)
            conector = conectorDigitado == QLatin1String("E")    ? QStringLiteral("AND")
                       : conectorDigitado == QLatin1String("OU") ? QStringLiteral("OR")
                                                                 : conectorDigitado;
        // The second argument is the fallback: an operator missing from the table goes into the
        // line unchanged.
        const QString sinal = sinais.value(operador, operador);

        QString texto;
        if (operador == QLatin1String("DENTRO")) {
            QStringList itens;
            // Each item needs its own parameter, since one parameter cannot stand for a list: "A,
            // B" gives (:FILTRO_1, :FILTRO_2). split keeps empty parts, so an empty text still
            // yields one item.
            for (const QString &item : criterio.valor1.trimmed().split(u','))
                itens << valor(textoDoValor(item.trimmed(), criterio.data), criterio.data);
            texto = u'(' + itens.join(QStringLiteral(", ")) + u')';
        } else if (operador != QLatin1String("NULO")) {
            // The wildcards belong to the bound text and not to the SQL line: CONTENDO with ANA
            // binds %ANA%.
            QString digitado = criterio.valor1.trimmed();
            if (operador == QLatin1String("INICIADO"))
                digitado += u'%';
            else if (operador == QLatin1String("FINALIZADO"))
                digitado.prepend(u'%');
            else if (operador == QLatin1String("CONTENDO"))
                digitado = u'%' + digitado + u'%';
            texto = valor(textoDoValor(digitado, criterio.data), criterio.data);
            // Made after the lower bound, so the numbers follow the order of reading: BETWEEN
            // :FILTRO_1 AND :FILTRO_2.
            if (operador == QLatin1String("ENTRE"))
                texto += QStringLiteral(" AND ") + valor(textoDoValor(criterio.valor2.trimmed(), criterio.data), criterio.data);
        }
        if (i == 0)
            filtro.linhas << Where << QStringLiteral("WHERE ");
        // With one parameter already used, a second criterion of OU, NOME and INICIADO gives OR
        // "NOME" LIKE :FILTRO_2. For NULO texto is empty and the line ends after IS NULL and a
        // blank.
        filtro.linhas << conector + QStringLiteral("  ") + NomeCampo(criterio.campo) + u' ' + sinal + u' ' + texto;
    }
    return filtro;
}

} // namespace MarcadoresSQL
