/*
 * Checks how label fields become SQL, how the resulting row becomes label text, and how the file
 * for a label is named and guarded. ExpressaoColunaLayout is tested on text alone. The server
 * tests open a data query, let MontaColunaLayout build a select list from its columns, wrap that
 * query with PreparaConsultaLayout and read the row as lines or as one direct text. The folder
 * tests point TMPDIR at a folder of their own and replace the workstation clock, so both have to
 * be put back after a test.
 */
#include "labels/ComposicaoLayout.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

using db::FieldType;

// Failures show texts, not bytes.
void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// The arguments are not in the order of TCampoLayout's members: fixo comes before apara here and
// after it there. Both are plain ints, so swapping them would compile and silently turn padding
// cases into trimming ones.
TCampoLayout Campo(const char *ordem, const char *tipo, const char *conteudo, int fixo, int apara,
                   const char *formato = "", const char *tamanho = "10")
{
    return TCampoLayout{QString::fromUtf8(ordem), QString::fromUtf8(tipo),    QString::fromUtf8(formato),
                        QString::fromUtf8(tamanho), QString::fromUtf8(conteudo), apara, fixo};
}

// Trimming wins over fixed width: with fixo 1 and apara 1 the result is TRIM without RPAD. A
// padded number is trimmed inside the RPAD first, because TO_CHAR puts blanks before the digits
// and they would use up the width.
TEST(ExpressaoColunaLayout, SourceByFixedWidthAndTrim)
{
    struct Case
    {
        TCampoLayout campo;
        // Constants have no column behind them, so their cases pass Unknown; for the V and U
        // fields this type selects the SQL form.
        FieldType tipoColuna;
        // Read as UTF-8, since one case holds an accented letter. An empty text means the field
        // adds no column.
        const char *esperado;
    } cases[] = {
        {Campo("3", "C", "ABC", 1, 0), FieldType::Unknown, "RPAD('ABC', 10) AS X3"},
        {Campo("3", "C", "ABC", 1, 1), FieldType::Unknown, "TRIM('ABC') AS X3"},
        {Campo("3", "C", "ABC", 0, 0), FieldType::Unknown, "'ABC' AS X3"},
        {Campo("3", "C", "ABC", 2, 1), FieldType::Unknown, "TRIM('ABC') AS X3"},
        {Campo("3", "V", "PESO", 1, 0, "990D00"), FieldType::Float,
         R"(RPAD(TRIM(TO_CHAR("peso", '990D00', 'NLS_NUMERIC_CHARACTERS='',.''')), 10) AS X3)"},
        {Campo("3", "V", "PESO", 1, 1, "990D00"), FieldType::Float,
         R"(TRIM(TO_CHAR("peso", '990D00', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X3)"},
        {Campo("3", "V", "PESO", 0, 0, "990D00"), FieldType::Integer,
         R"(TO_CHAR("peso", '990D00', 'NLS_NUMERIC_CHARACTERS='',.''') AS X3)"},
        {Campo("3", "V", "PESO", 0, 1, "990D00"), FieldType::LargeInt,
         R"(TRIM(TO_CHAR("peso", '990D00', 'NLS_NUMERIC_CHARACTERS='',.''')) AS X3)"},
        {Campo("3", "V", "DATA", 1, 0, "DD/MM/YY"), FieldType::DateTime, R"(RPAD(TO_CHAR("data", 'DD/MM/YY'), 10) AS X3)"},
        {Campo("3", "V", "DATA", 1, 1, "DD/MM/YY"), FieldType::DateTime, R"(TRIM(TO_CHAR("data", 'DD/MM/YY')) AS X3)"},
        {Campo("3", "V", "DATA", 0, 0, "DD/MM/YY"), FieldType::DateTime, R"(TO_CHAR("data", 'DD/MM/YY') AS X3)"},
        {Campo("3", "V", "DATA", 0, 1, "DD/MM/YY"), FieldType::DateTime, R"(TRIM(TO_CHAR("data", 'DD/MM/YY')) AS X3)"},
        {Campo("3", "V", "NOME", 1, 0), FieldType::String, R"(RPAD("nome", 10) AS X3)"},
        {Campo("3", "V", "NOME", 1, 1), FieldType::String, R"(TRIM("nome") AS X3)"},
        {Campo("3", "V", "NOME", 0, 0), FieldType::String, R"("nome" AS X3)"},
        {Campo("3", "V", "NOME", 0, 1), FieldType::String, R"(TRIM("nome") AS X3)"},
        // Quotes inside constants and formats are doubled; a Unicode field's alias has its suffix.
        {Campo("12", "X", "D'ÁGUA", 0, 0), FieldType::Unknown, "'D''ÁGUA' AS X12"},
        {Campo("1", "V", "PESO", 0, 0, "990D00\"kg\"'"), FieldType::Float,
         R"(TO_CHAR("peso", '990D00"kg"''', 'NLS_NUMERIC_CHARACTERS='',.''') AS X1)"},
        {Campo("4", "U", "NOME", 0, 1), FieldType::String, R"(TRIM("nome") AS X4UNICODE)"},
        // A column without a text form, or of a type the composition does not know, adds nothing.
        {Campo("4", "V", "ATIVO", 0, 0), FieldType::Boolean, ""},
        {Campo("4", "V", "FOTO", 1, 0), FieldType::Blob, ""},
    };
    // The column name goes in lower case because the expression puts it in double quotes, and
    // PostgreSQL does not fold quoted names.
    for (const auto &c : cases)
        EXPECT_EQ(ExpressaoColunaLayout(c.campo, c.tipoColuna, c.campo.conteudo.toLower()), QString::fromUtf8(c.esperado))
            << c.esperado;
}

