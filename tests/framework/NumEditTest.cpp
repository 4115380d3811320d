/*
 * Drives a TNumEdit with simulated keys, clicks and focus changes, and checks its text, caret,
 * selection, beeps, value and painting. The fixture builds a fresh window for each test, and the
 * tests pick the separators through a ScopedFormatSettings made before the edit is touched. Tests
 * of typing first go through focusEdit(), because entering the edit rewrites its text; tests of
 * the displayed text leave the focus elsewhere or never show the window. The painting test
 * compares the ink in a grabbed picture with the same text drawn by hand at the place
 * displayLayout() reports.
 */
#include "framework/NumEdit.h"
#include "platform/core/Format.h"
#include "WidgetTest.h"

#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using frameworktest::SoundProbe;

namespace {

// With these settings "1.234,5" reads as 1234.5; under point() the same number is written
// "1,234.5".
core::FormatSettings comma()
{
    core::FormatSettings s;
    s.decimalSeparator = u',';
    s.thousandSeparator = u'.';
    return s;
}

core::FormatSettings point()
{
    core::FormatSettings s;
    s.decimalSeparator = u'.';
    s.thousandSeparator = u',';
    return s;
}

// A window with the numeric edit and a plain edit after it in tab order.
class NumEditTest : public ::testing::Test
{
protected:
    // The window owns the layout and both edits, so nothing here is deleted by hand. The numeric
    // edit is created first, which puts it before the plain one in tab order: Tab from it must
    // land on the other.
    NumEditTest()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("Edit"));
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("Other"));
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(220, 80);
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // its own checks fail.
    void focusEdit()
    {
        ASSERT_TRUE(frameworktest::showActive(&window));
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }

    // Keys as characters: '\b' is backspace, '\x7f' is Delete, '\x01', '\x03' and '\x16' are Ctrl+A, Ctrl+C, Ctrl+V.
    void type(const QString &keys)
    {
        for (const QChar k : keys) {
            switch (k.unicode()) {
            case 0x08:
                QTest::keyClick(edit, Qt::Key_Backspace);
                break;
            case 0x7F:
                QTest::keyClick(edit, Qt::Key_Delete);
                break;
            case 0x01:
            case 0x03:
            case 0x16:
                // Ctrl+letter codes count from 1 for A, so the code less one is the distance from
                // Key_A: 0x03 gives A + 2 = C, and 0x16 (22) gives A + 21 = V.
                QTest::keyClick(edit, Qt::Key(Qt::Key_A + k.unicode() - 1), Qt::ControlModifier);
                break;
            default:
                QTest::keyClick(edit, k.toLatin1());
            }
        }
    }

    SoundProbe sound;
    QWidget window;
    TNumEdit *edit;
    QLineEdit *other;
};

struct TypingCase
{
    const char *name;
    bool decimalPoint;
    int decimals;
    QString text;
    int caret;  // -1: all text selected
    // A control character followed by a hex digit is written as two adjoining literals, as in
    // "\x01" "5", since "\x015" would be read as one escape.
    QString keys;
    QString expected;
    int expectedCaret;
    // Beeps over the whole key string: "a x" is three refused keys and so three beeps, while
    // "1,234" with two decimals beeps once, for the 4.
    int beeps;
};

