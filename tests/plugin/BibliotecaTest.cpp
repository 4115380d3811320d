#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "plugin/Biblioteca.h"
#include "plugin/Exportacoes.h"
#include "ph/U_DigitacaoPH.h"
#include "session/U_Datamodule_Library.h"
#include "framework/U_Erro.h"
#include "framework/U_MensagemPadrao.h"
#include "labels/ExecucaoEtiquetas.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "platform/core/Exception.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/ui/Application.h"
#include "platform/print/Report.h"
#include "platform/ui/Language.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utime.h>
#include <memory>

using testsupport::DialogScript;

namespace {

// The library loaded and synchronised with a host's session on a database of its own.
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto &cluster = testsupport::ClusterSettings::get();
        exec(QStringLiteral("SELECT compat.set_role_identified('NORVA_USER', '%1')").arg(cluster.rolePassword));
        CriaObjetosGlobais();
    }
    void TearDown() override
    {
        core::setWorkstationClock(nullptr);
        LiberaObjetosGlobais();
    }

    void exec(const QString &sql)
    {
        PGresult *r = PQexec(host.get(), sql.toUtf8().constData());
        const auto status = PQresultStatus(r);
        const QString error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << error.toStdString();
    }

    void writeSession(const QString &values)
    {
        exec(QStringLiteral("INSERT INTO norva.norva_session (name, c_value, n_value) VALUES ") + values);
    }

    // Takes the server away from the host (its session ended, no new one taken) or gives it back. From
    // another database: the current one cannot refuse connections.
    void setServerReachable(bool reachable)
    {
        if (!admin)
            admin.reset(PQconnectdb(server.superConninfo()
                                        .replace(u'\'' + server.name() + u'\'', QStringLiteral("'postgres'"))
                                        .toUtf8()
                                        .constData()));
        auto run = [&](const QString &sql) { PQclear(PQexec(admin.get(), sql.toUtf8().constData())); };
        run(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(server.name(), reachable ? "true" : "false"));
        if (!reachable)
            run(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(host.get())));
    }

    // What the error dialog shows while `call` runs; the dialog must come, once.
    static QString errorShownBy(const std::function<void()> &call)
    {
        QString shown;
        DialogScript script;
        script.modal(QStringLiteral("F_Erro"), [&](QDialog *) {
            shown = F_Erro->Memo1->toPlainText();
            return ui::mrOk;
        });
        call();
        return shown;
    }

    testsupport::TestDatabase server;
    std::unique_ptr<PGconn, testsupport::PgConnCloser> host{server.connectAsApp()};
    std::unique_ptr<PGconn, testsupport::PgConnCloser> admin;
};

TEST_F(LibraryTest, LoadCreatesTheGlobalObjectsAndLibExitEmptiesThem)
{
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    // The four search dialogs, reused by every screen, made without touching the database.
    const QList<QPointer<QObject>> pesquisas{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                             F_PesquisaGlobal5Report};
    for (const auto &p : pesquisas)
        ASSERT_FALSE(p.isNull());
    EXPECT_EQ(F_PesquisaGlobal5->objectName(), QStringLiteral("F_PesquisaGlobal5"));
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), &DataModule_Library->Database1);
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    db::statementText(QStringLiteral("SELECT NVL(1, 0) FROM dual"));
    ASSERT_GT(db::statementCacheSize(), 0);
    LiberaObjetosGlobais();
    EXPECT_EQ(db::statementCacheSize(), 0) << "LibExit frees the statement cache";
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
    for (const auto &p : pesquisas)
        EXPECT_TRUE(p.isNull()) << "LibExit frees the search dialogs";
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    // An error of a screen left open reaches no freed dialog: it is shown plainly.
    DialogScript script;
    script.message(QStringLiteral("depois do fim"));
    ui::guard(nullptr, [] { throw core::Exception(QStringLiteral("depois do fim")); });
}

