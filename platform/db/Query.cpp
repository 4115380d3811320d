/*
 * Runs a statement against a named database and holds its result in memory as an editable,
 * scrollable set of rows. Opening turns the server's text values into variants; edits go into a
 * buffer separate from the row and reach it on post. With cached updates, posted rows keep a
 * status and their original values until applyUpdates sends them; otherwise post and deleteRecord
 * send each change at once. Either way UpdateSql binds the values to its statements by field name.
 * Cursor, state and rows are changed before linked controls are notified, so that a link reading
 * back sees the new situation.
 */
#include "Query.h"

#include "ServerTypes.h"
#include "SqlScanner.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace db {

namespace {

// Reads a fixed run of decimal digits without testing them, so the caller must know that the
// positions hold digits: "08" gives 0 * 10 + 0, then 0 * 10 + 8 = 8.
int digits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+TZ]" as the server writes it with DateStyle ISO.
core::TDateTime parseTimestamp(const char *text, int length)
{
    // Day zero of TDateTime is 30 December 1899, so a date becomes its distance in Julian days
    // from there: 1900-01-01 gives 2.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    if (length < 10)
        return core::TDateTime();
    const QDate date(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    double days = double(date.toJulianDay() - epoch);
    // A bare date has 10 characters and keeps a whole number of days; 19 are needed before the
    // time positions exist to be read.
    if (length >= 19) {
        double seconds = digits(text + 11, 2) * 3600.0 + digits(text + 14, 2) * 60.0 + digits(text + 17, 2);
        if (length > 20 && text[19] == '.') {
            int i = 20;
            // Each decimal digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 *
            // 0.01. The loop ends at the first character that is not a digit, so an offset such as
            // "+00" is left out of the value.
            double scale = 0.1;
            while (i < length && text[i] >= '0' && text[i] <= '9') {
                seconds += (text[i] - '0') * scale;
                scale /= 10;
                ++i;
            }
        }
        const double fraction = seconds / 86400.0;
        // In a TDateTime the fraction counts away from zero even before the epoch. 1899-12-29
        // 06:00 is day -1 with a fraction of 0.25, held as -1.25; adding instead would give -0.75,
        // which means 18:00 on day 0.
        days = days >= 0 ? days + fraction : days - fraction;
    }
    return core::TDateTime(days);
}

QString blobText(const char *text, int length)
{
    // bytea arrives as "\x" and two hexadecimal digits a byte; held as Latin-1, one character a byte.
    if (length >= 2 && text[0] == '\\' && text[1] == 'x')
        return QString::fromLatin1(QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2)));
    // Text without the "\x" mark is kept byte for byte, again one character a byte.
    return QString::fromLatin1(text, length);
}

// Converts one non-null cell from the text format of the server; loadResult deals with Null before
// calling. The field type picks the conversion, and a number that cannot be parsed as an integer
// stays 0.
core::Variant cellValue(FieldType type, Oid oid, const char *text, int length)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: {
        int v = 0;
        std::from_chars(text, text + length, v);
        return core::Variant(v);
    }
    case FieldType::LargeInt: {
        std::int64_t v = 0;
        std::from_chars(text, text + length, v);
        return core::Variant(v);
    }
    case FieldType::Float: {
        double v = 0;
        if (std::from_chars(text, text + length, v).ec != std::errc())
            v = std::strtod(text, nullptr);  // NaN and Infinity
        return core::Variant(v);
    }
    case FieldType::Boolean:
        // The server writes booleans as "t" and "f", so the first character decides.
        return core::Variant(text[0] == 't');
    case FieldType::DateTime:
        Q_UNUSED(oid);
        return core::Variant(parseTimestamp(text, length));
    case FieldType::Blob:
        return core::Variant::ofType(core::VarType::UString, blobText(text, length));
    default:
        return core::Variant(QString::fromUtf8(text, length));
    }
}

// An UPDATE cut around its SET list: the text up to SET, the assignments, and the text from WHERE on.
struct SetList
{
    QString head;
    QStringList assignments;
    QString tail;
};

