// Small ZPL programs drawn by the label renderer, checked by the fields' boxes, the texts handed to the
// barcode encoder and the pixels inside and outside the boxes.
#include "platform/print/ZplRenderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Sizes in failures as width x height.
void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << " x " << size.height();
}

using print::ZplField;
using print::ZplLabel;
using print::renderZpl;

namespace {

// Tells whether a pixel counts as printed, in black or in red. Gray alone would miss lighter reds:
// qGray of (255, 79, 79) is 139, above the limit of 128, so the second test accepts them by
// channel. Alpha is ignored.
bool dark(QRgb c)
{
    return qGray(c) < 128 || (qRed(c) > 200 && qGreen(c) < 80);
}

// Adds a blue limit to the red test of dark(), which keeps magenta out. A red pixel is therefore
// also dark, and a check for black has to exclude red itself.
bool red(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

// Visits each pixel of the area and counts those that satisfy the predicate. The area is clipped
// to the picture first, so one reaching past the edge is allowed and one wholly outside gives 0.
// The predicate is a plain function pointer: a lambda passed here must not capture.
int count(const QImage &image, const QRect &area, bool (*is)(QRgb))
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside it, hence <=; for an empty
    // rectangle bottom() is less than top() and the loop does not run.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += is(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Dark pixels that no field's box (widened by `slack` dots for glyph overhangs) holds.
int strayPixels(const ZplLabel &label, int slack)
{
    int n = 0;
    for (int y = 0; y < label.image.height(); ++y)
        for (int x = 0; x < label.image.width(); ++x) {
            if (!dark(label.image.pixel(x, y)))
                continue;
            bool inside = false;
            for (const ZplField &f : label.fields)
                inside = inside || f.box.adjusted(-slack, -slack, slack, slack).contains(x, y);
            n += inside ? 0 : 1;
        }
    return n;
}

struct Case
{
    const char *name;
    const char *zpl;
    int dotsPerMm;
    ZplField::Kind kind;
    QRect box;             // exact; a null rectangle: only the origin and height are checked
    QPoint origin;
    int height;
    QString text;
};

// Expected sizes follow from cell and magnification. Font D takes 10 x 18 dots per character, so
// 36,20 doubles it and the five letters of HELLO need 100 x 36. Font A's 5 x 9 cell triples at 24
// dots per mm, making AB 30 x 27. The field block is three lines of 20 with two gaps of 4, so 68.
// At module width 3 the 79 modules of Code 128 take 237 dots, and 21 QR modules of 4 dots take 84.
const Case cases[] = {
    {"scalable font from the field origin", "^XA^FO10,20^A0N,30,30^FDABC^FS^XZ", 8, ZplField::Kind::Text, {}, {10, 20}, 30,
     "ABC"},
    {"bitmap font D magnified twice", "^XA^FO5,6^ADN,36,20^FDHELLO^FS^XZ", 8, ZplField::Kind::Text, {5, 6, 100, 36}, {5, 6}, 36,
     "HELLO"},
    {"bitmap cells grow with the resolution", "^XA^FO0,0^AAN^FDAB^FS^XZ", 24, ZplField::Kind::Text, {0, 0, 30, 27}, {0, 0}, 27,
     "AB"},
    {"default font of ^CF", "^XA^CFA,18^FO0,0^FDAB^FS^XZ", 8, ZplField::Kind::Text, {0, 0, 20, 18}, {0, 0}, 18, "AB"},
    {"label home moves the origin", "^XA^LH5,7^FO10,10^ADN^FDX^FS^XZ", 8, ZplField::Kind::Text, {15, 17, 10, 18}, {15, 17}, 18,
     "X"},
    {"field block: width, lines and spacing", "^XA^FO0,0^A0N,20,20^FB100,3,4,C^FDone two three four five^FS^XZ", 8,
     ZplField::Kind::Text, {0, 0, 100, 68}, {0, 0}, 68, "one two three four five"},
    {"hexadecimal escapes of ^FH", "^XA^FO0,0^ADN^FH^FD_41_42^FS^XZ", 8, ZplField::Kind::Text, {0, 0, 20, 18}, {0, 0}, 18, "AB"},
    {"UTF-8 after ^CI28", "^XA^CI28^FO0,0^ADN^FDCRACH\xC3\x81^FS^XZ", 8, ZplField::Kind::Text, {0, 0, 60, 18}, {0, 0}, 18,
     QStringLiteral("CRACHÁ")},
    {"Latin-1 without ^CI28", "^XA^FO0,0^ADN^FD\xC3\x81^FS^XZ", 8, ZplField::Kind::Text, {0, 0, 20, 18}, {0, 0}, 18,
     QStringLiteral("Ã\u0081")},
    {"graphic box with a thin border", "^XA^FO10,10^GB100,50,3^FS^XZ", 8, ZplField::Kind::Box, {10, 10, 100, 50}, {10, 10}, 50, ""},
    {"horizontal line", "^XA^FO24,56^GB752,3,3^FS^XZ", 8, ZplField::Kind::Box, {24, 56, 752, 3}, {24, 56}, 3, ""},
    {"vertical line narrower than its thickness", "^XA^FO5,5^GB0,80,4^FS^XZ", 8, ZplField::Kind::Box, {5, 5, 4, 80}, {5, 5}, 80, ""},
    // Code set C: start, four pairs, check and stop are 79 modules of 2 dots.
    {"Code 128 without interpretation line", "^XA^BY2^FO20,20^BCN,100,N,N,N^FD12345678^FS^XZ", 8, ZplField::Kind::Code128,
     {20, 20, 158, 100}, {20, 20}, 100, "12345678"},
    {"Code 128 start code is not data", "^XA^BY3^FO0,0^BCN,50,N^FD>;12345678^FS^XZ", 8, ZplField::Kind::Code128, {0, 0, 237, 50},
     {0, 0}, 50, "12345678"},
    // Version 1 (21 modules) holds five alphanumerics at level Q.
    {"QR code with its level and mode stripped", "^XA^FO10,10^BQN,2,4^FDQA,HELLO^FS^XZ", 8, ZplField::Kind::QrCode,
     {10, 10, 84, 84}, {10, 10}, 84, "HELLO"},
};

class ZplRendererTable : public testing::TestWithParam<Case>
{};

// Compares the field's values first, then the picture: something must be dark inside the box and
// nothing outside it, so a correct box cannot hide a missing or misplaced drawing.
TEST_P(ZplRendererTable, FieldBoxTextAndPixels)
{
    const Case &c = GetParam();
    const ZplLabel label = renderZpl(QByteArray(c.zpl), c.dotsPerMm);
    // first() needs a non-empty list, so a wrong count ends the test here.
    ASSERT_EQ(label.fields.size(), 1) << c.name;
    const ZplField &f = label.fields.first();
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.origin, c.origin);
    EXPECT_EQ(f.box.height(), c.height);
    if (!c.box.isNull())
        EXPECT_EQ(f.box, c.box);
    else
        EXPECT_EQ(f.box.topLeft(), c.origin);
    EXPECT_EQ(f.text, c.text);
    EXPECT_FALSE(f.unfilled);
    EXPECT_TRUE(label.unknownCommands.isEmpty()) << label.unknownCommands.join(u' ').toStdString();
    EXPECT_FALSE(label.cut);
    EXPECT_GT(count(label.image, f.box, dark), 0) << "nothing printed in the box";
    EXPECT_EQ(strayPixels(label, 2), 0) << "print outside the box";
    EXPECT_EQ(count(label.image, label.image.rect(), red), 0);
}

// Test names may hold only letters, digits and underscores, which rules out the descriptive names,
// so the row's index is used. A row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Programs, ZplRendererTable, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) { return "case" + std::to_string(info.index); });

TEST(ZplRenderer, ScalableTextWidthFollowsTheCharacterWidth)
{
    const auto width = [](const char *zpl) { return renderZpl(QByteArray(zpl), 8).fields.value(0).box.width(); };
    const int narrow = width("^XA^FO0,0^A0N,30,15^FDWWWW^FS^XZ");
    const int wide = width("^XA^FO0,0^A0N,30,60^FDWWWW^FS^XZ");
    EXPECT_GT(narrow, 20);
    // The character width grows from 15 to 60, four times; asking for more than three leaves some
    // tolerance.
    EXPECT_GT(wide, 3 * narrow);
    EXPECT_GT(width("^XA^FO0,0^A0N,30,30^FDWWWWWWWW^FS^XZ"), width("^XA^FO0,0^A0N,30,30^FDWWWW^FS^XZ"));
}

// ^FT gives the baseline, not the top. With a height of 30 and the baseline at 60, the checks let
// the box start at rows 29 to 44: bottom() is top + 29 and must reach 58.
TEST(ZplRenderer, BaselineOriginPutsTheTextAboveIt)
{
    const ZplLabel label = renderZpl("^XA^FT10,60^A0N,30,30^FDHHH^FS^XZ", 8);
    ASSERT_EQ(label.fields.size(), 1);
    const QRect box = label.fields.first().box;
    EXPECT_EQ(box.height(), 30);
    EXPECT_LT(box.top(), 60 - 15);
    EXPECT_GE(box.bottom(), 60 - 2);
    // Capital letters sit on the baseline: print just above it, none far below.
    EXPECT_GT(count(label.image, QRect(10, 55, box.width(), 5), dark), 0);
    EXPECT_EQ(count(label.image, QRect(0, 64, label.image.width(), 20), dark), 0);
}

// The two programs differ only in the flag that puts the digits above the bars. Their boxes must
// be identical, since bars and digits trade places within the same room.
TEST(ZplRenderer, InterpretationLineBelowOrAboveTheBars)
{
    const ZplLabel below = renderZpl("^XA^BY2^FO20,20^BCN,100,Y,N,N^FD12345678^FS^XZ", 8);
    const ZplLabel above = renderZpl("^XA^BY2^FO20,20^BCN,100,Y,Y,N^FD12345678^FS^XZ", 8);
    ASSERT_EQ(below.fields.size(), 1);
    ASSERT_EQ(above.fields.size(), 1);
    const QRect b = below.fields.first().box;
    EXPECT_EQ(b.topLeft(), QPoint(20, 20));
    EXPECT_GT(b.height(), 110);
    EXPECT_EQ(above.fields.first().box, b);
    // Bars are solid columns over their whole height: the first column is the start code's bar.
    EXPECT_EQ(count(below.image, QRect(20, 20, 1, 100), dark), 100);
    // The bars fill rows 20 to 119. This strip runs from row 121 to b.bottom() inclusive, which
    // gives its height of b.bottom() - 120.
    EXPECT_GT(count(below.image, QRect(20, 121, b.width(), b.bottom() - 120), dark), 0) << "no digits under the bars";
    EXPECT_EQ(count(above.image, QRect(20, b.bottom() - 5, 1, 5), dark), 5) << "bars not at the bottom";
}

TEST(ZplRenderer, UnfilledPlaceholdersAreRedAndMarked)
{
    const ZplLabel label = renderZpl("^XA^CI28^FO0,0^A0N,30,30^FDPESO <<PESO>> KG^FS"
                                     "^FO0,50^A0N,30,30^FDPESO 12,5 KG^FS"
                                     "^BY2^FO0,100^BCN,60,N^FD<<CODIGO_BARRAS>>^FS^XZ",
                                     8);
    ASSERT_EQ(label.fields.size(), 3);
    const ZplField &unfilled = label.fields.at(0), &filled = label.fields.at(1), &barcode = label.fields.at(2);
    EXPECT_TRUE(unfilled.unfilled);
    EXPECT_FALSE(filled.unfilled);
    EXPECT_TRUE(barcode.unfilled);
    EXPECT_EQ(barcode.text, QStringLiteral("<<CODIGO_BARRAS>>"));
    EXPECT_GT(count(label.image, unfilled.box, red), 0);
    EXPECT_EQ(count(label.image, filled.box, red), 0);
    EXPECT_GT(count(label.image, barcode.box, red), 0);
    // The words around the placeholder stay black: "PESO " starts the line.
    const QRect first(unfilled.box.left(), unfilled.box.top(), 20, unfilled.box.height());
    // dark() accepts red too, so black needs a predicate of its own here.
    EXPECT_GT(count(label.image, first, [](QRgb c) { return qGray(c) < 128 && !red(c); }), 0);
    EXPECT_EQ(count(label.image, first, red), 0);
}

// ^PQ1 and ^FX must stay out of the list. ^A0R is listed with its parameters, yet its field is
// still returned, so the text is not lost with the rotation.
TEST(ZplRenderer, UnknownCommandsAreListedAsWritten)
{
    const ZplLabel label = renderZpl("^XA^MMT^PQ1^FXcomment^FO0,0^ADN^FDX^FS~SD15^FO0,40^A0R,30,30^FDY^FS^XZ", 8);
    EXPECT_EQ(label.unknownCommands, (QStringList{"^MMT", "~SD15", "^A0R,30,30"}));
    EXPECT_EQ(label.fields.size(), 2);
}

TEST(ZplRenderer, LabelSizeAndSeveralLabelsOfAJob)
{
    const QList<ZplLabel> labels = print::renderZplLabels("^XA^PW800^LL600^FO0,0^ADN^FDA^FS^XZ\r\n"
                                                          "^XA^PW400^LL300^FO0,0^ADN^FDB^FS^XZ",
                                                          8);
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.at(0).image.size(), QSize(800, 600));
    EXPECT_EQ(labels.at(1).image.size(), QSize(400, 300));
    EXPECT_EQ(labels.at(1).fields.value(0).text, QStringLiteral("B"));
    // Without ^PW and ^LL the picture still holds everything printed.
    const ZplLabel open = renderZpl("^XA^FO900,700^ADN^FDZ^FS^XZ", 8);
    EXPECT_TRUE(open.image.rect().contains(open.fields.value(0).box));
}

