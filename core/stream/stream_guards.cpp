#include "core/stream/stream_guards.h"

#include "core/async/uncaught_error.h"

namespace zavro {

namespace detail {

Failure streamErrorToFailure(const std::exception_ptr &error, const ZavroLogger *log,
                             const std::string &message)
{
    // C++ exceptions carry no stack trace; the error's type and text are what there is.
    if (log)
        log->error(message, describeError(error));
    return failureFromException(error);
}

} // namespace detail

std::function<void(std::exception_ptr)> logAndDrop(ZavroLogger log, std::string label)
{
    return [log = std::move(log), label = std::move(label)](std::exception_ptr error) {
        log.warning(label, describeError(error));
    };
}

} // namespace zavro
