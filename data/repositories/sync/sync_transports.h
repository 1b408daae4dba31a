#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/document_routing.h"
#include "domain/features/sync/recorder_relay_scope.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class DizuvorareSyncClient;
class RecorderSyncClient;

/// What the engine's parts need of its transports: which clients there are, and the engine's
/// filters of what each may carry. The engine implements it.
class SyncTransports
{
public:
    virtual ~SyncTransports() = default;
    /// Every cloud client, connected or not.
    virtual std::vector<std::shared_ptr<DizuvorareSyncClient>> cloudClients() const = 0;
    virtual std::vector<std::shared_ptr<DizuvorareSyncClient>> connectedCloudClients() const = 0;
    /// The box client while it is connected, else null.
    virtual std::shared_ptr<RecorderSyncClient> connectedRecorder() const = 0;
    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    filterRecorderChanges(std::vector<ChangeEntry> changes) = 0;
    virtual QCoro::Task<Result<std::map<std::string, OutboundRoute>>>
    outboundRoutes(std::vector<ChangeEntry> changes) = 0;
    /// What the current box may receive (see `recorderRelayScope`).
    virtual RecorderRelayScope relayScope() const = 0;
    /// A full catch-up with every transport.
    virtual QCoro::Task<> syncNow() = 0;
};

} // namespace zavro
