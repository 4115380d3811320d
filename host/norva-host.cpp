// The host program of the enterprise system for this library: opens its own database session, leaves
// its session parameters for the library, loads the library and calls its exports in their order.
#include "DemoRun.h"
#include "LabelRun.h"
#include "SheetsRun.h"
#include "platform/db/ConnInfo.h"
#include "session/Configuracao.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <libpq-fe.h>

namespace {

using DBSyncFn = void (*)(void *, void *, void *);
using ExFn = void (*)(void *, bool);
using LibExitFn = void (*)();

// Returns the exit code as well as printing, so main can leave with "return fail(...)". It closes
// nothing: whoever calls it first finishes the connection and, where needed, the library handle.
int fail(const QString &message)
{
    std::fprintf(stderr, "norva-host: %s\n", message.toLocal8Bit().constData());
    return 2;
}

// Runs a statement with text parameters; false (and the server's message) when it fails.
bool run(PGconn *conn, const char *sql, const QList<QByteArray> &values, QString &error)
{
    // Holds bare pointers into the byte arrays of values, which must therefore stay alive and
    // unchanged until PQexecParams returns. An empty value still yields a pointer to an empty
    // text, so no parameter is ever sent as SQL NULL.
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    // The null type array leaves the server to infer each parameter's type from the statement, so
    // a number such as n_value can be passed as text. Lengths and formats may be null because all
    // parameters are zero-terminated text; the final 0 asks for text results too.
    PGresult *r = PQexecParams(conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // Written only on failure, so a caller's error stays empty as long as its statements succeed;
    // the label run's session check in main depends on that. The message belongs to the result and
    // has to be copied before PQclear.
    if (!ok)
        error = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    PQclear(r);
    return ok;
}

} // namespace

// Works in a fixed order: arguments, configuration, connection, session parameters, library, the
// optional played runs, then the screen. Each early return closes what was opened on the main
// connection and leaves with 2 through fail; reaching the end gives 0, or the event loop's code in
// modeless use.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norva-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads the pH entry library and shows its screen."));
    parser.addHelpOption();
    const QCommandLineOption modeless(QStringLiteral("modeless"), QStringLiteral("Show the screen without waiting for it."));
    // The default is the library beside the program, whatever the current directory is.
    // applicationDirPath needs the application object, so app has to exist before this option is
    // built.
    const QCommandLineOption library(QStringLiteral("library"), QStringLiteral("The library to load."),
                                     QStringLiteral("path"), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libdigitacaoph.so")));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("The company of the session."),
                                     QStringLiteral("code"), QStringLiteral("1"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Play one reading through the simulators and save a picture of the screen."),
                                        QStringLiteral("file"));
    // This path, like the pH meter's and the weighing flag, is read only when --screenshot is
    // given; without it the three options have no effect.
    const QCommandLineOption barcodeFifo(QStringLiteral("barcode-fifo"), QStringLiteral("Input of the barcode reader simulator."),
                                         QStringLiteral("path"));
    const QCommandLineOption phFifo(QStringLiteral("ph-fifo"), QStringLiteral("Input of the pH meter simulator."),
                                    QStringLiteral("path"));
    const QCommandLineOption weighing(QStringLiteral("weighing"),
                                      QStringLiteral("With --screenshot: weigh one half on the simulated scale instead of a pH reading."));
    const QCommandLineOption sheets(QStringLiteral("sheets"),
                                    QStringLiteral("Write the collection sheet, the filled sheet and the pH check record of the"
                                                   " first two chamber openings as PDF files into a folder."),
                                    QStringLiteral("folder"));
    const QCommandLineOption label(QStringLiteral("label"),
                                   QStringLiteral("Print second copies of two halves' labels with the company's classification"
                                                  " layout on the current printer, and copy what the printer sink"
                                                  " received (NORVA_SINK_TRABALHOS) into a folder, one file per job."),
                                   QStringLiteral("folder"));
    parser.addOptions({modeless, library, language, company, screenshot, barcodeFifo, phFifo, weighing, sheets, label});
    // Ends the process itself on --help or on an unknown option, so nothing below runs then. That
    // is why the help can be shown without a configuration or a server.
    parser.process(app);

    const Configuracao config = Configuracao::carregar();
    if (!config.recusa.isEmpty())
        return fail(config.recusa);
    if (config.servidor.isEmpty())
        return fail(QStringLiteral("no server configured: set NORVA_SERVER or NORVA_CONFIG (see README.md)"));

    // The enterprise system's own session: its login, the application role, formats and company.
    const QString conninfo = config.servidor + QStringLiteral(" user=") + db::conninfoValue(config.usuario)
                             + QStringLiteral(" password=") + db::conninfoValue(config.senha)
                             + QStringLiteral(" client_encoding=UTF8 application_name=norva-host connect_timeout=15"
                                              " keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3"
                                              " options='-c DateStyle=ISO,DMY'");
    // The server part goes in as it stands, since it already consists of keyword=value pairs,
    // while user and password pass through conninfoValue. With these keepalives a silent peer is
    // noticed after about 60 seconds: 30 idle, then 3 probes 10 seconds apart. DMY makes an
    // ambiguous date text such as 03/04 mean 3 April.
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq returns a connection object even for a failed attempt. Its message lives inside
        // that object, so it is copied before PQfinish, which is required on this path too.
        const QString error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return fail(QStringLiteral("cannot connect to the server: ") + error);
    }
    QString error;
    const QByteArray companyCode = parser.value(company).toUtf8();
    // Each statement runs only if the one before it succeeded, so error holds the message of the
    // first that failed. All three change the state of this one connection, which is later handed
    // to the library.
    if (!run(conn, "SELECT compat.set_role_identified($1, $2)", {config.papel.toUtf8(), config.senhaPapel.toUtf8()}, error)
        || !run(conn, "SELECT norva.set_nls_parameters()", {}, error)
        || !run(conn, "SELECT pkg_norva.set_empresa($1)", {companyCode}, error)) {
        PQfinish(conn);
        return fail(QStringLiteral("cannot prepare the session: ") + error);
    }

