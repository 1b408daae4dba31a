#pragma once

#include "domain/features/box/zavro_box_state.h"
#include "domain/features/online/online_state.h"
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

/// A recorder's live playlist "…/live.m3u8" turned into its archive "…/stream.m3u8"; any other URI
/// unchanged.
std::string archiveSourceOf(const std::string &uri);

} // namespace zavro
