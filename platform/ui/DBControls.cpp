/*
 * Binds Qt edit controls to fields of a db::Query. A DataSource names the query; each control's
 * FieldDataLink registers with that query, moves along when the source gets another one, and looks
 * its field up on each use. The link's refresh callback loads the field into the control, and the
 * control writes back through write or writeText, which first put a browsing query into edit
 * state. Each control's m_loading flag keeps values set by its own code from being taken for the
 * user's.
 */
#include "DBControls.h"

#include "Application.h"
#include "DateEdit.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace ui {

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{}

DataSource::DataSource(db::Query *dataSet, QObject *parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    if (m_dataSet)
        m_dataSet->addLink(this);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeLink(this);
}

void DataSource::setDataSet(db::Query *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeLink(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addLink(this);
    // Emitted after the new query is in place, because the field links answer by reading dataSet()
    // again.
    emit dataSetReplaced();
}

void DataSource::dataSetDestroyed()
{
    // Its links are the query's too and are told by it; nothing is signalled from inside a destructor.
    m_dataSet = nullptr;
}

FieldDataLink::FieldDataLink(std::function<void()> refresh, std::function<void()> update)
    : m_refresh(std::move(refresh))
    , m_update(std::move(update))
{}

FieldDataLink::~FieldDataLink()
{
    // The connected lambda captures this link, so it must be cut before the link goes away.
    QObject::disconnect(m_replaced);
    detach();
}

// Leaves the old source and its query before joining the new one. With a null source the link
// stays unattached, and the refresh lets the control show that it has no field.
void FieldDataLink::setDataSource(DataSource *source)
{
    QObject::disconnect(m_replaced);
    detach();
    m_source = source;
    if (source)
        m_replaced = QObject::connect(source, &DataSource::dataSetReplaced, source, [this] {
            detach();
            attach();
            m_refresh();
        });
    attach();
    m_refresh();
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    m_refresh();
}

// Remembers the query it registered with apart from the source. When dataSetReplaced arrives the
// source already points to the new query, and detach() must still unregister from the old one.
void FieldDataLink::attach()
{
    m_linked = m_source ? m_source->dataSet() : nullptr;
    if (m_linked)
        m_linked->addLink(this);
}

void FieldDataLink::detach()
{
    if (m_linked)
        m_linked->removeLink(this);
    m_linked = nullptr;
}

void FieldDataLink::dataSetDestroyed()
{
    // No refresh: this comes from destructors, often while the control's form is being torn down.
    m_linked = nullptr;
}

db::Query *FieldDataLink::dataSet() const
{
    return m_linked;
}

// Null without a query, with an inactive one or without a field name; the controls then show blank
// and write nothing.
db::Field *FieldDataLink::field() const
{
    if (!m_linked || !m_linked->active() || m_fieldName.isEmpty())
        return nullptr;
    return m_linked->findField(m_fieldName);
}

// A query in Browse state is switched to editing only if the source allows autoEdit; otherwise the
// value is dropped. In other states the value goes straight to the field.
void FieldDataLink::write(const core::Variant &value)
{
    db::Field *f = field();
    if (!f)
        return;
    if (m_linked->state() == db::DataSetState::Browse) {
        if (!m_source || !m_source->autoEdit)
            return;
        m_linked->edit();
    }
    f->setValue(value);
}

// Follows the same rules as write(), but leaves the conversion of the text to the field.
void FieldDataLink::writeText(const QString &text)
{
    db::Field *f = field();
    if (!f)
        return;
    if (m_linked->state() == db::DataSetState::Browse) {
        if (!m_source || !m_source->autoEdit)
            return;
        m_linked->edit();
    }
    f->setAsString(text);
}

// -------------------------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link([this] { refresh(); }, [this] { updateRecord(); })
{
    // textEdited comes from the user's input and not from setText, so a refresh does not mark the
    // text as pending.
    connect(this, &QLineEdit::textEdited, this, [this] { setModified(true); });
}

void DBEdit::refresh()
{
    if (m_loading)
        return;
    const db::Field *f = m_link.field();
    m_loading = true;
    // The focused edit shows the plain value for typing; without focus it shows the formatted one.
    setText(f ? (hasFocus() ? f->asString() : f->displayText()) : QString());
    setModified(false);
    setReadOnly(f && f->readOnly);
    m_loading = false;
}

void DBEdit::updateRecord()
{
    if (m_loading || !isModified() || !m_link.field())
        return;
    const QString typed = text();
    // A refresh set off by the write returns at once, so the old value cannot replace what was
    // typed. The rollback also clears the flag when the write throws.
    const QScopedValueRollback loading(m_loading, true);
    m_link.writeText(typed);
    // A refused text stays pending, to be asked for again.
    setModified(false);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class goes first. If the text is refused, the exception skips refresh() and onExit,
    // so what was typed remains visible.
    QLineEdit::focusOutEvent(event);
    guard(this, [this] {
        updateRecord();
        refresh();
        if (onExit)
            onExit(this);
    });
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    // Stored before the base class handles the key, so slots of returnPressed find the field
    // already updated.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        guard(this, [this] { updateRecord(); });
    QLineEdit::keyPressEvent(event);
}

// -------------------------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_link([this] { refresh(); })
{
    on(this, &QCheckBox::toggled, this, [this](bool checked) {
        // setChecked in refresh() also fires toggled; without this test, loading a record would
        // write to it.
        if (m_loading)
            return;
        m_link.writeText(checked ? valueChecked : valueUnchecked);
    });
}

void DBCheckBox::refresh()
{
    if (m_loading)
        return;
    const db::Field *f = m_link.field();
    m_loading = true;
    // Only an exact match with valueChecked shows as checked; another text, a missing field or no
    // query shows as unchecked.
    setChecked(f && f->asString() == valueChecked);
    m_loading = false;
}

// -------------------------------------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link([this] { refresh(); })
    , m_list([this] { reloadList(); })
{
    // Locating a row of the list query (to read the chosen line's columns) must not reload the list.
    m_list.followsRecord = false;
    // m_keys runs parallel to the entries, so the entry's index finds its key. activated comes
    // from the user's choice, not from setCurrentIndex.
    on(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_link.write(m_keys[size_t(index)]);
    });
    view()->installEventFilter(this);
}