TEST_F(LibraryTest, DBSyncAdoptsTheSessionParametersAndTheLanguage)
{
    writeSession(QStringLiteral("('*BDE*LANGUAGE', '3', 2), ('*BDE*DEFAULT COMPANY', '7', 1), ('ESTACAO', 'X', 0)"));
    SincronizaBanco(host.get());
    db::Database &database = DataModule_Library->Database1;
    EXPECT_EQ(database.handle(), host.get());
    EXPECT_FALSE(database.ownsHandle());
    EXPECT_EQ(database.params, (QStringList{"DEFAULT COMPANY=7", "LANGUAGE=3"}));
    EXPECT_EQ(ui::LanguageDispatcher::instance().language(), 3);
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT string_agg(name, ',') FROM norva.norva_session")),
              QStringLiteral("ESTACAO"));

    // A second call finds no rows: no parameters, and the language falls back to Portuguese.
    SincronizaBanco(host.get());
    EXPECT_TRUE(database.params.isEmpty());
    EXPECT_EQ(ui::LanguageDispatcher::instance().language(), 1);
}

TEST_F(LibraryTest, LanguageParameter)
{
    struct Case
    {
        const char *row;  // nullptr: no LANGUAGE row
        int expected;
    } cases[] = {{"('*BDE*LANGUAGE', '2', 1)", 2}, {"('*BDE*LANGUAGE', '3', 1)", 3}, {"('*BDE*LANGUAGE', '', 1)", 1},
                 {"('*BDE*LANGUAGE', 'abc', 1)", 1}, {nullptr, 1}};
    for (const auto &c : cases) {
        ui::LanguageDispatcher::instance().setLanguage(2);
        if (c.row)
            writeSession(QString::fromLatin1(c.row));
        SincronizaBanco(host.get());
        EXPECT_EQ(ui::LanguageDispatcher::instance().language(), c.expected) << (c.row ? c.row : "missing");
    }
    // The forms speak the language: the error dialog's button in English, then in Portuguese again.
    writeSession(QStringLiteral("('*BDE*LANGUAGE', '3', 1)"));
    SincronizaBanco(host.get());
    EXPECT_EQ(F_Erro->SpeedButton1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(F_Erro->windowTitle(), QStringLiteral("Message"));
    ui::LanguageDispatcher::instance().setLanguage(1);
    EXPECT_EQ(F_Erro->windowTitle(), QStringLiteral("Mensagem"));
}

// The host's application outlives the library: after LibExit it translates with none of our texts.
TEST_F(LibraryTest, LibExitTakesTheTranslationsOut)
{
    const struct
    {
        const char *language;
        const char *translated;
    } cases[] = {{"2", "Mensaje"}, {"3", "Message"}};
    for (const auto &c : cases) {
        if (!F_Erro)
            CriaObjetosGlobais();
        writeSession(QStringLiteral("('*BDE*LANGUAGE', '%1', 1)").arg(QLatin1String(c.language)));
        DBSync(nullptr, host.get(), nullptr);
        ASSERT_EQ(QCoreApplication::translate("TF_Erro", "Mensagem"), QString::fromUtf8(c.translated)) << c.language;
        LibExit();
        EXPECT_EQ(QCoreApplication::translate("TF_Erro", "Mensagem"), QStringLiteral("Mensagem")) << c.language;
        EXPECT_EQ(ui::LanguageDispatcher::instance().language(), 1) << c.language;
    }
}

// The report screens speak the session's language: the print form's buttons and caption, the preview,
// the export dialog with its filter, and Qt's own file view there (the type of a folder, the dates).
TEST_F(LibraryTest, ThePrintFormThePreviewAndTheExportDialogFollowTheLanguage)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("lotes")));
    const QDateTime quando(QDate(2026, 12, 25), QTime(14, 30));
    const utimbuf tempos{quando.toSecsSinceEpoch(), quando.toSecsSinceEpoch()};
    ASSERT_EQ(utime(QFile::encodeName(pasta.filePath(QStringLiteral("lotes"))).constData(), &tempos), 0);
    const struct
    {
        int language;
        const char *caption, *visualiza, *visualizaHint, *imprime, *imprimeHint, *envia, *enviaHint, *sair, *sairHint;
        const char *preview, *previewSair, *zoom, *exportar, *filtro, *folder;
    } cases[] = {
        {1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime", "Imprimir o relatório", "&Envia",
         "Enviar E-mail", "&Sair", "Fechar a janela", "Visualização", "&Sair", "Largura da Página", "Exportar para PDF",
         "Arquivos PDF (*.pdf)", "Pasta"},
        {2, "Reporte", "&Ver", "Vea el informe en video", "&Imprime", "Imprimir el informe", "&Envia", "Enviar correo",
         "&Salir", "Cierre la ventana", "Vista previa", "&Salir", "Ancho de la Página", "Exportar a PDF",
         "Archivos PDF (*.pdf)", "Carpeta"},
        {3, "Report", "&View", "View the report on video", "&Print", "Print the report", "&Send", "Send E-mail", "E&xit",
         "Close the window", "Preview", "E&xit", "Page Width", "Export to PDF", "PDF files (*.pdf)", "Folder"},
    };
    print::Report relatorio;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ui::LanguageDispatcher::instance().setLanguage(c.language);
        TF_Print_Form5 form;
        EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
        const struct
        {
            QToolButton *button;
            const char *text, *hint;
        } buttons[] = {{form.B_Visualiza, c.visualiza, c.visualizaHint},
                       {form.B_Imprime, c.imprime, c.imprimeHint},
                       {form.B_Envia, c.envia, c.enviaHint},
                       {form.B_Sair, c.sair, c.sairHint}};
        for (const auto &b : buttons) {
            EXPECT_EQ(b.button->text().toStdString(), b.text);
            EXPECT_EQ(b.button->toolTip().toStdString(), b.hint);
        }
        TF_Preview preview;
        EXPECT_EQ(preview.windowTitle().toStdString(), c.preview);
        EXPECT_EQ(preview.B_Sair->text().toStdString(), c.previewSair);
        EXPECT_EQ(preview.AdrockComboBox1->itemText(0).toStdString(), c.zoom);

        QString title, filter, folderType, folderDate;
        DialogScript script;
        script.modal(QStringLiteral("SaveDialog1"), [&](QDialog *d) {
            auto *dialog = static_cast<QFileDialog *>(d);
            title = dialog->windowTitle();
            filter = dialog->nameFilters().value(0);
            dialog->setDirectory(pasta.path());
            dialog->show();
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!view) {
                ADD_FAILURE() << "the file dialog has no detail view";
                return int(ui::mrCancel);
            }
            QModelIndex folder;
            const bool shown = QTest::qWaitFor([&] {
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    if (view->model()->index(row, 0, root).data().toString() == QLatin1String("lotes"))
                        folder = view->model()->index(row, 0, root);
                return folder.isValid();
            });
            EXPECT_TRUE(shown) << "the file view never listed the folder";
            folderType = folder.siblingAtColumn(2).data().toString();
            folderDate = folder.siblingAtColumn(3).data().toString();
            dialog->hide();
            return int(ui::mrCancel);
        });
        form.ExportaPDF(relatorio, QStringLiteral("lotes"));
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(title.toStdString(), c.exportar);
        EXPECT_EQ(filter.toStdString(), c.filtro);
        EXPECT_EQ(folderType.toStdString(), c.folder);
        EXPECT_EQ(folderDate.toStdString(),
                  ui::LanguageDispatcher::localeOf(c.language).toString(quando, QLocale::ShortFormat).toStdString());
    }
    EXPECT_EQ(ui::LanguageDispatcher::localeOf(1).toString(quando, QLocale::ShortFormat), QStringLiteral("25/12/2026 14:30"));
    ui::LanguageDispatcher::instance().setLanguage(1);
}

