#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The one editor of the marker lines that screens re-sort and filter by: "/* Clausula WHERE */"
// stands where extra conditions go and "/* Clausula ORDER BY */" where the ordering starts. The list,
// the detail, the search dialogs and the filter each rewrite the statement around them with their own
// small differences, chosen here by options.
namespace MarcadoresSQL {

inline const QString Where = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Whether a marker found on the first line counts (search dialogs) or is taken as absent (list,
// detail and filter, whose statements never start with their markers).
enum class PrimeiraLinha { Conta, Ignora };

// When a new ordering also adds the WHERE marker line before its own lines.
enum class AdicionaWhere {
    Nunca,             // search dialogs: the WHERE block is theirs
    SemMarcadorWhere,  // list: when the statement held no WHERE marker at all
    SemOrderBy,        // detail: when no ORDER BY marker was found (or it stood on the first line)
};

// The last line that holds the marker, or -1. Text between single quotes (a value written as a
// literal) never counts as a marker, so a typed value cannot move the blocks of a statement.
int UltimaLinha(const QStringList &sql, const QString &marcador,
                PrimeiraLinha primeira = PrimeiraLinha::Conta);
bool ContemMarcador(const QString &linha, const QString &marcador);

// A field name as an SQL name: in double quotes, a double quote inside it doubled.
QString NomeCampo(const QString &campo);
// A value as an SQL text literal: in single quotes, a single quote inside it doubled.
QString LiteralTexto(const QString &valor);
// "ORDER BY " + the quoted field, followed by a blank and the direction when one is given.
QString LinhaOrderBy(const QString &campo, const QString &direcao = {});

// Replaces the ordering: drops the lines from the last ORDER BY marker to the end, adds the WHERE
// marker where the option says, then the ORDER BY marker and `linhaOrdem`.
void TrocaOrdem(QStringList &sql, const QString &linhaOrdem, AdicionaWhere adiciona,
                PrimeiraLinha primeira);

// A statement cut at its markers for the filter: `corpo` is the statement without the ordering part
// and without the WHERE block; `ordem` the lines from the last ORDER BY marker to the end.
struct Partes
{
    QStringList corpo;
    QStringList ordem;
};
Partes SeparaWhereOrdem(const QStringList &sql, PrimeiraLinha primeira = PrimeiraLinha::Ignora);

// The word search: when the ORDER BY marker comes after the WHERE marker, the lines from the WHERE
// marker up to it are dropped; `linhasWhere` go in at the WHERE marker's position. Raises when the
// statement holds no WHERE marker.
void TrocaWhere(QStringList &sql, const QStringList &linhasWhere,
                PrimeiraLinha primeira = PrimeiraLinha::Conta);

// One criterion of the filter dialog as the user left it; the texts are trimmed here.
struct CriterioFiltro
{
    QString campo{};     // the field's name on the server
    bool data = false;   // a date field: its values are read as dates and go through TO_DATE
    QString operador{};  // one of the dialog's operators ("IGUAL", "ENTRE", "DENTRO", ...)
    QString valor1{};    // for "DENTRO", the values separated by commas
    QString valor2{};    // the upper bound of "ENTRE"
    QString conector{};  // "E" or "OU" before this criterion; the first criterion's is not written
};

// The filter's WHERE block: the marker, "WHERE " and one line per criterion. Values are never written
// into the lines: each one is a parameter FILTRO_1, FILTRO_2, ... given in `parametros` with its text.
struct WhereFiltro
{
    QStringList linhas{};  // empty without criteria
    std::vector<std::pair<QString, QString>> parametros{};
};

// Thrown by MontaWhereFiltro for a value of a date field that is not a date.
struct DataInvalida
{};

WhereFiltro MontaWhereFiltro(const std::vector<CriterioFiltro> &criterios);

} // namespace MarcadoresSQL
