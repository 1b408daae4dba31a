#pragma once

#include "domain/features/entities/watch_entity_scene_containers_use_case.h"

#include <functional>
#include <memory>

namespace zavro {

class InboxRepo;
class PermissionContextSource;
class PermissionService;
class SessionRepository;
class VideoThumbnailResolver;
struct ImportedSession;
struct SessionV2;

/// The card of a session document: its fields, one interval per video, and the first video's
/// thumbnail that `resolve` (or the video's own URL) gives.
EntitySession entitySessionOf(const SessionV2 &session, VideoThumbnailResolver *resolver);
/// The card of a session shared into the inbox: a 90-minute game named "Geteilte Session" when
/// unnamed, with an interval for each uploaded, available or live video.
EntitySession entitySessionOfImported(const ImportedSession &imported);

/// An entity's session cards: the inbox's imported sessions for the inbox entity, else the
/// entity's sessions the permission context lets the user see in the list. Main thread only.
class WatchEntitySceneContainersUseCaseImpl final : public WatchEntitySceneContainersUseCase
{
public:
    /// `resolver` may be null; `contexts` is asked at each call.
    WatchEntitySceneContainersUseCaseImpl(
        std::shared_ptr<SessionRepository> sessions, std::shared_ptr<InboxRepo> inbox,
        std::shared_ptr<PermissionService> permissions,
        std::shared_ptr<VideoThumbnailResolver> resolver,
        std::function<std::shared_ptr<PermissionContextSource>()> contexts);
    Stream<Result<std::vector<EntitySceneContainer>>> call(std::string entityId) override;

private:
    std::shared_ptr<SessionRepository> m_sessions;
    std::shared_ptr<InboxRepo> m_inbox;
    std::shared_ptr<PermissionService> m_permissions;
    std::shared_ptr<VideoThumbnailResolver> m_resolver;
    std::function<std::shared_ptr<PermissionContextSource>()> m_contexts;
};

} // namespace zavro
