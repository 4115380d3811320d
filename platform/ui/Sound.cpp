#include "Sound.h"

#include "platform/core/Log.h"

#include <QApplication>
#include <QFileInfo>
#if HAVE_QT_MULTIMEDIA
#include <QSoundEffect>
#include <QUrl>
#endif

namespace ui {

namespace {

SoundSink *g_sink = nullptr;

} // namespace

SoundSink *installSoundSink(SoundSink *sink)
{
    SoundSink *previous = g_sink;
    g_sink = sink;
    return previous;
}

void Beep()
{
    if (g_sink) {
        g_sink->beep();
        return;
    }
    QApplication::beep();
}

void PlaySoundFile(const QString &file)
{
    try {
        if (!QFileInfo(file).isFile()) {
            Beep();
            return;
        }
        if (g_sink) {
            g_sink->play(file);
            return;
        }
#if HAVE_QT_MULTIMEDIA
        // One effect at a time, kept until the next sound: playing goes on while the caller waits.
        static QSoundEffect *effect = nullptr;
        delete effect;
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(file));
        effect->play();
#else
        // A workstation without Qt Multimedia has only the beep.
        Beep();
#endif
    } catch (...) {
        // A sound device that fails is no error.
        core::logIgnoredError("Playing a sound");
    }
}

} // namespace ui
