#pragma once

#include "Database.h"
#include "Field.h"
#include "Params.h"

#include <QStringList>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class UpdateSql;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false;
};

// Something that shows a query (a grid, an edit box): told when the data or the state changes.
class DataLink
{
public:
    virtual ~DataLink() = default;
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}       // rows added, removed or reloaded
    // Finer notices for links that show many rows (0-based), so that they need not reload them all;
    // each is a dataSetChanged() for a link that does not take it.
    virtual void rowInserted(int row) { dataSetChanged(); }               // inserted or appended
    virtual void rowRemoved(int row) { dataSetChanged(); }                // deleted, or its insert cancelled
    virtual void rowsChanged(int first, int last) { dataSetChanged(); }  // values posted, cancelled or refreshed
    virtual void recordChanged(Field *) {}  // a value of the current record
    virtual void dataSetScrolled() {}      // another record became current
    virtual void stateChanged() {}
    // Update record: the control writes the value it holds and has not written yet into its field, or
    // raises to refuse it (the query asks before a post, so that nothing is posted after a refusal).
    virtual void updateData() {}
    // The query is being destroyed: the link drops its pointer to it (controls may outlive their query).
    virtual void dataSetDestroyed() {}
};

// A stable mark of a record, valid while the record is in the query.
using Bookmark = std::uint64_t;

// A dataset over the result of one statement: SQL as lines, named parameters, fields with old and
// new values, browse/edit/insert states and events, and cached updates applied through an UpdateSql.
class Query
{
public:
    explicit Query(const QString &databaseName = Database::defaultName());
    virtual ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    QString databaseName;
    Database &database() const;

    // The statement, line by line; the parameter list follows every change of the text.
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text) { setSql(QStringList{text}); }
    void addSql(const QString &line);
    void clearSql() { setSql(QStringList{}); }
    QString sqlText() const { return m_sql.join(u'\n'); }

    Params &params() { return m_params; }
    Param &paramByName(const QString &name) { return m_params.paramByName(name); }

    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    void refresh();  // reopens and goes back to the same row number
    void execSql();
    // Binds the parameters now and runs the statement at the commit of the open transaction, together
    // with the COMMIT (see Database::executeAtCommit).
    void execSqlAtCommit();
    int rowsAffected() const { return m_rowsAffected; }

    DataSetState state() const { return m_state; }

    // Fields of the open result, in column order.
    const std::vector<Field *> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name) const;  // raises "Campo 'name' não encontrado"
    Field &field(int i) const { return *m_fields[size_t(i)]; }
    // A field defined before opening keeps its settings (label, format, visibility) when it opens.
    Field &defineField(const QString &name);

    // Navigation over the visible records (cached deletions are skipped).
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_cursor + 1; }  // 1-based, 0 when empty
    void setRecNo(int recNo);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);

    bool locate(const QString &keyFields, const std::vector<core::Variant> &values, LocateOptions options = {});
    bool locate(const QString &keyField, const core::Variant &value, LocateOptions options = {})
    {
        return locate(keyField, std::vector<core::Variant>{value}, options);
    }

    // Puts the rows of `changes` (an open query of the same columns) in place of this query's rows with
    // the same `keyField`, as a reopen would show them, without a reopen. Only when that is certain:
    // every row is here unchanged in the cache and keeps its place under `orderFields` (the first of
    // them unchanged and unlike its neighbours', or none changed). Otherwise nothing changes and false
    // is returned, and the caller reopens.
    bool refreshRows(const Query &changes, const QString &keyField, const QStringList &orderFields);

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);  // raises "Registro não encontrado" when it is gone

    void disableControls() { ++m_disableCount; }
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    void edit();
    void insert();
    void append();
    void post();  // the controls write their pending values first (updateRecord)
    void cancel();
    void deleteRecord();
    void checkBrowseMode();  // posts a pending edit
    // Has each control write the value it holds and has not written yet (see DataLink::updateData);
    // controls that are disabled are not asked.
    void updateRecord();

    bool cachedUpdates = false;
    UpdateSql *updateObject = nullptr;
    bool updatesPending() const;
    // The cached changes (a statement each at most), counted up to `atMost`.
    int pendingUpdates(int atMost = std::numeric_limits<int>::max()) const;
    UpdateStatus updateStatus() const;
    // Runs the cached changes on the server, in order; the cache stays until commitUpdates().
    void applyUpdates();
    void commitUpdates();  // the applied changes become the rows' original values
    void cancelUpdates();  // the cached changes are undone
    // The cache as it is now, and putting it back (rows found by their bookmarks; nothing when the
    // query was reloaded since): for a transaction that cleared it and was then rolled back.
    struct CachedChanges;
    CachedChanges cachedChanges() const;
    void restoreCachedChanges(const CachedChanges &changes);

    // Events, named as in the system (handlers receive the query).
    std::function<void(Query &)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(Query &)> beforeInsert, afterInsert, beforeEdit, afterEdit;
    std::function<void(Query &)> beforePost, afterPost, beforeCancel, afterCancel;
    std::function<void(Query &)> beforeDelete, afterDelete, beforeScroll, afterScroll;
    std::function<void(Query &)> onNewRecord;

    void addLink(DataLink *link);
    void removeLink(DataLink *link);

    // The value of a field in a visible row (0-based), without moving to it: the edited value for the
    // record being edited. For controls that show many rows at once.
    core::Variant valueAt(int row, int fieldIndex) const;

    // Used by Field: the value of the current record (or the edit buffer), and writing it.
    core::Variant currentValue(int index) const;
    core::Variant originalValue(int index) const;
    void writeValue(Field &field, const core::Variant &value);
    void writeServerValue(Field &field, const core::Variant &value);

