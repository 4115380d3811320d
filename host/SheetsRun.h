#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

// The inspector's printing, played without a display: ticks the first two chamber openings of the
// list, and writes the collection sheet, the filled sheet and the pH check record of both through
// the print dialog's "Exportar" as three PDF files into a folder, printing one line per file with its
// page count.
class SheetsRun : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString folder;
        QString destination = QStringLiteral("UE");  // the check record's destination of approved carcasses
        int timeoutSeconds = qEnvironmentVariableIntValue("NORVA_DEMO_TIMEOUT") > 0 ? qEnvironmentVariableIntValue("NORVA_DEMO_TIMEOUT") : 90;
    };

    explicit SheetsRun(Settings settings);
    void start();

    // 0 once the three files are written; 1 while not, or after a failure.
    int result() const { return m_result; }

    // The pages of a PDF file, counted from its page objects; 0 when it is not one.
    static int pdfPages(const QString &file);

private:
    void step();
    void fail(const QString &why);
    void finish();
    QString filePath() const;

    enum class Stage { WaitList, WaitDialog, WaitSaveDialog, WaitMessage, WaitDialogClosed };
    Settings m_settings;
    QTimer m_timer;
    Stage m_stage = Stage::WaitList;
    int m_sheet = 0;
    int m_ticks = 0;
    int m_result = 1;
};
