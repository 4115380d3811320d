#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using core::TDateTime;

namespace {

struct EncodingCase
{
    int year, month, day, hour, minute, second, msec;
    double days;
};

// Known day numbers of the classic encoding, including days before its epoch, where the time
// still counts forward from midnight but is subtracted.
const EncodingCase kEncodings[] = {
    {1899, 12, 30, 0, 0, 0, 0, 0.0},
    {1899, 12, 31, 12, 0, 0, 0, 1.5},
    {1900, 1, 1, 0, 0, 0, 0, 2.0},
    {1899, 12, 29, 6, 0, 0, 0, -1.25},
    {1899, 12, 28, 18, 0, 0, 0, -2.75},
    {2000, 1, 1, 0, 0, 0, 0, 36526.0},
    {2025, 1, 1, 6, 0, 0, 0, 45658.25},
    {2026, 3, 5, 18, 0, 0, 0, 46086.75},
};

TEST(TDateTimeTest, EncodesAndDecodesKnownDays)
{
    for (const EncodingCase &c : kEncodings) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
        const TDateTime value = TDateTime::fromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec);
        EXPECT_DOUBLE_EQ(value.value, c.days);
        EXPECT_EQ(value.date(), QDate(c.year, c.month, c.day));
        EXPECT_EQ(value.time(), QTime(c.hour, c.minute, c.second, c.msec));
        EXPECT_EQ(TDateTime::fromDateTime(value.toDateTime()), value);
        EXPECT_EQ(TDateTime::fromDate(QDate(c.year, c.month, c.day)), value.datePart());
    }
}

TEST(TDateTimeTest, KeepsEveryMillisecondOfADay)
{
    for (int msec : {0, 1, 999, 1000, 43199999, 43200000, 86399998, 86399999}) {
        SCOPED_TRACE(msec);
        const QTime time = QTime::fromMSecsSinceStartOfDay(msec);
        const TDateTime value = TDateTime::fromDateTime(QDateTime(QDate(2026, 3, 5), time));
        EXPECT_EQ(value.date(), QDate(2026, 3, 5));
        EXPECT_EQ(value.time(), time);
    }
}

// The classic decoding rounds to the millisecond before it splits day and time, so a value a hair
// short of midnight (what sums of fractions produce) is midnight of the next day.
TEST(TDateTimeTest, ValueJustShortOfMidnightIsTheNextDay)
{
    const struct
    {
        double value;
        QDate date;
        QTime time;
    } cases[] = {
        {36526.0 - 1e-10, QDate(2000, 1, 1), QTime(0, 0)},
        {36526.0 + 1e-10, QDate(2000, 1, 1), QTime(0, 0)},
        {36525.0 + 86399999.6 / 86400000.0, QDate(2000, 1, 1), QTime(0, 0)},
        {36525.0 + 86399999.4 / 86400000.0, QDate(1999, 12, 31), QTime(23, 59, 59, 999)},
        {-1.0 + 1e-10, QDate(1899, 12, 29), QTime(0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::fixed << c.value);
        EXPECT_EQ(TDateTime(c.value).date(), c.date);
        EXPECT_EQ(TDateTime(c.value).time(), c.time);
    }
}

TEST(TDateTimeTest, DatePartDropsTheTimeOnBothSidesOfTheEpoch)
{
    EXPECT_EQ(TDateTime(36526.75).datePart(), TDateTime(36526.0));
    EXPECT_EQ(TDateTime(-1.25).datePart(), TDateTime(-1.0));
    EXPECT_LT(TDateTime(1.5), TDateTime(2.0));
    EXPECT_GT(TDateTime(-1.25), TDateTime(-2.0));
}

TEST(TDateTimeTest, RejectsPartsThatAreNoDateOrTime)
{
    const int bad[][7] = {
        {2026, 2, 29, 0, 0, 0, 0}, {2026, 13, 1, 0, 0, 0, 0}, {2026, 1, 0, 0, 0, 0, 0},
        {2026, 1, 1, 24, 0, 0, 0}, {2026, 1, 1, 0, 60, 0, 0}, {2026, 1, 1, 0, 0, 0, 1000},
    };
    for (const auto &p : bad) {
        SCOPED_TRACE(testing::Message() << p[0] << "-" << p[1] << "-" << p[2] << " " << p[3] << ":" << p[4]);
        EXPECT_THROW(TDateTime::fromParts(p[0], p[1], p[2], p[3], p[4], p[5], p[6]), core::EConvertError);
    }
    EXPECT_NO_THROW(TDateTime::fromParts(2024, 2, 29, 23, 59, 59, 999));
}

TEST(TDateTimeTest, ValuesNoCalendarHoldsDecodeAsNoDate)
{
    for (double value : {std::nan(""), HUGE_VAL, -1e300, 1e10}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(TDateTime(value).date().isValid());
        EXPECT_EQ(TDateTime(value).time(), QTime(0, 0));
    }
    EXPECT_TRUE(TDateTime(2958465.0).date().isValid());  // 31/12/9999
}

// Sets the process time zone for one test and restores the previous one.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// A local clock that skips an hour (daylight saving started at midnight in Brazil) must not move
// a date-time that is made from its parts: the plant's dates are wall-clock values.
TEST(TDateTimeTest, PartsAreNotShiftedByADaylightSavingGap)
{
    ScopedTimeZone zone("America/Sao_Paulo");
    ASSERT_EQ(QDateTime(QDate(2018, 11, 4), QTime(12, 0)).offsetFromUtc(), -2 * 3600) << "zone not in effect";
    const TDateTime midnight = TDateTime::fromParts(2018, 11, 4);
    EXPECT_EQ(midnight.value, 43408.0);
    EXPECT_EQ(midnight.time(), QTime(0, 0));
    EXPECT_EQ(TDateTime::fromParts(2018, 11, 4, 0, 30).value, 43408.0 + 1.0 / 48);
}

} // namespace
