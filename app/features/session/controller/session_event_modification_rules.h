#pragma once

#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"
#include "domain/models/scene/session_event.h"
#include "domain/models/session/video_timeline_mapping.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

// The decisions the session's scene editing makes before it writes: which use-case call an edit
// becomes, or that it writes nothing. Pure; the state container makes the calls.

/// The session an edit writes into.
struct SessionEventTarget
{
    std::string entityId;
    std::string sessionId;
};

/// The scene length of live tagging and the creation dialog when nothing is stored.
inline constexpr auto defaultInitialSceneDuration = std::chrono::milliseconds{10000};

/// A scene marked on the seek bar from `startPosition` to `endPosition`, either way round: it
/// starts at the session time of the earlier position and lasts until the later one.
CreateSceneRequest rangeSceneRequest(const SessionEventTarget &target,
                                     const VideoTimelineMapping &mapping,
                                     std::chrono::microseconds startPosition,
                                     std::chrono::microseconds endPosition,
                                     std::optional<std::string> name, const std::vector<Tag> &tags);

/// The rename of `scene` to `text`, or none when it would change nothing: the same name, or an
/// empty text for a scene without a name. A named scene renamed to the empty text gets it.
std::optional<UpdateSceneNameRequest> sceneNameUpdate(const SessionEventTarget &target,
                                                      const Scene &scene, const std::string &text);

/// The move or resize of `scene`, carrying only what differs from it (the start compared as an
/// instant); none when nothing does.
std::optional<UpdateSceneTimeRequest>
sceneTimeUpdate(const SessionEventTarget &target, const Scene &scene,
                std::optional<std::chrono::system_clock::time_point> startTime,
                std::chrono::milliseconds duration);

/// The tags `selection` adds to and removes from `scene` (tags compare by uuid), in the order of
/// the selection and of the scene's tags. Made also when both are empty: it moves the scene's
/// update stamp.
UpdateSceneTagsRequest sceneTagsUpdate(const SessionEventTarget &target, const Scene &scene,
                                       const std::vector<Tag> &selection);

/// The length of a quick scene from the stored initial scene duration. The creation dialog stores
/// a signed length (a scene marked backwards is negative), so the magnitude counts, and zero
/// falls back to the default: a quick scene is never empty or reversed.
std::chrono::milliseconds quickSceneDuration(std::chrono::milliseconds stored);

} // namespace zavro
