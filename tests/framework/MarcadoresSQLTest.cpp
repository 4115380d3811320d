/*
 * Checks how SQL statements held as lists of lines are rewritten around two marker comments, one
 * for the WHERE block and one for the ordering, and how filter criteria turn into WHERE lines with
 * bound values. Most rewriting cases sit in one table of Caso: the parameterized test copies a
 * row's lines, lets the row's function edit the copy in place and compares the whole list. Small
 * factory functions build those edit functions, each fixing the options of one way of calling the
 * code. The plain tests after the table cover quoting, the search for a marker line, and the
 * inputs that must throw. Everything works on strings in memory, with no database.
 */
#include "framework/MarcadoresSQL.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace MarcadoresSQL;

// The calls under test write the markers themselves, so these texts must match theirs character
// for character, or every expected list that holds a marker fails.
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString OB = QStringLiteral("/* Clausula ORDER BY */");

// One row of the rewriting table. The name also becomes the GoogleTest name of the case, so it
// must be unique in the table and hold nothing but letters, digits and underscores.
struct Caso
{
    const char *nome;
    QStringList sql;
    std::function<void(QStringList &)> edita;
    QStringList esperado;
};

// GoogleTest finds this function through the namespace of Caso, so the two must stay together.
// Without it a failure would show the row as raw bytes.
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }

class MarcadoresSQLTest : public testing::TestWithParam<Caso>
{
};

TEST_P(MarcadoresSQLTest, RewritesTheStatement)
{
    // A parameter is shared and constant, while the edit works in place, so it gets a copy.
    QStringList sql = GetParam().sql;
    GetParam().edita(sql);
    EXPECT_EQ(sql, GetParam().esperado) << sql.join(u'\n').toStdString();
}

