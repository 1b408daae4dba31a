#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

namespace zavro {

/// Counts the local writes in flight, so that the ingress of remote changes can wait until none
/// runs before each of its chunks. It does not serialise local writes against each other. Main
/// thread only; one instance for the process.
class LocalWriteGate
{
public:
    LocalWriteGate() = default;
    LocalWriteGate(const LocalWriteGate &) = delete;
    LocalWriteGate &operator=(const LocalWriteGate &) = delete;
    /// Ends every wait still open: nothing may stay suspended on a gate that is gone.
    ~LocalWriteGate();

    /// Runs `body` (a callable returning a QCoro task) counted as in flight until it finishes or
    /// fails; its value or its exception is passed on. Inside a coroutine, name the body before
    /// `co_await gate.guard(body)`: GCC 12 destroys a temporary argument of a call inside a
    /// co_await expression twice.
    template <typename Body> std::invoke_result_t<Body &> guard(Body body)
    {
        enter();
        Leave leave{this};
        auto task = body();
        co_return co_await std::move(task);
    }

    /// Counts one write in flight for as long as it lives; for a writer that is a coroutine
    /// itself and has no body to hand to `guard`.
    class Entry
    {
    public:
        explicit Entry(LocalWriteGate &gate) : m_gate(&gate) { m_gate->enter(); }
        Entry(Entry &&other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Entry &operator=(Entry &&) = delete;
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;
        ~Entry()
        {
            if (m_gate)
                m_gate->leave();
        }

    private:
        LocalWriteGate *m_gate;
    };
    [[nodiscard]] Entry track() { return Entry(*this); }

    /// Completes at once when no write is in flight, else when the count next returns to zero.
    QCoro::Task<> waitForIdle();

    std::size_t inFlight() const { return m_inFlight; }

private:
    struct Leave
    {
        explicit Leave(LocalWriteGate *gate) : gate(gate) {}
        LocalWriteGate *gate;
        Leave(const Leave &) = delete;
        Leave &operator=(const Leave &) = delete;
        ~Leave() { gate->leave(); }
    };
    struct IdleAwaiter
    {
        LocalWriteGate *gate;
        bool await_ready() const noexcept { return gate->m_inFlight == 0; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    void enter() { ++m_inFlight; }
    void leave();

    std::size_t m_inFlight = 0;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace zavro