bool DBLookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Esc on the open list closes the list only: the list hides itself but leaves the key to the
    // form's Esc short-cut, which would close the form as well.
    if (watched == view() && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel) && view()->isVisible())
        event->accept();
    return QComboBox::eventFilter(watched, event);
}

void DBLookupComboBox::reloadList()
{
    if (m_loading)
        return;
    // Saved by key because positions shift: if keys 10, 20, 30 with 30 chosen are reloaded as 20,
    // 30, its index goes from 2 to 1. Only an unbound combo restores it; a bound one takes its key
    // from the field in refresh().
    const core::Variant chosen = keyValue();
    m_loading = true;
    clear();
    m_keys.clear();
    db::Query *list = m_list.dataSet();
    if (list && list->active() && !keyField.isEmpty() && !listField.isEmpty()) {
        const db::Field &key = list->fieldByName(keyField);
        const db::Field &shown = list->fieldByName(listField);
        for (int row = 0; row < list->recordCount(); ++row) {
            addItem(shown.formatValue(list->valueAt(row, shown.index())));
            m_keys.push_back(list->valueAt(row, key.index()));
        }
    }
    if (!m_link.field() && m_link.fieldName().isEmpty() && !chosen.isNull())
        setKeyValue(chosen);
    // Must be false before refresh(), which would otherwise return at once.
    m_loading = false;
    refresh();
}

void DBLookupComboBox::refresh()
{
    if (m_loading)
        return;
    const db::Field *f = m_link.field();
    if (!f && m_link.fieldName().isEmpty()) {
        // Not bound to a field: the entry chosen stays, or the first after the list is read.
        if (currentIndex() < 0 && count() > 0)
            setCurrentIndex(0);
        return;
    }
    m_loading = true;
    // Stays -1, showing no entry, when the field is missing, Null or has a key that is not in the
    // list. Keys are compared as text, and the first match wins.
    int index = -1;
    if (f && !f->isNull()) {
        const QString key = f->asString();
        for (int i = 0; i < int(m_keys.size()) && index < 0; ++i)
            if (m_keys[size_t(i)].toString() == key)
                index = i;
    }
    setCurrentIndex(index);
    m_loading = false;
}

