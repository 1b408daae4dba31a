/*
 * Keeps one-shot timers in m_watches until they fire or stop clears them, and builds sleep on top
 * of after by letting the action complete an outcome that the sleeper waits on.
 */
#include "app/features/voice/voice_watch_timers.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <algorithm>

namespace zavro {

VoiceWatchTimers::VoiceWatchTimers(std::shared_ptr<TimerSource> timers)
    : m_timers(std::move(timers))
{
    if (!m_timers)
        m_timers = qtTimerSource();
}

VoiceWatchTimers::~VoiceWatchTimers() = default;

void VoiceWatchTimers::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    if (m_stopped)
        return;
    const auto id = m_nextWatch++;
    // Taking the entry out of the map first keeps the running timer and its captures alive in a
    // local, even if the action calls stop, which clears the map.
    auto timer = m_timers->createTimer([this, id, action = std::move(action)] {
        // The timer goes once this callback ends.
        auto fired = m_watches.extract(id);
        action();
    });
    timer->start(delay);
    m_watches.emplace(id, std::move(timer));
}

QCoro::Task<> VoiceWatchTimers::sleep(std::chrono::milliseconds delay)
{
    auto woken = std::make_shared<SharedOutcome<bool>>();
    m_sleepers.push_back(woken);
    after(delay, [woken] { woken->complete(true); });
    // Once stopped, after made no timer, so the outcome is completed here or the wait would not
    // end.
    if (m_stopped)
        woken->complete(false);
    co_await SharedOutcome<bool>::wait(woken);
    std::erase(m_sleepers, woken);
}

std::unique_ptr<OneShotTimer> VoiceWatchTimers::createTimer(std::function<void()> onTimeout)
{
    return m_timers->createTimer(std::move(onTimeout));
}

void VoiceWatchTimers::stop()
{
    // Set first, so that a sleeper woken below cannot start a new watch.
    m_stopped = true;
    m_watches.clear();
    // Waiting recoveries wake, find the engine disposed and end.
    for (const auto &sleeper : std::vector(m_sleepers))
        sleeper->complete(false);
}

} // namespace zavro
