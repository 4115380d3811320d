/*
 * Draws ZPL labels as pictures and lists the fields on them. renderZplLabels() cuts the bytes into
 * commands: ^XA opens a LabelBuilder, the commands after it go to command(), and ^XZ or the end of
 * the input calls finish(). The builder collects one field's settings in m_field, and
 * finishField() turns them into a Drawn, a description with a paint function. Painting waits for
 * finish(), because the picture's size may depend on how far the fields reach. Defaults such as
 * font, home position and module width last for one label, since a new ^XA starts a new builder.
 */
#include "ZplRenderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace print {

namespace {

const QColor kPrint(Qt::black);
const QColor kUnfilled(255, 0, 0);

// A "<<...>>" left in a text: the template's placeholder that no column filled.
const QRegularExpression &placeholder()
{
    // Also matches an empty "<<>>". A bracket inside the name breaks the match, so two
    // placeholders on one line are found separately.
    static const QRegularExpression re(QStringLiteral("<<[^<>]*>>"));
    return re;
}

// The ZPL range of a position or a size in dots.
constexpr int kMaxDots = 32000;
// The most field data a printer takes for one field, in bytes.
constexpr qsizetype kMaxFieldData = 3072;
// Sums and products of dots saturate here: far past any label, and inside what Qt's fixed-point text
// positions hold (2^25), so that no edge of a field overflows.
constexpr qint64 kReach = qint64(1) << 24;

int saturated(qint64 dots)
{
    // For example 32000 * 32000 = 1,024,000,000 comes back as 16,777,216. The product must be
    // formed in 64 bits before it gets here.
    return int(std::clamp(dots, -kReach, kReach));
}

// The resolutions drawn; anything else would only scale the arithmetic past its bounds.
int resolution(int dotsPerMm)
{
    // 0 becomes 1 and 600 becomes 24. The builder and zplLimits() share this clamp, so drawing and
    // size limits agree.
    return std::clamp(dotsPerMm, 1, 24);
}

// A parameter as a whole number; one too long for 64 bits is still a number, saturated.
std::optional<qint64> wholeNumber(const QStringList &params, int index)
{
    // A missing, empty or malformed parameter gives nothing, which lets number() use the command's
    // default: in "^FO,20" x falls back to 0.
    if (index >= params.size())
        return std::nullopt;
    const QString text = params.at(index).trimmed();
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (ok)
        return v;
    // The conversion fails both for text and for numbers that are too long, and this tells them
    // apart: "12a" gives nothing, twenty nines give the largest value, which number() then clamps
    // and reports as cut.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

QString letter(const QStringList &params, int index, const QString &fallback)
{
    if (index >= params.size() || params.at(index).trimmed().isEmpty())
        return fallback;
    return params.at(index).trimmed().left(1).toUpper();
}

struct FontChoice
{
    QChar name = QLatin1Char('A');  // the printer's own default font
    int height = 0;  // dots; 0: the font's own
    int width = 0;
};

// The bitmap fonts' cells at 8 dots a millimetre (height, width in dots), magnified by whole numbers.
bool bitmapCell(QChar name, int &height, int &width)
{
    struct Cell
    {
        char name;
        int h, w;
    };
    static const Cell cells[] = {{'A', 9, 5},   {'B', 11, 7},  {'C', 18, 10}, {'D', 18, 10},
                                 {'E', 28, 15}, {'F', 26, 13}, {'G', 60, 40}, {'H', 21, 13}};
    for (const Cell &c : cells) {
        // Names outside the table, such as '0', return false and leave the outputs untouched; the
        // caller then uses the scalable font.
        if (name.toUpper() == QLatin1Char(c.name)) {
            height = c.h;
            width = c.w;
            return true;
        }
    }
    return false;
}

// One run of a text line, and whether it is an unfilled placeholder.
struct Run
{
    QString text;
    bool unfilled;
};

QList<Run> runsOf(const QString &line)
{
    // "Lot <<LOT>> end" gives "Lot ", "<<LOT>>" marked unfilled, and " end". The runs joined in
    // order are the line again, and an empty line has none.
    QList<Run> runs;
    int at = 0;
    auto it = placeholder().globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > at)
            runs.append({line.mid(at, m.capturedStart() - at), false});
        runs.append({m.captured(), true});
        at = m.capturedEnd();
    }
    if (at < line.size())
        runs.append({line.mid(at), false});
    return runs;
}

