#pragma once

#include "app/features/session/playback_intent.h"
#include "app/features/session/session_page_event.h"

#include "domain/models/session/media.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class ScenePlaybackNotices;
class SessionMediaChooser;
class SessionPageHost;
struct SessionPageServices;

/// The page's events and modes: the selected scene or session action and its replay, the user's
/// seeks, the live edge, the next track of a recording chain, event editing, live tagging and
/// tactics.
/// - Selecting the selected event again unselects it (not while it is edited); a session action
///   is not selected while another event is edited.
/// - A scene plays from the video that reaches its moment: a seek when that video plays already,
///   a new selection otherwise; no such video is a notice (or the archive-updating hint).
/// - The view intent follows the user: the live edge after a live request or a seek within 5 s of
///   the live end, review after a scene, a replay or any other seek.
/// Main thread only.
class SessionPageEvents
{
public:
    SessionPageEvents(SessionPageHost &host, const SessionPageServices &services,
                      SessionMediaChooser &chooser, ScenePlaybackNotices &notices)
        : m_host(host), m_services(services), m_chooser(chooser), m_notices(notices)
    {}

    PlaybackViewIntent viewIntent() const { return m_viewIntent; }
    void setViewIntent(PlaybackViewIntent intent) { m_viewIntent = intent; }

    void select(const SessionPageEventSelected &event);
    void replay(const SessionPageEventReplayRequested &event);
    void toggleEditing(const SessionPageEventEditingToggled &event);
    void toggleLiveTagging(bool enabled);
    void toggleTactics(bool enabled);
    void userSeeked(std::chrono::milliseconds position);
    void requestLiveMode(const SessionPageLiveModeRequested &event);
    void continueChain(const SessionPageChainContinuationReady &event);

private:
    std::optional<PlaybackSeek> sceneSeekIntent(const Media &media,
                                                std::chrono::system_clock::time_point time,
                                                const std::optional<std::string> &sceneId);
    void reportSceneUnavailable(const std::vector<Media> &media,
                                std::chrono::system_clock::time_point time,
                                const std::optional<Media> &current,
                                const std::optional<std::string> &sceneId);
    void reportSeekBeyondReachableArchive(std::chrono::microseconds target);

    SessionPageHost &m_host;
    const SessionPageServices &m_services;
    SessionMediaChooser &m_chooser;
    ScenePlaybackNotices &m_notices;
    bool m_wasPlayingBeforeLiveTagging = false;
    std::optional<std::string> m_menuBeforeEditing;
    PlaybackViewIntent m_viewIntent = PlaybackViewIntent::Edge;
};

} // namespace zavro
