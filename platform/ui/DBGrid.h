#pragma once

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <vector>

class QLabel;

namespace ui {

// A column of a grid: the field it shows and how.
struct GridColumn
{
    QString name;        // the column's component name
    QString fieldName;
    QString caption;
    bool visible = true;
    bool readOnly = false;
    bool checkBox = false;      // "1" ticked, "0" not
    QString displayFormat;      // overrides the field's
    int width = 0;              // 0: as the contents need
};

// The one model of every grid: the rows of a query, in the query's order, kept in step with it.
class QueryModel : public QAbstractTableModel, public db::DataLink
{
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);
    ~QueryModel() override;

    void setQuery(db::Query *query);
    db::Query *query() const { return m_query; }

    // Columns shown; without any, every field of the query in its order.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn> &columns() const { return m_columns; }
    int columnOfField(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The text a cell shows.
    QString cellText(int row, int column) const;
    core::Variant cellValue(int row, int column) const;

    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(db::Field *field) override;
    void dataSetScrolled() override;

signals:
    void currentRowChanged(int row);

private:
    db::Field *fieldOf(int column) const;
    std::vector<GridColumn> effectiveColumns() const;

    db::Query *m_query = nullptr;
    std::vector<GridColumn> m_columns;
};

// A grid over a query: the current row follows the query's current record and the other way round.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    QueryModel *gridModel() const { return m_model; }
    void setQuery(db::Query *query) { m_model->setQuery(query); }
    void setColumns(std::vector<GridColumn> columns);

    // The selected column moves to the next one, or back to the first after the last.
    void nextColumn();

    // Whether a row may become current (the row is 0-based); refusing keeps the current one.
    std::function<bool(int row)> canSelectRow;
    // Paints a cell before the default painting: may change the colours of the option.
    std::function<void(int row, int column, QStyleOptionViewItem &option)> customDrawCell;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followQuery(int row);
    QueryModel *m_model;
    bool m_syncing = false;
};

} // namespace ui
