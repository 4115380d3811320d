// A grid's columns are as wide as their titles, in the header's current font.
#include "platform/ui/DBGrid.h"

#include <QHeaderView>

#include <gtest/gtest.h>

TEST(GridColumns, TitlesAreMeasuredAgainWhenTheirTextOrFontChanges)
{
    ui::DBGrid grid;
    // Builds a single column that differs only in its caption, so a change of width can come from
    // nothing else.
    auto columns = [](const QString &caption) {
        return std::vector<ui::GridColumn>{ui::GridColumn{.name = QStringLiteral("colPeso"), .fieldName = QStringLiteral("PESO"),
                                                          .caption = caption}};
    };
    grid.setColumns(columns(QStringLiteral("Peso")));
    const int shortTitle = grid.columnWidth(0);

    grid.setColumns(columns(QStringLiteral("Peso Líquido da Carcaça Resfriada")));
    const int longTitle = grid.columnWidth(0);
    EXPECT_GT(longTitle, shortTitle);

    QFont larger = grid.horizontalHeader()->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    grid.horizontalHeader()->setFont(larger);
    // The columns are set again with the same caption: the text is unchanged, so a width
    // remembered by text alone would miss the doubled font size.
    grid.setColumns(columns(QStringLiteral("Peso Líquido da Carcaça Resfriada")));
    EXPECT_GT(grid.columnWidth(0), longTitle);
}
