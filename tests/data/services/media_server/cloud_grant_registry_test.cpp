/*
 * Checks when a grant is loaded, shared, cached, asked for again or given up, and which requests
 * get stored guest headers. The grant tests hold the loaders' answers back: `resolve` leaves an
 * open entry in `calls`, the test completes it, and `runTask` then collects what the caller got.
 * Time is moved by hand, through `now` for the age of a grant and through `timers` for a loader
 * that stays silent. The last test needs neither loader nor clock.
 */
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/playback_credential_registry.h"

#include "tests/support/run_task.h"

#include "core/async/shared_outcome.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zavro;
using namespace std::chrono;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

using Grant = std::optional<std::string>;

/// A loader whose answers the test gives, one per call, in call order. The calls live in shared
/// state, so a load that runs on after the test is over touches nothing dead.
struct ScriptedLoader
{
    using Calls = std::vector<std::shared_ptr<SharedOutcome<Grant>>>;
    std::shared_ptr<Calls> state = std::make_shared<Calls>();
    // Bound to `*state`, so `state` has to stay declared above it.
    Calls &calls = *state;

    // A QCoro task runs at once up to its first suspension, so the entry is in `calls` as soon as
    // the loader was called. The vector comes by value and lives in the coroutine frame, which
    // lets the load outlive this struct.
    static QCoro::Task<Grant> load(std::shared_ptr<Calls> calls)
    {
        auto answer = std::make_shared<SharedOutcome<Grant>>();
        calls->push_back(answer);
        co_return co_await SharedOutcome<Grant>::wait(answer);
    }
    CloudGrantRegistry::Loader loader()
    {
        return [calls = state](std::string) { return load(calls); };
    }
    /// Settles every call still open, so no coroutine outlives the test.
    ~ScriptedLoader()
    {
        // The size is read anew on each turn, since completing an answer may resume code that asks
        // the loader again and grows the vector.
        for (std::size_t i = 0; i < state->size(); ++i)
            (*state)[i]->complete(std::nullopt);
    }
};

struct Grants : ::testing::Test
{
    system_clock::time_point now = sys_days{year{2024} / 3 / 1} + 12h;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    ScriptedLoader playback;
    ScriptedLoader download;
    // Takes the download loader before the playback one; both have the same type, so a swap would
    // compile. Declared last, the registry is built after the members it uses and destroyed before
    // them.
    CloudGrantRegistry registry{download.loader(), playback.loader(), [this] { return now; },
                                timers};
};

} // namespace

TEST_F(Grants, JoinsConcurrentCallersOnOneLoad)
{
    auto first = registry.resolve("v1", GrantPurpose::Playback);
    // Asked while the first load is open, so it must join that load instead of adding a second
    // entry.
    auto second = registry.resolve("v1", GrantPurpose::Playback);
    ASSERT_EQ(playback.calls.size(), 1u);
    playback.calls[0]->complete("https://cdn.test/v1.m3u8?sig=1");
    EXPECT_EQ(runTask(std::move(first)), "https://cdn.test/v1.m3u8?sig=1");
    EXPECT_EQ(runTask(std::move(second)), "https://cdn.test/v1.m3u8?sig=1");
    EXPECT_EQ(runTask(registry.resolve("v1", GrantPurpose::Playback)),
              "https://cdn.test/v1.m3u8?sig=1");
    EXPECT_EQ(playback.calls.size(), 1u);
    EXPECT_TRUE(download.calls.empty());
}

TEST_F(Grants, CachesNothingForAnAnswerWithoutScheme)
{
    auto first = registry.resolve("v1", GrantPurpose::Playback);
    playback.calls[0]->complete("cdn.test/v1.m3u8");
    EXPECT_EQ(runTask(std::move(first)), std::nullopt);
    // The refused answer is not remembered as a none: this call reaches the loader a second time.
    auto again = registry.resolve("v1", GrantPurpose::Playback);
    EXPECT_EQ(playback.calls.size(), 2u);
    playback.calls[1]->complete("https://cdn.test/ok");
    EXPECT_EQ(runTask(std::move(again)), "https://cdn.test/ok");
}