TEST_F(NumEditTest, TypingKeepsAWellFormedNumber)
{
    // The caret stays beside the same digit when the text changes before it: in "-12" at 2 the
    // minus key gives "12" at 1. An insertion that makes too many decimals cuts from the right: 5
    // typed at 2 in "1,23" would give "1,523" and leaves "1,52", and a comma at 1 in "12345"
    // leaves "1,23".
    const TypingCase cases[] = {
        {"fourth decimal refused at the end", false, 2, "", 0, "1,234", "1,23", 4, 1},
        {"digit inside a full decimal part pushes the last out", false, 2, "1,23", 2, "5", "1,52", 3, 0},
        {"backspace inside a full decimal part deletes one", false, 2, "1,23", 3, "\b", "1,3", 2, 0},
        {"three decimals", false, 3, "1,2", 3, "345", "1,234", 5, 1},
        {"minus on zero changes nothing", false, 2, "0,00", 4, "-", "0,00", 4, 0},
        {"minus on 12 keeps the caret after the same digit", false, 2, "12", 1, "-", "-12", 2, 0},
        {"minus on -12 takes the sign off", false, 2, "-12", 2, "-", "12", 1, 0},
        {"minus before the sign takes it off", false, 2, "-12", 0, "-", "12", 0, 0},
        {"minus replaces a whole selection", false, 2, "12", -1, "-", "-", 1, 0},
        {"point becomes the decimal comma", false, 2, "12", 2, ".", "12,", 3, 0},
        {"comma becomes the decimal point", true, 2, "12", 2, ",", "12.", 3, 0},
        {"letters and blanks are refused", false, 2, "12", 2, "a x", "12", 2, 3},
        {"nothing goes in front of the minus sign", false, 2, "-12", 0, "5", "-12", 0, 1},
        {"no separator without decimals", false, 0, "12", 2, ",", "12", 2, 1},
        {"a second separator jumps past the first", false, 2, "12,34", 1, ",", "12,34", 3, 0},
        {"a separator cuts what would be too many decimals", false, 2, "12345", 1, ",", "1,23", 2, 0},
        {"a separator replaces a whole selection", false, 2, "12,34", -1, ",", ",", 1, 0},
        {"copy is allowed", false, 2, "12,34", 1, "\x03", "12,34", 1, 0},
        {"select-all selects, and a digit then replaces the number", false, 2, "12,34", 1, "\x01" "5", "5", 1, 0},
        {"delete takes the character after the caret", false, 2, "12,34", 1, "\x7f", "1,34", 1, 0},
        {"paste is allowed", false, 2, "12", 2, "\x16", "127", 3, 0},
    };
    // The focus is taken once, before the loop: entering the edit after setText would turn a
    // starting "12" into "12,00".
    focusEdit();
    // The paste row expects this 7 at the end of "12". The copy row before it has no selection, so
    // it leaves the clipboard as it is.
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        core::ScopedFormatSettings settings(c.decimalPoint ? point() : comma());
        // This comes before setText because on a focused edit it rewrites the text with the new
        // number of decimals.
        edit->setDecimals(c.decimals);
        edit->setText(c.text);
        if (c.caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.caret);
        // Cleared after the setup, so that the count covers the typed keys alone.
        sound.beeps = 0;
        type(c.keys);
        EXPECT_EQ(edit->text(), c.expected);
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
        EXPECT_EQ(sound.beeps, c.beeps);
    }
}

TEST_F(NumEditTest, ValueReadsDigitsAndTheFirstSeparator)
{
    // Only digits, a leading minus and the first decimal separator count. "1,2,3" is 1.23 because
    // the second comma is skipped, "a1b2" is 12, and a text with no digits, empty or just "-", is
    // 0.
    const struct
    {
        bool decimalPoint;
        QString text;
        double value;
    } cases[] = {
        {false, "1.234,56", 1234.56}, {false, "1,2,3", 1.23},  {false, "-12,5", -12.5}, {false, "", 0},
        {false, "-", 0},              {false, "a1b2", 12},     {false, "12,", 12},      {true, "1,234.56", 1234.56},
        {true, "-0.5", -0.5},
    };
    for (const auto &c : cases) {
        core::ScopedFormatSettings settings(c.decimalPoint ? point() : comma());
        edit->setText(c.text);
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.text.toStdString();
    }
}

TEST_F(NumEditTest, FocusRewritesTheTextInFixedNotationAndSelectsIt)
{
    core::ScopedFormatSettings settings(comma());
    edit->setText(QStringLiteral("1.234,5"));
    // The value 1234.5 is read from the text and written back without thousand separators, with
    // the two decimals the edit has by default.
    focusEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), edit->text());

    // On a focused edit both setters write the text anew and select it again, so a key typed next
    // would replace the whole number.
    edit->setDecimals(3);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,500"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    edit->setValue(-7.25);
    EXPECT_EQ(edit->text(), QStringLiteral("-7,250"));
    EXPECT_EQ(edit->selectedText(), edit->text());
}

