#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using core::TDateTime;
using core::Variant;
using db::DataSetState;
using db::Query;

namespace {

// A query on a database of its own, with one table of every column type.
class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.adoptHandle(conn.get());
        server.execSuper(QStringLiteral(
            "CREATE TABLE item (id numeric PRIMARY KEY, nome varchar(40), peso numeric(10,3) CHECK (peso >= 0),"
            " data timestamp(0), qtd integer, grande bigint, foto bytea, ativo boolean);"
            "INSERT INTO item (id, nome, peso, qtd) VALUES (1, 'Alcatra', 10.5, 1), (2, 'Picanha', 20.25, 2),"
            " (3, 'Maminha', 30, 3);"));
    }

    QString scalar(const QString &sql) const { return server.scalarSuper(sql); }

    void openItems(Query &q)
    {
        q.setSql(QStringList{QStringLiteral("SELECT id, nome, peso, qtd FROM item"), QStringLiteral("ORDER BY id")});
        q.open();
    }

    // The items with their changes cached and written by `upd`.
    void openCachedItems(Query &q, db::UpdateSql &upd)
    {
        q.cachedUpdates = true;
        q.updateObject = &upd;
        openItems(q);
    }

    testsupport::TestDatabase server;
    std::unique_ptr<PGconn, testsupport::PgConnCloser> conn{server.connectAsSuperuser()};
    db::Database database{QStringLiteral("Data_Base")};
};

// Records the events of a query and of a control that shows it, with the state seen at each one.
struct EventLog : db::DataLink
{
    explicit EventLog(Query &q) : query(q)
    {
        auto record = [this](const char *name) { return [this, name](Query &) { add(name); }; };
        q.beforeEdit = record("beforeEdit");
        q.afterEdit = record("afterEdit");
        q.beforeInsert = record("beforeInsert");
        q.afterInsert = record("afterInsert");
        q.beforePost = record("beforePost");
        q.afterPost = record("afterPost");
        q.beforeCancel = record("beforeCancel");
        q.afterCancel = record("afterCancel");
        q.beforeDelete = record("beforeDelete");
        q.afterDelete = record("afterDelete");
        q.addLink(this);
    }
    ~EventLog() override { query.removeLink(this); }
    void add(const char *name)
    {
        static const char *states[] = {"inactive", "browse", "edit", "insert"};
        entries << QStringLiteral("%1:%2").arg(QLatin1String(name), QLatin1String(states[int(query.state())]));
    }
    void dataSetChanged() override { add("changed"); }
    void recordChanged(db::Field *) override { add("field"); }
    void stateChanged() override { add("state"); }

    Query &query;
    QStringList entries;
};

struct UpdateStatements : db::UpdateSql
{
    UpdateStatements()
    {
        modifySql << QStringLiteral("UPDATE item SET nome = :NOME, peso = :PESO, qtd = :QTD") << QStringLiteral("WHERE id = :OLD_ID");
        insertSql << QStringLiteral("INSERT INTO item (id, nome, peso, qtd) VALUES (:ID, :NOME, :PESO, :QTD)");
        deleteSql << QStringLiteral("DELETE FROM item WHERE id = :OLD_ID");
    }
};

TEST_F(QueryTest, DatabaseIsFoundByNameWithoutRegardToCase)
{
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), &database);
    EXPECT_EQ(&db::Database::byName(QStringLiteral("DATA_BASE")), &database);
    EXPECT_THROW(db::Database::byName(QStringLiteral("Outra_Base")), db::EDatabaseError);
}

