#include "MediaPlayer.h"

#include "platform/ui/Sound.h"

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