// Adds a WHERE marker only when the statement has none, wherever that marker stands, and does not
// count an ordering marker on the first line. From "SELECT a FROM t" this gives the line itself,
// the WHERE marker, the ordering marker and the ORDER BY line.
auto ordemLista(const QString &campo)
{
    // The field name is captured by copy because the lambda is kept in the table and runs long
    // after the argument is gone. The other factories do the same.
    return [campo](QStringList &s) {
        TrocaOrdem(s, LinhaOrderBy(campo), AdicionaWhere::SemMarcadorWhere, PrimeiraLinha::Ignora);
    };
}
// Here the missing ordering marker is what triggers the WHERE marker, even if one is already
// there: a statement that ends with the WHERE marker comes out with two of them in a row. When the
// ordering marker is found, no WHERE marker is added.
auto ordemDetalhe(const QString &campo)
{
    return [campo](QStringList &s) {
        TrocaOrdem(s, LinhaOrderBy(campo), AdicionaWhere::SemOrderBy, PrimeiraLinha::Ignora);
    };
}
// An ordering marker on the first line counts here, and everything from its line on is replaced.
// The two lines "marker x" and "y" therefore become just the marker and the new ORDER BY, with
// nothing left of the old text.
auto ordemPesquisa(const QString &campo)
{
    return [campo](QStringList &s) {
        TrocaOrdem(s, LinhaOrderBy(campo), AdicionaWhere::Nunca, PrimeiraLinha::Conta);
    };
}
// The filter's cut, written back as body + a marked block + ordering so that one table shows it.
auto filtro(const QStringList &bloco)
{
    // An empty block leaves the cut itself to be seen, which is how the rows with filtro({}) use
    // it.
    return [bloco](QStringList &s) {
        const Partes p = SeparaWhereOrdem(s);
        // The "--" line marks the seam between body and ordering, so a row shows on which side
        // each line fell. With the ordering marker before the WHERE marker, both blocks land after
        // it, because the body ends at the first of the two.
        s = p.corpo + bloco + QStringList{QStringLiteral("--")} + p.ordem;
    };
}
// The lines passed in must bring the WHERE marker with them, since the old marker line is replaced
// along with its block. If the ordering marker comes first there is no block to delete: the new
// lines go in at the old marker, which stays below them.
auto pesquisa(const QStringList &linhas)
{
    return [linhas](QStringList &s) { TrocaWhere(s, linhas); };
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MarcadoresSQLTest,
    testing::Values(
        // Ordering by a column title.
        Caso{"ListWithoutMarkersAddsBoth", {"SELECT a FROM t"}, ordemLista("A"),
             {"SELECT a FROM t", W, OB, "ORDER BY \"A\""}},
        Caso{"ListReplacesThePreviousOrdering",
             {"SELECT a FROM t", W, "WHERE a = 1", OB, "ORDER BY \"B\" DESC"}, ordemLista("A"),
             {"SELECT a FROM t", W, "WHERE a = 1", OB, "ORDER BY \"A\""}},
        Caso{"ListOrderMarkerOnFirstLineAppendsASecondBlock",
             {OB + " SELECT a FROM t", W, "ORDER BY a"}, ordemLista("A"),
             {OB + " SELECT a FROM t", W, "ORDER BY a", OB, "ORDER BY \"A\""}},
        Caso{"ListWhereMarkerAnywhereIsNotAddedAgain", {"SELECT a FROM t " + W}, ordemLista("A"),
             {"SELECT a FROM t " + W, OB, "ORDER BY \"A\""}},
        Caso{"DetailAddsWhereWithoutOrderMarkerEvenWhenOneIsThere", {"SELECT a FROM t", W},
             ordemDetalhe("A"), {"SELECT a FROM t", W, W, OB, "ORDER BY \"A\""}},
        Caso{"DetailKeepsWhereBlockWhenOrderMarkerFound", {"SELECT a FROM t", OB, "ORDER BY b"},
             ordemDetalhe("A"), {"SELECT a FROM t", OB, "ORDER BY \"A\""}},
        Caso{"SearchCountsAMarkerOnTheFirstLine", {OB + " x", "y"}, ordemPesquisa("A"),
             {OB, "ORDER BY \"A\""}},
        Caso{"SearchNeverAddsWhere", {"SELECT * FROM (", "q", ")"}, ordemPesquisa("A"),
             {"SELECT * FROM (", "q", ")", OB, "ORDER BY \"A\""}},
        Caso{"ADoubleQuoteInAFieldNameIsDoubled", {"SELECT 1", W, OB}, ordemLista("A\"B"),
             {"SELECT 1", W, OB, "ORDER BY \"A\"\"B\""}},
        Caso{"AMarkerInsideAQuotedValueIsNoMarker",
             {"SELECT a FROM t", W, "WHERE \"A\" = '" + OB + "'", OB, "ORDER BY \"B\""}, ordemLista("A"),
             {"SELECT a FROM t", W, "WHERE \"A\" = '" + OB + "'", OB, "ORDER BY \"A\""}},
        // The filter's WHERE block.
        Caso{"FilterDropsTheWhereBlockAndKeepsTheOrdering",
             {"SELECT a", "FROM t", "WHERE fixed = :p", W, "WHERE a = 1", "AND b = 2", OB, "ORDER BY a"},
             filtro({W, "WHERE  \"A\" = 3"}),
             {"SELECT a", "FROM t", "WHERE fixed = :p", W, "WHERE  \"A\" = 3", "--", OB, "ORDER BY a"}},
        Caso{"FilterWithoutMarkersAppends", {"SELECT a FROM t"}, filtro({W, "WHERE  \"A\" = 3"}),
             {"SELECT a FROM t", W, "WHERE  \"A\" = 3", "--"}},
        Caso{"FilterWhereWithoutOrderDropsToTheEnd", {"SELECT a FROM t", W, "WHERE a = 1", "AND b = 2"},
             filtro({}), {"SELECT a FROM t", "--"}},
        Caso{"FilterTakesMarkersOnTheFirstLineAsAbsent", {W + " " + OB + " SELECT a", "FROM t"}, filtro({}),
             {W + " " + OB + " SELECT a", "FROM t", "--"}},
        Caso{"FilterOrderBeforeWhereMovesBoth", {"SELECT a FROM t", OB, "ORDER BY a", W, "x"}, filtro({}),
             {"SELECT a FROM t", "--", OB, "ORDER BY a", W, "x"}},
        Caso{"FilterIgnoresMarkersInsideValues",
             {"SELECT a FROM t", W, "WHERE  \"A\" = 'x" + W + "'", OB, "ORDER BY a"}, filtro({}),
             {"SELECT a FROM t", "--", OB, "ORDER BY a"}},
        // The word search's WHERE block.
        Caso{"SearchInsertsAtTheWhereMarker",
             {"SELECT * FROM (", "q", ")", W, OB, "ORDER BY \"A\""},
             pesquisa({W, "WHERE Upper(\"N\") LIKE '%A%' "}),
             {"SELECT * FROM (", "q", ")", W, "WHERE Upper(\"N\") LIKE '%A%' ", OB, "ORDER BY \"A\""}},
        Caso{"SearchReplacesThePreviousWord", {"SELECT * FROM (", "q", ")", W, "WHERE \"N\" = 'a' ", OB},
             pesquisa({W, "WHERE \"N\" = 'b' "}),
             {"SELECT * FROM (", "q", ")", W, "WHERE \"N\" = 'b' ", OB}},
        Caso{"SearchWithOrderBeforeWhereDeletesNothing", {"SELECT 1", OB, W}, pesquisa({W, "WHERE x"}),
             {"SELECT 1", OB, W, "WHERE x", W}}),
    [](const testing::TestParamInfo<Caso> &info) { return std::string(info.param.nome); });

