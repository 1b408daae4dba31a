/*
 * Stands in for the video engine in tests, without decoding anything. The facility makes one
 * shared state per engine and hands out a player that writes every command into it and reports
 * changes through the state's streams. A test steers the engine through the same state: it sets
 * the knobs before a command, answers waiting opens by hand and pushes positions, durations or log
 * lines as the engine would. The state is shared, so both the test and a suspended command can use
 * it after the player is gone.
 */
#pragma once

#include "core/result/failure.h"
#include "video_player/async/completer.h"
#include "video_player/facility/video_player_facility.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// A picture a test sizes by hand; it draws one grey frame.
class FakeVideoOutput : public VideoOutput
{
public:
    std::optional<VideoSize> rect() const override { return m_rect; }
    Stream<std::optional<VideoSize>> rectChanged() const override { return m_changes.stream(); }
    // A closed output returns false and leaves the caller's pixels as they were.
    bool renderFrame(int width, int height, std::size_t stride, void *pixels) override
    {
        if (!m_open)
            return false;
        for (int y = 0; y < height; ++y) {
            // The stride counts bytes and may be wider than the row, so the row start is computed
            // on a char pointer before the cast to pixels.
            auto *line =
                reinterpret_cast<std::uint32_t *>(static_cast<char *>(pixels) + y * stride);
            for (int x = 0; x < width; ++x)
                line[x] = 0xff808080u;
        }
        return true;
    }
    void setFrameReadyCallback(std::function<void()> onFrameReady) override
    {
        m_onFrameReady = std::move(onFrameReady);
    }
    bool isOpen() const override { return m_open; }
    void setRect(std::optional<VideoSize> rect)
    {
        // Stored before it is announced, so a listener that asks rect() sees the new size.
        m_rect = rect;
        m_changes.add(rect);
    }
    void close()
    {
        m_open = false;
        m_changes.close();
    }

private:
    std::optional<VideoSize> m_rect;
    StreamController<std::optional<VideoSize>> m_changes;
    std::function<void()> m_onFrameReady;
    bool m_open = true;
};

/// Everything one fake engine did and the knobs a test turns; it outlives the engine, so a test
/// can read it after the player disposed it.
struct FakePlayerState
{
    // Place in the facility's list, 0 for the first engine created.
    int index = 0;
    // Script.
    /// Opens answer at once (success) and the duration becomes `openedDuration`.
    bool autoOpen = true;
    std::chrono::milliseconds openedDuration{10'000};
    /// The next opens fail with these failures, in order, before autoOpen applies.
    std::vector<Failure> openFailures;
    // stop() waits until the test completes `stopGate`; `playing` keeps its value until then.
    bool hangStop = false;
    // Checked before `hangStop`, so it wins when both are set.
    bool failStop = false;
    /// Play and pause take effect without the engine reporting its new state yet, as the
    /// engine's property events arrive a moment after the command's answer.
    bool lagPlayingReport = false;
    // Record.
    std::vector<EngineMediaSource> opens;
    // Opens still waiting, oldest first. open() awaits one copy of the completer and the list
    // holds another, so this relies on copies sharing one completion.
    std::vector<Completer<>> pendingOpens;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::chrono::milliseconds> seeks;
    std::vector<double> volumes;
    std::vector<double> rates;
    int plays = 0;
    int pauses = 0;
    int stops = 0;
    bool disposed = false;
    bool severed = false;
    Completer<> stopGate;
    // State.
    BehaviorSubject<bool> playing{false};
    // The player adds nothing here; a test pushes the end of playback itself.
    StreamController<bool> completed;
    BehaviorSubject<std::chrono::milliseconds> position{std::chrono::milliseconds{0}};
    BehaviorSubject<std::chrono::milliseconds> duration{std::chrono::milliseconds{0}};
    BehaviorSubject<double> rate{1.0};
    BehaviorSubject<bool> buffering{false};
    StreamController<MpvLogEntry> logs;
    double volume = 100;
    std::shared_ptr<FakeVideoOutput> output = std::make_shared<FakeVideoOutput>();

    void setDuration(std::chrono::milliseconds d) { duration.add(d); }
    void setPosition(std::chrono::milliseconds p) { position.add(p); }
    // The prefix comes last only to have a default; the entry itself starts with it.
    void log(std::string level, std::string text, std::string prefix = "ffmpeg")
    {
        logs.add({std::move(prefix), std::move(level), std::move(text)});
    }
    /// Answers the oldest pending open.
    void answerOpen(std::optional<Failure> failure = std::nullopt)
    {
        // Needs at least one waiting open, as front() on an empty list is undefined. The completer
        // is copied out and removed before it is answered, since the resumed code may open again
        // and change the list.
        auto open = pendingOpens.front();
        pendingOpens.erase(pendingOpens.begin());
        if (failure)
            open.fail(std::make_exception_ptr(FailureException(*failure)));
        else
            open.complete();
    }
};

class FakeNativePlayer : public NativePlayer
{
public:
    explicit FakeNativePlayer(std::shared_ptr<FakePlayerState> state) : m_s(std::move(state)) {}
    // Opens that still wait end as cancelled, so no awaiter hangs. The list is emptied before the
    // loop, so resumed code can touch it without disturbing the iteration. After dispose() there
    // is nothing left to fail.
    ~FakeNativePlayer() override
    {
        for (auto &open : std::exchange(m_s->pendingOpens, {}))
            open.fail(std::make_exception_ptr(FailureException(Failure::cancelled("gone"))));
    }

