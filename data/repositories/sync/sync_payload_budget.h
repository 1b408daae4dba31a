#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zavro {

/// Every push of own changes travels in JSON envelopes of at most this many bytes (inclusive).
inline constexpr std::int64_t syncPayloadBudget = 524288;

/// The bytes of the compact UTF-8 JSON text of `value`: no spaces, keys in insertion order,
/// non-ASCII characters as they are (invalid UTF-8 counted as its replacement character).
std::int64_t encodedJsonBytes(const nlohmann::ordered_json &value);
/// SHA-256 of those bytes as 64 lower-case hex digits; equal wire forms, equal fingerprints.
std::string syncPayloadFingerprint(const nlohmann::ordered_json &value);

/// An item too large for an envelope even alone. It does not hold the item.
struct OversizedSyncItem
{
    /// The size of the envelope that holds this item alone.
    std::int64_t encodedBytes = 0;
    /// The fingerprint of the item's own encoded form.
    std::string fingerprint;

    bool operator==(const OversizedSyncItem &) const = default;
};

/// Items packed in order into envelopes within the budget, and those too large alone.
template <typename T> struct SyncBatchPlan
{
    std::vector<std::vector<T>> batches;
    std::vector<OversizedSyncItem> oversized;
};

/// The same plan by item positions.
struct SyncBatchIndexPlan
{
    std::vector<std::vector<std::size_t>> batches;
    std::vector<OversizedSyncItem> oversized;

    bool operator==(const SyncBatchIndexPlan &) const = default;
};

/// The wire map of the item at a position.
using SyncItemEncoder = std::function<nlohmann::ordered_json(std::size_t index)>;
/// The complete request envelope of the items at these positions (possibly none), as sent. It
/// must carry each item's wire map unchanged, in the given order, as the elements of one JSON
/// array; the planner then sizes envelopes by adding up (prefix, separators, item bytes) and
/// checks every closed batch against its real encoding.
using SyncEnvelopeBuilder =
    std::function<nlohmann::ordered_json(const std::vector<std::size_t> &indices)>;

/// One change excluded from a push as too large; `target` names the peer.
struct SyncPushPayloadTooLarge
{
    std::string target;
    std::int64_t encodedBytes = 0;
    std::string fingerprint;

    static SyncPushPayloadTooLarge forRecorder(const OversizedSyncItem &item);
    static SyncPushPayloadTooLarge forDizuvorare(const OversizedSyncItem &item);
    Failure toFailure() const;
};

/// Packs `count` items in order: an item joins the current envelope while it stays within
/// `budget`, else it starts the next one; an item whose lone envelope exceeds the budget is listed
/// as oversized and joins none. Fails ("SyncPushEnvelopeTooLarge") when the envelope without items
/// already exceeds the budget. Linear in the items' encoded size.
Result<SyncBatchIndexPlan> planSyncBatchIndices(std::size_t count, const SyncItemEncoder &encode,
                                                const SyncEnvelopeBuilder &build,
                                                std::int64_t budget = syncPayloadBudget);
/// The same plan with every candidate envelope encoded in full: quadratic in a batch's length.
/// The incremental planner falls back to it for a builder that does not lay items out as one
/// array; tests compare the two.
Result<SyncBatchIndexPlan> planSyncBatchIndicesExactly(std::size_t count,
                                                       const SyncItemEncoder &encode,
                                                       const SyncEnvelopeBuilder &build,
                                                       std::int64_t budget = syncPayloadBudget);

/// `planSyncBatchIndices` over items: `encode(item)` gives an item's wire map, `build(items)` the
/// envelope of a list of items.
template <typename T, typename Encode, typename Build>
Result<SyncBatchPlan<T>> planSyncBatches(const std::vector<T> &items, Encode encode, Build build,
                                         std::int64_t budget = syncPayloadBudget)
{
    const SyncItemEncoder byIndex = [&](std::size_t index) { return encode(items[index]); };
    const SyncEnvelopeBuilder envelope = [&](const std::vector<std::size_t> &indices) {
        std::vector<T> chosen;
        chosen.reserve(indices.size());
        for (const auto index : indices)
            chosen.push_back(items[index]);
        return build(chosen);
    };
    auto planned = planSyncBatchIndices(items.size(), byIndex, envelope, budget);
    if (!planned)
        return planned.failure();
    SyncBatchPlan<T> plan;
    plan.oversized = std::move(planned.value().oversized);
    plan.batches.reserve(planned.value().batches.size());
    for (const auto &batch : planned.value().batches) {
        std::vector<T> chosen;
        chosen.reserve(batch.size());
        for (const auto index : batch)
            chosen.push_back(items[index]);
        plan.batches.push_back(std::move(chosen));
    }
    return plan;
}

} // namespace zavro
