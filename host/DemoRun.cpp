/*
 * Plays one chamber opening through the program's own screens, saves a picture of the detail
 * window and ends the process. A timer calls step(), which looks at the current stage, returns at
 * once if what it waits for is not there yet, and otherwise acts and moves the stage on. The path
 * runs from the list to the detail and a barcode sent through a fifo, then splits: a weight, or a
 * pH value, is awaited first in the database and then on the screen. The record, band, weight and
 * classification found in one stage are kept in members for the later ones. Success and failure
 * both end in finish(), which does not return.
 */
#include "DemoRun.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A form can exist while hidden, so the name alone is not enough. Null means "not on the screen
// yet", and the stages answer it by waiting for the next tick.
QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// The grid of a window whose rows hold all the texts.
bool rowShows(QWidget *window, const QStringList &texts)
{
    // Header views are item views too and share their table's model, so the same rows may be
    // searched more than once; that cannot change a yes or no.
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            // Each text must equal the whole text of some cell in this row; the column does not
            // matter.
            bool all = true;
            for (const QString &text : texts)
                all = all && cells.contains(text);
            if (all)
                return true;
        }
    }
    return false;
}

// The number a grid cell shows ("1.234,5" or "1,234.5"), read back; NaN when it holds none.
double cellNumber(QString text)
{
    text = text.trimmed();
    const qsizetype comma = text.lastIndexOf(u','), point = text.lastIndexOf(u'.');
    // The separator that comes last is taken as the decimal one. In "1.234,5" the comma is at 5
    // and the point at 1, so the point goes and the comma becomes a point: 1234.5. A lone
    // separator is therefore a decimal one too: "1.234" gives 1.234.
    if (comma > point)
        text = text.remove(u'.').replace(u',', u'.');
    else
        text = text.remove(u',');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A comparison with NaN is false, so a cell without a number can never match the weight looked
    // for.
    return ok ? value : std::nan("");
}

// The values of a grid's column headed `title`.
QStringList columnTexts(QWidget *window, const QString &title)
{
    // A table and its header share one model, so values can appear twice; the list suits a search
    // for a value, not a count.
    QStringList texts;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() != title)
                continue;
            for (int row = 0; row < model->rowCount(); ++row)
                texts << model->index(row, column).data().toString();
        }
    }
    return texts;
}

// When the plant shows the live chamber view: false until its bar `bar` counts at least one half, then
// its figures printed in one line.
bool liveViewCounts(QWidget *detail, const char *bar)
{
    // A missing or hidden panel means there is nothing to wait for, so the answer is true.
    auto *view = detail->findChild<QWidget *>(QStringLiteral("pnlPainelCamara"));
    if (!view || !view->isVisible())
        return true;
    // A panel without the named bar counts as not ready, which ends in step()'s time limit.
    auto *counted = view->findChild<QProgressBar *>(QLatin1String(bar));
    if (!counted || counted->value() < 1)
        return false;
    QStringList texts;
    for (const char *name : {"lblComPH", "lblPesadas", "lblFaixa", "lblStatus", "lblLeituras"})
        if (auto *label = view->findChild<QLabel *>(QLatin1String(name)); label && label->isVisible())
            texts << label->text().replace(u'\n', QStringLiteral("; "));
    // Printed on each call that gets this far, so callers ask for the live view last, when
    // everything else they wait for is already there.
    std::printf("live chamber view: %s\n", texts.join(QStringLiteral(" | ")).toUtf8().constData());
    return true;
}

} // namespace

// Takes over the connection: finish() closes it.
DemoRun::DemoRun(Settings settings, PGconn *conn)
    : m_settings(std::move(settings))
    , m_conn(conn)
{
    // 200 ms makes five ticks a second; the time limit and the pause in step() are counted in
    // these ticks and must change with it.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &DemoRun::step);
}

void DemoRun::start()
{
    // The timer also fires inside the event loops of modal windows, which lets step() go on while
    // the detail is open.
    m_timer.start();
}

