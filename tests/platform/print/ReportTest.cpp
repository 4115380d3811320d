/*
 * Lays out reports from in-memory tables and checks where each band and text lands, then draws
 * some of them to PDF, printer and image. The tests share one page setup, setUpReport, and add
 * groups, lists or a summary to it before calling layout, which fills pages() with placed items.
 * Helpers read the items back as texts by field, by fixed text or by kind. Heights are chosen so
 * that the expected page breaks and positions can be worked out by hand in millimetres. Hooks such
 * as beforeGroup and beforeDetail swap the data of a list while the layout runs.
 */
#include "platform/print/Report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

using core::Variant;
using print::Band;
using print::ColumnList;
using print::Element;
using print::Report;
using print::TableData;

namespace {

// A4 with margins of 10 mm leaves 277 mm (portrait) or 190 mm (landscape) of height; a header of 20 mm
// and a footer of 17 mm leave a body of 240 or 153 mm, 24 or 15 detail rows of 10 mm.
constexpr qreal headerHeight = 20;
constexpr qreal footerHeight = 17;
constexpr qreal rowHeight = 10;

// Rows numbered from 1 in field N, with the group of each in field GRUPO.
TableData numbered(int count, const QStringList &groups = {})
{
    std::vector<std::vector<Variant>> rows;
    // The group names are indexed by row, so the list must be empty or hold at least count names;
    // without names GRUPO is an empty text.
    for (int i = 0; i < count; ++i)
        rows.push_back({Variant(i + 1), Variant(groups.isEmpty() ? QString() : groups[i])});
    return TableData({QStringLiteral("N"), QStringLiteral("GRUPO")}, std::move(rows));
}

// Gives a report its page header, page footer and one detail field. The report keeps the address
// of the table, so the table must outlive the report's layout and every later read of its texts.
void setUpReport(Report &report, const TableData &data, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    report.pageLayout.setOrientation(orientation);
    report.data = &data;
    // A fixed time keeps the printed date the same on every run.
    report.printTime = core::TDateTime::fromParts(2026, 12, 15, 14, 30);
    report.pageHeader.height = headerHeight;
    report.pageHeader.addText(QRectF(0, 0, 190, 8), QStringLiteral("Título"), Qt::AlignHCenter);
    report.pageFooter.height = footerHeight;
    report.pageFooter.addSystem(Element::PageOfPages, QRectF(100, 5, 90, 6), QStringLiteral("Página %1 de %2"),
                                Qt::AlignRight);
    report.pageFooter.addSystem(Element::PrintDateTime, QRectF(0, 5, 60, 6));
    report.detail.height = rowHeight;
    report.detail.addField(QRectF(0, 0, 30, rowHeight), QStringLiteral("N"), Qt::AlignRight);
}

// The texts of one page whose element has the given text or field, in the order they were placed.
QStringList textsOf(const Report &report, int page, const QString &key)
{
    // Fields are matched by field name and other elements by their raw text, before placeholders
    // are filled in; what is returned is the text as printed.
    QStringList texts;
    for (const auto &item : report.pages()[size_t(page)].items)
        if ((item.element.kind == Element::Field ? item.element.field : item.element.text) == key)
            texts << report.textOf(item, page);
    return texts;
}

// Selecting by kind suits elements whose printed text differs from their template, such as the
// page number.
QStringList textsOf(const Report &report, int page, Element::Kind kind)
{
    QStringList texts;
    for (const auto &item : report.pages()[size_t(page)].items)
        if (item.element.kind == kind)
            texts << report.textOf(item, page);
    return texts;
}

// The values of field N on every page, page by page.
std::vector<QStringList> numbersByPage(const Report &report)
{
    // Every field N counts, whichever band it sits in, so a list row or a group footer that shows
    // N adds its value next to those of the detail rows.
    std::vector<QStringList> pages;
    for (int p = 0; p < report.pageCount(); ++p)
        pages.push_back(textsOf(report, p, QStringLiteral("N")));
    return pages;
}

// Both ends are included, and the list is empty when to is below from: a page with no rows asks
// for range(1, 0).
QStringList range(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

// The size of perPage is also the expected page count, so {0} means that a report without rows
// still has one page.
struct OverflowCase
{
    int rows;
    QPageLayout::Orientation orientation;
    std::vector<int> perPage;
};

class DetailOverflow : public ::testing::TestWithParam<OverflowCase>
{
};

TEST_P(DetailOverflow, rowsGoOnInOrderOnNewPagesAndStayInsideTheBody)
{
    const auto &c = GetParam();
    const TableData data = numbered(c.rows);
    Report report;
    setUpReport(report, data, c.orientation);
    // The page count is asserted first because the loop indexes perPage by page.
    ASSERT_EQ(report.layout(), int(c.perPage.size()));
    // Measured from the top of the printable area, like the items' origins: 277 - 17 = 260 mm in
    // portrait, exactly where the 24th row ends (20 + 24 * 10). In landscape it is 173 mm and the
    // 15th row ends at 170.
    const qreal bodyBottom = report.pageLayout.paintRect(QPageLayout::Millimeter).height() - footerHeight;
    int next = 1;
    for (int p = 0; p < report.pageCount(); ++p) {
        const QStringList numbers = textsOf(report, p, QStringLiteral("N"));
        EXPECT_EQ(numbers, range(next, next + c.perPage[size_t(p)] - 1)) << "page " << p + 1;
        // Advances by the rows really found, so a lost or repeated row at a page break shows up as
        // a wrong range.
        next += int(numbers.size());
        EXPECT_EQ(textsOf(report, p, QStringLiteral("Título")), QStringList{QStringLiteral("Título")});
        for (const auto &item : report.pages()[size_t(p)].items)
            if (item.element.field == QStringLiteral("N")) {
                // The small allowance absorbs floating-point rounding when a row ends exactly on
                // the limit.
                EXPECT_LE(item.origin.y() + rowHeight, bodyBottom + 1e-6);
            }
    }
}

// Covers no rows, a page filled exactly (24), one row too many (25), two full pages and one row
// (49 = 24 + 24 + 1), and the shorter landscape body, where 24 rows split into 15 and 9.
INSTANTIATE_TEST_SUITE_P(Report, DetailOverflow,
                         ::testing::Values(OverflowCase{0, QPageLayout::Portrait, {0}},
                                           OverflowCase{24, QPageLayout::Portrait, {24}},
                                           OverflowCase{25, QPageLayout::Portrait, {24, 1}},
                                           OverflowCase{49, QPageLayout::Portrait, {24, 24, 1}},
                                           OverflowCase{24, QPageLayout::Landscape, {15, 9}},
                                           OverflowCase{31, QPageLayout::Landscape, {15, 15, 1}}));

TEST(Report, everyPageShowsItsNumberOfThePageCountAndThePrintTime)
{
    const TableData data = numbered(60);
    Report report;
    setUpReport(report, data);
    // 60 rows fill 24 + 24 + 12. The first page can name the total of 3 only because its texts are
    // read after the whole layout is done.
    ASSERT_EQ(report.layout(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(textsOf(report, p, Element::PageOfPages), QStringList{QStringLiteral("Página %1 de 3").arg(p + 1)});
        EXPECT_EQ(textsOf(report, p, Element::PrintDateTime), QStringList{QStringLiteral("15/12/2026 14:30")});
    }
}

TEST(Report, aGroupThatStartsANewPageGetsItsOwnPagesWithItsHeaderAndFooter)
{
    const TableData data = numbered(6, {"A", "A", "B", "B", "B", "C"});
    for (const bool newPage : {true, false}) {
        Report report;
        setUpReport(report, data);
        report.title.height = 15;
        report.title.addText(QRectF(0, 0, 190, 15), QStringLiteral("Relatório"));
        print::Group group;
        group.field = QStringLiteral("GRUPO");
        group.startsNewPage = newPage;
        group.header.height = 8;
        group.header.addField(QRectF(0, 0, 50, 8), QStringLiteral("GRUPO"));
        group.footer.height = 8;
        group.footer.addText(QRectF(0, 0, 50, 8), QStringLiteral("Total"));
        group.footer.addField(QRectF(50, 0, 50, 8), QStringLiteral("N"));
        report.groups.push_back(group);
        std::vector<int> groupStarts;
        // Records the row at which each group begins; the level is not needed with a single group.
        report.beforeGroup = [&](int level, int row) { groupStarts.push_back(row); };
        report.layout();
        // GRUPO changes at rows 2 and 5, counted from 0, and the first row opens a group too. The
        // hook runs once per group whether or not the group breaks the page.
        EXPECT_EQ(groupStarts, (std::vector<int>{0, 2, 5}));
        if (!newPage) {
            // Everything fits on one page: 15 mm of title, three groups with 16 mm of header and
            // footer, and 60 mm of rows make 123 of the 240 mm.
            ASSERT_EQ(report.pageCount(), 1);
            EXPECT_EQ(textsOf(report, 0, QStringLiteral("GRUPO")), (QStringList{"A", "B", "C"}));
            continue;
        }
        ASSERT_EQ(report.pageCount(), 3);
        // The footer reads the group's last row; the title stays on the first page with the first group.
        EXPECT_EQ(numbersByPage(report), (std::vector<QStringList>{{"1", "2", "2"}, {"3", "4", "5", "5"}, {"6", "6"}}));
        for (int p = 0; p < 3; ++p) {
            // The page index is added to the letter, so pages 0, 1 and 2 expect A, B and C, each
            // once.
            EXPECT_EQ(textsOf(report, p, QStringLiteral("GRUPO")), QStringList{QString(QChar(u'A' + p))});
            EXPECT_EQ(textsOf(report, p, QStringLiteral("Total")).size(), 1);
            EXPECT_EQ(textsOf(report, p, QStringLiteral("Relatório")).size(), p == 0 ? 1 : 0);
        }
    }
}

TEST(Report, aGroupFooterListsTheRowsFetchedWhenItsGroupBegan)
{
    const TableData data = numbered(3, {"A", "A", "B"});
    const TableData totalsA({QStringLiteral("STATUS")}, {{Variant("OK")}, {Variant("DESVIO")}});
    const TableData totalsB({QStringLiteral("STATUS")}, {{Variant("OK")}});
    Report report;
    setUpReport(report, data);
    print::Group group;
    group.field = QStringLiteral("GRUPO");
    group.startsNewPage = true;
    group.footer.height = 5;
    group.footer.addText(QRectF(0, 0, 50, 5), QStringLiteral("TOTAL"));
    // footerList is optional, so it needs a value before its row can be described through the
    // arrow.
    group.footerList = ColumnList{};
    group.footerList->row.height = 5;
    group.footerList->row.addField(QRectF(0, 0, 50, 5), QStringLiteral("STATUS"));
    report.groups.push_back(group);
    // push_back stored a copy of the group, so the hook has to change report.groups[0]; changing
    // the local group would not reach the layout.
    report.beforeGroup = [&](int, int row) {
        report.groups[0].footerList->data = data.value(row, QStringLiteral("GRUPO")).toString() == "A" ? &totalsA : &totalsB;
    };
    ASSERT_EQ(report.layout(), 2);
    const auto placed = [&](int page) {
        QStringList texts;
        for (const auto &item : report.pages()[size_t(page)].items)
            if (item.element.kind == Element::Field || item.element.text == "TOTAL")
                texts << report.textOf(item, page);
        return texts;
    };
    // The footer band comes first and its list follows, with the rows of this page's group only.
    EXPECT_EQ(placed(0), (QStringList{"1", "2", "TOTAL", "OK", "DESVIO"}));
    EXPECT_EQ(placed(1), (QStringList{"3", "TOTAL", "OK"}));
}

TEST(Report, aSummaryOrGroupFooterThatDoesNotFitMovesToANewPage)
{
    struct Case
    {
        int rows;
        bool summary;  // else a group footer
        int pages;
        int pageOfEnd;
    };
    // The body holds 240 mm: 22 rows and 20 mm fit, 23 rows and 20 mm do not.
    for (const Case c : {Case{22, true, 1, 0}, Case{23, true, 2, 1}, Case{22, false, 1, 0}, Case{23, false, 2, 1}}) {
        // All rows share one group, so the group footer appears once, at the end, and can be
        // compared with the summary.
        const TableData data = numbered(c.rows, QStringList(c.rows, QStringLiteral("A")));
        Report report;
        setUpReport(report, data);
        Band end;
        end.height = 20;
        end.addText(QRectF(0, 0, 190, 20), QStringLiteral("Fim"));
        if (c.summary) {
            report.summary = end;
        } else {
            report.groups.push_back(print::Group{.field = QStringLiteral("GRUPO"), .header = {}, .headerList = {}, .footer = end, .footerList = {}, .footerEnd = {}});
        }
        ASSERT_EQ(report.layout(), c.pages) << c.rows << (c.summary ? " summary" : " footer");
        EXPECT_EQ(textsOf(report, c.pageOfEnd, QStringLiteral("Fim")).size(), 1);
        // The rows stay on the first page in all four cases; only the closing band moves.
        EXPECT_EQ(numbersByPage(report).front(), range(1, c.rows));
        const auto &last = report.pages()[size_t(c.pageOfEnd)].items;
        const auto fim = std::find_if(last.begin(), last.end(), [](const auto &i) { return i.element.text == "Fim"; });
        // On the first page the band follows the last row directly, at 20 + 22 * 10 = 240 mm. On a
        // new page it starts right under the page header, at 20 mm.
        EXPECT_DOUBLE_EQ(fim->origin.y(), c.pageOfEnd == 0 ? headerHeight + c.rows * rowHeight : headerHeight);
    }
}

TEST(Report, aListInColumnsRunsDownThenAcrossOrAcrossThenDownAndRepeatsItsHeadingsOnNewPages)
{
    struct Case
    {
        ColumnList::Order order;
        int rows;
        // (column, line) of each list row on the first page
        std::vector<std::pair<int, int>> places;
        int pages;
    };
    // Seven rows in three columns need three lines. Going down fills the columns with 3, 3 and 1
    // rows; going across fills the lines with 3, 3 and 1.
    const std::vector<Case> cases = {
        {ColumnList::DownThenAcross, 7, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}}, 1},
        {ColumnList::AcrossThenDown, 7, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}, 1},
    };
    // One master row, so the list is placed once.
    const TableData master = numbered(1);
    for (const auto &c : cases) {
        const TableData items = numbered(c.rows);
        Report report;
        setUpReport(report, master);
        ColumnList list;
        list.data = &items;
        list.columns = 3;
        list.columnGap = 5;
        list.order = c.order;
        list.header.height = 6;
        list.header.addText(QRectF(0, 0, 20, 6), QStringLiteral("pH"));
        list.row.height = 5;
        list.row.addField(QRectF(0, 0, 20, 5), QStringLiteral("N"));
        report.detailList = list;
        ASSERT_EQ(report.layout(), c.pages);
        // Two gaps of 5 mm leave 180 mm, so the columns are 60 mm wide and start at 0, 65 and 130
        // mm.
        const qreal columnWidth = (190 - 2 * 5) / 3.0;
        // The list rows start below the page header, the detail row and the headings: 20 + 10 + 6
        // = 36 mm.
        const qreal top = headerHeight + rowHeight + 6;
        int index = 0;
        for (const auto &item : report.pages()[0].items) {
            // The detail band has a field N as well, at 20 mm; the height tells it apart from the
            // list rows.
            if (item.element.field != "N" || item.origin.y() < top)
                continue;
            // Guards the index into places should the layout give more rows than expected.
            ASSERT_LT(index, c.rows);
            EXPECT_EQ(report.textOf(item, 0), QString::number(index + 1));
            EXPECT_DOUBLE_EQ(item.origin.x(), c.places[size_t(index)].first * (columnWidth + 5)) << index;
            EXPECT_DOUBLE_EQ(item.origin.y(), top + c.places[size_t(index)].second * 5) << index;
            ++index;
        }
        EXPECT_EQ(index, c.rows);
        // The heading stands once above each of the three columns.
        EXPECT_EQ(textsOf(report, 0, QStringLiteral("pH")).size(), 3);
    }

