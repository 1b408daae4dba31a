/*
 * Pins how canonical manifests are merged, encoded, saved and reloaded, working on real files in a
 * temporary directory. The merge tests feed overlapping playlist windows and check that positions,
 * header lines and URIs come out normalized. The fixture tests then persist such manifests, damage
 * or extend the files next to them, and load again, so that the disk state and the manifest in
 * memory are compared after each step. The persisting calls take a callback that can say the
 * account has changed, and the tests answer it differently over time to stop a write at a chosen
 * moment.
 */
#include "data/services/media_server/v2/canonical_manifest_store.h"

#include "data/services/media_server/playback_handle_registry.h"

#include "tests/support/run_task.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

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
        // Positions count from the start of the window, not of the track: segment 15 of a 15-24
        // window sits at 0 s. A merge therefore has to recompute them and cannot copy them.
        s.mediaPosition = microseconds{2'000'000 * (n - first)};
        s.uri = "seg" + std::to_string(n) + ".ts";
        s.tags = {"#EXTINF:2,"};
        m.segments.push_back(s);
    }
    return m;
}

// Gives each test its own empty cache directory, with one registered track whose id matches the
// default of manifest().
class CanonicalStore : public testing::Test
{
protected:
    CanonicalStore()
    {
        track.ownerUserId = "local-community";
        track.track.trackId = "t1";
    }
    // The helper files are found by adding ".next", ".previous" or ".appended" to this path.
    // Taking the value unchecked is fine because "t1" is an accepted track id.
    fs::path file() const { return layout.canonicalManifestFile(track).value(); }

    // Members are built in declaration order, and layout reads the path of dir while store takes
    // layout, so these three must keep their order. The directory also goes last on destruction.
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
    // 10-19 and 15-24 share five segments, which count once: 10 + 10 - 5 = 15.
    ASSERT_EQ(m.segments.size(), 15u);
    EXPECT_EQ(m.segments.front().key, (SegmentKey{"t1", 0, 10}));
    EXPECT_EQ(m.segments.back().key, (SegmentKey{"t1", 0, 24}));
    // Index 5 is segment 15. Five segments of 2 s come before it, so it moves to 10 s although the
    // fresh playlist had it at 0.
    EXPECT_EQ(m.segments[5].mediaPosition, microseconds{10'000'000});
    EXPECT_TRUE(m.segments[5].uri.empty());
    EXPECT_EQ(m.lifecycle, TrackLifecycle::Finalized);
    EXPECT_EQ(m.mediaSequence, 10);
    // The sequence lines are rebuilt from the merged result. The media sequence is the stored 10,
    // not the fresh 15, and the discontinuity line appears although neither input had one.
    EXPECT_EQ(m.headerLines, (std::vector<std::string>{"#EXTM3U", "#EXT-X-MEDIA-SEQUENCE:10",
                                                       "#EXT-X-DISCONTINUITY-SEQUENCE:0"}));

    // One fresh playlist alone is brought into canonical form too.
    const auto alone =
        CanonicalManifestStore::merge(std::nullopt, manifest(3, 4, TrackLifecycle::Growing));
    EXPECT_TRUE(alone.value().segments[0].uri.empty());
    EXPECT_EQ(alone.value().segments[1].mediaPosition, microseconds{2'000'000});
    // Playlists of two different tracks must never be united, even when their sequence numbers
    // agree.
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
    // Comparing the whole text fixes the key order and the field names as well as the values. The
    // track id stands once at the top, and the segments carry neither it nor a URI.
    EXPECT_EQ(
        json.dump(),
        R"({"schemaVersion":1,"trackId":"t1","lifecycle":"growing","targetDurationUs":2000000,)"
        R"("mediaSequence":0,"discontinuitySequence":0,"headerLines":["#EXTM3U",)"
        R"("#EXT-X-MEDIA-SEQUENCE:0","#EXT-X-DISCONTINUITY-SEQUENCE:0"],"segments":[)"
        R"({"discontinuitySequence":0,"mediaSequence":0,"durationUs":2000000,)"
        R"("mediaPositionUs":0,"tags":["#EXTINF:2,"]},{"discontinuitySequence":0,)"
        R"("mediaSequence":1,"durationUs":2000000,"mediaPositionUs":2000000,)"
        R"("tags":["#EXTINF:2,"]}]})");
    // Equality covers the segment keys too, so decoding has to put the track id from the top level
    // back into each of them.
    EXPECT_EQ(CanonicalManifestStore::fromJson(json).value(), canonical);

    // Each case spoils one field of a good document, and the exact message tells which check
    // refused it.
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
        // Every case starts from an intact copy, since damage left over from an earlier case could
        // trigger a different message.
        auto damaged = json;
        c.damage(damaged);
        const auto decoded = CanonicalManifestStore::fromJson(damaged);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.failure().message(), c.failure);
    }
}

