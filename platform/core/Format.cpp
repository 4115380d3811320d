/*
 * Turns numbers and date-times into text by pattern and reads them back from text, with the
 * decimal and thousand separators and the date order taken from one shared settings object. A
 * number first becomes a Decimal of at most 15 digits; rounding, section choice and layout then
 * work on those digits, not on the binary value. Date patterns are walked token by token, and some
 * tokens call the walk again with another pattern. The Try functions accept a text only if all of
 * it is used and leave their output untouched on failure; the throwing and fallback forms rest on
 * them.
 */
#include "Format.h"

#include "Exception.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace core {

// The settings are built on first use, so code that runs during static initialisation can format
// too. The reference is to the live object: a change made through it affects every later
// conversion.
FormatSettings &formatSettings()
{
    static FormatSettings settings;
    return settings;
}

// Copies the current settings before it replaces them. Scopes may be nested as long as they end in
// reverse order, which local variables do by themselves.
ScopedFormatSettings::ScopedFormatSettings(const FormatSettings &settings)
    : m_saved(formatSettings())
{
    formatSettings() = settings;
}

// Runs during exception unwinding too, so a conversion that throws inside the scope still leaves
// the earlier settings in force.
ScopedFormatSettings::~ScopedFormatSettings()
{
    formatSettings() = m_saved;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Decimal digits of a double

// A finite value as significant decimal digits: value = 0.d1d2d3... x 10^exponent.
struct Decimal
{
    // Also set for -0.0, so code that writes a minus checks isZero() as well.
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    // 1234.5 is "12345" with exponent 4, 5 is "5" with exponent 1, and 0.05 is "5" with exponent
    // -1.
    int exponent = 0;

    bool isZero() const { return digits.empty(); }

    // The digit at a position counted from the decimal point: 0 is the first fraction digit,
    // -1 the units digit; positions outside the significant digits are zeros.
    char digitAt(int index) const
    {
        // The index runs from the first significant digit, so callers add the exponent to reach
        // the fraction. For 1234.5 the first fraction digit is at index 4. For 0.05 it is at index
        // -1, which gives '0', and the next one, at 0, gives '5'.
        return index >= 0 && index < int(digits.size()) ? digits[std::size_t(index)] : '0';
    }
};

// Dropping zeros at the end leaves the exponent alone, because the digits are read as a fraction:
// "12000" and "12" with exponent 5 are both 12000. Zero gets the single form of no digits and
// exponent 0.
void stripTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The value as written with 15 significant digits, which is all a double holds reliably; every
// later rounding works on these digits, so 2.675 rounds up as the text "2.675" suggests.
Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0)
        return d;
    // The longest text is 21 characters: 15 digits, the point, "e", a sign and up to three
    // exponent digits. The call therefore cannot run out of room.
    char buf[64];
    // A precision of 14 counts the digits after the point; the one before it makes 15. The sign
    // was stored above, so fabs keeps it out of the text.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);  // "d.ddddddddddddddde+XX"
    const auto e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    // Scientific text has one digit before the point while Decimal has none, hence the extra 1:
    // 1234.5 is written with e+03 and gets exponent 4.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    stripTrailingZeros(d);
    return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void roundDigits(Decimal &d, int keep)
{
    // The digits not stored are zeros, so there is nothing to round.
    if (keep >= int(d.digits.size()))
        return;
    // The rounding place lies more than one position left of the first digit, so the value is
    // below a tenth of a unit there and becomes zero. 0.0004 to two decimals gives keep = -1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // With keep at 0 the first digit alone decides: 0.005 to two decimals becomes 0.01, while
    // 0.004 becomes zero. The sign plays no part, which is what makes halves go away from zero.
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') {
            d.digits[std::size_t(i)] = '0';
            --i;
        }
        // The carry ran past the first digit. 9.996 to two decimals keeps "999", which turns to
        // "000", gets a 1 in front and an exponent one higher, and so reads 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[std::size_t(i)];
        }
    }
    stripTrailingZeros(d);
}

// These words are for output only: TryStrToFloat needs digits and refuses them.
QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

