/*
 * Passes each call of the coordinated playback straight to the same-named method of the player
 * controller, keeping no state and adding no check of its own. Generations, offsets and failures
 * reach the controller as the caller gave them, so any rule on them or on the order of calls has
 * to be kept at one of the two ends.
 */
#include "app/features/session/playback_v2_player.h"

#include "video_player/controller/zavro_video_player_controller_impl.h"

#include <utility>

namespace zavro {

using std::chrono::milliseconds;

QCoro::Task<> ControllerPlaybackV2Player::prepareOpenFromCoordinator(VideoInfo video)
{
    // Not a coroutine: the controller's own task is handed back, so whoever awaits the result
    // awaits the controller, with no second coroutine frame in between. The other task methods
    // here do the same.
    return m_controller.prepareOpenFromCoordinator(std::move(video));
}

QCoro::Task<Result<void>> ControllerPlaybackV2Player::openFromCoordinator(int generation,
                                                                          bool useLiveRenderer,
                                                                          VideoInfo video)
{
    // The video came by value and is not read again here, so it can be moved on. The controller's
    // Result goes back unread, success or failure alike.
    return m_controller.openFromCoordinator(generation, useLiveRenderer, std::move(video));
}

QCoro::Task<> ControllerPlaybackV2Player::playFromCoordinator(int generation)
{
    return m_controller.playFromCoordinator(generation);
}

QCoro::Task<> ControllerPlaybackV2Player::pauseFromCoordinator(int generation)
{
    return m_controller.pauseFromCoordinator(generation);
}

QCoro::Task<> ControllerPlaybackV2Player::seekFromCoordinator(milliseconds position, int generation)
{
    return m_controller.seekFromCoordinator(position, generation);
}

void ControllerPlaybackV2Player::supersedeFromCoordinator(int generation)
{
    // Nothing to await: the call is over when the controller's method returns, unlike closing,
    // which hands back a task.
    m_controller.supersedeFromCoordinator(generation);
}

QCoro::Task<> ControllerPlaybackV2Player::closeFromCoordinator(int generation)
{
    return m_controller.closeFromCoordinator(generation);
}

void ControllerPlaybackV2Player::setTimelineOffsetFromCoordinator(milliseconds offset)
{
    m_controller.setTimelineOffsetFromCoordinator(offset);
}

void ControllerPlaybackV2Player::updateVideoMetadataFromCoordinator(VideoInfo video)
{
    m_controller.updateVideoMetadataFromCoordinator(std::move(video));
}

void ControllerPlaybackV2Player::updateProbeFromCoordinator(bool waiting)
{
    m_controller.updateProbeFromCoordinator(waiting);
}

void ControllerPlaybackV2Player::installPlaybackCoordinator(PlaybackCoordinatorBindings bindings)
{
    m_controller.installPlaybackCoordinator(std::move(bindings));
}

void ControllerPlaybackV2Player::detachPlaybackCoordinator()
{
    m_controller.detachPlaybackCoordinator();
}

void ControllerPlaybackV2Player::setSourceError(const Failure &failure)
{
    m_controller.setSourceError(failure);
}

milliseconds ControllerPlaybackV2Player::position() const
{
    return m_controller.position();
}

milliseconds ControllerPlaybackV2Player::duration() const
{
    return m_controller.duration();
}

Stream<milliseconds> ControllerPlaybackV2Player::durationStream() const
{
    return m_controller.durationStream();
}

} // namespace zavro
