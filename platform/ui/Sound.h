#pragma once

#include <QString>

namespace ui {

// Where sounds go: the workstation's speaker, or whatever a test installed to hear them.
class SoundSink
{
public:
    virtual ~SoundSink() = default;
    virtual void play(const QString &file) = 0;  // an existing file
    virtual void beep() = 0;
};
SoundSink *installSoundSink(SoundSink *sink);  // nullptr restores the speaker

// Plays a sound file; a missing file gives the default beep instead. Never raises.
void PlaySoundFile(const QString &file);
// The system's default beep.
void Beep();

} // namespace ui
