/*
 * Drives a sync engine with fake recorder and cloud clients and checks where locally written
 * documents end up. Changes wait in the engine's queue while no client is connected and go
 * straight to the fitting client otherwise. A test writes through the fixture, spins the event
 * loop until a fake client has recorded a push, and then compares the document ids in it. Pushes
 * arrive asynchronously, so a check that something was not pushed needs a further spin of the loop
 * first. The later tests overlap two writes to look at the write gate and at the push order.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "tests/fakes/fake_dizuvorare_sync_client.h"
#include "tests/fakes/fake_recorder_sync_client.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class LocalChangeDispatch : public SyncEngineFixture
{
protected:
    LocalChangeDispatch()
    {
        // Keeps the newest published state, so that a test can read it at any point without
        // waiting on the stream itself.
        m_subscription = m_engine->syncState().listen([this](const SyncState &s) { m_state = s; });
    }

    // Sets the address and the id alone; mode, organisations and teams keep the defaults of
    // RecorderHealth.
    static RecorderHealth box()
    {
        RecorderHealth health;
        health.recorderBaseUrl = "http://127.0.0.1:9";
        health.recorderId = "box_1";
        return health;
    }

    // Keeps order and repeats, so comparing the result also proves the push order and that two
    // changes of one document were both sent.
    static std::vector<std::string> ids(const std::vector<ChangeEntry> &changes)
    {
        std::vector<std::string> out;
        for (const auto &c : changes)
            out.push_back(c.documentId);
        return out;
    }

    /// Spins the loop a moment, so that pushes the engine started without waiting would arrive.
    static void settle()
    {
        // The deadline itself is the condition, so the loop spins for the full 50 ms instead of
        // ending at the first event.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds{50};
        runUntil([&] { return std::chrono::steady_clock::now() >= until; });
    }

    SyncState m_state;
    // Declared after m_state and therefore destroyed before it, as its listener writes to m_state.
    Subscription m_subscription;
};

} // namespace

TEST_F(LocalChangeDispatch, WithNothingConnectedChangesWaitInWriteOrderUntilTheBoxConnects)
{
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 10)).ok());
    ASSERT_TRUE(write(document("s2", "session", std::nullopt, std::nullopt, 11)).ok());
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 12)).ok());
    // The queue holds changes, not documents: s1 was written twice, so two documents give three
    // entries.
    EXPECT_EQ(m_engine->pendingCount(), 3u);
    EXPECT_EQ(m_state.pendingCount, 3);

    // Attached while still connecting; the later step to Connected is what sends the waiting
    // changes.
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connecting);
    m_engine->attachRecorderClient(recorder, box());
    EXPECT_EQ(m_state.recorderState, SyncConnectionState::Connecting);
    recorder->setState(SyncConnectionState::Connected);
    ASSERT_TRUE(runUntil([&] { return !recorder->pushes.empty(); }));

    EXPECT_EQ(m_state.pendingCount, 0);
    EXPECT_EQ(m_state.recorderState, SyncConnectionState::Connected);
    // The whole backlog travels in one push, with s1 both before and after s2, as written at 10,
    // 11 and 12.
    ASSERT_EQ(recorder->pushes.size(), 1u);
    EXPECT_EQ(ids(recorder->pushes[0]), (std::vector<std::string>{"s1", "s2", "s1"}));
}

TEST_F(LocalChangeDispatch, WithOnlyTheBoxConnectedItGetsWhatItRelaysAndNothingIsQueued)
{
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
    m_engine->attachRecorderClient(recorder, box());
    auto cloud = std::make_shared<FakeDizuvorareSyncClient>("org_a");
    m_engine->attachCloudClient(cloud);

    // Signed out the box relays sessions and entities only.
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 10)).ok());
    ASSERT_TRUE(write(document("c1", "scene", std::nullopt, "s1", 11)).ok());
    ASSERT_TRUE(runUntil([&] { return !recorder->pushes.empty(); }));
    // The wait above ends with the session's push. A scene pushed by mistake could come later, so
    // the loop gets more time before the counts are checked.
    settle();

    ASSERT_EQ(recorder->pushes.size(), 1u);
    EXPECT_EQ(ids(recorder->pushes[0]), std::vector<std::string>{"s1"});
    EXPECT_TRUE(cloud->pushes.empty());
    // c1 reached no client and is still not queued: the queue serves the time without a
    // connection, not changes that the connected box does not relay.
    EXPECT_EQ(m_engine->pendingCount(), 0u);
}

TEST_F(LocalChangeDispatch, OnlyTheCloudClientOfTheRoutedOrganisationPushesAndNothingIsQueued)
{
    signIn(session("org_p", {{"team_a", "org_a"}, {"team_b", "org_b"}}));
    auto cloudA =
        std::make_shared<FakeDizuvorareSyncClient>("org_a", SyncConnectionState::Connected);
    auto cloudB = std::make_shared<FakeDizuvorareSyncClient>("org_b");
    m_engine->attachCloudClient(cloudA);
    m_engine->attachCloudClient(cloudB);
    // One connected cloud client is enough for the combined state, even though the client attached
    // after it was not given that state.
    EXPECT_EQ(m_state.dizuvorareState, SyncConnectionState::Connected);

    ASSERT_TRUE(write(document("a1", "scene", "team_a", std::nullopt, 10)).ok());
    ASSERT_TRUE(write(document("b1", "scene", "team_b", std::nullopt, 11)).ok());
    ASSERT_TRUE(runUntil([&] { return !cloudA->pushes.empty(); }));
    settle();

    ASSERT_EQ(cloudA->pushes.size(), 1u);
    EXPECT_EQ(ids(cloudA->pushes[0]), std::vector<std::string>{"a1"});
    // b1 routes to org_b. The connected client of org_a must not take it over, and it does not
    // wait in the queue either.
    EXPECT_TRUE(cloudB->pushes.empty());
    EXPECT_EQ(m_engine->pendingCount(), 0u);
}

TEST_F(LocalChangeDispatch, AnEmptyDispatchQueuesAndPushesNothing)
{
    // A copy of the whole state, so the comparison below also notices changes to fields other than
    // the count.
    const auto before = m_state;
    ASSERT_TRUE(runTask(m_engine->dispatchLocalChanges({})).ok());
    EXPECT_EQ(m_engine->pendingCount(), 0u);
    EXPECT_EQ(m_state, before);
}

TEST_F(LocalChangeDispatch, SyncNowSaysHelloRunsEveryDeltaAndFlushesTheQueue)
{
    // Written before any client is attached, so this change is queued first.
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 10)).ok());
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
    auto cloud = std::make_shared<FakeDizuvorareSyncClient>("org_a");
    // Attached while connected: the queued change goes out at once.
    m_engine->attachRecorderClient(recorder, box());
    m_engine->attachCloudClient(cloud);
    ASSERT_TRUE(runUntil([&] { return recorder->pushes.size() == 1; }));

    runTask(m_engine->syncNow());
    // One call means one hello to the box and one delta on the cloud client, not one per queued
    // change.
    EXPECT_EQ(recorder->hellos, 1);
    EXPECT_EQ(cloud->deltas, 1);
    EXPECT_EQ(m_engine->pendingCount(), 0u);
}

TEST_F(LocalChangeDispatch, WaitingForIdleEndsOnlyAfterBothOverlappingWritesFinished)
{
    bool idle = false;
    auto first = std::make_shared<TaskOutcome<Result<void>>>();
    auto second = std::make_shared<TaskOutcome<Result<void>>>();
    auto writeA = zavro::test::detail::driveTask(
        m_repo.upsertDocument(document("w1", "session", std::nullopt, std::nullopt, 10)), first);
    auto writeB = zavro::test::detail::driveTask(
        m_repo.upsertDocument(document("w2", "session", std::nullopt, std::nullopt, 11)), second);
    // QCoro tasks run on creation up to their first suspension, so both writes are inside the gate
    // before the loop has spun.
    EXPECT_EQ(m_gate.inFlight(), 2u);
    // Gate and flag come in as parameters, because a coroutine lambda's captures live in the
    // closure and not in the coroutine frame. Both referenced objects must outlive the returned
    // task.
    auto wait = [](LocalWriteGate &gate, bool &flag) -> QCoro::Task<> {
        co_await gate.waitForIdle();
        flag = true;
    };
    auto waiting = wait(m_gate, idle);
    ASSERT_TRUE(runUntil([&] { return first->done || second->done; }));
    // Stopping at the first finished write catches a wait that ends too early: idle with only w1
    // done fails, while both writes finishing in the same spin is fine.
    EXPECT_FALSE(idle && !(first->done && second->done));
    ASSERT_TRUE(runUntil([&] { return idle; }));
    EXPECT_TRUE(first->done && second->done);
    EXPECT_EQ(m_gate.inFlight(), 0u);

    // With nothing in flight the wait ends at once.
    bool atOnce = false;
    // The loop does not run between this call and the check, so the flag is set only if the
    // coroutine passes the gate without being suspended.
    auto immediate = wait(m_gate, atOnce);
    EXPECT_TRUE(atOnce);
}

TEST_F(LocalChangeDispatch, WritesReachEachClientInTheOrderTheyCommitted)
{
    // The box relays the session but not the scene, so the session's push reads the store once
    // more before it goes out; the scene written right after must still follow it.
    signIn(session("org_p", {{"team_a", "org_a"}}));
    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
    m_engine->attachRecorderClient(recorder, box());
    auto cloud =
        std::make_shared<FakeDizuvorareSyncClient>("org_a", SyncConnectionState::Connected);
    m_engine->attachCloudClient(cloud);

    // Both writes are started before either is awaited, so that their dispatches overlap.
    auto first = m_repo.upsertDocument(document("s1", "session", "team_a", std::nullopt, 10));
    auto second = m_repo.upsertDocument(document("c1", "scene", "team_a", std::nullopt, 11));
    ASSERT_TRUE(runTask(std::move(first)).ok());
    ASSERT_TRUE(runTask(std::move(second)).ok());
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() >= 2; }));
    settle();
    // Each write is pushed on its own. A joined push would fail here, and swapped pushes would
    // fail in the two comparisons below.
    ASSERT_EQ(cloud->pushes.size(), 2u);
    EXPECT_EQ(ids(cloud->pushes[0]), std::vector<std::string>{"s1"});
    EXPECT_EQ(ids(cloud->pushes[1]), std::vector<std::string>{"c1"});
}
