/*
 * Turns a banded report into pages of placed items and paints those pages on a device. layout()
 * fixes the print time and runs a Layouter, which walks the master rows and stores copies of the
 * bands' elements, with their texts already read, in m_pages. paintPage() later scales millimetres
 * to the device and draws, reading no rows. Page numbers and totals are filled in by textOf() at
 * painting, because the total is unknown until the layout ends. render() lays out by itself when
 * that was not done yet, while pageImage() needs an earlier layout().
 */
#include "Report.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace print {

int QueryData::rowCount() const
{
    return m_query.recordCount();
}

core::Variant QueryData::value(int row, const QString &field) const
{
    return m_query.valueAt(row, m_query.fieldByName(field).index());
}

TableData::TableData(QStringList fields, std::vector<std::vector<core::Variant>> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

core::Variant TableData::value(int row, const QString &field) const
{
    // Names match without regard to case, and the first match wins when two fields share a name.
    const auto found = std::find_if(m_fields.begin(), m_fields.end(), [&](const QString &name) {
        return name.compare(field, Qt::CaseInsensitive) == 0;
    });
    if (found == m_fields.end())
        throw core::Exception(QStringLiteral("Campo '%1' não encontrado").arg(field));
    // Both at() calls check bounds: row -1 becomes a huge index and throws std::out_of_range, as
    // does a row too short to reach the field's column.
    return m_rows.at(size_t(row)).at(size_t(found - m_fields.begin()));
}

// The other add functions build on this one. The reference points into the elements vector, so it
// holds only until another element is added to the band: set the font or wordWrap on it at once.
Element &Band::add(Element::Kind kind, const QRectF &rect)
{
    Element &element = elements.emplace_back();
    element.kind = kind;
    element.rect = rect;
    return element;
}

Element &Band::addText(const QRectF &rect, const QString &text, Qt::Alignment alignment)
{
    Element &element = add(Element::Text, rect);
    element.text = text;
    element.alignment = alignment;
    return element;
}

Element &Band::addField(const QRectF &rect, const QString &field, Qt::Alignment alignment, const QString &format)
{
    Element &element = add(Element::Field, rect);
    element.field = field;
    element.alignment = alignment;
    element.format = format;
    return element;
}

// The text is kept as the pattern that textOf() fills. PrintDateTime reads `format` instead, which
// has to be set on the returned element.
Element &Band::addSystem(Element::Kind kind, const QRectF &rect, const QString &text, Qt::Alignment alignment)
{
    Element &element = add(kind, rect);
    element.text = text;
    element.alignment = alignment;
    return element;
}

Element &Band::addLine(const QPointF &from, const QPointF &to, qreal penWidth)
{
    // The rectangle is only a carrier for two points: a line that rises has a negative height, and
    // painting from top-left to bottom-right still gives the same line.
    Element &element = add(Element::Line, QRectF(from, to));
    element.penWidth = penWidth;
    return element;
}

Element &Band::addBox(const QRectF &rect, qreal penWidth)
{
    Element &element = add(Element::Box, rect);
    element.penWidth = penWidth;
    return element;
}

Element &Band::addImage(const QRectF &rect, const QImage &image)
{
    Element &element = add(Element::Image, rect);
    element.image = image;
    return element;
}

namespace {

// A format applies only to the type it suits: dates go through FormatDateTime, numbers through
// FormatFloat, and other values are shown as plain text with the format ignored. Null or empty
// values stay blank and are not formatted as zero.
QString fieldText(const Element &element, const core::Variant &value)
{
    if (value.isNullOrEmpty())
        return {};
    if (!element.format.isEmpty()) {
        if (value.type() == core::VarType::Date)
            return core::FormatDateTime(element.format, value.toDateTime());
        if (value.isNumeric())
            return core::FormatFloat(element.format, value.toDouble());
    }
    return value.toString();
}

// The height in millimetres that a text wrapped at `width` millimetres takes in `font`, measured at
// a printer's resolution.
qreal wrappedHeight(const QFont &font, qreal width, const QString &text)
{
    constexpr int dpi = 600;
    // Font metrics depend on a device's resolution, so this one-pixel image exists just to carry
    // 600 dpi. It is built once and nothing is painted on it.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        return image;
    }();
    const QFontMetricsF metrics(font, &device);
    // The huge height leaves only the width to limit the text. A width of 50 mm becomes 1181.1
    // units, and a measured height of 300 units returns as 12.7 mm.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width * dpi / 25.4, 1e7), Qt::TextWordWrap, text);
    return bounds.height() * 25.4 / dpi;
}

} // namespace

