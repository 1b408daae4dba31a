/*
 * Checks, prepares and hands over one page of pulled changes, then answers it with an
 * acknowledgement. The order matters: a generation mismatch or a failed hand-over returns before
 * the server's vector is remembered or anything is acknowledged, so a page that was not taken
 * leaves no trace here. An `onPulledDelta` hook decides through its result whether the page may be
 * acknowledged; without one the changes go out as a message. Hooks suspend the coroutine, which is
 * why the disposed flag is read again once they return.
 */
#include "data/repositories/sync/dizuvorare_pull_pages.h"

#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "data/repositories/sync/dizuvorare_sync_connection.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/snapshot_bootstrap_retry.h"
#include "data/repositories/sync/version_vector_json.h"

namespace zavro {

using nlohmann::ordered_json;

namespace {

// Used only when an answer carries no boolean `has_more`: 500 prepared changes then mean another
// page follows, 499 mean this was the last.
constexpr std::size_t defaultPageSize = 500;

} // namespace

DizuvorarePullPages::DizuvorarePullPages(
    const DizuvorareHttpSyncOptions &options,
    const std::optional<DizuvorareHttpSyncHardening> &hardening,
    const std::optional<DizuvorareSnapshotProtocol> &snapshot, DizuvorareSyncWire &wire,
    DizuvorareSyncConnection &connection, SnapshotBootstrapRetry &retry, const bool &disposed)
    : m_options(options), m_hardening(hardening), m_snapshot(snapshot), m_wire(wire),
      m_connection(connection), m_retry(retry), m_disposed(disposed)
{}

QCoro::Task<Result<DizuvorarePulledPage>> DizuvorarePullPages::consume(ordered_json body, int wire)
{
    // An answer that is not an object counts as an empty one. At wire 7 it then fails for its
    // missing generation; at other wires it is a page without changes, and 0 being below 500, the
    // last one.
    if (!body.is_object())
        body = ordered_json::object();
    const auto changes = body.find("changes");
    const bool changesList = changes != body.end() && changes->is_array();
    const auto generationNow = m_wire.snapshotGeneration();
    if (wire == 7) {
        const auto generation = body.find("snapshot_generation");
        if (generation == body.end() || !generation->is_number_integer() ||
            generation->get<std::int64_t>() != generationNow)
            co_return Failure::make(FailureKind::Unknown,
                                    "Dizuvorare delta has a stale snapshot generation.");
        // Runs over the whole list before anything is prepared, so a mixed page is refused as a
        // whole. With generation 4 here and changes marked 4, 4, 3, the third fails the page and
        // the first two are not applied either.
        if (changesList)
            for (const auto &change : *changes) {
                if (!change.is_object())
                    continue;
                const auto own = change.find("snapshot_generation");
                if (own == change.end() || !own->is_number_integer() ||
                    own->get<std::int64_t>() != generationNow)
                    co_return Failure::make(
                        FailureKind::Unknown,
                        "Dizuvorare delta contains a mixed snapshot generation.");
            }
    }
    std::vector<ordered_json> prepared;
    if (changesList)
        for (const auto &change : *changes) {
            // Entries that are not objects are dropped without failing the page, and
            // `returnedCount` does not include them.
            if (!change.is_object())
                continue;
            prepared.push_back(normalizeIncomingChange(change, wire));
        }

    DizuvorarePulledPage result;
    const auto hasMore = body.find("has_more");
    result.hasMore = hasMore != body.end() && hasMore->is_boolean()
                         ? hasMore->get<bool>()
                         : prepared.size() >= defaultPageSize;
    result.returnedCount = prepared.size();
    // Stays unset when the answer has no `scanned_vector`, so the hook can tell "nothing said"
    // from an empty vector.
    std::optional<SyncVersionVector> scanned;
    if (body.contains("scanned_vector"))
        scanned = parseVersionVector(&body["scanned_vector"], m_log);
    if (!m_options.onPulledDelta) {
        // An empty page publishes nothing, yet still counts as fit to acknowledge.
        if (!prepared.empty() && !m_messages.isClosed())
            m_messages.add(
                {"sync:delta", ordered_json{{"changes", prepared}, {"wire_version", wire}}});
        result.shouldAck = true;
    } else {
        const bool pageHasMore = result.hasMore;
        auto applied = co_await m_options.onPulledDelta(prepared, pageHasMore, scanned);
        // The engine behind the hooks may have gone while the page was applied (the App quit):
        // a disposed client reaches back into nothing.
        if (m_disposed)
            co_return Failure::cancelled("the sync client was disposed");
        if (!applied)
            co_return applied.failure();
        // False is no failure: the page is returned as usual, only without an acknowledgement.
        result.shouldAck = applied.value();
    }
    const auto serverVector = body.find("version_vector");
    result.serverVersionVector =
        parseVersionVector(serverVector == body.end() ? nullptr : &*serverVector, m_log);
    // Kept even when the page may not be acknowledged, since it describes the server's holdings
    // and not what was applied here.
    m_serverVector = result.serverVersionVector;
    if (m_hardening && m_hardening->onServerVersionVector && !m_disposed)
        co_await m_hardening->onServerVersionVector(result.serverVersionVector);

    const auto ackRequired = body.find("ack_required");
    // The server's word wins in both directions: `ack_required` true acknowledges even an empty
    // page, false silences a full one. Without it, a page with at least one change is
    // acknowledged.
    const bool mustAck = ackRequired != body.end() && ackRequired->is_boolean()
                             ? ackRequired->get<bool>()
                             : !prepared.empty();
    if (mustAck && result.shouldAck && !m_disposed) {
        // The server's vector goes out only when no hook applies changes or the wire is below 6.
        auto vector = result.serverVersionVector;
        if (m_options.onPulledDelta && wire >= 6) {
            // The organisation's own local vector, never the server's: acknowledging the
            // server's vector would claim changes this device never applied.
            std::optional<SyncVersionVector> local;
            if (m_hardening && m_hardening->ackVersionVectorProvider)
                local = co_await m_hardening->ackVersionVectorProvider();
            if (m_disposed)
                co_return result;
            // The second provider is asked only when the first is missing or gave nothing.
            if (!local)
                local = co_await m_options.localVersionVectorProvider();
            // With no local vector known, an empty one is sent, which claims nothing.
            vector = local.value_or(SyncVersionVector{});
        }
        co_await sendAck(std::move(vector));
    }
    co_return result;
}

// Best effort: it returns no result, so a failed acknowledgement does not undo or fail the page
// already consumed.
QCoro::Task<> DizuvorarePullPages::sendAck(SyncVersionVector vector)
{
    if (m_disposed || m_retry.waiting() || m_connection.isWireOutdated())
        co_return;
    // Held in a local across the awaits, so the downgrade check below judges the version that was
    // really sent.
    const int wire = m_wire.wireVersion();
    ordered_json body = ordered_json::object();
    body["wire_version"] = wire;
    body["peer_id"] = m_options.nodeId;
    if (m_options.orgId)
        body["org_id"] = *m_options.orgId;
    body["version_vector"] = versionVectorJson(vector);
    body["applied_version_vector"] = versionVectorJson(vector);
    std::int64_t generation = 0;
    if (m_snapshot && m_snapshot->snapshotGenerationProvider)
        generation = (co_await m_snapshot->snapshotGenerationProvider()).value_or(0);
    body["snapshot_generation"] = generation;
    body["capabilities"] = ordered_json::array({DizuvorareSyncWire::wireV7Capability});
    auto posted = co_await m_wire.post("/api/v1/sync/ack", wire, std::move(body));
    if (m_disposed)
        co_return;
    if (const auto *failed = std::get_if<DizuvorareRoundError>(&posted)) {
        m_log.warning("ack failed", failed->failure);
        co_return;
    }
    const auto answer = std::get<DizuvorareAnswer>(posted);
    if (answer.status == 426) {
        m_connection.markWireOutdated();
        co_return;
    }
    // Steps down from wire 7 to 6 for later requests; this acknowledgement is not sent again here.
    if (wire > 6 && answer.status == 400 &&
        extractErrorCode(answer.body) == "CRDT_WIRE_UNSUPPORTED") {
        m_wire.setWireVersion(6);
        co_return;
    }
    if (answer.body && !m_messages.isClosed())
        m_messages.add({"sync:ack", *answer.body});
}

} // namespace zavro
