/*
 * Shows the records of a query in a table view and keeps the view's current cell and the query's
 * current record in step. The model caches a row count and one binding per column, and turns the
 * query's notices into model signals; the grid answers those by moving its current cell, hiding
 * columns and fitting widths. In the other direction, a move to another row sets the query's
 * record number, and an edited cell is written through the model into the field. A flag shared by
 * both directions stops one from setting off the other. Model rows count from 0 and record numbers
 * from 1.
 */
#include "DBGrid.h"

#include "Application.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

QueryModel::QueryModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

// The query holds this model as a link, so the model must take itself out before it goes, or a
// later notice would reach a destroyed object.
QueryModel::~QueryModel()
{
    if (m_query)
        m_query->removeLink(this);
}

// The old query is unlinked before the pointer changes, and bindings and row count are renewed
// inside the reset, so views never see the columns of one query with the rows of another.
void QueryModel::setQuery(db::Query *query)
{
    beginResetModel();
    if (m_query)
        m_query->removeLink(this);
    m_query = query;
    if (m_query)
        m_query->addLink(this);
    bindColumns();
    m_rowCount = m_query ? m_query->recordCount() : 0;
    endResetModel();
}

void QueryModel::dataSetDestroyed()
{
    // No reset signal: this comes from destructors, often while the form around the grid, or the whole
    // application, is being torn down.
    m_query = nullptr;
    // The pointer must be null already: bindColumns() would otherwise read the field list of a
    // query that is being destroyed.
    bindColumns();
    m_rowCount = 0;
}

void QueryModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    bindColumns();
    endResetModel();
}

void QueryModel::reset()
{
    beginResetModel();
    bindColumns();
    m_rowCount = m_query ? m_query->recordCount() : 0;
    endResetModel();
}

// Rebuilds the bindings, which hold plain pointers to the query's fields and so must be renewed
// whenever the query or its field list may have changed. With columns set there is exactly one
// binding per column, in the same order, even for a name the query lacks; data() and headerData()
// index both lists with the same number.
void QueryModel::bindColumns()
{
    m_bindings.clear();
    if (m_columns.empty()) {
        // Every field of the query in its order, as long as the query has a field list.
        if (!m_query)
            return;
        for (db::Field *f : m_query->fields())
            m_bindings.push_back(ColumnBinding{f->fieldName(), f, nullptr, f->isNumeric()});
        return;
    }
    for (const GridColumn &c : m_columns) {
        ColumnBinding &b = m_bindings.emplace_back();
        b.fieldName = c.fieldName;
        b.field = m_query ? m_query->findField(c.fieldName) : nullptr;
        // A column whose field is not found keeps its binding with a null field: its title stays
        // and its cells are blank.
        if (!b.field)
            continue;
        b.numeric = b.field->isNumeric();
        if (!c.displayFormat.isEmpty()) {
            // The column's own format goes on a separate field of the same name, type and size,
            // used only for formatting. The query's field keeps its format for other controls that
            // show it.
            b.formatted = std::make_unique<db::Field>(nullptr, b.field->fieldName(), b.field->dataType(), b.field->size());
            b.formatted->displayFormat = c.displayFormat;
        }
    }
}

