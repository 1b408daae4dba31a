#pragma once

#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/models/playback/video_track.h"
#include "tests/core/async/gate.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// A playback gateway whose opens of a track wait at that track's gate when one is set.
class FakeMediaServerPlaybackGateway : public MediaServerPlaybackGateway
{
public:
    QCoro::Task<Result<PlaybackHandleRef>> registerTracks(std::vector<VideoTrack> tracks) override
    {
        PlaybackHandleRef registration{"handle-" + std::to_string(++m_handles), {}};
        for (const auto &t : tracks)
            registration.trackIds.insert(t.trackId);
        registered.push_back(tracks);
        co_return registration;
    }
    QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef registration,
                                                        std::vector<VideoTrack> tracks) override
    {
        for (const auto &t : tracks)
            registration.trackIds.insert(t.trackId);
        co_return registration;
    }
    bool isPrimaryRegistrationActive(const PlaybackHandleRef &r) const override
    {
        return !closed.contains(r.handleId);
    }
    QCoro::Task<Result<LocalPlaybackEndpoint>> open(std::int64_t generation, std::string handleId,
                                                    PlaybackManifestPurpose purpose,
                                                    VideoTrack track) override
    {
        opens.push_back(track.trackId);
        if (const auto gate = gates.find(track.trackId); gate != gates.end())
            co_await *gate->second;
        LocalPlaybackEndpoint endpoint;
        endpoint.handleId = handleId;
        endpoint.trackId = track.trackId;
        endpoint.purpose = purpose;
        endpoint.uri = "http://127.0.0.1:7100/playback/v1/" + handleId + "/" + track.trackId +
                       "/archive/manifest.m3u8?command_scope=1&command_generation=" +
                       std::to_string(generation);
        co_return endpoint;
    }
    QCoro::Task<> close(std::string handleId) override
    {
        closed.insert(handleId);
        co_return;
    }

    /// The tracks of each registered handle, in order.
    std::vector<std::vector<VideoTrack>> registered;
    std::vector<std::string> opens;
    std::set<std::string> closed;
    std::map<std::string, test::Gate *> gates;

private:
    int m_handles = 0;
};

} // namespace zavro
