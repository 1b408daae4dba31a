#pragma once

#include "core/log/zavro_logger.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// Keeps the warnings a peer's frames cause to a handful of lines: in each warning window the
/// first warning of a kind is logged in full and the others are only counted, and the count with
/// the latest of them is logged in one line when the window ends or the throttle is flushed.
/// `kind` must be a fixed word that outlives the throttle. Main thread only; owned by its push
/// channel.
class PushWarningThrottle
{
public:
    PushWarningThrottle(std::shared_ptr<TimerSource> timers, std::chrono::milliseconds window);
    ~PushWarningThrottle();
    PushWarningThrottle(const PushWarningThrottle &) = delete;
    PushWarningThrottle &operator=(const PushWarningThrottle &) = delete;

    void warn(const char *kind, const std::string &message,
              std::optional<ErrorInfo> error = std::nullopt);
    /// Ends the open window now, telling what was held back; nothing when no window was opened.
    void flush();

private:
    void onWindowEnd();

    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_window;
    std::unique_ptr<OneShotTimer> m_windowTimer;
    /// The kinds logged in the open window, the warnings held back since, and the latest of them.
    std::vector<const char *> m_warnedKinds;
    std::uint64_t m_heldBack = 0;
    std::string m_lastHeldBack;
    ZavroLogger m_log{"PushWarningThrottle"};
};

} // namespace zavro
