#include "data/repositories/sync/ingress_pipeline.h"

#include "core/json/json_members.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/sync_hole_book.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/sync/local_write_gate.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_set>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// The message of the failure that rolls one group back: the chunk takes it as "stop here" and
/// keeps what the groups before it committed; any other failure is the chunk's.
constexpr const char *groupRollback = "ingress group rolled back";

bool isGroupRollback(const Failure &failure)
{
    return failure.kind() == FailureKind::Cancelled && failure.message() == groupRollback;
}

} // namespace

struct IngressPipeline::ChunkState
{
    GroupResult result;
    void reset() { result = {}; }
};

struct IngressPipeline::Ahead
{
    /// The executor of the chunk applied ahead: it refuses every statement.
    DbTransaction refusing;
    /// The apply, from the moment the rows arrived; the batch waits for it before it goes on.
    std::optional<QCoro::Task<>> running;
    /// Set once the chunk applied whole: its result and the buffer it applied into.
    std::shared_ptr<ChunkState> state;
    std::shared_ptr<IngressWriteBuffer> buffer;
    /// The batch has gone on: rows that arrive later start nothing.
    bool closed = false;
};

IngressPipeline::IngressPipeline(CrdtDocumentRepository &documents, LocalWriteGate &gate,
                                 SyncHoleBook &holes,
                                 std::function<std::shared_ptr<HlcClock>()> clock, NowMs nowMs)
    : m_documents(documents), m_gate(gate), m_holes(holes),
      m_nowMs(nowMs ? std::move(nowMs) : [] { return SystemClock().currentTimeMs(); }),
      m_applier(documents, holes, std::move(clock), m_nowMs)
{}

std::vector<Json> IngressPipeline::withIngressContext(const std::vector<Json> &changes,
                                                      const std::string &orgScope,
                                                      const std::string &remotePeerId)
{
    std::vector<Json> annotated;
    annotated.reserve(changes.size());
    for (const auto &change : changes) {
        Json copy = change;
        if (!copy.is_object())
            continue;
        reserveMembers(copy, 2);
        copy["_remote_peer_id"] = remotePeerId;
        copy["_org_scope"] = orgScope;
        annotated.push_back(std::move(copy));
    }
    return annotated;
}

std::vector<Json> IngressPipeline::withIngressContext(std::vector<Json> &&changes,
                                                      const std::string &orgScope,
                                                      const std::string &remotePeerId)
{
    std::vector<Json> annotated;
    annotated.reserve(changes.size());
    for (auto &change : changes) {
        if (!change.is_object())
            continue;
        reserveMembers(change, 2);
        change["_remote_peer_id"] = remotePeerId;
        change["_org_scope"] = orgScope;
        annotated.push_back(std::move(change));
    }
    return annotated;
}

std::vector<Json> IngressPipeline::rawChangesOf(const Json &message)
{
    std::vector<Json> changes;
    if (!message.is_object())
        return changes;
    const auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return changes;
    const auto list = payload->find("changes");
    if (list == payload->end() || !list->is_array())
        return changes;
    for (const auto &element : *list)
        if (element.is_object())
            changes.push_back(element);
    return changes;
}

std::vector<IngressPipeline::Chunk> IngressPipeline::chunksOf(std::vector<Json> changes)
{
    // Groups by clock text in ascending order, arrival order inside a group; a change without a
    // clock joins the group "". A group is never split, so a larger one is a chunk of its own.
    std::map<std::string, std::vector<Json>> groups;
    for (auto &change : changes)
        groups[IngressWireForm::hlcTextOf(change)].push_back(std::move(change));
    std::vector<Chunk> chunks;
    for (auto &[hlc, group] : groups) {
        if (chunks.empty() ||
            (chunks.back().size > 0 && chunks.back().size + group.size() > chunkLimit))
            chunks.emplace_back();
        chunks.back().size += group.size();
        chunks.back().groups.push_back(std::move(group));
    }
    return chunks;
}

