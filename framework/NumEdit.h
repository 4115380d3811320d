#pragma once

#include <QLineEdit>

#include <functional>

// What the control shows when it has no focus: the formatted number and where it is drawn.
struct TNumEditDisplay
{
    QString text;
    QRect textRect;
};

// A single-line edit box for a decimal number with a fixed number of decimals. While focused it
// shows the number as plain text and lets only a well-formed number be typed; without the focus it
// paints the number formatted with thousands separators. The decimal separator is the
// workstation's (core::formatSettings()).
class TNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    // The number in the text: its digits and first decimal separator, negative when the text
    // begins with "-".
    double Value() const;
    // The text becomes the value in fixed notation with Decimals decimals.
    void setValue(double value);

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // Left, right (the default) or centre; both when editing and when painted.
    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void setAlignment(Qt::Alignment alignment);

    // Bounds of 0 and 0 leave the value unbounded.
    double MinValue = 0;
    double MaxValue = 0;

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // Raised when the value is out of bounds as the focus leaves; without it the control beeps.
    std::function<void(TNumEdit &)> OnOutOfRange;

    // The text and its place when painted without the focus.
    TNumEditDisplay displayLayout() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString fixedText(double value) const;
    QString displayText() const;
    void refuse(QKeyEvent *event);

    int m_decimals = 2;
    bool m_showSeparator = true;
    bool m_selectOnClick = false;
    bool m_checkingRange = false;
    // The focus went to another window or a pop-up, not to another control.
    bool m_windowLeft = false;
};
