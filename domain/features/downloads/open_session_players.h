#pragma once

#include <map>
#include <memory>
#include <string>

namespace zavro {

class OpenSessionPlayerHold;

/// The sessions whose workspace is open, counted per session: a held session's downloaded video
/// is never evicted. Process-wide; main thread only.
class OpenSessionPlayers
{
public:
    OpenSessionPlayers();

    /// Counts one more open player of `sessionId` until the hold is released.
    OpenSessionPlayerHold hold(const std::string &sessionId);
    bool isOpen(const std::string &sessionId) const;

private:
    std::shared_ptr<std::map<std::string, int>> m_counts;
};

/// One open player of a session. The first `release()` ends it (so does destroying it); later
/// calls do nothing, and a hold that outlives its register touches nothing.
class OpenSessionPlayerHold
{
public:
    OpenSessionPlayerHold(OpenSessionPlayerHold &&other) noexcept;
    OpenSessionPlayerHold &operator=(OpenSessionPlayerHold &&other) noexcept;
    OpenSessionPlayerHold(const OpenSessionPlayerHold &) = delete;
    OpenSessionPlayerHold &operator=(const OpenSessionPlayerHold &) = delete;
    ~OpenSessionPlayerHold();

    void release();
    const std::string &sessionId() const { return m_sessionId; }

private:
    friend class OpenSessionPlayers;
    OpenSessionPlayerHold(std::weak_ptr<std::map<std::string, int>> counts, std::string sessionId);

    std::weak_ptr<std::map<std::string, int>> m_counts;
    std::string m_sessionId;
    bool m_released = false;
};

} // namespace zavro