// Splits a format into its sections at ";" outside quotes.
QStringList splitSections(const QString &format)
{
    // The variable quote holds the open quote character, so the other kind inside it is plain
    // text. The quotes stay in the section because the later passes have to skip or unwrap them
    // too.
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    // The last section has no ";" after it. Adding it even when empty means the list has at least
    // one entry, which FormatFloat relies on when it falls back to section 0.
    sections << current;
    return sections;
}

// An "E" without a sign after it is ordinary text. The caller must pass an index inside the
// string.
bool isExponentMark(const QString &s, qsizetype i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// What one section asks for, read before any digit is written.
struct SectionLayout
{
    int intPlaceholders = 0;
    int intMinDigits = 0;    // from the first "0" before the point to the point
    int fracPlaceholders = 0;
    int fracMinDigits = 0;   // up to the last "0" after the point
    int expMinDigits = 0;
    bool thousands = false;
    bool scientific = false;
};

// Counts placeholders up to the exponent mark, if there is one. "#,##0.00" gives 4 integer
// placeholders with 1 digit required, 2 fraction placeholders with both required, and thousands
// set.
SectionLayout scanSection(const QString &s)
{
    SectionLayout layout;
    int firstIntZero = -1;
    bool seenPoint = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = s.indexOf(ch, i + 1);
            // A quote that is not closed takes the rest of the section as text, and renderSection
            // treats it the same way. The two passes must agree, or digits would land in the wrong
            // places.
            i = close < 0 ? s.size() : close;
        } else if (ch == u'0' || ch == u'#') {
            if (!seenPoint) {
                // Remembers how many placeholders come before the first "0". From there on even a
                // "#" demands a digit, so "0##" needs 3.
                if (ch == u'0' && firstIntZero < 0)
                    firstIntZero = layout.intPlaceholders;
                ++layout.intPlaceholders;
            } else {
                ++layout.fracPlaceholders;
                if (ch == u'0')
                    layout.fracMinDigits = layout.fracPlaceholders;
            }
        } else if (ch == u'.') {
            seenPoint = true;
        } else if (ch == u',') {
            // A comma anywhere before the point turns grouping on; its position does not matter.
            if (!seenPoint)
                layout.thousands = true;
        } else if (isExponentMark(s, i)) {
            layout.scientific = true;
            for (i += 2; i < s.size() && s[i] == u'0'; ++i)
                ++layout.expMinDigits;
            break;  // digits of the mantissa end at the exponent
        }
    }
    if (firstIntZero >= 0)
        layout.intMinDigits = layout.intPlaceholders - firstIntZero;
    return layout;
}

