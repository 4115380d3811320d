/*
 * Produces three PDF files by driving the list, the print dialog, the save dialog and the closing
 * message from a 200 ms timer. step() keeps a stage and the index of the current sheet: the list's
 * openings are ticked once, then the stages from the print dialog to its closing repeat for each
 * sheet. A file counts as written only when the message is no error and pdfPages() finds a page in
 * it. The process ends in finish(), with 0 after the last sheet or 1 at the first failure.
 */
#include "SheetsRun.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// One file to produce and the way to it through the screens.
struct Sheet
{
    const char *file;
    const char *button;  // of the list: "Imprimir Planilha Coleta" or "Imprimir Planilha Preenchida"
    bool check;          // the pH check record instead of the sheet
};

// The last two open the dialog with the same button; only the check flag tells them apart.
const Sheet kSheets[] = {
    {"planilha-coleta.pdf", "B_Filtro", false},
    {"planilha-preenchida.pdf", "B_Print", false},
    {"checagem-ph.pdf", "B_Print", true},
};

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Finds a window by its class, for the file dialog and message boxes, which are not looked up by
// object name here.
template <typename T>
T *visibleOf()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// The click waits in the event queue, so a modal dialog it opens does not run inside step().
void clickLater(QWidget *window, const char *button)
{
    if (auto *b = window->findChild<QAbstractButton *>(QLatin1String(button)))
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
}

} // namespace

SheetsRun::SheetsRun(Settings settings)
    : m_settings(std::move(settings))
{
    // The time limit in step() counts five ticks a second and depends on this interval.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &SheetsRun::step);
}

void SheetsRun::start()
{
    m_timer.start();
}

int SheetsRun::pdfPages(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = pdf.readAll();
    if (!bytes.startsWith("%PDF"))
        return 0;
    // The lookahead leaves out /Pages, the node of the page tree: a file with one /Pages and two
    // /Page objects gives 2. Only objects readable in the raw bytes are counted.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(bytes).count(page));
}

// Follows m_sheet, so the path changes as soon as the index moves on.
QString SheetsRun::filePath() const
{
    return QDir(m_settings.folder).filePath(QString::fromLatin1(kSheets[m_sheet].file));
}

