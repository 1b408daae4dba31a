#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/sync_manager_deps.h"
#include "data/repositories/sync/sync_transports.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class MissingDocumentReporter;

/// Keeps the stored documents and the entity visibility in line with the signed-in account: each
/// document lies under its entity's organisation, the teams learned from the cloud show up where
/// nobody decided yet, and the account's own teams are asked for when missing. Main thread only;
/// owned by the engine, whose `alive` token and tasks it shares.
class EntityReconciler
{
public:
    EntityReconciler(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                     SyncTransports &transports, MissingDocumentReporter &missingDocuments,
                     TaskSet &tasks, std::shared_ptr<bool> alive);

    /// Moves every document to its entity's organisation; `failClosed` passes a failure on.
    QCoro::Task<Result<void>> reconcileDocumentOrgRouting(bool failClosed = false);
    /// The ids that may be marked visible without the user: all, unless the organisation is the
    /// account's collective one, where only the personal entity may; nothing signed out.
    static std::vector<std::string>
    entityIdsAllowedToAutoMark(const std::vector<std::string> &entityIds,
                               const std::optional<std::string> &orgId,
                               const std::optional<ServerAuthSession> &session);
    /// Marks entities learned from the cloud visible where nobody decided yet.
    QCoro::Task<> autoMarkDizuvorareEntitiesVisible(std::vector<std::string> entityIds,
                                                    std::optional<std::string> orgId);
    /// Prunes visible rows that are no longer allowed and back-fills undecided entities.
    QCoro::Task<> reconcileEntityVisibility();
    /// The account's own entities: missing documents are asked for (and, with `recover`, the
    /// cloud clients that hold them asked again), undecided ones shown.
    QCoro::Task<> repairAuthenticatedEntityProjection(bool recover);
    /// Whether the ids name a team of the signed-in account or its personal entity.
    bool holdsOwnEntity(const std::set<std::string> &entityIds) const;

private:
    QCoro::Task<Result<std::int64_t>> moveDocumentsToEntityOrgs();
    /// `step` awaited: none when the engine went away meanwhile (the caller then returns at once,
    /// touching nothing of the reconciler), else its result, a failure of which is logged as
    /// `what`.
    template <typename T>
    QCoro::Task<std::optional<Result<T>>> awaitLogged(QCoro::Task<Result<T>> step,
                                                      std::string what);

    CrdtDocumentRepository &m_documents;
    const SyncManagerDeps &m_deps;
    SyncTransports &m_transports;
    MissingDocumentReporter &m_missingDocuments;
    TaskSet &m_tasks;
    std::shared_ptr<bool> m_alive;
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
