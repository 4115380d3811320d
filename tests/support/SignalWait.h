#pragma once

#include <QSignalSpy>

namespace testsupport {

// How long a test waits for a device, a socket or a child process before it calls the wait failed.
constexpr int kWaitMs = 5000;

// Waits until the spy has recorded `count` signals; false when kWaitMs pass without a new one.
inline bool waitForCount(QSignalSpy &spy, int count)
{
    while (spy.count() < count)
        if (!spy.wait(kWaitMs))
            return false;
    return true;
}

} // namespace testsupport
