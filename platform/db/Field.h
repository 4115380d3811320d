#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace db {

class Query;

enum class FieldType { Unknown, String, SmallInt, Integer, LargeInt, Float, Boolean, DateTime, Blob };

// One column of a query, read and written through the query's current record.
class Field
{
public:
    Field(Query *dataSet, QString name, FieldType type, int size);

    Query *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_name; }
    // The column's name as the server spelled it, for writing it back into a statement in double
    // quotes (the field name is upper case where the server's was lower case).
    const QString &serverName() const { return m_serverName; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    bool isBlob() const { return m_type == FieldType::Blob; }
    bool isNumeric() const;

    // Settings kept from one opening of the query to the next.
    QString displayLabel;
    QString displayFormat;
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    std::function<void(Field &)> onChange;
    std::function<void(Field &)> onValidate;

    // The current record's value: the edited value while editing or inserting.
    core::Variant value() const;
    void setValue(const core::Variant &value);
    void clear() { setValue(core::Variant::null()); }
    bool isNull() const { return value().isNullOrEmpty(); }

    // The value as the server holds it (before any change of the record), and the value being written.
    core::Variant oldValue() const;
    core::Variant newValue() const;
    // While the record is edited: the value the server holds now, read again by the caller, becomes
    // the old value as well as the new one, so that what is written is compared with it and does not
    // change it.
    void setServerValue(const core::Variant &value);

    QString asString() const;
    void setAsString(const QString &text);
    int asInteger() const;
    void setAsInteger(int v) { setValue(core::Variant(v)); }
    std::int64_t asLargeInt() const;
    double asFloat() const;
    void setAsFloat(double v) { setValue(core::Variant(v)); }
    core::TDateTime asDateTime() const;
    void setAsDateTime(core::TDateTime v) { setValue(core::Variant(v)); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(core::Variant(v)); }
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray &bytes);

    // The text shown in a control: the display format applied to numbers and dates.
    QString displayText() const;
    // A value of this field as a control shows it.
    QString formatValue(const core::Variant &value) const;

    // Set when a blob is written while editing; cleared when the record is posted or cancelled.
    bool modified() const { return m_modified; }

    // A value converted to this field's type, as stored in a record.
    core::Variant coerce(const core::Variant &value) const;

private:
    friend class Query;
    Query *m_dataSet;
    QString m_name;
    QString m_serverName;
    FieldType m_type;
    int m_size;
    int m_index = -1;
    bool m_modified = false;
};

} // namespace db