// How a text is set: a proportional font fitted to the field's height and width, or a bitmap font's
// fixed cells.
class TextSetter
{
public:
    TextSetter(const FontChoice &choice, int dotsPerMm)
    {
        int cellH = 0, cellW = 0;
        if (bitmapCell(choice.name, cellH, cellW)) {
            m_fixed = true;
            // Bitmap fonts scale by whole multiples of their cell only.
            const int scale = std::max(1, dotsPerMm / 8);
            // The division above is a whole one: 8 and 12 dots a millimetre both give a scale of
            // 1, and 24 gives 3.
            cellH *= scale;
            cellW *= scale;
            // Sizes snap to the nearest whole magnification of at least 1. Font A at 8 dots a
            // millimetre with height 20 gives 20 / 9, rounded to 2, so 18 dots high; without a
            // width the same factor makes the cell 10 wide.
            const int mh = choice.height > 0 ? std::max(1, int(std::lround(double(choice.height) / cellH))) : 1;
            const int mw = choice.width > 0 ? std::max(1, int(std::lround(double(choice.width) / cellW))) : mh;
            m_height = cellH * mh;
            m_cell = cellW * mw;
            m_font = fitted(QStringLiteral("DejaVu Sans Mono"), false, m_height);
            // The stretch brings the screen font's character width to the cell: a cell of 10
            // against an advance of 11 gives 91 percent. Qt accepts 1 to 4000, hence the clamp.
            const int advance = QFontMetrics(m_font).horizontalAdvance(QLatin1Char('M'));
            if (advance > 0)
                m_font.setStretch(std::clamp(int(std::lround(100.0 * m_cell / advance)), 1, 4000));
        } else {
            // A missing height takes the width, and with neither the height comes from the
            // resolution: 18 dots at 8 a millimetre, 26 at 12. It cannot be 0, which matters
            // because the stretch below divides by it.
            m_height = choice.height > 0 ? choice.height : (choice.width > 0 ? choice.width : 9 * dotsPerMm / 8 * 2);
            // Without a width the stretch is the plain 80 percent. Height 40 with width 20 halves
            // it to 40.
            const int width = choice.width > 0 ? choice.width : m_height;
            m_font = fitted(QStringLiteral("DejaVu Sans"), true, m_height);
            // The printer's scalable font is a condensed one: its characters are narrower than tall.
            m_font.setStretch(std::clamp(int(std::lround(80.0 * width / m_height)), 1, 4000));
        }
        m_ascent = QFontMetrics(m_font).ascent();
    }

    int height() const { return m_height; }
    // Fixed cells put the baseline at four fifths of their height, so 18 dots give 14. Fields
    // placed with ^FT depend on this value for their top edge.
    int ascent() const { return m_fixed ? m_height * 4 / 5 : m_ascent; }

    // Wrapping, justification and field boxes are measured with this, so it has to agree with the
    // steps that draw() takes.
    int advance(const QString &text) const
    {
        if (m_fixed)
            return saturated(qint64(text.size()) * m_cell);
        return saturated(QFontMetrics(m_font).horizontalAdvance(text));
    }

    // Draws the line with its top-left corner at (x, top).
    void draw(QPainter &p, int x, int top, const QString &line) const
    {
        p.setFont(m_font);
        const int baseline = top + ascent();
        for (const Run &run : runsOf(line)) {
            p.setPen(run.unfilled ? kUnfilled : kPrint);
            if (m_fixed) {
                // Characters are set one at a time on the cell grid, so a small difference in the
                // font's own advance does not add up along the line.
                for (const QChar c : run.text) {
                    p.drawText(x, baseline, QString(c));
                    x += m_cell;
                }
            } else {
                p.drawText(x, baseline, run.text);
                x += advance(run.text);
            }
        }
    }

private:
    // The font at the pixel size whose ascent and descent together make the height.
    static QFont fitted(const QString &family, bool bold, int height)
    {
        // Works in two passes: the font is measured at the wanted pixel size and then corrected in
        // proportion. If 40 gives an ascent plus descent of 47, the final size is 40 * 40 / 47,
        // rounded to 34. Antialiasing is off because a printer's dot is either black or white.
        QFont f(family);
        f.setBold(bold);
        f.setStyleStrategy(QFont::NoAntialias);
        f.setPixelSize(std::max(1, height));
        const QFontMetrics m(f);
        const int natural = m.ascent() + m.descent();
        if (natural > 0)
            f.setPixelSize(std::max(1, int(std::lround(double(height) * height / natural))));
        return f;
    }

