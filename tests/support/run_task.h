#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace zavro::test {

/// Spins the event loop until `done` holds; false (and a test failure) at the deadline.
bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds{5});

/// Thrown out of runTask when the task did not finish in time.
struct TaskTimeout : std::runtime_error
{
    TaskTimeout() : std::runtime_error("task did not finish before its deadline") {}
};

/// Runs a coroutine to its end on the event loop and returns its result; fails the test and throws
/// TaskTimeout at the deadline. Only tests spin the loop like this.
template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds{5})
{
    if (!runUntil([&] { return task.isReady(); }, timeout))
        throw TaskTimeout();
    return QCoro::waitFor(std::move(task));
}

} // namespace zavro::test
