/*
 * Tests the filter dialog that turns rows of criteria into SQL conditions between the markers of a
 * list's query, with the values bound as FILTRO_1, FILTRO_2 and so on. In the fixture, preenche()
 * writes the criteria, filtra() runs Filtro() on the list under a scripted dialog, and the test
 * then compares the list's SQL, parameters and rows. A refused or cancelled filter has to leave
 * the list untouched. The last test takes the same path from a real list form, which creates the
 * dialog itself and keeps the criteria between uses.
 */
#include "framework/C_FiltroGlobal2.h"
#include "PesquisaTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using frameworktest::CamarasTest;

// A list's main query: fixed conditions with a parameter inside, the markers, an ordering.
const QStringList kLista{QStringLiteral("SELECT * FROM (SELECT id, descricao, abertura, peso FROM norva_pcp.camara_teste"),
                         QStringLiteral("WHERE id >= :minimo) T"), QStringLiteral("/* Clausula WHERE */"),
                         QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY id")};

// One row of Q_Criterio, with the values as text just as a user would type them; valor2 is left
// empty where the operator takes a single value.
struct Criterio
{
    QString conector, campo, operador, valor1, valor2;
};

// Holds an open list and a dialog to filter it. With minimo at 2 the unfiltered list shows the ids
// 2 to 5, which is the set the conditions choose from.
class FiltroGlobal2Test : public CamarasTest
{
protected:
    FiltroGlobal2Test()
    {
        lista.setSql(kLista);
        // The list's own parameter needs its value before the query is opened, and must keep it
        // through later filtering.
        lista.paramByName(QStringLiteral("minimo")).setAsInteger(2);
        lista.open();
    }

    // The criteria as the list copies them in before the dialog shows.
    void preenche(const std::vector<Criterio> &criterios)
    {
        // Closing and opening again drops the rows of the previous case; the case without criteria
        // depends on that.
        form.Q_Criterio.close();
        form.Q_Criterio.open();
        for (const Criterio &c : criterios) {
            form.Q_Criterio.append();
            form.Q_Criterio.fieldByName(QStringLiteral("CONECTOR")).setAsString(c.conector);
            form.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setAsString(c.campo);
            form.Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).setAsString(c.operador);
            form.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).setAsString(c.valor1);
            form.Q_Criterio.fieldByName(QStringLiteral("VALOR2")).setAsString(c.valor2);
            form.Q_Criterio.post();
        }
    }

    // Runs the filter; `steps` drive the dialog, OK by default.
    void filtra(const std::function<void()> &steps = {}, const QString &mensagem = {})
    {
        // The script is complete before Filtro() is called, as that call runs the dialog and
        // returns only after it ends. An expected error message is queued after the dialog, in the
        // order in which the two appear.
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_FiltroGlobal2"), [&](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            // An empty std::function tests as false, so a call without steps simply presses OK.
            if (steps)
                steps();
            else
                QTest::mouseClick(form.B_OK, Qt::LeftButton);
            return form.modalResult();
        });
        if (!mensagem.isEmpty())
            script.message(mensagem, ui::mrOk, QStringLiteral("Erro"));
        form.Filtro(lista);
    }

    // Finds the control by name in the grid's viewport, where the controls laid over the criteria
    // live. The visible one is the current criterion's.
    template<typename T = QWidget>
    T *editor(const char *nome)
    {
        return frameworktest::controleVisivel<T>(form.DBCtrlGrid1->viewport(), QString::fromLatin1(nome));
    }

    db::Query lista;
    TF_FiltroGlobal2 form;
};

