/*
 * Checks how Oracle-style SQL is turned into text a PostgreSQL server accepts, mostly by comparing
 * the exact output. A global environment first registers the system's package names, because the
 * translator tells package routines and variables apart by them. Table-driven cases then go
 * through translateOracle: a single statement must yield nothing but text, a typed SET ROLE
 * password must move into boundValues, and a larger block must yield a pg_temp procedure with its
 * CALL. The remaining tests cover the scanner that finds parameters and numbers them, and the
 * statement cache that threads share. The cache and the name catalog belong to the whole process,
 * so a test that measures the cache empties it first, and the one that registers names brings its
 * own.
 */
#include "platform/db/OracleDialect.h"
#include "platform/db/Params.h"
#include "platform/db/SqlScanner.h"
#include "platform/db/Statement.h"
#include "session/NomesSistema.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using db::Translation;
using db::translateOracle;

namespace {

// The system's package names, registered as the library registers them when it is loaded.
class NomesDoSistema : public testing::Environment
{
public:
    // Runs after static initialization and before the first test. Cases such as
    // norva.pkg_norva.get_empresa, which must lose its owner and gain parentheses, depend on the
    // catalog this fills.
    void SetUp() override { RegistraNomesSistema(); }
};
// The variable exists for the side effect of its initializer: the environment has to be added
// before the tests are started. GoogleTest takes ownership and deletes the object, so nothing here
// may delete it. The case tables below hold plain texts and are translated only inside the test
// bodies, so they may be built before SetUp has run.
const testing::Environment *const nomesDoSistema = testing::AddGlobalTestEnvironment(new NomesDoSistema);

// One row of the single-statement tables. The row is for statements that need no preparation on
// the server; a block that has to become a procedure belongs in BlockCase instead.
struct TextCase
{
    // Ends up in the test's name through caseName, so it may hold only ASCII letters, digits and
    // underscores and must be unique within its table.
    const char *name;
    // Follows the program's parameter convention: a single colon starts a parameter, as in :valor,
    // and a doubled colon stands for one literal colon.
    const char *oracle;
    // Compared character by character. Blanks, comments and letter case outside a rewritten part
    // must come out as they went in: "select nvl(:valor,b) v" keeps its lower-case select and the
    // missing blank after the comma, and only nvl changes.
    const char *expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Without it a failing case would be shown as the raw bytes of three pointers.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

// Names each case after its row instead of its index, so one can be picked with a filter and keeps
// its name when rows are inserted above it. GoogleTest stops the whole run when a generated name
// is a duplicate or holds a character it does not accept.
std::string caseName(const testing::TestParamInfo<TextCase> &info)
{
    // The conversion makes a std::string, the type GoogleTest expects from a name generator.
    return info.param.name;
}

// ---------------------------------------------------------------------------------------------
// Single statements: input text, text sent

class DialectExpression : public testing::TestWithParam<TextCase>
{
};

// The three lists must be empty as well as the text right: a caller that found something in setup
// would have to run it before the statement, and a plain statement must not ask for that.
TEST_P(DialectExpression, TranslatesToTheServerForm)
{
    const TextCase &c = GetParam();
    // The literals are UTF-8 and some hold accents, such as "Serviço de Inspeção". Reading them as
    // UTF-8 here and writing them back with toStdString lets the comparison work on the same
    // bytes.
    const Translation tr = translateOracle(QString::fromUtf8(c.oracle));
    EXPECT_EQ(tr.sql.toStdString(), std::string(c.expected));
    EXPECT_TRUE(tr.setup.isEmpty());
    EXPECT_TRUE(tr.procedureParams.isEmpty());
    EXPECT_TRUE(tr.outputParams.isEmpty());
}

// DECODE becomes CASE with IS NOT DISTINCT FROM, not with =, because Oracle's DECODE counts two
// nulls as a match: decode(:tipo, null, 'nulo', :outro) must give 'nulo' for a null :tipo, and "=
// null" would never be true. A compound operand gets parentheses, as in (a + b) IS NOT DISTINCT
// FROM 2. After an argument that ends in a line comment the line break is kept, or the rest of the
// CASE would become part of the comment. DECODE with two arguments has no result to choose and
// stays.
INSTANTIATE_TEST_SUITE_P(
    Functions, DialectExpression,
    testing::Values(
        TextCase{"Nvl", "SELECT NVL(a.x, 0) FROM t a", "SELECT COALESCE(a.x, 0) FROM t a"},
        TextCase{"NvlLowerCaseWithParameter", "select nvl(:valor,b) v from t",
                 "select COALESCE(:valor,b) v from t"},
        TextCase{"NvlInsideCondition", "WHERE NVL(PBI.PADRAO,1) = 1 AND :ITEM = :ITEM",
                 "WHERE COALESCE(PBI.PADRAO,1) = 1 AND :ITEM = :ITEM"},
        TextCase{"Nvl2", "SELECT NVL2(c.z, c.z + 1, :zero) FROM t c",
                 "SELECT CASE WHEN c.z IS NOT NULL THEN c.z + 1 ELSE :zero END FROM t c"},
        TextCase{"Nvl2OperandWithOperator", "SELECT NVL2(a || b, 1, 0) FROM t",
                 "SELECT CASE WHEN (a || b) IS NOT NULL THEN 1 ELSE 0 END FROM t"},
        TextCase{"DecodeOnePairNoDefault", "SELECT DECODE(x, 1, 'um') FROM t",
                 "SELECT CASE WHEN x IS NOT DISTINCT FROM 1 THEN 'um' END FROM t"},
        TextCase{"DecodeManyPairsAndDefault",
                 "SELECT DECODE(s, 'A', 1, 'B', 2, 'C', 3, 'D', 4, 'E', 5, 0) FROM t",
                 "SELECT CASE WHEN s IS NOT DISTINCT FROM 'A' THEN 1 WHEN s IS NOT DISTINCT FROM 'B' THEN 2 "
                 "WHEN s IS NOT DISTINCT FROM 'C' THEN 3 WHEN s IS NOT DISTINCT FROM 'D' THEN 4 "
                 "WHEN s IS NOT DISTINCT FROM 'E' THEN 5 ELSE 0 END FROM t"},
        TextCase{"DecodeNullSearchAndParameters", "SELECT decode(:tipo, null, 'nulo', :outro) d FROM dual",
                 "SELECT CASE WHEN :tipo IS NOT DISTINCT FROM null THEN 'nulo' ELSE :outro END d FROM dual"},
        TextCase{"DecodeNestedInNvlInDecode",
                 "select decode(a.x, 1, 'um', 2, nvl(decode(b.y,'A','aa','bb'), 'z'), 'outro') d from t a, u b",
                 "select CASE WHEN a.x IS NOT DISTINCT FROM 1 THEN 'um' WHEN a.x IS NOT DISTINCT FROM 2 THEN "
                 "COALESCE(CASE WHEN b.y IS NOT DISTINCT FROM 'A' THEN 'aa' ELSE 'bb' END, 'z') ELSE 'outro' END d "
                 "from t a, u b"},
        TextCase{"DecodeArgumentsWithCallsCommasInStrings",
                 "SELECT DECODE(SUBSTR(x, 1, 2), 'a,b', TO_CHAR(d, 'dd,mm'), ')') FROM t",
                 "SELECT CASE WHEN SUBSTR(x, 1, 2) IS NOT DISTINCT FROM 'a,b' THEN TO_CHAR(d, 'dd,mm') ELSE ')' END "
                 "FROM t"},
        TextCase{"DecodeSubjectExpression", "SELECT DECODE(a + b, 2, 'x', 'y') FROM t",
                 "SELECT CASE WHEN (a + b) IS NOT DISTINCT FROM 2 THEN 'x' ELSE 'y' END FROM t"},
        TextCase{"DecodeArgumentsEndingInLineComments", "SELECT DECODE(x -- tipo\n, 1, 'um' -- texto\n) FROM t",
                 "SELECT CASE WHEN x -- tipo\n IS NOT DISTINCT FROM 1 THEN 'um' -- texto\n END FROM t"},
        TextCase{"DecodeWithTooFewArgumentsStays", "SELECT DECODE(x, 1) FROM t", "SELECT DECODE(x, 1) FROM t"},
        TextCase{"QualifiedNvlIsNotOurs", "SELECT oracle.nvl(a, b) FROM t", "SELECT oracle.nvl(a, b) FROM t"},
        TextCase{"ColumnNamedLikeAFunction", "SELECT nvl_x, decode_id FROM t", "SELECT nvl_x, decode_id FROM t"}),
    caseName);

// TO_CHAR with Oracle's third argument goes to the compatibility function, which applies the numeric
// characters whatever the server's lc_numeric; the two-argument forms and other NLS settings stay.
INSTANTIATE_TEST_SUITE_P(
    NumericCharacters, DialectExpression,
    testing::Values(
        TextCase{"ToCharNumericCharacters",
                 "SELECT TO_CHAR(\"PESO\", '990D00', 'NLS_NUMERIC_CHARACTERS='',.''') AS X1 FROM t",
                 "SELECT compat.to_char_nls(\"PESO\", '990D00', 'NLS_NUMERIC_CHARACTERS='',.''') AS X1 FROM t"},
        TextCase{"ToCharNumericCharactersInsideLayoutColumn",
                 "SELECT RPAD(TRIM(TO_CHAR(\"PESO\", 'FM9G999D000', 'NLS_NUMERIC_CHARACTERS='',.''')), 12) AS X2 "
                 "FROM (select nvl(p.peso, 0) peso from t p)",
                 "SELECT RPAD(TRIM(compat.to_char_nls(\"PESO\", 'FM9G999D000', 'NLS_NUMERIC_CHARACTERS='',.''')), 12) "
                 "AS X2 FROM (select COALESCE(p.peso, 0) peso from t p) sq1"},
        TextCase{"ToCharNumericCharactersLowerCaseSpacesAndNestedCalls",
                 "select to_char( nvl(a.x, 0) * 2 , :fmt ,'nls_numeric_characters = ''.,''' ) v from t a",
                 "select compat.to_char_nls(COALESCE(a.x, 0) * 2, :fmt, 'nls_numeric_characters = ''.,''') v from t a"},
        TextCase{"ToCharNlsFromParameter", "SELECT TO_CHAR(x, '990D0', :nls) FROM t",
                 "SELECT compat.to_char_nls(x, '990D0', :nls) FROM t"},
        TextCase{"ToCharTwoArgumentsStay", "SELECT TO_CHAR(x, '990D00'), TO_CHAR(d, 'DD/MM/YYYY') FROM t",
                 "SELECT TO_CHAR(x, '990D00'), TO_CHAR(d, 'DD/MM/YYYY') FROM t"},
        TextCase{"ToCharDateLanguageStays",
                 "SELECT TO_CHAR(d, 'DD MON', 'NLS_DATE_LANGUAGE=PORTUGUESE') FROM t",
                 "SELECT TO_CHAR(d, 'DD MON', 'NLS_DATE_LANGUAGE=PORTUGUESE') FROM t"},
        TextCase{"ToCharQualifiedIsNotOurs", "SELECT oracle.to_char(x, 'a', 'b') FROM t",
                 "SELECT oracle.to_char(x, 'a', 'b') FROM t"}),
    caseName);

// Oracle's empty text is its null, in whatever the statement computes with it; the concatenation
// operator keeps its text, for the server's own operator skips a null as Oracle's does.
INSTANTIATE_TEST_SUITE_P(
    EmptyText, DialectExpression,
    testing::Values(
        TextCase{"NvlOverEmptyText", "SELECT NVL(e.sif, '') SIF FROM t e", "SELECT COALESCE(e.sif, NULL) SIF FROM t e"},
        TextCase{"LengthOfEmptyText", "SELECT LENGTH('') FROM DUAL", "SELECT LENGTH(NULL) FROM DUAL"},
        TextCase{"LayoutConstantWithoutContent",
                 "SELECT RPAD('CLASSIF.:', 10) AS X1, \rRPAD('', 4) AS X1 FROM (select 1 a from dual)",
                 "SELECT RPAD('CLASSIF.:', 10) AS X1, \rRPAD(NULL, 4) AS X1 FROM (select 1 a from dual) sq1"},
        TextCase{"DecodeOfEmptyTextMatchesNull", "SELECT DECODE(x, '', 'vazio', x) FROM t",
                 "SELECT CASE WHEN x IS NOT DISTINCT FROM NULL THEN 'vazio' ELSE x END FROM t"},
        TextCase{"ComparedWithEmptyTextWrittenAgainstAWord", "WHERE x = ''AND y <>''", "WHERE x = NULL AND y <>NULL"},
        TextCase{"WrittenAgainstAParameter", "SELECT :p''x FROM t", "SELECT :p NULL x FROM t"},
        TextCase{"WrittenAgainstANameCharacter", "SELECT ''#i, ''$j FROM t", "SELECT NULL #i, NULL $j FROM t"},
        TextCase{"InsideAnOuterJoinCondition", "SELECT 1 FROM a, b WHERE b.id(+) = a.id AND b.s(+) = ''",
                 "SELECT 1 FROM a LEFT JOIN b ON b.id = a.id AND b.s = NULL WHERE 1 = 1"},
        TextCase{"QuotesInsideTextsStay", "SELECT '''', 'a''''b', ' ', 'x''' FROM t",
                 "SELECT '''', 'a''''b', ' ', 'x''' FROM t"},
        TextCase{"PrefixedTypedAndEscapeStay", "SELECT E'', N'', DATE '', x LIKE 'a%' ESCAPE '' FROM t",
                 "SELECT E'', N'', DATE '', x LIKE 'a%' ESCAPE '' FROM t"},
        TextCase{"ConcatenationStays", "SELECT 'Serviço de Inspeção Federal - SIF ' || E.SIF SIF FROM t E",
                 "SELECT 'Serviço de Inspeção Federal - SIF ' || E.SIF SIF FROM t E"}),
    caseName);

// USER is replaced only where it stands alone as a value: USER_ID, x.user, user.x, the quoted
// "USER" and an alias after AS all stay. LOCALTIMESTAMP(0) carries no fraction of a second, like
// Oracle's SYSDATE. A sequence keeps its owner and letter case inside the quoted argument, so
// SQ_X.NEXTVAL becomes nextval('SQ_X'); PostgreSQL folds the unquoted name in that text to lower
// case when it looks the sequence up.
INSTANTIATE_TEST_SUITE_P(
    Keywords, DialectExpression,
    testing::Values(
        TextCase{"Sysdate", "SELECT SYSDATE \"Data\" FROM DUAL", "SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL"},
        TextCase{"SysdateInArithmetic", "where d > sysdate - 1", "where d > LOCALTIMESTAMP(0) - 1"},
        TextCase{"UserWithQuotedAlias", "SELECT USER \"USER\" FROM DUAL", "SELECT SESSION_USER \"USER\" FROM DUAL"},
        TextCase{"UserInCall", "WHERE U.USUARIO = TRIM(USER)", "WHERE U.USUARIO = TRIM(SESSION_USER)"},
        TextCase{"UserLikeNamesStay", "SELECT USER_ID, x.user, user.x, \"USER\" FROM t AS USER",
                 "SELECT USER_ID, x.user, user.x, \"USER\" FROM t AS USER"},
        TextCase{"NextvalWithOwner", "SELECT norva_pcp.sq_producao_automatica.nextval id FROM dual",
                 "SELECT nextval('norva_pcp.sq_producao_automatica') id FROM dual"},
        TextCase{"NextvalAndCurrvalWithoutOwner", "SELECT SQ_X.NEXTVAL SEQUENCIAL, SQ_X.CURRVAL FROM DUAL",
                 "SELECT nextval('SQ_X') SEQUENCIAL, currval('SQ_X') FROM DUAL"},
        TextCase{"NextvalInInsertNextToParameter", "INSERT INTO t VALUES (s.nextval,:p)",
                 "INSERT INTO t VALUES (nextval('s'),:p)"}),
    caseName);

// The owner is dropped before a package, whose name then stands where PostgreSQL expects a schema:
// norva.pkg_erro.mensagem_erro becomes pkg_erro.mensagem_erro. A routine directly under its owner
// keeps it, since there the owner is the schema. Names written without parentheses look like
// columns, so the catalog decides: a known routine gains (), a known package variable is read with
// current_setting, and norva_pcp.balanca.id_balanca stays a column. The true passed to
// current_setting gives null instead of an error for a variable that was not set yet.
INSTANTIATE_TEST_SUITE_P(
    Routines, DialectExpression,
    testing::Values(
        TextCase{"PackageOwnerDropped", "select norva.pkg_erro.mensagem_erro(:1) mensagem from dual",
                 "select pkg_erro.mensagem_erro(:1) mensagem from dual"},
        TextCase{"PackageInsideCall",
                 "SELECT substr(norva_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp),1,30) s FROM dual",
                 "SELECT substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:id_tabela_pcp),1,30) s FROM dual"},
        TextCase{"ParameterlessPackageRoutine", "WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA",
                 "WHERE CODIGO_EMPRESA = PKG_NORVA.GET_EMPRESA()"},
        TextCase{"ParameterlessInsideNvl",
                 "SELECT NVL(norva.pkg_norva.get_NO_INSERT,0) NO_INSERT, NVL(norva.pkg_norva.get_NO_UPDATE,0) "
                 "NO_UPDATE, NVL(norva.pkg_norva.get_NO_DELETE,0) NO_DELETE from DUAL",
                 "SELECT COALESCE(pkg_norva.get_NO_INSERT(),0) NO_INSERT, COALESCE(pkg_norva.get_NO_UPDATE(),0) "
                 "NO_UPDATE, COALESCE(pkg_norva.get_NO_DELETE(),0) NO_DELETE from DUAL"},
        TextCase{"ParameterlessWithoutOwner", "select pkg_norva.get_empresa from dual",
                 "select pkg_norva.get_empresa() from dual"},
        TextCase{"OwnerRoutineKeepsOwner", "WHERE NORVA.PERMISSAO_EMPRESA( e.codigo_empresa) = 1",
                 "WHERE NORVA.PERMISSAO_EMPRESA( e.codigo_empresa) = 1"},
        TextCase{"KnownOwnerRoutineGetsParentheses", "select norva.set_nls_parameters from dual",
                 "select norva.set_nls_parameters() from dual"},
        TextCase{"PackageVariableRead", "select norva_pcp.pkg_lote_entrada.v_cancelando_impressao c from dual",
                 "select current_setting('pkg_lote_entrada.v_cancelando_impressao', true) c from dual"},
        TextCase{"TableColumnWithThreeParts", "SELECT norva_pcp.balanca.id_balanca FROM norva_pcp.balanca",
                 "SELECT norva_pcp.balanca.id_balanca FROM norva_pcp.balanca"}),
    caseName);

// A subquery in FROM without an alias gets sq1, sq2 and so on, counted through the whole
// statement: the one nested inside EXISTS is sq2, not a second sq1. Blanks are added only where
// two words would otherwise join. ")WHERE" needs one after sq1, and so does ")$b", because $ may
// continue a name and sq1$b would be read as a single one, while the comma in ",u" needs none.
// Subqueries in a select list or after IN are values and take no alias.
INSTANTIATE_TEST_SUITE_P(
    Clauses, DialectExpression,
    testing::Values(
        TextCase{"SubqueryWithoutAlias", "select count(*) from (select 1 from dual), (select 2 from dual) x where 1=1",
                 "select count(*) from (select 1 from dual) sq1, (select 2 from dual) x where 1=1"},
        TextCase{"SubqueryWrittenAgainstTheNextClause", "SELECT * FROM (SELECT a FROM t)WHERE 1=1 AND EXISTS(SELECT 1 FROM (SELECT 2 FROM dual),u)",
                 "SELECT * FROM (SELECT a FROM t) sq1 WHERE 1=1 AND EXISTS(SELECT 1 FROM (SELECT 2 FROM dual) sq2,u)"},
        TextCase{"SubqueryWrittenAgainstANameCharacter", "SELECT * FROM (SELECT a FROM t)$b", "SELECT * FROM (SELECT a FROM t) sq1 $b"},
        TextCase{"SubqueryAtTheEnd", "SELECT * FROM (SELECT a FROM t ORDER BY a)",
                 "SELECT * FROM (SELECT a FROM t ORDER BY a) sq1"},
        TextCase{"SubqueryWithAsAlias", "SELECT * FROM (SELECT a FROM t) AS s", "SELECT * FROM (SELECT a FROM t) AS s"},
        TextCase{"ScalarSubqueryIsNotAFromItem", "SELECT (SELECT 1 FROM dual) x FROM t WHERE a IN (SELECT b FROM u)",
                 "SELECT (SELECT 1 FROM dual) x FROM t WHERE a IN (SELECT b FROM u)"},
        TextCase{"DeleteWithoutFrom", "DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE x = :x",
                 "DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE x = :x"},
        TextCase{"DeleteWithFromStays", "delete from t where id = :OLD_ID", "delete from t where id = :OLD_ID"},
        TextCase{"DeleteOfAQuotedNameWrittenAgainstIt", "delete\"T\" where id = :OLD_ID",
                 "delete FROM \"T\" where id = :OLD_ID"}),
    caseName);

// Quoted texts, comments and the parameter convention are never touched.
INSTANTIATE_TEST_SUITE_P(
    Untouched, DialectExpression,
    testing::Values(
        TextCase{"KeywordsInString", "SELECT 'NVL(a,b) SYSDATE USER x.nextval x(+)' s FROM t",
                 "SELECT 'NVL(a,b) SYSDATE USER x.nextval x(+)' s FROM t"},
        TextCase{"StringWithDoubledQuote", "SELECT 'it''s SYSDATE' FROM t", "SELECT 'it''s SYSDATE' FROM t"},
        TextCase{"KeywordsInComments",
                 "SELECT /*PRG# 8010*/ a -- NVL(a,b) USER\n FROM t /* Clausula WHERE */ /* x(+) = y */",
                 "SELECT /*PRG# 8010*/ a -- NVL(a,b) USER\n FROM t /* Clausula WHERE */ /* x(+) = y */"},
        TextCase{"QuotedIdentifiers", "SELECT \"SYSDATE\", \"Nvl\"(1) FROM \"USER\"",
                 "SELECT \"SYSDATE\", \"Nvl\"(1) FROM \"USER\""},
        TextCase{"LiteralColonAndParameters", "SELECT :a||'::'||:b, x::text FROM t WHERE d = :data_abate",
                 "SELECT :a||'::'||:b, x::text FROM t WHERE d = :data_abate"},
        TextCase{"CommonSubset",
                 "SELECT h.*, l.descricao FROM norva_pec.historico_abertura_camara h\n"
                 "  LEFT JOIN norva_pcp.linha_producao l ON l.id_linha_producao = h.id_linha_producao\n"
                 " WHERE COALESCE(h.x, 0) = :x\n/* Clausula WHERE */\n/* Clausula ORDER BY */",
                 "SELECT h.*, l.descricao FROM norva_pec.historico_abertura_camara h\n"
                 "  LEFT JOIN norva_pcp.linha_producao l ON l.id_linha_producao = h.id_linha_producao\n"
                 " WHERE COALESCE(h.x, 0) = :x\n/* Clausula WHERE */\n/* Clausula ORDER BY */"},
        TextCase{"Empty", "", ""}),
    caseName);

// ---------------------------------------------------------------------------------------------
// (+) outer joins, the shapes of the system's queries

INSTANTIATE_TEST_SUITE_P(
    OuterJoins, DialectExpression,
    testing::Values(
        TextCase{"ChainOfTwoScaleTables",
                 "SELECT /*ROTINASBALANCA*/ P.*, B.NOME_MODELO_BALANCA\n"
                 "  FROM norva_pcp.PARAMETRO_BALANCA P, norva_pcp.PARAMETRO_BALANCA_ITEM PBI, norva_pcp.BALANCA B\n"
                 " WHERE P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+)\n"
                 "   AND PBI.ID_BALANCA = B.ID_BALANCA(+)\n"
                 "   AND P.ESTACAO = :NOME_ESTACAO\n"
                 "   AND NVL(PBI.PADRAO,1) = 1\n"
                 "   AND :ITEM_BALANCA = :ITEM_BALANCA",
                 "SELECT /*ROTINASBALANCA*/ P.*, B.NOME_MODELO_BALANCA\n"
                 "  FROM norva_pcp.PARAMETRO_BALANCA P"
                 " LEFT JOIN norva_pcp.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA"
                 " LEFT JOIN norva_pcp.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA\n"
                 " WHERE P.ESTACAO = :NOME_ESTACAO\n"
                 "   AND COALESCE(PBI.PADRAO,1) = 1\n"
                 "   AND :ITEM_BALANCA = :ITEM_BALANCA"},
        TextCase{"OuterTableListedFirstAndTwoColumnsAndConstant",
                 "SELECT I.ID, E.NOME FROM t_ext E, t_item I WHERE I.COD = E.COD(+) AND E.SEQ(+) = I.ID "
                 "AND E.FLAG (+) = 1 ORDER BY I.ID",
                 "SELECT I.ID, E.NOME FROM t_item I LEFT JOIN t_ext E ON I.COD = E.COD AND E.SEQ = I.ID AND E.FLAG = 1 "
                 "WHERE 1 = 1 ORDER BY I.ID"},
        TextCase{"TwoPlainTablesCrossJoined",
                 "select q.id from norva_pcp.quarteio q, norva_pec.historico_abertura_camara_item hi, "
                 "norva_pcp.lote_entrada l where q.id_hist_abertura_camara_item = hi.id_hist_abertura_camara_item "
                 "and q.id_lote_entrada = l.id_lote_entrada(+) and NVL(l.expedido,0) = 0",
                 "select q.id from norva_pcp.quarteio q CROSS JOIN norva_pec.historico_abertura_camara_item hi "
                 "LEFT JOIN norva_pcp.lote_entrada l ON q.id_lote_entrada = l.id_lote_entrada "
                 "where q.id_hist_abertura_camara_item = hi.id_hist_abertura_camara_item and COALESCE(l.expedido,0) = 0"},
        TextCase{"OuterJoinWithSubqueryInWhereAndUser",
                 "SELECT Q.ID_REGISTRO_ABATE FROM NORVA_PCP.QUARTEIO Q, NORVA_PCP.LOTE_ENTRADA LE "
                 "WHERE Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA(+) AND Q.ID_QUARTEIO = (SELECT MAX(ID_QUARTEIO) "
                 "FROM NORVA_PCP.QUARTEIO WHERE USUARIO_CRIACAO = USER)",
                 "SELECT Q.ID_REGISTRO_ABATE FROM NORVA_PCP.QUARTEIO Q LEFT JOIN NORVA_PCP.LOTE_ENTRADA LE "
                 "ON Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA WHERE Q.ID_QUARTEIO = (SELECT MAX(ID_QUARTEIO) "
                 "FROM NORVA_PCP.QUARTEIO WHERE USUARIO_CRIACAO = SESSION_USER)"},
        TextCase{"TableWithoutAlias",
                 "SELECT a.x FROM a, norva.b WHERE a.id = b.id(+) AND norva.b.k(+) = 2",
                 "SELECT a.x FROM a LEFT JOIN norva.b ON a.id = b.id AND norva.b.k = 2 WHERE 1 = 1"},
        TextCase{"InsideUnionBranches",
                 "SELECT a.x FROM a, b WHERE a.id = b.id(+) UNION ALL SELECT c.x FROM c, d WHERE c.id = d.id(+)",
                 "SELECT a.x FROM a LEFT JOIN b ON a.id = b.id WHERE 1 = 1 UNION ALL "
                 "SELECT c.x FROM c LEFT JOIN d ON c.id = d.id WHERE 1 = 1"},
        TextCase{"MarkerCommentStaysInWhere",
                 "SELECT a.x FROM a, b WHERE a.id = b.id(+) /* Clausula WHERE */ AND a.y = 1",
                 "SELECT a.x FROM a LEFT JOIN b ON a.id = b.id WHERE /* Clausula WHERE */ a.y = 1"},
        TextCase{"OrAtTopLevelIsLeftToTheServer", "SELECT * FROM a, b WHERE a.id = b.id(+) OR a.k = 1",
                 "SELECT * FROM a, b WHERE a.id = b.id(+) OR a.k = 1"},
        TextCase{"UnqualifiedColumnIsLeftToTheServer", "SELECT * FROM a, b WHERE a.id = id(+)",
                 "SELECT * FROM a, b WHERE a.id = id(+)"},
        // What the rewrite moves keeps its meaning: a quoted text its blanks, the words on either side of
        // a (+) written without blanks their places, and the conditions after a line comment their line.
        TextCase{"QuotedTextInAJoinConditionKeepsItsBlanks",
                 "SELECT a.x FROM a, b WHERE a.id = b.id(+) AND b.n(+) = 'x  y'",
                 "SELECT a.x FROM a LEFT JOIN b ON a.id = b.id AND b.n = 'x  y' WHERE 1 = 1"},
        TextCase{"OuterMarkBeforeAWord", "SELECT a.x FROM a, b WHERE a.id = b.id(+) AND b.k(+)BETWEEN 1 AND 2",
                 "SELECT a.x FROM a LEFT JOIN b ON a.id = b.id AND b.k BETWEEN 1 AND 2 WHERE 1 = 1"},
        TextCase{"OuterMarkBeforeTheNextClause", "SELECT a.x FROM a, b WHERE a.id = b.id(+)ORDER BY a.x",
                 "SELECT a.x FROM a LEFT JOIN b ON a.id = b.id WHERE 1 = 1 ORDER BY a.x"},
        TextCase{"LastFromItemWithoutBlankBeforeWhere", "SELECT b.x FROM b, \"A\"WHERE \"A\".id = b.id(+)",
                 "SELECT b.x FROM \"A\" LEFT JOIN b ON \"A\".id = b.id WHERE 1 = 1"},
        TextCase{"LineCommentOfAMovedCondition", "SELECT * FROM a, b WHERE a.id = b.id(+) -- nota\n AND a.k = 1",
                 "SELECT * FROM a LEFT JOIN b ON a.id = b.id WHERE -- nota\n a.k = 1"},
        TextCase{"LineCommentEndingAFromItem", "SELECT 1 FROM t -- estoque\n, d WHERE d.i(+) = t.i",
                 "SELECT 1 FROM t -- estoque\n LEFT JOIN d ON d.i = t.i WHERE 1 = 1"}),
    caseName);

// ---------------------------------------------------------------------------------------------
// SET ROLE

struct RoleCase
{
    // Used directly as the test's name by the lambda of the table, under the same rules as the
    // names of TextCase.
    const char *name;
    // The text after IDENTIFIED BY takes one of three forms: a single parameter, a password in
    // double quotes, or anything else, which is taken as typed.
    const char *oracle;
    // The role goes into the call as a quoted text in the letter case it was written in. The
    // second argument is either the caller's own parameter or :IDENTIFIED_BY, the name under which
    // a typed password is bound.
    const char *expected;
    // Holds the value after unquoting: the typed "a""b:c" loses its outer quotes and its doubled
    // quote is halved, leaving a"b:c.
    const char *password;  // the value taken out of the text, or nullptr when it was a parameter
};

void PrintTo(const RoleCase &c, std::ostream *os)
{
    *os << c.name;
}

// A fixture of its own, since each fixture has one parameter type and these rows carry a password
// to compare.
class DialectSetRole : public testing::TestWithParam<RoleCase>
{
};

// The password is a parameter of the call, whether the text bound it or typed it: it never becomes SQL.
TEST_P(DialectSetRole, PasswordIsBoundNeverWrittenIntoTheCall)
{
    const RoleCase &c = GetParam();
    // The password leaves translateOracle beside the text, in boundValues, so whoever sends the
    // statement has to bind those values too and cannot work from tr.sql alone.
    const Translation tr = translateOracle(QString::fromUtf8(c.oracle));
    EXPECT_EQ(tr.sql.toStdString(), std::string(c.expected));
    if (c.password) {
        // ASSERT rather than EXPECT, because the next lines call front(), which must not be called
        // on an empty list.
        ASSERT_EQ(tr.boundValues.size(), 1);
        // The bound name has to match the :IDENTIFIED_BY written into the call, or the value would
        // find no parameter to fill.
        EXPECT_EQ(tr.boundValues.front().first, QStringLiteral("IDENTIFIED_BY"));
        EXPECT_EQ(tr.boundValues.front().second.toStdString(), std::string(c.password));
        // Looks for the password anywhere in the text, so a copy left in a comment or behind the
        // call would fail too, with a message that names this condition directly.
        EXPECT_FALSE(tr.sql.contains(QString::fromUtf8(c.password)));
    } else {
        // With a parameter such as :SENHA the caller supplies the value, and a bound value from
        // the translator would be one more than the statement has a place for.
        EXPECT_TRUE(tr.boundValues.isEmpty());
    }
}

// A password without quotes runs to the end of the text, with quotes, semicolons and dashes
// included: x'); DROP TABLE t; -- arrives whole as one value. A semicolon is dropped after a lone
// parameter or a closing double quote, where it can only end the statement. ":a || 'x'" begins
// like a parameter but goes on, so it is not a lone parameter and the whole text becomes the
// password.
INSTANTIATE_TEST_SUITE_P(
    SetRole, DialectSetRole,
    testing::Values(
        RoleCase{"BoundParameter", "SET ROLE NORVA_USER IDENTIFIED BY :SENHA",
                 "SELECT compat.set_role_identified('NORVA_USER', :SENHA)", nullptr},
        RoleCase{"BoundParameterAndSemicolon", "set role norva_user identified by :senha ;",
                 "SELECT compat.set_role_identified('norva_user', :senha)", nullptr},
        RoleCase{"LettersAndDigits", "SET ROLE NORVA_USER IDENTIFIED BY ABC123XYZ",
                 "SELECT compat.set_role_identified('NORVA_USER', :IDENTIFIED_BY)", "ABC123XYZ"},
        RoleCase{"QuoteCannotBreakOut", "set role norva_user identified by x'); DROP TABLE t; --",
                 "SELECT compat.set_role_identified('norva_user', :IDENTIFIED_BY)", "x'); DROP TABLE t; --"},
        RoleCase{"QuotedPasswordAndTrailingSemicolon", "SET ROLE NORVA_USER IDENTIFIED BY \"a\"\"b:c\";",
                 "SELECT compat.set_role_identified('NORVA_USER', :IDENTIFIED_BY)", "a\"b:c"},
        RoleCase{"ParameterFollowedByMoreIsTakenAsTyped", "SET ROLE R IDENTIFIED BY :a || 'x'",
                 "SELECT compat.set_role_identified('R', :IDENTIFIED_BY)", ":a || 'x'"}),
    [](const testing::TestParamInfo<RoleCase> &info) { return std::string(info.param.name); });

// Without IDENTIFIED BY there is no password to take out, so the statement passes unchanged and is
// checked as ordinary text. The prefix SetRole may be used twice because the fixture is part of
// the full suite name.
INSTANTIATE_TEST_SUITE_P(SetRole, DialectExpression,
                         testing::Values(TextCase{"OtherSetStays", "SET ROLE NONE", "SET ROLE NONE"}), caseName);

// ---------------------------------------------------------------------------------------------
// Blocks that only call routines

INSTANTIATE_TEST_SUITE_P(
    CallBlocks, DialectExpression,
    testing::Values(
        TextCase{"CallAndCommitWithTraceComment",
                 " begin /*PRG# 8010*/ \n norva_pec.PKG_HISTORICO_ABERTURA_CAMARA.gera_historico_abertura_camara("
                 ":id_linha_producao, :data_abate); \n commit; \n end; ",
                 "SELECT /*PRG# 8010*/ PKG_HISTORICO_ABERTURA_CAMARA.gera_historico_abertura_camara("
                 ":id_linha_producao, :data_abate)"},
        TextCase{"CallWithNumberArgument", "BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;",
                 "SELECT PKG_NORVA.SET_EMPRESA(:empresa)"},
        TextCase{"OwnerRoutineWithoutParentheses", "BEGIN NORVA.SET_NLS_PARAMETERS; END;",
                 "SELECT NORVA.SET_NLS_PARAMETERS()"},
        TextCase{"PackageRoutineWithoutParentheses",
                 "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
                 "SELECT PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia()"},
        TextCase{"UnknownRoutineWithoutParentheses", "begin\n  x.pkg_y.faz;\nend;", "SELECT pkg_y.faz()"},
        TextCase{"ArgumentsTranslated", "begin pkg_a.r(nvl(:a, 0), sysdate); end;",
                 "SELECT pkg_a.r(COALESCE(:a, 0), LOCALTIMESTAMP(0))"},
        TextCase{"OnlyCommit", "Begin     \n  commit; \nEnd;      ", "COMMIT"}),
    caseName);

// ---------------------------------------------------------------------------------------------
// Blocks that become a procedure of the session

struct BlockCase
{
    // Becomes the test's name, so it keeps to letters and digits.
    const char *name;
    // Assignments are written "::=", since a doubled colon is the convention's literal colon; the
    // expected procedure shows the plain ":=" of PL/pgSQL.
    const char *oracle;
    // Argument names are p_ plus the parameter's name in lower case, which keeps them apart from
    // columns: "id_lote_entrada = :id_lote_entrada" becomes "id_lote_entrada = p_id_lote_entrada".
    // The {{TYPE:...}} marks are still in the text at this stage and carry the parameter's name as
    // first spelled.
    const char *setup; // "<proc>" stands for the procedure's name
    // Each parameter once, in the order and spelling of its first appearance; letter case does not
    // make a new one. In "r1(:a); pkg_x.r2(:b, :A)" the list is a, b, and both :a and :A become
    // p_a. The order matters, as the CALL passes its arguments by position.
    QStringList params;
    // The parameters the block writes to, by assignment or by INTO, in the order of params. They
    // are the ones declared INOUT: of x, n, m, D and r only D is merely read, so the outputs are
    // x, n, m and r.
    QStringList outputs;
};

void PrintTo(const BlockCase &c, std::ostream *os)
{
    *os << c.name;
}

// Serves the blocks that need more than one call: those with other statements, assignments,
// conditions or several calls. A block with a single routine call, with or without a commit, is
// expected to become a SELECT and is tested as plain text above.
class DialectBlock : public testing::TestWithParam<BlockCase>
{
};

// Takes the translation apart in the order it would be used: the one setup statement that creates
// the procedure, then the CALL that runs it, then the lists that say which parameters go in and
// which come back. The expected CALL is built from the row's params instead of being written out
// in each row.
TEST_P(DialectBlock, BecomesATemporaryProcedure)
{
    const BlockCase &c = GetParam();
    const Translation tr = translateOracle(QString::fromUtf8(c.oracle));
    // pg_temp is PostgreSQL's schema for the session's temporary objects, and routines there are
    // found only when the name carries the schema, so the prefix has to be part of the key. The
    // message prints the SQL, which shows what the block became when no procedure was made.
    ASSERT_TRUE(tr.setupKey.startsWith(QLatin1String("pg_temp."))) << tr.sql.toStdString();
    // Guards the front() below and also states that one statement is enough to prepare a block.
    ASSERT_EQ(tr.setup.size(), 1);
    QString setup = tr.setup.front();
    // The procedure's name depends on the block's text, so it is replaced by a fixed mark;
    // otherwise each row would have to spell out a generated name. This works on a copy, and
    // tr.setupKey keeps the real name for the check of the CALL.
    setup.replace(tr.setupKey, QStringLiteral("<proc>"));
    EXPECT_EQ(setup.toStdString(), std::string(c.setup));

    // The CALL names the parameters in the caller's spelling with a colon in front, not the p_
    // names, which exist only inside the procedure. For params a and b this gives ":a, :b".
    QStringList callArgs;
    for (const QString &p : c.params)
        callArgs << u':' + p;
    // With no parameters the join is empty and the text still ends in "()", which CALL requires.
    EXPECT_EQ(tr.sql, QLatin1String("CALL ") + tr.setupKey + u'(' + callArgs.join(QLatin1String(", ")) + u')');
    // This list and the CALL must agree in length and order, because the procedure's declared
    // arguments are filled by position.
    EXPECT_EQ(tr.procedureParams, c.params);
    EXPECT_EQ(tr.outputParams, c.outputs);
}

// Commits inside a block are dropped and calls become PERFORM. Package variables are written with
// set_config, whose false keeps the value for the session instead of the transaction. For
// sql%rowcount the count is saved in sql_rowcount_ after each SQL statement: after an update of 3
// rows, p_r receives 3. The body is quoted with $body$, and when the block itself contains that
// tag the next one, $body1$, is used, since the first would end the body early.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DialectBlock,
    testing::Values(
        BlockCase{"UpdateElseInsert",
                  " begin \n"
                  " update norva_pcp.lote_entrada_lote_abate set quantidade_peca = quantidade_peca + :quantidade_peca "
                  "where id_lote_entrada = :id_lote_entrada and id_lote_abate = :id_lote_abate;\n"
                  "   if sql%notfound then \n"
                  "     insert into norva_pcp.lote_entrada_lote_abate (quantidade_peca, id_lote_entrada_lote_abate, "
                  "id_lote_entrada, id_lote_abate) values (:QUANTIDADE_PECA, :ID_LOTE_ENTRADA_LOTE_ABATE, "
                  ":id_lote_entrada, :id_lote_abate);\n"
                  "   end if;\n"
                  " end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(p_quantidade_peca {{TYPE:quantidade_peca}}, "
                  "p_id_lote_entrada {{TYPE:id_lote_entrada}}, p_id_lote_abate {{TYPE:id_lote_abate}}, "
                  "p_id_lote_entrada_lote_abate {{TYPE:ID_LOTE_ENTRADA_LOTE_ABATE}}) LANGUAGE plpgsql AS $body$\n"
                  "begin \n"
                  " update norva_pcp.lote_entrada_lote_abate set quantidade_peca = quantidade_peca + p_quantidade_peca "
                  "where id_lote_entrada = p_id_lote_entrada and id_lote_abate = p_id_lote_abate;\n"
                  "   if NOT FOUND then \n"
                  "     insert into norva_pcp.lote_entrada_lote_abate (quantidade_peca, id_lote_entrada_lote_abate, "
                  "id_lote_entrada, id_lote_abate) values (p_quantidade_peca, p_id_lote_entrada_lote_abate, "
                  "p_id_lote_entrada, p_id_lote_abate);\n"
                  "   end if;\n"
                  " end;\n$body$",
                  {"quantidade_peca", "id_lote_entrada", "id_lote_abate", "ID_LOTE_ENTRADA_LOTE_ABATE"},
                  {}},
        BlockCase{"PackageVariablesAndReraise",
                  "begin\n"
                  "  norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 1;\n"
                  "  norva_pcp.pkg_lote_entrada.v_motivo_nao_impressao ::= :motivo;\n"
                  "  delete norva_pcp.lote_entrada where id_lote_entrada = :id_lote_entrada;\n"
                  "exception\n"
                  "  when others then\n"
                  "    norva_pcp.pkg_lote_entrada.v_cancelando_impressao ::= 0;\n"
                  "    raise;\n"
                  "end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(p_motivo {{TYPE:motivo}}, p_id_lote_entrada "
                  "{{TYPE:id_lote_entrada}}) LANGUAGE plpgsql AS $body$\n"
                  "begin\n"
                  "  PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', CAST((1) AS text), false);\n"
                  "  PERFORM set_config('pkg_lote_entrada.v_motivo_nao_impressao', CAST((p_motivo) AS text), false);\n"
                  "  delete FROM norva_pcp.lote_entrada where id_lote_entrada = p_id_lote_entrada;\n"
                  "exception\n"
                  "  when others then\n"
                  "    PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', CAST((0) AS text), false);\n"
                  "    raise;\n"
                  "end;\n$body$",
                  {"motivo", "id_lote_entrada"},
                  {}},
        BlockCase{"CallThenDeleteAndCommit",
                  "BEGIN  NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                  "DELETE NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO; commit; END;",
                  "CREATE OR REPLACE PROCEDURE <proc>() LANGUAGE plpgsql AS $body$\n"
                  "BEGIN  PERFORM PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia();  "
                  "DELETE FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;  END;\n$body$",
                  {},
                  {}},
        // Several calls run in the order written only as statements of a procedure.
        BlockCase{"SeveralCalls", "begin a.pkg_x.r1(:a); pkg_x.r2(:b, :A); end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(p_a {{TYPE:a}}, p_b {{TYPE:b}}) LANGUAGE plpgsql AS $body$\n"
                  "begin PERFORM pkg_x.r1(p_a); PERFORM pkg_x.r2(p_b, p_a); end;\n$body$",
                  {"a", "b"},
                  {}},
        BlockCase{"AssignmentsIntoAndRowcount",
                  "begin :x ::= norva.pkg_norva.get_empresa; select count(*) into :n, :m from t where d = :D "
                  "and e = sysdate; update t set a = a; :r ::= sql%rowcount; end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(INOUT p_x {{TYPE:x}}, INOUT p_n {{TYPE:n}}, "
                  "INOUT p_m {{TYPE:m}}, p_d {{TYPE:D}}, INOUT p_r {{TYPE:r}}) LANGUAGE plpgsql AS $body$\n"
                  "DECLARE sql_rowcount_ bigint; begin p_x := pkg_norva.get_empresa(); select count(*) into p_n, p_m "
                  "from t where d = p_d and e = LOCALTIMESTAMP(0); GET DIAGNOSTICS sql_rowcount_ = ROW_COUNT; "
                  "update t set a = a; GET DIAGNOSTICS sql_rowcount_ = ROW_COUNT; p_r := sql_rowcount_; end;\n$body$",
                  {"x", "n", "m", "D", "r"},
                  {"x", "n", "m", "r"}},
        BlockCase{"DeclareSectionAndTagInText",
                  "declare v number; d date; begin select count(*) into v from t where s = '$body$'; "
                  "if v = 0 then :res ::= 'none'; else :res ::= DECODE(v, 1, 'one', 'many'); end if; end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(INOUT p_res {{TYPE:res}}) LANGUAGE plpgsql AS $body1$\n"
                  "declare v numeric; d timestamp(0); begin select count(*) into v from t where s = '$body$'; "
                  "if v = 0 then p_res := 'none'; else p_res := CASE WHEN v IS NOT DISTINCT FROM 1 THEN 'one' "
                  "ELSE 'many' END; end if; end;\n$body1$",
                  {"res"},
                  {"res"}},
        BlockCase{"EmptyTextAssigned", "begin :obs ::= ''; if :tipo = '' then :obs ::= 'x'; end if; end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(INOUT p_obs {{TYPE:obs}}, p_tipo {{TYPE:tipo}}) LANGUAGE plpgsql "
                  "AS $body$\nbegin p_obs := NULL; if p_tipo = NULL then p_obs := 'x'; end if; end;\n$body$",
                  {"obs", "tipo"},
                  {"obs"}},
        // The parameters of a join condition moved into ON stay the procedure's arguments.
        BlockCase{"OuterJoinWithAParameter",
                  "begin select count(*) into :n from a, b where a.id = b.id(+) and b.k(+) = :k; end;",
                  "CREATE OR REPLACE PROCEDURE <proc>(INOUT p_n {{TYPE:n}}, p_k {{TYPE:k}}) LANGUAGE plpgsql AS $body$\n"
                  "begin select count(*) into p_n from a LEFT JOIN b ON a.id = b.id AND b.k = p_k where 1 = 1; end;\n$body$",
                  {"n", "k"},
                  {"n"}},
        // The outer join of the block's last statement reaches its END: the join is rewritten inside
        // the block, and the END stays the block's.
        BlockCase{"OuterJoinRunningIntoTheEnd", "BEGIN SELECT 1 FROM a, t WHERE a.x = t.x(+) END",
                  "CREATE OR REPLACE PROCEDURE <proc>() LANGUAGE plpgsql AS $body$\n"
                  "BEGIN SELECT 1 FROM a LEFT JOIN t ON a.x = t.x WHERE 1 = 1 END\n$body$",
                  {},
                  {}}),
    [](const testing::TestParamInfo<BlockCase> &info) { return std::string(info.param.name); });

// The name has to be a function of the text alone: the same block must find the procedure already
// made for it, and two different blocks must not replace each other's.
TEST(DialectBlockName, FollowsTheTextAndIsStable)
{
    const QString a = QStringLiteral("begin update t set x = :x; end;");
    // Differs from the first block in one column only and has the same parameter, so a name built
    // from the parameters or the kind of statement would not pass.
    const QString b = QStringLiteral("begin update t set y = :x; end;");
    const Translation first = translateOracle(a);
    EXPECT_EQ(first.setupKey, translateOracle(a).setupKey);
    EXPECT_NE(first.setupKey, translateOracle(b).setupKey);
    // Ties the key to the statement that creates it. The opening parenthesis right after the name
    // rules out a longer name that merely starts with the key.
    EXPECT_TRUE(first.setup.front().startsWith(QLatin1String("CREATE OR REPLACE PROCEDURE ") + first.setupKey + u'('));
}

// ---------------------------------------------------------------------------------------------
// Scanner: the translation, the parameter scan and the numbering all read a text through it, so
// these cases are where separate readers would disagree.

struct ScanCase
{
    // Names the test through the lambda at the end of the table, so it must be unique there and
    // free of punctuation.
    const char *name;
    const char *sql;
    // Kind and text together show where each cut falls: "b:::c" is word<b> colon<::> param<:c>, so
    // the doubled colon is taken first and the third one starts the parameter.
    const char *spans;  // every span but white space, as kind<text>
    // Distinct parameters by first appearance, without the colon. Their position is their number:
    // the first entry is $1.
    QStringList names;
    // The text in the server's numbered form. A repeated parameter reuses its number, with letter
    // case ignored, so :p$1 and :P$1 both become $1, and a doubled colon outside quotes and
    // comments shrinks to a single one.
    const char *numbered;
};

// Keeps failure output to the row's name; the span lists are long, and spansOf already shows both
// sides when they differ.
void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << c.name;
}