TEST_F(QueryTest, ParametersOfEveryTypeRoundTrip)
{
    server.execSuper(QStringLiteral("CREATE TABLE valores (texto varchar(60), numero numeric, inteiro integer,"
                                    " grande bigint, data timestamp(0), bytes bytea, flag integer)"));
    const QString tricky = QStringLiteral("D'Ávila \"x\"; DROP TABLE item; -- :nome");
    const QByteArray bytes("\x00\x01\xff\x7f'\\", 6);
    const TDateTime when = TDateTime::fromParts(2026, 12, 15, 14, 30, 45);

    Query insert;
    insert.setSql(QStringLiteral("INSERT INTO valores VALUES (:texto, :numero, :inteiro, :grande, :data, :bytes, :flag)"));
    insert.paramByName(QStringLiteral("TEXTO")).setAsString(tricky);
    insert.paramByName(QStringLiteral("numero")).setAsFloat(-131.4);
    insert.paramByName(QStringLiteral("inteiro")).setAsInteger(-7);
    insert.paramByName(QStringLiteral("grande")).setAsLargeInt(std::int64_t(1) << 40);
    insert.paramByName(QStringLiteral("data")).setAsDateTime(when);
    insert.paramByName(QStringLiteral("bytes")).setAsBlob(bytes);
    insert.paramByName(QStringLiteral("flag")).setAsBoolean(true);
    insert.execSql();
    EXPECT_EQ(insert.rowsAffected(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM item")), QStringLiteral("3"));

    Query read;
    read.setSql(QStringLiteral("SELECT * FROM valores"));
    read.open();
    ASSERT_EQ(read.recordCount(), 1);
    EXPECT_EQ(read.fieldByName(QStringLiteral("texto")).asString(), tricky);
    EXPECT_EQ(read.fieldByName(QStringLiteral("NUMERO")).dataType(), db::FieldType::Float);
    EXPECT_DOUBLE_EQ(read.fieldByName(QStringLiteral("NUMERO")).asFloat(), -131.4);
    EXPECT_EQ(read.fieldByName(QStringLiteral("INTEIRO")).dataType(), db::FieldType::Integer);
    EXPECT_EQ(read.fieldByName(QStringLiteral("INTEIRO")).asInteger(), -7);
    EXPECT_EQ(read.fieldByName(QStringLiteral("GRANDE")).asLargeInt(), std::int64_t(1) << 40);
    EXPECT_EQ(read.fieldByName(QStringLiteral("DATA")).dataType(), db::FieldType::DateTime);
    EXPECT_EQ(read.fieldByName(QStringLiteral("DATA")).asDateTime().toDateTime(), when.toDateTime());
    EXPECT_EQ(read.fieldByName(QStringLiteral("BYTES")).asBytes(), bytes);
    EXPECT_EQ(read.fieldByName(QStringLiteral("FLAG")).asInteger(), 1);
}

TEST_F(QueryTest, EmptyStringAndNullBindAsNull)
{
    struct Case
    {
        const char *name;
        std::function<void(db::Param &)> set;
    } cases[] = {
        {"empty string", [](db::Param &p) { p.setAsString(QString()); }},
        {"empty literal", [](db::Param &p) { p.setAsString(QStringLiteral("")); }},
        {"null", [](db::Param &p) { p.clear(); }},
        {"unassigned", [](db::Param &p) { p.setValue(Variant()); }},
    };
    for (const auto &c : cases) {
        Query q;
        q.setSql(QStringLiteral("SELECT CASE WHEN :valor IS NULL THEN 'nulo' ELSE 'valor' END AS r"));
        c.set(q.paramByName(QStringLiteral("valor")));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("r")).asString(), QStringLiteral("nulo")) << c.name;
    }
}

TEST_F(QueryTest, ParametersAreNamedOnceAndColonsCanBeLiteral)
{
    Query q;
    q.setSql(QStringList{QStringLiteral("SELECT :a + :A AS dobro, '::b' AS texto, 'x:y' AS t2 /* :c */"),
                         QStringLiteral("-- :d"), QStringLiteral(", '12'::::integer AS n")});
    ASSERT_EQ(q.params().count(), 1);
    q.paramByName(QStringLiteral("a")).setAsInteger(21);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("DOBRO")).asInteger(), 42);
    EXPECT_EQ(q.fieldByName(QStringLiteral("TEXTO")).asString(), QStringLiteral("::b"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("T2")).asString(), QStringLiteral("x:y"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 12);
}

