// A pH meter on a pseudo-terminal (or a TCP port): readings on demand from standard input or at
// an interval.
#include "sim/DeviceSimulators.h"
#include "sim/SimSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Opens one endpoint, sets up the meter from the options and lets standard input or the meter's
// own interval trigger readings. The signals are connected before the path is announced, so a
// program that waits for that line finds the device ready. A failed endpoint ends the program with
// 1 and prints the reason on standard error.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated pH meter. Prints the pseudo-terminal path (or TCP port) first. Each line typed "
        "on standard input sends a reading: a number is sent as that pH, an empty line sends the "
        "next value of --values, any other text is sent as it is, framed.");
    parser.addHelpOption();
    const QCommandLineOption tcp("tcp", "Serve on TCP PORT instead of a pseudo-terminal.", "PORT");
    const QCommandLineOption start("start", "Start string (escapes such as \\r\\n allowed).", "TEXT", "");
    const QCommandLineOption stop("stop", "Stop string.", "TEXT", "\\r\\n");
    const QCommandLineOption text("template", "Reading text; {ph} and {temp} are filled in.", "TEXT",
                                  "pH {ph} {temp}C");
    const QCommandLineOption temp("temp", "Temperature shown in the readings.", "CELSIUS", "23.1");
    const QCommandLineOption values("values", "Comma-separated pH values to cycle through.", "LIST",
                                    "5.82,5.64,6.01,5.90");
    const QCommandLineOption interval("interval", "Send the next value every MS milliseconds.", "MS", "0");
    parser.addOptions({tcp, start, stop, text, temp, values, interval});
    parser.process(app);

    sim::DeviceEndpoints endpoints;
    // With --tcp the pseudo-terminal is not created, so there is a single line to announce: the
    // port or the path.
    const bool ok = parser.isSet(tcp) ? endpoints.listenTcp(quint16(parser.value(tcp).toUInt()))
                                      : endpoints.openPty();
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(endpoints.errorString()));
        return 1;
    }

    sim::PhMeterSimulator meter;
    meter.setStartString(sim::unescape(parser.value(start)));
    meter.setStopString(sim::unescape(parser.value(stop)));
    meter.setTemplate(parser.value(text));
    meter.setTemperature(parser.value(temp).toDouble());
    QList<double> list;
    // Empty entries are dropped, so 5.82,,6.01 gives two values. The comma separates entries here,
    // which leaves the point as the decimal sign.
    for (const QString &value : parser.value(values).split(u',', Qt::SkipEmptyParts))
        list << value.trimmed().toDouble();
    meter.setValues(list);
    QObject::connect(&meter, &sim::PhMeterSimulator::transmit, &endpoints, &sim::DeviceEndpoints::send);

    sim::StdinLines input;
    QObject::connect(&input, &sim::StdinLines::line, &meter, [&meter](const QString &line) {
        const QString trimmed = line.trimmed();
        bool isNumber = false;
        // Works on a copy because replace() changes the string in place. A decimal comma is
        // accepted, so 7,01 is sent as pH 7.01.
        const double ph = QString(trimmed).replace(u',', u'.').toDouble(&isNumber);
        // The empty line has to be tested first: it does not convert to a number and would
        // otherwise be sent as text. Other text goes out untrimmed, with the blanks that were
        // typed.
        if (trimmed.isEmpty())
            meter.sendNext();
        else if (isNumber)
            meter.sendReading(ph);
        else
            meter.sendText(line);
    });

    sim::announce(endpoints.describe());
    // The default of 0 leaves the meter on demand only, and text that is no number also converts
    // to 0. With an interval set, typed lines still send readings in between.
    if (parser.value(interval).toInt() > 0) {
        meter.setInterval(parser.value(interval).toInt());
        meter.start();
    }
    return app.exec();
}