// Empty assignments when the text is not an UPDATE with a SET list at the top level.
SetList splitSetList(const QString &sql)
{
    // "UPDATE T SET A = :A, B = F(:B, 0) WHERE ID = :OLD_ID" gives the head "UPDATE T SET", the
    // pieces " A = :A" and " B = F(:B, 0)", and the tail from WHERE on. The comma inside F( ) lies
    // at depth 1 and does not cut.
    SetList out;
    int depth = 0;
    qsizetype setEnd = -1;  // just after SET
    qsizetype piece = -1;   // start of the current assignment
    QStringList pieces;
    bool update = false;
    for (const SqlSpan &span : SqlSpans(sql)) {
        const qsizetype i = span.from;
        const QChar c = sql[i];
        // Skipped before its first character is examined, so that such a span can never change the
        // depth.
        if (span.kind == SqlSpan::OuterJoin) {
            continue;
        } else if (span.kind == SqlSpan::Punctuation && (c == u'(' || c == u')')) {
            depth += c == u'(' ? 1 : -1;
        } else if (span.kind == SqlSpan::Punctuation && c == u',' && depth == 0 && setEnd >= 0) {
            pieces << sql.mid(piece, i - piece);
            // The next assignment begins after the comma; its leading blank is trimmed when the
            // statement is put together again.
            piece = i + 1;
        } else if (span.kind == SqlSpan::Word && c.isLetter() && (i == 0 || (!isNameChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            const qsizetype j = span.to;
            const QStringView word = QStringView(sql).mid(i, j - i);
            // The first word at the top level decides: anything but UPDATE returns the empty list,
            // and the caller then sends its text whole.
            if (!update && depth == 0) {
                if (word.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) != 0)
                    return out;
                update = true;
            } else if (depth == 0 && setEnd < 0 && word.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0) {
                // Only the first SET at the top level opens the list; one inside a subquery has a
                // greater depth and is passed over.
                setEnd = piece = j;
            } else if (depth == 0 && setEnd >= 0
                       && (word.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0
                           || word.compare(QLatin1String("RETURNING"), Qt::CaseInsensitive) == 0)) {
                pieces << sql.mid(piece, i - piece);
                out.head = sql.left(setEnd);
                out.assignments = pieces;
                out.tail = sql.mid(i);
                return out;
            }
        }
    }
    // Without WHERE or RETURNING the last assignment runs to the end of the text and the tail
    // stays empty.
    if (setEnd >= 0) {
        pieces << sql.mid(piece);
        out.head = sql.left(setEnd);
        out.assignments = pieces;
    }
    return out;
}

// Whether a value was changed, an empty string being Null as it is when bound.
bool changedValue(const core::Variant &now, const core::Variant &before)
{
    // Null and "" count as the same value: going from Null to "" is no change, going from Null to
    // 5 is one. Comparing them directly would write columns that the user did not alter.
    const bool nowNull = now.isNullOrEmpty() || (now.isString() && now.stringValue().isEmpty());
    const bool beforeNull = before.isNullOrEmpty() || (before.isString() && before.stringValue().isEmpty());
    if (nowNull || beforeNull)
        return nowNull != beforeNull;
    return !(now == before);
}

// Unquoted names come back in lower case from this server and in upper case from the system's;
// a name with capitals was quoted and keeps its case.
QString fieldNameOf(const char *name)
{
    // "id_cliente" becomes "ID_CLIENTE", while "Total" differs from its lower-case form and is
    // returned untouched.
    QString s = QString::fromUtf8(name);
    if (s == s.toLower())
        return s.toUpper();
    return s;
}

} // namespace

Query::Query(const QString &databaseName_)
    : databaseName(databaseName_)
{}

Query::~Query()
{
    // close() runs handlers and notifies links, which may throw; an exception leaving a destructor
    // would end the program, so it is logged here instead.
    try {
        close();
    } catch (...) {
        core::logIgnoredError("Closing a query that goes away");
    }
    // Told even while the controls are disabled: a link left pointing here would reach freed memory.
    const std::vector<DataLink *> links = std::exchange(m_links, {});
    // The list was taken out of the member first, so a link that calls removeLink from this
    // notification edits an empty m_links and not the vector being walked.
    for (DataLink *l : links)
        l->dataSetDestroyed();
}

Database &Query::database() const
{
    return Database::byName(databaseName);
}

void Query::setSql(const QStringList &lines)
{
    // The rows belong to the old text, so the query is closed before the text changes. Values of
    // parameters whose names remain in the new text are kept by assignNames.
    close();
    m_sql = lines;
    m_params.assignNames(parameterNames(sqlText()));
}

void Query::addSql(const QString &line)
{
    QStringList lines = m_sql;
    lines << line;
    // Going through setSql closes the query and rebuilds the parameters after each added line, so
    // values may be assigned as soon as their names appear.
    setSql(lines);
}

PgResult Query::run(bool expectRows)
{
    Database &db = database();
    PgResult result = executeStatement(db, sqlText(), m_params, expectRows);
    const char *affected = PQcmdTuples(result.get());
    // libpq gives an empty string for commands that have no row count, which is recorded as 0.
    m_rowsAffected = affected && *affected ? std::atoi(affected) : 0;
    return result;
}

void Query::open()
{
    if (active())
        return;
    // Runs before the statement is sent, so the handler can still assign parameters. An exception
    // here, or from the server, leaves the query inactive.
    if (beforeOpen)
        beforeOpen(*this);
    PgResult result = run(true);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "A instrução não devolveu um conjunto de registros"));
    loadResult(result);
    // Remembered as a pointer so that close() unregisters from the same database, even if
    // databaseName is changed while the query is open.
    m_openDatabase = &database();
    m_openDatabase->registerDataSet(this);
    m_state = DataSetState::Browse;
    // On an empty result the cursor is -1 and both ends are true; otherwise the first row is
    // current and only the beginning is flagged. Links and handlers are called after this, when
    // the position is already valid.
    m_cursor = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    notify([](DataLink *l) { l->activeChanged(); });
    if (afterOpen)
        afterOpen(*this);
    if (!m_rows.empty() && afterScroll)
        afterScroll(*this);
}

