#pragma once

#include "core/stream/stream.h"
#include "crdt/clock/hlc.h"
#include "domain/features/sync/sync_state.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class SyncTransports;

/// The sync summary the engine publishes. It keeps what the peers reported over time: each
/// peer's held clocks, which peers are in their first exchange and which finished one while
/// connected, the organisations' stalled baselines and running snapshot installs. Each
/// `publish` adds these to the transports' own facts (`SyncTransports::transportFacts`); nothing
/// is published once it is closed. Main thread only; owned by the engine.
class SyncSummary
{
public:
    explicit SyncSummary(const SyncTransports &transports) : m_transports(transports) {}

    Stream<SyncState> stream() { return m_state.stream(); }
    /// Publishes the summary now.
    void publish();

    /// Follows the clocks the peer holds back, replacing an earlier watch of it.
    void watchClockHold(const std::string &peer, Stream<std::map<std::string, Hlc>> held);
    /// The peer went: its held clocks and its unfinished first exchange no longer count.
    void forgetPeer(const std::string &peer);
    /// A peer's round began or ended; its first round counts as done only when it ended
    /// connected.
    void onPeerSyncActivity(const std::string &peer, bool active, bool connected);
    /// An organisation's stalled baseline install, or none once it recovered.
    void reportBaselineStall(const std::string &orgId, std::optional<SyncBaselineStall> stall);
    /// An organisation's running snapshot install, or none once it ended.
    void reportBootstrapProgress(const std::string &orgId,
                                 std::optional<SyncBootstrapProgress> progress);

    /// Forgets every peer, stall and install (the account's state went); publishes nothing.
    void clear();
    /// Stops following the peers' held clocks.
    void stopWatching() { m_clockHoldSubscriptions.clear(); }
    void close() { m_state.close(); }

private:
    void forgetClockHold(const std::string &peer);

    const SyncTransports &m_transports;
    BehaviorSubject<SyncState> m_state{SyncState{}};
    std::vector<std::pair<std::string, std::map<std::string, Hlc>>> m_clockHolds;
    std::map<std::string, Subscription> m_clockHoldSubscriptions;
    std::set<std::string> m_firstRoundPeers;
    std::set<std::string> m_peersDone;
    std::vector<std::pair<std::string, SyncBaselineStall>> m_baselineStalls;
    std::vector<std::pair<std::string, SyncBootstrapProgress>> m_bootstrapProgress;
};

} // namespace zavro
