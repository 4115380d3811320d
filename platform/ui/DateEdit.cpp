#include "DateEdit.h"

#include <QKeyEvent>

namespace ui {

DateEdit::DateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // The window's focus chain, not QDateTimeEdit's walk over the parts of the date.
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // QDateTimeEdit takes Tab for its own walk over the parts of the date.
    bool next = true;
    if (isTabKey(event, next)) {
        QWidget::focusNextPrevChild(next);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool isTabKey(const QKeyEvent *event, bool &next)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        next = false;
        return true;
    }
    next = true;
    return event->key() == Qt::Key_Tab;
}

} // namespace ui
