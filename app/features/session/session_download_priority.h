#pragma once

#include "core/log/log_time.h"
#include "core/stream/stream.h"

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class PlayerPositionCubit;
class UpdateDownloadPriorityUseCase;

/// Tells the session's download where the player is, so that it fetches around the playhead
/// first: at most once per `interval`, for the one video it follows. Without the use case or
/// the position there is nothing to tell. Main thread only.
class SessionDownloadPriority
{
public:
    static constexpr auto interval = std::chrono::seconds{2};

    SessionDownloadPriority(UpdateDownloadPriorityUseCase *priority, PlayerPositionCubit *position,
                            WallClock clock)
        : m_priority(priority), m_position(position), m_clock(std::move(clock))
    {}

    /// Follows the player's position for `mediaId`, instead of any video before.
    void follow(const std::string &mediaId);
    void stop();

private:
    UpdateDownloadPriorityUseCase *m_priority;
    PlayerPositionCubit *m_position;
    WallClock m_clock;
    Subscription m_subscription;
    std::optional<std::chrono::system_clock::time_point> m_lastUpdate;
};

} // namespace zavro