// Compares names without regard to case and returns the first match, or -1 when no column shows
// the field.
int QueryModel::columnOfField(const QString &fieldName) const
{
    for (size_t i = 0; i < m_bindings.size(); ++i)
        if (m_bindings[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Gives nullptr for a closed query, a column out of range or an unbound column. The cell readers
// below depend on this check before they ask the query for a value.
db::Field *QueryModel::fieldOf(int column) const
{
    if (!m_query || !m_query->active() || column < 0 || column >= int(m_bindings.size()))
        return nullptr;
    return m_bindings[size_t(column)].field;
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bindings.size());
}

// Translates a view's row into the query's row while a row notice is under way: the query has
// changed already, but views still count the old way. With a row inserted at 2, the views' row 2
// is the query's row 3 and row 1 is unchanged. With row 2 removed, row 3 is the query's row 2, and
// row 2 itself gives -1 because it is gone. Without a pending notice the row is returned
// unchanged.
int QueryModel::queryRow(int row) const
{
    if (m_pendingRow < 0 || row < m_pendingRow)
        return row;
    if (m_pendingInsert)
        return row + 1;
    return row == m_pendingRow ? -1 : row - 1;
}

// The row is taken as the query's own; unlike data(), this does not go through queryRow().
core::Variant QueryModel::cellValue(int row, int column) const
{
    const db::Field *field = fieldOf(column);
    return field ? m_query->valueAt(row, field->index()) : core::Variant::null();
}

QString QueryModel::formatCell(const ColumnBinding &binding, int queryRow) const
{
    const core::Variant v = m_query->valueAt(queryRow, binding.field->index());
    return (binding.formatted ? binding.formatted.get() : binding.field)->formatValue(v);
}

QString QueryModel::cellText(int row, int column) const
{
    return fieldOf(column) ? formatCell(m_bindings[size_t(column)], row) : QString();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // A check box column has no display text, so only the box is drawn. Its edit role still gives
    // the field's text.
    const bool checkBox = !m_columns.empty() && m_columns[size_t(index.column())].checkBox;
    const db::Field *field = fieldOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (checkBox && role == Qt::DisplayRole)
            return {};
        return field ? formatCell(m_bindings[size_t(index.column())], queryRow(index.row())) : QString();
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        // Only the text "1" counts as checked; null, "0" and anything else show an empty box.
        return field && m_query->valueAt(queryRow(index.row()), field->index()).toString() == QLatin1String("1")
                   ? Qt::Checked
                   : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (field && m_bindings[size_t(index.column())].numeric)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= int(m_bindings.size()))
        return {};
    // Without set columns each binding was made from a field of the query, so its field pointer
    // can be used below without a null check.
    if (!m_columns.empty())
        return m_columns[size_t(section)].caption;
    const db::Field *f = m_bindings[size_t(section)].field;
    return f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel;
}

// A cell is either checkable or editable, not both, so a check box column never gets a text
// editor. A grid without set columns cannot be edited at all.
Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_columns.empty() || m_readOnly)
        return f;
    const GridColumn &c = m_columns[size_t(index.column())];
    if (c.checkBox && !c.readOnly)
        f |= Qt::ItemIsUserCheckable;
    if (!c.readOnly && !c.checkBox)
        f |= Qt::ItemIsEditable;
    return f;
}

// Brings the query to the cell's record, puts it into edit and sets the field from text. An
// exception on the way goes to the application object through guard(), and since `done` is set
// last, the view then gets false.
bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    db::Field *field = fieldOf(index.column());
    if (!field)
        return false;
    bool done = false;
    guard(this, [&] {
        if (m_query->recNo() != index.row() + 1)
            m_query->setRecNo(index.row() + 1);
        m_query->edit();
        if (role == Qt::CheckStateRole)
            field->setAsString(value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
        else
            field->setAsString(value.toString());
        done = true;
    });
    return done;
}

void QueryModel::setColumnReadOnly(int column, bool readOnly)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].readOnly = readOnly;
}

void QueryModel::setColumnFocusable(int column, bool focusable)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].focusable = focusable;
}

// Only records the wish and sends no signal. The grid hides the section itself, and applies the
// recorded value again after every model reset.
void QueryModel::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    m_columns[size_t(column)].visible = visible;
}

void QueryModel::activeChanged()
{
    reset();
}

void QueryModel::dataSetChanged()
{
    reset();
    // Sent after the reset, since a reset clears the view's current cell and the grid has to find
    // the query's row again.
    emit currentRowChanged(m_query ? m_query->recNo() - 1 : -1);
}

