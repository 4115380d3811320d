#include "DBGrid.h"

#include "Application.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace ui {

QueryModel::QueryModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

QueryModel::~QueryModel()
{
    if (m_query)
        m_query->removeLink(this);
}

void QueryModel::setQuery(db::Query *query)
{
    beginResetModel();
    if (m_query)
        m_query->removeLink(this);
    m_query = query;
    if (m_query)
        m_query->addLink(this);
    endResetModel();
}

void QueryModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

std::vector<GridColumn> QueryModel::effectiveColumns() const
{
    if (!m_columns.empty() || !m_query)
        return m_columns;
    std::vector<GridColumn> all;
    for (const db::Field *f : m_query->fields())
    {
        GridColumn c;
        c.name = c.fieldName = f->fieldName();
        c.caption = f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel;
        c.visible = f->visible;
        c.readOnly = f->readOnly;
        all.push_back(c);
    }
    return all;
}

int QueryModel::columnOfField(const QString &fieldName) const
{
    const auto columns = effectiveColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

db::Field *QueryModel::fieldOf(int column) const
{
    if (!m_query || !m_query->active())
        return nullptr;
    const auto columns = effectiveColumns();
    if (column < 0 || column >= int(columns.size()))
        return nullptr;
    return m_query->findField(columns[size_t(column)].fieldName);
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(effectiveColumns().size());
}

core::Variant QueryModel::cellValue(int row, int column) const
{
    const db::Field *field = fieldOf(column);
    return field ? m_query->valueAt(row, field->index()) : core::Variant::null();
}

QString QueryModel::cellText(int row, int column) const
{
    const db::Field *field = fieldOf(column);
    if (!field)
        return QString();
    const core::Variant v = m_query->valueAt(row, field->index());
    const GridColumn &c = m_columns.empty() ? GridColumn{} : m_columns[size_t(column)];
    if (!c.displayFormat.isEmpty() && !v.isNullOrEmpty()) {
        db::Field formatted(nullptr, field->fieldName(), field->dataType(), field->size());
        formatted.displayFormat = c.displayFormat;
        return formatted.formatValue(v);
    }
    return field->formatValue(v);
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool checkBox = !m_columns.empty() && m_columns[size_t(index.column())].checkBox;
    switch (role) {
    case Qt::DisplayRole:
        return checkBox ? QVariant() : QVariant(cellText(index.row(), index.column()));
    case Qt::EditRole:
        return cellText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        return cellValue(index.row(), index.column()).toString() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const db::Field *field = fieldOf(index.column());
        if (field && field->isNumeric())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto columns = effectiveColumns();
    if (section < 0 || section >= int(columns.size()))
        return {};
    return columns[size_t(section)].caption;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_columns.empty())
        return f;
    const GridColumn &c = m_columns[size_t(index.column())];
    if (c.checkBox && !c.readOnly)
        f |= Qt::ItemIsUserCheckable;
    if (!c.readOnly && !c.checkBox)
        f |= Qt::ItemIsEditable;
    return f;
}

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

void QueryModel::activeChanged()
{
    beginResetModel();
    endResetModel();
}

void QueryModel::dataSetChanged()
{
    beginResetModel();
    endResetModel();
    emit currentRowChanged(m_query ? m_query->recNo() - 1 : -1);
}

void QueryModel::recordChanged(db::Field *)
{
    const int row = m_query->recNo() - 1;
    if (row >= 0 && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryModel::dataSetScrolled()
{
    emit currentRowChanged(m_query ? m_query->recNo() - 1 : -1);
}

namespace {

class CellDelegate : public QStyledItemDelegate
{
public:
    explicit CellDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->customDrawCell)
            m_grid->customDrawCell(index.row(), index.column(), *option);
    }

private:
    DBGrid *m_grid;
};

} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new QueryModel(this))
{
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    connect(m_model, &QueryModel::currentRowChanged, this, &DBGrid::followQuery);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const auto &columns = m_model->columns();
        for (size_t i = 0; i < columns.size(); ++i) {
            setColumnHidden(int(i), !columns[i].visible);
            if (columns[i].width > 0)
                setColumnWidth(int(i), columns[i].width);
        }
    });
}

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
}

void DBGrid::nextColumn()
{
    const QModelIndex current = currentIndex();
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    int column = current.isValid() ? current.column() : -1;
    // The next visible column, or the first after the last.
    for (int step = 0; step < columns; ++step) {
        column = (column + 1) % columns;
        if (!isColumnHidden(column))
            break;
    }
    setCurrentIndex(m_model->index(current.isValid() ? current.row() : 0, column));
}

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

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid() || !m_model->query() || !m_model->query()->active())
        return;
    if (previous.isValid() && current.row() == previous.row())
        return;
    m_syncing = true;
    guard(this, [&] {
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
