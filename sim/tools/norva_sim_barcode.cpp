// A barcode reader on a pseudo-terminal: codes from the arguments, a file, or standard input.
#include "sim/DeviceSimulators.h"
#include "sim/SimSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

// Builds the code list, opens one endpoint, joins reader and standard input to it, and only then
// prints where it serves. An unreadable file ends the program with 2 before an endpoint exists,
// and a failed endpoint with 1, so in both cases standard output stays empty and the reason goes
// to standard error.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated barcode reader. Prints the pseudo-terminal path (or TCP port) first, then sends "
        "the codes given as arguments or in --file one per interval, and every line typed on "
        "standard input at once.");
    parser.addHelpOption();
    parser.addPositionalArgument("codes", "Codes to send, e.g. R0000000012345A1.", "[codes...]");
    const QCommandLineOption tcp("tcp", "Serve on TCP PORT instead of a pseudo-terminal.", "PORT");
    const QCommandLineOption start("start", "Start string (escapes such as \\r\\n allowed).", "TEXT", "");
    // The default is the four typed characters \r\n; unescape() below turns them into carriage
    // return and line feed, just as it does for a value from the shell.
    const QCommandLineOption stop("stop", "Stop string.", "TEXT", "\\r\\n");
    const QCommandLineOption file("file", "Read codes from FILE, one per line.", "FILE");
    const QCommandLineOption interval("interval", "Milliseconds between listed codes.", "MS", "1000");
    const QCommandLineOption delay("delay", "Milliseconds before the first listed code.", "MS", "0");
    parser.addOptions({tcp, start, stop, file, interval, delay});
    parser.process(app);

    QStringList codes = parser.positionalArguments();
    if (parser.isSet(file)) {
        QFile list(parser.value(file));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(list.fileName()));
            return 2;
        }
        // Codes from the file follow those given as arguments. Blank lines are skipped and
        // surrounding blanks removed.
        for (const QString &line : QString::fromLatin1(list.readAll()).split(u'\n'))
            if (!line.trimmed().isEmpty())
                codes << line.trimmed();
    }

    sim::DeviceEndpoints endpoints;
    // Port 0 lets the system choose a free port, which describe() then reports.
    const bool ok = parser.isSet(tcp) ? endpoints.listenTcp(quint16(parser.value(tcp).toUInt()))
                                      : endpoints.openPty();
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(endpoints.errorString()));
        return 1;
    }

    sim::BarcodeSimulator reader;
    reader.setStartString(sim::unescape(parser.value(start)));
    reader.setStopString(sim::unescape(parser.value(stop)));
    reader.setCodes(codes);
    reader.setInterval(parser.value(interval).toInt());
    QObject::connect(&reader, &sim::BarcodeSimulator::transmit, &endpoints, &sim::DeviceEndpoints::send);

    sim::StdinLines input;
    // Typed codes bypass the list and its interval. The end of input is not connected to anything,
    // so the program keeps running when standard input closes.
    QObject::connect(&input, &sim::StdinLines::line, &reader, [&reader](const QString &line) {
        if (!line.trimmed().isEmpty())
            reader.sendCode(line.trimmed());
    });

    sim::announce(endpoints.describe());
    if (!codes.isEmpty()) {
        // Even with a delay of 0 the timer fires only once app.exec() runs, so the path is printed
        // before the first code leaves.
        QTimer::singleShot(parser.value(delay).toInt(), &reader, [&reader] {
            reader.sendNext();
            reader.start();
        });
    }
    return app.exec();
}
