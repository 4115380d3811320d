/*
 * Checks which tag a Variant takes from each kind of value, how it converts to text, numbers,
 * booleans and dates, and when two of them are equal. Cases sit in local tables, and SCOPED_TRACE
 * labels the row a failure belongs to. Text and number conversions follow the format settings in
 * force, so two tests run their table twice, under default settings (decimal comma) and under
 * decimalPoint(). Conversions that cannot succeed must throw: EConvertError for text that does not
 * parse, EVariantError for Null and Empty.
 */
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Variant.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace core;

namespace {

// Starts from the default settings and swaps only the two separators, so date and time formats
// stay the same in both passes of the tests that use it.
FormatSettings decimalPoint()
{
    FormatSettings s;
    s.decimalSeparator = u'.';
    s.thousandSeparator = u',';
    return s;
}

TEST(VariantTest, ConstructorsAndFactoriesSetTheTag)
{
    const struct
    {
        Variant value;
        VarType type;
        // Boolean and Date count as neither numeric nor integer, although both convert to numbers.
        // Currency counts as a float.
        bool numeric, integer, isFloat, string;
    } cases[] = {
        {Variant(), VarType::Empty, false, false, false, false},
        {Variant::null(), VarType::Null, false, false, false, false},
        {Variant(7), VarType::Integer, true, true, false, false},
        {Variant(std::int64_t(1) << 40), VarType::Int64, true, true, false, false},
        {Variant(qint64(5)), VarType::Int64, true, true, false, false},
        {Variant(quint32(5)), VarType::Int64, true, true, false, false},
        {Variant(2.5), VarType::Double, true, false, true, false},
        {Variant(true), VarType::Boolean, false, false, false, false},
        {Variant(TDateTime(1.5)), VarType::Date, false, false, false, false},
        {Variant(QStringLiteral("x")), VarType::UString, false, false, false, true},
        {Variant("x"), VarType::UString, false, false, false, true},
        {Variant::ofType(VarType::SmallInt, 3), VarType::SmallInt, true, true, false, false},
        {Variant::ofType(VarType::Word, std::int64_t(65535)), VarType::Word, true, true, false, false},
        {Variant::ofType(VarType::LongWord, qint64(7)), VarType::LongWord, true, true, false, false},
        {Variant::ofType(VarType::Currency, 1.25), VarType::Currency, true, false, true, false},
        {Variant::ofType(VarType::String, QStringLiteral("abc")), VarType::String, false, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(c.value.type(), c.type);
        EXPECT_EQ(c.value.isNumeric(), c.numeric);
        EXPECT_EQ(c.value.isInteger(), c.integer);
        EXPECT_EQ(c.value.isFloat(), c.isFloat);
        EXPECT_EQ(c.value.isString(), c.string);
        EXPECT_EQ(c.value.isNullOrEmpty(), c.type == VarType::Null || c.type == VarType::Empty);
    }
    // Both values need more than 32 bits signed: 2^40, and 4000000000 against a maximum of
    // 2147483647. This is why quint32 is tagged Int64 and not Integer, where it would turn
    // negative.
    EXPECT_EQ(Variant(qint64(1) << 40).intValue(), qint64(1) << 40);
    EXPECT_EQ(Variant(quint32(4000000000u)).intValue(), 4000000000LL);
}

// Values from Qt and from the database come as qint64 and unsigned; they must convert without a cast.
TEST(VariantTest, TakesEveryIntegerTypeWithoutACast)
{
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the template arguments.
    EXPECT_TRUE((std::is_constructible_v<Variant, qint64>));
    EXPECT_TRUE((std::is_constructible_v<Variant, long>));
    EXPECT_TRUE((std::is_constructible_v<Variant, unsigned>));
    EXPECT_TRUE((std::is_constructible_v<Variant, short>));
    EXPECT_EQ(Variant(short(-3)).type(), VarType::Integer);
}

// Runs each value under both settings. Only the fractional numbers differ between the columns;
// integers get no thousand separator, and a date with no time part prints without one. The
// Currency row holds 0.1 + 0.2, which is 0.30000000000000004 as a double, and must still print as
// 0,3.
TEST(VariantTest, ToStringFollowsTheWorkstationSettings)
{
    const Variant date(TDateTime::fromParts(2026, 3, 5, 14, 7, 9));
    const struct
    {
        Variant value;
        const char *withComma, *withPoint;
    } cases[] = {
        {Variant(), "", ""},
        {Variant::null(), "", ""},
        {Variant(true), "True", "True"},
        {Variant(false), "False", "False"},
        {Variant(-42), "-42", "-42"},
        {Variant(std::int64_t(1234567890123)), "1234567890123", "1234567890123"},
        {Variant(1234.5), "1234,5", "1234.5"},
        {Variant::ofType(VarType::Currency, 0.1 + 0.2), "0,3", "0.3"},
        {date, "05/03/2026 14:07:09", "05/03/2026 14:07:09"},
        {Variant(TDateTime::fromParts(2026, 3, 5)), "05/03/2026", "05/03/2026"},
        {Variant("texto"), "texto", "texto"},
    };
    for (const bool comma : {true, false}) {
        // Must be constructed before the conversions below and stay alive through the inner loop,
        // because toString() takes the separator from the settings in force at the call.
        ScopedFormatSettings scope(comma ? FormatSettings() : decimalPoint());
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << (comma ? "comma " : "point ") << c.withComma);
            EXPECT_EQ(c.value.toString(), QString::fromUtf8(comma ? c.withComma : c.withPoint));
            EXPECT_EQ(VarToStr(c.value), c.value.toString());
        }
    }
}