// Writes one section with the digits already rounded for it.
QString renderSection(const QString &s, const SectionLayout &layout, const QString &intDigits,
                      const QString &fracDigits, int exponent, bool minus)
{
    const FormatSettings &fs = formatSettings();
    QString out;
    if (minus)
        out += u'-';

    // Groups are counted from the right end of the digits, not of the pattern. In 1234567 a
    // separator follows the digits with 6 and 3 digits after them, giving three groups.
    const int len = int(intDigits.size());
    auto putIntDigit = [&](int indexFromLeft) {
        out += intDigits[indexFromLeft];
        const int posFromRight = len - 1 - indexFromLeft;
        if (layout.thousands && posFromRight > 0 && posFromRight % 3 == 0)
            out += fs.thousandSeparator;
    };

    int intSeen = 0;
    int fracSeen = 0;
    bool seenPoint = false;
    bool pastExponent = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = s.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? s.size() : close;
            out += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (pastExponent) {
            out += ch;
        } else if ((ch == u'0' || ch == u'#') && !seenPoint) {
            // Placeholders take the integer digits right-aligned; digits beyond them go to the first one.
            const int posFromRight = layout.intPlaceholders - 1 - intSeen;
            // "0.00" has one integer placeholder, so for 1234 the first three digits are written
            // here and the last one by the placeholder itself.
            if (intSeen == 0) {
                for (int k = 0; k < len - layout.intPlaceholders; ++k)
                    putIntDigit(k);
            }
            // A placeholder with no digit left for it writes nothing: "###" with 5 gives "5".
            // Zeros asked for by "0" are already in intDigits, so "000-00" with 1234 receives
            // "01234" and gives "012-34".
            if (posFromRight < len)
                putIntDigit(len - 1 - posFromRight);
            ++intSeen;
        } else if (ch == u'0' || ch == u'#') {
            // fracDigits may be shorter than the placeholders, because optional zeros at the end
            // were removed before this call.
            if (fracSeen < fracDigits.size())
                out += fracDigits[fracSeen];
            ++fracSeen;
        } else if (ch == u'.') {
            if (seenPoint)
                continue;
            seenPoint = true;
            // A pattern such as ".00" has no place for integer digits, so they all go before the
            // point: 12.5 keeps its 12. Without a point either, just the literal text of the
            // section is written.
            if (layout.intPlaceholders == 0) {
                for (int k = 0; k < len; ++k)
                    putIntDigit(k);
            }
            // The separator is left out when no fraction digit remains, so "0.##" writes 3 as "3".
            if (!fracDigits.isEmpty())
                out += fs.decimalSeparator;
        } else if (ch == u',') {
            continue;
        } else if (layout.scientific && isExponentMark(s, i)) {
            out += ch;
            // A negative exponent shows its sign under both marks, a positive one just under "E+".
            if (exponent < 0)
                out += u'-';
            else if (s[i + 1] == u'+')
                out += u'+';
            QString e = QString::number(std::abs(exponent));
            const int width = std::max(layout.expMinDigits, 1);
            if (e.size() < width)
                e = QString(width - e.size(), u'0') + e;
            out += e;
            for (i += 2; i < s.size() && s[i] == u'0'; ++i) {}
            // The loop above stops one past the last zero, and the outer loop steps forward again.
            --i;
            // Anything after the exponent is literal, even "0" and "#", just as scanSection
            // stopped counting there.
            pastExponent = true;
        } else {
            out += ch;
        }
    }
    return out;
}

// Lays the digits out as an integer and a fraction string, padded and trimmed to what the section
// requires, so that renderSection has nothing left to decide about the value. FormatFloat has
// already rounded fixed patterns; scientific ones are rounded here.
QString formatWithSection(const QString &section, const SectionLayout &layout, Decimal d, bool minus)
{
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    if (layout.scientific) {
        // The mantissa carries as many integer digits as the section has integer placeholders.
        const int total = layout.intPlaceholders + layout.fracPlaceholders;
        // With "0.00E+00", 1234.5 keeps three digits, "123". Its exponent of 4 less one integer
        // placeholder is 3, so the result is 1.23 with E+03. At least one digit is kept even if
        // the section has no placeholders.
        roundDigits(d, std::max(total, 1));
        if (!d.isZero())
            exponent = d.exponent - layout.intPlaceholders;
        for (int k = 0; k < layout.intPlaceholders; ++k)
            intDigits += QLatin1Char(d.isZero() ? '0' : d.digitAt(k));
        // The first digit of a nonzero value is not 0, so this trims just zero itself under a
        // pattern of "#".
        while (intDigits.size() > layout.intMinDigits && intDigits.startsWith(u'0'))
            intDigits.remove(0, 1);
        for (int k = 0; k < layout.fracPlaceholders; ++k)
            fracDigits += QLatin1Char(d.digitAt(layout.intPlaceholders + k));
    } else {
        // A value below 1 adds no digits here. Its leading zero comes from the required digits
        // alone: 0.5 starts with "0" under "0.00" but with the separator under "#.00".
        for (int k = 0; k < d.exponent; ++k)
            intDigits += QLatin1Char(d.digitAt(k));
        if (intDigits.size() < layout.intMinDigits)
            intDigits = QString(layout.intMinDigits - intDigits.size(), u'0') + intDigits;
        for (int k = 0; k < layout.fracPlaceholders; ++k)
            fracDigits += QLatin1Char(d.digitAt(d.exponent + k));
    }
    // Zeros are removed down to the last "0" of the pattern, so "0.0#" writes 1.50 with one
    // decimal and 1.00 also with one.
    while (fracDigits.size() > layout.fracMinDigits && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    return renderSection(section, layout, intDigits, fracDigits, exponent, minus);
}

// ---------------------------------------------------------------------------------------------
// Text to number

bool isDigit(QChar ch)
{
    // ASCII digits only, unlike QChar::isDigit, since callers turn the character straight into a
    // char or a number.
    return ch >= u'0' && ch <= u'9';
}

// Reads [sign] digits [separator digits] [E [sign] digits] into a plain ASCII number.
bool normaliseFloat(const QString &t, QChar decimalSeparator, std::string &ascii, bool &negativeExponent)
{
    // The output has "." as its point whatever the settings say, because std::from_chars knows no
    // other. Thousand separators are not accepted.
    qsizetype i = 0;
    negativeExponent = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ascii += char(t[i++].unicode());
    int mantissaDigits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++mantissaDigits)
        ascii += char(t[i].unicode());
    if (i < t.size() && t[i] == decimalSeparator) {
        ascii += '.';
        for (++i; i < t.size() && isDigit(t[i]); ++i, ++mantissaDigits)
            ascii += char(t[i].unicode());
    }
    // Digits on either side of the separator are enough, so both "5," and ",5" pass where the
    // comma is the separator, but the separator alone does not.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
        ascii += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            negativeExponent = t[i] == u'-';
            ascii += char(t[i++].unicode());
        }
        int exponentDigits = 0;
        for (; i < t.size() && isDigit(t[i]); ++i, ++exponentDigits)
            ascii += char(t[i].unicode());
        if (exponentDigits == 0)
            return false;
    }
    return i == t.size();
}