// An export whose work fails throws nothing into the host, which cannot catch it: the error reaches
// the error dialog, as an event handler's does, and the host's call returns.
TEST_F(LibraryTest, AnExportWhoseWorkFailsShowsTheErrorAndReturnsToTheHost)
{
    // DBSync without the session table: the server's text; the handle it had attached stays.
    server.execSuper(QStringLiteral("ALTER TABLE norva.norva_session RENAME TO norva_session_fora"));
    QString shown = errorShownBy([&] { DBSync(nullptr, host.get(), nullptr); });
    server.execSuper(QStringLiteral("ALTER TABLE norva.norva_session_fora RENAME TO norva_session"));
    EXPECT_TRUE(shown.contains(QStringLiteral("norva_session"))) << shown.toStdString();
    EXPECT_EQ(DataModule_Library->Database1.handle(), host.get());

    // The list asked for with the server gone: the lost connection is told and the screen is freed.
    setServerReachable(false);
    shown = errorShownBy([] { Ex_F_DigitacaoPH(nullptr, true); });
    setServerReachable(true);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Não há conexão com o servidor do banco de dados."))) << shown.toStdString();
    EXPECT_TRUE(F_DigitacaoPH.isNull());
}

TEST_F(LibraryTest, MostraTelaChecksTheClocksOfAModalShowing)
{
    SincronizaBanco(host.get());
    // Inside a transaction the server's clock stands still, so the difference can be exact.
    exec(QStringLiteral("BEGIN"));
    const double servidor = [&] {
        db::Query q;
        q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        q.open();
        return q.fieldByName(QStringLiteral("Data")).asFloat();
    }();
    struct Case
    {
        double offset;
        bool shown;
    } cases[] = {{0, true}, {0.125, true}, {-0.125, true}, {0.125 + 1.0 / 86400, false}, {-0.125 - 1.0 / 86400, false},
                 {-3, false}};
    for (const auto &c : cases) {
        core::setWorkstationClock([&] { return core::TDateTime(servidor + c.offset); });
        QPointer<ui::Form> tela = new ui::Form;
        tela->setObjectName(QStringLiteral("F_Teste"));
        DialogScript script;
        if (c.shown)
            script.modal(QStringLiteral("F_Teste"), [](QDialog *) { return ui::mrOk; });
        else
            script.message(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        MostraTela(tela, true);
        EXPECT_TRUE(tela.isNull()) << "the screen is freed after a modal call, offset " << c.offset;
    }
    exec(QStringLiteral("COMMIT"));

    // Modeless: no check, and the screen stays.
    core::setWorkstationClock([&] { return core::TDateTime(servidor + 5); });
    QPointer<ui::Form> tela = new ui::Form;
    MostraTela(tela, false);
    ASSERT_FALSE(tela.isNull());
    EXPECT_TRUE(tela->isVisible());
    delete tela;
}

TEST_F(LibraryTest, ErrorsOfHandlersReachTheErrorDialogInTheServersWording)
{
    SincronizaBanco(host.get());
    // The company is the enterprise system's; the lot is one the role may write, so its duplicate reaches the server.
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz');"
                                    " INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa) VALUES (1, 1)"));
    QString shown, technical;
    DialogScript script;
    script.modal(QStringLiteral("F_Erro"), [&](QDialog *) {
        shown = F_Erro->Memo1->toPlainText();
        return ui::mrOk;
    });
    ui::guard(nullptr, [] {
        db::Query q;
        q.setSql(QStringLiteral("INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa) VALUES (1, 1)"));
        q.execSql();
    });
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Registro duplicado"))) << shown.toStdString();
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains(QStringLiteral("duplicate key value"))) << F_Erro->sMensagemTecnica.toStdString();

    // The support text: the message shown and the untranslated one.
    F_Erro->Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\n") + shown + QStringLiteral("\n\n****** Mensagem Técnica ******\n")
                  + F_Erro->sMensagemTecnica);

    // A refusal the server words itself is shown as it wrote it.
    script.modal(QStringLiteral("F_Erro"), [&](QDialog *) {
        shown = F_Erro->Memo1->toPlainText();
        return ui::mrOk;
    });
    ui::guard(nullptr, [] {
        db::Query q;
        q.setSql(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'Carcaça já Pesada, É necessário Fazer o estorno da Mesma!'; END $$"));
        q.execSql();
    });
    EXPECT_EQ(shown.toStdString(), "Carcaça já Pesada, É necessário Fazer o estorno da Mesma!");

    // A silent abort shows nothing.
    ui::guard(nullptr, [] { core::Abort(); });
}

