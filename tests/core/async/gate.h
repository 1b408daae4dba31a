#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace zavro::test {

/// An awaitable that resumes its waiters when the test opens it, so that coroutine tests decide
/// exactly when an await ends without spinning the event loop. A test opens every gate it
/// suspends on; a coroutine left waiting would leak its frame.
class Gate
{
public:
    struct Awaiter
    {
        Gate &gate;
        bool await_ready() const noexcept { return gate.m_open; }
        void await_suspend(std::coroutine_handle<> waiter) { gate.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    Awaiter operator co_await() { return Awaiter{*this}; }

    void open()
    {
        m_open = true;
        for (auto waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }
    bool hasWaiters() const { return !m_waiters.empty(); }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace zavro::test