TEST_F(CanonicalStore, PersistsAtomicallyAndLoadsThePreviousWhenTheMainFileIsUnusable)
{
    // Stands for an account that stays the same, so nothing holds the write back.
    const auto always = [] { return true; };
    // The result has two layers: the outer one reports failure, the inner optional is empty when
    // the account changed and nothing was published.
    const auto first =
        runTask(store.mergeAndPersist(manifest(0, 1, TrackLifecycle::Growing), always, track));
    ASSERT_TRUE(first.ok());
    const auto second =
        runTask(store.mergeAndPersist(manifest(2, 3, TrackLifecycle::Growing), always, track));
    // The second playlist holds only 2 and 3. Four segments show that it was united with what the
    // first call persisted.
    ASSERT_EQ(second.value()->segments.size(), 4u);
    // A finished persist leaves neither helper file behind, so the main file alone has to satisfy
    // the load below.
    EXPECT_FALSE(fs::exists(file().string() + ".next"));
    EXPECT_FALSE(fs::exists(file().string() + ".previous"));
    EXPECT_EQ(runTask(store.load(track)), *second.value());

    // A crash between keeping the previous file and renaming the new one leaves only ".previous".
    const auto previous = fs::path(file().string() + ".previous");
    fs::copy_file(file(), previous);
    // The unnamed stream closes at the end of the statement, so the broken text is on disk before
    // the load starts. Opening it this way also truncates the good manifest.
    std::ofstream(file()) << "{damaged";
    EXPECT_EQ(runTask(store.load(track)), *second.value());
    // So is a file past the document size, here this track's first manifest followed by a sparse
    // gibibyte: it is refused without being read.
    std::ofstream(file()) << CanonicalManifestStore::toJson(*first.value()).dump();
    fs::resize_file(file(), std::uintmax_t{1} << 30);
    EXPECT_EQ(runTask(store.load(track)), *second.value());
    // A valid file of another track counts as damage as well.
    auto foreign =
        CanonicalManifestStore::merge(std::nullopt, manifest(0, 0, TrackLifecycle::Growing, "t2"))
            .value();
    std::ofstream(file()) << CanonicalManifestStore::toJson(foreign).dump();
    EXPECT_EQ(runTask(store.load(track)), *second.value());
    // With the fallback gone and the main file still belonging to "t2", no usable manifest is
    // left, and load answers with nothing instead of the foreign one.
    fs::remove(previous);
    EXPECT_EQ(runTask(store.load(track)), std::nullopt);
}