TEST(VariantTest, NumbersFromTextUseTheWorkstationSeparator)
{
    const struct
    {
        const char *withComma, *withPoint;
        double asDouble;
        // Expected after rounding half to even: 1.5 and 2.5 both give 2, and -3.5 gives -4.
        // Truncating would give 1, 2 and -3.
        std::int64_t asInt;
        bool asBool;
    } cases[] = {
        {"1,5", "1.5", 1.5, 2, true},
        {"2,5", "2.5", 2.5, 2, true},  // rounds half to even
        {" 42 ", " 42 ", 42, 42, true},
        {"0", "0", 0, 0, false},
        {"-3,5", "-3.5", -3.5, -4, true},
    };
    for (const bool comma : {true, false}) {
        ScopedFormatSettings scope(comma ? FormatSettings() : decimalPoint());
        for (const auto &c : cases) {
            const Variant v(QString::fromUtf8(comma ? c.withComma : c.withPoint));
            SCOPED_TRACE(v.stringValue().toStdString());
            EXPECT_DOUBLE_EQ(v.toDouble(), c.asDouble);
            EXPECT_EQ(v.toInt64(), c.asInt);
            EXPECT_EQ(v.toInt(), int(c.asInt));
            EXPECT_EQ(v.toBool(), c.asBool);
        }
    }
    // These two run after the loop, outside any ScopedFormatSettings, so they rely on the default
    // settings being back in force.
    EXPECT_THROW(Variant("abc").toDouble(), EConvertError);
    EXPECT_THROW(Variant("1.5").toDouble(), EConvertError);  // the plant's decimal comma
}

// True converts to -1, not 1. A date converts through its day number, so 36526.75 gives the
// integer 36527. Any nonzero number is true.
TEST(VariantTest, NumericConversionsOfTags)
{
    const struct
    {
        Variant value;
        double asDouble;
        std::int64_t asInt;
        bool asBool;
    } cases[] = {
        {Variant(true), -1, -1, true},
        {Variant(false), 0, 0, false},
        {Variant(2.5), 2.5, 2, true},
        {Variant(3.5), 3.5, 4, true},
        {Variant(-2.5), -2.5, -2, true},
        {Variant(0.0), 0, 0, false},
        {Variant(TDateTime(36526.75)), 36526.75, 36527, true},
        {Variant(std::int64_t(1) << 40), double(std::int64_t(1) << 40), std::int64_t(1) << 40, true},
        {Variant::ofType(VarType::Word, std::int64_t(0)), 0, 0, false},
        {Variant("true"), 0, 0, true},
        {Variant("FALSE"), 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // The text rows are checked only through toBool(), which accepts true and false in any
        // letter case; their numeric columns are fillers.
        if (!c.value.isString()) {
            EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble);
            EXPECT_EQ(c.value.toInt64(), c.asInt);
        }
        EXPECT_EQ(c.value.toBool(), c.asBool);
    }
}

