#pragma once

#include "core/async/shared_outcome.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/sync/dizuvorare_sync_wire.h"
#include "domain/features/sync/sync_state.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class DizuvorareSyncConnection;
class SnapshotBootstrapRetry;

/// Recovers an organisation whose replica the cloud no longer serves deltas for (409
/// CRDT_REBOOTSTRAP_REQUIRED): downloads the baseline page by page, refusing pages that switch
/// generation or carry a stale log tail, has the engine install it, and says hello on wire 7 with
/// the new generation. A hello and a push that meet the 409 together share one download. A failed
/// install publishes the error state and waits out the baseline back-off; a transport failure
/// without an answer goes back to the round that met the 409. Main thread only; owned by the sync
/// client, which keeps itself alive across the download.
class DizuvorareBaselineDownload
{
public:
    DizuvorareBaselineDownload(const DizuvorareHttpSyncOptions &options,
                               const std::optional<DizuvorareSnapshotProtocol> &snapshot,
                               DizuvorareSyncWire &wire, DizuvorareSyncConnection &connection,
                               SnapshotBootstrapRetry &retry, const bool &disposed);
    ~DizuvorareBaselineDownload();

    /// The round's outcome after the 409 with `body`: nothing while the back-off waits.
    QCoro::Task<DizuvorareStep> recover(nlohmann::ordered_json body);

    /// Why a download or its reactivation failed.
    struct Error;

private:
    QCoro::Task<DizuvorareStep> attempt(nlohmann::ordered_json body);
    QCoro::Task<std::optional<Error>> download(nlohmann::ordered_json body);
    QCoro::Task<std::optional<Error>> reactivate();
    void recordFailure(SyncBaselineFailure failure, const Failure &error);

    const DizuvorareHttpSyncOptions &m_options;
    const std::optional<DizuvorareSnapshotProtocol> &m_snapshot;
    DizuvorareSyncWire &m_wire;
    DizuvorareSyncConnection &m_connection;
    SnapshotBootstrapRetry &m_retry;
    const bool &m_disposed;
    std::shared_ptr<SharedOutcome<DizuvorareStep>> m_inFlight;
    ZavroLogger m_log{"DizuvorareHttpSync"};
};

} // namespace zavro
