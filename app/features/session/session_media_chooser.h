#pragma once

#include "app/shared/settings/playback_architecture_selector.h"

#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/online/online_state.h"
#include "domain/models/playback/track_selection_key.h"
#include "domain/models/session/media.h"
#include "playback/recording_chains.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class MediaServer;

/// Which of a session's videos plays a moment, and what its downloaded copy can play.
/// - Where only a local copy can serve (its sources are out of reach), its downloaded stretch
///   decides: a moment outside it is not played from that video.
/// - The camera the user chose (`rememberTrack`) wins over any other video; without one the
///   current video wins, then the first by uuid.
/// - Without a media server there is no local copy to play.
/// Holds the newest download progress and the chosen camera; main thread only.
class SessionMediaChooser
{
public:
    SessionMediaChooser(PlaybackArchitectureMode mode, const MediaServer *server)
        : m_mode(mode), m_server(server)
    {}

    /// The user chose this video's camera: its recording chain is followed from now on.
    void rememberTrack(const Media &media);

    /// Keeps the newest progress; answers the one before.
    std::optional<SessionDownloadProgress> updateProgress(SessionDownloadProgress progress);
    const std::optional<SessionDownloadProgress> &progress() const { return m_progress; }

    /// The video to play at `time`, or none when no video reaches it.
    std::optional<Media> mediaForSessionTime(const std::vector<Media> &media,
                                             std::chrono::system_clock::time_point time,
                                             const std::optional<Media> &current,
                                             const OnlineState &online) const;
    /// What follows `trackId` of the selected video's chain; `End` for any track that is not the
    /// selected video, or when the remembered camera is another one.
    ChainContinuation continuationAfter(const std::optional<Media> &selected,
                                        const std::vector<Media> &media,
                                        const std::string &trackId) const;

    /// Every source of the video is out of reach, so only its downloaded copy can play.
    static bool onlyLocalCopyServes(const Media &media, const OnlineState &online);
    /// The download progress of the video, by its uuid or recording id; null without one.
    const MediaDownloadProgress *localProgressFor(const Media &media) const;
    /// The length of the offline view the media server can serve for the video.
    std::optional<std::chrono::microseconds> offlineViewEnd(const Media &media) const;
    std::vector<DownloadedMediaRange> playableLocalRanges(const Media &media,
                                                          const OnlineState &online) const;
    /// A start position moved before the end of an offline view, whose last seconds may lack
    /// their segment.
    std::optional<std::chrono::microseconds>
    withinOfflineView(const Media &media, std::optional<std::chrono::microseconds> position,
                      const OnlineState &online) const;

private:
    bool offlineCopyMisses(const Media &media, std::chrono::system_clock::time_point time,
                           const OnlineState &online) const;
    std::optional<Media> localArchiveVariantForTime(const Media &media,
                                                    std::chrono::system_clock::time_point time,
                                                    const OnlineState &online) const;

    PlaybackArchitectureMode m_mode;
    const MediaServer *m_server;
    std::optional<TrackSelectionKey> m_trackSelectionKey;
    std::optional<SessionDownloadProgress> m_progress;
};

} // namespace zavro
