#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

namespace core {

// A point in time as days since 30 December 1899, the time of day being the fraction.
struct TDateTime
{
    double value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value(days) {}

    static TDateTime fromDate(const QDate &date);
    static TDateTime fromDateTime(const QDateTime &dateTime);
    static TDateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0, int msec = 0);
    static TDateTime now();

    QDate date() const;
    QTime time() const;
    QDateTime toDateTime() const;
    TDateTime datePart() const;

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.value <=> b.value; }
};

// Replaces the workstation's clock that TDateTime::now() reads (nullptr restores it); for tests of
// what depends on the time of day.
void setWorkstationClock(std::function<TDateTime()> clock);

} // namespace core
