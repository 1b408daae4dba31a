#pragma once

#include <memory>

namespace zavro {

class AppLifecycle;
class ArchiveUpdatingNoticeBridge;
class CollectionListCubit;
class ControllerSessionPlayerCommands;
class IsPlayingCubit;
class LiveEdgeCubit;
class LiveSourceAvailabilityBridge;
class MediaMenuController;
class MenuStateBridge;
class NoSourceRecordingOffer;
class ParallelVideoSwitcherController;
class PlaybackIntentBridge;
class PlayerPositionCubit;
class SceneCreationFlow;
class SceneMenuController;
class SceneSeekBarControls;
class SessionMediaPlayerController;
class SessionPageBloc;
class TaggingFocusChips;
class ViewportIntentBridge;

/// The session page of a workspace page with what is made around it: its player cubits, the
/// live edge, the camera row, the player screen, the no-source offer, the intent bridges, the
/// scene creation flow and seek bar buttons, the team's collections and the scene and media
/// menus. `WorkspacePageBuilder::makeSessionGroup` makes it whole, `bloc` always set; the
/// optional parts (scene creation, seek bar buttons, collections) may be none. `close()` runs
/// once, before the group is destroyed.
struct WorkspaceSessionGroup
{
    WorkspaceSessionGroup();
    ~WorkspaceSessionGroup();
    WorkspaceSessionGroup(const WorkspaceSessionGroup &) = delete;
    WorkspaceSessionGroup &operator=(const WorkspaceSessionGroup &) = delete;

    /// Declared first, so it outlives everything below that listens to it.
    std::shared_ptr<const AppLifecycle> lifecycle;
    std::unique_ptr<IsPlayingCubit> isPlaying;
    std::unique_ptr<PlayerPositionCubit> position;
    std::unique_ptr<SessionPageBloc> bloc;
    std::unique_ptr<LiveEdgeCubit> liveEdge;
    std::unique_ptr<ParallelVideoSwitcherController> switcher;
    std::unique_ptr<SessionMediaPlayerController> screen;
    std::unique_ptr<NoSourceRecordingOffer> noSource;
    std::unique_ptr<ControllerSessionPlayerCommands> commands;
    std::unique_ptr<PlaybackIntentBridge> playbackIntents;
    std::unique_ptr<LiveSourceAvailabilityBridge> liveSource;
    std::unique_ptr<ViewportIntentBridge> viewportIntents;
    std::unique_ptr<MenuStateBridge> menuState;
    std::unique_ptr<ArchiveUpdatingNoticeBridge> archiveNotice;
    std::unique_ptr<SceneCreationFlow> sceneCreation;
    std::unique_ptr<SceneSeekBarControls> sceneControls;
    /// The team's collections for the scene menu's add-to-collection sheet; outlives the menu.
    std::unique_ptr<CollectionListCubit> collections;
    std::unique_ptr<SceneMenuController> sceneMenu;
    std::unique_ptr<MediaMenuController> mediaMenu;
    std::unique_ptr<TaggingFocusChips> taggingFocus;

    /// Innermost first: the bridges let go of the session page before it closes, and the
    /// session page of its player cubits.
    void close();
};

} // namespace zavro
