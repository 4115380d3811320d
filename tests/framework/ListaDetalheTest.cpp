/*
 * Drives a list form and a detail form with simulated mouse clicks and key presses against a real
 * test database, then checks the screen, the query state and the rows on the server. Both forms
 * work on one query: the detail gets the list's MainTable, so an edit, insert or delete made in
 * the detail is seen through the list. Dialogs are answered by a DialogScript, which has to hold
 * the expected message before the action that raises it. The fixture creates the tables and the
 * data module anew for each test, and rights must be set before the list is created. A last test
 * leaves the forms aside and checks the data-aware controls on a plain window.
 */
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "platform/core/Exception.h"
#include "platform/ui/DBControls.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"
#include "WidgetTest.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using testsupport::DialogScript;

namespace {

// Marker lines inside the SQL. The sort tests expect both to survive a title click, with whatever
// follows the ORDER BY marker replaced by the new clause.
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString OB = QStringLiteral("/* Clausula ORDER BY */");

// A small list of products: its grid shows MainTable, and a title click re-sorts it.
class Lista : public TF_EntryGrid5
{
public:
    Lista()
    {
        setObjectName(QStringLiteral("F_Lista"));
        setWindowTitle(QStringLiteral("Produtos"));
        auto *layout = new QVBoxLayout(clientArea());
        Grade = new ui::DBGrid(clientArea());
        Grade->setObjectName(QStringLiteral("Grade"));
        layout->addWidget(Grade);
        Grade->setQuery(&MainTable);
        // Grid is what the print command lists; with it set to null, printing does nothing.
        Grid = Grade;
        ui::on(Grade, &ui::DBGrid::titleClicked, this, [this](int coluna) { CliqueTituloCxGrid(Grade, coluna); });
        // One string per SQL line, because the tests compare the statement line by line and expect
        // a sort to change just the last one.
        MainTable.setSql(QStringList{QStringLiteral("SELECT /*PRG# 8010*/ codigo, nome, ativo, validade"),
                                     QStringLiteral("FROM norva.tst_produto"), QStringLiteral("WHERE codigo > :minimo"),
                                     W, OB, QStringLiteral("ORDER BY codigo")});
        // The codes in the fixture start at 1, so 0 lets all rows through. A test that needs an
        // empty list raises this before the form is shown.
        MainTable.paramByName(QStringLiteral("minimo")).setAsInteger(0);
        // The row is found by :OLD_CODIGO and codigo is not in the SET list, so an update never
        // writes a changed code.
        UPD_MainTable.modifySql = QStringList{
            QStringLiteral("UPDATE norva.tst_produto SET nome = :NOME, ativo = :ATIVO, validade = :VALIDADE"),
            QStringLiteral("WHERE codigo = :OLD_CODIGO")};
        UPD_MainTable.insertSql = QStringList{QStringLiteral(
            "INSERT INTO norva.tst_produto (codigo, nome, ativo, validade) VALUES (:CODIGO, :NOME, :ATIVO, :VALIDADE)")};
        UPD_MainTable.deleteSql = QStringList{QStringLiteral("DELETE FROM norva.tst_produto WHERE codigo = :OLD_CODIGO")};
    }
    ui::DBGrid *Grade;