// Replaces the fields and rows by those of a result. Field objects live in m_fieldStore under
// their upper-case name and are reused at each load, so pointers to them and their handlers
// survive closing and opening again.
void Query::loadResult(const PgResult &result)
{
    PGresult *r = result.get();
    const int columns = PQnfields(r);
    const int rows = PQntuples(r);

    // Fields of an earlier load that this result lacks keep the index -1, which readers answer
    // with Null and writeValue refuses.
    for (auto &[name, field] : m_fieldStore)
        field->m_index = -1;
    m_fields.clear();
    m_fields.reserve(size_t(columns));
    QHash<QString, int> seen;
    std::vector<FieldType> types(static_cast<size_t>(columns));
    std::vector<Oid> oids(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        QString name = fieldNameOf(PQfname(r, c));
        // A name that repeats becomes NAME_1, NAME_2, ... in order.
        const QString key = name.toUpper();
        // Three columns called ID become ID, ID_1 and ID_2; the count is kept under the upper-case
        // name, so names differing only in case also repeat.
        const int repeats = seen.value(key, 0);
        seen.insert(key, repeats + 1);
        if (repeats > 0)
            name += u'_' + QString::number(repeats);
        oids[size_t(c)] = PQftype(r, c);
        types[size_t(c)] = fieldTypeOf(oids[size_t(c)]);
        const int modifier = PQfmod(r, c);
        // The type modifier of a sized character column is its length plus 4, so varchar(30)
        // reports 34 and gives 30. An unsized column reports -1 and gets size 0.
        const int size = types[size_t(c)] == FieldType::String && modifier > 4 ? modifier - 4 : 0;
        auto &slot = m_fieldStore[name.toUpper()];
        if (!slot)
            slot = std::make_unique<Field>(this, name, types[size_t(c)], size);
        slot->m_name = name;
        // The name exactly as the server sent it is kept beside the adapted one, before
        // upper-casing or numbering.
        slot->m_serverName = QString::fromUtf8(PQfname(r, c));
        slot->m_type = types[size_t(c)];
        slot->m_size = size;
        slot->m_index = c;
        m_fields.push_back(slot.get());
    }

    m_rows.clear();
    m_deleted.clear();
    // Counts the times the rows were replaced or cleared. restoreCachedChanges compares it to
    // refuse a snapshot taken from other rows.
    ++m_loads;
    m_rows.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        Row &target = m_rows.emplace_back();
        // Marks go on counting across loads and are not reset, so a bookmark from an earlier
        // result cannot match a row of a later one.
        target.id = m_nextId++;
        target.values.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c))
                target.values.push_back(core::Variant::null());
            else
                target.values.push_back(
                    cellValue(types[size_t(c)], oids[size_t(c)], PQgetvalue(r, row, c), PQgetlength(r, row, c)));
        }
    }
}

// Drops the rows together with an edit that was not posted and changes still in the cache; nothing
// is written. Calling it on a closed query does nothing, so setSql and execSql may call it without
// asking.
void Query::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    clearRows();
    m_state = DataSetState::Inactive;
    if (m_openDatabase)
        m_openDatabase->unregisterDataSet(this);
    m_openDatabase = nullptr;
    notify([](DataLink *l) { l->activeChanged(); });
    if (afterClose)
        afterClose(*this);
}

void Query::clearRows()
{
    m_rows.clear();
    m_deleted.clear();
    ++m_loads;
    m_buffer.clear();
    m_cursor = -1;
    m_editRow = -1;
    m_eof = m_bof = true;
    for (Field *f : m_fields)
        f->m_modified = false;
}

void Query::refresh()
{
    // The position is restored by number, not by key: row 8 of a result that now has 5 rows
    // becomes row 5. Row 1 needs no move, since open() already stands there.
    const int position = recNo();
    close();
    open();
    if (position > 1 && !isEmpty())
        setRecNo(std::min(position, recordCount()));
}

void Query::execSql()
{
    close();
    run(false);
}

void Query::execSqlAtCommit()
{
    close();
    executeStatementAtCommit(database(), sqlText(), m_params);
    // No result comes back here, so the count is cleared instead of keeping that of an earlier
    // statement.
    m_rowsAffected = 0;
}

void Query::checkActive() const
{
    if (!active())
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não é possível executar esta operação em um conjunto de dados fechado"));
}

