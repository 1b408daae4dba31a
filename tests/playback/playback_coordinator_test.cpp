/*
 * Runs PlaybackCoordinator against a fake gateway and a fake engine that write into one shared
 * log. A test decides how commands overlap: a gate holds gateway.open back, and a manual timer
 * source moves the probing forward. A QCoro task starts running when it is called, so a test can
 * start a command, leave it waiting at the gate, issue another, and only then finish both with
 * runTask. Results are read from the snapshot, the log and the list of reported failures.
 */
#include "playback/playback_coordinator.h"

#include "tests/fakes/fake_media_server_playback_gateway.h"
#include "tests/support/run_task.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

using Gate = std::shared_ptr<SharedOutcome<bool>>;

/// Both ports write into one log, so a test sees the order across them.
struct PortLog
{
    // One entry per call, the port and method first and then the argument that matters, as in
    // "gateway.close h1". The tests compare these strings literally, so a change of format has to
    // be made in both places.
    std::vector<std::string> calls;
    bool contains(const std::string &call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Gives the first match, or calls.size() when there is none. A missing entry thus counts as
    // later than everything logged, so check with contains() that the entry expected to be later
    // is really there.
    std::ptrdiff_t indexOf(const std::string &call) const
    {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    }
};

/// The coordinator's side of the gateway, logged; the registration side is the shared fake's.
class FakeGateway final : public FakeMediaServerPlaybackGateway
{
public:
    explicit FakeGateway(std::shared_ptr<PortLog> log) : m_log(std::move(log)) {}

    QCoro::Task<Result<LocalPlaybackEndpoint>> open(std::int64_t generation, std::string handleId,
                                                    PlaybackManifestPurpose purpose,
                                                    VideoTrack track, microseconds,
                                                    ArchiveIslandSelection) override
    {
        const auto log = m_log;
        // Logged before the gate, so a test sees the call while it is still waiting.
        log->calls.push_back("gateway.open " + handleId);
        // The call keeps its own copy of the gate. A test can therefore empty openGate at once:
        // this call goes on waiting while the next open passes straight through.
        const auto gate = openGate;
        if (gate)
            co_await SharedOutcome<bool>::wait(gate);
        // Read after the wait, so a failure set while the gate is closed still applies to this
        // call.
        if (openFailure)
            co_return *openFailure;
        LocalPlaybackEndpoint endpoint;
        endpoint.handleId = handleId;
        endpoint.trackId = track.trackId;
        endpoint.purpose = purpose;
        // Handle, track and generation all go into the address, so the engine's log entry shows
        // which command an open belongs to.
        endpoint.uri = "http://127.0.0.1:1/playback/v1/" + handleId + "/" + track.trackId +
                       "?g=" + std::to_string(generation);
        co_return endpoint;
    }
    QCoro::Task<Result<PlaybackPreflightResult>> preflight(std::int64_t,
                                                           LocalPlaybackEndpoint endpoint) override
    {
        m_log->calls.push_back("gateway.preflight " + endpoint.handleId);
        // Counted before the failure check, so a refused preflight counts as well.
        ++preflights;
        if (preflightFailure)
            co_return *preflightFailure;
        // With no answers queued the probe is ready at once, which is what most tests here need to
        // get to the engine.
        PlaybackPreflightResult result{PlaybackProbeOutcome::Ready, std::nullopt, std::nullopt};
        if (!preflightAnswers.empty()) {
            result = preflightAnswers.front();
            // Taking out the last answer would empty the queue, and the next probe would report
            // Ready instead of repeating it.
            if (preflightAnswers.size() > 1)
                preflightAnswers.pop_front();
        }
        co_return result;
    }
    QCoro::Task<Result<void>> updateTrack(std::string handleId, VideoTrack) override
    {
        m_log->calls.push_back("gateway.update " + handleId);
        co_return Result<void>{};
    }
    QCoro::Task<> close(std::string handleId) override
    {
        // Does not wait for the gate, so a handle can be closed while an open for it is still held
        // back.
        m_log->calls.push_back("gateway.close " + handleId);
        co_return;
    }

