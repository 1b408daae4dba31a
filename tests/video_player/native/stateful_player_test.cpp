/*
 * Tests the player that wraps one engine at a time and turns its events into load results, a
 * status and failure reports. Most tests hold the engine's answer back, act while the load is
 * pending and then let it go. A failure during a load belongs to the caller of that load, while
 * one after it goes to the failure callback. The fixture collects those callbacks, and the virtual
 * clock steps through the time limits exactly.
 */
#include "video_player/native/stateful_player.h"

#include "tests/support/run_task.h"
#include "tests/video_player/fake_video_player_facility.h"
#include "tests/video_player/player_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

const std::string url = "http://127.0.0.1:9000/v1/vod.m3u8";

struct PlayerFixture
{
    FakeVideoPlayerFacility facility;
    VirtualClock time;
    std::vector<std::pair<std::string, std::string>> failures;
    // Created after the facility, the clock and the failure list, which it uses, and disposed in
    // the destructor body while those still exist.
    std::shared_ptr<StatefulPlayer> player = StatefulPlayer::create(
        facility, time.clock(), {{"cache-on-disk", "no"}}, "c.vod",
        [this](const std::string &id, const Failure &f) {
            failures.emplace_back(id, f.kindName());
        },
        [] {});
    // The newest engine, not a fixed one: after releaseRenderer() this is the replacement, and the
    // old one is reached through its index in the facility.
    FakePlayerState &engine() { return *facility.players.back(); }
    ~PlayerFixture() { runTask(player->dispose()); }
};

// Unpacks the failure carried by a FailureException. Anything else that was thrown becomes an
// Unknown failure, so a check of the kind fails visibly and the exception does not escape.
std::optional<Failure> thrownFailureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FailureException &e) {
        return e.failure();
    } catch (...) {
        return Failure::unknown("not a failure");
    }
}

// Runs the task to its end and gives nullopt if it succeeded.
template <typename T> std::optional<Failure> failureOf(QCoro::Task<T> task)
{
    const auto outcome = runForOutcome(std::move(task));
    if (!outcome.error)
        return std::nullopt;
    return thrownFailureOf(outcome.error);
}

} // namespace

TEST(StatefulPlayer, ANewerLoadReplacesAPendingOneAndItsLateErrorIsOnlyLogged)
{
    LogCapture logs;
    PlayerFixture f;
    f.engine().autoOpen = false;
    auto first = f.player->load(false, {"a", url, {}});
    auto second = f.player->load(false, {"b", url + "?b", {}});
    // The first load ends as soon as it is replaced; the engine has answered neither open yet.
    const auto replaced = failureOf(std::move(first));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->kind(), FailureKind::Cancelled);
    EXPECT_EQ(replaced->message(), "Native player load replaced.");

    // Held opens are answered oldest first, so this error belongs to 'a', generation 1, while
    // generation 2 is current. It must not touch the load of 'b', which stays in kLoading until
    // the next answer.
    f.engine().answerOpen(Failure::network("late"));
    EXPECT_TRUE(
        logs.contains("Ignoring stale open failure for video 'a' (generation=1, current=2)."));
    EXPECT_EQ(f.player->status(), PlayerStatus::kLoading);
    f.engine().answerOpen();
    f.engine().setDuration(4s);
    runTask(std::move(second));
    EXPECT_EQ(f.player->status(), PlayerStatus::kSuccess);
}

TEST(StatefulPlayer, OpenFailuresInTheEngineLogFailTheLoadOrReachOnFailureAfterIt)
{
    LogCapture logs;
    PlayerFixture f;
    f.engine().autoOpen = false;
    auto loading = f.player->load(false, {"a", url + "?token=s3cr3t", {}});
    // A recoverable error does not decide the load. The next line names the current URL and does,
    // without any answer to the open itself.
    f.engine().log("error", "tcp: Cannot reuse HTTP connection for different host");
    f.engine().log("error", "Failed to open '" + url + "?token=s3cr3t'");
    const auto failure = failureOf(std::move(loading));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), FailureKind::PlaybackOpen);
    EXPECT_EQ(failure->message(), "Native player failed to open the selected video.");
    // The URL with its token is in the engine's line, so the failure text and the log must both
    // show the marker in its place.
    EXPECT_EQ(failure->toString().find("s3cr3t"), std::string::npos);
    EXPECT_NE(failure->toString().find("<redacted-playback-url>"), std::string::npos);
    EXPECT_EQ(logs.all().find("s3cr3t"), std::string::npos);
    EXPECT_TRUE(f.failures.empty());

    // The open of 'a' is still held back. It is answered now so that it cannot be taken for the
    // answer to the load of 'b'.
    f.engine().answerOpen(Failure::cancelled("stale"));
    f.engine().autoOpen = true;
    runTask(f.player->load(false, {"b", url, {}}));
    // The same kind of line after a finished load has no waiting caller, so it reaches the
    // callback with the current id and sets the status to kFailure.
    f.engine().log("error", "Failed to open " + url + ".");
    EXPECT_EQ(f.failures,
              (std::vector<std::pair<std::string, std::string>>{{"b", "PlaybackOpenFailure"}}));
    EXPECT_EQ(f.player->status(), PlayerStatus::kFailure);
}