// The translation itself finds the server gone and not taking connections: the dialog tells that,
// once, in the user's words, and keeps the error it was asked to show as the technical text.
TEST_F(LibraryTest, AnErrorInsideTheTranslationIsShownOnceAndDoesNotLoop)
{
    SincronizaBanco(host.get());
    setServerReachable(false);
    const QString shown =
        errorShownBy([] { ui::guard(nullptr, [] { throw core::Exception(QStringLiteral("falha qualquer")); }); });
    setServerReachable(true);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Não há conexão com o servidor do banco de dados."))) << shown.toStdString();
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("falha qualquer"));
}

// The host's connection, lost while the library works on it, is made again on the same handle with
// the session the library relies on: the application role and the company made current last.
TEST_F(LibraryTest, TheHostsConnectionIsMadeAgainWithRoleAndCompany)
{
    writeSession(QStringLiteral("('*BDE*DEFAULT COMPANY', '7', 1)"));
    SincronizaBanco(host.get());
    DataModule_Library->SetEmpresa(3);
    server.execSuper(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(host.get())));
    db::Query q;
    q.setSql(QStringLiteral("SELECT current_user AS papel, pkg_norva.get_empresa() AS empresa"));
    try {
        q.open();
        FAIL() << "the statement that found the connection lost went on";
    } catch (const db::EConnectionLost &e) {
        EXPECT_TRUE(e.restored());
    }
    q.open();
    EXPECT_EQ(DataModule_Library->Database1.handle(), host.get());
    EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK);
    EXPECT_EQ(q.fieldByName(QStringLiteral("PAPEL")).asString().toUpper(), QStringLiteral("NORVA_USER"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 3);
}

