/*
 * Holds the parameter values of a statement by name and turns its ":name" text into the $1..$n
 * form that PostgreSQL takes. Assigning a value also settles the parameter's type, except that a
 * Null leaves the type alone. Both text functions go through scanStatement, so the names they
 * collect and the numbers they write come from the same reading of the text. Names compare without
 * regard to case everywhere here.
 */
#include "Params.h"

#include "Errors.h"
#include "SqlScanner.h"

#include <QCoreApplication>

namespace db {

void Param::setValue(const core::Variant &value)
{
    m_value = value;
    using core::VarType;
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        break;  // the type stays what it was
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        m_type = FieldType::Float;
        break;
    case VarType::Date:
        m_type = FieldType::DateTime;
        break;
    case VarType::Boolean:
        m_type = FieldType::Boolean;
        break;
    case VarType::Int64:
    case VarType::LongWord:
        m_type = FieldType::LargeInt;
        break;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr:
        m_type = FieldType::String;
        break;
    default:
        m_type = FieldType::Integer;
        break;
    }
}

// Works out a type that was never set by assigning the value to a scratch parameter, so the choice
// stays in setValue alone. With no type and a Null value the answer is still Unknown.
FieldType Param::effectiveType() const
{
    if (m_type != FieldType::Unknown)
        return m_type;
    Param probe(m_name);
    probe.setValue(m_value);
    return probe.dataType();
}

void Param::setAsBlob(const QByteArray &v)
{
    m_type = FieldType::Blob;
    // Bytes travel as Latin-1 text inside the variant, one character per byte.
    m_value = QString::fromLatin1(v);
}

Param *Params::findParam(const QString &name)
{
    for (auto &p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param *Params::findParam(const QString &name) const
{
    return const_cast<Params *>(this)->findParam(name);
}

Param &Params::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw EDatabaseError(QCoreApplication::translate("db::Params", "Parâmetro '%1' não encontrado").arg(name));
}

Param &Params::add(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    // A deque keeps references to its elements valid when one is added at the end, so a Param
    // handed out earlier survives later calls of add.
    m_items.emplace_back(name);
    return m_items.back();
}

void Params::assignNames(const QStringList &names)
{
    // Built beside the old list because findParam still reads m_items. A parameter whose name is
    // gone from the text is dropped with its value.
    std::deque<Param> rebuilt;
    for (const QString &name : names) {
        if (const Param *old = findParam(name))
            rebuilt.push_back(*old);
        else
            rebuilt.emplace_back(name);
    }
    m_items = std::move(rebuilt);
}

// Walks a statement and reports parameters and literal colons; shared by the name scan and the
// placeholder rewrite so both agree on what is a parameter.
template<typename OnText, typename OnParam, typename OnColon>
static void scanStatement(const QString &sql, OnText onText, OnParam onParam, OnColon onColon)
{
    qsizetype textStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > textStart)
            onText(textStart, end);
    };
    for (const SqlSpan &span : SqlSpans(sql)) {
        if (span.kind == SqlSpan::LiteralColon) {
            flush(span.from);
            onColon();
        } else if (span.kind == SqlSpan::Parameter) {
            flush(span.from);
            onParam(sql.mid(span.from + 1, span.to - span.from - 1));
        } else {
            // Other spans leave textStart where it is, so strings, words and comments go out as
            // part of the surrounding run of text.
            continue;
        }
        textStart = span.to;
    }
    flush(sql.size());
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    scanStatement(
        sql, [](qsizetype, qsizetype) {},
        [&](const QString &name) {
            for (const QString &known : names)
                if (known.compare(name, Qt::CaseInsensitive) == 0)
                    return;
            names << name;
        },
        [] {});
    return names;
}

// Names already in the list keep their numbers and new ones are added after them. With an empty
// list, "a = :X or b = :x" gives "a = $1 or b = $1" and the single name X.
QString placeholderStatement(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    scanStatement(
        sql, [&](qsizetype from, qsizetype to) { out += QStringView(sql).mid(from, to - from); },
        [&](const QString &name) {
            int index = -1;
            for (int k = 0; k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            if (index < 0) {
                names << name;
                index = int(names.size()) - 1;
            }
            out += u'$' + QString::number(index + 1);
        },
        [&] { out += u':'; });
    return out;
}

} // namespace db