Field *Query::findField(const QString &name) const
{
    // Searches the fields of the last load only; one made by defineField is not found until a
    // result brings a column of that name.
    for (Field *f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field &Query::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw EDatabaseError(QCoreApplication::translate("db::Query", "Campo '%1' não encontrado").arg(name));
}

Field &Query::defineField(const QString &name)
{
    // Lets handlers be attached to a field before the query is opened. The object has no known
    // type yet; loadResult finds it under the same upper-case key and fills in type, size and
    // index.
    auto &slot = m_fieldStore[name.toUpper()];
    if (!slot)
        slot = std::make_unique<Field>(this, name, FieldType::Unknown, 0);
    return *slot;
}

int Query::recordCount() const
{
    return active() ? int(m_rows.size()) : 0;
}

void Query::setRecNo(int recNo)
{
    checkActive();
    // A number outside 1 to recordCount() is ignored without an error, and so is the current one,
    // which would otherwise fire the scroll events for nothing.
    if (recNo < 1 || recNo > recordCount() || recNo == this->recNo())
        return;
    moveBy(recNo - this->recNo());
}

void Query::moveTo(int index, bool fireScroll)
{
    // Posts a pending edit before moving. If that post fails, its exception leaves the cursor on
    // the record being edited.
    checkBrowseMode();
    if (fireScroll && beforeScroll)
        beforeScroll(*this);
    // The index is clamped to the rows there are, with -1 as the only cursor of an empty set.
    m_cursor = m_rows.empty() ? -1 : std::clamp(index, 0, int(m_rows.size()) - 1);
    m_bof = m_cursor <= 0;
    m_eof = m_rows.empty();
    notify([](DataLink *l) { l->dataSetScrolled(); });
    if (fireScroll && afterScroll)
        afterScroll(*this);
}

void Query::first()
{
    checkActive();
    moveTo(0);
    // Needed again because a scroll handler run by moveTo may have moved the cursor or cleared the
    // flag.
    m_bof = true;
}

void Query::last()
{
    checkActive();
    moveTo(int(m_rows.size()) - 1);
    // moveTo leaves the end flag false on a non-empty set. Setting it here makes a following
    // next() return at once instead of scrolling in place.
    m_eof = true;
}

// Moves relative to the cursor and returns the distance really travelled: from index 1 of 5 rows,
// moveBy(10) aims at 11, stops at 4 and returns 3.
int Query::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    // The end flag rises only on an attempt to pass the last row, not on reaching it. With 3 rows,
    // next() from index 2 aims at 3, returns to 2 and sets m_eof, so a loop until the end visits
    // the last row too.
    m_bof = m_eof = false;
    if (beforeScroll)
        beforeScroll(*this);
    const int from = m_cursor;
    int target = m_cursor + distance;
    if (target >= int(m_rows.size())) {
        target = int(m_rows.size()) - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = 0;
        m_bof = true;
    }
    m_cursor = m_rows.empty() ? -1 : target;
    if (m_rows.empty())
        m_bof = m_eof = true;
    notify([](DataLink *l) { l->dataSetScrolled(); });
    if (afterScroll)
        afterScroll(*this);
    return m_cursor - from;
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

// Moves to the first row whose fields equal the given values, the names being separated by ";".
// When none matches, it returns false and the cursor stays, though a pending edit has been posted
// by then.
bool Query::locate(const QString &keyFields, const std::vector<core::Variant> &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    if (names.size() != int(values.size()))
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Número de valores diferente do número de campos em Locate"));
    // Each wanted value is prepared once, so that a row costs a few comparisons of plain values.
    struct Key
    {
        size_t index;
        bool text;
        core::Variant value;
        QString string;
    };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        Field &f = fieldByName(names[i].trimmed());
        const core::Variant &v = values[size_t(i)];
        // Values for non-text fields are coerced to the field's type, so that the loop over the
        // rows can mostly compare like with like. For text fields the string is made once here.
        Key &k = keys.emplace_back(Key{size_t(f.index()), f.dataType() == FieldType::String,
                                       f.dataType() == FieldType::String || v.isNullOrEmpty() ? v : f.coerce(v), QString()});
        if (k.text)
            k.string = k.value.toString();
    }
    const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto isText = [](const core::Variant &v) { return v.type() == core::VarType::UString || v.type() == core::VarType::String; };
    auto isWhole = [](const core::Variant &v) { return v.type() == core::VarType::Integer || v.type() == core::VarType::Int64; };
    auto matches = [&](const Row &row) {
        for (const Key &k : keys) {
            const core::Variant &have = row.values[k.index];
            const core::Variant &want = k.value;
            // Null finds only Null; a partial key gives it no exception.
            if (want.isNullOrEmpty() || have.isNullOrEmpty()) {
                if (want.isNullOrEmpty() != have.isNullOrEmpty())
                    return false;
                continue;
            }
            if (k.text) {
                const QString h = isText(have) ? have.stringValue() : have.toString();
                // The partial and case options act on text fields only: with partialKey, "SIL"
                // matches "SILVA". Other types are always compared for equality.
                if (options.partialKey ? !h.startsWith(k.string, cs) : h.compare(k.string, cs) != 0)
                    return false;
            } else if (have.type() == core::VarType::Double && want.type() == core::VarType::Double) {
                if (have.doubleValue() != want.doubleValue())
                    return false;
            } else if (isWhole(have) && isWhole(want)) {
                if (have.intValue() != want.intValue())
                    return false;
            } else if (!(have == want)) {
                return false;
            }
        }
        return true;
    };
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (matches(m_rows[i])) {
            moveTo(int(i));
            return true;
        }
    }
    return false;
}

