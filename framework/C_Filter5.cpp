/*
 * Gives a dialog its tool bar and its two ways to end. Both buttons take the focus away before
 * setting the modal result, so an edit still pending in a control is completed while the dialog is
 * running, on Cancel as well as on OK. Enter moves through grid columns and controls.
 */
#include "C_Filter5.h"

#include "platform/core/Log.h"

#include <QAbstractItemView>
#include <QApplication>

TFilter5::TFilter5(QWidget *parent)
    : ui::Form(parent)
{
    setObjectName(QStringLiteral("Filter5"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    const TToolBarFrame frame = TToolBarFrame::build(this, QSize(67, 25));
    Panel_ToolBar = frame.Panel_ToolBar;
    Panel_TopToolBar = frame.Panel_TopToolBar;
    ToolBar1 = frame.ToolBar1;
    Bevel_Panel = frame.Bevel_Panel;
    m_client = frame.client;

    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QString());
    SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QString());
    // Needs both buttons to exist, as it sets their captions.
    TFilter5::retranslate();
    ui::on(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });
    ui::on(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
}

void TFilter5::retranslate()
{
    SpeedButton2->setText(tr("&OK"));
    SpeedButton1->setText(tr("&Cancela"));
}

TToolButton *TFilter5::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    return ToolBar1->addButton(name, caption, hint);
}

void TFilter5::TiraFoco()
{
    // A control of another window keeps its focus.
    if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this)
        focused->clearFocus();
}

void TFilter5::SpeedButton2Click()
{
    TiraFoco();
    setModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click()
{
    TiraFoco();
    setModalResult(ui::mrCancel);
}

void TFilter5::FormKeyPress(QChar &key)
{
    if (key != u'\r')
        return;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != this)
        return;
    if (QAbstractItemView *grid = dataGridOf(focused)) {
        advanceGridColumn(grid);
        return;
    }
    // Cleared before the move, so Enter is used up even when the focused control raises an error
    // on its exit and the focus stays put.
    key = QChar();
    try {
        SelectNext();
    } catch (...) {
        // A control that refuses to give up the focus keeps it.
        core::logIgnoredError("Moving the focus to the next control");
    }
}