TEST_F(Grants, ALoadFinishingAfterARotationIsDroppedAndAskedAgain)
{
    auto waiting = registry.resolve("v1", GrantPurpose::Playback);
    // The rotation falls between question and answer, so the answer belongs to the old token. The
    // waiting caller stays suspended while a second load starts.
    registry.authTokenRotated();
    playback.calls[0]->complete("https://cdn.test/old-token");
    ASSERT_TRUE(runUntil([&] { return playback.calls.size() == 2; }));
    playback.calls[1]->complete("https://cdn.test/new-token");
    EXPECT_EQ(runTask(std::move(waiting)), "https://cdn.test/new-token");
    EXPECT_EQ(runTask(registry.resolve("v1", GrantPurpose::Playback)),
              "https://cdn.test/new-token");
    EXPECT_EQ(playback.calls.size(), 2u);
}

TEST_F(Grants, APlaybackGrantLivesExactly13800Seconds)
{
    auto first = registry.resolve("v1", GrantPurpose::Playback);
    playback.calls[0]->complete("https://cdn.test/a");
    runTask(std::move(first));
    // 13800 s is 3 h 50 min. One millisecond before that the grant is still served; at exactly
    // 13800 s it is already too old.
    now += 13800s - 1ms;
    // Every caller of a cached grant gets it, not only the first.
    EXPECT_EQ(runTask(registry.resolve("v1", GrantPurpose::Playback)), "https://cdn.test/a");
    EXPECT_EQ(runTask(registry.resolve("v1", GrantPurpose::Playback)), "https://cdn.test/a");
    now += 1ms;
    auto renewed = registry.resolve("v1", GrantPurpose::Playback);
    ASSERT_EQ(playback.calls.size(), 2u);
    playback.calls[1]->complete("https://cdn.test/b");
    EXPECT_EQ(runTask(std::move(renewed)), "https://cdn.test/b");
}

TEST_F(Grants, ALoaderThatNeverAnswersGivesNoneAfter30Seconds)
{
    auto waiting = registry.resolve("v1", GrantPurpose::Download);
    timers->advance(29s);
    EXPECT_FALSE(waiting.isReady());
    timers->advance(1s);
    EXPECT_EQ(runTask(std::move(waiting)), std::nullopt);
    // The next call asks again; the late answer of the first load is ignored.
    auto again = registry.resolve("v1", GrantPurpose::Download);
    EXPECT_EQ(download.calls.size(), 2u);
    // Completed before the fresh one: were the timed-out load still listened to, `again` could end
    // with the late address.
    download.calls[0]->complete("https://cdn.test/late");
    download.calls[1]->complete("https://cdn.test/fresh");
    EXPECT_EQ(runTask(std::move(again)), "https://cdn.test/fresh");
    EXPECT_EQ(registry.peek("v1"), "https://cdn.test/fresh");
    registry.invalidate("v1");
    EXPECT_EQ(registry.peek("v1"), std::nullopt);
}

TEST(PlaybackCredentialRegistry, AnswersOnlyGuestSourcesOfTheSameAccount)
{
    PlaybackCredentialRegistry credentials;
    // The lookups below change one thing at a time: first the source kind, then the epoch, then
    // the content of the registry.
    const auto id = credentials.registerHeaders({"u1", 3}, {{"X-Guest-Key", "k"}});
    PlaybackSourceDescriptor guest{SourceKind::GuestBox, "http://box/vod.m3u8", {}, id, true};
    RegisteredPlaybackTrack track{"h", "u1", 3, 0, {}};
    EXPECT_EQ(credentials.resolve(guest, track).at("X-Guest-Key"), "k");
    auto cloud = guest;
    cloud.kind = SourceKind::Cloud;
    EXPECT_TRUE(credentials.resolve(cloud, track).empty());
    track.accountEpoch = 4;
    EXPECT_TRUE(credentials.resolve(guest, track).empty());
    // Back to the matching epoch, so that only `clear` can explain the empty answer.
    track.accountEpoch = 3;
    credentials.clear();
    EXPECT_TRUE(credentials.resolve(guest, track).empty());
    EXPECT_THROW(credentials.registerHeaders({"u1", 3}, {}), std::invalid_argument);
}
