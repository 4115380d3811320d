/*
 * Drives the two base forms, TF_Single_Form5 and TFilter5, with simulated keys and clicks and
 * checks what the user would see. Most tests let makeForm build a form and addControls fill its
 * client area, so one set of expectations can run on both kinds. A form is either shown through
 * showActive and driven directly, or run by ShowModal while a DialogScript callback acts on it;
 * that callback must be registered first, because ShowModal does not return until the dialog ends.
 * Each test builds its own forms, so no state passes from one test to another.
 */
#include "framework/C_Filter5.h"
#include "framework/C_Form5.h"
#include "tests/support/DialogScript.h"
#include "WidgetTest.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same controls on either base form: two edits, a multi-line box and a 2 × 3 grid.
struct Controls
{
    // Borrowed pointers: the widgets belong to the client area they were created on, so they are
    // valid only while that form lives.
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPlainTextEdit *Memo1;
    QTableView *Grid1;
    // Owned by Grid1 and released with it.
    QStandardItemModel *model;
};

// The creation order matters: Qt's default focus chain follows it, giving Edit1, Edit2, Memo1,
// Grid1. The Enter tests expect Edit1 to lead to Edit2 and Memo1 to Grid1, so a control inserted
// in between would change their results.
Controls addControls(QWidget *client)
{
    Controls c;
    // Passing the client to the constructor installs the layout on it, so the client must not have
    // one already.
    auto *layout = new QVBoxLayout(client);
    c.Edit1 = new QLineEdit(client);
    c.Edit1->setObjectName(QStringLiteral("Edit1"));
    c.Edit2 = new QLineEdit(client);
    c.Edit2->setObjectName(QStringLiteral("Edit2"));
    c.Memo1 = new QPlainTextEdit(client);
    c.Memo1->setObjectName(QStringLiteral("Memo1"));
    c.Grid1 = new QTableView(client);
    c.Grid1->setObjectName(QStringLiteral("Grid1"));
    // The grid is given as parent because setModel does not take ownership; without it nothing
    // would delete the model.
    c.model = new QStandardItemModel(2, 3, c.Grid1);
    // Each cell's text tells its position: row 1, column 2 holds "1.2".
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            c.model->setItem(r, col, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(col)));
    c.Grid1->setModel(c.model);
    // The casts give the braced list a single element type, which the range-based for needs in
    // order to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(c.Edit1), static_cast<QWidget *>(c.Edit2),
                       static_cast<QWidget *>(c.Memo1), static_cast<QWidget *>(c.Grid1)})
        layout->addWidget(w);
    return c;
}

// Picks the form that makeForm builds, for the tests that loop over both.
enum class Kind { Single, Filter };

// Returns the form through its common base and hands the controls back in the output parameter.
// The caller must keep the returned form as long as it uses those pointers, since they die with
// it.
std::unique_ptr<ui::Form> makeForm(Kind kind, Controls &controls)
{
    if (kind == Kind::Single) {
        auto form = std::make_unique<TF_Single_Form5>();
        controls = addControls(form->clientArea());
        return form;
    }
    auto form = std::make_unique<TFilter5>();
    controls = addControls(form->clientArea());
    return form;
}

// Names the form in the trace of a failure, because the same checks run for both kinds.
const char *nameOf(Kind kind)
{
    return kind == Kind::Single ? "TF_Single_Form5" : "TFilter5";
}

