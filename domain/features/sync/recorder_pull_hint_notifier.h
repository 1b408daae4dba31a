#pragma once

#include "core/stream/stream.h"

#include <chrono>
#include <memory>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// One announcement that the box holds changes this device has not pulled yet.
struct RecorderPullHint
{
    bool operator==(const RecorderPullHint &) const = default;
};

/// Between the box connection, which pulses on every pull-hint announcement of the box, and the
/// sync engine, which answers each hint with a hello: a burst of pulses costs at most two hints per
/// window, one at its first pulse and one when the window closes. Main thread only; one instance
/// for the process.
class RecorderPullHintNotifier
{
public:
    static constexpr auto defaultWindow = std::chrono::milliseconds{300};

    explicit RecorderPullHintNotifier(std::shared_ptr<TimerSource> timers,
                                      std::chrono::milliseconds window = defaultWindow);
    ~RecorderPullHintNotifier();
    RecorderPullHintNotifier(const RecorderPullHintNotifier &) = delete;
    RecorderPullHintNotifier &operator=(const RecorderPullHintNotifier &) = delete;

    /// Never fails. Without a listener the pulse is dropped.
    void pulse();
    /// The throttled hints, shared by every listener; a late listener gets only later hints.
    Stream<RecorderPullHint> hints() const { return m_hints.stream(); }

private:
    void windowClosed();

    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_window;
    std::unique_ptr<OneShotTimer> m_timer;
    bool m_windowOpen = false;
    bool m_trailing = false;
    StreamController<RecorderPullHint> m_hints;
};

} // namespace zavro