    QFont m_font;
    bool m_fixed = false;
    int m_height = 0;
    int m_cell = 0;
    int m_ascent = 0;
};

// The dark modules of a symbol, row by row, from libzint's one-pixel-a-module buffer.
struct Modules
{
    int width = 0;
    int height = 0;
    QList<QByteArray> rows;  // '1' dark, '0' light
    QString error;
};

Modules encode(int symbology, const QByteArray &data, bool utf8, int option1)
{
    // The symbol is freed on every return, which is why its bitmap is copied into the rows below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    Modules modules;
    if (!symbol) {
        modules.error = QStringLiteral("libzint: out of memory");
        return modules;
    }
    symbol->symbology = symbology;
    symbol->input_mode = utf8 ? UNICODE_MODE : DATA_MODE;
    symbol->show_hrt = 0;
    symbol->scale = 0.5f;  // one pixel a module
    symbol->height = 1.0f;
    symbol->output_options = OUT_BUFFER_INTERMEDIATE;
    // For a QR code this is the error correction level. 0 leaves libzint's own choice, as Code 128
    // does.
    if (option1 > 0)
        symbol->option_1 = option1;
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                              int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (rc >= ZINT_ERROR) {
        modules.error = QString::fromUtf8(symbol->errtxt);
        return modules;
    }
    modules.width = symbol->bitmap_width;
    modules.height = symbol->bitmap_height;
    for (int y = 0; y < modules.height; ++y) {
        QByteArray row(reinterpret_cast<const char *>(symbol->bitmap) + qsizetype(y) * modules.width, modules.width);
        for (char &c : row)
            c = c == '0' ? '0' : '1';
        modules.rows.append(row);
    }
    return modules;
}

// What one label has read so far, and the field being built.
class LabelBuilder
{
public:
    explicit LabelBuilder(int dotsPerMm)
        : m_dotsPerMm(resolution(dotsPerMm))
        , m_limits(zplLimits(dotsPerMm))
    {}

