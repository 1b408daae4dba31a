/*
 * Checks how sync items are packed into batches whose encoded envelope stays within
 * syncPayloadBudget bytes. Helpers build items and envelopes of an exact encoded length, so a test
 * can sit on the limit or one byte beside it. The fast planner is then compared with
 * planSyncBatchIndicesExactly, on random lists and with a builder that wraps its items. The last
 * test covers the byte count and the fingerprint of a payload.
 */
#include "data/repositories/sync/sync_payload_budget.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

using namespace zavro;
using nlohmann::ordered_json;

namespace {

/// An item whose wire map {"v":"xxx…"} takes exactly `bytes` bytes (at least 8).
ordered_json itemOf(std::int64_t bytes)
{
    // The frame {"v":""} is 8 bytes long, so 100 gives 92 letters; less than 8 would wrap around
    // in the cast to size_t.
    return ordered_json{{"v", std::string(static_cast<std::size_t>(bytes - 8), 'x')}};
}

/// {"changes":[…]}, after a filler key that makes the empty envelope `emptyBytes` long (at least
/// 21).
struct Envelope
{
    std::int64_t emptyBytes = 14;
    ordered_json operator()(const std::vector<ordered_json> &items) const
    {
        ordered_json envelope;
        // The filler "p":"", adds 7 bytes to the bare 14, hence 21 as the base: 40 gives 19
        // letters. Values from 15 to 20 would make the length negative and must not be used.
        if (emptyBytes > 14)
            envelope["p"] = std::string(static_cast<std::size_t>(emptyBytes - 21), 'p');
        envelope["changes"] = ordered_json::array();
        for (const auto &item : items)
            envelope["changes"].push_back(item);
        return envelope;
    }
};

/// Plans sized items; each batch as the item sizes it holds.
struct Planned
{
    std::vector<std::vector<std::int64_t>> batches;
    std::vector<std::int64_t> oversized;
};

Result<Planned> plan(const std::vector<std::int64_t> &sizes, Envelope envelope = {})
{
    const auto planned = planSyncBatches(
        sizes, [](std::int64_t size) { return itemOf(size); },
        [&](const std::vector<std::int64_t> &chosen) {
            std::vector<ordered_json> items;
            for (auto size : chosen)
                items.push_back(itemOf(size));
            return envelope(items);
        });
    if (!planned)
        return planned.failure();
    Planned out{planned.value().batches, {}};
    // Of an oversized item only the encoded size is kept, which counts the envelope around it as
    // well.
    for (const auto &o : planned.value().oversized)
        out.oversized.push_back(o.encodedBytes);
    return out;
}

} // namespace

