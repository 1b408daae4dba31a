#pragma once

#include <QCoro/QCoroTask>

#include <cstddef>
#include <memory>

namespace zavro {

/// Holds the tasks an owner starts and does not await. Every exception a task ends with goes to
/// the uncaught-error handler; nothing is dropped silently. `close()` (and the destructor) only
/// stop caring: a running coroutine cannot be stopped from outside, so each one guards its owner
/// across every co_await (a QPointer or the owner's closed flag). A task that ends after its set
/// is gone touches nothing of it. Main thread only; owned by the object that starts the tasks.
class TaskSet
{
public:
    TaskSet();
    ~TaskSet();
    TaskSet(const TaskSet &) = delete;
    TaskSet &operator=(const TaskSet &) = delete;

    /// Takes a task that has already begun (QCoro tasks start eagerly). After close() the task is
    /// not tracked, but its exception is still reported.
    void start(QCoro::Task<> task);
    template <typename T> void start(QCoro::Task<T> task) { start(discardResult(std::move(task))); }

    /// Forgets every running task; later calls to start() only report errors.
    void close();
    bool isClosed() const;
    /// Tasks started and not yet finished while the set was open.
    std::size_t runningCount() const;

    struct State;

private:
    template <typename T> static QCoro::Task<> discardResult(QCoro::Task<T> task) { co_await task; }

    std::shared_ptr<State> m_state;
};

} // namespace zavro