void QueryModel::rowInserted(int row)
{
    // A notice that does not fit the rows the views know of (one missed while the query was raising
    // an error) is a change of the whole dataset.
    if (!m_query || row < 0 || row > m_rowCount || m_query->recordCount() != m_rowCount + 1) {
        dataSetChanged();
        return;
    }
    // Must be set before beginInsertRows(), whose signal lets views read cells while the query
    // already holds the new row. It is cleared, and the count raised, before endInsertRows(),
    // because from there on views count the new way.
    m_pendingRow = row;
    m_pendingInsert = true;
    beginInsertRows({}, row, row);
    m_pendingRow = -1;
    ++m_rowCount;
    endInsertRows();
    emit rowsAltered(row);
    emit currentRowChanged(m_query->recNo() - 1);
}

void QueryModel::rowRemoved(int row)
{
    // The query has to be exactly one row shorter than the cached count: with 10 rows known,
    // removing row 9 fits only if it now reports 9 records. Otherwise everything is read again.
    if (!m_query || row < 0 || row >= m_rowCount || m_query->recordCount() != m_rowCount - 1) {
        dataSetChanged();
        return;
    }
    // Same order as for an insertion: old numbering is translated while the removal is announced,
    // and plain numbering is back before it is declared done.
    m_pendingRow = row;
    m_pendingInsert = false;
    beginRemoveRows({}, row, row);
    m_pendingRow = -1;
    --m_rowCount;
    endRemoveRows();
    emit rowsAltered(row);
    emit currentRowChanged(m_query->recNo() - 1);
}

// Both ends are included, so the last valid range ends at m_rowCount - 1. A record count that
// differs from the cached one means rows came or went, and leads to a full reset.
void QueryModel::rowsChanged(int first, int last)
{
    if (!m_query || first < 0 || last < first || last >= m_rowCount || m_query->recordCount() != m_rowCount) {
        dataSetChanged();
        return;
    }
    // Without columns the last index would have column -1, which is not a valid cell to announce.
    if (!m_bindings.empty())
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    emit rowsAltered(first);
    emit currentRowChanged(m_query->recNo() - 1);
}

