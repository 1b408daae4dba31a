#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/media/media_cache_repository.h"

#include <QTimer>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

/// The media cache's revision: every change to the download tree is recorded here, and a burst
/// of changes raises the revision once, a coalescing window after its last change, so watchers
/// re-resolve playback once per burst. Main thread only.
class MediaCacheRepositoryImpl : public MediaCacheRepository
{
public:
    explicit MediaCacheRepositoryImpl(
        std::chrono::milliseconds coalesceWindow = std::chrono::milliseconds{250});
    ~MediaCacheRepositoryImpl() override;

    Stream<std::int64_t> watchRevision() override;
    /// `reason` names what changed ("segment-written", "media-deleted", ...).
    void markChanged(std::string reason, std::optional<std::string> mediaId = std::nullopt);
    /// Stops publishing; later changes are dropped.
    void close();

private:
    void publish();

    BehaviorSubject<std::int64_t> m_revision{0};
    QTimer m_pending;
    std::string m_latestReason;
    std::optional<std::string> m_latestMediaId;
    bool m_closed = false;
    ZavroLogger m_log{"MediaCacheRepository"};
};

} // namespace zavro
