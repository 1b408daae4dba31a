/*
 * Checks the sidecar that records a cached segment's key, length, digest and persistence status,
 * using real files in a temporary directory. The fixture writes a segment, hashes it and stores a
 * matching ephemeral record; the tests then read that record back, damage one half of the pair, or
 * promote it. The bytes must be on disk before their digest can be taken. Because cached()
 * rewrites both files, calling it again returns a test to a known state.
 */
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include "tests/support/run_task.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using zavro::test::runTask;
namespace fs = std::filesystem;

namespace {

const SegmentKey segmentKey{"a b/c", 2, 17};

void writeSegmentFile(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a caller may hash or read it at once. An existing file is truncated first.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SidecarStore : public testing::Test
{
public:
    /// A segment with an accepted ephemeral sidecar.
    SegmentCacheMetadata cached(const std::string &bytes = "segment bytes")
    {
        writeSegmentFile(segment, bytes);
        SegmentCacheMetadata record{segmentKey, static_cast<std::int64_t>(bytes.size()),
                                    *SegmentCacheMetadataStore::sha256Of(segment),
                                    SegmentPersistenceStatus::Ephemeral};
        EXPECT_TRUE(runTask(store.writeAtomic(segment, record)).ok());
        return record;
    }

    QTemporaryDir dir;
    // Declared after dir because its initializer reads dir.path(), and members are built in
    // declaration order.
    fs::path segment = fs::path(dir.path().toStdString()) / "track" / "2" / "17.ts";
    SegmentCacheMetadataStore store;
};

} // namespace

TEST_F(SidecarStore, WritesTheCompactFormBesideTheSegmentAndReadsItBack)
{
    const auto record = cached();
    const auto sidecar = segment.parent_path() / "17.ts.metadata-v1.json";
    EXPECT_EQ(SegmentCacheMetadataStore::fileFor(segment), sidecar);
    // The comparison is on exact text, so member order and the absence of spaces are part of what
    // is checked. The length is 13 because "segment bytes" has 13 characters.
    EXPECT_EQ(readAll(sidecar), R"({"schemaVersion":1,"trackId":"a b/c","discontinuitySequence":2,)"
                                R"("mediaSequence":17,"length":13,"sha256":")" +
                                    record.sha256 + R"(","persistenceStatus":"ephemeral"})");
    EXPECT_FALSE(fs::exists(sidecar.string() + ".next"));
    EXPECT_EQ(runTask(store.read(segment)), record);
    EXPECT_TRUE(SegmentCacheMetadataStore::isValidSegment(segment, segmentKey));
}

TEST_F(SidecarStore, RefusedSidecarsReadAsAbsent)
{
    const std::string digest(64, 'a');
    const auto valid = nlohmann::ordered_json{{"schemaVersion", 1},
                                              {"trackId", "t"},
                                              {"discontinuitySequence", 0},
                                              {"mediaSequence", 3},
                                              {"length", 5},
                                              {"sha256", digest},
                                              {"persistenceStatus", "persistent"}};
    // Changes one member of an otherwise accepted record, so a refusal can come only from that
    // member. Each call works on its own copy.
    const auto with = [&](const char *member, nlohmann::ordered_json value) {
        auto json = valid;
        json[member] = std::move(value);
        return json.dump();
    };
    struct Case
    {
        const char *name;
        std::string text;
        bool accepted;
    };
    // The first case shows that member order does not matter on reading, unlike on writing. 5.0 is
    // refused although it equals 5, because it is written as a floating-point number. The last
    // case nests 100 arrays and must also end as an absent record.
    const Case cases[] = {
        {"valid, keys in another order",
         R"({"persistenceStatus":"persistent","sha256":")" + digest +
             R"(","length":5,"mediaSequence":3,"discontinuitySequence":0,"trackId":"t",)"
             R"("schemaVersion":1})",
         true},
        {"schema version 2", with("schemaVersion", 2), false},
        {"length 1.5", with("length", 1.5), false},
        {"length 5.0", with("length", 5.0), false},
        {"negative media sequence", with("mediaSequence", -1), false},
        {"digest of 63 characters", with("sha256", std::string(63, 'a')), false},
        {"another status word", with("persistenceStatus", "kept"), false},
        {"empty track id", with("trackId", ""), false},
        {"an array", "[1,2]", false},
        {"not JSON", "{\"schemaVersion\":", false},
        {"nested deep", std::string(100, '[') + std::string(100, ']'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No segment file is written in this test, so readSync judges the sidecar on its own.
        writeSegmentFile(SegmentCacheMetadataStore::fileFor(segment), c.text);
        EXPECT_EQ(SegmentCacheMetadataStore::readSync(segment).has_value(), c.accepted);
    }
    EXPECT_EQ(SegmentCacheMetadata::fromJson(nlohmann::ordered_json::array()).failure().message(),
              "Segment metadata must be an object");
    EXPECT_EQ(SegmentCacheMetadata::fromJson(nlohmann::ordered_json::parse(with("length", -1)))
                  .failure()
                  .message(),
              "Invalid segment metadata");
}