void QueryModel::recordChanged(db::Field *)
{
    const int row = m_query->recNo() - 1;
    // A new record's first values come before the notice of its row.
    if (row >= 0 && row < m_rowCount && !m_bindings.empty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryModel::dataSetScrolled()
{
    emit currentRowChanged(m_query ? m_query->recNo() - 1 : -1);
}

namespace {

// The first rows of a grid stand for the rest when its columns are fitted: measuring every row of a
// long list at each reload would cost more than the reload.
constexpr int kRowsMeasured = 50;

// The cells' editors. While an editor is open it takes part in the query's update record: a text typed
// into the current record's cell is written into its field before a post, and the editor closes, as
// when it is left.
class CellDelegate : public QStyledItemDelegate, private db::DataLink
{
public:
    explicit CellDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    ~CellDelegate() override { watch(nullptr); }
    // Columns with a pick list get a combo box, the others Qt's default editor for the cell's
    // value. Each editor is remembered with its cell, and the first one links the delegate to the
    // query, so that updateData() is called only while something is open.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = nullptr;
        const auto &columns = m_grid->gridModel()->columns();
        if (index.column() < int(columns.size()) && !columns[size_t(index.column())].pickList.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->addItems(columns[size_t(index.column())].pickList);
            editor = combo;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        if (editor) {
            m_editors.push_back({editor, index});
            watch(m_grid->gridModel()->query());
        }
        return editor;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // Entries whose widget has died by other means are dropped along with this one. When none
        // are left the link to the query is removed.
        std::erase_if(m_editors, [editor](const OpenEditor &e) { return !e.editor || e.editor == editor; });
        if (m_editors.empty())
            watch(nullptr);
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // A refused text leaves by Abort() before the base class writes to the model. The
        // exception must not pass through Qt's event code, so guard() takes it, and the
        // application object drops it without a message.
        guard(m_grid, [&] {
            if (const auto *line = qobject_cast<QLineEdit *>(editor); line && !accepted(editor, index.column(), line->text()))
                core::Abort();
            QStyledItemDelegate::setModelData(editor, model, index);
        });
    }
    // The numeric keypad's decimal key types the workstation's decimal separator into a cell.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(object)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString separator(core::formatSettings().decimalSeparator);
            if ((key->modifiers() & Qt::KeypadModifier) && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)
                && key->text() != separator) {
                // The replacement key carries the separator as its text, so when it comes through
                // this filter again it no longer meets the condition and reaches the editor; there
                // is no endless loop. With a comma as separator, the keypad's "." arrives as
                // Key_Comma with text ",". The original event is swallowed.
                QKeyEvent typed(QEvent::KeyPress, separator == QLatin1String(",") ? Qt::Key_Comma : Qt::Key_Period,
                                key->modifiers(), separator);
                QCoreApplication::sendEvent(object, &typed);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option first, so the grid's hook sees the finished values and
        // has the last word on them.
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->customDrawCell)
            m_grid->customDrawCell(index.row(), index.column(), *option);
    }

private:
    // The widget may be deleted elsewhere, and rows may be inserted or removed above the cell
    // while it is edited. The guarded pointer turns null in the first case and the persistent
    // index moves along in the second.
    struct OpenEditor
    {
        QPointer<QWidget> editor;
        QPersistentModelIndex index;
    };

    // Links to a query or, given nullptr, unlinks. Repeated calls with the same query do nothing,
    // so opening a second editor does not add a second link. It is const because Qt's editor
    // functions are, hence the casts and the mutable members.
    void watch(db::Query *query) const
    {
        if (m_query == query)
            return;
        if (m_query)
            m_query->removeLink(const_cast<CellDelegate *>(this));
        m_query = query;
        if (m_query)
            m_query->addLink(const_cast<CellDelegate *>(this));
    }
    // The grid's check of a typed text. The editor is closing: the check's message taking the focus
    // from it commits nothing more.
    bool accepted(QWidget *editor, int column, const QString &text) const
    {
        if (!m_grid->acceptText)
            return true;
        editor->removeEventFilter(const_cast<CellDelegate *>(this));
        if (m_grid->acceptText(column, text)) {
            // Put back only for an accepted text. After a refusal both callers give the text up
            // with Abort(), so that editor needs no further commits.
            editor->installEventFilter(const_cast<CellDelegate *>(this));
            return true;
        }
        return false;
    }
    void dataSetDestroyed() override { m_query = nullptr; }
    void updateData() override
    {
        // Works on a copy, because closeEditor makes the view call destroyEditor(), which removes
        // entries from m_editors. When the last one goes the query is unlinked too, which is why
        // m_query is tested again in each round.
        const auto editors = m_editors;
        for (const OpenEditor &open : editors) {
            QWidget *editor = open.editor;
            // Only editors on the current record count: with recNo() at 5, that is model row 4. A
            // text typed for another row must not end up in this record.
            if (!editor || !m_query || !m_query->active() || open.index.row() != m_query->recNo() - 1)
                continue;
            const QVariant value = editor->metaObject()->userProperty().read(editor);
            const auto *line = qobject_cast<QLineEdit *>(editor);
            db::Field *field = m_grid->fieldOf(open.index.column());
            // Untouched editors are left open and write nothing, so a post does not set fields
            // nobody changed. A line edit knows whether it was modified; other editors are
            // compared with the cell's present text.
            if (!field || (line ? !line->isModified() : value == open.index.data(Qt::EditRole)))
                continue;
            if (line && !accepted(editor, open.index.column(), value.toString())) {
                // The refused editor is closed without writing its text, and Abort() then leaves
                // updateData(), so the remaining editors are not handled either.
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                core::Abort();
            }
            m_query->edit();
            field->setAsString(value.toString());
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    DBGrid *m_grid;
    mutable std::vector<OpenEditor> m_editors;
    mutable db::Query *m_query = nullptr;
};

// Column titles with, when the grid has bands, a row of band captions above them: each band spans
// the columns that name it.
class BandedHeader : public QHeaderView
{
public:
    explicit BandedHeader(DBGrid *grid)
        : QHeaderView(Qt::Horizontal, grid)
        , m_grid(grid)
    {
        // A header view made by hand is not clickable by default, and without this sectionClicked,
        // which the grid passes on as titleClicked, would not be sent.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    // The width a column's title needs. Measuring a title lays its text out, which at every reload of
    // a grid would cost more than the reload itself; the widths are kept until the font or style changes.
    int titleWidth(int logicalIndex) const
    {
        const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        if (const auto found = m_titleWidths.constFind(title); found != m_titleWidths.cend())
            return *found;
        const int width = sectionSizeFromContents(logicalIndex).width();
        m_titleWidths.insert(title, width);
        return width;
    }

    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        // Doubles the height to make room for the band row; paintSection() splits it again.
        if (!m_grid->bands().empty())
            size.setHeight(size.height() * 2);
        return size;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_titleWidths.clear();
        QHeaderView::changeEvent(event);
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (m_grid->bands().empty()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        // The title takes the lower part and the band the upper. For an odd height the title gets
        // the extra pixel: of 41 pixels, 20 go to the band and 21 to the title, so no line stays
        // unpainted.
        const int half = rect.height() / 2;
        const QRect top = rect.adjusted(0, 0, 0, -(rect.height() - half));
        QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logicalIndex);

        // The band's box over all its columns, each section painting its own part of it.
        const auto &columns = m_grid->gridModel()->columns();
        const int band = logicalIndex < int(columns.size()) ? columns[size_t(logicalIndex)].band : -1;
        QRect bandRect = top;
        if (band >= 0) {
            // Unites the upper parts of all shown columns of the band, including those scrolled
            // out of view, so the caption is centred over the whole band. Sections at 100 and 180
            // with widths 80 and 60 give one box 140 wide starting at 100. A column without a band
            // keeps just its own box, with no caption.
            for (int c = 0; c < int(columns.size()); ++c) {
                if (columns[size_t(c)].band != band || isSectionHidden(c))
                    continue;
                const int x = sectionViewportPosition(c);
                bandRect = bandRect.united(QRect(x, top.y(), sectionSize(c), top.height()));
            }
        }
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = bandRect;
        option.section = logicalIndex;
        option.text = m_grid->bandCaptionOf(logicalIndex);
        option.textAlignment = Qt::AlignCenter;
        painter->save();
        // Each section draws the entire band box but may only touch its own part; without the clip
        // it would paint over its neighbours.
        painter->setClipRect(top);
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }

private:
    DBGrid *m_grid;
    mutable QHash<QString, int> m_titleWidths;
};

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new QueryModel(this))
{
    // fitColumns() casts the horizontal header to BandedHeader, so this header must stay in place
    // for the life of the grid.
    setHorizontalHeader(new BandedHeader(this));
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    // Tab leaves the grid for the next control; the cells are walked with the arrows and Enter.
    setTabKeyNavigation(false);
    connect(m_model, &QueryModel::currentRowChanged, this, &DBGrid::followQuery);
    // Connected after setModel(), so the view and its header have dealt with the reset before the
    // columns are hidden and fitted again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const auto &columns = m_model->columns();
        for (size_t i = 0; i < columns.size(); ++i)
            setColumnHidden(int(i), !columns[i].visible);
        fitColumns();
    });
    // Rows from kRowsMeasured on are not measured, so a change that starts there cannot alter the
    // widths.
    connect(m_model, &QueryModel::rowsAltered, this, [this](int first) {
        if (first < kRowsMeasured)
            fitColumns();
    });
}

