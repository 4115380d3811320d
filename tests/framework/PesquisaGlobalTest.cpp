/*
 * Drives four modal search dialogs over a table of five chambers with mouse clicks and key
 * presses, and checks the SQL they build, the rows they show and the value they answer. Openings
 * go through the shared fixture's mostra, which registers a script and then calls Open; the steps
 * run while that call is still waiting in its modal loop. Expectations inside the steps therefore
 * see the live dialog and its open query, while those after the call see the answer and what is
 * left behind. A test opens the same form object several times, so what carries over from one
 * opening to the next is covered too.
 */
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaMultiplaSelecao.h"
#include "PesquisaTestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

namespace {

using frameworktest::CamarasTest;

// The dialogs' field arguments count these columns from 1: a result field of 1 answers the id, 2
// the description.
const QString kCamaras = QStringLiteral("SELECT id, descricao, peso FROM norva_pcp.camara_teste");

class PesquisaGlobal5Test : public CamarasTest
{
protected:
    // Opens the dialog on the chambers (word search on the description, "Contendo").
    core::Variant abre(const std::function<void()> &steps, pgStyle estilo = pgWordSearch,
                       const QString &sql = kCamaras, int defaultField = 2)
    {
        // The script has to be registered before Open blocks, so Open is handed over as a lambda
        // that mostra calls last. Result field 1 makes a choice answer with an id; defaultField is
        // the column preselected in ComboBox1.
        return mostra(QStringLiteral("F_PesquisaGlobal5"), &form, steps,
                      [&] { return form.Open(sql, 1, defaultField, 3, estilo, QString()); });
    }

    void digita(const QString &palavra)
    {
        // selectAll lets the typed word replace the one an earlier search left. digitaTexto is
        // used because a word such as "câmara" holds a letter beyond ASCII.
        QTest::mouseClick(form.Word_Search, Qt::LeftButton);
        form.Word_Search->selectAll();
        frameworktest::digitaTexto(form.Word_Search, palavra);
    }

    // The lines between the markers after a search.
    QStringList blocoWhere() const
    {
        const QStringList sql = form.Query.sql();
        return sql.mid(3, 3);
    }