    // `written` is the command as it stood in the input, kept for the list of unknown ones. A "~"
    // command arrives with the prefix in its name, so no branch matches and it is listed there.
    void command(const QString &name, const QByteArray &rawParams, const QString &written)
    {
        const QString params = QString::fromLatin1(rawParams).trimmed();
        const QStringList p = params.split(QLatin1Char(','));
        if (name.size() == 2 && name.at(0) == QLatin1Char('A') && name != QLatin1String("A@")) {
            // The font is named by the command's second character: "^A0N,40,30" is font '0',
            // upright, 40 high and 30 wide. It holds for this field, while ^CF sets the label's
            // default.
            m_field.font = FontChoice{name.at(1), number(p, 1, 0, 0, kMaxDots), number(p, 2, 0, 0, kMaxDots)};
            m_field.hasFont = true;
            // A turned field is reported as unknown but still drawn upright.
            rotated(letter(p, 0, QStringLiteral("N")), written);
        } else if (name == QLatin1String("FO") || name == QLatin1String("FT")) {
            // The home position is added when the command is read, so a later ^LH does not move
            // this field. Home 20 with ^FO30 gives 50.
            m_field.x = number(p, 0, 0, 0, kMaxDots) + m_homeX;
            m_field.y = number(p, 1, 0, 0, kMaxDots) + m_homeY;
            m_field.baseline = name == QLatin1String("FT");
        } else if (name == QLatin1String("FD")) {
            // Line breaks in the data are the program's layout, not data.
            QByteArray data = rawParams;
            data.replace('\r', QByteArray()).replace('\n', QByteArray());
            // The limit covers the whole field, several ^FD together, and counts bytes before ^FH
            // escapes are decoded. With 3070 bytes held, 5 more keep 2 and mark the label cut.
            const qsizetype room = kMaxFieldData - m_field.data.size();
            if (data.size() > room)
                m_label.cut = true;
            m_field.data += data.left(std::max<qsizetype>(0, room));
            m_field.hasData = true;
        } else if (name == QLatin1String("FS")) {
            finishField();
        } else if (name == QLatin1String("FB")) {
            m_field.block = true;
            m_field.blockWidth = number(p, 0, 0, 0, kMaxDots);
            m_field.blockLines = number(p, 1, 1, 1, 9999);
            m_field.blockSpacing = number(p, 2, 0, -9999, 9999);
            m_field.justify = letter(p, 3, QStringLiteral("L"));
        } else if (name == QLatin1String("FH")) {
            m_field.hexIndicator = params.isEmpty() ? '_' : params.at(0).toLatin1();
        } else if (name == QLatin1String("CF")) {
            // Sizes left out keep their earlier values: "^CF0,40" changes the font and height but
            // not the width.
            m_default = FontChoice{params.isEmpty() ? QLatin1Char('0') : params.at(0),
                                   number(p, 1, m_default.height, 0, kMaxDots),
                                   number(p, 2, m_default.width, 0, kMaxDots)};
        } else if (name == QLatin1String("GB")) {
            m_field.kind = ZplField::Kind::Box;
            // The thickness is read first because it is the least width and height: "^GB200,0,3"
            // becomes a filled line of 200 by 3.
            const int t = number(p, 2, 1, 1, kMaxDots);
            m_field.boxWidth = std::max(t, number(p, 0, t, 0, kMaxDots));
            m_field.boxHeight = std::max(t, number(p, 1, t, 0, kMaxDots));
            m_field.thickness = t;
            m_field.white = letter(p, 3, QStringLiteral("B")) == QLatin1String("W");
        } else if (name == QLatin1String("BY")) {
            m_moduleWidth = number(p, 0, m_moduleWidth, 1, 10);
            m_byHeight = number(p, 2, m_byHeight, 1, kMaxDots);
        } else if (name == QLatin1String("BC")) {
            m_field.kind = ZplField::Kind::Code128;
            // The ^BY height is taken here, but the module width when the field ends, so a ^BY
            // between ^BC and ^FS changes the bars' width and not their height.
            m_field.barHeight = number(p, 1, m_byHeight, 1, kMaxDots);
            m_field.interpretation = letter(p, 2, QStringLiteral("Y")) == QLatin1String("Y");
            m_field.interpretationAbove = letter(p, 3, QStringLiteral("N")) == QLatin1String("Y");
            rotated(letter(p, 0, QStringLiteral("N")), written);
        } else if (name == QLatin1String("BQ")) {
            m_field.kind = ZplField::Kind::QrCode;
            // The default magnification follows the resolution, 2 at 8 dots a millimetre, 3 at 12
            // and 6 at 24, so the symbol keeps about the same printed size.
            const int byResolution = m_dotsPerMm >= 24 ? 6 : m_dotsPerMm >= 12 ? 3 : 2;
            m_field.magnification = number(p, 2, byResolution, 1, 10);
            rotated(letter(p, 0, QStringLiteral("N")), written);
        } else if (name == QLatin1String("LH")) {
            m_homeX = number(p, 0, 0, 0, kMaxDots);
            m_homeY = number(p, 1, 0, 0, kMaxDots);
        } else if (name == QLatin1String("PW")) {
            m_width = number(p, 0, 0, 0, m_limits.width);
        } else if (name == QLatin1String("LL")) {
            m_length = number(p, 0, 0, 0, m_limits.length);
        } else if (name == QLatin1String("CI")) {
            // Other encodings are read as Latin-1. The setting counts when a field ends, not when
            // its data arrives.
            m_utf8 = wholeNumber(p, 0) == 28;
        } else if (name == QLatin1String("PQ") || name == QLatin1String("FX") || name == QLatin1String("FR")) {
            // Accepted: the quantity, a comment and the reverse print change nothing in the picture.
        } else {
            m_label.unknownCommands.append(written);
        }
    }

