#pragma once

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace ui {

// A column of a grid: the field it shows and how.
struct GridColumn
{
    QString name{};      // the column's component name
    QString fieldName{};
    QString caption{};
    bool visible = true;
    bool readOnly = false;
    bool checkBox = false;      // "1" ticked, "0" not
    QString displayFormat{};    // overrides the field's
    int width = 0;              // the least width; wider when the title or the first rows need it
    int band = -1;              // the band above the column's title, or none
    QStringList pickList{};     // the values offered by the cell's combo, when it has one
    bool focusable = true;      // false: the current cell never rests in this column
};

// A caption over a group of columns, in a header row above the column titles.
struct GridBand
{
    QString caption;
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

    // A read-only model lets no cell be edited or ticked.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Changes one column's settings without reloading the rows (columns set with setColumns).
    void setColumnReadOnly(int column, bool readOnly);
    void setColumnVisible(int column, bool visible);
    void setColumnFocusable(int column, bool focusable);
    bool readOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The text a cell shows.
    QString cellText(int row, int column) const;
    core::Variant cellValue(int row, int column) const;
    // The field shown by a column, or nullptr when the query is closed.
    db::Field *fieldOf(int column) const;

    // Whether the views are being told of a row the query has inserted or removed.
    bool changingRows() const { return m_pendingRow >= 0; }

    void activeChanged() override;
    void dataSetChanged() override;
    void rowInserted(int row) override;
    void rowRemoved(int row) override;
    void rowsChanged(int first, int last) override;
    void recordChanged(db::Field *field) override;
    void dataSetScrolled() override;
    void dataSetDestroyed() override;

signals:
    void currentRowChanged(int row);
    // Rows from `first` on were inserted, removed or written back (a value being typed is not).
    void rowsAltered(int first);

private:
    // What the cells of a column need, found when the rows are reset rather than by name per cell.
    struct ColumnBinding
    {
        QString fieldName;
        db::Field *field = nullptr;  // of the query's last field list; shows values only while it is open
        std::unique_ptr<db::Field> formatted;  // the field's type under the column's own display format
        bool numeric = false;
    };

    void reset();
    void bindColumns();
    // The query's row shown at a row of the model: while the views are being told of a row inserted or
    // removed, they still count the rows they had.
    int queryRow(int row) const;
    QString formatCell(const ColumnBinding &binding, int queryRow) const;

    db::Query *m_query = nullptr;
    std::vector<GridColumn> m_columns;
    std::vector<ColumnBinding> m_bindings;  // one per column shown
    int m_rowCount = 0;                     // the rows the views know of
    int m_pendingRow = -1;                  // the row being inserted or removed, while the views are told
    bool m_pendingInsert = false;
    bool m_readOnly = false;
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

    // No cell of a read-only grid can be edited or ticked.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_model->readOnly(); }
    // One column editable (or tickable) or not, shown or not, from now on.
    void setColumnReadOnly(int column, bool readOnly) { m_model->setColumnReadOnly(column, readOnly); }
    void setColumnVisible(int column, bool visible);
    // A column that cannot take the current cell: moving or clicking into it goes on to the nearest
    // column that can, in the direction of the move.
    void setColumnFocusable(int column, bool focusable);

    // Bands: a header row above the column titles; each column names its band (GridColumn::band).
    void setBands(std::vector<GridBand> bands);
    const std::vector<GridBand> &bands() const { return m_bands; }
    // The caption of the band over a column, or an empty text.
    QString bandCaptionOf(int column) const;

    // The field shown by a column, or nullptr.
    db::Field *fieldOf(int column) const;

    // The column whose ordering the grid shows, and its direction; -1 when none.
    int sortedColumn() const { return m_sortedColumn; }
    bool sortedAscending() const { return m_sortedAscending; }
    // Shows the ordering in the header (the query is sorted by whoever calls this).
    void setSortedColumn(int column, bool ascending);

    // Walks the rows in the order shown, each as its 0-based row of the query.
    void forEachRow(const std::function<void(int row)> &visit) const;
    // The visible columns in the order shown.
    std::vector<int> visibleColumns() const;


    // Whether a row may become current (the row is 0-based); refusing keeps the current one.
    std::function<bool(int row)> canSelectRow;
    // Paints a cell before the default painting: may change the colours of the option.
    std::function<void(int row, int column, QStyleOptionViewItem &option)> customDrawCell;
    // Whether a text typed into a cell may go into its field. A refused text goes with its editor, and
    // what was writing it (the editor's commit, a post) stops silently: the check has told the user.
    std::function<bool(int column, const QString &text)> acceptText;

signals:
    // A click on a column's title (the column, 0-based).
    void titleClicked(int column);
    // Space on a check-box cell that the grid does not tick itself (its column is read-only): the
    // screen that ticks it on a click ticks it here too.
    void checkBoxPressed(const QModelIndex &index);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Typing never moves the current row: the grid has no search by the keys typed, so a key that
    // a cell does not take (a read-only one) is dropped rather than sending the cursor to another row.
    void keyboardSearch(const QString &) override {}

private:
    void followQuery(int row);
    bool columnFocusable(int column) const;
    int focusableColumnFrom(int column, int step) const;
    // Widens the columns whose title or first rows do not fit.
    void fitColumns();
    QueryModel *m_model;
    std::vector<GridBand> m_bands;
    int m_sortedColumn = -1;
    bool m_sortedAscending = true;
    bool m_syncing = false;
};

} // namespace ui
