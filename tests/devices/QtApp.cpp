#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ports, sockets and timers need the application object and its event loop.
class QtApp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_devices_rotinas";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

const auto *const registered = ::testing::AddGlobalTestEnvironment(new QtApp);

} // namespace
