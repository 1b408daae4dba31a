#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "video_player/async/pausable_periodic_timer.h"

#include <memory>

namespace zavro {

class ZavroVideoPlayerController;

/// Variable-speed scrubbing of one player: a signed speed from the scrub bar plays forward at
/// that rate from 0.01 up, stands still below, and steps backward while negative. When the scrub
/// ends the rate before it is restored, and the video plays on only after a fast scrub (|speed|
/// of 1 or more) of a video that played before. Main thread; owned by the controls' container.
class ScrubController
{
public:
    static constexpr double forwardThreshold = 0.01;
    static constexpr auto backSeekPeriod = std::chrono::milliseconds{500};
    static constexpr auto speedPeriod = std::chrono::milliseconds{100};

    ScrubController(ZavroVideoPlayerController &controller, PlayerClock clock);
    ~ScrubController();

    QCoro::Task<> start();
    QCoro::Task<> update(double speed);
    QCoro::Task<> stop();
    void dispose();

    double speed() const { return m_speed; }

private:
    void onSpeedTick();
    void onBackSeekTick();

    ZavroLogger m_log{"ScrubController"};
    ZavroVideoPlayerController &m_controller;
    PausablePeriodicTimer m_backSeekTimer;
    PausablePeriodicTimer m_speedTimer;
    TaskSet m_tasks;
    bool m_wasPlaying = false;
    double m_previousRate = 1.0;
    double m_speed = 0.0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