QCoro::Task<Result<IngressBatchResult>>
IngressPipeline::applyBatchGrouped(std::vector<Json> changes, std::optional<std::string> batchOrgId,
                                   IngressBatchOptions options)
{
    const std::weak_ptr<const bool> alive = m_alive;
    if (options.onProgress)
        options.onProgress(0);
    IngressBatchResult total;
    if (changes.empty()) {
        if (options.afterGroups) {
            // Nothing to write: the hook runs on the database itself, outside a transaction.
            IngressContext direct{&m_documents.database(), nullptr};
            auto ran = co_await options.afterGroups(direct, false);
            if (!ran)
                co_return ran.failure();
        }
        co_return total;
    }
    // Shared with the apply of a chunk ahead of its transaction, which can outlive this call.
    const auto chunks = std::make_shared<std::vector<Chunk>>(chunksOf(std::move(changes)));
    std::int64_t processed = 0;
    // The rows the chunk before read for the next one while it committed.
    std::shared_ptr<IngressReadAhead> readAhead;
    // The next chunk as applied ahead over those rows while the chunk before committed.
    std::shared_ptr<Ahead> nextAhead;
    // A hook that drops changes may keep state of its own: such a batch is applied only in its
    // chunks' transactions.
    const bool mayApplyAhead = !options.drop;
    for (std::size_t i = 0; i < chunks->size() && !total.stopped; ++i) {
        Chunk &chunk = (*chunks)[i];
        Chunk *next = i + 1 < chunks->size() ? &(*chunks)[i + 1] : nullptr;
        if (i > 0) {
            // Local edits are never starved by a long ingress: they land between two chunks.
            // (The rows read ahead then no longer match the file, and the chunk reads its own.)
            co_await m_gate.waitForIdle();
            if (alive.expired())
                co_return IngressChangeApplier::pipelineClosed();
            co_await QCoro::sleepFor(std::chrono::milliseconds{0});
            if (alive.expired())
                co_return IngressChangeApplier::pipelineClosed();
        }
        auto state = std::make_shared<ChunkState>();
        IngressChunkOverlap overlap;
        overlap.fromChunkBefore = std::exchange(readAhead, nullptr);
        const auto appliedAhead = std::exchange(nextAhead, nullptr);
        if (next) {
            overlap.nextDocumentIds = documentIdsOf(*next);
            readAhead = std::make_shared<IngressReadAhead>();
            readAhead->peerIds = peerIdsOf(*next);
            if (mayApplyAhead) {
                // Once the rows are read and decoded, the next chunk is applied into a buffer
                // over them while this one commits.
                nextAhead = std::make_shared<Ahead>(
                    Ahead{.refusing = m_documents.database().endedTransaction()});
                // Weak: the apply holds the rows, and the rows must not hold the apply.
                readAhead->onReady = [this, alive, weakAhead = std::weak_ptr<Ahead>(nextAhead),
                                      chunks, at = i + 1, batchOrgId,
                                      options](const std::shared_ptr<IngressReadAhead> &rows) {
                    const auto ahead = weakAhead.lock();
                    // A resolution ends a reported hole's report, which is not undone.
                    if (!ahead || alive.expired() || ahead->closed || ahead->running ||
                        m_holes.hasReported())
                        return;
                    ahead->running.emplace(
                        applyAhead(ahead, rows, chunks, at, batchOrgId, options));
                };
            }
            overlap.readAhead = readAhead;
        }
        IngressBody buffered = [this, alive, &chunk, state, appliedAhead, batchOrgId,
                                options](IngressContext &context) -> QCoro::Task<Result<void>> {
            if (alive.expired())
                co_return IngressChangeApplier::pipelineClosed();
            // The store hands the chunk the buffer it was applied into ahead only when nothing
            // but the chunk before wrote to the file since its rows were read.
            if (appliedAhead && appliedAhead->state &&
                context.buffer == appliedAhead->buffer.get()) {
                *state = *appliedAhead->state;
                for (const std::size_t at : state->result.settled)
                    m_applier.forgetAttempts(chunk.prepared[at].failureKey);
                co_return Result<void>{};
            }
            prepareChunk(chunk);
            co_return co_await applyChunk(context, chunk, state, true, batchOrgId, options);
        };
        // The next chunk is prepared while the database thread writes this one out.
        overlap.whileWriting = [this, next] {
            if (next)
                prepareChunk(*next);
        };
        auto running = m_documents.runIngressChunk(std::move(buffered), documentIdsOf(chunk),
                                                   std::move(overlap));
        // The first chunk is prepared while the database opens its transaction and reads its
        // documents (the body prepares it itself should it run first).
        prepareChunk(chunk);
        auto ran = co_await std::move(running);
        if (nextAhead) {
            // The next chunk's apply ahead ends before anything else touches the chunks.
            nextAhead->closed = true;
            if (nextAhead->running) {
                co_await std::move(*nextAhead->running);
                nextAhead->running.reset();
            }
        }
        if (alive.expired())
            co_return IngressChangeApplier::pipelineClosed();
        if (!ran) {
            // What this chunk read ahead saw its own rolled-back writes.
            readAhead = nullptr;
            nextAhead = nullptr;
            m_log.warning("buffered ingress chunk failed, applying it change by change: " +
                          ran.failure().messageOrKind());
            IngressBody unbuffered = [this, alive, &chunk, state, batchOrgId, options](
                                         IngressContext &context) -> QCoro::Task<Result<void>> {
                if (alive.expired())
                    co_return IngressChangeApplier::pipelineClosed();
                co_return co_await applyChunk(context, chunk, state, false, batchOrgId, options);
            };
            auto retried = co_await m_documents.runInTransaction(nullptr, std::move(unbuffered));
            if (alive.expired())
                co_return IngressChangeApplier::pipelineClosed();
            if (!retried)
                co_return retried.failure();
        }
        auto &result = state->result;
        total.stopped = result.stopped;
        total.applied += result.applied;
        total.quarantined = total.quarantined || result.quarantined;
        std::vector<Json *> members;
        members.reserve(chunk.size);
        for (auto &group : chunk.groups)
            for (auto &change : group)
                members.push_back(&change);
        for (const std::size_t at : result.committed)
            total.committed.push_back(std::move(*members[at]));
        processed += static_cast<std::int64_t>(chunk.size);
        if (options.onProgress)
            options.onProgress(processed);
    }
    if (options.afterGroups) {
        const bool stopped = total.stopped;
        IngressBody after = [options,
                             stopped](IngressContext &context) -> QCoro::Task<Result<void>> {
            co_return co_await options.afterGroups(context, stopped);
        };
        auto ran = co_await m_documents.runInTransaction(nullptr, std::move(after));
        if (!ran)
            co_return ran.failure();
    }
    co_return total;
}

