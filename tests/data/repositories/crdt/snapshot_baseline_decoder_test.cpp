/*
 * Exercises SnapshotBaselineDecoder from raw JSON list to verified checksum: entries are read,
 * their canonical text is decoded, hashed and counted, and a hash is compared with an expected
 * one. Small helpers build the canonical texts, and several tests pin literal hashes and byte
 * counts, so a change to the helper text invalidates those numbers. Decoding is run both directly
 * and through a task, and the two must agree. Failures are checked mostly by their exact message.
 */
#include "data/repositories/crdt/snapshot_baseline_decoder.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace zavro;
using zavro::test::runTask;

namespace {

// Arguments are inserted without JSON escaping, so a quote or backslash in one would break the
// text. The fixed part is 120 bytes, so id "a", type "session" and owner "u" give 120 + 1 + 7 + 1
// = 129.
std::string canonical(const std::string &id, const std::string &type = "session",
                      const std::string &owner = "u")
{
    return R"({"id":")" + id + R"(","type":")" + type +
           R"(","meta":{"created_at":"0000000000001:000000:n1","updated_at":"0000000000001:000000:n1","owner_id":")" +
           owner + R"("}})";
}

// The declared id and type repeat those inside the text, which decode requires to match.
SnapshotDecodeEntry entry(const std::string &id, const std::string &type = "session")
{
    return {canonical(id, type), id, type};
}

// Keeps the order of the result instead of sorting, so callers can assert on the decoder's own
// ordering.
std::vector<std::string> decodedIds(const SnapshotDecodeResult &result)
{
    std::vector<std::string> ids;
    for (const auto &document : result.documents)
        ids.push_back(document.document.id);
    return ids;
}

} // namespace

TEST(SnapshotBaselineDecoder, AnEmptyListHashesTheEmptyInput)
{
    const auto result = SnapshotBaselineDecoder::decode({});
    // ASSERT leaves the test on failure, so the dereferences below run only on a successful
    // result.
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->documents.empty());
    EXPECT_EQ(result->stateBytes, 0);
    // This is the SHA-256 digest of zero bytes.
    EXPECT_EQ(result->hash, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SnapshotBaselineDecoder, HashesIdsInCodeUnitOrderWhateverTheListOrder)
{
    const std::vector<std::vector<SnapshotDecodeEntry>> orders = {
        {entry("ab"), entry("a"), entry("Bz")},
        {entry("Bz"), entry("ab"), entry("a")},
    };
    for (const auto &entries : orders) {
        const auto result = SnapshotBaselineDecoder::decode(entries);
        ASSERT_TRUE(result.ok()) << result.failure().toString();
        // 'B' (0x42) sorts before 'a' (0x61), and "a" before "ab" because it is a prefix; a
        // locale-aware or case-insensitive sort would give another order and another hash.
        EXPECT_EQ(decodedIds(*result), (std::vector<std::string>{"Bz", "a", "ab"}));
        EXPECT_EQ(result->hash, "2176241552f93a052af8a1ccff8046e9f8ad673281eb8194e8f3e619146d02dc");
        // 130 + 129 + 130 bytes for the three texts, with no separators counted.
        EXPECT_EQ(result->stateBytes, 389);
    }
}

TEST(SnapshotBaselineDecoder, HashesAndCountsTheUtf8BytesOfNonAsciiText)
{
    SnapshotDecodeEntry nonAscii{canonical("x", "session", "Zoë 😀"), "x", "session"};
    // Counted in UTF-16 code units: 128 for the rest of the text plus 6 for the owner, where the
    // emoji takes two.
    EXPECT_EQ(SnapshotBaselineDecoder::canonicalLength({nonAscii}), 134U);
    const auto result = SnapshotBaselineDecoder::decode({nonAscii});
    ASSERT_TRUE(result.ok()) << result.failure().toString();
    EXPECT_EQ(result->hash, "7ed1fada0abad1a61c1e7cc05c28a207d6e8667e3283504392a9c7a9df2bc98b");
    // In UTF-8 the same owner takes 9 bytes (ë is two, the emoji four), so 128 + 9 = 137.
    EXPECT_EQ(result->stateBytes, 137);
    EXPECT_EQ(result->documents.front().canonicalJson, *nonAscii.canonical);
}

