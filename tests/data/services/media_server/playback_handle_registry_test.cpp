#include "data/services/media_server/playback_handle_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace zavro;

namespace {

VideoTrack track(std::string id)
{
    VideoTrack t;
    t.trackId = std::move(id);
    return t;
}

std::string errorText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no error";
}

struct Registry : ::testing::Test
{
    int nextId = 0;
    PlaybackHandleRegistry registry{[this] { return "h" + std::to_string(++nextId); }};
    std::vector<std::int64_t> changes;
    std::vector<std::string> released;
    Subscription changeSub =
        registry.accountChanges().listen([this](auto n) { changes.push_back(n); });
    Subscription releaseSub = registry.releasedLeases().listen(
        [this](const auto &lease) { released.push_back(lease->id); });
};

} // namespace

TEST_F(Registry, RefusesDuplicateTrackIdsWithoutIssuingAHandle)
{
    registry.activateAccount(5, "u1");
    EXPECT_EQ(errorText([&] {
                  registry.registerTracks(5, "u1", {track("a"), track("b"), track("a")});
              }),
              "Duplicate trackId a");
    EXPECT_EQ(nextId, 0);
    EXPECT_FALSE(registry.resolveTrack("b"));
    EXPECT_EQ(errorText([&] { registry.registerTracks(5, "u1", {}); }),
              "At least one track is required");
    EXPECT_EQ(errorText([&] { registry.registerTracks(4, "u1", {track("a")}); }),
              "Playback owner does not match active account epoch");
}

TEST_F(Registry, NumbersLeasesAcrossHandlesAndNeverReissuesAnId)
{
    registry.activateAccount(5, "u1");
    const auto first = registry.registerTracks(5, "u1", {track("a")});
    const auto second = registry.registerTracks(5, "u1", {track("a")});
    EXPECT_NE(first.handleId, second.handleId);
    EXPECT_EQ(first.primaryLease->id, first.handleId + ":1");
    EXPECT_EQ(second.primaryLease->id, second.handleId + ":2");
    registry.releasePrimary(first.handleId);
    nextId = 0; // the factory repeats an id it gave before
    EXPECT_EQ(errorText([&] { registry.registerTracks(5, "u1", {track("a")}); }),
              "Handle id factory returned an invalid duplicate");
}

TEST_F(Registry, AHandleLivesUntilItsLastLeaseAndAReleaseCountsOnce)
{
    registry.activateAccount(5, "u1");
    const auto registration = registry.registerTracks(5, "u1", {track("a")});
    const auto mirror =
        registry.acquire(registration.handleId, PlaybackHandleConsumer::PresentationMirror);
    registry.releasePrimary(registration.handleId);
    EXPECT_TRUE(registry.resolve(registration.handleId, "a"));
    EXPECT_TRUE(registry.hasActiveHandles());
    EXPECT_FALSE(registry.isPrimaryTrackActive("a"));
    EXPECT_EQ(errorText([&] { registry.upsertTracks(registration, {track("b")}); }),
              "Primary playback handle is not active");
    // A copy with equal fields is not the lease.
    registry.release(std::make_shared<const PlaybackHandleLease>(*mirror));
    EXPECT_TRUE(registry.isLeaseActive(mirror));
    registry.release(mirror);
    registry.release(mirror);
    EXPECT_EQ(released, (std::vector<std::string>{registration.primaryLease->id, mirror->id}));
    EXPECT_FALSE(registry.resolve(registration.handleId, "a"));
    EXPECT_FALSE(registry.hasActiveHandles());
    EXPECT_EQ(errorText([&] {
                  registry.acquire(registration.handleId, PlaybackHandleConsumer::Download);
              }),
              "Playback handle is not active");
}

TEST_F(Registry, AccountChangesMustIncrementTheEpochAndDropEveryHandle)
{
    registry.activateAccount(5, "u1");
    const auto registration = registry.registerTracks(5, "u1", {track("a")});
    registry.activateAccount(5, "u1");
    EXPECT_EQ(changes, std::vector<std::int64_t>{1});
    EXPECT_EQ(errorText([&] { registry.activateAccount(5, "u2"); }),
              "Account change must increment accountEpoch");
    EXPECT_EQ(errorText([&] { registry.revokeAccount(4); }), "accountEpoch must be monotonic");
    registry.revokeAccount(6);
    EXPECT_FALSE(registry.activeAccount());
    registry.activateAccount(6, "u2");
    EXPECT_EQ(changes, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(registry.activeAccount(), (PlaybackAccountContext{"u2", 6}));
    EXPECT_FALSE(registry.resolve(registration.handleId, "a"));
    EXPECT_FALSE(registry.isLeaseActive(registration.primaryLease));
    EXPECT_FALSE(registry.hasActiveHandles());
    // Dropped handles end without released-lease events.
    EXPECT_TRUE(released.empty());
}

TEST_F(Registry, UpsertReplacesOrAddsTracksAndBuildsEncodedManifestUrls)
{
    registry.activateAccount(1, "u1");
    auto registration = registry.registerTracks(1, "u1", {track("a")});
    auto changed = track("a");
    changed.label = "new";
    registration = registry.upsertTracks(registration, {changed, track("b c")});
    EXPECT_EQ(registration.trackIds, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(registry.resolve(registration.handleId, "a")->track.label, "new");
    EXPECT_EQ(registration.uriFor("http://localhost:8249", PlaybackManifestPurpose::Archive, "b c"),
              "http://localhost:8249/playback/v1/" + registration.handleId +
                  "/b%20c/archive/manifest.m3u8");
    EXPECT_EQ(errorText([&] {
                  registration.uriFor("http://localhost:8249", PlaybackManifestPurpose::Live, "z");
              }),
              "trackId: not registered (z)");
    EXPECT_EQ(errorText([&] { registry.updateTrack(registration.handleId, track("z")); }),
              "Playback track is not active");
}
