#pragma once

#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace db {
class Query;
}

namespace print {

// The rows a report reads: a band's data fields take the value of a named field in one row.
class ReportData
{
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    // Raises when the field does not exist.
    virtual core::Variant value(int row, const QString &field) const = 0;
};

// The visible rows of an open query, read without moving its cursor.
class QueryData : public ReportData
{
public:
    explicit QueryData(const db::Query &query) : m_query(query) {}
    int rowCount() const override;
    core::Variant value(int row, const QString &field) const override;

private:
    const db::Query &m_query;
};

// Rows held in memory, for reports built by code.
class TableData : public ReportData
{
public:
    TableData(QStringList fields, std::vector<std::vector<core::Variant>> rows);
    int rowCount() const override { return int(m_rows.size()); }
    core::Variant value(int row, const QString &field) const override;

private:
    QStringList m_fields;
    std::vector<std::vector<core::Variant>> m_rows;
};

// One thing drawn on a band; positions and sizes are in millimetres from the band's top-left corner.
struct Element
{
    enum Kind {
        Text,          // `text`
        Field,         // the value of `field` in the band's row, through `format` when given
        PageNumber,    // `text` with %1 as the page number ("%1" when empty)
        PageCount,     // `text` with %1 as the page count
        PageOfPages,   // `text` with %1 as the page number and %2 as the page count
        PrintDateTime, // the report's print time through `format` ("dd/mm/yyyy hh:mm" when empty)
        Computed,      // what `compute` returns for the band's row, at layout time
        Line,          // from the rectangle's top-left to its bottom-right corner
        Box,
        Image          // `image`, scaled into the rectangle keeping its proportions
    };
    Kind kind = Text;
    QRectF rect;
    QString text;
    QString field;
    // A FormatFloat format for numbers, a FormatDateTime format for dates.
    QString format;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QFont font;
    qreal penWidth = 0.2;  // millimetres, for lines and boxes
    QImage image;
    // A data field that reads the first row of another dataset instead of the band's row (blank when
    // that dataset has no rows): a total shown in a group header.
    const ReportData *source = nullptr;
    // The text of a Computed element: the band's dataset (null for the page bands) and row.
    std::function<QString(const ReportData *data, int row)> compute;
    // The text wraps at the element's width, and the element and its band grow downwards to hold it.
    bool wordWrap = false;
};

// A horizontal strip of a page: its height in millimetres and what it draws.
struct Band
{
    qreal height = 0;  // the least height: a word-wrapped element may make it taller
    std::vector<Element> elements;

    bool isEmpty() const { return height <= 0; }
    Element &addText(const QRectF &rect, const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    Element &addField(const QRectF &rect, const QString &field, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                      const QString &format = {});
    Element &addSystem(Element::Kind kind, const QRectF &rect, const QString &text = {},
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    Element &addLine(const QPointF &from, const QPointF &to, qreal penWidth = 0.2);
    Element &addBox(const QRectF &rect, qreal penWidth = 0.2);
    Element &addImage(const QRectF &rect, const QImage &image);
    Element &add(Element::Kind kind, const QRectF &rect);
};

// Rows of another dataset printed after a band in `columns` columns: `header` heads every column on
// every page the list reaches, `row` is one row in a column as wide as the page's share.
struct ColumnList
{
    enum Order { DownThenAcross, AcrossThenDown };
    const ReportData *data = nullptr;
    int columns = 1;
    Order order = DownThenAcross;
    qreal columnGap = 2;  // millimetres
    Band header;
    Band row;
};

// A group of master rows with the same value of `field`; a change of the value ends the group.
struct Group
{
    QString field;
    bool startsNewPage = false;
    // The header band again at the top of every further page the group runs onto, with its list.
    bool reprintHeader = false;
    Band header;
    std::optional<ColumnList> headerList;  // printed after the header band
    Band footer;
    std::optional<ColumnList> footerList;  // printed after the footer band
    Band footerEnd;                        // printed after the footer list
};

// A banded report: pages of one layout, a page header and footer on every page, a title on the first
// page, per master row its group headers and footers, a detail band and a list in columns, and a
// summary at the end. layout() turns the rows into pages; every device paints those same pages.
// The page header and footer read no row: their data fields stay blank, their system fields are filled.
class Report
{
public:
    Report();

    QPageLayout pageLayout;  // A4 portrait with margins of 10 mm unless changed
    const ReportData *data = nullptr;
    Band pageHeader;
    Band title;
    std::vector<Group> groups;  // outermost first
    Band detail;
    std::optional<ColumnList> detailList;  // printed after the detail band of every master row
    Band summary;
    Band pageFooter;
    std::optional<core::TDateTime> printTime;  // now, at layout, when unset

    // Called before the detail of a master row, so that its lists' rows can be fetched for it.
    std::function<void(int row)> beforeDetail;
    // Called before the header of a group level starting at a master row.
    std::function<void(int level, int row)> beforeGroup;

    // A band placed on a page: its elements, where the band's top-left corner is (millimetres from the
    // paintable area's top-left), and the texts read from the rows at layout time.
    struct Placed
    {
        Element element;
        QPointF origin;
        QString text;
    };
    struct Page
    {
        std::vector<Placed> items;
    };

    // Lays the rows out into pages; returns the page count. Run again after the rows or bands change.
    int layout();
    int pageCount() const { return int(m_pages.size()); }
    const std::vector<Page> &pages() const { return m_pages; }
    core::TDateTime layoutTime() const { return m_printTime; }

    // The text an item shows on its page (0-based), system fields included.
    QString textOf(const Placed &item, int page) const;

    // Paints one page (0-based) with the painter's origin at the paintable area's top-left corner; the
    // device's resolution turns millimetres into its units.
    void paintPage(QPainter &painter, int page) const;
    // Every page on a PDF writer or a printer, in the report's page layout (laid out first if needed);
    // only the pages of the device's page ranges when it has any (the range of a print dialog).
    void render(QPagedPaintDevice &device);
    // One whole page, margins included, on white at `dpi`.
    QImage pageImage(int page, int dpi) const;

private:
    class Layouter;
    std::vector<Page> m_pages;
    core::TDateTime m_printTime;
    bool m_laidOut = false;
};

// Lays out and writes the report to a PDF file; returns the page count. Raises when the file cannot be written.
int writePdf(Report &report, const QString &fileName);

} // namespace print