TEST(SnapshotBaselineDecoder, RefusesEntriesThatCannotBeVerified)
{
    struct Case
    {
        const char *name;
        SnapshotDecodeEntry bad;
        std::string message;
    };
    const std::string malformed = "Malformed canonical CRDT snapshot state.";
    const std::string missing = "CRDT snapshot state is missing crdt_state_canonical; the checksum "
                                "cannot be verified byte-for-byte.";
    const Case cases[] = {
        {"other id", {canonical("b"), "a", "session"}, malformed},
        {"other type", {canonical("a", "scene"), "a", "session"}, malformed},
        {"not an object", {"[1]", "a", "session"}, malformed},
        {"no canonical text", {std::nullopt, "a", "session"}, missing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A valid entry comes first, so one bad entry must fail the whole list rather than be
        // skipped.
        const auto result = SnapshotBaselineDecoder::decode({entry("ok"), c.bad});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().message().value_or(""), c.message);
    }
    // Text that does not parse at all must also come back as a failed result; its message is not
    // pinned here.
    EXPECT_FALSE(SnapshotBaselineDecoder::decode({{"{not json", "a", "session"}}).ok());
}

TEST(SnapshotBaselineDecoder, ReadsEntriesAndRefusesOnesWithoutTextIdOrType)
{
    const auto list = nlohmann::ordered_json::parse(
        R"([{"id":"a","type":"session","crdt_state_canonical":"x","extra":1},
            {"id":"b","type":"scene","crdt_state_canonical":{"id":"b"}}])");
    const auto entries = SnapshotBaselineDecoder::readEntries(list);
    ASSERT_TRUE(entries.ok());
    // Unknown keys are ignored. Canonical state given as an object instead of a string is read as
    // nullopt, not refused here; decode rejects such an entry later.
    EXPECT_EQ(*entries, (std::vector<SnapshotDecodeEntry>{{"x", "a", "session"},
                                                          {std::nullopt, "b", "scene"}}));
    const auto bad = nlohmann::ordered_json::parse(R"([{"id":1,"type":"session"}])");
    EXPECT_FALSE(SnapshotBaselineDecoder::readEntries(bad).ok());
    const auto noType = nlohmann::ordered_json::parse(R"([{"id":"a"}])");
    EXPECT_FALSE(SnapshotBaselineDecoder::readEntries(noType).ok());
}

TEST(SnapshotBaselineDecoder, TheWorkerGivesTheSameResultAsTheCallingThread)
{
    // Pad one owner id so that the texts sum to exactly one below, then exactly at, the bound.
    const auto base = canonical("a", "session", "");
    for (const std::size_t total :
         {SnapshotBaselineDecoder::workerThreshold - 1, SnapshotBaselineDecoder::workerThreshold}) {
        SCOPED_TRACE(total);
        // With an empty owner the base is 128 bytes, so the threshold must exceed 128 or this
        // unsigned subtraction wraps around.
        const std::string owner(total - base.size(), 'o');
        std::vector<SnapshotDecodeEntry> entries{
            {canonical("a", "session", owner), "a", "session"}};
        ASSERT_EQ(SnapshotBaselineDecoder::canonicalLength(entries), total);
        const auto direct = SnapshotBaselineDecoder::decode(entries);
        const auto awaited = runTask(SnapshotBaselineDecoder::decodeEntries(entries));
        ASSERT_TRUE(direct.ok());
        ASSERT_TRUE(awaited.ok()) << awaited.failure().toString();
        EXPECT_EQ(awaited->hash, direct->hash);
        // The padding is ASCII, so code units and UTF-8 bytes coincide and both counts equal
        // total.
        EXPECT_EQ(awaited->stateBytes, static_cast<std::int64_t>(total));
        EXPECT_EQ(decodedIds(*awaited), decodedIds(*direct));
    }
}

TEST(SnapshotBaselineDecoder, AFailureOnTheWorkerReachesTheCaller)
{
    // Leading spaces are legal JSON whitespace, so the text parses, as an array rather than an
    // object, while its length exceeds the threshold by two.
    std::string big(SnapshotBaselineDecoder::workerThreshold, ' ');
    const auto result = runTask(SnapshotBaselineDecoder::decodeEntries({{big + "[]", "a", "t"}}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().message().value_or(""), "Malformed canonical CRDT snapshot state.");
}

TEST(SnapshotBaselineDecoder, AcceptsOnlyTheExactLowercaseHash)
{
    const std::string computed = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    EXPECT_TRUE(SnapshotBaselineDecoder::verifyChecksum(computed, computed).ok());
    std::string upper = computed;
    for (auto &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the case of the hex letters differs, so the same digest value is still refused, and the
    // message quotes both strings unchanged.
    const auto refused = SnapshotBaselineDecoder::verifyChecksum(upper, computed);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().message().value_or(""),
              "CRDT snapshot checksum mismatch (server " + upper + ", computed " + computed + ").");
}
