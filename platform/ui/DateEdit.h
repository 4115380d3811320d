#pragma once

#include <QDateEdit>

class QKeyEvent;
class QWidget;

namespace ui {

// A date edit with the workstation's masked input and calendar pop-up, in which Tab and Shift+Tab
// leave the control like in every other one (the parts of the date are reached with the arrow keys).
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// Whether a key press is Tab (next true) or Shift+Tab (next false), the keys that leave a control.
bool isTabKey(const QKeyEvent *event, bool &next);

} // namespace ui
