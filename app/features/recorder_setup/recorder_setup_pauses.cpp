/*
 * Gives the wizard's polling loops waits that can be cut short. Each pause is a shared outcome
 * completed with true by its timer or with false by stop(), and the liveness flag is shared with
 * suspended waits.
 */
#include "app/features/recorder_setup/recorder_setup_pauses.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <algorithm>

namespace zavro {

RecorderSetupPauses::RecorderSetupPauses(std::shared_ptr<TimerSource> timers, Clock clock)
    : m_timers(std::move(timers)), m_clock(std::move(clock))
{
    if (!m_timers)
        m_timers = qtTimerSource();
    if (!m_clock)
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
}

RecorderSetupPauses::~RecorderSetupPauses()
{
    *m_alive = false;
}

QCoro::Task<bool> RecorderSetupPauses::pause(std::chrono::milliseconds interval)
{
    auto alive = m_alive;
    auto outcome = std::make_shared<SharedOutcome<bool>>();
    // Drops finished pauses, so long polling does not grow the list.
    m_pauses.erase(std::remove_if(m_pauses.begin(), m_pauses.end(),
                                  [](const auto &weak) { return weak.expired(); }),
                   m_pauses.end());
    m_pauses.push_back(outcome);
    std::weak_ptr<SharedOutcome<bool>> weak = outcome;
    auto timer = m_timers->createTimer([weak] {
        if (const auto waiting = weak.lock())
            waiting->complete(true);
    });
    timer->start(interval);
    const bool elapsed = co_await SharedOutcome<bool>::wait(outcome);
    // The timer may fire just before stop(); the flag still turns that wait into false.
    co_return elapsed &&*alive;
}

void RecorderSetupPauses::stop()
{
    *m_alive = false;
    // Moved out first, so a waiter that resumes and pauses again cannot disturb the loop.
    auto pauses = std::move(m_pauses);
    for (const auto &weak : pauses)
        if (const auto pause = weak.lock())
            pause->complete(false);
}

} // namespace zavro
