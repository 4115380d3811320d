/*
 * A tool button that plays its sound file when clicked; PlayOrBeep falls back to a beep and keeps
 * exceptions from its caller.
 */
#include "MediaPlayer.h"

#include "platform/core/Log.h"
#include "platform/ui/Sound.h"

#include <QFileInfo>
#include <QStyle>

TMediaPlayer::TMediaPlayer(QWidget *parent)
    : QToolButton(parent)
{
    setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { Play(); });
}

void TMediaPlayer::Play()
{
    ui::PlaySoundFile(FileName);
}

void TMediaPlayer::PlayOrBeep()
{
    try {
        // Checked anew at each call, so a file that turns up later enables the button again.
        setEnabled(QFileInfo(FileName).isFile());
        if (isEnabled())
            Play();  // goes on while the dialog waits
        else
            ui::Beep();
    } catch (...) {
        // No sound is no error.
        core::logIgnoredError("Playing the error sound");
    }
}