    // Reads the names from the grid's rows and not from the query, so a test compares what the
    // user sees. Column 1 is nome, the second field of the SELECT.
    QStringList nomes()
    {
        QStringList n;
        Grade->forEachRow([&](int row) { n << Grade->gridModel()->cellText(row, 1); });
        return n;
    }
};

// The detail of one product: edit boxes, a check box, a date and a grid of its own.
class Detalhe : public TF_DetailGrid5
{
public:
    // Binds the edit controls to the caller's query without copying it. The query must therefore
    // outlive the form, which is why the tests create the list first.
    explicit Detalhe(db::Query &lista)
    {
        setObjectName(QStringLiteral("F_Detalhe"));
        DS = new ui::DataSource(&lista, this);
        auto *layout = new QVBoxLayout(clientArea());
        EditCodigo = new ui::DBEdit(clientArea());
        EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
        EditNome = new ui::DBEdit(clientArea());
        EditNome->setObjectName(QStringLiteral("EditNome"));
        CheckAtivo = new ui::DBCheckBox(clientArea());
        CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
        CheckAtivo->setText(QStringLiteral("Ativo"));
        // These are the values stored in the one-character column ativo, so a click on the box
        // turns 'N' into 'S' in the record.
        CheckAtivo->valueChecked = QStringLiteral("S");
        CheckAtivo->valueUnchecked = QStringLiteral("N");
        DataValidade = new ui::DBDateEdit(clientArea());
        DataValidade->setObjectName(QStringLiteral("DataValidade"));
        GradeHistorico = new ui::DBGrid(clientArea());
        GradeHistorico->setObjectName(QStringLiteral("GradeHistorico"));
        // The layout follows this order, with the code on top. The history grid gets no query; it
        // is there for the check that a form without update right makes its grids read-only.
        for (QWidget *w : std::initializer_list<QWidget *>{EditCodigo, EditNome, CheckAtivo, DataValidade, GradeHistorico})
            layout->addWidget(w);
        EditCodigo->setDataSource(DS);
        EditCodigo->setDataField(QStringLiteral("CODIGO"));
        EditNome->setDataSource(DS);
        EditNome->setDataField(QStringLiteral("NOME"));
        CheckAtivo->setDataSource(DS);
        CheckAtivo->setDataField(QStringLiteral("ATIVO"));
        DataValidade->setDataSource(DS);
        DataValidade->setDataField(QStringLiteral("VALIDADE"));
        // The name takes the first focus although the code stands above it. The tests rely on this
        // when they open a record and again after a save that starts a new one.
        FirstTabField = EditNome;
    }
    ui::DataSource *DS;
    ui::DBEdit *EditCodigo, *EditNome;
    ui::DBCheckBox *CheckAtivo;
    ui::DBDateEdit *DataValidade;
    ui::DBGrid *GradeHistorico;
};

// Gives each test a fresh database with three products and one sale, plus the data module the
// forms work through.
class ListaDetalheTest : public ::testing::Test
{
protected:
    // The order matters: the test server becomes the system server and gets its tables before the
    // data module is created.
    ListaDetalheTest()
    {
        server.useAsSystemServer();
        // The rows are chosen for the failures the tests need. The CHECK refuses the name
        // 'PROIBIDO', which makes a save fail on the server, and sale 1 refers to product 3, which
        // makes its deletion fail. Product 2 has no sale and can be deleted.
        server.execSuper(QStringLiteral(
            "CREATE TABLE norva.tst_produto (codigo integer PRIMARY KEY, nome varchar(40) NOT NULL"
            " CHECK (nome <> 'PROIBIDO'), ativo varchar(1), validade timestamp(0));"
            "CREATE TABLE norva.tst_venda (id integer PRIMARY KEY, codigo integer REFERENCES norva.tst_produto);"
            "GRANT SELECT, INSERT, UPDATE, DELETE ON norva.tst_produto, norva.tst_venda TO norva_user;"
            "INSERT INTO norva.tst_produto VALUES (1, 'Carré', 'S', '2024-03-01'), (2, 'Alcatra', 'N', NULL),"
            " (3, 'Bisteca O''Neil', 'S', NULL);"
            "INSERT INTO norva.tst_venda VALUES (1, 3);"));
        module = std::make_unique<TDataModule_Library>();
    }
    // The print handler is static and outlives a test. One test replaces it with a lambda that
    // holds references to its own locals, so the normal listing is put back here even when an
    // assertion ended the test early.
    ~ListaDetalheTest() override
    {
        TF_EntryGrid5::ImprimeListagem = TF_EntryGrid5::Listagem5;
    }

    // Replaces all rights rows with a single one for the application user. A 1 denies the
    // operation: direitos(0, 1, 0) takes away the update right alone. Call it before creating a
    // list that should obey it.
    void direitos(int noInsert, int noUpdate, int noDelete)
    {
        // The configured name may carry the double quotes of an SQL identifier, but here it goes
        // into a text literal, where they would become part of the value.
        QString usuario = testsupport::ClusterSettings::get().appUser;
        usuario.remove(u'"');
        server.execSuper(QStringLiteral("DELETE FROM norva.usuario_direito; INSERT INTO norva.usuario_direito "
                                        "(usuario, no_insert, no_update, no_delete) VALUES ('%1', %2, %3, %4)")
                             .arg(usuario).arg(noInsert).arg(noUpdate).arg(noDelete));
    }
    // Asks the server through the test database and not through the forms' query, so a check does
    // not depend on what the query holds in memory.
    QString noServidor(const QString &sql) const { return server.scalarSuper(sql); }

