#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

/// A one-shot result several coroutines can await. Completing or failing it resumes every waiter
/// at once, on the completing thread (always the main thread here); later completions change
/// nothing. Copies share one state. An owner that drops a completer with waiters must complete or
/// fail it first, or their frames are never resumed.
template <typename T = std::monostate> class Completer
{
public:
    Completer() : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->done; }
    bool hasWaiters() const { return !m_state->waiters.empty(); }

    /// False when it was already completed.
    bool complete(T value = T{})
    {
        if (m_state->done)
            return false;
        m_state->value.emplace(std::move(value));
        finish();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (m_state->done)
            return false;
        m_state->error =
            error ? std::move(error) : std::make_exception_ptr(std::runtime_error("Unknown error"));
        finish();
        return true;
    }

    struct State
    {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter
    {
        std::shared_ptr<typename Completer::State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void finish()
    {
        m_state->done = true;
        auto keep = m_state;
        for (auto waiter : std::exchange(keep->waiters, {}))
            waiter.resume();
    }
    std::shared_ptr<State> m_state;
};

} // namespace zavro