TEST(VariantTest, NullAndUnassignedRaiseForNumbersAndDates)
{
    const struct
    {
        Variant value;
        const char *name;
    } cases[] = {{Variant::null(), "Null"}, {Variant(), "Empty"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Runs one conversion and compares the whole error text, source and target type names
        // included. A missing throw is recorded without ending the test, so the remaining
        // conversions still run; an exception of another type is not caught here and fails the
        // test.
        const auto expectError = [&](auto convert, const char *target) {
            try {
                convert();
                ADD_FAILURE() << "no error for " << target;
            } catch (const EVariantError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Não foi possível converter variant do tipo (%1) para o tipo (%2)")
                                           .arg(QLatin1String(c.name), QLatin1String(target)));
            }
        };
        expectError([&] { return c.value.toDouble(); }, "Double");
        expectError([&] { return c.value.toInt64(); }, "Int64");
        // The target reads Int64 for toInt() too, so callers see the same message for both integer
        // conversions.
        expectError([&] { return c.value.toInt(); }, "Int64");
        expectError([&] { return c.value.toBool(); }, "Boolean");
        expectError([&] { return c.value.toDateTime(); }, "Date");
    }
}

// Text is read day first, and a missing time means midnight. Numbers are taken directly as the day
// number with its fraction, so 36526.5 is noon, and negative values pass through unchanged.
TEST(VariantTest, DateTimeFromTextAndFromNumbers)
{
    EXPECT_EQ(Variant("05/03/2026 14:07").toDateTime(), TDateTime::fromParts(2026, 3, 5, 14, 7));
    EXPECT_EQ(Variant("05/03/2026").toDateTime(), TDateTime::fromParts(2026, 3, 5));
    EXPECT_EQ(Variant(36526.5).toDateTime(), TDateTime(36526.5));
    EXPECT_EQ(Variant(TDateTime(-1.25)).toDateTime(), TDateTime(-1.25));
    EXPECT_THROW(Variant("31/02/2026").toDateTime(), EConvertError);
}

// Null equals only Null: not Empty, zero or empty text. Different numeric tags compare by value,
// and text against a number is converted first, so "1,5" equals 1.5 under the default comma. Text
// against text is case sensitive.
TEST(VariantTest, Equality)
{
    const struct
    {
        Variant a, b;
        bool equal;
    } cases[] = {
        {Variant(), Variant(), true},
        {Variant::null(), Variant::null(), true},
        {Variant::null(), Variant(), false},
        {Variant::null(), Variant(0), false},
        {Variant(""), Variant::null(), false},
        {Variant(3), Variant(std::int64_t(3)), true},
        {Variant(3), Variant(3.0), true},
        {Variant(3), Variant(3.5), false},
        {Variant("abc"), Variant("abc"), true},
        {Variant("abc"), Variant("ABC"), false},
        {Variant("1,5"), Variant(1.5), true},
        {Variant(true), Variant(-1), true},
        {Variant(TDateTime(2.0)), Variant(2.0), true},
    };
    for (const auto &c : cases) {
        // Null, Empty and empty text all print as nothing, so the traces of those rows look alike.
        SCOPED_TRACE(testing::Message() << c.a.toString().toStdString() << " / " << c.b.toString().toStdString());
        EXPECT_EQ(c.a == c.b, c.equal);
        // Repeated with the operands swapped, since a mixed pair such as text and number must not
        // depend on which side is converted.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

} // namespace