// Each shown column gets the largest of its set width, its title and its measured cells. With a
// margin of 14, a set width of 60, a title of 72 and a longest text of 90, it becomes 104. Only
// set columns are fitted; a grid showing the query's fields directly is left alone.
void DBGrid::fitColumns()
{
    const auto &columns = m_model->columns();
    auto *header = static_cast<BandedHeader *>(horizontalHeader());
    const QFontMetrics metrics(font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    const int rows = std::min(m_model->rowCount(), kRowsMeasured);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible)
            continue;
        int width = std::max(columns[i].width, header->titleWidth(int(i)));
        if (columns[i].checkBox)
            width = std::max(width, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + margin);
        else
            for (int row = 0; row < rows; ++row)
                width = std::max(width, metrics.horizontalAdvance(m_model->cellText(row, int(i))) + margin);
        // A column with a set width follows the computed width both ways, so it can shrink back
        // from 104 to 72 when shorter rows arrive. One without a set width only grows, and keeps a
        // greater width it already has.
        if (columnWidth(int(i)) < width || columns[i].width > 0)
            setColumnWidth(int(i), width);
    }
}

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
}

void DBGrid::setColumnVisible(int column, bool visible)
{
    // The model keeps the choice as well, because the next reset sets every column's hidden state
    // from it.
    m_model->setColumnVisible(column, visible);
    if (column >= 0 && column < m_model->columnCount()) {
        setColumnHidden(column, !visible);
        // Shown after the rows were loaded, it is fitted to its title and rows as the others were.
        if (visible)
            fitColumns();
    }
}