    // Showing the form is what opens MainTable. The checks are EXPECT because the ASSERT macros
    // need a function that returns void.
    std::unique_ptr<Lista> mostraLista()
    {
        auto lista = std::make_unique<Lista>();
        EXPECT_TRUE(frameworktest::showActive(lista.get()));
        EXPECT_TRUE(lista->MainTable.active());
        return lista;
    }

    // Clicks the header's viewport, which is the widget that receives the mouse in a Qt header.
    // The point is the middle of the section, away from the edges used for resizing, and three
    // quarters down: a section at 100, 60 wide, in a header 20 high is clicked at (130, 15).
    void clicaTitulo(ui::DBGrid *grade, int coluna)
    {
        QHeaderView *h = grade->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() * 3 / 4));
    }

    // Members are destroyed in reverse order, so the data module goes before the server it works
    // with. Keep this order.
    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// Follows the sort through three title clicks, checking the SQL text as well as the row order, so
// that a clause that is written but not applied would show.
TEST_F(ListaDetalheTest, TitleClicksSortByTheColumnAndToggleTheDirection)
{
    auto lista = mostraLista();
    EXPECT_EQ(lista->nomes(), (QStringList{"Carré", "Alcatra", "Bisteca O'Neil"}));

    clicaTitulo(lista->Grade, 1);
    // The part of the statement that a sort must leave alone, up to and including the ORDER BY
    // marker.
    const QStringList fixas{QStringLiteral("SELECT /*PRG# 8010*/ codigo, nome, ativo, validade"),
                            QStringLiteral("FROM norva.tst_produto"), QStringLiteral("WHERE codigo > :minimo"), W, OB};
    EXPECT_EQ(lista->MainTable.sql(), fixas + QStringList{QStringLiteral("ORDER BY \"nome\" ASC")});
    EXPECT_EQ(lista->nomes(), (QStringList{"Alcatra", "Bisteca O'Neil", "Carré"}));

    clicaTitulo(lista->Grade, 1);
    EXPECT_EQ(lista->MainTable.sql(), fixas + QStringList{QStringLiteral("ORDER BY \"nome\" DESC")});
    EXPECT_EQ(lista->nomes(), (QStringList{"Carré", "Bisteca O'Neil", "Alcatra"}));

    // Another column starts ascending again.
    clicaTitulo(lista->Grade, 0);
    EXPECT_EQ(lista->MainTable.sql().last(), QStringLiteral("ORDER BY \"codigo\" ASC"));
    // The statement has been changed three times by now; the parameter must still have its value,
    // or the reopened query would filter differently.
    EXPECT_EQ(lista->MainTable.paramByName(QStringLiteral("minimo")).value().toInt(), 0);

    // The plain title click of the list form.
    lista->CliqueTitulo(*lista->Grade, 1);
    // Unlike the grid's own title click, this one writes no direction.
    EXPECT_EQ(lista->MainTable.sql(), fixas + QStringList{QStringLiteral("ORDER BY \"nome\"")});
}

