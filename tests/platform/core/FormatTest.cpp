/*
 * Checks the conversions between text and numbers, dates and times in both directions, including
 * the error texts for input that is refused. Most cases sit in tables that a loop runs through,
 * with a trace naming the failing entry. The floating-point tests run once with a decimal comma
 * and once with a decimal point, through a fixture that installs the separators for the length of
 * a test. The integer and date tests run once and rely on the default settings, unless they
 * install a scope of their own. The last tests check that mechanism and those defaults, on which
 * the expected texts of the others rest.
 */
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace core;

namespace {

// Every conversion runs under both workstation settings; a case names its text for each.
struct Separators
{
    // Ends up as the last part of the test's name, where googletest accepts just letters, digits
    // and underscores, and must differ between the entries.
    const char *name;
    QChar decimal;
    QChar thousand;
};

const Separators kDecimalComma{"DecimalComma", u',', u'.'};
const Separators kDecimalPoint{"DecimalPoint", u'.', u','};

// Installs the separators of the current parameter around a test and picks the matching expected
// text, so that one table serves both settings.
class FormatTest : public testing::TestWithParam<Separators>
{
protected:
    // Looks at the decimal sign alone. A further entry with some other decimal sign would be given
    // the texts meant for the point.
    bool comma() const { return GetParam().decimal == u','; }
    QString pick(const char *withComma, const char *withPoint) const
    {
        return QString::fromUtf8(comma() ? withComma : withPoint);
    }

