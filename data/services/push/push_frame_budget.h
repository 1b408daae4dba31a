#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class OneShotTimer;
class PushWarningThrottle;
class TimerSource;

/// Bounds the frames a push connection handles: at most `perWindow` per `window`, and of those
/// past it only the latest is kept, handed on when the window ends (where it opens the next
/// window) and standing for the others, which are dropped unparsed with one throttled warning.
/// A frame is handed on synchronously, within `admit` or the window's end. Main thread only;
/// owned by its push channel.
class PushFrameBudget
{
public:
    using Handler = std::function<void(const QString &text)>;

    PushFrameBudget(std::shared_ptr<TimerSource> timers, int perWindow,
                    std::chrono::milliseconds window, PushWarningThrottle &warnings,
                    Handler handle);
    ~PushFrameBudget();
    PushFrameBudget(const PushFrameBudget &) = delete;
    PushFrameBudget &operator=(const PushFrameBudget &) = delete;

    /// Hands the frame on, or keeps it as the latest one past the budget.
    void admit(const QString &text);
    /// Frames of the open window that came past its budget (the latest of them is held).
    std::uint64_t pastBudget() const { return m_pastBudget; }
    /// Closes the window and drops the held frame.
    void stop();
    /// Also starts the count afresh: for the frames of a new connection.
    void reset();

private:
    void onWindowEnd();

    std::shared_ptr<TimerSource> m_timers;
    int m_perWindow;
    std::chrono::milliseconds m_window;
    PushWarningThrottle &m_warnings;
    Handler m_handle;
    std::unique_ptr<OneShotTimer> m_windowTimer;
    int m_inWindow = 0;
    std::optional<QString> m_held;
    std::uint64_t m_pastBudget = 0;
};

} // namespace zavro