// Overwrites the rows found in `changes`, matched by key, without reopening. It returns false
// before touching any row if a column is missing, a key is unknown or repeated, a row has local
// changes, or a row might have to move. Rows of ours absent from `changes` are left as they are.
bool Query::refreshRows(const Query &changes, const QString &keyField, const QStringList &orderFields)
{
    checkActive();
    if (m_state != DataSetState::Browse || !changes.active())
        return false;
    std::vector<int> source;  // the column of `changes` for each of ours
    source.reserve(m_fields.size());
    for (Field *f : m_fields) {
        const Field *from = changes.findField(f->fieldName());
        if (!from)
            return false;
        source.push_back(from->index());
    }
    const size_t key = size_t(fieldByName(keyField).index());
    std::vector<size_t> order;
    for (const QString &name : orderFields)
        order.push_back(size_t(fieldByName(name).index()));

    std::map<size_t, std::vector<core::Variant>> refreshed;  // by row index
    for (const Row &change : changes.m_rows) {
        std::vector<core::Variant> values;
        values.reserve(source.size());
        for (int c : source)
            values.push_back(change.values[size_t(c)]);
        const auto row = std::find_if(m_rows.begin(), m_rows.end(),
                                      [&](const Row &r) { return r.values[key] == values[key]; });
        // The new values are only collected here. Refusing at any row therefore leaves the whole
        // set as it was, with no half-done refresh.
        if (row == m_rows.end() || row->status != UpdateStatus::Unmodified || !row->original.empty()
            || !refreshed.emplace(size_t(row - m_rows.begin()), std::move(values)).second)
            return false;
    }
    // Gives a row's values as they will be after the refresh, so that neighbours which change in
    // the same call are compared in their new form.
    auto valuesAt = [&](size_t i) -> const std::vector<core::Variant> & {
        const auto it = refreshed.find(i);
        return it != refreshed.end() ? it->second : m_rows[i].values;
    };
    // Named apart from the pair: a lambda cannot capture a structured binding before clang 16.
    for (const auto &entry : refreshed) {
        const size_t i = entry.first;
        const std::vector<core::Variant> &values = entry.second;
        const std::vector<core::Variant> &before = m_rows[i].values;
        // With no order fields this holds for every row, which is also why order.front() below is
        // never reached on an empty list.
        if (std::all_of(order.begin(), order.end(), [&](size_t c) { return before[c] == values[c]; }))
            continue;
        // Ordered by its first key alone, which must not have changed, the row keeps its place.
        const size_t first = order.front();
        // Ordered by day and name, a row of day 10 between days 9 and 11 may change its name and
        // stay put. If a neighbour also has day 10, the name decides between them and the refresh
        // is refused.
        if (!(before[first] == values[first]) || (i > 0 && valuesAt(i - 1)[first] == values[first])
            || (i + 1 < m_rows.size() && valuesAt(i + 1)[first] == values[first]))
            return false;
    }
    for (auto &[i, values] : refreshed)
        m_rows[i].values = std::move(values);
    // One notification covers the span from the first to the last refreshed row, including
    // untouched rows between them.
    if (!refreshed.empty())
        notify([first = int(refreshed.begin()->first), last = int(refreshed.rbegin()->first)](DataLink *l) {
            l->rowsChanged(first, last);
        });
    return true;
}

Bookmark Query::bookmark() const
{
    // 0 stands for having no current row.
    return m_cursor >= 0 && m_cursor < int(m_rows.size()) ? m_rows[size_t(m_cursor)].id : 0;
}

bool Query::bookmarkValid(Bookmark b) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [b](const Row &r) { return r.id == b; });
}

void Query::gotoBookmark(Bookmark b)
{
    checkActive();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == b) {
            moveTo(int(i));
            return;
        }
    throw EDatabaseError(QCoreApplication::translate("db::Query", "Registro não encontrado"));
}

void Query::enableControls()
{
    // Calls nest: only the enable that brings the count to zero notifies, with one general change
    // in place of the events held back meanwhile. An enable without a matching disable is ignored.
    if (m_disableCount > 0 && --m_disableCount == 0 && active())
        notify([](DataLink *l) { l->dataSetChanged(); });
}

void Query::addLink(DataLink *link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void Query::removeLink(DataLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void Query::notify(const std::function<void(DataLink *)> &call)
{
    if (m_disableCount > 0)
        return;
    // Walks a copy, since a link may add or remove links during the call and that would invalidate
    // the iterators of m_links.
    const auto links = m_links;
    for (DataLink *l : links)
        call(l);
}

// Reports a change of state alone. insertRow and endEditing set m_state themselves, because they
// send the state together with a row event in one pass.
void Query::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify([](DataLink *l) { l->stateChanged(); });
}

core::Variant Query::currentValue(int index) const
{
    if (index < 0 || m_cursor < 0)
        return core::Variant::null();
    // While a record is being edited its new values exist only in the buffer; the row keeps the
    // old ones until post, which lets cancel simply drop the buffer.
    if ((m_state == DataSetState::Edit || m_state == DataSetState::Insert) && m_editRow == m_cursor)
        return m_buffer[size_t(index)];
    return m_rows[size_t(m_cursor)].values[size_t(index)];
}

core::Variant Query::valueAt(int row, int fieldIndex) const
{
    // Any row or column may be asked for, and one that does not exist reads as Null.
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return core::Variant::null();
    if ((m_state == DataSetState::Edit || m_state == DataSetState::Insert) && m_editRow == row)
        return m_buffer[size_t(fieldIndex)];
    return m_rows[size_t(row)].values[size_t(fieldIndex)];
}

core::Variant Query::originalValue(int index) const
{
    if (index < 0 || m_cursor < 0)
        return core::Variant::null();
    const Row &row = m_rows[size_t(m_cursor)];
    // An inserted row has no values on the server. For other rows an empty `original` means that
    // nothing was posted to the cache, so the row's own values are still those that were read.
    if (row.status == UpdateStatus::Inserted)
        return core::Variant::null();
    return row.original.empty() ? row.values[size_t(index)] : row.original[size_t(index)];
}

void Query::writeValue(Field &field, const core::Variant &value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "O conjunto de dados não está em modo de edição ou inclusão"));
    if (field.index() < 0)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Campo '%1' não encontrado").arg(field.fieldName()));
    // Runs before the buffer changes, so an exception from the handler refuses the value and
    // leaves the old one.
    if (field.onValidate)
        field.onValidate(field);
    m_buffer[size_t(field.index())] = value;
    if (field.isBlob())
        field.m_modified = true;
    if (field.onChange)
        field.onChange(field);
    notify([&field](DataLink *l) { l->recordChanged(&field); });
}