    ZplLabel finish()
    {
        // A last field without ^FS is still drawn. A box has no data, so it is recognised by its
        // kind.
        if (m_field.hasData || m_field.kind == ZplField::Kind::Box)
            finishField();
        qint64 right = 0, bottom = 0;
        for (const Drawn &d : m_drawn) {
            right = std::max(right, qint64(d.field.box.left()) + d.field.box.width());
            bottom = std::max(bottom, qint64(d.field.box.top()) + d.field.box.height());
        }
        // Without ^PW the label is at least 101.6 mm wide, 813 dots at 8 a millimetre, or as wide
        // as its fields reach. Without ^LL it ends 2 mm below the lowest field and is at least 25
        // mm long: a bottom edge at 300 gives 316.
        qint64 width = m_width > 0 ? m_width : std::max<qint64>(right, std::lround(m_dotsPerMm * 101.6));
        qint64 length = m_length > 0 ? m_length : std::max<qint64>(bottom + 2 * m_dotsPerMm, 25 * m_dotsPerMm);
        // What reaches past the printer's width or length, or past the picture's budget, is cut.
        if (width > m_limits.width) {
            width = m_limits.width;
            m_label.cut = true;
        }
        if (length > m_limits.length) {
            length = m_limits.length;
            m_label.cut = true;
        }
        // Here the length gives way and the width stays: 2592 by 12000 dots exceed 16,777,216
        // pixels, so the length becomes 6472.
        if (width * length > m_limits.pixels) {
            length = m_limits.pixels / width;
            m_label.cut = true;
        }
        m_label.image = QImage(int(width), int(length), QImage::Format_ARGB32);
        m_label.image.fill(Qt::white);
        QPainter painter(&m_label.image);
        // Fields are painted in the order they were finished, so a white box erases what came
        // before it.
        for (const Drawn &d : m_drawn) {
            d.paint(painter);
            m_label.fields.append(d.field);
        }
        // The painter has to let go of the image before the label is moved out. The builder is
        // spent after this.
        painter.end();
        return std::move(m_label);
    }

private:
    struct Field
    {
        ZplField::Kind kind = ZplField::Kind::Text;
        int x = 0, y = 0;
        bool baseline = false;
        FontChoice font;
        bool hasFont = false;
        QByteArray data;
        bool hasData = false;
        // 0 means that the field has no ^FH and its bytes are taken as they are.
        char hexIndicator = 0;
        bool block = false;
        int blockWidth = 0, blockLines = 1, blockSpacing = 0;
        QString justify = QStringLiteral("L");
        int boxWidth = 0, boxHeight = 0, thickness = 1;
        bool white = false;
        int barHeight = 0;
        bool interpretation = true, interpretationAbove = false;
        int magnification = 2;
    };

    // The paint function captures copies, because the Field it was built from is gone by the time
    // finish() calls it.
    struct Drawn
    {
        ZplField field;
        std::function<void(QPainter &)> paint;
    };

    // A number parameter brought into the command's range; one past it marks the label cut.
    int number(const QStringList &params, int index, int fallback, int lowest, int highest)
    {
        // A fallback is returned as it is and does not mark the label. An out-of-range value does:
        // "^BY0" gives 1 and sets `cut`.
        const std::optional<qint64> v = wholeNumber(params, index);
        if (!v)
            return fallback;
        if (*v < lowest || *v > highest)
            m_label.cut = true;
        return int(std::clamp<qint64>(*v, lowest, highest));
    }

    void rotated(const QString &orientation, const QString &written)
    {
        if (orientation != QLatin1String("N"))
            m_label.unknownCommands.append(written);
    }

