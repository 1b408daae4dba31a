#pragma once

#include "core/async/uncaught_error.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zavro {

/// Runs `action` now and returns its result, or nothing when it throws; a throw is logged as a
/// warning under `label` with the exception.
template <typename F, typename R = std::invoke_result_t<F &>>
std::optional<R> safeCatch(F &&action, const ZavroLogger &log, std::string_view label)
{
    static_assert(!std::is_void_v<R>, "safeCatch hands back the action's result");
    try {
        return std::optional<R>(action());
    } catch (...) {
        log.warning(label, describeError(std::current_exception()));
        return std::nullopt;
    }
}

/// Awaits `action()` inside the guard: a synchronous throw and a task that ends with an exception
/// are both logged as a warning under `label` and give `fallback`. The action is kept in this
/// coroutine's frame until it has finished, so a coroutine lambda may capture what it needs.
template <typename F, typename T = typename std::invoke_result_t<F &>::value_type>
QCoro::Task<T> safeCatchAsync(F action, std::string label, std::type_identity_t<T> fallback,
                              ZavroLogger log)
{
    std::optional<T> result;
    try {
        result.emplace(co_await action());
    } catch (...) {
        log.warning(label, describeError(std::current_exception()));
    }
    if (!result)
        co_return std::move(fallback);
    co_return std::move(*result);
}

} // namespace zavro