// The cases run one after another on the same list, so each also checks that a new filter replaces
// the former one instead of adding to it.
TEST_F(FiltroGlobal2Test, CriteriaBecomeLinesBetweenTheMarkersWithTheirValuesBound)
{
    const QString head = QStringLiteral("/* Clausula WHERE */");
    // The first criterion's connector is not written; later ones become AND for "E" and OR for
    // "OU". Field names are put in lower case and quoted. The parameter numbers run on across
    // criteria: the list "3, 4,5" takes FILTRO_1 to FILTRO_3 and the next condition starts at
    // FILTRO_4. Values are trimmed, so " C " with INICIADO is bound as "C%".
    const struct
    {
        const char *nome;
        std::vector<Criterio> criterios;
        QStringList linhas;       // after the WHERE marker, before the ordering part
        QStringList valores;      // FILTRO_1, FILTRO_2, ...
        QList<int> ids;
    } cases[] = {
        {"a quote is filtered for literally",
         {{"E", "DESCRICAO", "IGUAL", "Camara d'Oeste", ""}},
         {"WHERE ", "  \"descricao\" = :FILTRO_1"},
         {"Camara d'Oeste"},
         {3}},
        {"equal or greater",
         {{"E", "ID", "IGUAL", "2", ""}, {"OU", "ID", "MAIOR", "4", ""}},
         {"WHERE ", "  \"id\" = :FILTRO_1", "OR  \"id\" > :FILTRO_2"},
         {"2", "4"},
         {2, 5}},
        {"between two dates",
         {{"E", "ABERTURA", "ENTRE", "01/12/2026", "10/12/2026"}},
         {"WHERE ", "  \"abertura\" BETWEEN TO_DATE(:FILTRO_1, 'DD-MM-YYYY') AND TO_DATE(:FILTRO_2, 'DD-MM-YYYY')"},
         {"01/12/2026", "10/12/2026"},
         {2, 3}},
        {"null ignores both values",
         {{"E", "PESO", "NULO", "7", "8"}},
         {"WHERE ", "  \"peso\" IS NULL "},
         {},
         {2, 4}},
        {"within a list, and a start",
         {{"E", "ID", "DENTRO", "3, 4,5", ""}, {"E", "DESCRICAO", "INICIADO", " C ", ""}},
         {"WHERE ", "  \"id\" IN (:FILTRO_1, :FILTRO_2, :FILTRO_3)", "AND  \"descricao\" LIKE :FILTRO_4"},
         {"3", "4", "5", "C%"},
         {3, 4}},
        {"containing and ending",
         {{"E", "DESCRICAO", "CONTENDO", "AMARA", ""}, {"E", "DESCRICAO", "FINALIZADO", "2", ""}},
         {"WHERE ", "  \"descricao\" LIKE :FILTRO_1", "AND  \"descricao\" LIKE :FILTRO_2"},
         {"%AMARA%", "%2"},
         {2}},
        {"no criteria drop the filter", {}, {}, {}, {2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        preenche(c.criterios);
        filtra();
        EXPECT_TRUE(form.OK);
        // Builds the expected text from the original query: its first two lines, then the marker
        // with the conditions, then the ordering part. Without criteria the WHERE marker is
        // missing as well, because mid(3) starts just after it.
        QStringList esperadas = kLista.mid(0, 2);
        if (!c.linhas.isEmpty())
            esperadas << head << c.linhas;
        esperadas << kLista.mid(3);  // the ordering part, unchanged
        EXPECT_EQ(lista.sql(), esperadas);
        QStringList valores;
        // Parameter names count from 1, and a value list of zero length, as for NULO, skips the
        // loop.
        for (int i = 1; i <= c.valores.size(); ++i)
            valores << lista.paramByName(QStringLiteral("FILTRO_%1").arg(i)).asString();
        EXPECT_EQ(valores, c.valores);
        EXPECT_EQ(lista.paramByName(QStringLiteral("minimo")).asInteger(), 2) << "the list's own parameter stays";
        ASSERT_TRUE(lista.active());
        EXPECT_EQ(ids(lista), c.ids);
    }
}

// Filters once with success and then tries criteria that fail. The state to come back to is that
// filtered list, not the original query.
TEST_F(FiltroGlobal2Test, ACriterionTheServerCannotRunLeavesTheListAsItWas)
{
    preenche({{"E", "ID", "IGUAL", "2", ""}});
    filtra();
    // With id = 2 the list has one row, so a fall back to the unfiltered query, with its four
    // rows, would be noticed.
    const QStringList filtrada = lista.sql();
    const QList<int> linhas = ids(lista);
    ASSERT_EQ(linhas, (QList<int>{2}));
    // Some criteria produce a statement that cannot be run and give the general message. Dates are
    // reported with messages of their own: 31/02/2026 has the right form but is no real day, and
    // one bad entry spoils a whole DENTRO list.
    const struct
    {
        const char *nome;
        std::vector<Criterio> criterios;
        QString mensagem;
    } cases[] = {
        {"a column the statement lacks", {{"E", "NAO_EXISTE", "IGUAL", "1", ""}}, QStringLiteral("Erro no Critério de Seleção!")},
        {"a bad connector", {{"E", "ID", "IGUAL", "1", ""}, {"XX", "ID", "IGUAL", "2", ""}}, QStringLiteral("Erro no Critério de Seleção!")},
        {"a word for a number", {{"E", "PESO", "MAIOR", "abc", ""}}, QStringLiteral("Erro no Critério de Seleção!")},
        {"a wrong date", {{"E", "ABERTURA", "IGUAL", "31/02/2026", ""}}, QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA")},
        {"a wrong date in a list", {{"E", "ABERTURA", "DENTRO", "01/12/2026, ontem", ""}}, QStringLiteral("Data Inválida!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        preenche(c.criterios);
        // No steps, so OK is pressed; the message must then be answered before Filtro() returns.
        filtra({}, c.mensagem);
        EXPECT_FALSE(form.OK);
        EXPECT_EQ(lista.sql(), filtrada);
        // The list must also be open again with its former rows, not just hold its former SQL.
        EXPECT_TRUE(lista.active());
        EXPECT_EQ(ids(lista), linhas);
    }

    // Cancel changes nothing either.
    preenche({{"E", "ID", "IGUAL", "5", ""}});
    // These criteria are valid and would give id 5, so only the Cancel button keeps the list as it
    // was.
    filtra([&] { QTest::mouseClick(form.B_Cancela, Qt::LeftButton); });
    EXPECT_FALSE(form.OK);
    EXPECT_EQ(lista.sql(), filtrada);
}

// Enters a criterion through the controls instead of writing it to Q_Criterio, to check defaults,
// the effect of the operator on the values, and an OK pressed while a value is still being typed.
TEST_F(FiltroGlobal2Test, CriteriaTypedInTheDialog)
{
    // This test does not use preenche(), so the empty set of criteria has to be opened here for
    // the insert button to work on.
    form.Q_Criterio.open();
    filtra([&] {
        // A new criterion: connector "E", operator "IGUAL", the list's first field.
        QTest::mouseClick(form.nbInsert, Qt::LeftButton);
        auto *campo = editor<QComboBox>("DBComboBox1");
        auto *operador = editor<QComboBox>("DBComboBox2");
        ASSERT_TRUE(campo && operador);
        EXPECT_EQ(campo->currentText(), QStringLiteral("ID"));
        EXPECT_EQ(operador->currentText(), QStringLiteral("IGUAL"));
        EXPECT_EQ(editor<QComboBox>("DBComboBox3")->currentText(), QStringLiteral("E"));

        // Values typed and then dropped by the operator: "NULO" clears both, others the second.
        auto *valor1 = editor<QLineEdit>("DBEdit1");
        auto *valor2 = editor<QLineEdit>("DBEdit2");
        QTest::mouseClick(valor1, Qt::LeftButton);
        QTest::keyClicks(valor1, QStringLiteral("9"));
        operador->setFocus();
        // A letter typed in a combo box selects the entry starting with it, here NULO; the "D"
        // typed in the field box below works the same way.
        QTest::keyClicks(operador, QStringLiteral("N"));  // NULO
        EXPECT_EQ(form.Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).asString(), QStringLiteral("NULO"));
        EXPECT_TRUE(form.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).isNull());
        // The control must follow the cleared field and not go on showing the typed "9".
        EXPECT_TRUE(valor1->text().isEmpty());
        QTest::mouseClick(valor1, Qt::LeftButton);
        // With NULO there is nothing to compare with, so neither value accepts typing, even after
        // a click into it.
        EXPECT_TRUE(valor1->isReadOnly());
        QTest::mouseClick(valor2, Qt::LeftButton);
        EXPECT_TRUE(valor2->isReadOnly());

        // The description, equal to a text with a quote, typed and confirmed by OK at once.
        campo->setFocus();
        QTest::keyClicks(campo, QStringLiteral("D"));
        operador->setFocus();
        // Home gives a fixed starting point in the list of operators; the five steps down depend
        // on its order and would miss IGUAL if an operator were added before it.
        QTest::keyClick(operador, Qt::Key_Home);  // CONTENDO, then down to IGUAL
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(operador, Qt::Key_Down);
        EXPECT_EQ(operador->currentText(), QStringLiteral("IGUAL"));
        QTest::mouseClick(valor1, Qt::LeftButton);
        // Leaving NULO makes the value editable again.
        EXPECT_FALSE(valor1->isReadOnly());
        // Put straight into the SQL, this text would close the literal and add a condition that is
        // true for each row. As a bound value it is just an unusual description.
        QTest::keyClicks(valor1, QStringLiteral("PISO' OR 'a'='a"));
        // The value edit still has the focus, so its text has to reach the criterion as part of
        // pressing OK.
        QTest::mouseClick(form.B_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(form.OK);
    // Three lines from index 2: the marker, the WHERE line and the condition, just after the two
    // fixed lines of the query.
    EXPECT_EQ(lista.sql().mid(2, 3), (QStringList{"/* Clausula WHERE */", "WHERE ", "  \"descricao\" = :FILTRO_1"}));
    EXPECT_EQ(lista.paramByName(QStringLiteral("FILTRO_1")).asString(), QStringLiteral("PISO' OR 'a'='a"));
    // No row has that description. Had the quote ended the literal, the list would have rows.
    EXPECT_TRUE(lista.isEmpty());
    ASSERT_EQ(form.Q_Criterio.recordCount(), 1) << "the criteria stay for the list to keep";
    EXPECT_EQ(form.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).asString(), QStringLiteral("DESCRICAO"));
}

// The controls are open over the current criterion only: over a new one inserted before it, and
// over the one that becomes current when the new one is dropped.
TEST_F(FiltroGlobal2Test, TheControlsFollowTheCurrentCriterion)
{
    preenche({{"E", "DESCRICAO", "IGUAL", "PISO", ""}, {"E", "PESO", "MAIOR", "5", ""}});
    filtra([&] {
        QAbstractItemModel *modelo = form.DBCtrlGrid1->model();
        // Returns the rows that have a widget over at least one cell. The break adds a row once,
        // however many of its cells have controls, so the result can be compared with a plain list
        // such as {0}.
        const auto linhasComControles = [&] {
            QList<int> linhas;
            for (int linha = 0; linha < modelo->rowCount(); ++linha)
                for (int c = 0; c < modelo->columnCount(); ++c)
                    if (form.DBCtrlGrid1->indexWidget(modelo->index(linha, c))) {
                        linhas << linha;
                        break;
                    }
            return linhas;
        };
        EXPECT_EQ(linhasComControles(), QList<int>{0});
        // The new criterion goes in before the current one: there are now three, and the new one
        // is record 1.
        QTest::mouseClick(form.nbInsert, Qt::LeftButton);
        ASSERT_EQ(form.Q_Criterio.recordCount(), 3);
        EXPECT_EQ(form.Q_Criterio.recNo(), 1);
        EXPECT_EQ(linhasComControles(), QList<int>{0});
        // ID is the default field of a new criterion, while the two prepared ones use DESCRICAO
        // and PESO, so the text tells which criterion the controls show.
        EXPECT_EQ(editor<QComboBox>("DBComboBox1")->currentText(), QStringLiteral("ID"));
        // Deletes the new criterion; the former first one becomes current and the controls must
        // change to its DESCRICAO.
        QTest::mouseClick(form.nbDelete, Qt::LeftButton);
        ASSERT_EQ(form.Q_Criterio.recordCount(), 2);
        EXPECT_EQ(linhasComControles(), QList<int>{0});
        EXPECT_EQ(editor<QComboBox>("DBComboBox1")->currentText(), QStringLiteral("DESCRICAO"));
        // Ends the dialog, as Filtro() would otherwise keep waiting.
        QTest::mouseClick(form.B_Cancela, Qt::LeftButton);
    });
    EXPECT_FALSE(form.OK);
}

} // namespace

namespace {

// The list's filter action: the criteria typed once come back the next time, until the list closes.
TEST_F(CamarasTest, TheListKeepsTheCriteriaBetweenUses)
{
    TF_EntryGrid5 lista;
    lista.MainTable.setSql(kLista);
    // Set before the list is shown, since the table is expected to be open right after that.
    lista.MainTable.paramByName(QStringLiteral("minimo")).setAsInteger(1);
    ASSERT_TRUE(frameworktest::showActive(&lista));
    ASSERT_TRUE(lista.MainTable.active());

    // The filter button opens the dialog, unless another way is given.
    auto filtra = [&](const std::function<int(TF_FiltroGlobal2 &)> &passos, const std::function<void()> &abre = {}) {
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_FiltroGlobal2"), [&](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            auto &filtro = static_cast<TF_FiltroGlobal2 &>(*d);
            // The dialog has to be a child of the list, or the later search among the list's
            // children would find nothing even if it had not been released.
            EXPECT_EQ(filtro.parent(), &lista);
            return passos(filtro);
        });
        if (abre)
            abre();
        else
            QTest::mouseClick(lista.B_Filtro, Qt::LeftButton);
    };
    // First use: no criteria yet. The new criterion has the defaults ID and IGUAL, so typing 4
    // leaves just id 4.
    filtra([&](TF_FiltroGlobal2 &filtro) {
        EXPECT_EQ(filtro.Q_Criterio.recordCount(), 0);
        QTest::mouseClick(filtro.nbInsert, Qt::LeftButton);
        auto *valor = frameworktest::controleVisivel<QLineEdit>(filtro.DBCtrlGrid1->viewport(), QStringLiteral("DBEdit1"));
        QTest::mouseClick(valor, Qt::LeftButton);
        QTest::keyClicks(valor, QStringLiteral("4"));
        QTest::mouseClick(filtro.B_OK, Qt::LeftButton);
        return filtro.modalResult();
    });
    EXPECT_EQ(ids(lista.MainTable), (QList<int>{4}));
    // A widget released with deleteLater goes away only when the deferred deletes are processed,
    // so this comes before the search.
    frameworktest::processDeferredDeletes();
    EXPECT_TRUE(lista.findChildren<TF_FiltroGlobal2 *>().isEmpty()) << "the dialog is released";

    // Second use, with a new dialog: the criterion typed before is there again with its value and
    // field. Cancelling leaves both the filtered rows and the kept criterion in place.
    filtra([&](TF_FiltroGlobal2 &filtro) {
        EXPECT_EQ(filtro.Q_Criterio.recordCount(), 1);
        EXPECT_EQ(filtro.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).asString(), QStringLiteral("4"));
        EXPECT_EQ(frameworktest::controleVisivel<QComboBox>(filtro.DBCtrlGrid1->viewport(), QStringLiteral("DBComboBox1"))
                      ->currentText(),
                  QStringLiteral("ID"));
        QTest::mouseClick(filtro.B_Cancela, Qt::LeftButton);
        return filtro.modalResult();
    });
    EXPECT_EQ(ids(lista.MainTable), (QList<int>{4}));
    // The list's own set holds the criteria between uses; the dialog only works on a copy that
    // goes away with it.
    EXPECT_EQ(lista.Q_Criterio_Filtro2.recordCount(), 1);
    // Closing the list closes that set, which is what makes the next showing start empty.
    lista.close();
    EXPECT_FALSE(lista.Q_Criterio_Filtro2.active());

    // Shown again, the list starts without criteria; Ctrl+F opens the filter too.
    ASSERT_TRUE(frameworktest::showActive(&lista));
    // The key is sent to the list form itself, so the shortcut works without going through the
    // filter button.
    filtra(
        [&](TF_FiltroGlobal2 &filtro) {
            EXPECT_EQ(filtro.Q_Criterio.recordCount(), 0);
            QTest::mouseClick(filtro.B_Cancela, Qt::LeftButton);
            return filtro.modalResult();
        },
        [&] { QTest::keyClick(&lista, Qt::Key_F, Qt::ControlModifier); });
    lista.close();
}

} // namespace