// Looks the parts up by object name and compares captions, sizes and colours. Sizes are read only
// after the form is shown, when the layouts have been applied.
TEST(TF_Global_Form5, FrameAndToolBar)
{
    TF_Single_Form5 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    ASSERT_TRUE(frameworktest::showActive(&form));
    // A lookup whose result is dereferenced afterwards is asserted first, so a renamed part ends
    // the test instead of crashing it.
    auto *panel = form.component<QFrame>(QStringLiteral("Panel_ToolBar"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->height(), 37);
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form.component<QFrame>(QStringLiteral("Panel_TopToolBar"))->height(), 5);
    ASSERT_NE(form.component<QFrame>(QStringLiteral("Bevel_Panel")), nullptr);
    auto *toolBar = form.component<TToolBar>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    // Direct children only, so that first() is the tool bar's own first child and not a widget
    // nested in a button.
    const auto toolBarWidgets = toolBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(toolBarWidgets.isEmpty());
    EXPECT_EQ(toolBarWidgets.first()->objectName(), QStringLiteral("Panel_Separator_1"));
    EXPECT_EQ(toolBarWidgets.first()->width(), 1);

    auto *sair = form.component<QToolButton>(QStringLiteral("B_Sair"));
    ASSERT_NE(sair, nullptr);
    EXPECT_EQ(sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(sair->size(), QSize(70, 26));
    // The exit command exists twice, as a tool button and as an action. The action carries the Esc
    // shortcut and also sits in the popup menu.
    auto *sair1 = form.component<QAction>(QStringLiteral("Sair1"));
    ASSERT_NE(sair1, nullptr);
    EXPECT_EQ(sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(form.component<QMenu>(QStringLiteral("PopupMenu3"))->actions().contains(sair1));

    // A descendant's own button: same size, after the others.
    TToolButton *grava = form.addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar"));
    // The button was added to a form already on screen; its size and position are settled only
    // once the pending layout events have run.
    QApplication::processEvents();
    EXPECT_EQ(grava->size(), QSize(70, 26));
    EXPECT_GT(grava->x(), sair->x());
    // Without a focus policy a click on the button leaves the focus in the control being edited.
    EXPECT_EQ(grava->focusPolicy(), Qt::NoFocus);

    // The filter dialog has its own, slightly smaller button size: 67 × 25 against 70 × 26.
    TFilter5 filter;
    ASSERT_TRUE(frameworktest::showActive(&filter));
    for (const char *name : {"SpeedButton2", "SpeedButton1"})
        EXPECT_EQ(filter.component<QToolButton>(QString::fromLatin1(name))->size(), QSize(67, 25)) << name;
    EXPECT_EQ(filter.component<QToolButton>(QStringLiteral("SpeedButton2"))->text(), QStringLiteral("&OK"));
    EXPECT_EQ(filter.component<QToolButton>(QStringLiteral("SpeedButton1"))->text(), QStringLiteral("&Cancela"));
}

// Each case closes the same form twice, first under ShowModal and then shown without waiting. Esc
// is sent to an edit, a grid and a multi-line box because the key arrives at the focused child,
// and the form has to react whichever child that is.
TEST(TF_Single_Form5, EscAndTheExitButtonCloseIt)
{
    const struct
    {
        const char *how;
        const char *from;  // focused control
    } cases[] = {{"Esc", "Edit1"}, {"Esc", "Grid1"}, {"Esc", "Memo1"}, {"click", "Edit2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.how) + " in " + c.from);
        Controls controls;
        auto form = makeForm(Kind::Single, controls);
        // Shows the given widget, focuses the case's control and sends the closing key or click.
        // The modal run passes the dialog the script hands over, the plain run passes the form
        // itself.
        auto act = [&](QWidget *shown) {
            EXPECT_TRUE(frameworktest::showActive(shown));
            auto *focus = form->component(QString::fromLatin1(c.from));
            focus->setFocus();
            // Compared as std::string, since comparing two char pointers would compare addresses
            // and not text.
            if (std::string(c.how) == "Esc")
                QTest::keyClick(focus, Qt::Key_Escape);
            else
                QTest::mouseClick(form->component(QStringLiteral("B_Sair")), Qt::LeftButton);
        };
        {
            // The inner block ends the script's life before the form is shown again without a
            // modal loop.
            testsupport::DialogScript script;
            script.modal(QStringLiteral("F_Single_Form5"), [&](QDialog *d) {
                act(d);
                return static_cast<ui::Form *>(d)->modalResult();
            });
            // Both ways out, Esc and the exit button, give the same result.
            EXPECT_EQ(form->ShowModal(), ui::mrCancel);
            EXPECT_FALSE(form->isVisible());
        }
        // Shown without waiting, it hides.
        act(form.get());
        // The form object is still used here after it was closed twice, so closing must hide it
        // and not delete it.
        EXPECT_FALSE(form->isVisible());
    }
}

TEST(BaseForms, EnterMovesToTheNextControl)
{
    for (const Kind kind : {Kind::Single, Kind::Filter}) {
        SCOPED_TRACE(nameOf(kind));
        Controls c;
        auto form = makeForm(kind, c);
        ASSERT_TRUE(frameworktest::showActive(form.get()));
        // Counts the edit's own reaction to Return. Zero signals means the form took the key
        // before the edit handled it, and did not merely move the focus afterwards.
        QSignalSpy returnPressed(c.Edit1, &QLineEdit::returnPressed);
        c.Edit1->setFocus();
        QTest::keyClick(c.Edit1, Qt::Key_Return);
        EXPECT_TRUE(c.Edit2->hasFocus());
        EXPECT_EQ(returnPressed.count(), 0) << "the key was not swallowed";
        // Enter must not act as a default button and end the form.
        EXPECT_TRUE(form->isVisible());
    }
}

// The one place where the two forms treat Enter differently. After "a" and Return the plain form's
// box holds "a\n" and keeps the focus; in the filter dialog the text stays "a" and the focus goes
// on to Grid1.
TEST(BaseForms, EnterInAMultiLineBoxMakesANewLineOnlyOnPlainScreens)
{
    for (const Kind kind : {Kind::Single, Kind::Filter}) {
        SCOPED_TRACE(nameOf(kind));
        Controls c;
        auto form = makeForm(kind, c);
        ASSERT_TRUE(frameworktest::showActive(form.get()));
        c.Memo1->setFocus();
        QTest::keyClicks(c.Memo1, QStringLiteral("a"));
        QTest::keyClick(c.Memo1, Qt::Key_Return);
        if (kind == Kind::Single) {
            EXPECT_EQ(c.Memo1->toPlainText(), QStringLiteral("a\n"));
            EXPECT_TRUE(c.Memo1->hasFocus());
        } else {
            EXPECT_EQ(c.Memo1->toPlainText(), QStringLiteral("a"));
            EXPECT_TRUE(c.Grid1->hasFocus());
        }
    }
}

// Enter moves along the visible columns of the same row and wraps at the end. With column 1
// hidden, column 0 leads to 2; with column 0 hidden, the last column, 2, wraps to 1, the first one
// visible.
TEST(BaseForms, EnterOnAGridMovesToTheNextColumnAndFromTheLastToTheFirst)
{
    const struct
    {
        int hidden;  // a hidden column, or -1
        int from;
        int to;
    } cases[] = {{-1, 0, 1}, {-1, 1, 2}, {-1, 2, 0}, {1, 0, 2}, {0, 2, 1}};
    for (const Kind kind : {Kind::Single, Kind::Filter}) {
        for (const auto &g : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + " from column " + std::to_string(g.from) + " hiding "
                         + std::to_string(g.hidden));
            Controls c;
            auto form = makeForm(kind, c);
            if (g.hidden >= 0)
                c.Grid1->setColumnHidden(g.hidden, true);
            ASSERT_TRUE(frameworktest::showActive(form.get()));
            c.Grid1->setFocus();
            // Row 1 is the last row, so a move that went on to a following row when wrapping would
            // not reach the expected cell.
            c.Grid1->setCurrentIndex(c.model->index(1, g.from));
            // Created after the current cell is set, so that only what the key causes is counted.
            QSignalSpy activated(c.Grid1, &QAbstractItemView::activated);
            QTest::keyClick(c.Grid1, Qt::Key_Return);
            EXPECT_EQ(c.Grid1->currentIndex(), c.model->index(1, g.to));
            EXPECT_TRUE(c.Grid1->hasFocus());
            // The key still reached the grid.
            ASSERT_EQ(activated.count(), 1);
            // The activated cell is already the new one: the column changes first, and only then
            // does the grid handle the key.
            EXPECT_EQ(activated.at(0).at(0).value<QModelIndex>(), c.model->index(1, g.to));
        }
    }
}

// A dialog that notes, as it closes, what the grid holds.
class ClosingProbe : public TFilter5
{
public:
    // Borrowed from the grid, and must be set before the dialog ends, because done() reads it
    // without a check.
    QStandardItemModel *model = nullptr;
    QString atClose;

protected:
    // Reads the cell before handing over to the base class, so atClose holds what had been
    // committed when the dialog began to close. An edit written later than that would not show up
    // in it.
    void done(int result) override
    {
        atClose = model->item(0, 0)->text();
        TFilter5::done(result);
    }
};

// Presses each button while a cell editor is still open. The expected cell text is "novo" in both
// cases: Cancel changes the result of the dialog, but the open edit is committed all the same.
TEST(TFilter5, OkAndCancelEndTheDialogWithTheirResults)
{
    const struct
    {
        const char *button;
        int result;
    } cases[] = {{"SpeedButton2", ui::mrOk}, {"SpeedButton1", ui::mrCancel}};
    for (const auto &b : cases) {
        SCOPED_TRACE(b.button);
        ClosingProbe form;
        Controls c = addControls(form.clientArea());
        form.model = c.model;
        testsupport::DialogScript script;
        script.modal(QStringLiteral("Filter5"), [&](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            // A cell being edited when the button is pressed: its edit completes before the dialog ends.
            c.Grid1->setFocus();
            c.Grid1->setCurrentIndex(c.model->index(0, 0));
            // Opens an editor that takes the focus, which is how the next line gets hold of it.
            c.Grid1->edit(c.model->index(0, 0));
            QWidget *editor = QApplication::focusWidget();
            EXPECT_NE(editor, c.Grid1);
            // Selects the old text "0.0", so that the typed word replaces it instead of being
            // added to it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("novo"));
            QTest::mouseClick(form.component(QString::fromLatin1(b.button)), Qt::LeftButton);
            return form.modalResult();
        });
        EXPECT_EQ(form.ShowModal(), b.result);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.atClose, QStringLiteral("novo"));
    }
}

// Unlike the plain form, the filter dialog ignores Esc: it stays visible and its result stays
// mrNone, from an edit as well as from the grid.
TEST(TFilter5, EscMeansNothing)
{
    Controls c;
    auto form = makeForm(Kind::Filter, c);
    testsupport::DialogScript script;
    script.modal(QStringLiteral("Filter5"), [&](QDialog *d) {
        EXPECT_TRUE(frameworktest::showActive(d));
        for (QWidget *w : {static_cast<QWidget *>(c.Edit1), static_cast<QWidget *>(c.Grid1)}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible()) << w->objectName().toStdString();
            EXPECT_EQ(form->modalResult(), ui::mrNone);
        }
        // Something has to end the dialog, or ShowModal would keep waiting. The mrOk it then
        // returns also shows that the earlier Esc keys left no result behind.
        QTest::mouseClick(form->component(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        return form->modalResult();
    });
    EXPECT_EQ(form->ShowModal(), ui::mrOk);
}

} // namespace