    // The session parameters the library reads. The password is not among them: the library never
    // needs it, and a password has no place in a table.
    const QList<QPair<QByteArray, QByteArray>> session{
        {"LANGUAGE", parser.value(language).toUtf8()},
        {"DEFAULT COMPANY", companyCode},
        {"SERVER NAME", config.servidor.toUtf8()},
        {"USER NAME", config.usuario.toUtf8()},
        {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
    };
    // Numbers the rows from 1 in list order: LANGUAGE gets n_value 1 and SQLPASSTHRU MODE gets 5.
    // Inserting an entry in the middle shifts the numbers of those after it.
    for (int i = 0; i < session.size(); ++i) {
        // The prefix is joined on the server, so the first row is stored under the name
        // "*BDE*LANGUAGE". A reader has to look it up with the prefix.
        if (!run(conn, "INSERT INTO norva.norva_session (name, c_value, n_value) VALUES ('*BDE*' || $1, $2, $3)",
                 {session[i].first, session[i].second, QByteArray::number(i + 1)}, error)) {
            PQfinish(conn);
            return fail(QStringLiteral("cannot write the session parameters: ") + error);
        }
    }

    // Made absolute because dlopen searches the system's library directories for a name without a
    // slash; this way a bare file name means the current directory.
    const QString path = QFileInfo(parser.value(library)).absoluteFilePath();
    // RTLD_NOW resolves every function at load time, so an unresolved one is reported here and not
    // in the middle of a screen. RTLD_LOCAL keeps the library's symbols from serving libraries
    // loaded later.
    void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        PQfinish(conn);
        return fail(QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    }
    // dlsym finds a plain name and knows nothing of parameters, so the three function types above
    // must match the library's exports exactly; neither compiler nor linker checks them.
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(handle, "DBSync"));
    auto exScreen = reinterpret_cast<ExFn>(dlsym(handle, "Ex_F_DigitacaoPH"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(handle, "LibExit"));
    // All three exports are checked before the first is called, so a library lacking LibExit is
    // refused before DBSync hands it the connection.
    for (auto [name, symbol] : {std::pair{"DBSync", (void *)dbSync}, {"Ex_F_DigitacaoPH", (void *)exScreen},
                                {"LibExit", (void *)libExit}}) {
        if (!symbol) {
            dlclose(handle);
            PQfinish(conn);
            return fail(QStringLiteral("%1 does not export %2").arg(path, QLatin1String(name)));
        }
    }

    // The played runs are started before the screen opens, because a modal exScreen does not come
    // back until the screen is closed. The pointers are declared outside their if blocks so that
    // the runs live on while the screen is shown.
    std::unique_ptr<DemoRun> demo;
    if (parser.isSet(screenshot)) {
        DemoRun::Settings settings;
        settings.screenshot = parser.value(screenshot);
        settings.barcodeFifo = parser.value(barcodeFifo);
        settings.phFifo = parser.value(phFifo);
        settings.weighing = parser.isSet(weighing);
        demo = std::make_unique<DemoRun>(settings, conn);
        demo->start();
    }
    std::unique_ptr<SheetsRun> sheetsRun;
    if (parser.isSet(sheets)) {
        SheetsRun::Settings settings;
        settings.folder = parser.value(sheets);
        // mkpath also creates missing parents and succeeds when the folder already exists, so a
        // repeated run can use the same folder.
        if (!QDir().mkpath(settings.folder)) {
            PQfinish(conn);
            return fail(QStringLiteral("cannot create the folder ") + settings.folder);
        }
        sheetsRun = std::make_unique<SheetsRun>(settings);
        sheetsRun->start();
    }

    std::unique_ptr<LabelRun> labelRun;
    if (parser.isSet(label)) {
        LabelRun::Settings settings;
        settings.folder = parser.value(label);
        settings.password = config.senha;  // the second login's, which the cluster gives both logins
        if (!QDir().mkpath(settings.folder)) {
            PQfinish(conn);
            return fail(QStringLiteral("cannot create the folder ") + settings.folder);
        }
        // Its own session, so that its statements never meet the library's on one connection.
        PGconn *own = PQconnectdb(conninfo.toUtf8().constData());
        // Only the role is set on this second session; the number formats and the company chosen
        // for the main connection do not apply to it. The role statement is not tried when the
        // connection failed.
        if (PQstatus(own) != CONNECTION_OK || !run(own, "SELECT compat.set_role_identified($1, $2)",
                                                   {config.papel.toUtf8(), config.senhaPapel.toUtf8()}, error)) {
            // An empty error means that the connection itself failed, since run fills it only when
            // a statement does; the text then comes from the connection, read before it is
            // finished.
            error = error.isEmpty() ? QString::fromUtf8(PQerrorMessage(own)).trimmed() : error;
            PQfinish(own);
            PQfinish(conn);
            return fail(QStringLiteral("cannot open the label run's session: ") + error);
        }
        labelRun = std::make_unique<LabelRun>(settings, own);
        labelRun->start();
    }

    // The library shows its own errors: nothing it raises comes back through these calls.
    int status = 0;
    // Comes before the screen, which works on the connection passed here. The library borrows it:
    // main remains the owner and finishes it at the end.
    dbSync(nullptr, conn, nullptr);
    const bool modal = !parser.isSet(modeless);
    exScreen(nullptr, modal);
    // A modal screen has already been closed at this point, so status stays 0. A modeless one
    // needs the application's event loop, which runs until the application quits.
    if (!modal)
        status = app.exec();
    // The order matters: LibExit is code inside the library and must run before dlclose may unmap
    // it, and the connection is finished last so that it is still valid while the library shuts
    // down.
    libExit();
    dlclose(handle);
    PQfinish(conn);
    return status;
}