// Stores a value that the server already has, both as the row's starting point and in the buffer.
// The two then agree, so changedColumnsOnly leaves the column out of the UPDATE. Insert mode is
// refused, as a new row has no starting point.
void Query::writeServerValue(Field &field, const core::Variant &value)
{
    if (m_state != DataSetState::Edit)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "O conjunto de dados não está em modo de edição ou inclusão"));
    if (field.index() < 0)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Campo '%1' não encontrado").arg(field.fieldName()));
    // A row not changed yet keeps the server's values as its values; a changed one in its original.
    Row &row = m_rows[size_t(m_editRow)];
    (row.original.empty() ? row.values : row.original)[size_t(field.index())] = value;
    writeValue(field, value);
}

void Query::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // Editing an empty set starts a new record, as there is no row to copy into the buffer.
    if (m_rows.empty()) {
        insert();
        return;
    }
    // A set can be changed only if the changes have somewhere to go: the cache or an update
    // object. post() relies on this when it uses updateObject without testing it.
    if (!cachedUpdates && !updateObject)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não é possível alterar um conjunto de dados somente leitura"));
    if (beforeEdit)
        beforeEdit(*this);
    m_buffer = m_rows[size_t(m_cursor)].values;
    m_editRow = m_cursor;
    setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Query::insert()
{
    checkActive();
    checkBrowseMode();
    // The new record takes the place of the current one, which moves down by one; in an empty set
    // it goes to index 0.
    insertRow(m_cursor < 0 ? 0 : m_cursor);
}

void Query::append()
{
    checkActive();
    checkBrowseMode();
    // The new record goes after the last one.
    insertRow(int(m_rows.size()));
}

void Query::insertRow(int at)
{
    if (!cachedUpdates && !updateObject)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não é possível alterar um conjunto de dados somente leitura"));
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    Row row;
    row.id = m_nextId++;
    row.status = UpdateStatus::Inserted;
    row.values.assign(m_fields.size(), core::Variant::null());
    // The row enters the list at once, still empty, so that links can show it; cancel() has to
    // take it out again.
    m_rows.insert(m_rows.begin() + at, std::move(row));
    m_cursor = m_editRow = at;
    m_buffer.assign(m_fields.size(), core::Variant::null());
    m_bof = m_eof = false;
    // Set before onNewRecord, because writeValue accepts the handler's default values only in an
    // editing state.
    m_state = DataSetState::Insert;
    if (onNewRecord)
        onNewRecord(*this);
    notify([at](DataLink *l) {
        l->stateChanged();
        l->rowInserted(at);
    });
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

// Ends an edit by posting it, never by discarding it. Callers about to move or insert depend on
// the exception of a failed post to stop them.
void Query::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void Query::updateRecord()
{
    notify([](DataLink *l) { l->updateData(); });
}

void Query::post()
{
    // Links are called first, so what they write into the fields is in the buffer before
    // beforePost sees the record.
    updateRecord();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    Row &row = m_rows[size_t(m_editRow)];
    const bool inserting = m_state == DataSetState::Insert;
    if (!cachedUpdates) {
        // Written to the server at once; a failure leaves the record being edited as it is.
        const std::vector<core::Variant> original = row.values;
        updateObject->applyValues(*this, inserting ? UpdateKind::Insert : UpdateKind::Modify, m_buffer, original);
        row.values = m_buffer;
        row.status = UpdateStatus::Unmodified;
        row.original.clear();
    } else {
        // The original is saved only at the first posted change. A value going from 10 to 20 and
        // then to 30 keeps 10 as its original, which is what the server still holds. An inserted
        // row stays Inserted however often it is edited.
        if (!inserting && row.status == UpdateStatus::Unmodified) {
            row.original = row.values;
            row.status = UpdateStatus::Modified;
        }
        row.values = m_buffer;
    }
    endEditing(false);
    if (afterPost)
        afterPost(*this);
}

// Common end of post and cancel. The row number is copied first because m_editRow is reset before
// the links are told, by which time values are read from the row again and not from the buffer.
void Query::endEditing(bool removed)
{
    const int row = m_editRow;
    m_buffer.clear();
    m_editRow = -1;
    for (Field *f : m_fields)
        f->m_modified = false;
    m_state = DataSetState::Browse;
    notify([row, removed](DataLink *l) {
        l->stateChanged();
        if (removed)
            l->rowRemoved(row);
        else
            l->rowsChanged(row, row);
    });
}

void Query::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    const bool inserted = m_state == DataSetState::Insert;
    if (inserted) {
        m_rows.erase(m_rows.begin() + m_editRow);
        // The row that followed the cancelled one becomes current, or else the last: a record
        // appended to 3 rows sits at index 3, and cancelling it leads to min(3, 2) = 2.
        m_cursor = m_rows.empty() ? -1 : std::min(m_editRow, int(m_rows.size()) - 1);
        m_bof = m_cursor <= 0;
        m_eof = m_rows.empty();
    }
    endEditing(inserted);
    if (afterCancel)
        afterCancel(*this);
}

