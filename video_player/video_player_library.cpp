/*
 * Hands out player controllers that share one facility, one lifecycle and the gate in force when
 * they are made.
 */
#include "video_player/video_player_library.h"

#include "video_player/facility/video_player_facility.h"
#include "video_player/lifecycle/app_lifecycle.h"

namespace zavro {

VideoPlayerLibrary::VideoPlayerLibrary(std::shared_ptr<VideoPlayerFacility> facility,
                                       std::shared_ptr<const AppLifecycle> lifecycle,
                                       PlaybackGate gate)
    : m_facility(std::move(facility)), m_lifecycle(std::move(lifecycle)), m_gate(std::move(gate))
{}

std::unique_ptr<ZavroVideoPlayerControllerImpl>
VideoPlayerLibrary::createPlayer(std::string playerId) const
{
    // The environment gets bare pointers, so the library or another owner has to keep the facility
    // and the lifecycle alive for as long as the player uses them.
    VideoPlayerEnvironment environment;
    environment.facility = m_facility.get();
    environment.lifecycle = m_lifecycle.get();
    return std::make_unique<ZavroVideoPlayerControllerImpl>(m_gate, std::move(playerId),
                                                            std::move(environment));
}

void VideoPlayerLibrary::setPlaybackGate(PlaybackGate gate)
{
    m_gate = std::move(gate);
}

} // namespace zavro
