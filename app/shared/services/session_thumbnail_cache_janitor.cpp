#include "app/shared/services/session_thumbnail_cache_janitor.h"

#include "app/shared/services/session_thumbnail_cache.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/session/session_document.h"

namespace zavro {

SessionThumbnailCacheJanitor::SessionThumbnailCacheJanitor(
    std::shared_ptr<DocumentRepository> documents, std::shared_ptr<CrdtMaterializer> materializer,
    std::shared_ptr<SessionThumbnailCache> cache)
    : m_documents(std::move(documents)), m_materializer(std::move(materializer)),
      m_cache(std::move(cache))
{}

SessionThumbnailCacheJanitor::~SessionThumbnailCacheJanitor() = default;

void SessionThumbnailCacheJanitor::start()
{
    if (std::exchange(m_started, true))
        return;
    // Every emission is the full list; the removals are synchronous, so one emission is done
    // before the next is delivered.
    m_sessions =
        m_documents->watchDocumentsByType(std::string(SessionKeys::type), std::nullopt, true)
            .listen([this](const std::vector<CrdtDocument> &sessions) {
                for (const auto &session : sessions) {
                    for (const auto &videoId : m_materializer->purgedVideoIdsOf(session)) {
                        if (m_cleaned.contains(videoId))
                            continue;
                        // A failure is retried on the next emission.
                        if (m_cache->removeVideo(videoId))
                            m_cleaned.insert(videoId);
                    }
                }
            });
}

} // namespace zavro
