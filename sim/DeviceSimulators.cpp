/*
 * Plays three devices of a slaughter line in software: a pH meter and a barcode reader that send
 * framed text, and a printer that records what it gets. The two senders work alike: a timer calls
 * sendNext(), which takes the next item of a list, frames it and emits transmit(). The meter's
 * list starts over at its end, while the reader's runs out and stops the timer. The printer takes
 * the same TCP bytes twice, in chunks through receive() and as a whole job through finishJob().
 */
#include "DeviceSimulators.h"

#include "platform/print/ZplRenderer.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace sim {

PhMeterSimulator::PhMeterSimulator(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { sendNext(); });
}

void PhMeterSimulator::setValues(const QList<double> &values)
{
    m_values = values;
    // Going back to 0 keeps the index inside the new list, which may be shorter than the old one.
    m_next = 0;
}

void PhMeterSimulator::setInterval(int msecs)
{
    m_timer->setInterval(msecs);
}

QByteArray PhMeterSimulator::reading(double ph) const
{
    QString text = m_template;
    // With the default template, 23.1 degrees and a pH of 5.617, the text becomes "pH 5.62 23.1C",
    // and the default stop string adds CR LF.
    text.replace(QStringLiteral("{ph}"), QString::number(ph, 'f', 2));
    text.replace(QStringLiteral("{temp}"), QString::number(m_temperature, 'f', 1));
    return m_start + text.toLatin1() + m_stop;
}

void PhMeterSimulator::sendReading(double ph)
{
    emit transmit(reading(ph));
}

bool PhMeterSimulator::sendNext()
{
    if (m_values.isEmpty())
        return false;
    const double value = m_values.at(m_next);
    // The index wraps at the end: with three values it runs 0, 1, 2, 0. The empty check above also
    // keeps this remainder from dividing by zero.
    m_next = (m_next + 1) % m_values.size();
    sendReading(value);
    return true;
}

void PhMeterSimulator::sendText(const QString &text)
{
    emit transmit(m_start + text.toLatin1() + m_stop);
}

void PhMeterSimulator::start()
{
    m_timer->start();
}

void PhMeterSimulator::stop()
{
    m_timer->stop();
}

BarcodeSimulator::BarcodeSimulator(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!sendNext()) {
            // The end is noticed on the tick after the last code, so finishedCodes() comes one
            // interval later than that code.
            m_timer->stop();
            emit finishedCodes();
        }
    });
}

QString BarcodeSimulator::carcassCode(qint64 slaughterRecord, QChar band, int origin)
{
    // Record 1234, band A and origin 1 give "R0000000001234A1": 1 + 13 + 1 + 1 = 16 characters.
    return QStringLiteral("R%1%2%3")
        .arg(slaughterRecord, 13, 10, QLatin1Char('0'))
        .arg(band)
        .arg(origin);
}

void BarcodeSimulator::setCodes(const QStringList &codes)
{
    m_codes = codes;
    m_next = 0;
}

void BarcodeSimulator::setInterval(int msecs)
{
    m_timer->setInterval(msecs);
}

QByteArray BarcodeSimulator::frame(const QString &code) const
{
    return m_start + code.toLatin1() + m_stop;
}

void BarcodeSimulator::sendCode(const QString &code)
{
    emit transmit(frame(code));
}

bool BarcodeSimulator::sendNext()
{
    if (m_next >= m_codes.size())
        return false;
    sendCode(m_codes.at(m_next++));
    return true;
}

void BarcodeSimulator::start()
{
    m_timer->start();
}

void BarcodeSimulator::stop()
{
    m_timer->stop();
}

PrinterSink::PrinterSink(QObject *parent)
    : QObject(parent)
{
}

bool PrinterSink::setOutputFile(const QString &path)
{
    // Opening for append creates a missing file and leaves an existing one's content alone. The
    // path is kept only if this works.
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    m_outputPath = path;
    return true;
}

void PrinterSink::receive(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    m_data.append(data);
    if (!m_outputPath.isEmpty()) {
        QFile file(m_outputPath);
        if (file.open(QIODevice::Append))
            file.write(data);
    }
    if (m_echo) {
        // Written by length, since printer data may hold zero bytes that would end a C string.
        std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
        std::fflush(stdout);
    }
    emit received(data);
}

bool PrinterSink::setJobsFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    m_jobsFolder = path;
    return true;
}

bool PrinterSink::setPngFolder(const QString &path, int dotsPerMm)
{
    if (!QDir().mkpath(path))
        return false;
    m_pngFolder = path;
    m_dotsPerMm = dotsPerMm;
    return true;
}

void PrinterSink::finishJob(const QByteArray &job)
{
    // An empty job is still listed here and announced below, but it takes no number and writes no
    // file.
    m_jobs.append(job);
    if ((!m_jobsFolder.isEmpty() || !m_pngFolder.isEmpty()) && !job.isEmpty()) {
        // One number serves both the .job file and its pictures, so the two can be matched. It
        // grows only when a folder is set.
        const QString number = QStringLiteral("%1").arg(++m_jobsWritten, 4, 10, QLatin1Char('0'));
        if (!m_jobsFolder.isEmpty()) {
            // Written beside and renamed, so that a reader never sees half a job.
            const QString name = QDir(m_jobsFolder).filePath(number + QStringLiteral(".job"));
            QFile file(name + QStringLiteral(".part"));
            if (file.open(QIODevice::WriteOnly) && file.write(job) == job.size() && file.flush()) {
                file.close();
                QFile::rename(file.fileName(), name);
            }
        }
        if (!m_pngFolder.isEmpty()) {
            // One picture at a time: a job of many labels never holds them all.
            int i = 0;
            print::renderZplLabels(job, m_dotsPerMm, [&](print::ZplLabel &&label) {
                ++i;
                // For job 0003 the first label is 0003.png and the second 0003-2.png.
                const QString file = number + (i == 1 ? QString() : QStringLiteral("-%1").arg(i)) + QStringLiteral(".png");
                const QString name = QDir(m_pngFolder).filePath(file);
                // The same: a reader never sees half a picture.
                if (label.image.save(name + QStringLiteral(".part"), "PNG"))
                    QFile::rename(name + QStringLiteral(".part"), name);
                if (label.cut)
                    std::fprintf(stderr, "%s: label cut to the printer's size (%d x %d dots at %d dots a millimetre)\n",
                                 qPrintable(file), label.image.width(), label.image.height(), m_dotsPerMm);
                return true;
            });
        }
    }
    emit jobReceived(job);
}

} // namespace sim
