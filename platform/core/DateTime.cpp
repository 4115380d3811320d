#include "DateTime.h"

#include "Exception.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

namespace core {

namespace {
// Constant-initialised: global date-times of other units may be built before this unit's dynamic
// initialisers have run.
constexpr QDate kEpoch = QDate::fromJulianDay(2415019);  // 30 December 1899
constexpr qint64 kMsecPerDay = 86400000;

TDateTime encode(const QDate &date, const QTime &time)
{
    const double days = double(kEpoch.daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / double(kMsecPerDay);
    // Before the epoch the fraction still counts forward from midnight, as the classic encoding does.
    return TDateTime(days >= 0 ? days + fraction : days - fraction);
}

// The classic decoding rounds to the millisecond before it splits day and time, so a value a
// hair short of midnight is midnight of the next day rather than 23:59:59.999 of its own.
qint64 roundedMsecs(double value)
{
    // No calendar holds a value this far out (or no value at all); it decodes as day zero.
    if (!(std::fabs(value) < 1e9))
        return 0;
    return qint64(std::llround(value * double(kMsecPerDay)));
}
} // namespace

TDateTime TDateTime::fromDate(const QDate &date)
{
    return TDateTime(double(kEpoch.daysTo(date)));
}

TDateTime TDateTime::fromDateTime(const QDateTime &dateTime)
{
    return encode(dateTime.date(), dateTime.time());
}

// Built from the parts themselves, never through a local QDateTime, which would move a wall-clock
// time that falls in a daylight-saving gap.
TDateTime TDateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (!QDate::isValid(year, month, day))
        throw EConvertError(QCoreApplication::translate("core::TDateTime", "Argumento inválido para codificar data"));
    if (!QTime::isValid(hour, minute, second, msec))
        throw EConvertError(QCoreApplication::translate("core::TDateTime", "Argumento inválido para codificar hora"));
    return encode(QDate(year, month, day), QTime(hour, minute, second, msec));
}

namespace {
std::function<TDateTime()> &workstationClock()
{
    static std::function<TDateTime()> clock;
    return clock;
}
} // namespace

void setWorkstationClock(std::function<TDateTime()> clock)
{
    workstationClock() = std::move(clock);
}

TDateTime TDateTime::now()
{
    if (const auto &clock = workstationClock())
        return clock();
    return fromDateTime(QDateTime::currentDateTime());
}

QDate TDateTime::date() const
{
    if (!(std::fabs(value) < 1e9))
        return QDate();
    return kEpoch.addDays(roundedMsecs(value) / kMsecPerDay);
}

QTime TDateTime::time() const
{
    return QTime::fromMSecsSinceStartOfDay(int(std::llabs(roundedMsecs(value)) % kMsecPerDay));
}

QDateTime TDateTime::toDateTime() const
{
    return QDateTime(date(), time());
}

TDateTime TDateTime::datePart() const
{
    return TDateTime(std::trunc(value));
}

} // namespace core