Report::Report()
    : pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)
{
}

// Walks the master rows once, placing bands from the top of each page's body down and starting a new
// page when the next band does not fit.
class Report::Layouter
{
public:
    // Vertical positions count from the top of the paintable area. A4 with 10 mm margins has 190
    // by 277 mm there, so a 12 mm page footer puts bodyBottom at 265.
    explicit Layouter(Report &report)
        : r(report), area(report.pageLayout.paintRect(QPageLayout::Millimeter)),
          bodyBottom(area.height() - report.pageFooter.height)
    {
    }

    void run()
    {
        r.m_pages.clear();
        newPage();
        place(r.title, nullptr, -1);
        const int rows = r.data ? r.data->rowCount() : 0;
        const int levels = int(r.groups.size());
        for (int row = 0; row < rows; ++row) {
            // `levels` means that no group changed. The search goes from the outermost level and
            // stops at the first difference, because inner groups restart with their outer one: a
            // step from (A, 1) to (B, 1) gives 0, so both levels close and open again although the
            // inner value is equal.
            int changed = levels;
            for (int g = 0; g < levels && row > 0; ++g) {
                if (!(r.data->value(row, r.groups[size_t(g)].field) == r.data->value(row - 1, r.groups[size_t(g)].field))) {
                    changed = g;
                    break;
                }
            }
            // The first row opens every level with nothing to close. Later, old groups close
            // before the callbacks of the new ones run, so their footers and footer lists still
            // read what was fetched for the ended group.
            if (row == 0)
                changed = 0;
            else
                closeGroups(changed, row - 1);
            for (int g = changed; g < levels; ++g) {
                const Group &group = r.groups[size_t(g)];
                // The first group shares the first page with the title.
                if (group.startsNewPage && row > 0 && !bodyEmpty)
                    newPage();
                // The callback runs before the header's texts are read, so the data it fetches is
                // what the header and its list show.
                if (r.beforeGroup)
                    r.beforeGroup(g, row);
                place(group.header, r.data, row);
                // Recorded only after the header is placed: if that header itself caused a page
                // break, newPage() would otherwise print it a second time.
                openRows.push_back(row);
                if (group.headerList) {
                    // The level is already open here, so a page break inside the list may repeat
                    // its header. Without this mark newPage() could print the whole list again
                    // above the rows still to come.
                    placingHeaderList = g;
                    placeList(*group.headerList);
                    placingHeaderList = -1;
                }
            }
            if (r.beforeDetail)
                r.beforeDetail(row);
            place(r.detail, r.data, row);
            if (r.detailList)
                placeList(*r.detailList);
        }
        if (rows > 0)
            closeGroups(0, rows - 1);
        // The summary reads the last row. With no rows the index is -1 and its row fields stay
        // blank.
        place(r.summary, r.data, rows - 1);
        for (auto &page : r.m_pages)
            placeAt(page, r.pageFooter, bodyBottom, nullptr, -1);
    }

private:
    // Closes from the innermost level outwards. A level leaves openRows only after its footers and
    // footer list are placed, so a page break among them still repeats its header. With three
    // levels and fromLevel 1, levels 2 and 1 close and one entry remains.
    void closeGroups(int fromLevel, int lastRow)
    {
        for (int g = int(r.groups.size()) - 1; g >= fromLevel; --g) {
            const Group &group = r.groups[size_t(g)];
            place(group.footer, r.data, lastRow);
            if (group.footerList)
                placeList(*group.footerList);
            place(group.footerEnd, r.data, lastRow);
            openRows.resize(size_t(g));
        }
    }