    // Replaces just the two separators; the other fields, such as the date formats, keep their
    // defaults.
    FormatSettings settings() const
    {
        FormatSettings s;
        s.decimalSeparator = GetParam().decimal;
        s.thousandSeparator = GetParam().thousand;
        return s;
    }

private:
    // The scope changes the settings when it is constructed and restores them when it is
    // destroyed. Holding it in an optional ties those two moments to SetUp and TearDown.
    void SetUp() override { m_scope.emplace(settings()); }
    // Without this reset the parameter's separators would last until the fixture object is
    // destroyed, instead of ending with the test body.
    void TearDown() override { m_scope.reset(); }
    std::optional<ScopedFormatSettings> m_scope;
};

// The generator replaces the default numeric suffix, giving names such as
// Separators/FormatTest.FloatToStrWritesTheShortestGeneralForm/DecimalComma.
INSTANTIATE_TEST_SUITE_P(Separators, FormatTest, testing::Values(kDecimalComma, kDecimalPoint),
                         [](const testing::TestParamInfo<Separators> &info) { return info.param.name; });

// NaN compares unequal even to itself, so the tables use it as input and compare the resulting
// text.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct FormatFloatCase
{
    // In a pattern the point marks the decimals and the comma the grouping, whatever the
    // workstation uses: "#,##0.00" with 1234567.891 is expected as "1.234.567,89" under the
    // decimal comma.
    const char *format;
    double value;
    const char *withComma;
    const char *withPoint;
};

// The patterns the plant's screens and labels use, and the edges of the rules behind them.
const FormatFloatCase kFormatFloat[] = {
    // fixed decimals, with rounding half away from zero on the 15-digit decimal
    {"0.000", 131.4, "131,400", "131.400"},
    {"0.000", 0.0005, "0,001", "0.001"},
    {"0.000 Kg", 131.4, "131,400 Kg", "131.400 Kg"},
    {"0.000 Kg", -2.5, "-2,500 Kg", "-2.500 Kg"},
    {"###0.000", 5.5, "5,500", "5.500"},
    {"###0.000", 12345.6789, "12345,679", "12345.679"},
    {"#####0.00", 0.5, "0,50", "0.50"},
    {"#####0.00", 123456.789, "123456,79", "123456.79"},
    {"0.00", 2.675, "2,68", "2.68"},
    {"0.00", 1.005, "1,01", "1.01"},
    {"0.00", -2.675, "-2,68", "-2.68"},
    {"0.00", 0.1 + 0.2, "0,30", "0.30"},
    {"0.00", 1e15, "1000000000000000,00", "1000000000000000.00"},
    {"0", 2.5, "3", "3"},
    {"0", -2.5, "-3", "-3"},
    {"0", 0.4, "0", "0"},
    {"0", 1234567, "1234567", "1234567"},
    // a negative value that rounds to zero is zero
    {"0.00", -0.001, "0,00", "0.00"},
    {"0.00", -0.005, "-0,01", "-0.01"},
    {"0", -0.4, "0", "0"},
    {"0.00", -0.0, "0,00", "0.00"},
    // integer padding, and digits beyond the placeholders are kept
    {"00000000", 1234, "00001234", "00001234"},
    {"00000000", 123456789, "123456789", "123456789"},
    {"000", 7, "007", "007"},
    {"00", 5, "05", "05"},
    {"00", 123, "123", "123"},
    {"00", 4.5, "05", "05"},
    // thousands grouping
    {"#,##0.00", 1234567.891, "1.234.567,89", "1,234,567.89"},
    {"#,##0.00", 999.995, "1.000,00", "1,000.00"},
    {"#,##0.00", 0, "0,00", "0.00"},
    {"#,##0.00", 12.3, "12,30", "12.30"},
    {"#,##0.00", -1234.5, "-1.234,50", "-1,234.50"},
    {"#,##0.000", 1234.5678, "1.234,568", "1,234.568"},
    {"#,##0.000", 123456789.5, "123.456.789,500", "123,456,789.500"},
    {"##,###,##0.0", 1234567.89, "1.234.567,9", "1,234,567.9"},
    {"##,###,##0.0", 12, "12,0", "12.0"},
    {"##,###,##0.0", 1234567890.0, "1.234.567.890,0", "1,234,567,890.0"},
    // sections
    {"0.00;(0.00)", 12.345, "12,35", "12.35"},
    {"0.00;(0.00)", -12.345, "(12,35)", "(12.35)"},
    {"0.00;(0.00)", -0.001, "0,00", "0.00"},
    {"0.00;(0.00)", 0, "0,00", "0.00"},
    {"#,0.00;-#,0.00", 1234.5, "1.234,50", "1,234.50"},
    {"#,0.00;-#,0.00", -1234.5, "-1.234,50", "-1,234.50"},
    {"#,0.00;-#,0.00", 0.5, "0,50", "0.50"},
    {"0.00;;'zero'", 0, "zero", "zero"},
    {"0.00;;'zero'", -1, "-1,00", "-1.00"},
    {"0;-0;0.00", 0.006, "0,00", "0.00"},
    {"0.00;'neg'", -3, "neg", "neg"},
    // optional digits, literals and the decimal point
    {"#.##", 0, "", ""},
    {"#.##", 0.5, ",5", ".5"},
    {"#.##", 1, "1", "1"},
    {"0.0#", 1.5, "1,5", "1.5"},
    {"0.0#", 1.256, "1,26", "1.26"},
    {".00", 12.5, "12,50", "12.50"},
    {"'R$' #,##0.00", 1234.5, "R$ 1.234,50", "R$ 1,234.50"},
    {"\"#\"0", 7, "#7", "#7"},
    {"0' a;b.0'", 3, "3 a;b.0", "3 a;b.0"},
    // scientific
    {"0.00E+00", 1234.5, "1,23E+03", "1.23E+03"},
    {"0.00E+00", 0.00012345, "1,23E-04", "1.23E-04"},
    {"0.00E+00", 9.999, "1,00E+01", "1.00E+01"},
    {"0.00E+00", 0, "0,00E+00", "0.00E+00"},
    {"0.###E-0", 1234.5, "1,235E3", "1.235E3"},
    {"0.###e-0", 0.001, "1e-3", "1e-3"},
    {"00.0E+0", -1234.5, "-12,3E+2", "-12.3E+2"},
    // what a double cannot hold in a fixed pattern, and what is no number
    {"0.00", 1e20, "1E20", "1E20"},
    {"#,##0.00", -1.5e25, "-1,5E25", "-1.5E25"},
    {"0.00", kNaN, "NAN", "NAN"},
    {"0.00", kInf, "INF", "INF"},
    {"0.00", -kInf, "-INF", "-INF"},
    {"", 1.5, "1,5", "1.5"},
};

// Some cases pin down the order of the steps. 2.675 is stored slightly below that value, yet gives
// 2.68, because it is taken to 15 digits before it is rounded. The section is chosen after
// rounding: 0.006 under "0;-0;0.00" rounds to zero in the first section, so the third one writes
// zero as 0.00 and not 0.01.
TEST_P(FormatTest, FormatFloatWritesEveryPattern)
{
    for (const FormatFloatCase &c : kFormatFloat) {
        SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\" value " << c.value);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), pick(c.withComma, c.withPoint));
    }
}