QCoro::Task<Result<void>> IngressPipeline::applyChunk(IngressContext &ingress, const Chunk &chunk,
                                                      std::shared_ptr<ChunkState> state,
                                                      bool buffered,
                                                      std::optional<std::string> batchOrgId,
                                                      IngressBatchOptions options)
{
    const std::weak_ptr<const bool> alive = m_alive;
    // The unbuffered retry starts from a clean state.
    state->reset();
    std::size_t first = 0;
    for (const auto &group : chunk.groups) {
        const PreparedChange *prepared = chunk.prepared.data() + first;
        const std::size_t at = first;
        first += group.size();
        auto out = std::make_shared<GroupResult>();
        // Not a conditional of two co_awaits: GCC 12 destroys the result of such a
        // conditional twice.
        Result<void> ran;
        if (buffered && runsWithoutCheckpoint(group, prepared)) {
            ran = co_await applyGroup(ingress, group, prepared, at, out, batchOrgId, options);
        } else {
            // The group and the options outlive the awaited run that calls the body.
            const std::vector<Json> *members = &group;
            const IngressBatchOptions *shared = &options;
            IngressBody body = [this, alive, members, prepared, at, out, batchOrgId,
                                shared](IngressContext &context) -> QCoro::Task<Result<void>> {
                if (alive.expired())
                    co_return IngressChangeApplier::pipelineClosed();
                co_return co_await applyGroup(context, *members, prepared, at, out, batchOrgId,
                                              *shared);
            };
            if (buffered)
                ran = co_await m_documents.runIngressGroup(ingress, std::move(body),
                                                           static_cast<int>(group.size()));
            else
                ran = co_await m_documents.runInTransaction(&ingress, std::move(body));
        }
        if (alive.expired())
            co_return IngressChangeApplier::pipelineClosed();
        if (!ran) {
            if (!isGroupRollback(ran.failure()))
                co_return ran;
            // The group's writes are undone and its counts discarded.
            state->result.stopped = true;
            co_return Result<void>{};
        }
        state->result.applied += out->applied;
        state->result.quarantined = state->result.quarantined || out->quarantined;
        state->result.committed.insert(state->result.committed.end(), out->committed.begin(),
                                       out->committed.end());
        state->result.settled.insert(state->result.settled.end(), out->settled.begin(),
                                     out->settled.end());
        if (out->stopped) {
            state->result.stopped = true;
            co_return Result<void>{};
        }
    }
    co_return Result<void>{};
}

