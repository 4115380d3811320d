// Controls bound to a query that is destroyed before them (a form frees its datasets before its base
// unhooks the grids) let go of it.
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

TEST(DataLinks, ControlsThatOutliveTheirQueryLetGoOfIt)
{
    // The query lives in storage of the test's own, so that a control still pointing there after the
    // query is gone meets scribbled memory instead of a value that happens to be intact.
    alignas(db::Query) unsigned char storage[sizeof(db::Query)];
    auto *query = new (storage) db::Query;
    query->setSql(QStringLiteral("SELECT nome FROM item"));

    ui::DataSource source(query);
    auto grid = std::make_unique<ui::DBGrid>();
    grid->setQuery(query);
    auto edit = std::make_unique<ui::DBEdit>();
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("NOME"));
    auto combo = std::make_unique<ui::DBLookupComboBox>();
    combo->setListSource(&source);
    auto check = std::make_unique<ui::DBCheckBox>();
    check->setDataSource(&source);
    check->setDataField(QStringLiteral("NOME"));

    // The notice goes out even while the query's controls are disabled.
    query->disableControls();
    query->~Query();
    std::memset(storage, 0xA5, sizeof storage);

    EXPECT_EQ(grid->gridModel()->query(), nullptr);
    EXPECT_EQ(grid->gridModel()->rowCount(), 0);
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(edit->field(), nullptr);

    // Tearing the controls down, and binding them again, touches nothing of the freed query.
    db::Query other;
    source.setDataSet(&other);
    grid->setQuery(&other);
    check.reset();
    combo.reset();
    edit.reset();
    grid.reset();
    source.setDataSet(nullptr);
}
