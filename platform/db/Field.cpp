/*
 * Gives typed access to one column of a query's current record. Nothing is cached here: reads
 * fetch the value from the owning Query by column index, and the typed getters then convert it.
 * Writes pass through coerce() before the Query stores them, so a record holds values of the
 * column's own type. Blob bytes are the exception and go to the Query directly.
 */
#include "Field.h"

#include "Errors.h"
#include "Query.h"
#include "platform/core/Format.h"

namespace db {

// The server name is copied from m_name because the parameter has already been moved from, so
// m_name must stay declared before m_serverName. The index stays -1 until the Query assigns it.
Field::Field(Query *dataSet, QString name, FieldType type, int size)
    : m_dataSet(dataSet)
    , m_name(std::move(name))
    , m_serverName(m_name)
    , m_type(type)
    , m_size(size)
{}

bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

core::Variant Field::value() const
{
    return m_dataSet->currentValue(m_index);
}

void Field::setValue(const core::Variant &value)
{
    m_dataSet->writeValue(*this, coerce(value));
}

void Field::setServerValue(const core::Variant &value)
{
    m_dataSet->writeServerValue(*this, coerce(value));
}

core::Variant Field::oldValue() const
{
    return m_dataSet->originalValue(m_index);
}

core::Variant Field::newValue() const
{
    return value();
}

core::Variant Field::coerce(const core::Variant &v) const
{
    if (v.isNullOrEmpty())
        return core::Variant::null();
    // An empty text is no value, as on the system's server.
    if (v.isString() && v.stringValue().isEmpty() && m_type != FieldType::Blob)
        return core::Variant::null();
    // A text column given the number 5 stores its text form. Blob and Unknown values fall to the
    // default and are kept as given.
    switch (m_type) {
    case FieldType::String:
        return v.isString() ? v : core::Variant(v.toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
        return core::Variant(v.toInt());
    case FieldType::LargeInt:
        return core::Variant(v.toInt64());
    case FieldType::Float:
        return core::Variant(v.toDouble());
    case FieldType::Boolean:
        return core::Variant(v.toBool());
    case FieldType::DateTime:
        return core::Variant(v.toDateTime());
    default:
        return v;
    }
}

QString Field::asString() const
{
    const core::Variant v = value();
    // Each character stands for one byte, so the bytes are restored first and then decoded as
    // UTF-8: a stored pair C3 A9 reads as one é.
    if (m_type == FieldType::Blob)
        return v.isString() ? QString::fromUtf8(v.stringValue().toLatin1()) : QString();
    return v.toString();
}

void Field::setAsString(const QString &text)
{
    if (m_type == FieldType::Blob) {
        setAsBytes(text.toUtf8());
        return;
    }
    setValue(text.isEmpty() ? core::Variant::null() : core::Variant(text));
}

// Null reads as 0, as in the other numeric getters; only isNull() tells it from a stored zero.
int Field::asInteger() const
{
    const core::Variant v = value();
    return v.isNullOrEmpty() ? 0 : v.toInt();
}

std::int64_t Field::asLargeInt() const
{
    const core::Variant v = value();
    return v.isNullOrEmpty() ? 0 : v.toInt64();
}

double Field::asFloat() const
{
    const core::Variant v = value();
    return v.isNullOrEmpty() ? 0.0 : v.toDouble();
}

core::TDateTime Field::asDateTime() const
{
    const core::Variant v = value();
    return v.isNullOrEmpty() ? core::TDateTime() : v.toDateTime();
}

bool Field::asBoolean() const
{
    const core::Variant v = value();
    return v.isNullOrEmpty() ? false : v.toBool();
}

QByteArray Field::asBytes() const
{
    const core::Variant v = value();
    return v.isString() ? v.stringValue().toLatin1() : QByteArray();
}

// A null array clears the field, while an empty one that is not null is written as empty text.
void Field::setAsBytes(const QByteArray &bytes)
{
    // Blobs are held as Latin-1 text, one character per byte.
    m_dataSet->writeValue(*this, bytes.isNull() ? core::Variant::null() : core::Variant(QString::fromLatin1(bytes)));
}

QString Field::displayText() const
{
    return formatValue(value());
}

QString Field::formatValue(const core::Variant &v) const
{
    if (v.isNullOrEmpty())
        return QString();
    // Only numbers and dates use the format; other types fall through to their plain text.
    if (!displayFormat.isEmpty()) {
        if (isNumeric())
            return core::FormatFloat(displayFormat, v.toDouble());
        if (m_type == FieldType::DateTime)
            return core::FormatDateTime(displayFormat, v.toDateTime());
    }
    if (m_type == FieldType::Blob)
        return v.isString() ? QString::fromUtf8(v.stringValue().toLatin1()) : QString();
    return v.toString();
}

} // namespace db
