#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <libpq-fe.h>

class QWidget;

// The inspector's second copies, played without a display, with the company's classification layout
// (the demo's new-style or old-style one): the pH entry of the first chamber opening is opened, two halves of band A are ticked,
// F3 is pressed, the login dialog is answered by the second login (INSPETOR), and the label dialog
// prints band A of every piece on the current printer ("TSPRN"). What the printer sink received is
// copied into a folder, one file per job, with one line per file; the run fails when a job is
// missing or is not the layout's kind.
class LabelRun : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString folder;
        QString jobs = qEnvironmentVariable("NORVA_SINK_TRABALHOS");  // the sink's folder of jobs
        QString user = QStringLiteral("INSPETOR");
        QString password;  // the second login's
        int timeoutSeconds = qEnvironmentVariableIntValue("NORVA_DEMO_TIMEOUT") > 0 ? qEnvironmentVariableIntValue("NORVA_DEMO_TIMEOUT") : 90;
    };

    LabelRun(Settings settings, PGconn *conn);
    void start();

private:
    void step();
    void fail(const QString &why);
    void finish(int result);
    bool useLayout();
    QStringList newJobs() const;
    bool copyJobs();

    enum class Stage { WaitList, WaitDetail, WaitLogin, WaitDialog, WaitMessage, WaitJobs };
    Settings m_settings;
    PGconn *m_conn;
    QTimer m_timer;
    Stage m_stage = Stage::WaitList;
    int m_run = 0;
    int m_ticks = 0;
    int m_halves = 0;
    QList<int> m_sequences;  // slaughter sequences of the ticked halves
    QSet<QString> m_before; // the sink's jobs before the run
};
