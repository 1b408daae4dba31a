#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace zavro {

/// Fires once when a shared outcome settles.
class CompletionSignal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void completed();
};

/// The result of one piece of work that several callers await (single flight). The first
/// `complete` or `fail` settles it; later ones are ignored, so a time-out and a late answer can
/// race for it. Main thread only.
template <typename T> class SharedOutcome
{
public:
    SharedOutcome() : m_signal(std::make_unique<CompletionSignal>()) {}

    bool isDone() const { return m_done; }
    void complete(T value)
    {
        if (m_done)
            return;
        m_value.emplace(std::move(value));
        settle();
    }
    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_error = std::move(error);
        settle();
    }

    /// The value, or the error rethrown, once settled. Holds the outcome alive while it waits.
    static QCoro::Task<T> wait(std::shared_ptr<SharedOutcome> self);

private:
    void settle()
    {
        m_done = true;
        Q_EMIT m_signal->completed();
    }

    bool m_done = false;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::unique_ptr<CompletionSignal> m_signal;
};

namespace detail {
/// Suspends until the signal fires.
QCoro::Task<> awaitCompletion(CompletionSignal *signal);
} // namespace detail

template <typename T> QCoro::Task<T> SharedOutcome<T>::wait(std::shared_ptr<SharedOutcome> self)
{
    if (!self->m_done)
        co_await detail::awaitCompletion(self->m_signal.get());
    if (self->m_error)
        std::rethrow_exception(self->m_error);
    // A copy for each waiter: QCoro's return_value moves from what it is given.
    T value = *self->m_value;
    co_return value;
}

} // namespace zavro