TEST_F(SidecarStore, ASegmentIsValidOnlyWhenItsSidecarDescribesItsBytes)
{
    struct Case
    {
        const char *name;
        std::function<void(SidecarStore &)> damage;
        bool valid;
    };
    const Case cases[] = {
        {"untouched", [](SidecarStore &) {}, true},
        {"another key asked", [](SidecarStore &) {}, false},
        {"a byte changed, same length",
         [](SidecarStore &t) { writeSegmentFile(t.segment, "Segment bytes"); }, false},
        {"recorded length differs",
         [](SidecarStore &t) {
             // The record now says 14 bytes while the file holds 13 with an unchanged digest, so
             // the length alone must be enough to refuse it.
             auto record = *SegmentCacheMetadataStore::readSync(t.segment);
             record.length += 1;
             (void)runTask(t.store.writeAtomic(t.segment, record));
         },
         false},
        {"no sidecar",
         [](SidecarStore &t) { fs::remove(SegmentCacheMetadataStore::fileFor(t.segment)); }, false},
        {"no segment", [](SidecarStore &t) { fs::remove(t.segment); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        (void)cached();
        c.damage(*this);
        // The damage functions cannot change the key that is asked for, so this case is picked out
        // by its name; it asks for sequence 18 while the sidecar says 17.
        const auto asked =
            std::string(c.name) == "another key asked" ? SegmentKey{"a b/c", 2, 18} : segmentKey;
        EXPECT_EQ(SegmentCacheMetadataStore::isValidSegment(segment, asked), c.valid);
    }
}

TEST_F(SidecarStore, PromotionKeepsOnlyWhatTheCurrentAccountFetched)
{
    (void)cached();
    EXPECT_FALSE(runTask(store.promote([] { return true; }, SegmentKey{"other", 2, 17}, segment)));
    EXPECT_FALSE(runTask(store.promote([] { return false; }, segmentKey, segment)));
    EXPECT_EQ(runTask(store.read(segment))->persistenceStatus, SegmentPersistenceStatus::Ephemeral);

    EXPECT_TRUE(runTask(store.promote([] { return true; }, segmentKey, segment)));
    EXPECT_EQ(runTask(store.read(segment))->persistenceStatus,
              SegmentPersistenceStatus::Persistent);
    // Already persistent: true without writing.
    const auto sidecar = SegmentCacheMetadataStore::fileFor(segment);
    const auto written = fs::last_write_time(sidecar);
    // Moved back an hour so that a rewrite would show. Without this, a rewrite right after the
    // first one could fall within the file system's time resolution and go unnoticed.
    fs::last_write_time(sidecar, written - std::chrono::hours{1});
    EXPECT_TRUE(runTask(store.promote([] { return true; }, segmentKey, segment)));
    EXPECT_EQ(fs::last_write_time(sidecar), written - std::chrono::hours{1});

    // The account changes while the sidecar is written: both files go.
    (void)cached();
    // The callback allows the first ask and refuses each later one. cached() has made the record
    // ephemeral again; without that the promotion would have nothing to write.
    int asked = 0;
    EXPECT_FALSE(runTask(store.promote([&asked] { return ++asked == 1; }, segmentKey, segment)));
    EXPECT_FALSE(fs::exists(segment));
    EXPECT_FALSE(fs::exists(sidecar));
    EXPECT_FALSE(runTask(store.promote([] { return true; }, segmentKey, segment)));
}
