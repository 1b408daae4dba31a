#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "crdt/changes/local_changes.h"
#include "crdt/clock/hlc.h"
#include "crdt/document/crdt_document.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/crdt/document_repository.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class DbExecutor;

/// One committed local write, handed to the dispatch hook with its changes.
/// What one ingress chunk does beside its own work, so that the main thread is not idle while the
/// database thread writes and commits.
struct IngressChunkOverlap
{
    /// Runs on the main thread once the chunk's batch is on its way to the database thread,
    /// before the chunk waits for it: work for the next chunk that touches neither the store nor
    /// this chunk's state. May be empty.
    std::function<void()> whileWriting;
    /// The next chunk's documents: when given (not empty), the chunk reads their rows after its
    /// batch, in its transaction, into `readAhead` and decodes them while it commits.
    std::vector<std::string> nextDocumentIds;
    std::shared_ptr<IngressReadAhead> readAhead;
    /// What the chunk before read for this one (may be none): taken instead of a read of the
    /// chunk's rows when it is for these documents, that chunk committed and nothing else wrote
    /// to the file since.
    std::shared_ptr<IngressReadAhead> fromChunkBefore;
};

struct CommittedLocalWrite
{
    std::string documentId;
    std::string documentType;
};

/// Runs on the database thread inside the write's savepoint, once per write with all of its
/// changes in order (never with none), and appends them (`appendLocalChanges`); a failure rolls
/// the whole write back. It must use only what it owns or captured by value, and never logs
/// (loggers are main thread only).
using LocalPersist = std::function<Result<void>(LocalWriteTransaction &transaction,
                                                const std::vector<ChangeEntry> &changes)>;
/// Called on the main thread as each local write is sent to the database thread: takes what the
/// persist needs of main-thread state (who is signed in) and returns the persist.
using PersistHook = std::function<LocalPersist()>;
/// Runs after the commit with every change of the write.
using DispatchHook = std::function<QCoro::Task<Result<void>>(const CommittedLocalWrite &write,
                                                             std::vector<ChangeEntry> changes)>;
/// Reads on the database thread, in one job; the same rules as for `LocalPersist`.
using DocumentReadJob = std::function<Result<void>(DocumentReads &reads)>;
using IngressBody = std::function<QCoro::Task<Result<void>>(IngressContext &context)>;

/// The one gateway to shared documents: local writes, reads, live queries, and the transactional
/// chunks through which remote changes are applied.
class CrdtDocumentRepository : public DocumentRepository
{
public:
    ~CrdtDocumentRepository() override = default;
    using DocumentRepository::getDocument;
    using DocumentRepository::upsertDocument;