class SqlScanner : public testing::TestWithParam<ScanCase>
{
};

// Writes the spans in the form of ScanCase::spans and checks on the way that they cover the text
// completely. It uses EXPECT only, because ASSERT returns without a value and cannot be used in a
// function that returns one.
QString spansOf(const QString &sql)
{
    // Indexed by span.kind, so the order must follow the enumerators of db::SqlSpan. A new kind
    // added there in the middle would shift the names, and one added at the end would read past
    // this array unless it is entered here too.
    static const char *const kinds[] = {"space", "comment", "string", "name", "word",
                                        "number", "param", "colon", "outer", "punct"};
    QStringList out;
    qsizetype end = 0;
    for (const db::SqlSpan &span : db::SqlSpans(sql)) {
        // Each span has to start where the one before it ended. White space is left out of the
        // result but still checked here, so a lost or doubly read character is noticed even
        // between words.
        EXPECT_EQ(span.from, end) << "spans leave no gap";
        end = span.to;
        if (span.kind != db::SqlSpan::Space)
            out << QLatin1String(kinds[span.kind]) + u'<' + sql.mid(span.from, span.to - span.from) + u'>';
    }
    // The last span must reach the end of the text, also when a string, quoted name or comment is
    // never closed. An empty text has no spans and passes with 0 on both sides.
    EXPECT_EQ(end, sql.size());
    return out.join(u' ');
}