void DBGrid::setColumnFocusable(int column, bool focusable)
{
    m_model->setColumnFocusable(column, focusable);
    const QModelIndex current = currentIndex();
    // The current cell must not stay in a column that can no longer take it. It moves within its
    // row, to the right if possible; with no other column available it stays.
    if (!focusable && current.isValid() && current.column() == column) {
        const int other = focusableColumnFrom(column, 1);
        if (other >= 0)
            setCurrentIndex(m_model->index(current.row(), other));
    }
}

// A column without a description, as when the grid shows the query's fields directly, can take the
// current cell.
bool DBGrid::columnFocusable(int column) const
{
    const auto &columns = m_model->columns();
    return column < 0 || column >= int(columns.size()) || columns[size_t(column)].focusable;
}

// Searches in screen order, first in the direction of `step` and then the other way from the same
// start, skipping hidden and unfocusable columns. From the second of three columns with step 1 it
// tries the third, then the first. The starting column itself is not considered, and -1 means
// there is no other.
int DBGrid::focusableColumnFrom(int column, int step) const
{
    const QHeaderView *header = horizontalHeader();
    const int start = header->visualIndex(column);
    for (int direction : {step, -step}) {
        for (int visual = start + direction; visual >= 0 && visual < m_model->columnCount(); visual += direction) {
            const int candidate = header->logicalIndex(visual);
            if (candidate >= 0 && !isColumnHidden(candidate) && columnFocusable(candidate))
                return candidate;
        }
    }
    return -1;
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    viewport()->update();
}

