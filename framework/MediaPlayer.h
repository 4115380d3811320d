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
    // The error sound of the message dialogs: the player is enabled only while its file exists, and
    // without the file the default beep sounds instead. Never raises.
    void PlayOrBeep();
};
