// A rail scale on a pseudo-terminal and/or a TCP port, following a script of readings.
#include "sim/ScaleSimulator.h"
#include "sim/SimSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// The script and the protocol are checked before any endpoint opens, and a mistake in them exits
// with 2; an endpoint that cannot be opened exits with 1. After that the simulator and the
// endpoints talk only through two signal connections, one for each direction.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated rail scale. Prints the pseudo-terminal path and/or the TCP port it serves on, "
        "one per line, then sends one reading per interval.");
    parser.addHelpOption();
    const QCommandLineOption pty("pty", "Serve on a pseudo-terminal (the default without --tcp).");
    const QCommandLineOption tcp("tcp", "Serve on TCP PORT (0: a free port).", "PORT");
    const QCommandLineOption any("any", "Listen on every address, not only the local host.");
    const QCommandLineOption script("script", "Readings, e.g. \"0.0:stable x5, 60.2:unstable x3\".",
                                    "SCRIPT",
                                    "0.0:stable x5, 60.2:unstable x3, 131.4:stable x10, 0.0:stable x5");
    const QCommandLineOption scriptFile("script-file", "Read the script from FILE.", "FILE");
    const QCommandLineOption interval("interval", "Milliseconds between readings.", "MS", "200");
    const QCommandLineOption once("once", "Stop after the last step instead of starting over.");
    const QCommandLineOption protocol("protocol", "fixed, sequence or protocol2.", "NAME", "fixed");
    const QCommandLineOption start("start", "Start character code (0: none).", "CODE", "2");
    const QCommandLineOption end("end", "End character code (0: none).", "CODE", "3");
    const QCommandLineOption crlf("crlf", "End each string with CR LF.");
    const QCommandLineOption length("length", "Width of the weight field.", "N", "7");
    const QCommandLineOption decimals("decimals", "Decimals of the weight.", "N", "3");
    const QCommandLineOption point("point", "Write the decimal point in the weight field.");
    const QCommandLineOption stableChar("stable-char", "Stability character of a stable reading.", "C", "S");
    const QCommandLineOption unstableChar("unstable-char", "Stability character of an unstable one.", "C", "U");
    const QCommandLineOption command("command", "Command mode: answer the current reading when the "
                                                "character with this code arrives.", "CODE", "0");
    const QCommandLineOption verbose("verbose", "Echo every reading sent on standard error.");
    parser.addOptions({pty, tcp, any, script, scriptFile, interval, once, protocol, start, end, crlf,
                       length, decimals, point, stableChar, unstableChar, command, verbose});
    parser.process(app);

    // A script file wins over --script when both are given; without either, the option's default
    // script runs.
    QString scriptText = parser.value(script);
    if (parser.isSet(scriptFile)) {
        QFile file(parser.value(scriptFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        scriptText = QString::fromUtf8(file.readAll());
    }
    QString error;
    const QList<sim::ScaleStep> steps = sim::parseScaleScript(scriptText, &error);
    // An empty list is how the parser's failure is recognised, and the reason is then in error.
    // Going on would leave the simulator without a single reading to send.
    if (steps.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    sim::ScaleFormat format;
    // Lower-casing first makes "Fixed" and "FIXED" as good as "fixed".
    const QString protocolName = parser.value(protocol).toLower();
    if (protocolName == "fixed")
        format.protocol = sim::ScaleProtocol::Fixed;
    else if (protocolName == "sequence")
        format.protocol = sim::ScaleProtocol::Sequence;
    else if (protocolName == "protocol2")
        format.protocol = sim::ScaleProtocol::Protocol2;
    else {
        std::fprintf(stderr, "unknown protocol %s\n", qPrintable(protocolName));
        return 2;
    }
    // The frame characters are given as decimal codes, not as the characters themselves: "2" means
    // the byte 0x02. Text that is not a number becomes 0, which stands for no character at all.
    format.startChar = parser.value(start).toInt();
    format.endChar = parser.value(end).toInt();
    format.crlf = parser.isSet(crlf);
    format.weightLength = parser.value(length).toInt();
    format.decimals = parser.value(decimals).toInt();
    format.decimalPoint = parser.isSet(point);
    const QByteArray stable = parser.value(stableChar).toLatin1();
    const QByteArray unstable = parser.value(unstableChar).toLatin1();
    // Just the first byte of each option counts, so "ST" gives 'S'. The empty case is caught first
    // because at(0) on an empty array is out of range.
    format.stableChar = stable.isEmpty() ? 'S' : stable.at(0);
    format.unstableChar = unstable.isEmpty() ? 'U' : unstable.at(0);

    sim::DeviceEndpoints endpoints;
    // The pseudo-terminal is the fallback: "--tcp 0" alone serves only TCP, "--pty --tcp 0" serves
    // both, and no option at all serves only the pseudo-terminal.
    if (parser.isSet(pty) || !parser.isSet(tcp)) {
        if (!endpoints.openPty()) {
            std::fprintf(stderr, "pseudo-terminal: %s\n", qPrintable(endpoints.errorString()));
            return 1;
        }
    }
    if (parser.isSet(tcp) && !endpoints.listenTcp(quint16(parser.value(tcp).toUInt()), parser.isSet(any))) {
        std::fprintf(stderr, "tcp: %s\n", qPrintable(endpoints.errorString()));
        return 1;
    }

    sim::ScaleSimulator scale;
    scale.setScript(steps);
    scale.setFormat(format);
    scale.setInterval(parser.value(interval).toInt());
    scale.setRepeat(!parser.isSet(once));
    scale.setCommandChar(parser.value(command).toInt());
    const bool echo = parser.isSet(verbose);
    // The lambda holds endpoints and echo by reference, which works because both are locals of
    // main that outlive the event loop and are declared before scale. With --verbose the bytes go
    // through percent encoding so that control characters can be seen: a start byte of 2 is shown
    // as "%02", while letters, digits, spaces, dots, brackets and minus signs stay as they are.
    QObject::connect(&scale, &sim::ScaleSimulator::transmit, &endpoints, [&](const QByteArray &data) {
        endpoints.send(data);
        if (echo)
            std::fprintf(stderr, "%s\n", data.toPercentEncoding(" .[]-").constData());
    });
    // The way back: bytes from a client must reach the simulator, or command mode would have
    // nothing to answer.
    QObject::connect(&endpoints, &sim::DeviceEndpoints::received, &scale, &sim::ScaleSimulator::receive);

    // Announced before the first reading is due, so the address comes out ahead of any echoed
    // data.
    sim::announce(endpoints.describe());
    scale.start();
    return app.exec();
}
