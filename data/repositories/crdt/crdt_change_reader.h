#pragma once

#include "core/log/zavro_logger.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/crdt_ingress_runner.h"
#include "data/repositories/crdt/store_lifetime.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The change log read as change entries, for the peers. A row that does not read (an older
/// release stored it past today's limits) is logged without its content, left out and marked
/// quarantined for "unreadable_change", so it reaches no peer; a failed mark is logged and the
/// row left out all the same. A read in an ingress writes out the chunk's buffer first. A read
/// that waited answers `StoreLifetime::closed()` when the store ended meanwhile. Main thread only.
class CrdtChangeReader
{
public:
    CrdtChangeReader(CrdtDao &dao, CrdtQuarantineDao &quarantine, CrdtIngressRunner &ingress,
                     const StoreLifetime &lifetime)
        : m_dao(dao), m_quarantine(quarantine), m_ingress(ingress), m_lifetime(lifetime)
    {}

    /// A logged change as a change entry, placed as the stored document's row says when there is
    /// one.
    static Result<ChangeEntry> rowToChangeEntry(const DbChangeLogEntry &row,
                                                const DbDocument *document);
    /// A logged own change as a change entry: identity and placement from the stored document's
    /// metadata when there is one, else from the change alone.
    static Result<ChangeEntry> pendingChangeEntry(const DbChangeLogEntry &row,
                                                  const CrdtDocument *document);

    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(std::map<std::string, Hlc> versionVector, std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(IngressContext &ingress, std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<ChangeEntry>>> getChangesByKeys(std::vector<std::string> keys);
    QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(std::vector<std::string> documentIds);

    /// The rows as `toChange` makes them, in their order, leaving out (and marking on the
    /// executor) the rows it fails on.
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    readableChanges(DbExecutor &executor, std::vector<DbChangeLogEntry> rows,
                    std::function<Result<ChangeEntry>(const DbChangeLogEntry &)> toChange);

private:
    /// The rows as `rowToChangeEntry` makes them with their stored documents.
    QCoro::Task<Result<std::vector<ChangeEntry>>> toChanges(DbExecutor &executor,
                                                            std::vector<DbChangeLogEntry> rows);

    CrdtDao &m_dao;
    CrdtQuarantineDao &m_quarantine;
    CrdtIngressRunner &m_ingress;
    const StoreLifetime &m_lifetime;
    ZavroLogger m_log{"CrdtDocumentRepository"};
};

} // namespace zavro