    Gate openGate;
    /// Answered instead of an endpoint or a preflight result while set.
    std::optional<Failure> openFailure;
    std::optional<Failure> preflightFailure;
    /// Used up in order; the last one repeats.
    std::deque<PlaybackPreflightResult> preflightAnswers;
    int preflights = 0;

private:
    std::shared_ptr<PortLog> m_log;
};

class FakeEngine final : public PlaybackEnginePort
{
public:
    explicit FakeEngine(std::shared_ptr<PortLog> log) : m_log(std::move(log)) {}

    QCoro::Task<> open(std::int64_t, PlaybackIntent, std::string uri,
                       std::optional<PlaylistViewOrigin>) override
    {
        // Keeps what follows "/v1/": a uri ending in "/playback/v1/h1/t1?g=1" is logged as
        // "engine.open h1/t1?g=1". The uri has to contain that part, as those built by
        // FakeGateway::open do.
        m_log->calls.push_back("engine.open " + uri.substr(uri.find("/v1/") + 4));
        // The attempt is already in the log when this throws. The task carries the exception to
        // whoever awaits it.
        if (failOpen)
            throw std::runtime_error("renderer refused the playlist");
        co_return;
    }
    QCoro::Task<> seek(microseconds position, std::int64_t) override
    {
        // Logged in microseconds: ten seconds into the track reads "engine.seek 10000000".
        m_log->calls.push_back("engine.seek " + std::to_string(position.count()));
        co_return;
    }
    QCoro::Task<> play(std::int64_t) override
    {
        m_log->calls.push_back("engine.play");
        co_return;
    }
    QCoro::Task<> pause(std::int64_t) override
    {
        m_log->calls.push_back("engine.pause");
        co_return;
    }
    // Leaves no trace in the log, so comparisons of order and length do not see it.
    void supersede(std::int64_t) override {}
    QCoro::Task<> close(std::int64_t generation) override
    {
        m_log->calls.push_back("engine.close " + std::to_string(generation));
        co_return;
    }
    // Engine time and source time are the same here, so a logged seek is simply the session time
    // minus the track's start.
    microseconds sourcePositionForEnginePosition(microseconds position) const override
    {
        return position;
    }

    // Stays in force until a test resets it, so a recovery attempted in between would fail as
    // well.
    bool failOpen = false;

private:
    std::shared_ptr<PortLog> m_log;
};

// The track covers session seconds 1000 to 1600. Positions expected in the log are offsets from
// 1000.
VideoTrack trackOf(const std::string &id, TrackLifecycle lifecycle = TrackLifecycle::Finalized)
{
    VideoTrack track;
    track.trackId = id;
    track.lifecycle = lifecycle;
    track.startTime = SessionInstant{seconds{1000}};
    track.duration = seconds{600};
    return track;
}

// The default of 1010 lies ten seconds into the track made by trackOf, which gives the seek to
// 10000000 after an open.
PlaybackTarget targetOf(const std::string &trackId, PlaybackIntent intent, int atSecond = 1010)
{
    PlaybackTarget target;
    target.trackId = trackId;
    target.intent = intent;
    target.sessionTime = SessionInstant{seconds{atSecond}};
    return target;
}

// Member order matters. The log comes before the fakes that share it, and the fakes, the timers
// and the failure list come before the coordinator, which uses them and is therefore destroyed
// first.
struct PlaybackCoordinatorTest : ::testing::Test
{
    std::shared_ptr<PortLog> log = std::make_shared<PortLog>();
    FakeGateway gateway{log};
    FakeEngine engine{log};
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::vector<std::pair<std::string, std::string>> failures;
    PlaybackCoordinator coordinator{gateway, engine,
                                    [this](const std::string &reason, const Failure &failure) {
                                        failures.emplace_back(reason,
                                                              failure.message().value_or(""));
                                    },
                                    targetOf("t1", PlaybackIntent::Review), timers};

    // Runs while the fakes still exist. A test that has already disposed of the coordinator may
    // end here too, because a second dispose does nothing.
    void TearDown() override { runTask(coordinator.dispose()); }

