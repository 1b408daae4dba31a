#pragma once

#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/sync_manager_deps.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// What the engine does with the sessions a remote delivery committed: the ones the cloud holds
/// are confirmed to the session confirmation notifier, and the zone-less scheduled starts this
/// device wrote are rewritten to UTC. Main thread only; owned by the engine, whose `alive` token
/// it shares.
class ReceivedSessions
{
public:
    ReceivedSessions(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                     std::shared_ptr<bool> alive);

    /// Rewrites the zone-less scheduled starts this device wrote (of the sessions given, or of
    /// every session) to UTC, as local edits the user may make; sessions of other devices and
    /// sessions the user may not edit stay as they are. Failures are logged, never passed on.
    QCoro::Task<>
    repairLegacyScheduledStarts(std::optional<std::vector<std::string>> documentIds = std::nullopt);
    /// Hands the "session" ones of these (document id, document type) pairs to the session
    /// confirmation notifier, when there is one.
    void
    confirmDizuvorareSessions(const std::vector<std::pair<std::string, std::string>> &documents);
    /// The same for committed changes of a delivery.
    void confirmCommittedDizuvorareSessions(const std::vector<nlohmann::ordered_json> &committed);
    /// Repairs the starts of the sessions among committed changes.
    QCoro::Task<> repairCommittedSessionStarts(std::vector<nlohmann::ordered_json> committed);

private:
    CrdtDocumentRepository &m_documents;
    const SyncManagerDeps &m_deps;
    std::shared_ptr<bool> m_alive;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