TEST_F(QueryTest, RepeatedColumnNamesAreNumberedAndQuotedNamesKeepTheirCase)
{
    Query q;
    q.setSql(QStringLiteral("SELECT 1 AS id, 2 AS id, 3 AS ID, 4 AS \"Data\", 5 AS \"USER\""));
    q.open();
    QStringList names, serverNames;
    for (const db::Field *f : q.fields()) {
        names << f->fieldName();
        serverNames << f->serverName();
    }
    EXPECT_EQ(names, (QStringList{"ID", "ID_1", "ID_2", "Data", "USER"}));
    // What a statement must write in double quotes to name the column again.
    EXPECT_EQ(serverNames, (QStringList{"id", "id", "id", "Data", "USER"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id_2")).asInteger(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asInteger(), 4);
}

TEST_F(QueryTest, PostAndCancelFireInOrderAndNoChangeIsSeenWhileEditing)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    EventLog log(q);

    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Fraldinha"));
    q.post();
    EXPECT_EQ(log.entries, (QStringList{"beforeEdit:browse", "state:edit", "afterEdit:edit", "field:edit",
                                        "beforePost:edit", "state:browse", "changed:browse", "afterPost:browse"}));

    log.entries.clear();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Cupim"));
    q.cancel();
    EXPECT_EQ(log.entries, (QStringList{"beforeEdit:browse", "state:edit", "afterEdit:edit", "field:edit",
                                        "beforeCancel:edit", "state:browse", "changed:browse", "afterCancel:browse"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Fraldinha"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Alcatra"));
    EXPECT_TRUE(q.updatesPending());
    // Nothing reaches the server before the apply.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM item WHERE id = 1")), QStringLiteral("Alcatra"));

    database.applyUpdates({&q});
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM item WHERE id = 1")), QStringLiteral("Fraldinha"));
    EXPECT_FALSE(q.updatesPending());
    EXPECT_FALSE(database.inTransaction());
    // The applied value is now what the server holds.
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Fraldinha"));
}

TEST_F(QueryTest, InsertAppearsAtTheCursorAndCancelRemovesIt)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    q.next();
    q.insert();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("NOME")).isNull());
    q.cancel();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 2);
}

TEST_F(QueryTest, FailedApplyRollsBackAndLeavesCacheAndRowsAsTheyWere)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Contrafilé"));
    q.post();
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("PESO")).setAsFloat(-1);  // refused by the table's check
    q.post();

    EXPECT_THROW(database.applyUpdates({&q}), db::EDatabaseError);
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM item WHERE id = 1")), QStringLiteral("Alcatra"));
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PESO")).asFloat(), -1);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PESO")).oldValue().toDouble(), 20.25);
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Contrafilé"));

    // Mended, the same cache applies whole.
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("PESO")).setAsFloat(21);
    q.post();
    database.applyUpdates({&q});
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome || ' ' || peso FROM item WHERE id IN (1, 2) ORDER BY id")),
              QStringLiteral("Contrafilé 10.500"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM item WHERE id = 2")), QStringLiteral("21.000"));
}

TEST_F(QueryTest, ApplyWritesDeletionsAndInsertionsAndSkipsRowsInsertedThenDeleted)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    q.deleteRecord();  // id 1
    EXPECT_EQ(q.recordCount(), 2);
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(9);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Acém"));
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(10);
    q.post();
    q.deleteRecord();  // the row just inserted: never reaches the server
    database.applyUpdates({&q});
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM item")), QStringLiteral("2,3,9"));
}

TEST_F(QueryTest, CancelUpdatesRestoresTheFetchedRows)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    q.edit();
    q.fieldByName(QStringLiteral("QTD")).setAsInteger(99);
    q.post();
    q.next();
    q.deleteRecord();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(7);
    q.post();
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.fieldByName(QStringLiteral("ID")).asString() + u'=' + q.fieldByName(QStringLiteral("QTD")).asString();
    EXPECT_EQ(rows, (QStringList{"1=1", "2=2", "3=3"}));
}

