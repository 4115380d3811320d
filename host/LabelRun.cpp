/*
 * Plays the inspector's part in the running application to print second copies of carcass labels,
 * then collects what the printer sink received. start() checks the jobs folder and the layout in
 * the database and notes the jobs already there, so that later ones can be told apart. From then
 * on a timer calls step(), which holds one stage at a time: it looks for a window by object name,
 * queues its clicks or keys, and moves to the next stage. When the expected number of jobs has
 * come, copyJobs() copies and checks them. Success and failure both leave through finish(), which
 * ends the process.
 */
#include "LabelRun.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// One kind of label the run can check. The name is compared whole with the description read from
// the database, accents included.
struct Layout
{
    const char *name;         // its description in the demo plant
    const char *kind;         // in the copied files' names
    const char *extension;
    int jobsPerHalf;          // new-style: one job per label (three pieces of band A); old-style: one per half
};

// The order matters: copyJobs() takes index 0 for the ZPL layout and the other for plain text.
const Layout kLayouts[] = {
    {"ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (ZPL)", "novo", "zpl", 3},
    {"ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (TEXTO)", "antigo", "txt", 1},
};
// How many halves are ticked. With 2, the new layout must give 2 * 3 = 6 jobs and the old one 2 *
// 1 = 2.
constexpr int kHalves = 2;

// Null when no such window is shown, which most stages take as "not yet" and try again at the next
// tick.
QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// The click is queued because it may open a modal window: called directly, it would hold step()
// inside that window's loop before the next stage is set. A button that is not found is passed
// over, and the run then ends by its time limit.
void clickLater(QWidget *window, const char *button)
{
    if (auto *b = window->findChild<QAbstractButton *>(QLatin1String(button)))
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

// Finds a column by its exact title, so the grid's column order does not matter; -1 when no column
// has it.
int columnHeaded(const QAbstractItemModel *model, const QString &title)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    return -1;
}

} // namespace

// The run takes over the connection: useLayout() reads through it and finish() closes it.
LabelRun::LabelRun(Settings settings, PGconn *conn)
    : m_settings(std::move(settings))
    , m_conn(conn)
{
    // Five ticks a second; the time limit in step() multiplies seconds by 5 and must change with
    // this interval.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &LabelRun::step);
}

void LabelRun::start()
{
    if (m_settings.jobs.isEmpty() || !QDir(m_settings.jobs).exists()) {
        fail(QStringLiteral("no folder of the printer sink's jobs (NORVA_SINK_TRABALHOS)"));
        return;
    }
    // Runs before the timer starts, so the list of earlier jobs is taken before this run can print
    // anything.
    if (!useLayout())
        return;
    m_timer.start();
}

// Does not come back to its caller, since finish() ends the process.
void LabelRun::fail(const QString &why)
{
    std::fprintf(stderr, "norva-host: label run: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    finish(1);
}

void LabelRun::finish(int result)
{
    m_timer.stop();
    // The screens are inside their modal loops; the files are all that was asked for.
    PQfinish(m_conn);
    std::fflush(stdout);
    // Leaves without running destructors or flushing the C streams, hence the flush of stdout just
    // before; fail() has already flushed stderr.
    std::_Exit(result);
}

// The run is that of the company's classification layout, one copy keyed by the carcass weighing: the
// plant's parameters are the enterprise system's, so whoever starts the run makes the layout the company's.
bool LabelRun::useLayout()
{
    PGresult *r = PQexec(m_conn,
                         "SELECT l.descricao FROM norva_pec.parametros p"
                         "  JOIN norva_ven.layout_exp l ON l.id_layout_exp = p.layout_etiqueta_classificacao"
                         " WHERE p.codigo_empresa = 1 AND p.quantidade_etiquetas = 1 AND p.local_imp_etq_rastreabilidade = 1");
    const bool read = PQresultStatus(r) == PGRES_TUPLES_OK;
    // No row, or more than one, leaves the name empty; that matches no layout and is reported
    // below as a wrong layout, not as a read error.
    const QString name = read && PQntuples(r) == 1 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    // Copied before PQclear, which frees the result's message along with it.
    const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!read) {
        fail(QStringLiteral("the company's classification layout cannot be read: ") + error);
        return false;
    }
    m_run = -1;
    for (int i = 0; i < int(std::size(kLayouts)); ++i)
        if (name == QString::fromUtf8(kLayouts[i].name))
            m_run = i;
    if (m_run < 0) {
        fail(QStringLiteral("the company's classification layout is not one of the demo's, printed once by the carcass"
                             " weighing (\"%1\"); scripts/run --label sets it").arg(name));
        return false;
    }
    // Jobs left by earlier runs stay in the folder; newJobs() leaves out these names.
    const QStringList existing = QDir(m_settings.jobs).entryList({QStringLiteral("*.job")}, QDir::Files);
    m_before = QSet<QString>(existing.begin(), existing.end());
    return true;
}

