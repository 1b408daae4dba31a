#include "data/services/media_server/v2/canonical_manifest_store.h"

#include "data/services/media_server/playback_handle_registry.h"

#include "tests/support/run_task.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using std::chrono::microseconds;
using zavro::test::runTask;
namespace fs = std::filesystem;

namespace {

/// Segments `first` to `last` of 2 s each, with a header that names the first.
HlsManifest manifest(std::int64_t first, std::int64_t last, TrackLifecycle lifecycle,
                     std::string trackId = "t1")
{
    HlsManifest m;
    m.trackId = trackId;
    m.lifecycle = lifecycle;
    m.targetDuration = std::chrono::seconds{2};
    m.mediaSequence = first;
    m.headerLines = {"#EXTM3U", "#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first)};
    for (auto n = first; n <= last; ++n) {
        HlsSegment s;
        s.key = SegmentKey{trackId, 0, n};
        s.duration = microseconds{2'000'000};
        s.mediaPosition = microseconds{2'000'000 * (n - first)};
        s.uri = "seg" + std::to_string(n) + ".ts";
        s.tags = {"#EXTINF:2,"};
        m.segments.push_back(s);
    }
    return m;
}

class CanonicalStore : public testing::Test
{
protected:
    CanonicalStore()
    {
        track.ownerUserId = "local-community";
        track.track.trackId = "t1";
    }
    fs::path file() const { return layout.canonicalManifestFile(track).value(); }

    QTemporaryDir dir;
    PlaybackCacheLayout layout{dir.path().toStdString()};
    CanonicalManifestStore store{layout};
    RegisteredPlaybackTrack track;
};

} // namespace

TEST(CanonicalManifestMerge, UnitesStoredAndFreshSegmentsInCanonicalForm)
{
    const auto merged = CanonicalManifestStore::merge(manifest(10, 19, TrackLifecycle::Growing),
                                                      manifest(15, 24, TrackLifecycle::Finalized));
    ASSERT_TRUE(merged.ok());
    const auto &m = merged.value();
    ASSERT_EQ(m.segments.size(), 15u);
    EXPECT_EQ(m.segments.front().key, (SegmentKey{"t1", 0, 10}));
    EXPECT_EQ(m.segments.back().key, (SegmentKey{"t1", 0, 24}));
    EXPECT_EQ(m.segments[5].mediaPosition, microseconds{10'000'000});
    EXPECT_TRUE(m.segments[5].uri.empty());
    EXPECT_EQ(m.lifecycle, TrackLifecycle::Finalized);
    EXPECT_EQ(m.mediaSequence, 10);
    EXPECT_EQ(m.headerLines, (std::vector<std::string>{"#EXTM3U", "#EXT-X-MEDIA-SEQUENCE:10",
                                                       "#EXT-X-DISCONTINUITY-SEQUENCE:0"}));

    // One fresh playlist alone is brought into canonical form too.
    const auto alone =
        CanonicalManifestStore::merge(std::nullopt, manifest(3, 4, TrackLifecycle::Growing));
    EXPECT_TRUE(alone.value().segments[0].uri.empty());
    EXPECT_EQ(alone.value().segments[1].mediaPosition, microseconds{2'000'000});
    EXPECT_FALSE(CanonicalManifestStore::merge(manifest(1, 2, TrackLifecycle::Growing, "a"),
                                               manifest(1, 2, TrackLifecycle::Growing, "b"))
                     .ok());
}

TEST(CanonicalManifestMerge, TheStoredFormRoundTripsAndRefusesDamage)
{
    const auto canonical =
        CanonicalManifestStore::merge(std::nullopt, manifest(0, 1, TrackLifecycle::Growing))
            .value();
    const auto json = CanonicalManifestStore::toJson(canonical);
    EXPECT_EQ(
        json.dump(),
        R"({"schemaVersion":1,"trackId":"t1","lifecycle":"growing","targetDurationUs":2000000,)"
        R"("mediaSequence":0,"discontinuitySequence":0,"headerLines":["#EXTM3U",)"
        R"("#EXT-X-MEDIA-SEQUENCE:0","#EXT-X-DISCONTINUITY-SEQUENCE:0"],"segments":[)"
        R"({"discontinuitySequence":0,"mediaSequence":0,"durationUs":2000000,)"
        R"("mediaPositionUs":0,"tags":["#EXTINF:2,"]},{"discontinuitySequence":0,)"
        R"("mediaSequence":1,"durationUs":2000000,"mediaPositionUs":2000000,)"
        R"("tags":["#EXTINF:2,"]}]})");
    EXPECT_EQ(CanonicalManifestStore::fromJson(json).value(), canonical);

    struct Case
    {
        const char *name;
        std::function<void(nlohmann::ordered_json &)> damage;
        const char *failure;
    };
    const Case cases[] = {
        {"schema 2", [](auto &j) { j["schemaVersion"] = 2; },
         "Unsupported canonical manifest schema"},
        {"empty track", [](auto &j) { j["trackId"] = ""; }, "Invalid canonical manifest"},
        {"negative sequence", [](auto &j) { j["mediaSequence"] = -1; },
         "Invalid canonical manifest"},
        {"real target", [](auto &j) { j["targetDurationUs"] = 2.5; }, "Invalid canonical manifest"},
        {"segments not a list", [](auto &j) { j["segments"] = 1; }, "Invalid canonical manifest"},
        {"unknown lifecycle", [](auto &j) { j["lifecycle"] = "done"; },
         "Invalid canonical lifecycle"},
        {"numeric header", [](auto &j) { j["headerLines"][0] = 1; }, "Invalid canonical headers"},
        {"segment not an object", [](auto &j) { j["segments"][0] = 1; },
         "Invalid canonical segment"},
        {"negative duration", [](auto &j) { j["segments"][0]["durationUs"] = -5; },
         "Invalid canonical segment fields"},
        {"missing position", [](auto &j) { j["segments"][0].erase("mediaPositionUs"); },
         "Invalid canonical segment fields"},
        {"numeric tag", [](auto &j) { j["segments"][0]["tags"][0] = 7; },
         "Invalid canonical segment tags"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto damaged = json;
        c.damage(damaged);
        const auto decoded = CanonicalManifestStore::fromJson(damaged);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.failure().message(), c.failure);
    }
}

TEST_F(CanonicalStore, PersistsAtomicallyAndLoadsThePreviousWhenTheMainFileIsUnusable)
{
    const auto always = [] { return true; };
    const auto first =
        runTask(store.mergeAndPersist(manifest(0, 1, TrackLifecycle::Growing), always, track));
    ASSERT_TRUE(first.ok());
    const auto second =
        runTask(store.mergeAndPersist(manifest(2, 3, TrackLifecycle::Growing), always, track));
    ASSERT_EQ(second.value()->segments.size(), 4u);
    EXPECT_FALSE(fs::exists(file().string() + ".next"));
    EXPECT_FALSE(fs::exists(file().string() + ".previous"));
    EXPECT_EQ(runTask(store.load(track)), *second.value());

    // A crash between keeping the previous file and renaming the new one leaves only ".previous".
    const auto previous = fs::path(file().string() + ".previous");
    fs::copy_file(file(), previous);
    std::ofstream(file()) << "{damaged";
    EXPECT_EQ(runTask(store.load(track)), *second.value());
    // A valid file of another track counts as damage as well.
    auto foreign =
        CanonicalManifestStore::merge(std::nullopt, manifest(0, 0, TrackLifecycle::Growing, "t2"))
            .value();
    std::ofstream(file()) << CanonicalManifestStore::toJson(foreign).dump();
    EXPECT_EQ(runTask(store.load(track)), *second.value());
    fs::remove(previous);
    EXPECT_EQ(runTask(store.load(track)), std::nullopt);
}

TEST_F(CanonicalStore, AnAccountChangeDuringThePersistPublishesNothing)
{
    EXPECT_EQ(runTask(store.mergeAndPersist(
                          manifest(0, 1, TrackLifecycle::Growing), [] { return false; }, track))
                  .value(),
              std::nullopt);
    EXPECT_FALSE(fs::exists(file().parent_path()));

    int asked = 0;
    const auto changed = runTask(store.mergeAndPersist(
        manifest(0, 1, TrackLifecycle::Growing), [&asked] { return ++asked == 1; }, track));
    EXPECT_EQ(changed.value(), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(file().string() + ".next"));
}