// Unlike the pattern cases there is no format here, and no grouping either: 1234.5 is expected
// without a thousand separator.
struct FloatToStrCase
{
    double value;
    const char *withComma;
    const char *withPoint;
};

// Scientific from 1E15 up and below 0.0001; otherwise the shortest fixed form.
const FloatToStrCase kFloatToStr[] = {
    {0, "0", "0"},
    {-0.0, "0", "0"},
    {1.5, "1,5", "1.5"},
    {-2.25, "-2,25", "-2.25"},
    {100, "100", "100"},
    {1234.5, "1234,5", "1234.5"},
    {0.1 + 0.2, "0,3", "0.3"},
    {1.0 / 3, "0,333333333333333", "0.333333333333333"},
    {2.0 / 3, "0,666666666666667", "0.666666666666667"},
    {2.675, "2,675", "2.675"},
    {123456789012345.0, "123456789012345", "123456789012345"},
    {999999999999999.9, "1E15", "1E15"},
    {1e15, "1E15", "1E15"},
    {1.5e20, "1,5E20", "1.5E20"},
    {-1.25e100, "-1,25E100", "-1.25E100"},
    {0.0001, "0,0001", "0.0001"},
    {0.00012, "0,00012", "0.00012"},
    {0.00009, "9E-5", "9E-5"},
    {0.00001, "1E-5", "1E-5"},
    {1.25e-7, "1,25E-7", "1.25E-7"},
    {-1.5e-10, "-1,5E-10", "-1.5E-10"},
    {kNaN, "NAN", "NAN"},
    {-kInf, "-INF", "-INF"},
};

// The choice between fixed and scientific form is made after rounding to 15 digits.
// 999999999999999.9 needs 16 digits, rounds up to 1E15 and so turns scientific, while
// 123456789012345 fits and stays fixed. By the same rounding 0.1 + 0.2 comes out as 0.3.
TEST_P(FormatTest, FloatToStrWritesTheShortestGeneralForm)
{
    for (const FloatToStrCase &c : kFloatToStr) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(FloatToStr(c.value), pick(c.withComma, c.withPoint));
    }
}

struct StrToFloatCase
{
    const char *withComma;
    const char *withPoint;
    // Not read for the entries of kInvalidFloats, where the 0 is a filler.
    double value;
};

// Blanks, tabs and line ends around the number are accepted, and so is a missing digit group on
// one side of the decimal sign. A number too small for a double, 1E-400, reads as 0, whereas the
// too large 1E400 is in the invalid table.
const StrToFloatCase kValidFloats[] = {
    {"1,5", "1.5", 1.5},
    {"  -2,25  ", "  -2.25  ", -2.25},
    {"\t+3\n", "\t+3\n", 3},
    {"0", "0", 0},
    {",5", ".5", 0.5},
    {"7,", "7.", 7},
    {"1,5E3", "1.5E3", 1500},
    {"1,5e-3", "1.5e-3", 0.0015},
    {"2E+2", "2E+2", 200},
    {"1E-400", "1E-400", 0},
    {"131,400", "131.400", 131.4},
};

