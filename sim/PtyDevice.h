#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace sim {

// A pseudo-terminal pair: a program opens slavePath() as its serial port and the simulator talks on
// the master side. The slave is held open here as well, so the terminal survives the program
// closing and reopening its port. Bytes written while nobody reads fill the terminal's buffer;
// what does not fit is dropped, as on a real line.
class PtyDevice : public QObject
{
    Q_OBJECT

public:
    explicit PtyDevice(QObject *parent = nullptr);
    ~PtyDevice() override;

    // Creates the pair in raw mode (no echo, no line editing); false with errorString() on failure.
    bool open();
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_errorString; }

    // Writes to the master, so the bytes arrive at the slave; returns the bytes accepted.
    qint64 write(const QByteArray &data);

signals:
    // Bytes the program wrote to the slave.
    void received(const QByteArray &data);

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_errorString;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sim
