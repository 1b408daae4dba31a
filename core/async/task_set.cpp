#include "core/async/task_set.h"

#include "core/async/uncaught_error.h"

#include <cstdint>
#include <map>

namespace zavro {

struct TaskSet::State
{
    bool closed = false;
    std::uint64_t nextId = 1;
    // The watchers of running tasks. Dropping a watcher's Task does not end its coroutine; the
    // frame frees itself when the coroutine finishes.
    std::map<std::uint64_t, QCoro::Task<>> running;
};

namespace {

// Awaits `task` and reports how it ended. It reaches its set only through the weak pointer, so a
// task that ends after the set is gone touches nothing.
QCoro::Task<> watch(QCoro::Task<> task, std::weak_ptr<TaskSet::State> set, std::uint64_t id)
{
    try {
        co_await task;
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
    if (auto state = set.lock())
        state->running.erase(id);
}

} // namespace

TaskSet::TaskSet() : m_state(std::make_shared<State>()) {}

TaskSet::~TaskSet()
{
    close();
}

void TaskSet::start(QCoro::Task<> task)
{
    const auto id = m_state->nextId++;
    auto watcher = watch(std::move(task), m_state, id);
    // A task that has already finished was reported inside watch(); nothing to keep.
    if (!watcher.isReady() && !m_state->closed)
        m_state->running.emplace(id, std::move(watcher));
}

void TaskSet::close()
{
    m_state->closed = true;
    auto forgotten = std::move(m_state->running);
    m_state->running.clear();
}

bool TaskSet::isClosed() const
{
    return m_state->closed;
}

std::size_t TaskSet::runningCount() const
{
    return m_state->running.size();
}

} // namespace zavro
