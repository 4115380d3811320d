// The grid's model over a query: each change of the query reaches the views as the change of rows it
// is, checked by Qt's model tester, and the grid's current cell stays where the query's record is.
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "tests/platform/core/QtPrinters.h"
#include "tests/support/ServerSession.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using db::Query;

namespace {

// The tester's complaints, gathered while one is alive, so that each becomes a failure of the test.
class ModelTesterFailures
{
public:
    // The previous handler is kept in a static, so only one object may be alive at a time: a
    // second would save handle as its own predecessor, and handle would then call itself without
    // end.
    ModelTesterFailures() { s_previous = qInstallMessageHandler(&ModelTesterFailures::handle); }
    ~ModelTesterFailures() { qInstallMessageHandler(s_previous); }
    // Returned by reference so that the test can empty the list after each step.
    static QStringList &messages()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only the model tester's category is caught; other messages go on to the handler that was
        // there before.
        if (context.category && qstrcmp(context.category, "qt.modeltest") == 0 && type >= QtWarningMsg)
            messages() << text;
        else if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// The notices a model gives, one text each: "inserted 1", "removed 0", "changed 1-1", "reset".
class Notices
{
public:
    explicit Notices(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex &, int first, int last) { add("inserted", first, last); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex &, int first, int last) { add("removed", first, last); });
        // The range is written out even for one row, as "changed 1-1", while inserted and removed
        // rows shorten it to "inserted 1". A notice that does not reach from the first to the last
        // column gets a suffix, so it matches no expected text.
        QObject::connect(model, &QAbstractItemModel::dataChanged, &m_context,
                         [this, model](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                             // Whole rows only: a grid paints a row as one.
                             const bool wholeRows = topLeft.column() == 0 && bottomRight.column() == model->columnCount() - 1;
                             seen << QStringLiteral("changed %1-%2%3")
                                         .arg(topLeft.row())
                                         .arg(bottomRight.row())
                                         .arg(wholeRows ? QString() : QStringLiteral(" (part of a row)"));
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, [this] { seen << QStringLiteral("reset"); });
    }
    // Hands over the notices and leaves the list empty, so each step is compared with its own
    // notices only.
    QStringList take() { return std::exchange(seen, {}); }

    QStringList seen;

private:
    void add(const char *what, int first, int last)
    {
        seen << (first == last ? QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(first)
                               : QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last));
    }
    // Receiver of all the connections: they end when it is destroyed. Being declared after the
    // list, it goes first, so no notice can reach a list that is gone.
    QObject m_context;
};

// The update writes only nome and qtd, so a test that edits peso would not find its value on the
// server.
struct ItemStatements : db::UpdateSql
{
    ItemStatements()
    {
        modifySql << QStringLiteral("UPDATE item SET nome = :NOME, qtd = :QTD WHERE id = :OLD_ID");
        insertSql << QStringLiteral("INSERT INTO item (id, nome, peso, qtd) VALUES (:ID, :NOME, :PESO, :QTD)");
        deleteSql << QStringLiteral("DELETE FROM item WHERE id = :OLD_ID");
    }
};

// A grid over the items of a database of its own, written at each post; its columns show the
// fields in an order of their own, the weight under a format of the column.
class QueryModelTest : public ::testing::Test, protected testsupport::ServerSession
{
protected:
    // Grid, columns and query are joined before the query opens, so the rows reach the grid
    // through the model's own notices.
    void SetUp() override
    {
        server.execSuper(QStringLiteral(
            "CREATE TABLE item (id integer PRIMARY KEY, nome varchar(40), peso numeric(10,3), qtd integer);"
            "INSERT INTO item VALUES (1, 'Alcatra', 10.5, 1), (2, 'Picanha', 20.25, 2), (3, 'Maminha', 30, 3),"
            " (4, 'Cupim', 40, 4);"));
        query.updateObject = &statements;
        query.setSql(QStringList{QStringLiteral("SELECT id, nome, peso, qtd FROM item"), QStringLiteral("ORDER BY id")});
        std::vector<ui::GridColumn> columns;
        for (const char *name : {"NOME", "ID", "PESO", "QTD"}) {
            ui::GridColumn c;
            c.name = c.fieldName = QString::fromLatin1(name);
            c.caption = c.name.toLower();
            columns.push_back(c);
        }
        // Index 2 is PESO in the order of the list above, not in the order of the query's fields.
        columns[2].displayFormat = QStringLiteral("0.000");
        grid.setColumns(std::move(columns));
        grid.setQuery(&query);
        query.open();
    }

