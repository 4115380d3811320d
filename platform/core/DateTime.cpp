#include "DateTime.h"

#include <cmath>

namespace core {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
} // namespace

TDateTime TDateTime::fromDate(const QDate &date)
{
    return TDateTime(double(kEpoch.daysTo(date)));
}

TDateTime TDateTime::fromDateTime(const QDateTime &dateTime)
{
    const double days = double(kEpoch.daysTo(dateTime.date()));
    const double fraction = dateTime.time().msecsSinceStartOfDay() / kMsecPerDay;
    // Before the epoch the fraction still counts forward from midnight, as the classic encoding does.
    return TDateTime(days >= 0 ? days + fraction : days - fraction);
}

TDateTime TDateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}

TDateTime TDateTime::now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

QDate TDateTime::date() const
{
    return kEpoch.addDays(qint64(std::trunc(value)));
}

QTime TDateTime::time() const
{
    double fraction = std::fabs(value - std::trunc(value));
    qint64 msecs = qint64(std::llround(fraction * kMsecPerDay));
    if (msecs >= qint64(kMsecPerDay))
        msecs = qint64(kMsecPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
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