    void open(const std::string &handle, const std::string &trackId, PlaybackIntent intent,
              TrackLifecycle lifecycle = TrackLifecycle::Finalized)
    {
        // ok() says that the command ran to its end, not that the engine is ready. A refusal by
        // the gateway or the engine shows up in failures and in the snapshot, so the failure tests
        // use this helper as well.
        const auto opened = runTask(
            coordinator.openTrack(targetOf(trackId, intent), handle, trackOf(trackId, lifecycle),
                                  ArchiveIslandSelection::ContainingTarget));
        ASSERT_TRUE(opened.ok());
    }
};

} // namespace

TEST_F(PlaybackCoordinatorTest, ASecondOpenReplacesTheFirstAndClosesItsHandleOnlyWhenReady)
{
    gateway.openGate = std::make_shared<SharedOutcome<bool>>();
    auto first = coordinator.openTrack(targetOf("t1", PlaybackIntent::Review), "h1", trackOf("t1"),
                                       ArchiveIslandSelection::ContainingTarget);
    // The first open already holds its copy of the gate. Emptying the member lets the second one
    // through, and the test keeps the gate to release the first later.
    const auto gate = std::exchange(gateway.openGate, {});
    auto second = coordinator.openTrack(targetOf("t2", PlaybackIntent::Review), "h2", trackOf("t2"),
                                        ArchiveIslandSelection::ContainingTarget);
    // The generation rises when a command is issued, before either open has finished.
    EXPECT_EQ(coordinator.snapshot().commandGeneration, 2);
    EXPECT_EQ(gateway.superseded, 2);
    gate->complete(true);
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());

    // Once released, the first open finds that generation 2 has overtaken it and never reaches the
    // engine.
    EXPECT_FALSE(log->contains("engine.open h1/t1?g=1"));
    ASSERT_TRUE(log->contains("engine.open h2/t2?g=2"));
    ASSERT_TRUE(log->contains("gateway.close h1"));
    // The old handle is given up only after the new track has been opened and moved to its
    // position, 1010 - 1000 = 10 seconds.
    EXPECT_GT(log->indexOf("gateway.close h1"), log->indexOf("engine.seek 10000000"));
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Ready);
    EXPECT_EQ(coordinator.snapshot().target.trackId, "t2");
    EXPECT_FALSE(log->contains("gateway.close h2"));
}

TEST_F(PlaybackCoordinatorTest, APolicyBlockStopsAnArchiveOpenButALiveOpenKeepsProbing)
{
    // A single answer repeats, so each probe is told the same until the test replaces it.
    gateway.preflightAnswers = {PlaybackPreflightResult{
        PlaybackProbeOutcome::WaitingForSegment, std::nullopt, PlaybackWaitReason::PolicyBlocked}};
    open("h1", "t1", PlaybackIntent::Review);
    // For an archive target one blocked probe ends the attempt: the open returns, playback is
    // paused and the engine is left alone.
    EXPECT_EQ(gateway.preflights, 1);
    const auto &blocked = coordinator.snapshot();
    EXPECT_EQ(blocked.engine, PlaybackEngineState::Idle);
    EXPECT_EQ(blocked.probe, PlaybackProbeState::Waiting);
    EXPECT_EQ(blocked.desiredAction, PlaybackDesiredAction::Paused);
    EXPECT_EQ(blocked.interruption, PlaybackInterruption::WaitingForSegment);
    EXPECT_FALSE(log->contains("engine.open h1/t1?g=1"));

    auto live = coordinator.openTrack(targetOf("t1", PlaybackIntent::LiveEdge), "h1",
                                      trackOf("t1", TrackLifecycle::Growing),
                                      ArchiveIslandSelection::ContainingTarget);
    // The first probe of the live open comes without any timer; only the repeats depend on one.
    ASSERT_TRUE(runUntil([&] { return gateway.preflights == 2; }));
    // Each 250 ms brings exactly one more probe, the third to the fifth in all. Waiting for it
    // inside the loop keeps the clock from running ahead of the coroutine.
    for (int round = 3; round <= 5; ++round) {
        timers->advance(250ms);
        ASSERT_TRUE(runUntil([&] { return gateway.preflights == round; }));
    }
    EXPECT_EQ(coordinator.snapshot().desiredAction, PlaybackDesiredAction::Paused);
    // Replaced before the clock moves, so the next probe finds the segment ready and the waiting
    // open can end.
    gateway.preflightAnswers = {
        PlaybackPreflightResult{PlaybackProbeOutcome::Ready, std::nullopt, std::nullopt}};
    timers->advance(250ms);
    EXPECT_TRUE(runTask(std::move(live)).ok());
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Ready);
}