// A label past what a printer takes: a size, a position or field data past its command's range, or a
// picture wider or longer than the printer's; drawn cut to the printer's size and to the picture's budget.
struct Oversized
{
    const char *name;
    QByteArray zpl;
    int dotsPerMm;
    QSize size;  // of the picture
};

// Where ^PW and ^LL ask for too much, either the length limit or the pixel budget decides the
// height. At 8 dots per mm 1728 x 8000 is 13.8 million pixels and stops at the length; 2592 x 6472
// and 2496 x 6721 both come to just under 16.78 million, so there the budget shortens the picture.
const Oversized oversized[] = {
    {"width and length of 32000 dots", "^XA^PW32000^LL32000^XZ", 8, {1728, 8000}},
    {"width and length of 32000 dots at 300 dpi", "^XA^PW32000^LL32000^XZ", 12, {2592, 6472}},
    {"width and length of 32000 dots at 600 dpi", "^XA^PW32000^LL32000^XZ", 24, {2496, 6721}},
    {"a printer's full width and length, past the picture's budget", "^XA^PW2496^LL24000^XZ", 24, {2496, 6721}},
    {"a digit too many in a field's place", "^XA^FO24,690670^A0N,30,30^FDX^FS^XZ", 8, {813, 8000}},
    {"a box of 100000 dots", "^XA^FO0,0^GB100000,100000^FS^XZ", 8, {1728, 8000}},
    {"a font of 60000 dots", "^XA^FO0,0^A0N,60000,60000^FDW^FS^XZ", 8, {1728, 8000}},
    {"200000 characters of field data", "^XA^FO0,0^A0N,30,30^FD" + QByteArray(200000, 'W') + "^FS^XZ", 8, {1728, 200}},
    {"a field block of 200000 characters",
     "^XA^FO0,0^A0N,30,30^FB800,9999,9999^FD" + QByteArray(100000, 'W').replace("W", "W ") + "^FS^XZ", 8, {813, 8000}},
    {"the largest int as a field's place", "^XA^FO2147483647,2147483647^A0N,30,30^FDX^FS^XZ", 8, {1728, 8000}},
    {"a place longer than 64 bits", "^XA^FO99999999999999999999,5^ADN^FDX^FS^XZ", 8, {1728, 200}},
    {"a label home and a place at the end of the range", "^XA^LH32000,32000^FO32000,32000^ADN^FDX^FS^XZ", 24,
     {2496, 6721}},
    {"a negative place", "^XA^FO-5,-5^A0N,30,30^FDX^FS^XZ", 8, {813, 200}},
    {"bars of 100000 dots", "^XA^BY2,3,100000^FO0,0^BCN,,N^FD12345678^FS^XZ", 8, {813, 8000}},
};

