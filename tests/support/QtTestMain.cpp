// The main of widget tests: a QApplication for the whole run, then every GoogleTest case.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Listing the cases happens outside CTest's environment: never ask for a display there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