// The query numbers repeated aliases, so a second X1 comes back as X1_1, and cutting at the
// underscore brings both to the key X1. The UNICODE suffix has no underscore before it and
// therefore survives the cut.
TEST(ChaveColunaLayout, NameUpToTheFirstUnderscore)
{
    EXPECT_EQ(ChaveColunaLayout(QStringLiteral("X1_12")), QStringLiteral("X1"));
    EXPECT_EQ(ChaveColunaLayout(QStringLiteral("X10")), QStringLiteral("X10"));
    EXPECT_EQ(ChaveColunaLayout(QStringLiteral("X4UNICODE_1")), QStringLiteral("X4UNICODE"));
}

// A data query on the library's database, its columns giving the composition their types.
class ComposicaoServidorTest : public ::testing::Test
{
protected:
    // The server has to be made the system server before the data module is created. The two
    // queries already exist by then, but they just name Data_Base and are opened later, in compoe.
    ComposicaoServidorTest()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    // Composes the fields over the open data query and opens the wrapped query.
    void compoe(const std::vector<TCampoLayout> &campos)
    {
        // Opened before the fields are composed, because MontaColunaLayout takes the column types
        // from the open query.
        dados.open();
        for (const auto &campo : campos)
            MontaColunaLayout(campo, dados, lista, impressaoDll);
        // The parameter values have to pass from dados to the wrapped query here: the tests set
        // them on dados alone and still find them in the results.
        PreparaConsultaLayout(consulta, lista, dados);
        consulta.open();
    }

    // Declared first so that it is destroyed last, after the queries and the module that use it.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    db::Query dados{QStringLiteral("Data_Base")};
    db::Query consulta{QStringLiteral("Data_Base")};
    // Grows with each composed field, from "SELECT " on, and stays empty when there are no fields.
    QString lista;
    // Stays false unless a Unicode field is composed.
    bool impressaoDll = false;
};

TEST_F(ComposicaoServidorTest, ColumnsOfOneRecordMakeOneTrimmedLine)
{
    dados.setSql(QStringLiteral("SELECT :NUMERO_CAIXA || n CAIXA, ' Ana' nome, CAST('2026-12-15 10:20:00' AS timestamp) DATA_PRODUCAO"
                                "  FROM generate_series(1, 2) n ORDER BY n"));
    dados.paramByName(QStringLiteral("NUMERO_CAIXA")).setAsString(QStringLiteral("123"));
    // Two fields share order 1, so they must end up on the same line; the other two get a line
    // each.
    compoe({Campo("1", "V", "NOME", 1, 0, "", "6"), Campo("1", "C", "ABC ", 0, 0), Campo("2", "V", "CAIXA", 0, 1),
            Campo("3", "V", "DATA_PRODUCAO", 0, 0, "DD/MM/YYYY HH24:MI")});
    EXPECT_FALSE(impressaoDll);
    EXPECT_EQ(lista, QStringLiteral("SELECT RPAD(\"nome\", 6) AS X1, \r'ABC ' AS X1, \rTRIM(\"caixa\") AS X2, \r"
                                    "TO_CHAR(\"data_producao\", 'DD/MM/YYYY HH24:MI') AS X3"));
    QStringList nomes;
    for (const db::Field *f : consulta.fields())
        nomes << f->fieldName();
    EXPECT_EQ(nomes, QStringList({"X1", "X1_1", "X2", "X3"}));
    // Each row starts its own lines.
    ASSERT_EQ(consulta.recordCount(), 2);
    // For the first line, ' Ana' padded to 6 is ' Ana  '; with 'ABC ' after it and the ends
    // trimmed, 'Ana  ABC' is left, the two inner blanks kept.
    EXPECT_EQ(LinhasEtiquetaLayout(consulta), QStringList({"Ana  ABC", "1231", "15/12/2026 10:20"}));
    consulta.next();
    EXPECT_EQ(LinhasEtiquetaLayout(consulta), QStringList({"Ana  ABC", "1232", "15/12/2026 10:20"}));

    // A field naming a column the data query does not have is a composition error.
    const QString antes = lista;
    EXPECT_THROW(MontaColunaLayout(Campo("4", "V", "PESO", 0, 0), dados, lista, impressaoDll), core::Exception);
    // The failed field must leave the list as it was, without a half-written item.
    EXPECT_EQ(lista, antes);
}