// Each case writes the rights, creates a new list and compares its flags, buttons and menu
// actions. An empty list also turns off the commands that need a row, such as change and print.
TEST_F(ListaDetalheTest, RightsFromTheServerEnableTheButtons)
{
    const struct
    {
        const char *nome;
        int noInsert, noDelete;
        bool vazia;
        bool novo, altera, exclui, imprime;
    } casos[] = {
        {"all rights", 0, 0, false, true, true, true, true},
        {"no insert", 1, 0, false, false, true, true, true},
        // Without delete right a full list leaves the button as it was (enabled when the form is made).
        {"no delete, rows", 0, 1, false, true, true, true, true},
        {"no delete, empty", 0, 1, true, true, false, false, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        direitos(c.noInsert, 0, c.noDelete);
        Lista lista;
        // Must come before the form is shown, since showing it opens the table. No product has a
        // code above 100, so the list is empty.
        if (c.vazia)
            lista.MainTable.paramByName(QStringLiteral("minimo")).setAsInteger(100);
        ASSERT_TRUE(frameworktest::showActive(&lista));
        EXPECT_EQ(lista.NO_Insert, c.noInsert == 1);
        EXPECT_EQ(lista.NO_Delete, c.noDelete == 1);
        EXPECT_EQ(lista.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(lista.B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(lista.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(lista.B_Print->isEnabled(), c.imprime);
        EXPECT_EQ(lista.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(lista.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(lista.Imprime1->isEnabled(), c.imprime);
    }
}

// Covers the three outcomes of printing: a message when no handler is set, a call with the grid
// and title when one is, and nothing when the form has no grid.
TEST_F(ListaDetalheTest, PrintGoesToTheListingOfTheFirstGrid)
{
    auto lista = mostraLista();
    TF_EntryGrid5::ImprimeListagem = nullptr;
    {
        DialogScript script;
        script.message(QStringLiteral("A impressão da listagem não está disponível"));
        QTest::keyClick(lista->Grade, Qt::Key_P, Qt::ControlModifier);
    }
    QString titulo;
    ui::DBGrid *impressa = nullptr;
    TF_EntryGrid5::ImprimeListagem = [&](TF_EntryGrid5 &, ui::DBGrid &grade, const QString &t) {
        titulo = t;
        impressa = &grade;
    };
    QTest::mouseClick(lista->B_Print, Qt::LeftButton);
    EXPECT_EQ(impressa, lista->Grade);
    // The title is "Listagem " followed by the window title of the form, here "Produtos".
    EXPECT_EQ(titulo, QStringLiteral("Listagem Produtos"));

    // With no grid designated, printing does nothing.
    impressa = nullptr;
    lista->Grid = nullptr;
    QTest::mouseClick(lista->B_Print, Qt::LeftButton);
    EXPECT_EQ(impressa, nullptr);
}

// The detail shown modally through the script; `passos` drives it on the screen.
void mostraDetalhe(DialogScript &script, Detalhe &detalhe, const std::function<void()> &passos)
{
    // The steps are captured by value because they run later, when the form is shown modally. The
    // form is captured by reference and must still exist then. Its own modalResult, as the steps
    // left it, is handed back as the dialog's result.
    script.modal(QStringLiteral("F_Detalhe"), [&detalhe, passos](QDialog *d) {
        EXPECT_TRUE(frameworktest::showActive(d));
        passos();
        return detalhe.modalResult();
    });
}

// Replaces the content of an edit as a user would: the click gives it the focus and the selection
// makes the first key overwrite the old text. With an empty text nothing is typed and the old
// content stays selected.
void digita(QWidget *edit, const QString &texto)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->selectAll();
    QTest::keyClicks(edit, texto);
}

TEST_F(ListaDetalheTest, SaveWritesTheRecordInOneTransaction)
{
    auto lista = mostraLista();
    lista->MainTable.locate(QStringLiteral("CODIGO"), core::Variant(2));
    Detalhe detalhe(lista->MainTable);
    bool comitando = false;
    // The hook must run while the transaction is still open, so that work done in it belongs to
    // the same commit. Its argument is false for a save.
    detalhe.OnCommit = [&](bool excluindo) {
        EXPECT_FALSE(excluindo);
        comitando = module->Database1.inTransaction();
    };
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        EXPECT_EQ(QApplication::focusWidget(), detalhe.EditNome);
        digita(detalhe.EditNome, QStringLiteral("Alcatra Maturada"));
        // A check box reacts over its indicator and text, and the layout may stretch it far beyond
        // them, so the click goes near the left edge instead of the centre.
        QTest::mouseClick(detalhe.CheckAtivo, Qt::LeftButton, {}, QPoint(8, detalhe.CheckAtivo->height() / 2));
        // The shortcut saves and also closes the form, so these steps need no exit click.
        QTest::keyClick(detalhe.EditNome, Qt::Key_S, Qt::ControlModifier);
    });
    detalhe.AlteraRegistro(lista->MainTable);
    EXPECT_TRUE(comitando);
    EXPECT_FALSE(detalhe.isVisible());
    EXPECT_FALSE(module->Database1.inTransaction());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT nome || '/' || ativo FROM norva.tst_produto WHERE codigo = 2")),
              QStringLiteral("Alcatra Maturada/S"));
    EXPECT_FALSE(lista->MainTable.updatesPending());
}

// A transaction the caller opened before saving is the save's own: a save commits it with what the
// caller wrote in it, a failed save rolls it all back and keeps the user's values in the edit.
TEST_F(ListaDetalheTest, SaveInsideTheCallersTransactionCommitsOrRollsItBack)
{
    const struct
    {
        const char *nome;
        const char *digitado;
        bool salvo;
    } casos[] = {
        {"saved", "Maminha", true},
        {"refused by the server", "PROIBIDO", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the data back for each case. The first one commits sale 2 and the new name, and
        // without this the second would fail on the duplicate sale id and not on the refused name.
        server.execSuper(QStringLiteral("DELETE FROM norva.tst_venda WHERE id = 2; UPDATE norva.tst_produto SET nome = 'Carré' WHERE codigo = 1"));
        auto lista = mostraLista();
        ASSERT_TRUE(lista->MainTable.locate(QStringLiteral("CODIGO"), core::Variant(1)));
        Detalhe detalhe(lista->MainTable);
        db::Database &base = module->Database1;
        DialogScript script;
        mostraDetalhe(script, detalhe, [&] {
            digita(detalhe.EditNome, QString::fromLatin1(c.digitado));
            // Grava is called directly below, without a button or shortcut, so the exit handling
            // is called by hand before it.
            detalhe.ExecutaOnExit();
            base.startTransaction();
            db::Query venda(QStringLiteral("Data_Base"));
            // The caller's own write inside the transaction. Its fate shows what the save did: the
            // sale exists after a commit and is gone after a rollback.
            venda.setSql(QStringLiteral("INSERT INTO norva.tst_venda (id, codigo) VALUES (2, 1)"));
            venda.execSql();
            bool falhou = false;
            // The exception is caught here so that the state it leaves behind can be checked while
            // the form is still open.
            try {
                detalhe.Grava();
            } catch (const core::Exception &) {
                falhou = true;
            }
            EXPECT_EQ(falhou, !c.salvo);
            EXPECT_FALSE(base.inTransaction());
            // Reached only when the check above has failed; it keeps an open transaction from
            // disturbing the rest of the test.
            if (base.inTransaction())
                base.rollback();
            EXPECT_EQ(lista->MainTable.state(), c.salvo ? db::DataSetState::Browse : db::DataSetState::Edit);
            EXPECT_EQ(detalhe.EditNome->text(), QString::fromLatin1(c.digitado));
            // A refused save leaves the record in edit, so closing asks about the change. After a
            // good save nothing is pending and no question is expected.
            if (!c.salvo)
                script.message(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);
        });
        detalhe.AlteraRegistro(lista->MainTable);
        EXPECT_EQ(script.pending(), 0);
        // Reads the name and the number of sales with id 2 in one value: "Maminha/1" when both
        // were committed, "Carré/0" when both were rolled back.
        EXPECT_EQ(noServidor(QStringLiteral("SELECT nome || '/' || (SELECT count(*) FROM norva.tst_venda WHERE id = 2)"
                                            "  FROM norva.tst_produto WHERE codigo = 1"))
                      .toStdString(),
                  c.salvo ? "Maminha/1" : "Carré/0");
        EXPECT_FALSE(lista->MainTable.updatesPending());
    }
}

// The new-record button saves the current record before it starts the next. Leaving that untouched
// second record raises no question and returns the query to browse.
TEST_F(ListaDetalheTest, NewRecordsAreInsertedAndTheFormStaysForTheNext)
{
    auto lista = mostraLista();
    Detalhe detalhe(lista->MainTable);
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        digita(detalhe.EditCodigo, QStringLiteral("7"));
        digita(detalhe.EditNome, QStringLiteral("Cupim"));
        QTest::mouseClick(detalhe.B_Novo, Qt::LeftButton);
        // Saved, and a new empty record with the focus back on the first field.
        EXPECT_TRUE(detalhe.isVisible());
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), detalhe.EditNome);
        EXPECT_TRUE(detalhe.EditNome->text().isEmpty());
        QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);
    });
    detalhe.NovoRegistro(lista->MainTable);
    EXPECT_EQ(noServidor(QStringLiteral("SELECT nome FROM norva.tst_produto WHERE codigo = 7")), QStringLiteral("Cupim"));
    EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Browse);
}