    // 240 mm less the detail row and the headings leave 44 lines: 132 rows on the first page, the
    // rest under the headings again on the second, down the columns.
    const TableData items = numbered(140);
    Report report;
    setUpReport(report, master);
    ColumnList list;
    list.data = &items;
    list.columns = 3;
    list.header.height = 6;
    list.header.addText(QRectF(0, 0, 20, 6), QStringLiteral("pH"));
    list.row.height = 5;
    list.row.addField(QRectF(0, 0, 20, 5), QStringLiteral("N"));
    report.detailList = list;
    ASSERT_EQ(report.layout(), 2);
    // The leading 1 is the detail row's own N; the 132 list rows come after it.
    EXPECT_EQ(numbersByPage(report)[0], QStringList{"1"} + range(1, 132));
    // The detail row is not repeated on the continued page, so only list rows are found there.
    EXPECT_EQ(numbersByPage(report)[1], range(133, 140));
    EXPECT_EQ(textsOf(report, 1, QStringLiteral("pH")).size(), 3);  // 8 rows: three columns of 3, 3 and 2
}

TEST(Report, theDetailFetchesItsListForEachMasterRowBeforeItIsPlaced)
{
    const TableData master = numbered(2);
    const TableData first = numbered(2);
    const TableData second = numbered(3);
    Report report;
    setUpReport(report, master);
    ColumnList list;
    list.row.height = 5;
    list.row.addField(QRectF(0, 0, 20, 5), QStringLiteral("N"));
    report.detailList = list;
    // The hook writes to report.detailList because that is the copy the layout reads. It runs
    // before the row's list is placed, so each master row gets its own table.
    report.beforeDetail = [&](int row) { report.detailList->data = row == 0 ? &first : &second; };
    ASSERT_EQ(report.layout(), 1);
    // Row 1 and its two list rows, then row 2 and its three.
    EXPECT_EQ(numbersByPage(report)[0], (QStringList{"1", "1", "2", "2", "1", "2", "3"}));
}

