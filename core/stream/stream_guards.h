#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

struct ListenSafeOptions
{
    /// Where stream errors are logged (at error level); not logged when absent.
    std::optional<ZavroLogger> log;
    /// The log message for a stream error; "stream error" when absent.
    std::optional<std::string> context;
};

namespace detail {

/// The common error path of the stream guards: log at error when a logger is given, then the
/// error as a Failure (a thrown Failure as it is, anything else an UnknownFailure with its text).
Failure streamErrorToFailure(const std::exception_ptr &error, const ZavroLogger *log,
                             const std::string &message);

} // namespace detail

/// Listens with the standard error path: a stream error is logged (see ListenSafeOptions), turned
/// into a Failure and handed to `onFailure`. An error does not end the subscription.
template <typename T>
[[nodiscard]] Subscription
listenSafe(const Stream<T> &stream, std::function<void(const T &)> onData,
           std::function<void(const Failure &)> onFailure, ListenSafeOptions options = {})
{
    return stream.listen(
        std::move(onData),
        [onFailure = std::move(onFailure), options = std::move(options)](std::exception_ptr error) {
            const Failure failure =
                detail::streamErrorToFailure(error, options.log ? &*options.log : nullptr,
                                             options.context.value_or("stream error"));
            if (onFailure)
                onFailure(failure);
        });
}

/// Listens to a stream of results: a value goes to `onValue`; a failure is logged as a warning
/// under `label` and goes to `onFailure`; a stream error is logged at error level under `label`
/// and goes to `onFailure` as a Failure.
template <typename T>
[[nodiscard]] Subscription listenResult(const Stream<Result<T>> &stream, std::string label,
                                        ZavroLogger log, std::function<void(const T &)> onValue,
                                        std::function<void(const Failure &)> onFailure)
{
    auto shared =
        std::make_shared<const std::function<void(const Failure &)>>(std::move(onFailure));
    return stream.listen(
        [label, log, onValue = std::move(onValue), shared](const Result<T> &result) {
            if (result.hasValue()) {
                if (onValue)
                    onValue(result.value());
                return;
            }
            log.warning(label, result.failure());
            if (*shared)
                (*shared)(result.failure());
        },
        [label, log, shared](std::exception_ptr error) {
            const Failure failure = detail::streamErrorToFailure(error, &log, label);
            if (*shared)
                (*shared)(failure);
        });
}

/// An error handler for a subscription that only logs: a warning under `label` with the error.
std::function<void(std::exception_ptr)> logAndDrop(ZavroLogger log, std::string label);

} // namespace zavro