    virtual void setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist) = 0;
    /// The database itself, for work outside any transaction.
    virtual DbExecutor &database() = 0;
    /// A local write on behalf of an ingress chunk: runs in the chunk's transaction after writing
    /// out its buffer.
    virtual QCoro::Task<Result<void>> upsertDocument(IngressContext &ingress,
                                                     CrdtDocument document) = 0;
    virtual QCoro::Task<Result<void>> reassignDocumentOrg(std::string documentId,
                                                          std::optional<std::string> orgId) = 0;
    /// Runs `job` on the database thread in one job, outside any transaction's statements.
    virtual QCoro::Task<Result<void>> readDocuments(DocumentReadJob job) = 0;

    /// The document as the chunk sees it; none when it is absent. A stored state that does not
    /// decode is taken as a local write takes it: rebuilt from the readable rows of its log, or
    /// none (the change then starts the document anew and its write replaces the state).
    virtual QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(IngressContext &ingress,
                                                                         std::string id) = 0;
    /// The type and metadata of the document as the chunk sees it; none when it is absent. Copies
    /// only these, where `getDocument` copies the whole document.
    virtual QCoro::Task<Result<std::optional<DocumentIdentity>>>
    getDocumentIdentity(IngressContext &ingress, std::string id) = 0;
    virtual QCoro::Task<Result<std::vector<CrdtDocument>>> getAllDocuments() = 0;

    /// Runs `body` in one transaction over a buffer that holds the chunk's documents, read up
    /// front, and writes the buffer out in one batch at its end. `overlap` carries the work for
    /// the chunks before and after it that can run while the database thread writes.
    virtual QCoro::Task<Result<void>> runIngressChunk(IngressBody body,
                                                      std::vector<std::string> documentIds,
                                                      IngressChunkOverlap overlap = {}) = 0;
    virtual QCoro::Task<Result<void>> runIngressGroup(IngressContext &ingress, IngressBody body,
                                                      int changes) = 0;
    /// `ingress` null: a plain (outermost) transaction on the database.
    virtual QCoro::Task<Result<void>> runInTransaction(IngressContext *ingress,
                                                       IngressBody body) = 0;
    virtual QCoro::Task<Result<CrdtDocument>>
    mergeDocumentAndAppendChange(IngressContext &ingress, CrdtDocument document, ChangeEntry change,
                                 std::optional<std::string> orgId) = 0;
    /// Applies one change to the document as the chunk holds it, in place, and queues the change.
    virtual QCoro::Task<Result<void>> applyChangeAndAppend(IngressContext &ingress,
                                                           ChangeEntry change,
                                                           std::optional<std::string> orgId) = 0;
    /// Whether a stored document's type and metadata agree with a change to it.
    using IdentityCheck = std::function<Result<void>(const DocumentIdentityView &)>;
    /// The same for a document the chunk holds: `check` first sees its type and metadata, and the
    /// change is applied only when it agrees (a refusal is its failure). False, with nothing
    /// done, when the document is absent. One read of the buffered document serves both steps.
    virtual QCoro::Task<Result<bool>> applyChangeToStored(IngressContext &ingress,
                                                          ChangeEntry change,
                                                          std::optional<std::string> orgId,
                                                          IdentityCheck check) = 0;

    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId = std::nullopt) = 0;
    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesByKeys(std::vector<std::string> keys) = 0;
    virtual QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(std::vector<std::string> documentIds) = 0;
    /// Every stored document as the chunk sees it: its buffer is written out first.
    virtual QCoro::Task<Result<std::vector<CrdtDocument>>>
    getAllDocuments(IngressContext &ingress) = 0;
    /// The log as the chunk sees it: its buffer is written out first.
    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(IngressContext &ingress, std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId) = 0;

    /// Records holes of a peer; inside a buffered chunk, a resolution of the same hole that the
    /// chunk queued is carried out first, so the write-out cannot delete the new hole.
    virtual QCoro::Task<Result<std::vector<SyncHoleState>>>
    recordSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes, std::string orgScope,
                    std::string remotePeerId) = 0;
    /// Fills holes; inside a buffered chunk they are deleted with the chunk's write-out, so a
    /// rolled-back group takes its resolutions back with it.
    virtual QCoro::Task<Result<void>> resolveSyncHoles(IngressContext &ingress,
                                                       std::vector<SyncHole> holes,
                                                       std::string orgScope,
                                                       std::string remotePeerId) = 0;
    /// Whether the peer may have holes to fill. Inside a buffered chunk the answer is read once
    /// and then kept by the chunk (a hole the chunk records makes it true), so a chunk from a
    /// peer without holes resolves none; elsewhere always true.
    virtual QCoro::Task<Result<bool>> mayHaveSyncHoles(IngressContext &ingress,
                                                       std::string remotePeerId) = 0;

    /// Marks the changes quarantined without a reason (the cloud refused them).
    virtual QCoro::Task<Result<void>> markChangesQuarantined(std::vector<std::string> keys) = 0;
    /// The same inside an ingress chunk: its buffer is written out first, so that the keys of
    /// changes it queued exist as rows when they are marked.
    virtual QCoro::Task<Result<void>> markChangesQuarantined(IngressContext &ingress,
                                                             std::vector<std::string> keys) = 0;
    /// Stores a received change that failed to apply as quarantined for "ingress_apply_failed";
    /// a change key already in the log keeps its row. The chunk's buffer is written out first.
    virtual QCoro::Task<Result<void>>
    insertIngressQuarantinedChange(IngressContext &ingress, std::string documentId,
                                   std::string documentType, std::string hlc, std::string nodeId,
                                   std::string operation, std::optional<std::string> orgId) = 0;
    virtual QCoro::Task<Result<std::vector<std::string>>> getQuarantinedKeys() = 0;
    /// Discards the node's permission-rejected changes of a document and, when the document
    /// stays, rebuilds it from the rest of its log (and an installed baseline's state), all in one
    /// transaction: a failed rebuild keeps the discarded changes.
    virtual QCoro::Task<Result<RejectedDiscard>> discardRejectedOwnDocument(std::string documentId,
                                                                            std::string nodeId) = 0;

    /// Replaces the organisation's replica by a snapshot baseline and applies this device's own
    /// changes beyond the frontier again; the number of those changes. A checksum mismatch (the
    /// server's hash must equal the computed lowercase one exactly) or an undecodable entry fails
    /// before anything is written; any later failure rolls everything back. An entry whose id is
    /// stored under another organisation is refused (logged and skipped), not written over it.
    virtual QCoro::Task<Result<std::int64_t>>
    installSnapshotBaseline(std::string serverHash, VersionVector frontier, std::string localNodeId,
                            std::string orgId, std::int64_t sourceGeneration,
                            nlohmann::ordered_json documentEntries) = 0;
    /// The newest ready snapshot generation of the organisation; 0 when there is none.
    virtual QCoro::Task<Result<std::int64_t>> snapshotGenerationForOrg(std::string orgId) = 0;
    /// Empties the documents and all sync and snapshot bookkeeping; the clock state stays.
    virtual QCoro::Task<Result<void>> wipeLocalState() = 0;
    /// The same from inside an ingress chunk: its pending writes go out first and are wiped too.
    virtual QCoro::Task<Result<void>> wipeLocalState(IngressContext &ingress) = 0;
};

} // namespace zavro
