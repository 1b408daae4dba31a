#include "app/features/session/session_download_priority.h"

#include "app/features/scene_container/player_scope_cubits.h"

#include "domain/features/downloads/update_download_priority_use_case.h"

namespace zavro {

void SessionDownloadPriority::follow(const std::string &mediaId)
{
    stop();
    if (!m_priority || !m_position)
        return;
    m_subscription = m_position->states().listen([this, mediaId](std::chrono::milliseconds at) {
        // The engine re-plans on every call; at most one call per interval is enough.
        const auto now = m_clock ? m_clock() : std::chrono::system_clock::now();
        if (m_lastUpdate && now - *m_lastUpdate < interval)
            return;
        m_lastUpdate = now;
        m_priority->call(mediaId, at);
    });
}

void SessionDownloadPriority::stop()
{
    m_subscription.cancel();
    m_lastUpdate.reset();
}

} // namespace zavro
