/*
 * Takes one received change to its outcome: applied, dropped, absorbed, quarantined, or a stop of
 * the batch. applyEntry runs the checks and the write through tryApplyEntry and hands a failure to
 * handleFailure, which counts attempts per failure key in m_attempts and quarantines the change at
 * the limit. A change that is finished first has its hole ended in the hole book and then its
 * count cleared, so a failure in between leaves it open for another delivery. The waits may
 * outlast the applier, so a weak copy of the alive token is tested before members are used again.
 */
#include "data/repositories/sync/ingress_change_applier.h"

#include "core/json/json_members.h"
#include "crdt/clock/hlc_clock.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/sync/sync_hole_book.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// Both present, non-empty and different.
bool conflicts(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    // An absent or empty value says nothing and contradicts nothing: "a" against "b" conflicts,
    // "a" against "" does not.
    return a && b && !a->empty() && !b->empty() && *a != *b;
}

/// Ends the change's hole; the pipeline's end while it waited stops the batch, and nothing of
/// the pipeline is touched after it.
QCoro::Task<Result<void>> resolveHole(SyncHoleBook &holes, IngressContext &ingress,
                                      const Json &change, std::weak_ptr<const bool> alive)
{
    // A free function with the token passed in, so that after the wait it needs nothing but its
    // own frame.
    auto resolved = co_await holes.resolve(ingress, change);
    if (alive.expired())
        co_return IngressChangeApplier::pipelineClosed();
    co_return resolved;
}

} // namespace

IngressChangeApplier::IngressChangeApplier(CrdtDocumentRepository &documents, SyncHoleBook &holes,
                                           std::function<std::shared_ptr<HlcClock>()> clock,
                                           NowMs nowMs)
    : m_documents(documents), m_holes(holes), m_clock(std::move(clock)), m_nowMs(std::move(nowMs))
{}

Failure IngressChangeApplier::pipelineClosed()
{
    return Failure::cancelled("The sync engine stopped during the ingress.");
}

int IngressChangeApplier::attemptsOf(const std::string &failureKey) const
{
    const auto it = m_attempts.find(failureKey);
    // A key without an entry has had no counted failure since it was last settled or quarantined.
    return it == m_attempts.end() ? 0 : it->second;
}

CrdtDocument IngressChangeApplier::emptyDocumentOf(const ChangeEntry &entry)
{
    // The starting point for the first change of an unknown document. The identity fields come
    // from the entry, because later changes are compared with them in validateExistingIdentity;
    // updatedAt starts at the zero clock.
    CrdtMeta meta;
    meta.createdAt = entry.createdAt;
    meta.updatedAt = Hlc{0, 0, ""};
    meta.entityId = entry.entityId;
    meta.ownerId = entry.ownerId;
    meta.parentDocumentId = entry.parentDocumentId;
    meta.parentMap = entry.parentMap;
    return CrdtDocument(entry.documentId, std::move(meta), entry.documentType);
}

QCoro::Task<IngressOutcome> IngressChangeApplier::applyEntry(IngressContext &ingress,
                                                             const Json &change,
                                                             const IngressPreparedChange &prepared,
                                                             const Drop &drop,
                                                             std::optional<std::string> orgId)
{
    const std::weak_ptr<const bool> alive = m_alive;
    // `orgId` is passed by reference into this frame and moved only in the failure path below,
    // once tryApplyEntry has finished with it.
    auto outcome = co_await tryApplyEntry(ingress, change, prepared, drop, orgId);
    if (outcome)
        co_return outcome.value();
    // A stopped pipeline neither counts the attempt nor quarantines the change; nor does a
    // chunk applied ahead, which runs again in its transaction.
    if (alive.expired() || ingress.ahead)
        co_return IngressOutcome::FailedStop;
    co_return co_await handleFailure(ingress, change, outcome.failure(), std::move(orgId));
}

QCoro::Task<Result<IngressOutcome>> IngressChangeApplier::defer(IngressContext &ingress,
                                                                const Json &change)
{
    // The hole is recorded before the outcome is chosen, so the batch never moves past a change
    // that is not noted as missing. If recording fails, the failure is counted like any other.
    auto recorded = co_await m_holes.record(ingress, change);
    if (!recorded)
        co_return recorded.failure();
    // A peer that re-sends exactly the listed changes will bring this one again, so the batch may
    // go on. Any other peer has to deliver from here again, which needs a stop. By the annotations
    // of normalizeIncomingChange, a change of wire version 6 is dropped and one of version 5 stops
    // the batch.
    co_return IngressWireForm::isTrue(change, "_supports_exact_holes")
        ? IngressOutcome::Dropped
        : IngressOutcome::RetryableStop;
}