// Each text here is invalid under the setting it is listed for.
const StrToFloatCase kInvalidFloats[] = {
    {"", "", 0},
    {"   ", "   ", 0},
    {"abc", "abc", 0},
    {"1,2,3", "1.2.3", 0},
    {"1.2.3", "1,2,3", 0},
    {"1.234,5", "1,234.5", 0},
    {"1.5", "1,5", 0},
    {"1 000", "1 000", 0},
    {"1e", "1e", 0},
    {"E5", "E5", 0},
    {"-", "-", 0},
    {",", ".", 0},
    {"+-1", "+-1", 0},
    {"1,5x", "1.5x", 0},
    {"1E400", "1E400", 0},
    {"NAN", "NAN", 0},
};

TEST_P(FormatTest, StrToFloatReadsTheWorkstationSeparator)
{
    for (const StrToFloatCase &c : kValidFloats) {
        const QString text = pick(c.withComma, c.withPoint);
        SCOPED_TRACE(text.toStdString());
        // No case has the value -99, so a conversion that returned true without storing its result
        // would be noticed.
        double value = -99;
        EXPECT_TRUE(TryStrToFloat(text, value));
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_DOUBLE_EQ(StrToFloat(text), c.value);
        EXPECT_DOUBLE_EQ(StrToFloatDef(text, -99), c.value);
    }
}

// Grouping is refused when reading, so "1.234,5" fails under the decimal comma even though
// FormatFloat can write such text. "1.5" fails there too, instead of being read as 15. NAN is
// refused as well, although FloatToStr writes it.
TEST_P(FormatTest, StrToFloatRejectsWhatIsNoNumber)
{
    for (const StrToFloatCase &c : kInvalidFloats) {
        const QString text = pick(c.withComma, c.withPoint);
        SCOPED_TRACE(text.toStdString());
        double value = -99;
        EXPECT_FALSE(TryStrToFloat(text, value));
        // A failed conversion must leave the caller's variable as it was.
        EXPECT_EQ(value, -99);
        EXPECT_EQ(StrToFloatDef(text, -99), -99);
        // Caught by hand and not with EXPECT_THROW, so that the message can be compared. It quotes
        // the text as given, untrimmed: three blanks appear as three blanks between the quotes.
        try {
            StrToFloat(text);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
        }
    }
}

TEST_P(FormatTest, FloatToStrReadsBackToTheSameValue)
{
    for (double value : {0.0, 1.5, -2.25, 131.4, 0.1 + 0.2, 1.0 / 3, 123456789012345.0, 1.5e20, 1e-5, -1.25e-7}) {
        SCOPED_TRACE(value);
        const double back = StrToFloat(FloatToStr(value));
        // The text carries 15 digits, so the last bits may be lost: 1/3 comes back as
        // 0.333333333333333, about 1e-15 off in relative terms and within the 1e-14 allowed. For
        // 0.0 the tolerance is zero and the match must be exact.
        EXPECT_NEAR(back, value, std::fabs(value) * 1e-14);
    }
}

struct StrToIntCase
{
    const char *text;
    int value;
};

// Eight hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, while the decimal
// 2147483648 is out of range. The smallest int is written as -2147483647 - 1 because the literal
// 2147483648 does not fit an int.
const StrToIntCase kValidInts[] = {
    {"42", 42},
    {" -17 ", -17},
    {"+5", 5},
    {"007", 7},
    {"$FF", 255},
    {"$ff", 255},
    {"0x1A", 26},
    {"-$10", -16},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"$7FFFFFFF", 2147483647},
    {"$FFFFFFFF", -1},
};

