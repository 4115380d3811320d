/*
 * Checks the SQL text and the printed lines of a classification label. The first test compares
 * single generated columns as text, with no server. The others run on a test database: one opens a
 * data row, builds a column list from the same layout for the screen and for the engine, wraps
 * each list round the row's query and compares the lines read back; the last compares the piece
 * and band filter put round a query. The expected SQL is matched character for character, so
 * spaces and carriage returns count.
 */
#include "ph/EtiquetaClassificacao.h"

#include "labels/ComposicaoLayout.h"
#include "platform/db/Query.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using db::FieldType;

// Failures show texts, not bytes.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// The parameters follow the reading order of the tables below, with the content before the width.
TCampoEtiquetaClassificacao Campo(const char *ordem, const char *tipo, const char *conteudo, const char *tamanho,
                                  const char *formato = "")
{
    // The aggregate is filled by position, with the format third and the content last, which is
    // not the parameter order. All five are strings, so a swap would still compile.
    return {QString::fromUtf8(ordem), QString::fromUtf8(tipo), QString::fromUtf8(formato), QString::fromUtf8(tamanho),
            QString::fromUtf8(conteudo)};
}

TEST(CampoEtiquetaClassificacao, EachSourceAsFirstAndAsLaterColumn)
{
    // The record number gives only the alias, while the flag picks the opening: record 2 marked as
    // first yields SELECT ... AS X2. A later constant opens with a carriage return and a comma, a
    // later column with a comma alone.
    struct Caso
    {
        TCampoEtiquetaClassificacao campo;
        // Unknown for constants, which have no column behind them.
        FieldType tipoColuna;
        bool primeira;
        const char *esperado;
    } casos[] = {
        {Campo("1", "C", "CLASSIF.:", "10"), FieldType::Unknown, true, "SELECT RPAD('CLASSIF.:', 10) AS X1"},
        {Campo("2", "C", " KG - ", "6"), FieldType::Unknown, false, "\r, RPAD(' KG - ', 6) AS X2"},
        {Campo("2", "V", "PESO", "8", "990D0"), FieldType::Float, true,
         R"(SELECT RPAD(TRIM(TO_CHAR("PESO", '990D0', 'NLS_NUMERIC_CHARACTERS='',.''')), 8) AS X2)"},
        {Campo("2", "V", "SEQUENCIA", "5", "0000"), FieldType::Integer, false,
         R"(, RPAD(TRIM(TO_CHAR("SEQUENCIA", '0000', 'NLS_NUMERIC_CHARACTERS='',.''')), 5) AS X2)"},
        {Campo("3", "V", "DATA_ABATE", "11", "DD/MM/YYYY"), FieldType::DateTime, false,
         R"(, RPAD(TO_CHAR("DATA_ABATE" , 'DD/MM/YYYY'), 11) AS X3)"},
        {Campo("3", "V", "CRACHA", "6"), FieldType::String, true, R"(SELECT RPAD("CRACHA", 6) AS X3)"},
        // Quotes inside constants, formats and column names cannot end the literal or the name.
        {Campo("1", "C", "D'ÁGUA", "8"), FieldType::Unknown, false, "\r, RPAD('D''ÁGUA', 8) AS X1"},
        {Campo("1", "V", "NO\"ME", "8"), FieldType::String, false, R"(, RPAD("NO""ME", 8) AS X1)"},
        // A column without a text form adds nothing.
        {Campo("4", "V", "ATIVO", "1"), FieldType::Boolean, false, ""},
        {Campo("4", "V", "FOTO", "1"), FieldType::Blob, true, ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CampoEtiquetaClassificacao(c.campo, c.tipoColuna, c.primeira), QString::fromUtf8(c.esperado)) << c.esperado;
}

class EtiquetaClassificacaoServidor : public ::testing::Test
{
protected:
    // The server becomes the system server before the library module is created, so the module is
    // built in the body and not in an initialiser.
    EtiquetaClassificacaoServidor()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    // Declared before the module, so it is destroyed after it.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// One layout of three records over one carcass row, composed by the pH screen and by the label engine.
// The screen pads every field to its width and trims only the line; the engine pads only fixed records,
// trims fields that ask for it, and separates every item by a carriage return. Nulls add nothing to either.
TEST_F(EtiquetaClassificacaoServidor, TheSameLayoutComposedByTheScreenAndByTheEngine)
{
    // The aliases are quoted because the generated columns quote their names, so the case has to
    // match exactly. The null column proves that a null takes up no width, and the text '0042'
    // that leading zeros stay.
    const QString sql = QStringLiteral(
        "SELECT 'PICANHA' \"PECA\", CAST(12.5 AS numeric) \"PESO\", CAST(NULL AS varchar) \"NADA\", 7 \"SEQUENCIA\","
        "       CAST('2026-12-15' AS timestamp) \"DATA_ABATE\", '0042' \"CRACHA\" FROM dual");
    struct CampoDoLayout
    {
        const char *registro, *tipo, *conteudo, *tamanho, *formato;
        // Read by the engine only. With 1 on PESO, "12,5" loses its padding to 8, so the engine
        // prints "12,5 KG" where the screen keeps five spaces before KG.
        int apara;
    };
    const CampoDoLayout layout[] = {
        {"1", "C", "CLASSIF.:", "10", "", 0}, {"1", "V", "PECA", "10", "", 0},
        {"2", "V", "PESO", "8", "990D0", 1},  {"2", "V", "NADA", "5", "", 0}, {"2", "C", " KG", "4", "", 0},
        {"2", "V", "SEQUENCIA", "5", "0000", 0},
        {"3", "V", "CRACHA", "6", "", 0},      {"3", "V", "DATA_ABATE", "11", "DD/MM/YYYY", 0},
    };
    // Eight columns come back as three lines, one per record number. On fixed records CLASSIF.:
    // has 9 characters and is padded to 10, which gives the space before PICANHA; on free records
    // the two touch.
    struct Caso
    {
        const char *nome;
        int fixo;  // FIXO of every record, which only the engine reads
        // The same in both cases, since the screen's columns are built without the fixed flag.
        QStringList tela;
        QStringList motor;
    };
    const Caso casos[] = {
        {"registros fixos", 1,
         {QStringLiteral("CLASSIF.: PICANHA"), QStringLiteral("12,5     KG 0007"), QStringLiteral("0042  15/12/2026")},
         {QStringLiteral("CLASSIF.: PICANHA"), QStringLiteral("12,5 KG 0007"), QStringLiteral("0042  15/12/2026")}},
        {"registros livres", 0,
         {QStringLiteral("CLASSIF.: PICANHA"), QStringLiteral("12,5     KG 0007"), QStringLiteral("0042  15/12/2026")},
         {QStringLiteral("CLASSIF.:PICANHA"), QStringLiteral("12,5 KG 0007"), QStringLiteral("004215/12/2026")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Opened before the columns are built, because their SQL depends on the field types of
        // this result.
        db::Query dados(QStringLiteral("Data_Base"));
        dados.setSql(sql);
        dados.open();

        // Both lists grow across the whole layout, so they start empty for each case and outlive
        // the inner loop.
        QString TempSQL;
        QString listaMotor;
        bool direto = false;
        for (const CampoDoLayout &f : layout) {
            const TCampoEtiquetaClassificacao campo = Campo(f.registro, f.tipo, f.conteudo, f.tamanho, f.formato);
            // Only a V field's content is a column name; a constant such as CLASSIF.: must not be
            // looked up.
            const FieldType tipo = campo.tipo == u"V" ? dados.fieldByName(campo.conteudo).dataType() : FieldType::Unknown;
            // Emptiness is tested before the append, so the first column that yields text gets the
            // SELECT. A column that adds nothing leaves that role to the next one.
            TempSQL += CampoEtiquetaClassificacao(campo, tipo, TempSQL.isEmpty());
            MontaColunaLayout(TCampoLayout{campo.ordemRegistro, campo.tipo, campo.formato, campo.tamanho, campo.conteudo, f.apara, c.fixo},
                              dados, listaMotor, direto);
        }

        db::Query tela(QStringLiteral("Data_Base"));
        tela.setSql(ConsultaLayout(TempSQL, sql));
        tela.open();
        db::Query motor(QStringLiteral("Data_Base"));
        motor.setSql(ConsultaLayout(listaMotor, sql));
        motor.open();
        EXPECT_EQ(LinhasEtiquetaClassificacao(tela), c.tela);
        EXPECT_EQ(LinhasEtiquetaLayout(motor), c.motor);
    }
}

// The layout query is wrapped only when its first row has a band: letters are matched with key 2,
// numbers with key 3, and a piece column with key 1.
TEST_F(EtiquetaClassificacaoServidor, PiecesAndBandsFilterByLetterOrNumber)
{
    // The %1 stays open until the comparison, where each case puts in its own SQL.
    const QString envolve = QStringLiteral("SELECT T.*") + QString(64, u' ') + QStringLiteral("\r  FROM (%1 ) T") + QString(44, u' ')
                            + QStringLiteral("\r WHERE 1 = 1 \r");
    const QString porLetra = QStringLiteral(" AND BANDA  IN (SELECT CARACTER FROM NORVA.CLAUSULA_IN WHERE CHAVE = 2) \r");
    const QString porNumero = QStringLiteral(" AND BANDA  IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 3) \r");
    const QString porPeca = QStringLiteral(" AND ORIGEM IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)   ");
    // A null piece drops only the piece filter. A null band, a missing band column or an empty
    // result leaves the SQL as it was, even when ORIGEM has a value.
    struct Caso
    {
        const char *sql;
        QString esperado;  // %1: the layout's SQL
    } casos[] = {
        {"SELECT 'A' BANDA, 1 ORIGEM FROM dual", envolve + porLetra + porPeca},
        {"SELECT 'B' BANDA FROM dual", envolve + porLetra},
        {"SELECT 2 BANDA, 3 ORIGEM FROM dual", envolve + porNumero + porPeca},
        {"SELECT 1 BANDA, CAST(NULL AS numeric) ORIGEM FROM dual", envolve + porNumero},
        {"SELECT CAST(NULL AS numeric) BANDA, 1 ORIGEM FROM dual", QStringLiteral("%1")},
        {"SELECT 1 ORIGEM FROM dual", QStringLiteral("%1")},
        {"SELECT 1 BANDA FROM dual WHERE 1 = 0", QStringLiteral("%1")},
    };
    for (const Caso &c : casos) {
        const QString sql = QString::fromUtf8(c.sql);
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(sql);
        // The filter is chosen from this result's columns and first row, so the query has to be
        // open before the call.
        q.open();
        EXPECT_EQ(FiltraPecasBandas(sql, q), QString(c.esperado).arg(sql)) << c.sql;
    }
}

} // namespace
