/*
 * Lists the CUPS queues, reports a queue's state and prints documents as raw jobs. Both ways of
 * printing go through one job routine and differ only in the callback that supplies the bytes,
 * which runs after the job has been created. A print call returns no value on success, or a
 * JobError naming the step that failed, while a status query returns no value when the state can't
 * be determined.
 */
#include "Impressoras.h"

#include <QFile>

#include <cups/cups.h>

#include <functional>
#include <memory>

namespace print {

namespace {

// Carries the array length because cupsFreeDests needs it to free each entry; a null array never
// reaches it, since unique_ptr skips the deleter.
struct DestsDeleter
{
    int count;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};

// Reads the error CUPS keeps from its latest call, so it must run before another CUPS call
// replaces it.
JobError cupsError(JobStep step)
{
    int code = int(cupsLastError());
    // A step can fail with no IPP error recorded (a refused connection, say); it must not read as success.
    if (code < int(IPP_STATUS_REDIRECTION_OTHER_SITE))
        code = int(IPP_STATUS_ERROR_INTERNAL);
    return {step, code, QString::fromUtf8(cupsLastErrorString())};
}

// Creates the job, has `load` give the document (or its error text) and sends it.
std::optional<JobError> runJob(const QString &printer, const QString &title,
                               const std::function<std::optional<QString>(QByteArray &)> &load)
{
    QByteArray name = printer.toUtf8();
    if (name.isEmpty()) {
        name = defaultPrinter().toUtf8();
        if (name.isEmpty())
            return JobError{JobStep::Printer, int(IPP_STATUS_ERROR_NOT_FOUND),
                            QStringLiteral("No default destination.")};
    }
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return cupsError(JobStep::Printer);
    // The lookup only proves that the destination exists; the later calls use the name.
    cupsFreeDests(1, dest);

    const QByteArray document = title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), document.constData(), 0, nullptr);
    if (job == 0)
        return cupsError(JobStep::Create);
    // A job left unfinished would wait in the queue for a document that never comes.
    const auto cancel = [&](const JobError &error) {
        // The error passed in was built before this call, so cancelling can't overwrite the CUPS
        // code and text it reports.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return error;
    };
    QByteArray data;
    if (const std::optional<QString> failure = load(data))
        return cancel(JobError{JobStep::Transfer, int(IPP_STATUS_ERROR_NOT_FOUND), *failure});
    // Raw format asks CUPS to pass the bytes on unconverted, and the final 1 marks this as the
    // job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, document.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        return cancel(cupsError(JobStep::Transfer));
    if (!data.isEmpty()
        && cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
        // Taken before the finishing call, which sets the last error anew.
        const JobError error = cupsError(JobStep::Transfer);
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());  // ends the request on the connection
        return cancel(error);
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        return cupsError(JobStep::Schedule);
    return std::nullopt;
}

} // namespace

QStringList printerNames()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const std::unique_ptr<cups_dest_t, DestsDeleter> owner(dests, DestsDeleter{count});
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Saved instances of a queue come as extra entries with the same name, so "laser" and
        // "laser/draft" yield "laser" once.
        if (!dests[i].instance)
            names.append(QString::fromUtf8(dests[i].name));
    }
    return names;
}

QString defaultPrinter()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const std::unique_ptr<cups_dest_t, DestsDeleter> owner(dests, DestsDeleter{count});
    // A null name asks for the default entry. The result points into the array, so its name is
    // copied out before the owner frees it.
    const cups_dest_t *dest = cupsGetDest(nullptr, nullptr, count, dests);
    return dest ? QString::fromUtf8(dest->name) : QString();
}

std::optional<JobError> sendRaw(const QString &printer, const QByteArray &data, const QString &title)
{
    // Capturing by reference works because runJob calls the loader before it returns.
    return runJob(printer, title, [&data](QByteArray &document) -> std::optional<QString> {
        document = data;
        return std::nullopt;
    });
}

std::optional<JobError> queueFile(const QString &printer, const QString &path, const QString &title)
{
    // The file is read once the job exists, as a spooler copies it into the job it handed out.
    return runJob(printer, title, [&path](QByteArray &document) -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        document = file.readAll();
        // readAll() returns whatever it got even after a failure, so only this check keeps a
        // truncated file from being printed.
        if (file.error() != QFileDevice::NoError)
            return file.errorString();
        return std::nullopt;
    });
}

std::optional<QueueStatus> queueStatus(const QString &printer)
{
    const QByteArray name = printer.toUtf8();
    if (name.isEmpty())
        return std::nullopt;
    // A named destination is asked afresh each time: its options carry the queue's current attributes.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return std::nullopt;
    const std::unique_ptr<cups_dest_t, DestsDeleter> owner(dest, DestsDeleter{1});
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // Without both attributes the state is unknown, which is reported as no status instead of a
    // guess.
    if (!state || !accepting)
        return std::nullopt;
    QueueStatus status;
    // The state arrives as a number in text: "5" is stopped, while "3" (idle) and "4" (processing)
    // are not.
    status.stopped = QByteArray(state).toInt() == int(IPP_PSTATE_STOPPED);
    status.accepting = qstrcmp(accepting, "true") == 0;

    cups_job_t *jobs = nullptr;
    // The 0 asks for every user's jobs, and the active filter leaves out completed ones.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    // A negative count means the request failed; 0 is a valid, empty queue.
    if (count < 0)
        return std::nullopt;
    cupsFreeJobs(count, jobs);
    status.waiting = count;
    return status;
}

} // namespace print
