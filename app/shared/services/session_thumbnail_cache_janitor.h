#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <memory>
#include <set>
#include <string>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class SessionThumbnailCache;

/// Removes the cached thumbnails of videos purged from their session. It follows every session
/// document (deleted ones too) and cleans each purged video once per process; a video whose
/// removal failed is tried again on the next change. Main thread only; one instance for the
/// process, started right before the sync engine.
class SessionThumbnailCacheJanitor
{
public:
    SessionThumbnailCacheJanitor(std::shared_ptr<DocumentRepository> documents,
                                 std::shared_ptr<CrdtMaterializer> materializer,
                                 std::shared_ptr<SessionThumbnailCache> cache);
    ~SessionThumbnailCacheJanitor();
    SessionThumbnailCacheJanitor(const SessionThumbnailCacheJanitor &) = delete;
    SessionThumbnailCacheJanitor &operator=(const SessionThumbnailCacheJanitor &) = delete;

    /// Subscribes to the session documents; a second call does nothing.
    void start();

private:
    std::shared_ptr<DocumentRepository> m_documents;
    std::shared_ptr<CrdtMaterializer> m_materializer;
    std::shared_ptr<SessionThumbnailCache> m_cache;
    /// In memory only: a purged video's pictures are removed again once after each start.
    std::set<std::string> m_cleaned;
    Subscription m_sessions;
    bool m_started = false;
    ZavroLogger m_log{"SessionThumbnailCacheJanitor"};
};

} // namespace zavro
