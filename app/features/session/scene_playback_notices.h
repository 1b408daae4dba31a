#pragma once

#include "domain/features/online/online_state.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session_playback_resolution.h"

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class SessionMediaChooser;
class SessionPageLoaded;
struct SessionPageServices;

/// Why a scene of the page cannot be played, said once, and taken back once it no longer holds.
/// - A scene whose archive is still being written is no notice: `report` answers the video, and
///   the page shows that the archive is updating instead.
/// - Any other unplayable scene is a notice with support data (hosts only, never a signed URL);
///   it is taken back when the user moves on, the scene goes, or a video now reaches its moment.
/// - A seek beyond the archive reachable without the live source is a notice that is not a
///   scene's: it is never taken back for one.
/// Main thread only.
class ScenePlaybackNotices
{
public:
    ScenePlaybackNotices(std::string sessionId, const SessionPageServices &services,
                         const SessionMediaChooser &chooser, ZavroLogger log);

    /// The failure that says why no video plays `time` of the scene.
    Failure failureFor(const std::vector<Media> &media, std::chrono::system_clock::time_point time,
                       const std::optional<Media> &current,
                       const std::optional<std::string> &sceneId, const OnlineState &online) const;
    /// Shows why the scene cannot be played; answers the video whose archive is still updating
    /// instead of showing anything.
    std::optional<std::string> report(const std::vector<Media> &media,
                                      std::chrono::system_clock::time_point time,
                                      const std::optional<Media> &current,
                                      const std::optional<std::string> &sceneId,
                                      const OnlineState &online);
    void withdraw();
    void withdrawOnceReachable(const SessionPageLoaded &state, const OnlineState &online);
    /// Shows that a seek lands short of its target while the live source is out of reach.
    void reportSeekBeyondReachableArchive(const SessionPageLoaded &state,
                                          std::chrono::microseconds target);
    /// One log line with what decided a scene's video.
    void logDecision(const char *intent, const std::optional<Media> &current,
                     const std::optional<std::string> &sceneId, const std::optional<Media> &chosen,
                     std::chrono::system_clock::time_point time, const OnlineState &online) const;

private:
    std::optional<SessionPlaybackResolution> lastResolutionFor(const std::string &mediaId) const;
    void notify(const Failure &failure) const;

    std::string m_sessionId;
    const SessionPageServices &m_services;
    const SessionMediaChooser &m_chooser;
    ZavroLogger m_log;
    /// The moment of the scene whose notice is up, and the notice's id; none while the page
    /// shows no such notice.
    std::optional<std::chrono::system_clock::time_point> m_unplayableSceneTime;
    std::optional<std::string> m_unplayableSceneId;
    std::string m_unplayableNoticeId;
};

} // namespace zavro