    void newPage()
    {
        r.m_pages.emplace_back();
        placeAt(r.m_pages.back(), r.pageHeader, 0, nullptr, -1);
        y = r.pageHeader.height;
        // Repeated group headers leave this true. A band that does not fit below them is then
        // placed anyway, instead of opening another page that would begin with the same headers.
        bodyEmpty = true;
        for (size_t g = 0; g < openRows.size(); ++g) {
            const Group &group = r.groups[g];
            if (!group.reprintHeader)
                continue;
            // Not done through place(), which would mark the body as used. The texts are read
            // again from the row where the group began, not from the current one.
            std::vector<Placed> items = itemsOf(group.header, r.data, openRows[g]);
            const qreal height = heightOf(group.header, items);
            for (Placed &item : items) {
                item.origin = QPointF(0, y);
                r.m_pages.back().items.push_back(std::move(item));
            }
            y += height;
            // The header's list belongs to it (a chamber's lots under their caption): it comes again
            // too, once it is complete and when it fits the page with the header.
            if (group.headerList && int(g) != placingHeaderList) {
                const ColumnList &list = *group.headerList;
                const int count = list.data ? list.data->rowCount() : 0;
                // Rounds up: 7 rows in 3 columns need (7 + 2) / 3 = 3 lines.
                const int lines = (count + std::max(1, list.columns) - 1) / std::max(1, list.columns);
                if (count > 0 && y + list.header.height + lines * list.row.height <= bodyBottom + 1e-9)
                    placeRows(list, 0, count, lines);
            }
        }
    }

    // A band too tall for an empty page is placed anyway, overflowing, rather than looping on new pages.
    void makeRoom(qreal height)
    {
        if (y + height > bodyBottom + 1e-9 && !bodyEmpty)
            newPage();
    }

    void place(const Band &band, const ReportData *data, int row)
    {
        if (band.isEmpty())
            return;
        // The texts come before the page break, since the band's height is known only once its
        // wrapped texts are measured.
        std::vector<Placed> items = itemsOf(band, data, row);
        const qreal height = heightOf(band, items);
        makeRoom(height);
        for (Placed &item : items) {
            item.origin = QPointF(0, y);
            r.m_pages.back().items.push_back(std::move(item));
        }
        y += height;
        bodyEmpty = false;
    }

    // Places at a fixed position without checking for room or moving y, so callers such as
    // placeRows() keep count of the space themselves. A wrapped text here does not push down what
    // follows.
    void placeAt(Page &page, const Band &band, qreal top, const ReportData *data, int row, QPointF offset = {})
    {
        if (band.isEmpty())
            return;
        for (Placed &item : itemsOf(band, data, row)) {
            item.origin = QPointF(offset.x(), top + offset.y());
            page.items.push_back(std::move(item));
        }
    }

    // The band's elements with the texts they show for the row; a word-wrapped element as tall as its text.
    static std::vector<Placed> itemsOf(const Band &band, const ReportData *data, int row)
    {
        std::vector<Placed> items;
        items.reserve(band.elements.size());
        for (const Element &element : band.elements) {
            QString text = element.text;
            // A `source` takes precedence over the band's own row. Without one, a missing dataset
            // or row -1 gives a blank, which is how the title and page bands behave.
            if (element.kind == Element::Field) {
                if (element.source)
                    text = element.source->rowCount() > 0 ? fieldText(element, element.source->value(0, element.field)) : QString();
                else
                    text = data && row >= 0 ? fieldText(element, data->value(row, element.field)) : QString();
            } else if (element.kind == Element::Computed) {
                text = element.compute ? element.compute(data, row) : QString();
            }
            // The element is copied, so a later change to the band does not reach pages already
            // laid out.
            Placed &item = items.emplace_back(Placed{element, QPointF(), text});
            if (element.wordWrap)
                item.element.rect.setHeight(
                    std::max(element.rect.height(), wrappedHeight(element.font, element.rect.width(), text)));
        }
        return items;
    }

