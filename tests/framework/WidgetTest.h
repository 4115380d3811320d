#pragma once

#include "platform/ui/Sound.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace frameworktest {

// Hears the beeps and sounds of a test instead of the speaker.
class SoundProbe : public ui::SoundSink
{
public:
    SoundProbe() : m_previous(ui::installSoundSink(this)) {}
    ~SoundProbe() override { ui::installSoundSink(m_previous); }
    void play(const QString &file) override { played << file; }
    void beep() override { ++beeps; }

    QStringList played;
    int beeps = 0;

private:
    ui::SoundSink *m_previous;
};

// Shows a window and waits until it is the active one, so that focus and short-cuts work.
inline bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Frees the objects whose release was deferred.
inline void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace frameworktest
