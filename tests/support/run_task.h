#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zavro::test {

/// How long a test waits for what should happen at once. Only a safety net against a hang: no
/// test waits for a deadline to pass, so it costs nothing while tests pass, and it is long
/// enough for a sanitizer build on a loaded two-core machine, where a 5 s net caught slow
/// database round trips.
inline constexpr std::chrono::milliseconds defaultDeadline = std::chrono::seconds{30};

/// Spins the event loop until `done` holds; false (and a test failure) at the deadline.
bool runUntil(const std::function<bool()> &done,
              std::chrono::milliseconds timeout = defaultDeadline);

/// Thrown out of runTask when the task did not finish in time.
struct TaskTimeout : std::runtime_error
{
    TaskTimeout() : std::runtime_error("task did not finish before its deadline") {}
};

/// What a task ended with: its value or its exception.
template <typename T> struct TaskOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};
template <> struct TaskOutcome<void>
{
    bool done = false;
    std::exception_ptr error;
};

namespace detail {

// Writes the outcome into shared state instead of returning it: the result type need not have a
// default value, and an exception is handed back instead of escaping into the event loop.
template <typename T>
QCoro::Task<> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

/// Runs a coroutine to its end on the event loop and returns its result, rethrowing what it threw;
/// fails the test and throws TaskTimeout at the deadline. Only tests spin the loop like this.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = defaultDeadline)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    auto driver = detail::driveTask(std::move(task), outcome);
    if (!runUntil([&] { return outcome->done; }, timeout))
        throw TaskTimeout();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

/// Like runTask, but hands back the exception instead of throwing it.
template <typename T>
TaskOutcome<T> runForOutcome(QCoro::Task<T> task,
                             std::chrono::milliseconds timeout = defaultDeadline)
{
    TaskOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            runTask(std::move(task), timeout);
        else
            outcome.value.emplace(runTask(std::move(task), timeout));
    } catch (const TaskTimeout &) {
        throw;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
    return outcome;
}

} // namespace zavro::test