    QCoro::Task<> open(EngineMediaSource media, bool play) override
    {
        // The coroutine keeps its own share of the state, because the player may be destroyed
        // while the open waits, and `m_s` with it.
        auto s = m_s;
        s->opens.push_back(media);
        // The old length is dropped at once, even when the open then fails.
        s->duration.add(std::chrono::milliseconds{0});
        // One scripted failure is used up per open: with two in the list the third open is the
        // first that can succeed.
        if (!s->openFailures.empty()) {
            const auto failure = s->openFailures.front();
            s->openFailures.erase(s->openFailures.begin());
            throw FailureException(failure);
        }
        if (!s->autoOpen) {
            Completer<> opened;
            s->pendingOpens.push_back(opened);
            // Ends when the test calls answerOpen(), or with an exception on a failure, disposal
            // or destruction; then nothing below runs.
            co_await opened;
        }
        if (play)
            s->playing.add(true);
        // An open answered by hand reports no length, so the test calls setDuration() itself. The
        // knob is read again after the wait, so its value at that moment decides.
        if (s->autoOpen)
            s->duration.add(s->openedDuration);
    }
    QCoro::Task<> play() override
    {
        ++m_s->plays;
        // The call is counted either way; with the lag on, the test adds the new `playing` value
        // when it wants the report to arrive.
        if (!m_s->lagPlayingReport)
            m_s->playing.add(true);
        co_return;
    }
    QCoro::Task<> pause() override
    {
        ++m_s->pauses;
        if (!m_s->lagPlayingReport)
            m_s->playing.add(false);
        co_return;
    }
    QCoro::Task<> seek(std::chrono::milliseconds position) override
    {
        // Recorded and reported as given, with no clamping to the duration.
        m_s->seeks.push_back(position);
        m_s->position.add(position);
        co_return;
    }
    QCoro::Task<> setRate(double rate) override
    {
        m_s->rates.push_back(rate);
        m_s->rate.add(rate);
        co_return;
    }
    QCoro::Task<> setVolume(double volume) override
    {
        m_s->volumes.push_back(volume);
        m_s->volume = volume;
        co_return;
    }
    QCoro::Task<> stop() override
    {
        // Held by the coroutine for the same reason as in open(): the player can go while the stop
        // hangs.
        auto s = m_s;
        // Counted before the failure or the wait, so attempts that fail or hang show up too. A
        // failed stop leaves `playing` unchanged.
        ++s->stops;
        if (s->failStop)
            throw std::runtime_error("the engine refused to stop");
        if (s->hangStop)
            co_await s->stopGate;
        s->playing.add(false);
    }
    QCoro::Task<> dispose() override
    {
        // The flag is set and the output closed before the waiting opens fail, so code resumed by
        // them already finds a disposed engine.
        m_s->disposed = true;
        m_s->output->close();
        // As the engine does: nothing waits on a disposed engine.
        for (auto &open : std::exchange(m_s->pendingOpens, {}))
            open.fail(std::make_exception_ptr(FailureException(Failure::cancelled("disposed"))));
        co_return;
    }
    bool isPlaying() const override { return m_s->playing.value(); }
    std::chrono::milliseconds position() const override { return m_s->position.value(); }
    std::chrono::milliseconds duration() const override { return m_s->duration.value(); }
    double volume() const override { return m_s->volume; }
    double rate() const override { return m_s->rate.value(); }
    Stream<bool> playingStream() const override { return m_s->playing.stream(); }
    Stream<bool> completedStream() const override { return m_s->completed.stream(); }
    Stream<std::chrono::milliseconds> positionStream() const override
    {
        return m_s->position.stream();
    }
    Stream<std::chrono::milliseconds> durationStream() const override
    {
        return m_s->duration.stream();
    }
    Stream<double> rateStream() const override { return m_s->rate.stream(); }
    Stream<bool> bufferingStream() const override { return m_s->buffering.stream(); }
    Stream<MpvLogEntry> logStream() const override { return m_s->logs.stream(); }
    bool isNativeMpv() const override { return true; }
    void setProperty(const std::string &name, const std::string &value) override
    {
        m_s->properties.emplace_back(name, value);
    }
    QCoro::Task<std::optional<std::string>> property(std::string name) override
    {
        // The answer is made from the name alone; values given to setProperty() are only recorded
        // and do not come back here.
        co_return "fake-" + name;
    }
    void severWakeupCallback() override { m_s->severed = true; }
    std::shared_ptr<VideoOutput> videoOutput() override { return m_s->output; }

private:
    std::shared_ptr<FakePlayerState> m_s;
};

/// Creates fake engines and keeps the state of each, in creation order (a controller creates its
/// VOD engine first, then its live engine; replaced renderers follow).
class FakeVideoPlayerFacility : public VideoPlayerFacility
{
public:
    std::unique_ptr<NativePlayer> createPlayer() override
    {
        auto state = std::make_shared<FakePlayerState>();
        // Taken before the state is added, so the first engine gets 0.
        state->index = int(players.size());
        // Runs before the engine exists, so the knobs already apply to its first open. The index
        // is set by now and lets a test prepare one engine only, such as 1 for the live one; the
        // state is not in `players` yet.
        if (prepare)
            prepare(*state);
        players.push_back(state);
        return std::make_unique<FakeNativePlayer>(state);
    }
    // Throws when no such engine was created. The reference stays valid as more engines are added,
    // because the list holds pointers.
    FakePlayerState &player(std::size_t index) { return *players.at(index); }

    std::vector<std::shared_ptr<FakePlayerState>> players;
    /// Called on every new engine before it is handed out.
    std::function<void(FakePlayerState &)> prepare;
};

} // namespace zavro::test
