/*
 * Turns a text script into weighing steps and plays them back as formatted scale strings.
 * parseScaleScript() yields the step list, and the timer calls step(), which formats one reading,
 * stores it as the current one and moves the script position on. With no command character step()
 * transmits the reading itself; otherwise receive() sends the stored one on request. The script
 * position, the weighing number and the current reading are the state these methods share.
 */
#include "ScaleSimulator.h"

#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace sim {

QList<ScaleStep> parseScaleScript(const QString &text, QString *error)
{
    static const QRegularExpression stepPattern(
        QStringLiteral(R"(^\s*(-?\d+(?:[.,]\d+)?)\s*:\s*(stable|unstable|s|u)\s*(?:[x*]\s*(\d+))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<ScaleStep> steps;
    // Comments are cut line by line before the text is split into steps, so a comma inside a
    // comment cannot produce a step. The line break is put back because it separates steps too.
    QString withoutComments;
    for (const QString &line : text.split(u'\n'))
        withoutComments += line.section(u'#', 0, 0) + u'\n';
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    const QStringList parts = withoutComments.split(separators, Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = stepPattern.match(part);
        int count = 1;
        if (match.hasMatch() && !match.captured(3).isEmpty())
            count = match.captured(3).toInt();
        // A count of 0 is refused like a syntax error, and so is one too large for int, which
        // toInt() turns into 0.
        if (!match.hasMatch() || count < 1) {
            if (error)
                *error = QStringLiteral("bad step \"%1\" (expected WEIGHT:stable|unstable [xN])")
                             .arg(part.trimmed());
            return {};
        }
        ScaleStep step;
        step.weight = match.captured(1).replace(u',', u'.').toDouble();
        // The pattern admits only stable, unstable, s and u in either case, so the first letter
        // decides.
        step.stable = match.captured(2).at(0).toLower() == u's';
        step.count = count;
        steps.append(step);
    }
    if (steps.isEmpty() && error)
        *error = QStringLiteral("empty script");
    return steps;
}

int ScaleFormat::stabilityPosition() const
{
    // 0 means the protocol has no such field. For Fixed with a start character the string begins
    // STX, S, 0060200: stability is at 2 and the weight at 3; without it they move to 1 and 2.
    return protocol == ScaleProtocol::Fixed ? (startChar ? 2 : 1) : 0;
}

int ScaleFormat::weightPosition() const
{
    return protocol == ScaleProtocol::Fixed ? stabilityPosition() + 1 : 0;
}

int ScaleFormat::sequencePosition() const
{
    return protocol == ScaleProtocol::Sequence ? (startChar ? 2 : 1) : 0;
}

// Whether the weight shows as zero with the given decimals (a negative zero gets no sign).
static bool showsZero(double weight, int decimals)
{
    // Rounds as the output does: -0.0004 with three decimals scales to 0.4, rounds to 0 and so
    // loses its sign, while -0.0006 rounds to 1 and keeps it.
    return qRound64(std::fabs(weight) * std::pow(10.0, decimals)) == 0;
}

static QByteArray weightField(const ScaleFormat &format, double weight, bool point)
{
    const double magnitude = std::fabs(weight);
    QByteArray digits;
    if (point) {
        digits = QByteArray::number(magnitude, 'f', format.decimals);
    } else {
        const qint64 scaled = qRound64(magnitude * std::pow(10.0, format.decimals));
        digits = QByteArray::number(scaled);
    }
    const QByteArray sign = weight < 0 && !showsZero(weight, format.decimals) ? QByteArray("-")
                                                                              : QByteArray();
    // The sign takes one place of the field and the zeros go between it and the digits: -12.5 with
    // length 7 and three implied decimals becomes -012500. Digits that exceed the width are kept
    // whole, so the field can grow beyond weightLength.
    const qsizetype width = format.weightLength - sign.size();
    if (digits.size() < width)
        digits.prepend(QByteArray(width - digits.size(), '0'));
    return sign + digits;
}

QByteArray formatScaleReading(const ScaleFormat &format, double weight, bool stable, int sequence)
{
    QByteArray body;
    switch (format.protocol) {
    case ScaleProtocol::Fixed:
        body += stable ? format.stableChar : format.unstableChar;
        body += weightField(format, weight, format.decimalPoint);
        break;
    case ScaleProtocol::Sequence:
        body += QByteArray::number(sequence) + ' ' + weightField(format, weight, format.decimalPoint);
        break;
    // This case returns its own packet, so weightLength, startChar and endChar play no part: an
    // unstable -1.5 with three decimals gives [U-1.500].
    case ScaleProtocol::Protocol2: {
        // The brackets frame the reading; they are the start and end characters of this protocol.
        QByteArray reading = QByteArray::number(std::fabs(weight), 'f', format.decimals);
        if (weight < 0 && !showsZero(weight, format.decimals))
            reading.prepend('-');
        QByteArray packet = "[" + QByteArray(stable ? "" : "U") + reading + "]";
        if (format.crlf)
            packet += "\r\n";
        return packet;
    }
    }
    QByteArray packet;
    if (format.startChar)
        packet += char(format.startChar);
    packet += body;
    if (format.endChar)
        packet += char(format.endChar);
    if (format.crlf)
        packet += "\r\n";
    return packet;
}

ScaleSimulator::ScaleSimulator(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] { step(); });
}