TEST_F(QueryTest, AnUpdateThatFindsNoRowIsAnError)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    server.execSuper(QStringLiteral("DELETE FROM item WHERE id = 1"));
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Perdido"));
    q.post();
    EXPECT_THROW(database.applyUpdates({&q}), db::EDatabaseError);
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(QueryTest, LocateAndBookmarks)
{
    Query q;
    UpdateStatements upd;
    openCachedItems(q, upd);
    struct Case
    {
        QString fields;
        std::vector<Variant> values;
        db::LocateOptions options;
        int expectedId;  // 0: not found
    } cases[] = {
        {"ID", {Variant(3)}, {}, 3},
        {"id", {Variant(QStringLiteral("2"))}, {}, 2},
        {"NOME", {Variant(QStringLiteral("picanha"))}, {}, 0},
        {"NOME", {Variant(QStringLiteral("picanha"))}, {true, false}, 2},
        {"NOME", {Variant(QStringLiteral("Mam"))}, {false, true}, 3},
        {"NOME;QTD", {Variant(QStringLiteral("Alcatra")), Variant(1.0)}, {}, 1},
        {"NOME;QTD", {Variant(QStringLiteral("Alcatra")), Variant(2)}, {}, 0},
    };
    for (const auto &c : cases) {
        q.first();
        const bool found = q.locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields.toStdString();
        if (found) {
            EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), c.expectedId) << c.fields.toStdString();
        }
    }

    q.last();
    const db::Bookmark third = q.bookmark();
    q.first();
    q.deleteRecord();
    EXPECT_TRUE(q.bookmarkValid(third));
    q.gotoBookmark(third);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 3);
    EXPECT_EQ(q.recNo(), 2);
}

// Rows written on the server are put in place of the loaded ones only where a reopen would show the
// rows in the same places: otherwise (a row that would move, a row not loaded, a cached change)
// nothing changes.
TEST_F(QueryTest, RefreshRowsOnlyWhereAReopenKeepsThePlaces)
{
    Query q;
    UpdateStatements upd;
    q.cachedUpdates = true;
    q.updateObject = &upd;
    q.setSql(QStringList{QStringLiteral("SELECT id, nome, peso, qtd FROM item"), QStringLiteral("ORDER BY qtd, nome")});
    q.open();
    const db::Bookmark segunda = (q.setRecNo(2), q.bookmark());
    const struct
    {
        const char *noServidor;
        const char *alteradas;
        bool emLugar;
    } casos[] = {
        {"UPDATE item SET peso = 21, nome = 'Zzz' WHERE id = 2", "id IN (2, 3)", true},
        {"UPDATE item SET qtd = 5 WHERE id = 1", "id = 1", false},
        {"UPDATE item SET qtd = 2 WHERE id = 3", "id = 3", false},
        {"INSERT INTO item (id, nome, qtd) VALUES (4, 'Cupim', 4)", "id = 4", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.noServidor);
        std::vector<Variant> mostrados;
        for (int row = 0; row < q.recordCount(); ++row)
            for (int f = 0; f < q.fieldCount(); ++f)
                mostrados.push_back(q.valueAt(row, f));
        server.execSuper(QString::fromLatin1(c.noServidor));
        Query alteradas;
        alteradas.setSql(QStringList{QStringLiteral("SELECT id, nome, peso, qtd FROM item WHERE ") + QString::fromLatin1(c.alteradas),
                                     QStringLiteral("ORDER BY qtd, nome")});
        alteradas.open();
        EXPECT_EQ(q.refreshRows(alteradas, QStringLiteral("ID"), {QStringLiteral("QTD"), QStringLiteral("NOME")}), c.emLugar);
        if (!c.emLugar) {
            size_t i = 0;
            for (int row = 0; row < q.recordCount(); ++row)
                for (int f = 0; f < q.fieldCount(); ++f)
                    EXPECT_TRUE(q.valueAt(row, f) == mostrados[i++]) << row << "/" << f;
        }
    }
    // The first change is shown on the record it was on.
    EXPECT_TRUE(q.bookmarkValid(segunda));
    q.gotoBookmark(segunda);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Zzz"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PESO")).asFloat(), 21);

    // A row with a cached change is not overwritten.
    q.edit();
    q.fieldByName(QStringLiteral("PESO")).setAsFloat(22);
    q.post();
    Query alteradas;
    alteradas.setSql(QStringLiteral("SELECT id, nome, peso, qtd FROM item WHERE id = 2"));
    alteradas.open();
    EXPECT_FALSE(q.refreshRows(alteradas, QStringLiteral("ID"), {QStringLiteral("QTD"), QStringLiteral("NOME")}));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("PESO")).asFloat(), 22);
}

