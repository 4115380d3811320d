#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "tests/support/ServerSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using core::TDateTime;
using core::Variant;
using db::DataSetState;
using db::Query;

namespace {

// A query on a database of its own, with one table of every column type.
class QueryTest : public ::testing::Test, protected testsupport::ServerSession
{
protected:
    void SetUp() override
    {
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

// A worker thread's alias gives that thread its own database under the name; other threads, and the
// worker once the alias is gone, find the registered one.
TEST_F(QueryTest, AThreadAliasGivesOnlyItsOwnThreadAnotherDatabase)
{
    db::Database propria;
    db::Database outra;
    std::vector<db::Database *> vistos;
    std::thread trabalho([&] {
        vistos.push_back(db::Database::find(QStringLiteral("Data_Base")));
        {
            const db::ThreadAlias alias(QStringLiteral("DATA_BASE"), propria);
            vistos.push_back(db::Database::find(QStringLiteral("data_base")));
            {
                const db::ThreadAlias dentro(QStringLiteral("Data_Base"), outra);
                vistos.push_back(&db::Database::byName(QStringLiteral("Data_Base")));
            }
            vistos.push_back(db::Database::find(QStringLiteral("Data_Base")));
            // Meanwhile the registered name is untouched for everybody else.
            std::thread([&] { vistos.push_back(db::Database::find(QStringLiteral("Data_Base"))); }).join();
        }
        vistos.push_back(db::Database::find(QStringLiteral("Data_Base")));
    });
    trabalho.join();
    EXPECT_EQ(vistos, (std::vector<db::Database *>{&database, &propria, &outra, &propria, &database, &database}));
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), &database);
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

// A value read again from the server while the record is edited is the base the write is compared
// with: a guard on the old value passes, and the column is not written, since it did not change.
TEST_F(QueryTest, AValueReadAgainWhileEditingIsTheOldValueOfTheWrite)
{
    Query q;
    db::UpdateSql upd;
    upd.modifySql << QStringLiteral("UPDATE item SET nome = :NOME, qtd = :QTD")
                  << QStringLiteral("WHERE id = :OLD_ID AND qtd = :OLD_QTD");
    openCachedItems(q, upd);
    std::unique_ptr<PGconn, testsupport::PgConnCloser> outra(server.connectAsSuperuser());
    PQclear(PQexec(outra.get(), "UPDATE item SET qtd = 7"));

    // Row 1 already changed in the cache, row 2 not.
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Fraldinha"));
    q.post();
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(q.locate(QStringLiteral("ID"), Variant(id)));
        q.edit();
        q.fieldByName(QStringLiteral("QTD")).setServerValue(Variant(7));
        EXPECT_EQ(q.fieldByName(QStringLiteral("QTD")).oldValue().toInt(), 7);
        EXPECT_EQ(q.fieldByName(QStringLiteral("QTD")).newValue().toInt(), 7);
        if (id == 2)
            q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Fralda"));
        q.post();
    }
    database.applyUpdates({&q});
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(nome || ' ' || qtd, ', ' ORDER BY id) FROM item")),
              QStringLiteral("Fraldinha 7, Fralda 7, Maminha 7"));

