/*
 * Drives a player at a signed speed with two periodic timers and puts it back afterwards. start()
 * notes the playing state and rate, pauses and sets the timers going; update() stores the speed
 * and switches between play and pause, while the ticks apply it: one sets the forward rate, the
 * other seeks back. stop() and dispose() halt both timers.
 */
#include "video_player/controls/scrub_controller.h"

#include "video_player/zavro_video_player_controller.h"

#include <cmath>
#include <sstream>

namespace zavro {

using std::chrono::milliseconds;

namespace {

std::string scrubSpeedText(double speed)
{
    std::ostringstream text;
    text << speed;
    if (std::floor(speed) == speed && std::isfinite(speed))
        text << ".0";
    return text.str();
}

} // namespace

ScrubController::ScrubController(ZavroVideoPlayerController &controller, PlayerClock clock)
    : m_controller(controller),
      m_backSeekTimer(clock, backSeekPeriod, [this] { onBackSeekTick(); }),
      m_speedTimer(clock, speedPeriod, [this] { onSpeedTick(); })
{}

ScrubController::~ScrubController()
{
    dispose();
}

QCoro::Task<> ScrubController::start()
{
    // The coroutine keeps its own share of the flag, so after a wait it can tell that dispose()
    // ran without touching a member that may be gone.
    auto alive = m_alive;
    m_log.debug("Start scrubbing with speed 0.0");
    m_speed = 0.0;
    m_wasPlaying = m_controller.isVisiblePlayerPlaying();
    m_previousRate = m_controller.playbackSpeed();
    co_await m_controller.pause();
    if (!*alive)
        co_return;
    m_backSeekTimer.resume();
    m_speedTimer.resume();
}

QCoro::Task<> ScrubController::update(double speed)
{
    if (speed == m_speed)
        co_return;
    m_log.debug("Updated scrubbing with speed " + scrubSpeedText(speed));
    m_speed = speed;
    const bool playing = m_controller.isVisiblePlayerPlaying();
    if (speed >= forwardThreshold && !playing)
        co_await m_controller.play();
    else if (speed < forwardThreshold && playing)
        co_await m_controller.pause();
}

QCoro::Task<> ScrubController::stop()
{
    auto alive = m_alive;
    m_log.debug("Stopped scrubbing");
    // Paused first, so no later speed tick overwrites the rate restored below.
    m_backSeekTimer.pause();
    m_speedTimer.pause();
    auto &controller = m_controller;
    // Worked out before the wait, while the members still exist. A scrub let go at 0.5 leaves the
    // video paused; at -2 it plays on if it played before.
    const bool resumePlaying = std::abs(m_speed) >= 1.0 && m_wasPlaying;
    co_await controller.setPlaybackSpeed(m_previousRate);
    if (!*alive)
        co_return;
    if (resumePlaying)
        co_await controller.play();
    else
        co_await controller.pause();
    if (!*alive)
        co_return;
    controller.markUserSeek(controller.position());
}

void ScrubController::dispose()
{
    *m_alive = false;
    m_backSeekTimer.pause();
    m_speedTimer.pause();
    m_tasks.close();
}

void ScrubController::onSpeedTick()
{
    if (m_speed >= forwardThreshold)
        m_tasks.start(m_controller.setPlaybackSpeed(m_speed));
}

void ScrubController::onBackSeekTick()
{
    if (m_speed >= 0)
        return;
    // A speed of -2 steps back one second every half second.
    const auto step = milliseconds{std::llround(double(backSeekPeriod.count()) * m_speed)};
    const auto target = m_controller.position() + step;
    m_tasks.start(m_controller.seekTo(target));
}

} // namespace zavro