// Holds the first values beyond both ends of the range, nine hexadecimal digits, and the prefixes
// $ and 0x with no digit after them.
const char *const kInvalidInts[] = {
    "", " ", "abc", "1,5", "1.5", "2147483648", "-2147483649", "$", "$G", "$100000000", "12a", "1 2", "--1", "0x",
};

// Integer text has no separators to vary, so these tests run once and outside the FormatTest
// fixture.
TEST(FormatIntTest, StrToIntReadsDecimalAndHexadecimal)
{
    for (const StrToIntCase &c : kValidInts) {
        SCOPED_TRACE(c.text);
        int value = -99;
        EXPECT_TRUE(TryStrToInt(QString::fromUtf8(c.text), value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value);
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -99), c.value);
    }
}

TEST(FormatIntTest, StrToIntRejectsWhatIsNoInteger)
{
    for (const char *text : kInvalidInts) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        int value = -99;
        EXPECT_FALSE(TryStrToInt(t, value));
        // As with the floats, the variable keeps its old value when the text is refused.
        EXPECT_EQ(value, -99);
        EXPECT_EQ(StrToIntDef(t, -99), -99);
        try {
            StrToInt(t);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' não é um valor inteiro válido").arg(t));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Dates

struct FormatDateTimeCase
{
    const char *format;
    const char *expected;
};

// Thursday 5 March 2026, 14:07:09.045.
const TDateTime kAfternoon = TDateTime::fromParts(2026, 3, 5, 14, 7, 9, 45);

// The meaning of mm depends on what stands before it: after hh it writes the minute, 07, and in
// dd/mm/yyyy the month, 03. An am/pm or a/p mark turns the hour to the twelve-hour clock, 14 to 2,
// even though it comes after the h. Quoted text is copied unchanged, so 'dd/mm' stays as it is.
const FormatDateTimeCase kAfternoonFormats[] = {
    {"dd/mm/yyyy", "05/03/2026"},
    {"d/m/yy", "5/3/26"},
    {"DD/MM/YYYY", "05/03/2026"},
    {"y", "26"},
    {"ddd dddd", "qui quinta-feira"},
    {"mmm mmmm", "mar março"},
    {"hh:nn:ss", "14:07:09"},
    {"h:n:s", "14:7:9"},
    {"hh:mm", "14:07"},
    {"hh'h'mm", "14h07"},
    {"z zzz", "45 045"},
    {"hh:nn:ss.zzz", "14:07:09.045"},
    {"h:nn am/pm", "2:07 pm"},
    {"h:nn AM/PM", "2:07 PM"},
    {"h a/p", "2 p"},
    {"yyyy-mm-dd\"T\"hh", "2026-03-05T14"},
    {"'dd/mm' dd", "dd/mm 05"},
    {"c", "05/03/2026 14:07:09"},
    {"ddddd", "05/03/2026"},
    {"t", "14:07"},
    {"tt", "14:07:09"},
    {"dddddd", "quinta-feira, 5 de março de 2026"},
    {"", ""},
};

// No settings are installed here, so the Portuguese day and month names are expected from the
// defaults.
TEST(FormatDateTimeTest, WritesEveryToken)
{
    for (const FormatDateTimeCase &c : kAfternoonFormats) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), kAfternoon), QString::fromUtf8(c.expected));
    }
}

