// A raw label printer: records what arrives on a TCP port, a pseudo-terminal or a named pipe.
#include "sim/DeviceSimulators.h"
#include "sim/SimSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    parser.addOptions({tcp, any, pty, fifo, output, echo, jobs});
    parser.process(app);

    sim::DeviceEndpoints endpoints;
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
    QObject::connect(&endpoints, &sim::DeviceEndpoints::received, &sink, &sim::PrinterSink::receive);
    QObject::connect(&endpoints, &sim::DeviceEndpoints::connectionClosed, &sink, &sim::PrinterSink::finishJob);

    sim::announce(endpoints.describe());
    return app.exec();
}