// Goes by file name alone and sorts by it, so the copies are numbered in the order of the jobs'
// names.
QStringList LabelRun::newJobs() const
{
    QStringList jobs;
    for (const QString &job : QDir(m_settings.jobs).entryList({QStringLiteral("*.job")}, QDir::Files, QDir::Name))
        if (!m_before.contains(job))
            jobs << job;
    return jobs;
}

// The run's jobs into the folder, each checked against the layout's kind and the ticked halves.
bool LabelRun::copyJobs()
{
    const Layout &layout = kLayouts[m_run];
    const QStringList jobs = newJobs();
    for (int i = 0; i < jobs.size(); ++i) {
        QFile in(QDir(m_settings.jobs).filePath(jobs[i]));
        if (!in.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read the job ") + in.fileName());
            return false;
        }
        const QByteArray bytes = in.readAll();
        // Numbered from 1 in two digits: the third job of the new layout becomes
        // segunda-via-novo-03.zpl.
        const QString file = QDir(m_settings.folder).filePath(
            QStringLiteral("segunda-via-%1-%2.%3").arg(QLatin1String(layout.kind)).arg(i + 1, 2, 10, QLatin1Char('0')).arg(QLatin1String(layout.extension)));
        // Written before its content is checked, so a job that is refused below can still be read
        // in the folder.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            fail(QStringLiteral("cannot write ") + file);
            return false;
        }
        const QString text = QString::fromUtf8(bytes);
        // A ZPL job must open with ^XA and hold ^XZ; a text job must have exactly nine line ends
        // and no caret.
        const bool rightKind = m_run == 0 ? text.startsWith(QLatin1String("^XA")) && text.contains(QLatin1String("^XZ"))
                                          : text.count(QLatin1String("\r\n")) == 9 && !text.contains(u'^');
        // Both layouts print the slaughter sequence: the new one as it is, the old one in four digits.
        bool ofATickedHalf = false;
        // For sequence 7 the new layout must hold "SEQ. 7 ", whose closing space keeps 70 from
        // matching, and the old one " 0007".
        for (int sequence : m_sequences)
            ofATickedHalf = ofATickedHalf
                            || (m_run == 0 ? text.contains(QStringLiteral("SEQ. %1 ").arg(sequence))
                                           : text.contains(QStringLiteral(" %1").arg(sequence, 4, 10, QLatin1Char('0'))));
        if (!rightKind || !ofATickedHalf) {
            fail(QStringLiteral("the job %1 is not a %2 label of a ticked half:\n%3").arg(jobs[i], QLatin1String(layout.kind), text));
            return false;
        }
        // One line: the label's texts (a ZPL label's fields, an old-style label's second line).
        QString first;
        // At most the first five fields are shown, to keep the line short.
        if (m_run == 0) {
            static const QRegularExpression field(QStringLiteral("\\^FD([^^]*)\\^FS"));
            QStringList texts;
            for (auto it = field.globalMatch(text); it.hasNext() && texts.size() < 5;)
                texts << it.next().captured(1);
            first = texts.join(QStringLiteral(" | "));
        } else {
            first = text.section(QStringLiteral("\r\n"), 1, 1);
        }
        std::printf("%s: %d bytes: %s\n", file.toLocal8Bit().constData(), int(bytes.size()), first.toLocal8Bit().constData());
    }
    std::fflush(stdout);
    return true;
}