// Counts the page objects in the bytes of a PDF file. Latin-1 turns each byte into one character,
// so binary content cannot upset the conversion, and the lookahead keeps /Pages, the node that
// groups the pages, out of the count.
int pdfPages(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

TEST(Report, aPdfHasThePagesOfTheLayoutInTheReportsOrientation)
{
    QTemporaryDir dir;
    // In portrait 10 rows give one page and 49 give three; in landscape 31 rows give three. The
    // row counts differ, so they also keep the file names apart.
    for (const auto &[rows, orientation] : {std::pair{10, QPageLayout::Portrait}, std::pair{49, QPageLayout::Portrait},
                                            std::pair{31, QPageLayout::Landscape}}) {
        const TableData data = numbered(rows);
        Report report;
        setUpReport(report, data, orientation);
        report.layout();
        const QString fileName = dir.filePath(QStringLiteral("relatorio%1.pdf").arg(rows));
        const int pages = print::writePdf(report, fileName);
        EXPECT_EQ(pages, report.pageCount());
        EXPECT_EQ(pdfPages(fileName), pages) << rows;
        // A printer gets the same pages.
        QPrinter printer(QPrinter::HighResolution);
        // With PDF output the printer writes to a file, which can be counted in the same way and
        // needs no device.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("impressora%1.pdf").arg(rows)));
        report.render(printer);
        EXPECT_EQ(pdfPages(printer.outputFileName()), pages) << rows;
        // The test does not set the printer's orientation, so it must have been taken over from
        // the report by render.
        EXPECT_EQ(printer.pageLayout().orientation(), orientation);
        const QImage image = report.pageImage(0, 50);
        // Only the proportions matter here, so a coarse 50 dpi is enough.
        EXPECT_EQ(image.width() > image.height(), orientation == QPageLayout::Landscape);
    }
}

// The box around the dark pixels of an image's region, in millimetres of a page drawn at `dpi`.
QRectF inkBox(const QImage &image, const QRectF &regionMm, int dpi)
{
    // An inch is 25.4 mm, so 150 dpi gives about 5.9 pixels per millimetre.
    const qreal px = dpi / 25.4;
    // Rounds outwards to whole pixels, so ink on the edge of the region is not cut off.
    const QRect region = QRectF(regionMm.topLeft() * px, regionMm.size() * px).toAlignedRect();
    // Starts as a null rectangle: joining it with the first dark pixel gives just that pixel, and
    // if there is none the result keeps zero size, which the caller can test with isEmpty.
    QRect ink;
    // bottom() and right() of a QRect are the last pixels inside it, hence the inclusive bounds.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return QRectF(ink.left() / px, ink.top() / px, ink.width() / px, ink.height() / px);
}

TEST(Report, textIsDrawnWhereItsElementIsAlignedAndTheImageFillsItsBox)
{
    constexpr int dpi = 150;
    const TableData data = numbered(1);
    struct Case
    {
        Qt::Alignment alignment;
        qreal left;   // expected ink edges, millimetres of the page; NaN where not checked
        qreal right;
    };
    // The field's box is 80 mm wide, 60 mm from the margin: 70 to 150 mm on the page.
    for (const Case c : {Case{Qt::AlignLeft, 70, NAN}, Case{Qt::AlignRight, NAN, 150}, Case{Qt::AlignHCenter, NAN, NAN}}) {
        Report report;
        setUpReport(report, data);
        // Removes the field N placed by setUpReport, so the only digit drawn is the one under
        // test.
        report.detail.elements.clear();
        report.detail.height = 20;
        // addField returns the new element, so its font can be set on the spot.
        report.detail.addField(QRectF(60, 5, 80, 10), QStringLiteral("N"), c.alignment | Qt::AlignVCenter).font.setPointSize(24);
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        report.detail.addImage(QRectF(0, 0, 40, 40), logo);
        report.layout();
        const QImage page = report.pageImage(0, dpi);
        // From the edge of the paper: 10 mm of margin, 20 of page header and 5 down the band put
        // the box at 35 to 45 mm.
        const QRectF bandOnPage(70, 10 + headerHeight + 5, 80, 10);
        // The search reaches 2 mm above and below the box, but not sideways. Pure red has a grey
        // value of 87 and would count as ink, so it matters that the logo, at 10 to 50 mm, lies
        // left of the region.
        const QRectF ink = inkBox(page, bandOnPage.adjusted(0, -2, 0, 2), dpi);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LT(ink.width(), 15);  // "1" at 24 points
        EXPECT_NEAR(ink.center().y(), bandOnPage.center().y(), 2);
        if (!std::isnan(c.left)) {
            // A glyph's ink does not begin exactly at the edge of its box, so the comparison needs
            // some tolerance.
            EXPECT_NEAR(ink.left(), c.left, 2.5);
        }
        if (!std::isnan(c.right)) {
            EXPECT_NEAR(ink.right(), c.right, 2.5);
        }
        if (c.alignment == Qt::AlignHCenter) {
            EXPECT_NEAR(ink.center().x(), bandOnPage.center().x(), 2.5);
        }
        // A 2:1 picture in a 40 mm square: 40 by 20 mm, centred at 20 mm down the band.
        const qreal px = dpi / 25.4;
        // Compares the exact colour, so the points probed must lie well within the picture, away
        // from blended edges.
        const auto red = [&](qreal xMm, qreal yMm) {
            return page.pixel(int(xMm * px), int(yMm * px)) == QColor(Qt::red).rgb();
        };
        const qreal bandTop = 10 + headerHeight;
        // The picture covers 10 to 30 mm down its box. This probes the centre, the next a point 1
        // mm inside the top left corner, and the last the empty strip above the picture, which
        // would be red if it were stretched to the square.
        EXPECT_TRUE(red(10 + 20, bandTop + 20));
        EXPECT_TRUE(red(10 + 1, bandTop + 11));
        EXPECT_FALSE(red(10 + 20, bandTop + 5));
    }
}

} // namespace

