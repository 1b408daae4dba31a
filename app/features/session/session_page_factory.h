#pragma once

#include "app/features/session/session_page_bloc.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QObject;

namespace zavro {

class AppLifecycle;
class ServiceLocator;

/// What the page that opens a session owns and hands to its session page: the player and its
/// two cubits, and optionally the user's seeks, the application's visibility and the reachable
/// archive end of the player.
struct SessionPagePlayer
{
    ZavroVideoPlayerController *player = nullptr;
    IsPlayingCubit *isPlaying = nullptr;
    PlayerPositionCubit *position = nullptr;
    std::optional<Stream<std::chrono::milliseconds>> userSeeks;
    const AppLifecycle *lifecycle = nullptr;
    std::function<std::optional<std::chrono::milliseconds>()> archiveEndWithoutLiveSource;
};

/// The time of the pages a factory builds: Qt timers and the system clock when empty.
struct SessionPageTime
{
    std::shared_ptr<TimerSource> timers;
    WallClock clock;
};

/// Builds the session page of one open session from the services the App registered. Services
/// of later features that are not registered yet are left out, and the page does without them.
/// The playback architecture is asked once per page: the registry path only when it is selected
/// and a playback gateway is registered. Main thread.
class SessionPageFactory
{
public:
    explicit SessionPageFactory(ServiceLocator &locator, SessionPageTime time = SessionPageTime{})
        : m_locator(locator), m_time(std::move(time))
    {}

    /// The services as the page would get them; they keep what they point to alive as long as
    /// the returned value lives.
    SessionPageServices servicesFor(const std::string &entityId, const std::string &sessionId,
                                    SessionPagePlayer player) const;
    std::unique_ptr<SessionPageBloc> create(const std::string &entityId,
                                            const std::string &sessionId, SessionPagePlayer player,
                                            QObject *parent = nullptr) const;

private:
    ServiceLocator &m_locator;
    SessionPageTime m_time;
};

} // namespace zavro