// Hours 0 and 12 are both written as 12, and the mark tells them apart; a plain remainder by 12
// would give 0 for both.
TEST(FormatDateTimeTest, TwelveHourClockAroundMidnightAndNoon)
{
    const struct
    {
        int hour, minute;
        const char *expected;
    } cases[] = {{0, 30, "12:30 am"}, {11, 59, "11:59 am"}, {12, 0, "12:00 pm"}, {23, 5, "11:05 pm"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn am/pm"), TDateTime::fromParts(2026, 3, 5, c.hour, c.minute)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(FormatDateTimeTest, DateAndTimeTextFollowTheSettings)
{
    // DateTimeToStr leaves out a time of exactly midnight, and one second later the time is back;
    // TimeToStr writes 00:00:00 in either case. In -1.25 the whole part is the day before
    // 30/12/1899 and the quarter counts forward from midnight, giving 06:00.
    const struct
    {
        TDateTime value;
        const char *date, *time, *dateTime;
    } cases[] = {
        {kAfternoon, "05/03/2026", "14:07:09", "05/03/2026 14:07:09"},
        {TDateTime::fromParts(2026, 3, 5), "05/03/2026", "00:00:00", "05/03/2026"},
        {TDateTime::fromParts(2026, 12, 31, 0, 0, 1), "31/12/2026", "00:00:01", "31/12/2026 00:00:01"},
        {TDateTime(-1.25), "29/12/1899", "06:00:00", "29/12/1899 06:00:00"},
        {TDateTime(0), "30/12/1899", "00:00:00", "30/12/1899"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dateTime);
        EXPECT_EQ(DateToStr(c.value), QString::fromUtf8(c.date));
        EXPECT_EQ(TimeToStr(c.value), QString::fromUtf8(c.time));
        EXPECT_EQ(DateTimeToStr(c.value), QString::fromUtf8(c.dateTime));
    }

    // Comes after the loop, which needs the defaults. It shows that DateTimeToStr joins the short
    // date and the long time format, and that StrToDate reads in the order of the same short date
    // format.
    FormatSettings iso;
    iso.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.longTimeFormat = QStringLiteral("hh'h'nn");
    ScopedFormatSettings scope(iso);
    EXPECT_EQ(DateTimeToStr(kAfternoon), QStringLiteral("2026-03-05 14h07"));
    EXPECT_EQ(StrToDate(QStringLiteral("2026-03-05")), TDateTime::fromParts(2026, 3, 5));
}

TEST(FormatDateTimeTest, ASettingThatNamesItselfEnds)
{
    FormatSettings looping;
    // The token c itself stands for the short date format, so this setting refers to itself. The
    // expansion must stop and give an empty text instead of recursing without end.
    looping.shortDateFormat = QStringLiteral("c");
    ScopedFormatSettings scope(looping);
    EXPECT_EQ(DateToStr(TDateTime::fromParts(2026, 3, 5)), QString());
}

struct StrToDateCase
{
    const char *text;
    QDate date;
};

// Slash, hyphen and point are interchangeable between the parts. Two-digit years change century
// between 49 and 50: 49 is 2049 and 50 is 1950. Without a year the current one is used, so that
// expected date is computed instead of written out.
const StrToDateCase kValidDates[] = {
    {"05/03/2026", QDate(2026, 3, 5)},
    {"5/3/2026", QDate(2026, 3, 5)},
    {"5-3-2026", QDate(2026, 3, 5)},
    {"05.03.2026", QDate(2026, 3, 5)},
    {"  05/03/2026  ", QDate(2026, 3, 5)},
    {"05/03/26", QDate(2026, 3, 5)},
    {"05/03/49", QDate(2049, 3, 5)},
    {"05/03/50", QDate(1950, 3, 5)},
    {"05/03/99", QDate(1999, 3, 5)},
    {"29/02/2024", QDate(2024, 2, 29)},
    {"31/12/1899", QDate(1899, 12, 31)},
    {"01/01/0001", QDate(1, 1, 1)},
    {"05/03", QDate(QDate::currentDate().year(), 3, 5)},
};

// Days a month does not have are refused, not carried over: 31/02 does not become a day in March.
// A time after the date is refused here as well, though StrToDateTime accepts it.
const char *const kInvalidDates[] = {
    "", "  ", "abc", "31/02/2026", "29/02/2025", "32/01/2026", "01/13/2026", "00/01/2026", "01/00/2026",
    "05/03/2026 10:00", "05/03/20261", "123/1/2026", "5//2026", "5/3/", "05", "05/03/2026/", "5 3 2026",
    "05/03/0000",
};

TEST(StrToDateTest, ReadsDayMonthYear)
{
    for (const StrToDateCase &c : kValidDates) {
        SCOPED_TRACE(c.text);
        // Day -99 lies in 1899 and matches no entry of the table, so a value left unset would
        // show.
        TDateTime value(-99);
        EXPECT_TRUE(TryStrToDate(QString::fromUtf8(c.text), value));
        EXPECT_EQ(value, TDateTime::fromDate(c.date));
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), TDateTime::fromDate(c.date));
    }
}

TEST(StrToDateTest, RejectsWhatIsNoDate)
{
    for (const char *text : kInvalidDates) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        TDateTime value(-99);
        EXPECT_FALSE(TryStrToDate(t, value));
        // The date given before the call must survive a refused text.
        EXPECT_EQ(value, TDateTime(-99));
        try {
            StrToDate(t);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' não é uma data válida").arg(t));
        }
    }
}