// ---------------------------------------------------------------------------------------------
// Dates

const char *const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char *const kLongMonths[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                   "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
// Indexed by QDate::dayOfWeek() - 1, Monday first.
const char *const kShortDays[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
const char *const kLongDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                 "sexta-feira", "sábado", "domingo"};
const QString kShortTimeFormat = QStringLiteral("hh:nn");
// The quotes around "de" are needed: without them the "d" would be read as a day.
const QString kLongDateFormat = QStringLiteral("dddd, d 'de' mmmm 'de' yyyy");

// A name from one of the tables above; an invalid date (day 0, month 0) has none.
QString nameAt(const char *const (&names)[12], int index)
{
    // The array size in the parameter picks the right overload and sets the bound to check.
    return index >= 0 && index < 12 ? QString::fromUtf8(names[index]) : QString();
}

QString nameAt(const char *const (&names)[7], int index)
{
    return index >= 0 && index < 7 ? QString::fromUtf8(names[index]) : QString();
}

QString padded(int value, int width)
{
    // The width is a minimum: 7 in width 2 becomes "07", while a longer number is written whole.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Whether an am/pm marker follows in the format, which switches hours to the 12-hour clock.
bool hasAmPmAfter(const QString &f, qsizetype from)
{
    // The search runs to the end of the format, so the marker need not follow the hour directly.
    // Quoted text is skipped, since a marker there is just words.
    QChar quote;
    for (qsizetype i = from; i < f.size(); ++i) {
        const QChar ch = f[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
                   || f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0
                   || f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void appendDateTime(QString &out, const QString &f, const QDate &date, const QTime &time, int depth)
{
    if (depth > 2)  // a format that names itself (a short date format holding "c") ends here
        return;
    // lastToken remembers the last letter handled, so that "m" can be told apart as month or
    // minute.
    const FormatSettings &fs = formatSettings();
    QChar lastToken;
    for (qsizetype i = 0; i < f.size();) {
        const QChar ch = f[i];
        const QChar upper = ch.toUpper();
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = f.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? f.size() : close;
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (upper == u'A') {
            // The marker's own letters are copied from the format, which keeps their case: "AM/PM"
            // gives "PM" and "am/pm" gives "pm". The "ampm" form below writes lower case whatever
            // its case in the format.
            if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += time.hour() >= 12 ? f.mid(i + 3, 2) : f.mid(i, 2);
                i += 5;
            } else if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += time.hour() >= 12 ? f[i + 2] : f[i];
                i += 3;
            } else if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                out += time.hour() >= 12 ? QStringLiteral("pm") : QStringLiteral("am");
                i += 4;
            } else {
                out += ch;
                ++i;
            }
            lastToken = upper;
            continue;
        }
        if (!QStringLiteral("CDMYHNSZT").contains(upper)) {
            if (ch == u'/')
                out += u'/';
            else if (ch == u':')
                out += u':';
            else
                out += ch;
            // Punctuation and quoted text leave lastToken alone, so "hh:mm" and "hh'h'mm" both
            // give minutes. Another letter in between, as in "hhxmm", turns "mm" back into the
            // month.
            if (ch.isLetter())
                lastToken = upper;
            ++i;
            continue;
        }
        // A run of the same letter, in either case, is one token.
        qsizetype count = 1;
        while (i + count < f.size() && f[i + count].toUpper() == upper)
            ++count;
        // lastToken later receives the changed letter, so in "hh:mm mm" the second "mm" is the
        // month.
        QChar token = upper;
        if (token == u'M' && lastToken == u'H')
            token = u'N';  // "hh:mm" means minutes
        switch (token.unicode()) {
        case 'C':
            appendDateTime(out, fs.shortDateFormat, date, time, depth + 1);
            // The time is left out at midnight, so a date-time at 00:00:00 prints as a date alone.
            // Milliseconds do not count here.
            if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
                out += u' ';
                appendDateTime(out, fs.longTimeFormat, date, time, depth + 1);
            }
            break;
        case 'D':
            // One to four letters give the number, the padded number, the short name and the long
            // name. Five stand for the short date format and six or more for the long one.
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += padded(date.day(), 2);
            else if (count == 3)
                out += nameAt(kShortDays, date.dayOfWeek() - 1);
            else if (count == 4)
                out += nameAt(kLongDays, date.dayOfWeek() - 1);
            else if (count == 5)
                appendDateTime(out, fs.shortDateFormat, date, time, depth + 1);
            else
                appendDateTime(out, kLongDateFormat, date, time, depth + 1);
            break;
        case 'M':
            if (count == 1)
                out += QString::number(date.month());
            else if (count == 2)
                out += padded(date.month(), 2);
            else if (count == 3)
                out += nameAt(kShortMonths, date.month() - 1);
            else
                out += nameAt(kLongMonths, date.month() - 1);
            break;
        case 'Y':
            // For 2024, one or two letters give "24" and three or more give "2024".
            out += count <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case 'H': {
            int hour = time.hour();
            // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
            if (hasAmPmAfter(f, i + count)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : padded(hour, 2);
            break;
        }
        case 'N':
            out += count == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            break;
        case 'S':
            out += count == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            break;
        case 'Z':
            out += count == 1 ? QString::number(time.msec()) : padded(time.msec(), 3);
            break;
        case 'T':
            // A single "t" uses the fixed short time; a longer run uses the long time format from
            // the settings.
            appendDateTime(out, count == 1 ? kShortTimeFormat : fs.longTimeFormat, date, time, depth + 1);
            break;
        }
        lastToken = token;
        i += count;
    }
}

enum class DateOrder { DMY, MDY, YMD };

// The first of D, M and Y in the short date format decides: "yyyy-mm-dd" gives YMD. A format with
// none of them counts as day first.
DateOrder shortDateOrder()
{
    QString letters;
    for (const QChar ch : formatSettings().shortDateFormat) {
        const QChar upper = ch.toUpper();
        if ((upper == u'D' || upper == u'M' || upper == u'Y') && !letters.contains(upper))
            letters += upper;
    }
    if (letters.startsWith(u'M'))
        return DateOrder::MDY;
    if (letters.startsWith(u'Y'))
        return DateOrder::YMD;
    return DateOrder::DMY;
}

void skipBlanks(const QString &t, qsizetype &i)
{
    while (i < t.size() && t[i].isSpace())
        ++i;
}

// Reads 1 to maxDigits digits.
bool scanNumber(const QString &t, qsizetype &i, int maxDigits, int &value, int &digits)
{
    // The index moves forward even when the scan fails, so a caller that wants to try something
    // else must go back by itself.
    value = 0;
    digits = 0;
    while (i < t.size() && isDigit(t[i]) && digits < maxDigits) {
        value = value * 10 + (t[i].unicode() - '0');
        ++digits;
        ++i;
    }
    // One more digit after the allowed number is a failure: "123" read as a day is refused, not
    // split into 12 and 3.
    return digits > 0 && !(i < t.size() && isDigit(t[i]));
}

// These three separators are accepted whatever the short date format uses, and one date may mix
// them.
bool scanDateSeparator(const QString &t, qsizetype &i)
{
    if (i < t.size() && (t[i] == u'/' || t[i] == u'-' || t[i] == u'.')) {
        ++i;
        return true;
    }
    return false;
}

// A date in the short date format's order of day, month and year; the year may be left out
// (the current one) and a year of one or two digits falls in 1950-2049.
bool scanDate(const QString &t, qsizetype &i, QDate &date)
{
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    const DateOrder order = shortDateOrder();
    const int yearIndex = order == DateOrder::YMD ? 0 : 2;
    int parts = 0;
    // Stops quietly when no separator follows, which is how a date without a year ends. Once a
    // separator has been read a number must come after it, so "01/03/" is refused.
    for (; parts < 3; ++parts) {
        if (parts > 0) {
            qsizetype j = i;
            if (!scanDateSeparator(t, j))
                break;
            i = j;
        }
        if (!scanNumber(t, i, parts == yearIndex ? 4 : 2, n[parts], digits[parts]))
            return false;
    }
    if (parts < 2)
        return false;
    int year, month, day;
    int yearDigits = 4;
    // With no year given, a year-first order leaves month and day, the same as month-first. Hence
    // "2024/03" fails as month 2024. yearDigits stays 4 so that the current year is not shifted
    // below.
    if (parts == 2) {
        year = QDate::currentDate().year();
        if (order == DateOrder::DMY) {
            day = n[0];
            month = n[1];
        } else {
            month = n[0];
            day = n[1];
        }
    } else {
        switch (order) {
        case DateOrder::DMY: day = n[0]; month = n[1]; year = n[2]; yearDigits = digits[2]; break;
        case DateOrder::MDY: month = n[0]; day = n[1]; year = n[2]; yearDigits = digits[2]; break;
        case DateOrder::YMD: year = n[0]; yearDigits = digits[0]; month = n[1]; day = n[2]; break;
        }
    }
    // The number of digits typed decides, not the value: "49" is 2049 and "50" is 1950, but "0049"
    // stays year 49.
    if (yearDigits <= 2)
        year += year < 50 ? 2000 : 1900;
    // Refuses days the month does not have. "29/02" without a year therefore passes just in a leap
    // year.
    if (year < 1 || !QDate::isValid(year, month, day))
        return false;
    date = QDate(year, month, day);
    return true;
}

// h:nn[:ss[.zzz]] with an optional am/pm after it.
bool scanTime(const QString &t, qsizetype &i, QTime &time)
{
    int hour, minute, second = 0, msec = 0, digits;
    if (!scanNumber(t, i, 2, hour, digits))
        return false;
    // An hour alone is not a time; at least the minutes must follow.
    if (i >= t.size() || t[i] != u':')
        return false;
    ++i;
    if (!scanNumber(t, i, 2, minute, digits))
        return false;
    if (i < t.size() && t[i] == u':') {
        ++i;
        if (!scanNumber(t, i, 2, second, digits))
            return false;
        if (i < t.size() && (t[i] == u'.' || t[i] == formatSettings().decimalSeparator)) {
            ++i;
            if (!scanNumber(t, i, 3, msec, digits))
                return false;
            // The digits are a fraction of a second, so missing ones are filled on the right: ".5"
            // is 500 milliseconds and ".05" is 50.
            for (; digits < 3; ++digits)
                msec *= 10;
        }
    }
    // Looks past blanks with a second index and moves i just when a marker is found. Other text
    // stays unread, and the caller then refuses it.
    qsizetype j = i;
    skipBlanks(t, j);
    const QString rest = t.mid(j, 2);
    const bool am = rest.compare(QLatin1String("am"), Qt::CaseInsensitive) == 0;
    const bool pm = rest.compare(QLatin1String("pm"), Qt::CaseInsensitive) == 0;
    if (am || pm) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13. The check above has already refused
        // 0 and 13 with a marker.
        hour = hour % 12 + (pm ? 12 : 0);
        i = j + 2;
    }
    if (!QTime::isValid(hour, minute, second, msec))
        return false;
    time = QTime(hour, minute, second, msec);
    return true;
}

TDateTime combine(const QDate &date, const QTime &time)
{
    // For 29 December 1899 at 06:00 the day is -1 and the fraction 0.25, so the value is -1.25,
    // not -0.75.
    const double days = TDateTime::fromDate(date).value;
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the time still counts forward from midnight, as in the classic encoding.
    return TDateTime(days >= 0 ? days + fraction : days - fraction);
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (format.isEmpty())
        return FloatToStr(value);

    const QStringList sections = splitSections(format);
    const Decimal d = toDecimal(value);
    // Sections stand for positive, negative and zero, in that order, and a missing or empty one
    // falls back to the first. With "0.00;(0.00)", -5 takes the second and zero the first.
    int index = d.isZero() ? 2 : (d.negative ? 1 : 0);
    if (index >= sections.size() || sections[index].isEmpty())
        index = 0;
    const QString &section = sections[index];
    const SectionLayout layout = scanSection(section);

    // Fixed patterns stop making sense past what a double holds; such values get the general form.
    if (!layout.scientific && std::fabs(value) >= 1e18)
        return FloatToStr(value);

    Decimal rounded = d;
    if (!layout.scientific) {
        // The digits kept are those before the point plus the fraction placeholders. For 2.675
        // under "0.00" that is 1 + 2, so "2675" becomes "268". For -0.001 it is 0, nothing
        // remains, and the call below with 0.0 cannot come back here because zero is already zero.
        roundDigits(rounded, d.exponent + layout.fracPlaceholders);
        // A value that rounds to nothing is written as zero: no minus, and the zero section if any.
        if (rounded.isZero() && !d.isZero())
            return FormatFloat(format, 0.0);
    }
    // A negative section supplies its own sign or brackets, so the minus is added just when the
    // first section stands in for it.
    const bool minus = index == 0 && d.negative && !d.isZero();
    return formatWithSection(section, layout, rounded, minus);
}

// General format with 15 significant digits. Like the classic one it goes scientific when the
// decimal point would sit more than 15 digits to the right of the first digit (|x| >= 1E15) or
// when more than 3 zeros would follow the point (|x| < 0.0001): 1E15, 1,5E20, 1E-5, 0,0001.
QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const Decimal d = toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");
    const QChar sep = formatSettings().decimalSeparator;
    const QString digits = QString::fromLatin1(d.digits.data(), qsizetype(d.digits.size()));
    QString out = d.negative ? QStringLiteral("-") : QString();
    // The exponent here is one more than in scientific writing: 1E15 has 16 and goes scientific,
    // while 0.0001 has -3 and is still written out.
    if (d.exponent > 15 || d.exponent < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        const int e = d.exponent - 1;
        out += u'E';
        if (e < 0)
            out += u'-';
        out += QString::number(std::abs(e));
    } else if (d.exponent <= 0) {
        // The zeros between the separator and the digits equal the negated exponent: 0.0001 is "1"
        // with exponent -3 and gets three.
        out += QStringLiteral("0") + sep + QString(-d.exponent, u'0') + digits;
    } else if (digits.size() <= d.exponent) {
        // Puts back the zeros that toDecimal stripped: 1200 is held as "12" with exponent 4 and
        // gets two.
        out += digits + QString(d.exponent - digits.size(), u'0');
    } else {
        out += digits.left(d.exponent) + sep + digits.mid(d.exponent);
    }
    return out;
}

