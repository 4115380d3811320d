#pragma once

#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// What ties data-aware controls to a query: controls name a data source and a field, and the source
// names the query, so a form can switch the query of all its controls at once. A query destroyed
// before its source leaves the source without one.
class DataSource : public QObject, public db::DataLink
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(db::Query *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    db::Query *dataSet() const { return m_dataSet; }
    void setDataSet(db::Query *dataSet);
    void dataSetDestroyed() override;

    // Whether the controls may write into the query (puts it into edit when they do).
    bool autoEdit = true;

signals:
    void dataSetReplaced();

private:
    db::Query *m_dataSet = nullptr;
};

// The link of one control to one field of a data source's query: tells the control when the value
// it shows may have changed, writes the control's value into the field, and asks the control for the
// value it has not written yet before the query posts (`update`).
class FieldDataLink : public db::DataLink
{
public:
    explicit FieldDataLink(std::function<void()> refresh, std::function<void()> update = {});
    ~FieldDataLink() override;
    FieldDataLink(const FieldDataLink &) = delete;
    FieldDataLink &operator=(const FieldDataLink &) = delete;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    const QString &fieldName() const { return m_fieldName; }

    db::Query *dataSet() const;
    // The field on the open query, or nullptr.
    db::Field *field() const;
    // Puts the query into edit (when browsing) and writes the value.
    void write(const core::Variant &value);
    void writeText(const QString &text);

    void activeChanged() override { m_refresh(); }
    void dataSetChanged() override { m_refresh(); }
    void recordChanged(db::Field *) override { m_refresh(); }
    void dataSetScrolled() override { if (followsRecord) m_refresh(); }
    void stateChanged() override { if (followsRecord) m_refresh(); }
    void updateData() override
    {
        if (m_update)
            m_update();
    }

    // Whether another current record or state tells the control (a list of rows shown whole
    // does not change when its query scrolls).
    bool followsRecord = true;
    void dataSetDestroyed() override;

private:
    void attach();
    void detach();

    std::function<void()> m_refresh;
    std::function<void()> m_update;
    QPointer<DataSource> m_source;
    db::Query *m_linked = nullptr;
    QString m_fieldName;
    QMetaObject::Connection m_replaced;
};

// An edit box on a field: shows the field's text and writes the typed text into the field when it
// loses the focus or Enter is pressed. `onExit` is the validation run after the text is written.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    const QString &dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }

    // Writes a changed text into the field now.
    void updateRecord();
    std::function<void(QObject *sender)> onExit;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    FieldDataLink m_link;
    bool m_loading = false;
};

// A check box on a field: checked when the field holds `valueChecked`; clicking writes
// `valueChecked` or `valueUnchecked`.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString valueChecked = QStringLiteral("1");
    QString valueUnchecked = QStringLiteral("0");

private:
    void refresh();
    FieldDataLink m_link;
    bool m_loading = false;
};

// A combo box whose items are the rows of another query: it shows `listField` and writes `keyField`
// of the chosen row into its own field.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    void setListSource(DataSource *source) { m_list.setDataSource(source); }
    QString keyField;
    QString listField;
    // Reads the list query again (it follows the list query by itself when that one reopens); the
    // entry chosen stays chosen when the new list still has its key.
    void reloadList();
    // The key of the chosen entry (Null when none); a combo without a data field keeps its own.
    core::Variant keyValue() const;
    void setKeyValue(const core::Variant &key);

    void hidePopup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The drop-down list closed; an entry chosen there is already the combo's (activated came first).
    void closeUp();

private:
    void refresh();
    FieldDataLink m_link;
    FieldDataLink m_list;
    std::vector<core::Variant> m_keys;
    bool m_loading = false;
};

// A date-time edit on a field; a Null value shows blank. With `dateOnly` the time is neither shown
// nor written.
class DBDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DBDateTimeEdit(QWidget *parent = nullptr, bool dateOnly = false);

    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    bool isNullValue() const { return dateTime() == minimumDateTime(); }
    // Writes a changed date into the field now.
    void updateRecord() { store(); }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    // Tab leaves the control, also when it is empty: the parts are reached with the arrow keys.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void store();
    FieldDataLink m_link;
    bool m_dateOnly;
    bool m_loading = false;
    bool m_changed = false;  // by the user since the field was shown
};

class DBDateEdit : public DBDateTimeEdit
{
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr) : DBDateTimeEdit(parent, true) {}
};

} // namespace ui