QCoro::Task<Result<IngressOutcome>>
IngressChangeApplier::tryApplyEntry(IngressContext &ingress, const Json &change,
                                    const IngressPreparedChange &prepared, const Drop &drop,
                                    const std::optional<std::string> &orgId)
{
    // The checks run from cheap to costly, and the first that decides ends the change. Waiting
    // changes go to defer without counting an attempt; a returned failure does count one.
    const std::weak_ptr<const bool> alive = m_alive;
    const std::string &key = prepared.failureKey;
    const auto &visibility = prepared.visibility;
    // A verdict holds for any later time except a refusal for a clock ahead of it: that one, and
    // any verdict taken before a clock step backwards, is taken again now.
    const std::int64_t nowMs = m_nowMs();
    std::optional<WireValidationResult> again;
    std::optional<Result<ChangeEntry>> decodedNow;
    // With a verdict taken at 1000 and a clock that now shows 900, the change is validated again;
    // at 1000 or later a final verdict stands.
    if (prepared.verdict.retryable || nowMs < prepared.checkedAtMs) {
        const Json payload = IngressWireForm::wirePayloadOf(change);
        again = WireChangeValidator::validate(payload, nowMs, prepared.envelopeOnly ? 1 : 0);
        // A change refused during preparation may have no decoded entry, so it is decoded here
        // once it is accepted.
        if (again->accepted && !prepared.decoded)
            decodedNow = ChangeEntry::fromWireJson(payload, prepared.envelopeOnly);
    }
    const WireValidationResult &verdict = again ? *again : prepared.verdict;
    if (!verdict.accepted) {
        // A refusal that time can lift waits as a hole. A final one becomes a failure and so moves
        // towards quarantine with each delivery.
        if (verdict.retryable)
            co_return co_await defer(ingress, change);
        co_return Failure::decoding(verdict.reason.value_or("invalid_change"));
    }
    if (visibility == "deferred")
        co_return co_await defer(ingress, change);
    if (visibility == "hidden") {
        // A hidden change is finished without touching any document: its hole ends, so that the
        // peer is not asked for it again.
        auto resolved = co_await resolveHole(m_holes, ingress, change, alive);
        if (!resolved)
            co_return resolved.failure();
        settle(ingress, key);
        co_return IngressOutcome::Dropped;
    }
    // An accepted verdict from the preparation must come with its decoded result, since it is
    // dereferenced here without a test.
    const Result<ChangeEntry> &decoded = decodedNow ? *decodedNow : *prepared.decoded;
    if (!decoded)
        co_return decoded.failure();
    const ChangeEntry &entry = decoded.value();
    const auto &existingOrg = prepared.existingOrg;
    // Both organisations must be known and differ. A document without a stored organisation, or a
    // change without one, passes on to the normal path.
    if (orgId && !orgId->empty() && existingOrg && !existingOrg->empty() &&
        *existingOrg != *orgId) {
        // The change counts as dealt with, so its hole ends; otherwise it would be requested again
        // and collide again.
        auto resolved = co_await resolveHole(m_holes, ingress, change, alive);
        if (!resolved)
            co_return resolved.failure();
        settle(ingress, key);
        m_log.error("CROSS-ORG DOCUMENT COLLISION: absorbing remote op without merging it into the "
                    "wrong tenant (hlc=" +
                    IngressWireForm::hlcTextOf(change) + ", docId=" + entry.documentId +
                    ", existingOrg=" + *existingOrg + ", incomingOrg=" + *orgId + ")");
        co_return IngressOutcome::Absorbed;
    }
    if (drop) {
        // The caller's own test sees the decoded entry, and it runs before anything is written. An
        // empty `drop` means that there is no such test.
        auto dropIt = co_await drop(entry);
        if (alive.expired())
            co_return pipelineClosed();
        if (dropIt) {
            auto resolved = co_await resolveHole(m_holes, ingress, change, alive);
            if (!resolved)
                co_return resolved.failure();
            settle(ingress, key);
            co_return IngressOutcome::Dropped;
        }
    }
    // Asked just before the write, so that changes already dropped or absorbed above do not cost a
    // read of the document.
    auto waits = co_await mustDeferRemoveBeforePut(ingress, entry);
    if (alive.expired())
        co_return pipelineClosed();
    if (!waits)
        co_return waits.failure();
    if (waits.value())
        co_return co_await defer(ingress, change);
    auto applied = co_await applyRemoteChange(ingress, entry, orgId);
    if (alive.expired())
        co_return pipelineClosed();
    if (!applied)
        co_return applied.failure();
    // The hole ends only after the change is stored. The other way round, a failed write would
    // leave a change that is neither stored nor listed as missing.
    auto resolved = co_await resolveHole(m_holes, ingress, change, alive);
    if (!resolved)
        co_return resolved.failure();
    settle(ingress, key);
    co_return IngressOutcome::Applied;
}