TEST_F(PlaybackCoordinatorTest, HidingWhileOpeningLeavesTheEngineIdleAndResumingReopens)
{
    gateway.openGate = std::make_shared<SharedOutcome<bool>>();
    auto opening = coordinator.openTrack(targetOf("t1", PlaybackIntent::Review), "h1",
                                         trackOf("t1"), ArchiveIslandSelection::ContainingTarget);
    // The gate holds the gateway back, so hiding the app hits the open halfway.
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Opening);
    EXPECT_TRUE(coordinator.appHidden().ok());
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Idle);
    EXPECT_EQ(coordinator.snapshot().interruption, PlaybackInterruption::AppLifecycleSuspended);
    // Suspended: play only records what the user wants.
    EXPECT_TRUE(runTask(coordinator.play()).ok());
    EXPECT_EQ(coordinator.snapshot().desiredAction, PlaybackDesiredAction::Playing);
    // Takes the gate out and opens it in one statement. The reopening after the resume then finds
    // no gate.
    std::exchange(gateway.openGate, {})->complete(true);
    // The late endpoint is dropped without an error, and the engine is not touched while the app
    // is hidden.
    EXPECT_TRUE(runTask(std::move(opening)).ok());
    EXPECT_FALSE(log->contains("engine.open h1/t1?g=1"));

    EXPECT_TRUE(coordinator.appResumed().ok());
    // appResumed returns before the reopening is done, so the test waits for its last trace. That
    // trace is a play because the wish recorded while suspended is now carried out.
    ASSERT_TRUE(runUntil([&] { return log->contains("engine.play"); }));
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Ready);
    EXPECT_EQ(coordinator.snapshot().interruption, PlaybackInterruption::None);
}

TEST_F(PlaybackCoordinatorTest, AFailedOpenIsReportedAndLeavesTheEngineRecovering)
{
    engine.failOpen = true;
    // The exception ends inside the coordinator: it becomes one report and a snapshot that asks
    // for recovery, while the command itself returns ok.
    open("h1", "t1", PlaybackIntent::Review);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, "open-track-failed");
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Idle);
    EXPECT_EQ(coordinator.snapshot().interruption, PlaybackInterruption::RecoveringEngine);

    engine.failOpen = false;
    // Recovery opens the remembered track again without being given a target, and its success adds
    // no report.
    EXPECT_TRUE(runTask(coordinator.recoverEngine()).ok());
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Ready);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(PlaybackCoordinatorTest, AGatewayFailureIsReportedLikeTheRenderersAndRecoveryOpensAgain)
{
    // A failure returned as a value has to take the same way as the exception thrown by the
    // engine.
    gateway.openFailure = Failure::unsupportedOperation("Playback handle is not active");
    open("h1", "t1", PlaybackIntent::Review);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (std::pair<std::string, std::string>{"open-track-failed",
                                                                "Playback handle is not active"}));
    // Without an endpoint there is nothing to probe, so the sequence stops before the preflight.
    EXPECT_FALSE(log->contains("gateway.preflight h1"));
    EXPECT_EQ(coordinator.snapshot().interruption, PlaybackInterruption::RecoveringEngine);

    gateway.openFailure.reset();
    // This time the open succeeds and the next step fails. The reason is now
    // "engine-recovery-failed" because it names the command that was running, not the step that
    // failed.
    gateway.preflightFailure =
        Failure::unsupportedOperation("Preflight accepts active localhost handles only");
    EXPECT_TRUE(runTask(coordinator.recoverEngine()).ok());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1],
              (std::pair<std::string, std::string>{
                  "engine-recovery-failed", "Preflight accepts active localhost handles only"}));
    EXPECT_FALSE(log->contains("engine.open h1/t1?g=2"));
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Idle);

    gateway.preflightFailure.reset();
    EXPECT_TRUE(runTask(coordinator.recoverEngine()).ok());
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Ready);
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(PlaybackCoordinatorTest, SeeksInsideTheViewInPlaceAndOutsideByReopening)
{
    open("h1", "t1", PlaybackIntent::Review);
    // Counted before the seek, so the comparison below shows that no further engine open was
    // needed.
    const auto opens = std::count_if(log->calls.begin(), log->calls.end(),
                                     [](const auto &c) { return c.starts_with("engine.open"); });
    EXPECT_TRUE(runTask(coordinator.seekToSessionTime(SessionInstant{seconds{1100}},
                                                      PlaybackIntent::Review))
                    .ok());
    // 1100 - 1000 = 100 seconds into the track.
    EXPECT_TRUE(log->contains("engine.seek 100000000"));
    EXPECT_EQ(std::count_if(log->calls.begin(), log->calls.end(),
                            [](const auto &c) { return c.starts_with("engine.open"); }),
              opens);
    EXPECT_EQ(coordinator.snapshot().engine, PlaybackEngineState::Ready);

    EXPECT_TRUE(runTask(coordinator.seekToSessionTime(SessionInstant{seconds{1200}},
                                                      PlaybackIntent::LiveEdge))
                    .ok());
    // The open took generation 1, the seek in place 2, and this command 3. The handle stays the
    // same because the track does.
    EXPECT_TRUE(log->contains("engine.open h1/t1?g=3"));
}

