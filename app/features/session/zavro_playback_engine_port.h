#pragma once

#include "app/features/session/playback_v2_player.h"
#include "playback/playback_engine_port.h"
#include "video_player/models/video_info.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zavro {

/// The coordinator's renderer: opens the loopback endpoints of the registry-backed playback in
/// the player, as the review or the live renderer, and maps the player's positions back onto the
/// whole recording. Main thread only; owned by its driver.
class ZavroPlaybackEnginePort final : public PlaybackEnginePort
{
public:
    explicit ZavroPlaybackEnginePort(PlaybackV2Player &player) : m_player(player) {}

    /// The video the next opens are built from.
    void prepare(VideoInfo video) { m_prepared = std::move(video); }
    /// Plain http to localhost, ::1 or 127.x.x.x, under "/playback/v1/".
    static bool acceptsEndpoint(const std::string &uri);
    /// Whether `failure` is the player's refusal of an open through this port.
    bool isRendererFailure(const Failure &failure) const;

    /// Throws "Playback-v2 renderer accepts localhost handles only" for any other endpoint, "No
    /// VideoInfo prepared for renderer" before `prepare`, and the player's failure when it
    /// refuses the endpoint.
    QCoro::Task<> open(std::int64_t generation, PlaybackIntent intent, std::string uri,
                       std::optional<PlaylistViewOrigin> viewOrigin) override;
    QCoro::Task<> seek(std::chrono::microseconds position, std::int64_t generation) override;
    QCoro::Task<> play(std::int64_t generation) override;
    QCoro::Task<> pause(std::int64_t generation) override;
    void supersede(std::int64_t generation) override;
    QCoro::Task<> close(std::int64_t generation) override;
    std::chrono::microseconds
    sourcePositionForEnginePosition(std::chrono::microseconds position) const override;

private:
    PlaybackV2Player &m_player;
    std::optional<VideoInfo> m_prepared;
    std::optional<PlaylistViewOrigin> m_origin;
    std::optional<Failure> m_refusal;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
