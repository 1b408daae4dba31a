/*
 * Counts open players per session in a shared map: `hold` adds one and returns a handle whose
 * release takes it away again. The handles point to the map weakly, so they may outlive the
 * register.
 */
#include "domain/features/downloads/open_session_players.h"

#include <utility>

namespace zavro {

OpenSessionPlayers::OpenSessionPlayers() : m_counts(std::make_shared<std::map<std::string, int>>())
{}

OpenSessionPlayerHold OpenSessionPlayers::hold(const std::string &sessionId)
{
    ++(*m_counts)[sessionId];
    return OpenSessionPlayerHold(m_counts, sessionId);
}

bool OpenSessionPlayers::isOpen(const std::string &sessionId) const
{
    const auto found = m_counts->find(sessionId);
    return found != m_counts->end() && found->second > 0;
}

OpenSessionPlayerHold::OpenSessionPlayerHold(std::weak_ptr<std::map<std::string, int>> counts,
                                             std::string sessionId)
    : m_counts(std::move(counts)), m_sessionId(std::move(sessionId))
{}

OpenSessionPlayerHold::OpenSessionPlayerHold(OpenSessionPlayerHold &&other) noexcept
    : m_counts(std::move(other.m_counts)), m_sessionId(std::move(other.m_sessionId)),
      m_released(std::exchange(other.m_released, true))
{}

OpenSessionPlayerHold &OpenSessionPlayerHold::operator=(OpenSessionPlayerHold &&other) noexcept
{
    if (this != &other) {
        release();
        m_counts = std::move(other.m_counts);
        m_sessionId = std::move(other.m_sessionId);
        // Marking the source as released keeps its destructor from giving back the count that now
        // belongs to this hold.
        m_released = std::exchange(other.m_released, true);
    }
    return *this;
}

OpenSessionPlayerHold::~OpenSessionPlayerHold()
{
    release();
}

void OpenSessionPlayerHold::release()
{
    if (m_released)
        return;
    // Set before anything else, so a second call cannot lower the count of another player.
    m_released = true;
    const auto counts = m_counts.lock();
    if (!counts)
        return;
    const auto found = counts->find(m_sessionId);
    if (found == counts->end())
        return;
    // Two holds go from 2 to 1 and then to 0, where the entry is erased.
    if (--found->second <= 0)
        counts->erase(found);
}

} // namespace zavro
