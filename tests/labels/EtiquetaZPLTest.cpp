/*
 * Fills ZPL templates from query rows and prints them, checked at three levels: the replacement of
 * placeholders, the parameter list, and whole runs against a test database. A run reads the
 * layout, chooses the template by resolution, binds the list's values to the SQL and hands one
 * filled label per row to a sender, which here records texts instead of printing. A database
 * trigger logs each update of the layout's date of use, so the tests can count uses and see that
 * each is recorded after its send.
 */
#include "labels/U_EtiquetaZPL.h"
#include "platform/core/Exception.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using core::Variant;
using db::FieldType;

// Failures show texts, not bytes.
void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

TEST(PreencheEtiquetaZPL, PlaceholdersOfEachColumnInColumnOrder)
{
    using Colunas = std::vector<std::pair<QString, QString>>;
    // Columns are applied one after the other to the text built so far. With A first, <<A>>
    // becomes x<<B>> and then xy; with B last, the <<A>> it brings in stays. A column acts only if
    // its placeholder occurs in exact capitals, but then replaces every spelling of it. The
    // UNICODE form decodes the hex value, low byte first, while the plain form inserts it as it
    // is.
    struct Case
    {
        const char *nome;
        QString modelo;
        Colunas colunas;
        QString esperado;
    } cases[] = {
        {"both occurrences", "^FD<<PESO>>^FS^FD<<PESO>>^FS", {{"PESO", "1,5"}}, "^FD1,5^FS^FD1,5^FS"},
        {"lower case alone is not a placeholder", "^FD<<peso>>^FS", {{"PESO", "1,5"}}, "^FD<<peso>>^FS"},
        {"with the exact case present, any case is replaced", "<<peso>>|<<PESO>>", {{"PESO", "2"}}, "2|2"},
        {"unicode column decoded", "^FD<<UNICODE NOME>>^FS<<NOME>>", {{"NOME", "e700e300"}}, "^FDçã^FSe700e300"},
        {"unicode placeholder in lower case left", "<<unicode NOME>>", {{"NOME", "41004200"}}, "<<unicode NOME>>"},
        {"a value with its own placeholder is not searched again", "[<<NOME>>]", {{"NOME", "a<<NOME>>b"}},
         "[a<<NOME>>b]"},
        {"a value holding a later column's placeholder gets it", "<<A>>", {{"A", "x<<B>>"}, {"B", "y"}}, "xy"},
        {"a value holding an earlier column's placeholder keeps it", "<<B>>", {{"A", "y"}, {"B", "x<<A>>"}}, "x<<A>>"},
        {"unknown placeholder and empty value", "<<C>><<A>>|", {{"A", ""}}, "<<C>>|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreencheEtiquetaZPL(c.modelo, c.colunas), c.esperado) << c.nome;
}

TEST(TParametrosEtiquetaList, FindsByNameInUpperCaseFirstEntryWins)
{
    TParametrosEtiquetaList lista;
    // Add returns the position of the new entry, counted from 0. The second form takes over an
    // entry that is already built.
    EXPECT_EQ(lista.Add(QStringLiteral("Peso"), FieldType::Float, Variant(1.5)), 0);
    EXPECT_EQ(lista.Add(std::make_unique<TParametrosEtiqueta>(
                  TParametrosEtiqueta{QStringLiteral("PESO"), Variant(2.5), FieldType::Float})),
              1);
    lista.Add(QStringLiteral("número_caixa"), FieldType::String, Variant(QStringLiteral("123")));
    ASSERT_NE(lista.Params(QStringLiteral("PESO")), nullptr);
    // Peso and PESO are the same name once in upper case. The later entry is kept, as Items(1)
    // shows below, but a search by name does not reach it.
    EXPECT_EQ(lista.Params(QStringLiteral("PESO"))->valor.toDouble(), 1.5);
    // Upper-casing must cover accented letters too: ú has to match Ú.
    EXPECT_EQ(lista.Params(QStringLiteral("NÚMERO_CAIXA")), lista.Items(2));
    // Names match whole, not by their beginning.
    EXPECT_EQ(lista.Params(QStringLiteral("PES")), nullptr);
    EXPECT_EQ(lista.Items(1)->valor.toDouble(), 2.5);
}

// The library's data module over a database of its own, a station named ESTACAO01 of company 1, and
// a log of every layout use (the layout keeps only the last one).
class ImprimeEtiquetaZPLTest : public ::testing::Test
{
protected:
    ImprimeEtiquetaZPLTest()
    {
        // The station's name comes from this variable, so it is set before the module is created.
        // The destructor removes it again for other tests.
        qputenv("ClientName", "ESTACAO01");
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
        // The trigger fires whenever an UPDATE names data_utilizacao, even if the value stays the
        // same, so two uses within one moment still count as two. SECURITY DEFINER lets it write
        // to uso_layout with its owner's rights, whatever the rights of the user who prints.
        server.execSuper(QStringLiteral(
            "ALTER TABLE norva_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS resolucao_impressora_zebra numeric(1);"
            "CREATE TABLE public.uso_layout (n serial, id_layout_exp numeric);"
            "CREATE FUNCTION public.registra_uso() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$"
            " BEGIN INSERT INTO public.uso_layout (id_layout_exp) VALUES (NEW.id_layout_exp); RETURN NEW; END $$;"
            "CREATE TRIGGER uso AFTER UPDATE OF data_utilizacao ON norva_ven.layout_exp"
            " FOR EACH ROW EXECUTE FUNCTION public.registra_uso();"));
    }
    ~ImprimeEtiquetaZPLTest() override { qunsetenv("ClientName"); }

    // A new-style layout 7; null texts stay null.
    void layout(const QString &sql, const QString &zpl203, const QString &zpl300 = {}, const QString &zpl600 = {},
                int novo = 1)
    {
        // A null text becomes the SQL word NULL, an empty one becomes ''. Quotes are doubled
        // because the layout's own SQL may contain literals, as in SELECT 'C1' CAIXA.
        const auto literal = [](const QString &t) {
            return t.isNull() ? QStringLiteral("NULL") : u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\'';
        };
        // Deleting first lets a test call this repeatedly and replace the layout as a whole. The
        // four texts go into one arg call, which fills their places together, so a percent sign
        // with a digit inside a template is not taken for a place to fill.
        server.execSuper(QStringLiteral("DELETE FROM norva_ven.layout_exp WHERE id_layout_exp = 7;"
                                        "INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, novo_layout, sql,"
                                        " layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)"
                                        " VALUES (7, 'Caixa', %1, %2, %3, %4, %5)")
                             .arg(novo)
                             .arg(literal(sql), literal(zpl203), literal(zpl300), literal(zpl600)));
    }

    void estacao(const QString &estacao, int resolucao)
    {
        server.execSuper(QStringLiteral("INSERT INTO norva_pcp.parametro_balanca (codigo_empresa, estacao,"
                                        " resolucao_impressora_zebra) VALUES (1, '%1', %2)")
                             .arg(estacao)
                             .arg(resolucao));
    }

    int usos() const { return server.scalarSuper(QStringLiteral("SELECT count(*) FROM public.uso_layout")).toInt(); }

    // Prints layout 7 with a sender that records each label and the uses recorded before it.
    bool imprime(const TParametrosEtiquetaList &lista, const QString &resolucao = QStringLiteral("1"),
                 const QString &sqlFixa = {})
    {
        // The sender notes the uses logged so far, stores the label, and only then may throw, so a
        // label whose send fails is still in enviados. falhaNoEnvio counts from 1; at -1 it
        // matches no size and nothing fails.
        return ImprimeEtiquetaZPL(lista, QStringLiteral("LPT1"), sqlFixa, resolucao, 7,
                                  [this](const QString &texto, const QString &porta) {
                                      EXPECT_EQ(porta, QStringLiteral("LPT1"));
                                      usosAntes << usos();
                                      enviados << texto;
                                      if (falhaNoEnvio == enviados.size())
                                          throw core::Exception(QStringLiteral("porta fechada"));
                                  });
    }

    // Gives the failure's message, or a fixed text when the run succeeds, so that tables of cases
    // can compare both outcomes as strings.
    QString falha(const TParametrosEtiquetaList &lista, const QString &resolucao = QStringLiteral("1"))
    {
        try {
            imprime(lista, resolucao);
        } catch (const core::Exception &e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    QStringList enviados;
    QList<int> usosAntes;
    qsizetype falhaNoEnvio = -1;
};

// The SQL writes :peso while the list says PESO, so binding must ignore case. With 1.5 the three
// rows give 1.5, 3 and 4.5.
const QString kTresCaixas = QStringLiteral("SELECT n ORDEM, :NUMERO_CAIXA CAIXA, n * :peso PESO"
                                           "  FROM generate_series(1, 3) n ORDER BY n");

TParametrosEtiquetaList CaixaEPeso()
{
    TParametrosEtiquetaList lista;
    lista.Add(QStringLiteral("PESO"), FieldType::Float, Variant(1.5));
    // The value is a number but its declared type is String, so it has to be converted when it is
    // bound.
    lista.Add(QStringLiteral("NUMERO_CAIXA"), FieldType::String, Variant(123));
    return lista;
}

TEST_F(ImprimeEtiquetaZPLTest, EachRowIsOneLabelFromAFreshTemplateAndOneLayoutUse)
{
    layout(kTresCaixas, QStringLiteral("^XA^FD<<CAIXA>>-<<ORDEM>>: <<PESO>>^FS^XZ"));
    EXPECT_TRUE(imprime(CaixaEPeso()));
    // Each row starts from the untouched template. Filling the previous label again would find no
    // placeholders and repeat 123-1: 1,5 three times. Numbers appear with a decimal comma and
    // without trailing zeros.
    EXPECT_EQ(enviados, QStringList({"^XA^FD123-1: 1,5^FS^XZ", "^XA^FD123-2: 3^FS^XZ", "^XA^FD123-3: 4,5^FS^XZ"}));
    // No use is logged before the first label and one before the second, so a use is recorded
    // after its send and not in advance.
    EXPECT_EQ(usosAntes, QList<int>({0, 1, 2}));
    EXPECT_EQ(usos(), 3);

    // A failed send stops the run: the earlier label stays sent and its use recorded.
    enviados.clear();
    usosAntes.clear();
    falhaNoEnvio = 2;
    EXPECT_EQ(falha(CaixaEPeso()), QStringLiteral("porta fechada"));
    // Both labels reached the sender, the second one failing there. The third row was never tried,
    // and only the first label added a use.
    EXPECT_EQ(enviados.size(), 2);
    EXPECT_EQ(usos(), 3 + 1);

    // The fixed SQL replaces the layout's; a query without rows prints nothing and succeeds.
    enviados.clear();
    falhaNoEnvio = -1;
    // The fixed SQL has no :peso although the list holds an entry for it: entries that the SQL
    // does not use are accepted.
    EXPECT_TRUE(imprime(CaixaEPeso(), QStringLiteral("1"), QStringLiteral("SELECT :numero_caixa CAIXA, 0 ORDEM, 0 PESO")));
    EXPECT_EQ(enviados, QStringList({"^XA^FD123-0: 0^FS^XZ"}));
    enviados.clear();
    EXPECT_TRUE(imprime(CaixaEPeso(), QStringLiteral("1"), QStringLiteral("SELECT 1 CAIXA WHERE 1 = 0")));
    EXPECT_TRUE(enviados.isEmpty());
}

TEST_F(ImprimeEtiquetaZPLTest, TemplateOfTheResolution)
{
    const QString zpl203 = QStringLiteral("203:<<CAIXA>>"), zpl300 = QStringLiteral("300:<<CAIXA>>"),
                  zpl600 = QStringLiteral("600:<<CAIXA>>");
    const QString sql = QStringLiteral("SELECT 'C1' CAIXA");
    // A template of nothing but blanks and line breaks counts as empty.
    const QString vazio = QStringLiteral(" \r\n ");
    const auto mensagem = [](const char *dpi) {
        return QStringLiteral("O campo Código ZPL %1 dpi do Layout Etiqueta (7) está vazio. Por favor verifique.")
            .arg(QLatin1String(dpi));
    };
    // Codes 1, 2 and 3 choose 203, 300 and 600 dpi. A code given by the caller comes first, then
    // the station's row, then 203 dpi. An empty template is an error for the chosen resolution; no
    // other resolution is used in its place.
    struct Case
    {
        const char *nome;
        QString resolucao;
        QString estacao;  // the station row written, with resolution 3
        QString z203, z300, z600;
        QString esperado;  // the label, or the failure
    } cases[] = {
        {"no station row: 203 dpi", {}, {}, zpl203, zpl300, zpl600, "203:C1"},
        {"another station's row: 203 dpi", {}, "OUTRA", zpl203, zpl300, zpl600, "203:C1"},
        {"the station's resolution", {}, "ESTACAO01", zpl203, zpl300, zpl600, "600:C1"},
        {"the code given wins", "2", "ESTACAO01", zpl203, zpl300, zpl600, "300:C1"},
        {"300 dpi empty", "2", {}, zpl203, vazio, zpl600, mensagem("300")},
        {"203 dpi empty", "1", {}, {}, zpl300, zpl600, mensagem("203")},
        {"600 dpi empty", "3", {}, zpl203, zpl300, {}, mensagem("600")},
        {"the station's resolution with its template empty", {}, "ESTACAO01", zpl203, zpl300, {}, mensagem("600")},
    };
    for (const auto &c : cases) {
        // Clears the row of the previous case, which would otherwise decide the resolution of the
        // next one.
        server.execSuper(QStringLiteral("DELETE FROM norva_pcp.parametro_balanca"));
        if (!c.estacao.isEmpty())
            estacao(c.estacao, 3);
        layout(sql, c.z203, c.z300, c.z600);
        enviados.clear();
        const QString resultado = falha(TParametrosEtiquetaList{}, c.resolucao);
        // If a label was sent, it is compared; if not, the failure's message is. One expected text
        // can thus stand for either outcome.
        EXPECT_EQ(enviados.isEmpty() ? resultado : enviados.join(u'|'), c.esperado) << c.nome;
    }
}

TEST_F(ImprimeEtiquetaZPLTest, LayoutAndParameterFailuresSendNothing)
{
    struct Case
    {
        const char *nome;
        QString sql;
        int novo;
        // A plain function pointer, which lambdas without captures convert to, so each case builds
        // its list only when it runs.
        TParametrosEtiquetaList (*lista)();
        QString esperado;
    } cases[] = {
        {"old-style layout", kTresCaixas, 0, CaixaEPeso, "Layout Etiqueta (7) não localizado. Por favor verifique."},
        {"blank SQL", " \n ", 1, CaixaEPeso, "O campo Comando SQL do Layout Etiqueta (7) está vazio. Por favor verifique."},
        {"parameter without entry", "SELECT :NUMERO_CAIXA CAIXA FROM DUAL WHERE 0 <> :Id_Pallet", 1, CaixaEPeso,
         "Parâmetro (Id_Pallet) informado no SQL do Layout de Etiqueta (7) não previsto na Rotina de Impressão"},
        {"value the type cannot take", kTresCaixas, 1,
         [] {
             // The message names the parameter as the SQL spells it, peso, and not as the list
             // does. It quotes the value as it was given, before any conversion.
             TParametrosEtiquetaList l;
             l.Add(QStringLiteral("NUMERO_CAIXA"), FieldType::String, Variant(1));
             l.Add(QStringLiteral("PESO"), FieldType::Float, Variant(QStringLiteral("1,5kg")));
             return l;
         },
         "Atenção Problemas no parâmetro peso com valor 1,5kg e tipo de dados " + QString::number(int(FieldType::Float))},
        {"date that does not exist", "SELECT :DATA_VALIDADE CAIXA", 1,
         [] {
             // The text has the form of a date but 31 February does not exist, so it must be
             // refused and not moved on to March.
             TParametrosEtiquetaList l;
             l.Add(QStringLiteral("DATA_VALIDADE"), FieldType::DateTime, Variant(QStringLiteral("31/02/2026")));
             return l;
         },
         "Atenção Problemas no parâmetro DATA_VALIDADE com valor 31/02/2026 e tipo de dados "
             + QString::number(int(FieldType::DateTime))},
    };
    for (const auto &c : cases) {
        layout(c.sql, QStringLiteral("<<CAIXA>>"), {}, {}, c.novo);
        enviados.clear();
        // An old-style layout gives the same message as one that does not exist, since only
        // new-style layouts are found.
        EXPECT_EQ(falha(c.lista()), c.esperado) << c.nome;
        EXPECT_TRUE(enviados.isEmpty()) << c.nome;
    }
    // Counted once after all the cases: a run that fails before its first label records no use.
    EXPECT_EQ(usos(), 0);

    // A layout that does not exist at all.
    try {
        // Called directly because the fixture's helper always prints layout 7. This sender reports
        // a failure if it is reached at all.
        ImprimeEtiquetaZPL(CaixaEPeso(), QStringLiteral("LPT1"), {}, QStringLiteral("1"), 70,
                           [](const QString &, const QString &) { ADD_FAILURE() << "sent"; });
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Layout Etiqueta (70) não localizado. Por favor verifique."));
    }
}

} // namespace