// Google Test finds this through argument-dependent lookup, so it has to stay in the namespace of
// Oversized; without it a failure would show the parameter as raw bytes.
void PrintTo(const Oversized &c, std::ostream *os)
{
    *os << c.name;
}

class ZplOversized : public testing::TestWithParam<Oversized>
{};

TEST_P(ZplOversized, DrawnCutToThePrinter)
{
    const Oversized &c = GetParam();
    const print::ZplLimits limits = print::zplLimits(c.dotsPerMm);
    const ZplLabel label = renderZpl(c.zpl, c.dotsPerMm);
    EXPECT_TRUE(label.cut) << c.name;
    EXPECT_EQ(label.image.size(), c.size) << c.name;
    EXPECT_LE(label.image.width(), limits.width);
    EXPECT_LE(label.image.height(), limits.length);
    // Multiplied in 64 bits, since an uncut picture of 100000 x 100000 would overflow int.
    EXPECT_LE(qint64(label.image.width()) * label.image.height(), limits.pixels);
    // A null QImage has Format_Invalid, so this fails when no picture was made.
    EXPECT_EQ(label.image.format(), QImage::Format_ARGB32) << "no picture";
    for (const ZplField &f : label.fields) {
        EXPECT_LE(f.text.size(), 3072) << "more field data than a printer takes";
        EXPECT_GE(f.origin.x(), 0);
        EXPECT_GE(f.origin.y(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, ZplOversized, testing::ValuesIn(oversized),
                         [](const testing::TestParamInfo<Oversized> &info) { return "case" + std::to_string(info.index); });

// With ^PW and ^LL within the limits, a box running past the picture's edge does not set cut.
// Without them the fields decide: 1600 plus five characters of 10 dots gives 1650, and row 7918,
// where the text ends, plus 16 more gives 7934. At 1700 the same text would end at 1750, past
// 1728, and is cut.
TEST(ZplRenderer, ALabelOfThePrintersSizeIsNotCut)
{
    const ZplLabel full = renderZpl("^XA^PW1728^LL8000^FO0,0^GB32000,100,100^FS^FO0,7900^ADN^FD12345^FS^XZ", 8);
    EXPECT_FALSE(full.cut);
    EXPECT_EQ(full.image.size(), QSize(1728, 8000));
    const ZplLabel open = renderZpl("^XA^FO1600,7900^ADN^FD12345^FS^XZ", 8);
    EXPECT_FALSE(open.cut);
    EXPECT_EQ(open.image.size(), QSize(1650, 7934));
    EXPECT_TRUE(renderZpl("^XA^FO1700,0^ADN^FD12345^FS^XZ", 8).cut) << "a field past the printer's width";
}

// The callback's result tells whether to go on. It returns false once three labels are in, so "3"
// and "4" must never arrive. renderZpl on the same job gives its first label.
TEST(ZplRenderer, LabelsOfAJobArriveOneByOne)
{
    QByteArray job;
    for (int i = 0; i < 5; ++i)
        job += "^XA^FO0,0^ADN^FD" + QByteArray::number(i) + "^FS^XZ";
    QStringList seen;
    print::renderZplLabels(job, 8, [&seen](ZplLabel &&label) {
        seen.append(label.fields.value(0).text);
        return seen.size() < 3;
    });
    EXPECT_EQ(seen, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(renderZpl(job, 8).fields.value(0).text, QStringLiteral("0"));
}

// Finds where line two starts by scanning its rows, 18 to 35, column by column for the first dark
// pixel; -1 stands for a blank line. EEEE is 40 dots wide, so centred it starts at (200 - 40) / 2
// = 80 and right-aligned at 160. The tolerance of 10, one character cell, covers blank columns
// beside the glyph.
TEST(ZplRenderer, FieldBlockWrapsAndJustifies)
{
    const auto lineStarts = [](const char *justify) {
        const QByteArray zpl = QByteArray("^XA^FO0,0^ADN^FB200,2,0,") + justify + "^FDAAAA BBBB CCCC DDDD EEEE^FS^XZ";
        const ZplLabel label = renderZpl(zpl, 8);
        std::optional<int> first;
        for (int x = 0; x < 200 && !first; ++x)
            if (count(label.image, QRect(x, 18, 1, 18), dark) > 0)
                first = x;
        return first.value_or(-1);
    };
    // Five words of 40 dots in a 200-dot block: "AAAA BBBB CCCC DDDD" (190) then "EEEE" (40) on line two.
    EXPECT_LT(lineStarts("L"), 10);
    EXPECT_NEAR(lineStarts("C"), 80, 10);
    EXPECT_NEAR(lineStarts("R"), 160, 10);
}

} // namespace
