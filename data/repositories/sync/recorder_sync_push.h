#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/clock_hold_tracker.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class RecorderSyncConnection;
class RecorderSyncWire;

/// Pushes own changes to the box in envelopes within the payload budget, each under the
/// connection generation it was made in: leaves out the changes the box refused and those too
/// large to ever fit, halves a batch the box finds too large down to the single change, drops
/// the wire to 4 when the box no longer takes 6, re-sends a batch without the changes a 422
/// refused (they stay local and keep syncing to the cloud), and holds back the changes whose
/// stamp lies in the box's future. Main thread only; owned by the sync client.
class RecorderSyncPush
{
public:
    RecorderSyncPush(RecorderSyncWire &wire, RecorderSyncConnection &connection);

    /// Fails with "SyncPushPayloadTooLarge" when changes had to be left out, "RecorderPushRefused"
    /// when the box refused a batch as a whole, and the transport's failure after a 401 or an
    /// unclassified answer. Nothing for a generation that is no longer current.
    QCoro::Task<Result<void>> push(std::vector<ChangeEntry> changes, std::uint64_t generation);

    /// The push answers' "sync:ack" messages.
    Stream<nlohmann::ordered_json> messages() const { return m_messages.stream(); }
    const std::set<std::string> &oversized() const { return m_oversized; }
    void clearOversized() { m_oversized.clear(); }
    const std::set<std::string> &refused() const { return m_refused; }
    ClockHoldTracker &clockHold() { return m_holds; }
    const ClockHoldTracker &clockHold() const { return m_holds; }
    void closeMessages() { m_messages.close(); }

    /// A 422 answer to a push.
    struct Refusal;

private:
    QCoro::Task<Result<void>> pushBatch(std::vector<ChangeEntry> batch, std::uint64_t generation);
    QCoro::Task<Result<void>> pushWithoutRefused(std::vector<ChangeEntry> batch, Refusal refusal,
                                                 std::uint64_t generation);
    static Result<nlohmann::ordered_json> envelope(const std::vector<ChangeEntry> &changes,
                                                   int wire);

    RecorderSyncWire &m_wire;
    RecorderSyncConnection &m_connection;
    std::set<std::string> m_oversized;
    std::set<std::string> m_refused;
    StreamController<nlohmann::ordered_json> m_messages;
    ClockHoldTracker m_holds;
    ZavroLogger m_log{"RecorderHttpSync"};
};

} // namespace zavro