TEST_F(ComposicaoServidorTest, UnicodeFieldsMakeOneDirectText)
{
    dados.setSql(QStringLiteral("SELECT 'e700e300' NOME_HEX, :NUMERO_CAIXA CAIXA, CAST(NULL AS varchar) VAZIO"));
    dados.paramByName(QStringLiteral("NUMERO_CAIXA")).setAsString(QStringLiteral("123"));
    compoe({Campo("1", "U", "NOME_HEX", 0, 0), Campo("2", "V", "VAZIO", 0, 0), Campo("2", "V", "CAIXA", 0, 0)});
    EXPECT_TRUE(impressaoDll);
    // The hexadecimal text holds four digits per character, low byte first: e700 is U+00E7, ç, and
    // e300 is U+00E3, ã. The null column adds nothing, and no line break separates the fields.
    EXPECT_EQ(TextoEtiquetaLayout(consulta), QStringLiteral("çã123"));
}

TEST_F(ComposicaoServidorTest, WithoutFieldsOneNullLine)
{
    dados.setSql(QStringLiteral("SELECT :NUMERO_CAIXA CAIXA"));
    dados.paramByName(QStringLiteral("NUMERO_CAIXA")).setAsString(QStringLiteral("123"));
    compoe({});
    // An empty list still needs a valid select, so a null column stands in for the fields. The
    // data query stays inside, and its one row gives one empty line rather than no line.
    EXPECT_EQ(consulta.sql(), QStringList({"SELECT NULL LINHA FROM (", "SELECT :NUMERO_CAIXA CAIXA", ")"}));
    EXPECT_EQ(LinhasEtiquetaLayout(consulta), QStringList({""}));
}

// The number's text comes from the server with a decimal comma and a dot for groups.
TEST_F(ComposicaoServidorTest, NumbersWithDecimalComma)
{
    dados.setSql(QStringLiteral("SELECT 1.5 PESO, 1234.5 TOTAL"));
    compoe({Campo("1", "V", "PESO", 0, 1, "990D00"), Campo("2", "V", "PESO", 1, 0, "990D00", "8"),
            Campo("3", "V", "TOTAL", 0, 1, "9G990D00")});
    // 1.5 gives '1,50'; padded to 8 it gets four blanks after it, which shows that the blanks
    // before the digits went first. 1234.5 shows the group dot.
    EXPECT_EQ(consulta.field(0).asString(), QStringLiteral("1,50"));
    EXPECT_EQ(consulta.field(1).asString(), QStringLiteral("1,50    "));
    EXPECT_EQ(consulta.field(2).asString(), QStringLiteral("1.234,50"));
}

