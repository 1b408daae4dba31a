#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/media_server/playback_handle_registry.h"

#include "tests/support/run_task.h"

#include "core/async/shared_outcome.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;

namespace {

using Gate = SharedOutcome<bool>;

/// An epoch store in memory whose increments wait for the test to open a gate.
struct GatedEpochStore
{
    std::int64_t epoch = 0;
    int increments = 0;
    bool failNext = false;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    QCoro::Task<Result<std::int64_t>> read() { co_return epoch; }
    QCoro::Task<Result<std::int64_t>> increment()
    {
        ++increments;
        co_await Gate::wait(gate);
        if (failNext)
            co_return Failure::diskNearFull("database or disk is full");
        co_return ++epoch;
    }
    PlaybackEpochStore store()
    {
        return {[this] { return read(); }, [this] { return increment(); }};
    }
};

struct Boundary : ::testing::Test
{
    GatedEpochStore epochs;
    PlaybackHandleRegistry registry;
    int quiesced = 0;
    QCoro::Task<> quiesce()
    {
        ++quiesced;
        co_return;
    }
    PlaybackAccountBoundary boundary{epochs.store(), registry, [this] { return quiesce(); }};

    VideoTrack track()
    {
        VideoTrack t;
        t.trackId = "t";
        return t;
    }
};

} // namespace

TEST_F(Boundary, AFreshInstallStartsAsTheLocalCommunityAtEpochZero)
{
    epochs.gate->complete(true);
    ASSERT_TRUE(runTask(boundary.initialize(std::nullopt)).ok());
    EXPECT_EQ(registry.activeAccount(), (PlaybackAccountContext{"local-community", 0}));
}

TEST_F(Boundary, OverlappingTransitionsShareOneEpochAndTheLastOwnerWins)
{
    struct Case
    {
        const char *name;
        bool secondBeginsAfterFirstCompleted;
        std::int64_t expectedEpoch;
    };
    const Case cases[] = {{"sign-in joins a running sign-out", false, 1},
                          {"sign-in begins before the sign-out activated", true, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GatedEpochStore store;
        PlaybackHandleRegistry handles;
        PlaybackAccountBoundary subject{store.store(), handles, [this] { return quiesce(); }};
        ASSERT_TRUE(runTask(subject.initialize("u1")).ok());
        const auto registration = handles.registerTracks(0, "u1", {track()});

        auto signOut = subject.beginTransition();
        std::optional<QCoro::Task<Result<std::int64_t>>> signIn;
        if (!c.secondBeginsAfterFirstCompleted)
            signIn.emplace(subject.beginTransition());
        store.gate->complete(true);
        const auto signOutEpoch = runTask(std::move(signOut));
        ASSERT_TRUE(signOutEpoch.ok());
        if (c.secondBeginsAfterFirstCompleted)
            signIn.emplace(subject.beginTransition());
        const auto signInEpoch = runTask(std::move(*signIn));
        ASSERT_TRUE(signInEpoch.ok());
        EXPECT_EQ(*signInEpoch, c.expectedEpoch);
        EXPECT_EQ(store.increments, static_cast<int>(c.expectedEpoch));
        EXPECT_FALSE(handles.resolve(registration.handleId, "t"));

        subject.activate(std::nullopt, *signOutEpoch);
        subject.activate("u2", *signInEpoch);
        EXPECT_EQ(handles.activeAccount(), (PlaybackAccountContext{"u2", c.expectedEpoch}));
    }
}

TEST_F(Boundary, AFailedEpochWriteRevokesNothing)
{
    epochs.gate->complete(true);
    ASSERT_TRUE(runTask(boundary.initialize("u1")).ok());
    epochs.failNext = true;
    const auto epoch = runTask(boundary.beginTransition());
    EXPECT_FALSE(epoch.ok());
    EXPECT_EQ(registry.activeAccount(), (PlaybackAccountContext{"u1", 0}));
    EXPECT_EQ(quiesced, 0);
    epochs.failNext = false;
    EXPECT_EQ(*runTask(boundary.beginTransition()), 1);
    EXPECT_EQ(quiesced, 1);
    EXPECT_FALSE(registry.activeAccount());
}
