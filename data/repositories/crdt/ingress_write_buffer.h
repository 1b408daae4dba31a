#pragma once

#include "core/result/result.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/db_connection.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;
class DbExecutor;

/// What identifies a stored document beside its id: its type and metadata.
struct DocumentIdentity
{
    std::string type;
    CrdtMeta meta;
};

/// The same, read where the document is held, without a copy.
struct DocumentIdentityView
{
    const std::string &type;
    const CrdtMeta &meta;
};

/// What an ingress buffer held at one moment; the documents themselves are shared with it, so a
/// buffered document is copied before it is changed in place while a checkpoint holds it.
struct IngressBufferCheckpoint
{
    std::unordered_map<std::string, std::shared_ptr<CrdtDocument>> bufferedDocuments;
    std::vector<std::string> dirtyIds;
    std::vector<QueuedChange> changes;
    std::vector<ResolvedSyncHole> resolvedHoles;
    KnownPlacements storedPlacements;
};

/// The rows of the next chunk's documents, read at the end of the chunk before it (after its
/// batch, inside its transaction) and decoded while that chunk commits. The next chunk takes them
/// instead of reading its rows again only when the file has seen no write since but that commit.
class IngressWriteBuffer;

struct IngressReadAhead
{
    /// The next chunk's documents, without duplicates, in the order the chunk names them.
    std::vector<std::string> ids;
    /// Where the file stood when the rows were read.
    DbWriteStamp stamp;
    std::vector<DbDocument> rows;
    /// Each row's state decoded; a failure stays for the read that needs the document.
    std::unordered_map<std::string, Result<CrdtDocument>> decoded;
    /// The next chunk's documents the chunk before holds, as it leaves them (none: absent), and
    /// where the table has them unless the chunk before rewrites their rows: copied from its
    /// buffer before its write-out instead of read, so that the rows of the others can be read
    /// before that write-out, which leaves them alone.
    struct Held
    {
        std::optional<CrdtDocument> document;
        std::optional<std::optional<DocumentPlacement>> placement;
    };
    std::unordered_map<std::string, Held> held;
    /// Peers of the next chunk's changes, asked with the rows whether they have sync holes.
    std::vector<std::string> peerIds;
    /// Their answers, read with the rows.
    std::unordered_map<std::string, bool> openHoles;
    /// The rows and their decoding are there.
    bool ready = false;
    /// The chunk that read them committed.
    bool committed = false;
    /// Called on the main thread once the rows are decoded, while the chunk that read them
    /// commits, and only while the store that read them lives. May be empty.
    std::function<void(const std::shared_ptr<IngressReadAhead> &)> onReady;
    /// The next chunk applied ahead of its transaction into a buffer over these rows (which the
    /// buffer took): the chunk takes the buffer instead of the rows, under the same condition.
    std::shared_ptr<IngressWriteBuffer> applied;
};

/// The buffer of one ingress chunk: documents merged by the chunk and changes queued for the
/// change log, written out in one batch. Only the chunk's own context object reaches it.
class IngressWriteBuffer
{
public:
    /// How the buffer reads a document it does not hold, inside the chunk's transaction.
    struct Loader
    {
        /// The document's row; none when it is absent.
        std::function<QCoro::Task<Result<std::optional<DbDocument>>>()> row;
        /// The document to work from when the row's state does not decode (the decoding's
        /// failure given), as a local write recovers it; none: the chunk starts from the change.
        std::function<QCoro::Task<Result<std::optional<CrdtDocument>>>(Failure)> recover;
    };

    explicit IngressWriteBuffer(const CrdtDocumentRepository *owner) : m_owner(owner) {}

    const CrdtDocumentRepository *owner() const { return m_owner; }
    bool isClosed() const { return m_closed; }
    void close() { m_closed = true; }

    /// The document as the chunk holds it, for the chunk after it (see `IngressReadAhead::held`);
    /// none when the buffer has not taken it from its row (the row is then as the chunk found it).
    std::optional<IngressReadAhead::Held> heldForNext(const std::string &id) const;
    /// The rows read up front for `ids`; of each row only the id, type, placement and state count.
    void prefetched(const std::vector<std::string> &ids, std::vector<DbDocument> rows);
    /// The same from rows read ahead, whose states are decoded already, with the documents held
    /// by the chunk before and the peers' holes; takes the rows, their decoding and the held
    /// documents and leaves the rest.
    void prefetched(IngressReadAhead &&readAhead);
    /// The document as the chunk sees it (a copy), or none when it is known to be absent.
    QCoro::Task<Result<std::optional<CrdtDocument>>> read(std::string id, Loader loader);
    /// The type and metadata of the document as the chunk sees it, or none when it is absent.
    QCoro::Task<Result<std::optional<DocumentIdentity>>> identity(std::string id, Loader loader);
    /// The buffered document itself, for an in-place change; null when absent. Copies it first
    /// when a checkpoint still shares it.
    QCoro::Task<Result<CrdtDocument *>> readForUpdate(std::string id, Loader loader);
    void write(CrdtDocument document);
    /// Marks a document dirty after it was changed through `readForUpdate`.
    void markDirty(const std::string &id);
    /// Replaces the buffered copy with a state already written to the database.
    void replaceClean(CrdtDocument document);

