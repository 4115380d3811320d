#pragma once

#include <QToolButton>

// A sound player shown as its play button: plays the file named by FileName through the
// workstation's sound; a missing file gives the default beep. Never raises.
class TMediaPlayer : public QToolButton
{
    Q_OBJECT
public:
    explicit TMediaPlayer(QWidget *parent = nullptr);

    QString FileName;

    void Play();
};