QCoro::Task<Result<bool>> IngressChangeApplier::mustDeferRemoveBeforePut(IngressContext &ingress,
                                                                         const ChangeEntry &entry)
{
    // Only a map removal can have to wait; other operations return without reading the document.
    const auto *remove = entry.operation.as<MapRemoveOperation>();
    if (!remove)
        co_return false;
    auto stored = co_await m_documents.getDocument(ingress, entry.documentId);
    if (!stored)
        co_return stored.failure();
    // A missing document, map or entry all mean that the put has not arrived. If the removal of
    // key "k" comes first, it is deferred as a hole and takes effect when it is delivered again
    // after the put.
    if (!stored.value())
        co_return true;
    const auto *map = stored.value()->maps.find(remove->map);
    if (!map)
        co_return true;
    const auto *child = map->entries().find(remove->key);
    // A removal never overtakes the put of the child it removes.
    co_return !child || !child->document;
}

Result<void> IngressChangeApplier::validateExistingIdentity(const DocumentIdentityView &document,
                                                            const ChangeEntry &entry)
{
    const auto &meta = document.meta;
    // The type must match exactly, while a stored creation clock of zero is taken as unknown and
    // accepts any. A stored entity "e1" accepts a change that names none but refuses one that
    // names "e2".
    const bool mismatch = document.type != entry.documentType ||
                          (!meta.createdAt.isZero() && meta.createdAt != entry.createdAt) ||
                          conflicts(std::optional<std::string>{meta.ownerId},
                                    std::optional<std::string>{entry.ownerId}) ||
                          conflicts(meta.entityId, entry.entityId) ||
                          conflicts(meta.parentDocumentId, entry.parentDocumentId) ||
                          conflicts(meta.parentMap, entry.parentMap);
    if (mismatch)
        return Failure::decoding("document_identity_mismatch");
    return Result<void>{};
}

QCoro::Task<Result<void>> IngressChangeApplier::applyRemoteChange(IngressContext &ingress,
                                                                  const ChangeEntry &entry,
                                                                  std::optional<std::string> orgId)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const auto now = m_nowMs();
    // The bound itself still passes: with a present time of 1000 and a limit of 50, a clock of
    // 1050 is taken and 1051 is refused. This comes before the local clock observes the change, so
    // a clock too far ahead cannot influence it.
    if (entry.hlc.millis > now + futureLimitMs)
        co_return Failure::decoding("future_hlc");
    // Having no clock is allowed; the change is then applied without being observed.
    if (auto clock = m_clock ? m_clock() : nullptr) {
        auto observed = clock->observeRemote(entry.hlc);
        if (!observed) {
            // Drift is tolerated only for a change that is not ahead of the present time. Any
            // other failure, or drift from a clock in the future, refuses the change before a
            // document is touched.
            if (!isClockDrift(observed.failure()) || entry.hlc.millis > now)
                co_return observed.failure();
            m_log.info("observeRemote drift tolerated, applying change anyway: " +
                       observed.failure().messageOrKind());
        }
    }
    // A stored document is checked and changed through one read of it.
    auto onStored = co_await m_documents.applyChangeToStored(
        ingress, entry, orgId, [&entry](const DocumentIdentityView &stored) {
            return validateExistingIdentity(stored, entry);
        });
    if (alive.expired())
        co_return pipelineClosed();
    if (!onStored)
        co_return onStored.failure();
    // True means that a stored document took the change. False leads on to the creation of the
    // document from this first change.
    if (onStored.value())
        co_return Result<void>{};
    // The operation runs on an empty document in memory, so an operation that cannot be applied
    // fails before anything is written.
    auto applied = applyCrdtOperation(emptyDocumentOf(entry), entry);
    if (!applied)
        co_return applied.failure();
    auto merged = co_await m_documents.mergeDocumentAndAppendChange(
        ingress, std::move(applied).value(), entry, std::move(orgId));
    if (alive.expired())
        co_return pipelineClosed();
    if (!merged)
        co_return merged.failure();
    co_return Result<void>{};
}

