#pragma once

#include "Application.h"
#include "Dialogs.h"

#include <QDialog>

#include <initializer_list>

class QAction;
class QKeyEvent;

namespace ui {

// The base of every form: a dialog whose components are found by their names (objectName), shown
// modally through the dialog seam with a modal result, with the form's key preview and its
// handlers run through the application object's guard.
class Form : public QDialog
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Shows the form modally and answers its modal result (mrOk, mrCancel, ...).
    int ShowModal();
    // Shows the form without waiting.
    void Show();
    // A modal form ends with mrCancel; a modeless one hides, or frees itself when FreeOnClose is set.
    void Close();
    void setModalResult(int result);
    int modalResult() const { return m_modalResult; }
    bool isShowingModal() const { return m_showingModal; }
    bool FreeOnClose = false;

    // When set, key presses of every control of the form pass through FormKeyPress first.
    bool KeyPreview = false;
    // The character of a key press ('\r' Enter, 0x1B Esc, 0x08 backspace); setting it to 0 swallows
    // the key, setting another character types that one instead.
    virtual void FormKeyPress(QChar &key);

    template<typename T = QWidget>
    T *component(const QString &name) const { return findChild<T *>(name); }

    // Moves the focus to the next control in tab order.
    void SelectNext();

    // Texts shown to the user, set again when the language changes.
    virtual void retranslate() {}

    // A short-cut of the form (the pop-up menu items' short-cuts) that clicks through a guarded handler.
    QAction *addShortcut(const QString &name, const QKeySequence &keys, std::function<void()> handler);

protected:
    // Show and close handlers of the descendants, run through the guard.
    virtual void FormShow() {}
    virtual void FormClose() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // Moves the focus to the next button, after the focused control in tab order, whose mnemonic is
    // `key`; false when there is none.
    bool focusNextWithMnemonic(const QKeySequence &key);

    int m_modalResult = mrNone;
    bool m_showingModal = false;
};

// Moves the focus from the focused control of a window to the next one in tab order.
void focusNextControl(QWidget *window);

// Sets the Tab order of a form: each control after the one before it.
void setTabOrder(std::initializer_list<QWidget *> controls);

// Writes the pending edit of the focused control into its field without moving the focus: the
// typed text of a data-aware edit, the date of a data-aware date edit, the open editor of a grid.
void commitPendingEdit(QWidget *focused);

} // namespace ui
