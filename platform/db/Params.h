#pragma once

#include "Field.h"

#include <deque>

namespace db {

enum class ParamType { Input, Output, InputOutput };

// One named parameter of a statement. The data type follows the last assignment.
class Param
{
public:
    explicit Param(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    // The type set, or else the one the value gives.
    FieldType effectiveType() const;
    void setDataType(FieldType type) { m_type = type; }
    ParamType paramType = ParamType::Input;

    const core::Variant &value() const { return m_value; }
    void setValue(const core::Variant &value);
    void clear() { m_value = core::Variant::null(); }
    bool isNull() const { return m_value.isNullOrEmpty(); }

    void setAsString(const QString &v) { m_type = FieldType::String; m_value = v; }
    void setAsInteger(int v) { m_type = FieldType::Integer; m_value = v; }
    void setAsLargeInt(std::int64_t v) { m_type = FieldType::LargeInt; m_value = v; }
    void setAsFloat(double v) { m_type = FieldType::Float; m_value = v; }
    void setAsDateTime(core::TDateTime v) { m_type = FieldType::DateTime; m_value = v; }
    void setAsDate(core::TDateTime v) { setAsDateTime(v.datePart()); }
    void setAsBoolean(bool v) { m_type = FieldType::Boolean; m_value = v; }
    void setAsBlob(const QByteArray &v);

    QString asString() const { return m_value.toString(); }
    int asInteger() const { return m_value.toInt(); }
    double asFloat() const { return m_value.toDouble(); }
    core::TDateTime asDateTime() const { return m_value.toDateTime(); }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    core::Variant m_value = core::Variant::null();
};

// The parameters of a statement, one per distinct name (names compare without regard to case).
class Params
{
public:
    int count() const { return int(m_items.size()); }
    Param &operator[](int i) { return m_items[size_t(i)]; }
    const Param &operator[](int i) const { return m_items[size_t(i)]; }
    Param *findParam(const QString &name);
    const Param *findParam(const QString &name) const;
    Param &paramByName(const QString &name);  // raises "Parâmetro 'name' não encontrado"
    Param &add(const QString &name);           // the existing one when the name is there
    void clear() { m_items.clear(); }

    // Rebuilds the list from the names in a statement, keeping the values of names that remain.
    void assignNames(const QStringList &names);

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::deque<Param> m_items;
};

// The names of the parameters (":name") of a statement in order of first appearance, ignoring
// strings, quoted names, comments and literal colons ("::").
QStringList parameterNames(const QString &sql);

// The statement with $1..$n in place of the parameters (one number per distinct name) and the
// literal colons made single; `names` receives the names in the order of their numbers.
QString placeholderStatement(const QString &sql, QStringList &names);

} // namespace db
