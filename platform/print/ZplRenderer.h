#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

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
    // The label asked for more than a printer takes (a number past its command's range, field data
    // past its length, a label wider or longer than the printer's or than the picture's budget) and
    // was drawn cut to it.
    bool cut = false;
};

// The largest picture drawn at a resolution, in dots: the print width of the widest common print
// heads (216 mm at 8 and 12 dots a millimetre, 104 mm at 24), a label of at most one metre (and at
// most the 32000 dots of a ZPL length), and no more than `pixels` dots in all (64 MiB of ARGB32), so
// that one job cannot take the machine's memory.
struct ZplLimits
{
    int width = 0;
    int length = 0;
    qint64 pixels = 0;
};
ZplLimits zplLimits(int dotsPerMm);

// Every label (^XA ... ^XZ) of a job, in order; bytes outside a label are ignored. `dotsPerMm` is 8,
// 12 or 24 (203, 300 and 600 dpi); it sets the default barcode and bitmap-font scale.
QList<ZplLabel> renderZplLabels(const QByteArray &zpl, int dotsPerMm);

// The same, handing each label to `take` as soon as it is drawn, so that a job of many labels holds
// one picture at a time; `take` answers false to stop there.
void renderZplLabels(const QByteArray &zpl, int dotsPerMm, const std::function<bool(ZplLabel &&)> &take);

// The first label of the job (an empty white label when there is none).
ZplLabel renderZpl(const QByteArray &zpl, int dotsPerMm);

} // namespace print
