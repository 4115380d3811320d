#include "Database.h"

#include "ConnInfo.h"
#include "Query.h"
#include "ServerTypes.h"
#include "platform/core/Log.h"
#include "platform/core/ScopeGuards.h"

#include <QCoreApplication>
#include <QDate>
#include <QScopedValueRollback>
#include <QTime>

#include <atomic>
#include <charconv>
#include <mutex>

namespace db {

namespace {

bool errorIs(const PGresult *result, const char *sqlState)
{
    return result && PQresultStatus(result) == PGRES_FATAL_ERROR
           && qstrcmp(PQresultErrorField(result, PG_DIAG_SQLSTATE), sqlState) == 0;
}

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, Database *> &registry()
{
    static QHash<QString, Database *> r;
    return r;
}

// Set by the system when it is loaded; guarded by registryMutex().
QString &defaultDatabaseName()
{
    static QString name;
    return name;
}

QString &connectionApplicationName()
{
    static QString name;
    return name;
}

QByteArray numberText(double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QByteArray(buffer, int(result.ptr - buffer));
}

QByteArray timestampText(core::TDateTime v)
{
    const QDateTime dt = v.toDateTime();
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
}

} // namespace

Database::Database(const QString &databaseName)
{
    setDatabaseName(databaseName);
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
        core::logIgnoredError("Closing a database that goes away");
    }
    std::lock_guard lock(registryMutex());
    if (!m_name.isEmpty() && registry().value(m_name.toUpper()) == this)
        registry().remove(m_name.toUpper());
}

void Database::setDatabaseName(const QString &name)
{
    std::lock_guard lock(registryMutex());
    if (!m_name.isEmpty() && registry().value(m_name.toUpper()) == this)
        registry().remove(m_name.toUpper());
    m_name = name;
    if (!m_name.isEmpty())
        registry().insert(m_name.toUpper(), this);
}

namespace {

// The calling thread's aliases (ThreadAlias), by upper-case name; made by the first alias of a thread
// and freed with its last. A plain pointer: a thread-local object with a destructor would keep the
// library that holds it from being unloaded.
thread_local QHash<QString, Database *> *t_aliases = nullptr;

} // namespace

ThreadAlias::ThreadAlias(const QString &name, Database &database)
    : m_key(name.toUpper())
{
    if (!t_aliases)
        t_aliases = new QHash<QString, Database *>;
    m_previous = t_aliases->value(m_key);
    t_aliases->insert(m_key, &database);
}

ThreadAlias::~ThreadAlias()
{
    if (m_previous)
        t_aliases->insert(m_key, m_previous);
    else
        t_aliases->remove(m_key);
    if (t_aliases->isEmpty()) {
        delete t_aliases;
        t_aliases = nullptr;
    }
}

Database *Database::find(const QString &name)
{
    const QString key = name.toUpper();
    if (t_aliases)
        if (Database *own = t_aliases->value(key))
            return own;
    std::lock_guard lock(registryMutex());
    return registry().value(key);
}

Database &Database::byName(const QString &name)
{
    if (Database *db = find(name))
        return *db;
    throw EDatabaseError(QCoreApplication::translate("db::Database", "Banco de dados '%1' não encontrado").arg(name));
}

QString Database::defaultName()
{
    std::lock_guard lock(registryMutex());
    return defaultDatabaseName();
}

void Database::setDefaultName(const QString &name)
{
    std::lock_guard lock(registryMutex());
    defaultDatabaseName() = name;
}

void Database::setApplicationName(const QString &name)
{
    std::lock_guard lock(registryMutex());
    connectionApplicationName() = name;
}

