#include "Log.h"

#include "Exception.h"

namespace core {

Q_LOGGING_CATEGORY(lcIgnoredErrors, "norva.ignored")

void logIgnoredError(const char *doing) noexcept
{
    try {
        try {
            throw;
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            qCWarning(lcIgnoredErrors, "%s: %s", doing, e.what());
        } catch (...) {
            qCWarning(lcIgnoredErrors, "%s: unknown error", doing);
        }
    } catch (...) {
        // Writing the log failed (out of memory): there is nowhere left to tell it.
    }
}

} // namespace core
