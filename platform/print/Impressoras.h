#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The workstation's printers are the destinations of the print system (CUPS): the one the
// environment or the server marks as default is the current printer. Jobs are raw: the bytes go to
// the printer as they are, with no filter in between. Safe to call from any thread (libcups keeps
// one connection per thread).
namespace print {

// The installed printers' names, in the print system's order (by name); instances are left out.
QStringList printerNames();

// The current printer's name; empty when there is no default destination.
QString defaultPrinter();

// The steps of a raw job, in order, so that a caller can tell the operator which one failed.
enum class JobStep {
    Printer,   // the destination was not found (or, for the current printer, there is none)
    Create,    // the print system refused to create the job
    Transfer,  // the document's bytes did not reach the print system
    Schedule,  // the print system did not accept the finished document
};

struct JobError
{
    JobStep step;
    int code;      // the print system's status (an IPP status), never 0
    QString text;  // the print system's own error text, or the local file's
};

// Queues the bytes as one raw job named `title` on the printer (the current printer when the name
// is empty). Nothing when the job was queued.
std::optional<JobError> sendRaw(const QString &printer, const QByteArray &data, const QString &title);

// The same with the contents of a file, read as it is.
std::optional<JobError> queueFile(const QString &printer, const QString &path, const QString &title);

// What the print system says of a queue now. A stopped queue keeps the jobs it accepts until it is
// started again; a queue that rejects jobs refuses new ones.
struct QueueStatus
{
    bool stopped = false;
    bool accepting = true;
    int waiting = 0;  // its jobs not printed yet: pending, held or printing
};

// The queue's status; nothing when the print system cannot tell it (no such queue, no answer).
std::optional<QueueStatus> queueStatus(const QString &printer);

} // namespace print
