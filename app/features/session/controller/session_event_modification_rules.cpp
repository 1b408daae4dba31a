/*
 * Turns scene edits into request values for the use cases and writes nothing itself. Each function
 * compares the edit with the scene it was handed, not with the store, so an outdated scene gives
 * an outdated difference. The rename and time functions answer with no request when nothing
 * differs, whereas the range and tag functions return one in every case. Everything works on its
 * arguments alone, so calls may come in any order.
 */
#include "app/features/session/controller/session_event_modification_rules.h"

#include <algorithm>

namespace zavro {
namespace {

std::vector<std::string> uuidsOf(const std::vector<Tag> &tags)
{
    std::vector<std::string> uuids;
    uuids.reserve(tags.size());
    for (const auto &tag : tags)
        uuids.push_back(tag.uuid);
    return uuids;
}

/// The tags of `from` that `other` lacks, in the order of `from`.
std::vector<Tag> missingFrom(const std::vector<Tag> &from, const std::vector<Tag> &other)
{
    // A tag repeated in `from` is taken once, at its first place. Both lookups are linear, which
    // suits short tag lists.
    std::vector<Tag> missing;
    for (const auto &tag : from)
        if (std::find(other.begin(), other.end(), tag) == other.end() &&
            std::find(missing.begin(), missing.end(), tag) == missing.end())
            missing.push_back(tag);
    return missing;
}

} // namespace

CreateSceneRequest rangeSceneRequest(const SessionEventTarget &target,
                                     const VideoTimelineMapping &mapping,
                                     std::chrono::microseconds startPosition,
                                     std::chrono::microseconds endPosition,
                                     std::optional<std::string> name, const std::vector<Tag> &tags)
{
    // Marking from 8 s back to 5 s gives the same scene as 5 s to 8 s: it starts at the session
    // time of 5 s and lasts 3 s. Equal positions give a length of zero.
    const auto earlier = std::min(startPosition, endPosition);
    const auto later = std::max(startPosition, endPosition);
    return CreateSceneRequest{
        target.sessionId, target.entityId, mapping.sessionTimeForPosition(earlier),
        later - earlier,  std::move(name), uuidsOf(tags)};
}

std::optional<UpdateSceneNameRequest> sceneNameUpdate(const SessionEventTarget &target,
                                                      const Scene &scene, const std::string &text)
{
    if (scene.name ? *scene.name == text : text.empty())
        return std::nullopt;
    return UpdateSceneNameRequest{scene.uuid, target.sessionId, target.entityId, text};
}

std::optional<UpdateSceneTimeRequest>
sceneTimeUpdate(const SessionEventTarget &target, const Scene &scene,
                std::optional<std::chrono::system_clock::time_point> startTime,
                std::chrono::milliseconds duration)
{
    // A start equal to the scene's is dropped, so the request has no start when only the length
    // changes. A 10 s scene given its own start and 15 s yields just the new duration.
    if (startTime && *startTime == scene.startTime)
        startTime.reset();
    std::optional<std::chrono::microseconds> newDuration;
    if (duration != scene.duration)
        newDuration = duration;
    if (!startTime && !newDuration)
        return std::nullopt;
    return UpdateSceneTimeRequest{scene.uuid, target.sessionId, target.entityId, startTime,
                                  newDuration};
}

UpdateSceneTagsRequest sceneTagsUpdate(const SessionEventTarget &target, const Scene &scene,
                                       const std::vector<Tag> &selection)
{
    return UpdateSceneTagsRequest{scene.uuid, target.sessionId, target.entityId,
                                  missingFrom(selection, scene.tags),
                                  missingFrom(scene.tags, selection)};
}

std::chrono::milliseconds quickSceneDuration(std::chrono::milliseconds stored)
{
    if (stored == std::chrono::milliseconds{0})
        return defaultInitialSceneDuration;
    // The most negative count has no positive twin; it is no length anyone chose.
    if (stored == std::chrono::milliseconds::min())
        return defaultInitialSceneDuration;
    // A stored -4000 ms becomes 4000 ms.
    return stored < std::chrono::milliseconds{0} ? -stored : stored;
}

} // namespace zavro