bool TryStrToFloat(const QString &text, double &value)
{
    std::string ascii;
    bool negativeExponent = false;
    if (!normaliseFloat(text.trimmed(), formatSettings().decimalSeparator, ascii, negativeExponent))
        return false;
    // std::from_chars accepts a leading minus but not a plus, so a plus is stepped over.
    const char *begin = ascii.data();
    if (*begin == '+')
        ++begin;
    double result = 0.0;
    const auto res = std::from_chars(begin, ascii.data() + ascii.size(), result);
    if (res.ptr != ascii.data() + ascii.size())
        return false;
    // std::from_chars reports too small and too large with the same error and gives no value, so
    // the sign of the exponent tells them apart: "1E-400" is 0 and "1E400" is refused.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large to hold is not a number.
        if (!negativeExponent)
            return false;
        result = 0.0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    value = result;
    return true;
}

// Empty or blank text throws too. The message quotes the text as it was passed, with its blanks.
double StrToFloat(const QString &text)
{
    double value = 0.0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QCoreApplication::translate(
            "core::Format", "'%1' não é um valor de ponto flutuante válido").arg(text));
    return value;
}

double StrToFloatDef(const QString &text, double fallback)
{
    double value = 0.0;
    return TryStrToFloat(text, value) ? value : fallback;
}