// A lost connection is told in the user's language with what to do, and the server's wording is not
// asked for; the technical text is libpq's.
TEST_F(LibraryTest, ALostConnectionIsToldInTheUsersLanguage)
{
    SincronizaBanco(host.get());
    const struct
    {
        int language;
        bool restored;
        const char *start;
    } cases[] = {
        {1, false, "Não há conexão com o servidor do banco de dados."},
        {1, true, "A conexão com o servidor do banco de dados caiu e foi refeita."},
        {2, false, "No hay conexión con el servidor de la base de datos."},
        {2, true, "La conexión con el servidor de la base de datos se cayó y fue rehecha."},
        {3, false, "There is no connection to the database server."},
        {3, true, "The connection to the database server was lost and has been made again."},
    };
    const QString technical = QStringLiteral("server closed the connection unexpectedly");
    for (const auto &c : cases) {
        ui::LanguageDispatcher::instance().setLanguage(c.language);
        QString shown;
        DialogScript script;
        script.modal(QStringLiteral("F_Erro"), [&](QDialog *) {
            shown = F_Erro->Memo1->toPlainText();
            return ui::mrOk;
        });
        ui::guard(nullptr, [&] { throw db::EConnectionLost(technical, c.restored); });
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.start))) << c.language << ' ' << shown.toStdString();
        EXPECT_EQ(F_Erro->sMensagemTecnica, technical);
    }
    ui::LanguageDispatcher::instance().setLanguage(1);
}

TEST_F(LibraryTest, AccountingErrorsOpenTheInconsistencyScreenInsteadOfAMessage)
{
    SincronizaBanco(host.get());
    auto pending = [&] {
        return server.scalarSuper(QStringLiteral("SELECT count(*) FROM norva_fis.inconsistencia_pendente")
                                  + QStringLiteral(" UNION ALL SELECT count(*) FROM norva_fis.inconsistencia_contabilizacao"));
    };
    {
        // Nothing recorded: nothing at all is shown.
        DialogScript script;
        ui::guard(nullptr, [] { throw core::Exception(QStringLiteral("ORA-20999: CTB_ONLINE lançamento recusado")); });
    }
    exec(QStringLiteral("SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp(0), 'C1', 'NF', '123', 'Conta contábil não encontrada')"));
    int rows = -1;
    {
        DialogScript script;
        script.modal(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QDialog *form) {
            rows = static_cast<TF_ProcessarContabilizacaoInconsistencia *>(form)->Q_Inconsistencia->recordCount();
            return ui::mrCancel;
        });
        ui::guard(nullptr, [] { throw core::Exception(QStringLiteral("ORA-20999: CTB_ONLINE lançamento recusado")); });
    }
    EXPECT_EQ(rows, 1);
    db::Query q;
    q.setSql(QStringLiteral("SELECT (SELECT count(*) FROM norva_fis.inconsistencia_pendente) + (SELECT count(*) FROM norva_fis.inconsistencia_contabilizacao) N FROM DUAL"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 0) << pending().toStdString();
}

