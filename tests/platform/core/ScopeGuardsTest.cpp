#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/ScopeGuards.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <stdexcept>

namespace {

QStringList *g_log = nullptr;

// Each message as "category: text".
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_log)
        *g_log << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
}

// Where a failing cleanup's error goes: never out of the destructor (with or without an exception of
// the block on its way), to the reporter when one is installed, else (and when the reporter fails too)
// to the log of ignored errors; a silent abort goes nowhere.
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
         {QStringLiteral("norva.ignored: Error in a cleanup: fecha")}},
        {"the reporter fails too", [] { throw std::runtime_error("fecha"); }, true, true, true, {QStringLiteral("fecha")},
         {QStringLiteral("norva.ignored: Error in a cleanup: relatorio")}},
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

// An error let go on purpose is written with what was being done, in the user's text (accents and
// all); an error that is no exception of ours still leaves a line; a silent abort leaves none.
TEST(ScopeGuards, AnIgnoredErrorIsWrittenToItsLog)
{
    const struct
    {
        const char *name;
        std::function<void()> fail;
        QStringList logged;
    } cases[] = {
        {"system error", [] { throw core::Exception(QStringLiteral("Porta não abriu")); },
         {QStringLiteral("norva.ignored: Fechando a porta: Porta não abriu")}},
        {"standard error", [] { throw std::runtime_error("sem som"); },
         {QStringLiteral("norva.ignored: Fechando a porta: sem som")}},
        {"not an exception class", [] { throw 42; }, {QStringLiteral("norva.ignored: Fechando a porta: unknown error")}},
        {"silent abort", [] { core::Abort(); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList logged;
        g_log = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        try {
            c.fail();
        } catch (...) {
            core::logIgnoredError("Fechando a porta");
        }
        qInstallMessageHandler(previous);
        g_log = nullptr;
        EXPECT_EQ(logged, c.logged);
    }
}

} // namespace