// Three readers are compared on one text: the spans, the list of parameter names and the
// numbering. If one of them took a colon inside a quote or comment for a parameter, values would
// be bound to the wrong places.
TEST_P(SqlScanner, CutsTheTextAndFindsTheParameters)
{
    const ScanCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    EXPECT_EQ(spansOf(sql), QString::fromUtf8(c.spans));
    EXPECT_EQ(db::parameterNames(sql), c.names);
    QStringList names;
    // The second argument is filled by the call, so it has to start empty. The next check compares
    // it with the same list that parameterNames had to return.
    EXPECT_EQ(db::placeholderStatement(sql, names), QString::fromUtf8(c.numbered));
    EXPECT_EQ(names, c.names);
}

// A quote or comment that is never closed runs to the end, so the :x in "'abc :x" is no parameter.
// Numbers take a point only when a digit fits the pattern: "1..2" is 1, a point and .2, and in
// "3e" the letter is a word because no exponent follows. A colon with blanks around it is
// punctuation and stays. $ and # continue a name, so :p$1 is one parameter and not :p followed by
// $1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlScanner,
    testing::Values(
        ScanCase{"ColonInsideAString", "SELECT ':x' FROM t WHERE a = :a",
                 "word<SELECT> string<':x'> word<FROM> word<t> word<WHERE> word<a> punct<=> param<:a>", {"a"},
                 "SELECT ':x' FROM t WHERE a = $1"},
        ScanCase{"ColonInsideComments", "SELECT 1 -- :x\nFROM t /* :y */ WHERE a = :a",
                 "word<SELECT> number<1> comment<-- :x> word<FROM> word<t> comment</* :y */> word<WHERE> word<a> "
                 "punct<=> param<:a>",
                 {"a"}, "SELECT 1 -- :x\nFROM t /* :y */ WHERE a = $1"},
        ScanCase{"LiteralColons", "SELECT a::text, b:::c FROM t WHERE x = :x::int",
                 "word<SELECT> word<a> colon<::> word<text> punct<,> word<b> colon<::> param<:c> word<FROM> word<t> "
                 "word<WHERE> word<x> punct<=> param<:x> colon<::> word<int>",
                 {"c", "x"}, "SELECT a:text, b:$1 FROM t WHERE x = $2:int"},
        ScanCase{"UnterminatedStringRunsToTheEnd", "SELECT 'abc :x", "word<SELECT> string<'abc :x>", {},
                 "SELECT 'abc :x"},
        ScanCase{"UnterminatedQuotedNameRunsToTheEnd", "SELECT :a, \"abc :x", "word<SELECT> param<:a> punct<,> name<\"abc :x>",
                 {"a"}, "SELECT $1, \"abc :x"},
        ScanCase{"UnterminatedCommentRunsToTheEnd", "SELECT :a /* :b", "word<SELECT> param<:a> comment</* :b>", {"a"},
                 "SELECT $1 /* :b"},
        ScanCase{"NamesWithDollarAndHash", "SELECT v$session.x# FROM t WHERE a = :p$1 AND b = :n#2 AND c = :P$1",
                 "word<SELECT> word<v$session> punct<.> word<x#> word<FROM> word<t> word<WHERE> word<a> punct<=> "
                 "param<:p$1> word<AND> word<b> punct<=> param<:n#2> word<AND> word<c> punct<=> param<:P$1>",
                 {"p$1", "n#2"}, "SELECT v$session.x# FROM t WHERE a = $1 AND b = $2 AND c = $1"},
        ScanCase{"DoubledQuotesStayInside", "SELECT 'it''s :x', \"a\"\":b\" FROM t WHERE c = :c",
                 "word<SELECT> string<'it''s :x'> punct<,> name<\"a\"\":b\"> word<FROM> word<t> word<WHERE> word<c> "
                 "punct<=> param<:c>",
                 {"c"}, "SELECT 'it''s :x', \"a\"\":b\" FROM t WHERE c = $1"},
        ScanCase{"OuterJoinAndOperatorPairs", "WHERE a.id = b.id( + ) AND x <> :y||'z'",
                 "word<WHERE> word<a> punct<.> word<id> punct<=> word<b> punct<.> word<id> outer<( + )> word<AND> "
                 "word<x> punct<<>> param<:y> punct<||> string<'z'>",
                 {"y"}, "WHERE a.id = b.id( + ) AND x <> $1||'z'"},
        ScanCase{"NumbersAndALoneColon", "SELECT 1.5e-3, .5, 1..2, 3e, x : y",
                 "word<SELECT> number<1.5e-3> punct<,> number<.5> punct<,> number<1> punct<.> number<.2> punct<,> "
                 "number<3> word<e> punct<,> word<x> punct<:> word<y>",
                 {}, "SELECT 1.5e-3, .5, 1..2, 3e, x : y"}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Statement cache

TEST(StatementCache, SameTextGivesTheSameStatementFromEveryThreadAndTheCacheStaysBounded)
{
    // Earlier use of the cache in the same process must not count, so the test starts from an
    // empty one.
    db::releaseStatementCaches();
    std::vector<QString> texts;
    for (int i = 0; i < 50; ++i)
        texts.push_back(QStringLiteral("SELECT NVL(a, %1) FROM t WHERE d < SYSDATE AND b = :b").arg(i));
    // Sized before the threads start and never resized afterwards. Each thread appends only to its
    // own inner vector, which is why no lock is needed around the results.
    std::vector<std::vector<std::shared_ptr<const db::StatementText>>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            // Every thread also pushes texts of its own through, so entries are dropped while others read.
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < texts.size(); ++i) {
                    // Thread, round and index make each of these texts unique: 4 threads, 3 rounds
                    // and 50 texts give 600 different entries that compete for room with the
                    // shared texts.
                    db::statementText(QStringLiteral("SELECT %1 FROM dual WHERE %2 = %3").arg(t).arg(round).arg(i));
                    // The shared texts are asked for in the last round only, when the first two
                    // have already filled the cache with other entries. They are appended in index
                    // order, so seen[t][i] belongs to texts[i].
                    if (round == 2)
                        seen[t].push_back(db::statementText(texts[i]));
                }
        });
    // The threads use texts and seen by reference, so they must all have ended before the results
    // are read or the vectors go out of scope.
    for (std::thread &t : threads)
        t.join();
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t t = 0; t < seen.size(); ++t) {
            // The shared pointer keeps a statement alive after the cache has dropped it. Contents
            // are compared instead of pointers, because a text dropped and asked for again between
            // two threads is a new object with the same contents.
            const db::StatementText &s = *seen[t][i];
            // The translation still carries the named parameter :b, while the field checked next
            // holds the UTF-8 bytes to send, with $1 in its place.
            EXPECT_EQ(s.translation.sql, QStringLiteral("SELECT COALESCE(a, %1) FROM t WHERE d < LOCALTIMESTAMP(0) AND b = :b").arg(i));
            EXPECT_EQ(s.sql, QStringLiteral("SELECT COALESCE(a, %1) FROM t WHERE d < LOCALTIMESTAMP(0) AND b = $1").arg(i).toUtf8());
            EXPECT_EQ(s.names, QStringList{QStringLiteral("b")});
        }

    // Texts built with values in them come and go; the cache keeps only the most recent ones.
    const qsizetype capacity = db::statementCacheCapacity();
    // Produces a different text for each number, as statements with values written into them do.
    auto numbered = [](qsizetype i) { return QStringLiteral("SELECT %1 FROM dual").arg(i); };
    // Holding this pointer to the end matters: while the old object lives, a new one cannot get
    // the same address, so the comparison of pointers below is meaningful.
    const std::shared_ptr<const db::StatementText> oldest = db::statementText(numbered(0));
    std::shared_ptr<const db::StatementText> newest;
    // Asks for three times as many texts as fit. With a capacity of 100, for example, numbers 0 to
    // 299 would pass through and 100 of them would remain.
    for (qsizetype i = 1; i < 3 * capacity; ++i)
        newest = db::statementText(numbered(i));
    // Equality, not just an upper limit: the cache must also fill up completely and not discard
    // more than it has to.
    EXPECT_EQ(db::statementCacheSize(), capacity);
    // The same pointer shows that the entry came from the cache, since a new translation would be
    // a different object. This is asked before the oldest text, which adds an entry of its own.
    EXPECT_EQ(db::statementText(numbered(3 * capacity - 1)), newest) << "the most recent text is kept";
    // The text is translated again and gives a new object, which shows that number 0 was no longer
    // held.
    EXPECT_NE(db::statementText(numbered(0)), oldest) << "the oldest text was dropped";
    // A text from the first part has had at least 3 * capacity others pass after it; asking for it
    // again must give the same translation as before.
    EXPECT_EQ(db::statementText(texts.front())->translation.sql,
              QStringLiteral("SELECT COALESCE(a, 0) FROM t WHERE d < LOCALTIMESTAMP(0) AND b = :b"));

    db::releaseStatementCaches();
    // Statements still held by the pointers above stay valid; releasing gives up only the cache's
    // own references.
    EXPECT_EQ(db::statementCacheSize(), 0);

    // A text that carries a password is never kept.
    const auto role = db::statementText(QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY SEGREDO"));
    // The password has left the text and is carried as a bound value, so an entry kept in the
    // cache would keep it in memory for as long as the entry lasted.
    EXPECT_EQ(role->translation.boundValues.size(), 1);
    // Checks the bytes meant for the server, where DialectSetRole looks at the translated text
    // only.
    EXPECT_FALSE(role->sql.contains("SEGREDO"));
    // The cache was emptied just before, so a size of 0 after the call shows that the statement
    // was returned without being stored.
    EXPECT_EQ(db::statementCacheSize(), 0);
}