void ScaleSimulator::setScript(const QList<ScaleStep> &script)
{
    // Rewinds the script, but the weighing number and the current reading carry over, so receive()
    // answers with the old reading until the next step().
    m_script = script;
    m_stepIndex = 0;
    m_readingInStep = 0;
    m_finished = false;
}

void ScaleSimulator::setInterval(int msecs)
{
    m_timer->setInterval(msecs);
}

void ScaleSimulator::start()
{
    // The timer starts before the first step() because that step may already finish a one-reading
    // script and stop the timer; in the other order it would be started again.
    m_timer->start();
    step();
}

void ScaleSimulator::stop()
{
    m_timer->stop();
}

bool ScaleSimulator::isRunning() const
{
    return m_timer->isActive();
}

QByteArray ScaleSimulator::step()
{
    if (m_script.isEmpty() || m_finished)
        return {};
    const ScaleStep &current = m_script.at(m_stepIndex);
    // With 0:stable x2, 60.2:stable x3 on repeat, the number runs 0, 0, 1, 1, 1 and then 1, 1, 2,
    // 2, 2.
    if (m_readingInStep == 0 && current.stable && current.weight > 0)
        ++m_sequence;
    m_currentWeight = current.weight;
    m_currentStable = current.stable;
    m_current = formatScaleReading(m_format, current.weight, current.stable, m_sequence);

    if (++m_readingInStep >= current.count) {
        m_readingInStep = 0;
        if (++m_stepIndex >= m_script.size()) {
            m_stepIndex = 0;
            m_finished = !m_repeat;
        }
    }
    // Slots may call back into this object and replace m_current; the copy keeps the return value
    // the reading made by this call.
    const QByteArray reading = m_current;
    if (m_commandChar == 0)
        emit transmit(reading);
    if (m_finished) {
        m_timer->stop();
        emit finishedScript();
    }
    return reading;
}

void ScaleSimulator::receive(const QByteArray &data)
{
    if (m_commandChar == 0)
        return;
    // Each occurrence of the command character gets its own answer, and other bytes are ignored.
    const qsizetype requests = data.count(char(m_commandChar));
    for (qsizetype i = 0; i < requests; ++i) {
        // A request before the first tick makes the first reading itself. step() does not transmit
        // in command mode, so the reading goes out once; with an empty script nothing is sent.
        if (m_current.isEmpty())
            step();
        if (!m_current.isEmpty())
            emit transmit(m_current);
    }
}

} // namespace sim