    QString decoded(const Field &f) const
    {
        QByteArray bytes = f.data;
        if (f.hexIndicator) {
            QByteArray out;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                // With '_' as indicator, "_41" becomes "A", while "_4G" or an indicator too near
                // the end stays as written.
                if (bytes.at(i) == f.hexIndicator && i + 2 < bytes.size()) {
                    bool ok = false;
                    const int v = bytes.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok) {
                        out.append(char(v));
                        i += 2;
                        continue;
                    }
                }
                out.append(bytes.at(i));
            }
            bytes = out;
        }
        // The charset comes after the escapes, so "_C3_A9" under ^CI28 joins into one "é".
        return m_utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }

    void finishField()
    {
        // The field is reset before anything is added, so a barcode that fails to encode leaves
        // nothing behind for the next one.
        Field f = m_field;
        m_field = Field{};
        const QString text = decoded(f);
        switch (f.kind) {
        case ZplField::Kind::Box:
            addBox(f);
            break;
        case ZplField::Kind::Code128:
            addCode128(f, text);
            break;
        case ZplField::Kind::QrCode:
            addQrCode(f, text);
            break;
        case ZplField::Kind::Text:
            if (f.hasData)
                addText(f, text);
            break;
        }
    }

    void addBox(const Field &f)
    {
        Drawn d;
        d.field.kind = ZplField::Kind::Box;
        d.field.origin = QPoint(f.x, f.y);
        d.field.box = QRect(f.x, f.y, f.boxWidth, f.boxHeight);
        const QRect box = d.field.box;
        const int t = f.thickness;
        const QColor colour = f.white ? QColor(Qt::white) : kPrint;
        d.paint = [box, t, colour](QPainter &p) {
            // When the opposite edges meet, the frame has no inside and is filled: 200 by 3 with
            // thickness 3 is such a case.
            if (2 * t >= box.width() || 2 * t >= box.height()) {
                p.fillRect(box, colour);
                return;
            }
            p.fillRect(QRect(box.left(), box.top(), box.width(), t), colour);
            // QRect::bottom() is the last row inside, hence the + 1. For top 10, height 100 and
            // thickness 4 it is 109, and the strip covers 106 to 109.
            p.fillRect(QRect(box.left(), box.bottom() - t + 1, box.width(), t), colour);
            p.fillRect(QRect(box.left(), box.top(), t, box.height()), colour);
            p.fillRect(QRect(box.right() - t + 1, box.top(), t, box.height()), colour);
        };
        m_drawn.append(std::move(d));
    }

    // A field block's lines: words wrapped at the block's width, "\&" a line break, at most its lines
    // (the rest joins the last one, which the printer overprints).
    QStringList blockLines(const Field &f, const TextSetter &setter, const QString &text) const
    {
        QStringList lines;
        for (const QString &paragraph : text.split(QStringLiteral("\\&"))) {
            QString line;
            for (const QString &word : paragraph.split(QLatin1Char(' '))) {
                const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                // A word wider than the block still gets a line, since an empty line accepts any
                // word. Words are not split.
                if (!line.isEmpty() && setter.advance(candidate) > f.blockWidth) {
                    lines.append(line);
                    line = word;
                } else {
                    line = candidate;
                }
            }
            lines.append(line);
        }
        // Joins from the end: A, B, C, D with 2 lines allowed become "A" and "B C D". blockLines
        // is at least 1, so one line remains to join to.
        while (lines.size() > f.blockLines) {
            const QString last = lines.takeLast();
            lines.last() += QLatin1Char(' ') + last;
        }
        return lines;
    }

    void addText(const Field &f, const QString &text)
    {
        // Shared, because the paint function outlives this call. The default font is the one in
        // force when the field ends.
        const auto setter = std::make_shared<TextSetter>(f.hasFont ? f.font : m_default, m_dotsPerMm);
        Drawn d;
        d.field.kind = ZplField::Kind::Text;
        d.field.origin = QPoint(f.x, f.y);
        d.field.text = text;
        d.field.unfilled = placeholder().match(text).hasMatch();
        // ^FT gives the baseline of the first line, so the top lies one ascent higher.
        const int top = f.baseline ? f.y - setter->ascent() : f.y;
        if (f.block) {
            const QStringList lines = blockLines(f, *setter, text);
            // Spacing lies between lines only: 3 lines of 30 with spacing 5 have a pitch of 35 and
            // a box 100 high. The box counts the block's allowed lines, used or not.
            const int pitch = setter->height() + f.blockSpacing;
            d.field.box = QRect(f.x, top, f.blockWidth,
                                saturated(qint64(f.blockLines) * setter->height() + qint64(f.blockLines - 1) * f.blockSpacing));
            const QRect box = d.field.box;
            const QString justify = f.justify;
            d.paint = [setter, lines, pitch, box, justify](QPainter &p) {
                for (int i = 0; i < lines.size(); ++i) {
                    // Negative when a line is wider than the block; a centred or right-justified
                    // line then starts left of the box.
                    const int free = box.width() - setter->advance(lines.at(i));
                    const int x = justify == QLatin1String("C") ? box.left() + free / 2
                                  : justify == QLatin1String("R") ? box.left() + free
                                                                  : box.left();
                    setter->draw(p, x, saturated(box.top() + qint64(i) * pitch), lines.at(i));
                }
            };
        } else {
            d.field.box = QRect(f.x, top, setter->advance(text), setter->height());
            const QPoint at = d.field.box.topLeft();
            d.paint = [setter, at, text](QPainter &p) { setter->draw(p, at.x(), at.y(), text); };
        }
        m_drawn.append(std::move(d));
    }

    // Paints the dark modules, each `size` dots wide and `rowHeight` tall; red when unfilled.
    static std::function<void(QPainter &)> modulesPainter(const Modules &m, QPoint at, int size, int rowHeight, bool unfilled)
    {
        // A QR code passes equal width and height for square modules; Code 128 passes a single row
        // as tall as its bars.
        return [m, at, size, rowHeight, unfilled](QPainter &p) {
            const QColor colour = unfilled ? kUnfilled : kPrint;
            for (int y = 0; y < m.rows.size(); ++y)
                for (int x = 0; x < m.width; ++x)
                    if (m.rows.at(y).at(x) == '1')
                        p.fillRect(QRect(at.x() + x * size, at.y() + y * rowHeight, size, rowHeight), colour);
        };
    }

    void addCode128(const Field &f, const QString &text)
    {
        // The printer's subset invocation codes are not data.
        QString data = text;
        static const QRegularExpression startCode(QStringLiteral("^>[:;9]"));
        data.remove(startCode);
        Drawn d;
        d.field.kind = ZplField::Kind::Code128;
        d.field.origin = QPoint(f.x, f.y);
        d.field.text = data;
        d.field.unfilled = placeholder().match(data).hasMatch();
        Modules m = encode(BARCODE_CODE128, data.toLatin1(), false, 0);
        // A refused symbol appears in the unknown commands with libzint's message, and is missing
        // from the label's fields.
        if (!m.error.isEmpty()) {
            m_label.unknownCommands.append(QStringLiteral("^BC: ") + m.error);
            return;
        }
        // One row is the whole symbol of a linear code.
        Modules bars = m;
        // The rows of a linear symbol repeat each other, so the middle one is kept and stretched
        // to the bar height in painting.
        bars.rows = {m.rows.value(m.height / 2)};
        bars.height = 1;
        const int w = m_moduleWidth;
        const int barsWidth = saturated(qint64(bars.width) * w);
        const int top = f.baseline ? f.y - f.barHeight : f.y;
        // The text under the bars grows with the module width: at 2 dots it is 20 high and 16
        // wide.
        TextSetter setter(FontChoice{QLatin1Char('0'), 10 * w, 8 * w}, m_dotsPerMm);
        const int gap = w;
        const int textHeight = f.interpretation ? setter.height() + gap : 0;
        // With top 50, bars of 100 and module width 2, the text takes 20 + 2 dots. Above, it
        // starts at 50 and the bars at 72; below, the bars start at 50 and the text at 152.
        const int barsTop = f.interpretationAbove ? top + textHeight : top;
        d.field.box = QRect(f.x, top, barsWidth, f.barHeight + textHeight);
        auto paintBars = modulesPainter(bars, QPoint(f.x, barsTop), w, f.barHeight, d.field.unfilled);
        const bool interpretation = f.interpretation;
        const int textTop = f.interpretationAbove ? top : top + f.barHeight + gap;
        const int textX = f.x + (barsWidth - setter.advance(data)) / 2;
        const auto shared = std::make_shared<TextSetter>(setter);
        d.paint = [paintBars, interpretation, shared, textX, textTop, data](QPainter &p) {
            paintBars(p);
            if (interpretation)
                shared->draw(p, textX, textTop, data);
        };
        m_drawn.append(std::move(d));
    }

    void addQrCode(const Field &f, const QString &text)
    {
        // The field data starts with the error correction level and the input mode: "QA,...".
        QString data = text;
        int level = 3;
        static const QRegularExpression head(QStringLiteral("^([HQML])([AM]),"));
        if (const auto m = head.match(data); m.hasMatch()) {
            // The index in "LMQH" plus one is libzint's level, L = 1 to H = 4: "HA,123" encodes
            // "123" at level 4. Without this head the whole text is encoded at level 3.
            level = QStringLiteral("LMQH").indexOf(m.captured(1)) + 1;
            data = data.mid(m.capturedLength());
        }
        Drawn d;
        d.field.kind = ZplField::Kind::QrCode;
        d.field.origin = QPoint(f.x, f.y);
        d.field.text = data;
        d.field.unfilled = placeholder().match(data).hasMatch();
        const Modules m = encode(BARCODE_QRCODE, data.toUtf8(), true, level);
        if (!m.error.isEmpty()) {
            m_label.unknownCommands.append(QStringLiteral("^BQ: ") + m.error);
            return;
        }
        const int size = f.magnification;
        d.field.box = QRect(f.x, f.y, m.width * size, m.height * size);
        d.paint = modulesPainter(m, QPoint(f.x, f.y), size, size, d.field.unfilled);
        m_drawn.append(std::move(d));
    }

    int m_dotsPerMm;
    ZplLimits m_limits;
    ZplLabel m_label;
    QList<Drawn> m_drawn;
    // Replaced by a fresh one at the end of each field, while the defaults below it carry over to
    // the label's next fields.
    Field m_field;
    FontChoice m_default;
    int m_moduleWidth = 2;
    int m_byHeight = 10;
    int m_homeX = 0, m_homeY = 0;
    // 0 until ^PW or ^LL sets a size; finish() then works it out from the fields.
    int m_width = 0, m_length = 0;
    bool m_utf8 = false;
};

} // namespace