    // Row 3 not read again: the guard finds the server's value changed.
    PQclear(PQexec(outra.get(), "UPDATE item SET qtd = 70 WHERE id = 3"));
    ASSERT_TRUE(q.locate(QStringLiteral("ID"), Variant(3)));
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Nunca"));
    q.post();
    EXPECT_THROW(database.applyUpdates({&q}), db::ERecordChanged);
    EXPECT_THROW(q.fieldByName(QStringLiteral("QTD")).setServerValue(Variant(1)), db::EDatabaseError) << "not in edit";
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

// A statement the server refuses fails with the server's own message, as an operator is to read it:
// no severity word before it; the detail and the hint follow on lines of their own, tagged, for the
// translation of the error to read.
TEST_F(QueryTest, TheServersRefusalIsItsMessageWithoutTheSeverity)
{
    const struct
    {
        const char *sql;
        const char *message;  // the whole message, or its beginning when `prefix`
        bool prefix;
    } cases[] = {
        {"DO $$ BEGIN RAISE EXCEPTION 'Carcaça já Pesada, É necessário Fazer o estorno da Mesma!'; END $$",
         "Carcaça já Pesada, É necessário Fazer o estorno da Mesma!", false},
        {"DO $$ BEGIN RAISE EXCEPTION 'Sem ordem' USING DETAIL = 'linha 5', HINT = 'Abra uma ordem'; END $$",
         "Sem ordem\nDETAIL:  linha 5\nHINT:  Abra uma ordem", false},
        {"SELECT compat.raise_application_error(-20001, 'Câmara já liberada!')", "ORA-20001: Câmara já liberada!", false},
        {"UPDATE item SET peso = -5 WHERE id = 2",
         "new row for relation \"item\" violates check constraint \"item_peso_check\"\nDETAIL:  Failing row contains", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Query q;
        q.setSql(QString::fromUtf8(c.sql));
        try {
            q.execSql();
            ADD_FAILURE() << "the server took it";
        } catch (const db::EDatabaseError &e) {
            const std::string expected = c.message;
            const std::string message = e.message().toStdString();
            EXPECT_EQ(c.prefix ? message.substr(0, expected.size()) : message, expected) << message;
        }
    }
}

// Statements held for the commit run with it, in the order held and after everything run before the
// commit, and are prepared like the others when they repeat. One that fails takes the whole
// transaction with it; a rollback drops them unrun.
TEST_F(QueryTest, StatementsHeldForTheCommitRunWithItOrNotAtAll)
{
    auto items = [&] { return scalar(QStringLiteral("SELECT string_agg(id || ':' || qtd, ',' ORDER BY id) FROM item")); };
    Query hold;
    hold.setSql(QStringLiteral("INSERT INTO item (id, nome, qtd, peso) VALUES (:id, :nome, (SELECT qtd FROM item WHERE id = 1), :peso)"));
    Query bump;
    bump.setSql(QStringLiteral("UPDATE item SET qtd = qtd + 1 WHERE id = :id"));
    for (int id = 4; id <= 6; ++id) {
        SCOPED_TRACE(id);
        db::Transaction t(database);
        Query q;
        q.setSql(QStringLiteral("UPDATE item SET qtd = %1 WHERE id = 1").arg(id * 10));
        q.execSql();
        hold.paramByName(QStringLiteral("id")).setAsInteger(id);
        hold.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("it's ') ; --"));
        hold.paramByName(QStringLiteral("peso")).setAsFloat(1.5);
        hold.execSqlAtCommit();
        bump.paramByName(QStringLiteral("id")).setAsInteger(id);
        bump.execSqlAtCommit();
        hold.paramByName(QStringLiteral("id")).setAsInteger(99);  // bound when held
        EXPECT_EQ(database.heldForCommit(), 2);
        q.setSql(QStringLiteral("SELECT count(*) c FROM item WHERE id = %1").arg(id));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("C")).asInteger(), 0) << "held, not run";
        t.commit();
        EXPECT_EQ(database.heldForCommit(), 0);
        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(scalar(QStringLiteral("SELECT qtd || '|' || nome FROM item WHERE id = %1").arg(id)),
                  QStringLiteral("%1|it's ') ; --").arg(id * 10 + 1));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")), QStringLiteral("0")) << "another session";
    EXPECT_EQ(database.preparedCount(), 2) << "the held statements, prepared at their second commit";
    int bumped = 2;