// Another window taking the focus and giving it back is no leaving and entering of the control: what
// was typed stays as typed, with the caret where it was; the numeric keypad's decimal key types the
// separator.
TEST_F(NumEditTest, TypedTextSurvivesAnotherWindowTakingTheFocus)
{
    core::ScopedFormatSettings settings(comma());
    // With three decimals a rewrite on coming back would show at once, as "2,500" instead of
    // "2,5".
    edit->setDecimals(3);
    focusEdit();
    type(QStringLiteral("2"));
    // type() sends keys without modifiers, so the keypad's point is sent by hand with its
    // modifier; under comma() it must arrive as a comma.
    QTest::sendKeyEvent(QTest::KeyAction::Click, edit, Qt::Key_Period, QStringLiteral("."), Qt::KeypadModifier);
    type(QStringLiteral("5"));
    ASSERT_EQ(edit->text().toStdString(), "2,5");
    QWidget outra;
    ASSERT_TRUE(frameworktest::showActive(&outra));
    ASSERT_FALSE(edit->hasFocus());
    ASSERT_TRUE(frameworktest::showActive(&window));
    // The window system may hand the focus back a little after the window is active, so the test
    // waits for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->text().toStdString(), "2,5");
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_FALSE(edit->hasSelectedText());
    type(QStringLiteral("1"));
    EXPECT_EQ(edit->text().toStdString(), "2,51");
}

