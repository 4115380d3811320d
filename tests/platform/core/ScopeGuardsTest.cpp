#include "platform/core/Exception.h"
#include "platform/core/ScopeGuards.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <stdexcept>

namespace {

QStringList *g_log = nullptr;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_log)
        *g_log << message;
}

// Where a failing cleanup's error goes: never out of the destructor (with or without an exception of
// the block on its way), to the reporter when one is installed, else (and when the reporter fails too)
// to the warning log; a silent abort goes nowhere.
TEST(ScopeGuards, AFailingCleanupIsReportedAndNeverEscapes)
{
    const struct
    {
        const char *name;
        std::function<void()> cleanup;
        bool blockThrows;
        bool withReporter;
        bool reporterThrows;
        QStringList reported;
        QStringList logged;
    } cases[] = {
        {"error, block ends normally", [] { throw core::Exception(QStringLiteral("fecha")); }, false, true, false,
         {QStringLiteral("fecha")}, {}},
        {"error while the block's own error is on its way", [] { throw core::Exception(QStringLiteral("fecha")); }, true,
         true, false, {QStringLiteral("fecha")}, {}},
        {"silent abort", [] { core::Abort(); }, true, true, false, {}, {}},
        {"no reporter", [] { throw std::runtime_error("fecha"); }, false, false, false, {},
         {QStringLiteral("Error in a cleanup: fecha")}},
        {"the reporter fails too", [] { throw std::runtime_error("fecha"); }, true, true, true, {QStringLiteral("fecha")},
         {QStringLiteral("Error in a cleanup: relatorio")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList reported, logged;
        g_log = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        if (c.withReporter)
            core::setCleanupErrorReporter([&](std::exception_ptr error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    reported << QString::fromUtf8(e.what());
                }
                if (c.reporterThrows)
                    throw std::runtime_error("relatorio");
            });
        bool ran = false;
        try {
            const auto guard = core::finally([&] {
                ran = true;
                c.cleanup();
            });
            if (c.blockThrows)
                throw std::runtime_error("bloco");
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "bloco");
        }
        core::setCleanupErrorReporter(nullptr);
        qInstallMessageHandler(previous);
        g_log = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(logged, c.logged);
    }
}

} // namespace