// Ends the process through finish(), so no caller continues after it.
void SheetsRun::fail(const QString &why)
{
    std::fprintf(stderr, "norva-host: sheets run: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    m_result = 1;
    finish();
}

void SheetsRun::finish()
{
    m_timer.stop();
    // The screens are inside their modal loops; the files are all that was asked for.
    std::fflush(stdout);
    // Leaves without destructors or exit handlers, which is why stdout is flushed just before.
    std::_Exit(m_result);
}

void SheetsRun::step()
{
    if (++m_ticks > m_settings.timeoutSeconds * 5) {
        // In the order of the Stage enum, whose value is the index.
        static const char *const stages[] = {"the list's openings", "the print dialog", "the save dialog",
                                             "the message of the written file", "the print dialog to close"};
        QStringList windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windows << w->objectName() + QLatin1Char('(') + QLatin1String(w->metaObject()->className()) + QLatin1Char(')');
        fail(QStringLiteral("waited %1 seconds for %2 of %3; windows shown: %4")
                 .arg(m_settings.timeoutSeconds)
                 .arg(QLatin1String(stages[int(m_stage)]), QLatin1String(kSheets[m_sheet].file), windows.join(QStringLiteral(", "))));
        return;
    }
    // Refers to the sheet at the start of the tick; after m_sheet is raised below, the table is
    // read again.
    const Sheet &sheet = kSheets[m_sheet];
    switch (m_stage) {
    case Stage::WaitList: {
        QWidget *list = visibleWindow(QStringLiteral("F_DigitacaoPH"));
        auto *grid = list ? list->findChild<QAbstractItemView *>(QStringLiteral("cxGrid1")) : nullptr;
        QAbstractItemModel *model = grid ? grid->model() : nullptr;
        if (!model || model->rowCount() < 2)
            return;
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Imprimir"))
                column = c;
        if (column < 0) {
            fail(QStringLiteral("the list has no \"Imprimir\" column"));
            return;
        }
        // The first two openings ticked, as the inspector clicks their boxes.
        for (int row = 0; row < 2; ++row) {
            model->setData(model->index(row, column), Qt::Checked, Qt::CheckStateRole);
            // Read back, since the model may not accept the tick.
            if (model->index(row, column).data(Qt::CheckStateRole).toInt() != Qt::Checked) {
                fail(QStringLiteral("the opening of row %1 cannot be ticked").arg(row + 1));
                return;
            }
        }
        // The ticks stay for the later sheets: the run never comes back to this stage and only
        // clicks the next sheet's button.
        clickLater(list, sheet.button);
        m_stage = Stage::WaitDialog;
        m_ticks = 0;
        return;
    }
    case Stage::WaitDialog: {
        QWidget *dialog = visibleWindow(QStringLiteral("F_DigitacaoPHPlanilhaPreenchida"));
        if (!dialog)
            return;
        if (sheet.check) {
            auto *check = dialog->findChild<QAbstractButton *>(QStringLiteral("CheckBox1"));
            auto *destination = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            if (!check || !destination) {
                fail(QStringLiteral("the print dialog has no check record choice"));
                return;
            }
            // A click toggles the box, so it is made only when the box is off.
            if (!check->isChecked())
                check->click();
            destination->setText(m_settings.destination);
        }
        // A file left by an earlier run would otherwise pass the page check even if nothing were
        // written now.
        QFile::remove(filePath());
        clickLater(dialog, "B_Exportar");
        m_stage = Stage::WaitSaveDialog;
        m_ticks = 0;
        return;
    }
    case Stage::WaitSaveDialog: {
        auto *save = visibleOf<QFileDialog>();
        if (!save)
            return;
        // The name typed into the dialog's file name box, as the inspector types it, and confirmed.
        save->setDirectory(m_settings.folder);
        // The name of the box inside Qt's own file dialog; a native dialog would not have it.
        auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            fail(QStringLiteral("the save dialog has no file name box"));
            return;
        }
        name->setText(QString::fromLatin1(sheet.file));
        QMetaObject::invokeMethod(save, &QDialog::accept, Qt::QueuedConnection);
        m_stage = Stage::WaitMessage;
        m_ticks = 0;
        return;
    }
    case Stage::WaitMessage: {
        auto *message = visibleOf<QMessageBox>();
        if (!message)
            return;
        const QString text = message->text();
        const bool error = message->icon() == QMessageBox::Critical || message->icon() == QMessageBox::Warning;
        // The text and icon are read first, and the box is closed from the event loop after this
        // tick.
        QMetaObject::invokeMethod(message, &QDialog::accept, Qt::QueuedConnection);
        const int pages = pdfPages(filePath());
        // Both are needed: a message without an error icon does not prove that the file holds
        // pages.
        if (error || pages == 0) {
            fail(QStringLiteral("%1 was not written: %2").arg(filePath(), text));
            return;
        }
        std::printf("%s: %d pages\n", filePath().toLocal8Bit().constData(), pages);
        std::fflush(stdout);
        if (QWidget *dialog = visibleWindow(QStringLiteral("F_DigitacaoPHPlanilhaPreenchida")))
            clickLater(dialog, "B_Sair");
        m_stage = Stage::WaitDialogClosed;
        m_ticks = 0;
        return;
    }
    case Stage::WaitDialogClosed: {
        // The message box must be gone too, or the next sheet could take it for its own result.
        if (visibleWindow(QStringLiteral("F_DigitacaoPHPlanilhaPreenchida")) || visibleOf<QMessageBox>())
            return;
        // The index goes from 0 to 2; reaching 3 means that all the files are written.
        if (++m_sheet == int(std::size(kSheets))) {
            m_result = 0;
            finish();
            return;
        }
        if (QWidget *list = visibleWindow(QStringLiteral("F_DigitacaoPH")))
            clickLater(list, kSheets[m_sheet].button);
        m_stage = Stage::WaitDialog;
        m_ticks = 0;
        return;
    }
    }
}