TEST(StatefulPlayer, TheReplacedSourcesEventsDoNotEndALoadAndAFailedOpenStopsTheEngine)
{
    struct Case
    {
        const char *name;
        std::optional<Failure> openAnswer;
        PlayerStatus status;
        int stops;
    };
    const Case cases[] = {
        {"the new source opens", std::nullopt, PlayerStatus::kSuccess, 0},
        {"the new source does not open", Failure::playbackOpen("gone"), PlayerStatus::kFailure, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlayerFixture f;
        runTask(f.player->load(true, {"camera", "rtsp://127.0.0.1:8554/cam1", {}}));
        ASSERT_EQ(f.player->status(), PlayerStatus::kSuccess);
        f.engine().autoOpen = false;
        // Stops are counted from here, so those made before the second load do not matter.
        const int stopsBefore = f.engine().stops;
        auto loading = f.player->load(true, {"next", "rtsp://127.0.0.1:8554/cam2", {}});
        // The camera plays on for a moment and reports its duration while the engine opens.
        f.engine().playing.add(false);
        f.engine().playing.add(true);
        f.engine().setDuration(12s);
        // Lets queued event handlers run before the status is read; otherwise kLoading could
        // merely mean that nothing had been delivered yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.player->status(), PlayerStatus::kLoading);

        // An empty answer means that the open succeeded.
        f.engine().answerOpen(c.openAnswer);
        const auto failure = failureOf(std::move(loading));
        EXPECT_EQ(failure.has_value(), c.openAnswer.has_value());
        if (failure) {
            EXPECT_EQ(failure->kind(), FailureKind::PlaybackOpen);
        }
        EXPECT_EQ(f.player->status(), c.status);
        EXPECT_EQ(f.engine().stops - stopsBefore, c.stops)
            << "only a failed open stops the engine, dropping the camera's last picture";
        EXPECT_TRUE(f.failures.empty()) << "the load itself reports its failure";
    }
}

TEST(StatefulPlayer, RefusesUrlsTheEngineMustNotOpenAndDropsCredentialHeaders)
{
    PlayerFixture f;
    // The refusal comes from the player itself, before the engine is asked to open anything.
    const auto refused = failureOf(f.player->load(false, {"a", "file:///etc/passwd", {}}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), FailureKind::PlaybackOpen);
    EXPECT_TRUE(f.engine().opens.empty());

    runTask(
        f.player->load(false, {"a", url, {{"Authorization", "Bearer x"}, {"x-remote-urls", "r"}}}));
    ASSERT_EQ(f.engine().opens.size(), 1u);
    EXPECT_EQ(f.engine().opens[0].httpHeaders,
              (std::map<std::string, std::string>{{"x-remote-urls", "r"}}));
}

TEST(StatefulPlayer, SeeksWaitForTheDurationWithinTheirLimits)
{
    PlayerFixture f;
    runTask(f.player->load(false, {"a", url, {}}));
    f.engine().setDuration(20s);

    // The target lies beyond the 20 s duration, so the seek waits up to 5 s for the duration to
    // grow. At 4999 ms nothing has been sent; at 5000 ms it gives up waiting and seeks to the end,
    // 20 s.
    auto seek = f.player->seek(30s);
    f.time.advance(4999ms);
    EXPECT_TRUE(f.engine().seeks.empty());
    f.time.advance(1ms);
    runTask(std::move(seek));
    EXPECT_EQ(f.engine().seeks, (std::vector{20'000ms}));

    // Growth to 26 s covers the target, so the seek goes to exactly 25 s without the clock moving.
    auto grows = f.player->seekAfterDurationGrowth(25s);
    f.engine().setDuration(26s);
    EXPECT_TRUE(runTask(std::move(grows)));
    EXPECT_EQ(f.engine().seeks.back(), 25s);

    // 40 s stays out of reach, and after 3 s this variant answers false instead of seeking to the
    // end.
    auto never = f.player->seekAfterDurationGrowth(40s);
    f.time.advance(3s);
    EXPECT_FALSE(runTask(std::move(never)));
    // 5 s already lies within the duration, so no waiting is needed and the clock is not advanced.
    EXPECT_TRUE(runTask(f.player->seekAfterDurationGrowth(5s)));
}

TEST(StatefulPlayer, SignedRatesPickTheDirectionAndANewRendererKeepsTheSettings)
{
    LogCapture logs;
    PlayerFixture f;
    runTask(f.player->setVolume(40));
    // The player keeps the sign, while the engine gets the magnitude 2 as its rate and the
    // direction as a separate property.
    runTask(f.player->setRate(-2));
    EXPECT_EQ(f.player->rate(), -2);
    EXPECT_EQ(f.engine().rates.back(), 2);
    EXPECT_EQ(f.engine().properties.back(),
              (std::pair<std::string, std::string>{"play-dir", "backward"}));
    const int configLines = logs.count("MPV mpv-version = fake-mpv-version");
    EXPECT_EQ(configLines, 1);

    // The replacement exists as soon as the call returns, before the task is run. It must have
    // received volume, rate and direction by then, since a new engine knows nothing of earlier
    // settings.
    auto release = f.player->releaseRenderer();
    auto &fresh = f.engine();
    EXPECT_EQ(fresh.index, 1);
    EXPECT_EQ(fresh.volumes, (std::vector<double>{40}));
    EXPECT_EQ(fresh.rates, (std::vector<double>{2}));
    EXPECT_NE(std::find(fresh.properties.begin(), fresh.properties.end(),
                        std::pair<std::string, std::string>{"play-dir", "backward"}),
              fresh.properties.end());
    runTask(std::move(release));
    EXPECT_TRUE(f.facility.player(0).disposed);
    // The engine's configuration is logged for the first renderer only, so the count does not grow
    // with the replacement.
    EXPECT_EQ(logs.count("MPV mpv-version"), configLines);

    runTask(f.player->setRate(0));
    EXPECT_EQ(f.player->rate(), -0.0);
    runTask(f.player->setRate(1));
    EXPECT_EQ(f.engine().properties.back(),
              (std::pair<std::string, std::string>{"play-dir", "forward"}));
}

TEST(StatefulPlayer, APlayWhileSuspendedStartsAtResumeUnlessPausedBefore)
{
    LogCapture logs;
    PlayerFixture f;
    runTask(f.player->setPlaybackSuspended(true));
    // The call completes without starting the engine; the wish is kept until the suspension ends.
    runTask(f.player->play());
    EXPECT_TRUE(logs.contains("Playing once the app is visible again."));
    EXPECT_FALSE(f.engine().playing.value());
    runTask(f.player->setPlaybackSuspended(false));
    EXPECT_TRUE(f.engine().playing.value());

    runTask(f.player->setPlaybackSuspended(true));
    EXPECT_FALSE(f.engine().playing.value());
    // The player was playing when it was suspended, so resuming would start it again. The pause
    // cancels that.
    runTask(f.player->pause());
    runTask(f.player->setPlaybackSuspended(false));
    EXPECT_FALSE(f.engine().playing.value());
}

TEST(StatefulPlayer, DisposeGoesOnWhenTheEngineNeverStops)
{
    LogCapture logs;
    FakeVideoPlayerFacility facility;
    // Has to be set before create(), which makes the engine whose stop will hang.
    facility.prepare = [](FakePlayerState &s) { s.hangStop = true; };
    VirtualClock time;
    auto player = StatefulPlayer::create(facility, time.clock(), {}, "c.live", {}, {});
    auto disposing = player->dispose();
    EXPECT_FALSE(facility.player(0).disposed);
    // The disposal waits 3 s at most for the engine to stop, then disposes it all the same.
    time.advance(3s);
    runTask(std::move(disposing));
    EXPECT_TRUE(facility.player(0).disposed);
    EXPECT_TRUE(logs.contains("Player did not stop within 0:00:03.000000; disposing anyway."));
    // Releases the stop that is still held, now that the disposal no longer depends on it.
    facility.player(0).stopGate.complete();
}

TEST(StatefulPlayer, DisposeAllPlayersRunsEveryDisposerAndFailsWithTheFirstError)
{
    std::vector<int> ran;
    const auto failing = [&](int n) {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine.
        // Without it the body would run as a plain function and throw at the call, not through the
        // returned task.
        return [&ran, n]() -> QCoro::Task<> {
            ran.push_back(n);
            throw std::runtime_error("disposer " + std::to_string(n));
            co_return;
        };
    };
    const auto outcome =
        runForOutcome(disposeAllPlayers({failing(1), failing(2)}, ZavroLogger("t")));
    // The second disposer ran although the first one had thrown, and the error handed on is still
    // the first.
    EXPECT_EQ(ran, (std::vector{1, 2}));
    ASSERT_TRUE(outcome.error);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "disposer 1");
    }
}
