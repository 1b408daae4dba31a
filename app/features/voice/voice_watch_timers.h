#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zavro {

class OneShotTimer;
class TimerSource;
template <typename T> class SharedOutcome;

/// The watches and waits of a voice engine on one timer source.
/// - `after` runs its action once when the delay has passed; the timer goes once the action
///   ends.
/// - `sleep` ends when the delay has passed, or at once when the timers are stopped.
/// - After `stop()` no watch fires, waiting sleeps wake, and `after` does nothing.
/// Owned by the engine, which outlives every watch; main thread only.
class VoiceWatchTimers
{
public:
    explicit VoiceWatchTimers(std::shared_ptr<TimerSource> timers);
    ~VoiceWatchTimers();
    VoiceWatchTimers(const VoiceWatchTimers &) = delete;
    VoiceWatchTimers &operator=(const VoiceWatchTimers &) = delete;

    void after(std::chrono::milliseconds delay, std::function<void()> action);
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
    /// A timer of the same source, for work that repeats.
    std::unique_ptr<OneShotTimer> createTimer(std::function<void()> onTimeout);
    void stop();

private:
    std::shared_ptr<TimerSource> m_timers;
    bool m_stopped = false;
    std::map<std::uint64_t, std::unique_ptr<OneShotTimer>> m_watches;
    std::uint64_t m_nextWatch = 0;
    std::vector<std::shared_ptr<SharedOutcome<bool>>> m_sleepers;
};

} // namespace zavro
