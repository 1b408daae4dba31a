#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zavro {

class TimerSource;
template <typename T> class SharedOutcome;

/// The set-up wizard's waits between polls, and the clock its deadlines are read on.
/// - `pause` is true once its interval has passed on the timer source.
/// - `stop()` ends every pause in progress at once with false; a pause begun after it waits its
///   interval and is false too.
/// - `now` is monotonic and runs over the same time as the timers.
/// Owned by the wizard's bloc; main thread only.
class RecorderSetupPauses
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    /// `timers` none: the Qt loop's; `clock` none: the steady clock.
    RecorderSetupPauses(std::shared_ptr<TimerSource> timers, Clock clock);
    ~RecorderSetupPauses();
    RecorderSetupPauses(const RecorderSetupPauses &) = delete;
    RecorderSetupPauses &operator=(const RecorderSetupPauses &) = delete;

    QCoro::Task<bool> pause(std::chrono::milliseconds interval);
    std::chrono::milliseconds now() const { return m_clock(); }
    void stop();

private:
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    std::vector<std::weak_ptr<SharedOutcome<bool>>> m_pauses;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