core::Variant DBLookupComboBox::keyValue() const
{
    const int index = currentIndex();
    return index >= 0 && index < int(m_keys.size()) ? m_keys[size_t(index)] : core::Variant::null();
}

void DBLookupComboBox::setKeyValue(const core::Variant &key)
{
    for (int i = 0; i < int(m_keys.size()); ++i)
        if (m_keys[size_t(i)].toString() == key.toString()) {
            setCurrentIndex(i);
            return;
        }
    setCurrentIndex(-1);
}

void DBLookupComboBox::hidePopup()
{
    // Read before the base class hides the list, so closeUp is emitted only when a list was really
    // open.
    const bool shown = view() && view()->isVisible();
    QComboBox::hidePopup();
    // The list hands its choice to the combo only after it has hidden, so the close-up waits a turn.
    if (shown)
        QMetaObject::invokeMethod(this, [this] { emit closeUp(); }, Qt::QueuedConnection);
}

// -------------------------------------------------------------------------------------------------

DBDateTimeEdit::DBDateTimeEdit(QWidget *parent, bool dateOnly)
    : QDateTimeEdit(parent)
    , m_link([this] { refresh(); }, [this] {
        // A date the user has not touched is not stored, so the record is not put into edit state
        // for it.
        if (m_changed)
            store();
    })
    , m_dateOnly(dateOnly)
{
    setDisplayFormat(dateOnly ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The smallest value stands for Null and shows blank.
    setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Qt shows this text at the minimum value; it has to be a space because an empty text turns
    // the feature off.
    setSpecialValueText(QStringLiteral(" "));
    setCalendarPopup(true);
    on(this, &QDateTimeEdit::editingFinished, this, [this] { store(); });
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
}

void DBDateTimeEdit::refresh()
{
    if (m_loading)
        return;
    const db::Field *f = m_link.field();
    m_loading = true;
    if (!f || f->isNull())
        setDateTime(minimumDateTime());
    else
        setDateTime(f->asDateTime().toDateTime());
    m_loading = false;
    m_changed = false;
}

// Writes only a real difference. A Null field with a blank edit needs no write and leaves the
// query as it is; a dated field with a blank edit is set to Null. Two dates are compared as
// numbers.
void DBDateTimeEdit::store()
{
    const db::Field *f = m_link.field();
    if (m_loading || !f)
        return;
    core::Variant value = core::Variant::null();
    if (!isNullValue())
        value = core::Variant(m_dateOnly ? core::TDateTime::fromDate(date()) : core::TDateTime::fromDateTime(dateTime()));
    const core::Variant current = f->value();
    const bool written = current.isNullOrEmpty() ? value.isNullOrEmpty()
                                                 : !value.isNullOrEmpty() && current.toDouble() == value.toDouble();
    if (written) {
        m_changed = false;
        return;
    }
    const QScopedValueRollback loading(m_loading, true);
    m_link.write(value);
    m_changed = false;
}

void DBDateTimeEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class settles the typed text first. If editingFinished has already stored it, the
    // comparison in store() ends the second call.
    QDateTimeEdit::focusOutEvent(event);
    guard(this, [this] { store(); });
}

bool DBDateTimeEdit::focusNextPrevChild(bool next)
{
    // The window's focus chain, not QDateTimeEdit's walk over the parts of the date.
    return QWidget::focusNextPrevChild(next);
}

void DBDateTimeEdit::keyPressEvent(QKeyEvent *event)
{
    // QDateTimeEdit takes Tab for its own walk over the parts, and keeps it while the edit is empty.
    bool next = true;
    if (isTabKey(event, next)) {
        // Naming QWidget passes over QDateTimeEdit's version, and returning here keeps the key
        // from reaching it.
        QWidget::focusNextPrevChild(next);
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

} // namespace ui
