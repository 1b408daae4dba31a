/*
 * Tears a session group down by hand, dependents before what they listen to. Some parts get a
 * `close()` or `dispose()` before their pointer is reset, the others are simply destroyed. The
 * session page goes after the parts built on it, and the position and playing cubits it draws on
 * go last.
 */
#include "app/features/scene_container/view/workspace_session_group.h"

#include "app/features/collection/collection_list_cubit.h"
#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/scene_container/view/menu/media_menu_controller.h"
#include "app/features/scene_container/view/menu/scene_menu_controller.h"
#include "app/features/scene_container/view/scene_creation_flow.h"
#include "app/features/scene_container/view/scene_seek_bar_controls.h"
#include "app/features/session/intent_bridges.h"
#include "app/features/session/live_edge_cubit.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/session/view/no_source_recording_offer.h"
#include "app/features/session/view/parallel_video_switcher_controller.h"
#include "app/features/session/view/session_media_player_controller.h"
#include "app/features/session/view/tagging_focus_chips.h"
#include "video_player/lifecycle/app_lifecycle.h"

namespace zavro {

WorkspaceSessionGroup::WorkspaceSessionGroup() = default;

// Defined here, where the part types are complete: the header only forward-declares them, and
// `unique_ptr` can't delete an incomplete type.
WorkspaceSessionGroup::~WorkspaceSessionGroup() = default;

void WorkspaceSessionGroup::close()
{
    mediaMenu.reset();
    sceneMenu.reset();
    if (collections)
        collections->close();
    collections.reset();
    if (taggingFocus)
        taggingFocus->dispose();
    taggingFocus.reset();
    if (sceneControls)
        sceneControls->dispose();
    sceneControls.reset();
    if (sceneCreation)
        sceneCreation->dispose();
    sceneCreation.reset();
    archiveNotice.reset();
    menuState.reset();
    viewportIntents.reset();
    liveSource.reset();
    playbackIntents.reset();
    commands.reset();
    noSource.reset();
    screen.reset();
    switcher.reset();
    // From here on the parts are required, so nothing is checked for null; a second `close()`
    // would dereference the pointer this one emptied.
    liveEdge->close();
    liveEdge.reset();
    bloc->close();
    bloc.reset();
    position->close();
    position.reset();
    isPlaying->close();
    isPlaying.reset();
}

} // namespace zavro
