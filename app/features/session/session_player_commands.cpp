/*
 * Forwards each call unchanged to a player controller held by reference and keeps no state of its
 * own.
 */
#include "app/features/session/session_player_commands.h"

#include "video_player/controller/zavro_video_player_controller_impl.h"

namespace zavro {

ZavroVideoPlayerController &ControllerSessionPlayerCommands::controller()
{
    // Converting to the base class needs the complete type, hence the include above; the header
    // only declares both classes.
    return m_controller;
}

void ControllerSessionPlayerCommands::setFailure(const std::string &videoId, const Failure &failure)
{
    m_controller.setFailure(videoId, failure);
}

void ControllerSessionPlayerCommands::setSourceError(const Failure &failure)
{
    m_controller.setSourceError(failure);
}

QCoro::Task<> ControllerSessionPlayerCommands::showLivestream()
{
    // Not a coroutine itself: the controller's task goes straight to the caller.
    return m_controller.showLivestream();
}

void ControllerSessionPlayerCommands::setLiveSourceAvailable(bool available)
{
    m_controller.setLiveSourceAvailable(available);
}

bool ControllerSessionPlayerCommands::isSeeking() const
{
    return m_controller.isSeeking();
}

Stream<bool> ControllerSessionPlayerCommands::seekingStream() const
{
    return m_controller.seekingStream();
}

} // namespace zavro