    struct Case
    {
        const char *what;
        const char *held;     // fails at the commit, or "" when the transaction is rolled back instead
        const char *message;  // part of the error the commit raises
    };
    const Case cases[] = {
        {"a held statement breaks a check", "UPDATE item SET peso = -5 WHERE id = 2", "item_peso_check"},
        {"a held statement breaks a key", "INSERT INTO item (id, qtd) VALUES (1, 0)", "item_pkey"},
        {"rolled back", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = items();
        database.startTransaction();
        Query q;
        q.setSql(QStringLiteral("UPDATE item SET qtd = 777 WHERE id = 3"));
        q.execSql();
        hold.paramByName(QStringLiteral("id")).setAsInteger(7);
        hold.execSqlAtCommit();
        if (*c.held) {
            Query failing;
            failing.setSql(QString::fromLatin1(c.held));
            failing.execSqlAtCommit();
            bump.execSqlAtCommit();
            try {
                database.commit();
                ADD_FAILURE() << "the commit went through";
            } catch (const db::EDatabaseError &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << qPrintable(e.message());
            }
        } else {
            database.rollback();
        }
        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(database.heldForCommit(), 0);
        EXPECT_EQ(items(), before) << "nothing of the transaction stays";
        // The connection goes on, and a later commit sends nothing that was dropped.
        database.startTransaction();
        bump.paramByName(QStringLiteral("id")).setAsInteger(2);
        bump.execSqlAtCommit();
        database.commit();
        EXPECT_EQ(scalar(QStringLiteral("SELECT qtd FROM item WHERE id = 2")), QString::number(++bumped));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM item")), QStringLiteral("6"));
    }
    EXPECT_THROW(hold.execSqlAtCommit(), db::EDatabaseError) << "outside a transaction";

    // The session lost before the commit: nothing held is written, and the connection made again commits.
    database.startTransaction();
    hold.paramByName(QStringLiteral("id")).setAsInteger(8);
    hold.execSqlAtCommit();
    server.execSuper(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(conn.get())));
    EXPECT_THROW(database.commit(), db::EConnectionLost);
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(database.heldForCommit(), 0);
    database.startTransaction();
    hold.execSqlAtCommit();
    database.commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM item WHERE id = 8")), QStringLiteral("1"));
}

// A transaction made while another is open commits nothing: its writes stay unseen by other sessions
// until the one that started the transaction commits, also when that one was started by hand.
TEST_F(QueryTest, ANestedTransactionCommitsNothingEarly)
{
    const struct
    {
        const char *name;
        bool byHand;
        QString committed;
    } cases[] = {
        {"inside a Transaction", false, QStringLiteral("11,2,103")},
        {"inside a transaction started by hand", true, QStringLiteral("21,2,203")},
    };
    const QString qtds = QStringLiteral("SELECT string_agg(qtd::text, ',' ORDER BY id) FROM item");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = scalar(qtds);
        std::optional<db::Transaction> outer;
        if (c.byHand)
            database.startTransaction();
        else
            outer.emplace(database);
        Query write;
        write.setSql(QStringLiteral("UPDATE item SET qtd = qtd + 10 WHERE id = 1"));
        write.execSql();
        Query q;
        UpdateStatements upd;
        openCachedItems(q, upd);
        q.last();
        q.edit();
        q.fieldByName(QStringLiteral("QTD")).setAsInteger(q.fieldByName(QStringLiteral("QTD")).asInteger() + 100);
        q.post();
        {
            db::Transaction inner(database);
            EXPECT_FALSE(inner.owner());
            inner.applyUpdates({&q});
            inner.commit();
        }
        EXPECT_TRUE(database.inTransaction());
        EXPECT_EQ(scalar(qtds), before);
        if (c.byHand)
            database.commit();
        else
            outer->commit();
        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(scalar(qtds), c.committed);
        EXPECT_FALSE(q.updatesPending());
    }
}

