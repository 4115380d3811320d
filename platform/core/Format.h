#pragma once

#include "DateTime.h"

#include <QChar>
#include <QString>

namespace core {

// The workstation's regional settings that conversions between numbers, dates and text use.
struct FormatSettings
{
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
};

// The process-wide settings (the plant's default: decimal comma, thousands point).
FormatSettings &formatSettings();

// Sets the settings for the lifetime of the object and restores the previous ones after.
class ScopedFormatSettings
{
public:
    explicit ScopedFormatSettings(const FormatSettings &settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    FormatSettings m_saved;
};

// Number to text by a pattern: "0", "#", ".", ",", "E+"/"E-", quoted literals and up to three
// sections separated by ";" (positive; negative; zero). The separators are the workstation's.
QString FormatFloat(const QString &format, double value);

// The general float-to-text conversion: shortest form with up to 15 significant digits,
// scientific notation only for very large or small magnitudes.
QString FloatToStr(double value);

// Text to number with the workstation's decimal separator; surrounding blanks are ignored.
bool TryStrToFloat(const QString &text, double &value);
double StrToFloat(const QString &text);  // raises EConvertError "'text' não é um valor de ponto flutuante válido"
double StrToFloatDef(const QString &text, double fallback);
bool TryStrToInt(const QString &text, int &value);
int StrToInt(const QString &text);  // raises EConvertError "'text' não é um valor inteiro válido"
int StrToIntDef(const QString &text, int fallback);

// Date-time to text by a pattern: d, dd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz,
// "/" (date separator) and ":" (time separator), quoted literals.
QString FormatDateTime(const QString &format, TDateTime value);
QString DateToStr(TDateTime value);      // short date format
QString TimeToStr(TDateTime value);      // long time format
QString DateTimeToStr(TDateTime value);  // date, and the time when it is not midnight

// Text in the short date format (optionally followed by a time) to a date-time.
bool TryStrToDate(const QString &text, TDateTime &value);
TDateTime StrToDate(const QString &text);  // raises EConvertError "'text' não é uma data válida"
bool TryStrToDateTime(const QString &text, TDateTime &value);
TDateTime StrToDateTime(const QString &text);

} // namespace core