// The same text means different days: 04/03/2026 is 4 March under dd/mm/yyyy and 3 April under
// mm/dd/yyyy. The number of letters in the format does not bind the input, as 26/3/4 is read under
// yyyy/mm/dd.
TEST(StrToDateTest, FollowsTheOrderOfTheShortDateFormat)
{
    const struct
    {
        const char *format, *text;
        QDate date;
    } cases[] = {
        {"dd/mm/yyyy", "04/03/2026", QDate(2026, 3, 4)},
        {"mm/dd/yyyy", "04/03/2026", QDate(2026, 4, 3)},
        {"m/d/yy", "12/31/26", QDate(2026, 12, 31)},
        {"yyyy-mm-dd", "2026-03-04", QDate(2026, 3, 4)},
        {"yyyy/mm/dd", "26/3/4", QDate(2026, 3, 4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.text);
        FormatSettings s;
        s.shortDateFormat = QString::fromUtf8(c.format);
        // Needs its name: an unnamed temporary would restore the settings before the next
        // statement. It ends with the loop step, so one case's format does not reach the next.
        ScopedFormatSettings scope(s);
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), TDateTime::fromDate(c.date));
    }
}

struct StrToDateTimeCase
{
    const char *text;
    TDateTime value;
};

// A time without a date falls on day 0, so 14:30 is the bare fraction 14.5 / 24. 12:00 AM is
// midnight and gives the same value as the date alone.
const StrToDateTimeCase kValidDateTimes[] = {
    {"05/03/2026 14:07", TDateTime::fromParts(2026, 3, 5, 14, 7)},
    {"05/03/2026 14:07:09", TDateTime::fromParts(2026, 3, 5, 14, 7, 9)},
    {"5/3/26   8:05:00", TDateTime::fromParts(2026, 3, 5, 8, 5)},
    {"05/03/2026 14:07:09.045", TDateTime::fromParts(2026, 3, 5, 14, 7, 9, 45)},
    {"05/03/2026 2:07 pm", TDateTime::fromParts(2026, 3, 5, 14, 7)},
    {"05/03/2026 12:00 AM", TDateTime::fromParts(2026, 3, 5)},
    {"05/03/2026", TDateTime::fromParts(2026, 3, 5)},
    {"29/12/1899 06:00", TDateTime(-1.25)},
    {"14:30", TDateTime(14.5 / 24)},
};

// Besides values out of range, this covers an hour without minutes and 13:00 pm, which the
// twelve-hour clock does not have.
const char *const kInvalidDateTimes[] = {
    "", "abc", "31/02/2026 10:00", "05/03/2026 24:00", "05/03/2026 10:60", "05/03/2026 10:00:60",
    "05/03/2026 x", "05/03/2026 10", "05/03/2026 10:00 xm", "05/03/2026 13:00 pm", "05/03/2026 10:00:00:00",
};