TEST_F(QueryTest, NavigationFlagsAndScrollEvents)
{
    Query q;
    int scrolls = 0;
    q.afterScroll = [&](Query &) { ++scrolls; };
    openItems(q);
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(q.bof());
    QList<int> ids;
    while (!q.eof()) {
        ids << q.fieldByName(QStringLiteral("ID")).asInteger();
        q.next();
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_EQ(q.recNo(), 3);
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 2);
    EXPECT_THROW(q.edit(), db::EDatabaseError);  // neither cached nor with update statements
}

TEST_F(QueryTest, AFailingStatementInsideATransactionUndoesOnlyItself)
{
    Query q;
    database.startTransaction();
    q.setSql(QStringLiteral("UPDATE item SET qtd = 50 WHERE id = 1"));
    q.execSql();
    q.setSql(QStringLiteral("UPDATE item SET peso = -5 WHERE id = 2"));
    EXPECT_THROW(q.execSql(), db::EDatabaseError);
    q.setSql(QStringLiteral("UPDATE item SET qtd = 60 WHERE id = 3"));
    q.execSql();
    database.commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(qtd::text, ',' ORDER BY id) FROM item")), QStringLiteral("50,2,60"));
}

TEST_F(QueryTest, ALostConnectionRaisesAClearErrorEachTime)
{
    const QString pid = QString::number(PQbackendPID(conn.get()));
    server.execSuper(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    Query q;
    q.setSql(QStringLiteral("SELECT 1 AS um"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            q.open();
            FAIL() << "the query ran on a terminated connection";
        } catch (const db::EDatabaseError &e) {
            EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_FALSE(q.active());
}

TEST_F(QueryTest, ADatabaseOfItsOwnConnectsFromItsParametersAndRunsAfterConnectOnce)
{
    const auto &cluster = testsupport::ClusterSettings::get();
    db::Database own(QStringLiteral("Propria"));
    own.params << QStringLiteral("SERVER NAME=host=%1 port=%2 dbname=%3").arg(cluster.host, cluster.port, server.name())
               << QStringLiteral("USER NAME=") + cluster.superUser << QStringLiteral("PASSWORD=") + cluster.superPassword;
    int connects = 0;
    own.afterConnect = [&](db::Database &) { ++connects; };
    Query a(QStringLiteral("PROPRIA"));
    a.setSql(QStringLiteral("SELECT count(*) AS n FROM item"));
    a.open();
    Query b(QStringLiteral("propria"));
    b.setSql(QStringLiteral("SELECT 1 AS um"));
    b.open();
    EXPECT_EQ(a.fieldByName(QStringLiteral("N")).asInteger(), 3);
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(own.ownsHandle());
    own.close();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());

    db::Database wrong(QStringLiteral("Errada"));
    wrong.params = own.params;
    wrong.params.last() = QStringLiteral("PASSWORD=errada");
    try {
        wrong.open();
        FAIL() << "connected with a wrong password";
    } catch (const db::EDatabaseError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("errada"))) << "the password must never be shown";
    }
}

} // namespace
