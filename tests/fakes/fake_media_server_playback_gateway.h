#pragma once

#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/models/playback/video_track.h"
#include "tests/core/async/gate.h"

#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// A playback gateway whose opens of a track wait at that track's gate when one is set. Its
/// playlists are "http://127.0.0.1:7100/playback/v1/<handle>/<track>/<purpose>/manifest.m3u8";
/// every preflight answers ready, and `commandScope` gives a gateway that works on this one.
class FakeMediaServerPlaybackGateway : public MediaServerPlaybackGateway
{
public:
    std::unique_ptr<MediaServerPlaybackGateway> commandScope() const override
    {
        return std::make_unique<Scoped>(const_cast<FakeMediaServerPlaybackGateway &>(*this));
    }
    QCoro::Task<Result<PlaybackHandleRef>> registerTracks(std::vector<VideoTrack> tracks) override
    {
        PlaybackHandleRef registration{"handle-" + std::to_string(++m_handles), {}};
        for (const auto &t : tracks)
            registration.trackIds.insert(t.trackId);
        registered.push_back(tracks);
        m_tracks[registration.handleId] = std::move(tracks);
        co_return registration;
    }
    QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef registration,
                                                        std::vector<VideoTrack> tracks) override
    {
        for (const auto &t : tracks) {
            registration.trackIds.insert(t.trackId);
            store(registration.handleId, t);
        }
        co_return registration;
    }
    bool isPrimaryRegistrationActive(const PlaybackHandleRef &r) const override
    {
        return !closed.contains(r.handleId);
    }
    std::optional<RegisteredPlaybackTrack>
    registeredTrackForUrl(const std::optional<std::string> &url) const override
    {
        if (!url)
            return std::nullopt;
        const auto segments = QUrl(QString::fromStdString(*url)).path().split(QLatin1Char('/'));
        // "", "playback", "v1", handle, track, ...
        if (segments.size() < 5 || segments[1] != QStringLiteral("playback"))
            return std::nullopt;
        const auto handleId = segments[3].toStdString();
        if (closed.contains(handleId))
            return std::nullopt;
        const auto handle = m_tracks.find(handleId);
        if (handle == m_tracks.end())
            return std::nullopt;
        for (const auto &track : handle->second) {
            if (track.trackId == segments[4].toStdString())
                return RegisteredPlaybackTrack{handleId, {}, 0, 0, track};
        }
        return std::nullopt;
    }
    QCoro::Task<Result<LocalPlaybackEndpoint>> open(std::int64_t generation, std::string handleId,
                                                    PlaybackManifestPurpose purpose,
                                                    VideoTrack track, std::chrono::microseconds,
                                                    ArchiveIslandSelection) override
    {
        opens.push_back(track.trackId);
        if (const auto gate = gates.find(track.trackId); gate != gates.end())
            co_await *gate->second;
        LocalPlaybackEndpoint endpoint;
        endpoint.handleId = handleId;
        endpoint.trackId = track.trackId;
        endpoint.purpose = purpose;
        endpoint.uri =
            "http://127.0.0.1:7100/playback/v1/" + handleId + "/" + track.trackId +
            (purpose == PlaybackManifestPurpose::Live ? "/live" : "/archive") +
            "/manifest.m3u8?command_scope=1&command_generation=" + std::to_string(generation);
        co_return endpoint;
    }
    QCoro::Task<Result<PlaybackPreflightResult>> preflight(std::int64_t,
                                                           LocalPlaybackEndpoint) override
    {
        co_return PlaybackPreflightResult{PlaybackProbeOutcome::Ready, std::nullopt, std::nullopt};
    }
    void supersede(std::int64_t generation) override { superseded = generation; }
    QCoro::Task<Result<void>> updateTrack(std::string handleId, VideoTrack track) override
    {
        store(handleId, track);
        co_return Result<void>{};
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
    std::int64_t superseded = 0;

private:
    /// A command scope over the same fake: every call goes to it.
    class Scoped final : public MediaServerPlaybackGateway
    {
    public:
        explicit Scoped(FakeMediaServerPlaybackGateway &of) : m_of(of) {}
        std::unique_ptr<MediaServerPlaybackGateway> commandScope() const override
        {
            return m_of.commandScope();
        }
        QCoro::Task<Result<PlaybackHandleRef>> registerTracks(std::vector<VideoTrack> t) override
        {
            return m_of.registerTracks(std::move(t));
        }
        QCoro::Task<Result<PlaybackHandleRef>> upsertTracks(PlaybackHandleRef r,
                                                            std::vector<VideoTrack> t) override
        {
            return m_of.upsertTracks(std::move(r), std::move(t));
        }
        bool isPrimaryRegistrationActive(const PlaybackHandleRef &r) const override
        {
            return m_of.isPrimaryRegistrationActive(r);
        }
        std::optional<RegisteredPlaybackTrack>
        registeredTrackForUrl(const std::optional<std::string> &url) const override
        {
            return m_of.registeredTrackForUrl(url);
        }
        QCoro::Task<Result<LocalPlaybackEndpoint>>
        open(std::int64_t generation, std::string handleId, PlaybackManifestPurpose purpose,
             VideoTrack track, std::chrono::microseconds position,
             ArchiveIslandSelection selection) override
        {
            return m_of.open(generation, std::move(handleId), purpose, std::move(track), position,
                             selection);
        }
        QCoro::Task<Result<PlaybackPreflightResult>>
        preflight(std::int64_t generation, LocalPlaybackEndpoint endpoint) override
        {
            return m_of.preflight(generation, std::move(endpoint));
        }
        void supersede(std::int64_t generation) override { m_of.supersede(generation); }
        QCoro::Task<Result<void>> updateTrack(std::string handleId, VideoTrack track) override
        {
            return m_of.updateTrack(std::move(handleId), std::move(track));
        }
        QCoro::Task<> close(std::string handleId) override
        {
            return m_of.close(std::move(handleId));
        }

    private:
        FakeMediaServerPlaybackGateway &m_of;
    };

    void store(const std::string &handleId, const VideoTrack &track)
    {
        auto &tracks = m_tracks[handleId];
        const auto same = std::find_if(tracks.begin(), tracks.end(), [&](const VideoTrack &t) {
            return t.trackId == track.trackId;
        });
        if (same == tracks.end())
            tracks.push_back(track);
        else
            *same = track;
    }

    int m_handles = 0;
    std::map<std::string, std::vector<VideoTrack>> m_tracks;
};

} // namespace zavro
