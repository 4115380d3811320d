#pragma once

// Cleanups that run when a block ends, also when it ends by an exception.
//
// The rule: nothing that can throw runs in a destructor unguarded. An exception that leaves a
// destructor ends the program (std::terminate), at once when another one is on its way.
// - A cleanup that cannot throw (a flag, a cursor, a pointer or a control's state put back, a form
//   handed to a deferred release) is a qScopeGuard or a QScopedValueRollback.
// - A cleanup that can throw (closing a query runs its handlers; reloading reads the server; a
//   handler of the system) is a core::Finally. It catches what the cleanup throws and never lets it
//   escape: the error goes to core::reportCleanupError, that is to the reporter the application
//   installed (the plug-in's application object hands it to its OnException, the error dialog, like
//   an error leaving an event handler), or, with none installed, to the log of ignored errors
//   (core/Log.h). A silent abort (EAbort) is not reported; an error of the reporter itself goes to
//   that log too.

#include "Exception.h"
#include "Log.h"

#include <exception>
#include <functional>
#include <utility>

namespace core {

using CleanupErrorReporter = std::function<void(std::exception_ptr error)>;

inline CleanupErrorReporter &cleanupErrorReporter()
{
    static CleanupErrorReporter reporter;
    return reporter;
}

// Where the errors of cleanups go from now on (an empty one: the log of ignored errors).
inline void setCleanupErrorReporter(CleanupErrorReporter reporter)
{
    cleanupErrorReporter() = std::move(reporter);
}

inline void reportCleanupError(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort &) {
            return;
        } catch (...) {
            if (const CleanupErrorReporter &reporter = cleanupErrorReporter()) {
                reporter(error);
                return;
            }
            throw;
        }
    } catch (...) {
        logIgnoredError("Error in a cleanup");
    }
}

// Runs a cleanup that can throw when the block ends; see the rule above.
template<typename F>
class [[nodiscard]] Finally
{
public:
    explicit Finally(F cleanup) : m_cleanup(std::move(cleanup)) {}
    ~Finally()
    {
        try {
            m_cleanup();
        } catch (...) {
            reportCleanupError(std::current_exception());
        }
    }
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    F m_cleanup;
};

template<typename F>
[[nodiscard]] Finally<F> finally(F cleanup)
{
    return Finally<F>(std::move(cleanup));
}

} // namespace core