// A save refused by the server must leave no open transaction and no lost input: the form stays
// open in edit with the typed text. The old value returns when the user gives up the change.
TEST_F(ListaDetalheTest, AFailedSaveRollsBackAndKeepsTheUsersValues)
{
    auto lista = mostraLista();
    lista->MainTable.locate(QStringLiteral("CODIGO"), core::Variant(1));
    Detalhe detalhe(lista->MainTable);
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        digita(detalhe.EditNome, QStringLiteral("PROIBIDO"));
        // The table name is enough to recognise the message, since the server names the table in
        // its constraint error.
        script.message(QStringLiteral("tst_produto"));
        QTest::mouseClick(detalhe.B_Grava, Qt::LeftButton);
        EXPECT_TRUE(detalhe.isVisible());
        EXPECT_FALSE(module->Database1.inTransaction());
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Edit);
        EXPECT_EQ(detalhe.EditNome->text(), QStringLiteral("PROIBIDO"));
        // Closing asks; No drops the change.
        script.message(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        QTest::keyClick(detalhe.EditNome, Qt::Key_Escape);
    });
    detalhe.AlteraRegistro(lista->MainTable);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(noServidor(QStringLiteral("SELECT nome FROM norva.tst_produto WHERE codigo = 1")), QStringLiteral("Carré"));
    // The list's record must be back at the old value too, not just the row on the server.
    EXPECT_EQ(lista->MainTable.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Carré"));
    EXPECT_FALSE(lista->MainTable.updatesPending());
}

