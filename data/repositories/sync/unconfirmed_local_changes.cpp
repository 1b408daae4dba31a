/*
 * Counts this node's changes that have not been confirmed elsewhere. Keys from the queue and from
 * each organisation's part of the change log go into one set, and the number of refused changes is
 * added at the end. For each organisation the log is read from the confirmed frontier onwards,
 * narrowed to the changes routed there, and reduced by what the box already has.
 * recordConfirmedFrontier moves those frontiers forward, in memory and in the database. The
 * coroutines check the alive token after a suspension before they touch members again.
 */
#include "data/repositories/sync/unconfirmed_local_changes.h"

#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/features/sync/rejected_local_changes_repository.h"

namespace zavro {

UnconfirmedLocalChanges::UnconfirmedLocalChanges(
    CrdtDocumentRepository &documents, const SyncManagerDeps &deps, SyncTransports &transports,
    const std::string &nodeId, const std::vector<ChangeEntry> &pending, std::shared_ptr<bool> alive)
    : m_documents(documents), m_deps(deps), m_transports(transports), m_nodeId(nodeId),
      m_pending(pending), m_alive(std::move(alive))
{}

QCoro::Task<Result<std::set<std::string>>>
UnconfirmedLocalChanges::boxConfirmedKeys(std::vector<ChangeEntry> changes, std::string orgId)
{
    std::set<std::string> confirmed;
    const auto recorder = m_transports.connectedRecorder();
    if (changes.empty() || !recorder)
        co_return confirmed;
    // A box with community scope is asked for its vector without an organisation, any other box
    // for the vector of this one.
    const auto scoped = m_transports.relayScope() == RecorderRelayScope::Community
                            ? std::optional<std::string>()
                            : std::optional<std::string>(orgId);
    const auto vector = recorder->lastPeerVersionVector(scoped);
    if (!vector)
        co_return confirmed;
    const auto own = vector->find(m_nodeId);
    if (own == vector->end())
        co_return confirmed;
    // Copied before the suspension below, so the comparison uses the clock as it stood at this
    // moment.
    const auto reached = own->second;
    // A weak pointer lets the wait notice that the owners are gone; a shared one would keep the
    // token alive and the check would always pass.
    std::weak_ptr<bool> alive = m_alive;
    // A change the filter drops is not one the box may receive, so it must not count as confirmed
    // even if its clock lies below the one reached.
    auto relayable = co_await m_transports.filterRecorderChanges(std::move(changes));
    if (!alive.lock())
        co_return Failure::cancelled("SyncManager closed");
    if (!relayable)
        co_return relayable.failure();
    // The clock reached is itself included: with 7 reached, changes 6 and 7 are confirmed and 8 is
    // not.
    for (const auto &change : relayable.value())
        if (!(reached < change.hlc))
            confirmed.insert(DizuvorareHttpSyncClient::quarantineKeyOf(change));
    co_return confirmed;
}

QCoro::Task<Result<std::int64_t>> UnconfirmedLocalChanges::countUnconfirmedLocalChanges()
{
    std::weak_ptr<bool> alive = m_alive;
    const auto gone = [] { return Failure::cancelled("SyncManager closed"); };
    // A change counts once, whether it waits in the queue, lies beyond a frontier or concerns
    // several organisations.
    std::set<std::string> keys;
    // The queue belongs to the engine and can change during a wait, so it is read before the first
    // suspension.
    for (const auto &change : m_pending)
        keys.insert(DizuvorareHttpSyncClient::quarantineKeyOf(change));
    std::int64_t refused = 0;
    if (const auto repository = resolveDep(m_deps.rejectedLocalChanges)) {
        auto counted = co_await repository->countPermissionRejectedChanges();
        if (!alive.lock())
            co_return gone();
        if (!counted)
            co_return counted.failure();
        refused = counted.value();
    }
    const auto session = signedInSessionOf(m_deps);
    // Without a session there are no organisations to compare, so only the queued and refused
    // changes count.
    if (!session)
        co_return static_cast<std::int64_t>(keys.size()) + refused;
    SyncPeerDao peers(m_documents.database());
    auto local = co_await peers.computeLocalVersionVector();
    if (!alive.lock())
        co_return gone();
    if (!local)
        co_return local.failure();
    for (const auto &orgId : session->allOrgIds()) {
        std::optional<Hlc> frontier;
        if (const auto cached = m_confirmedFrontiers.find(orgId);
            cached != m_confirmedFrontiers.end()) {
            frontier = cached->second;
        } else {
            auto stored = co_await peers.getVersionVector("dizuvorare_confirmed:" + orgId);
            if (!alive.lock())
                co_return gone();
            if (!stored)
                co_return stored.failure();
            // A missing entry is not cached, so the next count asks the database again.
            if (const Hlc *found = stored.value().find(m_nodeId)) {
                frontier = *found;
                m_confirmedFrontiers.insert_or_assign(orgId, *found);
            }
        }
        // Without a frontier every own change of the log counts.
        std::map<std::string, Hlc> vector;
        // Other nodes keep their local clocks, so their changes are not fetched again. This node's
        // entry is left out and replaced by the frontier: with a log up to 9 and a frontier of 6,
        // changes 7 to 9 come back.
        for (const auto &[node, hlc] : local.value())
            if (node != m_nodeId)
                vector.insert_or_assign(node, hlc);
        if (frontier)
            vector.insert_or_assign(m_nodeId, *frontier);
        auto changes = co_await m_documents.getChangesSince(std::move(vector));
        if (!alive.lock())
            co_return gone();
        if (!changes)
            co_return changes.failure();
        // The log may have grown during the waits, so changes of other nodes are still sorted out
        // here.
        std::vector<ChangeEntry> own;
        for (auto &change : changes.value())
            if (change.hlc.nodeId == m_nodeId)
                own.push_back(std::move(change));
        // Passed as a copy, because own is needed again for the routing below.
        auto routes = co_await m_transports.outboundRoutes(own);
        if (!alive.lock())
            co_return gone();
        if (!routes)
            co_return routes.failure();
        const auto routed = DocumentRouting::changesRoutedTo(own, routes.value(), orgId);
        auto atBox = co_await boxConfirmedKeys(routed, orgId);
        if (!alive.lock())
            co_return gone();
        if (!atBox)
            co_return atBox.failure();
        // The shared set counts a change once even if two organisations still lack it. A change
        // that one organisation has and another lacks still counts.
        for (const auto &change : routed) {
            auto key = DizuvorareHttpSyncClient::quarantineKeyOf(change);
            if (!atBox.value().contains(key))
                keys.insert(std::move(key));
        }
    }
    co_return static_cast<std::int64_t>(keys.size()) + refused;
}

QCoro::Task<> UnconfirmedLocalChanges::recordConfirmedFrontier(std::string orgId,
                                                               std::map<std::string, Hlc> server)
{
    const auto own = server.find(m_nodeId);
    if (own == server.end())
        co_return;
    const auto cached = m_confirmedFrontiers.find(orgId);
    // The frontier only moves forward; an equal or older clock is ignored and costs no write.
    if (cached != m_confirmedFrontiers.end() && !(cached->second < own->second))
        co_return;
    // Set before the write suspends, so a count that runs meanwhile already uses the new frontier.
    m_confirmedFrontiers.insert_or_assign(orgId, own->second);
    VersionVector vector;
    vector.set(m_nodeId, own->second);
    std::weak_ptr<bool> alive = m_alive;
    SyncPeerDao peers(m_documents.database());
    auto peer = "dizuvorare_confirmed:" + orgId;
    auto stored = co_await peers.updateVersionVector(std::move(peer), std::move(vector));
    // A failed write is only logged, and the frontier in memory stays. The token is checked first
    // because the logger is a member.
    if (!stored && alive.lock())
        m_log.failure("persisting the confirmed dizuvorare frontier failed", false,
                      stored.failure());
}

} // namespace zavro