QCoro::Task<IngressOutcome> IngressChangeApplier::handleFailure(IngressContext &ingress,
                                                                const Json &change,
                                                                const Failure &failure,
                                                                std::optional<std::string> orgId)
{
    const std::weak_ptr<const bool> alive = m_alive;
    const std::string hlcText = IngressWireForm::hlcTextOf(change);
    const std::string documentId = jsonText(change, "document_id").value_or("unknown");
    // An empty text is turned into a failure here, so that both an absent and an unreadable clock
    // take the branch below.
    const auto parsed =
        hlcText.empty() ? Result<Hlc>(Failure::decoding("no hlc")) : Hlc::parse(hlcText);
    if (!parsed) {
        m_log.error("sync op with unusable hlc dropped — cannot be tracked or quarantined (docId=" +
                    documentId + ")");
        // Absorbed and not stopped: without a usable clock there is no count to reach the limit,
        // so stopping would hold up the batch at this change on each delivery.
        co_return IngressOutcome::Absorbed;
    }
    const std::string key = IngressWireForm::failureKeyOf(change);
    // Counts this failure as well. With a limit of 3, the first and second failures stop the batch
    // and the third goes on to quarantine.
    const int attempts = attemptsOf(key) + 1;
    const std::string limit = std::to_string(attemptLimit);
    if (attempts < attemptLimit) {
        // The count lives in memory, so a new applier starts again from zero.
        m_attempts[key] = attempts;
        m_log.warning("sync op apply failed (attempt " + std::to_string(attempts) + "/" + limit +
                      ", hlc=" + hlcText +
                      ") — stopping batch, peer will re-deliver: " + failure.messageOrKind());
        co_return IngressOutcome::FailedStop;
    }
    // The fields fall back to the node in the clock or to "unknown", so that a change too damaged
    // to decode can still be stored.
    const std::string nodeId = jsonText(change, "node_id").value_or(parsed.value().nodeId);
    const std::string documentType = jsonText(change, "document_type").value_or("unknown");
    const auto op = change.find("operation");
    // An operation that is no object is replaced by a small marker object, which keeps the stored
    // text a JSON object.
    const std::string operation =
        op != change.end() && op->is_object() ? op->dump() : Json{{"type", "unparseable"}}.dump();
    auto stored = co_await m_documents.insertIngressQuarantinedChange(
        ingress, documentId, documentType, hlcText, nodeId, operation, std::move(orgId));
    if (alive.expired())
        co_return IngressOutcome::FailedStop;
    // The hole ends only once the quarantined copy is stored. A failure to end it is folded into
    // `stored`, so the branch below handles both.
    if (stored) {
        auto resolved = co_await m_holes.resolve(ingress, change);
        if (alive.expired())
            co_return IngressOutcome::FailedStop;
        if (!resolved)
            stored = resolved;
    }
    // The count was not raised for this attempt and stays one below the limit, so the next
    // delivery that fails tries the quarantine again at once.
    if (!stored) {
        m_log.error("ingress quarantine persist failed (hlc=" + hlcText +
                    ") — keeping the batch stopped so the peer re-delivers: " +
                    stored.failure().messageOrKind());
        co_return IngressOutcome::FailedStop;
    }
    // Cleared last, so the same change delivered again later would get a full set of attempts.
    m_attempts.erase(key);
    m_log.error("INGRESS QUARANTINE: absorbing sync op after " + limit +
                " failed apply attempts (hlc=" + hlcText + ", docId=" + documentId +
                ", type=" + documentType +
                ") — content is locally lost until a server-side crdt:reemit sweep: " +
                failure.messageOrKind());
    co_return IngressOutcome::Quarantined;
}

void IngressChangeApplier::settle(const IngressContext &ingress, const std::string &failureKey)
{
    // A chunk applied ahead leaves the counts alone, because its result is not final until it runs
    // in its transaction. Erasing a key that has no count does nothing.
    if (!ingress.ahead)
        m_attempts.erase(failureKey);
}

} // namespace zavro
