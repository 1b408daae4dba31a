#pragma once

#include "tests/support/run_task.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace zavro::test {

namespace detail {
template<typename T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> &out)
{
    out.emplace(co_await std::move(task));
}
} // namespace detail

/// runTask for results that have no default value (Result<T>): spins the loop until the task ends.
template<typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds{5})
{
    std::optional<T> out;
    auto store = detail::storeInto(std::move(task), out);
    if (!runUntil([&] { return out.has_value(); }, timeout))
        throw TaskTimeout();
    return std::move(*out);
}

} // namespace zavro::test
