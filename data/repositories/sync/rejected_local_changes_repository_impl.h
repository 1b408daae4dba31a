/*
 * Declares the repository through which refused own changes are watched, counted, marked, lifted
 * and discarded. The watch is set up by the first request for the stream and ends with the object.
 */
#pragma once

#include "core/log/zavro_logger.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "domain/features/sync/rejected_local_changes_repository.h"

#include <functional>
#include <optional>

namespace zavro {

class CrdtDao;
class CrdtDocumentRepository;

/// The refused own changes over the change log's quarantine marks; every operation is scoped to
/// this device's node id. Main thread only; one instance for the process.
class RejectedLocalChangesRepositoryImpl final : public RejectedLocalChangesRepository
{
public:
    RejectedLocalChangesRepositoryImpl(CrdtDao &crdt, CrdtDocumentRepository &documents,
                                       std::function<std::string()> nodeId);
    ~RejectedLocalChangesRepositoryImpl() override;

    Stream<std::vector<RejectedLocalDocument>> permissionRejected() override;
    QCoro::Task<Result<std::vector<std::string>>> permissionRejectedKeys() override;
    QCoro::Task<Result<std::int64_t>> countPermissionRejectedChanges() override;
    QCoro::Task<Result<void>> markRejected(std::vector<std::string> keys,
                                           std::optional<std::string> code) override;
    QCoro::Task<Result<std::vector<std::string>>> markOwnRejected(std::vector<std::string> keys,
                                                                  std::string code) override;
    QCoro::Task<Result<void>> liftPermissionRejected(std::vector<std::string> keys) override;
    QCoro::Task<Result<void>> discard(std::string documentId) override;

private:
    // Held by reference, as is the document repository: both must outlive this object.
    CrdtDao &m_crdt;
    CrdtDocumentRepository &m_documents;
    CrdtQuarantineDao m_quarantine;
    // A function instead of a stored text, so that an operation uses the node id valid at the
    // moment it is called.
    std::function<std::string()> m_nodeId;
    // Keeps the latest list, against which a new one is compared before it is passed on.
    BehaviorSubject<std::vector<RejectedLocalDocument>> m_permissionRejected;
    Subscription m_source;
    // Goes from false to true once and is not reset, which keeps the database watch single.
    bool m_watching = false;
    ZavroLogger m_log{"RejectedLocalChanges"};
};

} // namespace zavro