    // A wrapped element counts with its lower edge: in a band of 6 mm, one that starts at 1 mm and
    // grew to 12.7 mm makes the band 13.7 mm high.
    static qreal heightOf(const Band &band, const std::vector<Placed> &items)
    {
        qreal height = band.height;
        for (const Placed &item : items)
            if (item.element.wordWrap)
                height = std::max(height, item.element.rect.bottom());
        return height;
    }

    // `here` rows of the list from row `done`, in `lines` lines below its column headers at y; y moves
    // below them.
    void placeRows(const ColumnList &list, int done, int here, int lines)
    {
        const int columns = std::max(1, list.columns);
        // On 190 mm, three columns with 2 mm gaps are (190 - 4) / 3 = 62 mm wide and start at 0,
        // 64 and 128.
        const qreal width = (area.width() - list.columnGap * (columns - 1)) / columns;
        // Headers stand only over columns that receive rows: 4 rows in 2 lines fill 2 columns of
        // 3.
        const int usedColumns = std::min(columns, list.order == ColumnList::DownThenAcross
                                                      ? (here + lines - 1) / lines
                                                      : here);
        Page &page = r.m_pages.back();
        for (int c = 0; c < usedColumns; ++c)
            placeAt(page, list.header, y, list.data, done, QPointF(c * (width + list.columnGap), 0));
        const qreal top = y + list.header.height;
        for (int k = 0; k < here; ++k) {
            const int column = list.order == ColumnList::DownThenAcross ? k / lines : k % columns;
            const int line = list.order == ColumnList::DownThenAcross ? k % lines : k / columns;
            placeAt(page, list.row, top, list.data, done + k,
                    QPointF(column * (width + list.columnGap), line * list.row.height));
        }
        y = top + lines * list.row.height;
    }

    void placeList(const ColumnList &list)
    {
        const int count = list.data ? list.data->rowCount() : 0;
        const int columns = std::max(1, list.columns);
        // The lower bound keeps a row band without height from causing a division by zero.
        const qreal rowHeight = std::max(list.row.height, 0.01);
        int done = 0;
        while (done < count) {
            makeRoom(list.header.height + rowHeight);
            // With bodyBottom 265, y 200, a 5 mm header and 5 mm rows, 60 / 5 gives 12 lines. The
            // small addition keeps a rounding error from making that 11, and the minimum of one
            // line guarantees progress on a page that is too short.
            const int fit = std::max(1, int(std::floor((bodyBottom - y - list.header.height) / rowHeight + 1e-9)));
            const int remaining = count - done;
            // The last block is spread over the columns: 20 rows left in 3 columns take 7 lines
            // even where 12 would fit, while 50 rows take 12 lines, place 36 and leave 14 for the
            // next page.
            const int lines = std::min(fit, (remaining + columns - 1) / columns);
            const int here = std::min(remaining, lines * columns);
            placeRows(list, done, here, lines);
            done += here;
            bodyEmpty = false;
            if (done < count)
                newPage();
        }
    }

    Report &r;
    QRectF area;
    qreal bodyBottom;
    qreal y = 0;
    bool bodyEmpty = true;
    // The master row where each open group began, outermost first.
    std::vector<int> openRows;
    // The level whose header list is being placed, -1 when none: a page it runs onto does not repeat it.
    int placingHeaderList = -1;
};

int Report::layout()
{
    // Taken once, so that all pages show the same time.
    m_printTime = printTime.value_or(core::TDateTime::now());
    Layouter(*this).run();
    m_laidOut = true;
    return pageCount();
}

QString Report::textOf(const Placed &item, int page) const
{
    const Element &e = item.element;
    const QString pattern = e.text.isEmpty() ? QStringLiteral("%1") : e.text;
    switch (e.kind) {
    case Element::PageNumber:
        return pattern.arg(page + 1);
    case Element::PageCount:
        return pattern.arg(pageCount());
    case Element::PageOfPages:
        return e.text.isEmpty() ? QStringLiteral("%1 de %2").arg(page + 1).arg(pageCount())
                                : e.text.arg(page + 1).arg(pageCount());
    case Element::PrintDateTime:
        return core::FormatDateTime(e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : e.format, m_printTime);
    default:
        return item.text;
    }
}

