#pragma once

#include "platform/ui/Form.h"

#include <QFrame>
#include <QSize>
#include <QToolButton>

class QAbstractItemView;
class QMenu;
class QVBoxLayout;

// A button of a form's tool bar: the bar's height, the bar's width or wider when its caption needs
// it, text only, never taking the focus, so that clicking it leaves the focus (and a pending edit)
// where it is.
class TToolButton : public QToolButton
{
    Q_OBJECT
public:
    TToolButton(const QString &name, const QString &caption, const QString &hint, QSize size, QWidget *parent);
    QSize sizeHint() const override;

private:
    QSize m_size;
};

// The tool bar of the system's forms: a row of TToolButton of one size after a 1-pixel separator.
class TToolBar : public QFrame
{
    Q_OBJECT
public:
    TToolBar(QSize buttonSize, QWidget *parent);

    // Appends a button; descendants add theirs the same way.
    TToolButton *addButton(const QString &name, const QString &caption, const QString &hint = {});
    QSize buttonSize() const { return m_buttonSize; }

private:
    QSize m_buttonSize;
};

// The white strip along the top of a form (Panel_ToolBar, 37 pixels) with its 5-pixel top strip
// Panel_TopToolBar, the tool bar ToolBar1 and the bottom line Bevel_Panel, above the form's client
// area where the controls go.
struct TToolBarFrame
{
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    TToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *client = nullptr;

    static TToolBarFrame build(QWidget *form, QSize buttonSize);
};

// The data grid that has the focus: the focused view itself, or the view whose cell editor has
// it; nullptr when the focus is on no grid.
QAbstractItemView *dataGridOf(QWidget *focused);
// Enter on a data grid: the current column moves to the next visible one, from the last back to
// the first.
void advanceGridColumn(QAbstractItemView *grid);

// Enter on a plain screen: on a grid it moves to the next column (the grid still gets the key), in
// a multi-line text it makes a new line, elsewhere it moves to the next control.
void EnterMovesOn(ui::Form &form, QChar &key);

// The common frame of plain screens: layout only.
class TF_Global_Form5 : public ui::Form
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    TToolBar *ToolBar1;
    QFrame *Bevel_Panel;

    // Where descendants place their controls, below the tool bar.
    QWidget *clientArea() const { return m_client; }
    // A new 70 × 26 button at the end of ToolBar1.
    TToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint = {});

private:
    QWidget *m_client;
};

// A plain screen with an exit button; Esc anywhere closes it, Enter moves through the controls.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    TToolButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

    virtual void B_SairClick();
    virtual void Sair1Click();
    virtual void FormCreate();
    void FormShow() override;
    // Runs when the base part of the form is destroyed; a descendant runs its own from its destructor.
    virtual void FormDestroy();
    void FormKeyPress(QChar &key) override;
};
