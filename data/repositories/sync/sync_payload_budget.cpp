/*
 * Packs item positions greedily, in input order, into request envelopes that stay within a byte
 * budget. The quick planner predicts each envelope's size by adding up item sizes and checks every
 * closed batch against a real encoding. The first mismatch discards its whole plan, and the exact
 * planner starts again from position 0, encoding every candidate. Both planners apply the same
 * rules for closing a batch and listing an oversized item, so a change to one must be made in the
 * other.
 */
#include "data/repositories/sync/sync_payload_budget.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include <optional>

namespace zavro {

namespace {

// Sizes and fingerprints both come from this text, so they describe the same bytes. The replace
// handler matters because the library's default throws on invalid UTF-8, which would let one bad
// string abort the whole plan.
std::string compactText(const nlohmann::ordered_json &value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Failure envelopeTooLarge(std::int64_t bytes, std::int64_t budget)
{
    return Failure::make(FailureKind::Unknown,
                         "SyncPushEnvelopeTooLarge: the envelope without items takes " +
                             std::to_string(bytes) + " bytes of a budget of " +
                             std::to_string(budget));
}

OversizedSyncItem oversizedItem(std::int64_t envelopeBytes, const nlohmann::ordered_json &item)
{
    return OversizedSyncItem{envelopeBytes, syncPayloadFingerprint(item)};
}

/// The incremental plan, or none when the builder's envelopes do not measure as the sum of their
/// parts (its layout is not one array of the items' wire maps).
std::optional<SyncBatchIndexPlan> planIncrementally(std::size_t count,
                                                    const SyncItemEncoder &encode,
                                                    const SyncEnvelopeBuilder &build,
                                                    std::int64_t emptyBytes, std::int64_t budget)
{
    // The comma between two array elements. With an empty envelope of 12 bytes, items of 10 bytes
    // and a budget of 40, the sums run 22, 33, 44, so the third item opens a new batch at 22.
    constexpr std::int64_t separatorBytes = 1;
    SyncBatchIndexPlan plan;
    std::vector<std::size_t> current;
    // Holds the predicted size of build(current) at every step; close() relies on that.
    std::int64_t currentBytes = emptyBytes;
    // Each closed batch is measured once for real, so a wrong sum shows before it is used.
    const auto close = [&]() -> bool {
        // Nothing is open at the start or right after an oversized item, and an empty batch must
        // not enter the plan.
        if (current.empty())
            return true;
        if (encodedJsonBytes(build(current)) != currentBytes)
            return false;
        plan.batches.push_back(std::move(current));
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before it is
        // filled again.
        current.clear();
        currentBytes = emptyBytes;
        return true;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const auto item = encode(i);
        const auto itemBytes = encodedJsonBytes(item);
        // The first item of a batch has no comma before it, so it takes the path below instead. A
        // sum equal to the budget still fits.
        if (!current.empty() && currentBytes + separatorBytes + itemBytes <= budget) {
            current.push_back(i);
            currentBytes += separatorBytes + itemBytes;
            continue;
        }
        // The open batch closes even if this item turns out oversized, so items on either side of
        // an oversized one never share a batch.
        if (!close())
            return std::nullopt;
        const auto aloneBytes = emptyBytes + itemBytes;
        if (aloneBytes <= budget) {
            current.push_back(i);
            currentBytes = aloneBytes;
            continue;
        }
        // An oversized item never passes through close(), so its sum is checked here against a
        // real envelope.
        const auto measured = encodedJsonBytes(build({i}));
        if (measured != aloneBytes)
            return std::nullopt;
        plan.oversized.push_back(oversizedItem(measured, item));
    }
    if (!close())
        return std::nullopt;
    return plan;
}

} // namespace

std::int64_t encodedJsonBytes(const nlohmann::ordered_json &value)
{
    return static_cast<std::int64_t>(compactText(value).size());
}

std::string syncPayloadFingerprint(const nlohmann::ordered_json &value)
{
    const auto text = compactText(value);
    // The byte array only points into text and copies nothing, so text has to stay a named local
    // until the hash is done.
    const auto digest = QCryptographicHash::hash(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

SyncPushPayloadTooLarge SyncPushPayloadTooLarge::forRecorder(const OversizedSyncItem &item)
{
    return SyncPushPayloadTooLarge{"recorder", item.encodedBytes, item.fingerprint};
}

SyncPushPayloadTooLarge SyncPushPayloadTooLarge::forDizuvorare(const OversizedSyncItem &item)
{
    return SyncPushPayloadTooLarge{"dizuvorare", item.encodedBytes, item.fingerprint};
}

Failure SyncPushPayloadTooLarge::toFailure() const
{
    return Failure::make(FailureKind::Unknown,
                         "SyncPushPayloadTooLarge(target: " + target + ", encodedBytes: " +
                             std::to_string(encodedBytes) + ", fingerprint: " + fingerprint + ")");
}

Result<SyncBatchIndexPlan> planSyncBatchIndices(std::size_t count, const SyncItemEncoder &encode,
                                                const SyncEnvelopeBuilder &build,
                                                std::int64_t budget)
{
    const auto emptyBytes = encodedJsonBytes(build({}));
    if (emptyBytes > budget)
        return envelopeTooLarge(emptyBytes, budget);
    // An empty result means the sizes did not add up and is not an error. The fallback calls
    // encode and build again for the same positions, so both must give the same answer each time.
    if (auto plan = planIncrementally(count, encode, build, emptyBytes, budget))
        return std::move(*plan);
    return planSyncBatchIndicesExactly(count, encode, build, budget);
}

Result<SyncBatchIndexPlan> planSyncBatchIndicesExactly(std::size_t count,
                                                       const SyncItemEncoder &encode,
                                                       const SyncEnvelopeBuilder &build,
                                                       std::int64_t budget)
{
    const auto emptyBytes = encodedJsonBytes(build({}));
    if (emptyBytes > budget)
        return envelopeTooLarge(emptyBytes, budget);
    SyncBatchIndexPlan plan;
    std::vector<std::size_t> current;
    for (std::size_t i = 0; i < count; ++i) {
        // Tried on a copy, so current stays as it was when the longer envelope does not fit.
        auto candidate = current;
        candidate.push_back(i);
        if (encodedJsonBytes(build(candidate)) <= budget) {
            current = std::move(candidate);
            continue;
        }
        if (!current.empty()) {
            plan.batches.push_back(std::move(current));
            current.clear();
        }
        // Only a lone envelope decides whether the item is oversized; failing to fit beside others
        // just moves it to the next batch.
        const auto alone = encodedJsonBytes(build({i}));
        if (alone <= budget)
            current.push_back(i);
        else
            plan.oversized.push_back(oversizedItem(alone, encode(i)));
    }
    if (!current.empty())
        plan.batches.push_back(std::move(current));
    return plan;
}

} // namespace zavro