void Query::deleteRecord()
{
    checkActive();
    // A record still being inserted exists nowhere else, so deleting it is cancelling it, without
    // the delete events.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não é possível executar esta operação em um conjunto de dados vazio"));
    if (!cachedUpdates && !updateObject)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não é possível alterar um conjunto de dados somente leitura"));
    // Unposted edits are dropped first, so the deletion works with the row as last posted.
    if (m_state == DataSetState::Edit)
        cancel();
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    Row &row = m_rows[size_t(m_cursor)];
    if (!cachedUpdates) {
        // Sent before the row is removed here; if the statement throws, the row and the cursor
        // stay as they were.
        updateObject->applyValues(*this, UpdateKind::Delete, row.values, row.values);
    } else if (row.status != UpdateStatus::Inserted) {
        // A row inserted and then deleted never reaches the server.
        Row gone = row;
        // The deletion must find the row by the values the server has, so a modified row keeps its
        // older original and an unmodified one uses its present values.
        if (gone.original.empty())
            gone.original = gone.values;
        gone.status = UpdateStatus::Deleted;
        m_deleted.push_back(std::move(gone));
    }
    const int removed = m_cursor;
    removeRowAt(removed);
    notify([removed](DataLink *l) { l->rowRemoved(removed); });
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Query::removeRowAt(int rowIndex)
{
    m_rows.erase(m_rows.begin() + rowIndex);
    // The cursor stays at the same index, now the following row, or steps back when the last was
    // removed: taking index 4 out of 5 rows leaves 3.
    m_cursor = m_rows.empty() ? -1 : std::min(rowIndex, int(m_rows.size()) - 1);
    m_bof = m_cursor <= 0;
    m_eof = m_rows.empty();
}

bool Query::updatesPending() const
{
    // Asking for at most one lets the count stop at the first changed row.
    return pendingUpdates(1) > 0;
}

int Query::pendingUpdates(int atMost) const
{
    int count = int(m_deleted.size());
    // A record being inserted reaches the cache only when it is posted.
    for (size_t i = 0; i < m_rows.size() && count < atMost; ++i)
        if (m_rows[i].status != UpdateStatus::Unmodified && !(m_state == DataSetState::Insert && int(i) == m_editRow))
            ++count;
    return std::min(count, atMost);
}

UpdateStatus Query::updateStatus() const
{
    return m_cursor >= 0 ? m_rows[size_t(m_cursor)].status : UpdateStatus::Unmodified;
}

// Sends the cached changes but leaves their marks in place, so they can be sent again if a
// statement throws or the work is rolled back. commitUpdates clears the marks. No transaction is
// begun or ended here.
void Query::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    if (!updatesPending())
        return;
    if (!updateObject)
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não há instruções de atualização para gravar as alterações"));
    // Deletions go first, so that a unique key they free can be used by a row inserted or modified
    // in the same batch.
    for (Row &row : m_deleted)
        updateObject->applyValues(*this, UpdateKind::Delete, row.original, row.original);
    for (Row &row : m_rows) {
        if (row.status == UpdateStatus::Modified)
            updateObject->applyValues(*this, UpdateKind::Modify, row.values, row.original);
        else if (row.status == UpdateStatus::Inserted)
            updateObject->applyValues(*this, UpdateKind::Insert, row.values, row.values);
    }
}

// Makes the present values the new starting point without contacting the server, so it belongs
// after the changes have been stored there.
void Query::commitUpdates()
{
    m_deleted.clear();
    for (Row &row : m_rows) {
        row.status = UpdateStatus::Unmodified;
        row.original.clear();
    }
}

// Takes the rows back to their original values: inserted ones vanish, modified ones are restored
// and deleted ones return.
void Query::cancelUpdates()
{
    if (!active())
        return;
    cancel();
    const Bookmark current = bookmark();
    std::vector<Row> kept;
    for (Row &row : m_rows) {
        if (row.status == UpdateStatus::Inserted)
            continue;
        if (row.status == UpdateStatus::Modified)
            row.values = row.original;
        row.status = UpdateStatus::Unmodified;
        row.original.clear();
        kept.push_back(std::move(row));
    }
    for (Row &row : m_deleted) {
        row.values = row.original;
        row.original.clear();
        row.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(row));
    }
    m_deleted.clear();
    // Fetched rows carry increasing marks, so their order is the order of the result.
    std::sort(kept.begin(), kept.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
    // With marks 1 to 5, deleting 2 and inserting 6 collects 1, 3, 4, 5 and then 2, which the sort
    // puts back as 1 to 5.
    m_rows = std::move(kept);
    m_cursor = -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == current)
            m_cursor = int(i);
    // If the current row was an inserted one, its mark is gone and the first row becomes current.
    if (m_cursor < 0 && !m_rows.empty())
        m_cursor = 0;
    m_bof = m_cursor <= 0;
    m_eof = m_rows.empty();
    notify([](DataLink *l) { l->dataSetChanged(); });
}

// Takes a snapshot of the marks that commitUpdates clears, for restoreCachedChanges to put back.
// Changed rows are recorded by mark, status and original only; their present values stay in the
// rows.
Query::CachedChanges Query::cachedChanges() const
{
    CachedChanges changes;
    changes.loads = m_loads;
    for (const Row &row : m_rows)
        if (row.status != UpdateStatus::Unmodified)
            changes.rows.push_back({row.id, row.status, row.original});
    changes.deleted = m_deleted;
    return changes;
}

