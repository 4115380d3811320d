#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

namespace sim {

// One step of a weighing script: `count` readings of `weight`, stable or not.
struct ScaleStep
{
    double weight = 0.0;
    bool stable = true;
    int count = 1;

    friend bool operator==(const ScaleStep &, const ScaleStep &) = default;
};

// Parses "0.0:stable x5, 60.2:unstable x3, 131.4:stable x10" (steps separated by commas, semicolons
// or line breaks; "s"/"u" abbreviate stable/unstable; a missing "xN" means one reading; "#" starts
// a comment to the end of the line). On a malformed step returns an empty list and sets *error.
QList<ScaleStep> parseScaleScript(const QString &text, QString *error = nullptr);

enum class ScaleProtocol {
    // [start] stability weight [end] [CR LF]
    Fixed,
    // [start] sequence " " weight [end] [CR LF]: the sequence number grows with each weighing
    Sequence,
    // [start] "[" ["U"] weight-with-point "]" [end] [CR LF]: "U" marks an unstable reading
    Protocol2,
};

// The shape of the strings the scale sends.
struct ScaleFormat
{
    ScaleProtocol protocol = ScaleProtocol::Fixed;
    int startChar = 0x02; // character code; 0 = none
    int endChar = 0x03;   // character code; 0 = none
    bool crlf = false;
    int weightLength = 7; // field width (sign and point included)
    int decimals = 3;
    // The field holds a decimal point ("060.200") instead of implied decimals ("0060200").
    // Protocol 2 always writes the point.
    bool decimalPoint = false;
    char stableChar = 'S';
    char unstableChar = 'U';

    // 1-based positions in the string as sent (the start character is position 1 when present),
    // for configuring a parser.
    int stabilityPosition() const;
    int weightPosition() const;
    int sequencePosition() const;
};

// The string of one reading. sequence is used by the Sequence protocol only.
QByteArray formatScaleReading(const ScaleFormat &format, double weight, bool stable, int sequence);

// A rail scale that follows a script of readings, one reading per interval. In streaming mode
// each reading is transmitted; in command mode (a command character set) readings advance all the
// same but are only transmitted when the command character is received, as the current reading.
//
// Sequence protocol: the weighing number grows at the first reading of every stable step with a
// weight above 0 (a new load settled on the scale).
class ScaleSimulator : public QObject
{
    Q_OBJECT

public:
    explicit ScaleSimulator(QObject *parent = nullptr);

    void setScript(const QList<ScaleStep> &script);
    const QList<ScaleStep> &script() const { return m_script; }
    void setFormat(const ScaleFormat &format) { m_format = format; }
    const ScaleFormat &format() const { return m_format; }
    void setInterval(int msecs);
    // Start again at the first step after the last one (default); otherwise stop there.
    void setRepeat(bool repeat) { m_repeat = repeat; }
    // 0 = streaming; else the character code that asks for a reading.
    void setCommandChar(int code) { m_commandChar = code; }
    int commandChar() const { return m_commandChar; }

    void start();
    void stop();
    bool isRunning() const;
    bool finished() const { return m_finished; }

    // Advances to the next reading of the script and returns its string (also transmitted in
    // streaming mode). Empty when the script is empty or finished.
    QByteArray step();
    // The string of the current reading (empty before the first step).
    QByteArray currentReading() const { return m_current; }
    double currentWeight() const { return m_currentWeight; }
    bool currentStable() const { return m_currentStable; }
    int sequence() const { return m_sequence; }

    // Bytes from the program (commands).
    void receive(const QByteArray &data);

signals:
    void transmit(const QByteArray &data);
    void finishedScript();

private:
    QList<ScaleStep> m_script;
    ScaleFormat m_format;
    QTimer *m_timer;
    bool m_repeat = true;
    int m_commandChar = 0;
    int m_stepIndex = 0;
    int m_readingInStep = 0;
    bool m_finished = false;
    int m_sequence = 0;
    QByteArray m_current;
    double m_currentWeight = 0.0;
    bool m_currentStable = false;
};

} // namespace sim
