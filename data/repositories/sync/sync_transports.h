#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/document_routing.h"
#include "domain/features/sync/recorder_relay_scope.h"
#include "domain/features/sync/sync_state.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DizuvorareSyncClient;
class RecorderSyncClient;

/// What the engine's parts need of its transports: which clients there are, the engine's filters
/// of what each may carry, and what they add up to now. The engine implements it.
class SyncTransports
{
public:
    virtual ~SyncTransports() = default;
    /// Every cloud client, connected or not.
    virtual std::vector<std::shared_ptr<DizuvorareSyncClient>> cloudClients() const = 0;
    virtual std::vector<std::shared_ptr<DizuvorareSyncClient>> connectedCloudClients() const = 0;
    /// The box client while it is connected, else null.
    virtual std::shared_ptr<RecorderSyncClient> connectedRecorder() const = 0;
    /// Says hello to the box once more while it is connected; nothing without one.
    virtual void pullFromRecorder() = 0;
    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    filterRecorderChanges(std::vector<ChangeEntry> changes) = 0;
    virtual QCoro::Task<Result<std::map<std::string, OutboundRoute>>>
    outboundRoutes(std::vector<ChangeEntry> changes) = 0;
    /// The route of one document, read outside any transaction.
    virtual QCoro::Task<Result<DocumentRoute>>
    documentRoute(std::string documentId, std::string documentType,
                  std::optional<std::string> entityId, std::optional<std::string> parentId) = 0;
    /// What the current box may receive (see `recorderRelayScope`).
    virtual RecorderRelayScope relayScope() const = 0;
    /// The current box's id when it may form peer ids, else "recorder_unknown".
    virtual std::string recorderPeerId() const = 0;
    /// The part of the sync summary the transports and the queue know: both connection states,
    /// the queued count, whether a round runs, the box's refusal and whether it relays.
    virtual SyncState transportFacts() const = 0;
    /// A full catch-up with every transport.
    virtual QCoro::Task<> syncNow() = 0;
};

} // namespace zavro
