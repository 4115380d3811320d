#pragma once

#include "Errors.h"
#include "Params.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <libpq-fe.h>

namespace db {

class Query;

// A result of libpq, cleared when it goes.
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(PGresult *r) : m_result(r, &PQclear) {}
    PGresult *get() const { return m_result.get(); }
    explicit operator bool() const { return bool(m_result); }
    int rows() const { return m_result ? PQntuples(m_result.get()) : 0; }

private:
    std::shared_ptr<PGresult> m_result;
};

// A named database: a connection of its own (made from its parameter list) or an adopted one that
// belongs to somebody else and is never closed here. Queries find it by name, without regard to case.
class Database
{
public:
    explicit Database(const QString &databaseName = {});
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &databaseName() const { return m_name; }
    void setDatabaseName(const QString &name);

    // The registered database of that name, or nullptr. A name the calling thread has aliased
    // (ThreadAlias) gives that thread's database.
    static Database *find(const QString &name);
    // The same, raising "Banco de dados 'name' não encontrado" when there is none.
    static Database &byName(const QString &name);

    // The name of the database that a query uses when it names none, and the name the server shows for
    // the connections that databases make by themselves (none when empty). The system sets its own when
    // it is loaded, before it makes any query.
    static QString defaultName();
    static void setDefaultName(const QString &name);
    static void setApplicationName(const QString &name);

    // "NAME=VALUE" lines. "SERVER NAME" (a libpq connection string), "USER NAME" and "PASSWORD"
    // make the connection when the database connects by itself.
    QStringList params;
    QString paramValue(const QString &name) const;

    // The libpq connection string of the connection in use, as libpq holds it (server, login and
    // password included), for a second connection of the same login; conninfo() when there is none.
    // It holds a secret: keep it in memory, never log or show it.
    QString connectionString() const;
    // A database of its own connects with this string instead of its parameters' (empty: the parameters).
    void setConnectionString(const QString &connectionString) { m_connectionString = connectionString; }

    // Runs each time the database opens a connection of its own (not for an adopted handle), and after
    // a lost connection, adopted or not, was made again: the server forgot the session's settings.
    std::function<void(Database &)> afterConnect;

    void open();
    void close();  // closes the datasets first
    bool connected() const { return m_conn != nullptr; }

    void adoptHandle(PGconn *conn);  // never closed by this object
    PGconn *handle() const { return m_conn; }
    bool ownsHandle() const { return m_owns; }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Applies the cached updates of the queries in one transaction (see Transaction): commit, then the
    // caches are cleared; on failure the transaction is rolled back and the caches stay as they were.
    void applyUpdates(const std::vector<Query *> &queries);

    // Datasets open on this database.
    const QSet<Query *> &dataSets() const { return m_dataSets; }
    void closeDataSets();

    // Runs one statement with bound parameters ($1..$n already in the text). A failing statement
    // inside a transaction undoes only itself, as the server of the system does. With `Reuse::Prepare`
    // a statement run a second time on the connection is prepared there, so that the server parses and
    // plans it once rather than at every run.
    enum class Reuse { Once, Prepare };
    PgResult execute(const QByteArray &sql, const std::vector<const Param *> &params, Reuse reuse = Reuse::Once);
    // Runs a statement without parameters, raising on failure.
    PgResult executeText(const QString &sql);
    // Holds a statement for the commit of the open transaction, which sends the held statements and the
    // COMMIT to the server together, in one round trip: for a write that nothing reads back before the
    // commit and whose failure is to undo the whole transaction. They run in the order held, after
    // every statement run before the commit. When one fails, the commit rolls the transaction back and
    // raises its error; a rollback, or a connection lost, drops them unrun. Raises outside a transaction.
    void executeAtCommit(const QByteArray &sql, const std::vector<const Param *> &params);
    qsizetype heldForCommit() const { return qsizetype(m_held.size()); }

    // Set-up statements already run on the current connection (see Translation::setupKey).
    bool setupDone(const QString &key) const { return m_setupDone.contains(key); }
    // Statements prepared on the current connection (see Reuse::Prepare), at most preparedCapacity().
    qsizetype preparedCount() const { return m_prepared.size(); }
    static constexpr qsizetype preparedCapacity() { return 512; }
    void markSetupDone(const QString &key);

    // Connects when needed (a database of its own), raising when it cannot. A connection found lost
    // is made again here (see EConnectionLost).
    PGconn *ensureConnected();

