#pragma once

#include "C_Form5.h"

// A small modal dialog that ends with OK or Cancel. Esc means nothing here: descendants end through
// the two buttons or their own keys.
class TFilter5 : public ui::Form
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TFilter5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    TToolBar *ToolBar1;
    QFrame *Bevel_Panel;
    TToolButton *SpeedButton2;  // "&OK"
    TToolButton *SpeedButton1;  // "&Cancela"

    // Where descendants place their controls, below the tool bar.
    QWidget *clientArea() const { return m_client; }
    // A new 67 × 25 button at the end of ToolBar1.
    TToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint = {});

    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();
    void FormKeyPress(QChar &key) override;

protected:
    // Takes the focus off every control, so that the focused one completes its pending edit.
    void TiraFoco();

private:
    QWidget *m_client;
};
