/*
 * Modal results, key presses and focus of the forms are handled here on top of QDialog. ShowModal
 * raises a flag that the closing methods consult: while it is up, a result other than mrNone ends
 * the dialog through done; otherwise setModalResult just stores it. Key presses and shared
 * mnemonics are caught by a filter on the application, before the control receives them. The free
 * functions at the end take plain widgets and serve windows that are not a Form too.
 */
#include "Form.h"

#include "DBControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QShortcutEvent>

namespace ui {

Form::Form(QWidget *parent)
    : QDialog(parent)
{
    // The application's filter receives the events of every widget, other forms' included, so
    // eventFilter has to check the window itself. The QApplication must exist before a form is
    // made.
    qApp->installEventFilter(this);
}

Form::~Form() = default;

int Form::ShowModal()
{
    // A result left from an earlier showing must not survive into this one. The rollback restores
    // the flag even when ui::ShowModal throws.
    m_modalResult = mrNone;
    const QScopedValueRollback showing(m_showingModal, true);
    const int result = ui::ShowModal(this);
    m_modalResult = result;
    return result;
}

void Form::Show()
{
    show();
    raise();
    activateWindow();
}

void Form::Close()
{
    if (m_showingModal) {
        setModalResult(mrCancel);
        return;
    }
    close();
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (m_showingModal && result != mrNone)
        done(result);
}

void Form::done(int result)
{
    // QDialog's accept() and reject() end here too, so the stored result follows them as well as
    // setModalResult.
    m_modalResult = result;
    QDialog::done(result);
}

void Form::FormKeyPress(QChar &)
{
}

void Form::SelectNext()
{
    focusNextControl(this);
}

QAction *Form::addShortcut(const QString &name, const QKeySequence &keys, std::function<void()> handler)
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    on(action, &QAction::triggered, this, [handler](bool) { handler(); });
    return action;
}

void Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    guard(this, [this] { FormShow(); });
}

void Form::closeEvent(QCloseEvent *event)
{
    guard(this, [this] { FormClose(); });
    QDialog::closeEvent(event);
    // ShowModal still writes m_modalResult after the dialog ends, so a form shown modally is not
    // released here, whatever FreeOnClose says.
    if (FreeOnClose && !m_showingModal)
        TApplication::Release(this);
}

void Form::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close a form by itself: forms that close on Esc say so with a short-cut.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

bool Form::focusNextWithMnemonic(const QKeySequence &key)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        focused = this;
    // The focus chain is a ring, and the walk ends on returning to its start. With buttons A and B
    // sharing a mnemonic and the focus on A, it picks B; the next press picks A again.
    for (QWidget *w = focused->nextInFocusChain(); w && w != focused; w = w->nextInFocusChain()) {
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!button || button->window() != this || !button->isVisible() || !button->isEnabled()
            || QKeySequence::mnemonic(button->text()) != key)
            continue;
        // Tool-bar buttons, which a click never focuses, take the focus here: Space then clicks them.
        button->setFocus(Qt::ShortcutFocusReason);
        setAttribute(Qt::WA_KeyboardFocusChange);
        return true;
    }
    return false;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        // A mnemonic that several buttons share moves the focus to the next of them, clicking none.
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        auto *button = qobject_cast<QAbstractButton *>(watched);
        return shortcut->isAmbiguous() && button && button->window() == this && focusNextWithMnemonic(shortcut->key());
    }
    if (!KeyPreview || event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)) || widget->window() != this)
        return false;
    // A key its receiver ignores travels on to the parents: the form sees it once, at the focused control.
    if (QWidget *focused = QApplication::focusWidget(); widget != (focused && focused->window() == this ? focused : this))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    QChar key;
    switch (keyEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = QChar(u'\r');
        break;
    case Qt::Key_Escape:
        key = QChar(0x1B);
        break;
    case Qt::Key_Backspace:
        key = QChar(0x08);
        break;
    default:
        // Arrows and other keys without text, and characters of two UTF-16 units, reach the
        // control without a preview.
        if (keyEvent->text().size() != 1)
            return false;
        key = keyEvent->text().at(0);
    }
    const QChar original = key;
    bool failed = false;
    // The guard may absorb the exception, so the flag carries the failure out: a key whose handler
    // failed is swallowed like one set to 0.
    guard(this, [&] {
        try {
            FormKeyPress(key);
        } catch (...) {
            failed = true;
            throw;
        }
    });
    if (failed || key.isNull())
        return true;
    if (key != original) {
        // Another character is typed in place of the one pressed.
        QKeyEvent replaced(QEvent::KeyPress, key == u'\r' ? int(Qt::Key_Return) : 0, keyEvent->modifiers(), QString(key));
        QCoreApplication::sendEvent(widget, &replaced);
        return true;
    }
    return false;
}

void focusNextControl(QWidget *window)
{
    QWidget *current = QApplication::focusWidget();
    if (!current || current->window() != window)
        current = window;
    // The parts of a composite control (the text box of a date edit, whose focus comes back to the
    // date edit) are not the next control.
    auto partOfCurrent = [current, window](QWidget *w) {
        // When the window itself is current, its controls all descend from it; without the first
        // test none of them could become the next control.
        if (current != window && current->isAncestorOf(w))
            return true;
        while (w->focusProxy())
            w = w->focusProxy();
        return w == current;
    };
    QWidget *next = current->nextInFocusChain();
    while (next && next != current) {
        if (next->window() == window && next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)
            && !partOfCurrent(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
        next = next->nextInFocusChain();
    }
}

void setTabOrder(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void commitPendingEdit(QWidget *focused)
{
    if (!focused)
        return;
    if (auto *edit = qobject_cast<DBEdit *>(focused)) {
        edit->updateRecord();
        return;
    }
    if (auto *dateEdit = qobject_cast<DBDateTimeEdit *>(focused)) {
        dateEdit->updateRecord();
        return;
    }
    // A grid's cell editor lies below its view, so the walk goes up until it meets one, stopping
    // at the window. commitData is a protected slot, hence the call by name.
    for (QWidget *w = focused->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget *, focused));
            return;
        }
}

} // namespace ui