// One tick of the run. A stage whose window or data is not there yet returns without changing
// anything and is tried again 200 ms later.
void LabelRun::step()
{
    // The limit is for each stage, as the count goes back to 0 whenever the stage changes: 60
    // seconds allow 300 ticks, and the 301st fails.
    if (++m_ticks > m_settings.timeoutSeconds * 5) {
        // Indexed by the stage's number, so the texts must keep the order of the Stage values.
        static const char *const stages[] = {"the list",          "the pH entry",          "the login dialog",
                                             "the label dialog",  "the message",           "the printer's jobs",
                                             "the pH entry to close"};
        QStringList windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windows << w->objectName();
        fail(QStringLiteral("waited %1 seconds for %2 (%3 layout); windows shown: %4; jobs received: %5")
                 .arg(m_settings.timeoutSeconds)
                 .arg(QLatin1String(stages[int(m_stage)]), QLatin1String(kLayouts[m_run].kind), windows.join(QStringLiteral(", ")))
                 .arg(newJobs().size()));
        return;
    }
    switch (m_stage) {
    case Stage::WaitList: {
        QWidget *list = visibleWindow(QStringLiteral("F_DigitacaoPH"));
        auto *grid = list ? list->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1")) : nullptr;
        // An empty grid counts as still loading, and an entry already open keeps the run from
        // opening another.
        if (!grid || !grid->model() || grid->model()->rowCount() == 0 || visibleWindow(QStringLiteral("F_DigitacaoPHDetalhe")))
            return;
        clickLater(list, "B_Altera");
        m_stage = Stage::WaitDetail;
        m_ticks = 0;
        return;
    }
    case Stage::WaitDetail: {
        QWidget *detail = visibleWindow(QStringLiteral("F_DigitacaoPHDetalhe"));
        auto *grid = detail ? detail->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1DBTableView1")) : nullptr;
        QAbstractItemModel *model = grid ? grid->model() : nullptr;
        // Rows of the other band are skipped below, so twice as many rows as halves to tick are
        // awaited.
        if (!model || model->rowCount() < 2 * kHalves)
            return;
        const int tick = columnHeaded(model, QStringLiteral("..."));
        const int half = columnHeaded(model, QStringLiteral("Lote/Sequência/Banda"));
        if (tick < 0 || half < 0) {
            fail(QStringLiteral("the pH entry's grid has no \"...\" or \"Lote/Sequência/Banda\" column"));
            return;
        }
        // The first halves of band A, ticked as the inspector clicks their boxes.
        m_sequences.clear();
        m_halves = 0;
        for (int row = 0; row < model->rowCount() && m_halves < kHalves; ++row) {
            if (!model->index(row, half).data().toString().endsWith(QLatin1String("-1")))
                continue;
            model->setData(model->index(row, tick), Qt::Checked, Qt::CheckStateRole);
            // Read back because the model may refuse the tick; going on would print fewer labels
            // than expected.
            if (model->index(row, tick).data(Qt::CheckStateRole).toInt() != Qt::Checked) {
                fail(QStringLiteral("the half of row %1 cannot be ticked").arg(row + 1));
                return;
            }
            // The middle part of the text: "15-7-1" gives 7, which copyJobs() looks for in the
            // labels.
            m_sequences << model->index(row, half).data().toString().section(u'-', 1, 1).trimmed().toInt();
            ++m_halves;
        }
        if (m_halves < kHalves) {
            fail(QStringLiteral("the opening has fewer than %1 halves of band A").arg(kHalves));
            return;
        }
        // Posted, not sent, so that step() returns before any window the key opens starts its own
        // loop. Qt deletes the event after delivery.
        QCoreApplication::postEvent(detail, new QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier));
        m_stage = Stage::WaitLogin;
        m_ticks = 0;
        return;
    }
    case Stage::WaitLogin: {
        QWidget *login = visibleWindow(QStringLiteral("F_VerificaSenha"));
        auto *user = login ? login->findChild<QLineEdit *>(QStringLiteral("Usuario")) : nullptr;
        auto *password = login ? login->findChild<QLineEdit *>(QStringLiteral("Senha")) : nullptr;
        if (!user || !password)
            return;
        user->setText(m_settings.user);
        password->setText(m_settings.password);
        password->setFocus();
        QCoreApplication::postEvent(password, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        m_stage = Stage::WaitDialog;
        m_ticks = 0;
        return;
    }
    case Stage::WaitDialog: {
        // Looked for first: a message at this point means the login or the labels were refused,
        // and its text tells more than a time-out would.
        if (QWidget *message = visibleWindow(QStringLiteral("F_MensagemPadrao"))) {
            auto *text = message->findChild<QLabel *>(QStringLiteral("lblMsg"));
            fail(QStringLiteral("the label dialog did not come: ") + (text ? text->text() : QString()));
            return;
        }
        QWidget *dialog = visibleWindow(QStringLiteral("F_MensagemEtiqueta"));
        auto *port = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1")) : nullptr;
        auto *bandB = dialog ? dialog->findChild<QCheckBox *>(QStringLiteral("chkBandaB")) : nullptr;
        if (!port || !bandB)
            return;
        // findText gives -1 when the list lacks this entry, which leaves nothing selected.
        port->setCurrentIndex(port->findText(QStringLiteral("TSPRN")));
        // Only band A is printed; the count of jobs per half relies on it.
        bandB->setChecked(false);
        clickLater(dialog, "SpeedButton1");
        m_stage = Stage::WaitMessage;
        m_ticks = 0;
        return;
    }
    case Stage::WaitMessage: {
        // The plant may show the label before it is printed: what it shows is kept beside the jobs.
        if (QWidget *preview = visibleWindow(QStringLiteral("F_PreviaEtiqueta"))) {
            const QString file = QDir(m_settings.folder).filePath(QStringLiteral("previa-") + QLatin1String(kLayouts[m_run].kind));
            auto *picture = preview->findChild<QLabel *>(QStringLiteral("imgEtiqueta"));
            auto *lines = preview->findChild<QPlainTextEdit *>(QStringLiteral("memLinhas"));
            // The preview shows either text lines or a picture; the one in use decides whether a
            // .texto or a .png file is written.
            if (lines && !lines->isHidden()) {
                QFile out(file + QStringLiteral(".texto"));
                if (!out.open(QIODevice::WriteOnly) || out.write(lines->toPlainText().toUtf8()) < 0) {
                    fail(QStringLiteral("cannot write ") + out.fileName());
                    return;
                }
            } else if (!picture || !picture->pixmap().save(file + QStringLiteral(".png"), "PNG")) {
                fail(QStringLiteral("cannot write the label preview ") + file + QStringLiteral(".png"));
                return;
            }
            clickLater(preview, "btnImprimir");
            // The stage and its tick count stay as they are, so another preview or the final
            // message is handled next; a later preview overwrites the file of the one before.
            return;
        }
        QWidget *message = visibleWindow(QStringLiteral("F_MensagemPadrao"));
        auto *text = message ? message->findChild<QLabel *>(QStringLiteral("lblMsg")) : nullptr;
        if (!text)
            return;
        // Any other text is taken as a failure and reported as it stands.
        if (text->text() != QLatin1String("Etiqueta Gerada com Sucesso!")) {
            fail(QStringLiteral("the second copies failed: ") + text->text());
            return;
        }
        clickLater(message, "btnOk");
        m_stage = Stage::WaitJobs;
        m_ticks = 0;
        return;
    }
    case Stage::WaitJobs: {
        const int expected = m_halves * kLayouts[m_run].jobsPerHalf;
        const int received = int(newJobs().size());
        // Too many jobs can never become right by waiting, so this fails at once, while too few
        // are waited for.
        if (received > expected) {
            fail(QStringLiteral("the printer received %1 jobs, %2 expected").arg(received).arg(expected));
            return;
        }
        // The label threads may still be printing when the message shows.
        if (received < expected || visibleWindow(QStringLiteral("F_MensagemPadrao")))
            return;
        if (!copyJobs())
            return;
        finish(0);
        return;
    }
    }
}