private:
    friend class UpdateSql;
    struct Row
    {
        Bookmark id;
        UpdateStatus status = UpdateStatus::Unmodified;
        std::vector<core::Variant> values;
        std::vector<core::Variant> original;  // filled on the first change of a fetched row
    };

    PgResult run(bool expectRows);
    void loadResult(const PgResult &result);
    void setState(DataSetState state);
    void moveTo(int index, bool fireScroll = true);
    void notify(const std::function<void(DataLink *)> &call);
    void checkActive() const;
    void clearRows();
    void applyRow(Row &row, UpdateKind kind);
    void removeRowAt(int rowIndex);
    void insertRow(int at);
    void endEditing(bool removed);  // the record edited is done with (removed: a cancelled insert): back to browsing

    QStringList m_sql;
    Params m_params;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<Field *> m_fields;
    std::map<QString, std::unique_ptr<Field>> m_fieldStore;  // by upper-case name
    std::vector<Row> m_rows;     // the visible rows, in order
    std::vector<Row> m_deleted;  // cached deletions of fetched rows, in order of deletion
    std::vector<core::Variant> m_buffer;  // the record being edited or inserted
    int m_cursor = -1;           // index in m_rows
    int m_editRow = -1;          // the row being edited or inserted
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    Bookmark m_nextId = 1;
    std::uint64_t m_loads = 0;   // rows read or dropped: bookmarks taken before are gone
    Database *m_openDatabase = nullptr;
    std::vector<DataLink *> m_links;
};

struct Query::CachedChanges
{
    struct Changed
    {
        Bookmark id;
        UpdateStatus status;
        std::vector<core::Variant> original;
    };
    std::uint64_t loads = 0;
    std::vector<Changed> rows;
    std::vector<Row> deleted;
};

// The statements that write a query's cached changes: ":FIELD" is the new value and ":OLD_FIELD"
// the value the server holds. A modification sets only the columns whose fields the row changed
// (the assignments of the SET list that bind them, and those that bind no field), and nothing is
// run for a row whose changes are all outside the list.
class UpdateSql
{
public:
    QStringList modifySql;
    QStringList insertSql;
    QStringList deleteSql;

    // Runs the statement of that kind for the current record of the query.
    void apply(Query &query, UpdateKind kind);

    // The modify text with its SET list reduced to what changed from `original` to `values`; empty
    // when nothing in the list changed.
    static QString changedColumnsOnly(const Query &query, const QString &text, const std::vector<core::Variant> &values,
                                      const std::vector<core::Variant> &original);

private:
    friend class Query;
    void applyValues(Query &query, UpdateKind kind, const std::vector<core::Variant> &values,
                     const std::vector<core::Variant> &original);
};

// Runs a statement with parameters on a database (a SQL text of several lines joined by line breaks),
// binding them, translating the Oracle forms, and running the set-up they need.
PgResult executeStatement(Database &db, const QString &sqlText, Params &params, bool expectRows);
// The same, held for the commit of the open transaction (see Database::executeAtCommit).
void executeStatementAtCommit(Database &db, const QString &sqlText, Params &params);

} // namespace db
