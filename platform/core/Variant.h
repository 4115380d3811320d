#pragma once

#include "DateTime.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace core {

// The classic variant type tags; some routines choose what to do by them.
enum class VarType : std::uint16_t {
    Empty = 0x0000,    // unassigned
    Null = 0x0001,
    SmallInt = 0x0002,
    Integer = 0x0003,
    Single = 0x0004,
    Double = 0x0005,
    Currency = 0x0006,
    Date = 0x0007,
    OleStr = 0x0008,
    Boolean = 0x000B,
    ShortInt = 0x0010,
    Byte = 0x0011,
    Word = 0x0012,
    LongWord = 0x0013,
    Int64 = 0x0014,
    String = 0x0100,   // 8-bit string
    UString = 0x0102,
};

// A value of one of the tags above, Null or Unassigned.
class Variant
{
public:
    Variant() = default;  // Unassigned
    Variant(int v) : m_type(VarType::Integer), m_int(v) {}
    Variant(std::int64_t v) : m_type(VarType::Int64), m_int(v) {}
    Variant(double v) : m_type(VarType::Double), m_double(v) {}
    Variant(bool v) : m_type(VarType::Boolean), m_int(v ? 1 : 0) {}
    Variant(TDateTime v) : m_type(VarType::Date), m_double(v.value) {}
    Variant(QString v) : m_type(VarType::UString), m_string(std::move(v)) {}
    Variant(const char *v) : m_type(VarType::UString), m_string(QString::fromUtf8(v)) {}
    // qint64 (long long), long and the unsigned types would be ambiguous between the constructors
    // above; they are 64-bit integers. Narrower types promote to int.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, int> && !std::same_as<T, std::int64_t>
                 && (sizeof(T) > sizeof(int) || (std::is_unsigned_v<T> && sizeof(T) == sizeof(int))))
    Variant(T v) : Variant(std::int64_t(v)) {}

    static Variant null();
    static Variant ofType(VarType type, std::int64_t v);  // the integer tags
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, std::int64_t>)
    static Variant ofType(VarType type, T v) { return ofType(type, std::int64_t(v)); }
    static Variant ofType(VarType type, double v);        // Single, Double, Currency, Date
    static Variant ofType(VarType type, QString v);       // String, OleStr, UString

    VarType type() const { return m_type; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNullOrEmpty() const { return m_type == VarType::Null || m_type == VarType::Empty; }
    bool isNumeric() const;  // any integer or floating tag
    bool isInteger() const;
    bool isFloat() const;    // Single, Double, Currency
    bool isString() const;

    // Conversions as the classic variant does them: Null and Unassigned give "" for text and
    // raise for numbers; texts are read with the workstation's number and date formats.
    QString toString() const;
    double toDouble() const;
    std::int64_t toInt64() const;
    int toInt() const;
    bool toBool() const;
    TDateTime toDateTime() const;

    // Direct access without conversion, for code that already knows the tag.
    std::int64_t intValue() const { return m_int; }
    double doubleValue() const { return m_double; }
    const QString &stringValue() const { return m_string; }

    friend bool operator==(const Variant &a, const Variant &b);

private:
    VarType m_type = VarType::Empty;
    union {
        std::int64_t m_int = 0;
        double m_double;
    };
    QString m_string;
};

// The text of a value for display: "" for Null and Unassigned.
QString VarToStr(const Variant &v);

} // namespace core
