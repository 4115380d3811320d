// The main of widget tests: a QApplication for the whole run, then every GoogleTest case.
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Listing the cases happens outside CTest's environment: never ask for a display there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    // Qt's raster engine splits a large image conversion or scaling over the global thread pool. Under
    // ThreadSanitizer, against a Qt that was not built with it, two pooled threads handing the pool's own
    // lists to each other under the pool's mutex look like a race that no function name can single out
    // (tests/tsan-qt.supp). One pooled thread, kept for the whole run, has no other pooled thread to race.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
#endif
    return RUN_ALL_TESTS();
}
