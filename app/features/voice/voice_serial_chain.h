#pragma once

#include "core/async/shared_outcome.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace zavro {

/// Runs steps one after the other: each `enter` waits until the step before has left. The turn
/// ends when the returned handle goes, also when the step fails. Main thread only.
class VoiceSerialChain
{
public:
    class Turn
    {
    public:
        explicit Turn(std::shared_ptr<SharedOutcome<bool>> outcome) : m_outcome(std::move(outcome))
        {}
        Turn(Turn &&) = default;
        Turn &operator=(Turn &&) = default;
        ~Turn()
        {
            if (m_outcome)
                m_outcome->complete(true);
        }

    private:
        std::shared_ptr<SharedOutcome<bool>> m_outcome;
    };

    QCoro::Task<Turn> enter()
    {
        auto previous = m_tail;
        auto mine = std::make_shared<SharedOutcome<bool>>();
        m_tail = mine;
        if (previous && !previous->isDone())
            co_await SharedOutcome<bool>::wait(previous);
        co_return Turn(mine);
    }
    /// Waits until every step entered so far has left.
    QCoro::Task<> drained()
    {
        auto tail = m_tail;
        if (tail && !tail->isDone())
            co_await SharedOutcome<bool>::wait(tail);
    }

private:
    std::shared_ptr<SharedOutcome<bool>> m_tail;
};

} // namespace zavro
