#include "data/repositories/crdt/ingress_write_buffer.h"

#include <algorithm>

namespace zavro {

void IngressWriteBuffer::prefetched(const std::vector<std::string> &ids,
                                    std::vector<DbDocument> rows)
{
    for (const auto &id : ids)
        m_bufferedDocuments.try_emplace(id, nullptr);
    for (auto &row : rows) {
        m_bufferedDocuments.erase(row.id);
        std::string id = row.id;
        m_prefetchedRows.insert_or_assign(std::move(id), std::move(row));
    }
}

QCoro::Task<Result<void>> IngressWriteBuffer::load(const std::string &id, const Loader &loader)
{
    if (m_bufferedDocuments.contains(id))
        co_return Result<void>{};
    std::optional<DbDocument> row;
    if (auto it = m_prefetchedRows.find(id); it != m_prefetchedRows.end()) {
        row = std::move(it->second);
        m_prefetchedRows.erase(it);
    } else {
        auto loaded = co_await loader();
        if (!loaded)
            co_return loaded.failure();
        row = std::move(loaded).value();
    }
    std::shared_ptr<CrdtDocument> decoded;
    if (row) {
        auto document = CrdtDao::decodeDocument(*row);
        if (!document)
            co_return document.failure();
        decoded = std::make_shared<CrdtDocument>(std::move(document).value());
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

QCoro::Task<Result<CrdtDocument *>> IngressWriteBuffer::readForUpdate(std::string id, Loader loader)
{
    auto loaded = co_await load(id, loader);
    if (!loaded)
        co_return loaded.failure();
    auto &held = m_bufferedDocuments.at(id);
    if (!held)
        co_return static_cast<CrdtDocument *>(nullptr);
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
    if (std::find(m_dirtyIds.begin(), m_dirtyIds.end(), id) == m_dirtyIds.end())
        m_dirtyIds.push_back(id);
}

void IngressWriteBuffer::replaceClean(CrdtDocument document)
{
    std::string id = document.id;
    m_prefetchedRows.erase(id);
    m_bufferedDocuments.insert_or_assign(std::move(id),
                                         std::make_shared<CrdtDocument>(std::move(document)));
}

IngressWriteBuffer::Drained IngressWriteBuffer::drain()
{
    Drained drained;
    for (const auto &id : m_dirtyIds)
        drained.documents.push_back(m_bufferedDocuments.at(id));
    drained.changes = std::move(m_changes);
    drained.holes = std::move(m_resolvedHoles);
    m_dirtyIds = {};
    m_changes = {};
    m_resolvedHoles = {};
    return drained;
}

void IngressWriteBuffer::resolveHoles(const std::string &remotePeerId, const std::string &orgScope,
                                      const std::vector<SyncHole> &holes)
{
    for (const auto &hole : holes) {
        ResolvedSyncHole record{hole, orgScope, remotePeerId};
        if (std::find(m_resolvedHoles.begin(), m_resolvedHoles.end(), record) ==
            m_resolvedHoles.end())
            m_resolvedHoles.push_back(std::move(record));
    }
}

std::vector<SyncHole> IngressWriteBuffer::takeResolved(const std::string &remotePeerId,
                                                       const std::string &orgScope,
                                                       const std::vector<SyncHole> &holes)
{
    std::vector<SyncHole> taken;
    for (const auto &hole : holes) {
        const ResolvedSyncHole record{hole, orgScope, remotePeerId};
        const auto it = std::find(m_resolvedHoles.begin(), m_resolvedHoles.end(), record);
        if (it == m_resolvedHoles.end())
            continue;
        m_resolvedHoles.erase(it);
        taken.push_back(hole);
    }
    return taken;
}

IngressBufferCheckpoint IngressWriteBuffer::checkpoint() const
{
    return {m_bufferedDocuments, m_dirtyIds, m_changes, m_resolvedHoles};
}

void IngressWriteBuffer::restore(IngressBufferCheckpoint checkpoint)
{
    m_bufferedDocuments = std::move(checkpoint.bufferedDocuments);
    m_dirtyIds = std::move(checkpoint.dirtyIds);
    m_changes = std::move(checkpoint.changes);
    m_resolvedHoles = std::move(checkpoint.resolvedHoles);
}

} // namespace zavro
