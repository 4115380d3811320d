#include "DemoRun.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            bool all = true;
            for (const QString &text : texts)
                all = all && cells.contains(text);
            if (all)
                return true;
        }
    }
    return false;
}

} // namespace

DemoRun::DemoRun(Settings settings, PGconn *conn)
    : m_settings(std::move(settings))
    , m_conn(conn)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &DemoRun::step);
}

void DemoRun::start()
{
    m_timer.start();
}

void DemoRun::fail(const QString &why)
{
    std::fprintf(stderr, "norva-host: demo run: %s\n", why.toLocal8Bit().constData());
    // What the screen showed when it went wrong, beside the picture that was asked for.
    if (QWidget *window = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow()) {
        const QString path = m_settings.screenshot + QStringLiteral(".falha.png");
        if (window->grab().save(path))
            std::fprintf(stderr, "norva-host: the screen at the failure is in %s\n", path.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    m_result = 1;
    finish();
}

void DemoRun::finish()
{
    m_timer.stop();
    // The screens are inside their modal loops; the picture is all that was asked for.
    PQfinish(m_conn);
    std::fflush(stdout);
    std::_Exit(m_result);
}

bool DemoRun::send(const QString &fifo, const QString &line)
{
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

QString DemoRun::queryValue(const char *sql, const QList<QByteArray> &values)
{
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    PGresult *r = PQexecParams(m_conn, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    QString value;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return value;
}

void DemoRun::step()
{
    if (++m_ticks > m_settings.timeoutSeconds * 5) {
        fail(QStringLiteral("nothing happened for %1 seconds").arg(m_settings.timeoutSeconds));
        return;
    }
    switch (m_stage) {
    case Stage::WaitList: {
        QWidget *list = visibleWindow(QStringLiteral("F_DigitacaoPH"));
        auto *grid = list ? list->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1")) : nullptr;
        if (!grid || !grid->model() || grid->model()->rowCount() == 0)
            return;
        m_stage = Stage::WaitDetail;
        // "Preencher Planilha" on the first opening: the detail's modal loop runs inside this call.
        if (auto *open = list->findChild<QAbstractButton *>(QStringLiteral("B_Altera")))
            QMetaObject::invokeMethod(open, &QAbstractButton::click, Qt::QueuedConnection);
        return;
    }
    case Stage::WaitDetail: {
        if (!visibleWindow(QStringLiteral("F_DigitacaoPHDetalhe")))
            return;
        // The first half of the opening that has no pH yet.
        m_record = queryValue("SELECT i.id_registro_abate || ',' || i.banda FROM norva_pec.historico_abertura_camara_item i"
                              " WHERE i.valor_ph IS NULL ORDER BY i.id_hist_abertura_camara_item LIMIT 1",
                              {});
        if (m_record.isEmpty()) {
            fail(QStringLiteral("the opening has no half carcass without pH"));
            return;
        }
        m_band = m_record.section(u',', 1);
        m_record = m_record.section(u',', 0, 0);
        const QString barcode = u'R' + m_record.rightJustified(13, u'0') + m_band + u'1';
        if (!send(m_settings.barcodeFifo, barcode)) {
            fail(QStringLiteral("cannot reach the barcode reader simulator at ") + m_settings.barcodeFifo);
            return;
        }
        std::printf("barcode %s sent\n", barcode.toLatin1().constData());
        m_stage = Stage::WaitRow;
        m_ticks = 0;
        return;
    }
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
            if (!edit || edit->dateTime() == edit->minimumDateTime())
                return;
            times << edit->dateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        std::printf("collection times %s - %s\n", times[0].toLatin1().constData(), times[1].toLatin1().constData());
        if (!detail->grab().save(m_settings.screenshot)) {
            fail(QStringLiteral("cannot write ") + m_settings.screenshot);
            return;
        }
        std::printf("picture written to %s\n", m_settings.screenshot.toLocal8Bit().constData());
        m_result = 0;
        finish();
        return;
    }
    }
}
