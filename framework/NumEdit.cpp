/*
 * Edits a number as text in a line edit and paints it formatted while the focus is elsewhere. The
 * line edit's text is the one store of the number: Value() reads it on demand, and setValue,
 * setDecimals and entry into the control write it back with the set decimals. keyPressEvent
 * filters keys and reshapes the text before the base class sees them, focusOutEvent checks the
 * range on leaving, and paintEvent draws without touching the text. m_windowLeft and
 * m_selectOnClick carry state from one focus or mouse event to a later one.
 */
#include "NumEdit.h"

#include "platform/core/Format.h"
#include "platform/ui/Sound.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The line edit's own margin between its frame and its text.
constexpr int kEditMargin = 2;

constexpr char16_t kSelectAll = 0x01;
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kCopy = 0x03;
constexpr char16_t kPaste = 0x16;
constexpr char16_t kCut = 0x18;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The character a key types, as the edit's key filter sees it: printable text, backspace, and
// control letters as control characters (Ctrl+C is 0x03). Dialog keys (Enter, Esc, Tab) and keys
// without a character (arrows, Delete, Home...) are no characters: the edit handles them as usual.
bool characterOf(const QKeyEvent *event, QChar &key)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    case Qt::Key_Backspace:
        key = QChar(kBackspace);
        return true;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        key = QChar(char16_t(event->key() - Qt::Key_A + 1));
        return true;
    }
    const QString text = event->text();
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F)
        return false;
    key = text.at(0);
    return true;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Collects the digits and the first decimal separator and skips the rest, so half-typed text still
// gives a number. With a comma as separator, "-1.234,50" is read as "01234,50" and gives -1234.5;
// empty text gives 0.
double TNumEdit::Value() const
{
    const QChar separator = core::formatSettings().decimalSeparator;
    const QString texto = text();
    QString numero = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar c : texto) {
        if (isDigit(c)) {
            numero += c;
        } else if (c == separator && !separatorSeen) {
            numero += c;
            separatorSeen = true;
        }
    }
    double value = core::StrToFloat(numero);
    // The initial "0" keeps the string convertible when no digit was found; a lone "-" stays 0 and
    // is not negated.
    if (numero != QLatin1String("0") && texto.startsWith(u'-'))
        value = -value;
    return value;
}

QString TNumEdit::fixedText(double value) const
{
    QString pattern = QStringLiteral("0");
    if (m_decimals > 0)
        pattern += u'.' + QString(m_decimals, u'0');
    return core::FormatFloat(pattern, value);
}

QString TNumEdit::displayText() const
{
    if (!m_showSeparator)
        return fixedText(Value());
    QString pattern = QStringLiteral("#,##0");
    if (m_decimals > 0)
        pattern += u'.' + QString(m_decimals, u'0');
    return core::FormatFloat(pattern, Value());
}