ZplLimits zplLimits(int dotsPerMm)
{
    const int dpmm = resolution(dotsPerMm);
    ZplLimits limits;
    // At 8 dots a millimetre this gives 1728 by 8000 dots, within the pixel budget. At 24 it gives
    // 2496 by 24000, which is beyond it, so finish() shortens a label that long.
    limits.width = (dpmm >= 24 ? 104 : 216) * dpmm;
    limits.length = std::min(1000 * dpmm, kMaxDots);
    limits.pixels = qint64(16) * 1024 * 1024;
    return limits;
}

void renderZplLabels(const QByteArray &zpl, int dotsPerMm, const std::function<bool(ZplLabel &&)> &take)
{
    std::unique_ptr<LabelBuilder> label;
    qsizetype at = 0;
    const auto isPrefix = [](char c) { return c == '^' || c == '~'; };
    while (at < zpl.size()) {
        if (!isPrefix(zpl.at(at))) {
            ++at;
            continue;
        }
        const char prefix = zpl.at(at);
        const QString name = QString::fromLatin1(zpl.mid(at + 1, 2)).toUpper();
        // This may point past the end of the input when a command is cut short; the slices below
        // then come out shorter or empty, and the loop ends.
        qsizetype end = at + 3;
        // Field data runs to the next command; every other command's parameters to the next prefix.
        while (end < zpl.size() && zpl.at(end) != '^' && (name == QLatin1String("FD") || zpl.at(end) != '~'))
            ++end;
        const QByteArray params = zpl.mid(at + 3, std::max<qsizetype>(0, end - at - 3));
        const QString written = QString::fromLatin1(zpl.mid(at, end - at)).trimmed();
        at = end;
        if (prefix == '^' && name == QLatin1String("XA")) {
            // An ^XA inside an open label starts over, and what the earlier one held is not handed
            // on.
            label = std::make_unique<LabelBuilder>(dotsPerMm);
        } else if (prefix == '^' && name == QLatin1String("XZ")) {
            if (label) {
                ZplLabel finished = label->finish();
                // Cleared before the label is handed over, so the end of the input does not
                // deliver it again. An ^XZ without an open label is ignored, as are commands
                // outside one.
                label.reset();
                if (!take(std::move(finished)))
                    return;
            }
        } else if (label) {
            if (prefix == '~')
                label->command(QStringLiteral("~") + name, params, written);
            else
                label->command(name, params, written);
        }
    }
    // Input that ends without ^XZ still yields its last label.
    if (label)
        take(label->finish());
}

QList<ZplLabel> renderZplLabels(const QByteArray &zpl, int dotsPerMm)
{
    // Keeps every picture in memory, up to 64 MiB each at four bytes a pixel. Long input is better
    // taken one label at a time through the callback.
    QList<ZplLabel> labels;
    renderZplLabels(zpl, dotsPerMm, [&labels](ZplLabel &&label) {
        labels.append(std::move(label));
        return true;
    });
    return labels;
}

ZplLabel renderZpl(const QByteArray &zpl, int dotsPerMm)
{
    std::optional<ZplLabel> first;
    renderZplLabels(zpl, dotsPerMm, [&first](ZplLabel &&label) {
        first = std::move(label);
        // Returning false stops the parsing, so later labels are not drawn.
        return false;
    });
    // Input without a label gives a blank one of the default size, 813 by 200 dots at 8 a
    // millimetre.
    if (!first)
        return LabelBuilder(dotsPerMm).finish();
    return std::move(*first);
}

} // namespace print
