#pragma once

#include "tests/support/run_task.h"

#include <exception>
#include <optional>
#include <utility>

namespace zavro::test {

/// What a task ended with: its value or its exception.
template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};
template<>
struct TaskOutcome<void>
{
    std::exception_ptr error;
};

namespace detail {

template<typename T>
QCoro::Task<TaskOutcome<T>> outcomeTask(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace detail

/// Runs `task` like runTask, but hands back an exception instead of letting it escape the event
/// loop, and works for results that have no default value (such as Result<T>).
template<typename T>
TaskOutcome<T> runForOutcome(QCoro::Task<T> task)
{
    return runTask(detail::outcomeTask(std::move(task)));
}

/// The task's value; rethrows its exception.
template<typename T>
T runToValue(QCoro::Task<T> task)
{
    auto outcome = runForOutcome(std::move(task));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace zavro::test
