#pragma once

#include "domain/features/box/expected_box_disconnect_notifier.h"

#include <chrono>
#include <memory>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// The expectation that the box goes away for a while: the box administration sets it before it
/// changes the box's Wi-Fi, and it ends by itself after `window` unless cleared first. Main thread
/// only; one per process.
class ExpectedBoxDisconnect final : public ExpectedBoxDisconnectNotifier
{
public:
    explicit ExpectedBoxDisconnect(std::shared_ptr<TimerSource> timers,
                                   std::chrono::milliseconds window = std::chrono::seconds{90});
    ~ExpectedBoxDisconnect() override;

    /// Starts the expectation afresh, with a full window.
    void expectDisconnect() override;
    bool isExpected() const override { return m_expected; }
    void clear() override;

private:
    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_window;
    std::unique_ptr<OneShotTimer> m_timer;
    bool m_expected = false;
};

} // namespace zavro