TEST(StrToDateTimeTest, ReadsADateWithAnOptionalTime)
{
    for (const StrToDateTimeCase &c : kValidDateTimes) {
        SCOPED_TRACE(c.text);
        TDateTime value(-99);
        EXPECT_TRUE(TryStrToDateTime(QString::fromUtf8(c.text), value));
        // Compared as doubles with a tolerance of a few units in the last place, because the
        // fraction of a day may be computed along two paths whose last bits differ.
        EXPECT_DOUBLE_EQ(value.value, c.value.value);
        EXPECT_DOUBLE_EQ(StrToDateTime(QString::fromUtf8(c.text)).value, c.value.value);
    }
}

TEST(StrToDateTimeTest, RejectsWhatIsNoDateAndTime)
{
    for (const char *text : kInvalidDateTimes) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        TDateTime value(-99);
        EXPECT_FALSE(TryStrToDateTime(t, value));
        // A valid date followed by a bad time must not leave the date half stored: the old value
        // stays.
        EXPECT_EQ(value, TDateTime(-99));
        try {
            StrToDateTime(t);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' não é uma data e hora válida").arg(t));
        }
    }
}

TEST(StrToDateTimeTest, ReadsBackWhatDateTimeToStrWrites)
{
    // The long time format stops at seconds, so the values are whole seconds; kAfternoon itself
    // would lose its 45 milliseconds, hence its datePart(). The values at midnight are written
    // without a time and must still read back.
    for (const TDateTime value : {kAfternoon.datePart(), TDateTime::fromParts(2026, 3, 5, 14, 7, 9),
                                  TDateTime::fromParts(1950, 1, 1, 23, 59, 59), TDateTime(-1.25), TDateTime(0)}) {
        SCOPED_TRACE(value.value);
        EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value);
    }
}

TEST(ScopedFormatSettingsTest, RestoresTheSettingsItReplaced)
{
    // A copy, not a reference; otherwise it would follow the changes made below and the
    // comparisons at the end would prove nothing.
    const FormatSettings before = formatSettings();
    {
        FormatSettings point;
        point.decimalSeparator = u'.';
        point.thousandSeparator = u',';
        ScopedFormatSettings outer(point);
        EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
        {
            // Starts from a copy of the outer settings, so the inner scope differs from the outer
            // one in the date format alone.
            FormatSettings iso = point;
            iso.shortDateFormat = QStringLiteral("yyyy-mm-dd");
            ScopedFormatSettings inner(iso);
            EXPECT_EQ(DateToStr(TDateTime::fromParts(2026, 3, 5)), QStringLiteral("2026-03-05"));
        }
        // The end of the inner scope must bring back what the outer one had installed, decimal
        // point included, and not the defaults.
        EXPECT_EQ(formatSettings().shortDateFormat, before.shortDateFormat);
        EXPECT_EQ(formatSettings().decimalSeparator, QChar(u'.'));
    }
    EXPECT_EQ(formatSettings().decimalSeparator, before.decimalSeparator);
    EXPECT_EQ(formatSettings().thousandSeparator, before.thousandSeparator);
    EXPECT_EQ(formatSettings().shortDateFormat, before.shortDateFormat);
    EXPECT_EQ(formatSettings().longTimeFormat, before.longTimeFormat);
}

// Looks at a newly built object, not at the settings in force. The date tests that install no
// scope expect texts in these formats, so a changed default would make them fail too.
TEST(ScopedFormatSettingsTest, PlantDefaultsAreDecimalCommaAndDayMonthYear)
{
    const FormatSettings defaults;
    EXPECT_EQ(defaults.decimalSeparator, QChar(u','));
    EXPECT_EQ(defaults.thousandSeparator, QChar(u'.'));
    EXPECT_EQ(defaults.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(defaults.longTimeFormat, QStringLiteral("hh:nn:ss"));
}

} // namespace
