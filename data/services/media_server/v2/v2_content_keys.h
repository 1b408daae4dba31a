#pragma once

#include "data/services/http_headers.h"
#include "data/services/media_server/media_http.h"
#include "domain/models/playback/registered_playback_track.h"
#include "domain/models/playback/segment_key.h"

#include <string>
#include <string_view>
#include <utility>

namespace zavro::v2content {

/// The index memo's key of a track: one per handle, so a reissued handle starts afresh.
inline std::string trackKey(const RegisteredPlaybackTrack &track)
{
    std::string key = track.handleId;
    key.push_back('\0');
    key += track.track.trackId;
    return key;
}

/// `tail` under the track's owner and account epoch: what one account wrote is never taken for
/// another's.
inline std::string accountTrackKey(const RegisteredPlaybackTrack &track, const std::string &tail)
{
    std::string key = track.ownerUserId;
    key.push_back('\0');
    key += std::to_string(track.accountEpoch);
    key.push_back('\0');
    key += tail;
    return key;
}

/// The key one shared fetch of a segment runs under.
inline std::string fetchKeyOf(const RegisteredPlaybackTrack &track, const SegmentKey &key)
{
    return accountTrackKey(track, key.encoded());
}

inline MediaResponse plain(int status, std::string_view body, HttpHeaders headers)
{
    headers.emplace(headers.begin(), "content-type", "text/plain; charset=utf-8");
    return MediaResponse::text(status, body, std::move(headers));
}

inline bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace zavro::v2content
