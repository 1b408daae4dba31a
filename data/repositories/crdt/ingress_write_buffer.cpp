/*
 * Holds one chunk's documents in memory between their table rows and the batch that writes them. A
 * document enters through `load`, from a row read up front or from the caller's loader, and later
 * reads are served from the map. Changes mark ids dirty or queue log entries and resolved holes;
 * `drain` empties those queues but keeps the documents readable. Dirty ids and resolved holes each
 * live in a vector for order and in a set for lookup, and the two must change together.
 * `checkpoint` and `restore` undo a group's work, while `prepareWriteOut` moves pending writes out
 * of their reach.
 */
#include "data/repositories/crdt/ingress_write_buffer.h"

#include <algorithm>

namespace zavro {

namespace {

std::string keyOf(const std::string &remotePeerId, const std::string &orgScope,
                  const SyncHole &hole)
{
    // The NUL between parts keeps neighbours from running together: scope "a" with stamp "bc" and
    // scope "ab" with stamp "c" would otherwise give the same key.
    std::string key = remotePeerId;
    for (const std::string *part : {&orgScope, &hole.hlc, &hole.documentId}) {
        key += '\0';
        key += *part;
    }
    return key;
}

} // namespace

void IngressWriteBuffer::prefetched(const std::vector<std::string> &ids,
                                    std::vector<DbDocument> rows)
{
    // Every requested id starts as known absent, and the loop below lifts that mark where a row
    // came back. With ids a and b and a row for a only, b stays a null entry that `load` answers
    // without asking the loader.
    for (const auto &id : ids) {
        m_bufferedDocuments.try_emplace(id, nullptr);
        m_storedPlacements.try_emplace(id, std::nullopt);
    }
    for (auto &row : rows) {
        m_bufferedDocuments.erase(row.id);
        m_storedPlacements.insert_or_assign(
            row.id, DocumentPlacement{row.type, row.entityId, row.parentId});
        // The key is copied out first because the row itself is moved in the same call.
        std::string id = row.id;
        m_prefetchedRows.insert_or_assign(std::move(id), std::move(row));
    }
}

// An empty result means the buffer has no entry, while a `Held` without a document means known
// absent. The placement has the same two levels: unset is unknown, set but empty is not in the
// table.
std::optional<IngressReadAhead::Held> IngressWriteBuffer::heldForNext(const std::string &id) const
{
    const auto it = m_bufferedDocuments.find(id);
    if (it == m_bufferedDocuments.end())
        return std::nullopt;
    IngressReadAhead::Held held;
    if (it->second)
        held.document = *it->second;
    // A row the write-out rewrites may move; the chunk after asks where it sits.
    if (!m_dirty.contains(id) && !m_preparedIds.contains(id))
        if (const auto placement = m_storedPlacements.find(id);
            placement != m_storedPlacements.end())
            held.placement = placement->second;
    return held;
}

void IngressWriteBuffer::prefetched(IngressReadAhead &&readAhead)
{
    prefetched(readAhead.ids, std::move(readAhead.rows));
    m_predecoded = std::move(readAhead.decoded);
    // Runs after the rows are taken in, since that step marks ids without a row as absent; the
    // held state must replace that mark.
    for (auto &[id, held] : readAhead.held) {
        m_bufferedDocuments.insert_or_assign(
            id,
            held.document ? std::make_shared<CrdtDocument>(std::move(*held.document)) : nullptr);
        if (held.placement)
            m_storedPlacements.insert_or_assign(id, *held.placement);
        else
            m_storedPlacements.erase(id);
    }
    readAhead.held.clear();
    // Read with the rows: the chunk asks no question of the file about these peers' holes.
    for (const auto &[peer, open] : readAhead.openHoles)
        noteOpenHoles(peer, open);
}

// Ensures an entry for `id`, null if absent, so callers may use `at(id)` after success. On failure
// no entry is added and a later call tries again.
QCoro::Task<Result<void>> IngressWriteBuffer::load(const std::string &id, const Loader &loader)
{
    if (m_bufferedDocuments.contains(id))
        co_return Result<void>{};
    std::optional<DbDocument> row;
    std::optional<Result<CrdtDocument>> state;
    // The row and its early decoding are used up together; from here on the buffered entry stands
    // for the document.
    if (auto it = m_prefetchedRows.find(id); it != m_prefetchedRows.end()) {
        row = std::move(it->second);
        m_prefetchedRows.erase(it);
        if (auto decodedAhead = m_predecoded.find(id); decodedAhead != m_predecoded.end()) {
            state.emplace(std::move(decodedAhead->second));
            m_predecoded.erase(decodedAhead);
        }
    } else {
        auto loaded = co_await loader.row();
        if (!loaded)
            co_return loaded.failure();
        row = std::move(loaded).value();
        // Read from the table inside the chunk's transaction: where the row sits now.
        m_storedPlacements.insert_or_assign(
            id, row ? std::optional(DocumentPlacement{row->type, row->entityId, row->parentId})
                    : std::nullopt);
    }
    // With no row `state` stays empty, so neither branch below runs and a null entry records the
    // absence.
    if (!state && row)
        state.emplace(CrdtDao::decodeDocument(*row));
    std::shared_ptr<CrdtDocument> decoded;
    if (state && state->ok()) {
        decoded = std::make_shared<CrdtDocument>(std::move(*state).value());
    } else if (state) {
        // A state no reader takes is worked on as a local write works on it; a recovery that
        // gives no document leaves the chunk to start from the change, as for an absent one.
        auto recovered = co_await loader.recover(state->failure());
        if (!recovered)
            co_return recovered.failure();
        if (recovered.value())
            decoded = std::make_shared<CrdtDocument>(std::move(*recovered.value()));
    }
    // Another read or write may have filled the entry while the loader ran; it wins.
    m_bufferedDocuments.try_emplace(id, std::move(decoded));
    co_return Result<void>{};
}

QCoro::Task<Result<std::optional<CrdtDocument>>> IngressWriteBuffer::read(std::string id,
                                                                          Loader loader)
{
    auto loaded = co_await load(id, loader);
    if (!loaded)
        co_return loaded.failure();
    const auto &held = m_bufferedDocuments.at(id);
    if (!held)
        co_return std::optional<CrdtDocument>{};
    co_return std::optional<CrdtDocument>{*held};
}

// Copies just the type and metadata, which spares the copy of the whole document that `read`
// makes.
QCoro::Task<Result<std::optional<DocumentIdentity>>> IngressWriteBuffer::identity(std::string id,
                                                                                  Loader loader)
{
    auto loaded = co_await load(id, loader);
    if (!loaded)
        co_return loaded.failure();
    const auto &held = m_bufferedDocuments.at(id);
    if (!held)
        co_return std::optional<DocumentIdentity>{};
    co_return std::optional<DocumentIdentity>{DocumentIdentity{held->type, held->meta}};
}

// The pointer belongs to the buffer and goes stale once the entry is replaced or restored. Ask
// again after a checkpoint, because a change through an older pointer would reach the checkpoint's
// document too.
QCoro::Task<Result<CrdtDocument *>> IngressWriteBuffer::readForUpdate(std::string id, Loader loader)
{
    auto loaded = co_await load(id, loader);
    if (!loaded)
        co_return loaded.failure();
    auto &held = m_bufferedDocuments.at(id);
    if (!held)
        co_return static_cast<CrdtDocument *>(nullptr);
    // A checkpoint taken after loading raises the count to 2, so the buffer moves to its own copy
    // and the checkpoint keeps the old state.
    if (held.use_count() > 1)
        held = std::make_shared<CrdtDocument>(*held);
    co_return held.get();
}

void IngressWriteBuffer::write(CrdtDocument document)
{
    std::string id = document.id;
    m_bufferedDocuments.insert_or_assign(id, std::make_shared<CrdtDocument>(std::move(document)));
    markDirty(id);
}

void IngressWriteBuffer::markDirty(const std::string &id)
{
    // Only the first mark appends, so an id changed three times still yields one row, at the
    // position of its first change.
    if (m_dirty.insert(id).second)
        m_dirtyIds.push_back(id);
}

void IngressWriteBuffer::replaceClean(CrdtDocument document)
{
    std::string id = document.id;
    // `load` would not look at these while the entry exists, but restoring an earlier checkpoint
    // can remove the entry, and the outdated row would then be used.
    m_prefetchedRows.erase(id);
    m_predecoded.erase(id);
    // The writer of that state knows its row, the buffer does not.
    m_storedPlacements.erase(id);
    m_bufferedDocuments.insert_or_assign(std::move(id),
                                         std::make_shared<CrdtDocument>(std::move(document)));
}

void IngressWriteBuffer::noteStored(const std::string &id, DocumentPlacement placement)
{
    m_storedPlacements.insert_or_assign(id, std::move(placement));
}

IngressWriteBuffer::Drained IngressWriteBuffer::drain()
{
    Drained drained;
    // The documents are shared, not copied; a later `readForUpdate` clones one for as long as the
    // drained list still holds it.
    for (const auto &id : m_dirtyIds)
        drained.documents.push_back(m_bufferedDocuments.at(id));
    drained.changes = std::move(m_changes);
    drained.holes = std::move(m_resolvedHoles);
    m_dirtyIds = {};
    m_dirty = {};
    m_changes = {};
    m_resolvedHoles = {};
    // Cleared along with the holes: a leftover key would make `resolveHoles` drop a new resolution
    // of the same hole as a duplicate.
    m_resolvedKeys = {};
    return drained;
}

Result<IngressWriteBuffer::WriteOut> IngressWriteBuffer::drainWriteOut()
{
    WriteOut out;
    out.rows.reserve(m_dirtyIds.size());
    out.written.reserve(m_dirtyIds.size());
    for (const auto &id : m_dirtyIds) {
        auto bundle = CrdtDao::documentRow(*m_bufferedDocuments.at(id));
        if (!bundle)
            return bundle.failure();
        // The batch takes the stored placements the chunk has seen instead of reading them
        // again.
        if (const auto it = m_storedPlacements.find(id); it != m_storedPlacements.end())
            out.known.insert(*it);
        // `written` and `rows` grow in step, so the same index means the same document in both.
        out.written.push_back(CrdtDao::placementOf(bundle.value()));
        out.rows.push_back(std::move(bundle).value());
    }
    // Only once every row is built: a failure leaves the buffer as it was.
    auto drained = drain();
    out.changes = std::move(drained.changes);
    out.holes = std::move(drained.holes);
    return out;
}

void IngressWriteBuffer::prepareWriteOut()
{
    // A second build would overwrite the first, whose writes have already left the queues and
    // would be lost.
    if (m_prepared || !hasUnpreparedWrites())
        return;
    auto out = drainWriteOut();
    if (!out)
        return;
    auto &prepared = out.value();
    // Draining cleared the dirty marks, so these ids tell `heldForNext` which placements may still
    // move. They are collected before the statements take values out of the rows.
    for (const auto &row : prepared.rows)
        m_preparedIds.insert(row.id);
    prepared.statements = CrdtDao::prepareIngressBatch(prepared.changes, prepared.rows,
                                                       prepared.holes, prepared.known);
    m_prepared = std::move(prepared);
}

void IngressWriteBuffer::resolveHoles(const std::string &remotePeerId, const std::string &orgScope,
                                      const std::vector<SyncHole> &holes)
{
    for (const auto &hole : holes)
        if (m_resolvedKeys.insert(keyOf(remotePeerId, orgScope, hole)).second)
            m_resolvedHoles.push_back(ResolvedSyncHole{hole, orgScope, remotePeerId});
}

// A hole listed twice is returned once, since the first pass erases its key.
std::vector<SyncHole> IngressWriteBuffer::takeResolved(const std::string &remotePeerId,
                                                       const std::string &orgScope,
                                                       const std::vector<SyncHole> &holes)
{
    std::vector<SyncHole> taken;
    for (const auto &hole : holes) {
        if (m_resolvedKeys.erase(keyOf(remotePeerId, orgScope, hole)) == 0)
            continue;
        const ResolvedSyncHole record{hole, orgScope, remotePeerId};
        // A key found above implies a queued record; the search relies on that and does not check
        // for a miss.
        m_resolvedHoles.erase(std::find(m_resolvedHoles.begin(), m_resolvedHoles.end(), record));
        taken.push_back(hole);
    }
    return taken;
}

std::optional<bool> IngressWriteBuffer::openHolesKnown(const std::string &remotePeerId) const
{
    const auto it = m_openHoles.find(remotePeerId);
    if (it == m_openHoles.end())
        return std::nullopt;
    return it->second;
}

void IngressWriteBuffer::noteOpenHoles(const std::string &remotePeerId, bool open)
{
    m_openHoles.insert_or_assign(remotePeerId, open);
}

// Copies the containers but only the pointers to documents. Prefetched rows are left out: one
// consumed after the checkpoint does not come back on restore, and the document is then read
// through the loader.
IngressBufferCheckpoint IngressWriteBuffer::checkpoint() const
{
    return {m_bufferedDocuments, m_dirtyIds, m_changes, m_resolvedHoles, m_storedPlacements};
}

void IngressWriteBuffer::restore(IngressBufferCheckpoint checkpoint)
{
    m_bufferedDocuments = std::move(checkpoint.bufferedDocuments);
    m_dirtyIds = std::move(checkpoint.dirtyIds);
    // The checkpoint carries only the ordered lists, so both lookup sets are rebuilt from them
    // here and below.
    m_dirty = std::unordered_set<std::string>(m_dirtyIds.begin(), m_dirtyIds.end());
    m_changes = std::move(checkpoint.changes);
    m_resolvedHoles = std::move(checkpoint.resolvedHoles);
    m_resolvedKeys.clear();
    for (const auto &resolved : m_resolvedHoles)
        m_resolvedKeys.insert(keyOf(resolved.remotePeerId, resolved.orgScope, resolved.hole));
    m_storedPlacements = std::move(checkpoint.storedPlacements);
}

} // namespace zavro
