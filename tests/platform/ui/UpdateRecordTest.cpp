// A post first has every control bound to the query write the value it holds and has not written yet
// (an edit box typed into, a date changed, a grid cell whose editor is still open), so that a value
// saved by a short-cut or a button that never takes the focus is not lost; a refusal stops the post.
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/ServerSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class UpdateRecordTest : public ::testing::Test, protected testsupport::ServerSession
{
protected:
    UpdateRecordTest()
    {
        server.execSuper(QStringLiteral(
            "CREATE TABLE item (id numeric PRIMARY KEY, nome varchar(40), peso numeric(10,3), data timestamp(0));"
            "INSERT INTO item VALUES (1, 'Alcatra', 10.5, '2026-03-02 14:30:00'), (2, 'Picanha', 20.25, NULL);"));
        upd.modifySql << QStringLiteral("UPDATE item SET nome = :NOME, peso = :PESO, data = :DATA WHERE id = :OLD_ID");
        query.cachedUpdates = true;
        query.updateObject = &upd;
        query.setSql(QStringLiteral("SELECT id, nome, peso, data FROM item ORDER BY id"));
        query.open();
        query.beforePost = [this](db::Query &) { ++posts; };

        auto *layout = new QVBoxLayout(&window);
        edit = new ui::DBEdit(&window);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("NOME"));
        date = new ui::DBDateEdit(&window);
        date->setDataSource(&source);
        date->setDataField(QStringLiteral("DATA"));
        grid = new ui::DBGrid(&window);
        std::vector<ui::GridColumn> columns;
        for (const char *name : {"ID", "NOME", "PESO"}) {
            ui::GridColumn c;
            c.name = c.fieldName = QString::fromLatin1(name);
            columns.push_back(c);
        }
        grid->setColumns(std::move(columns));
        grid->setQuery(&query);
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(date), static_cast<QWidget *>(grid)})
            layout->addWidget(w);
        window.show();
    }

    QModelIndex cell(const QString &field) const
    {
        return grid->gridModel()->index(query.recNo() - 1, grid->gridModel()->columnOfField(field));
    }
    // Types into the current record's cell, leaving its editor open.
    void typeInCell(const QString &field, const QString &text)
    {
        grid->setCurrentIndex(cell(field));
        grid->edit(cell(field));
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell(field)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    void typeInEdit(const QString &text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QString stored(const QString &field) const
    {
        return query.fieldByName(field).formatValue(query.valueAt(query.recNo() - 1, query.fieldByName(field).index()));
    }

    struct Control
    {
        const char *name;
        QString field;
        std::function<void(UpdateRecordTest &)> change;
        core::Variant written;
    };
    static std::vector<Control> controls()
    {
        const QString peso = QStringLiteral("12") + core::formatSettings().decimalSeparator + QStringLiteral("5");
        return {
            {"edit box", QStringLiteral("NOME"), [](UpdateRecordTest &t) { t.typeInEdit(QStringLiteral("Cupim")); },
             core::Variant(QStringLiteral("Cupim"))},
            {"date edit", QStringLiteral("DATA"), [](UpdateRecordTest &t) { t.date->setDate(QDate(2026, 4, 5)); },
             core::Variant(core::TDateTime::fromDate(QDate(2026, 4, 5)))},
            {"grid cell editor", QStringLiteral("PESO"), [peso](UpdateRecordTest &t) { t.typeInCell(QStringLiteral("PESO"), peso); },
             core::Variant(12.5)},
        };
    }

    db::UpdateSql upd;
    db::Query query;
    ui::DataSource source{&query};
    QWidget window;
    ui::DBEdit *edit;
    ui::DBDateEdit *date;
    ui::DBGrid *grid;
    int posts = 0;
};

TEST_F(UpdateRecordTest, AValueStillInItsControlIsWrittenBeforeThePost)
{
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        posts = 0;
        const QString before = stored(c.field);
        c.change(*this);
        // Nothing written yet: the control holds the value.
        EXPECT_EQ(query.state(), db::DataSetState::Browse);
        EXPECT_EQ(stored(c.field), before);

        query.post();
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(query.state(), db::DataSetState::Browse);
        EXPECT_EQ(stored(c.field), query.fieldByName(c.field).formatValue(c.written));
        EXPECT_TRUE(query.updatesPending());
        EXPECT_EQ(grid->indexWidget(cell(c.field)), nullptr);  // an editor is closed as when left
        database.applyUpdates({&query});
        // Written once: a second post has nothing to write.
        query.post();
        EXPECT_EQ(posts, 1);
        EXPECT_FALSE(query.updatesPending());
    }
    EXPECT_EQ(server.scalarSuper(QStringLiteral("SELECT nome || ' ' || peso || ' ' || data FROM item WHERE id = 1")),
              QStringLiteral("Cupim 12.500 2026-04-05 00:00:00"));
}

TEST_F(UpdateRecordTest, ARefusedValueStopsThePostAndStaysInItsControl)
{
    for (const Control &c : controls()) {
        SCOPED_TRACE(c.name);
        posts = 0;
        const QString before = stored(c.field);
        db::Field &field = query.fieldByName(c.field);
        field.onValidate = [](db::Field &) { throw core::Exception(QStringLiteral("recusado")); };
        c.change(*this);
        EXPECT_THROW(query.post(), core::Exception);
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(stored(c.field), before);
        EXPECT_EQ(grid->indexWidget(cell(c.field)) != nullptr, c.field == QLatin1String("PESO"));
        // Accepted now, the same pending value is written by the next post.
        field.onValidate = nullptr;
        query.post();
        EXPECT_EQ(posts, 1);
        EXPECT_EQ(stored(c.field), query.fieldByName(c.field).formatValue(c.written));
        query.cancelUpdates();
    }
}

// A control the user did not change writes nothing: a date edit that shows only the date of a value
// with a time leaves the time alone, and an editor opened and not typed into changes no record.
TEST_F(UpdateRecordTest, UntouchedControlsWriteNothing)
{
    grid->setCurrentIndex(cell(QStringLiteral("NOME")));
    grid->edit(cell(QStringLiteral("NOME")));
    ASSERT_NE(grid->indexWidget(cell(QStringLiteral("NOME"))), nullptr);
    query.post();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(query.state(), db::DataSetState::Browse);
    EXPECT_FALSE(query.updatesPending());
    EXPECT_EQ(query.fieldByName(QStringLiteral("DATA")).asDateTime().toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(14, 30)));
}

} // namespace
