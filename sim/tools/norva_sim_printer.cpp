// A raw label printer: records what arrives on a TCP port, a pseudo-terminal or a named pipe.
#include "sim/DeviceSimulators.h"
#include "sim/SimSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

// Sets up the application, the endpoints and the sink in that order, then hands over to the event
// loop. Each setup failure prints its reason on standard error and returns 1 before any endpoint
// line is printed, so a caller that reads those lines knows the printer is ready.
int main(int argc, char **argv)
{
    // Drawing labels needs fonts, so --png runs a GUI application, on no display unless one is asked for.
    bool desenha = false;
    // The arguments are scanned by hand because the kind of application must be chosen before the
    // parser can run on it. Both "--png FOLDER" and "--png=FOLDER" are recognised.
    for (int i = 1; i < argc; ++i)
        desenha = desenha || std::strcmp(argv[i], "--png") == 0 || std::strncmp(argv[i], "--png=", 6) == 0;
    // Qt picks its display platform while QGuiApplication is being constructed, so the variable
    // has to be set before that. A value already in the environment is kept.
    if (desenha && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared ahead of the endpoints and the sink, so it is destroyed after them.
    const std::unique_ptr<QCoreApplication> application(desenha ? new QGuiApplication(argc, argv)
                                                                 : new QCoreApplication(argc, argv));
    QCoreApplication &app = *application;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated raw printer. Prints the pseudo-terminal path, the TCP port and/or the pipe path "
        "it serves on, one per line, then records every byte received.");
    parser.addHelpOption();
    const QCommandLineOption tcp("tcp", "Serve on TCP PORT (default 9100 when nothing else is asked; "
                                        "0: a free port).", "PORT");
    const QCommandLineOption any("any", "Listen on every address, not only the local host.");
    const QCommandLineOption pty("pty", "Serve on a pseudo-terminal.");
    const QCommandLineOption fifo("fifo", "Serve on a named pipe at PATH (a port that is a file).", "PATH");
    const QCommandLineOption output("output", "Append everything received to FILE.", "FILE");
    const QCommandLineOption echo("stdout", "Write everything received to standard output.");
    const QCommandLineOption jobs("jobs", "Write each job (what one TCP connection brought) to a file of its own in "
                                          "FOLDER, named by its number: 0001.job, 0002.job...", "FOLDER");
    const QCommandLineOption png("png", "Also draw each ZPL job as a label printer would print it, into FOLDER: "
                                        "0001.png, 0002.png... (a job's second label 0001-2.png); a label past the "
                                        "printer's size is drawn cut to it, with a note on standard error.", "FOLDER");
    const QCommandLineOption dpmm("dpmm", "The drawn printer's dots a millimetre: 8 (203 dpi, the default), 12 (300) "
                                          "or 24 (600).", "DOTS", QStringLiteral("8"));
    parser.addOptions({tcp, any, pty, fifo, output, echo, jobs, png, dpmm});
    // Ends the program by itself on --help or an unknown option.
    parser.process(app);

    sim::DeviceEndpoints endpoints;
    // With no endpoint asked for, TCP on port 9100 is the fallback; --pty or --fifo alone opens no
    // TCP port.
    const bool none = !parser.isSet(tcp) && !parser.isSet(pty) && !parser.isSet(fifo);
    if (parser.isSet(pty) && !endpoints.openPty()) {
        std::fprintf(stderr, "pseudo-terminal: %s\n", qPrintable(endpoints.errorString()));
        return 1;
    }
    if ((parser.isSet(tcp) || none)
        && !endpoints.listenTcp(quint16(parser.isSet(tcp) ? parser.value(tcp).toUInt() : 9100u),
                                parser.isSet(any))) {
        std::fprintf(stderr, "tcp: %s\n", qPrintable(endpoints.errorString()));
        return 1;
    }
    if (parser.isSet(fifo) && !endpoints.openFifo(parser.value(fifo))) {
        std::fprintf(stderr, "pipe: %s\n", qPrintable(endpoints.errorString()));
        return 1;
    }

    sim::PrinterSink sink;
    if (parser.isSet(output) && !sink.setOutputFile(parser.value(output))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(output)));
        return 1;
    }
    sink.setEcho(parser.isSet(echo));
    if (parser.isSet(jobs) && !sink.setJobsFolder(parser.value(jobs))) {
        std::fprintf(stderr, "cannot write jobs into %s\n", qPrintable(parser.value(jobs)));
        return 1;
    }
    if (parser.isSet(png)) {
        // Text that is not a number turns into 0 and is turned away by the check below. The option
        // is looked at only together with --png.
        const int pontos = parser.value(dpmm).toInt();
        if (pontos != 8 && pontos != 12 && pontos != 24) {
            std::fprintf(stderr, "--dpmm: 8, 12 or 24\n");
            return 1;
        }
        if (!sink.setPngFolder(parser.value(png), pontos)) {
            std::fprintf(stderr, "cannot write pictures into %s\n", qPrintable(parser.value(png)));
            return 1;
        }
    }
    // Joined before the event loop starts, so the first bytes already find the sink listening.
    QObject::connect(&endpoints, &sim::DeviceEndpoints::received, &sink, &sim::PrinterSink::receive);
    // Only a closing TCP connection finishes a job, so --jobs and --png yield files for TCP
    // clients and not for bytes from the terminal or the pipe.
    QObject::connect(&endpoints, &sim::DeviceEndpoints::connectionClosed, &sink, &sim::PrinterSink::finishJob);

    sim::announce(endpoints.describe());
    return app.exec();
}
