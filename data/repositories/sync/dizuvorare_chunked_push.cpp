/*
 * Turns one push into a series of delta rounds that each fit the payload budget. Changes are first
 * filtered against the refusals, then encoded and planned into index batches, and each batch goes
 * through the injected round callback, which may report it as too large and so cause a split. The
 * wire's snapshot generation and the refusal store are shared with the rest of the client, so a
 * fingerprint marked here also filters later pushes. Batches run strictly one after another, and
 * the first error ends the push.
 */
#include "data/repositories/sync/dizuvorare_chunked_push.h"

#include "data/repositories/sync/dizuvorare_sync_refusals.h"
#include "data/repositories/sync/sync_payload_budget.h"

namespace zavro {

using nlohmann::ordered_json;
using RoundError = DizuvorareRoundError;

DizuvorareChunkedPush::DizuvorareChunkedPush(DizuvorareSyncWire &wire,
                                             DizuvorareSyncRefusals &refusals, SendRound sendRound,
                                             PullRound pullRound)
    : m_wire(wire), m_refusals(refusals), m_sendRound(std::move(sendRound)),
      m_pullRound(std::move(pullRound))
{}

QCoro::Task<DizuvorareStep> DizuvorareChunkedPush::send(std::vector<ChangeEntry> changes)
{
    const int wire = m_wire.wireVersion();
    const auto generationNow = m_wire.snapshotGeneration();
    std::vector<ChangeEntry> retained;
    bool droppedQuarantined = false;
    bool droppedOversized = false;
    for (auto &change : changes) {
        if (m_refusals.isQuarantined(change)) {
            droppedQuarantined = true;
            continue;
        }
        // A change that can't be encoded is kept here on purpose: the second encoding below meets
        // the same kind of failure and returns it to the caller instead of dropping the change
        // silently.
        const auto json = DizuvorareSyncWire::wireChange(change, wire, generationNow);
        if (json && m_refusals.isOversized(syncPayloadFingerprint(json.value()))) {
            droppedOversized = true;
            continue;
        }
        retained.push_back(std::move(change));
    }
    if (retained.empty()) {
        // An empty input or any oversized drop ends without a request; only a push emptied purely
        // by quarantine falls through to the pull.
        if (droppedQuarantined && !droppedOversized)
            co_return co_await m_pullRound();
        co_return DizuvorareStep{};
    }

    const auto vectors = co_await m_wire.readVectors();
    // Set before the items are encoded, since wireChange takes the generation as an input.
    m_wire.setSnapshotGeneration(vectors.generation);
    const auto holes = co_await m_wire.readHoles(wire);
    const auto missing = m_wire.readMissingDocuments();
    std::vector<ordered_json> items;
    items.reserve(retained.size());
    for (const auto &change : retained) {
        auto json = DizuvorareSyncWire::wireChange(change, wire, m_wire.snapshotGeneration());
        if (!json)
            co_return RoundError{RoundError::Kind::other, json.failure()};
        items.push_back(std::move(json.value()));
    }
    const auto head = m_wire.deltaHead(wire, vectors, holes, missing);
    const SyncItemEncoder encode = [&](std::size_t index) { return items[index]; };
    // The head is copied for each candidate batch, so the planner measures head and changes
    // together rather than the changes alone.
    const SyncEnvelopeBuilder build = [&](const std::vector<std::size_t> &indices) {
        auto envelope = head;
        auto list = ordered_json::array();
        for (const auto index : indices)
            list.push_back(items[index]);
        envelope["changes"] = std::move(list);
        return envelope;
    };
    auto plan = planSyncBatchIndices(items.size(), encode, build);
    if (!plan)
        co_return RoundError{RoundError::Kind::envelopeTooLarge, plan.failure()};

    std::optional<Failure> excluded;
    // Oversized items don't stop the others: they are marked, the first one's failure is kept, and
    // it is returned only once every batch has gone through without an error.
    for (const auto &item : plan.value().oversized) {
        m_refusals.markOversized(item.fingerprint);
        m_log.warning("dizuvorare sync change excluded: encoded_bytes=" +
                      std::to_string(item.encodedBytes) + " fingerprint=" + item.fingerprint);
        if (!excluded)
            excluded = SyncPushPayloadTooLarge::forDizuvorare(item).toFailure();
    }
    for (const auto &batch : plan.value().batches) {
        std::vector<ChangeEntry> chosen;
        for (const auto index : batch)
            chosen.push_back(retained[index]);
        const auto step = co_await sendBatch(std::move(chosen));
        if (step)
            co_return step;
    }
    if (excluded)
        co_return RoundError{RoundError::Kind::payloadTooLarge, *excluded};
    co_return DizuvorareStep{};
}

QCoro::Task<DizuvorareStep> DizuvorareChunkedPush::sendBatch(std::vector<ChangeEntry> batch)
{
    // The batch is passed as a copy because its changes are needed again if it has to be split.
    auto step = co_await m_sendRound(batch);
    if (!step || step->kind != RoundError::Kind::batchTooLarge)
        co_return step;
    if (batch.size() > 1) {
        // Five changes split into two and three, and each part may split again. The second part
        // starts only after the first ended without an error, which keeps the order of the
        // changes.
        const auto half = static_cast<std::ptrdiff_t>(batch.size() / 2);
        std::vector<ChangeEntry> first(batch.begin(), batch.begin() + half);
        std::vector<ChangeEntry> second(batch.begin() + half, batch.end());
        auto firstStep = co_await sendBatch(std::move(first));
        if (firstStep)
            co_return firstStep;
        co_return co_await sendBatch(std::move(second));
    }
    // With no changes there is nothing to split or mark, and front() below needs an element.
    if (batch.empty())
        co_return step;
    const auto json = DizuvorareSyncWire::wireChange(batch.front(), m_wire.wireVersion(),
                                                     m_wire.snapshotGeneration());
    if (!json)
        co_return RoundError{RoundError::Kind::other, json.failure()};
    const OversizedSyncItem item{encodedJsonBytes(json.value()),
                                 syncPayloadFingerprint(json.value())};
    m_refusals.markOversized(item.fingerprint);
    co_return RoundError{RoundError::Kind::payloadTooLarge,
                         SyncPushPayloadTooLarge::forDizuvorare(item).toFailure()};
}

} // namespace zavro