void Report::paintPage(QPainter &painter, int page) const
{
    const auto *device = painter.device();
    // At 300 dpi a millimetre is 11.81 units, so 10 mm becomes about 118.
    const qreal sx = device->logicalDpiX() / 25.4;
    const qreal sy = device->logicalDpiY() / 25.4;
    const auto toDevice = [&](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The pen and the font change only when they differ: a preview records every change on every page.
    std::optional<qreal> penWidth;
    std::optional<QFont> font;
    const auto pen = [&](qreal width) {
        if (penWidth != width) {
            painter.setPen(QPen(Qt::black, width));
            penWidth = width;
        }
    };
    for (const Placed &item : m_pages.at(size_t(page)).items) {
        const Element &e = item.element;
        const QRectF rect = toDevice(e.rect.translated(item.origin));
        switch (e.kind) {
        case Element::Line:
        case Element::Box:
            pen(e.penWidth * sx);
            if (e.kind == Element::Line)
                painter.drawLine(rect.topLeft(), rect.bottomRight());
            else
                painter.drawRect(rect);
            break;
        case Element::Image:
            if (!e.image.isNull()) {
                // A 200 by 100 image in a 300 by 300 rectangle is drawn 300 by 150, centred.
                const QSizeF size = QSizeF(e.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), size);
                target.moveCenter(rect.center());
                painter.drawImage(target, e.image);
            }
            break;
        default: {
            const QString text = textOf(item, page);
            if (text.isEmpty())
                break;
            pen(0);
            if (!font || !(*font == e.font)) {
                painter.setFont(e.font);
                font = e.font;
            }
            painter.drawText(rect, int(e.alignment) | (e.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine), text);
            break;
        }
        }
    }
    painter.restore();
}

void Report::render(QPagedPaintDevice &device)
{
    // This covers only a report that was not laid out before. After a change to rows or bands the
    // caller must run layout() again, or the old pages are printed.
    if (!m_laidOut)
        layout();
    device.setPageLayout(pageLayout);
    QPainter painter;
    if (!painter.begin(&device))
        throw core::Exception(QStringLiteral("Não foi possível iniciar a impressão"));
    // A printer asks for the pages chosen in its print dialog; a PDF writer asks for none, meaning all.
    const QPageRanges chosen = device.pageRanges();
    // The painter starts on a ready page, so newPage() is called only between printed pages. With
    // the range 3-4, page 3 goes on the first sheet and its text still shows number 3.
    bool first = true;
    for (int page = 0; page < pageCount(); ++page) {
        if (!chosen.isEmpty() && !chosen.contains(page + 1))
            continue;
        if (!first && !device.newPage())
            throw core::Exception(QStringLiteral("Não foi possível iniciar a impressão"));
        first = false;
        paintPage(painter, page);
    }
    if (!painter.end())
        throw core::Exception(QStringLiteral("Não foi possível concluir a impressão"));
}

QImage Report::pageImage(int page, int dpi) const
{
    const QRect full = pageLayout.fullRectPixels(dpi);
    const QRect paint = pageLayout.paintRectPixels(dpi);
    QImage image(full.size(), QImage::Format_RGB32);
    // paintPage() takes its scale from the image's resolution, so this has to match the dpi used
    // for the pixel sizes: 300 dpi is 11811 dots a metre.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    // Item positions start at the paintable area, so the painter moves in by the margins.
    painter.translate(paint.topLeft());
    paintPage(painter, page);
    return image;
}

int writePdf(Report &report, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    // Lays out afresh even when pages exist, so the file reflects the current rows. The layout is
    // in millimetres and does not depend on the writer's resolution.
    report.layout();
    report.render(writer);
    return report.pageCount();
}

} // namespace print
