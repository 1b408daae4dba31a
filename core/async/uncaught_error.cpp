#include "core/async/uncaught_error.h"

#include "core/log/log_hub.h"
#include "core/result/failure.h"

namespace zavro {

namespace {

UncaughtErrorHandler &handlerSlot()
{
    static UncaughtErrorHandler handler;
    return handler;
}

void logThroughHub(const std::exception_ptr &error) noexcept
{
    try {
        LogHub::instance().handleError(describeError(error), std::nullopt);
    } catch (...) {
        // Logging is the last resort; there is nowhere left to report to.
    }
}

} // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    handlerSlot() = std::move(handler);
}

void reportUncaughtError(std::exception_ptr error) noexcept
{
    // A copy, so that a handler replacing itself does not destroy the function it runs in.
    const UncaughtErrorHandler handler = handlerSlot();
    if (!handler) {
        logThroughHub(error);
        return;
    }
    try {
        handler(error);
    } catch (...) {
        logThroughHub(error);
        logThroughHub(std::current_exception());
    }
}

ErrorInfo describeError(const std::exception_ptr &error)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const FailureException &e) {
            return ErrorInfo(e.failure());
        } catch (...) {
        }
    }
    return ErrorInfo::of(error);
}

} // namespace zavro