TEST(SyncPayloadBudget, PacksInOrderAndListsWhatDoesNotFitAlone)
{
    // The envelope of one item of size s takes 14 + s bytes; each further item adds 1 + s.
    constexpr std::int64_t fitsAlone = syncPayloadBudget - 14;
    struct Case
    {
        const char *name;
        std::vector<std::int64_t> sizes;
        std::int64_t emptyBytes;
        std::vector<std::vector<std::int64_t>> batches;
        std::vector<std::int64_t> oversized;
    };
    // Filling exactly: with a as the first size, 14 + a + 1 + (fitsAlone - a - 1) is the budget.
    // In the second case 100 and 100 would fit together, yet the huge item between them ends the
    // batch. The last case shows that an envelope may use up the whole budget: the plan succeeds,
    // and both items come back as oversized.
    const std::vector<Case> cases = {
        {"no items", {}, 14, {}, {}},
        {"small, huge, small",
         {100, fitsAlone + 1, 100},
         14,
         {{100}, {100}},
         {syncPayloadBudget + 1}},
        {"exactly the budget alone fits", {fitsAlone}, 14, {{fitsAlone}}, {}},
        {"one byte over is oversized", {fitsAlone + 1}, 14, {}, {syncPayloadBudget + 1}},
        {"two that fill the budget exactly",
         {fitsAlone / 2, fitsAlone - fitsAlone / 2 - 1},
         14,
         {{fitsAlone / 2, fitsAlone - fitsAlone / 2 - 1}},
         {}},
        {"one byte more splits them",
         {fitsAlone / 2, fitsAlone - fitsAlone / 2},
         14,
         {{fitsAlone / 2}, {fitsAlone - fitsAlone / 2}},
         {}},
        {"an empty envelope at the limit takes nothing",
         {8, 100},
         syncPayloadBudget,
         {},
         {syncPayloadBudget + 8, syncPayloadBudget + 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto planned = plan(c.sizes, Envelope{c.emptyBytes});
        ASSERT_TRUE(planned.ok());
        EXPECT_EQ(planned.value().batches, c.batches);
        EXPECT_EQ(planned.value().oversized, c.oversized);
    }
}

TEST(SyncPayloadBudget, AnEnvelopeOverTheBudgetWithoutItemsFails)
{
    // One byte more than the limit case above turns the result into a failure, although the item
    // itself is tiny, because not even an empty batch would fit.
    const auto planned = plan({10}, Envelope{syncPayloadBudget + 1});
    ASSERT_FALSE(planned.ok());
    EXPECT_NE(planned.failure().message().value_or("").find("SyncPushEnvelopeTooLarge"),
              std::string::npos);
}

TEST(SyncPayloadBudget, GivesThePlansOfTheFullEncodingForRandomLists)
{
    // A fixed seed repeats the same lists on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> size(8, 200'000);
    for (int round = 0; round < 30; ++round) {
        std::vector<ordered_json> items;
        const int count = 1 + round % 12;
        // An item of budget size cannot fit once an envelope surrounds it, so some random lists
        // also contain an oversized one. That needs at least three items, which holds in rounds 5,
        // 10, 15 and 20.
        for (int i = 0; i < count; ++i)
            items.push_back(round % 5 == 0 && i == 2 ? itemOf(syncPayloadBudget)
                                                     : itemOf(size(random)));
        const SyncItemEncoder encode = [&](std::size_t i) { return items[i]; };
        const SyncEnvelopeBuilder build = [&](const std::vector<std::size_t> &chosen) {
            std::vector<ordered_json> picked;
            for (auto i : chosen)
                picked.push_back(items[i]);
            return Envelope{40}(picked);
        };
        const auto fast = planSyncBatchIndices(items.size(), encode, build);
        const auto exact = planSyncBatchIndicesExactly(items.size(), encode, build);
        ASSERT_TRUE(fast.ok() && exact.ok());
        EXPECT_EQ(fast.value(), exact.value()) << "round " << round;
    }
}

TEST(SyncPayloadBudget, ABuilderThatWrapsItemsStillGetsTheExactPlan)
{
    std::vector<ordered_json> items = {itemOf(300'000), itemOf(200'000), itemOf(100'000)};
    const SyncItemEncoder encode = [&](std::size_t i) { return items[i]; };
    // Each item goes in wrapped, 10 bytes more than its wire map: sums would be wrong.
    const SyncEnvelopeBuilder build = [&](const std::vector<std::size_t> &chosen) {
        ordered_json envelope{{"changes", ordered_json::array()}};
        for (auto i : chosen)
            envelope["changes"].push_back(ordered_json{{"c", items[i]}});
        return envelope;
    };
    const auto fast = planSyncBatchIndices(items.size(), encode, build);
    const auto exact = planSyncBatchIndicesExactly(items.size(), encode, build);
    ASSERT_TRUE(fast.ok() && exact.ok());
    EXPECT_EQ(fast.value(), exact.value());
}

TEST(SyncPayloadBudget, SizesAreUtf8BytesAndFingerprintsFollowTheWireForm)
{
    const ordered_json umlaut{{"b", "ä"}, {"a", 1}};
    // The text has 15 characters but 16 bytes, since ä takes two in UTF-8.
    EXPECT_EQ(encodedJsonBytes(umlaut),
              static_cast<std::int64_t>(std::string(R"({"b":"ä","a":1})").size()));
    const auto once = syncPayloadFingerprint(umlaut);
    EXPECT_EQ(once, syncPayloadFingerprint(ordered_json{{"b", "ä"}, {"a", 1}}));
    EXPECT_EQ(once.size(), 64u);
    EXPECT_EQ(once.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(once, syncPayloadFingerprint(ordered_json{{"b", "ö"}, {"a", 1}}));
    // Keys keep their insertion order on the wire, so the same pairs in another order give another
    // fingerprint.
    EXPECT_NE(once, syncPayloadFingerprint(ordered_json{{"a", 1}, {"b", "ä"}}));
    // The digest of the compact text itself.
    EXPECT_EQ(syncPayloadFingerprint(ordered_json::object()),
              "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}
