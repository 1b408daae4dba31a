/*
 * Mirrors the video player's playing and position streams as cubits: each takes the player's
 * present value as its first state, then sets whatever its stream delivers, through a subscription
 * kept in its bag.
 */
#include "app/features/scene_container/player_scope_cubits.h"

#include "video_player/zavro_video_player_controller.h"

namespace zavro {

IsPlayingCubit::IsPlayingCubit(ZavroVideoPlayerController &player, QObject *parent)
    : Cubit(player.isVisiblePlayerPlaying(), parent)
{
    bag(player.playingStream().listen([this](bool playing) { setState(playing); }));
}

PlayerPositionCubit::PlayerPositionCubit(ZavroVideoPlayerController &player, QObject *parent)
    : Cubit(player.position(), parent)
{
    bag(player.positionStream().listen(
        [this](std::chrono::milliseconds position) { setState(position); }));
}

} // namespace zavro

#include "moc_player_scope_cubits.cpp"
