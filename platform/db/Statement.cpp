#include "Statement.h"

#include "Database.h"
#include "OracleDialect.h"
#include "Query.h"
#include "ServerTypes.h"
#include "TextCache.h"

#include <deque>

namespace db {

namespace {

// A translated statement ready for libpq: $n placeholders and the parameter names they stand for.
struct BoundText
{
    QByteArray sql;
    QStringList names;
};

TextCache<BoundText> &boundTexts()
{
    static TextCache<BoundText> cache(512);
    return cache;
}

BoundText boundText(const QString &translated)
{
    if (std::optional<BoundText> found = boundTexts().find(translated))
        return *std::move(found);
    BoundText bound;
    bound.sql = placeholderStatement(translated, bound.names).toUtf8();
    boundTexts().insert(translated, bound);
    return bound;
}

// The server type of a procedure argument that stands for the parameter.
QString serverType(const Param &p)
{
    return QString(argumentTypeOf(p.effectiveType()));
}

void runSetup(Database &db, const Translation &tr, const std::vector<const Param *> &args)
{
    QString key = tr.setupKey;
    for (const Param *p : args)
        key += u'|' + serverType(*p);
    if (db.setupDone(key))
        return;
    for (QString statement : tr.setup) {
        for (const Param *p : args)
            statement.replace(QStringLiteral("{{TYPE:%1}}").arg(p->name()), serverType(*p), Qt::CaseInsensitive);
        db.executeText(statement);
    }
    db.markSetupDone(key);
}

const Param *findIn(const std::vector<const Param *> &list, const QString &name)
{
    for (const Param *p : list)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

} // namespace

PgResult executeStatement(Database &db, const QString &sqlText, Params &params, bool expectRows)
{
    const Translation tr = translateOracle(sqlText);
    const BoundText bound = boundText(tr.sql);

    // Values the translation took out of the text are bound like the query's own parameters.
    std::deque<Param> taken;
    for (const auto &[name, value] : tr.boundValues)
        taken.emplace_back(name).setAsString(value);
    std::vector<const Param *> values;
    values.reserve(size_t(bound.names.size()));
    for (const QString &name : bound.names) {
        const Param *p = params.findParam(name);
        for (const Param &t : taken)
            if (!p && t.name().compare(name, Qt::CaseInsensitive) == 0)
                p = &t;
        if (!p)
            throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        values.push_back(p);
    }
    db.ensureConnected();
    if (!tr.setup.isEmpty()) {
        std::vector<const Param *> args;
        for (const QString &name : tr.procedureParams)
            if (const Param *p = findIn(values, name))
                args.push_back(p);
        runSetup(db, tr, args);
    }
    PgResult result = db.execute(bound.sql, values, Database::Reuse::Prepare);

    // A block that assigns parameters hands their values back as the columns of the call's row.
    if (!tr.outputParams.isEmpty() && result.rows() > 0) {
        PGresult *r = result.get();
        for (const QString &name : tr.outputParams) {
            Param *p = params.findParam(name);
            int column = -1;
            for (int c = 0; c < PQnfields(r); ++c)
                if (QString::fromUtf8(PQfname(r, c)).compare(QStringLiteral("p_") + name, Qt::CaseInsensitive) == 0
                    || QString::fromUtf8(PQfname(r, c)).compare(name, Qt::CaseInsensitive) == 0)
                    column = c;
            if (!p || column < 0)
                continue;
            if (PQgetisnull(r, 0, column)) {
                p->clear();
                continue;
            }
            const QString text = QString::fromUtf8(PQgetvalue(r, 0, column));
            switch (p->effectiveType()) {
            case FieldType::Float:
                p->setValue(text.toDouble());
                break;
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt:
                p->setValue(std::int64_t(text.toLongLong()));
                break;
            default:
                p->setValue(text);
                break;
            }
        }
    }
    Q_UNUSED(expectRows);
    return result;
}

qsizetype statementCacheSize()
{
    return boundTexts().size();
}

qsizetype statementCacheCapacity()
{
    return boundTexts().capacity();
}

void releaseStatementCaches()
{
    boundTexts().clear();
    clearTranslationCache();
}

} // namespace db