// Only the scope that started the transaction rolls it back: an exception that leaves a nested scope
// undoes the nested writes when it reaches that scope, which puts back the caches the nested scope
// cleared; caught on the way, it leaves the transaction to be committed whole. A query applied inside
// and gone before the end is left alone.
TEST_F(QueryTest, OnlyTheScopeThatStartedATransactionRollsItBack)
{
    const struct
    {
        const char *name;
        bool failInNested;
        bool caughtBetween;
        QString stored;
    } cases[] = {
        {"failure in the nested scope, through both", true, false, QStringLiteral("1,2,3")},
        {"failure in the nested scope, caught before the outer commit", true, true, QStringLiteral("11,22,103")},
        {"failure in the outer scope after the nested commit", false, false, QStringLiteral("1,2,3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.execSuper(QStringLiteral("UPDATE item SET qtd = id"));
        Query q;
        UpdateStatements upd;
        openCachedItems(q, upd);
        q.last();
        q.edit();
        q.fieldByName(QStringLiteral("QTD")).setAsInteger(103);
        q.post();
        try {
            db::Transaction outer(database);
            EXPECT_TRUE(outer.owner());
            Query write;
            write.setSql(QStringLiteral("UPDATE item SET qtd = 11 WHERE id = 1"));
            write.execSql();
            try {
                db::Transaction nested(database);
                Query local;
                openCachedItems(local, upd);
                local.next();
                local.edit();
                local.fieldByName(QStringLiteral("QTD")).setAsInteger(22);
                local.post();
                nested.applyUpdates({&q, &local});
                if (c.failInNested)
                    throw std::runtime_error("falha");
                nested.commit();
            } catch (const std::runtime_error &) {
                if (!c.caughtBetween)
                    throw;
            }
            EXPECT_TRUE(database.inTransaction());
            if (!c.failInNested)
                throw std::runtime_error("falha");
            outer.commit();
        } catch (const std::runtime_error &) {
        }
        EXPECT_FALSE(database.inTransaction());
        EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(qtd::text, ',' ORDER BY id) FROM item")), c.stored);
        const bool rolledBack = c.stored == QLatin1String("1,2,3");
        EXPECT_EQ(q.updatesPending(), rolledBack);
        EXPECT_EQ(q.fieldByName(QStringLiteral("QTD")).oldValue().toInt(), rolledBack ? 3 : 103);
        EXPECT_EQ(q.fieldByName(QStringLiteral("QTD")).asInteger(), 103);
    }
}

// A commit the server refuses (a deferred check) is a rollback: the cache the owner applied and the one
// a nested scope cleared are as they were, and once mended the same caches apply whole.
TEST_F(QueryTest, ARefusedCommitLeavesTheCachesAsTheyWere)
{
    server.execSuper(QStringLiteral("ALTER TABLE item ADD CONSTRAINT item_nome_unico UNIQUE (nome) DEFERRABLE INITIALLY DEFERRED"));
    Query nomes, qtds;
    UpdateStatements upd;
    openCachedItems(nomes, upd);
    openCachedItems(qtds, upd);
    nomes.edit();
    nomes.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Picanha"));  // row 2's name
    nomes.post();
    qtds.last();
    qtds.edit();
    qtds.fieldByName(QStringLiteral("QTD")).setAsInteger(30);
    qtds.post();
    {
        db::Transaction transaction(database);
        {
            db::Transaction nested(database);
            nested.applyUpdates({&qtds});
            nested.commit();
        }
        transaction.applyUpdates({&nomes});
        EXPECT_THROW(transaction.commit(), db::EDatabaseError);
    }
    const QString rows = QStringLiteral("SELECT string_agg(nome || '=' || qtd, ',' ORDER BY id) FROM item");
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(scalar(rows), QStringLiteral("Alcatra=1,Picanha=2,Maminha=3"));
    EXPECT_TRUE(nomes.updatesPending());
    EXPECT_TRUE(qtds.updatesPending());
    EXPECT_EQ(nomes.fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Alcatra"));
    EXPECT_EQ(qtds.fieldByName(QStringLiteral("QTD")).oldValue().toInt(), 3);

    nomes.edit();
    nomes.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Cupim"));
    nomes.post();
    database.applyUpdates({&nomes, &qtds});
    EXPECT_EQ(scalar(rows), QStringLiteral("Cupim=1,Picanha=2,Maminha=30"));
    EXPECT_FALSE(nomes.updatesPending());
    EXPECT_FALSE(qtds.updatesPending());
}

// A block run through a procedure of the session, first run inside a transaction that was then
// undone (rolled back, or its commit refused), runs again afterwards: the server forgot the procedure
// (and the session's temporary schema) with the transaction, so it is made again.
TEST_F(QueryTest, ABlockFirstRunInAnUndoneTransactionRunsAgain)
{
    server.execSuper(QStringLiteral("ALTER TABLE item ADD CONSTRAINT item_nome_unico UNIQUE (nome) DEFERRABLE INITIALLY DEFERRED"));
    const struct
    {
        const char *como;
        const char *parametro;  // a block text of its own for each case, so that each makes its procedure
        const char *nome;
        bool commit;
    } casos[] = {
        {"rolled back", "nome", "Cupim", false},
        {"commit refused", "novo_nome", "Picanha", true},  // row 2's name: the deferred check refuses the commit
    };
    const QString nome1 = QStringLiteral("SELECT nome FROM item WHERE id = 1");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.como);
        const QString parametro = QString::fromLatin1(c.parametro);
        Query bloco;
        bloco.setSql(QStringList{QStringLiteral("begin"),
                                 QStringLiteral("  update item set nome = :%1 where id = 1;").arg(parametro),
                                 QStringLiteral("  commit;"), QStringLiteral("end;")});
        {
            db::Transaction transacao(database);
            bloco.paramByName(parametro).setAsString(QString::fromLatin1(c.nome));
            bloco.execSql();
            if (c.commit) {
                EXPECT_THROW(transacao.commit(), db::EDatabaseError);
            }
        }
        EXPECT_EQ(scalar(nome1), QStringLiteral("Alcatra"));
        bloco.paramByName(parametro).setAsString(QStringLiteral("Fraldinha"));
        EXPECT_NO_THROW(bloco.execSql());
        EXPECT_EQ(scalar(nome1), QStringLiteral("Fraldinha"));
        server.execSuper(QStringLiteral("UPDATE item SET nome = 'Alcatra' WHERE id = 1"));
    }
}

// A post writes only the columns the row changed: another connection's change to another column of
// the same item survives, and a row whose changes are all outside the SET list (a client-side tick)
// or were undone runs no statement at all.
TEST_F(QueryTest, APostWritesOnlyTheColumnsItChanged)
{
    Query q;
    UpdateStatements upd;
    q.cachedUpdates = true;
    q.updateObject = &upd;
    q.setSql(QStringLiteral("SELECT id, nome, peso, qtd, 0 AS marcado FROM item ORDER BY id"));
    q.open();

    std::unique_ptr<PGconn, testsupport::PgConnCloser> outra(server.connectAsSuperuser());
    PQclear(PQexec(outra.get(), "UPDATE item SET qtd = 50 WHERE id = 1; DELETE FROM item WHERE id IN (2, 3)"));

    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Contrafilé"));
    q.post();
    // Row 2 is gone on the server: a statement for it would find no row and fail.
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("MARCADO")).setAsInteger(1);
    q.post();
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("PESO")).setAsFloat(99);
    q.fieldByName(QStringLiteral("PESO")).setAsFloat(30);
    q.post();
    database.applyUpdates({&q});

    EXPECT_EQ(scalar(QStringLiteral("SELECT nome || ' ' || peso || ' ' || qtd FROM item WHERE id = 1")),
              QStringLiteral("Contrafilé 10.500 50"));
    EXPECT_FALSE(q.updatesPending());
}