TEST_F(ListaDetalheTest, ClosingAfterAnEditAsksAndCancelKeepsTheFormOpen)
{
    auto lista = mostraLista();
    // No locate is needed: the list is ordered by codigo, so it opens on product 1, the one
    // checked on the server at the end.
    Detalhe detalhe(lista->MainTable);
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        digita(detalhe.EditNome, QStringLiteral("Fraldinha"));
        script.message(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrCancel);
        QTest::keyClick(detalhe.EditNome, Qt::Key_Escape);
        EXPECT_TRUE(detalhe.isVisible());
        EXPECT_EQ(detalhe.EditNome->text(), QStringLiteral("Fraldinha"));
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Edit);
        script.message(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrYes);
        QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);
    });
    detalhe.AlteraRegistro(lista->MainTable);
    EXPECT_FALSE(detalhe.isVisible());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT nome FROM norva.tst_produto WHERE codigo = 1")), QStringLiteral("Fraldinha"));
}

// A validation that throws on leaving the field must stop the save before anything is written,
// show its message and leave the focus where the user has to correct.
TEST_F(ListaDetalheTest, AFailingExitValidationStopsTheSaveAndKeepsTheFocus)
{
    auto lista = mostraLista();
    Detalhe detalhe(lista->MainTable);
    int validacoes = 0;
    detalhe.EditNome->onExit = [&](QObject *) {
        ++validacoes;
        if (detalhe.EditNome->text().trimmed().isEmpty())
            throw core::Exception(QStringLiteral("Informe o nome"));
    };
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        digita(detalhe.EditNome, QString());
        // Clearing by code does not count as typing in a QLineEdit, so a letter is typed and
        // erased afterwards to make it an edit by the user.
        detalhe.EditNome->clear();
        QTest::keyClick(detalhe.EditNome, Qt::Key_A);
        QTest::keyClick(detalhe.EditNome, Qt::Key_Backspace);
        script.message(QStringLiteral("Informe o nome"));
        QTest::mouseClick(detalhe.B_Grava, Qt::LeftButton);
        // One attempt to save runs the validation once, so the user does not get the same message
        // twice.
        EXPECT_EQ(validacoes, 1);
        EXPECT_TRUE(detalhe.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), detalhe.EditNome);
        // Closing runs the validation too: a valid name lets the question come.
        QTest::keyClicks(detalhe.EditNome, QStringLiteral("Picanha"));
        script.message(QStringLiteral("Dados alterados"), ui::mrNo);
        QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);
    });
    detalhe.AlteraRegistro(lista->MainTable);
    EXPECT_EQ(noServidor(QStringLiteral("SELECT nome FROM norva.tst_produto WHERE codigo = 1")), QStringLiteral("Carré"));
}

