/*
 * Filters an opponent's scenes by the sessions the user's team list contains, and hands everything
 * else to the inner source. For an opponent, two streams are combined: the inner scenes and the
 * listed sessions of the same entity. Each combined answer is computed from the two current
 * results alone, so a session leaving the list takes its scenes with it.
 */
#include "domain/features/scene_container/listed_sessions_container_source.h"

#include "domain/features/entities/watch_listed_sessions_use_case.h"

#include "core/stream/stream_combinators.h"

#include <set>
#include <utility>
#include <variant>

namespace zavro {

ListedSessionsContainerSource::ListedSessionsContainerSource(
    std::shared_ptr<SceneContainerSource> inner, std::shared_ptr<WatchListedSessionsUseCase> listed)
    : m_inner(std::move(inner)), m_listed(std::move(listed))
{}

Stream<Result<std::vector<ContainerScene>>>
ListedSessionsContainerSource::watchScenes(const SceneContainerRef &ref)
{
    // Null for any other kind of reference, which then bypasses the filter and needs no session
    // list.
    const auto *opponent = ref.as<OpponentContainerRef>();
    if (!opponent)
        return m_inner->watchScenes(ref);
    return combineLatest(
        m_inner->watchScenes(ref), m_listed->call(opponent->entityId),
        [](const Result<std::vector<ContainerScene>> &scenes,
           const Result<std::vector<SessionV2>> &sessions) -> Result<std::vector<ContainerScene>> {
            // Scenes are checked first, so when both sides fail, the scenes' failure is the one
            // passed on.
            if (!scenes)
                return scenes.failure();
            if (!sessions)
                return sessions.failure();
            // Collected once per answer, so each scene needs a set lookup instead of a walk
            // through all sessions.
            std::set<std::string> listed;
            for (const auto &session : sessions.value())
                listed.insert(session.id);
            std::vector<ContainerScene> shown;
            for (const auto &scene : scenes.value()) {
                // A scene with another kind of video source has no session to match and is left
                // out; the order of the rest is kept.
                const auto *video = std::get_if<InSessionVideoSource>(&scene.videoSource);
                if (video && listed.contains(video->sessionId))
                    shown.push_back(scene);
            }
            return shown;
        });
}

Stream<Result<ContainerHeader>>
ListedSessionsContainerSource::watchHeader(const SceneContainerRef &ref)
{
    return m_inner->watchHeader(ref);
}

ContainerCapabilities ListedSessionsContainerSource::capabilitiesFor(const SceneContainerRef &ref)
{
    return m_inner->capabilitiesFor(ref);
}

} // namespace zavro