    /// Where the chunk's documents sit in the table as it stands, as far as the buffer saw their
    /// rows: read, written out, or found absent. A write-out reads the others again.
    const KnownPlacements &storedPlacements() const { return m_storedPlacements; }
    /// The write-out stored its rows at these placements.
    void noteStored(const std::string &id, DocumentPlacement placement);
    /// Something else rewrote the documents table; the placements seen are no longer sure.
    void forgetStoredPlacements() { m_storedPlacements.clear(); }
    void queueChange(QueuedChange change) { m_changes.push_back(std::move(change)); }

    /// Queues the holes' deletion for the write-out; a hole resolved twice is queued once.
    void resolveHoles(const std::string &remotePeerId, const std::string &orgScope,
                      const std::vector<SyncHole> &holes);
    /// Takes back queued resolutions of these holes; the holes that had one, in order.
    std::vector<SyncHole> takeResolved(const std::string &remotePeerId, const std::string &orgScope,
                                       const std::vector<SyncHole> &holes);

    /// Whether the peer may have open holes as far as this chunk knows: none before it was
    /// asked; true once the chunk recorded a hole of the peer.
    std::optional<bool> openHolesKnown(const std::string &remotePeerId) const;
    void noteOpenHoles(const std::string &remotePeerId, bool open);

    /// Writes not written out yet, a write-out built ahead among them.
    bool hasWrites() const { return m_prepared.has_value() || hasUnpreparedWrites(); }
    struct Drained
    {
        std::vector<std::shared_ptr<CrdtDocument>> documents;
        std::vector<QueuedChange> changes;
        std::vector<ResolvedSyncHole> holes;
    };
    Drained drain();
    /// What a write-out sends: the drained writes with the rows of their documents, the
    /// placements the chunk saw of them and those the rows give them.
    struct WriteOut
    {
        std::vector<QueuedChange> changes;
        std::vector<ResolvedSyncHole> holes;
        std::vector<DocumentRowBundle> rows;
        KnownPlacements known;
        std::vector<DocumentPlacement> written;
        /// The batch's statements, when they were built ahead with the rows (which then have
        /// handed them their values): the write only sends them.
        std::optional<PreparedIngressBatch> statements;
    };
    /// Drains the buffer into its write-out; a row that cannot be built fails it and leaves the
    /// buffer as it was.
    Result<WriteOut> drainWriteOut();
    /// Builds the write-out ahead of the write, once every change of the chunk is applied, so the
    /// write only sends it: its rows, and its statements when the buffer knows where every row
    /// sits. Does nothing when there is nothing to write or a row cannot be built
    /// (the write-out then builds and fails it itself). A checkpoint taken before must not be
    /// restored after it.
    void prepareWriteOut();
    /// The write-out built ahead, if any; the buffer's later writes are not in it.
    std::optional<WriteOut> takePreparedWriteOut()
    {
        return std::exchange(m_prepared, std::nullopt);
    }
    IngressBufferCheckpoint checkpoint() const;
    void restore(IngressBufferCheckpoint checkpoint);

    const std::vector<QueuedChange> &queuedChanges() const { return m_changes; }
    const std::vector<std::string> &dirtyIds() const { return m_dirtyIds; }

private:
    QCoro::Task<Result<void>> load(const std::string &id, const Loader &loader);
    bool hasUnpreparedWrites() const
    {
        return !m_dirtyIds.empty() || !m_changes.empty() || !m_resolvedHoles.empty();
    }

    const CrdtDocumentRepository *m_owner;
    bool m_closed = false;
    std::unordered_map<std::string, DbDocument> m_prefetchedRows;
    /// Prefetched rows decoded ahead; taken with their row.
    std::unordered_map<std::string, Result<CrdtDocument>> m_predecoded;
    /// A null pointer marks a document known to be absent.
    std::unordered_map<std::string, std::shared_ptr<CrdtDocument>> m_bufferedDocuments;
    std::vector<std::string> m_dirtyIds;
    /// The same ids, to look them up: a chunk marks hundreds.
    std::unordered_set<std::string> m_dirty;
    std::vector<QueuedChange> m_changes;
    /// In the order of their first resolution.
    std::vector<ResolvedSyncHole> m_resolvedHoles;
    /// The same holes by peer, scope, stamp and document: a chunk resolves hundreds.
    std::unordered_set<std::string> m_resolvedKeys;
    KnownPlacements m_storedPlacements;
    /// Per peer id: whether it had or got holes during the chunk. Not part of a checkpoint: a
    /// rolled-back recording leaves it true, which only costs a resolution that finds nothing.
    std::unordered_map<std::string, bool> m_openHoles;
    std::optional<WriteOut> m_prepared;
    /// The documents whose rows the write-out built ahead rewrites.
    std::unordered_set<std::string> m_preparedIds;
};

/// The explicit context of work done on behalf of one ingress chunk (or of its change-by-change
/// replay without a buffer): the chunk's transaction and, when buffered, its buffer.
struct IngressContext
{
    DbExecutor *executor = nullptr;
    IngressWriteBuffer *buffer = nullptr;
    /// The chunk is applied ahead of its transaction, while the chunk before commits: the
    /// executor is an ended transaction that refuses every statement, and whatever would need
    /// one makes the chunk run again in its own transaction.
    bool ahead = false;
};

} // namespace zavro