// Runs four deletions on one list, so an earlier case affects the later ones: product 2 is gone
// after the first, and the others must find the remaining two rows untouched.
TEST_F(ListaDetalheTest, DeletingAsksAndAFailedDeleteLeavesTheRow)
{
    const struct
    {
        const char *nome;
        int codigo;
        // The user's answer when the question is asked; without a question it is passed straight
        // to ExcluiRegistro, and anything but yes deletes nothing.
        int resposta;
        bool pergunta;
        bool excluido;
        QString erro;
    } casos[] = {
        {"confirmed", 2, ui::mrYes, true, true, {}},
        {"refused", 1, ui::mrNo, true, false, {}},
        {"no question, not yes", 1, ui::mrNo, false, false, {}},
        {"still referenced", 3, ui::mrYes, true, false, QStringLiteral("tst_venda")},
    };
    auto lista = mostraLista();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(lista->MainTable.locate(QStringLiteral("CODIGO"), core::Variant(c.codigo)));
        const int linhas = lista->MainTable.recordCount();
        Detalhe detalhe(lista->MainTable);
        DialogScript script;
        if (c.pergunta)
            script.message(QStringLiteral("Deseja excluir registro?"), c.resposta);
        if (!c.erro.isEmpty())
            script.message(c.erro);
        // The refused deletion of product 3 is expected to end as a message naming tst_venda, so
        // the call runs inside the guard and not bare in the test.
        ui::guard(&detalhe, [&] { detalhe.ExcluiRegistro(lista->MainTable, c.pergunta, c.pergunta ? 0 : c.resposta); });
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(module->Database1.inTransaction());
        const QString noBanco = noServidor(QStringLiteral("SELECT count(*) FROM norva.tst_produto WHERE codigo = %1").arg(c.codigo));
        EXPECT_EQ(noBanco, c.excluido ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(lista->MainTable.recordCount(), c.excluido ? linhas - 1 : linhas);
        // Looks for the row in the list as well: a deleted one must not be found, while one whose
        // deletion was refused by the user or the server must still be there.
        EXPECT_EQ(lista->MainTable.locate(QStringLiteral("CODIGO"), core::Variant(c.codigo)), !c.excluido);
        EXPECT_FALSE(lista->MainTable.updatesPending());
    }
}

// Without the update right the form opens with everything but its exit disabled, and typing
// changes nothing. The same form object is then used for a new record, which must undo all of
// that.
TEST_F(ListaDetalheTest, WithoutUpdateRightOnlyExitIsUsableUntilANewRecord)
{
    direitos(0, 1, 0);
    auto lista = mostraLista();
    Detalhe detalhe(lista->MainTable);
    {
        DialogScript script;
        mostraDetalhe(script, detalhe, [&] {
            for (TToolButton *b : detalhe.findChildren<TToolButton *>())
                EXPECT_EQ(b->isEnabled(), b == detalhe.B_Sair) << b->objectName().toStdString();
            for (QAction *a : detalhe.findChildren<QAction *>()) {
                // Separators are actions too, but their enabled state means nothing to the user.
                if (!a->isSeparator()) {
                    EXPECT_EQ(a->isEnabled(), a == detalhe.Sair1) << a->objectName().toStdString();
                }
            }
            EXPECT_TRUE(detalhe.GradeHistorico->readOnly());
            QTest::keyClick(detalhe.EditNome, Qt::Key_S, Qt::ControlModifier);  // Grava1 is off
            digita(detalhe.EditNome, QStringLiteral("Nada"));
            QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);  // closing asks nothing
        });
        detalhe.AlteraRegistro(lista->MainTable);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(noServidor(QStringLiteral("SELECT nome FROM norva.tst_produto WHERE codigo = 1")), QStringLiteral("Carré"));
    // The form remembers the controls it has disabled, more than one here. The count is back at 0
    // once the new record has restored them.
    EXPECT_GT(detalhe.SavedObjectsCount, 1);

    // A new record on the same form gives the controls back.
    direitos(0, 0, 0);
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        EXPECT_TRUE(detalhe.B_Grava->isEnabled());
        EXPECT_TRUE(detalhe.Grava1->isEnabled());
        EXPECT_FALSE(detalhe.GradeHistorico->readOnly());
        EXPECT_EQ(QApplication::focusWidget(), detalhe.EditNome);
        QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);
    });
    detalhe.NovoRegistro(lista->MainTable);
    EXPECT_EQ(detalhe.SavedObjectsCount, 0);
}

TEST_F(ListaDetalheTest, ViewingDisablesSavingAndGivesTheStatesBack)
{
    auto lista = mostraLista();
    Detalhe detalhe(lista->MainTable);
    // Disabled beforehand to tell restoring from enabling: after viewing, this button must still
    // be off while the save button and Novo1 are on again.
    detalhe.B_Novo->setEnabled(false);
    DialogScript script;
    mostraDetalhe(script, detalhe, [&] {
        EXPECT_FALSE(detalhe.B_Grava->isEnabled());
        EXPECT_FALSE(detalhe.Novo1->isEnabled());
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Browse);
        QTest::mouseClick(detalhe.B_Sair, Qt::LeftButton);
    });
    detalhe.ConsultaRegistro(lista->MainTable);
    EXPECT_TRUE(detalhe.B_Grava->isEnabled());
    EXPECT_FALSE(detalhe.B_Novo->isEnabled());
    EXPECT_TRUE(detalhe.Novo1->isEnabled());
}

} // namespace