    ui::QueryModel &model() { return *grid.gridModel(); }

    // What the grid shows of each row, and what the query holds, as "id name" lines.
    QStringList shown()
    {
        // The grid shows NOME in column 0 and ID in column 1, so the two are swapped here to give
        // the same "id name" text as held.
        QStringList rows;
        for (int row = 0; row < model().rowCount(); ++row)
            rows << model().index(row, 1).data().toString() + u' ' + model().index(row, 0).data().toString();
        return rows;
    }
    QStringList held() const
    {
        // Goes by field name and row number, independent of the grid's columns and without moving
        // the query's current record.
        QStringList rows;
        for (int row = 0; row < query.recordCount(); ++row)
            rows << query.valueAt(row, query.fieldByName(QStringLiteral("ID")).index()).toString() + u' '
                        + query.valueAt(row, query.fieldByName(QStringLiteral("NOME")).index()).toString();
        return rows;
    }

    void setName(const QString &name) { query.fieldByName(QStringLiteral("NOME")).setAsString(name); }

    // The query points to these statements and the grid to the query, so the order of declaration
    // matters: destruction runs backwards, grid first, statements last.
    ItemStatements statements;
    Query query;
    ui::DBGrid grid;
};

TEST_F(QueryModelTest, EachChangeReachesTheViewsAsTheRowsItChanged)
{
    ModelTesterFailures failures;
    // In warning mode the tester reports through the message handler, so the collector above has
    // to be alive before it.
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    Notices notices(&model());

    const auto newItem = [this](int id, const char *name) {
        query.fieldByName(QStringLiteral("ID")).setAsInteger(id);
        setName(QString::fromUtf8(name));
    };
    // The steps build on each other: each starts from the rows and the current record the one
    // before left, so they cannot be reordered or taken out singly.
    const struct
    {
        const char *step;
        std::function<void()> run;
        QStringList notices;
        int currentRow;  // of the query and of the grid afterwards
    } steps[] = {
        {"insert before the second row, then post",
         [&] {
             // The new row takes index 1 and pushes Picanha to index 2. Four notices follow: one
             // for the insert, one for each of the two fields set, one for the post.
             query.setRecNo(2);
             query.insert();
             newItem(5, "Fraldinha");
             query.post();
         },
         {"inserted 1", "changed 1-1", "changed 1-1", "changed 1-1"}, 1},
        {"edit and post",
         [&] {
             query.edit();
             setName(QStringLiteral("Fraldinha grossa"));
             query.post();
         },
         {"changed 1-1", "changed 1-1"}, 1},
        {"append, then cancel",
         [&] {
             query.append();
             newItem(6, "Acém");
             // The appended row was the sixth, index 5; once it is removed the current record
             // falls back to the last remaining row, index 4.
             query.cancel();
         },
         {"inserted 5", "changed 5-5", "changed 5-5", "removed 5"}, 4},
        {"edit, then cancel",
         [&] {
             query.setRecNo(3);
             query.edit();
             setName(QStringLiteral("Picanha nobre"));
             // One notice for the changed name and one for putting the old name back; edit itself
             // gives none.
             query.cancel();
         },
         {"changed 2-2", "changed 2-2"}, 2},
        // The grid moves its current cell up from a removed row; the query's next row is current.
        {"delete a row in the middle", [&] { query.deleteRecord(); }, {"removed 2"}, 2},
        {"delete the last row",
         [&] {
             // The rows are now 1, 5, 3 and 4. Removing index 3 leaves no next row, so the row
             // before it, index 2, becomes current.
             query.last();
             query.deleteRecord();
         },
         {"removed 3"}, 2},
        {"refresh the rows changed on the server",
         [&] {
             server.execSuper(QStringLiteral("UPDATE item SET nome = upper(nome), qtd = 10 WHERE id IN (1, 3)"));
             Query changes;
             changes.setSql(QStringLiteral("SELECT id, nome, peso, qtd FROM item WHERE id IN (1, 3)"));
             changes.open();
             // Items 1 and 3 stand at rows 0 and 2, and one notice spans both, with the untouched
             // row 1 in between. ASSERT_TRUE leaves only this lambda when it fails; the checks of
             // the step still run.
             ASSERT_TRUE(query.refreshRows(changes, QStringLiteral("ID"), {QStringLiteral("ID")}));
         },
         {"changed 0-2"}, 2},
        {"reopen", [&] { query.refresh(); }, {"reset", "reset"}, 2},
        {"insert into an empty result",
         [&] {
             // Closing and opening give one reset each. The insert then starts from no rows at
             // all, so the new row is index 0.
             query.close();
             query.setSql(QStringLiteral("SELECT id, nome, peso, qtd FROM item WHERE id < 0"));
             query.open();
             query.insert();
             newItem(7, "Contrafilé");
             query.post();
         },
         {"reset", "reset", "inserted 0", "changed 0-0", "changed 0-0", "changed 0-0"}, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        EXPECT_EQ(notices.take(), s.notices);
        EXPECT_EQ(shown(), held());
        // recNo counts from 1, rows from 0. Reopening keeps the position, not the record: row 2
        // was item 3 and is item 5 once the rows are sorted by id again.
        EXPECT_EQ(query.recNo() - 1, s.currentRow);
        EXPECT_EQ(grid.currentIndex().row(), s.currentRow);
        EXPECT_EQ(ModelTesterFailures::messages(), QStringList());
        // Cleared so that a complaint is charged only to the step that caused it.
        ModelTesterFailures::messages().clear();
    }
    // Shows what really reached the table: items 2 and 4 were deleted, the cancelled item 6 was
    // never written, and the cancelled name is nowhere.
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT string_agg(id || ' ' || nome, ', ' ORDER BY id) FROM item")),
              QStringLiteral("1 ALCATRA, 3 MAMINHA, 5 Fraldinha grossa, 7 Contrafilé"));
}

