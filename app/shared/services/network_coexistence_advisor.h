#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <chrono>
#include <memory>
#include <optional>

namespace zavro {

class AppNoticeCenter;
class NotificationService;
class OneShotTimer;
class TimerSource;

/// Raises the hint notice "network-coexistence" once a network dead end (Wi-Fi to the box
/// without internet and no other way out) has lasted the settle time, and takes it away as soon
/// as the dead end is over. Nothing happens before the first dead end. The flag comes from the
/// platform's rule over the box's network path, the online state and the user; platforms
/// without a network path of their own have no dead ends and run no advisor. Main thread only.
class NetworkCoexistenceAdvisor
{
public:
    static constexpr std::chrono::seconds settleTime{10};
    static constexpr const char *noticeId = "network-coexistence";

    NetworkCoexistenceAdvisor(Stream<bool> deadEnds, std::shared_ptr<AppNoticeCenter> centre,
                              std::shared_ptr<NotificationService> notifications,
                              std::shared_ptr<TimerSource> timers = {});
    ~NetworkCoexistenceAdvisor();

    /// Starts watching; a second call does nothing.
    void start();

private:
    void onDeadEnd(bool deadEnd);
    void settle(bool deadEnd);

    Stream<bool> m_deadEnds;
    std::shared_ptr<AppNoticeCenter> m_centre;
    std::shared_ptr<NotificationService> m_notifications;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_settle;
    Subscription m_subscription;
    std::optional<bool> m_lastSeen;
    std::optional<bool> m_lastSettled;
    bool m_started = false;
    ZavroLogger m_logger{"NetCoexistenceAdvisor"};
};

} // namespace zavro
