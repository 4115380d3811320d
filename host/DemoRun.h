#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

#include <libpq-fe.h>

// The inspector's first reading, played for a picture: opens the pH entry of the first chamber
// opening (and its weighing, when the plant weighs), sends one carcass barcode and one pH reading
// through the device simulators, waits until the reloaded row shows the server's classification, and
// saves a picture of the screen. With `weighing` the half is weighed instead: automatic weighing is
// ticked, the scale simulator's half settles and is confirmed, the server writes the weight and the
// quarters, and the picture shows the weight in the "Peso Resfriado" column.
class DemoRun : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString screenshot;   // the PNG to write
        QString barcodeFifo;  // the barcode reader simulator's input
        QString phFifo;       // the pH meter simulator's input
        QString ph = QStringLiteral("5.82");
        bool weighing = false;
        int timeoutSeconds = qEnvironmentVariableIntValue("NORVA_DEMO_TIMEOUT") > 0 ? qEnvironmentVariableIntValue("NORVA_DEMO_TIMEOUT") : 90;
    };

    DemoRun(Settings settings, PGconn *conn);
    void start();

    // 0 once the picture is saved; 1 while not, or after a failure.
    int result() const { return m_result; }

private:
    void step();
    void fail(const QString &why);
    // The picture of the detail saved: the run succeeded.
    void succeed(QWidget *detail);
    void finish();
    bool send(const QString &fifo, const QString &line);
    QString queryValue(const char *sql, const QList<QByteArray> &params);

    enum class Stage { WaitList, WaitDetail, WaitRow, WaitServer, WaitScreen, WaitWeight, WaitWeightOnScreen };
    Settings m_settings;
    PGconn *m_conn;
    QTimer m_timer;
    Stage m_stage = Stage::WaitList;
    int m_ticks = 0;
    int m_result = 1;
    QString m_record;
    QString m_band;
    QString m_status;
    double m_weight = 0;
    QString m_barcode;
};