    // Shared by the openings of one test. As a member of the derived class it is destroyed before
    // the base's module and server, so its query goes while the database is still there.
    TF_PesquisaGlobal5 form;
};

TEST_F(PesquisaGlobal5Test, AWordSearchNarrowsTheRowsByTheCaseOption)
{
    // The word never appears in the expected SQL: the condition names a parameter, and the word
    // travels in its value, folded to the case of the chosen option and wrapped in percent signs.
    // That is why a quote needs no doubling here.
    const struct
    {
        const char *nome;
        const char *radio;
        QString palavra;
        QString where;
        QString valor;
        // The expected ids, in the query's order. "CAMARA" as typed finds 1 and 2 but not 3,
        // "Camara d'Oeste", which the two folding options do find.
        QList<int> linhas;  // one row closes the dialog with it
    } cases[] = {
        {"capitals", "RadioMaiuscula", QStringLiteral("camara"),
         QStringLiteral("WHERE Upper(\"descricao\") LIKE :PALAVRA_PESQUISA "), QStringLiteral("%CAMARA%"), {1, 2, 3}},
        {"small letters", "RadioMinuscula", QStringLiteral("CAMARA"),
         QStringLiteral("WHERE Lower(\"descricao\") LIKE :PALAVRA_PESQUISA "), QStringLiteral("%camara%"), {1, 2, 3}},
        {"as typed", "RadioIdentico", QStringLiteral("CAMARA"),
         QStringLiteral("WHERE \"descricao\" LIKE :PALAVRA_PESQUISA "), QStringLiteral("%CAMARA%"), {1, 2}},
        {"a quote is searched literally", "RadioMaiuscula", QStringLiteral("d'oeste"),
         QStringLiteral("WHERE Upper(\"descricao\") LIKE :PALAVRA_PESQUISA "), QStringLiteral("%D'OESTE%"), {3}},
        {"a quote cannot widen the search", "RadioIdentico", QStringLiteral("x' OR 'a'='a"),
         QStringLiteral("WHERE \"descricao\" LIKE :PALAVRA_PESQUISA "), QStringLiteral("%x' OR 'a'='a%"), {}},
        {"the accent is kept", "RadioMaiuscula", QStringLiteral("câmara"),
         QStringLiteral("WHERE Upper(\"descricao\") LIKE :PALAVRA_PESQUISA "), QStringLiteral("%CÂMARA%"), {4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        QList<int> vistas;
        bool aberto = true;
        const core::Variant escolhido = abre([&] {
            QTest::mouseClick(form.findChild<QRadioButton *>(QString::fromLatin1(c.radio)), Qt::LeftButton);
            digita(c.palavra);
            QTest::keyClick(form.Word_Search, Qt::Key_Return);
            EXPECT_EQ(blocoWhere(), (QStringList{QStringLiteral("/* Clausula WHERE */"), c.where,
                                                 QStringLiteral("/* Clausula ORDER BY */")}));
            EXPECT_EQ(form.Query.paramByName(QStringLiteral("PALAVRA_PESQUISA")).asString(), c.valor);
            // Read inside the steps because the query is closed by the time Open returns.
            vistas = ids(form.Query);
            // A single match has already closed the dialog when the Return key click comes back,
            // so the grid is driven only if the form is still visible.
            aberto = form.isVisible();
            if (aberto) {
                // Several rows (or none): the first is current and Enter in the grid chooses it.
                EXPECT_EQ(QApplication::focusWidget(), form.DBGrid1);
                EXPECT_EQ(form.DBGrid1->model()->rowCount(), c.linhas.size());
                QTest::keyClick(form.DBGrid1, Qt::Key_Return);
            }
        });
        EXPECT_EQ(vistas, c.linhas);
        EXPECT_EQ(aberto, c.linhas.size() != 1) << "a single match closes the dialog by itself";
        if (c.linhas.isEmpty()) {
            EXPECT_TRUE(escolhido.isNull());
        } else {
            // The same answer is due whether the dialog closed by itself or by Enter: the first
            // id, such as 1 for the rows 1, 2 and 3.
            EXPECT_EQ(escolhido.toInt(), c.linhas.front());
        }
        EXPECT_FALSE(form.Query.active());
    }
}

TEST_F(PesquisaGlobal5Test, TheKeysAndTheMouseChooseOrCancel)
{
    // Esc cancels with Null.
    EXPECT_TRUE(abre([&] { QTest::keyClick(form.Word_Search, Qt::Key_Escape); }).isNull());

    // A double click chooses the row under the mouse.
    int segunda = -1;
    const core::Variant duplo = abre([&] {
        // The caller's statement has no ORDER BY, so the second row's id is read rather than
        // assumed. The default of -1 makes a missing row fail the check below instead of reading
        // past the end.
        segunda = ids(form.Query).value(1, -1);
        const QRect celula = form.DBGrid1->visualRect(form.DBGrid1->model()->index(1, 1));
        // visualRect answers in the viewport's coordinates, so the clicks go to the viewport and
        // not to the grid itself.
        QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(form.DBGrid1->viewport(), Qt::LeftButton, {}, celula.center());
    });
    EXPECT_NE(segunda, -1);
    EXPECT_EQ(duplo.toInt(), segunda);

    // The button follows the word; F3 searches even with an empty word.
    const core::Variant f3 = abre([&] {
        EXPECT_FALSE(form.B_Localiza->isEnabled());
        digita(QStringLiteral("piso"));
        EXPECT_TRUE(form.B_Localiza->isEnabled());
        form.Word_Search->clear();
        EXPECT_FALSE(form.B_Localiza->isEnabled());
        // The button is disabled at this point, so this shows that the key does not depend on it.
        // All five rows remain, which keeps the dialog open until it is cancelled.
        QTest::keyClick(&form, Qt::Key_F3);
        EXPECT_EQ(ids(form.Query).size(), 5);
        EXPECT_TRUE(form.isVisible());
        QTest::mouseClick(form.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(f3.isNull());

    // Without the panel: the grid has the focus, F3 does nothing, OK chooses the current row.
    const core::Variant simples = abre(
        [&] {
            EXPECT_FALSE(form.Panel1->isVisible());
            EXPECT_FALSE(form.B_Localiza->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), form.DBGrid1);
            // One step down from the first row reaches the second, whose id 2 is the answer
            // expected from OK.
            QTest::keyClick(form.DBGrid1, Qt::Key_Down);
            QTest::keyClick(form.DBGrid1, Qt::Key_F3);
            // Five lines are the wrapped statement (three) and the two markers; a search would
            // have added a condition as the sixth.
            EXPECT_EQ(form.Query.sql().size(), 5) << "no search ran";
            QTest::mouseClick(form.B_OK, Qt::LeftButton);
        },
        pgSingle);
    EXPECT_EQ(simples.toInt(), 2);
}

TEST_F(PesquisaGlobal5Test, ANumberColumnIsSearchedAsTheTextItReads)
{
    const core::Variant escolhido = abre([&] {
        // The combo lists the column names in capitals, while the condition below quotes the name
        // in lower case.
        form.ComboBox1->setCurrentText(QStringLiteral("ID"));
        form.ComboBox2->setCurrentText(QStringLiteral("="));
        digita(QStringLiteral("4"));
        // Only one row has the id 4, so Return closes the dialog with it and no further key is
        // needed.
        QTest::keyClick(form.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(escolhido.toInt(), 4);
    // TO_CHAR turns the number into text, so it can be compared with the text parameter. The case
    // option is left as it opens, and its Upper goes around the conversion. With "=" the condition
    // has no LIKE.
    EXPECT_EQ(form.Query.sql().value(4), QStringLiteral("WHERE Upper(TO_CHAR(\"id\")) = :PALAVRA_PESQUISA "));
}

TEST_F(PesquisaGlobal5Test, RowidNeverShowsAndASecondOpenStartsFromTheCallersStatement)
{
    // An ordinary column under the alias rowid is enough for this test, as the dialog is expected
    // to hide it by its name.
    const QString comRowid = QStringLiteral("SELECT id AS rowid, id, descricao FROM norva_pcp.camara_teste");
    abre(
        [&] {
            QStringList nomes;
            for (int i = 0; i < form.ComboBox1->count(); ++i)
                nomes << form.ComboBox1->itemText(i);
            EXPECT_EQ(nomes, (QStringList{"ID", "DESCRICAO"}));
            // DefaultField 3 counts ROWID: the description is preselected.
            EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("DESCRICAO"));
            // The column stays in the grid's model and is only hidden, so ID is still column 1
            // there.
            EXPECT_TRUE(form.DBGrid1->isColumnHidden(0));
            EXPECT_FALSE(form.DBGrid1->isColumnHidden(1));
            digita(QStringLiteral("camara"));
            QTest::keyClick(form.Word_Search, Qt::Key_Return);
            // This opening ends with a search in force, so the next one has both a condition and a
            // different statement to get rid of.
            QTest::keyClick(form.DBGrid1, Qt::Key_Escape);
        },
        pgWordSearch, comRowid, 3);
    abre([&] {
        // Exactly five lines: the default statement wrapped again, with nothing between or after
        // the markers.
        EXPECT_EQ(form.Query.sql(), (QStringList{"SELECT * FROM (", kCamaras, ")", "/* Clausula WHERE */",
                                                 "/* Clausula ORDER BY */"}));
        EXPECT_EQ(ids(form.Query).size(), 5);
        QTest::keyClick(form.Word_Search, Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal5Test, ATitleClickOrdersByItsColumnAndKeepsTheSearch)
{
    abre([&] {
        digita(QStringLiteral("camara"));
        QTest::keyClick(form.Word_Search, Qt::Key_Return);
        // The column is looked up by field name, so the click does not rely on its position in the
        // grid.
        const int coluna = form.DBGrid1->gridModel()->columnOfField(QStringLiteral("PESO"));
        const QHeaderView *titulos = form.DBGrid1->horizontalHeader();
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
        // The order goes after its own marker as the last line, and the condition above it stays,
        // so the sorted rows are still the ones found.
        EXPECT_EQ(form.Query.sql().mid(3), (QStringList{"/* Clausula WHERE */",
                                                        "WHERE Upper(\"descricao\") LIKE :PALAVRA_PESQUISA ",
                                                        "/* Clausula ORDER BY */", "ORDER BY \"peso\""}));
        // The weights are 10.5 for id 1, 30 for id 3 and NULL for id 2.
        EXPECT_EQ(ids(form.Query), (QList<int>{1, 3, 2}));  // nulls last
        QTest::mouseClick(form.B_Cancela, Qt::LeftButton);
    });
}

TEST_F(CamarasTest, TheOlderSearchDialogsShareTheFrame)
{
    TF_PesquisaGlobal2 dois;
    // Result field 2 answers the description instead of the id. The word finds one row, so Return
    // closes the dialog and the steps end there.
    const core::Variant d = mostra(QStringLiteral("F_PesquisaGlobal2"), &dois, [&] {
        QTest::keyClicks(dois.Word_Search, QStringLiteral("piso"));
        QTest::keyClick(dois.Word_Search, Qt::Key_Return);
    }, [&] { return dois.Open(kCamaras, 2, 2, 3, pgWordSearch); });
    EXPECT_EQ(d.toString(), QStringLiteral("PISO"));

    // The first dialog: the caller's own statement with its WordSearch parameter.
    TF_PesquisaGlobal um;
    um.Query.setSql(QStringList{QStringLiteral("SELECT id, descricao FROM norva_pcp.camara_teste"),
                                QStringLiteral("WHERE UPPER(descricao) LIKE :WordSearch ORDER BY id")});
    // The parameter needs a value before the first Open; a lone percent sign lets every
    // description through.
    um.Query.paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("%"));
    um.ResultField = 1;
    um.UsaWordSearch = true;
    const struct
    {
        // Index in ComboBox2, which decides where the percent signs go: 0 puts them on both sides,
        // 1 after the word, 2 before it. The word is also trimmed and put in capitals, so " oeste
        // " becomes "%OESTE%".
        int opcao;
        QString palavra;
        QString valor;
        QList<int> linhas;
    } cases[] = {{0, QStringLiteral(" oeste "), QStringLiteral("%OESTE%"), {3}},
                 {1, QStringLiteral("camara"), QStringLiteral("CAMARA%"), {1, 2, 3}},
                 {2, QStringLiteral("'oeste"), QStringLiteral("%'OESTE"), {3}},
                 {2, QStringLiteral("x' OR 'a'='a"), QStringLiteral("%X' OR 'A'='A"), {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opcao);
        QList<int> vistas;
        const core::Variant r = mostra(QStringLiteral("F_PesquisaGlobal"), &um, [&] {
            um.ComboBox2->setCurrentIndex(c.opcao);
            // The dialog is the same object in each round, so the word of the round before is
            // removed first.
            um.Word_Search->clear();
            QTest::keyClicks(um.Word_Search, c.palavra);
            QTest::keyClick(um.Word_Search, Qt::Key_Return);
            EXPECT_EQ(um.Query.paramByName(QStringLiteral("WordSearch")).asString(), c.valor);
            vistas = ids(um.Query);
            if (um.isVisible())
                QTest::keyClick(um.DBGrid1, Qt::Key_Return);
        }, [&] { return um.Open(); });
        EXPECT_EQ(vistas, c.linhas);
        EXPECT_EQ(r.isNull(), c.linhas.isEmpty());
        if (!c.linhas.isEmpty()) {
            EXPECT_EQ(r.toInt(), c.linhas.front());
            // GetResults is asked after Open has returned and counts the fields from 1, like
            // ResultField.
            EXPECT_EQ(um.GetResults(1).toInt(), c.linhas.front());
            // The cases with rows start with id 1 or id 3, so two descriptions are enough.
            EXPECT_EQ(um.GetResults(2).toString(), c.linhas.front() == 3 ? QStringLiteral("Camara d'Oeste") : QStringLiteral("CAMARA 1"));
        }
    }
}

class MultiplaSelecaoTest : public CamarasTest
{
public:  // the table of cases drives the fixture
    // A null pointer means the dialog was cancelled, an empty list that it was confirmed with
    // nothing ticked. The list holds descriptions, in the order of the "id" column named in the
    // last argument.
    std::unique_ptr<QStringList> abre(const std::function<void()> &steps, const QString &sql = kCamaras)
    {
        return mostra(QStringLiteral("F_PesquisaMultiplaSelecao"), &form, steps,
                      [&] { return form.Open(sql, 2, 2, 3, QStringLiteral("id")); });
    }

    // Clicks the check box of a row.
    void marca(int linha)
    {
        // Column 0 holds the check box, which sits at the left of the cell, so the click lands six
        // pixels in from that edge and not at the centre.
        QTableView *grade = form.cxGrid1DBTableView1;
        const QRect celula = grade->visualRect(grade->model()->index(linha, 0));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, QPoint(celula.left() + 6, celula.center().y()));
    }

    // Runs a complete search in place of any earlier word. The words go through keyClicks, so they
    // are kept to ASCII.
    void procura(const QString &palavra)
    {
        QTest::mouseClick(form.Word_Search, Qt::LeftButton);
        form.Word_Search->selectAll();
        QTest::keyClicks(form.Word_Search, palavra);
        QTest::keyClick(form.Word_Search, Qt::Key_Return);
    }

    TF_PesquisaMultiplaSelecao form;
};

TEST_F(MultiplaSelecaoTest, TheTickedRowsAreAnsweredInTheGridsOrder)
{
    const auto lista = abre([&] {
        // The wrapper adds SEL as the first column, the one the check boxes show. It is not
        // offered as a search column, hence the -1 from findText below.
        EXPECT_EQ(form.QueryConsulta.sql().value(0), QStringLiteral("SELECT 0 SEL, V.* FROM ("));
        EXPECT_EQ(form.QueryConsulta.sql().last(), QStringLiteral("ORDER BY V.\"id\""));
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("DESCRICAO"));
        EXPECT_EQ(form.ComboBox1->findText(QStringLiteral("SEL")), -1);
        EXPECT_TRUE(form.cxGrid1DBTableView1->isColumnHidden(9)) << "columns without a field are hidden";
        // Rows count from 0 in id order and are ticked backwards, 3 before 0, so an answer in
        // ticking order would fail.
        marca(3);
        marca(0);
        marca(2);
        marca(2);  // ticked and unticked again
        QTest::keyClick(form.cxGrid1DBTableView1, Qt::Key_Return);
    });
    // ASSERT stops the test here, because the next line dereferences the pointer.
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, (QStringList{"CAMARA 1", QStringLiteral("CÂMARA FRIA")}));
}

TEST_F(MultiplaSelecaoTest, ResultsOfTheSelectionButtonsAndOfOneRow)
{
    const struct
    {
        const char *nome;
        // The lambdas capture nothing and get the fixture as an argument, which is why its helpers
        // and form are public.
        std::function<void(MultiplaSelecaoTest &)> passos;
        // No value means the dialog is cancelled; an empty list is a confirmed answer without
        // rows.
        std::optional<QStringList> esperado;
    } cases[] = {
        {"nothing ticked among several rows", [](MultiplaSelecaoTest &) {}, QStringList{}},
        {"one row answers it unticked", [](MultiplaSelecaoTest &t) { t.procura(QStringLiteral("piso")); },
         QStringList{"PISO"}},
        {"select all after a search ticks only what it left",
         [](MultiplaSelecaoTest &t) {
             // Searched as typed, "CAMARA " leaves ids 1 and 2: "Camara d'Oeste" differs in case
             // and "CÂMARA FRIA" in its accent.
             t.form.RadioIdentico->click();
             t.procura(QStringLiteral("CAMARA "));
             QTest::mouseClick(t.form.b_SelecionarTodos, Qt::LeftButton);
         },
         QStringList{"CAMARA 1", "CAMARA 2"}},
        {"invert", [](MultiplaSelecaoTest &t) {
             // Row 1 is "CAMARA 2", so inverting leaves the other four ticked.
             t.marca(1);
             QTest::mouseClick(t.form.b_InverterSelecao, Qt::LeftButton);
         },
         QStringList{"CAMARA 1", "Camara d'Oeste", QStringLiteral("CÂMARA FRIA"), "PISO"}},
        {"clear", [](MultiplaSelecaoTest &t) {
             QTest::mouseClick(t.form.b_SelecionarTodos, Qt::LeftButton);
             QTest::mouseClick(t.form.b_DesmarcarTodos, Qt::LeftButton);
         },
         QStringList{}},
        {"a quote in the word",
         [](MultiplaSelecaoTest &t) {
             // RadioIdentico is still on from the case above, and under it "d'oe" would miss
             // "d'Oeste" with its capital O. The order of the cases matters for this reason.
             t.form.RadioMaiuscula->click();  // the case option stays from one Open to the next
             t.procura(QStringLiteral("d'oe"));
         },
         QStringList{"Camara d'Oeste"}},
        {"cancel", [](MultiplaSelecaoTest &t) { QTest::keyClick(t.form.Word_Search, Qt::Key_Escape); }, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const auto lista = abre([&] {
            c.passos(*this);
            // OK is clicked only while the dialog is still open and the case expects a list; the
            // cancel case has closed it with Esc.
            if (form.isVisible() && c.esperado)
                QTest::mouseClick(form.B_OK, Qt::LeftButton);
        });
        ASSERT_EQ(bool(lista), c.esperado.has_value());
        if (lista) {
            EXPECT_EQ(*lista, *c.esperado);
        }
        // The query must be closed after each opening, cancelled or confirmed.
        EXPECT_FALSE(form.QueryConsulta.active());
    }
}

} // namespace
