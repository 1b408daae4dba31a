/*
 * Builds one-value answers for references a source cannot serve, and joins scene documents to
 * their sessions. firstVideosBySession comes first: the keys of its map decide which sessions
 * count, and scenesOfSessions converts only scenes whose parent is among them.
 */
#include "data/repositories/scene_container/container_source_streams.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

namespace zavro {

Stream<Result<std::vector<ContainerScene>>> noScenes()
{
    return singleValue(Result<std::vector<ContainerScene>>(std::vector<ContainerScene>{}));
}

Stream<Result<ContainerHeader>> unsupportedHeader(std::string message)
{
    return singleValue(Result<ContainerHeader>(Failure::unsupportedOperation(std::move(message))));
}

std::map<std::string, std::optional<VideoV2>>
firstVideosBySession(const CrdtMaterializer &materializer,
                     const std::vector<CrdtDocument> &sessions)
{
    std::map<std::string, std::optional<VideoV2>> videos;
    for (const auto &session : sessions) {
        if (session.type != SessionKeys::type)
            continue;
        // A session without a video still gets an entry, holding nullopt, so its scenes are not
        // lost. A failure throws and ends the whole map, not just this session's entry.
        videos[session.id] = valueOrThrow(materializer.firstVideoOf(session));
    }
    return videos;
}

std::vector<ContainerScene> scenesOfSessions(
    const CrdtMaterializer &materializer, const std::vector<CrdtDocument> &scenes,
    const std::map<std::string, std::optional<VideoV2>> &videos,
    const std::function<bool(const CrdtDocument &scene, const std::string &sessionId)> &keep)
{
    std::vector<ContainerScene> converted;
    for (const auto &scene : scenes) {
        if (scene.type != SceneKeys::type || materializer.isDeleted(scene))
            continue;
        const auto &sessionId = scene.meta.parentDocumentId;
        if (!sessionId)
            continue; // a scene without a parent belongs to no session
        const auto video = videos.find(*sessionId);
        // An empty keep lets the scenes of known sessions through; a given one is asked only once
        // the session is known.
        if (video == videos.end() || (keep && !keep(scene, *sessionId)))
            continue;
        // The list reader skips (and logs) a scene that does not convert, so one bad document
        // from a peer does not empty the whole container.
        auto one = materializer.materializeContainerSceneList({scene}, *sessionId, video->second);
        converted.insert(converted.end(), one.begin(), one.end());
    }
    return converted;
}

} // namespace zavro
