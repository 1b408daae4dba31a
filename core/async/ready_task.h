#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

/// A task that has its value already: for a provider that must return a task but has nothing
/// to wait for.
template <typename T> QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

} // namespace zavro
