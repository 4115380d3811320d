#include "Statement.h"

#include "Database.h"
#include "OracleDialect.h"
#include "Query.h"
#include "ServerTypes.h"
#include "TextCache.h"

#include <QCoreApplication>

#include <deque>

namespace db {

namespace {

TextCache<std::shared_ptr<const StatementText>> &statementTexts()
{
    // A few hundred texts cover every screen; texts built with values in them would grow it forever.
    static TextCache<std::shared_ptr<const StatementText>> cache(512);
    return cache;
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

// libpq ends a text at a null character, so the server would keep what comes before it without a
// word: a statement or a text value that holds one is refused before anything of it is sent.
void refuseNullCharacters(const StatementText &bound, const std::vector<const Param *> &values)
{
    if (bound.sql.contains('\0'))
        throw EDatabaseError(QCoreApplication::translate(
            "db::Params", "O texto da instrução contém um caractere nulo, que não pode ser enviado ao banco de dados. "
                          "Digite novamente o texto informado."));
    for (const Param *p : values)
        if (p->effectiveType() != FieldType::Blob && p->value().isString() && p->value().stringValue().contains(QChar(0)))
            throw EDatabaseError(QCoreApplication::translate(
                "db::Params", "O texto informado (%1) contém um caractere nulo, que não pode ser gravado. "
                              "Digite o texto novamente.").arg(p->name()));
}

// The values of a statement's parameters in the order of its placeholders: the query's own, or those
// the translation took out of the text (kept in `taken`). Raises, before anything is sent, when one
// cannot be sent as it is.
std::vector<const Param *> statementValues(const StatementText &bound, Params &params, std::deque<Param> &taken)
{
    for (const auto &[name, value] : bound.translation.boundValues)
        taken.emplace_back(name).setAsString(value);
    std::vector<const Param *> values;
    values.reserve(size_t(bound.names.size()));
    for (const QString &name : bound.names) {
        const Param *p = params.findParam(name);
        for (const Param &t : taken)
            if (!p && t.name().compare(name, Qt::CaseInsensitive) == 0)
                p = &t;
        if (!p)
            throw EDatabaseError(QCoreApplication::translate("db::Params", "Parâmetro '%1' não encontrado").arg(name));
        values.push_back(p);
    }
    refuseNullCharacters(bound, values);
    return values;
}

} // namespace

PgResult executeStatement(Database &db, const QString &sqlText, Params &params, bool expectRows)
{
    const std::shared_ptr<const StatementText> bound = statementText(sqlText);
    const Translation &tr = bound->translation;

    // Values the translation took out of the text are bound like the query's own parameters.
    std::deque<Param> taken;
    const std::vector<const Param *> values = statementValues(*bound, params, taken);
    db.ensureConnected();
    if (!tr.setup.isEmpty()) {
        std::vector<const Param *> args;
        for (const QString &name : tr.procedureParams)
            if (const Param *p = findIn(values, name))
                args.push_back(p);
        runSetup(db, tr, args);
    }
    PgResult result = db.execute(bound->sql, values, Database::Reuse::Prepare);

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

void executeStatementAtCommit(Database &db, const QString &sqlText, Params &params)
{
    const std::shared_ptr<const StatementText> bound = statementText(sqlText);
    // Set-up to run before it, or values to hand back, need the statement run now.
    if (!bound->translation.setup.isEmpty() || !bound->translation.outputParams.isEmpty())
        throw EDatabaseError(QCoreApplication::translate("db::Query", "A instrução não pode aguardar a confirmação da transação"));
    std::deque<Param> taken;
    db.executeAtCommit(bound->sql, statementValues(*bound, params, taken));
}

std::shared_ptr<const StatementText> statementText(const QString &sqlText)
{
    // Read before translating: a catalogue registered meanwhile makes this one stale, not the reverse.
    const quint64 catalogVersion = packageCatalogVersion();
    if (std::optional<std::shared_ptr<const StatementText>> found = statementTexts().find(sqlText))
        if ((*found)->catalogVersion == catalogVersion)
            return *std::move(found);
    auto made = std::make_shared<StatementText>();
    made->catalogVersion = catalogVersion;
    made->translation = translateOracle(sqlText);
    made->sql = placeholderStatement(made->translation.sql, made->names).toUtf8();
    if (made->translation.boundValues.isEmpty())
        statementTexts().insert(sqlText, made);
    return made;
}

qsizetype statementCacheSize()
{
    return statementTexts().size();
}

qsizetype statementCacheCapacity()
{
    return statementTexts().capacity();
}

void releaseStatementCaches()
{
    statementTexts().clear();
}

} // namespace db
