/*
 * Replaces the video player and viewport controllers that the presentation mirror drives. Both
 * fakes write what they are told into one PlayerLog held by reference, and the player also answers
 * its getters from it. A test can therefore prepare a position, speed or failure in the log, let
 * the mirror act, and read the log afterwards. The streams emit only what a test publishes.
 */
#pragma once

#include "panzoomer/controller/zavro_view_port_controller.h"
#include "tests/core/async/gate.h"
#include "video_player/zavro_video_player_controller.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// What the fake player and viewport were asked to do; outlives both, so a test can read it
/// after the mirror released them.
struct PlayerLog
{
    std::vector<std::string> loads; // video ids
    // Runs parallel to the list of ids: entry i belongs to load i. An empty optional means that
    // the load was asked for no start position.
    std::vector<std::optional<std::chrono::milliseconds>> loadSeeks;
    // Holds explicit seeks only; the start position handed to a load is kept with the loads.
    std::vector<std::chrono::milliseconds> seeks;
    // Records each call, even one that sets the speed already in force, so needless calls become
    // visible.
    std::vector<double> speeds;
    bool muted = false;
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    double speed = 1.0;
    // Holds back the next load only, since that load clears the pointer. The test owns the gate
    // and has to keep it alive until the load has passed it.
    Gate *loadGate = nullptr;
    bool failLoads = false;
    // How far before the requested position a load ends: a request for 5000 ms with 1 ms here
    // leaves the player at 4999 ms.
    std::chrono::milliseconds landsShortBy{0};
    std::vector<VideoSize> contentSizes;
    bool disposed = false;
};

// The commands finish without suspending, except a load that meets a gate, so a test can read the
// log as soon as a command returns. The log must outlive the player.
class FakePlayer : public ZavroVideoPlayerController
{
public:
    explicit FakePlayer(PlayerLog &log) : m_log(log) {}
    QCoro::Task<Result<void>> load(VideoInfo video, std::optional<std::chrono::milliseconds> seek,
                                   bool) override
    {
        // The player may be gone when the load ends; the log outlives it.
        PlayerLog &log = m_log;
        log.loads.push_back(video.id);
        log.loadSeeks.push_back(seek);
        // Takes the gate out before waiting on it, so a second load that starts meanwhile does not
        // wait on the same gate.
        if (auto *gate = std::exchange(log.loadGate, nullptr))
            co_await *gate;
        // Checked after the gate, so a test can still decide the outcome while the load is
        // waiting. A failed load stays in the list of loads but leaves the position alone.
        if (log.failLoads)
            co_return Failure::playbackOpen("no such video");
        // Without a requested position the load starts from zero, and the shortfall is still taken
        // off.
        log.position = seek.value_or(std::chrono::milliseconds{0}) - log.landsShortBy;
        co_return Result<void>{};
    }
    const ZavroVideoPlayerValue &value() const override { return m_value.value(); }
    Stream<ZavroVideoPlayerValue> valueStream() const override { return m_value.stream(); }
    BehaviorSubject<bool> &controlsVisible() override { return m_controlsVisible; }
    void toggleMuting(bool mute) override { m_log.muted = mute; }
    QCoro::Task<> toggleMutingAsync(std::optional<bool> mute) override
    {
        // Without a value this flips the current state; with one it sets it.
        m_log.muted = mute.value_or(!m_log.muted);
        co_return;
    }
    std::chrono::milliseconds position() const override { return m_log.position; }
    double playbackSpeed() const override { return m_log.speed; }
    QCoro::Task<> setPlaybackSpeed(double speed) override
    {
        m_log.speeds.push_back(speed);
        m_log.speed = speed;
        co_return;
    }
    bool isPlaying() const override { return m_log.playing; }
    bool isVisiblePlayerPlaying() const override { return m_log.playing; }
    QCoro::Task<> play() override
    {
        m_log.playing = true;
        co_return;
    }
    QCoro::Task<> pause() override
    {
        m_log.playing = false;
        co_return;
    }
    QCoro::Task<> seekTo(std::chrono::milliseconds position) override
    {
        m_log.seeks.push_back(position);
        m_log.position = position;
        co_return;
    }
    QCoro::Task<> playOrPause() override { return m_log.playing ? pause() : play(); }
    void markUserSeek(std::chrono::milliseconds) override {}
    QCoro::Task<> userSeekTo(std::chrono::milliseconds position) override
    {
        // Goes through seekTo, so a user seek appears in the log like any other.
        return seekTo(position);
    }
    Stream<double> playbackSpeedStream() const override { return m_unused.stream(); }
    Stream<std::chrono::milliseconds> positionStream() const override
    {
        return m_unusedDurations.stream();
    }
    std::chrono::milliseconds duration() const override { return m_log.duration; }
    Stream<std::chrono::milliseconds> durationStream() const override
    {
        return m_unusedDurations.stream();
    }
    Stream<std::chrono::milliseconds> recordingDurationStream() const override
    {
        return m_unusedDurations.stream();
    }
    Stream<bool> playingStream() const override { return m_unusedFlags.stream(); }
    Stream<bool> mutedStream() const override { return m_unusedFlags.stream(); }
    Stream<bool> audioEnabledStream() const override { return m_unusedFlags.stream(); }
    // Only leaves a mark. The flag sits in the log, so a test can read it after the player itself
    // is destroyed.
    void dispose() override { m_log.disposed = true; }
    /// Publishes a new value, as the controller does when a load or its failure lands.
    void publish(ZavroVideoPlayerValue value) { m_value.add(std::move(value)); }
    bool hasValueListener() const { return m_value.hasListener(); }
    /// Publishes a position on the position stream (which shares its source with the duration
    /// streams; the tests that publish read only positions).
    void publishPosition(std::chrono::milliseconds position) { m_unusedDurations.add(position); }

private:
    PlayerLog &m_log;
    BehaviorSubject<ZavroVideoPlayerValue> m_value{ZavroVideoPlayerValue{}};
    BehaviorSubject<bool> m_controlsVisible{true};
    // The mirror reads none of these streams.
    StreamController<double> m_unused;
    StreamController<std::chrono::milliseconds> m_unusedDurations;
    StreamController<bool> m_unusedFlags;
};

// Records content sizes and ignores mode, border, view and viewport changes. Nothing feeds the
// value stream, so the value and the mode derived from it stay at their initial state.
class FakeViewPort : public ZavroViewPortController
{
public:
    explicit FakeViewPort(PlayerLog &log) : m_log(log) {}
    const ViewParameter &value() const override { return m_value.value(); }
    Stream<ViewParameter> values() const override { return m_value.stream(); }
    ViewMode mode() const override { return value().viewSetup().mode(); }
    void setMode(ViewMode) override {}
    void allowBorder(bool) override {}
    void updateContent(ViewSize size, double, std::optional<ContentScaling>) override
    {
        // Converts to the video size type so that a test can compare the list directly with the
        // sizes of its snapshots.
        m_log.contentSizes.push_back({size.width, size.height});
    }
    void updateViewPort(ViewSize) override {}
    void setView(const TransformationParameter &, bool) override {}
    void dispose() override { m_value.close(); }

private:
    PlayerLog &m_log;
    BehaviorSubject<ViewParameter> m_value{ViewParameter::initial()};
};

} // namespace zavro::test
