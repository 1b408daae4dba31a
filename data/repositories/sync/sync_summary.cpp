/*
 * Merges what peers and organisations report into one state and publishes it to the stream.
 * Reports arrive through the clock watches and the report methods, change the stored entries and
 * then call publish(), which rebuilds the state from the transports' facts plus those entries. No
 * partial state is kept between publishes, so a new kind of report needs both a stored entry and a
 * line in publish().
 */
#include "data/repositories/sync/sync_summary.h"

#include "data/repositories/sync/sync_transports.h"

#include <algorithm>

namespace zavro {

void SyncSummary::publish()
{
    if (m_state.isClosed())
        return;
    SyncState state = m_transports.transportFacts();
    state.initialSyncRunning = !m_firstRoundPeers.empty();
    std::vector<std::map<std::string, Hlc>> held;
    held.reserve(m_clockHolds.size());
    for (const auto &[peer, map] : m_clockHolds)
        held.push_back(map);
    state.clockHoldSummary = aggregateClockHold(held);
    std::vector<SyncBaselineStall> stalls;
    for (const auto &[org, stall] : m_baselineStalls)
        stalls.push_back(stall);
    state.baselineStall = aggregateBaselineStall(stalls);
    // Only one install is shown, the one reported first. If A and then B report, A is shown until
    // it ends, then B moves to the front; later updates of A keep its place.
    if (!m_bootstrapProgress.empty())
        state.bootstrapProgress = m_bootstrapProgress.front().second;
    m_state.add(state);
}

void SyncSummary::watchClockHold(const std::string &peer, Stream<std::map<std::string, Hlc>> held)
{
    // The old watch ends before the new one starts, so the two cannot both write this peer's
    // entry.
    m_clockHoldSubscriptions.erase(peer);
    // The peer id is captured by value because the callback outlives this call.
    auto subscription = held.listen([this, peer](const std::map<std::string, Hlc> &map) {
        auto it = std::find_if(m_clockHolds.begin(), m_clockHolds.end(),
                               [&](const auto &entry) { return entry.first == peer; });
        if (it == m_clockHolds.end())
            m_clockHolds.emplace_back(peer, map);
        else
            it->second = map;
        publish();
    });
    m_clockHoldSubscriptions.insert_or_assign(peer, std::move(subscription));
}

void SyncSummary::forgetPeer(const std::string &peer)
{
    forgetClockHold(peer);
    m_firstRoundPeers.erase(peer);
}

void SyncSummary::forgetClockHold(const std::string &peer)
{
    m_clockHoldSubscriptions.erase(peer);
    auto it = std::find_if(m_clockHolds.begin(), m_clockHolds.end(),
                           [&](const auto &entry) { return entry.first == peer; });
    if (it == m_clockHolds.end())
        return;
    // Read before the erase, which invalidates the iterator. An entry with an empty map held no
    // clocks, so its removal is not announced.
    const bool held = !it->second.empty();
    m_clockHolds.erase(it);
    if (held)
        publish();
}

void SyncSummary::onPeerSyncActivity(const std::string &peer, bool active, bool connected)
{
    if (active) {
        // A peer that has finished once is not entered again, so its later rounds do not raise
        // initialSyncRunning.
        if (!m_peersDone.contains(peer))
            m_firstRoundPeers.insert(peer);
    } else if (m_firstRoundPeers.erase(peer) > 0 && connected) {
        // A round that ended without a connection leaves the peer out of this set, so its next
        // round counts as the first again.
        m_peersDone.insert(peer);
    }
    publish();
}

void SyncSummary::reportBaselineStall(const std::string &orgId,
                                      std::optional<SyncBaselineStall> stall)
{
    auto it = std::find_if(m_baselineStalls.begin(), m_baselineStalls.end(),
                           [&](const auto &entry) { return entry.first == orgId; });
    if (!stall) {
        // Nothing was stalled, so a repeated recovery report publishes nothing.
        if (it == m_baselineStalls.end())
            return;
        m_baselineStalls.erase(it);
    } else if (it == m_baselineStalls.end()) {
        m_baselineStalls.emplace_back(orgId, *stall);
    } else {
        it->second = *stall;
    }
    publish();
}

void SyncSummary::reportBootstrapProgress(const std::string &orgId,
                                          std::optional<SyncBootstrapProgress> progress)
{
    auto it = std::find_if(m_bootstrapProgress.begin(), m_bootstrapProgress.end(),
                           [&](const auto &entry) { return entry.first == orgId; });
    if (!progress) {
        if (it != m_bootstrapProgress.end())
            m_bootstrapProgress.erase(it);
    } else if (it == m_bootstrapProgress.end()) {
        m_bootstrapProgress.emplace_back(orgId, *progress);
    } else {
        it->second = *progress;
    }
    publish();
}

void SyncSummary::clear()
{
    // The watches must go along with the entries, since a live one would put its peer's clocks
    // back.
    m_clockHoldSubscriptions.clear();
    m_clockHolds.clear();
    m_firstRoundPeers.clear();
    m_peersDone.clear();
    m_baselineStalls.clear();
    m_bootstrapProgress.clear();
}

} // namespace zavro
