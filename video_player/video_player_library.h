#pragma once

#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/loader/media_loader.h"

#include <memory>
#include <string>

namespace zavro {

class AppLifecycle;
class VideoPlayerFacility;

/// The video player library of one engine: its native player facility and app lifecycle, and the
/// process's playback gate. Every player controller of the engine comes from here, so all of them
/// share one facility and ask the same gate before every open (an empty gate lets every video
/// open). Main thread; one per engine.
class VideoPlayerLibrary
{
public:
    VideoPlayerLibrary(std::shared_ptr<VideoPlayerFacility> facility,
                       std::shared_ptr<const AppLifecycle> lifecycle, PlaybackGate gate = {});

    /// A new controller with the player id `playerId`; the caller owns and disposes it.
    std::unique_ptr<ZavroVideoPlayerControllerImpl> createPlayer(std::string playerId) const;
    /// The gate of controllers created from now on; those created before keep theirs. Start-up
    /// installs the process-wide pre-load check here before any screen creates a player.
    void setPlaybackGate(PlaybackGate gate);
    /// The engine's app lifecycle, for views that follow it beside the players.
    const std::shared_ptr<const AppLifecycle> &lifecycle() const { return m_lifecycle; }

private:
    std::shared_ptr<VideoPlayerFacility> m_facility;
    std::shared_ptr<const AppLifecycle> m_lifecycle;
    PlaybackGate m_gate;
};

} // namespace zavro
