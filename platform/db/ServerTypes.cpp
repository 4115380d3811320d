/*
 * Translates between the server's type ids, the layer's field types and the type names SQL uses,
 * from two constant tables. A result column's id is looked up in kTypes to give its field type. In
 * the other direction a field type indexes kBindings, which gives the id to bind with, and for a
 * procedure argument a second id whose name is then read from kTypes.
 */
#include "ServerTypes.h"

#include <iterator>

namespace db {

namespace {

struct ServerType
{
    Oid oid;
    FieldType field;
    const char *name;
};

// Lookups scan by oid and stop at the first match, so the order of rows is free, but a second row
// for an id would have no effect.
constexpr ServerType kTypes[] = {
    {kBoolOid, FieldType::Boolean, "boolean"},
    {kByteaOid, FieldType::Blob, "bytea"},
    {kInt8Oid, FieldType::LargeInt, "bigint"},
    {kInt2Oid, FieldType::SmallInt, "smallint"},
    {kInt4Oid, FieldType::Integer, "integer"},
    {kTextOid, FieldType::String, "text"},
    {kOidOid, FieldType::Integer, "oid"},
    {kFloat4Oid, FieldType::Float, "real"},
    {kFloat8Oid, FieldType::Float, "double precision"},
    {kDateOid, FieldType::DateTime, "date"},
    {kTimestampOid, FieldType::DateTime, "timestamp(0)"},  // dates carry their time to the second
    {kTimestampTzOid, FieldType::DateTime, "timestamp with time zone"},
    {kNumericOid, FieldType::Float, "numeric"},
};

// What a field type is sent as, in the order of FieldType. Booleans are bound as the numbers 1 and
// 0 the system's columns hold.
struct Binding
{
    FieldType field;
    Oid parameter;
    Oid argument;
};

constexpr Binding kBindings[] = {
    {FieldType::Unknown, kUnknownOid, kTextOid},
    {FieldType::String, kUnknownOid, kTextOid},
    {FieldType::SmallInt, kInt8Oid, kInt8Oid},
    {FieldType::Integer, kInt8Oid, kInt8Oid},
    {FieldType::LargeInt, kInt8Oid, kInt8Oid},
    {FieldType::Float, kNumericOid, kNumericOid},
    {FieldType::Boolean, kInt8Oid, kBoolOid},
    {FieldType::DateTime, kTimestampOid, kTimestampOid},
    {FieldType::Blob, kByteaOid, kByteaOid},
};

constexpr bool inFieldTypeOrder()
{
    for (size_t i = 0; i < std::size(kBindings); ++i)
        if (size_t(kBindings[i].field) != i)
            return false;
    return true;
}
// bindingOf indexes without a search, so a reordered enumerator must stop the build. Blob has to
// stay the last one, because the length is measured against it.
static_assert(inFieldTypeOrder() && std::size(kBindings) == size_t(FieldType::Blob) + 1);

const Binding &bindingOf(FieldType type)
{
    return kBindings[size_t(type)];
}

} // namespace

FieldType fieldTypeOf(Oid type)
{
    for (const ServerType &t : kTypes)
        if (t.oid == type)
            return t.field;
    return FieldType::String;
}

Oid parameterTypeOf(FieldType type)
{
    return bindingOf(type).parameter;
}

QLatin1StringView argumentTypeOf(FieldType type)
{
    const Oid argument = bindingOf(type).argument;
    // SmallInt, for example, has the argument id kInt8Oid, whose row gives "bigint".
    for (const ServerType &t : kTypes)
        if (t.oid == argument)
            return QLatin1StringView(t.name);
    return QLatin1StringView("text");
}

} // namespace db
