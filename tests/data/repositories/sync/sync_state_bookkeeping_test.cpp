/*
 * Checks the SyncState that the engine publishes as its transports, accounts and queue change.
 * Fake cloud and recorder clients report holds, connection states and activity; the engine reduces
 * them to one state, which the fixture copies on each publication for the tests to read. The
 * remaining tests cover what a local wipe clears, how the node id is loaded and when a pull hint
 * leads to a hello.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "core/async/timer_source.h"
#include "data/repositories/sync/clock_hold_tracker.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"
#include "tests/fakes/fake_dizuvorare_sync_client.h"
#include "tests/fakes/fake_recorder_sync_client.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class SyncStateBookkeeping : public SyncEngineFixture
{
protected:
    SyncStateBookkeeping()
    {
        // m_published grows with each publication, so a test compares it with a count taken just
        // before the step it checks.
        m_subscription = m_engine->syncState().listen([this](const SyncState &s) {
            m_state = s;
            ++m_published;
        });
    }

    // The id and the organisation match the trusted box_1 and the org_a session that the relay and
    // hint tests set up.
    static RecorderHealth box()
    {
        RecorderHealth health;
        health.recorderBaseUrl = "http://127.0.0.1:9";
        health.recorderId = "box_1";
        health.mode = RecorderMode::Pro;
        health.authorizedOrgIds = {"org_a"};
        return health;
    }
    // Uses the tracker's own key, so one change held by two transports gets the same key in both.
    static std::string key(std::int64_t millis, const std::string &document)
    {
        return ClockHoldTracker::keyFor(stamp(millis).toString(), document);
    }

    SyncState m_state;
    int m_published = 0;
    Subscription m_subscription;
};

} // namespace

TEST_F(SyncStateBookkeeping, HeldChangesOfAllPeersCountOnceEachWithTheLatestStamp)
{
    auto cloudA = std::make_shared<FakeDizuvorareSyncClient>("org_a");
    auto cloudB = std::make_shared<FakeDizuvorareSyncClient>("org_b");
    auto recorder = std::make_shared<FakeRecorderSyncClient>();
    m_engine->attachCloudClient(cloudA);
    m_engine->attachCloudClient(cloudB);
    m_engine->attachRecorderClient(recorder, box());
    cloudA->hold({{key(10, "a"), stamp(10)}, {key(11, "b"), stamp(11)}});
    // Six holds but five keys: the change 12/c sits with org_b and with the recorder. Stamp 90 is
    // neither first nor last in its list, so the latest must be found by comparison.
    cloudB->hold({{key(12, "c"), stamp(12)}, {key(90, "d"), stamp(90)}, {key(13, "e"), stamp(13)}});
    recorder->hold({{key(12, "c"), stamp(12)}});
    ASSERT_TRUE(m_state.clockHoldSummary);
    EXPECT_EQ(m_state.clockHoldSummary->count, 5);
    EXPECT_EQ(m_state.clockHoldSummary->latest, stamp(90));

    // A torn-down transport takes its holds with it.
    m_engine->detachCloudClient("org_b");
    ASSERT_TRUE(m_state.clockHoldSummary);
    // Leaves a, b and c: c survives the removal of org_b because the recorder still holds it.
    EXPECT_EQ(m_state.clockHoldSummary->count, 3);
    EXPECT_TRUE(cloudB->disposed);
}

TEST_F(SyncStateBookkeeping, AFirstExchangeCountsAsDoneOnlyWhenItEndsConnected)
{
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connecting);
    m_engine->attachRecorderClient(recorder, box());
    recorder->setActive(true);
    EXPECT_TRUE(m_state.initialSyncRunning);
    EXPECT_TRUE(m_state.roundInFlight);
    // The state changes before the activity ends, because the exchange is judged by the connection
    // state it ends in.
    recorder->setState(SyncConnectionState::Disconnected);
    recorder->setActive(false);
    EXPECT_FALSE(m_state.initialSyncRunning);

    // It ended disconnected: the next exchange is a first one again.
    recorder->setActive(true);
    EXPECT_TRUE(m_state.initialSyncRunning);
    recorder->setState(SyncConnectionState::Connected);
    recorder->setActive(false);
    EXPECT_FALSE(m_state.initialSyncRunning);
    recorder->setActive(true);
    EXPECT_FALSE(m_state.initialSyncRunning);
    EXPECT_TRUE(m_state.roundInFlight);
}

TEST_F(SyncStateBookkeeping, TheBoxRelaysOnlyWhileConnectedUnderTheProScope)
{
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
    // Trust and connection are in place before the first expectation, so the missing session alone
    // keeps the box from relaying.
    m_trust->trusted = {"box_1"};
    m_engine->attachRecorderClient(recorder, box());
    EXPECT_FALSE(m_state.recorderRelaying) << "signed out";
    signIn(session("org_a", {}));
    EXPECT_TRUE(m_state.recorderRelaying) << "the account watch rebuilds the state";
    recorder->setState(SyncConnectionState::Error);
    EXPECT_FALSE(m_state.recorderRelaying);
    recorder->reject(RecorderSyncRejection{403, "revoked"});
    EXPECT_EQ(m_state.recorderRejection, (RecorderSyncRejection{403, "revoked"}));

    // Detaching resets what the box had contributed to the state and disposes of its client.
    m_engine->detachRecorderClient();
    EXPECT_EQ(m_state.recorderState, SyncConnectionState::Disconnected);
    EXPECT_FALSE(m_state.recorderRejection);
    EXPECT_TRUE(recorder->disposed);
}

TEST_F(SyncStateBookkeeping, StallsAndProgressReduceToTheWorstStallAndTheFirstProgress)
{
    using namespace std::chrono;
    const auto at = [](int minute) {
        return system_clock::time_point{hours{10} + minutes{minute}};
    };
    m_engine->reportBaselineStall("org_a",
                                  SyncBaselineStall{2, SyncBaselineFailure::ServerRejected, at(5)});
    // The reduction picks org_b, with attempt 4 and the earlier time, although org_a reported
    // first.
    m_engine->reportBaselineStall(
        "org_b", SyncBaselineStall{4, SyncBaselineFailure::ChecksumMismatch, at(1)});
    EXPECT_EQ(m_state.baselineStall,
              (SyncBaselineStall{4, SyncBaselineFailure::ChecksumMismatch, at(1)}));
    // Clearing one organisation's stall brings the other's back, so a stall must be kept for each
    // organisation and not just the worst one.
    m_engine->reportBaselineStall("org_b", std::nullopt);
    EXPECT_EQ(m_state.baselineStall->attempt, 2);

    // org_b reports first but sorts after org_a, so the result cannot come from the order of the
    // ids.
    m_engine->reportBootstrapProgress(
        "org_b", SyncBootstrapProgress{"org_b", SyncBootstrapPhase::Installing, 3});
    m_engine->reportBootstrapProgress(
        "org_a", SyncBootstrapProgress{"org_a", SyncBootstrapPhase::Downloading, 1});
    EXPECT_EQ(m_state.bootstrapProgress->organizationId, "org_b");
}

TEST_F(SyncStateBookkeeping, EveryQueuedWritePublishesAndTheWipeEmptiesTheQueue)
{
    const int before = m_published;
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 10)).ok());
    EXPECT_EQ(m_published, before + 1);
    EXPECT_EQ(m_state.pendingCount, 1);
    EXPECT_EQ(runTask(m_engine->countUnconfirmedLocalChanges()).value(), 1);

    ASSERT_TRUE(runTask(m_engine->wipeLocalState()).ok());
    EXPECT_EQ(m_state.pendingCount, 0);
    EXPECT_EQ(runTask(m_engine->countUnconfirmedLocalChanges()).value(), 0);
    EXPECT_FALSE(runTask(m_repo.getDocument("s1")).value());
}

TEST_F(SyncStateBookkeeping, TheWipeForgetsTheDocumentsThePreviousUserAskedFor)
{
    m_missing.reportMissingDocument("scene_of_the_previous_user");
    // Guards the test: without an entry here the empty snapshot below would prove nothing.
    ASSERT_EQ(m_missing.snapshot().size(), 1u);

    ASSERT_TRUE(runTask(m_engine->wipeLocalState()).ok());
    // The cloud clients' hellos name what the registry holds: the next user asks for nothing.
    EXPECT_TRUE(m_missing.snapshot().empty());
}

TEST_F(SyncStateBookkeeping, InitializeLoadsTheNodeIdOnceAndKeepsTheDefaultForAnEmptyOne)
{
    EXPECT_EQ(m_engine->nodeId(), "node_me");
    int asked = 0;
    SyncManagerImpl unnamed(m_repo, SyncManagerDeps{}, {}, m_gate, m_missing, [&asked] {
        ++asked;
        return std::string{};
    });
    EXPECT_EQ(unnamed.nodeId(), "device_unknown");
    // The first call gets an empty id and keeps the default; the second must not ask again, even
    // though the first answer named nothing.
    runTask(unnamed.initialize());
    runTask(unnamed.initialize());
    EXPECT_EQ(unnamed.nodeId(), "device_unknown");
    EXPECT_EQ(asked, 1);
}

TEST_F(SyncStateBookkeeping, APullHintSaysHelloOnlyToAConnectedBoxUnderTheProScope)
{
    auto timers = std::make_shared<ManualTimerSource>();
    auto hints = std::make_shared<RecorderPullHintNotifier>(timers);
    // A separate engine is built here because it needs the pull hint notifier; it shares the
    // fixture's sign-in and trust.
    SyncManagerDeps deps;
    deps.authStates = [auth = m_auth] {
        return std::static_pointer_cast<AuthStateRepository>(auth);
    };
    deps.recorderTrust = [trust = m_trust] {
        return std::static_pointer_cast<RecorderTrust>(trust);
    };
    deps.pullHints = [hints] { return hints; };
    SyncManagerImpl engine(m_repo, std::move(deps), {}, m_gate, m_missing,
                           [] { return "node_me"; });
    runTask(engine.initialize());
    m_trust->trusted = {"box_1"};
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connecting);
    engine.attachRecorderClient(recorder, box());
    signIn(session("org_a", {}));
    // The manual clock moves on by a second after the pulse, so a delayed hint can fire without
    // real waiting.
    const auto hint = [&] {
        hints->pulse();
        timers->advance(std::chrono::seconds{1});
    };

    // Three hints must have no effect: signed in but connecting, signed in but disconnected, and
    // connected but signed out.
    hint();
    recorder->setState(SyncConnectionState::Disconnected);
    hint();
    signOut();
    recorder->setState(SyncConnectionState::Connected);
    hint();
    EXPECT_EQ(recorder->hellos, 0) << "connecting, disconnected, community scope";

    signIn(session("org_a", {}));
    hint();
    EXPECT_TRUE(runUntil([&] { return recorder->hellos == 1; }));
}