// Decimal, or hexadecimal after "$" or "0x" as the classic one reads them; hexadecimal takes the
// full 32 bits, so "$FFFFFFFF" is -1.
bool TryStrToInt(const QString &text, int &value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" is -16.
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Refuses empty text, a lone sign and a prefix with no digits after it.
    if (i == t.size())
        return false;
    // A negative decimal may go one further than a positive one, because int reaches down to
    // -2147483648.
    const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL
                                          : std::int64_t(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i].toLower();
        int digit = -1;
        if (isDigit(ch))
            digit = ch.unicode() - '0';
        else if (ch >= u'a' && ch <= u'f')
            digit = ch.unicode() - 'a' + 10;
        if (digit < 0 || digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        // Checked after each digit, which keeps the 64-bit sum far from overflowing however long
        // the text is.
        if (magnitude > limit)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // The value wraps to 32 bits: $FFFFFFFF is 4294967295 and becomes -1, while decimal values
    // pass unchanged.
    value = int(std::uint32_t(signedValue));
    return true;
}

int StrToInt(const QString &text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QCoreApplication::translate(
            "core::Format", "'%1' não é um valor inteiro válido").arg(text));
    return value;
}

int StrToIntDef(const QString &text, int fallback)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

// date() and time() both round to the millisecond first, so they agree on the day when a value
// lies just short of midnight.
QString FormatDateTime(const QString &format, TDateTime value)
{
    QString out;
    appendDateTime(out, format, value.date(), value.time(), 0);
    return out;
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("ddddd"), value);
}

