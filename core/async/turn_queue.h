#pragma once

#include "core/async/shared_outcome.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

namespace zavro {

/// Lets asynchronous steps in one at a time, in the order they asked. Each caller awaits
/// `enter()` and holds the pass while its step runs; the next in line enters when the pass is
/// destroyed (also when the step ends with an error). The line outlives the queue: a pass
/// released after its owner is gone still lets the next waiter in. Main thread only.
class TurnQueue
{
public:
    class Pass
    {
    public:
        explicit Pass(std::shared_ptr<SharedOutcome<bool>> turn) : m_turn(std::move(turn)) {}
        Pass(Pass &&) = default;
        Pass &operator=(Pass &&other) noexcept
        {
            if (this != &other) {
                release();
                m_turn = std::move(other.m_turn);
            }
            return *this;
        }
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
        ~Pass() { release(); }

    private:
        void release()
        {
            if (auto turn = std::exchange(m_turn, nullptr))
                turn->complete(true);
        }

        std::shared_ptr<SharedOutcome<bool>> m_turn;
    };

    /// Waits until every earlier pass was released.
    QCoro::Task<Pass> enter()
    {
        auto previous = std::exchange(m_tail, std::make_shared<SharedOutcome<bool>>());
        Pass pass(m_tail);
        if (previous && !previous->isDone())
            co_await SharedOutcome<bool>::wait(std::move(previous));
        co_return pass;
    }

private:
    std::shared_ptr<SharedOutcome<bool>> m_tail;
};

} // namespace zavro