QString Database::paramValue(const QString &name) const
{
    for (const QString &line : params) {
        const int eq = int(line.indexOf(u'='));
        if (eq >= 0 && QStringView(line).left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString Database::connectionString() const
{
    if (!m_conn)
        return conninfo();
    QString info;
    PQconninfoOption *options = PQconninfo(m_conn);
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (o->val && *o->val)
            info += QString::fromUtf8(o->keyword) + u'=' + conninfoValue(QString::fromUtf8(o->val)) + u' ';
    }
    PQconninfoFree(options);
    return info.trimmed();
}

QString Database::conninfo() const
{
    if (!m_connectionString.isEmpty())
        return m_connectionString;
    // The server name is a libpq connection string of its own (host, port, dbname ...); the
    // login comes from the user name and password parameters.
    QString info = paramValue(QStringLiteral("SERVER NAME"));
    const QString user = paramValue(QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        info += QStringLiteral(" user=") + conninfoValue(user);
    const QString password = paramValue(QStringLiteral("PASSWORD"));
    if (!password.isEmpty())
        info += QStringLiteral(" password=") + conninfoValue(password);
    info += QStringLiteral(" client_encoding=UTF8");
    {
        std::lock_guard lock(registryMutex());
        if (!connectionApplicationName().isEmpty())
            info += QStringLiteral(" application_name=") + conninfoValue(connectionApplicationName());
    }
    info += QStringLiteral(" connect_timeout=15"
                           " keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3"
                           " options='-c DateStyle=ISO,DMY'");
    return info;
}

void Database::open()
{
    if (m_conn)
        return;
    PGconn *conn = PQconnectdb(conninfo().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw EDatabaseError(QCoreApplication::translate("db::Database", "Não foi possível conectar ao banco de dados: %1")
                                 .arg(error),
                             QStringLiteral("08001"));
    }
    m_conn = conn;
    m_owns = true;
    m_inTransaction = false;
    m_lost = false;
    forgetSession();
    if (afterConnect)
        afterConnect(*this);
}

void Database::close()
{
    closeDataSets();
    if (m_conn && m_owns)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owns = false;
    m_inTransaction = false;
    m_savepointDepth = 0;
    forgetSession();
    m_lost = false;
}

void Database::adoptHandle(PGconn *conn)
{
    if (m_conn == conn)
        return;
    close();
    m_conn = conn;
    m_owns = false;
    m_inTransaction = conn && PQtransactionStatus(conn) == PQTRANS_INTRANS;
    m_lost = conn && PQstatus(conn) == CONNECTION_BAD;
}

void Database::closeDataSets()
{
    const auto open = m_dataSets;
    for (Query *q : open)
        q->close();
    m_dataSets.clear();
}

PGconn *Database::ensureConnected()
{
    if (!m_conn) {
        open();
    } else if (m_lost || PQstatus(m_conn) == CONNECTION_BAD) {
        // The next action after a loss makes the session again, and stops there: what it was about
        // to change has just been reloaded from the server.
        if (m_restoring)
            throw EConnectionLost(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(), false);
        if (!resetConnection()) {
            const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
            // What this action was about to write goes too, as it did at the loss.
            tellListeners(false);
            throw EConnectionLost(message, false);
        }
        tellListeners(true);
        throw EConnectionLost(QCoreApplication::translate("db::Database", "A conexão com o servidor caiu e foi refeita"),
                              true);
    }
    return m_conn;
}

std::shared_ptr<Database::ConnectionListener> Database::onConnectionChange(ConnectionListener listener)
{
    auto token = std::make_shared<ConnectionListener>(std::move(listener));
    m_listeners.push_back(token);
    return token;
}

bool Database::resetConnection()
{
    const QScopedValueRollback restoring(m_restoring, true);
    // The same handle, so that a host that lent it keeps a working one too.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return false;
    m_lost = false;
    m_inTransaction = false;
    m_savepointDepth = 0;
    forgetSession();
    try {
        if (afterConnect)
            afterConnect(*this);
    } catch (...) {
        // A session without its role or company is not given out: the next action tries again.
        m_lost = true;
        throw;
    }
    return true;
}

void Database::tellListeners(bool connected)
{
    const QScopedValueRollback restoring(m_restoring, true);
    std::erase_if(m_listeners, [](const auto &l) { return l.expired(); });
    const auto listeners = m_listeners;
    for (const auto &weak : listeners)
        if (const auto listener = weak.lock())
            (*listener)(connected);
}

void Database::raiseConnectionLost(const QString &message)
{
    // The server is gone: the session and its transaction with it.
    m_lost = true;
    m_inTransaction = false;
    m_savepointDepth = 0;
    forgetSession();
    if (m_restoring)
        throw EConnectionLost(message, false);
    bool restored = false;
    try {
        // The server may be back already (restarted while the station was idle).
        restored = resetConnection();
    } catch (...) {
        tellListeners(false);
        throw;
    }
    tellListeners(restored);
    throw EConnectionLost(message, restored);
}

void Database::raiseFromResult(PGresult *result)
{
    QString message;
    QString state;
    if (result) {
        // Built from the parts of the report, leaving out the excerpt of the statement that libpq
        // adds, so that no value written into a statement is ever shown, and the severity word, so
        // that users read the server's message as it was written; the detail and the hint keep
        // their tags for the translation of the error.
        auto part = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
        const QString primary = part(PG_DIAG_MESSAGE_PRIMARY);
        if (!primary.isEmpty()) {
            message = primary;
            if (const QString detail = part(PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
                message += QStringLiteral("\nDETAIL:  ") + detail;
            if (const QString hint = part(PG_DIAG_MESSAGE_HINT); !hint.isEmpty())
                message += QStringLiteral("\nHINT:  ") + hint;
        }
        if (const char *s = PQresultErrorField(result, PG_DIAG_SQLSTATE))
            state = QString::fromLatin1(s);
    }
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (PQstatus(m_conn) == CONNECTION_BAD)
        raiseConnectionLost(message.isEmpty() ? QCoreApplication::translate("db::Database", "Sem conexão com o servidor")
                                              : message);
    throw EDatabaseError(message, state);
}

namespace {

// The parameters of a statement as libpq takes them: text values, or bytes for a blob; a null has no value.
struct BoundParams
{
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    std::vector<Oid> types;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit BoundParams(const std::vector<const Param *> &params)
        : texts(params.size()), values(params.size(), nullptr), types(params.size(), kUnknownOid),
          lengths(params.size(), 0), formats(params.size(), 0)
    {
        for (size_t i = 0; i < params.size(); ++i) {
            const Param &p = *params[i];
            const core::Variant &v = p.value();
            const FieldType type = p.effectiveType();
            types[i] = parameterTypeOf(type);
            if (type == FieldType::Blob)
                formats[i] = 1;
            // An empty string is Null, as on the system's server.
            if (v.isNullOrEmpty() || (v.isString() && v.stringValue().isEmpty()))
                continue;
            switch (type) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt:
                texts[i] = QByteArray::number(qint64(v.toInt64()));
                break;
            case FieldType::Boolean:
                texts[i] = v.toBool() ? "1" : "0";
                break;
            case FieldType::Float:
                texts[i] = numberText(v.toDouble());
                break;
            case FieldType::DateTime:
                texts[i] = timestampText(v.toDateTime());
                break;
            case FieldType::Blob:
                texts[i] = v.isString() ? v.stringValue().toLatin1() : v.toString().toUtf8();
                lengths[i] = int(texts[i].size());
                break;
            default:
                texts[i] = v.toString().toUtf8();
                break;
            }
            values[i] = texts[i].constData();
        }
    }
    BoundParams(const BoundParams &) = delete;
    BoundParams &operator=(const BoundParams &) = delete;
};

} // namespace

struct Database::Held
{
    Held(const QByteArray &sql, const std::vector<const Param *> &params) : sql(sql), bound(params) {}
    QByteArray sql;
    BoundParams bound;
};

PgResult Database::execute(const QByteArray &sql, const std::vector<const Param *> &params, Reuse reuse)
{
    PGconn *conn = ensureConnected();

    BoundParams bound(params);
    std::vector<Oid> &types = bound.types;
    const char *const *values = bound.values.data();
    const int *lengths = bound.lengths.data();
    const int *formats = bound.formats.data();

    const bool guarded = m_inTransaction;
    if (guarded) {
        PgResult sp(PQexec(conn, "SAVEPOINT statement_savepoint"));
        if (PQresultStatus(sp.get()) != PGRES_COMMAND_OK)
            raiseFromResult(sp.get());
    }
    PgResult result = run(conn, sql, types, values, lengths, formats, reuse);
    auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (!params.empty() && errorIs(result.get(), "42P18")) {
        // Where nothing tells the server what an untyped parameter is (":p IS NULL"), it is text,
        // as the system's server took it.
        if (guarded)
            PgResult(PQexec(conn, "ROLLBACK TO SAVEPOINT statement_savepoint"));
        for (Oid &type : types)
            if (type == kUnknownOid)
                type = kTextOid;
        result = run(conn, sql, types, values, lengths, formats, reuse);
        status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    }
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (guarded && PQstatus(conn) == CONNECTION_OK)
            PgResult(PQexec(conn, "ROLLBACK TO SAVEPOINT statement_savepoint"));
        raiseFromResult(result.get());
    }
    if (guarded)
        PgResult(PQexec(conn, "RELEASE SAVEPOINT statement_savepoint"));
    return result;
}

void Database::markSetupDone(const QString &key)
{
    m_setupDone.insert(key);
    if (m_inTransaction)
        m_setupInTransaction.insert(key);
}

void Database::forgetUndoneSetup()
{
    for (const QString &key : std::as_const(m_setupInTransaction))
        m_setupDone.remove(key);
    m_setupInTransaction.clear();
}

void Database::forgetSession()
{
    m_held.clear();
    m_setupDone.clear();
    m_setupInTransaction.clear();
    m_prepared.clear();
    m_runOnce.clear();
}

namespace {

// Names of prepared statements are unique in the process, so that two databases sharing a lent
// connection never take each other's.
QByteArray nextStatementName()
{
    static std::atomic<quint64> next{0};
    return QByteArrayLiteral("prepared_statement_") + QByteArray::number(++next);
}

} // namespace

namespace {

QByteArray statementKey(const QByteArray &sql, const std::vector<Oid> &types)
{
    QByteArray key;
    key.reserve(sql.size() + 1 + qsizetype(types.size() * sizeof(Oid)));
    key.append(sql).append('\0').append(reinterpret_cast<const char *>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    return key;
}

} // namespace

// A statement is prepared the second time it runs: one-off texts never take the server's memory. The
// name it runs under, empty to run it unprepared; `prepareFirst` when it must be prepared under it first.
QByteArray Database::preparedName(const QByteArray &key, bool &prepareFirst)
{
    prepareFirst = false;
    QByteArray name = m_prepared.value(key);
    if (!name.isEmpty() || m_prepared.size() >= preparedCapacity())
        return name;
    if (!m_runOnce.contains(key)) {
        if (m_runOnce.size() >= 4 * preparedCapacity())
            m_runOnce.clear();
        m_runOnce.insert(key);
        return {};
    }
    prepareFirst = true;
    return nextStatementName();
}

PgResult Database::run(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types, const char *const *values,
                       const int *lengths, const int *formats, Reuse reuse)
{
    const int n = int(types.size());
    const QByteArray key = reuse == Reuse::Prepare ? statementKey(sql, types) : QByteArray();
    bool prepareFirst = false;
    const QByteArray name = reuse == Reuse::Prepare ? preparedName(key, prepareFirst) : QByteArray();
    if (prepareFirst) {
        PgResult prepared(PQprepare(conn, name.constData(), sql.constData(), n, types.data()));
        if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            return prepared;  // the statement's own error, as running it would have given
        m_runOnce.remove(key);
        m_prepared.insert(key, name);
    }
    if (name.isEmpty())
        return PgResult(PQexecParams(conn, sql.constData(), n, types.data(), values, lengths, formats, 0));
    PgResult result(PQexecPrepared(conn, name.constData(), n, values, lengths, formats, 0));
    // Somebody else's DISCARD or DEALLOCATE on a lent connection, or a table whose columns changed
    // under the prepared statement: it runs unprepared this time and is prepared afresh later.
    if (errorIs(result.get(), "26000") || errorIs(result.get(), "0A000")) {
        m_prepared.remove(key);
        if (PQtransactionStatus(conn) == PQTRANS_INERROR) {
            if (!m_inTransaction)
                return result;
            PgResult(PQexec(conn, "ROLLBACK TO SAVEPOINT statement_savepoint"));
        }
        if (!errorIs(result.get(), "26000"))
            PgResult(PQexec(conn, ("DEALLOCATE " + name).constData()));
        return PgResult(PQexecParams(conn, sql.constData(), n, types.data(), values, lengths, formats, 0));
    }
    return result;
}

PgResult Database::executeText(const QString &sql)
{
    return execute(sql.toUtf8(), {});
}

void Database::startTransaction()
{
    if (m_inTransaction)
        throw EDatabaseError(QCoreApplication::translate("db::Database", "Transação já iniciada"));
    PGconn *conn = ensureConnected();
    PgResult r(PQexec(conn, "BEGIN"));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        raiseFromResult(r.get());
    m_inTransaction = true;
}

void Database::executeAtCommit(const QByteArray &sql, const std::vector<const Param *> &params)
{
    if (!m_conn || !m_inTransaction)
        throw EDatabaseError(QCoreApplication::translate("db::Database", "Nenhuma transação ativa"));
    m_held.push_back(std::make_shared<const Held>(sql, params));
}

void Database::commit()
{
    if (!m_conn || !m_inTransaction)
        throw EDatabaseError(QCoreApplication::translate("db::Database", "Nenhuma transação ativa"));
    if (!m_held.empty()) {
        commitWithHeld();
        return;
    }
    PgResult r(PQexec(m_conn, "COMMIT"));
    m_inTransaction = false;
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK || qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        forgetUndoneSetup();
    m_setupInTransaction.clear();
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        raiseFromResult(r.get());
}

// The held statements and the COMMIT go in one pipeline: the server runs them in order and skips the
// rest after a failure, so a statement that fails leaves the transaction open and undone, to be rolled
// back here.
void Database::commitWithHeld()
{
    const auto held = std::exchange(m_held, {});
    PGconn *conn = m_conn;
    PgResult failure;
    // A statement prepared in the pipeline is known by its name once the pipeline went through.
    std::vector<std::pair<QByteArray, QByteArray>> preparing;
    std::vector<QByteArray> names;
    const bool pipeline = PQenterPipelineMode(conn) == 1;
    bool sent = pipeline;
    for (size_t i = 0; sent && i < held.size(); ++i) {
        const BoundParams &b = held[i]->bound;
        const int n = int(b.types.size());
        const QByteArray key = statementKey(held[i]->sql, b.types);
        bool prepareFirst = false;
        const QByteArray name = preparedName(key, prepareFirst);
        names.push_back(name);
        if (prepareFirst) {
            sent = PQsendPrepare(conn, name.constData(), held[i]->sql.constData(), n, b.types.data()) == 1;
            preparing.emplace_back(key, name);
        }
        if (!sent)
            break;
        sent = name.isEmpty() ? PQsendQueryParams(conn, held[i]->sql.constData(), n, b.types.data(), b.values.data(),
                                                  b.lengths.data(), b.formats.data(), 0)
                                    == 1
                              : PQsendQueryPrepared(conn, name.constData(), n, b.values.data(), b.lengths.data(),
                                                    b.formats.data(), 0)
                                    == 1;
    }
    sent = sent && PQsendQueryParams(conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    // What was sent is read back in every case, so that the connection leaves the pipeline clean.
    const bool synced = pipeline && PQpipelineSync(conn) == 1;
    bool committed = false;
    // Each statement's result ends with a null, and the pipeline with its sync. A connection that
    // breaks ends the reading with an error and no sync.
    for (size_t nulls = 0; synced && nulls <= held.size() + preparing.size() + 1 && PQstatus(conn) == CONNECTION_OK;) {
        PgResult r(PQgetResult(conn));
        if (!r) {
            ++nulls;
            continue;
        }
        const ExecStatusType status = PQresultStatus(r.get());
        if (status == PGRES_PIPELINE_SYNC)
            break;
        if (status == PGRES_FATAL_ERROR && !failure)
            failure = std::move(r);
        else if (status == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(r.get()), "COMMIT") == 0)
            committed = sent;
    }
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF && PQexitPipelineMode(conn) != 1) {
        // Results that could not be read: the connection cannot go on, as if it were lost (the pipeline
        // is left with the old connection, before the session is made again).
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQreset(conn);
        raiseConnectionLost(message);
    }
    // Prepared only when the pipeline went through whole; a name that the server does not know (a
    // DISCARD on a lent connection) is prepared again next time.
    for (const auto &[key, name] : preparing) {
        m_runOnce.remove(key);
        if (committed)
            m_prepared.insert(key, name);
    }
    if (failure && errorIs(failure.get(), "26000"))
        for (const QByteArray &name : names)
            if (!name.isEmpty())
                m_prepared.remove(m_prepared.key(name));
    if (committed) {
        m_inTransaction = false;
        m_setupInTransaction.clear();
        return;
    }
    // A held statement failed, or the pipeline could not be sent or read: nothing of the transaction
    // stays on the server.
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE)
        PgResult(PQexec(conn, "ROLLBACK"));
    m_inTransaction = false;
    forgetUndoneSetup();
    if (failure)
        raiseFromResult(failure.get());
    raiseFromResult(nullptr);
}

void Database::rollback()
{
    if (!m_conn || !m_inTransaction)
        throw EDatabaseError(QCoreApplication::translate("db::Database", "Nenhuma transação ativa"));
    m_held.clear();
    PgResult r(PQexec(m_conn, "ROLLBACK"));
    m_inTransaction = false;
    forgetUndoneSetup();
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        raiseFromResult(r.get());
}

void Database::applyUpdates(const std::vector<Query *> &queries)
{
    // One statement is written whole or not at all by itself: a transaction around it would only cost
    // round trips to the server.
    if (!m_inTransaction && queries.size() == 1) {
        Query &q = *queries.front();
        q.checkBrowseMode();
        if (q.pendingUpdates(2) <= 1) {
            q.applyUpdates();
            q.commitUpdates();
            return;
        }
    }
    Transaction transaction(*this);
    transaction.applyUpdates(queries);
    transaction.commit();
}

namespace {

// The transaction that started the open transaction of each database: nested ones hand it the caches
// they clear, to be put back if it rolls back.
std::mutex &ownersMutex()
{
    static std::mutex m;
    return m;
}

QHash<const Database *, Transaction *> &owners()
{
    static QHash<const Database *, Transaction *> o;
    return o;
}

} // namespace

// A query applied through a transaction; a query destroyed before the transaction ends is left alone.
struct Transaction::Applied : DataLink
{
    explicit Applied(Query *q) : query(q) { query->addLink(this); }
    ~Applied() override
    {
        if (query)
            query->removeLink(this);
    }
    void dataSetDestroyed() override { query = nullptr; }

    Query *query;
    std::optional<Query::CachedChanges> undo;  // cleared inside the transaction: put back on rollback
};

Transaction::Transaction(Database &db, Open open)
    : m_db(db)
{
    if (m_db.inTransaction() && open == Open::Join)
        return;
    if (!m_db.inTransaction())
        m_db.startTransaction();
    m_owner = true;
    const std::lock_guard lock(ownersMutex());
    m_outerOwner = owners().value(&m_db);
    owners().insert(&m_db, this);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (...) {
        core::reportCleanupError(std::current_exception());
    }
}

void Transaction::applyUpdates(const std::vector<Query *> &queries)
{
    for (Query *q : queries)
        q->applyUpdates();
    Transaction *owner = nullptr;
    if (!m_owner) {
        const std::lock_guard lock(ownersMutex());
        owner = owners().value(&m_db);
    }
    for (Query *q : queries) {
        if (!q->updatesPending())
            continue;
        if (m_owner) {
            remember(q, false);
            continue;
        }
        if (owner)
            owner->remember(q, true);
        q->commitUpdates();
    }
}

void Transaction::remember(Query *query, bool undo)
{
    auto found = std::find_if(m_applied.begin(), m_applied.end(), [query](const auto &a) { return a->query == query; });
    if (found == m_applied.end())
        found = m_applied.insert(m_applied.end(), std::make_unique<Applied>(query));
    // The first cache taken is the one from before the transaction.
    if (undo && !(*found)->undo)
        (*found)->undo = query->cachedChanges();
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_owner)
        m_db.commit();
    m_done = true;
    finish();
    for (const auto &a : m_applied)
        if (a->query && !a->undo)
            a->query->commitUpdates();
    m_applied.clear();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    finish();
    for (const auto &a : m_applied)
        if (a->query && a->undo)
            a->query->restoreCachedChanges(*a->undo);
    m_applied.clear();
    if (m_owner && m_db.inTransaction())
        m_db.rollback();
}

void Transaction::finish()
{
    if (!m_owner)
        return;
    const std::lock_guard lock(ownersMutex());
    if (owners().value(&m_db) != this)
        return;
    if (m_outerOwner)
        owners().insert(&m_db, m_outerOwner);
    else
        owners().remove(&m_db);
}

} // namespace db
