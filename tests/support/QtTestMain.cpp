// The main of widget tests: a QApplication for the whole run, then every GoogleTest case.
#include <QApplication>

#if defined(__SANITIZE_THREAD__)
#include <QSemaphore>
#include <QThreadPool>
#endif

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
namespace {

// Qt's raster engine splits a large fill, image conversion or scaling over Qt's global thread pool,
// whose hand-overs, under Qt's own mutex, ThreadSanitizer cannot see in a Qt that was not built with it
// (tests/tsan-qt.supp). One pooled thread, started here and kept for the whole run, has no other pooled
// thread to hand the pool's own lists to.
void IniciaThreadDoPoolDoQt()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    QSemaphore iniciada;
    pool->start([&iniciada] { iniciada.release(); });
    iniciada.acquire();
}

} // namespace
#endif

int main(int argc, char **argv)
{
    // Listing the cases happens outside CTest's environment: never ask for a display there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#if defined(__SANITIZE_THREAD__)
    IniciaThreadDoPoolDoQt();
#endif
    return RUN_ALL_TESTS();
}
