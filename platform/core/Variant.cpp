/*
 * Builds, converts and compares tagged values. Integers and doubles share one union, so the tag
 * alone tells which member may be read, and each conversion switches on it first. The ofType()
 * overloads construct from the C++ type and then replace the tag, so the tag must belong to the
 * same storage.
 */
#include "Variant.h"

#include "Exception.h"
#include "Format.h"

#include <QCoreApplication>

#include <cmath>

namespace core {

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant Variant::ofType(VarType type, std::int64_t value)
{
    // The value is not narrowed to the tag: 300 tagged as Byte stays 300.
    Variant v(value);
    v.m_type = type;
    return v;
}

Variant Variant::ofType(VarType type, double value)
{
    Variant v(value);
    v.m_type = type;
    return v;
}

Variant Variant::ofType(VarType type, QString value)
{
    Variant v(std::move(value));
    v.m_type = type;
    return v;
}

bool Variant::isInteger() const
{
    switch (m_type) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
        return true;
    default:
        return false;
    }
}

bool Variant::isFloat() const
{
    return m_type == VarType::Single || m_type == VarType::Double || m_type == VarType::Currency;
}

bool Variant::isNumeric() const
{
    return isInteger() || isFloat();
}

bool Variant::isString() const
{
    return m_type == VarType::String || m_type == VarType::UString || m_type == VarType::OleStr;
}

namespace {
// Reports every tag but Null as Empty, so it fits only these two.
[[noreturn]] void invalidCast(const Variant &v, const char *target)
{
    Q_UNUSED(v);
    throw EVariantError(QCoreApplication::translate(
        "core::Variant", "Não foi possível converter variant do tipo (%1) para o tipo (%2)")
                            .arg(v.isNull() ? QStringLiteral("Null") : QStringLiteral("Empty"),
                                 QLatin1String(target)));
}
} // namespace

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Date:
        return DateTimeToStr(TDateTime(m_double));
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return FloatToStr(m_double);
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr:
        return m_string;
    default:
        // Only the integer tags are left here.
        return QString::number(m_int);
    }
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        invalidCast(*this, "Double");
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
        return m_double;
    case VarType::Boolean:
        // True is stored as 1 but counts as -1 in numbers, so a Boolean true equals the integer -1
        // and not 1.
        return m_int ? -1.0 : 0.0;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr:
        return StrToFloat(m_string);
    default:
        return double(m_int);
    }
}

std::int64_t Variant::toInt64() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        invalidCast(*this, "Int64");
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
        // Rounds half to even, as the classic conversion does.
        return std::int64_t(std::nearbyint(m_double));
    case VarType::Boolean:
        return m_int ? -1 : 0;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        bool ok = false;
        // Whole numbers are tried first because a double is exact only up to 2^53. Other text is
        // read by StrToFloat() and rounded half to even: a value of 2.5 gives 2, and 3.5 gives 4.
        const std::int64_t v = m_string.trimmed().toLongLong(&ok);
        if (ok)
            return v;
        return std::int64_t(std::nearbyint(StrToFloat(m_string)));
    }
    default:
        return m_int;
    }
}

int Variant::toInt() const
{
    // Keeps the low 32 bits without a range check; a value that may not fit needs toInt64().
    return int(toInt64());
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        invalidCast(*this, "Boolean");
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
        return m_double != 0.0;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        const QString t = m_string.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text that is neither word must read as a number: "0" is false and "2" is true.
        return StrToFloat(t) != 0.0;
    }
    default:
        return m_int != 0;
    }
}

TDateTime Variant::toDateTime() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        invalidCast(*this, "Date");
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr:
        return StrToDateTime(m_string);
    default:
        return TDateTime(toDouble());
    }
}

bool operator==(const Variant &a, const Variant &b)
{
    if (a.isNullOrEmpty() || b.isNullOrEmpty())
        return a.m_type == b.m_type;
    if (a.isString() && b.isString())
        return a.m_string == b.m_string;
    // One text side makes the comparison textual: the integer 1 equals "1" but not "01", and a
    // Boolean true equals "True" but not "true".
    if (a.isString() || b.isString())
        return a.toString() == b.toString();
    // Compared as 64-bit integers, since doubles would make 9007199254740992 and 9007199254740993
    // equal.
    if (a.isInteger() && b.isInteger())
        return a.m_int == b.m_int;
    return a.toDouble() == b.toDouble();
}

QString VarToStr(const Variant &v)
{
    return v.toString();
}

} // namespace core