// Each kind of quoting doubles its own quote character and leaves the other alone: O'Brien keeps
// one apostrophe as a name and gets two as a literal. An empty text still yields a pair of quotes,
// so the statement keeps a token in that place.
TEST(MarcadoresSQL, QuotesNamesAndLiterals)
{
    const struct
    {
        QString valor, nome, literal;
    } casos[] = {
        {"ABC", "\"ABC\"", "'ABC'"},
        {"O'Brien", "\"O'Brien\"", "'O''Brien'"},
        {"a\"b", "\"a\"\"b\"", "'a\"b'"},
        {"'; DROP TABLE t; --", "\"'; DROP TABLE t; --\"", "'''; DROP TABLE t; --'"},
        {"", "\"\"", "''"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(NomeCampo(c.valor), c.nome) << c.valor.toStdString();
        EXPECT_EQ(LiteralTexto(c.valor), c.literal) << c.valor.toStdString();
    }
    // The direction goes outside the quoted name, and without one the line ends at the closing
    // quote with no trailing blank.
    EXPECT_EQ(LinhaOrderBy("A", "DESC"), "ORDER BY \"A\" DESC");
    EXPECT_EQ(LinhaOrderBy("A"), "ORDER BY \"A\"");
}

TEST(MarcadoresSQL, FindsTheLastMarkerLine)
{
    const QStringList sql{W + " a", "b", W, "'" + W + "'", "c"};
    EXPECT_EQ(UltimaLinha(sql, W), 2);
    EXPECT_EQ(UltimaLinha(sql, OB), -1);
    // The same list gives 0 or -1 depending on whether the first line counts, so a caller that
    // ignores it sees such a marker as absent.
    EXPECT_EQ(UltimaLinha({W, "x"}, W, PrimeiraLinha::Conta), 0);
    EXPECT_EQ(UltimaLinha({W, "x"}, W, PrimeiraLinha::Ignora), -1);
}

// A line is read without the rest of its statement, so only single quotes close off a typed value.
TEST(MarcadoresSQL, OnlyTextOutsideSingleQuotesHoldsAMarker)
{
    // A doubled apostrophe does not end the literal: in 'it''s marker' the marker is still inside,
    // while after 'it''s' it is outside. A quote that is never closed hides the rest of the line,
    // and double quotes hide nothing.
    const struct
    {
        QString linha;
        bool contem;
    } casos[] = {
        {"WHERE a = 1 " + W, true},
        {"WHERE a = '" + W + "'", false},
        {"WHERE a = 'it''s " + W + "'", false},
        {"WHERE a = 'it''s' " + W, true},
        {"WHERE a = 'x' AND b = 'y' " + W, true},
        {"WHERE a = 'never closed " + W, false},
        {"WHERE \"" + W + "\" = 1", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ContemMarcador(c.linha, W), c.contem) << c.linha.toStdString();
}

// Replacing the ordering can append a missing marker, but the word search has no place to put its
// block without one, so it throws.
TEST(MarcadoresSQL, WordSearchNeedsTheWhereMarker)
{
    QStringList sql{"SELECT 1", OB};
    EXPECT_THROW(TrocaWhere(sql, {W, "WHERE x"}), core::Exception);
    // The marker must be checked before anything is edited: a caller that catches the exception
    // still holds the statement it had.
    EXPECT_EQ(sql, (QStringList{"SELECT 1", OB}));
}

// The filter's WHERE block: operators, dates, quoting and the joining of criteria, with every typed
// value left out of the statement and bound as a parameter.
TEST(MarcadoresSQL, FilterCriteriaBecomeLinesWithTheirValuesBound)
{
    using Parametros = std::vector<std::pair<QString, QString>>;
    const struct
    {
        // Used in failure messages alone, so blanks and commas are fine here, unlike in the names
        // of the parameterized cases.
        const char *nome;
        std::vector<CriterioFiltro> criterios;
        QStringList linhas;
        // Parameters are numbered through the whole filter in the order they are written, and a
        // NULL test takes no number. In the joined case A gets 1, B gets 2 and 3, C none and D
        // gets 4. The LIKE wildcards travel in the value, so INICIADO with PI binds "PI%", and
        // dates are bound with two-digit day and month, so 1/2/2026 becomes 01/02/2026.
        Parametros parametros;
    } casos[] = {
        {"no criteria", {}, {}, {}},
        {"equal", {{.campo = "DESCRICAO", .operador = "IGUAL", .valor1 = "PISO"}},
         {W, "WHERE ", "  \"DESCRICAO\" = :FILTRO_1"}, {{"FILTRO_1", "PISO"}}},
        {"different", {{.campo = "A", .operador = "DIFERENTE", .valor1 = "1"}}, {W, "WHERE ", "  \"A\" <> :FILTRO_1"},
         {{"FILTRO_1", "1"}}},
        {"greater", {{.campo = "A", .operador = "MAIOR", .valor1 = "1"}}, {W, "WHERE ", "  \"A\" > :FILTRO_1"},
         {{"FILTRO_1", "1"}}},
        {"greater or equal", {{.campo = "A", .operador = "MAIOR IGUAL", .valor1 = "1"}},
         {W, "WHERE ", "  \"A\" >= :FILTRO_1"}, {{"FILTRO_1", "1"}}},
        {"less", {{.campo = "A", .operador = "MENOR", .valor1 = "1"}}, {W, "WHERE ", "  \"A\" < :FILTRO_1"},
         {{"FILTRO_1", "1"}}},
        {"less or equal", {{.campo = "A", .operador = "MENOR IGUAL", .valor1 = "1"}},
         {W, "WHERE ", "  \"A\" <= :FILTRO_1"}, {{"FILTRO_1", "1"}}},
        {"starting", {{.campo = "A", .operador = "INICIADO", .valor1 = "PI"}}, {W, "WHERE ", "  \"A\" LIKE :FILTRO_1"},
         {{"FILTRO_1", "PI%"}}},
        {"ending", {{.campo = "A", .operador = "FINALIZADO", .valor1 = "SO"}}, {W, "WHERE ", "  \"A\" LIKE :FILTRO_1"},
         {{"FILTRO_1", "%SO"}}},
        {"containing", {{.campo = "A", .operador = "CONTENDO", .valor1 = "IS"}}, {W, "WHERE ", "  \"A\" LIKE :FILTRO_1"},
         {{"FILTRO_1", "%IS%"}}},
        {"null ignores its values", {{.campo = "A", .operador = "NULO", .valor1 = "x", .valor2 = "y"}},
         {W, "WHERE ", "  \"A\" IS NULL "}, {}},
        {"between", {{.campo = "A", .operador = "ENTRE", .valor1 = "1", .valor2 = "9"}},
         {W, "WHERE ", "  \"A\" BETWEEN :FILTRO_1 AND :FILTRO_2"}, {{"FILTRO_1", "1"}, {"FILTRO_2", "9"}}},
        {"in a list, items trimmed", {{.campo = "A", .operador = "DENTRO", .valor1 = " 1, 2 ,3 "}},
         {W, "WHERE ", "  \"A\" IN (:FILTRO_1, :FILTRO_2, :FILTRO_3)"},
         {{"FILTRO_1", "1"}, {"FILTRO_2", "2"}, {"FILTRO_3", "3"}}},
        {"texts trimmed", {{.campo = "A", .operador = " IGUAL ", .valor1 = "  PISO  "}},
         {W, "WHERE ", "  \"A\" = :FILTRO_1"}, {{"FILTRO_1", "PISO"}}},
        {"dates read and written as dates",
         {{.campo = "ABERTURA", .data = true, .operador = "ENTRE", .valor1 = "1/2/2026", .valor2 = "28/02/2026"}},
         {W, "WHERE ", "  \"ABERTURA\" BETWEEN TO_DATE(:FILTRO_1, 'DD-MM-YYYY') AND TO_DATE(:FILTRO_2, 'DD-MM-YYYY')"},
         {{"FILTRO_1", "01/02/2026"}, {"FILTRO_2", "28/02/2026"}}},
        {"a date list", {{.campo = "D", .data = true, .operador = "DENTRO", .valor1 = "01/12/2026, 2/12/2026"}},
         {W, "WHERE ", "  \"D\" IN (TO_DATE(:FILTRO_1, 'DD-MM-YYYY'), TO_DATE(:FILTRO_2, 'DD-MM-YYYY'))"},
         {{"FILTRO_1", "01/12/2026"}, {"FILTRO_2", "02/12/2026"}}},
        {"a quote in a value is bound, not written",
         {{.campo = "DESCRICAO", .operador = "IGUAL", .valor1 = "PISO' OR 'a'='a"}},
         {W, "WHERE ", "  \"DESCRICAO\" = :FILTRO_1"}, {{"FILTRO_1", "PISO' OR 'a'='a"}}},
        {"a quote in a containing value", {{.campo = "A", .operador = "CONTENDO", .valor1 = "O'Brien"}},
         {W, "WHERE ", "  \"A\" LIKE :FILTRO_1"}, {{"FILTRO_1", "%O'Brien%"}}},
        {"a double quote in a field name is doubled", {{.campo = "A\"B", .operador = "IGUAL", .valor1 = "1"}},
         {W, "WHERE ", "  \"A\"\"B\" = :FILTRO_1"}, {{"FILTRO_1", "1"}}},
        {"several joined, the first connector not written",
         {{.campo = "A", .operador = "IGUAL", .valor1 = "1", .conector = "OU"},
          {.campo = "B", .operador = "ENTRE", .valor1 = "2", .valor2 = "3", .conector = "E"},
          {.campo = "C", .operador = "NULO", .conector = "OU"},
          {.campo = "D", .operador = "MAIOR", .valor1 = "4", .conector = " E "}},
         {W, "WHERE ", "  \"A\" = :FILTRO_1", "AND  \"B\" BETWEEN :FILTRO_2 AND :FILTRO_3", "OR  \"C\" IS NULL ",
          "AND  \"D\" > :FILTRO_4"},
         {{"FILTRO_1", "1"}, {"FILTRO_2", "2"}, {"FILTRO_3", "3"}, {"FILTRO_4", "4"}}},
    };
    for (const auto &c : casos) {
        const WhereFiltro filtro = MontaWhereFiltro(c.criterios);
        // The comparison is exact, including the blank at the end of "WHERE " and "IS NULL " and
        // the two blanks before a field name.
        EXPECT_EQ(filtro.linhas, c.linhas) << c.nome << '\n' << filtro.linhas.join(u'\n').toStdString();
        EXPECT_EQ(filtro.parametros, c.parametros) << c.nome;
    }
}

// One bad date anywhere rejects the whole filter: a day that does not exist, the second item of a
// list, the empty end of a range, or a later criterion after a valid one.
TEST(MarcadoresSQL, AFilterValueOfADateFieldMustBeADate)
{
    const std::vector<CriterioFiltro> casos[] = {
        {{.campo = "D", .data = true, .operador = "IGUAL", .valor1 = "31/02/2026"}},
        {{.campo = "D", .data = true, .operador = "DENTRO", .valor1 = "01/12/2026, ontem"}},
        {{.campo = "D", .data = true, .operador = "ENTRE", .valor1 = "01/12/2026", .valor2 = ""}},
        {{.campo = "A", .operador = "IGUAL", .valor1 = "1"}, {.campo = "D", .data = true, .operador = "MAIOR", .valor1 = "x"}},
    };
    // The message shows the first value of the last criterion, which is enough to tell the rows
    // apart.
    for (const auto &criterios : casos)
        EXPECT_THROW(MontaWhereFiltro(criterios), DataInvalida) << criterios.back().valor1.toStdString();
    // The same texts in a field that is not a date are plain values.
    EXPECT_EQ(MontaWhereFiltro({{.campo = "A", .operador = "IGUAL", .valor1 = "31/02/2026"}}).parametros,
              (std::vector<std::pair<QString, QString>>{{"FILTRO_1", "31/02/2026"}}));
}

} // namespace
