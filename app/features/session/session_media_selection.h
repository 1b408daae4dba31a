#pragma once

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/online/online_state.h"
#include "domain/models/playback/video_track.h"
#include "domain/models/session/media.h"
#include "domain/models/session/session.h"
#include "video_player/models/video_info.h"

#include "core/result/result.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class MediaServer;

/// A recorded camera as the player gets it: from one of the box's recordings or from a track
/// the playback registry opened.
struct RecordedCameraVideo
{
    std::string id;
    std::string cameraName;
    std::chrono::system_clock::time_point startTime;
    std::optional<std::chrono::milliseconds> duration;
    std::chrono::milliseconds latency{0};
    double rotation = 0.0;
    MediaSize size;
    MediaFormat format;
    /// Played at its live edge.
    bool live = false;
    /// The camera still records it.
    bool recording = false;
    /// The viewport zooms it as a still picture.
    bool isStatic = false;
    std::optional<std::string> cameraId;
};

/// The one way a recorded camera becomes a workspace video: its recording id is its id, and its
/// tracking is released.
Media recordedCameraMedia(RecordedCameraVideo video);

/// The video to show at the live edge: the live stream of the current video, else a live stream
/// of the same camera (a camera's stream may be replaced by one with another uuid), else the first
/// live video by uuid.
std::optional<Media> selectLiveEdgeMedia(const std::vector<Media> &media,
                                         const std::optional<Media> &current);

/// The box's own recordings of a session as videos: live from the box while it records and the
/// playback decision says live, else its archive through the loopback proxy. A recording without
/// a playable URL or format is left out.
std::vector<Media> selectBoxLiveMedia(const std::vector<BoxRecording> &recordings,
                                      const MediaServer &mediaServer,
                                      const OnlineState &onlineState, const std::string &sessionId,
                                      std::chrono::system_clock::time_point now);

/// The session's videos with the box's view merged in by uuid: a video the box still records (or
/// one the session cannot play) takes the box's playback with the session's descriptive fields,
/// a finished one only gains a longer duration and a missing recording id; box videos unknown
/// to the session are appended in the box's order.
std::vector<Media> mergeBoxMediaIntoSession(const std::vector<Media> &sessionMedia,
                                            const std::vector<Media> &boxMedia);

/// The first video of a page: the live edge of a live session, else the first video by uuid
/// with a duration that covers the session start, else the longest (ties by uuid).
std::optional<Media> selectInitialMedia(const Session &session, bool sessionLive);

/// What the legacy player opens for a video; a not-available failure without a format.
Result<VideoInfo> deriveVideoInfo(const Media &media);

/// The video with this uuid.
std::optional<Media> sessionMediaById(const std::vector<Media> &media, const std::string &uuid);

/// The same video from the same address, live or not alike.
bool isSamePlaybackVariant(const Media &a, const std::optional<Media> &b);

/// A live video whose archive (an address of its own) already holds the moment.
bool archiveReachesSessionTime(const Media &media, std::chrono::system_clock::time_point time);

/// The videos with a format as playback tracks, in the session's order.
std::vector<VideoTrack> playableTracksOf(const std::vector<Media> &media);

/// A recorder's live playlist "…/live.m3u8" turned into its archive "…/stream.m3u8"; any other URI
/// unchanged.
std::string archiveSourceOf(const std::string &uri);

} // namespace zavro
