#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "crdt/wire/wire_change_validator.h"
#include "data/repositories/sync/ingress_change_applier.h"
#include "data/repositories/sync/ingress_wire_form.h"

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

class CrdtDocumentRepository;
class HlcClock;
class LocalWriteGate;
class SyncHoleBook;
struct DocumentIdentityView;
struct IngressContext;
struct IngressReadAhead;

/// What one batch of remote changes did.
struct IngressBatchResult
{
    std::int64_t applied = 0;
    /// The change maps committed, in the order they were applied.
    std::vector<nlohmann::ordered_json> committed;
    bool quarantined = false;
    /// The batch ended before its last change; later changes wait for the next delivery.
    bool stopped = false;
};

/// The optional steps of a batch.
struct IngressBatchOptions
{
    /// Skips a decoded change (its hole resolved) when it answers true.
    std::function<QCoro::Task<bool>(const ChangeEntry &)> drop;
    /// The routing organisation of a change, overriding the batch's.
    std::function<std::optional<std::string>(const nlohmann::ordered_json &)> orgIdFor;
    /// Called with 0 first, then with the changes of every processed chunk so far.
    std::function<void(std::int64_t)> onProgress;
    /// Runs once after the last chunk, in a transaction of its own, with the stopped flag.
    std::function<QCoro::Task<Result<void>>(IngressContext &, bool stopped)> afterGroups;
};

/// The one way remote changes reach the store: annotated wire maps, grouped by clock, applied in
/// chunk transactions change by change, with deferral through sync holes, bounded retries and
/// quarantine of a change that keeps failing. Main thread; owned by the sync engine, whose
/// attempt counts it keeps. It runs the chunks and their groups itself; each change's wire form
/// is read by `IngressWireForm` and the change applied by its `IngressChangeApplier`.
class IngressPipeline
{
public:
    using Json = nlohmann::ordered_json;
    using NowMs = std::function<std::int64_t()>;

    static constexpr std::size_t chunkLimit = 200;
    static constexpr int attemptLimit = IngressChangeApplier::attemptLimit;
    static constexpr std::int64_t futureLimitMs = IngressChangeApplier::futureLimitMs;

    /// `clock` (may give none) observes the remote stamps; `nowMs` is the wall clock (none: the
    /// system clock).
    IngressPipeline(CrdtDocumentRepository &documents, LocalWriteGate &gate, SyncHoleBook &holes,
                    std::function<std::shared_ptr<HlcClock>()> clock = {}, NowMs nowMs = {});

    /// Copies of the change maps with "_remote_peer_id" and "_org_scope" set.
    static std::vector<Json> withIngressContext(const std::vector<Json> &changes,
                                                const std::string &orgScope,
                                                const std::string &remotePeerId);
    /// The same, annotating the maps it is handed instead of copies of them.
    static std::vector<Json> withIngressContext(std::vector<Json> &&changes,
                                                const std::string &orgScope,
                                                const std::string &remotePeerId);
    /// The map elements of the "changes" list in the message's "payload"; none when either is
    /// missing or of another kind.
    static std::vector<Json> rawChangesOf(const Json &message);
    /// See `IngressWireForm`.
    static Json wirePayloadOf(const Json &change) { return IngressWireForm::wirePayloadOf(change); }
    static bool isEnvelopeOnly(const Json &change)
    {
        return IngressWireForm::isEnvelopeOnly(change);
    }
    static std::string failureKeyOf(const Json &change)
    {
        return IngressWireForm::failureKeyOf(change);
    }
    /// The document a change of a document not stored yet starts from.
    static CrdtDocument emptyDocumentOf(const ChangeEntry &entry)
    {
        return IngressChangeApplier::emptyDocumentOf(entry);
    }

    QCoro::Task<Result<IngressBatchResult>> applyBatchGrouped(std::vector<Json> changes,
                                                              std::optional<std::string> batchOrgId,
                                                              IngressBatchOptions options = {});

    /// Forgets every attempt count (a wipe of the local state).
    void clearAttempts() { m_applier.clearAttempts(); }
    int attemptsOf(const std::string &failureKey) const { return m_applier.attemptsOf(failureKey); }

private:
    using PreparedChange = IngressPreparedChange;
    struct Chunk
    {
        std::vector<std::vector<Json>> groups;
        std::size_t size = 0;
        /// One per change, group after group; empty until the chunk is prepared.
        std::vector<PreparedChange> prepared;
    };
    /// What a chunk or one of its groups has applied so far. The committed changes are counted
    /// by their place in the chunk (group after group) and moved out of it once the chunk is done:
    /// its unbuffered retry reads them again.
    struct GroupResult
    {
        std::int64_t applied = 0;
        std::vector<std::size_t> committed;
        /// Applied ahead of the transaction: the changes (by place) whose attempt counts end
        /// when the chunk is taken, as those of a chunk in its transaction end as they apply.
        std::vector<std::size_t> settled;
        bool quarantined = false;
        bool stopped = false;
    };
    /// What a chunk has applied so far; reset by each run of it.
    struct ChunkState;
    /// A chunk applied ahead of its transaction while the chunk before commits.
    struct Ahead;

    static std::vector<Chunk> chunksOf(std::vector<Json> changes);
    /// The "_remote_peer_id" texts of the chunk's changes, each once.
    static std::vector<std::string> peerIdsOf(const Chunk &chunk);
    /// Applies chunk `at` into a buffer over the rows the chunk before read for it, with no
    /// transaction: a chunk that applies whole without the database leaves the buffer in
    /// `rows->applied` and its result in `ahead`; anything else leaves neither, and the chunk
    /// runs in its transaction as usual.
    QCoro::Task<> applyAhead(std::shared_ptr<Ahead> ahead, std::shared_ptr<IngressReadAhead> rows,
                             std::shared_ptr<std::vector<Chunk>> chunks, std::size_t at,
                             std::optional<std::string> batchOrgId, IngressBatchOptions options);
    /// The "document_id" texts of the chunk's changes, each once, in the order they first appear.
    static std::vector<std::string> documentIdsOf(const Chunk &chunk);
    /// Prepares the chunk's changes unless that is done already.
    void prepareChunk(Chunk &chunk) const;
    QCoro::Task<Result<void>> applyChunk(IngressContext &ingress, const Chunk &chunk,
                                         std::shared_ptr<ChunkState> state, bool buffered,
                                         std::optional<std::string> batchOrgId,
                                         IngressBatchOptions options);
    /// Whether the group may run straight in the chunk, without a savepoint or buffer checkpoint
    /// of its own: a single change that fails has written nothing, unless its failure would
    /// quarantine it, which writes the buffer out first.
    bool runsWithoutCheckpoint(const std::vector<Json> &group,
                               const PreparedChange *prepared) const;
    /// `prepared` holds the group's prepared changes, in its order; `first` is the place of its
    /// first change in the chunk.
    QCoro::Task<Result<void>> applyGroup(IngressContext &ingress, const std::vector<Json> &group,
                                         const PreparedChange *prepared, std::size_t first,
                                         std::shared_ptr<GroupResult> out,
                                         std::optional<std::string> batchOrgId,
                                         const IngressBatchOptions &options);

    CrdtDocumentRepository &m_documents;
    LocalWriteGate &m_gate;
    SyncHoleBook &m_holes;
    NowMs m_nowMs;
    IngressChangeApplier m_applier;
    ZavroLogger m_log{"IngressPipeline"};
    // Expires with the pipeline (the sync engine's end). A batch waits for the database between
    // its steps and can be resumed after that end: every step looks at this after each wait
    // before it touches the pipeline, its store or its hole book again.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zavro