// The SET list is found at the top level only: strings, comments, sub-queries and parameters that
// hold its keywords are left alone, and an assignment that binds no field goes with the others.
TEST_F(QueryTest, TheSetListIsCutAtItsOwnCommas)
{
    Query q;
    q.setSql(QStringLiteral("SELECT id, nome, peso, qtd FROM item ORDER BY id"));
    q.open();
    const std::vector<Variant> original{Variant(1), Variant(QStringLiteral("a")), Variant(1.0), Variant(1)};
    const std::vector<Variant> nome{Variant(1), Variant(QStringLiteral("b")), Variant(1.0), Variant(1)};
    const struct
    {
        const char *text;
        const char *expected;  // with only NOME changed
    } cases[] = {
        {"update /*PRG# 1 set, where*/ item set\n  NOME = :NOME,\n  PESO = :PESO,\n  QTD = :QTD\nwhere\n  ID = :OLD_ID",
         "update /*PRG# 1 set, where*/ item set NOME = :NOME where\n  ID = :OLD_ID"},
        {"UPDATE item SET qtd = (SELECT max(qtd) FROM item WHERE nome = :NOME), nome = 'x, where', peso = :PESO WHERE id = 1",
         "UPDATE item SET qtd = (SELECT max(qtd) FROM item WHERE nome = :NOME), nome = 'x, where' WHERE id = 1"},
        {"UPDATE item SET peso = :PESO, data = LOCALTIMESTAMP, nome = :NOME", "UPDATE item SET data = LOCALTIMESTAMP, nome = :NOME "},
        {"UPDATE item SET peso = :PESO WHERE id = :OLD_ID", ""},
        {"DELETE FROM item WHERE id = :OLD_ID", "DELETE FROM item WHERE id = :OLD_ID"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::UpdateSql::changedColumnsOnly(q, QString::fromUtf8(c.text), nome, original), QString::fromUtf8(c.expected))
            << c.text;
}

// A connection found lost is made again at once on the same handle when the server answers, with
// the after-connect statements run again; when it does not, every action fails (its listeners told to
// drop what was not written) until the server takes connections again, and the first one after that
// makes the session again and stops, so that the screens reload first.
TEST_F(QueryTest, ALostConnectionIsMadeAgainOnTheSameHandle)
{
    QStringList events;
    int connects = 0;
    database.afterConnect = [&](db::Database &) {
        ++connects;
        Query q;
        q.setSql(QStringLiteral("SET application_name = 'refeita'"));
        q.execSql();
    };
    auto listener = database.onConnectionChange([&](bool connected) { events << (connected ? "back" : "lost"); });
    // On another database: a database cannot refuse connections while it is the current one.
    std::unique_ptr<PGconn, testsupport::PgConnCloser> admin(PQconnectdb(
        server.superConninfo().replace(u'\'' + server.name() + u'\'', QStringLiteral("'postgres'")).toUtf8().constData()));
    ASSERT_EQ(PQstatus(admin.get()), CONNECTION_OK);
    auto run = [&](const QString &sql) {
        PGresult *r = PQexec(admin.get(), sql.toUtf8().constData());
        const auto status = PQresultStatus(r);
        PQclear(r);
        ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql.toStdString();
    };
    auto terminate = [&] { run(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(PQbackendPID(conn.get()))); };
    Query q;
    q.setSql(QStringLiteral("SELECT current_setting('application_name') AS nome"));
    auto attempt = [&]() -> QString {
        try {
            q.close();
            q.open();
            return q.fieldByName(QStringLiteral("NOME")).asString();
        } catch (const db::EConnectionLost &e) {
            EXPECT_TRUE(e.connectionLost());
            EXPECT_FALSE(e.message().isEmpty());
            return e.restored() ? QStringLiteral("restored") : QStringLiteral("lost");
        }
    };

    // Inside a transaction: the transaction is gone with the session, and so is its change.
    database.startTransaction();
    Query change;
    change.setSql(QStringLiteral("UPDATE item SET qtd = 70 WHERE id = 1"));
    change.execSql();
    terminate();
    EXPECT_EQ(attempt(), QStringLiteral("restored"));
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(database.handle(), conn.get());
    EXPECT_EQ(attempt(), QStringLiteral("refeita"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT qtd FROM item WHERE id = 1")), QStringLiteral("1"));
    EXPECT_EQ(events, QStringList{QStringLiteral("back")});
    EXPECT_EQ(connects, 1);

    // The server refuses connections for a while.
    events.clear();
    run(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(server.name()));
    terminate();
    EXPECT_EQ(attempt(), QStringLiteral("lost"));
    EXPECT_TRUE(database.connectionLost());
    EXPECT_EQ(attempt(), QStringLiteral("lost"));
    EXPECT_EQ(events, (QStringList{"lost", "lost"}));
    run(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(server.name()));
    EXPECT_EQ(attempt(), QStringLiteral("restored"));
    EXPECT_EQ(attempt(), QStringLiteral("refeita"));
    EXPECT_EQ(events, (QStringList{"lost", "lost", "back"}));
    EXPECT_EQ(connects, 2);

    // A listener that is gone is not told.
    listener.reset();
    terminate();
    EXPECT_EQ(attempt(), QStringLiteral("restored"));
    EXPECT_EQ(events, (QStringList{"lost", "lost", "back"}));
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

// Screens build texts with values in them; the statements kept for reuse stay a bounded few.
TEST_F(QueryTest, StatementCachesKeepOnlyTheMostRecentTextsAndAreFreedOnRequest)
{
    Query q;
    const qsizetype capacity = db::statementCacheCapacity();
    for (qsizetype i = 0; i < 2 * capacity + 10; ++i) {
        q.setSql(QStringLiteral("SELECT NVL(qtd, 0) + %1 AS n FROM item WHERE id = :id").arg(i));
        q.paramByName(QStringLiteral("id")).setAsInteger(int(1 + i % 3));
        q.open();
        ASSERT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), int(1 + i % 3 + i));
        q.close();
    }
    EXPECT_EQ(db::statementCacheSize(), capacity);

    // A text dropped from the caches runs again as it did.
    q.setSql(QStringLiteral("SELECT NVL(qtd, 0) + 0 AS n FROM item WHERE id = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(2);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
    q.close();

    db::releaseStatementCaches();
    EXPECT_EQ(db::statementCacheSize(), 0);
}

// A statement run again is prepared on its connection, once. What the server then forgets under it
// (a lender's DEALLOCATE, a table whose columns changed) costs that run its preparation, never the
// run itself, nor, inside a transaction, what the transaction did before.
TEST_F(QueryTest, RepeatedStatementsArePreparedOnceAndOutliveWhatTheServerForgets)
{
    auto onConnection = [&](const char *sql) {
        PGresult *r = PQexec(conn.get(), sql);
        const QString value = PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        EXPECT_TRUE(ok) << sql;
        return value;
    };
    auto preparedOnServer = [&] {
        return onConnection("SELECT count(*) FROM pg_prepared_statements WHERE name LIKE 'prepared\\_statement\\_%'").toInt();
    };
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM item WHERE id = :id"));
    auto qtd = [&](int id) {
        q.close();
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.open();
        return q.fieldByName(QStringLiteral("QTD")).asInteger();
    };
    EXPECT_EQ(qtd(1), 1);
    EXPECT_EQ(preparedOnServer(), 0);  // a text run once is never prepared
    EXPECT_EQ(qtd(2), 2);
    EXPECT_EQ(qtd(3), 3);
    EXPECT_EQ(qtd(2), 2);
    EXPECT_EQ(database.preparedCount(), 1);
    EXPECT_EQ(preparedOnServer(), 1);

    struct Case
    {
        const char *what;
        bool inTransaction;
        const char *forget;  // run on the connection behind the database's back
        const char *column;  // a column the statement must now give
    };
    const Case cases[] = {
        {"a lender's DEALLOCATE", false, "DEALLOCATE ALL", "QTD"},
        {"a lender's DEALLOCATE inside a transaction", true, "DEALLOCATE ALL", "QTD"},
        {"a column added to the table", false, "ALTER TABLE item ADD COLUMN extra1 integer", "EXTRA1"},
        {"a column added inside the transaction", true, "ALTER TABLE item ADD COLUMN extra2 integer", "EXTRA2"},
    };
    int written = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++written;
        Query change;
        change.setSql(QStringLiteral("UPDATE item SET qtd = %1 WHERE id = 1").arg(written));
        if (c.inTransaction)
            database.startTransaction();
        change.execSql();
        onConnection(c.forget);
        EXPECT_EQ(qtd(1), written);
        EXPECT_NO_THROW(q.fieldByName(QString::fromLatin1(c.column)));
        if (c.inTransaction)
            database.commit();
        EXPECT_EQ(scalar(QStringLiteral("SELECT qtd FROM item WHERE id = 1")), QString::number(written));
        // Prepared afresh at its next runs.
        EXPECT_EQ(qtd(2), 2);
        EXPECT_EQ(qtd(3), 3);
        EXPECT_EQ(preparedOnServer(), 1);
    }
}

// The role's password, bound or typed into the text, reaches the server as a parameter.
// A text that holds a null character is refused before anything is sent: libpq ends a text at the
// null, so the server would keep "abc" of "abc\0def" without a word. Bound, applied from the cache,
// held for the commit, in a block that becomes a procedure, or written into the statement itself:
// nothing runs on the server (the sequence stays unused), and a transaction around it goes on.
TEST_F(QueryTest, ATextWithANullCharacterIsRefusedBeforeAnythingIsSent)
{
    server.execSuper(QStringLiteral("CREATE SEQUENCE enviados"));
    const QString cut = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    struct Statements : db::UpdateSql
    {
        Statements() { modifySql << QStringLiteral("UPDATE item SET nome = :NOME, qtd = nextval('enviados') WHERE id = :OLD_ID"); }
    } upd;
    Query cached;
    openCachedItems(cached, upd);
    auto exec = [](const QString &sql, const QString &nome, bool atCommit = false) {
        Query q;
        q.setSql(sql);
        if (!nome.isNull())
            q.paramByName(QStringLiteral("nome")).setAsString(nome);
        atCommit ? q.execSqlAtCommit() : q.execSql();
    };
    const QString insert = QStringLiteral("INSERT INTO item (id, nome) VALUES (nextval('enviados') + 10, :nome)");
    const struct
    {
        const char *what;
        bool inTransaction;
        std::function<void()> run;
    } cases[] = {
        {"bound", false, [&] { exec(insert, cut); }},
        {"bound in a transaction", true, [&] { exec(insert, cut); }},
        {"held for the commit", true, [&] { exec(insert, cut, true); }},
        {"a block made a procedure", false,
         [&] { exec(QStringLiteral("begin update item set nome = :nome, qtd = nextval('enviados') where id = 1; end;"), cut); }},
        {"written into the statement", false,
         [&] { exec(QStringLiteral("UPDATE item SET qtd = nextval('enviados'), nome = '%1' WHERE id = 1").arg(cut), QString()); }},
        {"a cached change applied", false,
         [&] {
             cached.edit();
             cached.fieldByName(QStringLiteral("NOME")).setAsString(cut);
             cached.post();
             database.applyUpdates({&cached});
         }},
        {"a cached change applied in a transaction", true,
         [&] {
             db::Transaction nested(database);
             nested.applyUpdates({&cached});
             nested.commit();
         }},
    };
    int qtd = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<db::Transaction> transaction;
        if (c.inTransaction) {
            transaction.emplace(database);
            exec(QStringLiteral("UPDATE item SET qtd = %1 WHERE id = 3").arg(++qtd), QString());
        }
        try {
            c.run();
            ADD_FAILURE() << "the text went through";
        } catch (const db::EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("caractere nulo"))) << qPrintable(e.message());
        }
        EXPECT_EQ(database.heldForCommit(), 0);
        if (transaction) {
            ASSERT_TRUE(database.inTransaction());
            transaction->commit();
            EXPECT_EQ(scalar(QStringLiteral("SELECT qtd FROM item WHERE id = 3")), QString::number(qtd))
                << "the transaction went on";
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(nome, ',' ORDER BY id) FROM item")).toStdString(),
                  "Alcatra,Picanha,Maminha");
        EXPECT_EQ(scalar(QStringLiteral("SELECT is_called FROM enviados")).toStdString(), "f") << "nothing ran";
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname LIKE 'oracle_block_%'")).toStdString(),
                  "0");
    }
    // The cached change stays as it was posted, to be typed again.
    EXPECT_TRUE(cached.updatesPending());
    EXPECT_EQ(cached.fieldByName(QStringLiteral("NOME")).asString(), cut);
    EXPECT_EQ(cached.fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Alcatra"));
}

TEST_F(QueryTest, SetRoleIdentifiedByRunsWithThePasswordBound)
{
    const QString password = testsupport::ClusterSettings::get().rolePassword;
    struct Case
    {
        QString sql;
        QString bound;  // empty: the password is in the text
    } cases[] = {
        {QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY :SENHA"), password},
        {QStringLiteral("SET ROLE NORVA_USER IDENTIFIED BY ") + password, QString()},
    };
    for (const Case &c : cases) {
        Query q;
        q.setSql(c.sql);
        if (!c.bound.isEmpty())
            q.paramByName(QStringLiteral("SENHA")).setAsString(c.bound);
        q.execSql();
        q.setSql(QStringLiteral("SELECT current_user AS quem"));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("QUEM")).asString(), QStringLiteral("norva_user"));
        q.close();
        q.setSql(QStringLiteral("RESET ROLE"));
        q.execSql();
    }
}

} // namespace