TEST(Report, aGroupHeadsItsRowsWithAnotherDatasetsTotalAndListAndClosesWithABandAfterItsFooterList)
{
    const TableData data = numbered(2, {"A", "B"});
    const TableData totalsA({QStringLiteral("TOTAL"), QStringLiteral("LOTE")},
                            {{Variant(12), Variant("01")}, {Variant(12), Variant("02")}, {Variant(12), Variant("03")}});
    const TableData empty({QStringLiteral("TOTAL"), QStringLiteral("LOTE")}, {});
    Report report;
    setUpReport(report, data);
    print::Group group;
    group.field = QStringLiteral("GRUPO");
    group.startsNewPage = true;
    group.header.height = 5;
    // With a source of its own the field reads that table instead of the report's rows.
    group.header.addField(QRectF(0, 0, 30, 5), QStringLiteral("TOTAL")).source = &totalsA;
    group.headerList = ColumnList{};
    group.headerList->columns = 2;
    group.headerList->order = ColumnList::AcrossThenDown;
    group.headerList->row.height = 5;
    group.headerList->row.addField(QRectF(0, 0, 20, 5), QStringLiteral("LOTE"));
    group.footerList = ColumnList{};
    group.footerList->row.height = 5;
    // The function is given the list's own table and the row being placed, not the detail's, so
    // LOTE can be read from them.
    group.footerList->row.add(Element::Computed, QRectF(0, 0, 50, 5)).compute = [](const print::ReportData *rows, int row) {
        return QStringLiteral("Lote ") + rows->value(row, QStringLiteral("LOTE")).toString();
    };
    group.footerEnd.height = 5;
    group.footerEnd.addText(QRectF(0, 0, 50, 5), QStringLiteral("FIM"));
    report.groups.push_back(group);
    // Runs before the group's header is placed, so the total, the header list and the footer list
    // all switch to the group's table in time.
    report.beforeGroup = [&](int, int row) {
        const TableData *rows = data.value(row, QStringLiteral("GRUPO")).toString() == "A" ? &totalsA : &empty;
        report.groups[0].header.elements[0].source = rows;
        report.groups[0].headerList->data = rows;
        report.groups[0].footerList->data = rows;
    };
    ASSERT_EQ(report.layout(), 2);
    // Tags each text with its position: x adds the element's offset within the band, while y is
    // the top of the band alone. For group A the header is at 20 mm, two lines of lots at 25 and
    // 30, the detail at 35, three footer lines from 45 and the closing band at 60.
    const auto placed = [&](int page) {
        QStringList texts;
        for (const auto &item : report.pages()[size_t(page)].items)
            if (item.element.kind == Element::Field || item.element.kind == Element::Computed || item.element.text == "FIM")
                texts << report.textOf(item, page) + QStringLiteral("@%1,%2").arg(item.origin.x() + item.element.rect.x()).arg(item.origin.y());
        return texts;
    };
    // Page 1: the total read from the first row, the lots two to a line left to right, the detail,
    // the computed footer lines and the closing band below them. Page 2: a group without rows.
    EXPECT_EQ(placed(0), (QStringList{"12@0,20", "01@0,25", "02@96,25", "03@0,30", "1@0,35", "Lote 01@0,45", "Lote 02@0,50",
                                      "Lote 03@0,55", "FIM@0,60"}));
    // A total from a table without rows prints as an empty text but keeps its band, while the
    // empty lists take no height. The detail therefore follows at 25 mm and the closing band at
    // 35.
    EXPECT_EQ(placed(1), (QStringList{"@0,20", "2@0,25", "FIM@0,35"}));
}