TEST_F(LibraryTest, EnterClosesTheErrorDialog)
{
    F_Erro->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(F_Erro));
    F_Erro->Memo1->setFocus();
    QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
    EXPECT_EQ(F_Erro->modalResult(), ui::mrOk);
}

} // namespace

// The library's exit while label threads run asks whether to wait for them or cancel them, and frees
// nothing under a running thread: "Sim" waits until every label has ended, "Não" cancels those not
// begun and says what was not printed.
TEST_F(LibraryTest, LibExitWaitsForTheLabelThreadsOrCancelsThemAndSaysWhatWasLeft)
{
    TGeraEtiquetaTesteira::PausaConfirmacaoMs = 0;
    int terminadas = 0;
    TGeraEtiquetaTesteira::AoTerminar = [&terminadas](const TEtiqueta &) { ++terminadas; };
    const auto volta = qScopeGuard([] {
        TGeraEtiquetaTesteira::AoTerminar = nullptr;
        TGeraEtiquetaTesteira::PausaConfirmacaoMs = 800;
    });
    struct Caso
    {
        const char *nome;
        int resposta;
        const char *mensagem;  // what the exit says afterwards, or nothing
    } casos[] = {
        {"aguardar", ui::mrYes, nullptr},
        {"cancelar", ui::mrNo, "Etiquetas impressas ao sair: 0 de 2. Não impressas: 2."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (!DataModule_Library)
            CriaObjetosGlobais();
        SincronizaBanco(host.get());
        terminadas = 0;
        TEtiqueta e{};
        e.qtdEtiquetas = 2;
        e.numeroCaixa = QStringLiteral("ISENTO");
        SecaoImpressao.Acquire();  // as a run of another screen that prints
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        DialogScript script;
        script.message(QStringLiteral("Há etiquetas sendo impressas: 0 de 2 impressas.\rAguardar o término da impressão?\r"
                                      "(Não: cancela as etiquetas que faltam.)"),
                       c.resposta);
        QString dito;
        if (c.mensagem)
            script.modal(QStringLiteral("F_MensagemPadrao"), [&dito](QDialog *d) {
                dito = static_cast<TF_MensagemPadrao *>(d)->lblMsg->text();
                return int(ui::mrOk);
            });
        QTimer::singleShot(0, [] { SecaoImpressao.Release(); });
        LibExit();
        EXPECT_EQ(terminadas, 1) << "the thread ended before the library's objects were freed";
        EXPECT_EQ(DataModule_Library, nullptr);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(dito, c.mensagem ? QString::fromUtf8(c.mensagem) : QString());
        // Before the fix the lock is still held by this thread here.
        if (terminadas == 0) {
            SecaoImpressao.Release();
            EXPECT_TRUE(QTest::qWaitFor([&] { return terminadas == 1; }, 30000));
        }
    }
}

// A label run's panel and its end, the question of a screen or the program that closes during a run (whose
// "(Não: ...)" names the button as it reads) and the exit's message follow the language.
TEST_F(LibraryTest, TheLabelRunItsCloseQuestionAndTheExitMessageFollowTheLanguage)
{
    TGeraEtiquetaTesteira::PausaConfirmacaoMs = 0;
    const auto volta = qScopeGuard([] {
        TGeraEtiquetaTesteira::PausaConfirmacaoMs = 800;
        ui::LanguageDispatcher::instance().setLanguage(1);
    });
    const struct
    {
        int language;
        const char *cancelar, *andamento, *fim, *resumo, *pergunta, *saida;
    } cases[] = {
        {1, "Cancelar Etiquetas", "Etiquetas impressas: 0 de 2.",
         "Impressão cancelada. Etiquetas impressas: 0 de 2. Não impressas: 2.", "Etiquetas impressas: 0 de 2. Não impressas: 2.",
         "Há etiquetas sendo impressas: 0 de 2 impressas.\rAguardar o término da impressão?\r(Não: cancela as etiquetas que faltam.)",
         "Etiquetas impressas ao sair: 0 de 2. Não impressas: 2."},
        {2, "Cancelar Etiquetas", "Etiquetas impresas: 0 de 2.",
         "Impresión cancelada. Etiquetas impresas: 0 de 2. No impresas: 2.", "Etiquetas impresas: 0 de 2. No impresas: 2.",
         "Hay etiquetas imprimiéndose: 0 de 2 impresas.\r¿Esperar el término de la impresión?\r(No: cancela las etiquetas que faltan.)",
         "Etiquetas impresas al salir: 0 de 2. No impresas: 2."},
        {3, "Cancel Labels", "Labels printed: 0 of 2.", "Printing cancelled. Labels printed: 0 of 2. Not printed: 2.",
         "Labels printed: 0 of 2. Not printed: 2.",
         "Labels are being printed: 0 of 2 printed.\rWait for the printing to end?\r(No: cancels the remaining labels.)",
         "Labels printed on exit: 0 of 2. Not printed: 2."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SincronizaBanco(host.get());  // takes the host's language: the one of the case comes after it
        ui::LanguageDispatcher::instance().setLanguage(c.language);
        TEtiqueta e{};
        e.qtdEtiquetas = 2;
        e.numeroCaixa = QStringLiteral("ISENTO");
        QString dito;
        const auto mensagem = [&dito](QDialog *d) {
            dito = static_cast<TF_MensagemPadrao *>(d)->lblMsg->text();
            return int(ui::mrOk);
        };
        {
            // A run held before its first label (as by another screen's run that prints), asked about and
            // cancelled.
            TExecucaoEtiquetas painel;
            EXPECT_EQ(painel.btnCancelarEtiquetas->text().toStdString(), c.cancelar);
            SecaoImpressao.Acquire();
            bool preso = true;
            auto solta = qScopeGuard([&preso] {
                if (preso)
                    SecaoImpressao.Release();
            });
            painel.Inicia(e);
            EXPECT_EQ(painel.lblEtiquetas->text().toStdString(), c.andamento);
            DialogScript script;
            script.message(QString::fromUtf8(c.pergunta), ui::mrNo);
            EXPECT_EQ(PerguntaFechamentoEtiquetas(0, 2, true), TFechamentoEtiquetas::Cancelar);
            script.modal(QStringLiteral("F_MensagemPadrao"), mensagem);
            painel.Cancela();
            preso = false;
            SecaoImpressao.Release();
            EXPECT_TRUE(QTest::qWaitFor([&painel] { return !painel.EmAndamento(); }, 30000));
            EXPECT_EQ(script.pending(), 0) << script.seen().join(u'\n').toStdString();
            EXPECT_EQ(dito.toStdString(), c.fim);
            EXPECT_EQ(painel.lblEtiquetas->text().toStdString(), c.resumo);
        }
        // The program's end during a run, its labels cancelled.
        dito.clear();
        DialogScript script;
        script.message(QString::fromUtf8(c.pergunta), ui::mrNo);
        script.modal(QStringLiteral("F_MensagemPadrao"), mensagem);
        SecaoImpressao.Acquire();
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        QTimer::singleShot(0, [] { SecaoImpressao.Release(); });
        EXPECT_TRUE(EncerraEtiquetasAoSair());
        EXPECT_EQ(script.pending(), 0) << script.seen().join(u'\n').toStdString();
        EXPECT_EQ(dito.toStdString(), c.saida);
    }
}