TEST_F(CanonicalStore, AnAccountChangeDuringThePersistPublishesNothing)
{
    // A refusal from the start is a success without a manifest, not a failure. Even the track
    // directory must not exist afterwards, so the question has to come before any directory is
    // created.
    EXPECT_EQ(runTask(store.mergeAndPersist(
                          manifest(0, 1, TrackLifecycle::Growing), [] { return false; }, track))
                  .value(),
              std::nullopt);
    EXPECT_FALSE(fs::exists(file().parent_path()));

    // The first question is answered with yes and every later one with no, which places the
    // account change between the start of the persist and its publication.
    int asked = 0;
    const auto changed = runTask(store.mergeAndPersist(
        manifest(0, 1, TrackLifecycle::Growing), [&asked] { return ++asked == 1; }, track));
    EXPECT_EQ(changed.value(), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
    // The temporary file has to go as well, or data of the former account would stay on disk.
    EXPECT_FALSE(fs::exists(file().string() + ".next"));
}

namespace {

// Reads in binary mode so that newlines are compared as written. A file that cannot be opened
// gives an empty string, so existence has to be checked separately where it matters.
std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::int64_t> sequencesOf(const HlsManifest &m)
{
    std::vector<std::int64_t> sequences;
    for (const auto &segment : m.segments)
        sequences.push_back(segment.key.mediaSequence);
    return sequences;
}

} // namespace

TEST(CanonicalManifestAppend, OnlyAPlaylistThatExtendsTheManifestIsAnAppend)
{
    const auto stored =
        CanonicalManifestStore::merge(std::nullopt, manifest(0, 9, TrackLifecycle::Growing))
            .value();
    struct Case
    {
        const char *name;
        HlsManifest fresh;
        // No value means that the playlist is not an append and needs the whole merge. An empty
        // list means that it is one but adds nothing.
        std::optional<std::vector<std::int64_t>> appended;
    };
    // Segment 8 is already stored with a single tag, so the extra tag changes a known segment, and
    // adding 10 at the end would lose that change.
    auto retagged = manifest(8, 10, TrackLifecycle::Growing);
    retagged.segments[0].tags = {"#EXTINF:2,", "#EXT-X-DISCONTINUITY"};
    auto longer = manifest(9, 10, TrackLifecycle::Growing);
    longer.targetDuration = std::chrono::seconds{4};
    // Only the added line makes this header different. The media sequence line differs from the
    // stored 0 in other cases too, for example 5 in the live window, and does not count.
    auto otherHeader = manifest(9, 10, TrackLifecycle::Growing);
    otherHeader.headerLines.push_back("#EXT-X-PLAYLIST-TYPE:EVENT");
    auto gap = manifest(5, 11, TrackLifecycle::Growing);
    gap.segments.erase(gap.segments.begin() + 5); // 10 is not in the playlist, 11 is
    const Case cases[] = {
        {"the live window again", manifest(5, 9, TrackLifecycle::Growing),
         std::vector<std::int64_t>{}},
        {"one new segment", manifest(5, 10, TrackLifecycle::Growing),
         std::vector<std::int64_t>{10}},
        {"a gap after the last", gap, std::vector<std::int64_t>{11}},
        {"known segments only", manifest(0, 3, TrackLifecycle::Growing),
         std::vector<std::int64_t>{}},
        {"an altered segment", retagged, std::nullopt},
        {"the end of the track", manifest(9, 10, TrackLifecycle::Finalized), std::nullopt},
        {"a longer target duration", longer, std::nullopt},
        {"other header lines", otherHeader, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto appended = CanonicalManifestStore::appendedSegments(stored, c.fresh);
        ASSERT_EQ(appended.has_value(), c.appended.has_value());
        // Both sides agree that this is no append, so there are no segments to compare.
        if (!appended)
            continue;
        // Exactly what the whole merge would add, in canonical form.
        auto expected = stored;
        for (const auto &segment : *appended) {
            EXPECT_TRUE(segment.uri.empty());
            expected.segments.push_back(segment);
        }
        // This also catches positions left relative to the window. In "one new segment", segment
        // 10 comes in at 10 s but must be at 20 s after ten stored segments. As only segments were
        // added to the copy, the merge must leave every other field as stored.
        EXPECT_EQ(expected, CanonicalManifestStore::merge(stored, c.fresh).value());
        std::vector<std::int64_t> sequences;
        for (const auto &segment : *appended)
            sequences.push_back(segment.key.mediaSequence);
        EXPECT_EQ(sequences, *c.appended);
    }
    // A segment before the first and one missing inside the known range are no appends.
    EXPECT_FALSE(CanonicalManifestStore::appendedSegments(
        CanonicalManifestStore::merge(std::nullopt, manifest(5, 9, TrackLifecycle::Growing))
            .value(),
        manifest(4, 10, TrackLifecycle::Growing)));
    // Segment 4 is missing here and the playlist brings it along with 3 and 5. It belongs between
    // known segments, so putting it after 9 would break the order.
    auto holed = stored;
    holed.segments.erase(holed.segments.begin() + 4);
    EXPECT_FALSE(
        CanonicalManifestStore::appendedSegments(holed, manifest(3, 5, TrackLifecycle::Growing)));
}

TEST_F(CanonicalStore, ALiveReloadAppendsItsNewSegmentsAndLeavesTheManifestFileAlone)
{
    const auto always = [] { return true; };
    // One hundred segments make the manifest far larger than one appended line, so the size limit
    // does not force a rewrite in this test.
    auto stored =
        runTask(store.mergeAndPersist(manifest(0, 99, TrackLifecycle::Growing), always, track))
            .value()
            .value();
    const auto written = bytesOf(file());
    const auto appended = fs::path(file().string() + ".appended");

    // Unlike mergeAndPersist, this call is not a task and updates the passed manifest in place. Of
    // 95-100 only segment 100 is new.
    ASSERT_TRUE(
        store.mergeInto(stored, manifest(95, 100, TrackLifecycle::Growing), always, track).value());
    EXPECT_EQ(bytesOf(file()), written);
    const auto lines = QByteArray::fromStdString(bytesOf(appended)).split('\n');
    // Splitting at a final newline yields an empty last piece, so only lines with content are
    // counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto &l) { return !l.isEmpty(); }),
              1);
    EXPECT_EQ(stored.segments.size(), 101u);
    // One hundred segments of 2 s lie before it, which gives 200 s, while the window itself had it
    // at 10 s.
    EXPECT_EQ(stored.segments.back().mediaPosition, microseconds{200'000'000});
    // Load has to combine both files, because the manifest file still ends at segment 99.
    EXPECT_EQ(runTask(store.load(track)), stored);

    // The same window again writes nothing at all.
    const auto appendedBytes = bytesOf(appended);
    // True means that the manifest is up to date, not that something was written.
    ASSERT_TRUE(
        store.mergeInto(stored, manifest(96, 100, TrackLifecycle::Growing), always, track).value());
    EXPECT_EQ(bytesOf(appended), appendedBytes);
    EXPECT_EQ(bytesOf(file()), written);

    // A change to a known segment rewrites the whole manifest and folds the appended lines in.
    auto retagged = manifest(100, 101, TrackLifecycle::Growing);
    retagged.segments[0].tags = {"#EXT-X-DISCONTINUITY", "#EXTINF:2,"};
    ASSERT_TRUE(store.mergeInto(stored, retagged, always, track).value());
    // The appended file must not outlive the rewrite, since its line for segment 100 still has the
    // old tags.
    EXPECT_FALSE(fs::exists(appended));
    EXPECT_EQ(stored.segments[100].tags, retagged.segments[0].tags);
    EXPECT_EQ(runTask(store.load(track)), stored);
    EXPECT_EQ(sequencesOf(stored).back(), 101);
}

TEST_F(CanonicalStore, TheAppendedFileIsFoldedInOnceItOutgrowsTheManifest)
{
    const auto always = [] { return true; };
    auto stored =
        runTask(store.mergeAndPersist(manifest(0, 4, TrackLifecycle::Growing), always, track))
            .value()
            .value();
    const auto appended = fs::path(file().string() + ".appended");
    // The two flags prove that the loop met both states. Without them the test would also pass if
    // every reload rewrote the manifest.
    bool sawAppend = false;
    bool sawFold = false;
    for (std::int64_t n = 5; n < 40; ++n) {
        // Each window overlaps the stored segments by two and brings exactly one new one, n.
        ASSERT_TRUE(
            store.mergeInto(stored, manifest(n - 2, n, TrackLifecycle::Growing), always, track)
                .value());
        const bool there = fs::exists(appended);
        sawAppend = sawAppend || there;
        // A missing file counts as a fold only after it has been seen once.
        sawFold = sawFold || (sawAppend && !there);
        // Never more appended than the manifest holds itself.
        if (there) {
            EXPECT_LE(fs::file_size(appended), fs::file_size(file()));
        }
        // Checked after every step, so a segment lost or doubled just at a fold shows up with its
        // number.
        ASSERT_EQ(runTask(store.load(track)), stored) << n;
    }
    EXPECT_TRUE(sawAppend);
    EXPECT_TRUE(sawFold);
    EXPECT_EQ(stored.segments.size(), 40u);
}

TEST_F(CanonicalStore, ACutAppendedLineAndLinesTheManifestAlreadyHoldsAreSkipped)
{
    const auto always = [] { return true; };
    auto stored =
        runTask(store.mergeAndPersist(manifest(0, 19, TrackLifecycle::Growing), always, track))
            .value()
            .value();
    // Puts one genuine line for segment 20 into the appended file. The stored track now ends at 42
    // s.
    ASSERT_TRUE(
        store.mergeInto(stored, manifest(19, 20, TrackLifecycle::Growing), always, track).value());
    const auto appended = fs::path(file().string() + ".appended");
    // A crash cut the next line short; a line left from before a rewrite names a segment that
    // the manifest holds with other tags, and one does not continue the positions.
    {
        // Appending keeps the genuine line in front of the bad ones. Segment 5 has its right
        // position, 10 s, but a duration of 1 µs. Segment 22 claims 44 s while the track ends at
        // 42 s. The last line has no newline.
        std::ofstream out(appended, std::ios::app | std::ios::binary);
        out << R"({"discontinuitySequence":0,"mediaSequence":5,"durationUs":1,)"
            << R"("mediaPositionUs":10000000,"tags":["#EXTINF:0.000001,"]})" << '\n'
            << R"({"discontinuitySequence":0,"mediaSequence":22,"durationUs":2000000,)"
            << R"("mediaPositionUs":44000000,"tags":["#EXTINF:2,"]})" << '\n'
            << R"({"discontinuitySequence":0,"mediaSequ)";
    }
    auto loaded = runTask(store.load(track));
    ASSERT_TRUE(loaded);
    // The bad lines are dropped without making the load fail, and segment 20 from the line before
    // them is kept.
    EXPECT_EQ(*loaded, stored);

    // The next append after the cut line is read back whole.
    ASSERT_TRUE(
        store.mergeInto(*loaded, manifest(20, 21, TrackLifecycle::Growing), always, track).value());
    const auto again = runTask(store.load(track));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *loaded);
    // Segment 21 ends at 44 s, just where the stray line for 22 begins, yet that line must stay
    // out.
    EXPECT_EQ(sequencesOf(*again).back(), 21);
}