// A post leaves the grid's current cell and selection as they were; a column keeps showing its field
// when the query is reopened with its fields in another order.
TEST_F(QueryModelTest, PostKeepsTheCurrentCellAndReopenFindsTheFieldsAgain)
{
    // Moving the grid's current cell moves the query along, row 2 being record 3; column 3 shows
    // QTD.
    grid.setCurrentIndex(model().index(2, 3));
    ASSERT_EQ(query.recNo(), 3);
    query.edit();
    query.fieldByName(QStringLiteral("QTD")).setAsInteger(30);
    query.post();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.currentIndex().column(), 3);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(model().index(2, 3).data().toString(), QStringLiteral("30"));

    query.close();
    // Both the fields and the rows come back in reverse order, so a column that remembered a
    // field's position would show the wrong values.
    query.setSql(QStringLiteral("SELECT qtd, peso, nome, id FROM item ORDER BY id DESC"));
    query.open();
    EXPECT_EQ(shown(), (QStringList{"4 Cupim", "3 Maminha", "2 Picanha", "1 Alcatra"}));
    // Row 3 is now item 1 with weight 10.5, which the column's format "0.000" pads to three
    // decimals, using the separator of the current format settings.
    EXPECT_EQ(model().index(3, 2).data().toString(), QStringLiteral("10") + core::formatSettings().decimalSeparator + "500");
    EXPECT_EQ(model().index(3, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The title still comes from the column, although the query's first field is now qtd.
    EXPECT_EQ(model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("nome"));
}

} // namespace