void DBGrid::setBands(std::vector<GridBand> bands)
{
    m_bands = std::move(bands);
    // The header's height hint depends on whether there are bands, so the table has to lay out its
    // header and viewport anew; repainting alone would keep the old height.
    horizontalHeader()->updateGeometry();
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

QString DBGrid::bandCaptionOf(int column) const
{
    const auto &columns = m_model->columns();
    if (column < 0 || column >= int(columns.size()))
        return {};
    const int band = columns[size_t(column)].band;
    return band >= 0 && band < int(m_bands.size()) ? m_bands[size_t(band)].caption : QString();
}

db::Field *DBGrid::fieldOf(int column) const
{
    return m_model->fieldOf(column);
}

// Only shows the arrow in the title and remembers it; the rows are not sorted here. A negative
// column hides the arrow.
void DBGrid::setSortedColumn(int column, bool ascending)
{
    m_sortedColumn = column;
    m_sortedAscending = ascending;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Visits rows in screen order, which may differ from the model's, and leaves out hidden ones. The
// visitor gets the model's row number.
void DBGrid::forEachRow(const std::function<void(int row)> &visit) const
{
    const QHeaderView *rows = verticalHeader();
    const int count = m_model->rowCount();
    for (int visual = 0; visual < count; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (row >= 0 && !isRowHidden(row))
            visit(row);
    }
}

std::vector<int> DBGrid::visibleColumns() const
{
    std::vector<int> visible;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < m_model->columnCount(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column >= 0 && !isColumnHidden(column))
            visible.push_back(column);
    }
    return visible;
}

// Moves the current cell to the query's row and keeps its column. The flag makes currentChanged()
// leave the query alone meanwhile, and makes this function ignore notices caused by the grid's own
// move. Row -1, for no record, leaves the current cell as it is.
void DBGrid::followQuery(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    const QModelIndex current = currentIndex();
    if (row >= 0 && (!current.isValid() || current.row() != row))
        setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
    m_syncing = false;
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // A click on the current cell opens its editor only once the double-click interval is over; a
    // key typed before that opens it at once and is its first character, rather than being lost.
    const bool texto = !event->text().isEmpty() && event->text().at(0).isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QModelIndex current = currentIndex();
    // Space ticks the box of the current cell: a checkable one through the delegate, as a click does;
    // one that its screen ticks, through the screen.
    if (event->key() == Qt::Key_Space && texto && state() != EditingState && current.isValid() && !m_model->readOnly()
        && !(m_model->flags(current) & Qt::ItemIsUserCheckable)) {
        const auto &columns = m_model->columns();
        if (current.column() < int(columns.size()) && columns[size_t(current.column())].checkBox) {
            event->accept();
            // Reached only for a check box column marked read-only in a grid that is not: the
            // other check box cells are checkable and go to the base class.
            emit checkBoxPressed(current);
            return;
        }
    }
    if (texto && state() != EditingState && current.isValid() && (m_model->flags(current) & Qt::ItemIsEditable)
        && (editTriggers() & AnyKeyPressed)) {
        if (edit(current, AnyKeyPressed, event))
            return;
        // This trigger opens the editor without passing the key on, so the key is sent to the
        // editor afterwards. The focus widget gets it only if it lies inside the grid.
        if ((editTriggers() & DoubleClicked) && edit(current, DoubleClicked, nullptr)) {
            if (QWidget *editor = QApplication::focusWidget(); editor && editor != this && isAncestorOf(editor))
                QCoreApplication::sendEvent(editor, event);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // While the grid is told of a row inserted or removed, its current cell moves by itself; the
    // query's current row is shown once that is done.
    if (m_model->changingRows())
        return;
    // Done before the m_syncing test, so that moves coming from the query also avoid unfocusable
    // columns. A move to the left within a row carries on to the left; otherwise an arrow key
    // would be thrown back to where it started. The nested call stays in the same row and so
    // leaves the record to this one.
    if (current.isValid() && !columnFocusable(current.column())) {
        const QHeaderView *header = horizontalHeader();
        const bool leftwards = previous.isValid() && previous.row() == current.row()
                               && header->visualIndex(previous.column()) > header->visualIndex(current.column());
        const int other = focusableColumnFrom(current.column(), leftwards ? -1 : 1);
        if (other >= 0)
            setCurrentIndex(m_model->index(current.row(), other));
    }
    if (m_syncing || !current.isValid() || !m_model->query() || !m_model->query()->active())
        return;
    // A move within the row keeps the record, so the query is not asked to move.
    if (previous.isValid() && current.row() == previous.row())
        return;
    m_syncing = true;
    guard(this, [&] {
        // A refused row puts the cell back while m_syncing is set, so the way back does not move
        // the query either. The return leaves only the lambda, and the flag is still cleared
        // below.
        if (canSelectRow && !canSelectRow(current.row())) {
            if (previous.isValid())
                setCurrentIndex(previous);
            return;
        }
        m_model->query()->setRecNo(current.row() + 1);
    });
    m_syncing = false;
}

} // namespace ui