TEST(Report, aWordWrappedTextMakesItsBandTallEnoughAndPushesWhatFollows)
{
    // The replacement puts a space after every nine letters, because word wrap needs places to
    // break the line.
    const TableData data({QStringLiteral("N"), QStringLiteral("TEXTO")},
                         {{Variant(1), Variant(QStringLiteral("curto"))}, {Variant(2), Variant(QString(400, QLatin1Char('x')).replace(QRegularExpression("(x{9})"), "\\1 "))}});
    Report report;
    setUpReport(report, data);
    Element &texto = report.detail.addField(QRectF(40, 0, 60, rowHeight), QStringLiteral("TEXTO"));
    texto.wordWrap = true;
    ASSERT_EQ(report.layout(), 1);
    std::vector<qreal> tops;
    qreal wrappedHeight = 0;
    for (const auto &item : report.pages()[0].items) {
        if (item.element.field == "N")
            tops.push_back(item.origin.y());
        // The length picks out the long text, since "curto" has five characters. The placed copy
        // of the element carries the height it grew to, not the 10 mm it was given.
        if (item.element.field == "TEXTO" && item.text.size() > 10)
            wrappedHeight = item.element.rect.height();
    }
    ASSERT_EQ(tops.size(), 2u);
    // A short text keeps the band's height; 40 words of ten characters wrap at 60 mm onto many lines.
    EXPECT_DOUBLE_EQ(tops[1] - tops[0], rowHeight);
    EXPECT_GT(wrappedHeight, 3 * rowHeight);
}