void DemoRun::fail(const QString &why)
{
    std::fprintf(stderr, "norva-host: demo run: %s\n", why.toLocal8Bit().constData());
    // What the screen showed when it went wrong, beside the picture that was asked for.
    if (QWidget *window = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow()) {
        // The suffix is added to the full name, "demo.png" giving "demo.png.falha.png", so a
        // failure never leaves its picture under the name of a successful one.
        const QString path = m_settings.screenshot + QStringLiteral(".falha.png");
        if (window->grab().save(path))
            std::fprintf(stderr, "norva-host: the screen at the failure is in %s\n", path.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    m_result = 1;
    finish();
}

void DemoRun::succeed(QWidget *detail)
{
    // The picture is the product of the run, so failing to write it turns success into failure.
    if (!detail->grab().save(m_settings.screenshot)) {
        fail(QStringLiteral("cannot write ") + m_settings.screenshot);
        return;
    }
    std::printf("picture written to %s\n", m_settings.screenshot.toLocal8Bit().constData());
    m_result = 0;
    finish();
}

void DemoRun::finish()
{
    m_timer.stop();
    // The screens are inside their modal loops; the picture is all that was asked for.
    PQfinish(m_conn);
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered progress
    // lines would be lost without this.
    std::fflush(stdout);
    std::_Exit(m_result);
}

bool DemoRun::send(const QString &fifo, const QString &line)
{
    // Opening a fifo for writing normally blocks until somebody reads it, which would freeze the
    // screens. With O_NONBLOCK the open fails at once when there is no reader, and the caller
    // reports it.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    // A partial write counts as failure, since the reader would get an incomplete line.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

// Gives the first column of the first row as text. No row, a NULL and a failed statement all give
// an empty string, which the waiting stages read as "not yet". Values fill $1, $2 and so on in
// list order.
QString DemoRun::queryValue(const char *sql, const QList<QByteArray> &values)
{
    std::vector<const char *> params;
    // Only pointers are stored; the byte arrays belong to the caller's list, which outlives the
    // statement.
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    PGresult *r = PQexecParams(m_conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    QString value;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    // PQgetvalue points into the result, so it is released only after the value has been copied
    // into the string.
    PQclear(r);
    return value;
}

void DemoRun::step()
{
    // Five ticks make a second: a limit of 60 seconds allows 300 ticks and fails on the next. The
    // count returns to zero after the barcode and after the pH are sent, so the limit covers each
    // stretch between those points, not the whole run.
    if (++m_ticks > m_settings.timeoutSeconds * 5) {
        fail(QStringLiteral("nothing happened for %1 seconds").arg(m_settings.timeoutSeconds));
        return;
    }
    switch (m_stage) {
    case Stage::WaitList: {
        QWidget *list = visibleWindow(QStringLiteral("F_DigitacaoPH"));
        auto *grid = list ? list->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1")) : nullptr;
        // The window can be visible before its grid has rows; opening the detail waits for at
        // least one.
        if (!grid || !grid->model() || grid->model()->rowCount() == 0)
            return;
        // The stage moves on first and the click is queued, so it runs after this step has
        // returned. A direct click would hold step() inside the detail's modal loop until that
        // window closed.
        m_stage = Stage::WaitDetail;
        // "Preencher Planilha" on the first opening: the detail's modal loop runs inside this call.
        if (auto *open = list->findChild<QAbstractButton *>(QStringLiteral("B_Altera")))
            QMetaObject::invokeMethod(open, &QAbstractButton::click, Qt::QueuedConnection);
        return;
    }
    case Stage::WaitDetail: {
        QWidget *detail = visibleWindow(QStringLiteral("F_DigitacaoPHDetalhe"));
        if (!detail)
            return;
        // A plant that weighs reads halves only with its weighing open (F1).
        auto *openWeighing = detail->findChild<QAbstractButton *>(QStringLiteral("btnAbrirPesagem"));
        // A plant that does not weigh is recognised by the button being absent or hidden.
        const bool weighs = openWeighing && openWeighing->isVisible();
        if (m_settings.weighing && !weighs) {
            fail(QStringLiteral("the plant does not weigh at chamber opening (GERAR_ESTOQUE_ABATE is not \"A\")"));
            return;
        }
        // The caption tells whether the weighing is still to be opened. It is compared exactly,
        // "&" included, so with any other caption the button is left alone.
        if (weighs && openWeighing->text() == QLatin1String("F1-&Abrir Pesagem")) {
            if (!openWeighing->isEnabled()) {
                fail(QStringLiteral("the weighing cannot be opened (no active rail order or no scale at the station)"));
                return;
            }
            openWeighing->click();
        }
        if (m_settings.weighing) {
            auto *automatic = detail->findChild<QAbstractButton *>(QStringLiteral("chkPesagemAuto"));
            if (!automatic) {
                fail(QStringLiteral("the detail has no automatic weighing"));
                return;
            }
            // A click toggles the box, so it is given only when the box is off.
            if (!automatic->isChecked())
                automatic->click();
        }
        // The first half of the opening that has no pH yet (no weight, when weighing).
        m_record = queryValue(m_settings.weighing
                                  ? "SELECT i.id_registro_abate || ',' || i.banda FROM norva_pec.historico_abertura_camara_item i"
                                    " WHERE i.peso_liquido IS NULL ORDER BY i.id_hist_abertura_camara_item LIMIT 1"
                                  : "SELECT i.id_registro_abate || ',' || i.banda FROM norva_pec.historico_abertura_camara_item i"
                                    " WHERE i.valor_ph IS NULL ORDER BY i.id_hist_abertura_camara_item LIMIT 1",
                              {});
        if (m_record.isEmpty()) {
            fail(m_settings.weighing ? QStringLiteral("the opening has no half carcass without weight")
                                     : QStringLiteral("the opening has no half carcass without pH"));
            return;
        }
        // The query joins record and band with a comma: "1234,2" gives band "2" and record "1234".
        // The band is taken first because the next line overwrites the joined text.
        m_band = m_record.section(u',', 1);
        m_record = m_record.section(u',', 0, 0);
        // "R", the record padded with zeros to 13 digits, the band and a final "1". Record 1234
        // with band 2 gives R000000000123421, 16 characters.
        const QString barcode = u'R' + m_record.rightJustified(13, u'0') + m_band + u'1';
        if (!send(m_settings.barcodeFifo, barcode)) {
            fail(QStringLiteral("cannot reach the barcode reader simulator at ") + m_settings.barcodeFifo);
            return;
        }
        std::printf("barcode %s sent\n", barcode.toLatin1().constData());
        m_barcode = barcode;
        m_stage = m_settings.weighing ? Stage::WaitWeight : Stage::WaitRow;
        // Starts a new time limit, and also the pause that WaitRow measures from the sending of
        // the barcode.
        m_ticks = 0;
        return;
    }
    case Stage::WaitWeight: {
        // The scale simulator empties the hook, hangs the half, lets it settle: the automatic
        // confirm writes the weight and the server its quarters, in one transaction.
        const QString written = queryValue(
            "SELECT i.peso_liquido || ';' || (SELECT count(*) FROM norva_pcp.quarteio q"
            "                                  WHERE q.id_hist_abertura_camara_item = i.id_hist_abertura_camara_item"
            "                                    AND q.data_estorno IS NULL)"
            "  FROM norva_pec.historico_abertura_camara_item i"
            " WHERE i.id_registro_abate = $1 AND i.banda = $2 AND i.peso_liquido IS NOT NULL",
            {m_record.toUtf8(), m_band.toUtf8()});
        // The query returns a row only once the weight is stored, so empty means the scale is not
        // done.
        if (written.isEmpty())
            return;
        m_weight = written.section(u';', 0, 0).toDouble();
        const int quarters = written.section(u';', 1).toInt();
        std::printf("half %s weighed: %s kg, %d quarter rows written\n", m_barcode.toLatin1().constData(),
                    written.section(u';', 0, 0).toLatin1().constData(), quarters);
        // Weight and quarters are committed together, so the count is final as soon as the weight
        // is seen. Another number is a failure, not a reason to wait.
        if (quarters != 3) {
            fail(QStringLiteral("the server wrote %1 quarter rows for the weighed half, not 3").arg(quarters));
            return;
        }
        m_stage = Stage::WaitWeightOnScreen;
        return;
    }
    case Stage::WaitWeightOnScreen: {
        QWidget *detail = visibleWindow(QStringLiteral("F_DigitacaoPHDetalhe"));
        if (!detail)
            return;
        bool shown = false;
        // The tolerance accepts a cell rounded to one decimal: 87.45 shown as 87,5 differs by
        // 0.05, just under 0.051.
        for (const QString &text : columnTexts(detail, QStringLiteral("Peso Resfriado")))
            shown = shown || std::abs(cellNumber(text) - m_weight) < 0.051;
        // The live view is asked only once the weight is shown, so its figures are printed a
        // single time.
        if (!shown || !liveViewCounts(detail, "barPesagem"))
            return;
        succeed(detail);
        return;
    }
    // The count was set to zero when the barcode was sent; the first four ticks return, and the
    // fifth, about a second later, sends the pH.
    case Stage::WaitRow:
        // The reader's packet is handled; then the meter's reading.
        if (m_ticks < 5)
            return;
        if (!send(m_settings.phFifo, m_settings.ph)) {
            fail(QStringLiteral("cannot reach the pH meter simulator at ") + m_settings.phFifo);
            return;
        }
        std::printf("pH %s sent\n", m_settings.ph.toLatin1().constData());
        m_stage = Stage::WaitServer;
        m_ticks = 0;
        return;
    case Stage::WaitServer:
        // A stored pH whose classification is still NULL also gives an empty string, so the stage
        // waits for both.
        m_status = queryValue("SELECT i.resultado_classificacao FROM norva_pec.historico_abertura_camara_item i"
                              " WHERE i.id_registro_abate = $1 AND i.banda = $2 AND i.valor_ph IS NOT NULL",
                              {m_record.toUtf8(), m_band.toUtf8()});
        if (m_status.isEmpty())
            return;
        std::printf("stored, classified %s\n", m_status.toLatin1().constData());
        m_stage = Stage::WaitScreen;
        return;
    case Stage::WaitScreen: {
        QWidget *detail = visibleWindow(QStringLiteral("F_DigitacaoPHDetalhe"));
        if (!detail || !rowShows(detail, {m_status}))
            return;
        // The first reading stamps the opening's collection times in the header.
        QStringList times;
        for (const char *name : {"cxDBDateEditInicioColeta", "cxDBDateEditFimColeta"}) {
            auto *edit = detail->findChild<QDateTimeEdit *>(QLatin1String(name));
            // A date edit always holds some date, so its minimum stands for "no time yet".
            // Returning here drops the partial list, and the next tick builds it again.
            if (!edit || edit->dateTime() == edit->minimumDateTime())
                return;
            times << edit->dateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        if (!liveViewCounts(detail, "barPH"))
            return;
        // Both entries exist at this point, because a missing edit or time has already returned
        // above.
        std::printf("collection times %s - %s\n", times[0].toLatin1().constData(), times[1].toLatin1().constData());
        succeed(detail);
        return;
    }
    }
}
