#include "data/services/media_cache/media_cache_repository_impl.h"

namespace zavro {

MediaCacheRepositoryImpl::MediaCacheRepositoryImpl(std::chrono::milliseconds coalesceWindow)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(coalesceWindow);
    QObject::connect(&m_pending, &QTimer::timeout, [this] { publish(); });
}

MediaCacheRepositoryImpl::~MediaCacheRepositoryImpl()
{
    close();
}

Stream<std::int64_t> MediaCacheRepositoryImpl::watchRevision()
{
    return m_revision.stream();
}

void MediaCacheRepositoryImpl::markChanged(std::string reason, std::optional<std::string> mediaId)
{
    if (m_closed)
        return;
    m_latestReason = std::move(reason);
    m_latestMediaId = std::move(mediaId);
    m_pending.start();
}

void MediaCacheRepositoryImpl::close()
{
    m_closed = true;
    m_pending.stop();
}

void MediaCacheRepositoryImpl::publish()
{
    if (m_closed)
        return;
    const auto revision = m_revision.value() + 1;
    m_revision.add(revision);
    m_log.debug("cache revision=" + std::to_string(revision) + " reason=" + m_latestReason +
                " media=" + m_latestMediaId.value_or("null"));
}

} // namespace zavro