// Digits beyond the set decimals are lost here, because the text is what Value() reads later. The
// range is not checked.
void TNumEdit::setValue(double value)
{
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    const double value = Value();
    m_decimals = qBound(0, decimals, 255);
    setText(fixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal == Alignment())
        return;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::refuse(QKeyEvent *event)
{
    ui::Beep();
    event->accept();
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    QChar key;
    if (!characterOf(event, key)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar separator = core::formatSettings().decimalSeparator;
    if (key == u',' || key == u'.')
        key = separator;

    // Selecting changes no number: Ctrl+A selects all, as in any edit.
    if (key == kSelectAll) {
        selectAll();
        event->accept();
        return;
    }
    const bool control = key == kBackspace || key == kCopy || key == kPaste || key == kCut;
    if (!isDigit(key) && key != separator && key != u'-' && !control) {
        refuse(event);
        return;
    }

    const QString texto = text();
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = int(selectedText().size());
    // True also for empty text, so a first "-" or separator goes straight to the insertion below.
    const bool allSelected = selLength == texto.size();

    // Nothing goes in front of the minus sign.
    if (Value() < 0 && caret == 0 && selLength == 0 && key != u'-') {
        refuse(event);
        return;
    }
    if (key == separator && m_decimals == 0) {
        refuse(event);
        return;
    }

    if (key == u'-') {
        // Minus flips the sign wherever the caret stands: "12,50" becomes "-12,50" and back, the
        // caret moving along with its digit. A zero stays unchanged. With the whole text selected,
        // the minus replaces it and starts a new number.
        if (!allSelected) {
            const double value = Value();
            if (value < 0) {
                setText(texto.mid(1));
                setCursorPosition(qMax(caret - 1, 0));
            } else if (value > 0) {
                setText(u'-' + texto);
                setCursorPosition(caret + 1);
            }
            event->accept();
            return;
        }
    } else if (key == separator && !allSelected) {
        const int existing = int(texto.indexOf(separator));
        if (existing >= 0) {
            // The number keeps one separator: in "12,50" the key just moves the caret in front of
            // the 5.
            setCursorPosition(existing + 1);
            event->accept();
            return;
        }
        // A separator typed among whole digits turns those after the caret into decimals, cut to
        // fit: with 2 decimals and the caret after the 1 of "12345", the text becomes "123" and
        // then "1,23".
        if (texto.size() - caret > m_decimals) {
            setText(texto.left(caret + m_decimals));
            setCursorPosition(caret);
        }
    }

    // A full decimal part: a digit typed inside it pushes the last one out; at the end it is refused.
    if (key != kBackspace) {
        const QString atual = text();
        const int separatorAt = int(atual.indexOf(separator));
        if (separatorAt >= 0 && caret > separatorAt && !hasSelectedText()
            && atual.size() - separatorAt - 1 >= m_decimals) {
            if (caret < atual.size()) {
                // With 2 decimals, a 9 typed right after the comma of "1,25" first leaves "1,2"
                // and then gives "1,92".
                setText(atual.left(atual.size() - 1));
                setCursorPosition(caret);
            } else {
                refuse(event);
                return;
            }
        }
    }

    if (event->text() == QString(key) || control) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The base inserts the text of the event, so a translated separator needs an event of its own;
    // its accepted state then goes back to the original.
    QKeyEvent typed(QEvent::KeyPress, 0, event->modifiers() & ~Qt::KeyboardModifiers(Qt::ControlModifier),
                    QString(key));
    QLineEdit::keyPressEvent(&typed);
    event->setAccepted(typed.isAccepted());
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // The window given the focus back is no entry into the control: what was typed stays as typed,
    // the caret where it was.
    const bool back = m_windowLeft;
    m_windowLeft = false;
    if (back && (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)) {
        QLineEdit::focusInEvent(event);
        return;
    }
    // A real entry brings the text to the set decimals: with 2, empty text becomes "0,00" and "5"
    // becomes "5,00".
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(event);
    selectAll();
    // Qt gives the focus before it delivers the press, and the press would drop the selection;
    // mousePressEvent uses this flag to select again.
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnClick = false;
    // Leaving the window is no exit from the control.
    const bool exit = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    m_windowLeft = !exit;
    // Both limits at 0 mean that no range is set. m_checkingRange stops a second check when
    // OnOutOfRange itself moves the focus, for instance by opening a message.
    if (exit && !m_checkingRange && !(MinValue == 0 && MaxValue == 0)) {
        const double value = Value();
        if (value < MinValue || value > MaxValue) {
            const QScopedValueRollback checking(m_checkingRange, true);
            if (OnOutOfRange)
                OnOutOfRange(*this);
            else
                ui::Beep();
            // The number is not clamped: with limits 1 and 10, a 12 stays, selected, and the user
            // is kept in the control. The return skips the base's focus-out handling because the
            // focus has been taken back.
            selectAll();
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    update();
    QLineEdit::focusOutEvent(event);
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool select = m_selectOnClick;
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
    if (select)
        selectAll();
}

TNumEditDisplay TNumEdit::displayLayout() const
{
    TNumEditDisplay display;
    display.text = displayText();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(display.text);
    const int height = metrics.height();
    int x;
    switch (Alignment()) {
    case Qt::AlignRight:
        // A number wider than the area starts to the left of it, so its last digits stay in view:
        // an area 30 wide and a text 50 wide give area.x() - 23.
        x = area.x() + area.width() - width - kEditMargin - 1;
        break;
    case Qt::AlignHCenter:
        x = area.x() + (area.width() - width) / 2;
        break;
    default:
        x = area.x() + kEditMargin;
        break;
    }
    // Vertically where the edit puts its own text, so that the number does not move on focus.
    const int y = area.y() + (area.height() - height) / 2;
    display.textRect = QRect(x, y, width, height);
    return display;
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const TNumEditDisplay display = displayLayout();
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // textRect already carries the horizontal alignment, so the text is drawn from its left edge.
    painter.drawText(display.textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, display.text);
}