// The system's temporary folder of one test, given back when it ends.
class PastaEtiquetasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporaria.isValid());
        qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
    }
    void TearDown() override
    {
        // The clock a test installs refers to a local variable of that test, so it must not
        // outlive it.
        core::setWorkstationClock(nullptr);
        // A null value means TMPDIR was not set at all, which differs from being set to an empty
        // text.
        if (tmpAntes.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAntes);
    }
    static int modo(const QString &caminho)
    {
        struct stat info;
        // The mask keeps the permission bits with the set-id and sticky bits. The -1 for a path
        // that cannot be read equals no masked mode, so a missing file fails the comparison.
        return ::lstat(QFile::encodeName(caminho).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    QTemporaryDir temporaria;
    // Read while the fixture is constructed, before SetUp replaces the variable.
    const QByteArray tmpAntes = qgetenv("TMPDIR");
    // Built from temporaria, which must therefore be declared above it. It ends in a slash, so
    // file names can be appended directly; the tests chop the slash off when they need the
    // folder's own name.
    const QString pasta = temporaria.path() + QStringLiteral("/NORVA-%1/").arg(::geteuid());
};

TEST_F(PastaEtiquetasTest, TheTimeAfterTheBoxNumberWhileTheNameIsTaken)
{
    int segundos = 0;
    // Each reading moves the clock on by one second, so every renaming attempt gets a different
    // name.
    core::setWorkstationClock([&segundos] { return core::TDateTime::fromParts(2026, 12, 15, 10, 20, 30 + segundos++); });
    const auto cria = [&](const QString &nome) {
        QFile f(pasta + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << nome.toStdString();
    };
    {
        TArquivoEtiqueta primeiro(QStringLiteral("123"));
        EXPECT_EQ(primeiro.nome(), pasta + QStringLiteral("etiqueta_123"));
        EXPECT_EQ(modo(pasta), 0700);
        EXPECT_EQ(modo(primeiro.nome()), 0600);
        // A second label of the same box while the first one's file is there.
        TArquivoEtiqueta segundo(QStringLiteral("123"));
        // The box number 123 is followed directly by the date as 151226, for 15/12/2026, and then
        // by the time.
        EXPECT_EQ(segundo.nome(), pasta + QStringLiteral("etiqueta_123151226_10_20_30"));
    }
    // Both objects are gone by now, and their files went with them.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList());

    // A link to nowhere takes the name as much as a file does, and what it points to is not made.
    QTemporaryDir fora;
    const QString alvo = fora.filePath(QStringLiteral("alvo"));
    ASSERT_TRUE(QFile::link(alvo, pasta + QStringLiteral("etiqueta_123")));
    segundos = 0;
    {
        TArquivoEtiqueta arquivo(QStringLiteral("123"));
        EXPECT_EQ(arquivo.nome(), pasta + QStringLiteral("etiqueta_123151226_10_20_30"));
        arquivo.saida().write("CX:123\r\n");
    }
    EXPECT_FALSE(QFileInfo::exists(alvo));
    // The label's own file was removed at the end of the block, but the link that held the plain
    // name was not.
    EXPECT_TRUE(QFileInfo(pasta + QStringLiteral("etiqueta_123")).isSymLink());

    // Eleven renamings at most: the eleventh name is taken when free, else the step gives up.
    for (int s = 30; s < 40; ++s)
        cria(QStringLiteral("etiqueta_123151226_10_20_%1").arg(s));
    // The link still holds the plain name and seconds 30 to 39 are now taken, ten names in all.
    // Starting again at 30, the eleventh attempt reaches 40.
    segundos = 0;
    {
        TArquivoEtiqueta arquivo(QStringLiteral("123"));
        EXPECT_EQ(arquivo.nome(), pasta + QStringLiteral("etiqueta_123151226_10_20_40"));
        // With arquivo still alive, second 40 is taken too. The same eleven attempts, 30 to 40,
        // now all fail, and the constructor throws EAbort.
        segundos = 0;
        EXPECT_THROW(TArquivoEtiqueta(QStringLiteral("123")), core::EAbort);
    }
    EXPECT_EQ(TArquivoEtiqueta(QStringLiteral("124")).nome(), pasta + QStringLiteral("etiqueta_124"));
}

// The label folder is the user's own: left open by an older version it is closed again; anything else
// in its place is refused and left as it was.
TEST_F(PastaEtiquetasTest, OnlyAFolderOfTheUsersOwn)
{
    ASSERT_TRUE(QDir().mkpath(pasta));
    // Set explicitly, because the mode mkpath gives depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(pasta).constData(), 0755), 0);
    EXPECT_EQ(PastaEtiquetas(), pasta);
    EXPECT_EQ(modo(pasta), 0700);
    // Frees the name so that the cases below can put something else in its place.
    ASSERT_TRUE(QDir(pasta).removeRecursively());

    const QString recusa = QStringLiteral("A pasta das etiquetas %1 não pertence a este usuário. Remova-a ou peça ao "
                                          "administrador que a remova, e tente de novo.").arg(pasta);
    // This folder belongs to the same user as the test, so it is the link itself that gets
    // refused, not the owner of its target.
    QTemporaryDir alheia;
    const struct
    {
        const char *nome;
        std::function<void()> prepara;
    } casos[] = {
        {"um link para uma pasta de outro", [&] { ASSERT_TRUE(QFile::link(alheia.path(), pasta.chopped(1))); }},
        {"um arquivo", [&] {
             QFile arquivo(pasta.chopped(1));
             ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        // Stays empty if the constructor does not throw, and the comparison with recusa then
        // fails.
        QString erro;
        try {
            TArquivoEtiqueta arquivo(QStringLiteral("1"));
        } catch (const core::Exception &e) {
            erro = e.message();
        }
        EXPECT_EQ(erro, recusa);
        // Nothing was written through the link into the folder it points to.
        EXPECT_EQ(QDir(alheia.path()).entryList(QDir::Files), QStringList());
        // Succeeds only if the refused entry is still there. For the link it removes the link and
        // not its target, and it clears the name for the next case.
        ASSERT_TRUE(QFile::remove(pasta.chopped(1)));
    }
}

} // namespace
