#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// A picture of a ZPL label as a label printer would print it: white label, black print, at the
// printer's resolution (one pixel a dot). It knows the commands our layouts use; every other command
// is listed, not guessed. Text that still holds a placeholder ("<<...>>") is drawn in red, so that a
// template left unfilled shows at a glance. Needs a QGuiApplication (fonts); no widgets and nothing of
// the system, so the printer simulator links it alone.
namespace print {

struct ZplField
{
    enum class Kind { Text, Code128, QrCode, Box };
    Kind kind = Kind::Text;
    QPoint origin;      // as the label gave it (^FO/^FT plus ^LH), in dots
    QRect box;          // what the field covers, in dots (a barcode with its interpretation line)
    QString text;       // the text drawn, or the data handed to the barcode encoder
    bool unfilled = false;  // the text still holds a "<<...>>" placeholder
};

struct ZplLabel
{
    QImage image;              // ARGB32, ^PW by ^LL dots (or the printed area when they are missing)
    QList<ZplField> fields;    // in the order of the label
    QStringList unknownCommands;  // each command the renderer skipped, as written ("^MMT", "~SD15")
};

// Every label (^XA ... ^XZ) of a job, in order; bytes outside a label are ignored. `dotsPerMm` is 8,
// 12 or 24 (203, 300 and 600 dpi); it sets the default barcode and bitmap-font scale.
QList<ZplLabel> renderZplLabels(const QByteArray &zpl, int dotsPerMm);

// The first label of the job (an empty white label when there is none).
ZplLabel renderZpl(const QByteArray &zpl, int dotsPerMm);

} // namespace print