TEST_F(PlaybackCoordinatorTest, DisposeReleasesEverythingOnceAndRefusesLaterCommands)
{
    open("h1", "t1", PlaybackIntent::Review);
    gateway.openGate = std::make_shared<SharedOutcome<bool>>();
    auto second = coordinator.openTrack(targetOf("t2", PlaybackIntent::Review), "h2", trackOf("t2"),
                                        ArchiveIslandSelection::ContainingTarget);
    // At this point h1 is playing and h2 is still waiting at the gate. Both handles are closed at
    // once, but the engine is closed only when the held open has ended.
    auto disposing = coordinator.dispose();
    EXPECT_TRUE(log->contains("gateway.close h1"));
    EXPECT_TRUE(log->contains("gateway.close h2"));
    EXPECT_FALSE(log->contains("engine.close 3"));
    std::exchange(gateway.openGate, {})->complete(true);
    runTask(std::move(disposing));
    // An open that dispose overtook ends quietly: nothing was opened, nothing is reported.
    EXPECT_TRUE(runTask(std::move(second)).ok());
    // The two opens took generations 1 and 2, dispose took 3.
    EXPECT_TRUE(log->contains("engine.close 3"));
    EXPECT_FALSE(log->contains("engine.open h2/t2?g=2"));

    const std::string disposed = "PlaybackCoordinator is disposed";
    EXPECT_EQ(runTask(coordinator.play()).failure().message(), disposed);
    EXPECT_EQ(runTask(coordinator.pause()).failure().message(), disposed);
    EXPECT_EQ(
        runTask(coordinator.openTrack(targetOf("t3", PlaybackIntent::Review), "h3", trackOf("t3"),
                                      ArchiveIslandSelection::ContainingTarget))
            .failure()
            .message(),
        disposed);
    EXPECT_EQ(runTask(coordinator.seekToSessionTime(SessionInstant{seconds{1001}},
                                                    PlaybackIntent::Review))
                  .failure()
                  .message(),
              disposed);
    const auto generation = coordinator.snapshot().commandGeneration;
    // A track update is the exception after dispose: it still goes to the gateway under the last
    // handle, h2, and does not advance the generation.
    EXPECT_TRUE(runTask(coordinator.updateTrack(trackOf("t2", TrackLifecycle::Growing))).ok());
    EXPECT_TRUE(log->contains("gateway.update h2"));
    EXPECT_EQ(coordinator.snapshot().commandGeneration, generation);
    // The id has to match the current track, here t2. The refusal has its own message and not the
    // disposed one.
    EXPECT_EQ(runTask(coordinator.updateTrack(trackOf("other"))).failure().message(),
              "Track identity cannot change in place");
    const auto calls = log->calls.size();
    runTask(coordinator.dispose());
    // The second dispose closes no handle and no engine again.
    EXPECT_EQ(log->calls.size(), calls);
}
