#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "data/repositories/sync/dizuvorare_sync_wire.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace zavro {

class DizuvorareSyncConnection;
class SnapshotBootstrapRetry;

/// A protocol message for the engine: "sync:delta" (pulled changes nobody applied) or "sync:ack".
struct DizuvorareSyncMessage
{
    std::string type;
    nlohmann::ordered_json payload;
};

/// What one pulled page left for the round that pulled it.
struct DizuvorarePulledPage
{
    bool hasMore = false;
    std::size_t returnedCount = 0;
    SyncVersionVector serverVersionVector;
    bool shouldAck = false;
};

/// Takes the pages of changes the cloud answers a hello or delta with: refuses a wire-7 page
/// whose generation is not the replica's, hands the prepared changes to the engine (or publishes
/// them as a message when nobody applies them), remembers the server's vector and acknowledges
/// the page with the organisation's own local vector, never the server's. Main thread only; owned
/// by the sync client, whose hooks and disposed flag it reads.
class DizuvorarePullPages
{
public:
    DizuvorarePullPages(const DizuvorareHttpSyncOptions &options,
                        const std::optional<DizuvorareHttpSyncHardening> &hardening,
                        const std::optional<DizuvorareSnapshotProtocol> &snapshot,
                        DizuvorareSyncWire &wire, DizuvorareSyncConnection &connection,
                        SnapshotBootstrapRetry &retry, const bool &disposed);

    /// Fails for a stale or mixed generation, for a page the engine could not apply, and when
    /// the client was disposed while the engine applied it.
    QCoro::Task<Result<DizuvorarePulledPage>> consume(nlohmann::ordered_json body, int wire);

    /// The server's vector of its latest page: what it holds of each node.
    const std::optional<SyncVersionVector> &serverVector() const { return m_serverVector; }
    Stream<DizuvorareSyncMessage> messages() const { return m_messages.stream(); }
    void dispose() { m_messages.close(); }

private:
    QCoro::Task<> sendAck(SyncVersionVector vector);

    const DizuvorareHttpSyncOptions &m_options;
    const std::optional<DizuvorareHttpSyncHardening> &m_hardening;
    const std::optional<DizuvorareSnapshotProtocol> &m_snapshot;
    DizuvorareSyncWire &m_wire;
    DizuvorareSyncConnection &m_connection;
    SnapshotBootstrapRetry &m_retry;
    const bool &m_disposed;
    std::optional<SyncVersionVector> m_serverVector;
    StreamController<DizuvorareSyncMessage> m_messages;
    ZavroLogger m_log{"DizuvorareHttpSync"};
};

} // namespace zavro
