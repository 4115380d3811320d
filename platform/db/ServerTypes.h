#pragma once

#include "Field.h"

#include <QLatin1StringView>

#include <libpq-fe.h>

namespace db {

// Ids of the server's types that the layer reads or binds.
enum : Oid {
    kUnknownOid = 0,  // a parameter left untyped, for the server to infer
    kBoolOid = 16,
    kByteaOid = 17,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kTextOid = 25,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kDateOid = 1082,
    kTimestampOid = 1114,
    kTimestampTzOid = 1184,
    kNumericOid = 1700,
};

// The field type of a result column of the server's type; text for a type not in the table.
FieldType fieldTypeOf(Oid type);

// The type a parameter of the field type is bound with. Strings go untyped, so that the server
// converts them for the comparison, as the system's server did.
Oid parameterTypeOf(FieldType type);

// The type, as SQL names it, of a procedure argument that stands for a parameter of the field type.
QLatin1StringView argumentTypeOf(FieldType type);

} // namespace db
