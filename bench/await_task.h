// Runs a task to its end on the bench's own event loop, so a benchmark body can call the
// coroutine APIs as plain functions.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace zavro::bench {

namespace detail {
template <typename T> QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> &out)
{
    out.emplace(co_await std::move(task));
}
} // namespace detail

template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto store = detail::storeInto(std::move(task), out);
    while (!out)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

} // namespace zavro::bench