TEST_F(NumEditTest, AClickSelectsAllOnlyWhenItBringsTheFocus)
{
    core::ScopedFormatSettings settings(comma());
    ASSERT_TRUE(frameworktest::showActive(&window));
    // The focus must be elsewhere first, or the click would not be the one that brings it.
    other->setFocus();
    edit->setValue(12.5);
    // A press in a line edit normally places the caret and drops the selection, so selecting on
    // focus alone would not survive this click.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12,50"));
    // Already focused: the click only places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus)
{
    core::ScopedFormatSettings settings(comma());
    for (const bool withHandler : {false, true}) {
        SCOPED_TRACE(withHandler ? "with OnOutOfRange" : "without OnOutOfRange");
        int raised = 0;
        // The lambda is wrapped in std::function so that both branches of the conditional share a
        // type; nullptr leaves the handler empty.
        edit->OnOutOfRange = withHandler ? std::function<void(TNumEdit &)>([&](TNumEdit &) { ++raised; }) : nullptr;
        edit->MinValue = 0;
        edit->MaxValue = 90;
        // The second pass finds the 45 of the first and the focus on the other edit, so the text
        // is emptied and focusEdit() enters anew.
        edit->setText(QString());
        focusEdit();
        sound.beeps = 0;
        type(QStringLiteral("95"));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // The refused number is left selected, so the 45 typed below replaces it instead of making
        // 9545.
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_DOUBLE_EQ(edit->Value(), 95);
        // The handler takes the place of the beep: one or the other answers a refused exit, not
        // both.
        EXPECT_EQ(sound.beeps, withHandler ? 0 : 1);
        EXPECT_EQ(raised, withHandler ? 1 : 0);

        type(QStringLiteral("45"));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_TRUE(other->hasFocus());
        // The counts are those of the refused exit: 45 lies within 0 to 90, so leaving with it
        // adds neither a beep nor a call.
        EXPECT_EQ(sound.beeps, withHandler ? 0 : 1);
        EXPECT_EQ(raised, withHandler ? 1 : 0);
    }
}

// MinValue and MaxValue are left as constructed, and then even -9999 is not held back.
TEST_F(NumEditTest, UnboundedValuesLeaveFreely)
{
    core::ScopedFormatSettings settings(comma());
    focusEdit();
    type(QStringLiteral("-9999"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(sound.beeps, 0);
}

TEST_F(NumEditTest, DisplayedTextWithoutTheFocus)
{
    // The separator flag affects the thousands alone: 1234.5 shows as "1.234,50" or "1234,50",
    // with the decimals filled up either way.
    const struct
    {
        bool decimalPoint;
        int decimals;
        bool separator;
        double value;
        QString expected;
    } cases[] = {
        {false, 2, true, 1234.5, "1.234,50"},     {false, 2, false, 1234.5, "1234,50"},
        {true, 2, true, 1234.5, "1,234.50"},      {false, 0, true, 1234567, "1.234.567"},
        {false, 2, true, -1234.5, "-1.234,50"},   {false, 3, true, 0.5, "0,500"},
    };
    for (const auto &c : cases) {
        core::ScopedFormatSettings settings(c.decimalPoint ? point() : comma());
        edit->setDecimals(c.decimals);
        edit->setShowSeparator(c.separator);
        edit->setValue(c.value);
        EXPECT_EQ(edit->displayLayout().text, c.expected);
    }
}

TEST_F(NumEditTest, DisplayedTextFollowsTheAlignment)
{
    core::ScopedFormatSettings settings(comma());
    edit->setValue(1234.5);
    // The window is shown first so that the layout has given the edit its real size before
    // positions are compared.
    ASSERT_TRUE(frameworktest::showActive(&window));
    EXPECT_EQ(edit->Alignment(), Qt::AlignRight);  // the default
    const QRect right = edit->displayLayout().textRect;
    edit->setAlignment(Qt::AlignLeft);
    const QRect left = edit->displayLayout().textRect;
    edit->setAlignment(Qt::AlignHCenter);
    const QRect centre = edit->displayLayout().textRect;

    EXPECT_EQ(left.width(), right.width());
    EXPECT_GT(left.width(), 0);
    EXPECT_LT(left.left(), 8);                          // next to the left border
    EXPECT_LT(edit->width() - 1 - right.right(), 10);   // next to the right border
    EXPECT_LE(std::abs(centre.center().x() - edit->rect().center().x()), 2);
    EXPECT_LT(left.left(), centre.left());
    EXPECT_LT(centre.left(), right.left());
    EXPECT_TRUE(edit->rect().contains(left) && edit->rect().contains(right));
}

// Columns of the picture where dark pixels (the text's ink) lie, between the borders.
std::optional<std::pair<int, int>> inkColumns(const QImage &image, const QRect &rows)
{
    // -1 stands for no ink found yet; it cannot be a column, as the scan starts at 4.
    int first = -1, last = -1;
    // Four columns on each side are skipped, since the edit's frame could pass for ink. One dark
    // pixel settles a column, and as columns run from left to right the last one hit is the right
    // end.
    for (int x = 4; x < image.width() - 4; ++x)
        for (int y = rows.top(); y <= rows.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    if (first < 0)
        return std::nullopt;
    return std::make_pair(first, last);
}

// The ink of a text drawn by hand on a white picture, with the edit's font, at a place.
std::optional<std::pair<int, int>> inkOfText(const TNumEdit &edit, QSize size, const QString &text, const QRect &at)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(edit.font());
    painter.setPen(Qt::black);
    // Drawn from the left whatever the edit's alignment, because the rectangle passed in is
    // already the aligned place of the text.
    painter.drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.end();
    // Clipped to the picture, because reading a pixel outside it gives no valid colour.
    return inkColumns(image, at.intersected(image.rect()));
}

TEST_F(NumEditTest, PaintsTheFormattedTextWhereTheLayoutSays)
{
    core::ScopedFormatSettings settings(comma());
    edit->setValue(1234.5);
    ASSERT_TRUE(frameworktest::showActive(&window));
    // A focused edit paints its plain text, so the focus has to be on the other one for the
    // formatted text to appear.
    other->setFocus();
    for (const Qt::Alignment alignment : {Qt::AlignRight, Qt::AlignLeft}) {
        edit->setAlignment(alignment);
        const TNumEditDisplay display = edit->displayLayout();
        const QImage picture = edit->grab().toImage();
        const auto ink = inkColumns(picture, display.textRect.intersected(picture.rect()));
        ASSERT_TRUE(ink.has_value()) << "nothing drawn";
        const auto expected = inkOfText(*edit, picture.size(), QStringLiteral("1.234,50"), display.textRect);
        ASSERT_TRUE(expected.has_value());
        // One pixel of slack at each end allows for rounding between the two ways of drawing.
        EXPECT_NEAR(ink->first, expected->first, 1);
        EXPECT_NEAR(ink->second, expected->second, 1);
        // The plain text would have left other marks: the picture tells them apart.
        QRect plainAt = display.textRect;
        // "1234,50" is narrower than "1.234,50", so its rectangle is shrunk from the right; for
        // right alignment it is then moved back to the same right edge.
        plainAt.setWidth(QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("1234,50")));
        if (alignment == Qt::AlignRight)
            plainAt.moveRight(display.textRect.right());
        const auto plain = inkOfText(*edit, picture.size(), QStringLiteral("1234,50"), plainAt);
        // The texts share the aligned edge, so only the far end can differ: the left end under
        // AlignRight, the right end under AlignLeft. Both ends within a pixel would mean the plain
        // text was painted.
        EXPECT_FALSE(std::abs(plain->first - ink->first) <= 1 && std::abs(plain->second - ink->second) <= 1);
    }
    // With the focus it is the plain edit: the text as typed.
    edit->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    // Four rows are cut off at the top and bottom to keep the frame out; inkColumns() skips the
    // side borders itself.
    EXPECT_TRUE(inkColumns(edit->grab().toImage(), edit->rect().adjusted(0, 4, 0, -4)).has_value());
}

} // namespace
