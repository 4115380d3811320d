/*
 * Lays out a report straight from two live database queries, one for the master rows and one for a
 * list under each row. QueryData wraps each query for the report, and the beforeDetail hook
 * closes, parameterises and reopens the list's query before that row's list is placed. The texts
 * of each page then show which rows were read and when.
 */
#include "platform/db/Query.h"
#include "platform/print/Report.h"
#include "tests/support/ServerSession.h"

#include <gtest/gtest.h>

using print::Element;
using print::Report;

namespace {

// The session is a base of the fixture, so it exists before the test body runs and ends after it.
class QueryReport : public ::testing::Test, protected testsupport::ServerSession
{
};

// Master rows and, for each, its detail rows fetched again through a parameter, as a sheet's list of
// openings with their halves reads them.
TEST_F(QueryReport, bandsReadTheQueriesRowsByFieldNameWithTheListReopenedForEachMasterRow)
{
    db::Query master;
    // Gives A/1/1.5, A/2/3.0 and B/3/4.5, so a page per camara makes two pages.
    master.setSql(QStringLiteral("SELECT g AS camara, n AS id, n * 1.5 AS ph FROM (VALUES ('A', 1), ('A', 2), ('B', 3)) v(g, n) ORDER BY n"));
    master.open();
    db::Query items;
    items.setSql(QStringLiteral("SELECT x AS seq FROM generate_series(1, 5) x WHERE x <= :ID ORDER BY x"));

    print::QueryData masterData(master);
    print::QueryData itemData(items);
    Report report;
    report.data = &masterData;
    print::Group group;
    // The query names this column in lower case, so the lookup has to ignore case.
    group.field = QStringLiteral("CAMARA");
    group.startsNewPage = true;
    group.header.height = 10;
    group.header.addField(QRectF(0, 0, 40, 10), QStringLiteral("camara"));
    report.groups.push_back(group);
    report.detail.height = 10;
    report.detail.addField(QRectF(0, 0, 40, 10), QStringLiteral("PH"), Qt::AlignRight, QStringLiteral("#,0.00;-#,0.00"));
    print::ColumnList list;
    list.data = &itemData;
    list.columns = 2;
    list.row.height = 5;
    list.row.addField(QRectF(0, 0, 20, 5), QStringLiteral("SEQ"));
    report.detailList = list;
    report.beforeDetail = [&](int row) {
        items.close();
        // The row comes from the hook's argument, not from the query's cursor, which stays on the
        // first record.
        items.paramByName(QStringLiteral("ID")).setAsInteger(masterData.value(row, QStringLiteral("ID")).toInt());
        items.open();
    };

    ASSERT_EQ(report.layout(), 2);
    const auto texts = [&](int page) {
        QStringList list;
        for (const auto &item : report.pages()[size_t(page)].items)
            if (item.element.kind == Element::Field)
                list << item.element.field + '=' + report.textOf(item, page);
        return list;
    };
    // Ids 1 and 2 fetch one and two list rows, each placed right after its own detail.
    EXPECT_EQ(texts(0), (QStringList{"camara=A", "PH=1,50", "SEQ=1", "PH=3,00", "SEQ=1", "SEQ=2"}));
    EXPECT_EQ(texts(1), (QStringList{"camara=B", "PH=4,50", "SEQ=1", "SEQ=2", "SEQ=3"}));
    EXPECT_EQ(master.recNo(), 1);  // read without moving the cursor
    EXPECT_THROW(masterData.value(0, QStringLiteral("NADA")), std::exception);
}

} // namespace