TEST_F(CanonicalStore, AnAccountChangeDuringAnAppendTakesItBack)
{
    const auto always = [] { return true; };
    auto stored =
        runTask(store.mergeAndPersist(manifest(0, 9, TrackLifecycle::Growing), always, track))
            .value()
            .value();
    // A first append that succeeds gives the file content of its own, so the test can tell taking
    // back one line from removing everything.
    ASSERT_TRUE(
        store.mergeInto(stored, manifest(9, 10, TrackLifecycle::Growing), always, track).value());
    const auto appended = fs::path(file().string() + ".appended");
    const auto before = bytesOf(appended);
    const auto kept = stored;

    // Yes at first and no afterwards, so the change comes after mergeInto has begun its work.
    int asked = 0;
    const auto changed = store.mergeInto(
        stored, manifest(10, 11, TrackLifecycle::Growing), [&asked] { return ++asked == 1; },
        track);
    EXPECT_FALSE(changed.value());
    // File and manifest in memory must both return to their earlier state. If only one did, later
    // appends would build on segments the other does not have.
    EXPECT_EQ(bytesOf(appended), before);
    EXPECT_EQ(stored, kept);
    // Here the very first answer is no, and again nothing may change.
    EXPECT_FALSE(
        store
            .mergeInto(
                stored, manifest(10, 11, TrackLifecycle::Growing), [] { return false; }, track)
            .value());
    EXPECT_EQ(runTask(store.load(track)), kept);
}