// Names become the server's only once registered, and what was translated before is not kept.
TEST(DialectCatalog, RegisteredNamesChangeTheTranslationAndDropWhatWasCached)
{
    // The names are made up and must not match the registered catalog, since the first half of the
    // test depends on their being unknown. Registration reaches beyond this test, so cases
    // elsewhere should not use the qqq_ prefix for something that is not a package.
    const QString call = QStringLiteral("SELECT dono.qqq_cadastro.proximo FROM dual");
    const QString block = QStringLiteral("begin dono.qqq_cadastro.v_lido ::= 1; end;");
    // With the names unknown, the three parts could just as well be owner, table and column, so
    // the text has to pass unchanged.
    EXPECT_EQ(translateOracle(call).sql, call) << "not a package yet";
    // Also puts the untranslated form into the cache, which the check after the registration
    // needs.
    EXPECT_EQ(db::statementText(call)->translation.sql, call);

    db::PackageCatalog names;
    // The three lists differ in letter case from the SQL on purpose: QQQ_ has to match
    // qqq_cadastro, so names are compared without regard to case.
    names.packagePrefixes = {QStringLiteral("QQQ_")};
    // Routines and variables are listed as package and name without the owner, because the
    // translation drops the owner before a package.
    names.parameterlessRoutines = {QStringLiteral("QQQ_Cadastro.Proximo")};
    names.packageVariables = {QStringLiteral("qqq_cadastro.v_lido")};
    // From here on the same two texts must translate differently, so statements cached under the
    // old names must not be handed out again.
    db::registerPackageCatalog(names);

    // The prefix makes qqq_cadastro a package, which drops dono, and the routine list adds the
    // parentheses. The name keeps the spelling of the statement, not that of the catalog.
    EXPECT_EQ(translateOracle(call).sql, QStringLiteral("SELECT qqq_cadastro.proximo() FROM dual"));
    EXPECT_EQ(db::statementText(call)->translation.sql, QStringLiteral("SELECT qqq_cadastro.proximo() FROM dual"))
        << "the statement cached before the names came is translated again";
    // The same package with a name from the variable list must be read as a setting instead of
    // being called.
    EXPECT_EQ(translateOracle(QStringLiteral("select qqq_cadastro.v_lido v from dual")).sql,
              QStringLiteral("select current_setting('qqq_cadastro.v_lido', true) v from dual"));
    // An assignment to the variable turns the block into a procedure, so the effect shows in setup
    // and not in sql. The lines are joined so that the search does not depend on which of them
    // holds it.
    EXPECT_TRUE(translateOracle(block).setup.join(u'\n').contains(QStringLiteral("set_config('qqq_cadastro.v_lido'")));

    // The same names again keep what is cached.
    const std::shared_ptr<const db::StatementText> cached = db::statementText(call);
    // Registering equal names must be harmless, or loading the names a second time would throw
    // away each statement already translated.
    db::registerPackageCatalog(names);
    // Pointer equality shows that the entry survived; equal text alone would also pass after a new
    // translation.
    EXPECT_EQ(db::statementText(call), cached);
}

} // namespace
