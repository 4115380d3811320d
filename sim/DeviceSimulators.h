#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace sim {

// A pH meter: each reading is the text template with "{ph}" (two decimals) and "{temp}" (one
// decimal) filled in, framed by the station's start and stop strings. Readings are sent on demand
// or, with an interval, one after another from the list of values (cycling).
class PhMeterSimulator : public QObject
{
    Q_OBJECT

public:
    explicit PhMeterSimulator(QObject *parent = nullptr);

    void setStartString(const QByteArray &start) { m_start = start; }
    void setStopString(const QByteArray &stop) { m_stop = stop; }
    void setTemplate(const QString &text) { m_template = text; }
    void setTemperature(double celsius) { m_temperature = celsius; }
    void setValues(const QList<double> &values);
    void setInterval(int msecs);

    // The framed string of one reading.
    QByteArray reading(double ph) const;

    void sendReading(double ph);
    // Sends the next value of the list (false when the list is empty).
    bool sendNext();
    // Sends a text as it is, framed (a reading the meter garbled, for instance).
    void sendText(const QString &text);

    void start();
    void stop();

signals:
    void transmit(const QByteArray &data);

private:
    QByteArray m_start;
    QByteArray m_stop = "\r\n";
    QString m_template = QStringLiteral("pH {ph} {temp}C");
    double m_temperature = 23.1;
    QList<double> m_values;
    int m_next = 0;
    QTimer *m_timer;
};

// A barcode reader: each code is sent framed by start and stop strings, on demand or, with an
// interval, one after another from its list (once through).
class BarcodeSimulator : public QObject
{
    Q_OBJECT

public:
    explicit BarcodeSimulator(QObject *parent = nullptr);

    // The 16-character carcass code: "R", the slaughter record id in 13 digits, band, origin.
    static QString carcassCode(qint64 slaughterRecord, QChar band, int origin);

    void setStartString(const QByteArray &start) { m_start = start; }
    void setStopString(const QByteArray &stop) { m_stop = stop; }
    void setCodes(const QStringList &codes);
    void setInterval(int msecs);

    QByteArray frame(const QString &code) const;
    void sendCode(const QString &code);
    // Sends the next code of the list; false when none is left.
    bool sendNext();
    bool hasNext() const { return m_next < m_codes.size(); }

    void start();
    void stop();

signals:
    void transmit(const QByteArray &data);
    void finishedCodes();

private:
    QByteArray m_start;
    QByteArray m_stop = "\r\n";
    QStringList m_codes;
    int m_next = 0;
    QTimer *m_timer;
};

// A raw printer: records every byte it receives. A TCP connection is one job (jobReceived when
// the client closes it); bytes from a serial line have no job boundary and only arrive through
// received().
class PrinterSink : public QObject
{
    Q_OBJECT

public:
    explicit PrinterSink(QObject *parent = nullptr);

    // Appends everything received to this file (created when missing).
    bool setOutputFile(const QString &path);
    // Also writes each finished job, when not empty, to a file of its own in this folder: 0001.job...
    bool setJobsFolder(const QString &path);
    // Also writes everything received to standard output.
    void setEcho(bool echo) { m_echo = echo; }
    // Also draws each finished ZPL job, as a printer of `dotsPerMm` dots a millimetre would print it,
    // into this folder: 0001.png, a job's second label 0001-2.png... (numbered as its .job file); a
    // label past the printer's size is drawn cut to it, with a line on standard error. Needs a
    // QGuiApplication.
    bool setPngFolder(const QString &path, int dotsPerMm);

    QByteArray data() const { return m_data; }
    QList<QByteArray> jobs() const { return m_jobs; }

    // Feeds received bytes (a port or a socket calls this).
    void receive(const QByteArray &data);
    void finishJob(const QByteArray &job);

signals:
    void received(const QByteArray &data);
    void jobReceived(const QByteArray &job);

private:
    QString m_outputPath;
    QString m_jobsFolder;
    QString m_pngFolder;
    int m_dotsPerMm = 8;
    int m_jobsWritten = 0;
    bool m_echo = false;
    QByteArray m_data;
    QList<QByteArray> m_jobs;
};

} // namespace sim