bool IngressPipeline::runsWithoutCheckpoint(const std::vector<Json> &group,
                                            const PreparedChange *prepared) const
{
    return group.size() == 1 && attemptsOf(prepared->failureKey) + 1 < attemptLimit;
}

namespace {

/// The text values of `key` in a chunk's changes, each once, in the order they first come.
template <typename Groups>
std::vector<std::string> distinctTextsOf(const Groups &groups, std::size_t size, const char *key)
{
    std::vector<std::string> texts;
    std::unordered_set<std::string_view> seen;
    seen.reserve(size);
    for (const auto &group : groups)
        for (const auto &change : group) {
            const auto it = change.find(key);
            if (it == change.end() || !it->is_string())
                continue;
            const auto &text = it->template get_ref<const std::string &>();
            if (seen.insert(text).second)
                texts.push_back(text);
        }
    return texts;
}

} // namespace

std::vector<std::string> IngressPipeline::documentIdsOf(const Chunk &chunk)
{
    return distinctTextsOf(chunk.groups, chunk.size, "document_id");
}

void IngressPipeline::prepareChunk(Chunk &chunk) const
{
    if (chunk.prepared.size() == chunk.size)
        return;
    const std::int64_t nowMs = m_nowMs();
    chunk.prepared.reserve(chunk.size);
    for (auto &group : chunk.groups)
        for (auto &change : group)
            chunk.prepared.push_back(IngressWireForm::prepare(change, nowMs));
}

QCoro::Task<Result<void>>
IngressPipeline::applyGroup(IngressContext &ingress, const std::vector<Json> &group,
                            const PreparedChange *prepared, std::size_t first,
                            std::shared_ptr<GroupResult> out, std::optional<std::string> batchOrgId,
                            const IngressBatchOptions &options)
{
    const std::weak_ptr<const bool> alive = m_alive;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const Json &change = group[i];
        auto orgId = options.orgIdFor ? options.orgIdFor(change) : batchOrgId;
        auto outcome = co_await m_applier.applyEntry(ingress, change, prepared[i], options.drop,
                                                     std::move(orgId));
        if (alive.expired())
            co_return IngressChangeApplier::pipelineClosed();
        if (ingress.ahead &&
            (outcome == IngressOutcome::Applied || outcome == IngressOutcome::Dropped ||
             outcome == IngressOutcome::Absorbed))
            out->settled.push_back(first + i);
        switch (outcome) {
        case IngressOutcome::Applied:
            ++out->applied;
            out->committed.push_back(first + i);
            break;
        case IngressOutcome::Quarantined: out->quarantined = true; break;
        case IngressOutcome::RetryableStop: out->stopped = true; break;
        case IngressOutcome::FailedStop: co_return Failure::cancelled(groupRollback);
        case IngressOutcome::Dropped:
        case IngressOutcome::Absorbed: break;
        }
    }
    co_return Result<void>{};
}

std::vector<std::string> IngressPipeline::peerIdsOf(const Chunk &chunk)
{
    return distinctTextsOf(chunk.groups, chunk.size, "_remote_peer_id");
}

QCoro::Task<> IngressPipeline::applyAhead(std::shared_ptr<Ahead> ahead,
                                          std::shared_ptr<IngressReadAhead> rows,
                                          std::shared_ptr<std::vector<Chunk>> chunks,
                                          std::size_t at, std::optional<std::string> batchOrgId,
                                          IngressBatchOptions options)
{
    const std::weak_ptr<const bool> alive = m_alive;
    auto buffer = std::make_shared<IngressWriteBuffer>(&m_documents);
    // The buffer takes the rows (and the peers' holes read with them, so the apply asks no
    // question of the file): a chunk that cannot take the buffer reads its rows again.
    buffer->prefetched(std::move(*rows));
    rows->ready = false;
    Chunk &chunk = (*chunks)[at];
    prepareChunk(chunk);
    auto state = std::make_shared<ChunkState>();
    IngressContext context{&ahead->refusing, buffer.get(), true};
    auto ran = co_await applyChunk(context, chunk, state, true, batchOrgId, std::move(options));
    if (alive.expired() || !ran || state->result.stopped)
        co_return;
    // The rows too: the chunk then only sends them once its transaction is open.
    buffer->prepareWriteOut();
    ahead->state = std::move(state);
    ahead->buffer = buffer;
    rows->applied = std::move(buffer);
}

} // namespace zavro