    // True from the moment a statement found the server gone until the session is made again.
    bool connectionLost() const { return m_lost; }
    // Told each time a statement finds the server gone (false) and when the connection was made again
    // (true), before that statement fails: a listener drops what was not written and, once connected,
    // reloads what it shows.
    using ConnectionListener = std::function<void(bool connected)>;
    // The listener is told as long as the returned token lives.
    [[nodiscard]] std::shared_ptr<ConnectionListener> onConnectionChange(ConnectionListener listener);

private:
    friend class Query;
    void registerDataSet(Query *q) { m_dataSets.insert(q); }
    void unregisterDataSet(Query *q) { m_dataSets.remove(q); }
    [[noreturn]] void raiseFromResult(PGresult *result);
    [[noreturn]] void raiseConnectionLost(const QString &message);
    bool resetConnection();
    void forgetSession();
    void forgetUndoneSetup();
    PgResult run(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types, const char *const *values,
                 const int *lengths, const int *formats, Reuse reuse);
    QByteArray preparedName(const QByteArray &key, bool &prepareFirst);
    void commitWithHeld();
    void tellListeners(bool connected);
    QString conninfo() const;

    QString m_name;
    PGconn *m_conn = nullptr;
    bool m_owns = false;
    QString m_connectionString;
    bool m_inTransaction = false;
    int m_savepointDepth = 0;
    QSet<Query *> m_dataSets;
    QSet<QString> m_setupDone;
    // Set-up made inside the open transaction: the server forgets it when the transaction is undone.
    QSet<QString> m_setupInTransaction;
    QHash<QByteArray, QByteArray> m_prepared;  // statement and parameter types -> its name on the server
    QSet<QByteArray> m_runOnce;                // statements run once, unprepared, on this connection
    struct Held;
    std::vector<std::shared_ptr<const Held>> m_held;  // statements for the commit (see executeAtCommit)
    bool m_lost = false;
    bool m_restoring = false;  // making the session again or telling the listeners
    std::vector<std::weak_ptr<ConnectionListener>> m_listeners;
};

// While it lives, queries made on the thread that made it find `database` under `name` (any case)
// instead of the registered database of that name: a worker thread with a connection of its own runs
// the system's routines, which name "Data_Base", on that connection. Made and destroyed on the same
// thread; nested aliases of one name restore the previous one.
class ThreadAlias
{
public:
    ThreadAlias(const QString &name, Database &database);
    ~ThreadAlias();
    ThreadAlias(const ThreadAlias &) = delete;
    ThreadAlias &operator=(const ThreadAlias &) = delete;

private:
    QString m_key;
    Database *m_previous;
};

// The one way to write in a transaction. It starts one unless the database is in one already, and
// then owns it: commit() commits it, and leaving the scope without commit() (an exception) rolls it
// back. One made while a transaction is open is nested: it commits nothing and rolls nothing back,
// so an exception that leaves it undoes the writes only when it reaches the scope that started the
// transaction; a caller that catches it on the way keeps the transaction open for that scope to
// commit (the failed statement undid only itself).
// Cached updates applied through it leave the caches when the transaction is committed: an owner
// clears them after its commit; a nested one clears them at once, and the owner puts them back as
// they were if it rolls back, so that the failed save can be done again. Under a transaction
// started by hand (no owner) a nested one clears them at once, for good.
class Transaction
{
public:
    // What becomes of a transaction found open: joined as a nested one, or taken over, so that
    // commit() and rollback() end it, with whatever was written in it before. A scope that owned it
    // finds it ended and its own commit() fails.
    enum class Open { Join, TakeOver };

    explicit Transaction(Database &db, Open open = Open::Join);
    ~Transaction();  // rolls back what it started unless committed; never throws
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether this one started the transaction.
    bool owner() const { return m_owner; }
    // Writes the cached updates of the queries, in order; a failure leaves the caches as they were.
    void applyUpdates(const std::vector<Query *> &queries);
    // Commits the transaction this one started, then clears the caches applied through it.
    void commit();
    // Rolls back the transaction this one started and puts back the caches cleared inside it, for a
    // failure handler that must run after the rollback; nothing for a nested one.
    void rollback();

private:
    struct Applied;
    void remember(Query *query, bool undo);
    void finish();

    Database &m_db;
    bool m_owner = false;
    bool m_done = false;
    Transaction *m_outerOwner = nullptr;  // an owner of another transaction on the database, kept aside
    std::vector<std::unique_ptr<Applied>> m_applied;
};

} // namespace db