TEST(Report, aGroupThatReprintsItsHeaderShowsItAtTheTopOfEveryPageItRunsOnto)
{
    // 30 rows of group A overflow the first page (a header of 10 mm leaves room for 23 rows).
    const TableData data = numbered(31, [] {
        QStringList groups(30, QStringLiteral("A"));
        groups << QStringLiteral("B");
        return groups;
    }());
    for (const bool reprint : {true, false}) {
        Report report;
        setUpReport(report, data);
        print::Group group;
        group.field = QStringLiteral("GRUPO");
        group.startsNewPage = true;
        group.reprintHeader = reprint;
        group.header.height = rowHeight;
        group.header.addField(QRectF(0, 0, 50, rowHeight), QStringLiteral("GRUPO"));
        report.groups.push_back(group);
        // The page count is the same with and without the reprint: 23 rows of A, the other 7, then
        // B on a page of its own.
        ASSERT_EQ(report.layout(), 3);
        const auto grupos = [&](int page) { return textsOf(report, page, QStringLiteral("GRUPO")); };
        EXPECT_EQ(grupos(0), QStringList{"A"});
        // Without the reprint the continued page has rows of A but no group header.
        EXPECT_EQ(grupos(1), reprint ? QStringList{"A"} : QStringList{});
        EXPECT_EQ(grupos(2), QStringList{"B"});
        // The split does not depend on the reprint, because seven rows fit on the second page
        // either way.
        EXPECT_EQ(numbersByPage(report)[1], range(24, 30));
        // The rows of the continued page start below the reprinted header.
        const auto &items = report.pages()[1].items;
        const auto first = std::find_if(items.begin(), items.end(), [](const auto &i) { return i.element.field == "N"; });
        // The first row is at 30 mm under a reprinted header, and otherwise at 20 mm, directly
        // below the page header.
        EXPECT_DOUBLE_EQ(first->origin.y(), headerHeight + (reprint ? rowHeight : 0));
    }
}