QString TimeToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("tt"), value);
}

// "c" drops the time at midnight, so the result can be a date alone; TryStrToDateTime accepts that
// form as well.
QString DateTimeToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("c"), value);
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    QDate date;
    // Text after the date, such as a time, makes it fail; TryStrToDateTime takes both.
    if (!scanDate(t, i, date) || i != t.size())
        return false;
    value = TDateTime::fromDate(date);
    return true;
}

TDateTime StrToDate(const QString &text)
{
    TDateTime value;
    if (!TryStrToDate(text, value))
        throw EConvertError(QCoreApplication::translate("core::Format", "'%1' não é uma data válida").arg(text));
    return value;
}

// A date, a date and a time, or a time alone (on day zero), as the classic conversion reads them.
bool TryStrToDateTime(const QString &text, TDateTime &value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    QDate date;
    QTime time(0, 0);
    if (scanDate(t, i, date)) {
        // Once a date has been read, whatever follows must be a time. The year may be missing here
        // too: in "01/03 14:30" the blank ends the date.
        if (i < t.size()) {
            skipBlanks(t, i);
            if (!scanTime(t, i, time))
                return false;
        }
    } else {
        // The failed date scan has already moved the index: for "14:30" it read the 14 before it
        // met the colon.
        i = 0;
        // Day zero has the value 0, so the result is the fraction alone: "06:00" gives 0.25.
        date = QDate(1899, 12, 30);
        if (!scanTime(t, i, time))
            return false;
    }
    if (i != t.size())
        return false;
    value = combine(date, time);
    return true;
}

TDateTime StrToDateTime(const QString &text)
{
    TDateTime value;
    if (!TryStrToDateTime(text, value))
        throw EConvertError(QCoreApplication::translate("core::Format", "'%1' não é uma data e hora válida").arg(text));
    return value;
}

} // namespace core