namespace {

// Binds a lookup box, a date edit and a banded grid to one query and checks that a change made
// through one of them, or in the field itself, reaches the others.
TEST_F(ListaDetalheTest, DataAwareControlsShowAndWriteTheirFields)
{
    db::Query venda;
    venda.setSql(QStringLiteral("SELECT v.id, v.codigo, p.validade FROM norva.tst_venda v JOIN norva.tst_produto p ON p.codigo = v.codigo"));
    // Changes stay in memory, so the joined query can be edited without any statement to write it
    // back.
    venda.cachedUpdates = true;
    db::Query produtos;
    produtos.setSql(QStringLiteral("SELECT codigo, nome FROM norva.tst_produto ORDER BY nome"));
    produtos.open();
    venda.open();

    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    ui::DataSource dsVenda(&venda), dsProdutos(&produtos);
    auto *combo = new ui::DBLookupComboBox(&janela);
    combo->keyField = QStringLiteral("CODIGO");
    combo->listField = QStringLiteral("NOME");
    combo->setListSource(&dsProdutos);
    combo->setDataSource(&dsVenda);
    combo->setDataField(QStringLiteral("CODIGO"));
    auto *data = new ui::DBDateEdit(&janela);
    data->setDataSource(&dsVenda);
    data->setDataField(QStringLiteral("VALIDADE"));
    auto *grade = new ui::DBGrid(&janela);
    grade->setColumns({{QStringLiteral("ColId"), QStringLiteral("ID"), QStringLiteral("Venda"), true, false, false, {}, 0, 0, {}, true},
                       {QStringLiteral("ColCodigo"), QStringLiteral("CODIGO"), QStringLiteral("Produto"), true, false, false, {}, 0, 1, {}, true}});
    grade->setQuery(&venda);
    // Measured before the bands are set, so the later comparison shows that they add height to the
    // header.
    const int semBandas = grade->horizontalHeader()->sizeHint().height();
    grade->setBands({{QStringLiteral("Venda")}, {QStringLiteral("Produto vendido")}});
    for (QWidget *w : std::initializer_list<QWidget *>{combo, data, grade})
        layout->addWidget(w);
    ASSERT_TRUE(frameworktest::showActive(&janela));

    // Sale 1 refers to product 3, so the box shows that product's name in place of its code. The
    // product has no validity date, so the date edit is empty.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Bisteca O'Neil"));
    EXPECT_TRUE(data->isNullValue());
    EXPECT_GT(grade->horizontalHeader()->sizeHint().height(), semBandas);
    EXPECT_EQ(grade->bandCaptionOf(1), QStringLiteral("Produto vendido"));

    combo->setFocus();
    // The box lists the names in order: Alcatra, Bisteca O'Neil, Carré. One step up from the
    // second is Alcatra, whose code 2 goes into the field and shows in the grid at once.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(venda.state(), db::DataSetState::Edit);
    EXPECT_EQ(venda.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
    EXPECT_EQ(grade->gridModel()->cellText(0, 1), QStringLiteral("2"));

    venda.fieldByName(QStringLiteral("VALIDADE")).setAsDateTime(core::TDateTime::fromDate(QDate(2024, 3, 1)));
    EXPECT_EQ(data->text(), QStringLiteral("01/03/2024"));
    data->setFocus();
    QTest::keyClick(data, Qt::Key_Up);  // the day, where the cursor starts
    // Takes the focus away from the date edit before the field is read, as a user moving on would.
    combo->setFocus();
    EXPECT_EQ(venda.fieldByName(QStringLiteral("VALIDADE")).asDateTime().date(), QDate(2024, 3, 2));

    // The data sources are destroyed before the window, because they were declared after it.
    // Detaching the queries while everything still exists keeps the controls from reaching them
    // during the teardown.
    dsVenda.setDataSet(nullptr);
    dsProdutos.setDataSet(nullptr);
    grade->setQuery(nullptr);
}

} // namespace