void Query::restoreCachedChanges(const CachedChanges &changes)
{
    // After another load or a close the marks refer to rows that are gone, so the snapshot is
    // ignored.
    if (changes.loads != m_loads)
        return;
    auto byId = [](Bookmark id) { return [id](const Row &r) { return r.id == id; }; };
    for (const CachedChanges::Changed &changed : changes.rows) {
        if (const auto row = std::find_if(m_rows.begin(), m_rows.end(), byId(changed.id)); row != m_rows.end()) {
            row->status = changed.status;
            // Replaces even an original saved after the snapshot: the older one describes the row
            // before any of its changes.
            row->original = changed.original;
        } else if (const auto gone = std::find_if(m_deleted.begin(), m_deleted.end(), byId(changed.id));
                   gone != m_deleted.end()) {
            // Deleted since: a row the server never got needs no deletion, another is deleted by its old values.
            if (changed.status == UpdateStatus::Inserted)
                m_deleted.erase(gone);
            else
                gone->original = changed.original;
        }
    }
    for (const Row &gone : changes.deleted)
        if (std::none_of(m_deleted.begin(), m_deleted.end(), byId(gone.id)))
            m_deleted.push_back(gone);
}

// Sends the current row with the given kind of statement, taking the buffer if it is being edited.
// The row's status and original are not altered; that is left to the caller.
void UpdateSql::apply(Query &query, UpdateKind kind)
{
    query.checkActive();
    const int row = query.m_cursor;
    if (row < 0)
        return;
    const auto &r = query.m_rows[size_t(row)];
    const std::vector<core::Variant> &values =
        (query.m_state == DataSetState::Edit || query.m_state == DataSetState::Insert) ? query.m_buffer : r.values;
    applyValues(query, kind, values, r.original.empty() ? r.values : r.original);
}

// Cuts an UPDATE down to the assignments whose fields differ from the original. With only B
// changed, "SET A = :A, B = :B, DT = now()" becomes "SET B = :B, DT = now()". Empty text means
// that there is nothing to write; a text that is not such an UPDATE comes back whole.
QString UpdateSql::changedColumnsOnly(const Query &query, const QString &text, const std::vector<core::Variant> &values,
                                     const std::vector<core::Variant> &original)
{
    const SetList set = splitSetList(text);
    if (set.assignments.isEmpty())
        return text;
    QStringList kept;
    bool anyChanged = false;
    for (const QString &assignment : set.assignments) {
        bool changed = false;
        bool bindsField = false;
        for (const QString &name : parameterNames(assignment)) {
            const Field *field = query.findField(name);
            if (!field || field->index() < 0)
                continue;
            bindsField = true;
            changed = changed || changedValue(values[size_t(field->index())], original[size_t(field->index())]);
        }
        // An assignment of no field (a server clock, a constant) goes with whatever is written.
        if (changed || !bindsField)
            kept << assignment.trimmed();
        // Counted apart from `kept`, so that assignments without a field cannot cause an UPDATE on
        // their own.
        anyChanged = anyChanged || changed;
    }
    if (!anyChanged)
        return QString();
    return set.head + QStringLiteral(" ") + kept.join(QStringLiteral(", ")) + QStringLiteral(" ") + set.tail;
}

void UpdateSql::applyValues(Query &query, UpdateKind kind, const std::vector<core::Variant> &values,
                            const std::vector<core::Variant> &original)
{
    const QStringList &lines = kind == UpdateKind::Modify ? modifySql : kind == UpdateKind::Insert ? insertSql : deleteSql;
    QString text = lines.join(u'\n');
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QCoreApplication::translate(
            "db::Query", "Não há instrução de atualização para esta operação"));
    if (kind == UpdateKind::Modify) {
        // Only what was changed in this row is written: a column left alone may have been changed
        // on the server since the row was read (another half, another station), and the stale value
        // of this row must not overwrite it.
        text = changedColumnsOnly(query, text, values, original);
        if (text.isEmpty())
            return;
    }
    Params params;
    // Names are read from the shortened text, so parameters of dropped assignments are not bound.
    params.assignNames(parameterNames(text));
    for (Param &p : params) {
        const bool old = p.name().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        // :OLD_ID looks for the field ID and takes its original value, so a WHERE clause still
        // finds a row whose key was edited.
        Field *field = old ? query.findField(p.name().mid(4)) : nullptr;
        if (!field)
            field = query.findField(p.name());
        if (!field)
            continue;  // stays Null
        // If there is no field PRICE but one really called OLD_PRICE, the parameter :OLD_PRICE
        // means that field and takes its new value, not the original.
        const bool useOld = old && field->fieldName().compare(p.name(), Qt::CaseInsensitive) != 0;
        const core::Variant &v = (useOld ? original : values)[size_t(field->index())];
        // The type comes from the field, as a Null value could not give one by itself.
        p.setDataType(field->dataType());
        p.setValue(v);
    }
    PgResult result = executeStatement(query.database(), text, params, false);
    // A modify or delete that finds no row would lose the change without a word.
    const QByteArray tag = PQcmdStatus(result.get());
    // Only these two command tags are checked; a statement that reports another tag passes without
    // a row count.
    if ((tag.startsWith("UPDATE") || tag.startsWith("DELETE")) && QByteArray(PQcmdTuples(result.get())) == "0")
        throw ERecordChanged(QCoreApplication::translate(
            "db::Query", "Falha na atualização: o registro não foi encontrado no banco de dados "
                         "(foi alterado ou excluído por outro usuário)."));
}

} // namespace db
